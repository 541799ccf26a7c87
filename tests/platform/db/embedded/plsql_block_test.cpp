/*
 * Runs PL/SQL and SQL through a database connection and compares what comes back with the text,
 * rows and error codes Oracle gives. Most tests send an anonymous block that reports through
 * DBMS_OUTPUT, fetch its lines afterwards and match them against a list, so a result has to become
 * text inside the block first. Failures are compared by error number or by message, and table
 * contents are read back with plain queries. One session serves a whole test, so package state,
 * uncommitted rows and session settings carry over from one statement to the next, and the order
 * of statements within a test matters.
 */
#include "embeddedfixture.h"

#include <algorithm>
#include <thread>

using namespace platform::db;

// Fixture that holds one logged-on session per test. Google Test builds a new object for each
// TEST_F, so the connection is not shared between tests. The helpers pair a block with the output
// it leaves in the session, which works because the block and the later GET_LINE calls go through
// the same connection.
class PlsqlBlockTest : public EmbeddedTest
{
protected:
    // Hides the base class's SetUp, so it has to call that one itself, and does so before the
    // logon.
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
    }
    // Runs a block with DBMS_OUTPUT on and gives the lines it wrote.
    QStringList output(const QString& block)
    {
        // DBMS_OUTPUT discards what is written while it is off, so enabling has to come before the
        // block. NULL asks for a buffer without a size limit, so a long output cannot fail with an
        // overflow of its own.
        exec(*scott, "BEGIN DBMS_OUTPUT.ENABLE(NULL); END;");
        exec(*scott, block);
        return writtenLines();
    }
    // The lines a block wrote, then the first line of its error when it fails.
    QStringList outputOrError(const QString& block)
    {
        // Differs from output() in that a database error becomes the last list entry instead of
        // leaving the helper. A block that prints '8' and then fails with ORA-06502 gives two
        // entries, so one comparison covers both how far the block got and why it stopped.
        exec(*scott, "BEGIN DBMS_OUTPUT.ENABLE(NULL); END;");
        QString error;
        try {
            exec(*scott, block);
        } catch (const DatabaseError& e) {
            error = e.message().section(u'\n', 0, 0);
        }
        // Read after the catch, because lines written before the error stay in the session's
        // buffer and have to come ahead of the error text.
        QStringList lines = writtenLines();
        // An empty text stands for success, so a block that ran through adds nothing to its lines.
        if (!error.isEmpty())
            lines.append(error);
        return lines;
    }
    // Drains the session's DBMS_OUTPUT buffer one line per round trip and returns the lines in the
    // order they were written. Reading removes them, so a second call without new output gives an
    // empty list, and one block's lines do not show up in the next block's result.
    QStringList writtenLines()
    {
        QStringList lines;
        for (;;) {
            Query q(scott.get());
            q.setSql("BEGIN DBMS_OUTPUT.GET_LINE(:line, :status); END;");
            q.execSql();
            // GET_LINE sets its status to 0 when it delivered a line and to 1 when none is left.
            // The test comes before the append, so the last, empty answer does not become an
            // entry.
            if (q.paramByName("STATUS").value().toInt() != 0)
                break;
            lines.append(q.paramByName("LINE").value().toString());
        }
        return lines;
    }
    // Owns the session. Queries borrow the raw pointer and must not outlive it. It is null until
    // SetUp has logged on.
    std::unique_ptr<Connection> scott;
};

// Covers the control statements in one block, where each loop leaves a value that a later branch
// depends on, so a fault in one loop shows in the printed text.
TEST_F(PlsqlBlockTest, DeclarationsControlFlowAndOutput)
{
    // The first loop skips 2 and adds 1 + 3 + 4 + 5 = 13, and the WHILE loop takes off 4 once,
    // leaving 9, which is odd. The reverse loop runs 3, 2, 1 and builds '321'. Because s is then
    // not null, the labelled EXIT leaves both endless loops at once. PUT holds '321' without
    // ending the line, so the following PUT_LINE completes it to '321 odd'.
    EXPECT_EQ(output(R"(
DECLARE
  n NUMBER := 0;
  s VARCHAR2(100);
  c CONSTANT PLS_INTEGER := 3;
BEGIN
  FOR i IN 1 .. 5 LOOP
    CONTINUE WHEN i = 2;
    n := n + i;
  END LOOP;
  FOR i IN REVERSE 1 .. c LOOP
    s := s || i;
  END LOOP;
  WHILE n > 10 LOOP
    n := n - 4;
  END LOOP;
  <<outer>>
  LOOP
    LOOP
      EXIT outer WHEN s IS NOT NULL;
    END LOOP;
  END LOOP outer;
  IF n = 9 THEN DBMS_OUTPUT.PUT_LINE('n=' || n);
  ELSIF n > 9 THEN DBMS_OUTPUT.PUT_LINE('big');
  ELSE DBMS_OUTPUT.PUT_LINE('small');
  END IF;
  DBMS_OUTPUT.PUT(s);
  DBMS_OUTPUT.PUT_LINE(CASE WHEN MOD(n, 2) = 1 THEN ' odd' ELSE ' even' END);
  CASE c WHEN 3 THEN DBMS_OUTPUT.PUT_LINE('three'); ELSE NULL; END CASE;
  DBMS_OUTPUT.PUT_LINE(NVL(NULL, 'x') || LENGTH('abc') || UPPER('q') || SUBSTR('hello', 2, 3));
END;)"),
        QStringList({ "n=9", "321 odd", "three", "x3Qell" }));
}

// Whole-number arithmetic keeps NUMBER's rules: no wrap-around past 64 bits, MOD's signs and zero divisor, the
// target's precision, scale and type, NULL operands.
TEST_F(PlsqlBlockTest, WholeNumberArithmeticKeepsNumberRules)
{
    // The large values sit where 64-bit arithmetic would change sign or vanish:
    // 9223372036854775807 + 1, one below the smallest 64-bit number, and 4611686018427387904 * 4,
    // which is 2 to the power 64 and would wrap to 0. MOD takes the dividend's sign, so MOD(-7, 3)
    // is -1 and MOD(7, -3) is 1, and a zero divisor returns the dividend. A comparison with NULL
    // is neither true nor false, hence 'unknown'. The rejected 1000 leaves three_digits at 999.
    EXPECT_EQ(output(R"(
DECLARE
  big NUMBER := 9223372036854775807;
  x NUMBER;
  two_places NUMBER(5,2) := 1.25;
  three_digits NUMBER(3) := 999;
  short_text VARCHAR2(1);
  fraction NUMBER := 0.5;
  TYPE pair IS RECORD (a NUMBER, b PLS_INTEGER);
  r pair;
  TYPE numbers IS TABLE OF NUMBER INDEX BY PLS_INTEGER;
  t numbers;
  PROCEDURE show(label VARCHAR2, v NUMBER) IS BEGIN DBMS_OUTPUT.PUT_LINE(label || '=' || v); END;
BEGIN
  big := big + 1;
  DBMS_OUTPUT.PUT_LINE(CASE WHEN big > 0 THEN 'past 64 bits' ELSE 'wrapped' END);
  big := -9223372036854775807 - 2;
  DBMS_OUTPUT.PUT_LINE(CASE WHEN big < 0 THEN 'below 64 bits' ELSE 'wrapped' END);
  big := 4611686018427387904 * 4;
  DBMS_OUTPUT.PUT_LINE(CASE WHEN big > 0 THEN 'product past 64 bits' ELSE 'wrapped' END);
  show('mod', MOD(-7, 3)); show('mod', MOD(7, -3)); show('mod', MOD(5, 0)); show('mod', 17 MOD -1);
  show('abs', ABS(3 - 10));
  show('null', x + 1); show('null', MOD(x, 2));
  DBMS_OUTPUT.PUT_LINE(CASE WHEN x < 1 THEN 'lt' WHEN NOT (x < 1) THEN 'ge' ELSE 'unknown' END);
  two_places := two_places + 1;
  show('scaled', two_places);
  fraction := 2 + 3;
  show('whole after fraction', fraction);
  r.a := 1; r.b := 2; r.a := r.a + r.b * 10; r.b := r.b - 5;
  show('record', r.a); show('record', r.b);
  t(7) := 6 * 7;
  show('element', t(7));
  BEGIN
    three_digits := three_digits + 1;
  EXCEPTION WHEN VALUE_ERROR THEN DBMS_OUTPUT.PUT_LINE('precision ' || three_digits);
  END;
  BEGIN
    short_text := 5 * 5;
  EXCEPTION WHEN VALUE_ERROR THEN DBMS_OUTPUT.PUT_LINE('text too short');
  END;
END;)"),
        QStringList({ "past 64 bits", "below 64 bits", "product past 64 bits", "mod=-1", "mod=1", "mod=5", "mod=0",
            "abs=7", "null=", "null=", "unknown", "scaled=2.25", "whole after fraction=5", "record=21", "record=-3",
            "element=42", "precision 999", "text too short" }));
}

// Fractions keep NUMBER's rules in loops: exact sums, ROUND half away from zero and TRUNC of quotients, comparisons,
// text without an exponent, MOD's sign, the target's scale and precision, a zero divisor, quotients of 40 digits.
TEST_F(PlsqlBlockTest, FractionalArithmeticKeepsNumberRules)
{
    // Over 1 to 1000, MOD(i, 7) adds up to 142 * 21 + 21 = 3003, so s is 30.03. Each hundred holds
    // 49 values above .5, so above is 490 and the later divisor above - 490 is exactly 0. The
    // eighths add up to 499500 / 8 = 62437.5. 19.99 / 2 is 9.995, which rounds to 10.00 and no
    // longer fits NUMBER(3,2), so narrow stays null. The last division has no handler, which is
    // why this test needs outputOrError.
    EXPECT_EQ(outputOrError(R"(
DECLARE
  s NUMBER := 0;
  r NUMBER := 0;
  t NUMBER := 0;
  above PLS_INTEGER := 0;
  two_places NUMBER(5,2);
  narrow NUMBER(3,2);
BEGIN
  FOR i IN 1 .. 1000 LOOP
    s := s + MOD(i, 7) / 100;
    r := r + ROUND(i / 7, 2) - TRUNC(i / 8, 1);
    IF MOD(i, 100) / 100 > 0.5 THEN above := above + 1; END IF;
    t := t + TO_NUMBER(TO_CHAR(MOD(i, 1000) / 8));
  END LOOP;
  DBMS_OUTPUT.PUT_LINE('sums=' || s || '|' || r || '|' || above || '|' || t);
  DBMS_OUTPUT.PUT_LINE('text=' || TO_CHAR(1 / 100000) || '|' || TO_CHAR(-MOD(7, 8) / 800));
  DBMS_OUTPUT.PUT_LINE('half away=' || ROUND(-5 / 8, 2) || '|' || TRUNC(-2 / 3, 1));
  DBMS_OUTPUT.PUT_LINE('long=' || (ROUND(1 / 3, 2) + 1 / 3));
  DBMS_OUTPUT.PUT_LINE('mod=' || MOD(-7.5, 2) || '|' || MOD(7.25, 0));
  IF 7 / 8 < 1 AND 1 > 7 / 8 AND 0.875 = 7 / 8 AND NOT 7 / 8 > 0.875 THEN
    DBMS_OUTPUT.PUT_LINE('ordered');
  END IF;
  two_places := MOD(7, 8) / 8;
  DBMS_OUTPUT.PUT_LINE('scaled=' || two_places);
  BEGIN
    narrow := 19.99 / 2;
  EXCEPTION WHEN VALUE_ERROR THEN DBMS_OUTPUT.PUT_LINE('precision ' || NVL(TO_CHAR(narrow), 'unset'));
  END;
  BEGIN
    s := s / (above - 490);
  EXCEPTION WHEN ZERO_DIVIDE THEN DBMS_OUTPUT.PUT_LINE('zero divisor ' || s);
  END;
  IF ROUND(s / 0, 2) > 0 THEN NULL; END IF;
END;)"),
        QStringList({ "sums=30.03|8975|490|62437.5", "text=.00001|-.00875", "half away=-.63|-.6",
            "long=.6633333333333333333333333333333333333333", "mod=-1.5|7.25", "ordered", "scaled=.88",
            "precision unset", "zero divisor 30.03", "ORA-01476: divisor is equal to zero" }));
}

