#include "embeddedfixture.h"

#include "platform/db/embedded/plan/statementplan.h"
#include "platform/db/query.h"
#include "platform/db/traceflush.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <ctime>
#include <mutex>
#include <utility>

using namespace platform::db;

class SqlTraceTest : public EmbeddedTest
{
protected:
    static QString traceFileOf(Connection& c)
    {
        return value(c, "SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Default Trace File'");
    }
    static QString readFile(const QString& path)
    {
        flushTraceFiles();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The STAT lines of the cursor whose block holds the text, from " id=" on, without the measured figures of the
    // top row source (cr, pr, pw, str, time).
    static QStringList rowSourcesOf(const QString& trace, const QString& sql)
    {
        const QStringList lines = trace.split(u'\n');
        QStringList sources;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (!lines[i].startsWith(u"PARSING IN CURSOR #") || lines[i + 1] != sql)
                continue;
            const QString stat = "STAT " + lines[i].section(u' ', 3, 3) + ' ';
            for (qsizetype j = i + 2; j < lines.size() && !lines[j].startsWith(u"PARSING IN CURSOR #"); ++j) {
                if (lines[j].startsWith(stat))
                    sources << lines[j]
                                   .mid(stat.size())
                                   .remove(QRegularExpression(R"(cr=\d+ pr=\d+ pw=\d+ str=\d+ time=\d+ us )"));
            }
            break;
        }
        return sources;
    }
    // The lines of a kind ("PARSE", "EXEC", "FETCH") of the cursor whose block holds the text, each as its
    // key=value fields.
    static QList<QMap<QString, QString>> callsOf(const QString& trace, const QString& sql, const QString& kind)
    {
        const QStringList lines = trace.split(u'\n');
        QList<QMap<QString, QString>> calls;
        QString cursor;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(u"PARSING IN CURSOR #")) {
                const QString number = lines[i].section(u' ', 3, 3);
                cursor = i + 1 < lines.size() && lines[i + 1] == sql ? number : (cursor == number ? QString() : cursor);
            } else if (!cursor.isEmpty() && lines[i].startsWith(kind + u' ' + cursor + u':')) {
                QMap<QString, QString> fields;
                for (const QString& pair : lines[i].section(u':', 1).split(u','))
                    fields.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
                calls.append(fields);
            }
        }
        return calls;
    }
};

