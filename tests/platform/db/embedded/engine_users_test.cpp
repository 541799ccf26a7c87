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

TEST_F(EmbeddedTest, ALogonWithANewPasswordChangesAnExpiredOne)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER STALE IDENTIFIED BY \"Old1\"");
    exec(*admin, "GRANT CREATE SESSION TO STALE");
    exec(*admin, "ALTER USER STALE PASSWORD EXPIRE");
    EXPECT_EQ(oraCode([] { logon("STALE", "Old1"); }), 28001);
    // the old password must be right, and the change happens only with it
    EXPECT_EQ(oraCode([] { logon("STALE", "wrong", { "NewPassword=New1" }); }), 1017);
    EXPECT_EQ(oraCode([] { logon("STALE", "Old1"); }), 28001);
    const auto changed = logon("STALE", "Old1", { "NewPassword=New1" });
    EXPECT_EQ(changed->params().password(), "New1");
    EXPECT_FALSE(changed->params().contains("NewPassword"));
    EXPECT_EQ(value(*admin, "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'STALE'"), "OPEN");
    EXPECT_EQ(oraCode([] { logon("STALE", "Old1"); }), 1017);
    EXPECT_EQ(oraCode([] { logon("STALE", "New1"); }), 0);
    // a locked account stays locked
    exec(*admin, "ALTER USER STALE ACCOUNT LOCK PASSWORD EXPIRE");
    EXPECT_EQ(oraCode([] { logon("STALE", "New1", { "NewPassword=New2" }); }), 28000);
}

TEST_F(EmbeddedTest, RevokingAnObjectPrivilegeTakesWhatTheGranteePassedOn)
{
    auto admin = logon("KLADMIN", "kladmin");
    for (const char* user : { "FIRST", "SECOND", "THIRD" }) {
        exec(*admin, QStringLiteral("CREATE USER %1 IDENTIFIED BY pw").arg(QLatin1String(user)));
        exec(*admin, QStringLiteral("GRANT CREATE SESSION TO %1").arg(QLatin1String(user)));
    }
    exec(*admin, "GRANT SELECT, UPDATE ON SCOTT.EMP TO FIRST WITH GRANT OPTION");
    auto first = logon("FIRST", "pw");
    exec(*first, "GRANT SELECT, UPDATE ON SCOTT.EMP TO SECOND WITH GRANT OPTION");
    auto second = logon("SECOND", "pw");
    exec(*second, "GRANT SELECT ON SCOTT.EMP TO THIRD");
    const QString held = "SELECT GRANTEE || ':' || PRIVILEGE || ':' || GRANTABLE FROM DBA_TAB_PRIVS WHERE GRANTEE IN "
                         "('FIRST', 'SECOND', 'THIRD') ORDER BY 1";
    // the grant option taken from FIRST's SELECT takes SELECT from SECOND and THIRD; UPDATE stays
    exec(*admin, "REVOKE SELECT ON SCOTT.EMP FROM FIRST FORCE");
    exec(*admin, "GRANT SELECT ON SCOTT.EMP TO FIRST");
    EXPECT_EQ(rows(*admin, held), Rows({ { "FIRST:SELECT:NO" }, { "FIRST:UPDATE:YES" }, { "SECOND:UPDATE:YES" } }));
}

TEST_F(EmbeddedTest, APasswordPastItsProfilesLifeTimeExpiresAfterItsGraceTime)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE PROFILE SHORT_LIVED LIMIT PASSWORD_LIFE_TIME 30 PASSWORD_GRACE_TIME 5");
    exec(*admin, "CREATE USER AGING IDENTIFIED BY pw PROFILE SHORT_LIVED");
    exec(*admin, "GRANT CREATE SESSION TO AGING");
    const QString status = "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'AGING'";
    agePassword("AGING", 29);
    EXPECT_EQ(oraCode([] { logon("AGING", "pw"); }), 0);
    EXPECT_EQ(value(*admin, status), "OPEN");
    EXPECT_FALSE(logon("AGING", "pw")->logonWarning());
    agePassword("AGING", 31);
    const auto warning = logon("AGING", "pw")->logonWarning();
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->message(), "ORA-28002: the password will expire within 4 days");
    EXPECT_EQ(value(*admin, status), "EXPIRED(GRACE)");
    agePassword("AGING", 36);
    EXPECT_EQ(oraCode([] { logon("AGING", "pw"); }), 28001);
    EXPECT_EQ(value(*admin, status), "EXPIRED");
    // the change at the logon starts the password's life again
    EXPECT_EQ(oraCode([] { logon("AGING", "pw", { "NewPassword=pw2" }); }), 0);
    EXPECT_EQ(value(*admin, status), "OPEN");
    EXPECT_EQ(oraCode([] { logon("AGING", "pw2"); }), 0);
}

