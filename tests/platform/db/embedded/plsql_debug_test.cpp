#include "embeddedfixture.h"

#include <thread>

using namespace platform::db;

namespace {

// What one CONTINUE or SYNCHRONIZE call reports.
struct RunInfo
{
    int ret = -1;
    int line = 0;
    int terminated = 0;
    int breakpoint = 0;
    int depth = 0;
    int reason = 0;
    QString name;
    QString owner;
};

constexpr int kStepInto = 12;
constexpr int kNextLine = 32;
constexpr int kAnyReturn = 512;
constexpr int kRunOn = 2;

const char* const kRunInfoTail = "  :LINE := INFO.LINE#;\n  :TERMINATED := INFO.TERMINATED;\n  :BREAKPOINT := "
                                 "INFO.BREAKPOINT;\n  :STACKDEPTH := INFO.STACKDEPTH;\n  :REASON := INFO.REASON;\n"
                                 "  :NAME := INFO.PROGRAM.NAME;\n  :OWNER := INFO.PROGRAM.OWNER;\nEND;";

} // namespace

// A target session running a block on its own thread, and a debug session driving it.
class PlsqlDebugTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        target = logon("SCOTT", "tiger");
        debugger = logon("SCOTT", "tiger");
        exec(*target,
            "CREATE OR REPLACE FUNCTION add_one(n NUMBER) RETURN NUMBER IS\n  r NUMBER;\nBEGIN\n  r := n + 1;\n"
            "  RETURN r;\nEND;");
        exec(*target,
            "CREATE OR REPLACE PROCEDURE calc(p_in NUMBER, p_out OUT NUMBER) IS\n  v_total NUMBER := 0;\n"
            "  v_none VARCHAR2(10);\n  v_fixed CONSTANT NUMBER := 7;\nBEGIN\n  v_total := p_in * 2;\n"
            "  v_total := add_one(v_total);\n  p_out := v_total;\nEND;");
    }

    void TearDown() override
    {
        if (worker.joinable()) {
            exec(*debugger, "BEGIN DBMS_DEBUG.DETACH_SESSION; END;"); // a failed test lets the target run on
            worker.join();
        }
        EmbeddedTest::TearDown();
    }

    // Prepares the target and runs the block on the worker; the debugger attaches.
    void startTarget(const QString& block)
    {
        Query init(target.get());
        init.setSql("BEGIN :ID := DBMS_DEBUG.INITIALIZE; END;");
        init.paramByName("ID").setAsWideString(QString());
        init.execSql();
        sessionId = init.paramByName("ID").value().toString();
        ASSERT_FALSE(sessionId.isEmpty());
        exec(*target, "BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 30; DBMS_DEBUG.DEBUG_ON; END;");
        worker = std::thread([this, block] {
            Query run(target.get());
            run.setSql(block);
            run.paramByName("RES").setAsWideString(QString());
            try {
                run.execSql();
                result = run.paramByName("RES").value().toString();
            } catch (const DatabaseError& e) {
                result = e.message();
            }
        });
        exec(*debugger, "BEGIN DBMS_DEBUG.ATTACH_SESSION(:ID); END;", { sessionId });
    }

    RunInfo runInfoOf(const QString& call, const QVariantList& params = {})
    {
        Query q(debugger.get());
        q.setSql(QStringLiteral("DECLARE\n  INFO DBMS_DEBUG.RUNTIME_INFO;\nBEGIN\n  :RET := %1;\n").arg(call)
            + QString::fromLatin1(kRunInfoTail));
        for (const char* name : { "RET", "LINE", "TERMINATED", "BREAKPOINT", "STACKDEPTH", "REASON" })
            q.paramByName(name).setAsInteger(0);
        for (const char* name : { "NAME", "OWNER" })
            q.paramByName(name).setAsWideString(QString());
        for (int i = 0; i < params.size(); ++i)
            q.paramByName(QStringLiteral("P%1").arg(i)).setValue(params[i]);
        q.execSql();
        const auto integer = [&](const char* name) { return q.paramByName(name).value().toInt(); };
        return { integer("RET"), integer("LINE"), integer("TERMINATED"), integer("BREAKPOINT"), integer("STACKDEPTH"),
            integer("REASON"), q.paramByName("NAME").value().toString(), q.paramByName("OWNER").value().toString() };
    }
    RunInfo synchronize() { return runInfoOf("DBMS_DEBUG.SYNCHRONIZE(INFO, 0)"); }
    RunInfo step(int flags) { return runInfoOf("DBMS_DEBUG.CONTINUE(INFO, :P0, 14)", { flags }); }

    // GET_VALUE by frame: the result code and the text.
    std::pair<int, QString> valueOf(const QString& name, int frame = 0)
    {
        Query q(debugger.get());
        q.setSql("BEGIN :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, :FRAME, :PVAR); END;");
        q.paramByName("RET").setAsInteger(0);
        q.paramByName("VALNAME").setAsWideString(name);
        q.paramByName("FRAME").setAsInteger(frame);
        q.paramByName("PVAR").setAsWideString(QString());
        q.execSql();
        return { q.paramByName("RET").value().toInt(), q.paramByName("PVAR").value().toString() };
    }
    int setValue(const QString& statement, int frame = 0)
    {
        return integerCall(
            "DBMS_DEBUG.SET_VALUE(:FRAME, :STATEMENT)", { { "FRAME", frame }, { "STATEMENT", statement } });
    }
    // SET_BREAKPOINT in a unit (an empty name: the unit running now); the result code and the breakpoint number.
    std::pair<int, int> setBreakpoint(const QString& name, int line, int nameSpace = 1)
    {
        Query q(debugger.get());
        q.setSql("DECLARE\n  PINFO DBMS_DEBUG.PROGRAM_INFO;\nBEGIN\n  IF :NAME IS NOT NULL THEN\n"
                 "    PINFO.NAMESPACE := :NS;\n    PINFO.NAME := :NAME;\n    PINFO.OWNER := 'SCOTT';\n  END IF;\n"
                 "  :RET := DBMS_DEBUG.SET_BREAKPOINT(PINFO, :LINENUM, :BREAK);\nEND;");
        q.paramByName("NAME").setAsWideString(name);
        q.paramByName("NS").setAsInteger(nameSpace);
        q.paramByName("LINENUM").setAsInteger(line);
        q.paramByName("RET").setAsInteger(0);
        q.paramByName("BREAK").setAsInteger(0);
        q.execSql();
        return { q.paramByName("RET").value().toInt(), q.paramByName("BREAK").value().toInt() };
    }
    int integerCall(const QString& call, const std::vector<std::pair<QString, QVariant>>& params)
    {
        Query q(debugger.get());
        q.setSql(QStringLiteral("BEGIN :RET := %1; END;").arg(call));
        q.paramByName("RET").setAsInteger(-1);
        for (const auto& [name, value] : params)
            q.paramByName(name).setValue(value);
        q.execSql();
        return q.paramByName("RET").value().toInt();
    }
    QString listing(const QString& procedure)
    {
        Query q(debugger.get());
        q.setSql(
            QStringLiteral("DECLARE s VARCHAR2(4000); BEGIN DBMS_DEBUG.%1(s); :LISTING := s; END;").arg(procedure));
        q.paramByName("LISTING").setAsWideString(QString());
        q.execSql();
        return q.paramByName("LISTING").value().toString();
    }
    void finish()
    {
        const RunInfo end = step(kRunOn);
        EXPECT_EQ(end.ret, 0);
        EXPECT_EQ(end.terminated, 1);
        worker.join();
    }

    static constexpr const char* kRunCalc
        = "DECLARE\n  r NUMBER;\nBEGIN\n  calc(5, r);\n  :RES := r;\n  DBMS_DEBUG.DEBUG_OFF;\nEND;";

    std::unique_ptr<Connection> target;
    std::unique_ptr<Connection> debugger;
    std::thread worker;
    QString sessionId;
    QString result;
};

