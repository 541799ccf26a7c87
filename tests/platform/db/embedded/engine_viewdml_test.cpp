#include "embeddedfixture.h"

using namespace platform::db;

using Rows = QList<QStringList>;

// A statement and the ORA code it ends with (0 for success).
struct StatementOutcome
{
    const char* sql;
    int code;
};

// A table and views on it: HIGH_V renames columns, shows an expression and takes rows it would not show; CHK_V
// holds changed rows to its condition; ON_CHK_V has no check of its own over CHK_V; CASCADE_V checks its condition
// and that of HIGH_V under it.
class ViewDmlTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        c = logon("SCOTT", "tiger");
        exec(*c, "CREATE TABLE ITEMS (ID NUMBER PRIMARY KEY, KIND VARCHAR2(5) DEFAULT 'A', QTY NUMBER(5,1))");
        for (const char* row : { "1, 'A', 5", "2, 'B', 50", "3, 'A', 500" })
            exec(*c, QStringLiteral("INSERT INTO ITEMS VALUES (%1)").arg(row));
        exec(*c, "CREATE VIEW HIGH_V (NO, AMOUNT, DOUBLED) AS SELECT ID, QTY, QTY * 2 FROM ITEMS I WHERE I.QTY > 10");
        exec(*c, "CREATE VIEW CHK_V AS SELECT ID, QTY FROM ITEMS WHERE KIND = 'A' WITH CHECK OPTION");
        exec(*c, "CREATE VIEW ON_CHK_V AS SELECT * FROM CHK_V WHERE QTY < 100");
        exec(*c, "CREATE VIEW CASCADE_V AS SELECT NO, AMOUNT FROM HIGH_V WHERE NO < 100 WITH CHECK OPTION");
    }

    Rows items() { return rows(*c, "SELECT ID, KIND, QTY FROM ITEMS ORDER BY ID"); }

    std::unique_ptr<Connection> c;
};

TEST_F(ViewDmlTest, DmlThroughAViewChangesTheRowsItShows)
{
    // The view's own names and conditions: only the rows it shows change, an INSERT gives the other columns their
    // defaults and values are fitted to the base columns.
    EXPECT_EQ(exec(*c, "UPDATE HIGH_V SET AMOUNT = AMOUNT + 0.04 WHERE DOUBLED > 0"), 2);
    EXPECT_EQ(exec(*c, "INSERT INTO HIGH_V (NO, AMOUNT) VALUES (4, 1)"), 1);
    EXPECT_EQ(exec(*c, "DELETE FROM HIGH_V V WHERE V.NO > 2"), 1);
    EXPECT_EQ(items(), (Rows { { "1", "A", "5" }, { "2", "B", "50" }, { "4", "A", "1" } }));
    // A view without a check of its own takes rows it would not show, and lets rows leave it.
    EXPECT_EQ(exec(*c, "UPDATE ON_CHK_V SET QTY = 200 WHERE ID = 1"), 1);
    EXPECT_EQ(exec(*c, "INSERT INTO ON_CHK_V SELECT ID + 10, QTY FROM ITEMS WHERE ID = 4"), 1);
    EXPECT_EQ(rows(*c, "SELECT ID, QTY FROM ON_CHK_V ORDER BY ID"), (Rows { { "4", "1" }, { "14", "1" } }));
    EXPECT_EQ(value(*c, "SELECT QTY FROM ITEMS WHERE ID = 1"), "200");
    // A view on a view: its rows are those both conditions show.
    EXPECT_EQ(exec(*c, "DELETE FROM ON_CHK_V"), 2);
    EXPECT_EQ(items(), (Rows { { "1", "A", "200" }, { "2", "B", "50" } }));
}

// A query named as the table changed: its table's rows that it shows, under the statement's own condition too.
TEST_F(ViewDmlTest, AQueryAsTheTargetChangesItsTablesRows)
{
    EXPECT_EQ(exec(*c, "UPDATE (SELECT * FROM ITEMS WHERE KIND = 'A') SET QTY = QTY + 1 WHERE QTY > 100 OR ID = 2"), 1);
    EXPECT_EQ(exec(*c, "DELETE FROM (SELECT * FROM ITEMS I WHERE I.QTY > 10) WHERE KIND = 'B'"), 1);
    EXPECT_EQ(exec(*c, "UPDATE (SELECT * FROM ITEMS) X SET X.QTY = 0 WHERE X.ID = 1"), 1);
    EXPECT_EQ(items(), (Rows { { "1", "A", "0" }, { "3", "A", "501" } }));
    // What the engine cannot change through a query says so, naming the construct.
    const QString unimplemented[] = {
        "UPDATE (SELECT ID, QTY FROM ITEMS) SET QTY = 1",
        "UPDATE (SELECT * FROM ITEMS, DEPT) SET QTY = 1",
        "DELETE FROM (SELECT * FROM ITEMS I WHERE I.ID = 1) X WHERE X.ID = 1",
        QString("MERGE INTO (SELECT * FROM ITEMS WHERE KIND = 'B') T USING DUAL ON (1 = 0) ")
            + "WHEN NOT MATCHED THEN INSERT (ID) VALUES (9)",
    };
    for (const QString& sql : unimplemented) {
        const QString message = errorText([&] { exec(*c, sql); });
        EXPECT_TRUE(message.startsWith("ORA-03001")) << sql.toStdString() << ": " << message.toStdString();
        EXPECT_TRUE(message.contains("query")) << sql.toStdString() << ": " << message.toStdString();
    }
    EXPECT_EQ(items(), (Rows { { "1", "A", "0" }, { "3", "A", "501" } }));
}

