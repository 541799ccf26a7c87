#include "embeddedfixture.h"

using namespace platform::db;

// SCOTT holds SELECT, INSERT and UPDATE on SALES.CUSTOMERS without GRANT OPTION, and SELECT on SALES.ORDERS only
// through the role SALES_READER.
class PrivilegesTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        admin = logon("KLADMIN", "kladmin");
        scott = logon("SCOTT", "tiger");
        sales = logon("SALES", "sales");
    }

    struct Case
    {
        const char* user;
        const char* sql;
        int code; // the ORA number, 0 for success
    };

    void expectCodes(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            Connection& session = QLatin1String(c.user) == u"SCOTT" ? *scott
                : QLatin1String(c.user) == u"SALES"                 ? *sales
                                                                    : *admin;
            EXPECT_EQ(oraCode([&] { exec(session, c.sql); }), c.code) << c.user << ": " << c.sql;
        }
    }

    std::unique_ptr<Connection> admin;
    std::unique_ptr<Connection> scott;
    std::unique_ptr<Connection> sales;
};

TEST_F(PrivilegesTest, AViewIsGrantedToOthersOnlyWhenItsOwnerMayPassOnWhatItReads)
{
    expectCodes({
        { "SCOTT", "CREATE VIEW V_CUST AS SELECT CUSTOMER_NAME FROM SALES.CUSTOMERS", 0 },
        { "SCOTT", "GRANT SELECT ON V_CUST TO PUBLIC", 1720 },
        { "SCOTT", "GRANT INSERT ON V_CUST TO KLADMIN", 1720 },
        { "SCOTT", "CREATE VIEW V_OWN AS SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO", 0 },
        { "SCOTT", "GRANT SELECT ON V_OWN TO PUBLIC", 0 },
        { "SCOTT", "CREATE VIEW V_DUAL AS SELECT SYSDATE AS NOW FROM DUAL", 0 },
        { "SCOTT", "GRANT SELECT ON V_DUAL TO PUBLIC", 0 },
        // A DBA granting SCOTT's view passes on no more than SCOTT may.
        { "KLADMIN", "GRANT SELECT ON SCOTT.V_CUST TO PUBLIC", 1720 },
        { "SALES", "GRANT SELECT ON CUSTOMERS TO SCOTT WITH GRANT OPTION", 0 },
        { "SCOTT", "GRANT SELECT ON V_CUST TO PUBLIC", 0 },
        { "SCOTT", "GRANT INSERT ON V_CUST TO KLADMIN", 1720 },
    });
    EXPECT_EQ(errorText([&] { exec(*scott, "GRANT INSERT ON V_CUST TO KLADMIN"); }),
        "ORA-01720: grant option does not exist for 'SALES.CUSTOMERS'");
}

TEST_F(PrivilegesTest, RolesAreOffInViewsAndStoredCode)
{
    exec(*sales, "GRANT EXECUTE ON ORDER_PKG TO SALES_READER");
    expectCodes({
        { "SCOTT", "CREATE VIEW V_ORDERS AS SELECT ORDER_ID FROM SALES.ORDERS", 1031 },
        { "SCOTT", "CREATE VIEW V_CUST AS SELECT CUSTOMER_NAME FROM SALES.CUSTOMERS", 0 },
        // A DBA's view in SCOTT's schema has SCOTT's rights, not the DBA's.
        { "KLADMIN", "CREATE VIEW SCOTT.V_ITEMS AS SELECT ORDER_ID FROM SALES.ORDER_ITEMS", 1031 },
        { "KLADMIN", "CREATE VIEW SCOTT.V_SECRET AS SELECT USERNAME FROM DBA_USERS", 1031 },
        { "SCOTT",
            "CREATE PROCEDURE COUNT_ORDERS(N OUT NUMBER) IS BEGIN SELECT COUNT(*) INTO N FROM SALES.ORDERS; END;", 0 },
        { "SCOTT", "BEGIN DECLARE N NUMBER; BEGIN COUNT_ORDERS(N); END; END;", 942 },
        { "SCOTT", "CREATE PROCEDURE TOTAL IS N NUMBER; BEGIN N := SALES.ORDER_PKG.ORDER_TOTAL(1001); END;", 24344 },
        // The session itself has its roles.
        { "SCOTT", "BEGIN DECLARE N NUMBER; BEGIN N := SALES.ORDER_PKG.ORDER_TOTAL(1001); END; END;", 0 },
        { "SCOTT", "SELECT COUNT(*) FROM SALES.ORDERS", 0 },
    });
    EXPECT_EQ(value(*scott, "SELECT TEXT FROM USER_ERRORS WHERE NAME = 'TOTAL'").left(10), "PLS-00201:");
}