// Checks how names and cursors meet SQL inside a block, against the rows of the EMP and DEPT demo
// tables.
TEST_F(PlsqlBlockTest, SelectIntoDmlAndCursors)
{
    // A column wins over a variable of the same name inside a SQL statement. 'WHERE deptno =
    // deptno' therefore compares the column with itself and counts all 14 employees, although the
    // variable deptno holds 20. The cursor parameter has a name of its own, p_dept, and does
    // filter: department 30 sorted by falling salary starts with BLAKE. The closing ROLLBACK takes
    // back the raise given to department 10.
    EXPECT_EQ(output(R"(
DECLARE
  v_name emp.ename%TYPE;
  v_row  dept%ROWTYPE;
  deptno NUMBER := 20;
  total NUMBER := 0;
  CURSOR c_emp(p_dept NUMBER) IS SELECT ename, sal FROM emp WHERE deptno = p_dept ORDER BY sal DESC;
  r c_emp%ROWTYPE;
BEGIN
  SELECT ename INTO v_name FROM emp WHERE empno = 7839;
  DBMS_OUTPUT.PUT_LINE(v_name);
  SELECT * INTO v_row FROM dept WHERE deptno = 10;
  DBMS_OUTPUT.PUT_LINE(v_row.dname || ' ' || v_row.loc);
  SELECT COUNT(*) INTO total FROM emp WHERE deptno = deptno;
  DBMS_OUTPUT.PUT_LINE('all ' || total);
  UPDATE emp SET sal = sal + 1 WHERE deptno = 10;
  DBMS_OUTPUT.PUT_LINE('updated ' || SQL%ROWCOUNT);
  OPEN c_emp(30);
  FETCH c_emp INTO r;
  DBMS_OUTPUT.PUT_LINE(r.ename || ' ' || c_emp%ROWCOUNT);
  CLOSE c_emp;
  FOR e IN (SELECT ename FROM emp WHERE deptno = 10 ORDER BY ename) LOOP
    DBMS_OUTPUT.PUT_LINE(e.ename);
  END LOOP;
  ROLLBACK;
END;)"),
        QStringList({ "KING", "ACCOUNTING NEW YORK", "all 14", "updated 3", "BLAKE 1", "CLARK", "KING", "MILLER" }));
}

// Follows nine fractional digits through literals, variables, SELECT INTO and INSERT, where a
// detour through milliseconds or microseconds would lose some of them.
TEST_F(PlsqlBlockTest, TimestampVariablesKeepEveryDigitOfTheirFraction)
{
    // The column with a zone uses a region name rather than an offset, so the checks also show
    // whether 'Europe/Paris' itself survives and not just its +02:00.
    exec(*scott, "CREATE TABLE STAMPED (ID NUMBER, TS TIMESTAMP(9), Z TIMESTAMP(9) WITH TIME ZONE)");
    exec(*scott,
        "INSERT INTO STAMPED VALUES (1, TIMESTAMP '2024-01-01 10:00:00.123456789', "
        "TIMESTAMP '2024-07-01 12:00:00.987654321 Europe/Paris')");
    // The three targets treat the same kind of literal differently. TIMESTAMP(9) keeps 123456789,
    // TIMESTAMP(3) rounds it to 123 and shows 123000000 under FF9, and DATE drops the fraction.
    // The DATE literal ends in .723456789, so rounding instead of cutting would show 10:00:01.
    EXPECT_EQ(output(R"(
DECLARE
  t TIMESTAMP(9) := TIMESTAMP '2024-01-01 10:00:00.123456789';
  r TIMESTAMP(3) := TIMESTAMP '2024-01-01 10:00:00.123456789';
  d DATE := TIMESTAMP '2024-01-01 10:00:00.723456789';
  f TIMESTAMP(9);
  z TIMESTAMP(9) WITH TIME ZONE;
BEGIN
  DBMS_OUTPUT.PUT_LINE(TO_CHAR(t, 'FF9') || ' ' || TO_CHAR(r, 'FF9') || ' ' || TO_CHAR(d, 'HH24:MI:SS'));
  SELECT t INTO f FROM DUAL;
  DBMS_OUTPUT.PUT_LINE(TO_CHAR(f, 'FF9'));
  INSERT INTO STAMPED (ID, TS) VALUES (2, t);
  SELECT TS, Z INTO f, z FROM STAMPED WHERE ID = 1;
  INSERT INTO STAMPED VALUES (3, f, z);
  DBMS_OUTPUT.PUT_LINE(TO_CHAR(z, 'HH24:MI:SS.FF9 TZR'));
END;)"),
        QStringList({ "123456789 123000000 10:00:00", "123456789", "12:00:00.987654321 Europe/Paris" }));
    // Row 2 was inserted from a variable and without Z, so its zone column is null. Row 3 is row 1
    // read into variables and written back, so the two have to agree to the last digit and in the
    // zone's name.
    EXPECT_EQ(rows(*scott,
                  "SELECT ID, TO_CHAR(TS, 'HH24:MI:SS.FF9'), TO_CHAR(Z, 'HH24:MI:SS.FF9 TZR') FROM STAMPED "
                  "ORDER BY ID"),
        (QList<QStringList> { { "1", "10:00:00.123456789", "12:00:00.987654321 Europe/Paris" },
            { "2", "10:00:00.123456789", "<null>" },
            { "3", "10:00:00.123456789", "12:00:00.987654321 Europe/Paris" } }));
    // the system time keeps its microseconds in a variable: of a few readings, one at least is no whole millisecond
    const QStringList readings = output(R"(
DECLARE
  s TIMESTAMP(9);
BEGIN
  FOR i IN 1 .. 5 LOOP
    s := SYSTIMESTAMP;
    DBMS_OUTPUT.PUT_LINE(TO_CHAR(s, 'FF9'));
  END LOOP;
END;)");
    // Characters 4 to 6 of the FF9 text are the microseconds: '123456000' gives '456'. A single
    // reading may fall on a whole millisecond by chance, so one of the five with other digits is
    // enough. The readings are printed when the check fails.
    EXPECT_TRUE(std::any_of(readings.begin(), readings.end(), [](const QString& r) { return r.mid(3, 3) != "000"; }))
        << readings.join(' ').toStdString();
    // SYSTIMESTAMP carries the computer's offset, which a variable without a zone drops
    EXPECT_EQ(output(R"(
DECLARE
  z TIMESTAMP WITH TIME ZONE := SYSTIMESTAMP;
  t TIMESTAMP := SYSTIMESTAMP;
  d DATE := SYSTIMESTAMP;
  s VARCHAR2(100);
BEGIN
  SELECT SUBSTR(DUMP(z), 1, 7) || SUBSTR(DUMP(t), 1, 7) || SUBSTR(DUMP(d), 1, 6) INTO s FROM DUAL;
  DBMS_OUTPUT.PUT_LINE(s || ' ' || TO_CHAR(z, 'TZH:TZM'));
END;)"),
        QStringList({ "Typ=181Typ=180Typ=12 " + value(*scott, "SELECT TO_CHAR(SYSTIMESTAMP, 'TZH:TZM') FROM DUAL") }));
    // a value without a zone met with one is read in the session's zone
    exec(*scott, "ALTER SESSION SET TIME_ZONE = '+05:00'");
    // With the session at +05:00, the literal without a zone means 10:00 +05:00, which is 05:00
    // +00:00, so both sides name the same moment. The second condition compares the session's
    // local time with the system's zoned time. The minute on either side absorbs the time that
    // passes between the readings.
    EXPECT_EQ(output(R"(
BEGIN
  IF TIMESTAMP '2024-01-01 10:00:00' = TIMESTAMP '2024-01-01 05:00:00 +00:00' THEN
    DBMS_OUTPUT.PUT_LINE('equal');
  END IF;
  IF LOCALTIMESTAMP BETWEEN SYSTIMESTAMP - INTERVAL '1' MINUTE AND SYSTIMESTAMP + INTERVAL '1' MINUTE THEN
    DBMS_OUTPUT.PUT_LINE('now');
  END IF;
END;)"),
        QStringList({ "equal", "now" }));
}

// A cursor loop's record has no declaration, so its fields take their names and types from the
// select list. The fields are used here as values in INSERT, in SET and in WHERE.
TEST_F(PlsqlBlockTest, FieldsOfACursorLoopRecordGoIntoDml)
{
    exec(*scott, "CREATE TABLE CFL (A NUMBER, B VARCHAR2(10))");
    // The alias t becomes the field name, so r.t gives DUAL's 'X'. In the second loop the INSERT
    // writes 'ACCOUNTING' and the UPDATE finds that row again through r.deptno and lowers its
    // case. Row 0 has another key and keeps its capital letter.
    exec(*scott, R"(
BEGIN
  FOR r IN (SELECT dummy t FROM dual) LOOP
    INSERT INTO cfl VALUES (0, r.t);
  END LOOP;
  FOR r IN (SELECT deptno, dname FROM dept WHERE deptno = 10) LOOP
    INSERT INTO cfl (a, b) VALUES (r.deptno, r.dname);
    UPDATE cfl SET b = LOWER(r.dname) WHERE a = r.deptno;
  END LOOP;
END;)");
    EXPECT_EQ(
        rows(*scott, "SELECT A, B FROM CFL ORDER BY A"), (QList<QStringList> { { "0", "X" }, { "10", "accounting" } }));
}

