#include "embeddedfixture.h"
#include "toolrun.h"

#include <QDir>
#include <QRegularExpression>

// The STATSPACK scripts shipped for the embedded database, run by its SQL*Plus as the window runs them: the logon
// and the answers on standard input.
class StatspackScriptsTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        // The instance runs through the test, as a server's would: the tools' sessions come and go within it.
        m_instanceHolder = logon("KLADMIN", "kladmin");
        const ToolRun created = RunSqlPlusWith({ "-S", "sys@KLDEMO AS SYSDBA", "@" + script("spcreate.sql") },
            QStringLiteral("kldemo\n%1\n").arg(kPassword));
        ASSERT_EQ(created.exitCode, 0) << created.output.toStdString();
        ASSERT_FALSE(created.output.contains(kPassword));
    }
    static QString script(const QString& name) { return QDir(QStringLiteral(KL_STATSPACK_SCRIPT_DIR)).filePath(name); }
    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    // Runs lines as PERFSTAT in one SQL*Plus session.
    ToolRun asPerfstat(const QString& lines) const
    {
        return RunSqlPlusWith({ "-S", "perfstat@KLDEMO" }, QStringLiteral("%1\n%2").arg(kPassword, lines));
    }
    QString snapshotIds()
    {
        auto perfstat = logon("PERFSTAT", kPassword);
        QString ids;
        for (const QStringList& row : rows(*perfstat, "SELECT SNAP_ID FROM STATS$SNAPSHOT ORDER BY SNAP_ID"))
            ids += row.value(0);
        return ids;
    }
    static inline const QString kPassword = QStringLiteral("Perf Pw1");
    std::unique_ptr<platform::db::Connection> m_instanceHolder;
};

TEST_F(StatspackScriptsTest, TheOwnerHoldsThePackageAndTheTablesAndThePasswordIsKeptNowhere)
{
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(value(*admin, "SELECT SQL_TEXT FROM V$SQL WHERE LOWER(SQL_TEXT) LIKE 'create user perfstat%'"),
        "create user perfstat identified by *****");
    auto perfstat = logon("PERFSTAT", kPassword);
    // The window's test of a STATSPACK owner.
    EXPECT_EQ(rows(*perfstat,
                  "SELECT * FROM (SELECT OBJECT_NAME A FROM USER_OBJECTS  WHERE (OBJECT_NAME = 'STATSPACK' AND "
                  "OBJECT_TYPE = 'PACKAGE')),(SELECT OBJECT_NAME B FROM USER_OBJECTS  WHERE (OBJECT_NAME = "
                  "'STATS$SNAPSHOT' AND OBJECT_TYPE = 'TABLE'))"),
        QList<QStringList>({ { "STATSPACK", "STATS$SNAPSHOT" } }));

    const ToolRun dropped = RunSqlPlusWith({ "-S", "sys@KLDEMO AS SYSDBA", "@" + script("spdrop.sql") }, "kldemo\n");
    EXPECT_EQ(dropped.exitCode, 0) << dropped.output.toStdString();
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'PERFSTAT'"), "0");
}

TEST_F(StatspackScriptsTest, SnapshotsKeepTheFiguresOfTheirLevel)
{
    const ToolRun run = asPerfstat("declare r integer; begin r := statspack.snap(0); end;\n/\n"
                                   "exec statspack.snap\nexec statspack.snap(7)\nexec statspack.snap(3)\nexit\n");
    EXPECT_TRUE(run.output.contains("ORA-20100")) << "level 3 is refused";
    auto perfstat = logon("PERFSTAT", kPassword);
    EXPECT_EQ(rows(*perfstat,
                  "SELECT S.SNAP_LEVEL, (SELECT SIGN(COUNT(*)) FROM STATS$SYSSTAT X WHERE X.SNAP_ID = S.SNAP_ID), "
                  "(SELECT SIGN(COUNT(*)) FROM STATS$SQL_SUMMARY X WHERE X.SNAP_ID = S.SNAP_ID), "
                  "(SELECT SIGN(COUNT(*)) FROM STATS$SEG_STAT X WHERE X.SNAP_ID = S.SNAP_ID) "
                  "FROM STATS$SNAPSHOT S ORDER BY S.SNAP_ID"),
        QList<QStringList>({ { "0", "1", "0", "0" }, { "5", "1", "1", "0" }, { "7", "1", "1", "1" } }));
    EXPECT_EQ(value(*perfstat, "SELECT COUNT(DISTINCT PROCESS) FROM STATS$SNAPSHOT"), "1");
    EXPECT_EQ(value(*perfstat,
                  "SELECT COUNT(*) FROM STATS$SYSSTAT S JOIN V$SYSSTAT V ON V.NAME = S.NAME WHERE S.SNAP_ID = 1"),
        value(*perfstat, "SELECT COUNT(*) FROM V$SYSSTAT"));
}

