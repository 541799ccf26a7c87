#pragma once

#include "securityeditors/privileges/privilegeddl.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TfrmObject;
class TklCheckListBox;
class TklListBox;
class TklStrEdit;

// The three lists of the lower half of the user and role editors: the roles and the system privileges granted to the
// grantee, ticked (left box) and with the admin option (right box, the line in red), and its object privileges, with
// a find box above each list. Ticks become GRANT and REVOKE statements when the editor compiles; object privileges
// are revoked at once from the list's pop-up menu; a double click on a role opens its editor.
class TPrivilegeLists : public QWidget
{
    Q_OBJECT

public:
    // withPasswordFile: the grantee is a user, whose SYSDBA and SYSOPER come from the password file.
    TPrivilegeLists(TfrmObject& connection, bool withPasswordFile, QWidget* parent);

    QWidget* pnlRoleBack = nullptr;
    QWidget* pnlSysBack = nullptr;
    QWidget* pnlObjBack = nullptr;
    QLabel* pnlRoleTitle = nullptr;
    QLabel* pnlSysTitle = nullptr;
    QLabel* pnlObjTitle = nullptr;
    TklCheckListBox* chkRole = nullptr;
    TklCheckListBox* chkSys = nullptr;
    TklListBox* lstObj = nullptr;
    TklStrEdit* txtRFind = nullptr;
    TklStrEdit* txtSFind = nullptr;
    TklStrEdit* txtOFind = nullptr;
    QToolButton* btnRFind = nullptr;
    QToolButton* btnSFind = nullptr;
    QToolButton* btnOFind = nullptr;
    QMenu* popObj = nullptr;
    QAction* popRevoke = nullptr;

    // The role and system privilege catalogues, read once per window.
    void FillCatalogues();
    // The grants of an existing grantee (boxes and object privileges); the lists are not snapshot here.
    void LoadGrants(const QString& grantee);
    // (Re)reads the object privilege list.
    void LoadObjectPrivileges(const QString& grantee);
    // A new grantee: nothing ticked, no object privileges.
    void ClearGrants();
    void Save();
    // The state of the lines.
    QList<TGrantLine> RoleLines() const;
    QList<TGrantLine> SysLines() const;
    QList<TObjectGrantLine> ObjectLines() const;
    // Whether the line of a name has its left box ticked.
    bool SysGranted(const QString& privilege) const;
    // The revoke command of the object privilege list for the grantee.
    void popRevokeClick(const QString& grantee);

signals:
    // A tick changed.
    void Changed();
    // The revoke command asks for the grantee.
    void RevokeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* NewColumn(const QString& title, QLabel*& titleLabel, QWidget* list, TklStrEdit*& find,
        QToolButton*& button, const QString& hint, const char* name);
    void PaintAdminLines(TklCheckListBox& list);
    void chkRoleDblClick();

    TfrmObject& FConnection;
    bool FWithPasswordFile;
    // The boxes (granted, admin option) of each line as loaded.
    QList<std::pair<bool, bool>> FSavedRoles;
    QList<std::pair<bool, bool>> FSavedSys;
};