TEST_F(SqlTraceTest, AlterSessionSqlTraceWritesTheCallsOfTheSessionIntoItsTraceFile)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    const QString file = traceFileOf(*scott);
    const QString spid
        = value(*admin, "SELECT A.SPID FROM V$PROCESS A, V$SESSION B WHERE A.ADDR = B.PADDR AND B.USERNAME = 'SCOTT'");
    EXPECT_EQ(QFileInfo(file).fileName(),
        value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_name'") + "_ora_" + spid + ".trc")
        << "the name the connection window builds for a session's trace file";
    EXPECT_EQ(
        QFileInfo(file).absolutePath(), value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest'"));
    EXPECT_FALSE(QFile::exists(file));

    exec(*scott, "ALTER SESSION SET SQL_TRACE = TRUE");
    EXPECT_EQ(rows(*scott, "SELECT ENAME FROM EMP WHERE DEPTNO = 10").size(), 3);
    EXPECT_EQ(exec(*scott, "UPDATE EMP SET SAL = SAL WHERE DEPTNO = :1", { 20 }), 5);
    scott->rollback();
    EXPECT_NE(oraCode([&] { exec(*scott, "SELECT * FROM NO_SUCH_TABLE"); }), 0);
    exec(*scott, "ALTER SESSION SET SQL_TRACE = FALSE");
    exec(*scott, "SELECT 'untraced' FROM DUAL");

    const QString trace = readFile(file);
    ASSERT_TRUE(trace.startsWith("Trace file " + file + "\n")) << trace.left(200).toStdString();
    EXPECT_TRUE(
        QRegularExpression(R"(\n\*\*\* SESSION ID:\(\d+\.\d+\) \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}[+-]\d\d:\d\d\n)")
            .match(trace)
            .hasMatch());

    const QString query = "SELECT ENAME FROM EMP WHERE DEPTNO = 10";
    const auto parse = callsOf(trace, query, "PARSE");
    ASSERT_EQ(parse.size(), 1);
    EXPECT_EQ(parse[0].value("mis"), "1");
    EXPECT_EQ(parse[0].value("dep"), "0");
    for (const QString& key : { "c", "e", "p", "cr", "cu", "r", "og", "tim" })
        EXPECT_TRUE(parse[0].contains(key)) << key.toStdString();
    ASSERT_EQ(callsOf(trace, query, "EXEC").size(), 1);
    qint64 fetched = 0;
    for (const auto& fetch : callsOf(trace, query, "FETCH"))
        fetched += fetch.value("r").toLongLong();
    EXPECT_EQ(fetched, 3);
    qint64 reads = 0;
    for (const auto& kind : { "PARSE", "EXEC", "FETCH" }) {
        for (const auto& call : callsOf(trace, query, kind))
            reads += call.value("cr").toLongLong();
    }
    EXPECT_GT(reads, 0) << "the pages the query read";

    const auto update = callsOf(trace, "UPDATE EMP SET SAL = SAL WHERE DEPTNO = :1", "EXEC");
    ASSERT_EQ(update.size(), 1);
    EXPECT_EQ(update[0].value("r"), "5");
    EXPECT_TRUE(trace.contains(QRegularExpression(R"(\nXCTEND rlbk=1, rd_only=0, tim=\d+\n)")));
    EXPECT_TRUE(trace.contains(QRegularExpression(R"(\nERROR #\d+:err=942 tim=\d+\n)")));
    EXPECT_FALSE(trace.contains("untraced"));
    EXPECT_FALSE(trace.contains("BINDS #")) << "level 1 has no binds";
}

TEST_F(SqlTraceTest, AQueryLeftOpenHasItsCallsInTheFileAsTheyHappenAndItsRowSourcesWhenItCloses)
{
    auto scott = logon("SCOTT", "tiger");
    const QString file = traceFileOf(*scott);
    exec(*scott, "ALTER SESSION SET SQL_TRACE = TRUE");
    const QString sql = "SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 250";
    Query q(scott.get());
    q.setUnidirectional(true);
    q.setSql(sql);
    q.open();
    EXPECT_EQ(callsOf(readFile(file), sql, "PARSE").size(), 1);
    EXPECT_EQ(callsOf(readFile(file), sql, "EXEC").size(), 1) << "in the file once the query has run";
    EXPECT_TRUE(callsOf(readFile(file), sql, "FETCH").isEmpty());

    for (int row = 0; row < 150; ++row)
        q.next();
    const auto fetched = callsOf(readFile(file), sql, "FETCH");
    ASSERT_EQ(fetched.size(), 1) << "an array of 100 rows read so far";
    EXPECT_EQ(fetched[0].value("r"), "100");
    EXPECT_TRUE(rowSourcesOf(readFile(file), sql).isEmpty()) << "the row sources come when the cursor closes";

    q.close();
    const QString trace = readFile(file);
    qint64 rowsFetched = 0;
    for (const auto& fetch : callsOf(trace, sql, "FETCH"))
        rowsFetched += fetch.value("r").toLongLong();
    EXPECT_EQ(rowsFetched, 151) << "the row the open read and the 150 after it";
    EXPECT_FALSE(rowSourcesOf(trace, sql).isEmpty());
}

// The file as it stands, without asking for the lines still handed over to be written.
QString writtenSoFar(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST_F(SqlTraceTest, ATraceFileIsCompleteOnceItsSessionMovesToAnotherFileOrLogsOff)
{
    auto scott = logon("SCOTT", "tiger");
    const QString first = traceFileOf(*scott);
    exec(*scott, "ALTER SESSION SET SQL_TRACE = TRUE");
    exec(*scott, "SELECT 'first file' FROM DUAL");
    exec(*scott, "ALTER SESSION SET TRACEFILE_IDENTIFIER = 'moved'");
    exec(*scott, "SELECT 'second file' FROM DUAL");
    const QString second = traceFileOf(*scott);
    ASSERT_NE(first, second);
    const QString firstText = writtenSoFar(first);
    EXPECT_TRUE(firstText.contains("\nSELECT 'first file' FROM DUAL\n"));
    EXPECT_TRUE(firstText.contains("\nALTER SESSION SET TRACEFILE_IDENTIFIER = 'moved'\n"))
        << "the call that changed the name, in the file it was made in";
    EXPECT_FALSE(firstText.contains("second file"));

    scott.reset();
    const QString secondText = writtenSoFar(second);
    EXPECT_TRUE(secondText.contains("\nSELECT 'second file' FROM DUAL\n"));
    EXPECT_TRUE(secondText.contains(QRegularExpression(R"(\nXCTEND rlbk=\d, rd_only=1, tim=\d+\n$)")))
        << "the end of the session's work, written as it logged off: " << secondText.right(300).toStdString();
}

TEST_F(SqlTraceTest, Event10046AtLevel12AddsBindsAndWaitsAndTracesTheSqlOfPlsqlOneLevelDown)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "ALTER SESSION SET TRACEFILE_IDENTIFIER = 'demo_1'");
    const QString file = traceFileOf(*scott);
    EXPECT_TRUE(file.endsWith("_demo_1.trc")) << file.toStdString();
    exec(*scott, "ALTER SESSION SET EVENTS '10046 trace name context forever, level 12'");
    EXPECT_EQ(value(*scott, "SELECT ENAME FROM EMP WHERE EMPNO = :1", { 7839 }), "KING");
    exec(*scott, "BEGIN UPDATE DEPT SET LOC = LOC WHERE DEPTNO = 10; END;");
    exec(*scott, "ALTER SESSION SET EVENTS '10046 trace name context off'");

    const QString trace = readFile(file);
    EXPECT_TRUE(trace.contains(
        QRegularExpression(R"(\nBINDS #\d+:\n Bind#0\n  oacdty=02 [^\n]*\n[^\n]*\n[^\n]*\n  value=7839\n)")))
        << trace.toStdString();
    EXPECT_TRUE(trace.contains(QRegularExpression(R"(\nWAIT #\d+: nam='SQL\*Net message from client' ela= \d+ )")));
    const auto inner = callsOf(trace, "UPDATE DEPT SET LOC = LOC WHERE DEPTNO = 10", "EXEC");
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(inner[0].value("dep"), "1");
    EXPECT_EQ(inner[0].value("r"), "1");

    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER SESSION SET TRACEFILE_IDENTIFIER = '../x'"); }), 922);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER SESSION SET EVENTS '10053 trace name context forever'"); }), 3001);
}

