#include "embeddedfixture.h"
#include "toolrun.h"

#include <QDir>

class DumpFidelityTest : public EmbeddedTest
{
protected:
    using Tool = ToolRun (*)(const QStringList&, const QString&);

    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    // The row count of each table of the schema.
    QStringList tableRows(platform::db::Connection& c, const QString& owner)
    {
        QStringList counts;
        for (const QStringList& table :
            rows(c, "SELECT TABLE_NAME FROM DBA_TABLES WHERE OWNER = :O ORDER BY 1", { owner }))
            counts.append(table[0] + u' '
                + value(c, QString("SELECT COUNT(*) FROM \"%1\".\"%2\"").arg(owner, QString(table[0]).replace('"', "\"\""))));
        return counts;
    }
};

// A dump of two schemas imported for one of them touches nothing of the other, even when rows are appended.
TEST_F(DumpFidelityTest, OneSchemaOfTheDumpIsImportedAlone)
{
    auto admin = logon("KLADMIN", "kladmin");
    struct Case
    {
        const char* tools;
        Tool exporter;
        QStringList exportArguments;
        Tool importer;
        QStringList importArguments;
        QString target;
    };
    const Case cases[] = {
        { "exp, imp", RunExpWith, { "kladmin@KLDEMO", "FILE=" + path("two.dmp"), "OWNER=(SCOTT,SALES)" }, RunImpWith,
            { "kladmin@KLDEMO", "FILE=" + path("two.dmp"), "FROMUSER=SALES", "TOUSER=T1", "IGNORE=Y" }, "T1" },
        { "expdp, impdp", RunExpdpWith,
            { "kladmin@KLDEMO", "SCHEMAS=SCOTT,SALES", "DUMPFILE=" + path("two.dp"), "NOLOGFILE=Y" }, RunImpdpWith,
            { "kladmin@KLDEMO", "DUMPFILE=" + path("two.dp"), "NOLOGFILE=Y", "SCHEMAS=SALES",
                "REMAP_SCHEMA=SALES:T2", "TABLE_EXISTS_ACTION=APPEND" },
            "T2" },
    };
    const QStringList scottBefore = tableRows(*admin, "SCOTT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tools);
        exec(*admin, "CREATE USER " + c.target + " IDENTIFIED BY x");
        exec(*admin, "GRANT CONNECT, RESOURCE TO " + c.target);
        ToolRun run = c.exporter(c.exportArguments, "kladmin\n");
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        run = c.importer(c.importArguments, "kladmin\n");
        EXPECT_FALSE(run.output.contains("SCOTT")) << run.output.toStdString();
        EXPECT_EQ(tableRows(*admin, c.target), tableRows(*admin, "SALES"));
        // Again, appending: still nothing of the other schema.
        run = c.importer(c.importArguments, "kladmin\n");
        EXPECT_FALSE(run.output.contains("SCOTT")) << run.output.toStdString();
        EXPECT_EQ(tableRows(*admin, "SCOTT"), scottBefore);
    }
}
