#include "embeddedfixture.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "toolrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

#include <csignal>

// Sessions of sqlplus run as programs of their own beside the sessions of this process, all on one database file.
class SessionProcessTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        m_data = m_dir->path() + "/data";
        const QString folder = m_data + "/KL13/embedded";
        QDir().mkpath(folder);
        QFile::copy(demoFile(), folder + "/KLDEMO.db");
        platform::db::embedded::ServiceDirectory::setFolder(folder);
    }

    // A sqlplus logged on as SCOTT, its output read as the test asks for it.
    std::unique_ptr<QProcess> startScott(const QProcessEnvironment& extra = {})
    {
        return startSqlPlus("scott@KLDEMO", "tiger", extra);
    }

    std::unique_ptr<QProcess> startSqlPlus(
        const QString& logon, const QByteArray& password, const QProcessEnvironment& extra = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", m_data);
        environment.insert(extra);
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(KL_TOOLS_PROGRAM_DIR "/sqlplus"), { "-S", logon });
        process->waitForStarted();
        process->write(password + "\n");
        return process;
    }

    // A sqlplus run of the lines to its end; its output.
    QByteArray runSqlPlus(const QString& logon, const QByteArray& password, const QByteArray& lines)
    {
        auto process = startSqlPlus(logon, password);
        process->write(lines + "exit\n");
        process->closeWriteChannel();
        process->waitForFinished(120000);
        return process->readAllStandardOutput();
    }

    // Sends the lines and reads the output until it holds `expected`; the output read so far.
    static QByteArray send(QProcess& process, const QByteArray& lines, const QByteArray& expected)
    {
        process.write(lines);
        // A large result under the sanitizers on a busy machine may take a minute before its first line.
        QByteArray output;
        while (!output.contains(expected) && process.waitForReadyRead(120000))
            output += process.readAllStandardOutput();
        return output;
    }

    // The line of a program's output that ends with `suffix` (a file's name it printed).
    static QString lineEndingWith(const QByteArray& output, const QString& suffix)
    {
        for (const QString& line : QString::fromUtf8(output).split(u'\n')) {
            if (line.trimmed().endsWith(suffix))
                return line.trimmed();
        }
        return {};
    }

    static void finish(QProcess& process)
    {
        process.write("exit\n");
        process.closeWriteChannel();
        process.waitForFinished(30000);
    }

    QString m_data;
};

// Programs that log on at once on a file no program has open: each waits while another starts the instance or reads
// the file, and none is told that the database is damaged.
TEST_F(SessionProcessTest, SixteenProgramsLogOnTogether)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", m_data);
    for (int round = 1; round <= 10; ++round) {
        // All sixteen are started first and then given their logon at once.
        std::vector<std::unique_ptr<QProcess>> programs;
        for (int i = 0; i < 16; ++i) {
            programs.push_back(std::make_unique<QProcess>());
            programs.back()->setProcessEnvironment(environment);
            programs.back()->start(QStringLiteral(KL_TOOLS_PROGRAM_DIR "/sqlplus"), { "-S", "scott@KLDEMO" });
        }
        for (const auto& program : programs)
            ASSERT_TRUE(program->waitForStarted());
        for (const auto& program : programs) {
            program->write("tiger\nselect 'ALIVE' || 'NOW' from dual;\n");
            program->closeWriteChannel();
        }
        for (const auto& program : programs) {
            program->waitForFinished(180000);
            const QByteArray output = program->readAllStandardOutput() + program->readAllStandardError();
            EXPECT_EQ(program->exitCode(), 0) << "round " << round << '\n' << output.toStdString();
            EXPECT_TRUE(output.contains("ALIVENOW")) << "round " << round << '\n' << output.toStdString();
        }
    }
}

// Programs that log on while another program holds the database file, as one recovering the log of a program that
// was killed holds it: they wait for the file as for a lock, and none is told that the database is damaged.
TEST_F(SessionProcessTest, ProgramsLogOnWhileAnotherHoldsTheFile)
{
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((m_data + "/KL13/embedded/KLDEMO.db").toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < 4; ++i) {
        programs.push_back(startScott());
        programs.back()->write("select 'ALIVE' || 'NOW' from dual;\n");
        programs.back()->closeWriteChannel();
    }
    QTest::qWait(3000);
    for (const auto& program : programs)
        EXPECT_EQ(program->state(), QProcess::Running) << program->readAllStandardOutput().constData();
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    for (const auto& program : programs) {
        program->waitForFinished(180000);
        const QByteArray output = program->readAllStandardOutput() + program->readAllStandardError();
        EXPECT_TRUE(output.contains("ALIVENOW")) << output.toStdString();
        EXPECT_FALSE(output.contains("ORA-01122")) << output.toStdString();
    }
}

// Two programs, one waiting for the other's transaction, the other for a DBMS_LOCK lock the first holds: whichever
// waits second, the request ends at once with 2 (deadlock), and the transaction wait goes on once it ends.
TEST_F(SessionProcessTest, ACycleOfATransactionWaitAndAUserLockIsADeadlock)
{
    auto admin = logon("KLADMIN", "kladmin");
    const QByteArray request = "set serveroutput on\ndeclare r integer; begin r := dbms_lock.request(4242, 6, 120); "
                               "dbms_output.put_line('%1 GOT ' || r); end;\n/\n";
    const QByteArray update = "update dept set loc = loc where deptno = 10;\n";
    const auto transactionWaited = [&] {
        for (int i = 0; i < 600; ++i) {
            if (value(*admin, "SELECT COUNT(*) FROM V$SESSION WHERE BLOCKING_SESSION IS NOT NULL") != "0")
                return true;
            QTest::qWait(100);
        }
        return false;
    };
    for (const bool updateWaitsFirst : { true, false }) {
        auto holder = startScott();
        auto other = startScott();
        EXPECT_TRUE(send(*holder, QByteArray(request).replace("%1", "HOLDER"), "HOLDER GOT").contains("HOLDER GOT 0"));
        EXPECT_TRUE(send(*other, update, "updated.").contains("1 row updated."));
        const auto write = [](QProcess& process, const QByteArray& lines) {
            process.write(lines);
            process.waitForBytesWritten();
        };
        if (updateWaitsFirst) {
            write(*holder, update);
            ASSERT_TRUE(transactionWaited());
            write(*other, QByteArray(request).replace("%1", "OTHER"));
        } else {
            write(*other, QByteArray(request).replace("%1", "OTHER"));
            QTest::qWait(1000); // the request is waiting for the holder's lock
            write(*holder, update);
        }
        QByteArray answer = other->readAllStandardOutput();
        if (!answer.contains("OTHER GOT"))
            answer += send(*other, "", "OTHER GOT");
        EXPECT_TRUE(answer.contains("OTHER GOT 2")) << updateWaitsFirst << '\n' << answer.constData();
        EXPECT_TRUE(send(*other, "rollback;\n", "Rollback complete.").contains("Rollback complete."));
        EXPECT_TRUE(send(*holder, "", "updated.").contains("1 row updated.")) << updateWaitsFirst;
        finish(*holder);
        finish(*other);
    }
}

// A statement that fails as the first of its transaction leaves no lock: other sessions write at once, and the
// session's next change starts its transaction as usual.
TEST_F(SessionProcessTest, AFailedFirstStatementHoldsNoLock)
{
    auto scott = startScott();
    QByteArray output = send(*scott, "update emp set sal = 'abc';\n", "ORA-");
    ASSERT_TRUE(output.contains("ERROR at line 1:")) << output.constData();

    auto admin = logon("KLADMIN", "kladmin");
    const QString sid = value(*admin, "SELECT SID FROM V$SESSION WHERE USERNAME = 'SCOTT'");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$LOCK WHERE SID = " + sid), "0");
    EXPECT_EQ(oraCode([&] { exec(*admin, "LOCK TABLE SCOTT.EMP IN EXCLUSIVE MODE NOWAIT"); }), 0);
    admin->rollback();

    // a failure after a change keeps the change and its lock
    output = send(*scott, "update emp set sal = sal + 1 where empno = 7839;\nupdate emp set sal = 'abc';\n", "ORA-");
    ASSERT_TRUE(output.contains("ERROR at line 1:")) << output.constData();
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$LOCK WHERE TYPE = 'TX' AND SID = " + sid), "1");
    EXPECT_EQ(oraCode([&] { exec(*admin, "LOCK TABLE SCOTT.EMP IN EXCLUSIVE MODE NOWAIT"); }), 54);
    finish(*scott);
}

