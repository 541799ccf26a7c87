#include "connections/fobjectfixture.h"
#include "controls/klcomctrls.h"
#include "controls/klstdctl.h"
#include "platform/db/recorder.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "workbench/fexecprc.h"

#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidgetItemIterator>

namespace {

class RunnerTest : public ConnectionWindowTest
{
protected:
    // The tree's nodes in display order as "name|type|picture".
    static QStringList nodes(const TfrmExecProc& runner)
    {
        QStringList texts;
        for (QTreeWidgetItemIterator it(runner.lstParam); *it; ++it) {
            const auto* node = TklTreeNode::From(*it);
            texts.append(node->text(0) + u'|' + node->SubItems().value(0) + u'|'
                + QString::number(node->data(0, Qt::UserRole).toInt()));
        }
        return texts;
    }

    // Types a value into a node's editor, as the user does after selecting the node.
    static void type(TfrmExecProc& runner, int index, const QString& value)
    {
        QTreeWidgetItemIterator it(runner.lstParam);
        for (int i = 0; i < index; ++i)
            ++it;
        runner.lstParam->setCurrentItem(*it);
        runner.txtParam->setText(value);
    }

    static void run(TfrmExecProc& runner, const QString& answer = QStringLiteral("プログラムを実行しました。"))
    {
        testsupport::DialogScript script;
        script.message(answer, IDOK);
        runner.btnExec->trigger();
    }
};

TEST_F(RunnerTest, RunsAProcedureWithAnInAndAnOutArgumentAndShowsItsValuesAndOutput)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE PROCEDURE GREET(P_NAME IN VARCHAR2, P_MSG OUT VARCHAR2) IS BEGIN "
                       "P_MSG := 'Hello ' || P_NAME; DBMS_OUTPUT.PUT_LINE('greeted ' || P_NAME); END;");
    TfrmExecProc* runner = TfrmExecProc::Create(*window, 51, "GREET", "SCOTT");
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->windowTitle(), "ストアドプログラム実行 - SCOTT.GREET @ KLDEMO");
    EXPECT_TRUE(runner->pnlObj->isHidden());
    EXPECT_EQ(nodes(*runner), QStringList({ "P_NAME|VARCHAR2|80", "P_MSG|VARCHAR2|81" }));

    type(*runner, 0, "O'Hara");
    platform::db::StatementLog log;
    run(*runner);
    EXPECT_TRUE(log.texts().contains("BEGIN\n  GREET\n  (\n    :0,\n    :1\n  );\nEND;"));
    const QString output = runner->txtOutput->toPlainText();
    EXPECT_EQ(output,
        QStringList({ "【 実行後パラメータ値 】", "P_NAME : O'Hara", "P_MSG : Hello O'Hara", "", "【 DBMS_OUTPUT 値 】",
                        "greeted O'Hara" })
            .join('\n'));

    EXPECT_THROW(TfrmExecProc::Create(*window, 51, "GREET", "SCOTT"), EAbort);
}

TEST_F(RunnerTest, AFailingRunStillListsTheArgumentsAndNoSuccess)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE FUNCTION HALF(P_A IN NUMBER) RETURN NUMBER IS BEGIN "
                       "DBMS_OUTPUT.PUT_LINE('halving'); RETURN P_A / 0; END;");
    TfrmExecProc* runner = TfrmExecProc::Create(*window, 52, "HALF", "SCOTT");
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(nodes(*runner), QStringList({ "RESULT|NUMBER|79", "P_A|NUMBER|80" }));
    type(*runner, 1, "8");
    run(*runner, "ORA-01476");
    const QStringList output = runner->txtOutput->toPlainText().split('\n');
    EXPECT_EQ(output.value(0), "【 実行後パラメータ値 】");
    EXPECT_TRUE(output.contains("RESULT : (null)"));
    EXPECT_TRUE(output.contains("P_A : 8"));
    EXPECT_EQ(output.last(), "halving");
}

