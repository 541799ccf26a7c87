/*
 * Stored PL/SQL is called through Query here, and the checks look at what its binds hold
 * afterwards. A test creates its functions or procedures over the SCOTT connection, gives the
 * parameters values, types or directions, runs execSql and then reads the same parameters back.
 * Ref cursors take a second step, because the parameter hands over a result set that a DataSet
 * must fetch before its rows can be compared. The last test works differently: it calls
 * Connection::execute with a bind the block lacks and compares the client's handle counts before
 * and after.
 */
#include "embeddedfixture.h"

#include "platform/db/oci/ocidefs.h"
#include "platform/db/records/dataset.h"
#include "platform/db/timestampvalue.h"

#include <QTimeZone>

#include <QLibrary>

using namespace platform::db;

// OUT and IN OUT parameters and ref cursors of a PL/SQL call, read back through the data layer's Query.
class PlsqlOutBindsTest : public EmbeddedTest
{
protected:
    // Both routines live in the SCOTT schema, so they are created over the connection the tests
    // then use. kl_staff covers three kinds of parameter in one call: plain OUT values, an IN OUT
    // string and an OUT ref cursor that is still open when the procedure returns.
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE OR REPLACE FUNCTION kl_twice(a NUMBER) RETURN NUMBER IS BEGIN RETURN a * 2; END;");
        exec(*scott, R"(CREATE OR REPLACE PROCEDURE kl_staff(p_dept IN NUMBER, p_count OUT NUMBER,
  p_note IN OUT VARCHAR2, p_first OUT DATE, p_cur OUT SYS_REFCURSOR) IS
BEGIN
  SELECT COUNT(*), MIN(hiredate) INTO p_count, p_first FROM emp WHERE deptno = p_dept;
  p_note := p_note || '!';
  OPEN p_cur FOR SELECT ename, sal FROM emp WHERE deptno = p_dept ORDER BY sal DESC;
END;)");
    }

    // The rows of a ref cursor as text, read the way a grid reads a result.
    static QList<QStringList> cursorRows(Connection& c, const Param& param)
    {
        // EXPECT records the failure but lets the function go on, and the fatal ASSERT form cannot
        // be used in a function that returns a value. The separate null check below therefore ends
        // it with an empty list.
        EXPECT_NE(param.resultSet(), nullptr);
        QList<QStringList> result;
        if (!param.resultSet())
            return result;
        // The query gets a result set that is already open instead of SQL text, so open() reads
        // from the cursor the block left behind. fetchAll comes before the loop so that
        // recordCount covers the whole result.
        DataSet set;
        set.query().setConnection(&c);
        set.query().setResultSet(param.resultSet());
        set.open();
        set.fetchAll();
        for (int r = 0; r < set.recordCount(); ++r) {
            QStringList row;
            for (int f = 0; f < set.fieldCount(); ++f)
                row.append(set.value(r, f).toString());
            result.append(row);
        }
        return result;
    }

    std::unique_ptr<Connection> scott;
};

TEST_F(PlsqlOutBindsTest, FunctionResultOutInOutAndCursorOfOneCall)
{
    // One block calls both routines, so a function result, scalar OUT values, an IN OUT string and
    // a cursor all come back from a single execution.
    Query q(scott.get());
    q.setSql("BEGIN :r := kl_twice(:a); kl_staff(:d, :n, :note, :first, :cur); END;");
    q.paramByName("r").setDirection(ParamDirection::Output);
    q.paramByName("a").setAsInteger(21);
    q.paramByName("d").setAsInteger(10);
    q.paramByName("n").setDirection(ParamDirection::Output);
    // No direction is set for this parameter, yet it must both go in and come back: 'dept' is sent
    // and the procedure's '!' is read back with it.
    q.paramByName("note").setAsString("dept");
    q.paramByName("first").setDirection(ParamDirection::Output);
    q.paramByName("cur").setAsCursor();
    q.execSql();

    // 21 goes in through :a and kl_twice doubles it to 42.
    EXPECT_EQ(q.paramByName("r").value().toLongLong(), 42);
    EXPECT_EQ(q.paramByName("n").value().toLongLong(), 3);
    EXPECT_EQ(q.paramByName("note").value().toString(), "dept!");
    EXPECT_EQ(q.paramByName("first").value().toDateTime(), QDateTime(QDate(1981, 6, 9), QTime(0, 0)));
    // kl_staff orders its cursor by falling salary, so the row order is part of the check. The
    // numbers are compared as text because cursorRows turns each field into a string.
    EXPECT_EQ(cursorRows(*scott, q.paramByName("cur")),
        QList<QStringList>({ { "KING", "5000" }, { "CLARK", "2450" }, { "MILLER", "1300" } }));
}