TEST_F(PrivilegesTest, ATriggerOnAnotherSchemasTableTakesCreateAnyTrigger)
{
    const char* onCustomers
        = "CREATE TRIGGER TRG_CUST BEFORE INSERT ON SALES.CUSTOMERS FOR EACH ROW BEGIN :NEW.EMAIL := 'x'; END;";
    expectCodes({
        { "SCOTT", onCustomers, 1031 },
        { "SCOTT", "CREATE TRIGGER TRG_DDL AFTER DDL ON SALES.SCHEMA BEGIN NULL; END;", 1031 },
        { "SCOTT", "CREATE TRIGGER TRG_EMP BEFORE INSERT ON EMP FOR EACH ROW BEGIN NULL; END;", 0 },
        { "KLADMIN", "CREATE TRIGGER SCOTT.TRG_DEPT BEFORE INSERT ON SCOTT.DEPT FOR EACH ROW BEGIN NULL; END;", 0 },
        { "KLADMIN", "GRANT CREATE ANY TRIGGER TO SCOTT", 0 },
    });
    auto again = logon("SCOTT", "tiger");
    EXPECT_EQ(oraCode([&] { exec(*again, onCustomers); }), 0);
    EXPECT_EQ(value(*admin, "SELECT OWNER || '.' || TABLE_OWNER FROM DBA_TRIGGERS WHERE TRIGGER_NAME = 'TRG_CUST'"),
        "SCOTT.SALES");
}

TEST_F(PrivilegesTest, SetRoleEnablesOnlyRolesGrantedToTheUser)
{
    exec(*admin, "CREATE ROLE GUARDED IDENTIFIED BY \"Guard1\"");
    exec(*admin, "GRANT GUARDED TO SCOTT");
    expectCodes({
        { "SCOTT", "CREATE PROCEDURE NO_ROLES IS BEGIN EXECUTE IMMEDIATE 'SET ROLE NONE'; END;", 0 },
        { "SCOTT", "BEGIN NO_ROLES; END;", 6565 },
        { "SCOTT", "SET ROLE DBA", 1924 },
        { "SCOTT", "SET ROLE NO_SUCH_ROLE", 1924 },
        { "SCOTT", "SET ROLE CONNECT, DBA", 1924 },
        { "SCOTT", "SET ROLE GUARDED", 1979 },
        { "SCOTT", "SET ROLE GUARDED IDENTIFIED BY \"wrong\"", 1979 },
        { "SCOTT", "SELECT COUNT(*) FROM SALES.ORDERS", 0 },
        { "SCOTT", "SET ROLE NONE", 0 },
        { "SCOTT", "SELECT COUNT(*) FROM SALES.ORDERS", 942 },
        { "SCOTT", "CREATE TABLE NO_RESOURCE (X NUMBER)", 1031 },
        { "SCOTT", "SET ROLE SALES_READER", 0 },
        { "SCOTT", "SELECT COUNT(*) FROM SALES.ORDERS", 0 },
        { "SCOTT", "SET ROLE ALL EXCEPT SALES_READER", 0 },
        { "SCOTT", "SELECT COUNT(*) FROM SALES.ORDERS", 942 },
        { "SCOTT", "SET ROLE GUARDED IDENTIFIED BY \"Guard1\", SALES_READER", 0 },
        { "SCOTT", "SELECT COUNT(*) FROM SALES.ORDERS", 0 },
    });
    exec(*scott, "SET ROLE NONE");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM SESSION_ROLES"), "0");
    // ALL leaves out a role with a password.
    exec(*scott, "SET ROLE ALL");
    EXPECT_EQ(rows(*scott, "SELECT ROLE FROM SESSION_ROLES ORDER BY ROLE"),
        QList<QStringList>({ { "CONNECT" }, { "RESOURCE" }, { "SALES_READER" } }));
}

