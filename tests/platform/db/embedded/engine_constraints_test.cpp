#include "embeddedfixture.h"

#include <sqlite3.h>

using namespace platform::db;

// A table with rows that break each of the constraints the tests add: a duplicate ID, a NULL and a negative
// AMOUNT, a duplicate CODE and a department that does not exist.
class ConstraintTest : public EmbeddedTest
{
protected:
    static void createLoans(Connection& c)
    {
        exec(c, "CREATE TABLE LOANS (ID NUMBER, DEPTNO NUMBER(2), AMOUNT NUMBER, CODE VARCHAR2(5))");
        for (const char* row : { "1, 10, 100, 'A'", "1, 20, -5, 'A'", "2, 99, NULL, 'B'" })
            exec(c, QStringLiteral("INSERT INTO LOANS VALUES (%1)").arg(QString::fromLatin1(row)));
    }
};

TEST_F(ConstraintTest, ConstraintsAddedByAlterTableAreValidatedAgainstExistingRows)
{
    auto c = logon("SCOTT", "tiger");
    createLoans(*c);
    const QList<QPair<QString, QString>> cases = {
        { "ALTER TABLE LOANS ADD CONSTRAINT LOANS_CK CHECK (AMOUNT > 0)",
            "ORA-02293: cannot validate (SCOTT.LOANS_CK) - check constraint violated" },
        { "ALTER TABLE LOANS ADD CONSTRAINT LOANS_UK UNIQUE (CODE)",
            "ORA-02299: cannot validate (SCOTT.LOANS_UK) - duplicate keys found" },
        { "ALTER TABLE LOANS ADD CONSTRAINT LOANS_PK PRIMARY KEY (ID)",
            "ORA-02437: cannot validate (SCOTT.LOANS_PK) - primary key violated" },
        { "ALTER TABLE LOANS ADD CONSTRAINT LOANS_FK FOREIGN KEY (DEPTNO) REFERENCES DEPT",
            "ORA-02298: cannot validate (SCOTT.LOANS_FK) - parent keys not found" },
        { "ALTER TABLE LOANS ADD (CONSTRAINT LOANS_NN CHECK (CODE IS NOT NULL), CONSTRAINT LOANS_CK CHECK (AMOUNT > "
          "0))",
            "ORA-02293: cannot validate (SCOTT.LOANS_CK) - check constraint violated" },
    };
    for (const auto& [sql, error] : cases)
        EXPECT_EQ(errorText([&, &sql = sql] { exec(*c, sql); }), error) << sql.toStdString();
    // A failed statement leaves no part of it behind.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'LOANS'"), "0");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_INDEXES WHERE TABLE_NAME = 'LOANS'"), "0");
}