TEST_F(PlsqlOutBindsTest, DirectionDecidesWhatGoesInAndWhatComesBack)
{
    Query q(scott.get());
    // Each bind starts at 5 on the client, and the results tell the directions apart. Had the 5 in
    // :o reached the server, NVL would return 5 instead of -1. The block raises :i to 6, but the
    // client keeps its 5. :io, with no direction set, goes 5 in and 6 out.
    q.setSql("BEGIN :o := NVL(:o, -1); :i := :i + 1; :io := :io + 1; END;");
    q.paramByName("o").setAsInteger(5);
    q.paramByName("o").setDirection(ParamDirection::Output);
    q.paramByName("i").setAsInteger(5);
    q.paramByName("i").setDirection(ParamDirection::Input);
    q.paramByName("io").setAsInteger(5);
    q.execSql();
    EXPECT_EQ(q.paramByName("o").value().toLongLong(), -1); // an OUT bind goes in as NULL
    EXPECT_EQ(q.paramByName("i").value().toLongLong(), 5); // an IN bind is not read back
    EXPECT_EQ(q.paramByName("io").value().toLongLong(), 6);
}

TEST_F(PlsqlOutBindsTest, RefCursorsOpenedForStringsFromFunctionsAndTypedRefCursors)
{
    // The package offers both kinds of ref cursor: SYS_REFCURSOR, which fits any query, and
    // emp_cursor, whose rows must have the shape of emp%ROWTYPE.
    exec(*scott, R"(CREATE OR REPLACE PACKAGE kl_cursors IS
  TYPE emp_cursor IS REF CURSOR RETURN emp%ROWTYPE;
  FUNCTION by_job(p_job VARCHAR2) RETURN SYS_REFCURSOR;
  PROCEDURE of_dept(p_dept NUMBER, p_rows OUT emp_cursor);
END;)");
    // by_job opens its cursor for a string with a bind of its own, so :j is filled from p_job by
    // USING and is no parameter of the client's call. of_dept opens a static query instead.
    exec(*scott, R"(CREATE OR REPLACE PACKAGE BODY kl_cursors IS
  FUNCTION by_job(p_job VARCHAR2) RETURN SYS_REFCURSOR IS
    c SYS_REFCURSOR;
  BEGIN
    OPEN c FOR 'SELECT ename FROM emp WHERE job = :j ORDER BY ename' USING p_job;
    RETURN c;
  END;
  PROCEDURE of_dept(p_dept NUMBER, p_rows OUT emp_cursor) IS
  BEGIN
    OPEN p_rows FOR SELECT * FROM emp WHERE deptno = p_dept ORDER BY empno;
  END;
END;)");
    Query q(scott.get());
    // Two cursors come out of the same call, one as a function's return value and one through an
    // OUT parameter. Both stay open side by side until cursorRows reads them in turn.
    q.setSql("BEGIN :analysts := kl_cursors.by_job('ANALYST'); kl_cursors.of_dept(10, :dept10); END;");
    q.paramByName("analysts").setAsCursor();
    q.paramByName("dept10").setAsCursor();
    q.execSql();
    EXPECT_EQ(cursorRows(*scott, q.paramByName("analysts")), QList<QStringList>({ { "FORD" }, { "SCOTT" } }));
    const QList<QStringList> dept10 = cursorRows(*scott, q.paramByName("dept10"));
    // A fatal check, because the lines below index rows 0 and 2 and would run past the end of a
    // shorter list.
    ASSERT_EQ(dept10.size(), 3);
    // The cursor selects whole emp rows, so the first three columns are enough to identify the row
    // and its column order.
    EXPECT_EQ(dept10[0].mid(0, 3), QStringList({ "7782", "CLARK", "MANAGER" }));
    EXPECT_EQ(dept10[2][1], "MILLER");
}

