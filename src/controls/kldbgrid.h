#pragma once

#include "platform/db/records/dataset.h"
#include "shell/settings/kleditorapply.h"

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <optional>

class QMenu;
class TNestedGridWindow;

enum TDBGridOption : quint32 {
    dgEditing = 1 << 0,
    dgAlwaysShowEditor = 1 << 1,
    dgTitles = 1 << 2,
    dgIndicator = 1 << 3,
    dgColumnResize = 1 << 4,
    dgColLines = 1 << 5,
    dgRowLines = 1 << 6,
    dgTabs = 1 << 7,
    dgRowSelect = 1 << 8,
    dgAlwaysShowSelection = 1 << 9,
    dgConfirmDelete = 1 << 10,
    dgCancelOnExit = 1 << 11,
    dgMultiSelect = 1 << 12,
};
using TDBGridOptions = quint32;

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

// The question before the current record is deleted.
inline const QString kDeleteRecordQuestion = QStringLiteral("レコードを削除しますか？");

struct TColumnTitle
{
    QString Caption; // empty: the field's display label
};

// One column of the vertical grid (one field row of the transposed grid).
struct TColumn
{
    QString FieldName;
    TColumnTitle Title;
    int Width = -1; // -1: the default width
    bool ReadOnly = false;
    bool Visible = true;
    TColumnButtonStyle ButtonStyle = cbsAuto;
    QStringList PickList;
    int DropDownRows = 7;
    QMenu* PopupMenu = nullptr;
};

// The grid's model over a dataset: one row per record, one column per mapped field. Customised columns map
// by field name (a name the result does not have maps to -1 and shows empty, read-only cells); default
// columns follow the visible fields in the dataset's field order.
class TGridDataLink : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TGridDataLink(QObject* parent = nullptr);

    void setDataSet(platform::db::DataSet* dataSet);
    platform::db::DataSet* dataSet() const { return m_dataSet; }
    bool active() const { return m_dataSet && m_dataSet->isActive(); }

    QList<TColumn>& columns() { return m_columns; }
    void setCustomColumns(const QList<TColumn>& columns);
    bool customized() const { return m_customized; }

    int fieldCount() const { return int(m_map.size()); }
    // The dataset's field index of a column, -1 outside the map or for a missing field.
    int fieldIndex(int column) const;
    int columnOfField(int field) const;
    QString title(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void remap();
    // A column dragged to another place: a customised column moves among the columns, a default one takes its
    // field to the other field's place in the dataset's field order, so that it stays there when the query is
    // opened again.
    void moveColumn(int from, int to);

signals:
    void activeChanged(bool active);
    void layoutRebuilt();

private:
    void reset();

    QPointer<platform::db::DataSet> m_dataSet;
    QList<TColumn> m_columns;
    bool m_customized = false;
    std::vector<int> m_map;
    int m_rows = 0;
};

class TklDBGrid;

// The selected records of a grid, as bookmarks kept in record order.
class TBookmarkList
{
public:
    explicit TBookmarkList(TklDBGrid& grid);

    int Count() const { return int(m_list.size()); }
    platform::db::Bookmark Items(int i) const { return m_list[i]; }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool selected);
    bool Find(platform::db::Bookmark bookmark, int& index) const;
    int IndexOf(platform::db::Bookmark bookmark) const;
    bool Contains(platform::db::Bookmark bookmark) const { return m_set.contains(bookmark); }
    void Clear();
    // Deletes every selected record from the dataset, last first.
    void Delete();
    // Drops the bookmarks of records that are gone; true when any was dropped.
    bool Refresh();
    void LinkActive(bool active);

private:
    platform::db::DataSet& dataSet() const;
    void add(platform::db::Bookmark bookmark);
    void remove(platform::db::Bookmark bookmark);

    TklDBGrid& m_grid;
    QList<platform::db::Bookmark> m_list;
    QSet<platform::db::Bookmark> m_set;
};

