#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "controls/klgrid.h"
#include "controls/klstdctl.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "workbench/debugcompile.h"
#include "workbench/debugrun.h"
#include "workbench/fdebug.h"
#include "workbench/fexecprc.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>

#include <map>

namespace {

// ---- the objects a debug run compiles -----------------------------------------------------------------------------

using Dependencies = std::map<QString, std::vector<std::array<QString, 3>>>;

TDependencyReader readerOf(const Dependencies& dependencies)
{
    return [dependencies](const TCompileObject& entry) {
        const auto it = dependencies.find(entry.sName + u'/' + entry.sTypeName);
        return it == dependencies.end() ? std::vector<std::array<QString, 3>> {} : it->second;
    };
}

TCompileObject programOf(const QString& name, const QString& type)
{
    TCompileObject o;
    o.sOwner = QStringLiteral("SCOTT");
    o.sName = name;
    o.sTypeName = type;
    return o;
}

QStringList described(const TAryCompileObj& list)
{
    QStringList out;
    for (const TCompileObject& o : list)
        out.append(QStringLiteral("%1 %2 %3").arg(o.nRefLevel).arg(o.sName, o.sTypeName));
    return out;
}

TEST(DebugCompileTest, BatchListsDependenciesDeepestFirstAndStopsAtObjectsAlreadyListed)
{
    // The first body uses its own head and the second package; the second body only its head.
    const Dependencies twoPackages = {
        { "PKG_A/PACKAGE BODY", { { "SCOTT", "PKG_A", "PACKAGE" }, { "SCOTT", "PKG_B", "PACKAGE" } } },
        { "PKG_B/PACKAGE BODY", { { "SCOTT", "PKG_B", "PACKAGE" } } },
    };
    const TAryCompileObj list = CompileList(programOf("PKG_A", "PACKAGE"), false, true, readerOf(twoPackages));
    EXPECT_EQ(described(list),
        (QStringList { "0 PKG_A PACKAGE BODY", "1 PKG_A PACKAGE", "1 PKG_B PACKAGE BODY", "2 PKG_B PACKAGE" }));
    EXPECT_EQ(CompileStatements(list, 120100),
        (QStringList { "ALTER PACKAGE SCOTT.PKG_B COMPILE PACKAGE", "ALTER PACKAGE SCOTT.PKG_B COMPILE DEBUG",
            "ALTER PACKAGE SCOTT.PKG_A COMPILE PACKAGE", "ALTER PACKAGE SCOTT.PKG_A COMPILE DEBUG",
            "ALTER PACKAGE SCOTT.PKG_B COMPILE BODY", "ALTER PACKAGE SCOTT.PKG_B COMPILE DEBUG BODY",
            "ALTER PACKAGE SCOTT.PKG_A COMPILE BODY", "ALTER PACKAGE SCOTT.PKG_A COMPILE DEBUG BODY" }));

    // Two bodies that use each other: each is listed and compiled once, and the walk ends.
    const Dependencies mutual = {
        { "PKG_A/PACKAGE BODY", { { "SCOTT", "PKG_B", "PACKAGE" } } },
        { "PKG_B/PACKAGE BODY", { { "SCOTT", "PKG_A", "PACKAGE" } } },
    };
    const TAryCompileObj cycle = CompileList(programOf("PKG_A", "PACKAGE BODY"), false, true, readerOf(mutual));
    EXPECT_EQ(described(cycle), (QStringList { "0 PKG_A PACKAGE BODY", "1 PKG_B PACKAGE BODY" }));
    EXPECT_EQ(CompileStatements(cycle, 120100).size(), 4);
}

TEST(DebugCompileTest, RecompileOnlyAddsAPackagesHeadAndTriggersNeedVersionForThePlainCompile)
{
    EXPECT_EQ(CompileStatements(CompileList(programOf("PKG_A", "PACKAGE"), true, false, readerOf({})), 120100),
        (QStringList { "ALTER PACKAGE SCOTT.PKG_A COMPILE PACKAGE", "ALTER PACKAGE SCOTT.PKG_A COMPILE DEBUG",
            "ALTER PACKAGE SCOTT.PKG_A COMPILE BODY", "ALTER PACKAGE SCOTT.PKG_A COMPILE DEBUG BODY" }));
    const TAryCompileObj trigger = CompileList(programOf("TRG", "TRIGGER"), true, false, readerOf({}));
    EXPECT_EQ(CompileStatements(trigger, 70200), QStringList { "ALTER TRIGGER SCOTT.TRG COMPILE DEBUG" });
    EXPECT_EQ(CompileStatements(trigger, 70300),
        (QStringList { "ALTER TRIGGER SCOTT.TRG COMPILE", "ALTER TRIGGER SCOTT.TRG COMPILE DEBUG" }));
    EXPECT_TRUE(CompileList(programOf("P", "PROCEDURE"), false, false, readerOf({})).empty());
}

TEST(DebugCompileTest, BreakpointListingIsSplitIntoEntries)
{
    const TBreakpoints entries
        = ParseBreakpointListing("1. CALC, Line 8 [SCOTT]\n2. unused\n3. ADD_ONE, Line x [SCOTT]");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].nBreakpointNo, 1);
    EXPECT_EQ(entries[0].sProgramName, "CALC");
    EXPECT_EQ(entries[0].nLine, 7);
    EXPECT_EQ(entries[1].sProgramName, "ADD_ONE");
    EXPECT_EQ(entries[1].nLine, -1);
    EXPECT_TRUE(ParseBreakpointListing("No breakpoints currently set").empty());
}