TEST_F(EmbeddedTest, ConstraintsAddedByAlterTableAreEnforcedOnLaterChanges)
{
    auto c = logon("SCOTT", "tiger");
    // The table is made again with its rows copied, or in place while it is still empty.
    for (const bool rowFirst : { true, false }) {
        exec(*c, "CREATE TABLE LOANS (ID NUMBER, DEPTNO NUMBER(2), AMOUNT NUMBER, CODE VARCHAR2(5))");
        if (rowFirst)
            exec(*c, "INSERT INTO LOANS VALUES (1, 10, 100, 'A')");
        exec(*c,
            "ALTER TABLE LOANS ADD (CONSTRAINT LOANS_PK PRIMARY KEY (ID), CONSTRAINT LOANS_CK CHECK (AMOUNT > 0), "
            "CONSTRAINT LOANS_FK FOREIGN KEY (DEPTNO) REFERENCES DEPT, CONSTRAINT LOANS_UK UNIQUE (CODE))");
        if (!rowFirst)
            exec(*c, "INSERT INTO LOANS VALUES (1, 10, 100, 'A')");
        const QList<QPair<QString, QString>> cases = {
            { "INSERT INTO LOANS VALUES (1, 10, 5, 'B')", "ORA-00001: unique constraint (SCOTT.LOANS_PK) violated" },
            { "INSERT INTO LOANS VALUES (2, 10, 5, 'A')", "ORA-00001: unique constraint (SCOTT.LOANS_UK) violated" },
            { "INSERT INTO LOANS VALUES (2, 10, -5, 'B')", "ORA-02290: check constraint (SCOTT.LOANS_CK) violated" },
            { "UPDATE LOANS SET AMOUNT = 0", "ORA-02290: check constraint (SCOTT.LOANS_CK) violated" },
            { "INSERT INTO LOANS VALUES (2, 99, 5, 'B')",
                "ORA-02291: integrity constraint (SCOTT.LOANS_FK) violated - parent key not found" },
            { "DELETE FROM DEPT WHERE DEPTNO = 10",
                "ORA-02292: integrity constraint (SCOTT.FK_DEPTNO) violated - child record found" },
            { "INSERT INTO LOANS VALUES (NULL, 10, 5, 'C')",
                "ORA-01400: cannot insert NULL into (\"SCOTT\".\"LOANS\".\"ID\")" },
        };
        for (const auto& [sql, error] : cases)
            EXPECT_EQ(errorText([&, &sql = sql] { exec(*c, sql); }), error)
                << sql.toStdString() << " rowFirst " << rowFirst;
        EXPECT_EQ(rows(*c,
                      "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, STATUS, VALIDATED FROM USER_CONSTRAINTS WHERE "
                      "TABLE_NAME = 'LOANS' ORDER BY CONSTRAINT_NAME"),
            (QList<QStringList> { { "LOANS_CK", "C", "ENABLED", "VALIDATED" },
                { "LOANS_FK", "R", "ENABLED", "VALIDATED" }, { "LOANS_PK", "P", "ENABLED", "VALIDATED" },
                { "LOANS_UK", "U", "ENABLED", "VALIDATED" } }));
        exec(*c, "DROP TABLE LOANS");
    }
}

TEST_F(ConstraintTest, ConstraintStatesDecideWhatIsCheckedAndTheDictionarySaysSo)
{
    auto c = logon("SCOTT", "tiger");
    createLoans(*c);
    exec(*c, "ALTER TABLE LOANS ADD CONSTRAINT LOANS_CK CHECK (AMOUNT > 0) DISABLE");
    exec(*c, "INSERT INTO LOANS VALUES (3, 10, -1, 'C')");
    auto state = [&] {
        return rows(*c, "SELECT STATUS, VALIDATED, RELY FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'LOANS_CK'")
            .value(0);
    };
    EXPECT_EQ(state(), (QStringList { "DISABLED", "NOT VALIDATED", "<null>" }));
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE LOANS ENABLE CONSTRAINT LOANS_CK"); }), 2293);
    EXPECT_EQ(state(), (QStringList { "DISABLED", "NOT VALIDATED", "<null>" }));
    // ENABLE NOVALIDATE leaves the old rows alone and checks new ones.
    exec(*c, "ALTER TABLE LOANS ENABLE NOVALIDATE CONSTRAINT LOANS_CK");
    EXPECT_EQ(state(), (QStringList { "ENABLED", "NOT VALIDATED", "<null>" }));
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO LOANS VALUES (4, 10, -1, 'D')"); }), 2290);
    exec(*c, "ALTER TABLE LOANS MODIFY CONSTRAINT LOANS_CK RELY");
    EXPECT_EQ(state(), (QStringList { "ENABLED", "NOT VALIDATED", "RELY" }));
    exec(*c, "DELETE FROM LOANS WHERE AMOUNT <= 0 OR AMOUNT IS NULL");
    exec(*c, "ALTER TABLE LOANS MODIFY CONSTRAINT LOANS_CK VALIDATE NORELY");
    EXPECT_EQ(state(), (QStringList { "ENABLED", "VALIDATED", "<null>" }));
    exec(*c, "ALTER TABLE LOANS DISABLE CONSTRAINT LOANS_CK");
    exec(*c, "INSERT INTO LOANS VALUES (5, 10, -1, 'E')");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM LOANS"), "2");
    // A key with rows that depend on it is disabled only with CASCADE, which disables the foreign keys too.
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER TABLE DEPT DISABLE PRIMARY KEY"); }), 2297);
    exec(*c, "ALTER TABLE DEPT DISABLE PRIMARY KEY CASCADE");
    EXPECT_EQ(rows(*c,
                  "SELECT CONSTRAINT_NAME, STATUS FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME IN ('PK_DEPT', "
                  "'FK_DEPTNO') ORDER BY 1"),
        (QList<QStringList> { { "FK_DEPTNO", "DISABLED" }, { "PK_DEPT", "DISABLED" } }));
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = 'PK_DEPT'"), "0");
    exec(*c, "INSERT INTO DEPT VALUES (10, 'AGAIN', NULL)");
    EXPECT_EQ(errorText([&] { exec(*c, "ALTER TABLE DEPT ENABLE PRIMARY KEY"); }),
        "ORA-02437: cannot validate (SCOTT.PK_DEPT) - primary key violated");
}

