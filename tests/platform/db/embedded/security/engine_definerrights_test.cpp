#include "embeddedfixture.h"

using namespace platform::db;

// Stored code runs with its owner's rights (roles off) unless it says AUTHID CURRENT_USER; triggers run as their
// owner. OWNR owns the code and a table of its own; CALLR may read SCOTT.EMP through a role, as OWNR may.
class DefinerRightsTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        admin = logon("KLADMIN", "kladmin");
        for (const char* sql : {
                 "CREATE USER OWNR IDENTIFIED BY ownr QUOTA UNLIMITED ON USERS",
                 "GRANT CREATE SESSION, CREATE PROCEDURE, CREATE TABLE, CREATE TRIGGER TO OWNR",
                 "CREATE USER CALLR IDENTIFIED BY callr",
                 "GRANT CREATE SESSION TO CALLR",
                 "CREATE ROLE EMP_READER",
                 "GRANT SELECT ON SCOTT.EMP TO EMP_READER",
                 "GRANT EMP_READER TO OWNR, CALLR",
             })
            exec(*admin, sql);
        owner = logon("OWNR", "ownr");
        exec(*owner, "CREATE TABLE SECRET (X NUMBER)");
        exec(*owner, "INSERT INTO SECRET VALUES (42)");
        exec(*owner, "CREATE TABLE T_LOG (ID NUMBER, R VARCHAR2(128))");
        exec(*owner, "GRANT SELECT, INSERT ON T_LOG TO CALLR");
        owner->commit();
        caller = logon("CALLR", "callr");
    }

    std::unique_ptr<Connection> admin;
    std::unique_ptr<Connection> owner;
    std::unique_ptr<Connection> caller;
};

namespace {

enum class Kind { Procedure, Function, Package, Trigger };

// What the code does, as PL/SQL that leaves its answer in R.
const char* const kCurrentUser = "R := SYS_CONTEXT('USERENV', 'CURRENT_USER');";
const char* const kCurrentSchema = "R := SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA');";
const char* const kSessionUser = "R := USER || ' ' || SYS_CONTEXT('USERENV', 'SESSION_USER');";
const char* const kOwnersTable = "SELECT TO_CHAR(MAX(X)) INTO R FROM SECRET;";
const char* const kTableThroughRole = "EXECUTE IMMEDIATE 'SELECT TO_CHAR(COUNT(*)) FROM SCOTT.EMP' INTO R;";
const char* const kGrant = "EXECUTE IMMEDIATE 'GRANT CREATE SYNONYM TO SCOTT'; R := 'granted';";

struct RightsCase
{
    Kind kind;
    const char* authid; // "" for definer's rights
    const char* caller;
    const char* statement;
    QString expected; // the answer, or the ORA number of the error
};

QString createUnit(Kind kind, int n, const RightsCase& c)
{
    const QString authid = QString::fromLatin1(c.authid);
    const QString statement = QString::fromLatin1(c.statement);
    switch (kind) {
    case Kind::Procedure:
        return QString("CREATE PROCEDURE U%1(R OUT VARCHAR2) %2 IS BEGIN %3 END;").arg(n).arg(authid, statement);
    case Kind::Function:
        return QString("CREATE FUNCTION U%1 RETURN VARCHAR2 %2 IS R VARCHAR2(128); BEGIN %3 RETURN R; END;")
            .arg(n)
            .arg(authid, statement);
    case Kind::Package:
        return QString("CREATE PACKAGE U%1 %2 IS PROCEDURE RUN(R OUT VARCHAR2); END;").arg(n).arg(authid);
    case Kind::Trigger:
        return QString("CREATE TRIGGER U%1 BEFORE INSERT ON T_LOG FOR EACH ROW WHEN (NEW.ID = %1) DECLARE R "
                       "VARCHAR2(128); BEGIN %2 :NEW.R := R; END;")
            .arg(n)
            .arg(statement);
    }
    return {};
}

} // namespace

