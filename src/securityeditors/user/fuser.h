#pragma once

#include "securityeditors/privileges/granteeeditor.h"
#include "securityeditors/user/userddl.h"

class QLabel;
class TklCheckBox;
class TklRadioButton;
class TklStringGrid;

// The user editor: how a user is authenticated, its tablespaces, profile, account lock and password expiry, its
// quota on every tablespace, and the roles and privileges granted to it.
class TfrmUser : public TGranteeEditor
{
    Q_OBJECT

public:
    TfrmUser(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The CREATE of a stored user with its grants for the script output; nothing when there is no such user.
    static QStringList GetScript(TfrmObject& AOwner, const QString& ObjectName);

    TklRadioButton* rdoPassYes = nullptr;
    TklRadioButton* rdoExternally = nullptr;
    TklRadioButton* rdoGlobally = nullptr;
    TklComboBox* cmbDefault = nullptr;
    TklComboBox* cmbTemporary = nullptr;
    TklComboBox* cmbProfile = nullptr;
    QLabel* lblExternalName = nullptr;
    TklStrEdit* txtExternalName = nullptr;
    TklCheckBox* chkLock = nullptr;
    TklCheckBox* chkPass = nullptr;
    TklStringGrid* grdTBS = nullptr;
    // The quota column may be edited and is written.
    bool FQuota = true;
    // The prefix of operating-system users; empty when it could not be read.
    QString OSPrm;

    TUserDefinition State() const;
    TUserChanges Changes() const;
    void rdoPassClick();

protected:
    bool ReadDefinition() override;
    void AfterLoadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    bool CheckInput() override;
    bool CheckSourceScript(const QStringList& script) override;
    bool ConfirmDelete() override;
    QString DeleteStatement() const override;
    void InitialValues() override;

private:
    void setupUi();
    void LoadQuotas();
    void ShowAuth(TGranteeAuth auth);

    qint64 FUserId = -1;
    bool FCascade = false;
};