TEST_F(EmbeddedTest, DeferredConstraintsAreCheckedAtCommit)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE ORDERS (ID NUMBER PRIMARY KEY, DEPTNO NUMBER CONSTRAINT ORDERS_FK REFERENCES DEPT "
        "DEFERRABLE INITIALLY DEFERRED, QTY NUMBER CONSTRAINT ORDERS_QTY CHECK (QTY > 0) DEFERRABLE INITIALLY "
        "DEFERRED)");
    EXPECT_EQ(rows(*c, "SELECT DEFERRABLE, DEFERRED FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'ORDERS_FK'"),
        (QList<QStringList> { { "DEFERRABLE", "DEFERRED" } }));
    // The parent may come later in the same transaction.
    exec(*c, "INSERT INTO ORDERS VALUES (1, 50, 1)");
    exec(*c, "INSERT INTO DEPT VALUES (50, 'NEW', NULL)");
    c->commit();
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM ORDERS"), "1");
    const QList<QPair<QString, QString>> cases = {
        { "INSERT INTO ORDERS VALUES (2, 60, 1)",
            "ORA-02091: transaction rolled back\nORA-02291: integrity constraint (SCOTT.ORDERS_FK) violated - parent "
            "key not found" },
        { "INSERT INTO ORDERS VALUES (2, 50, -1)",
            "ORA-02091: transaction rolled back\nORA-02290: check constraint (SCOTT.ORDERS_QTY) violated" },
    };
    for (const auto& [sql, error] : cases) {
        exec(*c, "INSERT INTO DEPT VALUES (70, 'ROLLED BACK', NULL)");
        exec(*c, sql);
        EXPECT_EQ(errorText([&] { c->commit(); }), error) << sql.toStdString();
        EXPECT_EQ(
            value(*c, "SELECT COUNT(*) FROM ORDERS") + value(*c, "SELECT COUNT(*) FROM DEPT WHERE DEPTNO = 70"), "10");
    }
    // SET CONSTRAINTS names deferrable constraints (a key checked immediately stays so).
    const struct
    {
        const char* sql;
        int code;
    } setCases[] = {
        { "SET CONSTRAINT ORDERS_FK, SCOTT.ORDERS_QTY DEFERRED", 0 },
        { "SET CONSTRAINTS ALL DEFERRED", 0 },
        { "SET CONSTRAINTS SYS_C0 IMMEDIATE", 2448 },
        { "SET CONSTRAINTS ORDERS_FK IMMEDIATE", 0 },
        { "SET CONSTRAINTS ALL IMMEDIATE", 0 },
        { "SET CONSTRAINTS ALL LATER", 905 },
    };
    for (const auto& tc : setCases)
        EXPECT_EQ(oraCode([&] { exec(*c, tc.sql); }), tc.code) << tc.sql;
    const QString notDeferrable = value(
        *c, "SELECT CONSTRAINT_NAME FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'ORDERS' AND CONSTRAINT_TYPE = 'P'");
    EXPECT_EQ(oraCode([&] { exec(*c, "SET CONSTRAINT " + notDeferrable + " IMMEDIATE"); }), 0);
    EXPECT_EQ(oraCode([&] { exec(*c, "SET CONSTRAINT " + notDeferrable + " DEFERRED"); }), 2447);
}