// Passes whole records and single collection elements to DML, in plain statements and under
// FORALL, and then checks that a record of the wrong width is refused.
TEST_F(PlsqlBlockTest, RecordsAndCollectionElementsGoIntoDml)
{
    // The condition is false for every row, so the new table gets DEPT's columns and no data.
    exec(*scott, "CREATE TABLE DEPT2 AS SELECT * FROM DEPT WHERE 1 = 0");
    // FORALL first copies departments 10 to 40. The loop's record adds 60, from 10 + 50, and goes
    // in by position, since its first field is called no and not deptno. SET ROW replaces the
    // columns of row 20 with r. In the last FORALL the index serves as a number too: 1 * 10 + 20
    // names row 30 ALPHA, and 2 * 10 + 20 names row 40 BETA.
    exec(*scott, R"(
DECLARE
  TYPE dept_list IS TABLE OF dept%ROWTYPE;
  depts dept_list;
  TYPE name_list IS TABLE OF VARCHAR2(14) INDEX BY PLS_INTEGER;
  names name_list;
  r dept%ROWTYPE;
BEGIN
  SELECT * BULK COLLECT INTO depts FROM dept ORDER BY deptno;
  FORALL i IN 1 .. depts.COUNT INSERT INTO dept2 VALUES depts(i);
  FOR d IN (SELECT deptno + 50 no, dname, loc FROM dept WHERE deptno = 10) LOOP
    INSERT INTO dept2 VALUES d;
  END LOOP;
  r.deptno := 20;
  r.dname := 'LAB';
  r.loc := 'TOKYO';
  UPDATE dept2 SET ROW = r WHERE deptno = r.deptno;
  names(1) := 'ALPHA';
  names(2) := 'BETA';
  FORALL i IN 1 .. names.COUNT UPDATE dept2 SET dname = names(i) WHERE deptno = i * 10 + 20;
END;)");
    EXPECT_EQ(rows(*scott, "SELECT * FROM DEPT2 ORDER BY DEPTNO"),
        (QList<QStringList> { { "10", "ACCOUNTING", "NEW YORK" }, { "20", "LAB", "TOKYO" },
            { "30", "ALPHA", "CHICAGO" }, { "40", "BETA", "BOSTON" }, { "60", "ACCOUNTING", "NEW YORK" } }));
    // The record's fields fill the columns in order, as many as the table has.
    for (const auto& [fields, code] : { std::pair { "a NUMBER, b VARCHAR2(14)", 947 },
             std::pair { "a NUMBER, b VARCHAR2(14), c VARCHAR2(13), d NUMBER", 913 } }) {
        // DEPT2 has three columns, so two fields are too few and give ORA-00947, while four are
        // too many and give ORA-00913. The assignment to v.a does not matter for the outcome,
        // because it is the number of fields that is wrong.
        const QString block = QStringLiteral("DECLARE TYPE t IS RECORD (%1); v t; BEGIN v.a := 70; INSERT INTO dept2 "
                                             "VALUES v; END;")
                                  .arg(fields);
        EXPECT_EQ(oraCode([&] { exec(*scott, block); }), code) << fields;
    }
}

// Shows the package acting on the same transaction as the SQL around it, by watching the
// transaction's id and the number of EMP rows.
TEST_F(PlsqlBlockTest, DbmsTransactionDrivesTheSessionsTransaction)
{
    // Reading the id does not begin a transaction, so 'start' shows none until the UPDATE has run.
    // TRANSLATE turns each digit into 9, which lets a pattern check for three dotted numbers
    // without knowing their values. The savepoint is found again in another letter case and
    // restores 14 rows from 13. The argument TRUE begins a transaction when none is open. The
    // final ROLLBACK brings the second deleted row back.
    const QStringList lines = output(R"(
DECLARE
  id VARCHAR2(40);
  PROCEDURE show(label VARCHAR2) IS
  BEGIN
    DBMS_OUTPUT.PUT_LINE(label || ' ' || NVL(DBMS_TRANSACTION.LOCAL_TRANSACTION_ID, 'none'));
  END;
  PROCEDURE count_emp IS
    n NUMBER;
  BEGIN
    SELECT COUNT(*) INTO n FROM emp;
    DBMS_OUTPUT.PUT_LINE(n);
  END;
BEGIN
  show('start');
  UPDATE emp SET sal = sal + 1 WHERE empno = 7839;
  id := DBMS_TRANSACTION.LOCAL_TRANSACTION_ID;
  DBMS_OUTPUT.PUT_LINE(CASE WHEN TRANSLATE(id, '0123456789', '9999999999') LIKE '9%.9%.9%' THEN 'id' ELSE id END);
  DBMS_TRANSACTION.SAVEPOINT('before_delete');
  DELETE FROM emp WHERE empno = 7934;
  count_emp;
  DBMS_TRANSACTION.ROLLBACK_SAVEPOINT('Before_Delete');
  count_emp;
  DBMS_TRANSACTION.COMMIT;
  show('committed');
  DBMS_OUTPUT.PUT_LINE(CASE WHEN DBMS_TRANSACTION.LOCAL_TRANSACTION_ID(TRUE) IS NOT NULL THEN 'begun' END);
  DELETE FROM emp WHERE empno = 7934;
  DBMS_TRANSACTION.ROLLBACK;
  show('rolled back');
  count_emp;
END;)");
    EXPECT_EQ(
        lines, (QStringList { "start none", "id", "13", "14", "committed none", "begun", "rolled back none", "14" }));
    // Rolling back to a name that was not set is an error, ORA-01086, and not a silent no-op.
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_TRANSACTION.ROLLBACK_SAVEPOINT('never_set'); END;"); }), 1086);
}

// RETURNING has to deliver values as they stand after the change and after the row triggers, for
// one row, for many and for none.
TEST_F(PlsqlBlockTest, DmlReturnsTheRowsItChangedIntoVariables)
{
    // The trigger rewrites the text before it is stored, so 'a' and 'b' are in the table as 'A'
    // and 'B'. That makes a value taken from the statement distinguishable from one taken from the
    // stored row.
    exec(*scott, "CREATE TABLE notes (id NUMBER, txt VARCHAR2(20))");
    exec(*scott,
        "CREATE TRIGGER notes_br BEFORE INSERT ON notes FOR EACH ROW\nBEGIN\n  :NEW.txt := UPPER(:NEW.txt);\nEND;");
    exec(*scott, "INSERT INTO notes VALUES (1, 'a')");
    exec(*scott, "INSERT INTO notes VALUES (2, 'b')");
    // The inserted 'c' comes back as 'C!', with the trigger applied first and the expression after
    // it. The deleted rows return their old text, 'A' and 'B'. An UPDATE that matches nothing sets
    // n to null, although it still held 5100, and leaves the row count at 0. Without BULK COLLECT
    // more than one row raises TOO_MANY_ROWS, here for department 30.
    EXPECT_EQ(output(R"(
DECLARE
  n NUMBER;
  t VARCHAR2(30);
  TYPE nums IS TABLE OF NUMBER;
  TYPE texts IS TABLE OF VARCHAR2(20) INDEX BY PLS_INTEGER;
  sals nums;
  gone texts;
BEGIN
  INSERT INTO notes (id, txt) VALUES (3, 'c') RETURNING id * 10, txt || '!' INTO n, t;
  DBMS_OUTPUT.PUT_LINE(n || ' ' || t || ' ' || SQL%ROWCOUNT);
  UPDATE emp SET sal = sal + 100 WHERE empno = 7839 RETURNING sal INTO n;
  DBMS_OUTPUT.PUT_LINE(n);
  UPDATE emp e SET sal = sal * 2 WHERE e.deptno = 10 RETURNING e.sal BULK COLLECT INTO sals;
  DBMS_OUTPUT.PUT_LINE(sals.COUNT || ' ' || SQL%ROWCOUNT);
  DELETE FROM notes WHERE id < 3 RETURNING txt BULK COLLECT INTO gone;
  DBMS_OUTPUT.PUT_LINE(gone(1) || gone(2) || ' ' || gone.COUNT);
  UPDATE emp SET sal = 0 WHERE empno = -1 RETURNING sal INTO n;
  DBMS_OUTPUT.PUT_LINE(NVL(TO_CHAR(n), 'none') || ' ' || SQL%ROWCOUNT);
  BEGIN
    UPDATE emp SET sal = 1 WHERE deptno = 30 RETURNING sal INTO n;
  EXCEPTION
    WHEN TOO_MANY_ROWS THEN DBMS_OUTPUT.PUT_LINE('too many');
  END;
END;)"),
        QStringList({ "30 C! 1", "5100", "3 3", "AB 2", "none 0", "too many" }));
    // The block handled the exception and ended normally, so just the failed UPDATE itself may
    // have been undone. A count of 0 shows that none of its rows kept the salary 1.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM emp WHERE sal = 1"), "0")
        << "a single-row RETURNING that would get more changes nothing";
}

// Handlers inside a block see the code and message, while a caller sees the message followed by
// the position where it was raised.
TEST_F(PlsqlBlockTest, ExceptionsAreHandledOrReportedWithTheirStack)
{
    // SQLCODE is 100 for NO_DATA_FOUND although its message says ORA-01403. The division shows the
    // usual form, the negative number -1476. EXCEPTION_INIT ties my_error to -20001, so the
    // handler catches an error raised by number and not by RAISE. The inner blocks each handle
    // their own error, which lets the outer block go on to the next case.
    EXPECT_EQ(output(R"(
DECLARE
  v NUMBER;
  my_error EXCEPTION;
  PRAGMA EXCEPTION_INIT(my_error, -20001);
BEGIN
  BEGIN
    SELECT sal INTO v FROM emp WHERE empno = -1;
  EXCEPTION
    WHEN NO_DATA_FOUND THEN DBMS_OUTPUT.PUT_LINE('none: ' || SQLCODE || ' ' || SQLERRM);
  END;
  BEGIN
    SELECT sal INTO v FROM emp;
  EXCEPTION
    WHEN TOO_MANY_ROWS THEN DBMS_OUTPUT.PUT_LINE(SQLERRM);
  END;
  BEGIN
    v := 1 / 0;
  EXCEPTION
    WHEN OTHERS THEN DBMS_OUTPUT.PUT_LINE(SQLCODE);
  END;
  BEGIN
    RAISE_APPLICATION_ERROR(-20001, 'custom');
  EXCEPTION
    WHEN my_error THEN DBMS_OUTPUT.PUT_LINE(SQLERRM);
  END;
END;)"),
        QStringList({ "none: 100 ORA-01403: no data found",
            "ORA-01422: exact fetch returns more than requested number of rows", "-1476", "ORA-20001: custom" }));

    // Lines count from the block's first word: DECLARE is 1, the variable 2, BEGIN 3 and the
    // SELECT 4. The whole text is compared, so the order of message and stack is checked too.
    EXPECT_EQ(errorText([&] {
        exec(*scott, "DECLARE\n  v NUMBER;\nBEGIN\n  SELECT sal INTO v FROM emp WHERE 1 = 0;\nEND;");
    }),
        "ORA-01403: no data found\nORA-06512: at line 4");
    // A declared exception has no number of its own, so when nothing handles it the caller gets
    // the general ORA-06510.
    EXPECT_EQ(errorText([&] { exec(*scott, "DECLARE\n  e EXCEPTION;\nBEGIN\n  RAISE e;\nEND;"); }),
        "ORA-06510: PL/SQL: unhandled user-defined exception\nORA-06512: at line 4");
}

