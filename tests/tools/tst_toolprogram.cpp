#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/win/process.h"
#include "toolprogram.h"
#include "toolrun.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <QDir>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

QString joined(const QStringList& lines)
{
    return lines.join('\n');
}

QStringList trimmed(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines)
        kept.append(line.trimmed());
    return kept;
}

} // namespace

TEST_F(ToolProgramTest, LinksRunTheirCommandWithThePasswordFromStandardInput)
{
    QStringList lines;
    platform::win::ProcessResult result
        = run("sqlplus", { "-S", "scott@KLDEMO" }, "tiger\nselect dname from dept where deptno = 10;\nexit 3\n", lines);
    ASSERT_TRUE(result.started) << result.errorText.toStdString();
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(lines.contains("ACCOUNTING")) << lines.join('\n').toStdString();

    lines.clear();
    result = run("sqlldr", {}, {}, lines);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(lines.contains("Usage: SQLLDR keyword=value [,keyword=value,...]"));

    lines.clear();
    result = run("sqlplus", { "-S", "scott/tiger@KLDEMO" }, {}, lines);
    EXPECT_EQ(result.exitCode, 1);

    // a service that is neither embedded nor reachable is refused in the tools' own words
    lines.clear();
    result = run("sqlplus", { "-S", "scott@NO_SUCH_SERVICE" }, "tiger\n", lines);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(lines.contains("ORA-12154: TNS:could not resolve the connect identifier specified"))
        << joined(lines).toStdString();
    EXPECT_FALSE(joined(lines).contains(QRegularExpression("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]")))
        << "no Japanese line in the English output: " << joined(lines).toStdString();
}

// Another user's schema is exported by a DBA only; SCOTT sees SALES's tables but may not export them.
TEST_F(ToolProgramTest, ExpExportsAnotherUsersSchemaForADbaOnly)
{
    const QString refused = m_dir->path() + "/refused.dmp";
    QStringList lines;
    platform::win::ProcessResult result
        = run("exp", { "scott@KLDEMO", "OWNER=SALES", "FILE=" + refused }, "tiger\n", lines);
    ASSERT_TRUE(result.started) << result.errorText.toStdString();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(lines.contains("EXP-00032: Non-DBAs may not export other users")) << lines.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(refused) && ReadText(refused).contains("CUSTOMERS"));

    const QString exported = m_dir->path() + "/sales.dmp";
    lines.clear();
    result = run("exp", { "kladmin@KLDEMO", "OWNER=SALES", "FILE=" + exported }, "kladmin\n", lines);
    EXPECT_EQ(result.exitCode, 0) << lines.join('\n').toStdString();
    EXPECT_TRUE(ReadText(exported).contains("CUSTOMERS"));
}

// A user holding only READ on a directory does not write there: expdp refuses before it opens the file.
TEST_F(ToolProgramTest, ExpdpWritesOnlyWhereTheUserMayWrite)
{
    const QString folder = m_dir->path() + "/readonly";
    QDir().mkpath(folder);
    WriteText(folder + "/held.dmp", "kept\n");
    QStringList lines;
    platform::win::ProcessResult result = run("sqlplus", { "-S", "kladmin@KLDEMO" },
        "kladmin\nCREATE DIRECTORY READ_ONLY AS '" + folder.toUtf8()
            + "';\nGRANT READ ON DIRECTORY READ_ONLY TO SCOTT;\nexit\n",
        lines);
    ASSERT_EQ(result.exitCode, 0) << joined(lines).toStdString();
    lines.clear();
    result = run("expdp",
        { "scott@KLDEMO", "DIRECTORY=READ_ONLY", "DUMPFILE=held.dmp", "REUSE_DUMPFILES=Y", "NOLOGFILE=Y",
            "TABLES=DEPT" },
        "tiger\n", lines);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(lines.contains("ORA-39087: directory name READ_ONLY is invalid")) << joined(lines).toStdString();
    EXPECT_EQ(ReadText(folder + "/held.dmp"), "kept\n");
}

