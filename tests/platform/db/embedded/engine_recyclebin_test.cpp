#include "embeddedfixture.h"

#include <QRegularExpression>

using namespace platform::db;

namespace {

const QString kBinRows = QStringLiteral(
    "SELECT ORIGINAL_NAME, TYPE, OPERATION, CAN_UNDROP, CAN_PURGE FROM USER_RECYCLEBIN ORDER BY TYPE DESC, "
    "ORIGINAL_NAME");

} // namespace

TEST_F(EmbeddedTest, DroppedTableWaitsInTheRecycleBinWithItsRowsAndDependants)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE ITEMS (ID NUMBER CONSTRAINT PK_ITEMS PRIMARY KEY, CODE VARCHAR2(5) CHECK (CODE <> 'X'))");
    exec(*c, "CREATE INDEX IX_ITEMS_CODE ON ITEMS (CODE)");
    exec(*c, "CREATE TRIGGER TR_ITEMS BEFORE INSERT ON ITEMS FOR EACH ROW BEGIN NULL; END;");
    exec(*c, "INSERT INTO ITEMS VALUES (1, 'A')");
    exec(*c, "INSERT INTO ITEMS VALUES (2, 'B')");
    exec(*c, "DROP TABLE ITEMS");

    EXPECT_EQ(rows(*c, kBinRows),
        QList<QStringList>({ { "TR_ITEMS", "TRIGGER", "DROP", "NO", "NO" }, { "ITEMS", "TABLE", "DROP", "YES", "YES" },
            { "IX_ITEMS_CODE", "INDEX", "DROP", "NO", "YES" }, { "PK_ITEMS", "INDEX", "DROP", "NO", "YES" } }));
    const QString binName = value(*c, "SELECT OBJECT_NAME FROM RECYCLEBIN WHERE TYPE = 'TABLE'");
    EXPECT_TRUE(QRegularExpression("^BIN\\$[A-Za-z0-9+/=]{24}\\$0$").match(binName).hasMatch())
        << binName.toStdString();
    // The space stays taken, the rows stay readable under the new name, the old name is free at once.
    EXPECT_GE(value(*c, "SELECT SPACE FROM RECYCLEBIN WHERE TYPE = 'TABLE'").toInt(), 8);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(binName)), "2");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME IN ('ITEMS', :N)", { binName }), "0");
    EXPECT_EQ(oraCode([&] { exec(*c, QStringLiteral("DROP TABLE \"%1\"").arg(binName)); }), 38301);
    exec(*c, "CREATE TABLE ITEMS (ID NUMBER CONSTRAINT PK_ITEMS PRIMARY KEY)");
    exec(*c, "CREATE INDEX IX_ITEMS_CODE ON ITEMS (ID, 1)");

    // The dropped table comes back under another name with its rows, checks and key.
    exec(*c, "FLASHBACK TABLE ITEMS TO BEFORE DROP RENAME TO ITEMS_OLD");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM ITEMS_OLD"), "2");
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO ITEMS_OLD VALUES (1, 'C')"); }), 1);
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO ITEMS_OLD VALUES (3, 'X')"); }), 2290);
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM RECYCLEBIN"), "0");
    EXPECT_EQ(value(*c, "SELECT DROPPED FROM USER_TABLES WHERE TABLE_NAME = 'ITEMS_OLD'"), "NO");
    // Its index keeps the name it had in the recycle bin.
    EXPECT_TRUE(
        value(*c, "SELECT MIN(INDEX_NAME) FROM USER_INDEXES WHERE TABLE_NAME = 'ITEMS_OLD'").startsWith("BIN$"));
}

