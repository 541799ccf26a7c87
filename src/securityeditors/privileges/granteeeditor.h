#pragma once

#include "securityeditors/privileges/granteeddl.h"
#include "tableeditors/editor/objecteditor.h"

class QLabel;
class TklRadioButton;
class TPrivilegeLists;

// What the user and role editors share: the two password fields, the privilege lists below the definition page's
// own controls, the grants in their statements, and the checks of passwords typed and of a source page whose
// IDENTIFIED BY has lost its password.
class TGranteeEditor : public TObjectEditor
{
    Q_OBJECT

public:
    QLabel* lblPassword1 = nullptr;
    QLabel* lblPassword2 = nullptr;
    TklStrEdit* txtPassword1 = nullptr;
    TklStrEdit* txtPassword2 = nullptr;
    TPrivilegeLists* fraPrivileges = nullptr;

    // The revoke command of the object privilege list.
    void popRevokeClick();

protected:
    TGranteeEditor(QWidget* AOwner, const TEditorKind& kind, const TOpenArgs& args, bool withPasswordFile);

    // A radio button of the authentication choice.
    static TklRadioButton* NewRadioButton(const QString& text, QWidget* parent, const char* name);
    // Puts the editor's own controls above the privilege lists of the definition page.
    void SetUpperPart(QWidget* upper);
    // Checks the typed passwords: both filled (when `always`, or the grantee is new, or a field changed) and equal.
    bool CheckPasswords(bool always);
    // The ticked grants and the listed object privileges (a re-creation from the source page keeps them), and the
    // changed grants of an existing grantee.
    QStringList NewGrants() const;
    QStringList ChangedGrantStatements() const;
    // Reads the grants (an existing grantee) or clears them (a new one); then the snapshot of the lists.
    void LoadGrants();

    void InitialValues() override;
    bool CheckSourceScript(const QStringList& script) override;
    bool CompleteScript(QStringList& script) override;
};
