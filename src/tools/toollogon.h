#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform::db {
class Connection;
}
class ToolConsole;

// A logon as the tools take it: "user[/password][@database][ AS SYSDBA|SYSOPER]".
struct ToolLogon
{
    QString user;
    QString password;
    bool hasPassword = false;
    QString database;
    QString mode;
};

// Parses a logon text; empty for a text without a user.
std::optional<ToolLogon> ParseToolLogon(const QString& text);

// The database a logon without "@" goes to: TWO_TASK when set, else the demo database.
QString DefaultToolDatabase();

// Asks for the password on the console when the logon has none (the line read is the password).
void CompleteToolLogon(ToolLogon& logon, ToolConsole& console, const QString& prompt);

// Opens a connection for the logon; throws platform::db::DatabaseError as the server refuses it. A new password,
// when given, replaces the account's (also an expired one) as the logon is made.
std::unique_ptr<platform::db::Connection> OpenToolConnection(
    const ToolLogon& logon, const QString& newPassword = QString());

// A password given in an argument is refused: the tools take it from standard input or a private file.
extern const char* const kPasswordOnCommandLine;
