/*
 * Runs the dump tools on damaged dumps, unwritable targets and refused parameters, and judges them
 * by exit code, printed text and what is left in the database or on disk. The damage tests export
 * a good dump, change copies of its text by line, and import each copy with both impdp and imp
 * under a user made for that case. An admin session from logon() prepares those users and
 * afterwards counts rows, grants and objects. Passwords reach the tools as their input, not in the
 * arguments. Split lists count lines from 0 while the tools count from 1, so an expected line
 * number is the index plus one.
 */
#include "embeddedfixture.h"
#include "toolrun.h"

#include <QDir>
#include <QRegularExpression>

// Dumps that are not whole, files that cannot be written and parameters the tools do not take: each ends the run
// with the tool's error and a non-zero exit code, and leaves no rows behind.
const QRegularExpression kSuccess("terminated successfully without|successfully completed");

// Both helpers work inside the fixture's m_dir folder, so a dump that one step writes is found by
// the next step under the same path() name.
class DataPumpFaultTest : public EmbeddedTest
{
protected:
    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    // The lines of SCOTT.SALGRADE's dump (five rows of three numbers), as expdp writes them.
    QStringList gradesDump()
    {
        const ToolRun run = RunExpdpWith(
            { "scott@KLDEMO", "TABLES=SALGRADE", "DUMPFILE=" + path("grades.dmp"), "NOLOGFILE=Y" }, "tiger\n");
        // EXPECT and not ASSERT, because googletest's ASSERT macros need a function that returns
        // void. After a failed export the method therefore goes on and returns whatever text it
        // finds.
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        // split() keeps empty parts, so join('\n') gives back exactly the text that was read, and
        // a closing line feed shows up as an empty last entry.
        return ReadText(path("grades.dmp")).split('\n');
    }
};

