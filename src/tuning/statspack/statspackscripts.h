#pragma once

#include "platform/win/process.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {
class ConnectionParams;
}

// The STATSPACK scripts the window runs through SQL*Plus: the report, the purge of chosen snapshots and the
// truncate of all of them. SQL*Plus gets its arguments as a list and reads the logon, the script and the
// script's answers from its standard input, so that the password is never on a command line or in a file.
namespace statspackscripts {

// The four script and report fields of the window.
struct TScriptFields
{
    QString StatsPack;
    QString Report;
    QString Purge;
    QString Truncate;
};

// The folder of the STATSPACK scripts for a database: beside the program for an embedded database, else the
// Oracle client's "rdbms/admin" folder; empty without a client.
QString ScriptFolder(const QString& database, const QString& clientHome);
// Fills each script field that names no existing file with the script of the folder when that exists, and the
// report field, when its folder does not exist, with defaultReport.
void SetDefaultScripts(TScriptFields& fields, const QString& folder, const QString& defaultReport);

// Whether a file name is that of the stock report, purge or truncate script (letter case ignored).
bool IsReportScript(const QString& path);
bool IsPurgeScript(const QString& path);
bool IsTruncateScript(const QString& path);

// The report script's answers for two chosen snapshots, the smaller id first: begin, end, the report file
// (from version 10.0 quoted as a name, before it in the short form of its folder), "EXIT". Empty when an id is
// negative or both are the same.
std::optional<QStringList> ReportAnswers(int firstId, int secondId, const QString& reportFile, int DBVer);
// The purge script's answers for one snapshot: its id twice, "EXIT".
QStringList PurgeAnswers(int snapId);
// The truncate script's answers: the confirming empty line, "EXIT".
QStringList TruncateAnswers();

// The run of a script: SQL*Plus silent without a logon, its input the logon as a CONNECT line, the script and
// its answers; a failed statement ends it with a failure exit code.
platform::win::ProcessRequest ScriptRun(const QString& sqlPlus, const platform::db::ConnectionParams& params,
    const QString& script, const QStringList& answers);

} // namespace statspackscripts
