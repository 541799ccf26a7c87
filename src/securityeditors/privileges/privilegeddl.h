#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One line of the role or system privilege list of a grantee: the granted box and the admin option box, now and
// as loaded.
struct TGrantLine
{
    QString Name;
    bool Granted = false;
    bool Admin = false;
    bool SavedGranted = false;
    bool SavedAdmin = false;
};

// One line of the object privilege list: "privilege ON owner.object" or "privilege ON DIRECTORY name".
struct TObjectGrantLine
{
    QString Text;
    bool GrantOption = false;
};

// The text of an object privilege line from a DBA_TAB_PRIVS row; TYPE "DIRECTORY" gives the directory form.
QString ObjectPrivilegeText(const QString& privilege, const QString& owner, const QString& object, const QString& type);

// The GRANT statements of a new grantee, each followed by "/": the ticked roles (quoted), the ticked system
// privileges (as listed) and every object privilege line.
QStringList NewGranteeGrants(const QList<TGrantLine>& roles, const QList<TGrantLine>& privileges,
    const QList<TObjectGrantLine>& objects, const QString& grantee);

// The statements of the lines whose boxes changed, roles first: GRANT for a ticked line, REVOKE for a cleared one.
// A cleared admin option of a line still granted is revoked with the grant and granted again without it, since a
// GRANT alone leaves the option in place.
QStringList ChangedGrants(const QList<TGrantLine>& roles, const QList<TGrantLine>& privileges, const QString& grantee);

// Whether a change takes an admin option away (the statements revoke and grant again).
bool DropsAdminOption(const QList<TGrantLine>& lines);

// The REVOKE of an object privilege line, with the options of the revoke question.
QString RevokeObjectPrivilege(const QString& line, const QString& grantee, bool cascadeConstraints, bool force);
