#pragma once

#include "tableeditors/editor/objecteditor.h"
#include "tableeditors/table/constddl.h"

#include <optional>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class TfraStorage;
class TklCheckBox;

// The constraint editor: shows, creates, re-creates and drops one PRIMARY KEY, UNIQUE, FOREIGN KEY or CHECK
// constraint of a table, with the storage of a key's index. A constraint is never altered in place: a change
// drops it and adds it again.
class TfrmConst : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmConst(QWidget* AOwner, const TOpenArgs& args, const QString& TableName = {});

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args, const QString& TableName = {});
    // The ADD statement of a constraint for the script output; nothing when the constraint does not exist.
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);
    // The USING INDEX lines of a key for a table's CREATE, indented by eight blanks; nothing for other kinds,
    // when the constraint does not exist or when its statement has no storage.
    static QStringList GetStorageScript(
        TfrmObject& AOwner, const QString& Schema, const QString& ObjectName, TSourceMode mode);

    TklComboBox* cmbTableName = nullptr;
    TklComboBox* cmbConstType = nullptr;
    TklCheckBox* chkEnabled = nullptr;
    QStackedWidget* pagType = nullptr;
    QListWidget* lstTabCol = nullptr;
    QListWidget* lstIdxCol = nullptr;
    QLineEdit* txtTFind = nullptr;
    QToolButton* btnTFind = nullptr;
    TklComboBox* cmbRefSchema = nullptr;
    TklComboBox* cmbRefTable = nullptr;
    TklComboBox* cmbRefIndex = nullptr;
    QButtonGroup* rdoDeleteAction = nullptr;
    QTableWidget* grdForeign = nullptr;
    TklMemo* txtCheck = nullptr;
    QWidget* tabStorage = nullptr;
    TfraStorage* fraStorage = nullptr;

    // The constraint the controls describe.
    TConstraintDefinition State() const;
    TConstraintType ConstType() const;

    void cmbConstTypeChange();
    // Fills the table box with the tables of the constraint's schema.
    void cmbTableNameDropDown();
    void btnInsAllClick();
    void btnInsClick();
    void btnDelClick();
    void btnDelAllClick();
    // Reads the parent key's columns into the grid once parent schema and index are set.
    void cmbRefSchemaExit();
    void cmbTableNameExit();

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    bool CheckInput() override;
    void RunFailed() override;
    void InitialValues() override;
    void NewObjectDefaults() override;
    // The table and the type of an existing constraint are read only: a change would be another constraint.
    void ChangedIsNew() override;
    QList<QWidget*> ExistingObjectPages() const override { return {}; }
    QWidget* PageOfMode(TOpenMode) const override { return tabDefine; }

private:
    void setupUi();
    void LoadTableColumns();
    void LoadConstraintColumns();
    void SetForeignRows(const QList<TForeignColumn>& rows);
    void FillParentLists();
    void InitStorage();
    bool CheckCondition();

    QString FTableName;
    QString FColumnsOf;
    // The constraint as the dictionary held it at the last load.
    std::optional<TConstraintDefinition> FLoaded;
};