TEST_F(DefinerRightsTest, StoredCodeRunsWithItsOwnersRightsUnlessItRunsWithTheCallers)
{
    const char* const invoker = "AUTHID CURRENT_USER";
    const RightsCase cases[] = {
        { Kind::Procedure, "", "CALLR", kCurrentUser, "OWNR" },
        { Kind::Procedure, "", "CALLR", kCurrentSchema, "OWNR" },
        { Kind::Procedure, "", "CALLR", kSessionUser, "CALLR CALLR" },
        { Kind::Procedure, "", "CALLR", kOwnersTable, "42" },
        { Kind::Procedure, "", "CALLR", kTableThroughRole, "942" },
        { Kind::Procedure, "", "KLADMIN", kGrant, "1031" },
        { Kind::Procedure, invoker, "CALLR", kCurrentUser, "CALLR" },
        { Kind::Procedure, invoker, "CALLR", kCurrentSchema, "CALLR" },
        { Kind::Procedure, invoker, "CALLR", kOwnersTable, "942" },
        { Kind::Procedure, invoker, "CALLR", kTableThroughRole, "14" },
        { Kind::Procedure, invoker, "CALLR", kGrant, "1031" },
        { Kind::Procedure, invoker, "KLADMIN", kGrant, "granted" },
        { Kind::Function, "", "CALLR", kCurrentUser, "OWNR" },
        { Kind::Function, "", "CALLR", kOwnersTable, "42" },
        { Kind::Function, "", "CALLR", kTableThroughRole, "942" },
        { Kind::Function, invoker, "CALLR", kCurrentUser, "CALLR" },
        { Kind::Function, invoker, "CALLR", kOwnersTable, "942" },
        { Kind::Function, invoker, "CALLR", kTableThroughRole, "14" },
        { Kind::Package, "", "CALLR", kCurrentUser, "OWNR" },
        { Kind::Package, "", "CALLR", kOwnersTable, "42" },
        { Kind::Package, "", "CALLR", kTableThroughRole, "942" },
        { Kind::Package, "", "KLADMIN", kGrant, "1031" },
        { Kind::Package, invoker, "CALLR", kCurrentUser, "CALLR" },
        { Kind::Package, invoker, "CALLR", kOwnersTable, "942" },
        { Kind::Trigger, "", "CALLR", kCurrentUser, "OWNR" },
        { Kind::Trigger, "", "CALLR", kSessionUser, "CALLR CALLR" },
        { Kind::Trigger, "", "CALLR", kOwnersTable, "42" },
        { Kind::Trigger, "", "CALLR", kTableThroughRole, "942" },
    };
    int n = 0;
    for (const RightsCase& c : cases) {
        ++n;
        exec(*owner, createUnit(c.kind, n, c));
        if (c.kind == Kind::Package)
            exec(*owner,
                QString("CREATE PACKAGE BODY U%1 IS PROCEDURE RUN(R OUT VARCHAR2) IS BEGIN %2 END; END;")
                    .arg(n)
                    .arg(QString::fromLatin1(c.statement)));
        if (c.kind != Kind::Trigger)
            exec(*owner, QString("GRANT EXECUTE ON U%1 TO PUBLIC").arg(n));
        Connection& session = QLatin1String(c.caller) == u"KLADMIN" ? *admin : *caller;
        QString answer;
        const int code = oraCode([&] {
            switch (c.kind) {
            case Kind::Function:
                answer = value(session, QString("SELECT OWNR.U%1 FROM DUAL").arg(n));
                break;
            case Kind::Trigger:
                exec(session, QString("INSERT INTO OWNR.T_LOG(ID) VALUES (%1)").arg(n));
                answer = value(session, QString("SELECT R FROM OWNR.T_LOG WHERE ID = %1").arg(n));
                break;
            default: {
                Query q(&session);
                q.setSql(QString(c.kind == Kind::Package ? "BEGIN OWNR.U%1.RUN(:R); END;" : "BEGIN OWNR.U%1(:R); END;")
                             .arg(n));
                q.paramByName("R").setDirection(ParamDirection::Output);
                q.execSql();
                answer = q.paramByName("R").value().toString();
            }
            }
        });
        session.rollback();
        EXPECT_EQ(code == 0 ? answer : QString::number(code), c.expected)
            << "case " << n << ": " << c.caller << " runs " << (*c.authid ? c.authid : "definer's rights") << " "
            << c.statement;
        // The caller's rights come back after the call, also after one that failed.
        EXPECT_EQ(value(session,
                      "SELECT SYS_CONTEXT('USERENV', 'CURRENT_USER') || ' ' || "
                      "SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') FROM DUAL"),
            QString("%1 %1").arg(QLatin1String(c.caller)))
            << "case " << n;
    }
    EXPECT_EQ(oraCode([&] { value(*caller, "SELECT COUNT(*) FROM OWNR.SECRET"); }), 942);
    EXPECT_EQ(value(*caller, "SELECT COUNT(*) FROM SCOTT.EMP"), "14") << "the caller's roles are on again";
}

