#pragma once

#include "tableeditors/editor/datapagesql.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QSplitter;
class QToolBar;
class TfraData;
class TfrmObject;
class TklComboBox;
class TklNumEdit;
class TklStringGrid;

namespace platform::db {
class ParamList;
}

// A string grid of an editor page: one header row, the first fixedCols columns fixed, edited as soon as a cell is
// entered.
TklStringGrid* NewEditorGrid(QWidget* parent, const QString& name, const QStringList& header, int fixedCols);

// The condition panel of the data pages of the table, view and materialized-view editors: the tool bar, the free
// condition with its history, the row count, the condition grid with one row per column of the object (values for
// =, <>, the bounds, LIKE and the sort position) and the bind-variable grid of a free condition that uses bind
// variables. It builds the page's SELECT and opens it in a result frame. The panel sits at the top of a vertical
// splitter whose other part shows the result; an editor may move it from one such splitter to another.
class TDataConditionPanel : public QWidget
{
    Q_OBJECT

public:
    struct TColumn
    {
        QString Name;
        QString Type;
    };

    explicit TDataConditionPanel(QWidget* parent);

    // The panel's object: the connection window for the column chooser, the row count (none when 0 or less), the
    // grid button as the "ShowWhereGrid" option says and the object's history of free conditions.
    void Init(TfrmObject* connection, const QString& schema, const QString& name, int rows);
    // The columns of the object after a load: one condition row per column, in their order. What was typed for a
    // column of the same name comes back; with the "WhereAutoQuote" option plain values of text and date columns
    // become literals. Shown columns that are gone are left out; none left: all columns.
    void ShowColumns(const QString& schema, const QString& name, const QList<TColumn>& columns);
    // The names of the columns the page shows, in their order.
    const QStringList& ShownColumns() const { return FShowFld; }
    // After an apply the page shows every column again.
    void ClearShownColumns() { FShowFld.clear(); }
    // A table's rows carry ROWID and show TIMESTAMP columns as text; a view's are selected as they are.
    void SetTableRows(bool tableRows) { FTableRows = tableRows; }

    // The page's SELECT from the present inputs; a row count that is not a positive number is refused with a message
    // and the silent abort. Renumbers the sort cells and puts a free condition on top of its history.
    QString BuildDataSQL();
    // Shows the bind variables of the prepared statement and binds their values; false when values are to be typed
    // first (the status line asks for them).
    bool SyncParamGrid(platform::db::ParamList& params);
    // Shows the object's rows in the frame: the SELECT prepared, its bind variables bound, opened within the row
    // count.
    void OpenData(TfraData& frame);
    // The condition grid's first value cell becomes the current one.
    void SelectFirstCondition();

    void btnWhereClick();
    void btnGrdWhereClearClick();
    void btnExecSQLClick();
    void btnFieldClick();

    QToolBar* tolField = nullptr;
    QAction* btnExec = nullptr;
    QAction* btnField = nullptr;
    QAction* btnWhere = nullptr;
    QAction* btnGrdWhereClear = nullptr;
    QAction* btnExecSQL = nullptr;
    QWidget* pnlWhere3 = nullptr;
    TklComboBox* cmbWhere = nullptr;
    TklNumEdit* txtRecord = nullptr;
    QSplitter* spl2 = nullptr;
    TklStringGrid* grdWhere = nullptr;
    TklStringGrid* grdParam = nullptr;

signals:
    // "データを表示" and the column chooser: the editor reloads.
    void ExecRequested();
    // Enter in the free condition or the row count: the editor shows the page again.
    void ShowRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupUi();
    void PutOnTopOfHistory(const QString& condition);

    QWidget* FTop = nullptr;
    TfrmObject* FConnection = nullptr;
    QString FSchema;
    QString FName;
    QStringList FShowFld;
    QHash<QString, QString> FColumnTypes;
    bool FTableRows = false;
    bool FSized = false;
    bool WhereCopy = false;
};
