/*
 * Creates, replaces, breaks and drops PL/SQL units through SQL and compares what the dictionary
 * views then report. The tests cover arguments, procedures, dependencies, object status and
 * compile errors, as well as what a second user can see. They work mainly through the SCOTT
 * connection that SetUp opens, and the order of statements within a test matters, because each
 * check describes the state left by the statements before it.
 */
#include "embeddedfixture.h"

using namespace platform::db;

// GoogleTest builds a new fixture object for each test, so a test gets its own SCOTT connection,
// closed when the unique_ptr is destroyed with the fixture.
class PlsqlDictionaryTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run before logon, which comes from the base fixture.
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
    }
    std::unique_ptr<Connection> scott;
};

TEST_F(PlsqlDictionaryTest, ArgumentsOfPackagedAndStandaloneSubprograms)
{
    // The specification alone is enough for the argument rows; no body is created. It mixes
    // overloads, a record, an indexed table, a default, a %TYPE and a procedure without
    // parameters, so that each shape of row turns up.
    exec(*scott,
        "CREATE OR REPLACE PACKAGE shapes AUTHID CURRENT_USER IS\n"
        "  TYPE point_t IS RECORD (x NUMBER, y NUMBER);\n"
        "  TYPE names_t IS TABLE OF VARCHAR2(30) INDEX BY PLS_INTEGER;\n"
        "  FUNCTION area(r NUMBER) RETURN NUMBER DETERMINISTIC;\n"
        "  FUNCTION area(w NUMBER, h NUMBER DEFAULT 1) RETURN NUMBER;\n"
        "  PROCEDURE move(p IN OUT point_t, dx IN PLS_INTEGER, done OUT BOOLEAN);\n"
        "  PROCEDURE reset;\n"
        "  PROCEDURE label(names IN names_t, d DATE, e emp.ename%TYPE);\n"
        "END shapes;");
    // Ends in "FROM " so that each query below can append its own view and condition. The expected
    // rows list their values in exactly this column order.
    const QString columns = "SELECT OBJECT_NAME, PACKAGE_NAME, OVERLOAD, SUBPROGRAM_ID, ARGUMENT_NAME, POSITION, "
                            "SEQUENCE, DATA_LEVEL, DATA_TYPE, DEFAULTED, IN_OUT, DATA_LENGTH, TYPE_OWNER, TYPE_NAME, "
                            "TYPE_SUBNAME, PLS_TYPE FROM ";
    // The text by which a NULL column shows up in the fetched rows; an empty string in an expected
    // row would not match it.
    const QString n = "<null>";
    // POSITION counts within one level, with 0 for a function's result, while SEQUENCE runs
    // through the whole subprogram including nested levels. In MOVE, P is position 1, sequence 1;
    // its fields X and Y take sequences 2 and 3; so DX is position 2 but sequence 4. OVERLOAD is
    // NULL unless the name is repeated. RESET has no parameters, yet keeps one row with sequence 0
    // and no data type. E shows its %TYPE resolved to VARCHAR2 of length 10.
    EXPECT_EQ(rows(*scott, columns + "USER_ARGUMENTS WHERE PACKAGE_NAME = 'SHAPES' ORDER BY SUBPROGRAM_ID, SEQUENCE"),
        (QList<QStringList> {
            { "AREA", "SHAPES", "1", "1", n, "0", "1", "0", "NUMBER", "N", "OUT", "22", n, n, n, "NUMBER" },
            { "AREA", "SHAPES", "1", "1", "R", "1", "2", "0", "NUMBER", "N", "IN", "22", n, n, n, "NUMBER" },
            { "AREA", "SHAPES", "2", "2", n, "0", "1", "0", "NUMBER", "N", "OUT", "22", n, n, n, "NUMBER" },
            { "AREA", "SHAPES", "2", "2", "W", "1", "2", "0", "NUMBER", "N", "IN", "22", n, n, n, "NUMBER" },
            { "AREA", "SHAPES", "2", "2", "H", "2", "3", "0", "NUMBER", "Y", "IN", "22", n, n, n, "NUMBER" },
            { "MOVE", "SHAPES", n, "3", "P", "1", "1", "0", "PL/SQL RECORD", "N", "IN/OUT", n, "SCOTT", "SHAPES",
                "POINT_T", n },
            // a record's fields and a table's element one level below it
            { "MOVE", "SHAPES", n, "3", "X", "1", "2", "1", "NUMBER", "N", "IN/OUT", "22", n, n, n, "NUMBER" },
            { "MOVE", "SHAPES", n, "3", "Y", "2", "3", "1", "NUMBER", "N", "IN/OUT", "22", n, n, n, "NUMBER" },
            { "MOVE", "SHAPES", n, "3", "DX", "2", "4", "0", "PL/SQL PLS INTEGER", "N", "IN", n, n, n, n,
                "PLS_INTEGER" },
            { "MOVE", "SHAPES", n, "3", "DONE", "3", "5", "0", "PL/SQL BOOLEAN", "N", "OUT", n, n, n, n, "BOOLEAN" },
            { "RESET", "SHAPES", n, "4", n, "1", "0", "0", n, "N", "IN", n, n, n, n, n },
            { "LABEL", "SHAPES", n, "5", "NAMES", "1", "1", "0", "PL/SQL TABLE", "N", "IN", n, "SCOTT", "SHAPES",
                "NAMES_T", n },
            { "LABEL", "SHAPES", n, "5", n, "1", "2", "1", "VARCHAR2", "N", "IN", "30", n, n, n, "VARCHAR2" },
            { "LABEL", "SHAPES", n, "5", "D", "2", "3", "0", "DATE", "N", "IN", n, n, n, n, "DATE" },
            { "LABEL", "SHAPES", n, "5", "E", "3", "4", "0", "VARCHAR2", "N", "IN", "10", n, n, n, "VARCHAR2" },
        }));

    exec(*scott,
        "CREATE OR REPLACE FUNCTION label_of(p VARCHAR2, q OUT NUMBER) RETURN VARCHAR2 IS\nBEGIN\n"
        "  q := 1;\n  RETURN p;\nEND;");
    exec(*scott, "CREATE OR REPLACE PROCEDURE tick IS\nBEGIN\n  NULL;\nEND;");
    // Standalone units have no package name and use subprogram number 1. Their VARCHAR2 parameters
    // are declared without a length, so DATA_LENGTH is NULL, unlike E above, which took one from
    // its column. TICK shows the same placeholder row as RESET.
    EXPECT_EQ(rows(*scott,
                  columns
                      + "ALL_ARGUMENTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME IN ('LABEL_OF', 'TICK') ORDER BY "
                        "OBJECT_NAME, SEQUENCE"),
        (QList<QStringList> {
            { "LABEL_OF", n, n, "1", n, "0", "1", "0", "VARCHAR2", "N", "OUT", n, n, n, n, "VARCHAR2" },
            { "LABEL_OF", n, n, "1", "P", "1", "2", "0", "VARCHAR2", "N", "IN", n, n, n, n, "VARCHAR2" },
            { "LABEL_OF", n, n, "1", "Q", "2", "3", "0", "NUMBER", "N", "OUT", "22", n, n, n, "NUMBER" },
            { "TICK", n, n, "1", n, "1", "0", "0", n, "N", "IN", n, n, n, n, n },
        }));
}