TEST_F(EmbeddedTest, FlashbackTakesTheNewestVersionAndPurgeTheOldest)
{
    auto c = logon("SCOTT", "tiger");
    for (int version = 1; version <= 3; ++version) {
        exec(*c, "CREATE TABLE NOTES (V NUMBER)");
        exec(*c, QStringLiteral("INSERT INTO NOTES VALUES (%1)").arg(version));
        exec(*c, "DROP TABLE NOTES");
    }
    exec(*c, "PURGE TABLE NOTES");
    exec(*c, "FLASHBACK TABLE NOTES TO BEFORE DROP");
    EXPECT_EQ(value(*c, "SELECT V FROM NOTES"), "3");
    EXPECT_EQ(oraCode([&] { exec(*c, "FLASHBACK TABLE NOTES TO BEFORE DROP"); }), 38312);
    const QString left = value(*c, "SELECT OBJECT_NAME FROM RECYCLEBIN WHERE ORIGINAL_NAME = 'NOTES'");
    exec(*c, QStringLiteral("FLASHBACK TABLE \"%1\" TO BEFORE DROP RENAME TO NOTES2").arg(left));
    EXPECT_EQ(value(*c, "SELECT V FROM NOTES2"), "2");
    EXPECT_EQ(oraCode([&] { exec(*c, "FLASHBACK TABLE NOTES TO BEFORE DROP"); }), 38305);
    EXPECT_EQ(oraCode([&] { exec(*c, "PURGE TABLE NOTES"); }), 38307);
}

TEST_F(EmbeddedTest, PurgeAndTheRecyclebinParameterDropForGood)
{
    auto scott = logon("SCOTT", "tiger");
    auto sales = logon("SALES", "sales");
    exec(*scott, "CREATE TABLE A1 (X NUMBER)");
    exec(*scott, "CREATE INDEX A1_X ON A1 (X)");
    exec(*scott, "CREATE TABLE A2 (X NUMBER)");
    exec(*scott, "CREATE GLOBAL TEMPORARY TABLE A3 (X NUMBER)");
    exec(*sales, "CREATE TABLE B1 (X NUMBER)");
    exec(*scott, "DROP TABLE A1");
    exec(*scott, "DROP TABLE A2 PURGE");
    exec(*scott, "DROP TABLE A3");
    exec(*sales, "DROP TABLE B1");
    EXPECT_EQ(rows(*scott, kBinRows),
        QList<QStringList>({ { "A1", "TABLE", "DROP", "YES", "YES" }, { "A1_X", "INDEX", "DROP", "NO", "YES" } }));

    exec(*scott, "PURGE INDEX A1_X");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM RECYCLEBIN"), "1");
    exec(*scott, "PURGE RECYCLEBIN");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'BIN$%'"), "0");
    EXPECT_EQ(value(*sales, "SELECT COUNT(*) FROM RECYCLEBIN"), "1");
    EXPECT_EQ(oraCode([&] { exec(*sales, "PURGE DBA_RECYCLEBIN"); }), 1031);

    exec(*sales, "ALTER SESSION SET RECYCLEBIN = OFF");
    exec(*sales, "CREATE TABLE B2 (X NUMBER)");
    exec(*sales, "DROP TABLE B2");
    EXPECT_EQ(value(*sales, "SELECT COUNT(*) FROM RECYCLEBIN"), "1");
    EXPECT_EQ(oraCode([&] { exec(*sales, "ALTER SESSION SET RECYCLEBIN = MAYBE"); }), 96);

    auto sys = logon("SYS", "kldemo", { "AuthMode=SysDBA" });
    exec(*sys, "PURGE DBA_RECYCLEBIN");
    EXPECT_EQ(value(*sys, "SELECT COUNT(*) FROM DBA_RECYCLEBIN"), "0");
    exec(*sys, "ALTER SYSTEM SET RECYCLEBIN = OFF DEFERRED");
    auto later = logon("SCOTT", "tiger");
    exec(*later, "CREATE TABLE A4 (X NUMBER)");
    exec(*later, "DROP TABLE A4");
    EXPECT_EQ(value(*later, "SELECT COUNT(*) FROM RECYCLEBIN"), "0");
    // The sessions already running keep the value they logged on with.
    exec(*scott, "CREATE TABLE A5 (X NUMBER)");
    exec(*scott, "DROP TABLE A5");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM RECYCLEBIN WHERE ORIGINAL_NAME = 'A5'"), "1");
    const QString setting = "SELECT VALUE FROM %1 WHERE NAME = 'recyclebin'";
    EXPECT_EQ(value(*sys, setting.arg("V$PARAMETER")), "on");
    EXPECT_EQ(value(*sys, setting.arg("V$SYSTEM_PARAMETER")), "off");
    EXPECT_EQ(value(*logon("SYSTEM", "kldemo"), setting.arg("V$PARAMETER")), "off");
}