TEST_F(PlsqlDebugTest, StepsIntoOverAndOutStopsAtBreakpointsAndChangesValues)
{
    EXPECT_EQ(value(*debugger,
                  "SELECT DEBUGINFO FROM SYS.ALL_PROBE_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'CALC' AND "
                  "OBJECT_TYPE = 'PROCEDURE'"),
        "T");
    startTarget(kRunCalc);
    const RunInfo start = synchronize();
    EXPECT_EQ(start.ret, 0);
    EXPECT_EQ(start.reason, 2); // interpreter starting
    EXPECT_EQ(start.depth, 1);
    EXPECT_EQ(start.line, 4);
    EXPECT_TRUE(start.name.isEmpty());

    // Step into the procedure.
    const RunInfo inCalc = step(kStepInto);
    EXPECT_EQ(inCalc.reason, 6);
    EXPECT_EQ(inCalc.depth, 2);
    EXPECT_EQ(inCalc.line, 6);
    EXPECT_EQ(inCalc.name, "CALC");
    EXPECT_EQ(inCalc.owner, "SCOTT");
    EXPECT_EQ(valueOf("P_IN"), std::make_pair(0, QString("5")));
    EXPECT_EQ(valueOf("v_total"), std::make_pair(0, QString("0")));

    // A breakpoint in the function; stepping over the line before its call stops one line on.
    EXPECT_EQ(setBreakpoint("ADD_ONE", 4), std::make_pair(0, 1));
    const RunInfo next = step(kNextLine);
    EXPECT_EQ(next.reason, 9);
    EXPECT_EQ(next.line, 7);
    EXPECT_EQ(valueOf("V_TOTAL").second, "10");

    // Stepping over the call still stops at the breakpoint inside it.
    const RunInfo atBreak = step(kNextLine);
    EXPECT_EQ(atBreak.reason, 3);
    EXPECT_EQ(atBreak.breakpoint, 1);
    EXPECT_EQ(atBreak.name, "ADD_ONE");
    EXPECT_EQ(atBreak.line, 4);
    EXPECT_EQ(atBreak.depth, 3);
    EXPECT_EQ(valueOf("N").second, "10");
    EXPECT_EQ(valueOf("V_TOTAL", 2).second, "10"); // the caller's frame, by its depth
    EXPECT_EQ(valueOf("N", 3).second, "10");
    EXPECT_EQ(valueOf("N", 2).first, 3);
    EXPECT_EQ(
        listing("PRINT_BACKTRACE"), "1: anonymous block (line 4)\n2: SCOTT.CALC (line 7)\n3: SCOTT.ADD_ONE (line 4)");
    EXPECT_EQ(listing("SHOW_BREAKPOINTS"), "1. ADD_ONE, Line 4 [SCOTT]");

    // Out to the caller, change a variable there, and run to the end.
    const RunInfo back = step(kAnyReturn);
    EXPECT_EQ(back.reason, 7);
    EXPECT_EQ(back.name, "CALC");
    EXPECT_EQ(back.line, 8);
    EXPECT_EQ(back.depth, 2);
    EXPECT_EQ(valueOf("V_TOTAL").second, "11");
    EXPECT_EQ(setValue("v_total := 40 + 2;"), 0);
    EXPECT_EQ(valueOf("V_TOTAL").second, "42");
    finish();
    EXPECT_EQ(result, "42");
}

