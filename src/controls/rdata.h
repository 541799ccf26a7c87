#pragma once

#include "controls/kldbgrid.h"

#include "platform/db/records/dataset.h"

#include <QWidget>

class QAction;
class QDateTimeEdit;
class QMenu;
class QToolBar;

// The kind of window that holds a result frame; it decides the row limit, the saved column widths, the
// column comments of the copy and which LOB values may be changed.
enum class TDataOwnerKind { SqlWindow, TableEditor, ViewEditor, MViewEditor, Other };

// Runs one SELECT statement into a grid, shown either with records as rows or as columns, with a tool bar
// for edit mode, grid direction, clipboard copy, records and navigation; pop-up menus for record copy and
// paste, sorting and aggregates; editors for long texts, dates and LOB values.
class TfraData : public QWidget
{
    Q_OBJECT

public:
    explicit TfraData(QWidget* owner = nullptr);
    ~TfraData() override;

    // Where the frame runs its statements and what kind of window holds it.
    void setConnection(platform::db::Connection* connection);
    void setOwnerKind(TDataOwnerKind kind) { m_ownerKind = kind; }
    // The owner's row count for table, view and materialized-view data; empty: no limit.
    void setRowLimitText(const QString& text) { m_rowLimit = text; }
    // The database version number of the connection (major*10000 + minor*100 + third).
    void setDatabaseVersion(int version) { m_dbVersion = version; }
    // Column comments for the copy's titles: the comment of a field name, empty when it has none.
    void setColumnComments(std::function<QString(const QString&)> comments) { m_comments = std::move(comments); }

    QString SQL() const { return m_sql; }
    void setSQL(const QString& sql);
    QString FromSQL;
    QString TableName;
    bool GridType() const { return m_gridType; }

    // Builds the statement to run from SQL (comments removed, the sort applied) and sets the grids
    // editable or read-only; the owner then binds the parameters of query() and calls Open().
    void Prepare();
    // Runs the statement; an error other than a LOB fetch refusal is shown and ends in a silent abort.
    void Open();
    // The owner window is closing: the result is closed and the grids let go of it until the next Prepare.
    void CloseResult();
    // Before the owner window closes: a change typed into the grid and not yet posted is saved or dropped as the
    // user answers; false when the user keeps the window (or the save failed, which is shown).
    bool AskUnpostedEdit();
    // After an open of the statement with the ROWID Prepare added failed (a view may have none): the statement
    // goes back to the owner's text, to be opened again read-only; false when no ROWID was added.
    bool DropAddedRowId();
    // The edit button follows the opened result: a result that cannot be written releases it, and the grids
    // stop editing.
    void FollowWritability();
    platform::db::Query& query() { return m_data.query(); }
    platform::db::DataSet& dataSet() { return m_data; }
    TklDBGrid& visibleGrid();

    // The statement texts the frame derives from the owner's text.
    static QString StripComments(const QString& sql);
    static QString SortedText(const QString& text, const QString& sort, bool desc);
    static QString RowLimitedText(const QString& text, const QString& count);

    // Commands (the tool bar's buttons and the menus' items).
    void btnUpdateClick();
    void btnGridTypeClick();
    void btnCopyClick();
    // Writes the whole result into a workbook file (rdataexcel.cpp).
    void btnExcelClick();
    void btnInsClick();
    void btnDelClick();
    void SortByColumn(int dataColumn);
    enum class TAggregate { Count, Sum, Avg, Max, Min };
    void ShowAggregate(TAggregate kind, int dataColumn);
    void EditCell();
    // The text the copy places on the clipboard; false when Esc stopped it (what was gathered is kept).
    bool ClipboardText(bool titles, QChar separator, QString& text, int& records);
    QString ColumnWidthFile() const;

    QToolBar* toolBar() const { return m_toolBar; }
    QAction* btnUpdate = nullptr;
    QAction* btnGridType = nullptr;
    QAction* btnExcel = nullptr;
    QAction* btnCopy = nullptr;
    QAction* btnIns = nullptr;
    QAction* btnDel = nullptr;
    QAction* btnFirst = nullptr;
    QAction* btnPrev = nullptr;
    QAction* btnNext = nullptr;
    QAction* btnLast = nullptr;
    QMenu* popRecord = nullptr;
    QMenu* popColumn = nullptr;
    TklDBGridV* grdData1 = nullptr;
    TklDBGridH* grdData2 = nullptr;
    QDateTimeEdit* dtpInputDate = nullptr;

private:
    void setupUi();
    void qryDataAfterOpenClose();
    void UpdateRecordCommands();
    void ApplyEditMode(bool editable);
    void qryDataBeforeClose();
    void setCellButtons();
    bool drawCell(
        QPainter& painter, const QRect& rect, int record, int dataColumn, bool highlighted, QColor& background);
    bool readOnlyResult() const;
    bool ownerIsEditor() const;
    void moveRecord(void (*move)(platform::db::DataSet&));
    void EditStringValue(int field);
    void EditDateValue(int field);
    void EditLobValue(int field);
    QString GetLobColumnType(const QString& column);
    void writeClob(const QString& column, const QByteArray& value);
    void showColumnMenu(TklDBGrid& grid, int title, const QPoint& globalPos);
    void showRecordMenu(const QPoint& globalPos);
    // Runs the statement again: the owner reloads its window, the SQL window's frame reopens its own.
    void ReadAgain();

    platform::db::DataSet m_data;
    platform::db::Connection* m_connection = nullptr;
    TDataOwnerKind m_ownerKind = TDataOwnerKind::Other;
    QString m_sql;
    QString m_rowLimit;
    int m_dbVersion = 0;
    QString FSort;
    bool FDesc = false;
    bool m_rowIdAdded = false;
    QString m_ownText; // the statement before the ROWID was added
    bool m_gridType = true;
    int SelectedColumn = 0;
    std::function<QString(const QString&)> m_comments;
    QToolBar* m_toolBar = nullptr;
};
