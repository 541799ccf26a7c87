#include "embeddedfixture.h"

#include "platform/db/arraydml.h"

using namespace platform::db;

// Rows bound in arrays: the failing rows come back with their errors, the others are done in the open transaction,
// and a rollback undoes them all.
TEST_F(EmbeddedTest, ArrayInsertReportsFailedRowsAndKeepsTheOthers)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE ARR_T (ID NUMBER PRIMARY KEY, NAME VARCHAR2(5) NOT NULL, D DATE)");
    ArrayDml insert(*scott, "INSERT INTO ARR_T (ID, NAME, D) VALUES (:ID, UPPER(:NAME), :D)");
    EXPECT_EQ(insert.names(), QStringList({ "ID", "NAME", "D" }));
    const QDateTime day(QDate(2024, 2, 29), QTime(13, 5));
    insert.addRow({ 1, "a", day });
    insert.addRow({ 1, "dup", QVariant() });
    insert.addRow({ 2, "toolong", QVariant() });
    insert.addRow({ 3, QVariant(), QVariant() });
    insert.addRow({ 4, "d", QVariant() });
    const ArrayResult result = insert.run();
    EXPECT_EQ(result.rowsAffected, 2);
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(result.errors[0].row, 1);
    EXPECT_EQ(result.errors[0].code, 1);
    EXPECT_EQ(result.errors[1].row, 2);
    EXPECT_EQ(result.errors[1].code, 12899);
    EXPECT_EQ(result.errors[2].row, 3);
    EXPECT_EQ(result.errors[2].code, 1400);
    EXPECT_EQ(insert.pending(), 0);
    EXPECT_EQ(rows(*scott, "SELECT ID, NAME, TO_CHAR(D, 'YYYY-MM-DD HH24:MI') FROM ARR_T ORDER BY ID"),
        QList<QStringList>({ { "1", "A", "2024-02-29 13:05" }, { "4", "D", "<null>" } }));
    scott->rollback();
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM ARR_T"), "0");
}

TEST_F(EmbeddedTest, ArrayUpdateOnATableWithTriggersFiresThemForEachRow)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE ARR_U (ID NUMBER, N NUMBER, CHANGES NUMBER DEFAULT 0)");
    exec(*scott, "INSERT INTO ARR_U (ID, N) SELECT LEVEL, 0 FROM DUAL CONNECT BY LEVEL <= 3");
    exec(*scott,
        "CREATE TRIGGER ARR_U_BU BEFORE UPDATE ON ARR_U FOR EACH ROW "
        "BEGIN :NEW.CHANGES := :OLD.CHANGES + 1; END;");
    ArrayDml update(*scott, "UPDATE ARR_U SET N = :N WHERE ID >= :ID");
    update.addRow({ 10, 2 });
    update.addRow({ 20, 3 });
    update.addRow({ 30, 9 });
    const ArrayResult result = update.run();
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(result.rowsAffected, 3);
    EXPECT_EQ(rows(*scott, "SELECT ID, N, CHANGES FROM ARR_U ORDER BY ID"),
        QList<QStringList>({ { "1", "0", "0" }, { "2", "10", "1" }, { "3", "20", "2" } }));
}

TEST_F(EmbeddedTest, ArrayDmlWithoutAValueForABindFailsAsAWhole)
{
    auto scott = logon("SCOTT", "tiger");
    ArrayBinds binds;
    binds.names = QStringList({ "A" });
    binds.addRow({ 1 });
    EXPECT_EQ(oraCode([&] { scott->executeArray("DELETE FROM EMP WHERE EMPNO = :A AND ENAME = :B", binds); }), 1008);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM EMP"), "14");
}

// The batches of one statement share its translation: a trigger or a new shape of the table made between two
// batches holds for the next one.
TEST_F(EmbeddedTest, ArrayDmlBatchesSeeTheTriggersAndColumnsMadeBetweenThem)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE ARR_K (ID NUMBER, NOTE VARCHAR2(10))");
    ArrayDml insert(*scott, "INSERT INTO ARR_K (ID, NOTE) VALUES (:ID, :NOTE)");
    insert.addRow({ 1, "plain" });
    EXPECT_EQ(insert.run().rowsAffected, 1);
    exec(*scott, "CREATE TRIGGER ARR_K_BI BEFORE INSERT ON ARR_K FOR EACH ROW BEGIN :NEW.NOTE := 'fired'; END;");
    insert.addRow({ 2, "plain" });
    EXPECT_EQ(insert.run().rowsAffected, 1);
    EXPECT_EQ(rows(*scott, "SELECT ID, NOTE FROM ARR_K ORDER BY ID"),
        QList<QStringList>({ { "1", "plain" }, { "2", "fired" } }));

    exec(*scott, "DROP TABLE ARR_K PURGE");
    exec(*scott, "CREATE TABLE ARR_K (NOTE VARCHAR2(3), ID NUMBER(3))");
    insert.addRow({ 3, "new" });
    insert.addRow({ 4, "long" });
    const ArrayResult result = insert.run();
    EXPECT_EQ(result.rowsAffected, 1);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].code, 12899) << "the new table's width holds";
    EXPECT_EQ(rows(*scott, "SELECT ID, NOTE FROM ARR_K"), QList<QStringList>({ { "3", "new" } }));
}