TEST_F(DataPumpFaultTest, DamagedDumpsStopAtTheirLineAndKeepNoRows)
{
    const QStringList lines = gradesDump();
    // Indexes count from 0. indexOf() matches the pattern against a whole entry, hence the
    // trailing ".*". It gives -1 when no row is found, and 0 is refused as well, since header
    // lines have to stand before the rows.
    const qsizetype firstRow = lines.indexOf(QRegularExpression("^\\|.*"));
    ASSERT_GT(firstRow, 0);
    // Works on a copy, so each case carries one fault only. The new text may itself hold line
    // feeds, and then one entry turns into several lines of the dump.
    const auto withLine = [&](qsizetype at, const QString& line) {
        QStringList changed = lines;
        changed[at] = line;
        return changed.join('\n');
    };
    // The fourth row loses its last tab-separated field, so two of three are left.
    QStringList fields = lines[firstRow + 3].split('\t');
    fields.removeLast();
    const QString shortRow = fields.join('\t');
    fields = lines[firstRow + 2].split('\t');
    // The leading bar stays, so the line still counts as a row and only its first number is bad.
    fields[0] = "|x3";
    const QString textInNumber = fields.join('\t');
    struct Case
    {
        const char* name;
        QString dump;
        qsizetype line; // from 1
        const char* error;
    };
    const QString whole = lines.join('\n');
    const qsizetype tableLine = lines.indexOf(QRegularExpression("^TABLE .*"));
    const qsizetype cutAt = whole.indexOf(lines[firstRow + 4]) + 4;
    const Case cases[] = {
        { "cut inside rows", whole.left(cutAt), firstRow + 5, "the line is cut" },
        { "short row", withLine(firstRow + 3, shortRow), firstRow + 4, "the row has 2 fields where its table has 3" },
        { "text in a number", withLine(firstRow + 2, textInNumber), firstRow + 3, "ORA-01722" },
        { "no exit line", whole.left(whole.lastIndexOf("EXIT")), lines.size() - 1, "its EXIT line" },
        { "line feed in a name", withLine(tableLine, "TABLE \"NL\nCONNECT SYS\nW\""), tableLine + 1,
            "not a line of a dump file" },
        { "row count", withLine(lines.indexOf(QRegularExpression("^ENDROWS .*")), "ENDROWS 6"),
            lines.indexOf(QRegularExpression("^ENDROWS .*")) + 1, "ENDROWS counts 6 rows where 5 came" },
    };
    auto admin = logon("KLADMIN", "kladmin");
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets its own user, DAMAGED1 onwards, so that rows kept by one case cannot
        // show up in the count of another.
        const QString schema = QString("DAMAGED%1").arg(++n);
        exec(*admin, "CREATE USER " + schema + " IDENTIFIED BY x");
        WriteText(path(schema + ".dmp"), c.dump);
        // impdp runs first and imp second, into the same schema, and the order matters. impdp must
        // leave no rows, so the count after imp is that of imp alone. The other way round, the
        // four rows imp keeps in the bad number case would still be there when impdp is expected
        // to leave 0. IGNORE=Y lets imp go on when impdp has already made the table.
        for (const bool original : { false, true }) {
            const ToolRun run = original
                ? RunImpWith({ "kladmin@KLDEMO", "FILE=" + path(schema + ".dmp"), "FROMUSER=SCOTT", "TOUSER=" + schema,
                                 "IGNORE=Y" },
                    "kladmin\n")
                : RunImpdpWith({ "kladmin@KLDEMO", "DUMPFILE=" + path(schema + ".dmp"), "NOLOGFILE=Y",
                                   "REMAP_SCHEMA=SCOTT:" + schema, "TABLE_EXISTS_ACTION=APPEND" },
                    "kladmin\n");
            EXPECT_NE(run.exitCode, 0) << c.name;
            EXPECT_TRUE(run.output.contains(QString("line %1").arg(c.line))) << c.name << run.output.toStdString();
            EXPECT_TRUE(run.output.contains(c.error)) << c.name << run.output.toStdString();
            // The pattern covers the closing lines of both tool families. Its word "without"
            // matters: a run that ends successfully with warnings does not match.
            EXPECT_FALSE(run.output.contains(kSuccess)) << c.name << run.output.toStdString();
            // imp rejects the row the table refuses and keeps the others.
            const bool created = value(*admin, "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = :O", { schema }) != "0";
            // Only the bad number case has an error that starts with "ORA-". Under imp it leaves 5
            // - 1 = 4 rows; under impdp, and for the other kinds of damage, the count must be 0.
            const bool rowRejected = original && QString(c.error).startsWith("ORA-");
            // Damage may stop the run before the table is made. There is then nothing to select
            // from, so the count is taken as "0" without a query.
            EXPECT_EQ(
                created ? value(*admin, "SELECT COUNT(*) FROM " + schema + ".SALGRADE") : "0", rowRejected ? "4" : "0")
                << c.name;
        }
    }
}

// A name with a line feed, a quote and a backslash goes through the dump's header lines and comes back whole.
TEST_F(DataPumpFaultTest, NamesWithLineBreaksQuotesAndBackslashesComeBackWhole)
{
    auto admin = logon("KLADMIN", "kladmin");
    // The first name holds real line feeds, and its middle line reads like a CONNECT command. The
    // last one holds a backslash followed by the letter n, which must not come back as a line
    // feed.
    const QString names[] = { "NL\nCONNECT SYS\nW", "A'B", "C\\D\\n" };
    exec(*admin, "CREATE USER ODD IDENTIFIED BY odd");
    exec(*admin, "GRANT CONNECT, RESOURCE TO ODD");
    exec(*admin, "CREATE USER ODD2 IDENTIFIED BY odd2");
    for (const QString& name : names) {
        // Inside a quoted SQL identifier a double quote is written twice.
        const QString quoted = '"' + QString(name).replace("\"", "\"\"") + '"';
        // Table and column share the odd name, so one query later proves that both came back.
        exec(*admin, "CREATE TABLE ODD." + quoted + " (" + quoted + " NUMBER)");
        exec(*admin, "INSERT INTO ODD." + quoted + " VALUES (7)");
    }
    // The export logs on in a session of its own, so the rows have to be committed before it can
    // see them.
    exec(*admin, "COMMIT");
    ToolRun run
        = RunExpdpWith({ "kladmin@KLDEMO", "SCHEMAS=ODD", "DUMPFILE=" + path("odd.dmp"), "NOLOGFILE=Y" }, "kladmin\n");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // In the dump each line feed of the name stands as a backslash and an n, which keeps the TABLE
    // header on one line.
    EXPECT_TRUE(ReadText(path("odd.dmp")).contains("\nTABLE \"NL\\nCONNECT SYS\\nW\"\n"));
    run = RunImpdpWith(
        { "kladmin@KLDEMO", "DUMPFILE=" + path("odd.dmp"), "NOLOGFILE=Y", "REMAP_SCHEMA=ODD:ODD2" }, "kladmin\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const QString& name : names) {
        const QString quoted = '"' + QString(name).replace("\"", "\"\"") + '"';
        EXPECT_EQ(value(*admin, "SELECT " + quoted + " FROM ODD2." + quoted), "7") << name.toStdString();
    }
    // Had the import read the middle of the name as a command, a table could have landed under
    // SYS; none ending in W may exist there.
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_TABLES WHERE OWNER = 'SYS' AND TABLE_NAME LIKE '%W'"), "0");
}