TEST_F(ViewDmlTest, WithCheckOptionRefusesRowsTheViewWouldNotShow)
{
    const StatementOutcome cases[] = {
        // KIND takes its default 'A' when the INSERT does not name it, which CHK_V shows.
        { "INSERT INTO CHK_V VALUES (10, 1)", 0 },
        { "UPDATE CHK_V SET QTY = QTY + 1 WHERE ID = 10", 0 },
        // ON_CHK_V has no check of its own but CHK_V's under it holds; its own condition does not.
        { "INSERT INTO ON_CHK_V (ID, QTY) VALUES (11, 1000)", 0 },
        // CASCADE_V checks its own condition and that of HIGH_V under it, which has no check of its own.
        { "INSERT INTO CASCADE_V VALUES (12, 20)", 0 },
        { "UPDATE CASCADE_V SET AMOUNT = AMOUNT * 2 WHERE NO = 12", 0 },
        { "INSERT INTO CASCADE_V VALUES (13, 5)", 1402 },
        { "INSERT INTO CASCADE_V VALUES (130, 50)", 1402 },
        { "INSERT INTO CASCADE_V VALUES (14, NULL)", 1402 },
        { "UPDATE CASCADE_V SET AMOUNT = 1 WHERE NO = 12", 1402 },
        { "UPDATE CASCADE_V SET NO = NO + 1000", 1402 },
        { "INSERT INTO CASCADE_V SELECT ID + 20, QTY FROM ITEMS", 1402 },
        // The value is fitted to the column before the check: 10.04 is stored as 10.0.
        { "INSERT INTO CASCADE_V VALUES (15, 10.04)", 1402 },
        { "UPDATE CHK_V SET QTY = 7 WHERE ID = 11", 0 },
        { "UPDATE CHK_V SET ID = ID + 100 WHERE ID = 1", 0 },
        // Rows the view does not show are not touched, so nothing is checked.
        { "UPDATE CHK_V SET QTY = 0 WHERE ID = 2", 0 },
        { "DELETE FROM CHK_V WHERE ID = 2", 0 },
    };
    for (const auto& tc : cases)
        EXPECT_EQ(oraCode([&] { exec(*c, tc.sql); }), tc.code) << tc.sql;
    // A refused statement changes no row, also those of an INSERT ... SELECT before the one refused.
    EXPECT_EQ(items(),
        (Rows { { "2", "B", "50" }, { "3", "A", "500" }, { "10", "A", "2" }, { "11", "A", "7" }, { "12", "A", "40" },
            { "101", "A", "5" } }));
    exec(*c, "CREATE VIEW B_V AS SELECT ID, KIND FROM ITEMS WHERE KIND = 'B' WITH CHECK OPTION");
    EXPECT_TRUE(errorText([&] {
        exec(*c, "UPDATE B_V SET KIND = 'C'");
    }).contains("view WITH CHECK OPTION where-clause violation"));
    EXPECT_EQ(value(*c, "SELECT KIND FROM ITEMS WHERE ID = 2"), "B");
}

TEST_F(ViewDmlTest, ViewsWhoseRowsAreNoTablesRowsTakeNoDml)
{
    exec(*c, "CREATE VIEW DISTINCT_V AS SELECT DISTINCT KIND FROM ITEMS");
    exec(*c, "CREATE VIEW SUM_V AS SELECT KIND, SUM(QTY) S FROM ITEMS GROUP BY KIND");
    exec(*c, "CREATE VIEW NUM_V AS SELECT ID, ROWNUM R FROM ITEMS");
    exec(*c, "CREATE VIEW JOIN_V AS SELECT I.ID, D.DNAME FROM ITEMS I, DEPT D WHERE D.DEPTNO = I.ID * 10");
    const StatementOutcome cases[] = {
        { "UPDATE HIGH_V SET DOUBLED = 1", 1733 },
        { "INSERT INTO HIGH_V VALUES (9, 20, 40)", 1733 },
        { "UPDATE HIGH_V SET NOPE = 1", 904 },
        { "DELETE FROM DISTINCT_V", 1732 },
        { "UPDATE SUM_V SET KIND = 'Z'", 1732 },
        { "DELETE FROM NUM_V", 1732 },
        { "DELETE FROM JOIN_V", 1752 },
        { "MERGE INTO CHK_V T USING DUAL ON (T.ID = 1) WHEN MATCHED THEN UPDATE SET T.QTY = 1", 3001 },
        { "UPDATE CHK_V SET (ID, QTY) = (SELECT 1, 2 FROM DUAL)", 3001 },
    };
    for (const auto& tc : cases)
        EXPECT_EQ(oraCode([&] { exec(*c, tc.sql); }), tc.code) << tc.sql;
    exec(*c, "CREATE TRIGGER ITEMS_BI BEFORE INSERT ON ITEMS FOR EACH ROW BEGIN NULL; END;");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO CHK_V VALUES (60, 1)"); }), 3001);
    EXPECT_EQ(rows(*c, "SELECT ID, KIND, QTY FROM ITEMS ORDER BY ID"),
        (Rows { { "1", "A", "5" }, { "2", "B", "50" }, { "3", "A", "500" } }));
}