// Instance commands do not wait for a user's transaction: the DBA's parameter changes, log switches, checkpoints, PDB
// opens and closes, kills and trace switches run at once while another program's session holds uncommitted changes,
// and show their effect; the user's changes stay and commit.
TEST_F(SessionProcessTest, InstanceCommandsRunWhileAUserHoldsATransaction)
{
    auto sys = logon("SYS", "kldemo", { "AuthMode=SysDBA" });
    exec(*sys, "CREATE PLUGGABLE DATABASE PDB1 ADMIN USER PDBADM IDENTIFIED BY Secret1");
    const QString sequence = value(*sys, "SELECT SEQUENCE# FROM V$LOG WHERE STATUS = 'CURRENT'");
    auto victim = logon("SCOTT", "tiger");
    const QString victimId = value(*sys, "SELECT SID || ',' || SERIAL# FROM V$SESSION WHERE USERNAME = 'SCOTT'");

    auto scott = startScott();
    const QByteArray output = send(*scott, "insert into bonus values ('HELD', 'CLERK', 1, 1);\n", "1 row created.");
    ASSERT_TRUE(output.contains("1 row created.")) << output.constData();
    const QString scottSid = value(*sys, "SELECT SID FROM V$SESSION WHERE USERNAME = 'SCOTT' AND PROGRAM = 'sqlplus'");
    const QString scottSerial = value(*sys, "SELECT SERIAL# FROM V$SESSION WHERE SID = " + scottSid);
    const struct
    {
        QString command;
        QString check;
        QString expected;
    } cases[] = {
        { "ALTER SYSTEM SET open_cursors = 350", "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'open_cursors'", "350" },
        { "ALTER SYSTEM SET open_cursors = 400 SCOPE = SPFILE",
            "SELECT VALUE FROM V$SPPARAMETER WHERE NAME = 'open_cursors'", "400" },
        { "ALTER SYSTEM SWITCH LOGFILE", "SELECT SEQUENCE# FROM V$LOG WHERE STATUS = 'CURRENT'",
            QString::number(sequence.toInt() + 1) },
        { "ALTER SYSTEM CHECKPOINT", "SELECT SEQUENCE# FROM V$LOG WHERE STATUS = 'CURRENT'",
            QString::number(sequence.toInt() + 1) },
        { "ALTER PLUGGABLE DATABASE PDB1 OPEN", "SELECT OPEN_MODE || ' ' || RESTRICTED FROM V$PDBS WHERE NAME = 'PDB1'",
            "READ WRITE NO" },
        { "ALTER PLUGGABLE DATABASE PDB1 CLOSE IMMEDIATE", "SELECT OPEN_MODE FROM V$PDBS WHERE NAME = 'PDB1'",
            "MOUNTED" },
        { "ALTER PLUGGABLE DATABASE PDB1 OPEN READ ONLY RESTRICTED",
            "SELECT OPEN_MODE || ' ' || RESTRICTED FROM V$PDBS WHERE NAME = 'PDB1'", "READ ONLY YES" },
        { "ALTER SYSTEM KILL SESSION '" + victimId + "' IMMEDIATE",
            "SELECT STATUS FROM V$SESSION WHERE SID = " + victimId.section(',', 0, 0), "KILLED" },
        { "BEGIN DBMS_MONITOR.SESSION_TRACE_ENABLE(" + scottSid + ", " + scottSerial + "); END;",
            "SELECT SQL_TRACE FROM V$SESSION WHERE SID = " + scottSid, "ENABLED" },
        { "BEGIN DBMS_MONITOR.SESSION_TRACE_DISABLE(" + scottSid + ", " + scottSerial + "); END;",
            "SELECT SQL_TRACE FROM V$SESSION WHERE SID = " + scottSid, "DISABLED" },
        { "ALTER SYSTEM SET SQL_TRACE = FALSE", "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'", "FALSE" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorText([&] { exec(*sys, c.command); }), "") << c.command.toStdString();
        EXPECT_EQ(value(*sys, c.check), c.expected) << c.command.toStdString();
    }
    EXPECT_EQ(value(*sys,
                  "SELECT COUNT(*) FROM V$LOCK L JOIN V$SESSION S ON S.SID = L.SID WHERE S.USERNAME = "
                  "'SCOTT' AND L.TYPE = 'TX'"),
        "1");
    // another session sees the instance's state as it is now
    auto other = logon("KLADMIN", "kladmin");
    EXPECT_EQ(value(*other, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'open_cursors'"), "350");
    EXPECT_EQ(value(*other, "SELECT OPEN_MODE FROM V$PDBS WHERE NAME = 'PDB1'"), "READ ONLY");
    const QByteArray committed = send(*scott, "commit;\n", "Commit complete.");
    EXPECT_TRUE(committed.contains("Commit complete.")) << committed.constData();
    finish(*scott);
    EXPECT_EQ(value(*sys, "SELECT COUNT(*) FROM SCOTT.BONUS WHERE ENAME = 'HELD'"), "1");
}

// LOCK TABLE holds a TM lock in the mode it names, on the table, shown with its holder; SHARE and a row change
// together hold SHARE ROW EXCLUSIVE.
TEST_F(SessionProcessTest, LockTableShowsItsModeOnTheTable)
{
    auto scott = startScott();
    auto admin = logon("KLADMIN", "kladmin");
    const struct
    {
        const char* statements;
        const char* mode;
    } cases[] = { { "lock table bonus in exclusive mode;\n", "6" }, { "lock table bonus in share mode;\n", "4" },
        { "lock table bonus in row exclusive mode;\n", "3" }, { "lock table bonus in row share mode;\n", "2" },
        { "lock table bonus in share row exclusive mode;\n", "5" },
        { "lock table bonus in share mode;\ninsert into bonus values ('X', 'Y', 1, 1);\n", "5" } };
    for (const auto& c : cases) {
        const QByteArray output = send(*scott, QByteArray(c.statements) + "select 'locked' from dual;\n", "locked");
        EXPECT_FALSE(output.contains("ORA-")) << output.constData();
        EXPECT_EQ(rows(*admin,
                      "SELECT S.USERNAME, O.OWNER, O.OBJECT_NAME, L.LMODE FROM V$LOCK L JOIN V$SESSION S ON S.SID = "
                      "L.SID JOIN DBA_OBJECTS O ON O.OBJECT_ID = L.ID1 WHERE L.TYPE = 'TM'"),
            QList<QStringList>({ { "SCOTT", "SCOTT", "BONUS", c.mode } }))
            << c.statements;
        EXPECT_EQ(value(*admin, "SELECT LOCKED_MODE FROM V$LOCKED_OBJECT"), c.mode) << c.statements;
        EXPECT_EQ(oraCode([&] { exec(*admin, "LOCK TABLE SCOTT.BONUS IN EXCLUSIVE MODE NOWAIT"); }), 54);
        send(*scott, "rollback;\n", "Rollback complete.");
    }
    const QByteArray output = send(*scott, "lock table bonus in some mode;\n", "ORA-");
    EXPECT_TRUE(output.contains("ORA-01737")) << output.constData();
    finish(*scott);
}

// Ctrl+C cancels the running statement with ORA-01013 and the session goes on with its transaction; at the prompt
// it ends the program.
TEST_F(SessionProcessTest, CtrlCCancelsTheRunningStatementOnly)
{
    auto scott = startScott();
    QByteArray output = send(*scott, "update emp set sal = sal + 1 where empno = 7839;\n", "1 row updated.");
    ASSERT_TRUE(output.contains("1 row updated.")) << output.constData();
    scott->write("begin dbms_application_info.set_module('SPINNING', null); loop null; end loop; end;\n/\n");
    auto admin = logon("KLADMIN", "kladmin");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return value(*admin, "SELECT COUNT(*) FROM V$SESSION WHERE MODULE = 'SPINNING'") == "1"; }, 30000));
    ::kill(pid_t(scott->processId()), SIGINT);
    output = send(*scott, "", "ORA-01013");
    EXPECT_TRUE(output.contains("ORA-01013: user requested cancel of current operation")) << output.constData();
    output = send(*scott, "select sal from emp where empno = 7839;\ncommit;\nprompt WAITING\n", "WAITING");
    EXPECT_TRUE(output.contains("5001")) << output.constData();
    EXPECT_EQ(value(*admin, "SELECT SAL FROM SCOTT.EMP WHERE EMPNO = 7839"), "5001");

    ::kill(pid_t(scott->processId()), SIGINT);
    ASSERT_TRUE(scott->waitForFinished(30000));
    EXPECT_EQ(scott->exitStatus(), QProcess::CrashExit);
}

