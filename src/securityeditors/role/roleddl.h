#pragma once

#include "securityeditors/privileges/granteeddl.h"

// The authentication line of a role: NOT IDENTIFIED, IDENTIFIED BY "password", EXTERNALLY or GLOBALLY.
QString RoleAuthLine(TGranteeAuth auth, const QString& password);
// The authentication of a role from PASSWORD_REQUIRED.
TGranteeAuth RoleAuthFromDictionary(const QString& passwordRequired);

// CREATE ROLE with its authentication line, then "/"; the grants follow separately.
QStringList RoleCreateScript(const QString& name, TGranteeAuth auth, const QString& password);
// ALTER ROLE with the authentication line and "/" when the authentication changed; nothing otherwise.
QStringList RoleAlterScript(const QString& name, TGranteeAuth auth, const QString& password, bool authChanged);
QStringList RoleDropScript(const QString& name);
// The grants of the role to its holders as read from DBA_ROLE_PRIVS (grantee, admin option), which a re-creation
// of the role takes away; the session's own user, who gets the role back with the CREATE, is left out.
QStringList RoleRegrants(
    const QString& role, const QList<std::pair<QString, bool>>& holders, const QString& sessionUser);