TEST_F(PrivilegesTest, DefaultRolesAreWhatTheNextLogonEnables)
{
    exec(*admin, "CREATE ROLE GUARDED IDENTIFIED BY \"Guard1\"");
    exec(*admin, "CREATE ROLE HELPER");
    exec(*admin, "GRANT GUARDED, HELPER TO SCOTT");
    // Without roles SCOTT may still log on.
    exec(*admin, "GRANT CREATE SESSION TO SCOTT");
    const auto nextLogon = [] {
        auto session = logon("SCOTT", "tiger");
        return rows(*session, "SELECT ROLE FROM SESSION_ROLES ORDER BY ROLE");
    };
    const auto defaults = [&] {
        return rows(*admin,
            "SELECT GRANTED_ROLE FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'SCOTT' AND DEFAULT_ROLE = 'YES' ORDER BY 1");
    };
    using Roles = QList<QStringList>;
    const Roles all = { { "CONNECT" }, { "GUARDED" }, { "HELPER" }, { "RESOURCE" }, { "SALES_READER" } };
    const Roles allButGuarded = { { "CONNECT" }, { "HELPER" }, { "RESOURCE" }, { "SALES_READER" } };
    // A role with a password is a default role, but no logon enables it without its password.
    EXPECT_EQ(defaults(), all);
    EXPECT_EQ(nextLogon(), allButGuarded);
    const Roles before = rows(*scott, "SELECT ROLE FROM SESSION_ROLES ORDER BY ROLE");
    struct Case
    {
        const char* clause;
        int code;
        Roles enabled; // at the next logon
        Roles defaults;
    };
    const Roles chosen = { { "CONNECT" }, { "SALES_READER" } };
    for (const Case& c : std::initializer_list<Case> {
             { "DEFAULT ROLE CONNECT, SALES_READER", 0, chosen, chosen },
             { "DEFAULT ROLE GUARDED", 1979, chosen, chosen },
             { "DEFAULT ROLE NO_SUCH_ROLE", 1919, chosen, chosen },
             { "DEFAULT ROLE DBA", 1955, chosen, chosen },
             { "DEFAULT ROLE ALL EXCEPT RESOURCE, GUARDED", 0, { { "CONNECT" }, { "HELPER" }, { "SALES_READER" } },
                 { { "CONNECT" }, { "HELPER" }, { "SALES_READER" } } },
             { "DEFAULT ROLE NONE", 0, {}, {} },
             { "DEFAULT ROLE ALL", 0, allButGuarded, all },
         }) {
        EXPECT_EQ(oraCode([&] { exec(*admin, QString("ALTER USER SCOTT ") + c.clause); }), c.code) << c.clause;
        EXPECT_EQ(defaults(), c.defaults) << c.clause;
        EXPECT_EQ(nextLogon(), c.enabled) << c.clause;
    }
    // A session keeps the roles it has; a role left out at logon is still enabled by SET ROLE.
    EXPECT_EQ(rows(*scott, "SELECT ROLE FROM SESSION_ROLES ORDER BY ROLE"), before);
    exec(*admin, "ALTER USER SCOTT DEFAULT ROLE CONNECT");
    exec(*admin, "CREATE ROLE LATER");
    exec(*admin, "GRANT LATER TO SCOTT");
    auto later = logon("SCOTT", "tiger");
    EXPECT_EQ(rows(*later, "SELECT ROLE FROM SESSION_ROLES ORDER BY ROLE"), Roles({ { "CONNECT" } }));
    exec(*later, "SET ROLE LATER, HELPER");
    EXPECT_EQ(rows(*later, "SELECT ROLE FROM SESSION_ROLES ORDER BY ROLE"), Roles({ { "HELPER" }, { "LATER" } }));
    exec(*admin, "ALTER USER SCOTT DEFAULT ROLE ALL");
    exec(*admin, "CREATE ROLE LAST");
    exec(*admin, "GRANT LAST TO SCOTT");
    EXPECT_TRUE(nextLogon().contains(QStringList { "LAST" }));
    EXPECT_EQ(oraCode([&] { exec(*admin, "CREATE USER NEWCOMER IDENTIFIED BY newcomer DEFAULT ROLE ALL"); }), 922);
}

TEST_F(PrivilegesTest, SessionTraceAndChangesTakeTheirOwnPrivilege)
{
    exec(*admin, "CREATE USER CLERK IDENTIFIED BY clerk");
    exec(*admin, "GRANT CREATE SESSION TO CLERK");
    exec(*sales, "CREATE TABLE HIDDEN (X NUMBER)");
    auto clerk = logon("CLERK", "clerk");
    const auto clerkCode = [&](const char* sql) { return oraCode([&] { exec(*clerk, sql); }); };
    EXPECT_EQ(clerkCode("ALTER SESSION SET SQL_TRACE = TRUE"), 1031);
    EXPECT_EQ(clerkCode("ALTER SESSION SET EVENTS '10046 trace name context forever, level 12'"), 1031);
    EXPECT_EQ(clerkCode("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'"), 0);
    exec(*admin, "GRANT ALTER SESSION TO CLERK");
    auto traced = logon("CLERK", "clerk");
    EXPECT_EQ(oraCode([&] { exec(*traced, "ALTER SESSION SET SQL_TRACE = TRUE"); }), 0);
    exec(*traced, "ALTER SESSION SET SQL_TRACE = FALSE");

    expectCodes({
        { "SCOTT", "INSERT INTO SALES.PRODUCTS VALUES (301, 'X', 1, 'ST')", 1031 },
        { "SCOTT", "DELETE FROM SALES.CUSTOMERS", 1031 },
        { "SCOTT", "UPDATE SALES.ORDERS SET STATUS = 'DONE'", 1031 },
        { "SCOTT", "DELETE FROM SALES.HIDDEN", 942 },
        { "SCOTT", "UPDATE SALES.CUSTOMERS SET KANA = KANA WHERE CUSTOMER_ID = 1", 0 },
    });
}
