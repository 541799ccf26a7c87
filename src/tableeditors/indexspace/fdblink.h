#pragma once

#include <optional>

#include "tableeditors/editor/objecteditor.h"
#include "tableeditors/indexspace/dblinkddl.h"

class TklCheckBox;

// The database link editor: shows, creates, re-creates, tests and drops one private or public link. A link is
// never altered in place: every change drops it and creates it again.
class TfrmDBLink : public TObjectEditor
{
    Q_OBJECT

public:
    TfrmDBLink(QWidget* AOwner, const TOpenArgs& args);

    static const TEditorKind& Kind();
    // The editor for the connection window's object opening.
    static QWidget* Create(TfrmObject& AOwner, const TOpenArgs& args);
    // The CREATE statement of a link for the script output; nothing when the link does not exist.
    static QStringList GetScript(TfrmObject& AOwner, const QString& Schema, const QString& ObjectName);

    TklCheckBox* chkPublic = nullptr;
    TklComboBox* cmbUser = nullptr;
    TklStrEdit* txtPassword = nullptr;
    TklStrEdit* txtUsing = nullptr;
    QAction* actOpen = nullptr;

    // The link the controls describe.
    TDBLinkDefinition State() const;

    void ChangedIsNew() override;
    void UpdateActions() override;
    void chkPublicClick();
    // The connection test.
    void actOpenExecute();

protected:
    bool ReadDefinition() override;
    QStringList BuildCreateScript() const override;
    QStringList BuildDropScript() const override;
    QStringList SourcePrefix() const override;
    bool CheckInput() override;
    bool CheckSourceScript(const QStringList& script) override;
    bool AfterRun() override;
    void InitialValues() override;
    bool MayChangeObject() const override;

private:
    void setupUi();
    QString LoginUser() const;
    // Completes a new link's name with the database's domain; false when the window closed.
    bool CompleteStoredName();
    // The name the server stored the link under: the name with the domain of the parameters, or, for a user who
    // may not read them, the link's own row; none when neither can be read.
    std::optional<QString> StoredName(const QString& name);
};