// A dump or log file that cannot be written: the tool's error, exit code 1 and no success line.
TEST_F(DataPumpFaultTest, WriteFailuresEndTheRunWithTheToolsError)
{
    // Called for the file it leaves behind: the imp and impdp cases below read grades.dmp.
    ASSERT_FALSE(gradesDump().isEmpty());
    struct Case
    {
        const char* name;
        // The tool runners share this signature, so a table row can hold the function itself, and
        // the loop can compare it to pick checks for one tool.
        ToolRun (*tool)(const QStringList&, const QString&);
        QStringList arguments;
        const char* error;
    };
    // On Linux /dev/full can be opened, but each write to it fails with ENOSPC, which is error 28
    // or 0x1c and reads "No space left on device". The failure thus comes from writing and not
    // from opening. The device already exists, so expdp needs REUSE_DUMPFILES=Y to accept it as a
    // dump file.
    const Case cases[] = {
        { "exp dump", &RunExpWith, { "FILE=/dev/full", "TABLES=SALGRADE" },
            "EXP-00002: error in writing to export file" },
        { "exp log", &RunExpWith, { "FILE=" + path("e.dmp"), "LOG=/dev/full", "TABLES=SALGRADE" },
            "error in writing to log file /dev/full" },
        { "expdp dump", &RunExpdpWith, { "DUMPFILE=/dev/full", "REUSE_DUMPFILES=Y", "NOLOGFILE=Y", "TABLES=SALGRADE" },
            "ORA-39095: Dump file space has been exhausted" },
        { "expdp log", &RunExpdpWith, { "DUMPFILE=" + path("f.dmp"), "LOGFILE=/dev/full", "TABLES=SALGRADE" },
            "ORA-29285: file write error" },
        { "imp log", &RunImpWith, { "FILE=" + path("grades.dmp"), "LOG=/dev/full", "SHOW=Y" },
            "IMP-00021: operating system error - error code (dec 28, hex 0x1c)" },
        { "impdp log", &RunImpdpWith,
            { "DUMPFILE=" + path("grades.dmp"), "LOGFILE=/dev/full", "SQLFILE=" + path("x.sql") },
            "ORA-29285: file write error" },
        { "impdp sql file", &RunImpdpWith, { "DUMPFILE=" + path("grades.dmp"), "NOLOGFILE=Y", "SQLFILE=/dev/full" },
            "ORA-29285: file write error: SQL file \"/dev/full\"" },
    };
    for (const Case& c : cases) {
        const ToolRun run = c.tool(QStringList { "scott@KLDEMO" } + c.arguments, "tiger\n");
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.output.contains(c.error)) << c.name << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("No space left on device")) << c.name;
        EXPECT_FALSE(run.output.contains(kSuccess)) << c.name << run.output.toStdString();
        // Data Pump also names the job it stopped. Both expdp cases export by TABLES and both
        // impdp cases write an SQLFILE, so one job name fits each tool.
        if (c.tool == &RunExpdpWith)
            EXPECT_TRUE(run.output.contains("Job \"SCOTT.SYS_EXPORT_TABLE_01\" stopped due to fatal error")) << c.name;
        if (c.tool == &RunImpdpWith)
            EXPECT_TRUE(run.output.contains("Job \"SCOTT.SYS_IMPORT_SQL_FILE_FULL_01\" stopped due to fatal error"))
                << c.name;
    }
    // e.dmp belongs to the "exp log" case, where the dump itself could be written and only the log
    // failed.
    EXPECT_FALSE(QFile::exists(path("e.dmp"))) << "a dump its export could not finish is removed";
}