// ---- a debug run through the debugger window ----------------------------------------------------------------------

// A runner of the procedure CALC(5, r) as the stored-program runner builds its debug block.
class CalcRunner : public TDebugRunOwner
{
public:
    explicit CalcRunner(TfrmObject& form)
        : m_form(form)
        , m_query(&form.dbsMain)
    {
    }
    TfrmObject& ConnectionForm() override { return m_form; }
    QString Schema() const override { return QStringLiteral("SCOTT"); }
    QString ProgramName() const override { return QStringLiteral("CALC"); }
    int ObjectType() const override { return 51; }
    double DebugVersion() const override { return 2.4; }
    void StoreEditedValue() override { }
    bool BuildDebugStatement() override
    {
        m_query.setSql("DECLARE\n  r NUMBER;\nBEGIN\n  calc(5, r);\n  :RES := r;\n  DBMS_DEBUG.DEBUG_OFF;\n"
                       "EXCEPTION WHEN OTHERS THEN\n  :KL_DEBUG_ERROR := SQLERRM;\n  DBMS_DEBUG.DEBUG_OFF;\nEND;");
        m_query.paramByName("RES").setAsWideString(QString());
        m_query.paramByName("KL_DEBUG_ERROR").setAsWideString(QString());
        return false;
    }
    platform::db::Query& RunQuery() override { return m_query; }
    void ShowRunResults() override
    {
        FinishDebugRun(*this);
        ended = true;
    }
    QString result() { return m_query.paramByName("RES").value().toString(); }
    bool ended = false;

private:
    TfrmObject& m_form;
    platform::db::Query m_query;
};

class DebugRunTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        GlobalOption.DebugDialog = false;
        GlobalOption.DebugCompile = false;
        form = scott();
        form->ExecuteSQL("CREATE OR REPLACE FUNCTION add_one(n NUMBER) RETURN NUMBER IS\n  r NUMBER;\nBEGIN\n"
                         "  r := n + 1;\n  RETURN r;\nEND;");
        form->ExecuteSQL("CREATE OR REPLACE PROCEDURE calc(p_in NUMBER, p_out OUT NUMBER) IS\n  v_total NUMBER := 0;\n"
                         "BEGIN\n  v_total := p_in * 2;\n  v_total := add_one(v_total);\n  p_out := v_total;\nEND;");
        // The object list fills itself once after the logon; let it do so before the run holds the connection.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    template <typename Ended> void waitFor(Ended ended)
    {
        QElapsedTimer t;
        t.start();
        while (!ended() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    void waitForEnd(CalcRunner& runner)
    {
        waitFor([&] { return runner.ended; });
    }
    // Runs the stored-program runner's DEBUG command with P_IN typed in.
    TfrmExecProc* debugFromRunner(const QString& program, const QString& value, int kind = 51)
    {
        TfrmExecProc* runner = TfrmExecProc::Create(*form, kind, program, "SCOTT");
        EXPECT_TRUE(runner->btnDebug->isEnabled());
        runner->lstParam->setCurrentItem(runner->lstParam->topLevelItem(0));
        runner->txtParam->setText(value);
        runner->btnDebug->trigger();
        return runner;
    }
    TfrmObject* form = nullptr;
};

TEST_F(DebugRunTest, StopsInTheProgramStepsALineAndChangesAVariable)
{
    CalcRunner runner(*form);
    StartDebugRun(runner);
    ASSERT_TRUE(runner.FDebug);
    TfrmDebug& debug = *runner.FDebug;
    EXPECT_TRUE(debug.isVisible());
    EXPECT_FALSE(MainWindow()->Widget()->isEnabled());
    EXPECT_TRUE(debug.lblValueNote->text().contains("PL/SQL"));
    EXPECT_EQ(debug.RInfo().PRG_Name, "CALC");
    EXPECT_EQ(debug.RInfo().Line, 4);
    EXPECT_EQ(debug.txtSource->LineCount(), 7);
    EXPECT_TRUE(debug.txtSource->GetListRowMarks(3) & (1 << 1));
    // The procedure's variables are found in its identifiers and listed with their values.
    QStringList listed;
    for (int r = 1; r < debug.grdVariable->RowCount(); ++r)
        listed.append(QStringList {
            debug.grdVariable->Cells(0, r), debug.grdVariable->Cells(1, r), debug.grdVariable->Cells(2, r) }
                          .join('|'));
    EXPECT_EQ(listed, QStringList({ "2|P_IN|5", "2|P_OUT|(null)", "2|V_TOTAL|0", "||" }));

    // A breakpoint in the function, set on its line through the editor's caret once the function is shown.
    debug.ContinueProgram(32);
    EXPECT_EQ(debug.RInfo().Line, 5);
    EXPECT_EQ(debug.grdVariable->Cells(2, 3), "10"); // the listed value follows the step
    EXPECT_FALSE(debug.txtSource->GetListRowMarks(3) & (1 << 1));
    EXPECT_TRUE(debug.txtSource->GetListRowMarks(4) & (1 << 1));
    QString text;
    EXPECT_EQ(debug.GetVariableValue("2", "V_TOTAL", text), 0);
    EXPECT_EQ(text, "10");
    EXPECT_EQ(debug.SetVariableValue("2", "V_TOTAL", "41"), 0);
    EXPECT_EQ(debug.GetVariableValue("2", "v_total", text), 3); // quoted: a lower-case name is another name
    EXPECT_EQ(text, "(変数名が正しくないか、現フレームから参照できません)");

    // The grid: a name typed into a row shows its value; a value typed in is set as PL/SQL.
    debug.grdVariable->setCells(0, 4, "2");
    debug.grdVariable->setCells(1, 4, "V_TOTAL");
    EXPECT_EQ(debug.grdVariable->Cells(2, 4), "41");
    debug.grdVariable->setCells(2, 4, "40 + 1");
    EXPECT_EQ(debug.grdVariable->Cells(2, 4), "41");
    {
        testsupport::DialogScript dialogs;
        dialogs.message("値が正しくありません。", IDOK);
        debug.grdVariable->setCells(2, 4, "'abc' +");
    }

    // A breakpoint on the last line of the procedure, set and removed by clicks in the left bar, and set again at
    // the caret.
    const auto clickLeftBar = [&](int row) {
        const long start = debug.txtSource->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(row));
        const int y = int(debug.txtSource->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, start));
        QTest::mouseClick(debug.txtSource->viewport(), Qt::LeftButton, {}, QPoint(3, y + 3));
    };
    clickLeftBar(5);
    EXPECT_TRUE(debug.txtSource->GetListRowMarks(5) & (1 << 2));
    EXPECT_FALSE(debug.txtSource->Selected());
    clickLeftBar(5);
    EXPECT_FALSE(debug.txtSource->GetListRowMarks(5) & (1 << 2));
    debug.txtSource->SetCaretCharIndex(5, 0);
    debug.actSetBreakPointExecute();
    EXPECT_TRUE(debug.txtSource->GetListRowMarks(5) & (1 << 2));
    {
        testsupport::DialogScript dialogs;
        dialogs.message("指定した行には既にブレークポイントが設定されています。", IDOK);
        debug.actSetBreakPointExecute();
    }
    debug.ContinueProgram(12); // into the function
    EXPECT_EQ(debug.RInfo().PRG_Name, "ADD_ONE");
    EXPECT_EQ(debug.txtLog->Lines().last(), "    SCOTT.ADD_ONE");
    debug.ContinueProgram(2); // back in the procedure, at the breakpoint
    EXPECT_EQ(debug.RInfo().PRG_Name, "CALC");
    EXPECT_EQ(debug.RInfo().Line, 6);
    EXPECT_EQ(debug.RInfo().Reason, 3);
    EXPECT_TRUE(debug.txtSource->GetListRowMarks(5) & (1 << 2));
    EXPECT_EQ(debug.txtSource->LineCount(), 7); // the procedure's source again
    debug.ContinueProgram(2);
    waitForEnd(runner);
    EXPECT_TRUE(runner.ended);
    EXPECT_EQ(runner.ExecStatus, esEndComplite);
    EXPECT_EQ(runner.result(), "42");
    EXPECT_TRUE(MainWindow()->Widget()->isEnabled());
    EXPECT_FALSE(runner.FDebug);
}

