#include "securityeditors/privileges/granteeddl.h"
#include "securityeditors/privileges/privilegeddl.h"
#include "securityeditors/profile/profileddl.h"
#include "securityeditors/role/roleddl.h"
#include "securityeditors/user/userddl.h"
#include "securityeditors/user/usersourcecheck.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

TEST(PrivilegeDdl, ChangedTicksGiveGrantsAndRevokesAndAClearedAdminOptionIsRevoked)
{
    const QList<TGrantLine> roles { { "CONNECT", true, false, false, false }, { "DBA", false, false, true, true },
        { "Mixed", true, false, true, true }, { "RESOURCE", true, true, true, true } };
    const QList<TGrantLine> privileges { { "CREATE TABLE", false, false, true, false },
        { "SYSDBA", true, true, false, false } };
    EXPECT_EQ(ChangedGrants(roles, privileges, "SCOTT"),
        QStringList({ "GRANT CONNECT TO SCOTT", "/", "REVOKE DBA FROM SCOTT", "/", "REVOKE \"Mixed\" FROM SCOTT", "/",
            "GRANT \"Mixed\" TO SCOTT", "/", "REVOKE CREATE TABLE FROM SCOTT", "/",
            "GRANT SYSDBA TO SCOTT WITH ADMIN OPTION", "/" }));
    EXPECT_TRUE(DropsAdminOption(roles));
    EXPECT_FALSE(DropsAdminOption(privileges));
    EXPECT_EQ(NewGranteeGrants({ { "DBA", true, true, false, false }, { "CONNECT", false, true, false, false } },
                  { { "CREATE SESSION", true, false, false, false } },
                  { { "SELECT ON SCOTT.EMP", true }, { "READ ON DIRECTORY KL_DIR", false } }, "new user"),
        QStringList({ "GRANT DBA TO \"new user\" WITH ADMIN OPTION", "/", "GRANT CREATE SESSION TO \"new user\"", "/",
            "GRANT SELECT ON SCOTT.EMP TO \"new user\" WITH GRANT OPTION", "/",
            "GRANT READ ON DIRECTORY KL_DIR TO \"new user\"", "/" }));
    EXPECT_EQ(ObjectPrivilegeText("READ      ", "SYS", "KL_DIR", "DIRECTORY"), "READ ON DIRECTORY KL_DIR");
    EXPECT_EQ(ObjectPrivilegeText("SELECT    ", "SCOTT", "emp", ""), "SELECT ON SCOTT.\"emp\"");
    EXPECT_EQ(RevokeObjectPrivilege("SELECT ON SCOTT.EMP", "R1", true, true),
        "REVOKE SELECT ON SCOTT.EMP FROM R1 CASCADE CONSTRAINTS FORCE");
}

TEST(PrivilegeDdl, PasswordsAreQuotedWithTheirCaseAndAnUnreadPasswordIsRefusedOnTheSourcePage)
{
    EXPECT_EQ(PasswordClause("Tiger#1"), "IDENTIFIED BY \"Tiger#1\"");
    EXPECT_EQ(PasswordClause(kUnreadPassword), "IDENTIFIED BY " + kUnreadPassword);
    EXPECT_TRUE(LacksPassword("IDENTIFIED BY " + kUnreadPassword));
    EXPECT_FALSE(LacksPassword("IDENTIFIED BY \"x\""));
    EXPECT_FALSE(LacksPassword("NOT IDENTIFIED"));
    EXPECT_FALSE(PasswordWritable("a\"b"));
}

TEST(ProfileDdl, LimitsAreWrittenInOrderWithPrivateSgaInWholeKilobytes)
{
    struct Case
    {
        QString stored;
        QString shown;
        bool bytes;
    };
    for (const Case& c : { Case { "10240", "10", false }, Case { "10752", "10752", true },
             Case { "UNLIMITED", "UNLIMITED", false }, Case { "DEFAULT", "DEFAULT", false } }) {
        bool bytes = false;
        EXPECT_EQ(ProfileLimitShown("PRIVATE_SGA", c.stored, &bytes), c.shown);
        EXPECT_EQ(bytes, c.bytes) << c.stored.toStdString();
    }
    EXPECT_EQ(ProfileLimitShown("PASSWORD_VERIFY_FUNCTION", "UNLIMITED"), "NULL");
    EXPECT_EQ(ProfileLimitLine("PRIVATE_SGA", "20", ""), "PRIVATE_SGA 20K");
    EXPECT_EQ(ProfileLimitLine("PRIVATE_SGA", "10752", "10752"), "PRIVATE_SGA 10752");
    EXPECT_EQ(ProfileLimitLine("PRIVATE_SGA", "10.5", ""), "PRIVATE_SGA 10.5");

    TProfileLimits limits { QStringList(16, "DEFAULT"), {} };
    const QStringList created = ProfileCreateScript("P1", limits, true);
    ASSERT_EQ(created.size(), 18);
    EXPECT_EQ(created.first(), "CREATE PROFILE P1 LIMIT");
    EXPECT_EQ(created[1], "SESSIONS_PER_USER DEFAULT");
    EXPECT_EQ(created[16], "PASSWORD_VERIFY_FUNCTION DEFAULT");
    EXPECT_EQ(ProfileCreateScript("P1", limits, false).size(), 11);

    const QStringList loaded = limits.Values;
    limits.Values[5] = "20";
    limits.Values[9] = "";
    EXPECT_EQ(ProfileAlterScript("P1", limits, loaded, true),
        QStringList({ "ALTER PROFILE P1 LIMIT", "PRIVATE_SGA 20K", "/" }));
    limits.Values[5] = loaded[5];
    EXPECT_TRUE(ProfileAlterScript("P1", limits, loaded, true).isEmpty());
    EXPECT_EQ(ProfileDropScript("P1", true).first(), "DROP PROFILE P1 CASCADE");
}