// A statement parsed in another schema is traced with that schema's number (uid) and the logon user's (lid);
// sqlplus's own reading of the session's date format after ALTER SESSION stays out of the trace.
TEST_F(SessionProcessTest, TraceNamesTheParsingSchema)
{
    auto scott = startScott();
    QByteArray output = send(*scott,
        "alter session set sql_trace = true;\nalter session set current_schema = SALES;\n"
        "select count(*) counted from customers;\n",
        "COUNTED");
    ASSERT_FALSE(output.contains("ORA-")) << output.constData();
    auto admin = logon("KLADMIN", "kladmin");
    const QString file = value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest'") + "/"
        + value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name'") + "_ora_"
        + value(*admin,
            "SELECT P.SPID FROM V$PROCESS P JOIN V$SESSION S ON S.PADDR = P.ADDR WHERE S.USERNAME = "
            "'SCOTT'")
        + ".trc";
    const QString sales = value(*admin, "SELECT USER_ID FROM DBA_USERS WHERE USERNAME = 'SALES'");
    const QString scottId = value(*admin, "SELECT USER_ID FROM DBA_USERS WHERE USERNAME = 'SCOTT'");
    finish(*scott);

    const QString trace = ReadText(file);
    const qsizetype statement = trace.indexOf("\nselect count(*) counted from customers\nEND OF STMT");
    ASSERT_GE(statement, 0) << trace.toStdString();
    const QString parsing = trace.left(statement).section('\n', -1);
    EXPECT_TRUE(parsing.contains(QString(" uid=%1 ").arg(sales))) << parsing.toStdString();
    EXPECT_TRUE(parsing.contains(QString(" lid=%1 ").arg(scottId))) << parsing.toStdString();
    EXPECT_FALSE(trace.contains("NLS_SESSION_PARAMETERS")) << trace.toStdString();
}

// A statement of another program's session that finds the disk nearly full fails alone with the error of a table
// that cannot extend; that program's earlier changes stay and commit once space is freed, while this program's
// sessions read and change the instance meanwhile.
TEST_F(SessionProcessTest, AFullDiskInAnotherProgramFailsTheStatementAndKeepsTheTransaction)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE TABLE SCOTT.FULL_T (N NUMBER, S VARCHAR2(4000))");
    QProcess limited;
    limited.start(QStringLiteral(KL_SPACE_LIMITED_SESSION), { m_data + "/KL13/embedded", QString::number(256 * 1024) });
    const auto answer = [&] {
        while (!limited.canReadLine() && limited.waitForReadyRead(30000)) { }
        return QString::fromUtf8(limited.readLine()).trimmed();
    };
    const auto run = [&](const QByteArray& statement) {
        limited.write(statement + '\n');
        return answer();
    };
    ASSERT_EQ(answer(), "READY") << limited.readAllStandardError().constData();
    EXPECT_EQ(run("INSERT INTO FULL_T (N, S) VALUES (1, 'kept')"), "OK 1");
    EXPECT_EQ(run("UPDATE FULL_T SET S = 'kept too' WHERE N = 1"), "OK 1");
    const QString error
        = run("INSERT INTO FULL_T (N, S) SELECT LEVEL + 1, RPAD('y', 4000, 'y') FROM DUAL CONNECT BY LEVEL <= 200");
    EXPECT_TRUE(error.startsWith("ERROR ORA-01653: unable to extend table SCOTT.FULL_T by 8 in tablespace USERS"))
        << error.toStdString();
    EXPECT_FALSE(error.contains("ORA-02091")) << error.toStdString();

    // this program's sessions work on: they read, log on and change the instance; the transaction stays the other's
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM SCOTT.FULL_T"), "0");
    EXPECT_EQ(value(*logon("SCOTT", "tiger"), "SELECT COUNT(*) FROM EMP"), "14");
    EXPECT_EQ(errorText([&] { exec(*admin, "ALTER SYSTEM SET open_cursors = 350"); }), "");
    EXPECT_EQ(value(*admin,
                  "SELECT COUNT(*) FROM V$LOCK L JOIN V$SESSION S ON S.SID = L.SID WHERE L.TYPE = 'TX' AND "
                  "S.PROGRAM = 'kl_space_limited_session'"),
        "1");

    EXPECT_EQ(run("FREE"), "OK 0");
    EXPECT_EQ(run("COMMIT"), "OK 0");
    EXPECT_EQ(rows(*admin, "SELECT N, S FROM SCOTT.FULL_T"), QList<QStringList>({ { "1", "kept too" } }));
    exec(*admin, "INSERT INTO SCOTT.FULL_T (N, S) VALUES (2, 'after')");
    admin->commit();
    limited.closeWriteChannel();
    EXPECT_TRUE(limited.waitForFinished(30000));
}

// A CLOB of 8 MB is shown whole up to SET LONG, each piece of LONGCHUNKSIZE on a line of its own.
TEST_F(SessionProcessTest, AnEightMegabyteClobIsShownWhole)
{
    constexpr int kPieces = 262;
    constexpr int kPiece = 32000;
    auto admin = logon("SCOTT", "tiger");
    exec(*admin, "CREATE TABLE BIG_CLOB (C CLOB)");
    exec(*admin,
        QString("DECLARE L CLOB; P VARCHAR2(32000) := RPAD('x', %1, 'x'); BEGIN "
                "DBMS_LOB.CREATETEMPORARY(L, TRUE); FOR I IN 1 .. %2 LOOP DBMS_LOB.WRITEAPPEND(L, %1, P); "
                "END LOOP; INSERT INTO BIG_CLOB VALUES (L); COMMIT; END;")
            .arg(kPiece)
            .arg(kPieces));
    auto scott = startScott();
    const QByteArray output = send(*scott,
        "set long 9000000 longchunksize 1000 linesize 1000 pagesize 0 feedback off\nselect c from big_clob;\n"
        "prompt SHOWN\n",
        "SHOWN");
    finish(*scott);
    EXPECT_EQ(output.count('x'), qsizetype(kPieces) * kPiece);
    EXPECT_TRUE(output.contains('\n' + QByteArray(1000, 'x') + '\n'));
}

// Another program's session shows what it runs while it waits for a row: its statement and the one before in
// V$SESSION and V$SQL, its cursors in V$OPEN_CURSOR and the tables they use in V$ACCESS.
TEST_F(SessionProcessTest, AnotherProgramsStatementShowsWhileItWaits)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "UPDATE SCOTT.EMP SET SAL = SAL WHERE EMPNO = 7839");
    auto scott = startScott();
    ASSERT_TRUE(send(*scott, "select 'READY' from dual;\n", "READY").contains("READY"));
    scott->write("update emp set comm = 1 where empno = 7839;\n");
    scott->waitForBytesWritten();
    const QString sid = value(*admin, "SELECT SID FROM V$SESSION WHERE USERNAME = 'SCOTT' AND PROGRAM = 'sqlplus'");
    ASSERT_FALSE(sid.isEmpty());
    // the statement as soon as it is sent, the objects it uses once it is seen waiting
    const QString running
        = "SELECT Q.SQL_TEXT FROM V$SESSION S JOIN V$SQL Q ON Q.SQL_ID = S.SQL_ID WHERE S.SID = " + sid;
    EXPECT_TRUE(QTest::qWaitFor([&] { return value(*admin, running).startsWith("update emp set comm"); }, 30000))
        << value(*admin, running).toStdString();
    const QString adminSid = value(*admin, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL");
    const QString waiting = "SELECT COMMAND || ' ' || BLOCKING_SESSION FROM V$SESSION WHERE SID = " + sid;
    EXPECT_TRUE(QTest::qWaitFor([&] { return value(*admin, waiting) == "6 " + adminSid; }, 30000))
        << value(*admin, waiting).toStdString();
    EXPECT_EQ(value(*admin,
                  "SELECT Q.SQL_TEXT FROM V$SESSION S JOIN V$SQL Q ON Q.SQL_ID = S.PREV_SQL_ID WHERE S.SID = " + sid),
        "select 'READY' from dual");
    // the cursor and the objects it uses come with the program's next publication after it began to wait
    const QString cursors
        = "SELECT COUNT(*) FROM V$OPEN_CURSOR WHERE SQL_TEXT LIKE 'update emp set comm%' AND SID = " + sid;
    EXPECT_TRUE(QTest::qWaitFor([&] { return value(*admin, cursors) == "1"; }, 30000))
        << value(*admin, cursors).toStdString();
    const QString accessed = "SELECT OWNER || '.' || OBJECT FROM V$ACCESS WHERE TYPE = 'TABLE' AND SID = " + sid;
    EXPECT_TRUE(QTest::qWaitFor([&] { return value(*admin, accessed) == "SCOTT.EMP"; }, 30000))
        << value(*admin, accessed).toStdString();
    admin->rollback();
    EXPECT_TRUE(send(*scott, "rollback;\n", "Rollback complete.").contains("1 row updated."));
    finish(*scott);
}