TEST_F(PlsqlDebugTest, WrongUseGetsDbmsDebugResultCodes)
{
    auto other = logon("SCOTT", "tiger");
    EXPECT_EQ(oraCode([&] { exec(*other, "BEGIN DBMS_DEBUG.DEBUG_ON; END;"); }), 6510);
    EXPECT_EQ(oraCode([&] { exec(*other, "BEGIN DBMS_DEBUG.SUCCESS := 1; END;"); }), 6550);
    Query probe(other.get());
    probe.setSql("DECLARE a BINARY_INTEGER; b BINARY_INTEGER; BEGIN DBMS_DEBUG.PROBE_VERSION(a, b); "
                 ":V := a || '.' || b; END;");
    probe.paramByName("V").setAsWideString(QString());
    probe.execSql();
    EXPECT_EQ(probe.paramByName("V").value().toString(), "2.4");
    // Not attached, then attached to a target that never starts.
    EXPECT_EQ(synchronize().ret, 29);
    exec(*debugger, "BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 1; DBMS_DEBUG.ATTACH_SESSION('NOSUCHSESSION'); END;");
    EXPECT_EQ(step(kRunOn).ret, 29);
    exec(*debugger, "BEGIN DBMS_DEBUG.DETACH_SESSION; END;");

    startTarget(kRunCalc);
    ASSERT_EQ(synchronize().ret, 0);
    ASSERT_EQ(step(kStepInto).name, "CALC");
    const struct
    {
        const char* what;
        int got;
        int expected;
    } cases[] = {
        { "no statement on the line", setBreakpoint("CALC", 2).first, 12 },
        { "no such unit", setBreakpoint("NO_SUCH_PROC", 3).first, 16 },
        { "current unit", setBreakpoint(QString(), 8).second, 1 },
        { "by name", setBreakpoint("CALC", 7).second, 2 },
        { "unknown breakpoint", integerCall("DBMS_DEBUG.DELETE_BREAKPOINT(:B)", { { "B", 99 } }), 13 },
        { "delete", integerCall("DBMS_DEBUG.DELETE_BREAKPOINT(:B)", { { "B", 2 } }), 0 },
        { "delete twice", integerCall("DBMS_DEBUG.DELETE_BREAKPOINT(:B)", { { "B", 2 } }), 14 },
        { "unknown variable", valueOf("NO_SUCH_VAR").first, 3 },
        { "frame beyond the stack", valueOf("P_IN", 9).first, 1 },
        { "NULL value", valueOf("V_NONE").first, 32 },
        { "not an assignment", setValue("v_total"), 7 },
        { "expression that does not compile", setValue("v_total := no_such_name"), 7 },
        { "value of the wrong type", setValue("v_total := 'abc'"), 5 },
        { "constant", setValue("v_fixed := 1"), 17 },
        { "text too long", setValue("v_none := 'far too long a text'"), 5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(listing("SHOW_BREAKPOINTS"), "1. CALC, Line 8 [SCOTT]\n2. unused");
    const RunInfo atBreak = step(kRunOn);
    EXPECT_EQ(atBreak.reason, 3);
    EXPECT_EQ(atBreak.line, 8);
    finish();
    EXPECT_EQ(result, "11");
    // After the end nothing is stopped.
    EXPECT_EQ(valueOf("P_IN").first, 29);
}

TEST_F(PlsqlDebugTest, PackageVariablesAreReadThroughTheirHandle)
{
    exec(*target, "CREATE OR REPLACE PACKAGE counter IS\n  hits NUMBER := 3;\n  PROCEDURE bump;\nEND;");
    exec(*target,
        "CREATE OR REPLACE PACKAGE BODY counter IS\n  secret VARCHAR2(10) := 'x';\n  PROCEDURE bump IS\n  BEGIN\n"
        "    hits := hits + 1;\n  END;\nEND;");
    startTarget("BEGIN\n  counter.bump;\n  :RES := counter.hits;\n  DBMS_DEBUG.DEBUG_OFF;\nEND;");
    ASSERT_EQ(synchronize().ret, 0);
    const RunInfo inBody = step(kStepInto);
    EXPECT_EQ(inBody.name, "COUNTER");
    EXPECT_EQ(inBody.line, 5);
    const auto byHandle = [&](int nameSpace, const QString& name) {
        Query q(debugger.get());
        q.setSql("DECLARE\n  PHND DBMS_DEBUG.PROGRAM_INFO;\nBEGIN\n  PHND.NAMESPACE := :NAMESPACE;\n"
                 "  PHND.NAME := 'COUNTER';\n  PHND.OWNER := 'SCOTT';\n"
                 "  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, PHND, :PVAR);\nEND;");
        q.paramByName("NAMESPACE").setAsInteger(nameSpace);
        q.paramByName("VALNAME").setAsWideString(name);
        q.paramByName("RET").setAsInteger(-1);
        q.paramByName("PVAR").setAsWideString(QString());
        q.execSql();
        return std::make_pair(q.paramByName("RET").value().toInt(), q.paramByName("PVAR").value().toString());
    };
    EXPECT_EQ(byHandle(1, "HITS"), std::make_pair(0, QString("3")));
    EXPECT_EQ(byHandle(2, "SECRET"), std::make_pair(0, QString("x")));
    EXPECT_EQ(byHandle(1, "SECRET").first, 3);
    EXPECT_EQ(byHandle(0, "HITS").first, 3);
    finish();
    EXPECT_EQ(result, "4");
}

TEST_F(PlsqlDebugTest, SteppingStopsAtEveryTurnOfALoop)
{
    exec(*target,
        "CREATE OR REPLACE PROCEDURE turns IS\n  n NUMBER := 0;\nBEGIN\n  FOR i IN 1 .. 3 LOOP\n    n := n + i;\n"
        "  END LOOP;\nEND;");
    startTarget("BEGIN\n  turns;\n  :RES := 'done';\n  DBMS_DEBUG.DEBUG_OFF;\nEND;");
    ASSERT_EQ(synchronize().ret, 0);
    EXPECT_EQ(step(kStepInto).line, 4);
    QStringList counters;
    for (int turn = 0; turn < 3; ++turn) {
        EXPECT_EQ(step(kNextLine).line, 5);
        counters.append(valueOf("I").second);
    }
    EXPECT_EQ(counters, (QStringList { "1", "2", "3" }));
    finish();
    EXPECT_EQ(result, "done");
}

TEST_F(PlsqlDebugTest, AStepIntoAStatementEntersTheTriggerItFires)
{
    exec(*target, "CREATE TABLE audited (n NUMBER)");
    exec(*target,
        "CREATE OR REPLACE TRIGGER audited_bi BEFORE INSERT OR UPDATE OF n ON audited FOR EACH ROW\nBEGIN\n"
        "  :NEW.n := :NEW.n + 1;\nEND;");
    exec(*target,
        "CREATE OR REPLACE PROCEDURE add_rows(p NUMBER) IS\nBEGIN\n  INSERT INTO audited VALUES (p);\n"
        "  UPDATE audited SET n = p;\nEND;");
    startTarget("BEGIN\n  add_rows(1);\n  :RES := 'done';\n  DBMS_DEBUG.DEBUG_OFF;\nEND;");
    ASSERT_EQ(synchronize().ret, 0);
    const RunInfo inProcedure = step(kStepInto);
    EXPECT_EQ(inProcedure.name, "ADD_ROWS");
    EXPECT_EQ(inProcedure.line, 3);
    // a step over the statement runs its trigger without stopping there
    const RunInfo over = step(kNextLine);
    EXPECT_EQ(over.name, "ADD_ROWS");
    EXPECT_EQ(over.line, 4);
    const RunInfo inTrigger = step(kStepInto);
    EXPECT_EQ(inTrigger.name, "AUDITED_BI");
    EXPECT_EQ(inTrigger.owner, "SCOTT");
    EXPECT_EQ(inTrigger.depth, 3);
    EXPECT_EQ(inTrigger.reason, 6);
    EXPECT_EQ(listing("PRINT_BACKTRACE").split('\n').value(1), "2: SCOTT.ADD_ROWS (line 4)");
    const RunInfo back = step(kAnyReturn);
    EXPECT_EQ(back.depth, 1);
    EXPECT_EQ(back.line, 3);
    finish();
    EXPECT_EQ(result, "done");
}

// Collections are read element by element, with the index after the name; the whole collection answers that it is
// an indexed table.
TEST_F(PlsqlDebugTest, CollectionElementsAreReadByTheirIndex)
{
    exec(*target,
        "CREATE OR REPLACE PROCEDURE show_tabs IS\n"
        "  TYPE t_emps IS TABLE OF emp%ROWTYPE INDEX BY PLS_INTEGER;\n"
        "  TYPE t_names IS TABLE OF VARCHAR2(20);\n"
        "  TYPE t_codes IS VARRAY(3) OF NUMBER;\n"
        "  TYPE t_by_name IS TABLE OF NUMBER INDEX BY VARCHAR2(10);\n"
        "  TYPE t_holder IS RECORD (codes t_codes, label VARCHAR2(5));\n"
        "  v_tab t_emps;\n  v t_names := t_names('A', 'B');\n  w t_codes := t_codes(7, 8);\n"
        "  m t_by_name;\n  h t_holder;\nBEGIN\n"
        "  SELECT * INTO v_tab(1) FROM emp WHERE empno = 7369;\n  m('x.y') := 5;\n"
        "  h.codes := t_codes(4);\n  h.label := 'L';\nEND;");
    startTarget("BEGIN\n  show_tabs;\n  :RES := 'done';\n  DBMS_DEBUG.DEBUG_OFF;\nEND;");
    ASSERT_EQ(synchronize().ret, 0);
    ASSERT_EQ(step(kStepInto).name, "SHOW_TABS");
    RunInfo at = step(kNextLine);
    while (at.line < 16 && at.ret == 0)
        at = step(kNextLine);
    ASSERT_EQ(at.line, 16);
    const struct
    {
        const char* name;
        int ret;
        const char* text;
    } cases[] = {
        { "V_TAB(1).SAL", 0, "800" },
        { "v_tab( 1 ).ename", 0, "SMITH" },
        { "V(2)", 0, "B" },
        { "W(1)", 0, "7" },
        { "M('x.y')", 0, "5" },
        { "H.CODES(1)", 0, "4" },
        { "V_TAB", 18, "" },
        { "W", 18, "" },
        { "V(3)", 3, "" },
        { "V(X)", 3, "" },
        { "H.LABEL(1)", 3, "" },
    };
    for (const auto& c : cases) {
        const std::pair<int, QString> value = valueOf(c.name);
        EXPECT_EQ(value.first, c.ret) << c.name;
        if (c.ret == 0)
            EXPECT_EQ(value.second, c.text) << c.name;
    }
    EXPECT_EQ(setValue("W(2) := 9;"), 0);
    EXPECT_EQ(valueOf("W(2)").second, "9");
    finish();
    EXPECT_EQ(result, "done");
}

TEST_F(PlsqlDebugTest, ARecordAndItsFieldsAreRead)
{
    exec(*target,
        "CREATE OR REPLACE PROCEDURE show_emp IS\n  r_emp emp%ROWTYPE;\nBEGIN\n"
        "  SELECT * INTO r_emp FROM emp WHERE empno = 7369;\n  r_emp.sal := r_emp.sal + 1;\nEND;");
    startTarget("BEGIN\n  show_emp;\n  :RES := 'done';\n  DBMS_DEBUG.DEBUG_OFF;\nEND;");
    ASSERT_EQ(synchronize().ret, 0);
    ASSERT_EQ(step(kStepInto).name, "SHOW_EMP");
    ASSERT_EQ(step(kNextLine).line, 5);
    EXPECT_EQ(valueOf("R_EMP.SAL"), std::make_pair(0, QString("800")));
    EXPECT_EQ(valueOf("R_EMP.COMM").first, 32);
    const std::pair<int, QString> record = valueOf("R_EMP");
    EXPECT_EQ(record.first, 0);
    EXPECT_TRUE(record.second.startsWith("(EMPNO => 7369, ENAME => SMITH")) << record.second.toStdString();
    EXPECT_TRUE(record.second.contains("COMM => NULL")) << record.second.toStdString();
    EXPECT_EQ(valueOf("R_EMP.NO_SUCH_FIELD").first, 3);
    finish();
    EXPECT_EQ(result, "done");
}

// A timestamp reads with its time, its fraction and its zone, in the session's timestamp formats: alone, as a
// record's field and as a collection's element.
TEST_F(PlsqlDebugTest, TimestampsReadWithTheirTimeFractionAndZone)
{
    exec(*target,
        "CREATE OR REPLACE PROCEDURE show_times IS\n"
        "  TYPE t_rec IS RECORD (ts TIMESTAMP(9), n NUMBER);\n"
        "  TYPE t_list IS TABLE OF TIMESTAMP(6);\n"
        "  t TIMESTAMP(9) := TIMESTAMP '2026-01-02 10:20:30.123456789';\n"
        "  z TIMESTAMP(6) WITH TIME ZONE := TIMESTAMP '2026-01-02 10:20:30.5 +05:45';\n"
        "  r t_rec;\n  l t_list := t_list(TIMESTAMP '2026-01-02 23:59:59.25');\n"
        "  d DATE := DATE '2026-01-02';\nBEGIN\n"
        "  r.ts := t;\n  r.n := 1;\nEND;");
    startTarget("BEGIN\n  show_times;\n  :RES := 'done';\n  DBMS_DEBUG.DEBUG_OFF;\nEND;");
    ASSERT_EQ(synchronize().ret, 0);
    ASSERT_EQ(step(kStepInto).name, "SHOW_TIMES");
    RunInfo at = step(kNextLine);
    while (at.line < 11 && at.ret == 0)
        at = step(kNextLine);
    ASSERT_EQ(at.line, 11);
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        { "T", "26-01-02 10:20:30.123456789" },
        { "Z", "26-01-02 10:20:30.500000 +05:45" },
        { "R.TS", "26-01-02 10:20:30.123456789" },
        { "L(1)", "26-01-02 23:59:59.250000" },
        { "D", "26-01-02" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueOf(c.name), std::make_pair(0, QString(c.text))) << c.name;
    finish();
    EXPECT_EQ(result, "done");
}