// Keywords the tools do not know, values their keywords do not take, users that do not exist and logons refused.
TEST_F(DataPumpFaultTest, ParametersAreRefusedWithTheToolsOwnErrors)
{
    struct Case
    {
        ToolRun (*tool)(const QStringList&, const QString&);
        QStringList arguments;
        QString input;
        int exitCode;
        QStringList lines; // in this order
    };
    const QString dump = path("p.dmp");
    // The messages give the keyword in lower case but the value as typed, as in 'SOME' for
    // 'content'. Exit code 5 is expected where expdp starts its job and finds no such schema, 1
    // for the other refusals and 0 for help. The help cases pass no logon and no input.
    const Case cases[] = {
        { &RunExpWith, { "scott@KLDEMO", "bogus=1" }, "tiger\n", 1,
            { "LRM-00101: unknown parameter name 'bogus'",
                "EXP-00019: failed to process parameters, type 'EXP HELP=Y' for help",
                "EXP-00000: Export terminated unsuccessfully" } },
        { &RunImpWith, { "scott@KLDEMO", "rows=maybe" }, "tiger\n", 1,
            { "LRM-00121: 'maybe' is not an allowable value for 'rows'",
                "IMP-00022: failed to process parameters, type 'IMP HELP=Y' for help" } },
        { &RunExpdpWith, { "scott@KLDEMO", "CONTENT=SOME" }, "tiger\n", 1,
            { "LRM-00121: 'SOME' is not an allowable value for 'content'" } },
        { &RunImpdpWith, { "scott@KLDEMO", "bogus=1" }, "tiger\n", 1, { "LRM-00101: unknown parameter name 'bogus'" } },
        { &RunSqlLoaderWith, { "scott@KLDEMO", "control=x.ctl", "rows=many" }, "tiger\n", 1,
            { "LRM-00104: 'many' is not a legal integer for 'rows'" } },
        { &RunExpWith, { "kladmin@KLDEMO", "FILE=" + dump, "OWNER=NOSUCHUSER" }, "kladmin\n", 1,
            { "EXP-00010: NOSUCHUSER is not a valid username", "EXP-00000: Export terminated unsuccessfully" } },
        { &RunExpdpWith, { "kladmin@KLDEMO", "DUMPFILE=" + dump, "NOLOGFILE=Y", "SCHEMAS=NOSUCH" }, "kladmin\n", 5,
            { "ORA-39165: Schema NOSUCH was not found.", "ORA-31655: no data or metadata objects selected for job" } },
        { &RunExpWith, { "scott@KLDEMO", "FILE=" + dump, "OWNER=SALES" }, "tiger\n", 1,
            { "EXP-00032: Non-DBAs may not export other users", "EXP-00000: Export terminated unsuccessfully" } },
        { &RunExpWith, { "scott@KLDEMO", "FILE=" + dump, "FULL=Y" }, "tiger\n", 1,
            { "EXP-00023: must be a DBA to do Full Database or Tablespace export",
                "EXP-00000: Export terminated unsuccessfully" } },
        { &RunExpdpWith, { "scott@KLDEMO", "DUMPFILE=" + dump, "NOLOGFILE=Y", "FULL=Y" }, "tiger\n", 1,
            { "ORA-31631: privileges are required", "ORA-39161: Full database jobs require privileges" } },
        { &RunExpWith, { "scott@KLDEMO", "FILE=" + dump }, "wrong\n", 1,
            { "EXP-00056: ORACLE error 1017 encountered", "ORA-01017: invalid username/password; logon denied",
                "EXP-00000: Export terminated unsuccessfully" } },
        { &RunExpWith, { "HELP=Y" }, "", 0, { "Keyword", "OWNER", "list of owner usernames" } },
        { &RunImpdpWith, { "HELP=Y" }, "", 0, { "REMAP_SCHEMA" } },
    };
    for (const Case& c : cases) {
        const ToolRun run = c.tool(c.arguments, c.input);
        const std::string context = c.arguments.join(' ').toStdString() + '\n' + run.output.toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << context;
        qsizetype at = 0;
        for (const QString& line : c.lines) {
            // The search starts at the place of the last match, which enforces the order. A
            // missing line gives -1; max() then leaves the position where it was, so the lines
            // after it are still checked.
            const qsizetype found = run.output.indexOf(line, at);
            EXPECT_GE(found, 0) << line.toStdString() << '\n' << context;
            at = std::max(found, at);
        }
        // A refused logon or parameter has to end the run, not lead to a prompt for another user
        // name.
        EXPECT_FALSE(run.output.contains("Username:") || run.output.contains(kSuccess)) << context;
        // The range takes in CJK punctuation, kana and Han characters, none of which may appear in
        // the tools' output.
        EXPECT_FALSE(run.output.contains(QRegularExpression("[\\x{3000}-\\x{9fff}]"))) << context;
    }
    // Several cases name this dump, and not one of them may leave a file there, even an empty one.
    EXPECT_FALSE(QFile::exists(dump));
}

