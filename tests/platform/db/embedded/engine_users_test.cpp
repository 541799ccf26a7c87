#include "embeddedfixture.h"

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

} // namespace

TEST_F(EmbeddedTest, UsersKeepTheirAuthenticationQuotasAndAccountState)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin,
        "CREATE USER NEWBIE IDENTIFIED BY \"MixedCase1\" DEFAULT TABLESPACE USERS TEMPORARY TABLESPACE TEMP "
        "QUOTA 10240K ON USERS QUOTA UNLIMITED ON KLDATA");
    exec(*admin, "GRANT CREATE SESSION TO NEWBIE");
    EXPECT_EQ(oraCode([] { logon("NEWBIE", "MIXEDCASE1"); }), 1017);
    EXPECT_EQ(oraCode([] { logon("NEWBIE", "MixedCase1"); }), 0);
    const QString quota = "SELECT TS.NAME, DECODE(Q.MAXBLOCKS, -1, -1, Q.MAXBLOCKS * TS.BLOCKSIZE / 1024), "
                          "Q.BLOCKS * TS.BLOCKSIZE / 1024 FROM SYS.TS$ TS, SYS.TSQ$ Q WHERE TS.ONLINE$ != 3 AND "
                          "TS.TS# = Q.TS#(+) AND :USERID = Q.USER#(+) ORDER BY TS.NAME";
    const QString id = value(*admin, "SELECT USER_ID FROM DBA_USERS WHERE USERNAME = 'NEWBIE'");
    EXPECT_EQ(rows(*admin, quota, { id.toLongLong() }),
        Rows({ { "KLDATA", "-1", "0" }, { "SYSAUX", "<null>", "<null>" }, { "SYSTEM", "<null>", "<null>" },
            { "TEMP", "<null>", "<null>" }, { "UNDOTBS1", "<null>", "<null>" }, { "USERS", "10240", "0" } }));
    exec(*admin, "ALTER USER NEWBIE QUOTA 10M ON KLDATA ACCOUNT LOCK PASSWORD EXPIRE");
    EXPECT_EQ(value(*admin,
                  "SELECT Q.MAXBLOCKS * TS.BLOCKSIZE / 1024 FROM SYS.TS$ TS, SYS.TSQ$ Q WHERE TS.TS# = Q.TS# AND "
                  "Q.USER# = :1 AND TS.NAME = 'KLDATA'",
                  { id.toLongLong() }),
        "10240");
    EXPECT_EQ(value(*admin, "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'NEWBIE'"), "EXPIRED & LOCKED");
    EXPECT_EQ(oraCode([] { logon("NEWBIE", "MixedCase1"); }), 28000);
    exec(*admin, "ALTER USER NEWBIE ACCOUNT UNLOCK");
    EXPECT_EQ(oraCode([] { logon("NEWBIE", "MixedCase1"); }), 28001);
    exec(*admin, "ALTER USER NEWBIE IDENTIFIED BY \"Other2\"");
    EXPECT_EQ(value(*admin, "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'NEWBIE'"), "OPEN");
    EXPECT_EQ(oraCode([] { logon("NEWBIE", "Other2"); }), 0);

    exec(*admin, "CREATE USER OPS$CLERK IDENTIFIED EXTERNALLY");
    exec(*admin, "CREATE USER FARAWAY IDENTIFIED GLOBALLY AS 'CN=faraway,O=example'");
    EXPECT_EQ(rows(*admin,
                  "SELECT USERNAME, PASSWORD, EXTERNAL_NAME FROM DBA_USERS WHERE USERNAME IN ('OPS$CLERK', 'FARAWAY', "
                  "'NEWBIE') ORDER BY 1"),
        Rows({ { "FARAWAY", "GLOBAL", "CN=faraway,O=example" }, { "NEWBIE", "<null>", "<null>" },
            { "OPS$CLERK", "EXTERNAL", "<null>" } }));
    EXPECT_EQ(value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'os_authent_prefix'"), "ops$");
    EXPECT_EQ(value(*admin, "SELECT VALUE FROM V$SYSTEM_PARAMETER WHERE NAME = 'os_authent_prefix'"), "ops$");
    exec(*admin, "DROP USER NEWBIE");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM SYS.TSQ$ WHERE USER# = :1", { id.toLongLong() }), "0");
}