TEST_F(PlsqlOutBindsTest, CursorTheBlockPartlyReadOrNeverOpened)
{
    Query q(scott.get());
    // The block fetches one row itself before handing the cursor over. By name the department is
    // CLARK, KING, MILLER, so CLARK goes to :first and two rows are left for the client.
    q.setSql(R"(DECLARE
  name emp.ename%TYPE;
BEGIN
  OPEN :c FOR SELECT ename FROM emp WHERE deptno = 10 ORDER BY ename;
  FETCH :c INTO name;
  :first := name;
END;)");
    q.paramByName("c").setAsCursor();
    q.paramByName("first").setDirection(ParamDirection::Output);
    q.execSql();
    EXPECT_EQ(q.paramByName("first").value().toString(), "CLARK");
    // The client reads on from the row the block stopped at.
    EXPECT_EQ(cursorRows(*scott, q.paramByName("c")), QList<QStringList>({ { "KING" }, { "MILLER" } }));

    // The cursor variable is declared but not opened before it is assigned to :c. The call must
    // still succeed, and the parameter then holds a null result set instead of an empty one.
    Query never(scott.get());
    never.setSql("DECLARE c SYS_REFCURSOR; BEGIN :c := c; END;");
    never.paramByName("c").setAsCursor();
    never.execSql();
    EXPECT_EQ(never.paramByName("c").resultSet(), nullptr);
}

TEST_F(PlsqlOutBindsTest, LobOutParameters)
{
    // Each of the 50 rounds appends 999 letters and a dot, so p_text ends at 50 * 1000 = 50000
    // characters. That is more than the 32767 bytes a PL/SQL VARCHAR2 can hold, so the value has
    // to travel as a real LOB.
    exec(*scott, R"(CREATE OR REPLACE PROCEDURE kl_lobs(p_text OUT CLOB, p_raw OUT BLOB, p_more IN OUT CLOB) IS
BEGIN
  p_text := NULL;
  FOR i IN 1 .. 50 LOOP
    p_text := p_text || RPAD('x', 999, 'x') || '.';
  END LOOP;
  p_raw := HEXTORAW('0A0BFF');
  p_more := p_more || '+';
END;)");
    Query q(scott.get());
    q.setSql("BEGIN kl_lobs(:text, :raw, :more); END;");
    // An OUT parameter has no input value to show its type, so the LOB type is stated before the
    // call.
    q.paramByName("text").setDataType(FieldType::Clob);
    q.paramByName("text").setDirection(ParamDirection::Output);
    q.paramByName("raw").setDataType(FieldType::Blob);
    q.paramByName("raw").setDirection(ParamDirection::Output);
    q.paramByName("more").setDataType(FieldType::Clob);
    // At 40000 characters the input is also too long for a PL/SQL VARCHAR2. With no direction set,
    // it has to go in as a LOB and come back one character longer.
    q.paramByName("more").setValue(QString(40000, u'y'));
    q.execSql();
    const QString text = q.paramByName("text").value().toString();
    EXPECT_EQ(text.size(), 50000);
    // Counting the dots checks the content as well as the length: one dot ends each block of 1000,
    // so a lost or repeated piece would show.
    EXPECT_EQ(text.count(u'.'), 50);
    EXPECT_EQ(q.paramByName("raw").value().toByteArray(), QByteArray::fromHex("0A0BFF"));
    EXPECT_EQ(q.paramByName("more").value().toString(), QString(40000, u'y') + u'+');
}