// imp SHOW=Y lists the dump's statements and imports nothing.
TEST_F(DataPumpFaultTest, ShowOnlyListsTheDump)
{
    ASSERT_FALSE(gradesDump().isEmpty());
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER SHOWN IDENTIFIED BY x");
    const ToolRun run = RunImpWith(
        { "kladmin@KLDEMO", "FILE=" + path("grades.dmp"), "FROMUSER=SCOTT", "TOUSER=SHOWN", "SHOW=Y" }, "kladmin\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The listed statement already carries the TOUSER name, so SHOW=Y applies the schema change
    // although it runs nothing.
    EXPECT_TRUE(run.output.contains(" \"CREATE TABLE \"SHOWN\".\"SALGRADE\"")) << run.output.toStdString();
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'SHOWN'"), "0");
}

// The stock DATA_PUMP_DIR is a real folder beside the database; a directory whose folder is missing is named as the
// cause, and nothing is written elsewhere.
TEST_F(DataPumpFaultTest, StockDirectoryExistsAndMissingFoldersAreRefused)
{
    auto admin = logon("KLADMIN", "kladmin");
    const QString stock
        = value(*admin, "SELECT DIRECTORY_PATH FROM DBA_DIRECTORIES WHERE DIRECTORY_NAME = 'DATA_PUMP_DIR'");
    ASSERT_TRUE(QFileInfo(stock).isDir()) << stock.toStdString();
    // No DIRECTORY is given and the file names have no path, so both files must land in the stock
    // folder. The impdp case further down reads this stock.dmp.
    ToolRun run = RunExpdpWith({ "scott@KLDEMO", "TABLES=DEPT", "DUMPFILE=stock.dmp", "LOGFILE=stock.log" }, "tiger\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(stock).filePath("stock.dmp")));
    EXPECT_TRUE(ReadText(QDir(stock).filePath("stock.log")).contains("successfully completed"));

    // The directory object is made for a folder that is never created.
    exec(*admin, "CREATE DIRECTORY GONE_DIR AS '" + path("gone") + "'");
    // With the grant in place, SCOTT's runs can fail only for the missing folder and not for a
    // lacking privilege.
    exec(*admin, "GRANT READ, WRITE ON DIRECTORY GONE_DIR TO SCOTT");
    struct Case
    {
        ToolRun (*tool)(const QStringList&, const QString&);
        QStringList arguments;
        QString error;
    };
    // With NOLOGFILE=Y the dump file is the first thing to fail, which gives ORA-39000; without it
    // the log is reported, as ORA-39070. The GONE_DIR: prefix moves only the log of the impdp
    // case, whose dump still comes from the stock folder. exp and imp take plain paths instead of
    // directory objects.
    const Case cases[] = {
        { &RunExpdpWith, { "DIRECTORY=GONE_DIR", "DUMPFILE=gone.dmp", "NOLOGFILE=Y", "TABLES=DEPT" }, "ORA-39000" },
        { &RunExpdpWith, { "DIRECTORY=GONE_DIR", "DUMPFILE=gone.dmp", "TABLES=DEPT" }, "ORA-39070" },
        { &RunImpdpWith, { "DUMPFILE=stock.dmp", "LOGFILE=GONE_DIR:imp.log", "SQLFILE=stock.sql" }, "ORA-39070" },
        { &RunExpWith, { "FILE=" + path("gone/exp.dmp"), "TABLES=DEPT" },
            "EXP-00028: failed to open " + path("gone/exp.dmp") + " for write" },
        { &RunImpWith, { "FILE=" + path("gone/exp.dmp"), "FULL=Y" },
            "IMP-00002: failed to open " + path("gone/exp.dmp") + " for read" },
    };
    for (const Case& c : cases) {
        run = c.tool(QStringList { "scott@KLDEMO" } + c.arguments, "tiger\n");
        const std::string context = c.arguments.join(' ').toStdString() + '\n' + run.output.toStdString();
        EXPECT_EQ(run.exitCode, 1) << context;
        EXPECT_TRUE(run.output.contains(c.error)) << context;
        EXPECT_TRUE(run.output.contains("No such file or directory: " + path("gone"))) << context;
    }
    // The bare names are looked up in the working directory, to show that no tool fell back to it.
    // The missing folder must not have been created either.
    EXPECT_FALSE(QFile::exists("gone.dmp") || QFile::exists("exp.dmp") || QFile::exists(path("gone")));
}

// A value its column cannot hold is refused as an INSERT refuses it, and the table keeps none of the rows.
TEST_F(DataPumpFaultTest, ValuesTheirColumnsRefuseLeaveNoRows)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER NARROW IDENTIFIED BY x");
    // DNAME is cut to five characters so that a department name in SCOTT's rows is too long for
    // it; the other columns are there to take their values.
    exec(*admin, "CREATE TABLE NARROW.DEPT (DEPTNO NUMBER(2), DNAME VARCHAR2(5), LOC VARCHAR2(13))");
    ASSERT_EQ(RunExpdpWith({ "scott@KLDEMO", "TABLES=DEPT", "DUMPFILE=" + path("dept.dmp"), "NOLOGFILE=Y" }, "tiger\n")
                  .exitCode,
        0);
    const ToolRun run = RunImpdpWith({ "kladmin@KLDEMO", "DUMPFILE=" + path("dept.dmp"), "NOLOGFILE=Y",
                                         "REMAP_SCHEMA=SCOTT:NARROW", "TABLE_EXISTS_ACTION=APPEND" },
        "kladmin\n");
    // A refused value gives 5 and not the 1 of a damaged dump: the job ran to its end, but with
    // errors.
    EXPECT_EQ(run.exitCode, 5) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("ORA-12899")) << run.output.toStdString();
    // Here the whole load of the table is undone, unlike imp, which drops only the refused row.
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM NARROW.DEPT"), "0");
}

