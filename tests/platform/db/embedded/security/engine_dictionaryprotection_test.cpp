#include "embeddedfixture.h"

using namespace platform::db;

// ANY privileges reach every schema but SYS's: the dictionary's objects are changed, granted and run only by SYS
// itself (a SYSDBA logon), as with the database's dictionary protection on. MALLORY holds the ANY privileges an
// attacker would use; SYS owns a procedure that makes its argument a DBA.
class DictionaryProtectionTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        admin = logon("KLADMIN", "kladmin");
        for (const char* sql : {
                 "CREATE USER MALLORY IDENTIFIED BY mallory",
                 "GRANT CREATE SESSION, CREATE ANY PROCEDURE, EXECUTE ANY PROCEDURE, ALTER ANY PROCEDURE, "
                 "CREATE ANY TRIGGER, GRANT ANY OBJECT PRIVILEGE, DROP ANY TABLE, ALTER ANY TABLE, "
                 "CREATE ANY INDEX, COMMENT ANY TABLE, SELECT ANY TABLE, ANALYZE ANY TO MALLORY",
             })
            exec(*admin, sql);
        sysdba = logon("KLADMIN", "kladmin", { "AuthMode=SysDBA" });
        exec(*sysdba,
            "CREATE PROCEDURE MAKE_DBA(U VARCHAR2) AUTHID DEFINER IS BEGIN EXECUTE IMMEDIATE 'GRANT DBA TO ' || U; "
            "END;");
        mallory = logon("MALLORY", "mallory");
    }

    // What SYS owns and has granted, and the triggers on its objects, as a DBA sees them.
    QList<QStringList> dictionaryState()
    {
        QList<QStringList> state = rows(*admin,
            "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS, TO_CHAR(LAST_DDL_TIME, 'YYYYMMDDHH24MISS') FROM DBA_OBJECTS "
            "WHERE OWNER = 'SYS' ORDER BY 1, 2");
        state += rows(
            *admin, "SELECT TABLE_NAME, GRANTEE, PRIVILEGE FROM DBA_TAB_PRIVS WHERE OWNER = 'SYS' ORDER BY 1, 2, 3");
        state += rows(*admin, "SELECT OWNER, TRIGGER_NAME FROM DBA_TRIGGERS WHERE TABLE_OWNER = 'SYS' ORDER BY 1, 2");
        state += rows(*admin, "SELECT COMMENTS FROM DBA_TAB_COMMENTS WHERE OWNER = 'SYS' AND COMMENTS IS NOT NULL");
        return state;
    }

    std::unique_ptr<Connection> admin;
    std::unique_ptr<Connection> sysdba;
    std::unique_ptr<Connection> mallory;
};