// An open account shows the day its password will expire, so "who expires this week" can be asked; a profile
// without grace expires the password the day its life ends.
TEST_F(EmbeddedTest, AnOpenAccountShowsItsComingExpiryAndAGraceTimeOfZeroExpiresAtOnce)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE PROFILE NO_GRACE LIMIT PASSWORD_LIFE_TIME 30 PASSWORD_GRACE_TIME 0");
    EXPECT_EQ(value(*admin,
                  "SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = 'NO_GRACE' AND RESOURCE_NAME = "
                  "'PASSWORD_GRACE_TIME'"),
        "0");
    EXPECT_EQ(oraCode([&] { exec(*admin, "ALTER PROFILE NO_GRACE LIMIT PASSWORD_LIFE_TIME 0"); }), 2377);
    exec(*admin, "CREATE USER AGING IDENTIFIED BY pw PROFILE NO_GRACE");
    exec(*admin, "CREATE USER LASTING IDENTIFIED BY pw");
    exec(*admin, "GRANT CREATE SESSION TO AGING");
    EXPECT_EQ(value(*admin, "SELECT ROUND(EXPIRY_DATE - CREATED) FROM DBA_USERS WHERE USERNAME = 'AGING'"), "30");
    // the DEFAULT profile's 180 days; none while its life is unlimited
    EXPECT_EQ(value(*admin, "SELECT ROUND(EXPIRY_DATE - CREATED) FROM DBA_USERS WHERE USERNAME = 'LASTING'"), "180");
    exec(*admin, "ALTER PROFILE DEFAULT LIMIT PASSWORD_LIFE_TIME UNLIMITED");
    EXPECT_EQ(
        value(*admin, "SELECT NVL(TO_CHAR(EXPIRY_DATE), 'none') FROM DBA_USERS WHERE USERNAME = 'LASTING'"), "none");
    EXPECT_EQ(
        value(*admin, "SELECT COUNT(*) FROM DBA_USERS WHERE EXPIRY_DATE < SYSDATE + 31 AND USERNAME = 'AGING'"), "1");
    agePassword("AGING", 31);
    EXPECT_EQ(oraCode([] { logon("AGING", "pw"); }), 28001);
    EXPECT_EQ(value(*admin, "SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'AGING'"), "EXPIRED");
}

// A user's tablespaces must be of their kind, and a role is passed on only with its ADMIN OPTION.
TEST_F(EmbeddedTest, UserTablespacesOfTheWrongKindAndRolesWithoutAdminOptionAreRefused)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE ROLE HANDED");
    exec(*admin, "CREATE USER HOLDER IDENTIFIED BY pw");
    exec(*admin, "GRANT CREATE SESSION, HANDED TO HOLDER");
    const struct
    {
        const char* sql;
        QString error;
    } cases[] = {
        { "CREATE USER WRONG1 IDENTIFIED BY pw DEFAULT TABLESPACE TEMP",
            "ORA-12910: cannot specify temporary tablespace as default tablespace" },
        { "ALTER USER HOLDER TEMPORARY TABLESPACE USERS",
            "ORA-12911: permanent tablespace cannot be temporary tablespace" },
        { "ALTER USER HOLDER TEMPORARY TABLESPACE UNDOTBS1",
            "ORA-12911: permanent tablespace cannot be temporary tablespace" },
        { "ALTER USER HOLDER DEFAULT TABLESPACE USERS TEMPORARY TABLESPACE TEMP", QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorText([&] { exec(*admin, c.sql); }), c.error) << c.sql;
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'WRONG1'"), "0");
    auto holder = logon("HOLDER", "pw");
    EXPECT_EQ(errorText([&] { exec(*holder, "GRANT HANDED TO SCOTT"); }),
        "ORA-01932: ADMIN option not granted for role 'HANDED'");
}
