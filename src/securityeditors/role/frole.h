#pragma once

#include "securityeditors/privileges/granteeeditor.h"
#include "securityeditors/role/roleddl.h"

class TklRadioButton;

// The role editor: how a role is enabled (no authentication, password, external or global) and the roles, system
// privileges and object privileges granted to it.
class TfrmRole : public TGranteeEditor
{
    Q_OBJECT

public:
    TfrmRole(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The CREATE of a stored role with its grants for the script output; nothing when there is no such role.
    static QStringList GetScript(TfrmObject& AOwner, const QString& ObjectName);

    QWidget* pnlUser = nullptr;
    TklRadioButton* rdoPassNo = nullptr;
    TklRadioButton* rdoPassYes = nullptr;
    TklRadioButton* rdoExternally = nullptr;
    TklRadioButton* rdoGlobally = nullptr;

    TGranteeAuth Auth() const;
    void rdoPassClick();

protected:
    bool ReadDefinition() override;
    void AfterLoadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList DefinitionScript() const override;
    QStringList SourcePrefix() const override;
    QStringList SourceSuffix() const override;
    bool CheckInput() override;
    void InitialValues() override;
    bool CheckSourceScript(const QStringList& script) override;

private:
    void setupUi();
    void ShowAuth(TGranteeAuth auth);
    bool AuthChanged() const;
};