// Another program's session shows its figures in V$SESSTAT and V$SESS_IO as that program publishes them, growing with
// each call it makes; V$MYSTAT stays the asking session's own.
TEST_F(SessionProcessTest, AnotherProgramsSessionStatisticsShow)
{
    auto admin = logon("KLADMIN", "kladmin");
    auto scott = startScott();
    ASSERT_TRUE(send(*scott, "select 'READY' from dual;\n", "READY").contains("READY"));
    const QString sid = value(*admin, "SELECT SID FROM V$SESSION WHERE USERNAME = 'SCOTT' AND PROGRAM = 'sqlplus'");
    ASSERT_FALSE(sid.isEmpty());
    const QString figure = "SELECT NVL(T.VALUE, -1) FROM V$SESSTAT T JOIN V$STATNAME N ON N.STATISTIC# = T.STATISTIC# "
                           "WHERE N.NAME = :NAME AND T.SID = "
        + sid;
    const auto statistic = [&](const char* name) { return value(*admin, figure, { QString(name) }).toLongLong(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return statistic("SQL*Net roundtrips to/from client") > 0; }, 30000));
    const qint64 received = statistic("bytes received via SQL*Net from client");
    EXPECT_GT(received, 0);
    const QString text = "select count(*) counted from emp e, dept d where e.deptno = d.deptno;\n";
    ASSERT_TRUE(send(*scott, text.toUtf8() + "prompt DONE\n", "DONE").contains("14"));
    // the statement's text arrives with the call
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return statistic("bytes received via SQL*Net from client") >= received + text.size() - 2; }, 30000))
        << statistic("bytes received via SQL*Net from client") << " after " << received;
    EXPECT_TRUE(QTest::qWaitFor([&] { return statistic("consistent gets") > 0; }, 30000));
    EXPECT_EQ(value(*admin,
                  "SELECT COUNT(*) FROM V$SESS_IO WHERE CONSISTENT_GETS > 0 AND BLOCK_CHANGES >= 0 AND SID = " + sid),
        "1");
    EXPECT_EQ(value(*admin, "SELECT COUNT(DISTINCT SID) || ' ' || MIN(SID) FROM V$MYSTAT"),
        "1 " + value(*admin, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL"));
    finish(*scott);
}

// The instance keeps what a program did after it has ended: its statements stay in the shared pool with the figures
// of every program's calls of them added up, and the instance's statistics count its work besides this program's.
TEST_F(SessionProcessTest, AnEndedProgramsWorkStaysInTheInstance)
{
    auto admin = logon("KLADMIN", "kladmin");
    // What the sessions other than the asking one counted: the instance's figure less the session's own.
    const auto othersCounted = [&](const char* name) {
        return value(*admin,
            "SELECT S.VALUE - M.VALUE FROM V$SYSSTAT S JOIN V$MYSTAT M ON M.STATISTIC# = S.STATISTIC# WHERE S.NAME "
            "= :1",
            { QString(name) })
            .toLongLong();
    };
    const QString query = "select count(*) counted from emp e, dept d where e.deptno = d.deptno";
    const QString figures = "SELECT EXECUTIONS, ROWS_PROCESSED, BUFFER_GETS FROM V$SQL WHERE SQL_TEXT = :1";
    ASSERT_EQ(value(*logon("SCOTT", "tiger"), query), "14");
    const QStringList here = rows(*admin, figures, { query }).value(0);
    ASSERT_EQ(here.mid(0, 2), QStringList({ "1", "1" }));
    const qint64 getsBefore = othersCounted("consistent gets");
    const qint64 tripsBefore = othersCounted("SQL*Net roundtrips to/from client");

    auto scott = startScott();
    const QByteArray job = "select 'only' || 'there' from dual;\n" + query.toUtf8() + ";\n" + query.toUtf8() + ";\n";
    ASSERT_TRUE(send(*scott, job + "prompt DONE\n", "DONE").contains("14"));
    finish(*scott);
    ASSERT_EQ(scott->exitCode(), 0);

    const QStringList all = rows(*admin, figures, { query }).value(0);
    EXPECT_EQ(all.mid(0, 2), QStringList({ "3", "3" })) << all.join(' ').toStdString();
    const qint64 scottsGets = all.value(2).toLongLong() - here.value(2).toLongLong();
    EXPECT_GT(scottsGets, 0);
    EXPECT_EQ(rows(*admin, "SELECT EXECUTIONS, PARSING_SCHEMA_NAME FROM V$SQL WHERE SQL_TEXT = :1",
                  { QString("select 'only' || 'there' from dual") }),
        QList<QStringList>({ { "1", "SCOTT" } }));
    EXPECT_GE(othersCounted("consistent gets") - getsBefore, scottsGets);
    EXPECT_GE(othersCounted("SQL*Net roundtrips to/from client") - tripsBefore, 3);
}

// STATSPACK's snapshots, each taken by a program of its own while the instance runs, compare the instance's figures:
// the report's top SQL shows a batch job that ended between them.
TEST_F(SessionProcessTest, StatspackReportsABatchJobThatEndedBetweenTheSnapshots)
{
    auto instance = logon("KLADMIN", "kladmin");
    const QString scripts = QStringLiteral(KL_STATSPACK_SCRIPT_DIR);
    const QByteArray password = "Perf Pw1";
    runSqlPlus("sys@KLDEMO AS SYSDBA", "kldemo", "@" + scripts.toUtf8() + "/spcreate.sql\n" + password + "\n");
    ASSERT_EQ(value(*instance, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'PERFSTAT'"), "1");
    runSqlPlus("perfstat@KLDEMO", password, "exec statspack.snap(5)\n");
    EXPECT_TRUE(runSqlPlus("scott@KLDEMO", "tiger", "select count(*) batch_rows from emp e, emp f, emp g, emp h;\n")
                    .contains("38416"));
    const QString report = m_dir->path() + "/batch.LST";
    const QByteArray output = runSqlPlus("perfstat@KLDEMO", password,
        "exec statspack.snap(5)\n@" + scripts.toUtf8() + "/spreport.sql\n1\n2\n" + report.toUtf8() + "\n");
    const QString text = ReadText(report);
    const qsizetype gets = text.indexOf("\nSQL ordered by Gets ");
    ASSERT_GE(gets, 0) << output.constData();
    EXPECT_GT(text.indexOf("\nselect count(*) batch_rows from ", gets), gets) << text.toStdString();
}

// A session killed while its PL/SQL spins stops within moments, whether or not its block handles the error: its
// whole transaction is rolled back, nothing after the kill is committed, its call ends with ORA-00028 alone and its
// next fails. While it spins it shows ACTIVE, and the alert log names whom the kill ended.
TEST_F(SessionProcessTest, AKilledSessionStopsItsBlockAndCommitsNothing)
{
    auto admin = logon("KLADMIN", "kladmin");
    const QString alertLog = value(*admin, "SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'") + "/alert_"
        + value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'instance_name'") + ".log";
    // A minute's loop between two inserts, bare or inside a handler that swallows every error.
    const QByteArray spin = "t := dbms_utility.get_time; while dbms_utility.get_time < t + 6000 loop n := n + 1; "
                            "end loop;";
    const QByteArray blocks[] = {
        "declare t integer; n integer := 0; begin insert into bonus values ('FIRST', 'CLERK', 1, 1); " + spin
            + " insert into bonus values ('SECOND', 'CLERK', 1, 1); commit; end;\n/\n",
        "declare t integer; n integer := 0; begin insert into bonus values ('FIRST', 'CLERK', 1, 1); begin " + spin
            + " exception when others then null; end; insert into bonus values ('SECOND', 'CLERK', 1, 1); commit; "
              "exception when others then insert into bonus values ('HANDLER', 'CLERK', 1, 1); commit; end;\n/\n",
    };
    for (const QByteArray& block : blocks) {
        auto scott = startScott();
        ASSERT_TRUE(send(*scott, "select 'READY' from dual;\n", "READY").contains("READY"));
        const QStringList session
            = rows(*admin, "SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = 'SCOTT' AND PROGRAM = 'sqlplus'")
                  .value(0);
        ASSERT_EQ(session.size(), 2);
        const QString status = "SELECT STATUS FROM V$SESSION WHERE SID = " + session.value(0);
        EXPECT_EQ(value(*admin, status), "INACTIVE");
        scott->write(block);
        scott->waitForBytesWritten();
        ASSERT_TRUE(QTest::qWaitFor([&] { return value(*admin, status) == "ACTIVE"; }, 30000));
        QTest::qWait(500); // well inside the loop
        exec(*admin, QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'").arg(session.value(0), session.value(1)));
        QElapsedTimer answered;
        answered.start();
        const QByteArray output = send(*scott, "", "ORA-");
        EXPECT_LT(answered.elapsed(), 30000) << "the loop ran on";
        EXPECT_TRUE(output.contains("ORA-00028: your session has been killed")) << output.constData();
        EXPECT_FALSE(output.contains("ORA-06512")) << output.constData();
        EXPECT_FALSE(output.contains("successfully completed")) << output.constData();
        // the session is gone
        const QByteArray after = send(*scott, "select 'AFTER' from dual;\n", "ORA-");
        EXPECT_TRUE(after.contains("ERROR at line 1:\nORA-")) << after.constData();
        finish(*scott);
        EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM SCOTT.BONUS WHERE JOB = 'CLERK'"), "0") << block.constData();
        QFile alertFile(alertLog);
        ASSERT_TRUE(alertFile.open(QIODevice::ReadOnly));
        const QString alert = QString::fromUtf8(alertFile.readAll());
        EXPECT_TRUE(
            alert.contains(QStringLiteral("KILL SESSION for sid=(%1, %2):\n").arg(session.value(0), session.value(1))
                + "  Reason = alter system kill session\n"))
            << alert.toStdString();
        EXPECT_TRUE(alert.contains(QStringLiteral("  Owner = USER SCOTT (sid = %1, ").arg(session.value(0))))
            << alert.toStdString();
    }
}

// A number drawn while another program holds a transaction is never drawn again, though the program that drew it is
// killed before that transaction ends: with a cache and without.
TEST_F(SessionProcessTest, ASequenceNumberIsNotGivenTwiceAfterItsProgramIsKilled)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE SEQUENCE SCOTT.DRAWN_CACHED CACHE 20");
    exec(*admin, "CREATE SEQUENCE SCOTT.DRAWN_UNCACHED NOCACHE");
    const QByteArray draw
        = "set heading off\nselect 'NUMBERS ' || drawn_cached.nextval || ' ' || drawn_uncached.nextval || ' END' "
          "from dual;\n";
    const auto numbersIn = [](const QByteArray& output) {
        const int at = output.indexOf("NUMBERS ");
        return at < 0 ? QByteArray() : output.mid(at + 8, output.indexOf(" END", at) - at - 8);
    };
    exec(*admin, "UPDATE SCOTT.DEPT SET LOC = LOC WHERE DEPTNO = 10");
    auto first = startScott();
    const QByteArray firstNumbers = numbersIn(send(*first, draw, " END"));
    ASSERT_EQ(firstNumbers, "1 1");
    ::kill(pid_t(first->processId()), SIGKILL);
    first->waitForFinished(30000);

    auto second = startScott();
    EXPECT_EQ(numbersIn(send(*second, draw, " END")), "21 2");
    admin->rollback();
    EXPECT_EQ(numbersIn(send(*second, draw, " END")), "22 3");
    finish(*second);
    EXPECT_EQ(value(*admin, "SELECT SCOTT.DRAWN_UNCACHED.NEXTVAL FROM DUAL"), "4");
}

// The rows of a global temporary table are the session's own, in this program and another: ON COMMIT DELETE ROWS
// keeps them to the end of the transaction, PRESERVE ROWS to the end of the session; keys and a view see the
// session's own rows only, and an export holds the definition without the rows.
TEST_F(SessionProcessTest, TemporaryTableRowsAreTheSessionsOwn)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE GLOBAL TEMPORARY TABLE SCOTT.GTT_TX (N NUMBER, T VARCHAR2(20)) ON COMMIT DELETE ROWS");
    exec(*admin,
        "CREATE GLOBAL TEMPORARY TABLE SCOTT.GTT_KEEP (N NUMBER PRIMARY KEY, T VARCHAR2(20)) ON COMMIT PRESERVE ROWS");
    exec(*admin, "CREATE VIEW SCOTT.GTT_KEPT AS SELECT T FROM SCOTT.GTT_KEEP");
    const QString counts = "SELECT (SELECT COUNT(*) FROM SCOTT.GTT_TX) || ' ' || (SELECT COUNT(*) FROM SCOTT.GTT_KEEP) "
                           "|| ' ' || (SELECT COUNT(*) FROM SCOTT.GTT_KEPT) FROM DUAL";
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "INSERT INTO GTT_TX VALUES (1, 'ROW_OF_A')");
    exec(*scott, "INSERT INTO GTT_KEEP VALUES (1, 'ROW_OF_A')");
    EXPECT_EQ(value(*scott, counts), "1 1 1");
    EXPECT_EQ(value(*admin, counts), "0 0 0");
    auto other = startScott();
    const QByteArray countLine = "set heading off\nselect 'COUNTS ' || (select count(*) from gtt_tx) || ' ' || (select "
                                 "count(*) from gtt_keep) || ' ' || (select count(*) from gtt_kept) from dual;\n";
    EXPECT_TRUE(send(*other, countLine, "COUNTS ").contains("COUNTS 0 0 0"));

    scott->commit();
    EXPECT_EQ(value(*scott, counts), "0 1 1");
    // the same key in another session is no duplicate
    const QByteArray inserted = send(*other,
        "insert into gtt_tx values (1, 'ROW_OF_B');\ninsert into gtt_keep values (1, 'ROW_OF_B');\nprompt INSERTED\n",
        "INSERTED");
    EXPECT_EQ(inserted.count("1 row created."), 2) << inserted.constData();
    EXPECT_TRUE(send(*other, countLine, "COUNTS ").contains("COUNTS 1 1 1"));
    EXPECT_EQ(value(*scott, "SELECT MAX(T) FROM GTT_KEPT"), "ROW_OF_A");
    EXPECT_TRUE(send(*other, "commit;\n" + countLine, "COUNTS ").contains("COUNTS 0 1 1"));

    exec(*scott, "INSERT INTO GTT_TX VALUES (2, 'ROW_OF_A')");
    scott->rollback();
    EXPECT_EQ(value(*scott, counts), "0 1 1");

    const QString dump = m_dir->path() + "/gtt.dmp";
    const ToolRun run = RunExpWith({ "scott@KLDEMO", "FILE=" + dump, "TABLES=(GTT_KEEP)" }, "tiger\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString dumped = ReadText(dump);
    EXPECT_TRUE(dumped.contains("GTT_KEEP")) << dumped.toStdString();
    EXPECT_FALSE(dumped.contains("ROW_OF_")) << dumped.toStdString();

    // the rows go with the session, and a later session on its connection starts without them
    scott->close();
    finish(*other);
    auto later = logon("SCOTT", "tiger");
    EXPECT_EQ(value(*later, counts), "0 0 0");
}

// ALTER SYSTEM SET SQL_TRACE in one program reaches the sessions of a program started afterwards: it shows the
// parameter TRUE and writes its statements to its trace file until the setting is taken back.
TEST_F(SessionProcessTest, InstanceWideTraceReachesAProgramStartedAfterwards)
{
    auto admin = startSqlPlus("kladmin@KLDEMO", "kladmin");
    ASSERT_TRUE(send(*admin, "alter system set sql_trace = true;\n", "System altered.").contains("System altered."));
    auto scott = startSqlPlus("kladmin@KLDEMO", "kladmin");
    const QByteArray output = send(*scott,
        "set heading off\nselect 'now ' || value from v$parameter where name = 'sql_trace';\n"
        "select 'traced' || 'statement' from dual;\n"
        "select value from v$diag_info where name = 'Default Trace File';\n",
        ".trc");
    EXPECT_TRUE(output.contains("now TRUE")) << output.constData();
    const QString file = lineEndingWith(output, ".trc");
    ASSERT_FALSE(file.isEmpty()) << output.constData();
    send(*admin, "alter system set sql_trace = false;\n", "System altered.");
    EXPECT_TRUE(send(*scott, "select 'untraced' || 'statement' from dual;\n", "untracedstatement")
                    .contains("untracedstatement"));
    finish(*scott);
    finish(*admin);

    const QString trace = ReadText(file);
    EXPECT_TRUE(trace.contains("\nselect 'traced' || 'statement' from dual\nEND OF STMT")) << trace.toStdString();
    EXPECT_FALSE(trace.contains("'untraced'")) << trace.toStdString();
}

// The instance starts with the first program that opens the database and ends with the last that leaves it: the
// alert log tells each once, however many programs come and go meanwhile.
TEST_F(SessionProcessTest, TheAlertLogTellsTheInstanceStartOnceAndItsEndWhenTheLastProgramLeaves)
{
    auto first = startScott();
    const QByteArray output = send(*first,
        "set heading off\nselect value || '/alert_' || sys_context('userenv', 'instance_name') || '.log' from "
        "v$diag_info where name = 'Diag Trace';\n",
        ".log");
    const QString alertLog = lineEndingWith(output, ".log");
    ASSERT_FALSE(alertLog.isEmpty()) << output.constData();
    for (int i = 0; i < 3; ++i) {
        auto other = startScott();
        EXPECT_TRUE(send(*other, "select 'JOINED' from dual;\n", "JOINED").contains("JOINED"));
        finish(*other);
    }
    EXPECT_EQ(ReadText(alertLog).count("Starting ORACLE instance"), 1) << ReadText(alertLog).toStdString();
    EXPECT_FALSE(ReadText(alertLog).contains("Shutting down ORACLE instance"));
    const qint64 firstId = first->processId();
    finish(*first);
    const QString alert = ReadText(alertLog);
    EXPECT_EQ(alert.count("Starting ORACLE instance"), 1);
    EXPECT_EQ(alert.count("Shutting down ORACLE instance (normal)"), 1) << alert.toStdString();
    EXPECT_TRUE(alert.trimmed().endsWith(QStringLiteral("Instance shutdown complete (OS id: %1)").arg(firstId)))
        << alert.toStdString();
}

// sqlplus prints rows as it fetches them: the memory a long result takes does not grow with its rows.
TEST_F(SessionProcessTest, ALongResultIsPrintedInBoundedMemory)
{
    const auto peakKilobytesAfter = [this](int rows) {
        // the sanitizer keeps freed memory aside for a while; the program's own use is what is measured
        QProcessEnvironment memory;
        memory.insert("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
        std::unique_ptr<QProcess> scott = startScott(memory);
        const QByteArray query = "set pagesize 0\nselect rpad('x', 100, 'x') || level from dual connect by level <= "
            + QByteArray::number(rows) + ";\n";
        const QByteArray printed = send(*scott, query, QByteArray::number(rows) + " rows selected.");
        EXPECT_TRUE(printed.contains(QByteArray(100, 'x') + QByteArray::number(rows) + '\n'));
        QFile status(QStringLiteral("/proc/%1/status").arg(scott->processId()));
        qint64 peak = -1;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("VmHWM:"))
                    peak = line.mid(6).trimmed().split(' ').front().toLongLong();
            }
        }
        finish(*scott);
        return peak;
    };
    const qint64 few = peakKilobytesAfter(2000);
    const qint64 many = peakKilobytesAfter(150000);
    ASSERT_GT(few, 0);
    EXPECT_LT(many - few, 20 * 1024) << few << " KB for 2,000 rows, " << many << " KB for 150,000";
}

