#pragma once

#include <QByteArray>
#include <QString>

namespace platform::db {
class ConnectionParams;
}

// Handing the SQL window's text over to Oracle SQL*Plus: the script "SQLPLUS.SQL" in the log folder, and
// the program started with /nolog, its logon sent as a CONNECT command through standard input so that the
// password never shows on a command line.

// The SQL*Plus program below the Oracle client folder, or an empty text when there is none.
QString FindSQLPlus(const QString& clientHome);

// The script: the head lines (the option SQLPlusOP), then the text, whose last non-blank line gets ";" unless
// it already ends with ";" or "/".
QString SQLPlusScript(const QString& headLines, const QString& text);

// The lines sent to SQL*Plus: CONNECT with the logon of the connection (operating-system authentication,
// AS SYSDBA and AS SYSOPER as the connection has them), then "@" and the script when there is one.
QByteArray SQLPlusInput(const platform::db::ConnectionParams& params, const QString& scriptPath);

struct TSQLPlusHandOver
{
    QString program;
    QString headLines;
    // The text to run; empty for none.
    QString scriptText;
    // The log folder that receives "SQLPLUS.SQL".
    QString folder;
};

// Writes the script when there is one and starts SQL*Plus without waiting for it; false when the script
// cannot be written or the program does not start.
bool StartSQLPlus(const TSQLPlusHandOver& handOver, const platform::db::ConnectionParams& params);