// Once the statement has ended, also by an error, the status no longer says that the program runs: the run's boxes
// and the window after them show the default text.
TEST_F(RunnerTest, TheRunningTextLeavesTheStatusBarWhenTheStatementEnds)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE FUNCTION EIGHTH(P_A IN NUMBER) RETURN NUMBER IS BEGIN RETURN 8 / P_A; END;");
    TfrmExecProc* runner = TfrmExecProc::Create(*window, 52, "EIGHTH", "SCOTT");
    ASSERT_NE(runner, nullptr);
    const QString running = "ストアドプログラム実行中...";
    QStringList shownWithBoxes;
    testsupport::RealDialogs dialogs([&](QWidget&) {
        shownWithBoxes << frmMain->StatusPanel(2)->text();
        testsupport::pressKey(Qt::Key_Return);
    });
    type(*runner, 1, "0");
    runner->btnExec->trigger();
    type(*runner, 1, "2");
    runner->btnExec->trigger();
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown()[0].contains("ORA-01476")) << dialogs.shown()[0].toStdString();
    EXPECT_FALSE(shownWithBoxes.contains(running)) << shownWithBoxes.join('|').toStdString();
    EXPECT_NE(frmMain->StatusPanel(2)->text(), running);
}

TEST_F(RunnerTest, RefCursorArgumentsAndResultsListTheirRowsAfterTheRun)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE PROCEDURE DEPT_STAFF(P_DEPT IN NUMBER, P_COUNT OUT NUMBER, P_NOTE IN OUT VARCHAR2, "
                       "P_ROWS OUT SYS_REFCURSOR, P_NONE OUT SYS_REFCURSOR) IS BEGIN "
                       "SELECT COUNT(*) INTO P_COUNT FROM EMP WHERE DEPTNO = P_DEPT; P_NOTE := P_NOTE || '!'; "
                       "OPEN P_ROWS FOR SELECT ENAME, SAL FROM EMP WHERE DEPTNO = P_DEPT ORDER BY SAL DESC; "
                       "OPEN P_NONE FOR SELECT ENAME FROM EMP WHERE 1 = 0; END;");
    TfrmExecProc* runner = TfrmExecProc::Create(*window, 51, "DEPT_STAFF", "SCOTT");
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(nodes(*runner),
        QStringList({ "P_DEPT|NUMBER|80", "P_COUNT|NUMBER|81", "P_NOTE|VARCHAR2|82", "P_ROWS|REF CURSOR|81",
            "P_NONE|REF CURSOR|81" }));
    type(*runner, 0, "10");
    type(*runner, 1, "99");
    type(*runner, 2, "dept");
    run(*runner);
    EXPECT_EQ(runner->txtOutput->toPlainText(),
        QStringList({ "【 実行後パラメータ値 】", "P_DEPT : 10", "P_COUNT : 3", "P_NOTE : dept!",
                        "P_ROWS :", "ENAME\tSAL", "KING\t5000", "CLARK\t2450", "MILLER\t1300", "",
                        "P_NONE :", "(レコードが見つかりませんでした)", "", "", "【 DBMS_OUTPUT 値 】" })
            .join('\n'));

    // A function's result comes back through an output bind, a REF CURSOR result as rows.
    window->ExecuteSQL("CREATE FUNCTION TOP_PAID(P_MIN IN NUMBER) RETURN SYS_REFCURSOR IS C SYS_REFCURSOR; BEGIN "
                       "OPEN C FOR SELECT ENAME FROM EMP WHERE SAL >= P_MIN ORDER BY ENAME; RETURN C; END;");
    TfrmExecProc* function = TfrmExecProc::Create(*window, 52, "TOP_PAID", "SCOTT");
    ASSERT_NE(function, nullptr);
    type(*function, 1, "3000");
    run(*function);
    EXPECT_TRUE(function->txtOutput->toPlainText().startsWith(
        QStringList({ "【 実行後パラメータ値 】", "RESULT :", "ENAME", "FORD", "KING", "SCOTT", "", "P_MIN : 3000" })
            .join('\n')));
}