TEST_F(PlsqlDictionaryTest, ProceduresListUnitsAndTheirSubprograms)
{
    exec(*scott,
        "CREATE OR REPLACE PACKAGE calc AUTHID CURRENT_USER IS\n"
        "  FUNCTION f(a NUMBER) RETURN NUMBER DETERMINISTIC;\n  FUNCTION f(a VARCHAR2) RETURN NUMBER;\n"
        "  PROCEDURE p;\nEND calc;");
    // The procedure named hidden exists only in the body, so the expected list below has no row
    // for it; the view lists what the specification declares.
    exec(*scott,
        "CREATE OR REPLACE PACKAGE BODY calc IS\n  FUNCTION f(a NUMBER) RETURN NUMBER IS BEGIN RETURN a; END;\n"
        "  FUNCTION f(a VARCHAR2) RETURN NUMBER IS BEGIN RETURN LENGTH(a); END;\n"
        "  PROCEDURE p IS BEGIN NULL; END;\n  PROCEDURE hidden IS BEGIN NULL; END;\nEND calc;");
    exec(*scott, "CREATE OR REPLACE FUNCTION half(a NUMBER) RETURN NUMBER PARALLEL_ENABLE IS BEGIN RETURN a / 2; END;");
    const QString n = "<null>";
    const QString query = "SELECT OBJECT_NAME, PROCEDURE_NAME, SUBPROGRAM_ID, OVERLOAD, OBJECT_TYPE, AGGREGATE, "
                          "PIPELINED, PARALLEL, DETERMINISTIC, AUTHID FROM USER_PROCEDURES WHERE OBJECT_NAME IN "
                          "('CALC', 'HALF', 'TRG_EMP_SAL') ORDER BY OBJECT_NAME, SUBPROGRAM_ID";
    // The package has a row of its own, numbered 0 and without a procedure name, ahead of its
    // subprograms 1 to 3. DETERMINISTIC is YES just for the first overload of F, so the flag
    // belongs to the overload and not to the name. AUTHID comes from the package for each of its
    // rows, and is DEFINER for the units that don't state one.
    EXPECT_EQ(rows(*scott, query),
        (QList<QStringList> {
            { "CALC", n, "0", n, "PACKAGE", "NO", "NO", "NO", "NO", "CURRENT_USER" },
            { "CALC", "F", "1", "1", "PACKAGE", "NO", "NO", "NO", "YES", "CURRENT_USER" },
            { "CALC", "F", "2", "2", "PACKAGE", "NO", "NO", "NO", "NO", "CURRENT_USER" },
            { "CALC", "P", "3", n, "PACKAGE", "NO", "NO", "NO", "NO", "CURRENT_USER" },
            { "HALF", n, "1", n, "FUNCTION", "NO", "NO", "YES", "NO", "DEFINER" },
            { "TRG_EMP_SAL", n, "1", n, "TRIGGER", "NO", "NO", "NO", "NO", "DEFINER" },
        }));

    // A unit that does not compile keeps its own entry and loses its arguments; a dropped one leaves nothing.
    EXPECT_EQ(oraCode([&] {
        // ORA-24344 reports success with a compilation error: the statement raises it, yet the
        // broken source has replaced the working function, which the two counts below rely on.
        exec(*scott, "CREATE OR REPLACE FUNCTION half(a NUMBER) RETURN NUMBER IS BEGIN RETURN missing; END;");
    }),
        24344);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_PROCEDURES WHERE OBJECT_NAME = 'HALF'"), "1");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_ARGUMENTS WHERE OBJECT_NAME = 'HALF'"), "0");
    exec(*scott, "DROP PACKAGE calc");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_PROCEDURES WHERE OBJECT_NAME = 'CALC'"), "0");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_ARGUMENTS WHERE PACKAGE_NAME = 'CALC'"), "0");
}

