#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>

#include <vector>

class QCompleter;
class TklStringGrid;

enum TklGridEditStyle { geSimple, geEllipsis, gePickList, geDropList, geCheckBox, geViewCheckBox };
enum TklGridEditorMode { geAccess, geExcel, geNormal };

// The cell editor of the string grid; a pick-list editor completes typed text from its list.
class TklInplaceEditor : public QLineEdit
{
    Q_OBJECT

public:
    TklInplaceEditor(TklStringGrid& grid, int col, int row, QWidget* parent);

    int DropDownRows = 20;
    // Stores the editor's text into the cell when it differs.
    void InputComplite();
    void DropDown();
    QStringList PickList() const { return m_items; }
    // Enter stores the text and moves on through the grid, which closes the editor itself.
    bool MovesOnEnter() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool complete(const QString& typed);
    void loadPickList();

    TklStringGrid& m_grid;
    int m_col;
    int m_row;
    TklGridEditStyle m_style;
    QStringList m_items;
    bool m_loaded = false;
    QCompleter* m_completer = nullptr;
};

// The program's editable text grid: per-column edit styles (text, ellipsis, pick list, drop list, check
// boxes), three keyboard modes, and a snapshot of the rows from which changes are asked. Row and column
// indexes include the fixed rows and columns, as the cells are addressed by the callers.
class TklStringGrid : public QTableWidget
{
    Q_OBJECT

public:
    explicit TklStringGrid(QWidget* parent = nullptr);

    int RowCount() const { return rowCount(); }
    void setRowCount(int rows);
    int ColCount() const { return columnCount(); }
    void setColCount(int cols);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);
    int Row() const { return currentRow(); }
    int Col() const { return currentColumn(); }
    void setCurrentCell(int col, int row) { QTableWidget::setCurrentCell(row, col); }

    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);
    QStringList Header() const;
    void setHeader(const QStringList& texts);
    // Widens each column that would cut its heading (the text of row 0).
    void WidenColumnsToHeader();

    TklGridEditorMode GridMode() const { return m_gridMode; }
    void setGridMode(TklGridEditorMode mode) { m_gridMode = mode; }
    bool FlatCheckBox = false;
    TklGridEditStyle GetEditStyles(int index) const;
    void SetEditStyles(int index, TklGridEditStyle style);
    bool GetChecked(int col, int row) const;
    void SetChecked(int col, int row, bool value);
    // Stores a text as if typed: OnBeforeSetEditText may change it, then the cell takes it.
    void SetEditText(int col, int row, const QString& value);
    TklInplaceEditor* InplaceEditor() const { return m_editor; }

    void Clear();
    void InsertRow(int index);
    void DeleteRow(int index);
    void MoveRow(int from, int to);
    void InsertCol(int index);

    // Snapshot and change queries.
    void Save();
    int SaveRowCount() const { return int(FSaveRows.size()); }
    bool IsChanged() const;
    bool GetIsChangedRow(int row) const;
    bool GetIsChangedCol(int col) const;
    bool GetIsChangedCell(int col, int row) const;
    bool GetIsNull(int col, int row) const;
    QString GetSaveCells(int col, int row) const { return FSaveRows[size_t(row)][col]; }
    const QStringList& GetSaveRows(int row) const { return FSaveRows[size_t(row)]; }
    const QStringList& GetSaveCols(int col);

signals:
    void OnShowEditor(int col, int row, TklInplaceEditor* editor);
    void OnGetPickListitems(int col, int row, QStringList& items);
    void OnSelectListItems(int col, int row, int index);
    void OnEditButtonClick();
    void OnBeforeSetEditText(int col, int row, QString& value);
    void OnSetEditText(int col, int row, const QString& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class TklInplaceEditor;
    friend class TklStringGridDelegate;

    QString rowText(int row) const;
    void moveBy(int cols, int rows);
    void gridEnter(bool shift);
    void syncFixed();
    // The header's heading of a column: the text of its cell in row 0.
    void syncHeading(int col);

    TklGridEditorMode m_gridMode = geNormal;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    std::vector<TklGridEditStyle> FEditStyles;
    std::vector<QStringList> FSaveRows;
    QStringList FSaveCols;
    // cleared by Qt when the editor goes, also while the grid itself is being destroyed
    QPointer<TklInplaceEditor> m_editor;
};

// The next-hit search in one column of a string grid, from the row after startRow, wrapping round to the
// first row; the hit becomes the current cell. The grid's editing is left as it was.
void FindNextInGrid(QLineEdit& search, TklStringGrid& grid, int col, int startRow);

class TklCheckListBox;
// The next-hit search of a two-column check list (as for any list box).
void FindNextInCheckList(QLineEdit& search, TklCheckListBox& list);
