// The statements, file names and script rewrites of the object menu's batch commands.
#include "connections/commands/copyscript.h"
#include "connections/commands/objectcommandsql.h"
#include "connections/commands/scriptfiles.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace objectcommandsql;

TEST(ObjectCommandSql, DropStatementsByKind)
{
    struct Case
    {
        int kind;
        QString owner;
        QString name;
        TDropClauses clauses;
        QString table;
        QString expected;
    };
    const TDropClauses none;
    const TDropClauses all { true, true, true, true };
    const TDropClauses cascadeOnly { true, false, false, false };
    const Case cases[] = {
        { 45, "SCOTT", "EMP", none, {}, "DROP TABLE SCOTT.EMP" },
        { 45, "SCOTT", "EMP", all, {}, "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS PURGE" },
        { 45, "SCOTT", "my table", none, {}, "DROP TABLE SCOTT.\"my table\"" },
        { 46, "SCOTT", "PK_EMP", all, {}, "DROP INDEX SCOTT.PK_EMP" },
        { 49, "SCOTT", "a/B", none, {}, "DROP JAVA CLASS SCOTT.\"a/B\"" },
        { 54, "SCOTT", "PKG", none, {}, "DROP PACKAGE BODY SCOTT.PKG" },
        { 55, "SCOTT", "T", all, {}, "DROP TYPE SCOTT.T FORCE" },
        { 56, "SCOTT", "T", all, {}, "DROP TYPE BODY SCOTT.T" },
        // a cluster's CASCADE CONSTRAINTS goes only with INCLUDING TABLES
        { 59, "SCOTT", "C", cascadeOnly, {}, "DROP CLUSTER SCOTT.C" },
        { 59, "SCOTT", "C", all, {}, "DROP CLUSTER SCOTT.C INCLUDING TABLES CASCADE CONSTRAINTS" },
        { 60, "PUBLIC", "S", none, {}, "DROP PUBLIC SYNONYM S" },
        { 60, "SCOTT", "S", none, {}, "DROP SYNONYM SCOTT.S" },
        { 61, "SCOTT", "MV", none, {}, "DROP MATERIALIZED VIEW SCOTT.MV" },
        { 62, "SCOTT", "EMP", none, {}, "DROP MATERIALIZED VIEW LOG ON SCOTT.EMP" },
        { 64, "PUBLIC", "L.WORLD", none, {}, "DROP PUBLIC DATABASE LINK \"L.WORLD\"" },
        { 64, "SCOTT", "L", none, {}, "DROP DATABASE LINK L" },
        { 65, "SCOTT", "LIB", none, {}, "DROP LIBRARY SCOTT.LIB" },
        { 66, "SCOTT", "Mixed Case", none, "EMP", "ALTER TABLE SCOTT.EMP DROP CONSTRAINT \"Mixed Case\"" },
        { 72, "SYS", "DIR", none, {}, "DROP DIRECTORY DIR" },
        { 73, "SCOTT", "SALES.P1", none, {}, "ALTER TABLE SCOTT.SALES DROP PARTITION P1" },
        { 74, "SCOTT", "IX.P1", none, {}, "ALTER INDEX SCOTT.IX DROP PARTITION P1" },
        { 129, "SCOTT", "SALES.SP1", none, {}, "ALTER TABLE SCOTT.SALES DROP SUBPARTITION SP1" },
        { 2, "", "SCOTT", none, {}, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropStatement(c.kind, c.owner, c.name, c.clauses, c.table), c.expected) << c.kind;
    EXPECT_TRUE(ObjectAlreadyGone("ORA-04043: object X does not exist"));
    EXPECT_FALSE(ObjectAlreadyGone("ORA-02449: unique/primary keys in table referenced by foreign keys"));
}

TEST(ObjectCommandSql, CompileMonitoringConstraintAndRename)
{
    struct Case
    {
        int kind;
        int DBVer;
        QString expected;
    };
    const Case cases[] = {
        { 47, 120100, "ALTER VIEW SCOTT.X COMPILE" },
        { 49, 120100, "ALTER JAVA CLASS  SCOTT.X COMPILE" },
        { 51, 120100, "ALTER PROCEDURE SCOTT.X COMPILE" },
        { 53, 120100, "ALTER PACKAGE SCOTT.X COMPILE PACKAGE" },
        { 54, 120100, "ALTER PACKAGE SCOTT.X COMPILE BODY" },
        { 55, 120100, "ALTER TYPE SCOTT.X COMPILE SPECIFICATION" },
        { 56, 120100, "ALTER TYPE SCOTT.X COMPILE BODY" },
        { 57, 70300, "ALTER TRIGGER SCOTT.X COMPILE" },
        { 57, 70200, "" },
        { 60, 120100, "ALTER SYNONYM SCOTT.X COMPILE" },
        { 61, 120100, "ALTER MATERIALIZED VIEW SCOTT.X COMPILE" },
        { 45, 120100, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompileStatement(c.kind, "SCOTT", "X", c.DBVer), c.expected) << c.kind;

    EXPECT_EQ(RenameStatement("EMP", "emp 2"), "RENAME EMP TO \"emp 2\"");
    EXPECT_EQ(MonitoringStatement("SCOTT", "PK_EMP", true), "ALTER INDEX SCOTT.PK_EMP MONITORING USAGE");
    EXPECT_EQ(MonitoringStatement("SCOTT", "PK_EMP", false), "ALTER INDEX SCOTT.PK_EMP NOMONITORING USAGE");
    // constraint names are quoted, whatever the listing shows
    EXPECT_EQ(ConstraintStatement("SCOTT", "EMP", "c1; DROP", true, true),
        "ALTER TABLE SCOTT.EMP ENABLE NOVALIDATE CONSTRAINT \"c1; DROP\"");
    EXPECT_EQ(ConstraintStatement("SCOTT", "EMP", "PK_EMP", false, true),
        "ALTER TABLE SCOTT.EMP DISABLE CONSTRAINT PK_EMP CASCADE");
}

TEST(ObjectCommandSql, RebuildByPartitionKind)
{
    EXPECT_EQ(
        RebuildStatements("SCOTT", "IX", 0, {}, {}, false), QStringList({ "ALTER INDEX SCOTT.IX REBUILD ", "/" }));
    EXPECT_EQ(RebuildStatements("SCOTT", "IX", 2, { "P1", "", "P2" }, { "S1" }, true),
        QStringList({ "ALTER INDEX SCOTT.IX REBUILD PARTITION P1 ONLINE", "/",
            "ALTER INDEX SCOTT.IX REBUILD PARTITION P2 ONLINE", "/" }));
    EXPECT_EQ(RebuildStatements("SCOTT", "IX", 5, { "P1" }, { "S1" }, false),
        QStringList({ "ALTER INDEX SCOTT.IX REBUILD SUBPARTITION S1", "/" }));
    const struct
    {
        const char* p;
        const char* s;
        int kind;
    } kinds[] = { { "RANGE", "RANGE", 4 }, { "RANGE", "LIST", 5 }, { "RANGE", "HASH", 6 }, { "RANGE", "NONE", 1 },
        { "LIST", "RANGE", 7 }, { "LIST", "LIST", 8 }, { "LIST", "HASH", 9 }, { " list ", "", 2 },
        { "HASH", "LIST", 3 }, { "SYSTEM", "", 0 } };
    for (const auto& k : kinds)
        EXPECT_EQ(TablePartitionKind(k.p, k.s), k.kind) << k.p << " " << k.s;
}

TEST(ScriptFiles, FileNamesAndFoldersStayUnderTheChosenFolder)
{
    EXPECT_EQ(DefaultScriptFileName("PKG", 53, false), "PKG.SQL");
    EXPECT_EQ(DefaultScriptFileName("PKG", 54, false), "PKGB.SQL");
    EXPECT_EQ(DefaultScriptFileName("PKG", 54, true), "PKG.SQL");
    EXPECT_EQ(DefaultScriptFileName("T", 56, false), "TB.SQL");

    TScriptFileLayout layout { "/out", false, true, true, 2 };
    EXPECT_EQ(layout.ObjectFile("SCOTT", "PACKAGE BODY", "PKG.SQL"), "/out/SCOTT/PACKAGE BODY/PKG.SQL");
    EXPECT_EQ(layout.GrantFile("SCOTT", "TABLE", "EMP.SQL"), "/out/SCOTT/_GRANT.SQL");
    layout.UsersFirst = false;
    EXPECT_EQ(layout.ObjectFile("SCOTT", "TABLE", "EMP.SQL"), "/out/TABLE/SCOTT/EMP.SQL");
    EXPECT_EQ(layout.GrantFile("SCOTT", "TABLE", "EMP.SQL"), "/out/TABLE/_GRANT.SQL");
    layout.GrantMode = 1;
    EXPECT_EQ(layout.GrantFile("SCOTT", "TABLE", "EMP.SQL"), "/out/GRANT/SCOTT/EMP.SQL");
    layout.UsersFirst = true;
    EXPECT_EQ(layout.GrantFile("SCOTT", "TABLE", "EMP.SQL"), "/out/SCOTT/GRANT/EMP.SQL");
    layout.Dir = false;
    layout.GrantMode = 2;
    EXPECT_EQ(layout.ObjectFile("SCOTT", "TABLE", "EMP.SQL"), "/out/EMP.SQL");
    EXPECT_EQ(layout.GrantFile("SCOTT", "TABLE", "EMP.SQL"), "/out/_GRANT.SQL");

    // names from the dictionary or a name table cannot leave the folder
    for (const QString& name : { QString("../../etc/passwd"), QString(".."), QString("a/b\\c") }) {
        const QString path = layout.ObjectFile("SCOTT", "TABLE", name);
        EXPECT_TRUE(path.startsWith("/out/")) << path.toStdString();
        EXPECT_EQ(path.count('/'), 2) << path.toStdString();
    }
    layout.Dir = true;
    EXPECT_EQ(layout.ObjectFile("..", "..", "X.SQL").count('/'), 4);

    // one file: ".sql" only where the name has no extension
    layout.OneScript = true;
    layout.Path = "/out/all";
    EXPECT_EQ(layout.OneFile(), "/out/all.sql");
    EXPECT_EQ(layout.ObjectFile("SCOTT", "TABLE", "EMP.SQL"), "/out/all.sql");
    layout.Path = "/out/all.txt";
    EXPECT_EQ(layout.OneFile(), "/out/all.txt");

    QTemporaryDir dir;
    const QString existing = dir.filePath("x.sql");
    QFile(existing).open(QIODevice::WriteOnly);
    EXPECT_FALSE(ScriptFileCreates(existing, false)) << "an existing file is appended to";
    EXPECT_TRUE(ScriptFileCreates(existing, true));
    EXPECT_TRUE(ScriptFileCreates(dir.filePath("new.sql"), false));
}

TEST(CopyScript, RewritesTheGeneratedDDLForTheCopy)
{
    // a table with its primary key index and its rows
    QStringList table
        = { "CREATE TABLE SALES.EMP2", "(", "  EMPNO NUMBER(4),", "  CONSTRAINT PK_EMP PRIMARY KEY (EMPNO)", ")", "/",
              "CREATE INDEX SCOTT.IX_EMP_ENAME", "ON SCOTT.EMP (ENAME)", "/" };
    RewriteCopyScript(
        table, { 45, "SCOTT", "EMP", "SALES", "EMP2", {}, { "IX_EMP_ENAME", "PK_EMP" }, { "IX2", "PK_EMP2" }, true });
    EXPECT_EQ(table,
        QStringList({ "CREATE TABLE SALES.EMP2", "(", "  EMPNO NUMBER(4),", "  CONSTRAINT PK_EMP2 PRIMARY KEY (EMPNO)",
            ")", "/", "CREATE INDEX SALES.IX2", "ON SALES.EMP2", "/", "INSERT INTO SALES.EMP2 SELECT * FROM SCOTT.EMP",
            "/", "COMMIT", "/" }));

    // a package: the first line and the closing END line
    QStringList package = { "CREATE OR REPLACE PACKAGE SCOTT.PKG IS", "  X NUMBER;", "END PKG;", "/" };
    RewriteCopyScript(package, { 53, "SCOTT", "PKG", "SALES", "PKG2", {}, {}, {}, false });
    EXPECT_EQ(package, QStringList({ "CREATE OR REPLACE PACKAGE SALES.PKG2 IS", "  X NUMBER;", "END PKG2;", "/" }));

    // a refresh group keeps no members
    QStringList group = { "BEGIN", "  DBMS_REFRESH.MAKE(", "    'SCOTT.GRP',", "    'SCOTT.MV1',", "  ...);", "END;" };
    RewriteCopyScript(group, { 63, "SCOTT", "GRP", "SALES", "GRP2", {}, {}, {}, false });
    EXPECT_EQ(group[2], "    'SALES.GRP2',");
    EXPECT_EQ(group[3], "    '',");

    // any other kind gets the new name in its first line
    QStringList sequence = { "CREATE SEQUENCE SCOTT.S", "  START WITH 1", "/" };
    RewriteCopyScript(sequence, { 58, "SCOTT", "S", "SALES", "s 2", {}, {}, {}, false });
    EXPECT_EQ(sequence[0], "CREATE SEQUENCE SALES.\"s 2\"");
}

} // namespace

// Each object runs after what it needs; otherwise kinds others build on come first, each in the order written.
TEST(ScriptCreationOrder, ObjectsFollowWhatTheyNeed)
{
    const QList<TScriptedObject> objects {
        { "S", "V2", "VIEW", "v2" },
        { "S", "PKG", "PACKAGE BODY", "pkgb" },
        { "S", "EMP", "TABLE", "emp" },
        { "S", "IX", "INDEX", "ix" },
        { "S", "V1", "VIEW", "v1" },
        { "S", "DEPT", "TABLE", "dept" },
        { "S", "PKG", "PACKAGE", "pkg" },
        { "S", "SQ", "SEQUENCE", "sq" },
        { "S", "A", "TABLE", "a" },
        { "S", "B", "TABLE", "b" },
    };
    const QList<TScriptDependency> dependencies {
        { "S", "EMP", "TABLE", "S", "DEPT", "TABLE" },
        { "S", "V2", "VIEW", "S", "V1", "VIEW" },
        { "S", "V1", "VIEW", "S", "EMP", "TABLE" },
        { "S", "PKG", "PACKAGE BODY", "S", "PKG", "PACKAGE" },
        { "S", "PKG", "PACKAGE BODY", "S", "V2", "VIEW" },
        { "S", "A", "TABLE", "S", "B", "TABLE" },
        { "S", "B", "TABLE", "S", "A", "TABLE" },
        { "S", "EMP", "TABLE", "OTHER", "T", "TABLE" },
    };
    QStringList files;
    for (const int next : ScriptCreationOrder(objects, dependencies))
        files.append(objects[next].File);
    EXPECT_EQ(files, QStringList({ "sq", "dept", "emp", "ix", "pkg", "v1", "v2", "pkgb", "a", "b" }));
    EXPECT_EQ(MasterScriptLines({ "/out/SCOTT/TABLE/EMP.SQL", "/out/A B.SQL" }, "/out"),
        QStringList({ "@@SCOTT/TABLE/EMP.SQL", "@@\"A B.SQL\"" }));
}