// A unit running another's: a definer's rights unit called from code that runs with the caller's rights, and the
// other way round.
TEST_F(DefinerRightsTest, NestedCallsTakeTheRightsOfTheUnitTheyEnter)
{
    exec(*owner,
        "CREATE FUNCTION READ_SECRET RETURN NUMBER IS N NUMBER; BEGIN SELECT MAX(X) INTO N FROM SECRET; "
        "RETURN N; END;");
    exec(*owner,
        "CREATE PROCEDURE BY_CALLER(R OUT VARCHAR2) AUTHID CURRENT_USER IS BEGIN R := READ_SECRET || ' ' || "
        "SYS_CONTEXT('USERENV', 'CURRENT_USER'); END;");
    exec(*owner, "CREATE PROCEDURE BY_OWNER(R OUT VARCHAR2) IS BEGIN BY_CALLER(R); END;");
    exec(*owner, "GRANT EXECUTE ON BY_CALLER TO CALLR");
    exec(*owner, "GRANT EXECUTE ON BY_OWNER TO CALLR");
    const auto call = [&](const QString& procedure) {
        Query q(caller.get());
        q.setSql("BEGIN OWNR." + procedure + "(:R); END;");
        q.paramByName("R").setDirection(ParamDirection::Output);
        q.execSql();
        return q.paramByName("R").value().toString();
    };
    // BY_CALLER names READ_SECRET as its owner's function and needs no privilege of the caller on it.
    EXPECT_EQ(call("BY_CALLER"), "42 CALLR");
    EXPECT_EQ(call("BY_OWNER"), "42 OWNR");
}

// DDL run by EXECUTE IMMEDIATE inside a called procedure commits and changes the catalog while the procedure and its
// package still run: they run on to their end.
TEST_F(DefinerRightsTest, DdlInsideACalledProcedureLeavesTheRunningCodeInPlace)
{
    exec(*owner, "CREATE PACKAGE COUNTER IS CALLS NUMBER := 0; PROCEDURE MAKE(N NUMBER); END;");
    exec(*owner,
        "CREATE PACKAGE BODY COUNTER IS PROCEDURE MAKE(N NUMBER) IS BEGIN CALLS := CALLS + 1; "
        "EXECUTE IMMEDIATE 'CREATE TABLE MADE_' || N || ' (X NUMBER)'; "
        "EXECUTE IMMEDIATE 'INSERT INTO MADE_' || N || ' VALUES (' || CALLS || ')'; "
        "EXECUTE IMMEDIATE 'GRANT SELECT ON MADE_' || N || ' TO KLADMIN'; END; END;");
    exec(*owner, "CREATE PROCEDURE MAKE_TWO IS BEGIN COUNTER.MAKE(1); COUNTER.MAKE(2); END;");
    exec(*owner, "GRANT EXECUTE ON MAKE_TWO TO PUBLIC");
    exec(*admin, "BEGIN OWNR.MAKE_TWO; END;");
    EXPECT_EQ(rows(*admin,
                  "SELECT OWNER, TABLE_NAME FROM DBA_TABLES WHERE TABLE_NAME IN ('MADE_1', 'MADE_2') "
                  "ORDER BY 2"),
        QList<QStringList>({ { "OWNR", "MADE_1" }, { "OWNR", "MADE_2" } }));
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM OWNR.MADE_1, OWNR.MADE_2"), "1");
}