// Timestamps go in and come back with every digit of their fraction, and a zoned one with its zone.
TEST_F(PlsqlOutBindsTest, TimestampsKeepTheirFractionAndZone)
{
    // Precision 9 is spelled out because a TIMESTAMP column defaults to six fractional digits and
    // would round the values used here.
    exec(*scott, "CREATE TABLE KL_STAMPS (T TIMESTAMP(9), Z TIMESTAMP(9) WITH TIME ZONE)");
    // QDateTime goes no finer than milliseconds, so it carries just the whole seconds. The
    // nanoseconds are given to timestampVariant as a separate number.
    const QDateTime noon(QDate(2024, 1, 15), QTime(12, 0));
    Query insert(scott.get());
    insert.setSql("INSERT INTO KL_STAMPS VALUES (:T, :Z)");
    insert.paramByName("T").setDataType(FieldType::Timestamp);
    insert.paramByName("T").setValue(timestampVariant(noon, 987654321));
    insert.paramByName("Z").setValue(
        timestampVariant(QDateTime(noon.date(), noon.time(), QTimeZone("Asia/Tokyo")), 123456789));
    insert.execSql();
    // The server formats the stored values itself, so this checks what arrived in the table
    // without relying on the client to decode timestamps. TZR shows the zone as a region name,
    // which proves that more than an offset was kept.
    EXPECT_EQ(rows(*scott,
                  "SELECT TO_CHAR(T, 'YYYY-MM-DD HH24:MI:SS.FF9'), TO_CHAR(Z, 'YYYY-MM-DD HH24:MI:SS.FF9 TZR') "
                  "FROM KL_STAMPS"),
        (QList<QStringList> { { "2024-01-15 12:00:00.987654321", "2024-01-15 12:00:00.123456789 Asia/Tokyo" } }));

    Query block(scott.get());
    // The sum carries into the seconds: 12:00:00.987654321 plus 1.5 seconds is 12:00:02.487654321.
    // Seconds and nanoseconds are checked separately below, so an error in the carry shows up in
    // one or the other.
    block.setSql("BEGIN SELECT T + NUMTODSINTERVAL(1.5, 'SECOND') INTO :O FROM KL_STAMPS; END;");
    block.paramByName("O").setDataType(FieldType::Timestamp);
    block.paramByName("O").setDirection(ParamDirection::Output);
    block.execSql();
    const std::optional<TimestampValue> back = timestampOf(block.paramByName("O").value());
    // Stops the test here, since the next lines dereference the optional.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at.toString("yyyy-MM-dd HH:mm:ss"), "2024-01-15 12:00:02");
    EXPECT_EQ(back->nanos, 487654321);

    // The same sum in the block's own arithmetic, of a bound timestamp and of a bound date, which stays a date.
    Query sum(scott.get());
    sum.setSql("BEGIN :O := :T + NUMTODSINTERVAL(1.5, 'SECOND'); :E := :D - INTERVAL '1' DAY; END;");
    sum.paramByName("T").setDataType(FieldType::Timestamp);
    sum.paramByName("T").setValue(timestampVariant(noon, 987654321));
    // This value is a plain QDateTime with neither a data type nor nanoseconds, unlike :T above.
    // Taking one day from noon on the 15th must give noon on the 14th.
    sum.paramByName("D").setValue(noon);
    for (const char* out : { "O", "E" }) {
        sum.paramByName(out).setDataType(FieldType::Timestamp);
        sum.paramByName(out).setDirection(ParamDirection::Output);
    }
    sum.execSql();
    const std::optional<TimestampValue> moved = timestampOf(sum.paramByName("O").value());
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->at.toString("yyyy-MM-dd HH:mm:ss"), "2024-01-15 12:00:02");
    EXPECT_EQ(moved->nanos, 487654321);
    EXPECT_EQ(sum.paramByName("E").value().toDateTime().toString("yyyy-MM-dd HH:mm:ss"), "2024-01-14 12:00:00");
}

