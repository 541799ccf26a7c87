/*
 * Checks index and constraint DDL by what the dictionary views then report and by which later
 * statements are accepted. Function-based indexes, constraint states, the length of object names
 * and repeated column lists each have a test. The statements of a test build on one another, so an
 * expected count or error often rests on rows and indexes left by earlier lines. In the tables of
 * cases an expected code of 0 means that the statement must succeed.
 */
#include "embeddedfixture.h"

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

} // namespace

TEST_F(EmbeddedTest, FunctionBasedIndexesKeepTheirExpressions)
{
    auto c = logon("SCOTT", "tiger");
    // The expression is stored in a normal form, so ename typed in lower case reads back as
    // UPPER("ENAME"). DESC is not part of the stored expression and shows up in the DESCEND column
    // instead.
    exec(*c, "CREATE INDEX EMP_UPPER_IX ON EMP (UPPER(ename), SAL*12 DESC)");
    exec(*c, "CREATE BITMAP INDEX EMP_COMM_BX ON EMP (NVL(COMM, 0))");
    exec(*c, "CREATE UNIQUE INDEX EMP_LOWER_UX ON EMP (LOWER(ENAME))");
    EXPECT_EQ(rows(*c,
                  "SELECT INDEX_NAME, INDEX_TYPE, UNIQUENESS FROM USER_INDEXES WHERE INDEX_NAME IN "
                  "('EMP_UPPER_IX', 'EMP_COMM_BX', 'EMP_LOWER_UX') ORDER BY 1"),
        (Rows { { "EMP_COMM_BX", "FUNCTION-BASED BITMAP", "NONUNIQUE" },
            { "EMP_LOWER_UX", "FUNCTION-BASED NORMAL", "UNIQUE" },
            { "EMP_UPPER_IX", "FUNCTION-BASED NORMAL", "NONUNIQUE" } }));
    EXPECT_EQ(rows(*c,
                  "SELECT INDEX_NAME, TABLE_NAME, COLUMN_EXPRESSION, COLUMN_POSITION FROM USER_IND_EXPRESSIONS "
                  "ORDER BY INDEX_NAME, COLUMN_POSITION"),
        (Rows { { "EMP_COMM_BX", "EMP", "NVL(\"COMM\", 0)", "1" }, { "EMP_LOWER_UX", "EMP", "LOWER(\"ENAME\")", "1" },
            { "EMP_UPPER_IX", "EMP", "UPPER(\"ENAME\")", "1" }, { "EMP_UPPER_IX", "EMP", "\"SAL\"*12", "2" } }));
    // The expressions take a hidden column's place in the index's column list.
    EXPECT_EQ(rows(*c,
                  "SELECT SUBSTR(COLUMN_NAME, 1, 6), DESCEND FROM USER_IND_COLUMNS WHERE INDEX_NAME = "
                  "'EMP_UPPER_IX' ORDER BY COLUMN_POSITION"),
        (Rows { { "SYS_NC", "ASC" }, { "SYS_NC", "DESC" } }));
    // The view has one row per expression, not per index: two for EMP_UPPER_IX and one for each of
    // the other two. Dropping EMP_UPPER_IX below therefore leaves 2.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM ALL_IND_EXPRESSIONS WHERE TABLE_OWNER = 'SCOTT'"), "4");
    // A unique function-based index keeps the expression's values unique.
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO EMP (EMPNO, ENAME) VALUES (9001, 'smith')"); }), 1);
    exec(*c, "INSERT INTO EMP (EMPNO, ENAME) VALUES (9001, 'smithy')");
    EXPECT_EQ(value(*c, "SELECT EMPNO FROM EMP WHERE UPPER(ENAME) = 'SMITHY'"), "9001");
    // An expression with SYSDATE changes with time and cannot be indexed (1743). JOB has repeated
    // values in EMP, so a unique index over UPPER(JOB) fails on the rows already there (1452).
    const QList<QPair<QString, int>> refused = {
        { "CREATE INDEX EMP_NOW_IX ON EMP (HIREDATE - SYSDATE)", 1743 },
        { "CREATE INDEX EMP_BAD_IX ON EMP (UPPER(NOPE))", 904 },
        { "CREATE UNIQUE INDEX EMP_JOB_UX ON EMP (UPPER(JOB))", 1452 },
    };
    for (const auto& [sql, code] : refused)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    exec(*c, "DROP INDEX EMP_UPPER_IX");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_IND_EXPRESSIONS"), "2");
    // The table's rows are copied when a column is added: the expression indexes come back with them.
    exec(*c, "ALTER TABLE EMP ADD (NOTE VARCHAR2(10))");
    // SMITHY in capitals collides with the smithy inserted before the ALTER, because EMP_LOWER_UX
    // compares LOWER(ENAME).
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO EMP (EMPNO, ENAME) VALUES (9002, 'SMITHY')"); }), 1);
}