// Forty programs give a wrong password at once: the account's logons take turns, so that no more passwords are
// checked than FAILED_LOGIN_ATTEMPTS allows before the account locks; the others, and the right password after them,
// find it locked.
TEST_F(SessionProcessTest, FortyWrongPasswordsAtOnceCheckNoMoreThanTheLimit)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER VICTIM IDENTIFIED BY \"Right1\"");
    exec(*admin, "GRANT CREATE SESSION TO VICTIM");
    const int limit = value(*admin,
        "SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = 'DEFAULT' AND RESOURCE_NAME = "
        "'FAILED_LOGIN_ATTEMPTS'")
                          .toInt();
    ASSERT_GT(limit, 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", m_data);
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < 40; ++i) {
        programs.push_back(std::make_unique<QProcess>());
        programs.back()->setProcessEnvironment(environment);
        programs.back()->start(QStringLiteral(KL_TOOLS_PROGRAM_DIR "/sqlplus"), { "-S", "victim@KLDEMO" });
    }
    for (const auto& program : programs)
        ASSERT_TRUE(program->waitForStarted());
    for (const auto& program : programs) {
        program->write("Wrong" + QByteArray::number(program->processId()) + "\n");
        program->closeWriteChannel();
    }
    int checked = 0;
    int locked = 0;
    for (const auto& program : programs) {
        program->waitForFinished(180000);
        const QByteArray output = program->readAllStandardOutput() + program->readAllStandardError();
        checked += output.contains("ORA-01017");
        locked += output.contains("ORA-28000");
        EXPECT_NE(output.contains("ORA-01017"), output.contains("ORA-28000")) << output.toStdString();
    }
    EXPECT_EQ(checked, limit);
    EXPECT_EQ(locked, 40 - limit);
    EXPECT_EQ(rows(*admin, "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'VICTIM'"),
        QList<QStringList>({ { "LOCKED(TIMED)" } }));
    EXPECT_EQ(oraCode([] { logon("VICTIM", "Right1"); }), 28000);
}