TEST_F(EmbeddedTest, FailedLogonsLockTheAccountAtTheProfilesLimit)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE PROFILE TWO_TRIES LIMIT FAILED_LOGIN_ATTEMPTS 2");
    exec(*admin, "CREATE USER CARELESS IDENTIFIED BY pw PROFILE TWO_TRIES");
    exec(*admin, "GRANT CREATE SESSION TO CARELESS");
    EXPECT_EQ(oraCode([] { logon("CARELESS", "wrong"); }), 1017);
    EXPECT_EQ(oraCode([] { logon("CARELESS", "pw"); }), 0);
    // a good logon starts the count again
    EXPECT_EQ(oraCode([] { logon("CARELESS", "wrong"); }), 1017);
    EXPECT_EQ(oraCode([] { logon("CARELESS", "wrong"); }), 1017);
    EXPECT_EQ(value(*admin, "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'CARELESS'"), "LOCKED(TIMED)");
    EXPECT_EQ(oraCode([] { logon("CARELESS", "pw"); }), 28000);
    exec(*admin, "ALTER USER CARELESS ACCOUNT UNLOCK");
    EXPECT_EQ(oraCode([] { logon("CARELESS", "pw"); }), 0);
}

TEST_F(EmbeddedTest, RolesChangeTheirAuthenticationAndThePrivilegeListsReadThem)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE ROLE CLERKS IDENTIFIED BY \"Secret1\"");
    exec(*admin, "CREATE ROLE AUDITORS IDENTIFIED EXTERNALLY");
    const QString required = "SELECT PASSWORD_REQUIRED from DBA_ROLES WHERE ROLE = :NAME";
    EXPECT_EQ(value(*admin, required, { "CLERKS" }), "YES");
    EXPECT_EQ(value(*admin, required, { "AUDITORS" }), "EXTERNAL");
    exec(*admin, "ALTER ROLE CLERKS NOT IDENTIFIED");
    EXPECT_EQ(value(*admin, required, { "CLERKS" }), "NO");
    exec(*admin, "ALTER ROLE AUDITORS IDENTIFIED GLOBALLY");
    EXPECT_EQ(value(*admin, required, { "AUDITORS" }), "GLOBAL");
    EXPECT_EQ(oraCode([&] { exec(*admin, "ALTER ROLE NOBODY NOT IDENTIFIED"); }), 1919);

    EXPECT_EQ(rows(*admin, "SELECT DISTINCT TYPE FROM DBA_TAB_PRIVS WHERE TABLE_NAME = 'KL_EXPORT_DIR'"),
        Rows({ { "DIRECTORY" } }));
    exec(*admin, "GRANT SYSDBA TO SCOTT");
    EXPECT_EQ(rows(*admin, "SELECT SYSDBA, SYSOPER FROM V$PWFILE_USERS WHERE USERNAME = :NAME", { "SCOTT" }),
        Rows({ { "TRUE", "FALSE" } }));
    // every privilege of the map can be granted
    auto scott = logon("SCOTT", "tiger");
    for (const QStringList& row : rows(*scott, "SELECT NAME FROM SYSTEM_PRIVILEGE_MAP ORDER BY NAME"))
        EXPECT_EQ(oraCode([&] { exec(*admin, "GRANT " + row[0] + " TO CLERKS"); }), 0) << row[0].toStdString();
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM SYSTEM_PRIVILEGE_MAP"),
        value(*admin, "SELECT COUNT(*) FROM DBA_SYS_PRIVS WHERE GRANTEE = 'CLERKS'"));
}
