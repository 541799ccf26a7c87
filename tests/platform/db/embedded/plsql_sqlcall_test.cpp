/*
 * Stored functions are called from inside SQL statements, and both the values they give and the
 * errors they cause are checked. SCOTT owns a standalone function and a package, created before
 * each test, and the tests use them in select lists, conditions and DML. Other users then call the
 * same functions to show how privileges decide the outcome. The second test adds functions that
 * break the rules for calls from SQL and compares the error codes.
 */
#include "embeddedfixture.h"

using namespace platform::db;

class PlsqlSqlCallTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        // p_div has a default, so half_of(sal) divides by 10 and a second argument replaces that
        // divisor.
        exec(*scott,
            "CREATE OR REPLACE FUNCTION half_of(p_sal NUMBER, p_div NUMBER DEFAULT 10) RETURN NUMBER IS\nBEGIN\n"
            "  RETURN p_sal / p_div;\nEND;");
        // The two label functions differ in the number and type of their arguments, so a call has
        // to be matched to the right one. Just the one-argument version raises calls, which
        // matters for the count checked later.
        exec(*scott,
            "CREATE OR REPLACE PACKAGE fmt IS\n  calls NUMBER := 0;\n  FUNCTION label(n VARCHAR2) RETURN VARCHAR2;\n"
            "  FUNCTION label(n NUMBER, m NUMBER) RETURN VARCHAR2;\nEND fmt;");
        exec(*scott,
            "CREATE OR REPLACE PACKAGE BODY fmt IS\n  FUNCTION label(n VARCHAR2) RETURN VARCHAR2 IS\n  BEGIN\n"
            "    calls := calls + 1;\n    RETURN '<' || n || '>';\n  END;\n"
            "  FUNCTION label(n NUMBER, m NUMBER) RETURN VARCHAR2 IS\n  BEGIN\n    RETURN n || '/' || m;\n  END;\n"
            "END fmt;");
    }
    std::unique_ptr<Connection> scott;
};

TEST_F(PlsqlSqlCallTest, StoredFunctionsRunInQueriesConditionsAndDml)
{
    // MILLER drops out because 1300 / 2 = 650 is not above 1000, while CLARK's 2450 gives 1225. In
    // the select list, 2450 becomes 245 with the default divisor and 2.45 with 1000.
    EXPECT_EQ(rows(*scott,
                  "SELECT ename, half_of(sal), fmt.label(ename), scott.half_of(sal, 1000) FROM emp WHERE deptno = 10 "
                  "AND half_of(sal, 2) > 1000 ORDER BY ename"),
        (QList<QStringList> { { "CLARK", "245", "<CLARK>", "2.45" }, { "KING", "500", "<KING>", "5" } }));
    EXPECT_EQ(value(*scott, "SELECT fmt.label(1, 2) FROM dual"), "1/2");
    // NULL adds nothing in a concatenation, so just the brackets remain.
    EXPECT_EQ(value(*scott, "SELECT SCOTT.FMT.LABEL(NULL) FROM dual"), "<>");

    // The returned 1 is the number of rows changed. KING's 5000 / 10 stores the 500 that is read
    // back below.
    EXPECT_EQ(exec(*scott, "UPDATE emp SET comm = half_of(sal) WHERE empno = 7839"), 1);
    exec(*scott, "INSERT INTO dept (deptno, dname) VALUES (60, fmt.label('QA'))");
    EXPECT_EQ(value(*scott,
                  "SELECT comm || ' ' || (SELECT dname FROM dept WHERE deptno = 60) FROM emp WHERE "
                  "empno = 7839"),
        "500 <QA>");

    // Package state is the session's, whether SQL or PL/SQL calls.
    exec(*scott, "BEGIN DBMS_OUTPUT.ENABLE(NULL); END;");
    Query q(scott.get());
    // The counter stands at 4: two rows of the first query, the call with NULL and the one in the
    // INSERT. label(1, 2) does not count, as it runs the other overload. 5000 / 4 gives the 1250.
    q.setSql("DECLARE v NUMBER; BEGIN SELECT half_of(sal, 4) INTO v FROM emp WHERE empno = 7839; :out := v || ' ' || "
             "fmt.calls; END;");
    // The block writes :out and the parameter is looked up as OUT, so the name is matched without
    // regard to case.
    q.paramByName("OUT").setValue(QString());
    q.execSql();
    EXPECT_EQ(q.paramByName("OUT").value().toString(), "1250 4");

    // Another session calls what it may execute.
    auto sales = logon("SALES", "sales");
    // Without the privilege the function is reported as an unknown identifier, not as a forbidden
    // one.
    EXPECT_EQ(errorText([&] { value(*sales, "SELECT scott.half_of(100) FROM dual"); }),
        "ORA-00904: \"SCOTT\".\"HALF_OF\": invalid identifier");
    exec(*scott, "GRANT EXECUTE ON half_of TO sales");
    // SALES is still in the session opened before the grant, so the privilege must take effect
    // without a new logon.
    EXPECT_EQ(value(*sales, "SELECT scott.half_of(100) FROM dual"), "10");
    // EXECUTE ANY PROCEDURE (the DBA role) calls any schema's function and package.
    auto admin = logon("KLADMIN", "kladmin");
    // CLARK's 2450 times 12 is 29400, followed by the package function's text.
    EXPECT_EQ(value(*admin, "SELECT scott.annual_salary(7782) || scott.fmt.label('x') FROM dual"), "29400<x>");
}