// A failing block behaves like one failing statement: the session returns to the state just before
// it and keeps earlier uncommitted work.
TEST_F(PlsqlBlockTest, AFailingBlockUndoesOnlyItsOwnWork)
{
    // Left uncommitted on purpose. Undoing the whole transaction would remove row 60 too and make
    // the final count 0, and undoing nothing would make it 2.
    exec(*scott, "INSERT INTO dept (deptno, dname) VALUES (60, 'BEFORE')");
    EXPECT_EQ(oraCode([&] {
        exec(*scott,
            "BEGIN INSERT INTO dept (deptno, dname) VALUES (70, 'INSIDE'); RAISE_APPLICATION_ERROR(-20005, 'stop'); "
            "END;");
    }),
        20005);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM dept WHERE deptno IN (60, 70)"), "1");
}

TEST_F(PlsqlBlockTest, CompileErrorsNameLineAndColumn)
{
    // The name is reported in capitals, as unquoted names are stored, and the position is that of
    // x after two blanks. The second pair of lines marks the statement that was dropped because of
    // the first error.
    EXPECT_EQ(errorText([&] { exec(*scott, "BEGIN\n  x := 1;\nEND;"); }),
        "ORA-06550: line 2, column 3:\nPLS-00201: identifier 'X' must be declared\nORA-06550: line 2, column "
        "3:\nPL/SQL: "
        "Statement ignored");
    // The semicolon after NULL is absent, so this is a syntax error rather than an unknown name,
    // and it carries the same outer code.
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN\n  NULL\nEND;"); }), 6550);
}