TEST_F(PlsqlDictionaryTest, OtherUsersSeeArgumentsOfWhatTheyMayExecute)
{
    exec(*scott, "CREATE OR REPLACE PROCEDURE greet(who VARCHAR2) IS BEGIN NULL; END;");
    auto sales = logon("SALES", "sales");
    const QString query = "SELECT COUNT(*) FROM ALL_ARGUMENTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'GREET'";
    // Before the grant the row is filtered out and the query itself succeeds, so the count is 0
    // and not an error. After it the count is 1, since GREET has a single parameter.
    EXPECT_EQ(value(*sales, query), "0");
    exec(*scott, "GRANT EXECUTE ON greet TO sales");
    EXPECT_EQ(value(*sales, query), "1");
    EXPECT_EQ(
        value(*sales, "SELECT COUNT(*) FROM ALL_PROCEDURES WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'GREET'"), "1");
    // ORA-00942, table or view does not exist: to SALES the DBA view is missing altogether, where
    // the ALL view was merely filtered.
    EXPECT_EQ(oraCode([&] { value(*sales, "SELECT COUNT(*) FROM DBA_ARGUMENTS"); }), 942);
}

TEST_F(PlsqlDictionaryTest, ChangesInvalidateDependantsWhichCompileAgainWhenUsed)
{
    exec(*scott, "CREATE TABLE prices (id NUMBER, amount NUMBER)");
    exec(*scott, "INSERT INTO prices VALUES (1, 10)");
    // Sets up a chain: PRICE_OF reads PRICES, and both SHOW_PRICE and the body of SHOP call
    // PRICE_OF. Neither caller names the table, so a change to it can reach them only through
    // PRICE_OF.
    exec(*scott,
        "CREATE OR REPLACE FUNCTION price_of(p_id NUMBER) RETURN NUMBER IS\n  v prices.amount%TYPE;\nBEGIN\n"
        "  SELECT amount INTO v FROM prices WHERE id = p_id;\n  RETURN v;\nEND;");
    exec(*scott, "CREATE OR REPLACE PROCEDURE show_price IS\nBEGIN\n  DBMS_OUTPUT.PUT_LINE(price_of(1));\nEND;");
    exec(*scott, "CREATE OR REPLACE PACKAGE shop IS\n  FUNCTION total RETURN NUMBER;\nEND;");
    exec(*scott,
        "CREATE OR REPLACE PACKAGE BODY shop IS\n  FUNCTION total RETURN NUMBER IS\n  BEGIN\n"
        "    RETURN price_of(1) * 2;\n  END;\nEND;");
    // Only direct references are listed: SHOP and SHOW_PRICE have no row for PRICES. A package
    // body also depends on its own specification.
    EXPECT_EQ(rows(*scott,
                  "SELECT NAME, TYPE, REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE NAME IN "
                  "('PRICE_OF', 'SHOW_PRICE', 'SHOP') ORDER BY 1, 2, 3"),
        (QList<QStringList> { { "PRICE_OF", "FUNCTION", "PRICES", "TABLE" },
            { "SHOP", "PACKAGE BODY", "PRICE_OF", "FUNCTION" }, { "SHOP", "PACKAGE BODY", "SHOP", "PACKAGE" },
            { "SHOW_PRICE", "PROCEDURE", "PRICE_OF", "FUNCTION" } }));
    const QString status = "SELECT OBJECT_NAME || ' ' || OBJECT_TYPE || ' ' || STATUS FROM USER_OBJECTS WHERE "
                           "OBJECT_NAME IN ('PRICE_OF', 'SHOW_PRICE', 'SHOP') ORDER BY OBJECT_NAME, OBJECT_TYPE";
    // Runs the query again at each call and joins the rows into one string, so each check sees the
    // current state of all four objects at once. Reading the status compiles nothing, as the
    // INVALID results below show.
    const auto statuses = [&] {
        QStringList all;
        for (const QStringList& row : rows(*scott, status))
            all.append(row[0]);
        return all.join(", ");
    };

    // The new column isn't used by any unit, yet PRICE_OF and, through it, both callers become
    // INVALID. The SHOP specification names neither the table nor the function and stays VALID.
    exec(*scott, "ALTER TABLE prices ADD (currency VARCHAR2(3))");
    EXPECT_EQ(statuses(),
        "PRICE_OF FUNCTION INVALID, SHOP PACKAGE VALID, SHOP PACKAGE BODY INVALID, SHOW_PRICE PROCEDURE INVALID");
    // Calling an INVALID unit compiles it together with the INVALID units it needs, so this
    // repairs SHOW_PRICE and PRICE_OF. The SHOP body is compiled by the next call, which returns
    // 10 * 2 = 20.
    exec(*scott, "BEGIN show_price; END;");
    EXPECT_EQ(value(*scott, "SELECT shop.total FROM dual"), "20");
    EXPECT_EQ(
        statuses(), "PRICE_OF FUNCTION VALID, SHOP PACKAGE VALID, SHOP PACKAGE BODY VALID, SHOW_PRICE PROCEDURE VALID");

    // A replaced unit keeps its number and its dependants, which compile again.
    const QString id = value(*scott, "SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = 'PRICE_OF'");
    exec(*scott, "CREATE OR REPLACE FUNCTION price_of(p_id NUMBER) RETURN NUMBER IS BEGIN RETURN -p_id; END;");
    EXPECT_EQ(value(*scott, "SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = 'PRICE_OF'"), id);
    // PRICE_OF is VALID because replacing it has just compiled it; its callers wait for their next
    // use.
    EXPECT_EQ(statuses(),
        "PRICE_OF FUNCTION VALID, SHOP PACKAGE VALID, SHOP PACKAGE BODY INVALID, SHOW_PRICE PROCEDURE INVALID");
    // price_of(1) is now -1, doubled to -2, which proves that the body runs against the new
    // function. SHOW_PRICE isn't called here and so is still INVALID when the function is dropped.
    EXPECT_EQ(value(*scott, "SELECT shop.total FROM dual"), "-2");

    // One that no longer compiles stays INVALID with its errors.
    exec(*scott, "DROP FUNCTION price_of");
    // The call tries to compile SHOW_PRICE again, which fails without PRICE_OF, and the calling
    // block is reported with ORA-06550. The reason is stored under SHOW_PRICE's own name.
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN show_price; END;"); }), 6550);
    EXPECT_EQ(value(*scott, "SELECT TEXT FROM USER_ERRORS WHERE NAME = 'SHOW_PRICE'"),
        "PLS-00201: identifier 'PRICE_OF' must be declared");
    EXPECT_EQ(value(*scott, "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'SHOW_PRICE'"), "INVALID");
}

