#pragma once

#include <QString>
#include <QStringList>

// How a user or role is identified.
enum class TGranteeAuth { None, Password, External, Global };

// "IDENTIFIED BY" and the password double-quoted, so that it keeps its case; a password field still holding the
// blanks of a loaded grantee (whose password is never read back) gives those blanks unquoted.
QString PasswordClause(const QString& password);
// Whether a password can be written at all (a double quote cannot stand in a quoted password).
bool PasswordWritable(const QString& password);
// Whether a line of a source page names IDENTIFIED BY without any password after it.
bool LacksPassword(const QString& line);
// Whether any line of a script lacks its password so.
bool ScriptLacksPassword(const QStringList& lines);

// The blanks a loaded grantee's password fields show.
inline const QString kUnreadPassword(10, u' ');