TEST_F(EmbeddedTest, SetConstraintsImmediateChecksDeferredConstraintsFromThenOn)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE LINES (ID NUMBER CONSTRAINT LINES_UK UNIQUE DEFERRABLE INITIALLY DEFERRED, DEPTNO NUMBER "
        "CONSTRAINT LINES_FK REFERENCES DEPT DEFERRABLE INITIALLY DEFERRED, QTY NUMBER CONSTRAINT LINES_QTY CHECK "
        "(QTY > 0) DEFERRABLE INITIALLY DEFERRED)");
    const auto count = [&] { return value(*c, "SELECT COUNT(*) FROM LINES"); };
    exec(*c, "INSERT INTO LINES VALUES (1, 50, 1)");
    // The switch fails while the rows break a constraint, which stays deferred.
    EXPECT_EQ(errorText([&] { exec(*c, "SET CONSTRAINTS ALL IMMEDIATE"); }),
        "ORA-02291: integrity constraint (SCOTT.LINES_FK) violated - parent key not found");
    exec(*c, "INSERT INTO LINES VALUES (2, 60, 1)");
    exec(*c, "INSERT INTO DEPT VALUES (50, 'NEW', NULL)");
    exec(*c, "DELETE FROM LINES WHERE ID = 2");
    exec(*c, "SET CONSTRAINTS ALL IMMEDIATE");
    // From now on each statement is checked, and a statement that breaks a constraint is undone alone.
    const QList<QPair<QString, QString>> refused = {
        { "INSERT INTO LINES VALUES (2, 60, 1)",
            "ORA-02291: integrity constraint (SCOTT.LINES_FK) violated - parent key not found" },
        { "INSERT INTO LINES VALUES (1, 50, 1)", "ORA-00001: unique constraint (SCOTT.LINES_UK) violated" },
        { "UPDATE LINES SET QTY = -QTY", "ORA-02290: check constraint (SCOTT.LINES_QTY) violated" },
    };
    for (const auto& statement : refused)
        EXPECT_EQ(errorText([&] { exec(*c, statement.first); }), statement.second) << statement.first.toStdString();
    EXPECT_EQ(count(), "1");
    // DEFERRED lets one wait for COMMIT again.
    exec(*c, "SET CONSTRAINT LINES_FK DEFERRED");
    exec(*c, "INSERT INTO LINES VALUES (3, 70, 1)");
    EXPECT_EQ(errorText([&] { c->commit(); }),
        "ORA-02091: transaction rolled back\nORA-02291: integrity constraint (SCOTT.LINES_FK) violated - parent "
        "key not found");
    EXPECT_EQ(count(), "0");
    // The next transaction checks them as their definitions say.
    exec(*c, "INSERT INTO LINES VALUES (4, 80, -1)");
    EXPECT_EQ(count(), "1");
    c->rollback();
    exec(*c, "SET CONSTRAINT SCOTT.LINES_QTY IMMEDIATE");
    EXPECT_EQ(errorText([&] { exec(*c, "INSERT INTO LINES VALUES (4, NULL, -1)"); }),
        "ORA-02290: check constraint (SCOTT.LINES_QTY) violated");
    exec(*c, "INSERT INTO LINES VALUES (4, 80, 1)");
    EXPECT_EQ(count(), "1");
}