TEST_F(DebugRunTest, TheRunnersDebugCommandStopsInTheProgramAndListsTheResultsAfterwards)
{
    TfrmExecProc* runner = debugFromRunner("CALC", "5");
    ASSERT_TRUE(runner->FDebug);
    EXPECT_EQ(runner->ExecStatus, esRunning);
    EXPECT_EQ(runner->FDebug->RInfo().PRG_Name, "CALC");
    runner->FDebug->actNextLine->trigger();
    QString text;
    EXPECT_EQ(runner->FDebug->GetVariableValue("0", "V_TOTAL", text), 0);
    EXPECT_EQ(text, "10");
    testsupport::DialogScript dialogs;
    dialogs.message("プログラムを実行しました。", IDOK);
    runner->FDebug->actExec->trigger();
    waitFor([&] { return !runner->FDebug; });
    EXPECT_EQ(runner->ExecStatus, esEndComplite);
    EXPECT_EQ(runner->txtOutput->toPlainText(),
        QStringList({ "【 実行後パラメータ値 】", "P_IN : 5", "P_OUT : 11", "", "【 DBMS_OUTPUT 値 】" }).join('\n'));
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(MainWindow()->Widget()->isEnabled());
}

TEST_F(DebugRunTest, AProgramErrorInADebugRunIsWarnedAboutAndListedUnderTheOutput)
{
    form->ExecuteSQL("CREATE OR REPLACE PROCEDURE fail(p_in NUMBER) IS\nBEGIN\n  DBMS_OUTPUT.PUT_LINE('before');\n"
                     "  RAISE_APPLICATION_ERROR(-20001, 'no ' || p_in);\nEND;");
    TfrmExecProc* runner = debugFromRunner("FAIL", "7");
    ASSERT_TRUE(runner->FDebug);
    testsupport::DialogScript dialogs;
    dialogs.message("デバッグ実行時にエラーが発生しました。", IDOK);
    dialogs.message("プログラムを実行しました。", IDOK);
    while (runner->FDebug && runner->FDebug->RInfo().Terminated == 0)
        runner->FDebug->actExec->trigger();
    waitFor([&] { return !runner->FDebug; });
    EXPECT_EQ(runner->ExecStatus, esEndComplite);
    const QStringList output = runner->txtOutput->toPlainText().split('\n');
    EXPECT_EQ(output.mid(output.indexOf("【 DBMS_OUTPUT 値 】")),
        QStringList({ "【 DBMS_OUTPUT 値 】", "before", "", "【 デバッグ実行エラー 】", "ORA-20001: no 7" }));
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(form->dbsMain.isOpen());
}

TEST_F(DebugRunTest, APackageVariableIsReadThroughThePackageBodyOfferedInTheFrameColumn)
{
    form->ExecuteSQL(
        QStringList { "CREATE OR REPLACE PACKAGE counter IS", "  PROCEDURE bump(p_by NUMBER);", "END;", "/",
            "CREATE OR REPLACE PACKAGE BODY counter IS", "  g_total NUMBER := 40;", "  PROCEDURE bump(p_by NUMBER) IS",
            "  BEGIN", "    g_total := g_total + p_by;", "  END;", "END;" },
        false);
    TfrmExecProc* runner = debugFromRunner("COUNTER", "2", 54);
    ASSERT_TRUE(runner->FDebug);
    TfrmDebug& debug = *runner->FDebug;
    EXPECT_EQ(debug.RInfo().PRG_Name, "COUNTER");

    // The frame column is typed into like the others and offers the package body on the stack.
    TklStringGrid& grid = *debug.grdVariable;
    ASSERT_TRUE(grid.item(1, 0)->flags() & Qt::ItemIsEditable);
    grid.setCurrentCell(0, 1);
    grid.editItem(grid.item(1, 0));
    ASSERT_TRUE(grid.InplaceEditor());
    grid.InplaceEditor()->DropDown();
    EXPECT_EQ(grid.InplaceEditor()->PickList(), QStringList { "SCOTT.COUNTER" });
    grid.InplaceEditor()->setText("SCOTT.COUNTER");
    grid.InplaceEditor()->InputComplite();
    grid.setCells(1, 1, "G_TOTAL");
    EXPECT_EQ(grid.Cells(2, 1), "40");

    testsupport::DialogScript dialogs;
    dialogs.message("プログラムを実行しました。", IDOK);
    debug.actExec->trigger();
    waitFor([&] { return !runner->FDebug; });
    EXPECT_EQ(runner->ExecStatus, esEndComplite);
}