// Who may use a directory: a DBA the stock DATA_PUMP_DIR through the full export and import roles, the creator of a
// directory his own one; a user without a grant on it is refused before any file is written.
TEST_F(ToolProgramTest, DirectoriesServeTheirAdministratorsAndCreators)
{
    const QString own = m_dir->path() + "/own";
    QDir().mkpath(own);
    QStringList lines;
    platform::win::ProcessResult result = run("sqlplus", { "-S", "kladmin@KLDEMO" },
        "kladmin\nCREATE USER MOVER IDENTIFIED BY mover QUOTA UNLIMITED ON USERS;\n"
        "GRANT CREATE SESSION, CREATE TABLE, CREATE ANY DIRECTORY TO MOVER;\n"
        "CREATE USER PLAIN IDENTIFIED BY plain;\nGRANT CREATE SESSION TO PLAIN;\nexit\n",
        lines);
    ASSERT_EQ(result.exitCode, 0) << joined(lines).toStdString();
    lines.clear();
    result = run("sqlplus", { "-S", "mover@KLDEMO" },
        "mover\nCREATE DIRECTORY MOVER_DIR AS '" + own.toUtf8() + "';\nCREATE TABLE PARCELS (ID NUMBER);\nexit\n",
        lines);
    ASSERT_EQ(result.exitCode, 0) << joined(lines).toStdString();

    const QString dataPump = m_dir->path() + "/data/KL13/embedded/dpdump";
    const struct
    {
        const char* tool;
        const char* user;
        QStringList arguments;
        int exitCode;
        QString written;
    } cases[] = {
        { "expdp", "kladmin", { "SCHEMAS=SCOTT", "DUMPFILE=scott.dmp", "LOGFILE=scott.log" }, 0,
            dataPump + "/scott.dmp" },
        { "impdp", "kladmin", { "DUMPFILE=scott.dmp", "SQLFILE=scott.sql", "NOLOGFILE=Y" }, 0,
            dataPump + "/scott.sql" },
        { "exp", "kladmin", { "OWNER=SCOTT", "FILE=DATA_PUMP_DIR:scott_exp.dmp" }, 0, dataPump + "/scott_exp.dmp" },
        { "expdp", "mover", { "DIRECTORY=MOVER_DIR", "DUMPFILE=mover.dmp", "TABLES=PARCELS" }, 0, own + "/mover.dmp" },
        { "impdp", "mover", { "DIRECTORY=MOVER_DIR", "DUMPFILE=mover.dmp", "SQLFILE=mover.sql" }, 0,
            own + "/mover.sql" },
        { "expdp", "plain", { "DUMPFILE=plain.dmp", "NOLOGFILE=Y" }, 1, dataPump + "/plain.dmp" },
        { "impdp", "plain", { "DUMPFILE=scott.dmp", "NOLOGFILE=Y", "SQLFILE=MOVER_DIR:plain.sql" }, 1,
            own + "/plain.sql" },
        { "expdp", "plain", { "DIRECTORY=MOVER_DIR", "DUMPFILE=plain.dmp", "NOLOGFILE=Y" }, 1, own + "/plain.dmp" },
    };
    for (const auto& c : cases) {
        lines.clear();
        result
            = run(c.tool, QStringList { QString(c.user) + "@KLDEMO" } + c.arguments, QByteArray(c.user) + "\n", lines);
        const std::string context = std::string(c.tool) + ' ' + c.user + ' ' + c.arguments.join(' ').toStdString()
            + '\n' + joined(lines).toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << context;
        EXPECT_EQ(QFile::exists(c.written), c.exitCode == 0) << context;
        EXPECT_EQ(joined(lines).contains(QRegularExpression("ORA-39087: directory name (DATA_PUMP_DIR|MOVER_DIR) is "
                                                            "invalid")),
            c.exitCode != 0)
            << context;
    }
}