TEST_F(EmbeddedTest, DeferrableKeysCheckedImmediatelyRefuseDuplicatesAtOnce)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE KEYS_NOW (ID NUMBER CONSTRAINT KEYS_NOW_PK PRIMARY KEY DEFERRABLE INITIALLY IMMEDIATE, CODE "
        "VARCHAR2(5) CONSTRAINT KEYS_NOW_UK UNIQUE DEFERRABLE, LATER NUMBER CONSTRAINT KEYS_LATER_UK UNIQUE "
        "DEFERRABLE INITIALLY DEFERRED)");
    // The index of a deferrable key is not unique, as the server makes it.
    EXPECT_EQ(rows(*c, "SELECT INDEX_NAME, UNIQUENESS FROM USER_INDEXES WHERE TABLE_NAME = 'KEYS_NOW' ORDER BY 1"),
        (QList<QStringList> {
            { "KEYS_LATER_UK", "NONUNIQUE" }, { "KEYS_NOW_PK", "NONUNIQUE" }, { "KEYS_NOW_UK", "NONUNIQUE" } }));
    exec(*c, "INSERT INTO KEYS_NOW VALUES (1, 'A', 1)");
    const QList<QPair<QString, QString>> cases = {
        { "INSERT INTO KEYS_NOW VALUES (1, 'B', 2)", "ORA-00001: unique constraint (SCOTT.KEYS_NOW_PK) violated" },
        { "INSERT INTO KEYS_NOW VALUES (2, 'A', 2)", "ORA-00001: unique constraint (SCOTT.KEYS_NOW_UK) violated" },
    };
    for (const auto& [sql, error] : cases)
        EXPECT_EQ(errorText([&, &sql = sql] { exec(*c, sql); }), error) << sql.toStdString();
    // The initially deferred key takes a duplicate until the commit.
    exec(*c, "INSERT INTO KEYS_NOW VALUES (2, 'B', 1)");
    EXPECT_EQ(errorText([&] { c->commit(); }),
        "ORA-02091: transaction rolled back\nORA-00001: unique constraint (SCOTT.KEYS_LATER_UK) violated");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM KEYS_NOW"), "0");
}

TEST_F(EmbeddedTest, KeysAdoptAnExistingIndexOnTheirColumns)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE T1 (ID NUMBER, NAME VARCHAR2(10))");
    exec(*c, "CREATE INDEX T1_IX ON T1 (ID, NAME)");
    exec(*c, "ALTER TABLE T1 ADD CONSTRAINT T1_PK PRIMARY KEY (ID)");
    exec(*c, "CREATE TABLE T2 (ID NUMBER)");
    exec(*c, "CREATE UNIQUE INDEX T2_PK ON T2 (ID)");
    exec(*c, "ALTER TABLE T2 ADD CONSTRAINT T2_PK PRIMARY KEY (ID)");
    exec(*c, "CREATE TABLE T3 (ID NUMBER, CONSTRAINT T3_UK UNIQUE (ID) USING INDEX (CREATE INDEX T3_IX ON T3 (ID)))");
    EXPECT_EQ(rows(*c,
                  "SELECT CONSTRAINT_NAME, INDEX_NAME FROM USER_CONSTRAINTS WHERE TABLE_NAME IN ('T1', 'T2', 'T3') "
                  "ORDER BY 1"),
        (QList<QStringList> { { "T1_PK", "T1_IX" }, { "T2_PK", "T2_PK" }, { "T3_UK", "T3_IX" } }));
    // The key stays unique over an index that is not.
    exec(*c, "INSERT INTO T1 VALUES (1, 'A')");
    EXPECT_EQ(errorText([&] { exec(*c, "INSERT INTO T1 VALUES (1, 'B')"); }),
        "ORA-00001: unique constraint (SCOTT.T1_PK) violated");
    exec(*c, "INSERT INTO T3 VALUES (1)");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO T3 VALUES (1)"); }), 1);
    EXPECT_EQ(oraCode([&] { exec(*c, "DROP INDEX T1_IX"); }), 2429);
    // The adopted index outlives the constraint.
    exec(*c, "ALTER TABLE T1 DROP CONSTRAINT T1_PK");
    exec(*c, "INSERT INTO T1 VALUES (1, 'B')");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = 'T1_IX'"), "1");
}

TEST_F(EmbeddedTest, GeneratedConstraintNamesAreNeverGivenTwice)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE KEYED (ID NUMBER PRIMARY KEY, NAME VARCHAR2(10))");
    const QString key = value(*c, "SELECT CONSTRAINT_NAME FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'KEYED'");
    ASSERT_TRUE(key.startsWith("SYS_C"));
    // Re-created under its former key name, with a NOT NULL the database names beside it.
    exec(*c, "DROP TABLE KEYED");
    exec(*c,
        QStringLiteral("CREATE TABLE KEYED (ID NUMBER NOT NULL, NAME VARCHAR2(10), CONSTRAINT %1 PRIMARY KEY (ID))")
            .arg(key));
    const QList<QStringList> names = rows(
        *c, "SELECT CONSTRAINT_TYPE, CONSTRAINT_NAME FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'KEYED' ORDER BY 1");
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[1], QStringList({ "P", key }));
    EXPECT_NE(names[0][1], key);
    // A name a user chose in the generated form is passed over.
    const int next = names[0][1].mid(5).toInt() + 1;
    const QString taken = QStringLiteral("SYS_C%1").arg(next, 7, 10, QLatin1Char('0'));
    exec(*c, QStringLiteral("ALTER TABLE KEYED ADD CONSTRAINT %1 CHECK (ID > 0)").arg(taken));
    exec(*c, "ALTER TABLE KEYED ADD CHECK (NAME IS NOT NULL)");
    EXPECT_EQ(
        value(*c, "SELECT COUNT(DISTINCT CONSTRAINT_NAME) FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'KEYED'"), "4");
}

