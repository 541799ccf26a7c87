#include "embeddedfixture.h"
#include "toolrun.h"
#include "tools/tkprof/traceprofile.h"

#include <QDir>

class TkprofTest : public EmbeddedTest
{
protected:
    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    // A traced SCOTT session, kept open: a query run three times, another once, a DML statement and a PL/SQL
    // block. Gives its trace file.
    QString traceWork()
    {
        m_scott = logon("SCOTT", "tiger");
        platform::db::Connection* scott = m_scott.get();
        exec(*scott, "ALTER SESSION SET EVENTS '10046 trace name context forever, level 12'");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rows(*scott, "SELECT ENAME FROM EMP WHERE DEPTNO = :1", { 20 }).size(), 5);
        EXPECT_EQ(rows(*scott, "SELECT DNAME FROM DEPT").size(), 4);
        EXPECT_EQ(exec(*scott, "UPDATE EMP SET SAL = SAL WHERE JOB = 'CLERK'"), 4);
        exec(*scott, "BEGIN UPDATE DEPT SET LOC = LOC; END;");
        scott->rollback();
        return value(*scott, "SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Default Trace File'");
    }
    static QStringList linesOf(const QString& file)
    {
        QString text = ReadText(file);
        text.chop(text.endsWith(u'\n') ? 1 : 0);
        return text.split(u'\n');
    }
    static const ProfiledStatement* find(const TraceProfile& p, const QString& sql)
    {
        for (const ProfiledStatement& s : p.statements) {
            if (s.sql == sql)
                return &s;
        }
        return nullptr;
    }
    std::unique_ptr<platform::db::Connection> m_scott;
};

TEST_F(TkprofTest, TheEngineTraceReadsBackCallByCallAsTheSessionRanIt)
{
    const QStringList lines = linesOf(traceWork());
    const TraceProfile aggregated = ProfileTrace(lines, true);
    EXPECT_EQ(aggregated.sessions, 1);
    const ProfiledStatement* query = find(aggregated, "SELECT ENAME FROM EMP WHERE DEPTNO = :1");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->parse.count, 3);
    EXPECT_EQ(query->execute.count, 3);
    EXPECT_EQ(query->fetch.rows, 15);
    EXPECT_EQ(query->parseMisses, 1) << "parsed once anew, then found again";
    EXPECT_EQ(query->depth, 0);
    EXPECT_GT(query->total().query, 0);
    EXPECT_GE(query->total().elapsed, query->total().cpu / 2);
    EXPECT_EQ(query->waits.value("SQL*Net message from client").times, 3);

    const ProfiledStatement* update = find(aggregated, "UPDATE EMP SET SAL = SAL WHERE JOB = 'CLERK'");
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->execute.rows, 4);
    EXPECT_EQ(update->fetch.count, 0);
    const ProfiledStatement* inner = find(aggregated, "UPDATE DEPT SET LOC = LOC");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->depth, 1);
    EXPECT_EQ(inner->execute.rows, 4);

    const TraceProfile separate = ProfileTrace(lines, false);
    EXPECT_EQ(separate.statements.size(), aggregated.statements.size() + 2);
}

TEST_F(TkprofTest, TheReportSortsPrintsAndLeavesOutSysAsAsked)
{
    const QString trace = traceWork();
    auto sysdba = logon("KLADMIN", "kladmin", { "AuthMode=SysDBA" });
    exec(*sysdba, "ALTER SESSION SET SQL_TRACE = TRUE");
    exec(*sysdba, "SELECT 'by sys' FROM DUAL");
    const QString sysTrace = value(*sysdba, "SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Default Trace File'");
    WriteText(path("both.trc"), ReadText(trace) + ReadText(sysTrace));

    const ToolRun sorted = RunTkprofWith({ path("both.trc"), path("sorted.prf"), "sort=(fchrow)", "print=1" }, {});
    ASSERT_EQ(sorted.exitCode, 0) << sorted.error.toStdString();
    const QString report = ReadText(path("sorted.prf"));
    EXPECT_TRUE(report.contains("\nSELECT ENAME FROM EMP WHERE DEPTNO = :1\n"));
    EXPECT_FALSE(report.contains("\nSELECT DNAME FROM DEPT\n")) << "print=1 keeps the statement with most rows";
    EXPECT_TRUE(report.contains("Fetch        3      0.00       0.00          0")) << report.toStdString();
    EXPECT_TRUE(report.contains("Misses in library cache during parse: 1\n"));
    EXPECT_TRUE(report.contains("       2  session in tracefile.\n"));

    ASSERT_EQ(RunTkprofWith({ path("both.trc"), path("nosys"), "sys=no" }, {}).exitCode, 0);
    const QString noSys = ReadText(path("nosys.prf"));
    EXPECT_TRUE(noSys.contains("\nSELECT DNAME FROM DEPT\n"));
    EXPECT_FALSE(noSys.contains("by sys"));
    ASSERT_EQ(RunTkprofWith({ path("both.trc"), path("withsys.prf"), "sys=yes" }, {}).exitCode, 0);
    EXPECT_TRUE(ReadText(path("withsys.prf")).contains("\nSELECT 'by sys' FROM DUAL\n"));
}

TEST_F(TkprofTest, ExplainTakesItsPasswordFromStandardInputOnly)
{
    const QString trace = traceWork();
    const ToolRun refused = RunTkprofWith({ trace, path("a.prf"), "explain=scott/tiger" }, {});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.error.contains("password on the command line is refused"));
    EXPECT_FALSE(QFile::exists(path("a.prf")));

    const ToolRun explained
        = RunTkprofWith({ trace, path("b.prf"), "explain=scott@KLDEMO", "table=plan_table" }, "tiger\n");
    ASSERT_EQ(explained.exitCode, 0) << explained.error.toStdString();
    const QString report = ReadText(path("b.prf"));
    EXPECT_TRUE(report.contains("Execution Plan\n---------------------------------------------------\n"
                                "SELECT STATEMENT\n TABLE ACCESS (FULL) OF 'DEPT'\n"))
        << report.toStdString();

    const ToolRun wrongPassword = RunTkprofWith({ trace, path("c.prf"), "explain=scott@KLDEMO" }, "wrong\n");
    EXPECT_EQ(wrongPassword.exitCode, 1);
    EXPECT_TRUE(wrongPassword.error.contains("ORA-01017"));
}

TEST_F(TkprofTest, BadArgumentsAndAMissingTraceFileFail)
{
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    const Case cases[] = {
        { { path("none.trc"), path("x.prf") }, "could not open trace file" },
        { { path("none.trc") }, "Usage: tkprof" },
        { { path("none.trc"), path("x.prf"), "sort=cpu" }, "unknown option or value: sort=cpu" },
        { { path("none.trc"), path("x.prf"), "sys=maybe" }, "unknown option or value: sys=maybe" },
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTkprofWith(c.arguments, {});
        EXPECT_EQ(run.exitCode, 1) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.error.contains(c.message)) << run.error.toStdString();
    }
}