TEST_F(DebugRunTest, StepsShowRecordsKeepBreakpointsEnterTriggersAndEndEndsTheRunByItself)
{
    form->ExecuteSQL("CREATE OR REPLACE TRIGGER emp_comm BEFORE UPDATE OF sal ON emp FOR EACH ROW\nBEGIN\n"
                     "  :NEW.comm := NVL(:OLD.comm, 0);\nEND;");
    form->ExecuteSQL("CREATE OR REPLACE PROCEDURE raise_sal(p_empno NUMBER) IS\n  r_emp emp%ROWTYPE;\nBEGIN\n"
                     "  SELECT * INTO r_emp FROM emp WHERE empno = p_empno;\n  r_emp.sal := r_emp.sal + 100;\n"
                     "  UPDATE emp SET sal = r_emp.sal WHERE empno = p_empno;\nEND;");
    TfrmExecProc* runner = debugFromRunner("RAISE_SAL", "7369");
    ASSERT_TRUE(runner->FDebug);
    TfrmDebug& debug = *runner->FDebug;
    ASSERT_EQ(debug.RInfo().Line, 4);
    const auto button = [&](QAction* action) { return debug.tolCmd->widgetForAction(action); };
    ASSERT_TRUE(testsupport::activateWindow(debug));
    testsupport::click(*button(debug.actNextLine));
    ASSERT_EQ(debug.RInfo().Line, 5);

    // The record is listed with its fields, and a field typed into the grid shows its value.
    TklStringGrid& grid = *debug.grdVariable;
    QString record;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.Cells(1, r) == "R_EMP")
            record = grid.Cells(2, r);
    EXPECT_TRUE(record.startsWith("(EMPNO => 7369, ENAME => SMITH")) << record.toStdString();
    const int row = grid.RowCount() - 1;
    grid.setCells(0, row, "0");
    grid.setCells(1, row, "R_EMP.SAL");
    EXPECT_EQ(grid.Cells(2, row), "800");

    // A breakpoint set on the next line keeps its mark once the step reaches it.
    debug.txtSource->SetCaretCharIndex(5, 0);
    debug.actSetBreakPointExecute();
    testsupport::click(*button(debug.actNextLine));
    ASSERT_EQ(debug.RInfo().Line, 6);
    EXPECT_EQ(grid.Cells(2, row), "900");
    EXPECT_TRUE(debug.txtSource->GetListRowMarks(5) & (1 << 2));

    // The step into the UPDATE enters the trigger it fires.
    testsupport::click(*button(debug.actAnyCall));
    EXPECT_EQ(debug.RInfo().PRG_Name, "EMP_COMM");
    EXPECT_EQ(debug.RInfo().StackDepth, 3);
    EXPECT_TRUE(debug.txtSource->Lines().join('\n').contains(":NEW.comm")) << debug.txtSource->Text().toStdString();

    // End, answered yes, finishes the run with its CONTINUE calls; the runner's end closes the window.
    testsupport::DialogScript dialogs;
    dialogs.message("デバッグを終了しますか？", IDYES).message("プログラムを実行しました。", IDOK);
    testsupport::click(*button(debug.actAbort));
    waitFor([&] { return !runner->FDebug; });
    EXPECT_FALSE(runner->FDebug);
    EXPECT_EQ(runner->ExecStatus, esEndComplite);
    EXPECT_TRUE(form->dbsMain.inTransaction()) << "the program's change stays uncommitted";
    EXPECT_EQ(value(form->dbsMain, "SELECT SAL FROM EMP WHERE EMPNO = 7369"), "900");
    EXPECT_EQ(value(*logon("SCOTT", "tiger"), "SELECT SAL FROM EMP WHERE EMPNO = 7369"), "800");
}