TEST_F(EmbeddedTest, ColumnsHoldWhatTheirTypesAllow)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c,
        "CREATE TABLE V (N52 NUMBER(5,2), N3 NUMBER(3), NEG NUMBER(5,-2), I INTEGER, F FLOAT(5), S VARCHAR2(5), "
        "SC VARCHAR2(3 CHAR), NS NVARCHAR2(2), CH CHAR(4), R RAW(2))");
    const QList<QPair<QString, QString>> stored = {
        { "N52 = 123.456", "TO_CHAR(N52)=123.46" },
        { "N52 = -999.994", "TO_CHAR(N52)=-999.99" },
        { "N3 = 12.5", "TO_CHAR(N3)=13" },
        { "NEG = 12345", "TO_CHAR(NEG)=12300" },
        { "I = 2.5", "TO_CHAR(I)=3" },
        { "F = 123.45", "TO_CHAR(F)=120" },
        { "F = 7.89", "TO_CHAR(F)=7.9" },
        { "SC = '日本語'", "SC=日本語" },
        { "CH = 'ab'", "CH || '|'=ab  |" },
        { "R = '0a0B'", "RAWTOHEX(R)=0A0B" },
    };
    exec(*c, "INSERT INTO V (N52) VALUES (1)");
    for (const auto& [set, check] : stored) {
        exec(*c, "UPDATE V SET " + set);
        const QString expression = check.section('=', 0, 0);
        EXPECT_EQ(value(*c, "SELECT " + expression + " FROM V"), check.section('=', 1)) << set.toStdString();
    }
    const QList<QPair<QString, QString>> refused = {
        { "N52 = 1000", "ORA-01438: value larger than specified precision allowed for this column" },
        { "N3 = 999.5", "ORA-01438: value larger than specified precision allowed for this column" },
        { "S = 'abcdef'", "ORA-12899: value too large for column \"SCOTT\".\"V\".\"S\" (actual: 6, maximum: 5)" },
        { "S = '日本'", "ORA-12899: value too large for column \"SCOTT\".\"V\".\"S\" (actual: 6, maximum: 5)" },
        { "SC = 'abcd'", "ORA-12899: value too large for column \"SCOTT\".\"V\".\"SC\" (actual: 4, maximum: 3)" },
        { "NS = 'abc'", "ORA-12899: value too large for column \"SCOTT\".\"V\".\"NS\" (actual: 3, maximum: 2)" },
        { "CH = 'abcde'", "ORA-12899: value too large for column \"SCOTT\".\"V\".\"CH\" (actual: 5, maximum: 4)" },
        { "R = '010203'", "ORA-12899: value too large for column \"SCOTT\".\"V\".\"R\" (actual: 3, maximum: 2)" },
        { "R = 'XY'", "ORA-01465: invalid hex number" },
    };
    for (const auto& [set, error] : refused)
        EXPECT_EQ(errorText([&, &set = set] { exec(*c, "UPDATE V SET " + set); }), error) << set.toStdString();
    // The same rules hold for INSERT ... VALUES and INSERT ... SELECT.
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO V (S) VALUES ('abcdef')"); }), 12899);
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO V (N3, S) SELECT 1, DNAME FROM DEPT"); }), 12899);
    exec(*c, "INSERT INTO V (N52, CH) SELECT SAL / 7, 'x' FROM EMP WHERE EMPNO = 7369");
    EXPECT_EQ(rows(*c, "SELECT TO_CHAR(N52), CH FROM V WHERE N52 > 0"), (QList<QStringList> { { "114.29", "x   " } }));
}