// A DBA gives a user a small temporary tablespace: a sort larger than it fails with ORA-01652 naming it, and runs once
// another program has resized its file; while a cursor holds the sort, the views show what it takes.
TEST_F(SessionProcessTest, ASortLargerThanTheTemporaryTablespaceFailsUntilItsFileIsResized)
{
    auto admin = startSqlPlus("kladmin@KLDEMO", "kladmin");
    ASSERT_TRUE(send(*admin,
        "create temporary tablespace kl_small_temp tempfile 'kl_small_temp.dbf' size 1m autoextend off;\n"
        "alter user scott temporary tablespace kl_small_temp;\n"
        "grant select_catalog_role to scott;\n",
        "Grant succeeded.")
                    .contains("Grant succeeded."));
    auto scott = startScott();
    // 20,000 rows of 4,000 bytes: an 80 MB sort
    const QByteArray sort = "select substr(v, 1, 1) from (select rpad('x', 4000, 'y') || level as v from dual connect "
                            "by level <= 20000) order by v;\n";
    QByteArray output = send(*scott, "set pagesize 0\n" + sort, "ORA-");
    EXPECT_TRUE(output.contains("ORA-01652: unable to extend temp segment by 128 in tablespace KL_SMALL_TEMP"))
        << output.constData();

    ASSERT_TRUE(send(*admin, "alter database tempfile 'kl_small_temp.dbf' resize 200m;\n", "Database altered.")
                    .contains("Database altered."));
    output = send(*scott, sort, "rows selected.");
    EXPECT_TRUE(output.contains("20000 rows selected.")) << output.constData();
    output = send(*scott,
        "select 'DISK ' || m.value from v$mystat m join v$statname n on n.statistic# = m.statistic# where n.name = "
        "'sorts (disk)';\n",
        "DISK");
    EXPECT_TRUE(QRegularExpression("DISK [1-9]").match(QString::fromUtf8(output)).hasMatch()) << output.constData();

    output = send(*scott,
        "set serveroutput on\n"
        "declare\n"
        "  cursor c is select substr(v, 1, 1) from (select rpad('x', 4000, 'y') || level as v from dual connect by "
        "level <= 20000) order by v;\n"
        "  x varchar2(1);\n"
        "  held number;\n"
        "  used number;\n"
        "  free number;\n"
        "begin\n"
        "  open c;\n"
        "  fetch c into x;\n"
        "  select sum(blocks) * 8192 into held from v$tempseg_usage where username = user and segtype = 'SORT' and "
        "tablespace = 'KL_SMALL_TEMP';\n"
        "  select used_blocks * 8192 into used from v$sort_segment where tablespace_name = 'KL_SMALL_TEMP';\n"
        "  select free_space into free from dba_temp_free_space where tablespace_name = 'KL_SMALL_TEMP';\n"
        "  dbms_output.put_line('HELD ' || held || ' USED ' || used || ' FREE ' || free);\n"
        "  close c;\n"
        "  select count(*) into held from v$tempseg_usage where username = user;\n"
        "  dbms_output.put_line('AFTER ' || held);\n"
        "end;\n/\n",
        "AFTER");
    const QRegularExpression figures("HELD (\\d+) USED (\\d+) FREE (\\d+)");
    const auto held = figures.match(QString::fromUtf8(output));
    ASSERT_TRUE(held.hasMatch()) << output.constData();
    EXPECT_GE(held.captured(1).toLongLong(), 80LL << 20) << output.constData();
    EXPECT_GE(held.captured(2).toLongLong(), held.captured(1).toLongLong());
    EXPECT_EQ(held.captured(3).toLongLong(), (200LL << 20) - held.captured(2).toLongLong());
    EXPECT_TRUE(output.contains("AFTER 0")) << output.constData();
    finish(*scott);
    finish(*admin);
}