// The in-place editor of a data grid: a line edit whose arrow keys and Enter move across cells as soon as
// the whole text is selected, with an ellipsis button for columns that have one.
class TDBGridInplaceEdit : public QLineEdit
{
    Q_OBJECT

public:
    TDBGridInplaceEdit(TklDBGrid& grid, QWidget* parent);
    void setEllipsis(bool on);
    bool userModified() const { return m_modified; }
    void setUserModified(bool on) { m_modified = on; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool atEdge(int key) const;

    TklDBGrid& m_grid;
    QAction* m_ellipsis = nullptr;
    bool m_modified = false;
};

// What the grids share: the model over the dataset, the block selection (selected records crossed with a
// range of fields, or whole records), keys and mouse, the clipboard, record deletion and the in-place
// editor. The vertical grid shows records as rows, the transposed grid as columns.
class TklDBGrid : public QTableView
{
    Q_OBJECT

public:
    enum class DrawState { Selected = 1, Focused = 2 };
    // Draws a data cell after the grid prepared it: the painter's pen is the text colour; the handler fills
    // and writes the cell itself and returns true, or returns false to let the grid write the display text.
    using DrawCellHandler = std::function<bool(
        QPainter& painter, const QRect& rect, int record, int dataColumn, bool highlighted, QColor& background)>;

    void setDataSet(platform::db::DataSet* dataSet);
    platform::db::DataSet* dataSet() const { return m_link.dataSet(); }
    TGridDataLink& dataLink() { return m_link; }
    bool linkActive() const { return m_link.active(); }