TEST_F(RunnerTest, EachOverloadOfAPackageLoadsItsOwnArguments)
{
    TfrmObject* window = scott();
    window->ExecuteSQL(
        QStringList { "CREATE PACKAGE OVL IS", "  PROCEDURE SHOW(A NUMBER);", "  PROCEDURE SHOW(A VARCHAR2, B NUMBER);",
            "  FUNCTION TWICE(X NUMBER) RETURN NUMBER;", "END;", "/", "CREATE PACKAGE BODY OVL IS",
            "  PROCEDURE SHOW(A NUMBER) IS BEGIN DBMS_OUTPUT.PUT_LINE('number ' || A); END;",
            "  PROCEDURE SHOW(A VARCHAR2, B NUMBER) IS BEGIN DBMS_OUTPUT.PUT_LINE(A || B); END;",
            "  FUNCTION TWICE(X NUMBER) RETURN NUMBER IS BEGIN RETURN X * 2; END;", "END;" },
        false);
    TfrmExecProc* runner = TfrmExecProc::Create(*window, 54, "OVL", "SCOTT");
    ASSERT_NE(runner, nullptr);
    EXPECT_FALSE(runner->pnlObj->isHidden());
    ASSERT_EQ(runner->cmbObj->count(), 3);
    EXPECT_EQ(runner->cmbObj->itemText(0), "SHOW");
    EXPECT_EQ(runner->cmbObj->itemText(1), "SHOW");
    EXPECT_EQ(runner->cmbObj->itemText(2), "TWICE");
    EXPECT_EQ(nodes(*runner), QStringList({ "A|NUMBER|80" }));

    runner->cmbObj->setCurrentIndex(1);
    EXPECT_EQ(nodes(*runner), QStringList({ "A|VARCHAR2|80", "B|NUMBER|80" }));
    type(*runner, 0, "year ");
    type(*runner, 1, "2024");
    platform::db::StatementLog log;
    run(*runner);
    EXPECT_TRUE(log.texts().contains("BEGIN\n  OVL.SHOW\n  (\n    :0,\n    :1\n  );\nEND;"));
    EXPECT_TRUE(runner->txtOutput->toPlainText().endsWith("year 2024"));

    runner->cmbObj->setCurrentIndex(2);
    EXPECT_EQ(nodes(*runner), QStringList({ "RESULT|NUMBER|79", "X|NUMBER|80" }));
}

// Each argument is bound by its declared type: the TIMESTAMP overload runs with every digit of its fraction.
TEST_F(RunnerTest, ATimestampOverloadRunsWithItsValueBoundAsATimestamp)
{
    TfrmObject* window = scott();
    window->ExecuteSQL(
        QStringList { "CREATE PACKAGE STAMPS IS", "  PROCEDURE SHOW(A NUMBER);", "  PROCEDURE SHOW(A TIMESTAMP);",
            "END;", "/", "CREATE PACKAGE BODY STAMPS IS",
            "  PROCEDURE SHOW(A NUMBER) IS BEGIN DBMS_OUTPUT.PUT_LINE('number ' || A); END;",
            "  PROCEDURE SHOW(A TIMESTAMP) IS BEGIN",
            "    DBMS_OUTPUT.PUT_LINE('stamp ' || TO_CHAR(A, 'YYYY-MM-DD HH24:MI:SS.FF9')); END;", "END;" },
        false);
    TfrmExecProc* runner = TfrmExecProc::Create(*window, 54, "STAMPS", "SCOTT");
    ASSERT_NE(runner, nullptr);
    runner->cmbObj->setCurrentIndex(1);
    ASSERT_EQ(nodes(*runner), QStringList({ "A|TIMESTAMP|80" }));
    type(*runner, 0, "2026/01/02 10:20:30.123456789");
    run(*runner);
    EXPECT_TRUE(runner->txtOutput->toPlainText().endsWith("stamp 2026-01-02 10:20:30.123456789"))
        << runner->txtOutput->toPlainText().toStdString();
}