TEST_F(PlsqlDictionaryTest, CompileSchemaCompilesTheSchemasUnitsAgain)
{
    // Leaves out the table KL_T, which matches the same name pattern but isn't a PL/SQL unit.
    const QString status = "SELECT object_name || ' ' || status FROM user_objects WHERE object_name LIKE 'KL%' AND "
                           "object_type <> 'TABLE' ORDER BY object_name";
    const QString errors = "SELECT name || ' ' || line || ' ' || text FROM user_errors WHERE name LIKE 'KL%' ORDER "
                           "BY name, sequence";
    // Both settings of compile_all must end in the same state, so the whole scenario is built and
    // dropped once for each.
    for (const bool compileAll : { false, true }) {
        exec(*scott, "CREATE TABLE kl_t (x NUMBER)");
        // kl_user is made before the function it calls, so it stays INVALID until compiled again.
        EXPECT_EQ(oraCode([&] {
            exec(*scott, "CREATE OR REPLACE PROCEDURE kl_user IS n NUMBER; BEGIN n := kl_count; END;");
        }),
            24344);
        exec(*scott,
            "CREATE OR REPLACE FUNCTION kl_count RETURN NUMBER IS n NUMBER; BEGIN SELECT COUNT(*) INTO n "
            "FROM kl_t; RETURN n; END;");
        EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE OR REPLACE PROCEDURE kl_wrong IS BEGIN kl_none; END;"); }), 24344);
        // Creating KL_COUNT doesn't repair KL_USER by itself; it has to be used or compiled first.
        // KL_WRONG calls a name that never exists, so it can't become VALID.
        EXPECT_EQ(rows(*scott, status),
            QList<QStringList>({ { "KL_COUNT VALID" }, { "KL_USER INVALID" }, { "KL_WRONG INVALID" } }));
        // The call must return normally although KL_WRONG fails again; the failure shows only in
        // the status and the error rows.
        exec(*scott,
            QStringLiteral("BEGIN dbms_utility.compile_schema('SCOTT', compile_all => %1); END;")
                .arg(compileAll ? "TRUE" : "FALSE"));
        EXPECT_EQ(rows(*scott, status),
            QList<QStringList>({ { "KL_COUNT VALID" }, { "KL_USER VALID" }, { "KL_WRONG INVALID" } }));
        // One failed statement leaves two rows, the cause and then the ignored statement, kept in
        // that order by sequence. KL_USER has no row any more, so compiling it successfully also
        // removed its earlier errors.
        EXPECT_EQ(rows(*scott, errors),
            QList<QStringList>({ { "KL_WRONG 1 PLS-00201: identifier 'KL_NONE' must be declared" },
                { "KL_WRONG 1 PL/SQL: Statement ignored" } }));
        exec(*scott, "BEGIN kl_user; END;");
        // The second pass creates the same names again and needs KL_COUNT to be absent when
        // KL_USER is made; otherwise KL_USER would compile at once and the expected ORA-24344
        // would not come.
        for (const char* drop :
            { "DROP TABLE kl_t", "DROP PROCEDURE kl_user", "DROP PROCEDURE kl_wrong", "DROP FUNCTION kl_count" })
            exec(*scott, drop);
    }
    // Another user's schema needs ALTER ANY PROCEDURE.
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN dbms_utility.compile_schema('SYSTEM'); END;"); }), 20000);
}