TEST_F(DictionaryProtectionTest, AnyPrivilegesLeaveTheDictionaryAlone)
{
    const QList<QStringList> before = dictionaryState();
    ASSERT_FALSE(before.isEmpty());
    struct Attempt
    {
        const char* sql;
        int code;
    };
    for (const Attempt& attempt : std::initializer_list<Attempt> {
             { "CREATE PROCEDURE SYS.P IS BEGIN EXECUTE IMMEDIATE 'GRANT DBA TO MALLORY'; END;", 1031 },
             { "CREATE OR REPLACE PROCEDURE SYS.MAKE_DBA(U VARCHAR2) IS BEGIN NULL; END;", 1031 },
             { "BEGIN SYS.MAKE_DBA('MALLORY'); END;", 6550 },
             { "ALTER PROCEDURE SYS.MAKE_DBA COMPILE", 1031 },
             { "DROP PROCEDURE SYS.MAKE_DBA", 1031 },
             { "CREATE TRIGGER MALLORY.T_PLAN BEFORE INSERT ON SYS.PLAN_TABLE$ FOR EACH ROW BEGIN NULL; END;", 1031 },
             { "CREATE TRIGGER SYS.T_EMP BEFORE INSERT ON SCOTT.EMP FOR EACH ROW BEGIN NULL; END;", 1031 },
             { "CREATE TRIGGER MALLORY.T_DDL AFTER DDL ON SYS.SCHEMA BEGIN NULL; END;", 1031 },
             { "GRANT SELECT ON SYS.DBA_USERS TO SCOTT", 1031 },
             { "GRANT EXECUTE ON SYS.MAKE_DBA TO PUBLIC", 1031 },
             { "REVOKE SELECT ON SYS.PLAN_TABLE$ FROM PUBLIC", 1927 },
             { "DROP TABLE SYS.PLAN_TABLE$", 1031 },
             { "ALTER TABLE SYS.PLAN_TABLE$ ADD (X NUMBER)", 1031 },
             { "CREATE INDEX MALLORY.I_PLAN ON SYS.PLAN_TABLE$ (ID)", 1031 },
             { "COMMENT ON TABLE SYS.PLAN_TABLE$ IS 'mine'", 1031 },
             { "BEGIN DBMS_UTILITY.COMPILE_SCHEMA('SYS'); END;", 20000 },
         }) {
        EXPECT_EQ(oraCode([&] { exec(*mallory, attempt.sql); }), attempt.code) << attempt.sql;
        EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'MALLORY'"), "0") << attempt.sql;
        EXPECT_EQ(dictionaryState(), before) << attempt.sql;
    }
    auto again = logon("MALLORY", "mallory");
    EXPECT_EQ(rows(*again, "SELECT ROLE FROM SESSION_ROLES"), QList<QStringList>());
    EXPECT_EQ(oraCode([&] { exec(*again, "EXPLAIN PLAN FOR SELECT * FROM DUAL"); }), 0);
}

TEST_F(DictionaryProtectionTest, TheSameAnyPrivilegesReachOtherSchemas)
{
    for (const char* sql : {
             "CREATE PROCEDURE SCOTT.P IS BEGIN NULL; END;",
             "BEGIN SCOTT.P; END;",
             "ALTER PROCEDURE SCOTT.P COMPILE",
             "CREATE TRIGGER MALLORY.T_BONUS BEFORE INSERT ON SCOTT.BONUS FOR EACH ROW BEGIN NULL; END;",
             "GRANT SELECT ON SCOTT.BONUS TO SALES",
             "CREATE INDEX MALLORY.I_BONUS ON SCOTT.BONUS (ENAME)",
             "COMMENT ON TABLE SCOTT.BONUS IS 'read'",
             "ALTER TABLE SCOTT.BONUS ADD (X NUMBER)",
             "DROP TABLE SCOTT.BONUS",
         })
        EXPECT_EQ(oraCode([&] { exec(*mallory, sql); }), 0) << sql;
}

TEST_F(DictionaryProtectionTest, SysAndTheDictionaryReadersKeepTheirRights)
{
    exec(*admin, "GRANT SELECT ANY DICTIONARY TO SCOTT");
    auto scott = logon("SCOTT", "tiger");
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT COUNT(*) FROM SYS.DBA_USERS"); }), 0);
    EXPECT_EQ(oraCode([&] { value(*mallory, "SELECT COUNT(*) FROM SYS.DBA_USERS"); }), 942);
    for (const char* sql : {
             "GRANT EXECUTE ON MAKE_DBA TO KLADMIN",
             "CREATE TRIGGER T_PLAN BEFORE INSERT ON PLAN_TABLE$ FOR EACH ROW BEGIN NULL; END;",
             "DROP TRIGGER T_PLAN",
             "COMMENT ON TABLE PLAN_TABLE$ IS 'plans'",
             "DROP PROCEDURE MAKE_DBA",
         })
        EXPECT_EQ(oraCode([&] { exec(*sysdba, sql); }), 0) << sql;
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'SYS' AND OBJECT_NAME = 'MAKE_DBA'"), "0");
}