// A parameter or a return value declared TIMESTAMP is unconstrained: it keeps all nine digits of a fraction, bound
// from the client or passed in SQL, and TO_CHAR of the function's value follows its format.
TEST_F(PlsqlOutBindsTest, TimestampParametersAndReturnsKeepNineDigits)
{
    // The added second is a whole one, so the fraction passes through kl_later unchanged. Any
    // digit lost on the way in or out would show in the results.
    exec(*scott, R"(CREATE OR REPLACE FUNCTION kl_later(t IN TIMESTAMP) RETURN TIMESTAMP IS
BEGIN
  RETURN t + NUMTODSINTERVAL(1, 'SECOND');
END;)");
    exec(*scott, R"(CREATE OR REPLACE PROCEDURE kl_copy(t IN TIMESTAMP, o OUT TIMESTAMP) IS
BEGIN
  o := t;
END;)");
    EXPECT_EQ(value(*scott,
                  "SELECT TO_CHAR(kl_later(TIMESTAMP '2026-01-02 10:20:30.123456789'), 'HH24:MI:SS.FF9') FROM DUAL"),
        "10:20:31.123456789");
    // FF3 prints exactly three digits, so half a second reads 500 and not 5.
    EXPECT_EQ(value(*scott, "SELECT TO_CHAR(kl_later(TIMESTAMP '2026-01-02 10:20:30.5'), 'FF3') FROM DUAL"), "500");

    const QDateTime noon(QDate(2026, 1, 2), QTime(12, 0));
    Query call(scott.get());
    // :T appears twice in the block but is set once; the one named parameter feeds both calls.
    call.setSql("BEGIN kl_copy(:T, :O); :R := kl_later(:T); END;");
    call.paramByName("T").setDataType(FieldType::Timestamp);
    call.paramByName("T").setValue(timestampVariant(noon, 123456789));
    for (const char* out : { "O", "R" }) {
        call.paramByName(out).setDataType(FieldType::Timestamp);
        call.paramByName(out).setDirection(ParamDirection::Output);
    }
    call.execSql();
    for (const char* out : { "O", "R" }) {
        // Names the parameter in a failure message, since O and R run through the same checks.
        SCOPED_TRACE(out);
        const std::optional<TimestampValue> back = timestampOf(call.paramByName(out).value());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->nanos, 123456789);
    }
}

// A bind the server refuses leaves nothing behind of what was allocated to receive its value: the ref cursor's
// statement handle, the LOB locator, the temporary LOB a long IN OUT value went into. Only the loopback client
// library can say which handles the client holds.
TEST_F(PlsqlOutBindsTest, ARefusedBindFreesWhatItAllocatedToReceiveTheValue)
{
    if (qEnvironmentVariableIsEmpty("KL_CLIENT_LIBRARY"))
        GTEST_SKIP() << "runs through the client back end only";
    // Loads the client library from ORACLE_HOME to reach a function it exports beyond the usual
    // client interface. The null check after resolve ends the test before anything is called
    // through a missing pointer.
    QLibrary client(qEnvironmentVariable("ORACLE_HOME") + QStringLiteral("/lib/libclntsh.so"));
    using HeldHandles = size_t (*)(oci::ub4);
    const auto heldHandles = reinterpret_cast<HeldHandles>(client.resolve("LoopbackHeldHandles"));
    ASSERT_NE(heldHandles, nullptr) << client.errorString().toStdString();
    struct Case
    {
        FieldType type;
        ParamDirection direction;
        QVariant value;
    };
    for (const Case& c :
        { Case { FieldType::Cursor, ParamDirection::Output, {} }, Case { FieldType::Clob, ParamDirection::Output, {} },
            Case { FieldType::Clob, ParamDirection::InputOutput, QString(40000, u'y') } }) {
        // Packs type and direction into one number to tell the cases apart in a failure message;
        // type 3 with direction 1, for example, would show as 31.
        SCOPED_TRACE(int(c.type) * 10 + int(c.direction));
        // Counts are taken just before the call and compared just after it, so handles the
        // connection already holds do not affect the result.
        const size_t statements = heldHandles(oci::OCI_HTYPE_STMT);
        const size_t lobs = heldHandles(oci::OCI_DTYPE_LOB);
        EXPECT_EQ(oraCode([&] {
            // The block has no placeholder called ABSENT, so the bind is refused with ORA-01036
            // whatever its type or direction.
            scott->execute("BEGIN NULL; END;", { { "ABSENT", c.value, c.type, c.direction, {} } }, {});
        }),
            1036);
        EXPECT_EQ(heldHandles(oci::OCI_HTYPE_STMT), statements);
        EXPECT_EQ(heldHandles(oci::OCI_DTYPE_LOB), lobs);
    }
}