TEST_F(EmbeddedTest, ConstraintStatesChangeWhatIsEnforced)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE CS (ID NUMBER CONSTRAINT CS_PK PRIMARY KEY, V NUMBER CONSTRAINT CS_CK CHECK (V > 0))");
    exec(*c, "INSERT INTO CS VALUES (1, 1)");
    const QString state = "SELECT STATUS || ' ' || VALIDATED FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'CS_CK'";
    exec(*c, "ALTER TABLE CS MODIFY CONSTRAINT CS_CK DISABLE NOVALIDATE");
    EXPECT_EQ(value(*c, state), "DISABLED NOT VALIDATED");
    // The disabled check lets -1 in. This row stays behind and decides the results of the two
    // ENABLE forms that follow.
    exec(*c, "INSERT INTO CS VALUES (2, -1)");
    // NOVALIDATE checks new rows without looking at the old ones, so it succeeds although row 2
    // breaks V > 0, while the insert of -2 is refused.
    exec(*c, "ALTER TABLE CS MODIFY CONSTRAINT CS_CK ENABLE NOVALIDATE");
    EXPECT_EQ(value(*c, state), "ENABLED NOT VALIDATED");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO CS VALUES (3, -2)"); }), 2290);
    // VALIDATE does read the existing rows and stops at row 2. The state is read again to show
    // that the failed statement changed nothing.
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE CS MODIFY CONSTRAINT CS_CK ENABLE VALIDATE"); }), 2293);
    EXPECT_EQ(value(*c, state), "ENABLED NOT VALIDATED");

    // Disabling a key drops the index it made, unless KEEP INDEX keeps it (still unique).
    exec(*c, "ALTER TABLE CS DISABLE CONSTRAINT CS_PK KEEP INDEX");
    EXPECT_EQ(value(*c, "SELECT STATUS FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'CS_PK'"), "DISABLED");
    EXPECT_EQ(value(*c, "SELECT UNIQUENESS FROM USER_INDEXES WHERE INDEX_NAME = 'CS_PK'"), "UNIQUE");
    // The key is disabled, but the index it left is still unique and refuses the second ID 1. The
    // same insert goes in once the index is dropped.
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO CS VALUES (1, 5)"); }), 1);
    exec(*c, "DROP INDEX CS_PK");
    exec(*c, "INSERT INTO CS VALUES (1, 5)");
    // ID 1 is now in the table twice, so the key cannot come back until the duplicate is deleted;
    // enabling it then makes the index anew.
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE CS ENABLE CONSTRAINT CS_PK"); }), 2437);
    exec(*c, "DELETE FROM CS WHERE V = 5");
    exec(*c, "ALTER TABLE CS ENABLE CONSTRAINT CS_PK");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = 'CS_PK'"), "1");
    exec(*c, "ALTER TABLE CS DISABLE PRIMARY KEY DROP INDEX");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_INDEXES WHERE TABLE_NAME = 'CS'"), "0");
    exec(*c, "INSERT INTO CS VALUES (1, 7)");
    // With both key and index gone, nothing stops the repeated ID: the two rows are (1, 1) and (1,
    // 7).
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM CS WHERE ID = 1"), "2");
}

TEST_F(EmbeddedTest, AnObjectNameHasAtMost128Bytes)
{
    auto c = logon("SCOTT", "tiger");
    // The limit is in bytes, not characters: this character takes three in UTF-8, so 43 of them
    // are too long and 42, at 126 bytes, fit.
    const QList<QPair<QString, int>> cases = {
        { "CREATE INDEX \"" + QString(43, u'索') + "\" ON EMP (JOB)", 972 }, // 129 bytes in UTF-8
        { "CREATE INDEX \"" + QString(42, u'索') + "\" ON EMP (JOB)", 0 },
        { "CREATE TABLE \"" + QString(129, u'T') + "\" (ID NUMBER)", 972 },
    };
    for (const auto& [sql, code] : cases)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
}

TEST_F(EmbeddedTest, ASecondIndexOnAnIndexedColumnListMustDifferInKind)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE DUP_T (A NUMBER, B NUMBER, R VARCHAR2(10))");
    exec(*c, "CREATE INDEX DUP_AB ON DUP_T (A, B)");
    exec(*c, "CREATE INDEX DUP_UR ON DUP_T (UPPER(R))");
    exec(
        *c, "CREATE INDEX DUP_GR ON DUP_T (R) GLOBAL PARTITION BY RANGE (R) (PARTITION P VALUES LESS THAN (MAXVALUE))");
    // Letter case, a written-out ASC, the tablespace and the partition's name do not make an index
    // different. Column order, DESC, a shorter list, uniqueness, BITMAP, another expression or
    // another partitioning do.
    const QList<QPair<QString, int>> cases = {
        { "CREATE INDEX DUP_1 ON DUP_T (a, b) TABLESPACE USERS", 1408 },
        { "CREATE INDEX DUP_2 ON DUP_T (A ASC, B)", 1408 },
        { "CREATE INDEX DUP_3 ON DUP_T (UPPER(R))", 1408 },
        { "CREATE INDEX DUP_4 ON DUP_T (R) GLOBAL PARTITION BY RANGE (R) (PARTITION Q VALUES LESS THAN (MAXVALUE))",
            1408 },
        { "CREATE INDEX DUP_5 ON DUP_T (B, A)", 0 },
        { "CREATE INDEX DUP_6 ON DUP_T (A, B DESC)", 0 },
        { "CREATE INDEX DUP_7 ON DUP_T (A)", 0 },
        { "CREATE UNIQUE INDEX DUP_8 ON DUP_T (A, B)", 0 },
        { "CREATE BITMAP INDEX DUP_9 ON DUP_T (A, B)", 0 },
        { "CREATE INDEX DUP_10 ON DUP_T (LOWER(R))", 0 },
        { "CREATE INDEX DUP_11 ON DUP_T (R)", 0 },
        { "CREATE INDEX DUP_12 ON DUP_T (R) GLOBAL PARTITION BY HASH (R) PARTITIONS 2", 0 },
    };
    for (const auto& [sql, code] : cases)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    // Three indexes were made before the cases, and the eight cases from DUP_5 to DUP_12 succeed.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_INDEXES WHERE TABLE_NAME = 'DUP_T'"), "11");
}