TEST(UserDdl, CreateAndAlterWriteTheChangedClausesAndQuotas)
{
    EXPECT_EQ(QuotaClause("USERS", "10240"), "QUOTA 10240K ON USERS");
    EXPECT_EQ(QuotaClause("USERS", "10M"), "QUOTA 10M ON USERS");
    EXPECT_EQ(QuotaClause("users", "UNLIMITED"), "QUOTA UNLIMITED ON \"users\"");
    EXPECT_EQ(QuotaClause("USERS", "0"), "QUOTA 0 ON USERS");
    EXPECT_EQ(QuotaShown("-1"), "UNLIMITED");
    EXPECT_EQ(QuotaShown("0"), "");
    EXPECT_EQ(QuotaShown(""), "");

    TUserDefinition user;
    user.Password = "Pw1";
    user.DefaultTablespace = "USERS";
    user.Profile = "DEFAULT";
    user.Lock = true;
    user.Quotas = { { "KLDATA", "", "" }, { "USERS", "10M", "" } };
    EXPECT_EQ(UserCreateScript("NEWBIE", user),
        QStringList({ "CREATE USER NEWBIE", "IDENTIFIED BY \"Pw1\"", "DEFAULT TABLESPACE USERS", "PROFILE \"DEFAULT\"",
            "ACCOUNT LOCK", "QUOTA 10M ON USERS", "/" }));
    user.WriteQuotas = false;
    EXPECT_FALSE(UserCreateScript("NEWBIE", user).contains("QUOTA 10M ON USERS"));

    TUserChanges changes;
    changes.DefaultTablespace = true;
    EXPECT_EQ(
        UserAlterScript("SCOTT", user, changes), QStringList({ "ALTER USER SCOTT", "DEFAULT TABLESPACE USERS", "/" }));
    user.Lock = false;
    changes = { false, false, false, false, true, true };
    EXPECT_EQ(UserAlterScript("SCOTT", user, changes), QStringList({ "ALTER USER SCOTT", "ACCOUNT UNLOCK", "/" }));
    user.Auth = TGranteeAuth::Global;
    user.ExternalName = "CN=o'brien";
    EXPECT_EQ(UserAuthLine(user), "IDENTIFIED GLOBALLY AS 'CN=o''brien'");
    EXPECT_TRUE(UserAlterScript("SCOTT", user, {}).isEmpty());
    EXPECT_EQ(UserDropScript("SCOTT", true).first(), "DROP USER SCOTT CASCADE");
}

TEST(RoleDdl, AuthenticationLinesAndTheRegrantsOfARecreation)
{
    EXPECT_EQ(RoleCreateScript("R1", TGranteeAuth::None, ""), QStringList({ "CREATE ROLE R1", "NOT IDENTIFIED", "/" }));
    EXPECT_EQ(
        RoleAlterScript("R1", TGranteeAuth::None, "", true), QStringList({ "ALTER ROLE R1", "NOT IDENTIFIED", "/" }));
    EXPECT_EQ(RoleAuthLine(TGranteeAuth::Password, "Pw"), "IDENTIFIED BY \"Pw\"");
    EXPECT_EQ(RoleAuthLine(TGranteeAuth::External, ""), "IDENTIFIED EXTERNALLY");
    EXPECT_TRUE(RoleAlterScript("R1", TGranteeAuth::Global, "", false).isEmpty());
    EXPECT_EQ(RoleAuthFromDictionary("GLOBAL"), TGranteeAuth::Global);
    EXPECT_EQ(RoleAuthFromDictionary("NO"), TGranteeAuth::None);
    EXPECT_EQ(RoleRegrants("R1", { { "KLADMIN", true }, { "SCOTT", false }, { "BOSS", true } }, "KLADMIN"),
        QStringList({ "GRANT R1 TO SCOTT", "/", "GRANT R1 TO BOSS WITH ADMIN OPTION", "/" }));
}

// Grants of privileges and roles the server has, with their options, and an ALTER USER of the user pass the check
// of the whole text; a privilege the server does not have is named.
TEST(UserSourceCheck, SoundGrantsPassAndAnUnknownPrivilegeIsNamed)
{
    TUserSourceNames known;
    known.SystemPrivileges = QStringList { "CREATE SESSION", "CREATE TABLE" };
    known.Roles = QStringList { "CONNECT" };
    const QStringList sound { "CREATE USER ROOKIE IDENTIFIED BY b;",
        "GRANT CONNECT, CREATE SESSION TO ROOKIE WITH ADMIN OPTION;",
        "GRANT SELECT, UPDATE (SAL, COMM) ON SCOTT.EMP TO \"ROOKIE\" WITH GRANT OPTION", "/",
        "ALTER USER ROOKIE DEFAULT ROLE ALL;" };
    EXPECT_EQ(UserSourceFault(sound, "ROOKIE", known), QString());
    EXPECT_EQ(UserSourceFault(sound, "ROOKIE", {}), QString()) << "unknown lists are not checked";
    EXPECT_EQ(UserSourceFault(
                  { "CREATE USER ROOKIE IDENTIFIED BY b;", "GRANT CREATE TABLE, RESORCE TO ROOKIE;" }, "ROOKIE", known),
        "権限またはロール RESORCE が見つかりません。ユーザーを削除せずに中止しました。");
    EXPECT_EQ(UserSourceFault(
                  { "CREATE USER ROOKIE IDENTIFIED BY b;", "GRANT CONNECT TO ROOKIE WITH OPTION;" }, "ROOKIE", known),
        "ソースの 2 行目「WITH」はユーザーに権限を与える文として正しくありません。ユーザーを削除せずに中止しました。");
}