// A join view changes the table each of whose rows it shows at most once (reached from the others by a whole unique
// key): its rows that the join shows, the other tables' columns read for each row; the others' columns are refused.
TEST_F(ViewDmlTest, AJoinViewChangesItsKeyPreservedTable)
{
    exec(*c, "CREATE TABLE KINDS (KIND VARCHAR2(5) PRIMARY KEY, LABEL VARCHAR2(10))");
    exec(*c, "INSERT INTO KINDS VALUES ('A', 'alpha')");
    exec(*c, "INSERT INTO KINDS VALUES ('B', 'beta')");
    exec(*c, "INSERT INTO ITEMS VALUES (4, 'C', 7)");
    exec(*c,
        "CREATE VIEW ITEM_KIND_V AS SELECT I.ID, I.QTY, I.KIND, K.KIND K_KIND, K.LABEL FROM ITEMS I JOIN KINDS K "
        "ON K.KIND = I.KIND WHERE I.QTY > 1");
    exec(*c, "CREATE VIEW ALL_KIND_V AS SELECT I.*, K.LABEL FROM ITEMS I, KINDS K WHERE I.KIND = K.KIND");
    exec(*c, "CREATE TABLE NOTES (KIND VARCHAR2(5), NOTE VARCHAR2(10))");
    exec(*c, "CREATE VIEW ITEM_NOTE_V AS SELECT I.ID, I.QTY, N.NOTE FROM ITEMS I, NOTES N WHERE N.KIND = I.KIND");

    EXPECT_EQ(exec(*c, "UPDATE ITEM_KIND_V SET QTY = QTY + 1 WHERE LABEL = 'alpha'"), 2);
    EXPECT_EQ(exec(*c, "UPDATE ITEM_KIND_V SET QTY = 0 WHERE ID = 4"), 0);
    EXPECT_EQ(exec(*c, "UPDATE ALL_KIND_V V SET V.QTY = LENGTH(V.LABEL) WHERE V.ID = 2"), 1);
    EXPECT_EQ(exec(*c, "DELETE FROM ITEM_KIND_V WHERE LABEL = 'alpha' AND QTY > 100"), 1);
    EXPECT_EQ(exec(*c, "INSERT INTO ITEM_KIND_V (ID, QTY, KIND) VALUES (5, 9, 'B')"), 1);
    EXPECT_EQ(items(), (Rows { { "1", "A", "6" }, { "2", "B", "4" }, { "4", "C", "7" }, { "5", "B", "9" } }));
    EXPECT_EQ(rows(*c, "SELECT KIND, LABEL FROM KINDS ORDER BY KIND"), (Rows { { "A", "alpha" }, { "B", "beta" } }));

    const StatementOutcome refused[] = {
        { "UPDATE ITEM_KIND_V SET LABEL = 'x'", 1779 },
        { "UPDATE ITEM_KIND_V SET K_KIND = 'Z' WHERE ID = 1", 1779 },
        { "UPDATE ITEM_KIND_V SET QTY = 1, LABEL = 'x'", 1776 },
        { "INSERT INTO ITEM_KIND_V (ID, LABEL) VALUES (6, 'x')", 1776 },
        { "INSERT INTO ITEM_KIND_V (K_KIND, LABEL) VALUES ('Z', 'zeta')", 1779 },
        { "INSERT INTO ITEM_KIND_V VALUES (6, 1, 'A', 'A', 'x')", 1776 },
        { "UPDATE ITEM_NOTE_V SET QTY = 1", 1779 },
        { "DELETE FROM ITEM_NOTE_V", 1752 },
    };
    for (const auto& tc : refused)
        EXPECT_EQ(oraCode([&] { exec(*c, tc.sql); }), tc.code) << tc.sql;
    EXPECT_EQ(items(), (Rows { { "1", "A", "6" }, { "2", "B", "4" }, { "4", "C", "7" }, { "5", "B", "9" } }));
}
