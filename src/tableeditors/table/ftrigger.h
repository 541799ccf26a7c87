#pragma once

#include "tableeditors/editor/objecteditor.h"
#include "tableeditors/table/triggerddl.h"

class QListWidget;
class QSplitter;
class QToolButton;
class TklCheckBox;
class TklRadioButton;

// The trigger editor: shows, creates and replaces one DML trigger of a table or view and lists its compile errors.
// A trigger is compiled at once with CREATE [OR REPLACE] TRIGGER, without the execution window.
class TfrmTrigger : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmTrigger(QWidget* AOwner, const TOpenArgs& args, const QString& TableName = {});

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args, const QString& TableName = {});
    // The CREATE statement of a trigger for the script output (with the ALTER that keeps a disabled trigger
    // disabled); nothing when the trigger does not exist.
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);

    TklComboBox* cmbTableOwner = nullptr;
    TklComboBox* cmbTableName = nullptr;
    TklRadioButton* rdoBefore = nullptr;
    TklRadioButton* rdoAfter = nullptr;
    TklRadioButton* rdoInstead = nullptr;
    TklCheckBox* chkInsert = nullptr;
    TklCheckBox* chkUpdate = nullptr;
    TklCheckBox* chkDelete = nullptr;
    TklStrEdit* txtUpdCol = nullptr;
    QToolButton* btnField = nullptr;
    TklStrEdit* txtOld = nullptr;
    TklStrEdit* txtNew = nullptr;
    TklCheckBox* chkRow = nullptr;
    TklStrEdit* txtWhen = nullptr;
    TfraMemo* fraBodyMemo = nullptr;
    QSplitter* spl1 = nullptr;
    QListWidget* lstError = nullptr;

    // The trigger the controls describe.
    TTriggerDefinition State() const;

    void Compile(QObject* Sender) override;
    void chkRowClick();
    void chkUpdateClick();
    void btnFieldClick();
    void lstErrorDblClick();
    // Reads the trigger's compile errors into the error list; true when there are any.
    bool RefreshErrorList();

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    bool CheckInput() override;
    void InitialValues() override;
    void NewObjectDefaults() override;
    void WMCodeAssist(int x, int y) override;

private:
    void setupUi();
    void FillTableNames();
    // Runs the statements one by one; true when a trigger compiled with errors.
    bool RunCompile(const QStringList& script);

    QString FTableName;
    bool FLoadedDisabled = false;
    mutable int FHeaderCount = 0;
};