// A dump is input: each block may only make its own object, and a grant block only grant object privileges on it.
// A block holding anything else is refused as damage at its header's line, before any of it runs.
TEST_F(DataPumpFaultTest, BlocksRunOnlyTheirOwnKindOfStatement)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER DR IDENTIFIED BY dr");
    exec(*admin, "GRANT CONNECT, RESOURCE TO DR");
    // One sequence, one table and one grant give the dump a block of each kind that the cases
    // below tamper with.
    exec(*admin, "CREATE SEQUENCE DR.S1");
    exec(*admin, "CREATE TABLE DR.T (N NUMBER)");
    exec(*admin, "GRANT SELECT ON DR.T TO SCOTT");
    ASSERT_EQ(RunExpdpWith({ "kladmin@KLDEMO", "SCHEMAS=DR", "DUMPFILE=" + path("dr.dmp"), "NOLOGFILE=Y" }, "kladmin\n")
                  .exitCode,
        0);
    const QStringList lines = ReadText(path("dr.dmp")).split('\n');
    // Gives the index of the first header of that kind, or -1 when the dump has none, which the
    // assertion below catches.
    const auto blockOf = [&](const QString& kind) { return lines.indexOf(QRegularExpression("^DDL " + kind + " .*")); };
    const qsizetype sequence = blockOf("SEQUENCE");
    const qsizetype table = blockOf("TABLE");
    const qsizetype grant = blockOf("OBJECT_GRANT");
    ASSERT_TRUE(sequence > 0 && table > 0 && grant > 0) << lines.join('\n').toStdString();
    // Most cases keep these two headers and put a single statement line below them, so both must
    // end in 1, as the headers written out in the ROLE and TABLE cases do.
    ASSERT_TRUE(lines[sequence].endsWith(" 1") && lines[grant].endsWith(" 1"));
    const auto withBlock = [&](qsizetype at, const QString& header, const QString& statement) {
        QStringList changed = lines;
        changed[at] = header;
        changed[at + 1] = statement;
        return changed.join('\n');
    };
    // The expected reasons name DR.S1 and DR.T, the names in the dump, although the import maps DR
    // to another user: a block is held against its own header and not against the target schema.
    const struct
    {
        const char* name;
        QString dump;
        qsizetype line;
        const char* reason;
    } cases[] = {
        { "grant of a role in a sequence block", withBlock(sequence, lines[sequence], "GRANT DBA TO DR"), sequence + 1,
            "does not create its sequence DR.S1" },
        { "two statements", withBlock(sequence, lines[sequence], "CREATE SEQUENCE \"DR\".\"S1\"; GRANT DBA TO DR"),
            sequence + 1, "more than one statement" },
        { "another schema's object", withBlock(sequence, lines[sequence], "CREATE SEQUENCE \"SYSTEM\".\"S1\""),
            sequence + 1, "does not create its sequence" },
        { "a kind no export writes", withBlock(sequence, "DDL ROLE \"S1\" 1", "GRANT DBA TO DR"), sequence + 1,
            "unknown kind ROLE" },
        { "grant of a role in a grant block", withBlock(grant, lines[grant], "GRANT DBA TO DR"), grant + 1,
            "not a grant of object privileges on DR.T" },
        { "grant on another object", withBlock(grant, lines[grant], "GRANT SELECT ON \"SCOTT\".\"EMP\" TO \"DR\""),
            grant + 1, "not a grant of object privileges on DR.T" },
        { "table made from a query",
            withBlock(table, "DDL TABLE \"T\" 1", "CREATE TABLE \"DR\".\"T\" AS SELECT * FROM SCOTT.EMP"), table + 1,
            "creates its table from a query" },
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString schema = QString("TAMPERED%1").arg(++n);
        exec(*admin, "CREATE USER " + schema + " IDENTIFIED BY x");
        WriteText(path(schema + ".dmp"), c.dump);
        for (const bool original : { false, true }) {
            const ToolRun run = original
                ? RunImpWith({ "kladmin@KLDEMO", "FILE=" + path(schema + ".dmp"), "FROMUSER=DR", "TOUSER=" + schema },
                    "kladmin\n")
                : RunImpdpWith({ "kladmin@KLDEMO", "DUMPFILE=" + path(schema + ".dmp"), "NOLOGFILE=Y",
                                   "REMAP_SCHEMA=DR:" + schema },
                    "kladmin\n");
            const std::string context = std::string(c.name) + '\n' + run.output.toStdString();
            EXPECT_EQ(run.exitCode, 1) << context;
            EXPECT_TRUE(run.output.contains(QString("line %1").arg(c.line))) << context;
            EXPECT_TRUE(run.output.contains(c.reason)) << context;
            EXPECT_FALSE(run.output.contains(kSuccess)) << context;
        }
    }
    // The next three counts look for what the planted statements would have left: the DBA role or
    // an object privilege for DR, or a sequence under SYSTEM. The setup gave DR roles only, so the
    // expected value is 0 each time.
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'DR' AND GRANTED_ROLE = 'DBA'"), "0");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE GRANTEE = 'DR'"), "0");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_SEQUENCES WHERE SEQUENCE_OWNER = 'SYSTEM'"), "0");

    // The dump as exported imports whole.
    exec(*admin, "CREATE USER UNTOUCHED IDENTIFIED BY x");
    // The counter-check: the same dump without changes must pass, which ties the refusals above to
    // the altered blocks.
    const ToolRun run = RunImpdpWith(
        { "kladmin@KLDEMO", "DUMPFILE=" + path("dr.dmp"), "NOLOGFILE=Y", "REMAP_SCHEMA=DR:UNTOUCHED" }, "kladmin\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The grant follows its table to the new owner while the grantee stays SCOTT.
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE OWNER = 'UNTOUCHED' AND GRANTEE = 'SCOTT'"), "1");
}