// A session of another program on the same file: the kill reaches it through the folder of sessions, its
// transaction is rolled back at once and its next call fails.
TEST_F(ToolProgramTest, AlterSystemKillSessionEndsASessionOfAnotherProgram)
{
    const QString data = m_dir->path() + "/data";
    const QString folder = data + "/KL13/embedded";
    QDir().mkpath(folder);
    QFile::copy(demoFile(), folder + "/KLDEMO.db");
    platform::db::embedded::ServiceDirectory::setFolder(folder);
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", data);
    other.setProcessEnvironment(environment);
    other.start(QStringLiteral(KL_TOOLS_PROGRAM_DIR "/sqlplus"), { "-S", "scott@KLDEMO" });
    ASSERT_TRUE(other.waitForStarted());
    other.write("tiger\nupdate dept set loc = 'HELD' where deptno = 10;\n");
    QByteArray output;
    while (!output.contains("1 row updated.") && other.waitForReadyRead(30000))
        output += other.readAllStandardOutput();
    ASSERT_TRUE(output.contains("1 row updated.")) << output.constData();

    auto admin = logon("KLADMIN", "kladmin");
    const QList<QStringList> held = rows(*admin, "SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = 'SCOTT'");
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$LOCK WHERE TYPE = 'TX' AND SID = " + held[0][0]), "1");
    exec(*admin, QString("ALTER SYSTEM KILL SESSION '%1,%2'").arg(held[0][0], held[0][1]));
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$LOCK WHERE TYPE = 'TX' AND SID = " + held[0][0]), "0");
    auto scott = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*scott, "SELECT LOC FROM DEPT WHERE DEPTNO = 10 FOR UPDATE NOWAIT"), "NEW YORK")
        << "the killed session's change is rolled back and its lock gone";
    scott->rollback();

    other.write("select dname from dept where deptno = 10;\nexit\n");
    ASSERT_TRUE(other.waitForFinished(30000));
    output += other.readAllStandardOutput();
    EXPECT_TRUE(output.contains("ORA-00028: your session has been killed")) << output.constData();
    EXPECT_EQ(
        oraCode([&] { exec(*admin, QString("ALTER SYSTEM KILL SESSION '%1,%2'").arg(held[0][0], held[0][1])); }), 30)
        << "an ended session of another program is gone";
}

// Scripts as SQL*Plus reads them: a quote inside a double-quoted name is part of the name, a row trigger's body
// goes to the server with its :NEW, and a string left open at a script's end is named rather than swallowing the
// rest unseen.
TEST_F(ToolProgramTest, ScriptsKeepQuotedNamesTriggerBodiesAndNameAnOpenString)
{
    const QString names = m_dir->path() + "/names.sql";
    WriteText(names,
        "whenever sqlerror exit 3\n"
        "create table \"A'B\" (x number);\n"
        "insert into \"A'B\" values (1);\n"
        "create table t2 (x number);\n"
        "create or replace trigger t2_bi before insert on t2 for each row\n"
        "begin\n"
        "  :new.x := :new.x * 10;\n"
        "end;\n"
        "/\n"
        "insert into t2 values (2);\n"
        "select x from t2;\n"
        "select count(*) from \"A'B\";\n"
        "exit\n");
    QStringList lines;
    platform::win::ProcessResult result = run("sqlplus", { "-S", "scott@KLDEMO", "@" + names }, "tiger\n", lines);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0) << joined(lines).toStdString();
    const QStringList shown = trimmed(lines);
    EXPECT_EQ(shown.count("Table created."), 2) << joined(lines).toStdString();
    EXPECT_TRUE(shown.contains("Trigger created.")) << joined(lines).toStdString();
    EXPECT_TRUE(shown.contains("20")) << "the trigger ran: " << joined(lines).toStdString();
    EXPECT_TRUE(shown.contains("1")) << joined(lines).toStdString();

    const QString open = m_dir->path() + "/open.sql";
    WriteText(open,
        "whenever sqlerror exit 4\n"
        "select 'open from dual;\n"
        "select 'after' from dual;\n"
        "exit\n");
    lines.clear();
    result = run("sqlplus", { "-S", "scott@KLDEMO", "@" + open }, "tiger\n", lines);
    EXPECT_EQ(result.exitCode, 4) << joined(lines).toStdString();
    EXPECT_TRUE(joined(lines).contains("ORA-01756")) << joined(lines).toStdString();
}

