#include "toolprogram.h"
#include "toolrun.h"

#include <QFile>
#include <QRegularExpression>

// Data Pump options as a DBA's jobs use them, run through the console programs on a dump of SCOTT's orders.
class PumpJobOptionsTest : public ToolProgramTest
{
protected:
    void SetUp() override
    {
        ToolProgramTest::SetUp();
        shareDatabaseWithPrograms();
        m_admin = logon("KLADMIN", "kladmin");
        auto scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE \"Orders\" (ID NUMBER PRIMARY KEY, DEPTNO NUMBER REFERENCES DEPT)");
        exec(*scott, "INSERT INTO \"Orders\" VALUES (1, 10)");
        exec(*scott, "INSERT INTO \"Orders\" VALUES (2, 20)");
        exec(*scott, "INSERT INTO \"Orders\" VALUES (3, 30)");
        scott->commit();
    }

    struct Run
    {
        int exitCode = -1;
        QString output;
    };
    Run runTool(const QString& tool, const QStringList& arguments, const QString& password = "tiger")
    {
        QStringList lines;
        const platform::win::ProcessResult result = run(tool, arguments, (password + "\n").toUtf8(), lines);
        EXPECT_TRUE(result.started) << result.errorText.toStdString();
        return { result.exitCode, lines.join('\n') };
    }
    QString path(const QString& name) const { return m_dir->path() + "/" + name; }
    // SCOTT's schema exported to the dump file.
    void exportScott(const QString& file)
    {
        const Run exported = runTool(
            "expdp", { "scott@KLDEMO", "SCHEMAS=SCOTT", "DUMPFILE=" + path(file), "NOLOGFILE=Y", "PARALLEL=2" });
        ASSERT_EQ(exported.exitCode, 0) << exported.output.toStdString();
    }

    std::unique_ptr<platform::db::Connection> m_admin;
};

// TRUNCATE of a table other tables' keys refer to fails for that table alone: the job goes on to the next tables.
TEST_F(PumpJobOptionsTest, TruncateRefusedForOneTableGoesOn)
{
    exportScott("all.dmp");
    exec(*m_admin, "DELETE FROM SCOTT.\"Orders\" WHERE ID = 3");
    exec(*m_admin, "DELETE FROM SCOTT.SALGRADE WHERE GRADE > 2");
    m_admin->commit();
    const Run imported = runTool("impdp",
        { "kladmin@KLDEMO", "DUMPFILE=" + path("all.dmp"), "NOLOGFILE=Y", "TABLE_EXISTS_ACTION=TRUNCATE",
            "PARALLEL=1" },
        "kladmin");
    EXPECT_EQ(imported.exitCode, 5) << imported.output.toStdString();
    EXPECT_TRUE(imported.output.contains("ORA-39120: Table \"SCOTT\".\"DEPT\" can't be truncated"))
        << imported.output.toStdString();
    EXPECT_TRUE(imported.output.contains("ORA-02266")) << imported.output.toStdString();
    EXPECT_EQ(value(*m_admin, "SELECT COUNT(*) FROM SCOTT.DEPT"), "4");
    EXPECT_EQ(value(*m_admin, "SELECT COUNT(*) FROM SCOTT.\"Orders\""), "3");
    EXPECT_EQ(value(*m_admin, "SELECT COUNT(*) FROM SCOTT.SALGRADE"), "5");
}

// CONTENT=DATA_ONLY appends the rows to the tables there are; a parameter file's QUERY names a mixed-case table
// without its schema.
TEST_F(PumpJobOptionsTest, DataOnlyAppendsAndQueryNamesAQuotedTable)
{
    const QString parameters = path("orders.par");
    QFile file(parameters);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "TABLES=\"Orders\"\nQUERY=\"Orders\":\"WHERE ID > 1\"\nNOLOGFILE=Y\nDUMPFILE=" + path("o.dmp").toUtf8() + "\n");
    file.close();
    const Run exported = runTool("expdp", { "scott@KLDEMO", "PARFILE=" + parameters });
    ASSERT_EQ(exported.exitCode, 0) << exported.output.toStdString();
    EXPECT_TRUE(exported.output.contains("2 rows")) << exported.output.toStdString();

    exec(*m_admin, "DELETE FROM SCOTT.\"Orders\" WHERE ID > 1");
    m_admin->commit();
    const Run imported
        = runTool("impdp", { "scott@KLDEMO", "DUMPFILE=" + path("o.dmp"), "NOLOGFILE=Y", "CONTENT=DATA_ONLY" });
    EXPECT_EQ(imported.exitCode, 0) << imported.output.toStdString();
    EXPECT_EQ(rows(*m_admin, "SELECT ID FROM SCOTT.\"Orders\" ORDER BY ID"),
        (QList<QStringList> { { "1" }, { "2" }, { "3" } }));
}

// imp rejects the rows that are there already and imports the others.
TEST_F(PumpJobOptionsTest, ImpRejectsOnlyTheDuplicateRows)
{
    const Run exported = runTool("exp", { "scott@KLDEMO", "TABLES=\"Orders\"", "FILE=" + path("o.exp") });
    ASSERT_EQ(exported.exitCode, 0) << exported.output.toStdString();
    exec(*m_admin, "DELETE FROM SCOTT.\"Orders\" WHERE ID <> 2");
    m_admin->commit();
    const Run imported = runTool("imp", { "scott@KLDEMO", "FILE=" + path("o.exp"), "IGNORE=Y", "FULL=Y" });
    EXPECT_EQ(imported.output.count("IMP-00019: row rejected due to ORACLE error 1\n"), 1)
        << imported.output.toStdString();
    EXPECT_TRUE(imported.output.contains(QRegularExpression("importing table +\"Orders\" +2 rows imported")))
        << imported.output.toStdString();
    EXPECT_EQ(value(*m_admin, "SELECT COUNT(*) FROM SCOTT.\"Orders\""), "3");
}
