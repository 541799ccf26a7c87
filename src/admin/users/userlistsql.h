#pragma once

#include <QString>

// The statements of the user, profile and role list.
namespace userlistsql {
QString Users(const QString& statusColumn);
extern const QString Profiles;
extern const QString Roles;
QString Drop(int kind, const QString& name, bool cascade);
// ALTER USER name + the clause (PASSWORD EXPIRE, ACCOUNT LOCK, ACCOUNT UNLOCK).
QString AlterUser(const QString& name, const QString& clause);
} // namespace userlistsql