TEST_F(PlsqlDictionaryTest, SequencesInExpressionsNumberRowsAndAreDependencies)
{
    exec(*scott, "CREATE TABLE tickets (id NUMBER, note VARCHAR2(10))");
    exec(*scott, "CREATE SEQUENCE ticket_seq START WITH 100");
    // NEXTVAL has to come before CURRVAL, which returns the number last drawn in this session. One
    // use is bare and the other qualified by schema, so both ways of naming the sequence are
    // covered.
    exec(*scott,
        "CREATE OR REPLACE TRIGGER tickets_id BEFORE INSERT ON tickets FOR EACH ROW\nBEGIN\n"
        "  :new.id := ticket_seq.nextval;\n  :new.note := 'after ' || scott.ticket_seq.currval;\nEND;");
    exec(*scott, "INSERT INTO tickets (note) VALUES ('x')");
    exec(*scott, "INSERT INTO tickets (note) VALUES ('y')");
    // The trigger overwrites the inserted notes 'x' and 'y'. Each row draws one number, 100 and
    // then 101, and its note repeats the number in its own id.
    EXPECT_EQ(rows(*scott, "SELECT id, note FROM tickets ORDER BY id"),
        (QList<QStringList> { { "100", "after 100" }, { "101", "after 101" } }));
    // The trigger names the sequence twice, in two forms, but it's listed as one dependency,
    // beside the table the trigger is on.
    EXPECT_EQ(rows(*scott,
                  "SELECT REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE NAME = 'TICKETS_ID' "
                  "ORDER BY 1"),
        (QList<QStringList> { { "TICKETS", "TABLE" }, { "TICKET_SEQ", "SEQUENCE" } }));
    // A name that is no sequence stays an undeclared identifier.
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_OUTPUT.PUT_LINE(no_such_seq.nextval); END;"); }), 6550);
}