// sqlplus logs on in the password's grace period, telling the days left first.
TEST_F(SessionProcessTest, ALogonInThePasswordsGraceTimeIsWarnedAndConnects)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE PROFILE KL_GRACE LIMIT PASSWORD_LIFE_TIME 30 PASSWORD_GRACE_TIME 5");
    exec(*admin, "CREATE USER AGING IDENTIFIED BY \"Old1\" PROFILE KL_GRACE");
    exec(*admin, "GRANT CREATE SESSION TO AGING");
    agePassword("AGING", 32);
    auto aging = startSqlPlus("aging@KLDEMO", "Old1");
    const QByteArray output = send(*aging, "select 'LOGGED' || 'ON ' || user from dual;\n", "LOGGEDON");
    EXPECT_TRUE(output.contains("ERROR:\nORA-28002: the password will expire within 3 days\n")) << output.constData();
    EXPECT_TRUE(output.contains("LOGGEDON AGING")) << output.constData();
    finish(*aging);
}

// After a statement fails on its owner's quota, the session that failed and another program both report what the
// owner's segments really hold: the pages the failed statement took are given back.
TEST_F(SessionProcessTest, AfterAQuotaErrorEveryProgramReportsTheRealUse)
{
    auto admin = startSqlPlus("kladmin@KLDEMO", "kladmin");
    ASSERT_TRUE(send(*admin,
        "create tablespace kl_quota datafile 'kl_quota01.dbf' size 2m autoextend off;\n"
        "create user filler identified by filler default tablespace kl_quota quota 100k on kl_quota;\n"
        "grant create session, create table to filler;\n",
        "Grant succeeded.")
                    .contains("Grant succeeded."));
    auto filler = startSqlPlus("filler@KLDEMO", "filler");
    QByteArray output = send(*filler,
        "set heading off\n"
        "create table rows_t (n number, s varchar2(4000));\n"
        "insert into rows_t values (1, 'kept');\n"
        "commit;\n"
        "insert into rows_t select level, rpad('x', 4000, 'x') from dual connect by level <= 50;\n"
        "select 'QUOTA ' || bytes from user_ts_quotas where tablespace_name = 'KL_QUOTA';\n"
        "select 'SEGMENT ' || bytes from user_segments where segment_name = 'ROWS_T';\n",
        "SEGMENT ");
    EXPECT_TRUE(output.contains("ORA-01536: space quota exceeded for tablespace 'KL_QUOTA'")) << output.constData();
    EXPECT_TRUE(output.contains("QUOTA 65536\n")) << output.constData();
    EXPECT_TRUE(output.contains("SEGMENT 65536\n")) << output.constData();
    output = send(*admin,
        "set heading off\n"
        "select 'QUOTA ' || bytes from dba_ts_quotas where username = 'FILLER';\n"
        "select 'SEGMENT ' || bytes from dba_segments where owner = 'FILLER';\n",
        "SEGMENT ");
    EXPECT_TRUE(output.contains("QUOTA 65536\n")) << output.constData();
    EXPECT_TRUE(output.contains("SEGMENT 65536\n")) << output.constData();
    finish(*filler);
    finish(*admin);
}

// OPEN_CURSORS lowered by one program bounds the cursors a session of another holds open at once: past it, ORA-01000.
TEST_F(SessionProcessTest, LoweringOpenCursorsBoundsAnotherProgramsSession)
{
    auto scott = startScott();
    const QByteArray opens = "set serveroutput on\n"
                             "declare\n"
                             "  type cursors is table of sys_refcursor index by pls_integer;\n"
                             "  c cursors;\n"
                             "begin\n"
                             "  for i in 1 .. 25 loop\n"
                             "    open c(i) for select i from dual;\n"
                             "  end loop;\n"
                             "  dbms_output.put_line('OPENED ' || c.count);\n"
                             "  for i in 1 .. 25 loop\n"
                             "    close c(i);\n"
                             "  end loop;\n"
                             "end;\n/\n";
    QByteArray output = send(*scott, opens, "OPENED");
    EXPECT_TRUE(output.contains("OPENED 25")) << output.constData();
    auto admin = startSqlPlus("kladmin@KLDEMO", "kladmin");
    ASSERT_TRUE(send(*admin, "alter system set open_cursors = 20;\n", "System altered.").contains("System altered."));
    output = send(*scott, opens, "ORA-");
    EXPECT_TRUE(output.contains("ORA-01000: maximum open cursors exceeded")) << output.constData();
    EXPECT_FALSE(output.contains("OPENED")) << output.constData();
    send(*admin, "alter system set open_cursors = 300;\n", "System altered.");
    output = send(*scott, opens, "OPENED");
    EXPECT_TRUE(output.contains("OPENED 25")) << output.constData();
    finish(*admin);
    finish(*scott);
}

