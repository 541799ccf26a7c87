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