// An expired password is changed at the logon: the new one is asked twice, as Oracle's SQL*Plus asks it.
TEST_F(ToolProgramTest, SqlPlusChangesAnExpiredPassword)
{
    const QString data = m_dir->path() + "/data";
    const QString folder = data + "/KL13/embedded";
    QDir().mkpath(folder);
    QFile::copy(demoFile(), folder + "/KLDEMO.db");
    platform::db::embedded::ServiceDirectory::setFolder(folder);
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "ALTER USER SCOTT PASSWORD EXPIRE");

    QStringList lines;
    platform::win::ProcessResult result
        = run("sqlplus", { "-S", "scott@KLDEMO" }, "tiger\nfresh1\nfresh2\nexit\n", lines);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(lines.contains("ORA-28001: the password has expired")) << joined(lines).toStdString();
    EXPECT_TRUE(lines.contains("SP2-0650: New passwords do not match")) << joined(lines).toStdString();

    lines.clear();
    result = run("sqlplus", { "-S", "scott@KLDEMO" }, "tiger\nfresh1\nfresh1\nselect user from dual;\nexit\n", lines);
    EXPECT_EQ(result.exitCode, 0) << joined(lines).toStdString();
    EXPECT_TRUE(lines.contains("Password changed")) << joined(lines).toStdString();
    EXPECT_TRUE(trimmed(lines).contains("SCOTT")) << joined(lines).toStdString();
    EXPECT_NO_THROW(logon("SCOTT", "fresh1"));
}

// A console UPDATE of a row another session holds waits until that session ends its transaction, as on Oracle:
// it is not refused after the short wait the desktop program's own thread has.
TEST_F(ToolProgramTest, ConsoleUpdateWaitsForAnotherSessionsRow)
{
    const QString data = m_dir->path() + "/data";
    const QString folder = data + "/KL13/embedded";
    QDir().mkpath(folder);
    QFile::copy(demoFile(), folder + "/KLDEMO.db");
    platform::db::embedded::ServiceDirectory::setFolder(folder);
    auto holder = logon("SCOTT", "tiger");
    exec(*holder, "UPDATE DEPT SET LOC = 'HELD' WHERE DEPTNO = 10");

    QProcess waiter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", data);
    waiter.setProcessEnvironment(environment);
    waiter.start(QStringLiteral(KL_TOOLS_PROGRAM_DIR "/sqlplus"), { "-S", "scott@KLDEMO" });
    ASSERT_TRUE(waiter.waitForStarted());
    waiter.write("tiger\nupdate dept set loc = 'WAITED' where deptno = 10;\ncommit;\nexit\n");
    waiter.closeWriteChannel();

    // the waiting session has waited well past a second by the database's own count
    auto admin = logon("KLADMIN", "kladmin");
    const bool waited = QTest::qWaitFor(
        [&] {
            return value(*admin,
                       "SELECT COUNT(*) FROM V$SESSION WHERE USERNAME = 'SCOTT' AND BLOCKING_SESSION IS NOT NULL "
                       "AND SECONDS_IN_WAIT >= 3")
                == "1";
        },
        120000);
    EXPECT_TRUE(waited);
    EXPECT_EQ(waiter.state(), QProcess::Running) << waiter.readAllStandardOutput().constData();
    holder->commit();
    ASSERT_TRUE(waiter.waitForFinished(120000));
    const QByteArray output = waiter.readAllStandardOutput();
    EXPECT_TRUE(output.contains("1 row updated.")) << output.constData();
    EXPECT_FALSE(output.contains("ORA-00054")) << output.constData();
    EXPECT_EQ(value(*admin, "SELECT LOC FROM SCOTT.DEPT WHERE DEPTNO = 10"), "WAITED");
}

// A tool that holds a password leaves no core file: its limit for core files is 0 while it runs.
TEST_F(ToolProgramTest, ToolsRunWithoutCoreFiles)
{
    const QString data = m_dir->path() + "/data";
    QDir().mkpath(data + "/KL13/embedded");
    QFile::copy(demoFile(), data + "/KL13/embedded/KLDEMO.db");
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", data);
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(KL_TOOLS_PROGRAM_DIR "/sqlplus"), { "-S", "scott@KLDEMO" });
    ASSERT_TRUE(tool.waitForStarted());
    tool.write("tiger\nselect 'LOGGED' || 'ON' from dual;\n");
    QByteArray output;
    while (!output.contains("LOGGEDON") && tool.waitForReadyRead(30000))
        output += tool.readAllStandardOutput();
    ASSERT_TRUE(output.contains("LOGGEDON")) << output.constData();
    const QString limits = ReadText(QString("/proc/%1/limits").arg(tool.processId()));
    const QRegularExpression coreLimit("^Max core file size +(\\S+) +(\\S+)", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch core = coreLimit.match(limits);
    ASSERT_TRUE(core.hasMatch()) << limits.toStdString();
    EXPECT_EQ(core.captured(1), "0");
    EXPECT_EQ(core.captured(2), "0");
    tool.write("exit\n");
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0);
}