TEST_F(SqlTraceTest, AnotherSessionIsTracedThroughDbmsMonitorOrDbmsSystemAndTheInstanceThroughAlterSystem)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    auto sysdba = logon("KLADMIN", "kladmin", { "AuthMode=SysDBA" });
    const QStringList session = rows(*admin, "SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = 'SCOTT'").value(0);
    const QString file = traceFileOf(*scott);

    exec(*admin, "BEGIN DBMS_MONITOR.SESSION_TRACE_ENABLE(:1, :2, TRUE, TRUE); END;", { session[0], session[1] });
    EXPECT_EQ(value(*admin, "SELECT SQL_TRACE FROM V$SESSION WHERE USERNAME = 'SCOTT'"), "ENABLED");
    exec(*scott, "SELECT 'by monitor' FROM DUAL");
    exec(*admin, "BEGIN DBMS_MONITOR.SESSION_TRACE_DISABLE(:1, :2); END;", { session[0], session[1] });
    exec(*scott, "SELECT 'after monitor' FROM DUAL");
    exec(*sysdba, "BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, TRUE); END;",
        { session[0], session[1] });
    exec(*scott, "SELECT 'by system' FROM DUAL");
    exec(*sysdba, "BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, FALSE); END;",
        { session[0], session[1] });
    EXPECT_EQ(oraCode([&] {
        exec(*scott, "BEGIN DBMS_MONITOR.SESSION_TRACE_ENABLE(:1, :2); END;",
            { rows(*admin, "SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = 'KLADMIN'").value(0).value(0),
                rows(*admin, "SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = 'KLADMIN'").value(0).value(1) });
    }),
        1031);

    EXPECT_EQ(value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'"), "FALSE");
    exec(*admin, "ALTER SYSTEM SET SQL_TRACE = TRUE");
    EXPECT_EQ(value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'"), "TRUE");
    exec(*scott, "SELECT 'by instance' FROM DUAL");
    exec(*admin, "ALTER SYSTEM SET SQL_TRACE = FALSE");
    exec(*scott, "SELECT 'after instance' FROM DUAL");

    const QString trace = readFile(file);
    EXPECT_TRUE(trace.contains("\nSELECT 'by monitor' FROM DUAL\n"));
    EXPECT_TRUE(trace.contains("\nSELECT 'by system' FROM DUAL\n"));
    EXPECT_TRUE(trace.contains("\nSELECT 'by instance' FROM DUAL\n"));
    EXPECT_FALSE(trace.contains("after"));

    const QString alert = readFile(value(*admin, "SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'") + "/alert_"
        + value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'instance_name'") + ".log");
    EXPECT_TRUE(alert.contains("Starting ORACLE instance (normal)"));
    EXPECT_TRUE(alert.contains("ALTER SYSTEM SET sql_trace=TRUE SCOPE=MEMORY;"));
}

// The alert log records what a DBA looks for there: parameters set, log switches, jobs of the queue that failed
// (with their error), killed sessions and changes of tablespaces.
TEST_F(SqlTraceTest, TheAlertLogRecordsParametersLogSwitchesFailedJobsAndKilledSessions)
{
    auto admin = logon("KLADMIN", "kladmin");
    auto scott = logon("SCOTT", "tiger");
    const QString alertLog = value(*admin, "SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'") + "/alert_"
        + value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'instance_name'") + ".log";
    const QStringList scottSession
        = rows(*admin, "SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = 'SCOTT'").value(0);

    exec(*admin, "ALTER SYSTEM SET OPEN_CURSORS = 400 SCOPE = MEMORY");
    exec(*admin, "ALTER SYSTEM SET SORT_AREA_SIZE = 131072 DEFERRED SCOPE = MEMORY");
    const QString created = "create tablespace alerted datafile 'alerted01.dbf' size 1m";
    exec(*admin, created);
    exec(*admin, "DROP TABLESPACE ALERTED INCLUDING CONTENTS AND DATAFILES");
    exec(*admin, "ALTER SYSTEM SWITCH LOGFILE");
    const QString sequence = value(*admin, "SELECT SEQUENCE# FROM V$LOG WHERE STATUS = 'CURRENT'");
    exec(*admin, QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'").arg(scottSession.value(0), scottSession.value(1)));
    Query submit(admin.get());
    submit.setSql("BEGIN DBMS_JOB.SUBMIT(:j, 'DECLARE n NUMBER; BEGIN n := 1 / 0; END;'); END;");
    submit.paramByName("j").setDirection(ParamDirection::Output);
    submit.execSql();
    const QString job = submit.paramByName("j").value().toString();
    exec(*admin, "COMMIT");

    const QString jobLine = "ORA-12012: error on auto execute of job " + job;
    QElapsedTimer timer;
    timer.start();
    while (!readFile(alertLog).contains(jobLine) && timer.elapsed() < 10000)
        QThread::msleep(50);
    const QString alert = readFile(alertLog);
    EXPECT_TRUE(alert.contains("ALTER SYSTEM SET open_cursors=400 SCOPE=MEMORY;"));
    EXPECT_TRUE(alert.contains("ALTER SYSTEM SET sort_area_size=131072 DEFERRED SCOPE=MEMORY;"));
    EXPECT_TRUE(alert.contains(created + "\nCompleted: " + created + "\n"));
    EXPECT_TRUE(alert.contains("\nCompleted: DROP TABLESPACE ALERTED INCLUDING CONTENTS AND DATAFILES\n"));
    EXPECT_TRUE(alert.contains(QStringLiteral("Thread 1 advanced to log sequence %1 (LGWR switch)").arg(sequence)));
    EXPECT_TRUE(alert.contains(
        QStringLiteral("KILL SESSION for sid=(%1, %2):").arg(scottSession.value(0), scottSession.value(1))));
    EXPECT_TRUE(alert.contains(jobLine + "\nORA-01476: divisor is equal to zero")) << alert.toStdString();
}

TEST_F(SqlTraceTest, TheCpuFigureOfACallCountsItsWorkAndNotItsSleep)
{
    auto scott = logon("SCOTT", "tiger");
    const auto threadCpu = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
    };
    // What the whole call cost the thread, from the program's side: the traced EXEC is the most of it, and no more
    // than a millisecond over it, what the trace's clock may drift.
    const auto callCpu = [&](const QString& sql) {
        const qint64 from = threadCpu();
        exec(*scott, sql);
        return threadCpu() - from;
    };
    const QString work = "DECLARE N NUMBER := 0; BEGIN FOR I IN 1 .. 50000 LOOP N := N + MOD(I, 7); END LOOP; END;";
    const QString sleep = "BEGIN DBMS_LOCK.SLEEP(0.1); END;";
    exec(*scott, "ALTER SESSION SET SQL_TRACE = TRUE");
    const qint64 workCpu = callCpu(work);
    const qint64 sleepCpu = callCpu(sleep);
    exec(*scott, "ALTER SESSION SET SQL_TRACE = FALSE");

    const QString trace = readFile(traceFileOf(*scott));
    const auto worked = callsOf(trace, work, "EXEC");
    ASSERT_EQ(worked.size(), 1);
    EXPECT_GT(worked[0].value("c").toLongLong(), workCpu / 2) << "call: " << workCpu << " us";
    EXPECT_LE(worked[0].value("c").toLongLong(), workCpu + 1000);
    const auto slept = callsOf(trace, sleep, "EXEC");
    ASSERT_EQ(slept.size(), 1);
    EXPECT_GE(slept[0].value("e").toLongLong(), 100000);
    EXPECT_LE(slept[0].value("c").toLongLong(), sleepCpu + 1000) << "e=" << slept[0].value("e").toStdString();
}

TEST_F(SqlTraceTest, StatementsSharingAPreparedStatementOrAPlanShapeWriteTheRowSourcesOfTheirOwnText)
{
    auto scott = logon("SCOTT", "tiger");
    const QString dept = value(*scott, "SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = 'DEPT'");
    exec(*scott, "ALTER SESSION SET SQL_TRACE = TRUE");
    // The first two INSERTs share one prepared statement of binds; the third, with a bind of its own, is translated
    // as it stands.
    const QStringList inserts = { "INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (50, 'A', 'B')",
        "INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (60, 'C', 'D')",
        "INSERT INTO DEPT (DEPTNO, DNAME, LOC) VALUES (:1, 'E', 'F')" };
    exec(*scott, inserts[0]);
    exec(*scott, inserts[1]);
    exec(*scott, inserts[2], { 70 });
    const QStringList queries
        = { "SELECT ENAME FROM EMP WHERE EMPNO = 7839", "SELECT ENAME FROM EMP WHERE EMPNO = 7788",
              "SELECT EMPNO, SAL FROM EMP ORDER BY 2", "SELECT EMPNO, SAL FROM EMP ORDER BY 1" };
    for (const QString& query : queries)
        rows(*scott, query);
    scott->rollback();
    exec(*scott, "ALTER SESSION SET SQL_TRACE = FALSE");

    const QString trace = readFile(traceFileOf(*scott));
    for (const QString& insert : inserts) {
        EXPECT_EQ(rowSourcesOf(trace, insert),
            QStringList(
                "id=1 cnt=0 pid=0 pos=1 obj=" + dept + " op='LOAD TABLE CONVENTIONAL DEPT (cost=0 size=0 card=0)'"))
            << insert.toStdString();
        const auto parse = callsOf(trace, insert, "PARSE");
        ASSERT_EQ(parse.size(), 1);
        EXPECT_EQ(parse[0].value("mis"), "1");
    }
    const QStringList byKey = rowSourcesOf(trace, queries[0]);
    ASSERT_FALSE(byKey.isEmpty());
    EXPECT_TRUE(byKey.join('\n').contains("EMP")) << byKey.join('\n').toStdString();
    EXPECT_EQ(rowSourcesOf(trace, queries[1]), byKey) << "one shape, one plan";
    const QStringList byName = rowSourcesOf(trace, queries[2]);
    EXPECT_TRUE(byName.join('\n').contains("op='SORT ORDER BY")) << byName.join('\n').toStdString();
    EXPECT_NE(rowSourcesOf(trace, queries[3]), byName) << "a literal the plan depends on is no shape's";
}

TEST(PlanShape, OnlyTheLiteralsColumnsAreComparedWithBecomeParameters)
{
    using platform::db::embedded::planShape;
    const std::pair<QString, QString> cases[] = {
        { R"(SELECT "A" FROM "T" WHERE "ID" = 5)", R"(SELECT "A" FROM "T" WHERE "ID" = ?)" },
        { R"(SELECT 1 FROM "T" AS t WHERE t."NAME" >= 'x''y' AND ID<>2.5e-3)",
            R"(SELECT 1 FROM "T" AS t WHERE t."NAME" >= ? AND ID<>?)" },
        { R"(UPDATE "T" SET "N" = "N" + 1 WHERE "ID" = 99)", R"(UPDATE "T" SET "N" = "N" + 1 WHERE "ID" = ?)" },
        { R"(SELECT "A" FROM "T" WHERE "B" = X'0A' ORDER BY 2 LIMIT 10)",
            R"(SELECT "A" FROM "T" WHERE "B" = ? ORDER BY 2 LIMIT 10)" },
        { R"(SELECT * FROM "T" WHERE "NAME" LIKE 'A%' OR "ID" IN (1, 2) OR "ID" = -3)",
            R"(SELECT * FROM "T" WHERE "NAME" LIKE 'A%' OR "ID" IN (1, 2) OR "ID" = -3)" },
        { R"(SELECT * FROM "T" WHERE SUBSTR("N", 1, 2) = 'ab' AND 1 = 1 AND "S" = 'it''s -- no comment')",
            R"(SELECT * FROM "T" WHERE SUBSTR("N", 1, 2) = 'ab' AND 1 = 1 AND "S" = ?)" },
    };
    for (const auto& [sql, shape] : cases)
        EXPECT_EQ(planShape(sql), shape) << sql.toStdString();
}

namespace {

// The program's warnings while it lives, from any thread.
class Warnings
{
public:
    Warnings() { m_previous = qInstallMessageHandler(&Warnings::collect); }
    ~Warnings() { qInstallMessageHandler(m_previous); }
    static QStringList taken()
    {
        const std::lock_guard lock(mutex());
        return std::exchange(kept(), {});
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& kept()
    {
        static QStringList messages;
        return messages;
    }
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtWarningMsg)
            return;
        const std::lock_guard lock(mutex());
        kept().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// A trace file on a full disk is told of once in the alert log and written no more, while the session goes on; an
// alert log on a full disk is the program's warning.
TEST_F(SqlTraceTest, TraceAndAlertWritesThatFailAreToldOf)
{
    const Warnings warnings;
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "ALTER SESSION SET TRACEFILE_IDENTIFIER = 'full'");
    const QString trace = traceFileOf(*scott);
    const QStringList alerts = QDir(QFileInfo(trace).absolutePath()).entryList({ "alert_*.log" });
    ASSERT_EQ(alerts.size(), 1);
    const QString alert = QFileInfo(trace).absolutePath() + u'/' + alerts.first();
    ASSERT_TRUE(QFile::link("/dev/full", trace));
    exec(*scott, "ALTER SESSION SET SQL_TRACE = TRUE");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(value(*scott, "SELECT 'traced' FROM DUAL"), "traced");
    const QString told = "Non critical error ORA-27072 caught while writing to trace file \"" + trace + "\"\n"
        + "Error message: ORA-27072: File I/O error: No space left on device\n"
        + "Writing to the above trace file is disabled for now on...\n";
    EXPECT_EQ(readFile(alert).count(told), 1) << readFile(alert).toStdString();

    ASSERT_TRUE(QFile::remove(alert));
    ASSERT_TRUE(QFile::link("/dev/full", alert));
    ASSERT_TRUE(QFile::link("/dev/full", QString(trace).replace("_full.trc", "_full2.trc")));
    exec(*scott, "ALTER SESSION SET TRACEFILE_IDENTIFIER = 'full2'");
    EXPECT_EQ(value(*scott, "SELECT 'traced' FROM DUAL"), "traced");
    flushTraceFiles();
    const QStringList warned = warnings.taken();
    EXPECT_TRUE(warned.contains("alert log " + alert + " not written: No space left on device"))
        << warned.join(u'\n').toStdString();
}

// A session that takes the number of one that ended has a server process, and so a trace file, of its own.
TEST_F(SqlTraceTest, ANewSessionOnAFreedSidHasItsOwnServerProcess)
{
    auto admin = logon("KLADMIN", "kladmin");
    const QString process = "SELECT S.SID || ' ' || P.SPID FROM V$SESSION S JOIN V$PROCESS P ON P.ADDR = S.PADDR "
                            "WHERE S.USERNAME = 'SCOTT'";
    auto first = logon("SCOTT", "tiger");
    const QStringList before = value(*admin, process).split(' ');
    const QString firstFile = traceFileOf(*first);
    first.reset();
    auto second = logon("SCOTT", "tiger");
    const QStringList after = value(*admin, process).split(' ');
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0], before[0]) << "the freed number is taken again";
    EXPECT_NE(after[1], before[1]);
    EXPECT_NE(traceFileOf(*second), firstFile);
    EXPECT_TRUE(traceFileOf(*second).endsWith("_ora_" + after[1] + ".trc"));
}

TEST_F(SqlTraceTest, StatisticsCarryTheirClasses)
{
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(rows(*admin,
                  "SELECT NAME, CLASS FROM V$STATNAME WHERE NAME IN ('recursive calls', 'redo size', 'db block "
                  "gets', 'sorts (memory)') ORDER BY STATISTIC#"),
        QList<QStringList>({ { "recursive calls", "1" }, { "db block gets", "8" }, { "redo size", "2" },
            { "sorts (memory)", "64" } }));
    EXPECT_EQ(value(*admin, "SELECT CLASS FROM V$SYSSTAT WHERE NAME = 'redo size'"), "2");
}

// A user changing his own password gives the old one after REPLACE: neither the new nor the old one is kept in
// V$SQL or written to the trace file.
TEST_F(SqlTraceTest, APasswordChangedWithReplaceLeavesNeitherPasswordBehind)
{
    auto scott = logon("SCOTT", "tiger");
    const QString file = traceFileOf(*scott);
    exec(*scott, "ALTER SESSION SET SQL_TRACE = TRUE");
    exec(*scott, "ALTER USER SCOTT IDENTIFIED BY \"Fresh Start9\" REPLACE tiger");
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(rows(*admin, "SELECT SQL_FULLTEXT FROM V$SQL WHERE UPPER(SQL_FULLTEXT) LIKE 'ALTER USER SCOTT%'"),
        QList<QStringList> { { "ALTER USER SCOTT IDENTIFIED BY ***** REPLACE *****" } });
    const QString trace = readFile(file);
    EXPECT_TRUE(trace.contains("ALTER USER SCOTT IDENTIFIED BY ***** REPLACE *****")) << trace.toStdString();
    for (const char* password : { "tiger", "Fresh Start9" })
        EXPECT_FALSE(trace.contains(password, Qt::CaseInsensitive)) << password;
    EXPECT_NE(logon("SCOTT", "Fresh Start9"), nullptr);
}

// A query that folds its rows into one sorts them into it, as a server shows: SORT AGGREGATE on top of the row source
// of a COUNT(*), SORT GROUP BY for the distinct values of a COUNT(DISTINCT); GROUP BY and windows fold nothing.
TEST_F(SqlTraceTest, AnAggregateWithoutGroupByIsASortOnTopOfItsRowSource)
{
    auto scott = logon("SCOTT", "tiger");
    const QString file = traceFileOf(*scott);
    exec(*scott, "ALTER SESSION SET SQL_TRACE = TRUE");
    const QList<std::pair<QString, QString>> cases = {
        { "SELECT COUNT(*) FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO", "SORT AGGREGATE" },
        { "SELECT COUNT(*) FROM EMP", "SORT AGGREGATE" },
        { "SELECT MAX(SAL) + 1 FROM EMP WHERE DEPTNO = 10", "SORT AGGREGATE" },
        { "SELECT COUNT(DISTINCT JOB) FROM EMP", "SORT GROUP BY" },
        { "SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY DEPTNO", "" },
        { "SELECT COUNT(*) OVER () FROM EMP", "" },
    };
    for (const auto& [sql, top] : cases)
        value(*scott, sql);
    exec(*scott, "ALTER SESSION SET SQL_TRACE = FALSE");
    const QString trace = readFile(file);
    for (const auto& [sql, top] : cases) {
        const QStringList sources = rowSourcesOf(trace, sql);
        ASSERT_FALSE(sources.isEmpty()) << sql.toStdString();
        const QString first = sources[0];
        EXPECT_EQ(first.contains("op='" + top + " (") && first.contains(" card=1)"), !top.isEmpty())
            << sql.toStdString() << '\n'
            << sources.join('\n').toStdString();
        if (top.isEmpty())
            EXPECT_FALSE(first.contains("AGGREGATE")) << first.toStdString();
    }
}