TEST_F(EmbeddedTest, DroppedParentLosesTheForeignKeysOfItsChildren)
{
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE P (ID NUMBER PRIMARY KEY)");
    exec(*c, "CREATE TABLE C (ID NUMBER, P_ID NUMBER CONSTRAINT FK_C_P REFERENCES P)");
    EXPECT_EQ(oraCode([&] { exec(*c, "DROP TABLE P"); }), 2449);
    exec(*c, "DROP TABLE P CASCADE CONSTRAINTS");
    exec(*c, "INSERT INTO C VALUES (1, 99)");
    exec(*c, "FLASHBACK TABLE P TO BEFORE DROP");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_CONSTRAINTS WHERE CONSTRAINT_TYPE = 'R' AND TABLE_NAME = 'C'"), "0");
    // A child's own foreign key does not come back with it either.
    exec(*c, "CREATE TABLE C2 (P_ID NUMBER CONSTRAINT FK_C2_P REFERENCES P)");
    exec(*c, "DROP TABLE C2");
    exec(*c, "DROP TABLE P");
    exec(*c, "FLASHBACK TABLE C2 TO BEFORE DROP");
    exec(*c, "INSERT INTO C2 VALUES (5)");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'C2'"), "0");
}

TEST_F(EmbeddedTest, AlterSystemSetChangesTheParametersInForceOrAtTheNextStart)
{
    auto sys = logon("SYSTEM", "kldemo");
    exec(*sys, "ALTER SYSTEM SET OPEN_CURSORS = 500 SCOPE = MEMORY");
    EXPECT_EQ(rows(*sys, "SELECT VALUE, ISDEFAULT, ISMODIFIED FROM V$PARAMETER WHERE NAME = 'open_cursors'"),
        QList<QStringList>({ { "500", "FALSE", "SYSTEM_MOD" } }));
    EXPECT_EQ(value(*sys, "SELECT ISSPECIFIED FROM V$SPPARAMETER WHERE NAME = 'open_cursors'"), "FALSE");
    exec(*sys, "ALTER SYSTEM SET SGA_TARGET = 1G COMMENT = 'more' SCOPE = SPFILE SID = '*'");
    EXPECT_EQ(value(*sys, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sga_target'"), "805306368");
    EXPECT_EQ(rows(*sys, "SELECT VALUE, UPDATE_COMMENT FROM V$SPPARAMETER WHERE NAME = 'sga_target'"),
        QList<QStringList>({ { "1073741824", "more" } }));
    exec(*sys, "ALTER SYSTEM SET PROCESSES = 400 SCOPE = SPFILE");

    const std::pair<const char*, int> refused[] = {
        { "ALTER SYSTEM SET NO_SUCH_PARAMETER = 1", 2065 },
        { "ALTER SYSTEM SET PROCESSES = 400", 2095 },
        { "ALTER SYSTEM SET RECYCLEBIN = OFF", 2096 },
        { "ALTER SYSTEM SET OPEN_CURSORS = 'many'", 2017 },
        { "ALTER SYSTEM SET OPEN_CURSORS = 10 SCOPE = DISK", 922 },
        { "ALTER SYSTEM FLUSH REDO TO STANDBY", 3001 },
    };
    for (const auto& [statement, code] : refused) {
        const QString sql = QString::fromUtf8(statement);
        EXPECT_EQ(oraCode([&] { exec(*sys, sql); }), code) << statement;
    }
    auto scott = logon("SCOTT", "tiger");
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER SYSTEM SET OPEN_CURSORS = 10"); }), 1031);

    exec(*sys, "SELECT COUNT(*) FROM SCOTT.EMP");
    EXPECT_NE(value(*sys, "SELECT COUNT(*) FROM V$SQL WHERE SQL_TEXT = 'SELECT COUNT(*) FROM SCOTT.EMP'"), "0");
    exec(*sys, "ALTER SYSTEM FLUSH SHARED_POOL");
    exec(*sys, "ALTER SYSTEM FLUSH BUFFER_CACHE");
    EXPECT_EQ(value(*sys, "SELECT COUNT(*) FROM V$SQL WHERE SQL_TEXT = 'SELECT COUNT(*) FROM SCOTT.EMP'"), "0");
}