TEST_F(StatspackScriptsTest, TheReportGivesTheFiguresBetweenTwoSnapshotsOfOneProgram)
{
    const QString report = path("report with blanks.LST");
    const ToolRun run = asPerfstat(QStringLiteral(
        "exec statspack.snap(7)\nselect count(*) from stats$level_description;\ncommit;\nexec statspack.snap(7)\n"
        "@%1\n2\n1\n\"%2\"\nexit\n")
                                       .arg(script("spreport.sql"), report));
    EXPECT_EQ(run.exitCode, 1) << "the end snapshot comes before the begin one";
    EXPECT_FALSE(QFileInfo::exists(report));

    const ToolRun good = asPerfstat(QStringLiteral("@%1\n1\n2\n\"%2\"\nexit\n").arg(script("spreport.sql"), report));
    ASSERT_EQ(good.exitCode, 0) << good.output.toStdString();
    const QString text = ReadText(report);
    for (const char* title : { "DataBase ", "Host Name ", "Snapshot ", "Load Profile ", "Top 5 Timed Events ",
             "Wait Events ", "SQL ordered by Gets ", "SQL ordered by Executions ", "Instance Activity Stats ",
             "Segments by Logical Reads", "init.ora Parameters", "End of Report" })
        EXPECT_TRUE(text.contains(QLatin1String("\n") + QLatin1String(title))) << title;
    EXPECT_TRUE(text.contains("log file sync")) << "the commit of the first snapshot waited for its journal";
    EXPECT_TRUE(text.contains("select count(*) from stats$leve")) << text.toStdString();

    // A snapshot of another start of the instance counts from that start: it cannot be compared with these.
    const ToolRun other = asPerfstat("exec statspack.snap(0)\nexit\n");
    ASSERT_EQ(other.exitCode, 0);
    auto perfstat = logon("PERFSTAT", kPassword);
    exec(*perfstat, "UPDATE STATS$SNAPSHOT SET STARTUP_TIME = STARTUP_TIME - 1 WHERE SNAP_ID = 3");
    perfstat->commit();
    const ToolRun mixed
        = asPerfstat(QStringLiteral("@%1\n2\n3\n%2\nexit\n").arg(script("spreport.sql"), path("x.LST")));
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_TRUE(mixed.output.contains("ORA-20202")) << mixed.output.toStdString();
}

TEST_F(StatspackScriptsTest, ACpuBoundRunPutsCpuTimeAtTheHeadOfTheTimedEvents)
{
    const QString report = path("cpu.LST");
    const QString loop = "declare x number := 0; begin for i in 1 .. 3000000 loop x := x + mod(i, 7); end loop; end;";
    const ToolRun run = asPerfstat(
        QStringLiteral("exec statspack.snap(7)\n%1\n/\ncommit;\nexec statspack.snap(7)\n@%2\n1\n2\n%3\nexit\n")
            .arg(loop, script("spreport.sql"), report));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QStringList lines = ReadText(report).split('\n');
    const auto after = [&](const QString& title) {
        const qsizetype at = lines.indexOf(QRegularExpression("^" + QRegularExpression::escape(title) + " .*"));
        return at < 0 ? QString() : lines.value(at + 2);
    };
    const QString top = after("Top 5 Timed Events");
    ASSERT_TRUE(top.startsWith("CPU time ")) << top.toStdString();
    const double cpu = top.simplified().section(' ', 2, 2).toDouble();
    EXPECT_GT(cpu, 0.05) << top.toStdString();
    for (const char* section : { "SQL ordered by Elapsed", "SQL ordered by CPU" }) {
        const QString first = after(section);
        EXPECT_TRUE(first.startsWith("declare x number := 0; begin")) << section << ": " << first.toStdString();
        // Elapsed and CPU time of the block, in seconds, the first no less than the second for elapsed.
        const double a = first.mid(32).simplified().section(' ', 0, 0).toDouble();
        const double b = first.mid(32).simplified().section(' ', 1, 1).toDouble();
        EXPECT_GT(std::min(a, b), 0.0) << first.toStdString();
        EXPECT_LE(std::min(a, b), cpu + 0.01) << first.toStdString();
    }
}

TEST_F(StatspackScriptsTest, PurgeDeletesARangeAndTruncateEverySnapshot)
{
    ASSERT_EQ(asPerfstat("exec statspack.snap(7)\nexec statspack.snap(7)\nexec statspack.snap(7)\nexit\n").exitCode, 0);
    EXPECT_EQ(asPerfstat(QStringLiteral("@%1\n2\n2\nEXIT\n").arg(script("sppurge.sql"))).exitCode, 0);
    EXPECT_EQ(snapshotIds(), "13");
    auto perfstat = logon("PERFSTAT", kPassword);
    EXPECT_EQ(value(*perfstat, "SELECT COUNT(*) FROM STATS$SYSSTAT WHERE SNAP_ID = 2"), "0");
    EXPECT_EQ(asPerfstat(QStringLiteral("@%1\n1\nnot a number\nEXIT\n").arg(script("sppurge.sql"))).exitCode, 1);
    EXPECT_EQ(snapshotIds(), "13");

    EXPECT_EQ(asPerfstat(QStringLiteral("@%1\n\nEXIT\n").arg(script("sptrunc.sql"))).exitCode, 0);
    EXPECT_EQ(snapshotIds(), "");
    EXPECT_EQ(value(*perfstat, "SELECT COUNT(*) FROM STATS$SEG_STAT_OBJ"), "0");
}