// SHUTDOWN as SYSDBA ends the sessions of every program, rolling back their work: each meets the error of the mode at
// its next call and is gone after it. The instance stays down, also for programs started afterwards, which only an
// administrator can log on to, until STARTUP opens it again; the alert log tells both.
TEST_F(SessionProcessTest, ShutdownEndsEveryProgramsSessionsUntilStartup)
{
    const struct
    {
        QByteArray command;
        QByteArray sessionError;
        bool closesTheDatabase;
    } modes[] = {
        { "shutdown immediate", "ORA-01089: immediate shutdown or close in progress - no operations are permitted",
            true },
        { "shutdown abort", "ORA-03113: end-of-file on communication channel", false },
    };
    QString alertLog;
    for (const auto& mode : modes) {
        auto scott = startScott();
        ASSERT_TRUE(send(*scott, "insert into bonus values ('HELD', 'CLERK', 1, 1);\n", "1 row created.")
                        .contains("1 row created."));
        auto inProcess = logon("SCOTT", "tiger");
        if (alertLog.isEmpty())
            alertLog = value(*inProcess, "SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'") + "/alert_"
                + value(*inProcess, "SELECT SYS_CONTEXT('USERENV', 'INSTANCE_NAME') FROM DUAL") + ".log";

        const QByteArray down = runSqlPlus("sys@KLDEMO AS SYSDBA", "kldemo", mode.command + "\n");
        EXPECT_TRUE(down.contains("ORACLE instance shut down.")) << down.constData();
        EXPECT_EQ(down.contains("Database closed.\nDatabase dismounted.\n"), mode.closesTheDatabase)
            << down.constData();

        const QByteArray ended = send(*scott, "select 'AFTER' from dual;\n", "ORA-");
        EXPECT_TRUE(ended.contains(mode.sessionError)) << ended.constData();
        EXPECT_TRUE(send(*scott, "select 'AGAIN' from dual;\n", "ORA-").contains("ORA-03114"))
            << mode.command.constData();
        finish(*scott);
        EXPECT_EQ(errorText([&] { value(*inProcess, "SELECT 1 FROM DUAL"); }).left(9), mode.sessionError.left(9));
        // down for every program: a user is refused, an administrator reaches the idle instance
        EXPECT_EQ(oraCode([&] { logon("SCOTT", "tiger"); }), 1034);
        const QByteArray refused = runSqlPlus("scott@KLDEMO", "tiger", "");
        EXPECT_TRUE(refused.contains("ORA-01034: ORACLE not available\nORA-27101: shared memory realm does not exist"))
            << refused.constData();
        const QByteArray up = runSqlPlus("sys@KLDEMO AS SYSDBA", "kldemo",
            "select 'IDLE' from dual;\n" + mode.command + "\nstartup\nselect 'OPEN' || 'ED' from dual;\nstartup\n");
        EXPECT_TRUE(up.contains("Connected to an idle instance.\n")) << up.constData();
        EXPECT_TRUE(up.contains("ORA-01034: ORACLE not available")) << up.constData();
        EXPECT_FALSE(up.contains("'IDLE'")) << up.constData();
        EXPECT_TRUE(up.contains("ORACLE instance started.\n\nTotal System Global Area")) << up.constData();
        EXPECT_TRUE(up.contains("Database mounted.\nDatabase opened.\n")) << up.constData();
        EXPECT_TRUE(up.contains("OPENED")) << up.constData();
        EXPECT_TRUE(up.contains("ORA-01081: cannot start already-running ORACLE - shut it down first"))
            << up.constData();
        auto admin = logon("KLADMIN", "kladmin");
        EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM SCOTT.BONUS WHERE ENAME = 'HELD'"), "0");
    }
    const QString alert = ReadText(alertLog);
    EXPECT_TRUE(alert.contains("Shutting down instance (immediate)")) << alert.toStdString();
    EXPECT_TRUE(
        alert.contains("ALTER DATABASE DISMOUNT\nCompleted: ALTER DATABASE DISMOUNT\nInstance shutdown complete"))
        << alert.toStdString();
    EXPECT_TRUE(alert.contains("Shutting down instance (abort)")) << alert.toStdString();
    EXPECT_TRUE(alert.contains("Instance terminated by USER")) << alert.toStdString();
    EXPECT_GT(alert.indexOf("Starting ORACLE instance", alert.indexOf("Instance terminated by USER")), 0)
        << alert.toStdString();
    // only an administrator shuts the instance down
    const QByteArray user = runSqlPlus("scott@KLDEMO", "tiger", "shutdown abort\nselect 'STILL' || 'UP' from dual;\n");
    EXPECT_TRUE(user.contains("ORA-01031: insufficient privileges")) << user.constData();
    EXPECT_TRUE(user.contains("STILLUP")) << user.constData();
}

// SHUTDOWN NORMAL refuses new logons at once and waits until the other programs' sessions have logged off.
TEST_F(SessionProcessTest, ShutdownNormalWaitsForTheSessionsToLogOff)
{
    auto scott = startScott();
    ASSERT_TRUE(send(*scott, "select 'READY' from dual;\n", "READY").contains("READY"));
    auto dba = startSqlPlus("sys@KLDEMO AS SYSDBA", "kldemo");
    dba->write("shutdown normal\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return oraCode([&] { logon("KLADMIN", "kladmin"); }) == 1090; }, 30000));
    EXPECT_FALSE(dba->readAllStandardOutput().contains("shut down"));
    EXPECT_TRUE(send(*scott, "select 'STILL' || 'SERVED' from dual;\n", "STILLSERVED").contains("STILLSERVED"));
    finish(*scott);
    const QByteArray down = send(*dba, "", "ORACLE instance shut down.");
    EXPECT_TRUE(down.contains("Database closed.\nDatabase dismounted.\nORACLE instance shut down."))
        << down.constData();
    send(*dba, "startup\n", "Database opened.");
    finish(*dba);
    EXPECT_EQ(oraCode([&] { logon("KLADMIN", "kladmin"); }), 0);
}

// The temporary space another program's session holds shows in this program's views and leaves this program's sessions
// only the rest of the tablespace: an 80 MB sort that fits alone fails with ORA-01652 beside it.
TEST_F(SessionProcessTest, TemporarySpaceIsCountedForEveryProgram)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE TEMPORARY TABLESPACE KL_MID_TEMP TEMPFILE 'kl_mid_temp.dbf' SIZE 120M AUTOEXTEND OFF");
    exec(*admin, "ALTER USER SCOTT TEMPORARY TABLESPACE KL_MID_TEMP");
    // an 80 MB sort, whose cursor another program holds open for a while
    const QByteArray sort
        = "select substr(v, 1, 1) from (select rpad('x', 4000, 'y') || level as v from dual connect by "
          "level <= 20000) order by v";
    const QByteArray block
        = "declare cursor c is " + sort + "; x varchar2(1); begin open c; fetch c into x; %1 close c; end;";
    auto scott = startScott();
    scott->write(QString::fromUtf8(block).arg("dbms_lock.sleep(300);").toUtf8() + "\n/\n");
    const QString held = "SELECT SUM(BLOCKS) FROM V$TEMPSEG_USAGE WHERE USERNAME = 'SCOTT' AND TABLESPACE = "
                         "'KL_MID_TEMP' AND SEGTYPE = 'SORT'";
    // the sort is done once what it holds no longer grows
    qint64 blocks = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const qint64 before = std::exchange(blocks, value(*admin, held).toLongLong());
            return blocks * 8192 >= 80LL << 20 && blocks == before;
        },
        180000));
    EXPECT_EQ(
        rows(*admin, "SELECT USED_BLOCKS, CURRENT_USERS FROM V$SORT_SEGMENT WHERE TABLESPACE_NAME = 'KL_MID_TEMP'"),
        (QList<QStringList> { { QString::number(blocks), "1" } }));
    EXPECT_EQ(
        value(*admin, "SELECT FREE_SPACE FROM DBA_TEMP_FREE_SPACE WHERE TABLESPACE_NAME = 'KL_MID_TEMP'").toLongLong(),
        (120LL << 20) - blocks * 8192);
    auto mine = logon("SCOTT", "tiger");
    EXPECT_EQ(oraCode([&] { exec(*mine, QString::fromUtf8(block).arg("")); }), 1652);
    scott->kill();
    scott->waitForFinished();
}

// After a switch the group left stays ACTIVE, needed for crash recovery and not to be dropped, until a checkpoint has
// written its changes back; the DBA's checkpoint in sqlplus shows in every program, the current group left as it is.
TEST_F(SessionProcessTest, ACheckpointMakesTheGroupLeftInactive)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "ALTER DATABASE ADD LOGFILE GROUP 3 ('redo3.log') SIZE 1M");
    exec(*admin, "ALTER SYSTEM SWITCH LOGFILE");
    exec(*admin, "ALTER SYSTEM SWITCH LOGFILE");
    const QString state = "SELECT GROUP# || ':' || STATUS FROM V$LOG ORDER BY GROUP#";
    EXPECT_EQ(rows(*admin, state), (QList<QStringList> { { "1:INACTIVE" }, { "2:ACTIVE" }, { "3:CURRENT" } }));
    EXPECT_EQ(oraCode([&] { exec(*admin, "ALTER DATABASE DROP LOGFILE GROUP 2"); }), 1624);
    const QByteArray output = runSqlPlus("sys@KLDEMO AS SYSDBA", "kldemo", "alter system checkpoint;\n");
    EXPECT_TRUE(output.contains("System altered.")) << output.constData();
    EXPECT_EQ(rows(*admin, state), (QList<QStringList> { { "1:INACTIVE" }, { "2:INACTIVE" }, { "3:CURRENT" } }));
    exec(*admin, "ALTER DATABASE DROP LOGFILE GROUP 2");
    exec(*admin, "ALTER SYSTEM SWITCH LOGFILE");
    EXPECT_EQ(rows(*admin, state), (QList<QStringList> { { "1:CURRENT" }, { "3:ACTIVE" } }));
}
