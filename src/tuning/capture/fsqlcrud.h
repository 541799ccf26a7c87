#pragma once

#include "tuning/capture/fcapturewindow.h"

class QCheckBox;
struct TTraceStatement;
class QListWidget;
class TklComboBox;
class TklListView;
class TklQuery;

// Which traced statements create, read, update or delete the tables of an owner: the distinct statements of the
// server's SQL trace files, each explained into the plan table, one row per table access of its plan.
class TfrmSQLCRUD : public TfrmCaptureWindow
{
    Q_OBJECT

public:
    explicit TfrmSQLCRUD(QWidget* AOwner);

    static const TToolWindowKind& Kind();

    QCheckBox* chkPerseSQL = nullptr;
    TklComboBox* cmbOwner = nullptr;
    QListWidget* lstTable = nullptr;
    QMenu* mnuSQLCRUD = nullptr;
    TklListView* lstCRUD = nullptr;
    TklQuery* qryPlan = nullptr;

    // Fills the owners (the logon user chosen) and that owner's tables; the matrix waits for the refresh command.
    void Reload(QObject* Sender) override;
    void cmbOwnerSelect();
    void BuildCrudMatrix();

protected:
    void ConnectionChanged() override;

private:
    void setupUi();
    bool AllTablesChecked() const;
    // The checked tables, none when "*" is checked.
    QStringList TableFilter() const;
    // Explains one statement inside a savepoint and adds its rows; false when the plan table cannot be used.
    bool ExplainStatement(const QString& planTable, const TTraceStatement& statement, const QStringList& filter);
};