    TDBGridOptions Options() const { return m_options; }
    void setOptions(TDBGridOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    QList<TColumn>& Columns() { return m_link.columns(); }
    QFont TitleFont() const;

    TBookmarkList& SelectedRecords() { return m_selected; }
    int FieldStart() const { return m_fieldStart; }
    int FieldEnd() const { return m_fieldEnd; }
    void setFieldRange(int start, int end);
    bool wholeRecords() const { return m_wholeRecords; }
    void setWholeRecords(bool on) { m_wholeRecords = on; }
    // Every record from the first to the last with every field.
    void selectAll() override;

    int SelectedIndex() const; // current data column (field row)
    void setSelectedIndex(int column);
    int selectedField() const; // the dataset's field index of the current column, -1 without one
    bool EditorMode() const;
    TDBGridInplaceEdit* InplaceEditor() const { return m_editor; }
    void setDrawCellHandler(DrawCellHandler handler) { m_drawCell = std::move(handler); }
    // Width in pixels of every record column of the transposed grid.
    virtual void setDefaultRecordWidth(int) { }

    // Clipboard and records (reached through the keys and the edit commands).
    void CopyBlock();
    void PasteRecords();
    void DeleteSelectedRecords();
    // Ctrl+Delete: asks, then deletes the selected records or the current one.
    void deleteWithPrompt();
    // The text the copy would place on the clipboard.
    QString blockText();

    // Whether the current cell can be changed; asking starts the record's edit.
    bool canEditModify();
    void storeEditText();
    // Whether the current record holds a change not yet posted, the text typed into the cell editor included
    // (stored into the record first; a value the field refuses throws).
    bool HasUnpostedEdit();
    // Posts the current record's change as leaving the record does; false once its error has been shown.
    bool PostEdit();
    void handleGridKey(QKeyEvent* event);

    bool isTransposed() const { return m_transposed; }
    int recordOf(const QModelIndex& index) const;
    int dataColumnOf(const QModelIndex& index) const;
    QModelIndex cellIndex(int record, int dataColumn) const;
    bool isInBlock(int record, int dataColumn) const;
    bool drawCell(
        QPainter& painter, const QRect& rect, int record, int dataColumn, bool highlighted, QColor& background);
    // The edit button: the EditButtonClick handler when one is connected, else ShowPopupEditor.
    void editButtonClicked();
    // Opens the rows inside the current record's value of a VARRAY, nested-table or object column as a grid of
    // their own, floating at the screen position (by default the current cell's bottom-right corner); when a
    // grid of this one already shows them it is brought up instead. False for a column of any other kind.
    // Throws DatabaseError when the rows cannot be read.
    bool ShowPopupEditor(int dataColumn, std::optional<QPoint> position = {});
    // The grids ShowPopupEditor opened that are still there.
    QList<TklDBGrid*> NestedGrids() const;

signals:
    void TitleClick(int dataColumn);
    void CellClick(int dataColumn);
    void EditButtonClick();
    void DblClick();

protected:
    TklDBGrid(bool transposed, QWidget* parent);

    int m_recordWidth = 64; // every record column of the transposed grid

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // A grid of this grid's kind for the rows ShowPopupEditor opens.
    virtual TklDBGrid* makeNestedGrid(QWidget* parent) const = 0;

private:
    friend class TDBGridInplaceEdit;
    friend class TDBGridDelegate;
    friend class TNestedGridWindow;
    friend class TDBGridIndicator;

    // Axis helpers: "record" moves and "field" moves whatever the grid's direction.
    void moveToField(int dataColumn, int direction);
    void moveRecord(int distance, bool select);
    void nextRecord(bool select);
    void priorRecord(bool select);
    void selectionStep(int direction, bool select);
    void clearSelection();
    void selectByPress(int before, int target, Qt::KeyboardModifiers modifiers, bool inIndicator);
    void syncCurrent();
    void onTitleClicked(int section);
    // The header moved a section: the model takes the move, the header goes back to its own order.
    void onColumnDragged(int logical, int oldVisual, int newVisual);
    void fetchWhenNearEnd();
    void runWithAutoCommit(const std::function<void()>& action);
    bool keyForGrid(QKeyEvent* event);
    void applyOptions();
    // Widens the number columns sized by their field to the widest of the first records fetched: a number
    // without a precision (an average, a standard deviation) is wider than its field's width, and a cut number
    // shows only its last digits.
    void fitNumberColumns(int lastRecord);
    // The widest text of a number column's records up to lastRecord (the first 200 at most); 0 for other columns.
    int widestNumberText(int column, int lastRecord) const;
    int cellMargin() const;
    QString valueText(int record, int field) const;
    void showEditorOnCurrent();
    void closeNestedGrids();
    // The width the columns of a grid take up to the right edge of its last one.
    static int columnsRight(const TklDBGrid& grid);

    bool m_transposed;
    TGridDataLink m_link;
    TBookmarkList m_selected;
    TDBGridOptions m_options = dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize | dgColLines
        | dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit;
    bool m_readOnly = false;
    int m_fieldStart = 0;
    int m_fieldEnd = 0;
    bool m_wholeRecords = false;
    bool m_selecting = false;
    platform::db::Bookmark m_anchor = 0;
    bool m_syncing = false;
    bool m_tabMove = false;
    Qt::KeyboardModifiers m_modifiers; // of the key or mouse press being handled
    // The record current before the latest press on the indicator, and the press's keys.
    std::pair<int, Qt::KeyboardModifiers> m_indicatorPress { -1, Qt::NoModifier };
    QPointer<TDBGridInplaceEdit> m_editor;
    DrawCellHandler m_drawCell;
    std::vector<QPointer<TNestedGridWindow>> m_nestedWindows;
};

// Records as rows: a title row and an indicator column.
class TklDBGridV : public TklDBGrid
{
    Q_OBJECT

public:
    explicit TklDBGridV(QWidget* parent = nullptr);
    int ColStart() const { return FieldStart(); }
    int ColEnd() const { return FieldEnd(); }
    TBookmarkList& SelectedRows() { return SelectedRecords(); }

protected:
    TklDBGrid* makeNestedGrid(QWidget* parent) const override;
};

// Records as columns: a title column at the left and the indicator row at the top; every record column has
// the same width.
class TklDBGridH : public TklDBGrid
{
    Q_OBJECT

public:
    explicit TklDBGridH(QWidget* parent = nullptr);
    int RowStart() const { return FieldStart(); }
    int RowEnd() const { return FieldEnd(); }
    TBookmarkList& SelectedCols() { return SelectedRecords(); }
    int DefaultColWidth() const { return m_recordWidth; }
    void setDefaultRecordWidth(int width) override;

protected:
    TklDBGrid* makeNestedGrid(QWidget* parent) const override;

private:
    void recordColumnResized(int column, int oldWidth, int newWidth);

    bool m_resizing = false;
};

// Draws a cell's text in the area. A right-aligned text (a number), or a value that a cut would make read as another
// (a date, a time, a zone), too wide for it keeps its leading characters and ends in an ellipsis, rather than losing
// them to the left edge or its end to the right.
void drawCellText(QPainter& painter, const QRect& area, int alignment, const QString& text, bool value = false);

// The editor-settings appliers of the two data grids, for the shell's hooks: the data font, and for the
// transposed grid a record column width of "DataColWidthH" letters "A".
TEditorOptionsApplier DataGridVEditorOptions();
TEditorOptionsApplier DataGridHEditorOptions();
