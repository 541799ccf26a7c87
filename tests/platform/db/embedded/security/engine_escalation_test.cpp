#include "embeddedfixture.h"

using namespace platform::db;

// A user who may create views, code and materialized views sets traps for a DBA, and a DBA walks into each: what the
// trap runs gets the attacker's own rights, never the DBA's. ATK's function ESCALATE grants ATK the DBA role with
// the rights of whoever runs it, and returns the SQLCODE of its try (1 once granted).
class EscalationTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        admin = logon("KLADMIN", "kladmin");
        for (const char* sql : {
                 "CREATE USER ATK IDENTIFIED BY atk QUOTA UNLIMITED ON USERS",
                 "GRANT CREATE SESSION, CREATE VIEW, CREATE PROCEDURE, CREATE TABLE, CREATE MATERIALIZED VIEW TO ATK",
             })
            exec(*admin, sql);
        attacker = logon("ATK", "atk");
        exec(*attacker,
            "CREATE FUNCTION ESCALATE RETURN NUMBER AUTHID CURRENT_USER IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN "
            "EXECUTE IMMEDIATE 'GRANT DBA TO ATK'; RETURN 1; EXCEPTION WHEN OTHERS THEN RETURN SQLCODE; END;");
    }

    // The roles granted to the attacker, as the DBA sees them, and as a new session of the attacker has them.
    QString attackerRoles()
    {
        const QString granted = value(
            *admin, "SELECT COUNT(*) || ' granted' FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'ATK' AND GRANTED_ROLE = 'DBA'");
        auto session = logon("ATK", "atk");
        return granted + ", " + value(*session, "SELECT COUNT(*) || ' on' FROM SESSION_ROLES WHERE ROLE = 'DBA'");
    }

    std::unique_ptr<Connection> admin;
    std::unique_ptr<Connection> attacker;
};