TEST_F(EmbeddedTest, InsertSelectTakesStoredValuesAsTheyAreOnlyWhereTheyFit)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE SRC (N NUMBER(5,2), S VARCHAR2(6), SC VARCHAR2(3 CHAR), CH CHAR(3), R RAW(3))");
    exec(*c, "INSERT INTO SRC VALUES (123.45, 'abcdef', '日本語', 'ab', '0A0B0C')");
    exec(*c, "CREATE VIEW SRC_V AS SELECT CAST(N AS NUMBER(3)) N3 FROM SRC");
    struct Case
    {
        QString type;
        QString value;
        QString expected; // the stored value as TO_CHAR shows it, or the error code
    };
    const QList<Case> cases = {
        { "NUMBER(5,2)", "N FROM SRC", "123.45" },
        { "NUMBER(7,3)", "N FROM SRC", "123.45" },
        { "NUMBER(5,1)", "N FROM SRC", "123.5" },
        { "NUMBER(4,2)", "N FROM SRC", "1438" },
        { "NUMBER(3)", "CAST(N AS NUMBER(3)) FROM SRC", "123" },
        { "NUMBER(3)", "N3 FROM SRC_V", "123" },
        { "VARCHAR2(10)", "S FROM SRC", "abcdef" },
        { "VARCHAR2(5)", "S FROM SRC", "12899" },
        { "VARCHAR2(5)", "X.S FROM SRC X", "12899" },
        { "VARCHAR2(3 CHAR)", "SC FROM SRC", "日本語" },
        { "VARCHAR2(6)", "SC FROM SRC", "12899" },
        { "CHAR(5)", "CH FROM SRC", "ab   " },
        { "RAW(3)", "R FROM SRC", "0A0B0C" },
        { "RAW(2)", "R FROM SRC", "12899" },
    };
    for (const Case& k : cases) {
        exec(*c, "CREATE TABLE DST (V " + k.type + ")");
        const int code = oraCode([&] { exec(*c, "INSERT INTO DST SELECT " + k.value); });
        const QString stored = code != 0 ? QString::number(code)
            : k.type.startsWith("RAW")   ? value(*c, "SELECT RAWTOHEX(V) FROM DST")
                                         : value(*c, "SELECT TO_CHAR(V) FROM DST");
        EXPECT_EQ(stored, k.expected) << k.type.toStdString() << " <- " << k.value.toStdString();
        exec(*c, "DROP TABLE DST");
    }
    // A table of the same shape takes the rows whole.
    exec(*c, "CREATE TABLE SRC_COPY AS SELECT * FROM SRC WHERE 1 = 0");
    exec(*c, "INSERT INTO SRC_COPY SELECT * FROM SRC");
    EXPECT_EQ(rows(*c, "SELECT TO_CHAR(N), S, SC, CH || '|', RAWTOHEX(R) FROM SRC_COPY"),
        (QList<QStringList> { { "123.45", "abcdef", "日本語", "ab |", "0A0B0C" } }));
}