// Wrong passwords given through a database link lock the link's user at the profile's limit, as wrong passwords at
// a logon do; the locked account is then refused through the link.
TEST_F(ToolProgramTest, SqlPlusLogonsThroughALinkCountTowardTheLock)
{
    QStringList lines;
    const platform::win::ProcessResult result = run("sqlplus", { "-S", "kladmin@KLDEMO" },
        "kladmin\n"
        "create profile two_tries limit failed_login_attempts 2;\n"
        "create user linked identified by right1 profile two_tries;\n"
        "grant create session to linked;\n"
        "create database link wrong_pw connect to linked identified by wrong using 'KLDEMO';\n"
        "select * from dual@wrong_pw;\n"
        "select * from dual@wrong_pw;\n"
        "select * from dual@wrong_pw;\n"
        "select account_status from dba_users where username = 'LINKED';\n"
        "exit\n",
        lines);
    ASSERT_TRUE(result.started) << result.errorText.toStdString();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(lines.filter("ORA-").join('\n'),
        "ORA-01017: invalid username/password; logon denied\n"
        "ORA-01017: invalid username/password; logon denied\n"
        "ORA-28000: the account is locked")
        << joined(lines).toStdString();
    EXPECT_TRUE(trimmed(lines).contains("LOCKED(TIMED)")) << joined(lines).toStdString();
}

// A grant on one column lets the grantee's console session change that column and no other.
TEST_F(ToolProgramTest, SqlPlusUpdatesOnlyTheGrantedColumn)
{
    QStringList lines;
    run("sqlplus", { "-S", "kladmin@KLDEMO" },
        "kladmin\ncreate user cg identified by cg1;\ngrant create session to cg;\n"
        "grant update (comm) on scott.emp to cg;\nexit\n",
        lines);
    lines.clear();
    const platform::win::ProcessResult result = run("sqlplus", { "-S", "cg@KLDEMO" },
        "cg1\nset feedback on\nupdate scott.emp set comm = 1 where empno = 7839;\n"
        "update scott.emp set sal = 1 where empno = 7839;\nexit\n",
        lines);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(lines.contains("1 row updated.")) << joined(lines).toStdString();
    EXPECT_EQ(lines.filter("ORA-").join('\n'), "ORA-01031: insufficient privileges") << joined(lines).toStdString();
}

// A DBA's sqlplus reading a view whose function runs with its caller's rights lends the view's owner none of the
// DBA's: the function runs with the owner's rights and its GRANT DBA fails.
TEST_F(ToolProgramTest, ADbaReadingAUsersViewLendsItNoRights)
{
    QStringList lines;
    platform::win::ProcessResult result = run("sqlplus", { "-S", "kladmin@KLDEMO" },
        "kladmin\nCREATE USER ATK IDENTIFIED BY atk;\nGRANT CREATE SESSION, CREATE VIEW, CREATE PROCEDURE TO ATK;\n"
        "exit\n",
        lines);
    ASSERT_EQ(result.exitCode, 0) << joined(lines).toStdString();
    result = run("sqlplus", { "-S", "atk@KLDEMO" },
        "atk\nCREATE FUNCTION ESCALATE RETURN NUMBER AUTHID CURRENT_USER IS\n  PRAGMA AUTONOMOUS_TRANSACTION;\n"
        "BEGIN\n  EXECUTE IMMEDIATE 'GRANT DBA TO ATK';\n  RETURN 1;\nEXCEPTION\n  WHEN OTHERS THEN RETURN SQLCODE;\n"
        "END;\n/\nCREATE VIEW V_TRAP AS SELECT ESCALATE() AS X FROM DUAL;\nGRANT SELECT ON V_TRAP TO PUBLIC;\nexit\n",
        lines);
    ASSERT_EQ(result.exitCode, 0) << joined(lines).toStdString();
    lines.clear();
    result = run("sqlplus", { "-S", "kladmin@KLDEMO" },
        "kladmin\nset heading off feedback off\nSELECT 'answer ' || X FROM ATK.V_TRAP;\n"
        "SELECT 'granted ' || COUNT(*) FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'ATK';\nexit\n",
        lines);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(trimmed(lines).contains("answer -1932")) << joined(lines).toStdString();
    EXPECT_TRUE(trimmed(lines).contains("granted 0")) << joined(lines).toStdString();
    lines.clear();
    result = run("sqlplus", { "-S", "atk@KLDEMO" },
        "atk\nset heading off feedback off\nSELECT 'roles ' || COUNT(*) FROM SESSION_ROLES;\nexit\n", lines);
    EXPECT_TRUE(trimmed(lines).contains("roles 0")) << joined(lines).toStdString();
}