// The nested input is generated, and the parser has to refuse it with an error instead of using up
// the thread's stack.
TEST_F(PlsqlBlockTest, NestingTooDeepIsACompileErrorNotACrash)
{
    // Far more levels than hand-written code has. The cases below repeat their pieces this often,
    // each through a different kind of nesting.
    const int deep = 100000;
    const struct
    {
        // Tells in a failure message which kind of nesting failed, since the block itself is far
        // too long to print.
        const char* what;
        // Some blocks use x without declaring it. The expected error is still the overflow, so the
        // depth has to be noticed while parsing, before names are looked up. The chain of plus
        // signs has no brackets, yet it must hit the limit like the nested forms.
        QString block;
    } cases[] = {
        { "parentheses", "BEGIN x := " + QString(deep, u'(') + "1" + QString(deep, u')') + "; END;" },
        { "signs", "BEGIN x := " + QStringLiteral("- ").repeated(deep) + "1; END;" },
        { "NOTs", "BEGIN IF " + QStringLiteral("NOT ").repeated(deep) + "TRUE THEN NULL; END IF; END;" },
        { "blocks", QStringLiteral("BEGIN ").repeated(deep) + QStringLiteral("NULL; END; ").repeated(deep) },
        { "operators", "DECLARE x NUMBER; BEGIN x := 1" + QStringLiteral(" + 1").repeated(deep) + "; END;" },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(errorText([&] { exec(*scott, c.block); }).contains("PLS-00102: parser stack overflow")) << c.what;
    // The counterpart of the refusals: 1000 additions to 0 have to compile and print 1000, so the
    // limit may not be set so low that long generated expressions fail.
    const QString chain
        = "DECLARE x NUMBER; BEGIN x := 0" + QStringLiteral(" + 1").repeated(1000) + "; DBMS_OUTPUT.PUT_LINE(x); END;";
    EXPECT_EQ(output(chain), QStringList({ "1000" })) << "a long chain of operators within the limit runs";
}

// Follows stored units from creation through the dictionary to a call, first for units that
// compile and then for one that does not.
TEST_F(PlsqlBlockTest, StoredUnitsCompileWithTheirErrorsAndRun)
{
    // Created first because the body of the package counter calls it. The package head comes
    // before its body for the same reason.
    exec(*scott, "CREATE OR REPLACE FUNCTION twice(p NUMBER) RETURN NUMBER IS\nBEGIN\n  RETURN p * 2;\nEND;");
    exec(*scott,
        "CREATE OR REPLACE PACKAGE counter IS\n  n NUMBER := 10;\n  PROCEDURE bump(by_ IN NUMBER DEFAULT 1);\n"
        "  FUNCTION current_value RETURN NUMBER;\nEND counter;");
    exec(*scott,
        "CREATE OR REPLACE PACKAGE BODY counter IS\n  PROCEDURE bump(by_ IN NUMBER DEFAULT 1) IS\n  BEGIN\n"
        "    n := n + twice(by_);\n  END;\n  FUNCTION current_value RETURN NUMBER IS\n  BEGIN\n    RETURN n;\n"
        "  END;\nEND counter;");
    // Sorting by the second column gives FUNCTION, PACKAGE, PACKAGE BODY, so the head and the body
    // appear as separate objects with a status each.
    EXPECT_EQ(rows(*scott,
                  "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME IN ('TWICE', "
                  "'COUNTER') ORDER BY 2"),
        QList<QStringList>({ { "TWICE", "FUNCTION", "VALID" }, { "COUNTER", "PACKAGE", "VALID" },
            { "COUNTER", "PACKAGE BODY", "VALID" } }));
    // The counter starts at 10. The default step adds twice(1) = 2, and the named argument adds
    // twice(5) = 10, which makes 22. Reading it through the function and directly from the package
    // gives the same number.
    EXPECT_EQ(output("BEGIN counter.bump; counter.bump(by_ => 5); DBMS_OUTPUT.PUT_LINE(counter.current_value || ' ' "
                     "|| counter.n); END;"),
        QStringList({ "22 22" }));
    // Starts from the 22 that the previous block left behind and adds 2. A package set up anew for
    // each block would print 12.
    EXPECT_EQ(output("BEGIN counter.bump; DBMS_OUTPUT.PUT_LINE(counter.n); END;"), QStringList({ "24" }))
        << "package state lasts for the session";

    // Creation reports ORA-24344, yet the unit is stored with the status INVALID, and its messages
    // are kept in USER_ERRORS for the queries that follow.
    EXPECT_EQ(oraCode([&] {
        exec(*scott, "CREATE OR REPLACE PROCEDURE broken IS\n  v NUMBER;\nBEGIN\n  v := missing_fn(1);\nEND;");
    }),
        24344);
    EXPECT_EQ(value(*scott, "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'BROKEN'"), "INVALID");
    // SEQUENCE keeps the messages in the order they were reported: the unknown name at column 8
    // first, then the statement holding it, which starts at column 3.
    EXPECT_EQ(rows(*scott, "SELECT LINE, POSITION, TEXT FROM USER_ERRORS WHERE NAME = 'BROKEN' ORDER BY SEQUENCE"),
        QList<QStringList>({ { "4", "8", "PLS-00201: identifier 'MISSING_FN' must be declared" },
            { "4", "3", "PL/SQL: Statement ignored" } }));
    // Calling an invalid unit is a compile error of the calling block, so the code is 6550 and not
    // an error from inside the procedure.
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN broken; END;"); }), 6550);
}

// Both units take the same optional argument, so parameters cannot decide between them. A call
// used as a value has to mean the function, and a call that stands as a statement has to mean the
// procedure.
TEST_F(PlsqlBlockTest, AProcedureAndAFunctionOfOneNameAreToldApartByTheCall)
{
    // The function is declared first in the head and defined last in the body: neither order may decide.
    exec(*scott,
        "CREATE OR REPLACE PACKAGE taker IS\n  FUNCTION take(lvl IN NUMBER DEFAULT NULL) RETURN INTEGER;\n"
        "  PROCEDURE take(lvl IN NUMBER DEFAULT NULL);\n  PROCEDURE inner_call;\nEND taker;");
    // The procedure calls its namesake as a value. Choosing the procedure there would fail or
    // recurse, so the number it prints proves that the function ran.
    exec(*scott,
        "CREATE OR REPLACE PACKAGE BODY taker IS\n  PROCEDURE take(lvl IN NUMBER DEFAULT NULL) IS\n    r INTEGER;\n"
        "  BEGIN\n    r := take(lvl);\n    DBMS_OUTPUT.PUT_LINE('procedure ' || r);\n  END;\n"
        "  FUNCTION take(lvl IN NUMBER DEFAULT NULL) RETURN INTEGER IS\n  BEGIN\n    RETURN NVL(lvl, 5) + 100;\n"
        "  END;\n  PROCEDURE inner_call IS\n  BEGIN\n    take(7);\n  END;\nEND taker;");
    EXPECT_EQ(output("DECLARE r INTEGER; BEGIN r := taker.take(0); DBMS_OUTPUT.PUT_LINE('function ' || r); END;"),
        QStringList({ "function 100" }));
    // take(6) prints 6 + 100. Without an argument the null default passes through the procedure to
    // the function, where NVL makes it 5 and the result 105. The call made inside the package
    // follows the same rule and gives 107.
    EXPECT_EQ(output("BEGIN taker.take(6); taker.take; taker.inner_call; END;"),
        QStringList({ "procedure 106", "procedure 105", "procedure 107" }));
    // In a query just the function can be meant.
    EXPECT_EQ(value(*scott, "SELECT taker.take(10) FROM DUAL"), "110");
}

// Positions in a trigger are relative to its PL/SQL block and leave out the lines of the CREATE
// header, both for compile errors and for the runtime stack.
TEST_F(PlsqlBlockTest, TriggerErrorLinesCountFromTheTriggersBlock)
{
    exec(*scott, "CREATE TABLE pay (sal NUMBER)");
    EXPECT_EQ(oraCode([&] {
        exec(*scott,
            "CREATE OR REPLACE TRIGGER pay_check\nBEFORE INSERT ON pay\nFOR EACH ROW\nDECLARE\n  n NUMBER;\nBEGIN\n"
            "  n := missing_fn(:NEW.sal);\nEND;");
    }),
        24344);
    EXPECT_EQ(rows(*scott,
                  "SELECT LINE, POSITION, TEXT FROM ALL_ERRORS WHERE OWNER = 'SCOTT' AND NAME = 'PAY_CHECK' AND TYPE = "
                  "'TRIGGER' ORDER BY SEQUENCE"),
        QList<QStringList>({ { "4", "8", "PLS-00201: identifier 'MISSING_FN' must be declared" },
            { "4", "3", "PL/SQL: Statement ignored" } }));
    // On the block's first line the column counts from BEGIN.
    EXPECT_EQ(oraCode([&] {
        exec(*scott,
            "CREATE OR REPLACE TRIGGER pay_check BEFORE INSERT ON pay FOR EACH ROW BEGIN :NEW.sal := nofn; END;");
    }),
        24344);
    // Counting from the B of BEGIN, ':NEW.sal' starts at column 7 and 'nofn' at 19. The header in
    // front of it on the same line adds nothing.
    EXPECT_EQ(
        value(*scott, "SELECT LINE || ',' || POSITION FROM USER_ERRORS WHERE NAME = 'PAY_CHECK' AND SEQUENCE = 1"),
        "1,19");
    exec(*scott,
        "CREATE OR REPLACE TRIGGER pay_check BEFORE INSERT ON pay FOR EACH ROW\nBEGIN\n  IF :NEW.sal < 0 THEN\n"
        "    RAISE_APPLICATION_ERROR(-20001, 'negative salary');\n  END IF;\nEND;");
    // The stack goes from the inside out: the raised error, the place in the trigger, and last the
    // ORA-04088 that names the trigger. The names carry the schema.
    EXPECT_EQ(errorText([&] { exec(*scott, "INSERT INTO pay VALUES (-1)"); }),
        "ORA-20001: negative salary\nORA-06512: at \"SCOTT.PAY_CHECK\", line 3\n"
        "ORA-04088: error during execution of trigger 'SCOTT.PAY_CHECK'");
}

// Three triggers on DEPT write to a log table or change the row, and the log then shows which
// fired, how often and in which order.
TEST_F(PlsqlBlockTest, TriggersFireInOrderAndMayChangeTheNewRow)
{
    exec(*scott, "CREATE TABLE trail (n NUMBER, what VARCHAR2(60))");
    // Numbers the log entries as they are written, so the later ORDER BY gives the order of firing
    // rather than the order of storage.
    exec(*scott, "CREATE SEQUENCE trail_seq");
    exec(*scott,
        "CREATE OR REPLACE TRIGGER dept_bs BEFORE INSERT OR UPDATE OR DELETE ON dept\nBEGIN\n"
        "  INSERT INTO trail VALUES (trail_seq.NEXTVAL, 'before statement');\nEND;");
    // The WHEN condition restricts the trigger to rows without a place, and there NEW has no
    // colon, unlike in the body. Row 60 gets TOKYO this way, while row 70 brings OSAKA along and
    // skips the trigger.
    exec(*scott,
        "CREATE OR REPLACE TRIGGER dept_br BEFORE INSERT OR UPDATE ON dept FOR EACH ROW\n"
        "WHEN (NEW.loc IS NULL)\nBEGIN\n  :NEW.loc := 'TOKYO';\nEND;");
    exec(*scott,
        "CREATE OR REPLACE TRIGGER dept_ar AFTER INSERT OR UPDATE OR DELETE ON dept FOR EACH ROW\n"
        "DECLARE\n  what VARCHAR2(60);\nBEGIN\n"
        "  what := CASE WHEN INSERTING THEN 'insert ' || :NEW.dname WHEN UPDATING THEN 'update ' || :OLD.dname "
        "|| ' to ' || :NEW.dname ELSE 'delete ' || :OLD.dname END;\n"
        "  INSERT INTO trail VALUES (trail_seq.NEXTVAL, what);\nEND;");
    exec(*scott, "INSERT INTO dept (deptno, dname) VALUES (60, 'QA')");
    exec(*scott, "INSERT INTO dept (deptno, dname, loc) SELECT 70, 'OPS', 'OSAKA' FROM DUAL");
    // The count is that of the two DEPT rows. The rows the triggers add to the log do not enter
    // it.
    EXPECT_EQ(exec(*scott, "UPDATE dept SET dname = dname || '2' WHERE deptno IN (60, 70)"), 2);
    EXPECT_EQ(exec(*scott, "DELETE FROM dept WHERE deptno = 70"), 1);
    EXPECT_EQ(rows(*scott, "SELECT deptno, dname, loc FROM dept WHERE deptno >= 60"),
        QList<QStringList>({ { "60", "QA2", "TOKYO" } }));
    // The UPDATE changed two rows and logged one 'before statement' followed by two row entries,
    // so the statement trigger fires once per statement and the row trigger once per row. The
    // entries show 'QA to QA2', so the trigger sees the old and the new value side by side.
    EXPECT_EQ(rows(*scott, "SELECT what FROM trail ORDER BY n"),
        QList<QStringList>(
            { { "before statement" }, { "insert QA" }, { "before statement" }, { "insert OPS" }, { "before statement" },
                { "update QA to QA2" }, { "update OPS to OPS2" }, { "before statement" }, { "delete OPS2" } }));

    // The demo's trigger refuses a negative salary; the statement's work is undone.
    EXPECT_EQ(errorText([&] { exec(*scott, "UPDATE emp SET sal = -1 WHERE empno = 7369"); }).section(u'\n', 0, 0),
        "ORA-20001: SAL must not be negative");
    EXPECT_EQ(value(*scott, "SELECT sal FROM emp WHERE empno = 7369"), "800");
    // The trigger runs ahead of the table's check constraint and hides it. Switching it off lets
    // the same UPDATE reach the constraint, which answers with ORA-02290.
    exec(*scott, "ALTER TRIGGER trg_emp_sal DISABLE");
    EXPECT_EQ(oraCode([&] { exec(*scott, "UPDATE emp SET sal = -1 WHERE empno = 7369"); }), 2290)
        << "with the trigger disabled the table's own check answers";
}

// A row trigger that reads its own table would see a half-finished statement, so Oracle refuses
// this with ORA-04091. An INSERT of a single row by VALUES is the exception.
TEST_F(PlsqlBlockTest, RowTriggersOfUpdatesAndDeletesMayNotSeeTheirTable)
{
    exec(*scott, "CREATE TABLE staff (id NUMBER, pay NUMBER)");
    exec(*scott, "INSERT INTO staff VALUES (1, 10)");
    exec(*scott,
        "CREATE TRIGGER staff_br BEFORE INSERT OR UPDATE OR DELETE ON staff FOR EACH ROW\nDECLARE\n  n NUMBER;\n"
        "BEGIN\n  SELECT COUNT(*) INTO n FROM staff;\n  :NEW.pay := :NEW.pay + n;\nEND;");
    // The count is taken before the new row is in the table, so it finds one row and the stored
    // pay is 10 + 1 = 11.
    exec(*scott, "INSERT INTO staff VALUES (2, 10)");
    EXPECT_EQ(value(*scott, "SELECT pay FROM staff WHERE id = 2"), "11") << "a single-row insert's trigger may read";
    for (const char* change : { "UPDATE staff SET pay = 0 WHERE id = 1", "DELETE FROM staff WHERE id = 1" }) {
        const QString error = errorText([&] { exec(*scott, QString::fromLatin1(change)); });
        EXPECT_EQ(
            error.section(u'\n', 0, 0), "ORA-04091: table SCOTT.STAFF is mutating, trigger/function may not see it")
            << change;
        // The first line names the table and the last names the trigger. What stands between them
        // is left unchecked.
        EXPECT_TRUE(error.endsWith("ORA-04088: error during execution of trigger 'SCOTT.STAFF_BR'")) << change;
    }
    // Neither statement left a trace: row 1 still has its pay of 10 and has not been deleted.
    EXPECT_EQ(
        rows(*scott, "SELECT id, pay FROM staff ORDER BY id"), (QList<QStringList> { { "1", "10" }, { "2", "11" } }));
}

// One MERGE can update, delete and insert, and it has to fire the triggers of each of these. The
// log table again records the order.
TEST_F(PlsqlBlockTest, MergeFiresTheTriggersOfWhatItDoes)
{
    exec(*scott, "CREATE TABLE bonuses (empno NUMBER PRIMARY KEY, amount NUMBER)");
    exec(*scott, "CREATE TABLE trail (n NUMBER, what VARCHAR2(60))");
    exec(*scott, "CREATE SEQUENCE trail_seq");
    // Filled before the triggers exist, so the starting amounts stay at 100 without the added 1,
    // and the log starts empty.
    for (const char* row : { "7369, 100", "7499, 100", "7521, 100" })
        exec(*scott, QStringLiteral("INSERT INTO bonuses VALUES (%1)").arg(QString::fromLatin1(row)));
    exec(*scott,
        "CREATE TRIGGER bonuses_bs BEFORE INSERT OR UPDATE OR DELETE ON bonuses\nDECLARE\n  what VARCHAR2(60);\n"
        "BEGIN\n  what := CASE WHEN INSERTING THEN 'before insert' WHEN UPDATING THEN 'before update' ELSE "
        "'before delete' END;\n  INSERT INTO trail VALUES (trail_seq.NEXTVAL, what);\nEND;");
    // Fires for inserts alone, so the extra 1 tells an inserted amount from an updated one: 1250 *
    // 0.05 is 62.5 and gets stored as 63.5.
    exec(*scott,
        "CREATE TRIGGER bonuses_br BEFORE INSERT ON bonuses FOR EACH ROW\nBEGIN\n"
        "  :NEW.amount := :NEW.amount + 1;\nEND;");
    exec(*scott,
        "CREATE TRIGGER bonuses_ar AFTER INSERT OR UPDATE OR DELETE ON bonuses FOR EACH ROW\nDECLARE\n"
        "  what VARCHAR2(60);\nBEGIN\n  what := CASE WHEN INSERTING THEN 'insert ' || :NEW.empno || ' ' || "
        ":NEW.amount WHEN UPDATING THEN 'update ' || :OLD.amount || ' to ' || :NEW.amount ELSE 'delete ' || "
        ":OLD.empno END;\n  INSERT INTO trail VALUES (trail_seq.NEXTVAL, what);\nEND;");
    // Of department 30, 7499 and 7521 match. The first becomes 100 + 160 = 260 and is then deleted
    // because its salary of 1600 is above 1500, and the second becomes 225. Of the other four,
    // 7698 earns 2850 and fails the insert condition. Row 7369 belongs to another department and
    // stays untouched.
    const qint64 merged = exec(*scott,
        "MERGE INTO bonuses b USING (SELECT empno, sal FROM emp WHERE deptno = 30) e ON (b.empno = e.empno) "
        "WHEN MATCHED THEN UPDATE SET b.amount = b.amount + e.sal * 0.1 DELETE WHERE e.sal > 1500 "
        "WHEN NOT MATCHED THEN INSERT (b.empno, b.amount) VALUES (e.empno, e.sal * 0.05) WHERE e.sal < 2000");
    // Two updated rows and three inserted ones. The row that was updated and then deleted counts
    // once.
    EXPECT_EQ(merged, 5);
    EXPECT_EQ(rows(*scott, "SELECT empno, amount FROM bonuses ORDER BY empno"),
        (QList<QStringList> {
            { "7369", "100" }, { "7521", "225" }, { "7654", "63.5" }, { "7844", "76" }, { "7900", "48.5" } }));
    // The statement triggers come first, one for each action the MERGE names. The row entries
    // follow grouped by action, so 7499 is deleted after both updates, and the deleted row does
    // log its update to 260 beforehand.
    EXPECT_EQ(rows(*scott, "SELECT what FROM trail ORDER BY n"),
        (QList<QStringList> { { "before update" }, { "before delete" }, { "before insert" }, { "update 100 to 260" },
            { "update 100 to 225" }, { "delete 7499" }, { "insert 7654 63.5" }, { "insert 7844 76" },
            { "insert 7900 48.5" } }));

    // A trigger's error undoes the whole MERGE.
    exec(*scott,
        "CREATE OR REPLACE TRIGGER bonuses_br BEFORE INSERT ON bonuses FOR EACH ROW\nBEGIN\n"
        "  RAISE_APPLICATION_ERROR(-20002, 'no new bonuses');\nEND;");
    // Matching rows are set to 0 before the refused insert ends the statement, so an amount of 0
    // left in the table would mean that the update part had not been undone.
    EXPECT_EQ(oraCode([&] {
        exec(*scott,
            "MERGE INTO bonuses b USING emp e ON (b.empno = e.empno) WHEN MATCHED THEN UPDATE SET amount = 0 "
            "WHEN NOT MATCHED THEN INSERT VALUES (e.empno, 1)");
    }),
        20002);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM bonuses WHERE amount = 0"), "0");
}

// Two kinds of blocks that do not end by themselves: endless recursion, which the engine has to
// stop, and an endless loop, which another thread cancels.
TEST_F(PlsqlBlockTest, RunawayBlocksStop)
{
    EXPECT_EQ(errorText([&] {
        exec(*scott,
            "DECLARE\n  FUNCTION deeper(n NUMBER) RETURN NUMBER IS\n  BEGIN\n    RETURN deeper(n + 1);\n  END;\n"
            "BEGIN\n  DBMS_OUTPUT.PUT_LINE(deeper(1));\nEND;");
    }).section(u'\n', 0, 0),
        "ORA-06500: PL/SQL: storage error");

    // The main thread is busy inside exec while the loop runs, so the cancel has to come from a
    // second thread. The pause gives the block time to start, because the loop has no exit of its
    // own.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        scott->cancel();
    });
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN\n  LOOP\n    NULL;\n  END LOOP;\nEND;"); }), 1013);
    // Has to be reached before the thread object goes out of scope, since destroying a joinable
    // std::thread ends the program. The check above is an EXPECT for that reason too, as an ASSERT
    // would return early. After the join no cancel can still be on its way to the next block.
    stopper.join();
    EXPECT_EQ(output("BEGIN DBMS_OUTPUT.PUT_LINE('still usable'); END;"), QStringList({ "still usable" }))
        << "a cancel that came while nothing ran does not stop the next block";
}