TEST_F(EmbeddedTest, ScriptOfLiteralInsertsKeepsValuesAndErrors)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE LIT (ID NUMBER(4) PRIMARY KEY, AMOUNT NUMBER(6,2), NOTE VARCHAR2(5), F NUMBER)");
    exec(*c, "INSERT INTO LIT VALUES (1, 12.345, 'ab', -0.5)");
    exec(*c, "INSERT INTO LIT VALUES (2, -3, '', 123456789012345678901234)");
    exec(*c, "INSERT INTO LIT (NOTE, ID) VALUES ('x', 3)");
    exec(*c, "INSERT INTO LIT VALUES (4, 1.5, 'c', 1e3)");
    EXPECT_EQ(rows(*c, "SELECT ID, AMOUNT, NVL(NOTE, '-'), F FROM LIT WHERE ID <> 2 ORDER BY ID"),
        (QList<QStringList> {
            { "1", "12.35", "ab", "-0.5" }, { "3", "<null>", "x", "<null>" }, { "4", "1.5", "c", "1000" } }));
    EXPECT_EQ(
        value(*c, "SELECT COUNT(*) FROM LIT WHERE ID = 2 AND NOTE IS NULL AND F = 123456789012345678901234"), "1");

    const QList<QPair<QString, int>> failing = {
        { "INSERT INTO LIT VALUES (1, 1, 'x', 1)", 1 },
        { "INSERT INTO LIT VALUES (5, 12345.6, 'x', 1)", 1438 },
        { "INSERT INTO LIT VALUES (5, 1, 'toolong', 1)", 12899 },
        { "INSERT INTO LIT VALUES (5, 1, 'x')", 947 },
        { "INSERT INTO LIT VALUES (5, 1, 'x', 1, 2)", 913 },
        { "INSERT INTO NO_SUCH_TABLE VALUES (5, 1)", 942 },
    };
    for (const auto& [sql, code] : failing)
        EXPECT_EQ(oraCode([&, &sql = sql] { exec(*c, sql); }), code) << sql.toStdString();
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM LIT"), "4");

    // The same statement after the table changed, in this session and in another one.
    exec(*c, "ALTER TABLE LIT MODIFY (NOTE VARCHAR2(10))");
    exec(*c, "INSERT INTO LIT VALUES (5, 1, 'toolong', 1)");
    c->commit();
    auto other = logon("SCOTT", "tiger");
    exec(*other, "ALTER TABLE LIT ADD (EXTRA NUMBER)");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO LIT VALUES (6, 1, 'toolong', 1)"); }), 947);
}

// A database made before unique keys refused repeats beside a NULL key gets the stricter rule when it is opened; a
// key whose rows already repeat that way keeps the rule it had.
TEST_F(EmbeddedTest, UniqueKeysOfAnEarlierVersionRefuseRepeatsBesideANull)
{
    {
        auto scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE OLD_KEYS (A NUMBER, B VARCHAR2(3), C NUMBER, CONSTRAINT OLD_AB UNIQUE (A, B))");
        exec(*scott, "CREATE UNIQUE INDEX OLD_BC ON OLD_KEYS (UPPER(B), C DESC)");
        exec(*scott, "CREATE TABLE OLD_REPEATS (A NUMBER, B NUMBER, CONSTRAINT OLD_REPEATED UNIQUE (A, B))");
        exec(*scott, "COMMIT");
    }
    sqlite3* earlier = nullptr;
    ASSERT_EQ(sqlite3_open_v2(demoFile().toUtf8().constData(), &earlier, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::vector<std::string> companions;
    sqlite3_exec(
        earlier, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE '%OLD%$NULLS'",
        [](void* out, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
            return 0;
        },
        &companions, nullptr);
    ASSERT_EQ(companions.size(), 3u);
    std::string drops;
    for (const std::string& name : companions)
        drops += "DROP INDEX \"" + name + "\"; ";
    ASSERT_EQ(sqlite3_exec(earlier,
                  (drops
                      + "INSERT INTO \"SCOTT.OLD_REPEATS\" VALUES (1, NULL), (1, NULL); UPDATE KL$META SET VALUE = "
                        "'1' WHERE NAME = 'CATALOG_VERSION'")
                      .c_str(),
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close_v2(earlier);

    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "INSERT INTO OLD_KEYS VALUES (1, NULL, NULL)");
    EXPECT_EQ(oraCode([&] { exec(*scott, "INSERT INTO OLD_KEYS VALUES (1, NULL, 2)"); }), 1);
    exec(*scott, "INSERT INTO OLD_KEYS VALUES (NULL, 'x', 5)");
    EXPECT_EQ(oraCode([&] { exec(*scott, "INSERT INTO OLD_KEYS VALUES (NULL, 'X', 5)"); }), 1);
    exec(*scott, "INSERT INTO OLD_KEYS VALUES (NULL, NULL, NULL)");
    exec(*scott, "INSERT INTO OLD_KEYS VALUES (NULL, NULL, NULL)");
    exec(*scott, "INSERT INTO OLD_REPEATS VALUES (1, NULL)");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM OLD_REPEATS"), "3");
}
