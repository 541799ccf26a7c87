#include "embeddedfixture.h"
#include "toolrun.h"

#include <QDir>
#include <QRegularExpression>

class DataPumpTest : public EmbeddedTest
{
protected:
    using Tool = ToolRun (*)(const QStringList&, const QString&);

    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    QStringList objects(platform::db::Connection& c, const QString& owner)
    {
        QStringList names;
        for (const QStringList& row : rows(c,
                 "SELECT OBJECT_TYPE || ' ' || OBJECT_NAME || ' ' || STATUS FROM ALL_OBJECTS WHERE OWNER = :O "
                 "AND OBJECT_TYPE NOT LIKE 'LOB%' ORDER BY 1",
                 { owner }))
            names.append(row[0]);
        return names;
    }
    QList<QStringList> grants(platform::db::Connection& c, const QString& owner)
    {
        return rows(c,
            "SELECT GRANTEE, TABLE_NAME, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = :O ORDER BY 1, 2, 3",
            { owner });
    }
};

TEST_F(DataPumpTest, SchemaExportedAndImportedUnderAnotherName)
{
    {
        auto scott = logon("SCOTT", "tiger");
        exec(*scott, "GRANT SELECT ON DEPT TO SALES WITH GRANT OPTION");
        exec(*scott, "CREATE SEQUENCE SQ_DUMP START WITH 40");
        exec(*scott, "CREATE VIEW V_DUMP AS SELECT ENAME FROM EMP WHERE DEPTNO = 10");
        exec(*scott, "ALTER TRIGGER TRG_EMP_SAL DISABLE");
    }
    ToolRun run = RunExpdpWith(
        { "scott@KLDEMO", "SCHEMAS=SCOTT", "DUMPFILE=" + path("scott.dmp"), "LOGFILE=" + path("exp.log") }, "tiger\n");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("\"SCOTT\".\"EMP\"")) << run.output.toStdString();
    EXPECT_TRUE(ReadText(path("exp.log")).contains("successfully completed"));
    const QString dump = ReadText(path("scott.dmp"));
    EXPECT_TRUE(dump.contains("\nCONNECT SCOTT\n"));
    EXPECT_TRUE(dump.contains("\nTABLE \"EMP\"\n"));
    EXPECT_TRUE(dump.contains("\nCREATE TABLE \"SCOTT\".\"EMP\""));

    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER SCOTT2 IDENTIFIED BY tiger2");
    exec(*admin, "GRANT CONNECT, RESOURCE TO SCOTT2");
    WriteText(path("IMPDP.PRM"),
        "DUMPFILE=\"" + path("scott.dmp") + "\"\r\nLOGFILE=\"" + path("imp.log")
            + "\"\r\nREMAP_SCHEMA=SCOTT:SCOTT2\r\n");
    run = RunImpdpWith({ "kladmin@KLDEMO", "PARFILE=" + path("IMPDP.PRM") }, "kladmin\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();

    QStringList expected = objects(*admin, "SCOTT");
    EXPECT_TRUE(expected.contains("TRIGGER TRG_EMP_SAL VALID")) << expected.join('\n').toStdString();
    EXPECT_TRUE(expected.contains("SYNONYM EMPLOYEES_OF_SCOTT VALID"));
    EXPECT_EQ(objects(*admin, "SCOTT2"), expected);
    EXPECT_EQ(grants(*admin, "SCOTT2"), grants(*admin, "SCOTT"));
    EXPECT_EQ(value(*admin, "SELECT STATUS FROM ALL_TRIGGERS WHERE OWNER = 'SCOTT2' AND TRIGGER_NAME = 'TRG_EMP_SAL'"),
        "DISABLED");
    EXPECT_EQ(value(*admin, "SELECT TABLE_OWNER FROM ALL_SYNONYMS WHERE OWNER = 'SCOTT2'"), "SCOTT2");
    EXPECT_EQ(value(*admin, "SELECT TABLE_OWNER || '.' || TABLE_NAME FROM ALL_TRIGGERS WHERE OWNER = 'SCOTT2'"),
        "SCOTT2.EMP");
    for (const char* comments : { "SELECT TABLE_NAME, TABLE_TYPE, COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :O "
                                  "AND COMMENTS IS NOT NULL ORDER BY 1",
             "SELECT TABLE_NAME, COLUMN_NAME, COMMENTS FROM ALL_COL_COMMENTS WHERE OWNER = :O "
             "AND COMMENTS IS NOT NULL ORDER BY 1, 2" }) {
        const QList<QStringList> original = rows(*admin, comments, { "SCOTT" });
        EXPECT_FALSE(original.isEmpty());
        EXPECT_EQ(rows(*admin, comments, { "SCOTT2" }), original);
    }
    EXPECT_EQ(value(*admin, "SELECT SCOTT2.SQ_DUMP.NEXTVAL FROM DUAL"), "40");
    auto scott2 = logon("SCOTT2", "tiger2");
    auto scott = logon("SCOTT", "tiger");
    EXPECT_EQ(
        value(*scott2, "SELECT ANNUAL_SALARY(7839) FROM DUAL"), value(*scott, "SELECT ANNUAL_SALARY(7839) FROM DUAL"));
    for (const char* table : { "EMP", "DEPT", "BONUS", "SALGRADE" }) {
        const QString columns = value(*admin,
            "SELECT LISTAGG(COLUMN_NAME, ',') WITHIN GROUP (ORDER BY COLUMN_ID) FROM ALL_TAB_COLUMNS "
            "WHERE OWNER = 'SCOTT' AND TABLE_NAME = :T",
            { table });
        const QString both = QString("SELECT %1 FROM SCOTT.%2 ORDER BY 1, 2").arg(columns, table);
        EXPECT_EQ(rows(*admin, both), rows(*admin, QString(both).replace("SCOTT.", "SCOTT2."))) << table;
    }

    // The same import again: the tables exist, and SKIP leaves them with an error each (exit code 5).
    run = RunImpdpWith({ "kladmin@KLDEMO", "PARFILE=" + path("IMPDP.PRM"), "TABLES=DEPT" }, "kladmin\n");
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.output.contains("ORA-39151: Table \"SCOTT2\".\"DEPT\" exists.")) << run.output.toStdString();
    exec(*admin, "DELETE FROM SCOTT2.BONUS");
    exec(*admin, "COMMIT");
    run = RunImpdpWith(
        { "kladmin@KLDEMO", "PARFILE=" + path("IMPDP.PRM"), "TABLES=SALGRADE", "TABLE_EXISTS_ACTION=TRUNCATE" },
        "kladmin\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(
        value(*admin, "SELECT COUNT(*) FROM SCOTT2.SALGRADE"), value(*admin, "SELECT COUNT(*) FROM SCOTT.SALGRADE"));
}