// Here the recursion passes through SQL statements instead of plain calls, and it stops at 50
// levels with ORA-00036.
TEST_F(PlsqlBlockTest, RecursiveSqlStopsAtOraclesLevelLimit)
{
    // Each call runs a query that calls the function again with n + 1, so a level of SQL is added
    // each time and no condition ends it.
    exec(*scott,
        "CREATE OR REPLACE FUNCTION kl_deeper(n NUMBER) RETURN NUMBER IS r NUMBER;\nBEGIN\n"
        "  SELECT kl_deeper(n + 1) INTO r FROM DUAL;\n  RETURN r;\nEND;");
    EXPECT_EQ(errorText([&] { value(*scott, "SELECT kl_deeper(1) FROM DUAL"); }).section(u'\n', 0, 0),
        "ORA-00036: maximum number of recursive SQL levels (50) exceeded");

    // Both tables have to exist before the triggers, because each trigger inserts into the other
    // table.
    exec(*scott, "CREATE TABLE kl_ping (n NUMBER)");
    exec(*scott, "CREATE TABLE kl_pong (n NUMBER)");
    exec(*scott,
        "CREATE TRIGGER kl_ping_ai AFTER INSERT ON kl_ping FOR EACH ROW\nBEGIN\n"
        "  INSERT INTO kl_pong VALUES (:NEW.n + 1);\nEND;");
    exec(*scott,
        "CREATE TRIGGER kl_pong_ai AFTER INSERT ON kl_pong FOR EACH ROW\nBEGIN\n"
        "  INSERT INTO kl_ping VALUES (:NEW.n + 1);\nEND;");
    // One inserted row sets off the other table's trigger, which inserts here again, and so on up
    // to the limit. The error undoes the nested inserts together with the first one.
    EXPECT_EQ(oraCode([&] { exec(*scott, "INSERT INTO kl_ping VALUES (1)"); }), 36);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM kl_ping"), "0") << "the failed statement left nothing";
}