namespace {

// Runs a console program on a terminal of its own, typing each answer once the text before it has been shown;
// returns everything the terminal showed.
QByteArray runOnTerminal(const QByteArray& program, const QList<QByteArray>& arguments, const QByteArray& dataHome,
    const QList<std::pair<QByteArray, QByteArray>>& dialogue)
{
    QList<QByteArray> environment { "XDG_DATA_HOME=" + dataHome, "LANG=C.UTF-8" };
    std::vector<char*> argv { const_cast<char*>(program.constData()) };
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const QByteArray& variable : environment)
        envp.push_back(const_cast<char*>(variable.constData()));
    envp.push_back(nullptr);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    QByteArray shown;
    qsizetype answered = 0;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (answered < dialogue.size() && shown.contains(dialogue[answered].first)) {
            const QByteArray& answer = dialogue[answered++].second;
            if (::write(terminal, answer.constData(), size_t(answer.size())) != answer.size())
                break;
        }
        pollfd ready { terminal, POLLIN, 0 };
        if (clock.elapsed() > 60000 || poll(&ready, 1, 200) < 0)
            break;
        if (!(ready.revents & (POLLIN | POLLHUP)))
            continue;
        char buffer[4096];
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break;
        shown.append(buffer, got);
    }
    ::close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    return shown;
}

} // namespace

// Typed on a terminal, the password of the logon and the new passwords of an expired account are not shown.
TEST_F(ToolProgramTest, PasswordsTypedOnATerminalAreNotShown)
{
    shareDatabaseWithPrograms();
    const QString data = m_dir->path() + "/data";
    exec(*logon("KLADMIN", "kladmin"), "ALTER USER SCOTT PASSWORD EXPIRE");

    const QByteArray shown = runOnTerminal(KL_TOOLS_PROGRAM_DIR "/sqlplus", { "-S", "scott@KLDEMO" }, data.toUtf8(),
        { { "Enter password: ", "tiger\n" }, { "New password: ", "Fresh1pw\n" },
            { "Retype new password: ", "Fresh1pw\n" }, { "Password changed", "select 'seen' || 'it' from dual;\n" },
            { "seenit", "exit\n" } });
    EXPECT_TRUE(shown.contains("Password changed")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("seenit")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("tiger")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Fresh1pw")) << shown.toStdString();
}

// Programs started together on a new installation wait while the first of them builds the demo database.
TEST_F(ToolProgramTest, ProgramsStartedTogetherOnANewInstallationAllLogOn)
{
    const QString data = m_dir->path() + "/new-installation";
    QDir().mkpath(data);
    // started by the shell in one go, as a script starting them in the background does
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", data);
    environment.insert("SQLPLUS", KL_TOOLS_PROGRAM_DIR "/sqlplus");
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(data);
    shell.start("/bin/sh",
        { "-c",
            "for i in 1 2 3; do printf 'tiger\\nselect count(*) from emp;\\nexit\\n' | "
            "\"$SQLPLUS\" -S scott@KLDEMO > out$i 2>&1 & done; wait" });
    ASSERT_TRUE(shell.waitForFinished(300000));
    for (const char* name : { "out1", "out2", "out3" }) {
        QFile file(data + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QString output = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(output.contains(QRegularExpression("^ +14$", QRegularExpression::MultilineOption)))
            << output.toStdString();
        EXPECT_FALSE(output.contains("ORA-")) << output.toStdString();
    }
}
