#pragma once

#include "tools/sqlplus/sqlplusfeedback.h"
#include "tools/sqlplus/sqlplusinterrupt.h"
#include "tools/sqlplus/sqlplusresult.h"
#include "tools/sqlplus/sqlplussettings.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace platform::db {
class Connection;
class Cursor;
class DatabaseError;
class Query;
} // namespace platform::db
class ToolConsole;
struct ToolLogon;

// One SQL*Plus session: reads commands from the console and from scripts, keeps the SET options, the
// substitution and bind variables and the spool file, and runs SQL and PL/SQL on its connection.
class SqlPlusSession
{
public:
    SqlPlusSession(ToolConsole& console, bool silent);
    ~SqlPlusSession();

    // Logs on; false after the error lines when the logon is refused.
    bool connect(ToolLogon logon);
    // Runs "@script arguments" (the text after the "@").
    void startScript(const QString& text, bool nested);
    // Reads and runs commands until EXIT or the end of the input; returns the exit code.
    int run();

private:
    // After ORA-28001 at a logon: asks for the new password twice and logs on with it; false when it was not
    // changed.
    bool changeExpiredPassword(ToolLogon& logon);

    struct Source
    {
        QStringList lines;
        int next = 0;
        QString folder;
        QStringList arguments;
    };
    struct BindVariable
    {
        QString type;
        int width = 0;
        bool number = false;
        bool cursor = false;
        QVariant value;
        std::shared_ptr<platform::db::Cursor> rows;
    };

    bool readLine(QString& line, bool& fromScript);
    QString prompt() const;
    void handleLine(const QString& line);
    void beginStatement(const QString& line);
    void addStatementLine(const QString& line);
    void runBuffer();
    void runStatement(const QString& text);
    bool runCommand(const QString& line);

    void print(const QString& line);
    void printError(const platform::db::DatabaseError& error);
    void printErrorPlace(const QString& text, qsizetype offset);
    void printMessage(const QString& message);
    void sqlError(int code);

    // Replaces the substitution variables; for a HOST command each value is quoted for the shell.
    QString substitute(const QString& line, bool& changed, bool forShell = false);
    QString askValue(const QString& prompt);

    void doConnect(const QString& args);
    void doDefine(const QString& args);
    void doUndefine(const QString& args);
    void doSet(const QString& args);
    void doSpool(const QString& args);
    // Ends spooling, with every line written and the file closed; false when the file could not take them.
    bool closeSpool();
    // A spool file that refused a write or its close: the run ends with a failure.
    void spoolFailed();
    void doColumn(const QString& args);
    void doClear(const QString& args);
    void doHost(const QString& command);
    SqlPlusVariables variables();
    void doVariable(const QString& args);
    void doPrint(const QString& args);
    void doDescribe(const QString& args);
    void doShow(const QString& args);
    void doShowErrors(const QString& args);
    // SHOW PARAMETER[S] [name]: the parameters whose names hold `name`, or all of them.
    void doShowParameters(const QString& name);
    void doShowSga();
    // SHUTDOWN and STARTUP of the instance.
    void doShutdown(const QString& args);
    void doStartup(const QString& args);
    // After an administrator's logon: whether the instance is down, so that the logon reached an idle instance.
    bool connectedToIdleInstance();
    void doWhenever(const QString& args);
    void doExit(const QString& args);
    void doAccept(const QString& args);

    void bindVariables(platform::db::Query& query);
    void takeBindValues(platform::db::Query& query);
    void printServerOutput();
    void enableServerOutput();
    void readDateFormats();
    int exitCodeOf(const QString& word, int sqlCode);
    void endTransaction(const QString& word);

    ToolConsole& m_console;
    bool m_silent;
    SqlPlusSettings m_settings;
    SqlPlusColumns m_columns;
    SqlPlusReport m_report;
    QMap<QString, QString> m_defines;
    QMap<QString, BindVariable> m_binds;
    std::unique_ptr<platform::db::Connection> m_connection;
    SqlPlusInterrupt m_interrupt;
    SqlPlusDateFormats m_dateFormats;
    std::vector<Source> m_sources;
    std::unique_ptr<QFile> m_spool;

    QStringList m_buffer;
    QStringList m_verifyLines;
    bool m_collecting = false;
    bool m_plsql = false;
    SqlPlusUnit m_lastUnit;

    bool m_exitOnError = false;
    QString m_errorExitCode;
    QString m_errorExitEnd;
    bool m_idleInstance = false; // the last logon reached an instance that was down
    bool m_exited = false;
    int m_exitCode = 0;
};