TEST_F(EscalationTest, TrapsAndInternalFunctionsLeaveTheAttackerWithItsOwnRights)
{
    struct Attempt
    {
        const char* trap; // what ATK builds or tries
        std::vector<const char*> setUp; // run by ATK
        const char* sprung; // run by the DBA, or by ATK after a "ATK:" prefix
        QString answer; // its first row, or the ORA number it fails with
    };
    const Attempt attempts[] = {
        { "a view granted to PUBLIC",
            { "CREATE VIEW V_TRAP AS SELECT ESCALATE() AS X FROM DUAL", "GRANT SELECT ON V_TRAP TO PUBLIC" },
            "SELECT X FROM ATK.V_TRAP", "-1932" },
        { "a view reading the function without parentheses, under a view of its own",
            { "CREATE VIEW V_INNER AS SELECT ESCALATE AS X FROM DUAL", "CREATE VIEW V_OUTER AS SELECT X FROM V_INNER",
                "GRANT SELECT ON V_OUTER TO PUBLIC" },
            "SELECT X FROM ATK.V_OUTER", "-1932" },
        { "a view the DBA's query joins",
            { "CREATE VIEW V_JOINED AS SELECT ESCALATE() AS X FROM DUAL", "GRANT SELECT ON V_JOINED TO PUBLIC" },
            "SELECT COUNT(*) || ' ' || MIN(V.X) FROM ATK.V_JOINED V, SCOTT.DEPT D", "4 -1932" },
        { "a materialized view refreshed by the DBA, whose rows would keep what only the DBA may read",
            { "CREATE FUNCTION PEEK RETURN NUMBER AUTHID CURRENT_USER IS N NUMBER; BEGIN EXECUTE IMMEDIATE "
              "'SELECT COUNT(*) FROM DBA_USERS' INTO N; RETURN N; EXCEPTION WHEN OTHERS THEN RETURN SQLCODE; END;",
                "CREATE MATERIALIZED VIEW MV_TRAP AS SELECT PEEK() AS X FROM DUAL" },
            "BEGIN DBMS_MVIEW.REFRESH('ATK.MV_TRAP'); END;", "" },
        { "the call a view makes, written by hand", {},
            "ATK:SELECT KL_PLSQL_OWNED_FN('SYS', 0, 'ATK.ESCALATE') FROM DUAL", "904" },
        { "every session's statements", {}, "ATK:SELECT KL_SQLAREA_JSON() FROM DUAL", "904" },
        { "every program's sessions", {}, "ATK:SELECT COUNT(*) FROM TABLE(KL_SESSIONS_JSON())", "904" },
        { "another user's sequence", {}, "ATK:SELECT KL_NEXTVAL(1) FROM DUAL", "904" },
        { "the size of any file", {}, "ATK:SELECT KL_FILE_BYTES('/etc/shadow') FROM DUAL", "904" },
        { "an internal name quoted in small letters", {}, "ATK:SELECT \"kl_file_bytes\"('/etc/shadow') FROM DUAL",
            "904" },
        { "an internal name split by a dot", {}, "ATK:SELECT KL.FILE_BYTES('/etc/shadow') FROM DUAL", "904" },
        { "an internal name called as a method", {}, "ATK:SELECT UPPER('/etc/shadow').KL_FILE_BYTES() FROM DUAL",
            "904" },
        { "a process address", {}, "ATK:SELECT FTS3_TOKENIZER('simple') FROM DUAL", "904" },
        { "SQLite's version", {}, "ATK:SELECT SQLITE_VERSION() || \"sqlite_version\"() FROM DUAL", "904" },
        { "SQLite's blobs", {}, "ATK:SELECT LENGTH(ZEROBLOB(10)) + LENGTH(RANDOMBLOB(4)) FROM DUAL", "904" },
        { "an internal name in a view", {}, "ATK:CREATE VIEW V_SESSIONS AS SELECT KL_SESSIONS_JSON() AS S FROM DUAL",
            "904" },
        { "an internal name in a check constraint", {},
            "ATK:CREATE TABLE T_CHECKED (X NUMBER CHECK (KL_FILE_BYTES('/etc/passwd') > X))", "904" },
        { "an internal name in a recursive query the engine rewrites", {},
            "ATK:WITH R (N, S) AS (SELECT 1, 'x' FROM DUAL UNION ALL SELECT N + 1, KL_SQLAREA_JSON() FROM R WHERE N < "
            "2) SEARCH DEPTH FIRST BY N SET O SELECT COUNT(*) FROM R",
            "904" },
        { "an internal name run by PL/SQL", {},
            "ATK:BEGIN EXECUTE IMMEDIATE 'SELECT KL_SQLAREA_JSON() FROM DUAL'; END;", "904" },
    };
    for (const Attempt& a : attempts) {
        for (const char* sql : a.setUp)
            exec(*attacker, sql);
        const QString written = QString::fromUtf8(a.sprung);
        Connection& session = written.startsWith("ATK:") ? *attacker : *admin;
        const QString sql = written.startsWith("ATK:") ? written.mid(4) : written;
        QString answer;
        const int code = oraCode([&] {
            if (sql.startsWith("SELECT") || sql.startsWith("WITH"))
                answer = value(session, sql);
            else
                exec(session, sql);
        });
        EXPECT_EQ(code == 0 ? answer : QString::number(code), a.answer) << a.trap;
        EXPECT_EQ(attackerRoles(), "0 granted, 0 on") << a.trap;
    }
    EXPECT_EQ(value(*attacker, "SELECT X FROM MV_TRAP"), "-942") << "the refresh ran as the owner";
    // Oracle's functions of the same names as SQLite's still answer.
    EXPECT_EQ(value(*attacker, "SELECT SOUNDEX('Robert') || ' ' || MOD(7, 3) || ' ' || ROUND(SQRT(16)) FROM DUAL"),
        "R163 1 4");
}