// A collection is listed with the way to read it, and a watch typed with an index into the empty row reads the
// element in the frame the program stands in.
TEST_F(DebugRunTest, CollectionsAreListedAndAWatchTypedWithAnIndexReadsTheElement)
{
    form->ExecuteSQL("CREATE OR REPLACE PROCEDURE show_tab(p_empno NUMBER) IS\n"
                     "  TYPE t_emps IS TABLE OF emp%ROWTYPE INDEX BY PLS_INTEGER;\n  v_tab t_emps;\nBEGIN\n"
                     "  SELECT * INTO v_tab(1) FROM emp WHERE empno = p_empno;\n  v_tab(1).sal := 1;\nEND;");
    TfrmExecProc* runner = debugFromRunner("SHOW_TAB", "7369");
    ASSERT_TRUE(runner->FDebug);
    TfrmDebug& debug = *runner->FDebug;
    ASSERT_EQ(debug.RInfo().Line, 5);
    ASSERT_TRUE(testsupport::activateWindow(debug));
    testsupport::click(*debug.tolCmd->widgetForAction(debug.actNextLine));
    ASSERT_EQ(debug.RInfo().Line, 6);

    TklStringGrid& grid = *debug.grdVariable;
    QString listed;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.Cells(1, r) == "V_TAB")
            listed = grid.Cells(2, r);
    EXPECT_EQ(listed, "(コレクション：要素は 変数名(添字) で参照できます)");

    const int row = grid.RowCount() - 1;
    ASSERT_TRUE(grid.Cells(0, row).isEmpty());
    grid.scrollTo(grid.model()->index(row, 1));
    const QRect cell = grid.visualRect(grid.model()->index(row, 1));
    testsupport::doubleClick(*grid.viewport(), cell.center());
    testsupport::typeText("V_TAB(1).SAL");
    testsupport::pressKey(Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, row), "V_TAB(1).SAL");
    EXPECT_EQ(grid.Cells(0, row), QString::number(debug.RInfo().StackDepth));
    EXPECT_EQ(grid.Cells(2, row), "800");

    testsupport::DialogScript dialogs;
    dialogs.message("デバッグを終了しますか？", IDYES).message("プログラムを実行しました。", IDOK);
    testsupport::click(*debug.tolCmd->widgetForAction(debug.actAbort));
    waitFor([&] { return !runner->FDebug; });
}

TEST_F(DebugRunTest, AnOpenTransactionIsWarnedAboutBeforeTheRun)
{
    form->ExecuteSQL("UPDATE dept SET loc = 'X' WHERE deptno = 10");
    CalcRunner runner(*form);
    {
        testsupport::DialogScript dialogs;
        dialogs.message("未確定のトランザクションがあります。", IDNO);
        StartDebugRun(runner);
    }
    EXPECT_FALSE(runner.FDebug);
    EXPECT_TRUE(form->dbsMain.inTransaction());
}

// A value typed into the runner goes into the debug run and still shows in its cell, in the selected row's colours,
// once the run has given the window back.
TEST_F(DebugRunTest, AValueTypedIntoTheRunnerIsRunAndStaysShownAfterTheDebugRun)
{
    TfrmExecProc* runner = TfrmExecProc::Create(*form, 51, "CALC", "SCOTT");
    ASSERT_TRUE(testsupport::activateWindow(*runner));
    QTreeWidget& list = *runner->lstParam;
    const QRect row = list.visualItemRect(list.topLevelItem(0));
    testsupport::click(*list.viewport(), QPoint(list.header()->sectionViewportPosition(2) + 20, row.center().y()));
    testsupport::typeText("5");
    testsupport::click(*runner->tolCmd->widgetForAction(runner->btnDebug));
    waitFor([&] { return runner->FDebug != nullptr; });
    ASSERT_TRUE(runner->FDebug);
    QString value;
    EXPECT_EQ(runner->FDebug->GetVariableValue("0", "P_IN", value), 0);
    EXPECT_EQ(value, "5");
    testsupport::DialogScript dialogs;
    dialogs.message("プログラムを実行しました。", IDOK);
    runner->FDebug->actExec->trigger();
    waitFor([&] { return !runner->FDebug; });
    QCoreApplication::processEvents();

    ASSERT_TRUE(runner->txtParam->isVisible());
    EXPECT_EQ(runner->txtParam->text(), "5");
    const QColor background = runner->txtParam->palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(background, list.palette().color(QPalette::Active, QPalette::Highlight));
    // the value is drawn: the editor's picture holds more than its background
    const QImage shown = runner->txtParam->grab().toImage();
    int drawn = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            drawn += shown.pixelColor(x, y).rgb() != background.rgb() ? 1 : 0;
    EXPECT_GT(drawn, 0);
}

} // namespace