TEST_F(PlsqlSqlCallTest, FunctionsSqlCannotCallAnswerWithOraclesErrors)
{
    // From here on, each routine has one trait that matters to a call from SQL: an OUT parameter,
    // a BOOLEAN result, DML, a commit, DDL, being a procedure, or raising an error.
    exec(*scott, "CREATE FUNCTION f_out(a OUT NUMBER) RETURN NUMBER IS BEGIN a := 1; RETURN 1; END;");
    exec(*scott, "CREATE FUNCTION f_bool RETURN BOOLEAN IS BEGIN RETURN TRUE; END;");
    exec(*scott, "CREATE FUNCTION f_dml RETURN NUMBER IS BEGIN DELETE FROM bonus; RETURN 1; END;");
    exec(*scott, "CREATE FUNCTION f_commit RETURN NUMBER IS BEGIN COMMIT; RETURN 1; END;");
    exec(*scott, "CREATE FUNCTION f_ddl RETURN NUMBER IS BEGIN EXECUTE IMMEDIATE 'DROP TABLE bonus'; RETURN 1; END;");
    exec(*scott, "CREATE PROCEDURE p_proc IS BEGIN NULL; END;");
    exec(*scott, "CREATE FUNCTION f_raise RETURN NUMBER IS\nBEGIN\n  RAISE_APPLICATION_ERROR(-20001, 'boom');\nEND;");
    const struct
    {
        // Changing data inside a query gives ORA-14551. Ending the transaction gives ORA-14552,
        // and DDL counts as that because it commits implicitly. A procedure or a missing package
        // member is simply an invalid identifier.
        const char* sql;
        int code;
    } cases[] = {
        { "SELECT f_out(1) FROM dual", 6572 },
        { "SELECT f_bool() FROM dual", 6553 },
        { "SELECT f_dml() FROM dual", 14551 },
        { "SELECT COUNT(*) FROM emp WHERE f_dml() = 1", 14551 },
        { "SELECT f_commit() FROM dual", 14552 },
        { "SELECT f_ddl() FROM dual", 14552 },
        { "SELECT p_proc() FROM dual", 904 },
        { "SELECT fmt.missing(1) FROM dual", 904 },
        { "SELECT f_raise() FROM dual", 20001 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(oraCode([&] { rows(*scott, QString::fromLatin1(c.sql)); }), c.code) << c.sql;
    EXPECT_EQ(errorText([&] { rows(*scott, "SELECT f_raise() FROM dual"); }),
        "ORA-20001: boom\nORA-06512: at \"SCOTT.F_RAISE\", line 3");
    EXPECT_EQ(oraCode([&] { exec(*scott, "UPDATE emp SET comm = f_commit() WHERE empno = 7839"); }), 14552);
    // BONUS still exists, so f_ddl was stopped before its DROP TABLE took effect.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM user_tables WHERE table_name = 'BONUS'"), "1");

    // A DML statement may call a function that changes another table.
    exec(*scott, "INSERT INTO bonus (ename, sal) VALUES ('X', 1)");
    // The row inserted above gives f_dml something to delete, so the count of 0 below proves that
    // it ran. It touches BONUS and not EMP, the table being updated.
    EXPECT_EQ(exec(*scott, "UPDATE emp SET comm = f_dml() WHERE empno = 7839"), 1);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM bonus"), "0");
}