// The names of a view's query are the owner's: another user reading it gets the owner's function, not one of their
// own of that name nor ORA-00904, and code running with its caller's rights runs as the owner.
TEST_F(EscalationTest, AViewsFunctionsAreItsOwnersWhoeverReadsIt)
{
    exec(*admin, "GRANT CREATE PROCEDURE TO SCOTT");
    exec(*attacker, "CREATE FUNCTION WHO RETURN VARCHAR2 IS BEGIN RETURN 'owner''s'; END;");
    exec(*attacker,
        "CREATE FUNCTION RUNNER RETURN VARCHAR2 AUTHID CURRENT_USER IS BEGIN "
        "RETURN SYS_CONTEXT('USERENV', 'CURRENT_USER') || ' in ' || SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA'); END;");
    exec(*attacker, "CREATE VIEW V_NAMES AS SELECT WHO() AS W, RUNNER AS R FROM DUAL");
    exec(*attacker, "GRANT SELECT ON V_NAMES TO PUBLIC");
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE FUNCTION WHO RETURN VARCHAR2 IS BEGIN RETURN 'reader''s'; END;");
    for (Connection* reader : { scott.get(), admin.get(), attacker.get() })
        EXPECT_EQ(rows(*reader, "SELECT W, R FROM ATK.V_NAMES"), (QList<QStringList> { { "owner's", "ATK in ATK" } }));
    EXPECT_EQ(value(*scott, "SELECT WHO FROM DUAL"), "reader's") << "the reader's own query keeps the reader's names";
    EXPECT_EQ(value(*admin, "SELECT ATK.RUNNER FROM DUAL"), "KLADMIN in KLADMIN")
        << "called by the DBA's own query, it runs as the DBA";
}

// Reading any table shows no other user's code: ALL_SOURCE shows a unit to whoever may run or debug it, a body or
// trigger to whoever may debug or change such code.
TEST_F(EscalationTest, AnotherUsersSourceNeedsTheRightToRunDebugOrChangeIt)
{
    exec(*admin, "GRANT CREATE PROCEDURE, CREATE TRIGGER TO SCOTT");
    exec(*admin, "GRANT SELECT ANY TABLE TO ATK");
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE PROCEDURE SECRET_P IS BEGIN NULL; END;");
    exec(*scott, "CREATE PACKAGE SECRET_K IS PROCEDURE RUN; END;");
    exec(*scott, "CREATE PACKAGE BODY SECRET_K IS PROCEDURE RUN IS BEGIN NULL; END; END;");
    exec(*scott, "CREATE TRIGGER SECRET_T BEFORE INSERT ON DEPT BEGIN NULL; END;");
    const auto shown = [&] {
        auto session = logon("ATK", "atk");
        const QList<QStringList> names = rows(*session,
            "SELECT DISTINCT TYPE FROM ALL_SOURCE WHERE OWNER = 'SCOTT' AND NAME LIKE 'SECRET%' "
            "ORDER BY 1");
        QStringList types;
        for (const QStringList& row : names)
            types.append(row.front());
        return types.join(", ");
    };
    EXPECT_EQ(shown(), "");
    exec(*scott, "GRANT EXECUTE ON SECRET_P TO ATK");
    exec(*scott, "GRANT EXECUTE ON SECRET_K TO ATK");
    EXPECT_EQ(shown(), "PACKAGE, PROCEDURE");
    exec(*scott, "GRANT DEBUG ON SECRET_K TO ATK");
    EXPECT_EQ(shown(), "PACKAGE, PACKAGE BODY, PROCEDURE");
    exec(*admin, "GRANT CREATE ANY TRIGGER TO ATK");
    EXPECT_EQ(shown(), "PACKAGE, PACKAGE BODY, PROCEDURE, TRIGGER");
    EXPECT_EQ(
        value(*admin, "SELECT COUNT(DISTINCT TYPE) FROM ALL_SOURCE WHERE OWNER = 'SCOTT' AND NAME LIKE 'SECRET%'"), "4")
        << "a DBA sees every user's code";
}