// Everyday idioms of packages, collections, cursors and bulk binds: each case's units are created, then its block
// runs and gives its output lines, or its error's first line.
TEST_F(PlsqlBlockTest, EverydayIdiomsRun)
{
    // The overloads of show differ in the type of their argument and those of area in the number
    // of arguments. counter has a precision of its own, so a variable declared with its %TYPE
    // refuses 12345.
    exec(*scott,
        "CREATE OR REPLACE PACKAGE shapes IS\n"
        "  PROCEDURE show(a NUMBER);\n  PROCEDURE show(a VARCHAR2);\n  PROCEDURE show(a DATE);\n"
        "  FUNCTION area(s NUMBER) RETURN NUMBER;\n  FUNCTION area(w NUMBER, h NUMBER) RETURN NUMBER;\n"
        "  CURSOR depts(low NUMBER DEFAULT 0) IS SELECT deptno FROM dept WHERE deptno > low ORDER BY deptno;\n"
        "  counter NUMBER(4) := 7;\n  TYPE names IS TABLE OF VARCHAR2(20);\n"
        "  TYPE scores IS TABLE OF NUMBER INDEX BY VARCHAR2(10);\nEND shapes;");
    // Defines the overloads in another order than the head declares them, so head and body have to
    // be matched by parameters and not by position.
    exec(*scott,
        "CREATE OR REPLACE PACKAGE BODY shapes IS\n"
        "  PROCEDURE show(a DATE) IS BEGIN DBMS_OUTPUT.PUT_LINE('date ' || TO_CHAR(a, 'YYYY')); END;\n"
        "  PROCEDURE show(a VARCHAR2) IS BEGIN DBMS_OUTPUT.PUT_LINE('text ' || a); END;\n"
        "  PROCEDURE show(a NUMBER) IS BEGIN DBMS_OUTPUT.PUT_LINE('number ' || a); END;\n"
        "  FUNCTION area(w NUMBER, h NUMBER) RETURN NUMBER IS BEGIN RETURN w * h; END;\n"
        "  FUNCTION area(s NUMBER) RETURN NUMBER IS BEGIN RETURN s * s; END;\nEND shapes;");
    exec(*scott, "CREATE TABLE marks (id NUMBER PRIMARY KEY, v NUMBER)");
    // Gives ids 1 to 5 with the values 10 to 50, 150 in total. The expected sums below start from
    // this: negating ids 5, 3, 4 and 1, for example, leaves 20 - 130 = -110.
    exec(*scott, "INSERT INTO marks SELECT LEVEL, 10 * LEVEL FROM DUAL CONNECT BY LEVEL <= 5");
    // Fixes the five rows as the state that the ROLLBACK after each case returns to. A case that
    // changes MARKS and commits would therefore shift the numbers of those after it.
    exec(*scott, "COMMIT");
    exec(*scott, "CREATE OR REPLACE TYPE numbers_t AS TABLE OF NUMBER");
    exec(*scott, "CREATE OR REPLACE TYPE point_t AS OBJECT (x NUMBER, y NUMBER)");
    // Refers to point_t, so it comes after it. The limit of 3 is what p.LIMIT prints and what a
    // fourth EXTEND runs into.
    exec(*scott, "CREATE OR REPLACE TYPE points_t AS VARRAY(3) OF point_t");
    // Returns the first n even numbers, so evens(3) is 2, 4, 6 with the sum 12. EXTEND has to come
    // before each assignment, because a nested table has no element at an index it was not
    // extended to.
    exec(*scott,
        "CREATE OR REPLACE FUNCTION evens(n NUMBER) RETURN numbers_t IS r numbers_t := numbers_t();\n"
        "BEGIN FOR i IN 1 .. n LOOP r.EXTEND; r(i) := 2 * i; END LOOP; RETURN r; END;");
    // Each entry is one block with its expected lines. In the bulk case, INDICES OF between 2 and
    // 8 picks indices 2 and 7, whose values 3 and 4 match three and two rows, 5 in total. In the
    // SAVE EXCEPTIONS case, ids 1 and 2 exist already, so the second and fourth inserts fail while
    // 6 and 7 go in, which makes 7 rows.
    const struct
    {
        // Also printed when the case fails. A line break inside it matters where a compile error
        // is expected, since the expected text names line and column.
        const char* block;
        // Output lines in order, with the error's first line last if the block fails. With array
        // defines of 2 rows starting at index 10, for example, the five rows arrive as 2, 2 and 1
        // and fill the indices 10 to 14.
        QStringList expected;
    } cases[] = {
        { "BEGIN shapes.show(1); shapes.show('a' || 'b'); shapes.show(SYSDATE - SYSDATE + 2);"
          " shapes.show(DATE '2024-01-02'); DBMS_OUTPUT.PUT_LINE(shapes.area(3) || ' ' || shapes.area(2, 5)); END;",
            { "number 1", "text ab", "number 2", "date 2024", "9 10" } },
        { "DECLARE n shapes.counter%TYPE := shapes.counter + 1; BEGIN DBMS_OUTPUT.PUT_LINE(n); n := 12345; END;",
            { "8", "ORA-06502: PL/SQL: numeric or value error: number precision too large" } },
        { "DECLARE d NUMBER; BEGIN OPEN shapes.depts(20);\n"
          "DBMS_OUTPUT.PUT_LINE(CASE WHEN shapes.depts%ISOPEN THEN 'open' END);\n"
          "FETCH shapes.depts INTO d; DBMS_OUTPUT.PUT_LINE(d || ' ' || shapes.depts%ROWCOUNT); CLOSE shapes.depts;\n"
          "FOR r IN shapes.depts(30) LOOP DBMS_OUTPUT.PUT_LINE(r.deptno); END LOOP;\n"
          "DBMS_OUTPUT.PUT_LINE(CASE WHEN NOT shapes.depts%ISOPEN THEN 'closed' END); END;",
            { "open", "30 1", "40", "closed" } },
        { "BEGIN OPEN shapes.depts; OPEN shapes.depts; END;", { "ORA-06511: PL/SQL: cursor already open" } },
        { "DECLARE n shapes.names := shapes.names('a', 'b'); s shapes.scores; BEGIN n.EXTEND; n(3) := 'c';\n"
          "s('x') := 1; DBMS_OUTPUT.PUT_LINE(n.COUNT || n(3) || s.FIRST); END;",
            { "3cx" } },
        { "DECLARE n numbers_t := numbers_t(1, 2); p points_t := points_t(point_t(1, 2)); BEGIN\n"
          "n.EXTEND; n(3) := 3; p.EXTEND; p(2) := point_t(3, 4);\n"
          "DBMS_OUTPUT.PUT_LINE(n.COUNT || ' ' || n(3) || ' ' || p(2).y || ' ' || p.LIMIT); END;",
            { "3 3 4 3" } },
        { "DECLARE n numbers_t := evens(3); t NUMBER; BEGIN\n"
          "SELECT SUM(COLUMN_VALUE) INTO t FROM TABLE(n); DBMS_OUTPUT.PUT_LINE(n.COUNT || ' ' || t);\n"
          "SELECT COUNT(*) INTO t FROM TABLE(evens(4)); DBMS_OUTPUT.PUT_LINE(t); END;",
            { "3 12", "4" } },
        { "DECLARE p points_t := points_t(point_t(1, 2), point_t(1, 2), point_t(1, 2)); BEGIN p.EXTEND; END;",
            { "ORA-06532: Subscript outside of limit" } },
        { "DECLARE TYPE r IS RECORD (a NUMBER, b VARCHAR2(5)); TYPE t IS TABLE OF r INDEX BY PLS_INTEGER; x t;\n"
          "TYPE n IS TABLE OF r; y n := n(); e t; TYPE rows_t IS TABLE OF emp%ROWTYPE INDEX BY PLS_INTEGER; z rows_t;\n"
          "BEGIN x(1).a := 5; x(1).b := 'q'; y.EXTEND; y(1).a := 6; z(7).ename := 'Z';\n"
          "DBMS_OUTPUT.PUT_LINE(x(1).a || x(1).b || x.COUNT || y(1).a || y.COUNT || z(7).ename || z.COUNT); END;",
            { "5q161Z1" } },
        { "DECLARE TYPE t IS TABLE OF point_t INDEX BY PLS_INTEGER; x t; BEGIN x(1).x := 5; END;",
            { "ORA-06530: Reference to uninitialized composite" } },
        // Bulk binds: the values or the indices in a range of a collection, and each index's rows.
        { "DECLARE TYPE t IS TABLE OF NUMBER INDEX BY PLS_INTEGER; ids t; s NUMBER; n NUMBER; BEGIN\n"
          "ids(1) := 5; ids(2) := 3; ids(7) := 4; ids(9) := 1;\n"
          "FORALL i IN VALUES OF ids UPDATE marks SET v = -v WHERE id = i;\n"
          "n := SQL%ROWCOUNT; SELECT SUM(v) INTO s FROM marks; DBMS_OUTPUT.PUT_LINE(n || ' ' || s);\n"
          "FORALL i IN INDICES OF ids BETWEEN 2 AND 8 UPDATE marks SET v = 0 WHERE id >= ids(i);\n"
          "DBMS_OUTPUT.PUT_LINE(SQL%ROWCOUNT || ' ' || SQL%BULK_ROWCOUNT(2) || ' ' || SQL%BULK_ROWCOUNT(7)); END;",
            { "4 -110", "5 3 2" } },
        { "DECLARE TYPE t IS TABLE OF NUMBER; ids t := t(6, 1, 7, 2); n NUMBER; BEGIN\n"
          "FORALL i IN 1 .. ids.COUNT SAVE EXCEPTIONS INSERT INTO marks VALUES (ids(i), 0);\n"
          "EXCEPTION WHEN OTHERS THEN SELECT COUNT(*) INTO n FROM marks;\n"
          "DBMS_OUTPUT.PUT_LINE(SQLCODE || ' ' || SQL%BULK_EXCEPTIONS.COUNT || ' ' || n);\n"
          "FOR j IN 1 .. SQL%BULK_EXCEPTIONS.COUNT LOOP\n"
          "DBMS_OUTPUT.PUT_LINE(SQL%BULK_EXCEPTIONS(j).ERROR_INDEX || ':' || SQL%BULK_EXCEPTIONS(j).ERROR_CODE);\n"
          "END LOOP; END;",
            { "-24381 2 7", "2:1", "4:1" } },
        // Dynamic SQL binds by position, a dynamic block by name; RETURNING and OUT binds come back.
        { "DECLARE n NUMBER; m NUMBER; BEGIN\n"
          "EXECUTE IMMEDIATE 'SELECT :a + :a * 10 FROM DUAL' INTO n USING 1, 2; DBMS_OUTPUT.PUT_LINE(n);\n"
          "EXECUTE IMMEDIATE 'BEGIN :a := :a + :b; END;' USING IN OUT n, 5; DBMS_OUTPUT.PUT_LINE(n);\n"
          "EXECUTE IMMEDIATE 'BEGIN :x := 42; END;' USING OUT m; DBMS_OUTPUT.PUT_LINE(m);\n"
          "EXECUTE IMMEDIATE 'UPDATE marks SET v = v + :d WHERE id = :i RETURNING v INTO :r' USING 7, 2\n"
          "RETURNING INTO m; DBMS_OUTPUT.PUT_LINE(m || ' ' || SQL%ROWCOUNT); END;",
            { "21", "26", "42", "27 1" } },
        { "BEGIN EXECUTE IMMEDIATE 'SELECT 1 FROM DUAL;'; END;", { "ORA-00911: invalid character" } },
        // WHERE CURRENT OF changes the row the cursor fetched last.
        { "DECLARE CURSOR c IS SELECT id, v FROM marks WHERE id > 3 FOR UPDATE; r c%ROWTYPE; s VARCHAR2(20); BEGIN\n"
          "FOR m IN c LOOP UPDATE marks SET v = v + m.id WHERE CURRENT OF c; END LOOP;\n"
          "OPEN c; FETCH c INTO r; DELETE FROM marks WHERE CURRENT OF c; CLOSE c;\n"
          "SELECT SUM(v) || '/' || COUNT(*) INTO s FROM marks; DBMS_OUTPUT.PUT_LINE(s); END;",
            { "115/4" } },
        { "DECLARE CURSOR c IS SELECT id FROM marks FOR UPDATE; BEGIN OPEN c; DELETE FROM marks WHERE CURRENT OF c;"
          " END;",
            { "ORA-01002: fetch out of sequence" } },
        { "DECLARE CURSOR c IS SELECT id FROM marks; BEGIN FOR r IN c LOOP\n"
          "DELETE FROM marks WHERE CURRENT OF c; END LOOP; END;",
            { "ORA-06550: line 2, column 36:" } },
        // DBMS_SQL: a query's rows a column at a time, DML's row count, a block's binds, a select list described.
        { "DECLARE c INTEGER := DBMS_SQL.OPEN_CURSOR; id NUMBER; v NUMBER; n INTEGER; BEGIN\n"
          "DBMS_SQL.PARSE(c, 'SELECT id, v FROM marks WHERE id > :low ORDER BY id', DBMS_SQL.NATIVE);\n"
          "DBMS_SQL.BIND_VARIABLE(c, ':low', 3); DBMS_SQL.DEFINE_COLUMN(c, 1, id); DBMS_SQL.DEFINE_COLUMN(c, 2, v);\n"
          "n := DBMS_SQL.EXECUTE(c); WHILE DBMS_SQL.FETCH_ROWS(c) > 0 LOOP DBMS_SQL.COLUMN_VALUE(c, 1, id);\n"
          "DBMS_SQL.COLUMN_VALUE(c, 2, v); DBMS_OUTPUT.PUT_LINE(id || '=' || v); END LOOP;\n"
          "DBMS_SQL.PARSE(c, 'UPDATE marks SET v = v + :d WHERE id < :i', DBMS_SQL.NATIVE);\n"
          "DBMS_SQL.BIND_VARIABLE(c, 'd', 1); DBMS_SQL.BIND_VARIABLE(c, 'I', 3);\n"
          "DBMS_OUTPUT.PUT_LINE('updated ' || DBMS_SQL.EXECUTE(c));\n"
          "DBMS_SQL.PARSE(c, 'BEGIN :r := :a * 2; END;', DBMS_SQL.NATIVE); DBMS_SQL.BIND_VARIABLE(c, 'a', 21);\n"
          "DBMS_SQL.BIND_VARIABLE(c, 'r', n); n := DBMS_SQL.EXECUTE(c); DBMS_SQL.VARIABLE_VALUE(c, 'r', n);\n"
          "DBMS_OUTPUT.PUT_LINE('block ' || n); DBMS_SQL.CLOSE_CURSOR(c);\n"
          "DBMS_OUTPUT.PUT_LINE(CASE WHEN c IS NULL AND NOT DBMS_SQL.IS_OPEN(c) THEN 'closed' END); END;",
            { "4=40", "5=50", "updated 2", "block 42", "closed" } },
        { "DECLARE c INTEGER := DBMS_SQL.OPEN_CURSOR; n INTEGER; d DBMS_SQL.DESC_TAB; BEGIN\n"
          "DBMS_SQL.PARSE(c, 'SELECT ename, sal, hiredate FROM emp', DBMS_SQL.NATIVE);\n"
          "DBMS_SQL.DESCRIBE_COLUMNS(c, n, d); FOR i IN 1 .. n LOOP\n"
          "DBMS_OUTPUT.PUT_LINE(d(i).col_name || ' ' || d(i).col_type || ' ' || d(i).col_max_len || ' '\n"
          "|| d(i).col_precision || ',' || d(i).col_scale); END LOOP; END;",
            { "ENAME 1 10 0,0", "SAL 2 22 7,2", "HIREDATE 12 7 0,0" } },
        { "DECLARE c INTEGER := DBMS_SQL.OPEN_CURSOR; n INTEGER; BEGIN\n"
          "DBMS_SQL.PARSE(c, 'SELECT :a FROM DUAL', DBMS_SQL.NATIVE); n := DBMS_SQL.EXECUTE(c); END;",
            { "ORA-01008: not all variables bound" } },
        { "DECLARE c INTEGER := DBMS_SQL.OPEN_CURSOR; BEGIN\n"
          "DBMS_SQL.PARSE(c, 'SELECT :a FROM DUAL', DBMS_SQL.NATIVE); DBMS_SQL.BIND_VARIABLE(c, 'b', 1); END;",
            { "ORA-01006: bind variable does not exist" } },
        { "DECLARE c INTEGER := DBMS_SQL.OPEN_CURSOR; BEGIN\n"
          "DBMS_SQL.PARSE(c, 'SELECT 1 FROM DUAL', DBMS_SQL.NATIVE); IF DBMS_SQL.FETCH_ROWS(c) > 0 THEN NULL; END IF;"
          " END;",
            { "ORA-01002: fetch out of sequence" } },
        { "DECLARE c INTEGER := DBMS_SQL.OPEN_CURSOR; BEGIN\n"
          "DBMS_SQL.PARSE(c, 'SELECT 1 FROM no_such_table', DBMS_SQL.NATIVE); END;",
            { "ORA-00942: table or view does not exist" } },
        { "BEGIN DBMS_SQL.PARSE(12345, 'SELECT 1 FROM DUAL', DBMS_SQL.NATIVE); END;",
            { "ORA-29471: DBMS_SQL access denied" } },
        // DBMS_SQL's array binds run a DML statement once for each index of their range.
        { "DECLARE c INTEGER := DBMS_SQL.OPEN_CURSOR; ids DBMS_SQL.NUMBER_TABLE; vs DBMS_SQL.NUMBER_TABLE;\n"
          "s VARCHAR2(40); BEGIN ids(1) := 6; ids(2) := 7; vs(1) := 60; vs(2) := 70;\n"
          "DBMS_SQL.PARSE(c, 'INSERT INTO marks VALUES (:i, :v)', DBMS_SQL.NATIVE);\n"
          "DBMS_SQL.BIND_ARRAY(c, 'i', ids); DBMS_SQL.BIND_ARRAY(c, ':v', vs); "
          "DBMS_OUTPUT.PUT_LINE(DBMS_SQL.EXECUTE(c));\n"
          "DBMS_SQL.PARSE(c, 'DELETE FROM marks WHERE id = :i', DBMS_SQL.NATIVE); DBMS_SQL.BIND_ARRAY(c, 'i', ids, 2, "
          "2);\n"
          "DBMS_OUTPUT.PUT_LINE(DBMS_SQL.EXECUTE(c)); SELECT SUM(v) || '/' || COUNT(*) INTO s FROM marks;\n"
          "DBMS_OUTPUT.PUT_LINE(s); END;",
            { "2", "1", "210/6" } },
        // Array defines: each fetch reads their count of rows, COLUMN_VALUE adds them to the table from its bound on.
        { "DECLARE c INTEGER := DBMS_SQL.OPEN_CURSOR; ids DBMS_SQL.NUMBER_TABLE; vs DBMS_SQL.NUMBER_TABLE; n INTEGER;\n"
          "BEGIN DBMS_SQL.PARSE(c, 'SELECT id, v FROM marks ORDER BY id', DBMS_SQL.NATIVE);\n"
          "DBMS_SQL.DEFINE_ARRAY(c, 1, ids, 2, 10); DBMS_SQL.DEFINE_ARRAY(c, 2, vs, 2, 10); n := DBMS_SQL.EXECUTE(c);\n"
          "LOOP n := DBMS_SQL.FETCH_ROWS(c); DBMS_SQL.COLUMN_VALUE(c, 1, ids); DBMS_SQL.COLUMN_VALUE(c, 2, vs);\n"
          "DBMS_OUTPUT.PUT_LINE(n || ' ' || ids.COUNT); EXIT WHEN n < 2; END LOOP;\n"
          "DBMS_OUTPUT.PUT_LINE(ids.FIRST || ' ' || ids.LAST || ' ' || vs(14)); END;",
            { "2 2", "2 4", "1 5", "10 14 50" } },
        // Nested tables' multiset operators and conditions, in PL/SQL and in its SQL.
        { "DECLARE a numbers_t := numbers_t(1, 2, 2); b numbers_t := numbers_t(2, 3); e numbers_t := numbers_t();\n"
          "n numbers_t; c numbers_t; s VARCHAR2(20); BEGIN\n"
          "c := a MULTISET UNION b; DBMS_OUTPUT.PUT_LINE(c.COUNT || ' ' || c(4));\n"
          "c := a MULTISET EXCEPT b; DBMS_OUTPUT.PUT_LINE(c.COUNT || ' ' || c(1) || c(2));\n"
          "c := a MULTISET INTERSECT DISTINCT numbers_t(2, 2); DBMS_OUTPUT.PUT_LINE(c.COUNT || ' ' || c(1));\n"
          "c := SET(a); DBMS_OUTPUT.PUT_LINE(c.COUNT || ' ' || CARDINALITY(a) || '/' || CARDINALITY(n));\n"
          "IF 2 MEMBER OF a AND 5 NOT MEMBER OF a AND NOT b SUBMULTISET OF a AND a IS NOT A SET\n"
          "AND e IS EMPTY AND n IS EMPTY IS NULL THEN DBMS_OUTPUT.PUT_LINE('conditions'); END IF;\n"
          "SELECT CARDINALITY(a) || CASE WHEN 3 MEMBER OF b THEN 'y' END INTO s FROM DUAL;\n"
          "DBMS_OUTPUT.PUT_LINE(s); END;",
            { "5 2", "2 12", "1 2", "2 3/", "conditions", "3y" } },
        // Dynamic SQL's USING gives each placeholder a value by position, and no more values than it has.
        { "DECLARE c SYS_REFCURSOR; n NUMBER; BEGIN OPEN c FOR 'SELECT :a + :a * 10 FROM DUAL' USING 1, 2;\n"
          "FETCH c INTO n; DBMS_OUTPUT.PUT_LINE(n); CLOSE c;\n"
          "EXECUTE IMMEDIATE 'SELECT :a FROM DUAL' INTO n USING 1, 2; END;",
            { "21", "ORA-01006: bind variable does not exist" } },
        { "DECLARE n NUMBER; BEGIN EXECUTE IMMEDIATE 'SELECT :a + :b FROM DUAL' INTO n USING 1; END;",
            { "ORA-01008: not all variables bound" } },
        { "BEGIN DBMS_OUTPUT.PUT_LINE(evens(3).COUNT || ' ' || evens(4).LAST); END;", { "3 4" } },
        // A FOR UPDATE cursor's rows go with the transaction that locked them; a plain cursor's stay.
        { "DECLARE CURSOR c IS SELECT id FROM marks ORDER BY id; n NUMBER; BEGIN OPEN c; FETCH c INTO n; COMMIT;\n"
          "FETCH c INTO n; DBMS_OUTPUT.PUT_LINE(n); END;",
            { "2" } },
        { "DECLARE CURSOR c IS SELECT id FROM marks FOR UPDATE; n NUMBER; BEGIN OPEN c; FETCH c INTO n; COMMIT;\n"
          "FETCH c INTO n; END;",
            { "ORA-01002: fetch out of sequence" } },
        // Interval literals, variables and arithmetic with dates and timestamps, as SQL gives them.
        { "DECLARE d DATE := DATE '2024-01-31' + INTERVAL '1' DAY;\n"
          "x INTERVAL DAY TO SECOND := INTERVAL '0 01:30:00' DAY TO SECOND; s VARCHAR2(40); BEGIN\n"
          "DBMS_OUTPUT.PUT_LINE(TO_CHAR(d + x, 'YYYY-MM-DD HH24:MI:SS') || ' ' || x);\n"
          "DBMS_OUTPUT.PUT_LINE(TO_CHAR(d - INTERVAL '2' YEAR + INTERVAL '1-1' YEAR TO MONTH, 'YYYY-MM-DD'));\n"
          "SELECT INTERVAL '1' HOUR * 3 - INTERVAL '30' MINUTE INTO s FROM DUAL;\n"
          "DBMS_OUTPUT.PUT_LINE(INTERVAL '1' HOUR * 3 - INTERVAL '30' MINUTE || ' ' || s);\n"
          "DBMS_OUTPUT.PUT_LINE(INTERVAL '100000 0:00:00.000000001' DAY(6) TO SECOND(9) * 3 / 3 || ' ' ||\n"
          "INTERVAL '2' SECOND / -3); END;",
            { "2024-02-01 01:30:00 +00 01:30:00.000000", "2023-03-01",
                "+000000000 02:30:00.000000000 +000000000 02:30:00.000000000",
                "+000100000 00:00:00.000000001 -000000000 00:00:00.666666667" } },
        { "DECLARE a TIMESTAMP := TIMESTAMP '2024-03-01 10:00:00.5'; b TIMESTAMP := TIMESTAMP '2024-02-28 08:30:00';\n"
          "s VARCHAR2(40); BEGIN\n"
          "SELECT TIMESTAMP '2024-03-01 10:00:00.5' - TIMESTAMP '2024-02-28 08:30:00' INTO s FROM DUAL;\n"
          "DBMS_OUTPUT.PUT_LINE(a - b || ' ' || s);\n"
          "DBMS_OUTPUT.PUT_LINE(TO_CHAR(a + NUMTODSINTERVAL(1.5, 'SECOND'), 'HH24:MI:SS.FF3')); END;",
            { "+000000002 01:30:00.500000000 +000000002 01:30:00.500000000", "10:00:02.000" } },
        { "DECLARE x INTERVAL DAY(3) TO SECOND(2) := INTERVAL '1' DAY; y INTERVAL YEAR TO MONTH;\n"
          "BEGIN y := NUMTOYMINTERVAL(14, 'MONTH'); DBMS_OUTPUT.PUT_LINE(x || ' ' || y || ' '\n"
          "|| EXTRACT(DAY FROM x + INTERVAL '36' HOUR) || ' ' || EXTRACT(YEAR FROM y) || ' '\n"
          "|| EXTRACT(MONTH FROM DATE '2024-05-06')); x := y; END;",
            { "+001 00:00:00.00 +01-02 2 1 5", "ORA-06502: PL/SQL: numeric or value error" } },
        { "BEGIN DBMS_OUTPUT.PUT_LINE(CASE WHEN INTERVAL '5' DAY * 1 < INTERVAL '3' DAY THEN 'shorter' END\n"
          "|| CASE WHEN INTERVAL '-1' DAY < INTERVAL '1' SECOND THEN 'negative' END\n"
          "|| CASE WHEN INTERVAL '36' HOUR = NUMTODSINTERVAL(1.5, 'DAY') THEN ' equal' END); END;",
            { "negative equal" } },
        { "DECLARE n TIMESTAMP(9) WITH TIME ZONE := TIMESTAMP '2024-07-01 12:00:00.5 America/New_York';\n"
          "u TIMESTAMP(9) WITH TIME ZONE := TIMESTAMP '2024-07-01 16:00:00.5 +00:00';\n"
          "BEGIN DBMS_OUTPUT.PUT_LINE(CASE WHEN n = u THEN 'same moment' END\n"
          "|| CASE WHEN n < u + INTERVAL '1' SECOND AND TIMESTAMP '2024-07-01 13:00:00 +02:00' < n THEN ', in order' "
          "END);"
          " END;",
            { "same moment, in order" } },
        { "DECLARE x INTERVAL DAY(1) TO SECOND := INTERVAL '10' DAY; BEGIN NULL; END;",
            { "ORA-01873: the leading precision of the interval is too small" } },
        { "DECLARE d DATE := DATE '2024-01-31' + INTERVAL '1' MONTH; BEGIN NULL; END;",
            { "ORA-01839: date not valid for month specified" } },
        { "BEGIN DBMS_OUTPUT.PUT_LINE(INTERVAL '1 25' DAY TO HOUR); END;", { "ORA-06550: line 1, column 28:" } },
    };
    // The cases share one session. A rollback restores rows but not package state, so the case
    // that opens shapes.depts twice stands after the one that expects to find it closed.
    for (const auto& c : cases) {
        // outputOrError turns a failure into text, so a case may expect one and the loop still
        // goes on to the next.
        EXPECT_EQ(outputOrError(QString::fromUtf8(c.block)), c.expected) << c.block;
        // Undoes the case's changes to MARKS and ends its transaction, so that the next one starts
        // from the five committed rows.
        exec(*scott, "ROLLBACK");
    }
    // The function's table is read here by a query sent directly, outside a block: 2 + 4 + 6 = 12.
    EXPECT_EQ(value(*scott, "SELECT SUM(COLUMN_VALUE) FROM TABLE(evens(3))"), "12");
}