// Texts bound to NUMBER and DATE columns read as the full reading of the text gives, the plain ones included.
TEST_F(EmbeddedTest, ArrayBoundTextsReadAsNumbersAndDates)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE ARR_N (ID NUMBER, N NUMBER(12,3), D DATE)");
    ArrayDml insert(*scott, "INSERT INTO ARR_N (ID, N, D) VALUES (:ID, :N, :D)");
    const QStringList numbers { "12.345", "-0.5", "007", "123456789.1239", " 42 ", "1e3", "-12345678.0005", "x1" };
    for (int i = 0; i < numbers.size(); ++i)
        insert.addRow({ i, numbers[i], QVariant() });
    insert.addRow({ 20, 1, "2026-12-31 23:59:59" });
    insert.addRow({ 21, 1, "2026-02-30 00:00:00" });
    insert.addRow({ 22, 1, "2026-12-31 24:00:00" });
    const ArrayResult result = insert.run();
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(result.errors[0].code, 1722) << "x1 is no number";
    EXPECT_EQ(result.errors[1].row, 9) << "30 February";
    EXPECT_EQ(result.errors[2].row, 10) << "hour 24";
    EXPECT_EQ(rows(*scott, "SELECT ID, TO_CHAR(N), TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS') FROM ARR_N ORDER BY ID"),
        QList<QStringList>({ { "0", "12.345", "<null>" }, { "1", "-.5", "<null>" }, { "2", "7", "<null>" },
            { "3", "123456789.124", "<null>" }, { "4", "42", "<null>" }, { "5", "1000", "<null>" },
            { "6", "-12345678.001", "<null>" }, { "20", "1", "2026-12-31 23:59:59" } }));
}

// Rows bound in arrays go through the same checks of their columns' types as an INSERT of one row: no value goes in
// that the column refuses.
TEST_F(EmbeddedTest, ArrayInsertRefusesWhatTheColumnTypeRefuses)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott,
        "CREATE TABLE ARR_TYPES (N NUMBER, P NUMBER(3), S NUMBER(5,2), V VARCHAR2(3), C CHAR(2), D DATE, R RAW(2), "
        "F FLOAT)");
    struct Case
    {
        QString column;
        QVariant value;
        int code;
        QString stored;
    };
    const QList<Case> cases = {
        { "N", "x3", 1722, {} },
        { "N", "12.5", 0, "12.5" },
        { "N", "", 0, "<null>" },
        { "P", "1234", 1438, {} },
        { "P", "abc", 1722, {} },
        { "S", "1.005e2", 0, "100.5" },
        { "V", "abcd", 12899, {} },
        { "V", "abc", 0, "abc" },
        { "C", "abc", 12899, {} },
        { "D", "not a date", 1858, {} },
        { "R", "zz", 1465, {} },
        { "R", "ABCDEF", 12899, {} },
        { "F", "1e", 1722, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.column + " <- " + c.value.toString()).toStdString());
        const QString sql = QStringLiteral("INSERT INTO ARR_TYPES (%1) VALUES (:V)").arg(c.column);
        const int single = oraCode([&] { exec(*scott, sql, { c.value }); });
        ArrayDml insert(*scott, sql);
        insert.addRow({ c.value });
        const ArrayResult result = insert.run();
        const int arrayCode = result.errors.empty() ? 0 : result.errors.front().code;
        EXPECT_EQ(single, c.code);
        EXPECT_EQ(arrayCode, c.code);
        const QString stored = QStringLiteral("SELECT DISTINCT TO_CHAR(%1) FROM ARR_TYPES").arg(c.column);
        if (c.code == 0)
            EXPECT_EQ(rows(*scott, stored), QList<QStringList>({ { c.stored } }));
        else
            EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM ARR_TYPES"), "0");
        exec(*scott, "DELETE FROM ARR_TYPES");
    }
}

// Values longer than an array element's length can say keep every byte: the batch goes another way than one array.
TEST_F(EmbeddedTest, ArrayInsertKeepsValuesLongerThanAnArrayElementWhole)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE ARR_L (ID NUMBER, TXT CLOB, RAWS BLOB)");
    ArrayDml insert(*scott, "INSERT INTO ARR_L (ID, TXT, RAWS) VALUES (:ID, :TXT, :RAWS)");
    const QString text = QString(70000, u'x') + u'!';
    const QByteArray bytes = QByteArray(70000, '\x5A') + '\x01';
    insert.addRow({ 1, "short", QByteArray("\x02") });
    insert.addRow({ 2, text, bytes });
    EXPECT_EQ(insert.run().rowsAffected, 2);
    EXPECT_EQ(rows(*scott, "SELECT ID, DBMS_LOB.GETLENGTH(TXT), DBMS_LOB.GETLENGTH(RAWS) FROM ARR_L ORDER BY ID"),
        QList<QStringList>({ { "1", "5", "1" }, { "2", "70001", "70001" } }));
    EXPECT_EQ(rows(*scott,
                  "SELECT DBMS_LOB.SUBSTR(TXT, 2, 70000), RAWTOHEX(DBMS_LOB.SUBSTR(RAWS, 2, 70000)) FROM ARR_L "
                  "WHERE ID = 2"),
        QList<QStringList>({ { "x!", "5A01" } }));
}