// A record argument lists its fields, a table of records its element's fields, each to type a value into; they
// go into the call as the record's fields and the table's first element.
TEST_F(RunnerTest, RecordAndTableOfRecordsArgumentsListTheirFields)
{
    TfrmObject* window = scott();
    window->ExecuteSQL(
        QStringList { "CREATE PACKAGE PAY IS", "  TYPE T_ROW IS RECORD (N NUMBER, S VARCHAR2(10));",
            "  TYPE T_ROWS IS TABLE OF T_ROW INDEX BY PLS_INTEGER;", "  PROCEDURE SHOW(R T_ROW, L T_ROWS);", "END;",
            "/", "CREATE PACKAGE BODY PAY IS", "  PROCEDURE SHOW(R T_ROW, L T_ROWS) IS BEGIN",
            "    DBMS_OUTPUT.PUT_LINE(R.N || R.S || L(1).N || L(1).S); END;", "END;" },
        false);
    TfrmExecProc* runner = TfrmExecProc::Create(*window, 54, "PAY", "SCOTT");
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(nodes(*runner),
        QStringList({ "R|PL/SQL RECORD|80", "N|NUMBER|80", "S|VARCHAR2|80", "L|PL/SQL TABLE|80", "|PL/SQL RECORD|80",
            "N|NUMBER|80", "S|VARCHAR2|80" }));
    type(*runner, 1, "1");
    type(*runner, 2, "a");
    type(*runner, 5, "2");
    type(*runner, 6, "b");
    run(*runner);
    EXPECT_TRUE(runner->txtOutput->toPlainText().endsWith("1a2b")) << runner->txtOutput->toPlainText().toStdString();
}

} // namespace

// The selected node is painted in the highlight colour across the whole row, its value editor included, while
// the editor has the focus.
TEST_F(RunnerTest, TheSelectedNodeIsPaintedAcrossTheWholeRow)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE PROCEDURE TWO_ARGS(P_A IN NUMBER, P_B IN VARCHAR2) IS BEGIN NULL; END;");
    TfrmExecProc* runner = TfrmExecProc::Create(*window, 51, "TWO_ARGS", "SCOTT");
    ASSERT_NE(runner, nullptr);
    type(*runner, 1, "1");
    QApplication::processEvents();
    ASSERT_TRUE(runner->txtParam->isVisible());
    const QColor highlight = runner->lstParam->palette().color(QPalette::Active, QPalette::Highlight);
    const QRect row = runner->lstParam->visualItemRect(runner->lstParam->currentItem());
    const QImage image = runner->lstParam->viewport()->grab().toImage();
    int unpainted = 0;
    for (int x = row.left(); x < std::min(image.width(), runner->lstParam->header()->length()); ++x) {
        bool painted = false;
        for (int y = row.top(); y <= row.bottom() && !painted; ++y)
            painted = image.pixelColor(x, y).rgb() == highlight.rgb();
        unpainted += painted ? 0 : 1;
    }
    EXPECT_EQ(unpainted, 0);
}

// The output pane opens tall enough to read what a run wrote, on fresh settings and again as the user left it.
TEST_F(RunnerTest, TheOutputPaneOpensTallEnoughToRead)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE PROCEDURE SAY(P_TEXT IN VARCHAR2) IS BEGIN DBMS_OUTPUT.PUT_LINE(P_TEXT); END;");
    TfrmExecProc* runner = TfrmExecProc::Create(*window, 51, "SAY", "SCOTT");
    ASSERT_NE(runner, nullptr);
    QCoreApplication::processEvents();
    const int line = runner->txtOutput->fontMetrics().height();
    EXPECT_GE(runner->txtOutput->viewport()->height(), 6 * line);
    EXPECT_GE(runner->lstParam->viewport()->height(), 3 * line) << "the arguments keep room too";

    runner->spl1->setSizes({ runner->spl1->height() - 12 * line, 12 * line });
    const int left = runner->txtOutput->height();
    runner->FormFrame()->close();
    flushDeletes();
    runner = TfrmExecProc::Create(*window, 51, "SAY", "SCOTT");
    ASSERT_NE(runner, nullptr);
    QCoreApplication::processEvents();
    EXPECT_NEAR(runner->txtOutput->height(), left, 2);
}
