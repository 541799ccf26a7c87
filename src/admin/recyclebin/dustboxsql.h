#pragma once

#include <QString>

// The recycle bin window's statements.
namespace dustboxsql {

// The recycle bin of the database (a DBA connection) or of the login user.
QString List(bool dbaMode);
// Restores a dropped table under the name it had.
QString Flashback(const QString& owner, const QString& originalName);
// Purges a table or an index by its name in the recycle bin.
QString Purge(bool table, const QString& owner, const QString& binName);
// Empties the recycle bin of the whole database (SYSDBA or SYSOPER) or of the login user.
QString PurgeAll(bool wholeDatabase);

} // namespace dustboxsql
