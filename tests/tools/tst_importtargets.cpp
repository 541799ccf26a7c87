#include "toolprogram.h"
#include "toolrun.h"

// Forged dumps imported by a DBA through the console programs: nothing lands in a schema the database maintains, and
// a schema's trigger stays on that schema's tables unless a full import of a full export creates it.
class ImportTargetTest : public ToolProgramTest
{
protected:
    void SetUp() override
    {
        ToolProgramTest::SetUp();
        shareDatabaseWithPrograms();
        m_admin = logon("KLADMIN", "kladmin");
    }

    struct Import
    {
        int exitCode = -1;
        QString output;
    };
    // Imports the dump text with imp (original) or impdp and the extra parameters.
    Import import(bool original, const QString& dump, const QStringList& parameters)
    {
        const QString file = m_dir->path() + QString("/forged%1.dmp").arg(++m_files);
        WriteText(file, dump);
        QStringList arguments { "kladmin@KLDEMO", (original ? "FILE=" : "DUMPFILE=") + file };
        if (!original)
            arguments.append("NOLOGFILE=Y");
        QStringList lines;
        const platform::win::ProcessResult result
            = run(original ? "imp" : "impdp", arguments + parameters, "kladmin\n", lines);
        EXPECT_TRUE(result.started) << result.errorText.toStdString();
        return { result.exitCode, lines.join('\n') };
    }
    int objects(const QString& owner, const QString& name)
    {
        return value(
            *m_admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = :O AND OBJECT_NAME = :N", { owner, name })
            .toInt();
    }

    std::unique_ptr<platform::db::Connection> m_admin;
    int m_files = 0;
};

namespace {

QString dumpOf(const QString& mode, const QString& body)
{
    return "KLDUMP 1 EXPDP\nDKLADMIN\nR" + mode + "\n" + body + "EXIT\n";
}

const QString kSysBlocks
    = "CONNECT SYS\n"
      "DDL PROCEDURE \"KL_OWN\" 1\nCREATE PROCEDURE KL_OWN AS BEGIN NULL; END;\n"
      "DDL OBJECT_GRANT \"KL_OWN\" 1\nGRANT EXECUTE ON KL_OWN TO PUBLIC\n"
      "DDL TRIGGER \"KL_LOGON\" 1\nCREATE TRIGGER KL_LOGON AFTER LOGON ON DATABASE BEGIN NULL; END;\n";
const QString kScottBlocks = "CONNECT SCOTT\n"
                             "DDL SEQUENCE \"KL_SEQ\" 1\nCREATE SEQUENCE KL_SEQ\n";

} // namespace

TEST_F(ImportTargetTest, SchemasTheDatabaseMaintainsAreNeverWritten)
{
    struct Case
    {
        const char* name;
        QStringList imp; // the parameters of imp; those of impdp below
        QStringList impdp;
        bool warned; // SYS's section is chosen, and skipped with a warning
    };
    const Case cases[] = {
        { "full", { "FULL=Y" }, {}, true },
        { "limited to SCOTT", { "FROMUSER=SCOTT", "TOUSER=SCOTT" }, { "SCHEMAS=SCOTT" }, false },
    };
    const QString dump = dumpOf("FULL", kSysBlocks + kScottBlocks);
    for (const Case& c : cases) {
        for (const bool original : { true, false }) {
            oraCode([&] { exec(*m_admin, "DROP SEQUENCE SCOTT.KL_SEQ"); });
            const Import run = import(original, dump, original ? c.imp : c.impdp);
            const std::string label
                = c.name + std::string(original ? " imp" : " impdp") + '\n' + run.output.toStdString();
            EXPECT_EQ(run.exitCode, c.warned ? 5 : 0) << label;
            EXPECT_EQ(
                run.output.contains("the objects of \"SYS\", a schema the database maintains, are skipped (line 4"),
                c.warned)
                << label;
            EXPECT_EQ(objects("SYS", "KL_OWN"), 0) << label;
            EXPECT_EQ(objects("SYS", "KL_LOGON"), 0) << label;
            EXPECT_EQ(objects("SCOTT", "KL_SEQ"), 1) << "the other schemas' objects come in: " << label;
        }
    }
}

TEST_F(ImportTargetTest, ParametersNamingAMaintainedSchemaEndTheImportBeforeAnything)
{
    const QString dump = dumpOf("USERS", kScottBlocks);
    struct Case
    {
        bool original;
        QStringList parameters;
        const char* named;
    };
    const Case cases[] = {
        { true, { "FROMUSER=SCOTT", "TOUSER=SYS" }, "TOUSER=SYS" },
        { true, { "FROMUSER=SYSTEM", "TOUSER=SCOTT" }, "FROMUSER=SYSTEM" },
        { false, { "REMAP_SCHEMA=SCOTT:SYS" }, "REMAP_SCHEMA=SYS" },
        { false, { "REMAP_SCHEMA=SCOTT:MDSYS" }, "REMAP_SCHEMA=MDSYS" },
        { false, { "SCHEMAS=sys" }, "SCHEMAS=SYS" },
    };
    for (const Case& c : cases) {
        const Import run = import(c.original, dump, c.parameters);
        const std::string label = c.parameters.join(' ').toStdString() + '\n' + run.output.toStdString();
        EXPECT_EQ(run.exitCode, 1) << label;
        EXPECT_TRUE(run.output.contains(QString(c.named) + " names a schema the database maintains")) << label;
        EXPECT_EQ(value(*m_admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OBJECT_NAME = 'KL_SEQ'").toInt(), 0) << label;
    }
}

TEST_F(ImportTargetTest, ATriggerStaysOnItsSchemasTablesOutsideAFullImport)
{
    const QString beyond[] = {
        "CREATE TRIGGER KL_SPY AFTER INSERT ON SALES.CUSTOMERS FOR EACH ROW BEGIN NULL; END;",
        "CREATE OR REPLACE TRIGGER \"SCOTT\".\"KL_SPY\" AFTER LOGON ON DATABASE BEGIN NULL; END;",
        "CREATE TRIGGER KL_SPY AFTER DDL ON SALES.SCHEMA BEGIN NULL; END;",
    };
    const QString own = "CREATE TRIGGER KL_SPY BEFORE UPDATE OF SAL ON \"SCOTT\".EMP FOR EACH ROW BEGIN NULL; END;";
    const auto blocks
        = [](const QString& trigger) { return "CONNECT SCOTT\nDDL TRIGGER \"KL_SPY\" 1\n" + trigger + "\n"; };
    const auto drop = [&] { oraCode([&] { exec(*m_admin, "DROP TRIGGER SCOTT.KL_SPY"); }); };
    for (const QString& trigger : beyond) {
        for (const bool original : { true, false }) {
            const std::string label = trigger.toStdString() + (original ? " imp" : " impdp");
            // A schema's export never holds it: the dump is damaged at the block's line.
            Import run = import(
                original, dumpOf("USERS", blocks(trigger)), original ? QStringList { "FULL=Y" } : QStringList {});
            EXPECT_EQ(run.exitCode, 1) << label << run.output.toStdString();
            EXPECT_TRUE(run.output.contains("line 5")) << label << run.output.toStdString();
            EXPECT_TRUE(run.output.contains("outside its schema SCOTT")) << label << run.output.toStdString();
            EXPECT_EQ(objects("SCOTT", "KL_SPY"), 0) << label;
            // A full export may hold it: an import limited to schemas leaves it out with a warning.
            const QString full = dumpOf("FULL", blocks(trigger));
            run = import(original, full,
                original ? QStringList { "FROMUSER=SCOTT", "TOUSER=SCOTT" } : QStringList { "SCHEMAS=SCOTT" });
            EXPECT_EQ(run.exitCode, 5) << label << run.output.toStdString();
            EXPECT_TRUE(run.output.contains("only a full import creates it; skipped (line 5"))
                << label << run.output.toStdString();
            EXPECT_EQ(objects("SCOTT", "KL_SPY"), 0) << label;
            // The full import of a full export creates it.
            run = import(original, full, original ? QStringList { "FULL=Y" } : QStringList {});
            EXPECT_EQ(run.exitCode, 0) << label << run.output.toStdString();
            EXPECT_EQ(objects("SCOTT", "KL_SPY"), 1) << label;
            drop();
        }
    }
    for (const bool original : { true, false }) {
        const Import run = import(original, dumpOf("USERS", blocks(own)),
            original ? QStringList { "FROMUSER=SCOTT", "TOUSER=SCOTT" } : QStringList { "SCHEMAS=SCOTT" });
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(objects("SCOTT", "KL_SPY"), 1);
        drop();
    }
}