// Code, types, synonyms and grants go with their schema; EXCLUDE (and the original tools' GRANTS=N, INDEXES=N)
// leaves kinds out.
TEST_F(DataPumpTest, CodeSynonymsAndGrantsFollowTheSchemaUnlessExcluded)
{
    ToolRun run
        = RunExpdpWith({ "sales@KLDEMO", "SCHEMAS=SALES", "DUMPFILE=" + path("sales.dmp"), "NOLOGFILE=Y" }, "sales\n");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Processing object type SCHEMA_EXPORT/PACKAGE/PACKAGE_BODY"));
    EXPECT_TRUE(run.output.contains("Processing object type SCHEMA_EXPORT/TABLE/GRANT/OWNER_GRANT/OBJECT_GRANT"));
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER SALES2 IDENTIFIED BY sales2");
    run = RunImpdpWith(
        { "kladmin@KLDEMO", "DUMPFILE=" + path("sales.dmp"), "NOLOGFILE=Y", "REMAP_SCHEMA=SALES:SALES2" }, "kladmin\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(objects(*admin, "SALES2"), objects(*admin, "SALES"));
    EXPECT_EQ(grants(*admin, "SALES2"), grants(*admin, "SALES"));

    run = RunImpdpWith({ "kladmin@KLDEMO", "DUMPFILE=" + path("sales.dmp"), "NOLOGFILE=Y",
                           "SQLFILE=" + path("sales.sql"), "EXCLUDE=GRANT", "EXCLUDE=INDEX" },
        "kladmin\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString sql = ReadText(path("sales.sql"));
    EXPECT_TRUE(sql.contains("\nEND ORDER_PKG;\n/\n")) << sql.toStdString();
    EXPECT_TRUE(sql.contains("CREATE OR REPLACE EDITIONABLE PACKAGE BODY \"SALES\".\"ORDER_PKG\""));
    EXPECT_FALSE(sql.contains("GRANT ") || sql.contains("CREATE INDEX")) << sql.toStdString();

    run = RunExpWith(
        { "sales@KLDEMO", "FILE=" + path("nogrants.dmp"), "OWNER=SALES", "GRANTS=N", "INDEXES=N" }, "sales\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString dump = ReadText(path("nogrants.dmp"));
    EXPECT_TRUE(dump.contains("\nDDL PACKAGE_SPEC \"ORDER_PKG\" "));
    EXPECT_FALSE(dump.contains("OBJECT_GRANT") || dump.contains("DDL INDEX ")) << dump.toStdString();
}

// Grants on some columns come back on those columns, never on the whole table, through both pairs of tools.
TEST_F(DataPumpTest, GrantsOnColumnsStayNarrowThroughExportAndImport)
{
    {
        auto scott = logon("SCOTT", "tiger");
        exec(*scott, "GRANT UPDATE (SAL, COMM) ON EMP TO SALES WITH GRANT OPTION");
        exec(*scott, "GRANT INSERT (EMPNO), SELECT ON EMP TO SALES_READER");
    }
    auto admin = logon("KLADMIN", "kladmin");
    const QString columnGrants = "SELECT GRANTEE, TABLE_NAME, PRIVILEGE, COLUMN_NAME, GRANTABLE FROM DBA_COL_PRIVS "
                                 "WHERE OWNER = :O ORDER BY 1, 2, 3, 4";
    const QList<QStringList> expected = { { "SALES", "EMP", "UPDATE", "COMM", "YES" },
        { "SALES", "EMP", "UPDATE", "SAL", "YES" }, { "SALES_READER", "EMP", "INSERT", "EMPNO", "NO" } };
    ASSERT_EQ(rows(*admin, columnGrants, { "SCOTT" }), expected);
    struct Case
    {
        const char* tools;
        QString owner;
        QString dump;
        QStringList exportArguments;
        Tool exporter;
        QStringList importArguments;
        Tool importer;
    };
    const Case cases[] = {
        { "expdp, impdp", "SCOTT_DP", path("dp.dmp"),
            { "scott@KLDEMO", "SCHEMAS=SCOTT", "DUMPFILE=" + path("dp.dmp"), "NOLOGFILE=Y" }, RunExpdpWith,
            { "kladmin@KLDEMO", "DUMPFILE=" + path("dp.dmp"), "NOLOGFILE=Y", "REMAP_SCHEMA=SCOTT:SCOTT_DP" },
            RunImpdpWith },
        { "exp, imp", "SCOTT_EXP", path("exp.dmp"), { "scott@KLDEMO", "FILE=" + path("exp.dmp"), "OWNER=SCOTT" },
            RunExpWith, { "kladmin@KLDEMO", "FILE=" + path("exp.dmp"), "FROMUSER=SCOTT", "TOUSER=SCOTT_EXP" },
            RunImpWith },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tools);
        exec(*admin, "CREATE USER " + c.owner + " IDENTIFIED BY x");
        exec(*admin, "GRANT CONNECT, RESOURCE TO " + c.owner);
        ToolRun run = c.exporter(c.exportArguments, "tiger\n");
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QString dump = ReadText(c.dump);
        EXPECT_TRUE(
            dump.contains("GRANT UPDATE (\"COMM\", \"SAL\") ON \"SCOTT\".\"EMP\" TO \"SALES\" WITH GRANT OPTION"))
            << dump.toStdString();
        run = c.importer(c.importArguments, "kladmin\n");
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(rows(*admin, columnGrants, { c.owner }), expected);
        EXPECT_EQ(rows(*admin,
                      "SELECT GRANTEE || ' ' || PRIVILEGE FROM DBA_TAB_PRIVS WHERE OWNER = :O AND TABLE_NAME = 'EMP' "
                      "ORDER BY 1",
                      { c.owner }),
            QList<QStringList>({ { "SALES_READER SELECT" } }));
    }
}

TEST_F(DataPumpTest, ExcludedConstraintsStayOutOfTheDumpOrOfTheImportedTables)
{
    auto admin = logon("KLADMIN", "kladmin");
    const auto constraintsOf = [&](const QString& owner) {
        QStringList kinds;
        for (const QStringList& row : rows(*admin,
                 "SELECT TABLE_NAME || ' ' || CONSTRAINT_TYPE || ' ' || NVL(SEARCH_CONDITION, '-') FROM "
                 "DBA_CONSTRAINTS WHERE OWNER = :O AND TABLE_NAME IN ('DEPT', 'EMP') ORDER BY 1",
                 { owner }))
            kinds.append(row[0]);
        return kinds;
    };
    const QStringList all = constraintsOf("SCOTT");
    const auto notNullOnly = [](QStringList kinds) {
        kinds.removeIf([](const QString& k) { return !k.contains(" C ") || !k.endsWith(" IS NOT NULL"); });
        return kinds;
    };
    const auto withoutForeignKeys = [](QStringList kinds) {
        kinds.removeIf([](const QString& k) { return k.contains(" R "); });
        return kinds;
    };
    ASSERT_TRUE(all.filter(" R ").size() == 1 && all.filter(" P ").size() == 2) << all.join('|').toStdString();
    ASSERT_EQ(
        RunExpdpWith({ "scott@KLDEMO", "TABLES=DEPT,EMP", "DUMPFILE=" + path("all.dmp"), "NOLOGFILE=Y" }, "tiger\n")
            .exitCode,
        0);

    struct Case
    {
        QString schema;
        QStringList exportArguments; // empty: the import reads the dump with every constraint
        QStringList importArguments;
        QStringList constraints;
    };
    const Case cases[] = {
        { "SCOTT_C1", { "EXCLUDE=CONSTRAINT" }, {}, notNullOnly(all) },
        { "SCOTT_C2", {}, { "EXCLUDE=CONSTRAINT" }, notNullOnly(all) },
        { "SCOTT_C3", {}, { "EXCLUDE=REF_CONSTRAINT" }, withoutForeignKeys(all) },
        { "SCOTT_C4", {}, {}, all },
    };
    for (const Case& c : cases) {
        exec(*admin, "CREATE USER " + c.schema + " IDENTIFIED BY x");
        QString dump = path("all.dmp");
        if (!c.exportArguments.isEmpty()) {
            dump = path(c.schema + ".dmp");
            const ToolRun run
                = RunExpdpWith(QStringList { "scott@KLDEMO", "TABLES=DEPT,EMP", "DUMPFILE=" + dump, "NOLOGFILE=Y" }
                        + c.exportArguments,
                    "tiger\n");
            ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
            EXPECT_FALSE(ReadText(dump).contains("PRIMARY KEY")) << c.schema.toStdString();
        }
        const ToolRun run = RunImpdpWith(
            QStringList { "kladmin@KLDEMO", "DUMPFILE=" + dump, "NOLOGFILE=Y", "REMAP_SCHEMA=SCOTT:" + c.schema }
                + c.importArguments,
            "kladmin\n");
        EXPECT_EQ(run.exitCode, 0) << c.schema.toStdString() << run.output.toStdString();
        EXPECT_EQ(constraintsOf(c.schema).join('|'), c.constraints.join('|')) << c.schema.toStdString();
        EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM " + c.schema + ".EMP"), "14") << c.schema.toStdString();
    }

    const ToolRun original
        = RunExpWith({ "scott@KLDEMO", "FILE=" + path("exp.dmp"), "TABLES=(DEPT,EMP)", "CONSTRAINTS=N" }, "tiger\n");
    EXPECT_EQ(original.exitCode, 0) << original.output.toStdString();
    const QString dump = ReadText(path("exp.dmp"));
    EXPECT_TRUE(dump.contains("CREATE TABLE") && !dump.contains("PRIMARY KEY") && !dump.contains("FOREIGN KEY"));
}

TEST_F(DataPumpTest, TablespaceModeAndQueryChooseTheRows)
{
    WriteText(path("EXPDP.PRM"), "TABLESPACES=(\r\n\"USERS\"\r\n)\r\nQUERY=SCOTT.EMP:\"WHERE DEPTNO = 10\"\r\n");
    const ToolRun run = RunExpdpWith(
        { "scott@KLDEMO", "PARFILE=" + path("EXPDP.PRM"), "DUMPFILE=" + path("ts.dmp"), "NOLOGFILE=Y" }, "tiger\n");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QRegularExpression("\"SCOTT\"\\.\"EMP\" +3 rows"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QRegularExpression("\"SCOTT\"\\.\"DEPT\" +4 rows")));
    EXPECT_TRUE(ReadText(path("ts.dmp")).contains("\nRTABLES\n"));
}

TEST_F(DataPumpTest, SqlFileHoldsTheDdlAndImportsNothing)
{
    ASSERT_EQ(RunExpdpWith({ "scott@KLDEMO", "TABLES=DEPT", "DUMPFILE=" + path("dept.dmp"), "NOLOGFILE=Y" }, "tiger\n")
                  .exitCode,
        0);
    const ToolRun run = RunImpdpWith({ "scott@KLDEMO", "DUMPFILE=" + path("dept.dmp"), "SQLFILE=" + path("dept.sql"),
                                         "REMAP_SCHEMA=SCOTT:SALES", "NOLOGFILE=Y" },
        "tiger\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString sql = ReadText(path("dept.sql"));
    EXPECT_TRUE(sql.contains("-- CONNECT SALES\n")) << sql.toStdString();
    EXPECT_TRUE(sql.contains("\nCREATE TABLE \"SALES\".\"DEPT\" ")) << sql.toStdString();
    auto sales = logon("SALES", "sales");
    EXPECT_EQ(value(*sales, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'DEPT'"), "0");
}

TEST_F(DataPumpTest, BadInputEndsWithOracleMessagesAndExitCodes)
{
    ToolRun run = RunImpdpWith({ "scott@KLDEMO", "DUMPFILE=" + path("none.dmp"), "NOLOGFILE=Y" }, "tiger\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("ORA-31640: unable to open dump file \"" + path("none.dmp") + "\" for read"));

    run = RunExpdpWith({ "scott@KLDEMO", "DUMPFILE=" + path("x.dmp"), "NOLOGFILE=Y" }, "nottiger\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("ORA-01017: invalid username/password; logon denied"));

    WriteText(path("x.dmp"), "not a dump\n");
    run = RunExpdpWith({ "scott@KLDEMO", "DUMPFILE=" + path("x.dmp"), "NOLOGFILE=Y" }, "tiger\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("ORA-27038: created file already exists"));
    run = RunImpdpWith({ "scott@KLDEMO", "DUMPFILE=" + path("x.dmp"), "NOLOGFILE=Y" }, "tiger\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("ORA-39143"));

    run = RunExpdpWith({ "scott@KLDEMO", "DIRECTORY=NO_SUCH_DIR", "DUMPFILE=y.dmp" }, "tiger\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("ORA-39087: directory name NO_SUCH_DIR is invalid"));
}

TEST_F(DataPumpTest, OriginalExportAndImportOnTheSameFormat)
{
    WriteText(path("EXP.PRM"),
        "FILE=\"" + path("scott.dmp") + "\"\r\nLOG=\"" + path("exp.log")
            + "\"\r\nOWNER=(\r\nSCOTT\r\n)\r\nBUFFER=65536\r\nCOMPRESS=Y\r\nCONSISTENT=N\r\nROWS=Y\r\n");
    ToolRun run = RunExpWith({ "scott@KLDEMO", "PARFILE=" + path("EXP.PRM") }, "tiger\n");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(". about to export SCOTT's tables via Conventional Path ...\n"));
    EXPECT_TRUE(run.output.contains(". . exporting table                            EMP         14 rows exported\n"))
        << run.output.toStdString();
    EXPECT_TRUE(ReadText(path("exp.log")).contains("Export terminated successfully without warnings."));
    const QString dump = ReadText(path("scott.dmp"));
    EXPECT_TRUE(dump.left(128).contains("\nDSCOTT\n"));
    EXPECT_TRUE(dump.contains("\nCONNECT SCOTT\n") && dump.contains("\nTABLE \"DEPT\"\n"));

    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER SCOTT3 IDENTIFIED BY tiger3");
    run = RunImpWith(
        { "kladmin@KLDEMO", "FILE=" + path("scott.dmp"), "FROMUSER=SCOTT", "TOUSER=SCOTT3", "TABLES=(DEPT,EMP)" },
        "kladmin\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(". importing SCOTT's objects into SCOTT3\n"));
    EXPECT_TRUE(run.output.contains(". . importing table                          \"EMP\"         14 rows imported"))
        << run.output.toStdString();
    EXPECT_EQ(rows(*admin, "SELECT * FROM SCOTT3.EMP ORDER BY EMPNO"),
        rows(*admin, "SELECT * FROM SCOTT.EMP ORDER BY EMPNO"));

    run = RunImpWith(
        { "kladmin@KLDEMO", "FILE=" + path("scott.dmp"), "FROMUSER=SCOTT", "TOUSER=SCOTT3", "TABLES=DEPT" },
        "kladmin\n");
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.output.contains("IMP-00015: following statement failed because the object already exists:"));
    EXPECT_TRUE(run.output.contains("Import terminated successfully with warnings."));

    run = RunImpWith({ "kladmin@KLDEMO", "FILE=" + path("none.dmp") }, "kladmin\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("IMP-00002: failed to open " + path("none.dmp")
        + " for read\n"
          "Linux-x86_64 Error: 2: No such file or directory\n"
          "IMP-00000: Import terminated unsuccessfully"))
        << run.output.toStdString();
}

// TABLES items keep the letters of a quoted name, whichever way the quotes are written, on the command line and in
// a parameter file; unquoted names are upper-cased.
TEST_F(DataPumpTest, QuotedTableNamesKeepTheirCase)
{
    {
        auto scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE \"MixedCase\" (ID NUMBER)");
        exec(*scott, "INSERT INTO \"MixedCase\" VALUES (1)");
        exec(*scott, "INSERT INTO \"MixedCase\" VALUES (2)");
        scott->commit();
    }
    const struct
    {
        Tool tool;
        QString fileKey;
        QString tables; // as the tool receives it
        bool inParameterFile;
        QString table; // the table the dump holds
    } cases[] = {
        { &RunExpdpWith, "DUMPFILE", "\"MixedCase\"", false, "MixedCase" },
        { &RunExpdpWith, "DUMPFILE", "'\"MixedCase\"'", false, "MixedCase" },
        { &RunExpdpWith, "DUMPFILE", "\\\"SCOTT\\\".\\\"MixedCase\\\"", true, "MixedCase" },
        { &RunExpdpWith, "DUMPFILE", "emp", false, "EMP" },
        { &RunExpWith, "FILE", "\\\"MixedCase\\\"", false, "MixedCase" },
        { &RunExpWith, "FILE", "('\"MixedCase\"')", true, "MixedCase" },
        { &RunExpWith, "FILE", "scott.\"MixedCase\"", true, "MixedCase" },
        { &RunExpWith, "FILE", "(Emp)", true, "EMP" },
    };
    int n = 0;
    for (const auto& k : cases) {
        const QString dump = path(QStringLiteral("names%1.dmp").arg(++n));
        QStringList arguments { "scott@KLDEMO", k.fileKey + '=' + dump };
        if (k.inParameterFile) {
            WriteText(path("names.par"), "TABLES=" + k.tables + "\n");
            arguments << "PARFILE=" + path("names.par");
        } else {
            arguments << "TABLES=" + k.tables;
        }
        const ToolRun run = k.tool(arguments, "tiger\n");
        EXPECT_EQ(run.exitCode, 0) << k.tables.toStdString() << run.output.toStdString();
        const QString text = ReadText(dump);
        EXPECT_TRUE(text.contains("\nTABLE \"" + k.table + "\"\n")) << k.tables.toStdString();
        EXPECT_EQ(text.count("\nTABLE "), 1) << k.tables.toStdString();
        EXPECT_TRUE(text.contains("\nCONNECT SCOTT\n")) << k.tables.toStdString();
    }
}

// An import takes the quoted names it is given; a listed table the dump lacks is named, and the run ends with the
// warning exit code.
TEST_F(DataPumpTest, ImportTakesQuotedNamesAndNamesTablesTheDumpLacks)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE \"MixedCase\" (ID NUMBER)");
    exec(*scott, "INSERT INTO \"MixedCase\" VALUES (7)");
    exec(*scott, "CREATE TABLE 顧客 (ID NUMBER)");
    exec(*scott, "INSERT INTO 顧客 VALUES (8)");
    scott->commit();
    ASSERT_EQ(RunExpdpWith({ "scott@KLDEMO", "SCHEMAS=SCOTT", "DUMPFILE=" + path("pump.dmp") }, "tiger\n").exitCode, 0);
    ASSERT_EQ(RunExpWith({ "scott@KLDEMO", "OWNER=SCOTT", "FILE=" + path("exp.dmp") }, "tiger\n").exitCode, 0);
    const struct
    {
        Tool tool;
        QString file;
        QString missingLine;
    } cases[] = {
        { &RunImpdpWith, "DUMPFILE=" + path("pump.dmp"),
            "ORA-39166: Object SCOTT.NoSuch was not found or could not be exported or imported." },
        { &RunImpWith, "FILE=" + path("exp.dmp"), "IMP-00033: Warning: Table \"NoSuch\" not found in export file" },
    };
    for (const auto& k : cases) {
        exec(*scott, "DROP TABLE \"MixedCase\" PURGE");
        exec(*scott, "DROP TABLE 顧客 PURGE");
        // as the import windows write the list
        WriteText(path("imp.par"), "TABLES=(\n\\\"MixedCase\\\",\n\"顧客\"\n)\n");
        ToolRun run = k.tool({ "scott@KLDEMO", k.file, "PARFILE=" + path("imp.par") }, "tiger\n");
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(value(*scott, "SELECT ID FROM \"MixedCase\""), "7");
        EXPECT_EQ(value(*scott, "SELECT ID FROM 顧客"), "8");

        exec(*scott, "DROP TABLE \"MixedCase\" PURGE");
        run = k.tool({ "scott@KLDEMO", k.file, "TABLES=(\"MixedCase\",\"NoSuch\")" }, "tiger\n");
        EXPECT_NE(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(k.missingLine)) << run.output.toStdString();
        EXPECT_EQ(value(*scott, "SELECT ID FROM \"MixedCase\""), "7");
    }
}

// A view imported with compilation errors (its table left out) still gets its comment; each kind's "Processing
// object type" line comes once; imp rejects the row the table refuses and imports the others.
TEST_F(DataPumpTest, ImportsTellWhatTheyLeftOut)
{
    auto admin = logon("KLADMIN", "kladmin");
    {
        auto scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE VT (X NUMBER(1))");
        exec(*scott, "INSERT INTO VT VALUES (1)");
        exec(*scott, "INSERT INTO VT VALUES (5)");
        exec(*scott, "CREATE VIEW VV AS SELECT X FROM VT");
        exec(*scott, "COMMENT ON TABLE VV IS 'kept'");
        scott->commit();
    }
    ToolRun run
        = RunExpdpWith({ "scott@KLDEMO", "SCHEMAS=SCOTT", "DUMPFILE=" + path("vv.dmp"), "NOLOGFILE=Y" }, "tiger\n");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    exec(*admin, "CREATE USER VIEWS2 IDENTIFIED BY v");
    run = RunImpdpWith(
        { "kladmin@KLDEMO", "DUMPFILE=" + path("vv.dmp"), "NOLOGFILE=Y", "REMAP_SCHEMA=SCOTT:VIEWS2", "EXCLUDE=TABLE" },
        "kladmin\n");
    EXPECT_TRUE(run.output.contains("ORA-24344")) << run.output.toStdString();
    EXPECT_EQ(
        value(*admin, "SELECT COMMENTS FROM DBA_TAB_COMMENTS WHERE OWNER = 'VIEWS2' AND TABLE_NAME = 'VV'"), "kept");
    QStringList processing = run.output.split('\n').filter(QRegularExpression("^Processing object type"));
    EXPECT_FALSE(processing.isEmpty());
    EXPECT_EQ(QStringList(processing).removeDuplicates(), 0) << processing.join('\n').toStdString();

    ASSERT_EQ(RunExpWith({ "scott@KLDEMO", "TABLES=VT", "FILE=" + path("vt.dmp") }, "tiger\n").exitCode, 0);
    exec(*admin, "CREATE USER NARROW2 IDENTIFIED BY n");
    exec(*admin, "CREATE TABLE NARROW2.VT (X NUMBER(1) CHECK (X < 5))");
    run = RunImpWith(
        { "kladmin@KLDEMO", "FILE=" + path("vt.dmp"), "FROMUSER=SCOTT", "TOUSER=NARROW2", "IGNORE=Y" }, "kladmin\n");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains("IMP-00019: row rejected due to ORACLE error 2290")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QRegularExpression("importing table +\"VT\" +1 rows imported")))
        << run.output.toStdString();
    EXPECT_EQ(value(*admin, "SELECT X FROM NARROW2.VT"), "1");
}
