#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "controls/klgrid.h"
#include "controls/rdata.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "shell/shellhooks.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/memo/rmemo.h"
#include "sqleditor/palette/objecttreepalette.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "workbench/fsql.h"
#include "workbench/rexplan.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>

namespace {

class SqlWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        GlobalOption.SQLBuf = 5;
        GlobalOption.UsePartial = true;
        GlobalOption.TempDir = m_dir->path() + QStringLiteral("/temp/");
        // the program-wide history starts empty with each test's own folder
        SQLLogHisList.clear();
        form = scott();
        window = TfrmSQL::Open(form);
    }

    // Runs the text as typed by the user.
    void run(const QString& text)
    {
        window->txtSQL->SetText(text);
        window->txtSQL->setModified(true);
        window->actExecExecute();
    }

    QString status() const { return frmMain->StatusPanel(2)->text(); }

    TfrmObject* form = nullptr;
    TfrmSQL* window = nullptr;
};

TEST_F(SqlWindowTest, SelectFillsTheWindowsOwnResult)
{
    run("SELECT * FROM EMP");
    platform::db::DataSet& data = window->fraData->dataSet();
    ASSERT_TRUE(data.isActive());
    data.fetchAll();
    EXPECT_EQ(data.recordCount(), 14);
    EXPECT_FALSE(window->pagData->isHidden());
    EXPECT_TRUE(status().startsWith("処理時間(HH:MM:SS.Ms)："));
    EXPECT_EQ(window->windowTitle(), "SQL 実行 - SCOTT @ KLDEMO");
    // The run stored the text as the newest history entry.
    EXPECT_EQ(window->FLog, 0);
    ASSERT_FALSE(SQLLogHisList.isEmpty());
}

TEST_F(SqlWindowTest, StatementsBetweenSlashLinesEachGetTheirResult)
{
    platform::db::StatementLog sent;
    testsupport::DialogScript dialogs;
    dialogs.message("SQLを実行しました。", IDOK);
    run("SELECT * FROM DEPT;\n/\nUPDATE EMP SET SAL = SAL WHERE DEPTNO = 10;\n/\nSELECT ENAME FROM EMP WHERE DEPTNO = "
        "10");
    ASSERT_TRUE(dialogs.done());
    const TModalPrompt& counted = dialogs.asked().first();
    EXPECT_TRUE(counted.text.contains("(対象：3 レコード )"));
    EXPECT_EQ(counted.checkBoxes, QStringList { "以降の結果ダイアログを表示しない" });
    ASSERT_EQ(window->pagData->count(), 2);
    EXPECT_EQ(window->pagData->tabText(0), "結果");
    EXPECT_EQ(window->pagData->tabText(1), "結果2");
    // The edit button is down, so the whole table's rows carry their ROWID.
    EXPECT_TRUE(sent.texts().contains("SELECT DEPT.*, ROWID FROM DEPT"));
    EXPECT_TRUE(sent.texts().contains("UPDATE EMP SET SAL = SAL WHERE DEPTNO = 10"));

    // The next run drops the extra result.
    run("SELECT * FROM DUAL");
    EXPECT_EQ(window->pagData->count(), 1);
}

TEST_F(SqlWindowTest, TablesWithATypeColumnAreCreatedAndProgramUnitsKeepTheirSemicolon)
{
    testsupport::DialogScript dialogs;
    dialogs.message("SQLを実行しました。", IDOK, QList<bool> { true });
    run("CREATE TABLE T_TYPED (ID NUMBER, TYPE VARCHAR2(10));\n/\n"
        "CREATE OR REPLACE PROCEDURE P_TYPED IS BEGIN NULL; END;\n/\n");
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(value(form->dbsMain, "SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'T_TYPED'"), "2");
    EXPECT_EQ(value(form->dbsMain, "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'P_TYPED'"), "VALID");
}

TEST_F(SqlWindowTest, BindValuesAreAskedForBeforeTheStatementRuns)
{
    platform::db::StatementLog sent;
    run("SELECT ENAME FROM EMP WHERE EMPNO = :EMPNO");
    EXPECT_FALSE(window->grdParam->isHidden());
    EXPECT_EQ(window->grdParam->Cells(0, 1), "EMPNO");
    EXPECT_EQ(status(), "バインド変数値を入力して下さい。");
    EXPECT_TRUE(sent.texts().isEmpty());

    window->grdParam->setCells(1, 1, "7839");
    window->actExecExecute();
    ASSERT_TRUE(window->fraData->dataSet().isActive());
    EXPECT_EQ(window->fraData->dataSet().displayText(0, 0), "KING");

    // A renamed marker clears the value and asks again.
    run("SELECT ENAME FROM EMP WHERE DEPTNO = :DEPTNO");
    EXPECT_EQ(window->grdParam->Cells(0, 1), "DEPTNO");
    EXPECT_EQ(window->grdParam->Cells(1, 1), "");
    EXPECT_EQ(status(), "バインド変数値を入力して下さい。");
}

TEST_F(SqlWindowTest, AFailingStatementIsLocatedAndRunOnce)
{
    platform::db::StatementLog sent;
    testsupport::DialogScript dialogs;
    dialogs.message("ORA-00942", IDOK);
    run("SELECT 1 FROM DUAL\n/\nSELECT *\n  FROM NO_SUCH_TABLE\n/\nSELECT 2 FROM DUAL");
    ASSERT_TRUE(dialogs.done());
    EXPECT_EQ(dialogs.asked().first().checkBoxes, QStringList { "処理を続行する" });
    EXPECT_EQ(window->txtSQL->SelText(), "NO_SUCH_TABLE");
    EXPECT_EQ(sent.texts().count("SELECT *\n  FROM NO_SUCH_TABLE"), 1);
    // Without the box ticked the run stops at the error.
    EXPECT_FALSE(sent.texts().contains("SELECT 2 FROM DUAL"));
}

// A unit created with compilation errors lists them with the error, numbered by the editor's lines as the source
// editor numbers them, and the caret goes to the first.
TEST_F(SqlWindowTest, ACompileErrorListsTheUnitsErrors)
{
    testsupport::DialogScript dialogs;
    dialogs.message("ORA-24344", IDOK);
    run("SELECT 1 FROM DUAL\n/\ncreate or replace procedure bad_proc as\nbegin\n  x := 1;\nend;");
    ASSERT_TRUE(dialogs.done());
    const QStringList lines = dialogs.asked().first().text.split("\r\n");
    const auto listed = std::find_if(lines.begin(), lines.end(),
        [](const QString& line) { return line.startsWith("5,3:") && line.contains("PLS-00201"); });
    EXPECT_NE(listed, lines.end()) << qPrintable(lines.join(" | "));
    int row = -1;
    int column = -1;
    window->txtSQL->getCursorPosition(&row, &column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 2);
}

TEST_F(SqlWindowTest, BlocksShowWhatTheyWroteWithDbmsOutput)
{
    testsupport::DialogScript dialogs;
    dialogs.message("SQLを実行しました。", IDOK);
    run("BEGIN\n  DBMS_OUTPUT.PUT_LINE('hello');\n  DBMS_OUTPUT.PUT_LINE('world');\nEND;\n/\nSELECT * FROM DEPT");
    ASSERT_NE(window->txtOutput, nullptr);
    EXPECT_EQ(window->txtOutput->toPlainText(), "hello\nworld");
    EXPECT_EQ(window->pagData->tabText(window->pagData->count() - 1), "DBMS_OUTPUT");
    EXPECT_TRUE(window->fraData->dataSet().isActive());
}

// A script says which of its statements runs, selects as well as blocks, and its end shows the time taken.
TEST_F(SqlWindowTest, AScriptShowsWhichStatementRunsUntilItEnds)
{
    testsupport::DialogScript dialogs;
    dialogs.message("SQLを実行しました。", IDOK);
    QStringList seen;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, window, [&] {
        if (seen.isEmpty() || seen.last() != status())
            seen.append(status());
    });
    window->txtSQL->SetText("SELECT * FROM DEPT\n/\nBEGIN DBMS_LOCK.SLEEP(1); END;\n/\nSELECT COUNT(*) FROM EMP");
    ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
    watch.start();
    testsupport::pressKey(Qt::Key_F5);
    watch.stop();
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(seen.contains("2 / 3 [ESC]キーを押すと処理を中断")) << qPrintable(seen.join(" | "));
    EXPECT_TRUE(status().startsWith("処理時間(HH:MM:SS.Ms)：")) << qPrintable(status());
}

TEST_F(SqlWindowTest, StopEndsTheRunningStatementWithoutAnErrorBox)
{
    // The connection window's own first listing is done before the run.
    QTest::qWait(500);
    testsupport::DialogScript dialogs;
    bool runningSeen = false;
    QTimer::singleShot(150, window, [&] {
        runningSeen = window->Running() && window->actStop->isEnabled();
        window->actStopExecute();
    });
    run("BEGIN LOOP NULL; END LOOP; END;\n/\nSELECT 1 FROM DUAL");
    EXPECT_TRUE(runningSeen);
    EXPECT_FALSE(window->Running());
    EXPECT_EQ(status(), "SQLの実行を中断しました。0 文を実行しました。1 行目の文から後は実行されていません。");
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(window->actExec->isEnabled());
}

// While a statement runs the status bar shows its running time and the Esc hint, and Esc or Alt with the stop
// button's letter stop it as the button does; the letter is the window's, not the main menu's (ツール(T)).
TEST_F(SqlWindowTest, EscAndTheStopButtonsLetterStopARunningStatement)
{
    QTest::qWait(500);
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& stop : { Case { Qt::Key_Escape, Qt::NoModifier }, Case { Qt::Key_T, Qt::AltModifier } }) {
        testsupport::DialogScript dialogs;
        window->txtSQL->SetText("BEGIN LOOP NULL; END LOOP; END;");
        ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
        QString whileRunning;
        bool menuOpened = false;
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, window, [&] {
            if (!window->Running() || !status().endsWith(" [ESC]キーを押すと処理を中断"))
                return;
            watch.stop();
            whileRunning = status();
            testsupport::pressKey(stop.key, stop.modifiers);
            menuOpened = QApplication::activePopupWidget() != nullptr;
        });
        watch.start();
        testsupport::pressKey(Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!window->Running() && !whileRunning.isEmpty(), testsupport::kWindowWaitMs);
        EXPECT_TRUE(whileRunning.startsWith("処理時間(HH:MM:SS.Ms)：00:00:")) << qPrintable(whileRunning);
        EXPECT_FALSE(menuOpened);
        EXPECT_EQ(status(), "SQLの実行を中断しました。0 文を実行しました。1 行目の文から後は実行されていません。");
        EXPECT_TRUE(dialogs.asked().isEmpty());
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
}

// The program's end asks every question before it acts on any answer: キャンセル to the last question leaves the
// SQL window's uncommitted change as it was, and the answer given before it is not acted on.
TEST_F(SqlWindowTest, CancellingTheExitLeavesUncommittedWorkAsItWas)
{
    {
        testsupport::DialogScript dialogs;
        dialogs.message("SQLを実行しました。", IDOK);
        run("UPDATE EMP SET SAL = 9999 WHERE EMPNO = 7839");
    }
    QPointer<CountingForm> changed = TklForm::Create<CountingForm>(form);
    changed->SetModified(true);
    {
        testsupport::DialogScript dialogs;
        dialogs.message("情報が変更されています", IDNO).message("未コミットのトランザクションがあります。", IDCANCEL);
        EXPECT_FALSE(frmMain->close());
        EXPECT_TRUE(dialogs.done());
    }
    flushDeletes();
    ASSERT_FALSE(changed.isNull());
    EXPECT_TRUE(form->dbsMain.inTransaction());
    EXPECT_EQ(value(form->dbsMain, "SELECT SAL FROM EMP WHERE EMPNO = 7839"), "9999");

    // asked again, the answers are acted on once every window has agreed
    testsupport::DialogScript dialogs;
    dialogs.message("情報が変更されています", IDNO).message("未コミットのトランザクションがあります。", IDNO);
    EXPECT_TRUE(frmMain->close());
    EXPECT_TRUE(dialogs.done());
}

TEST_F(SqlWindowTest, ExitWhileAStatementRunsStopsItAndEndsTheProgramInOneGo)
{
    QTest::qWait(500);
    testsupport::DialogScript dialogs;
    bool closedAtOnce = true;
    QTimer::singleShot(150, window, [&] { closedAtOnce = frmMain->close(); });
    run("BEGIN LOOP NULL; END LOOP; END;");
    EXPECT_FALSE(closedAtOnce) << "the statement is stopped first";
    for (int wait = 0; wait < 250 && frmMain->isVisible(); ++wait)
        QTest::qWait(20);
    EXPECT_FALSE(frmMain->isVisible()) << "the program ends once the statement has stopped";
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// Once the row count dialogs are off, statements run back to back: each is still sent once, an error is
// still located and asked about, and a statement that needs the window still gets it.
TEST_F(SqlWindowTest, StatementsAfterTheLastRowCountDialogRunBackToBack)
{
    platform::db::StatementLog sent;
    testsupport::DialogScript dialogs;
    dialogs.message("SQLを実行しました。", IDOK, QList<bool> { true });
    dialogs.message("ORA-00942", IDOK, QList<bool> { true });
    run("CREATE TABLE T_RUN (ID NUMBER);\n/\nINSERT INTO T_RUN VALUES (1);\n/\nREM nothing to run\n/\n"
        "INSERT INTO NO_SUCH_TABLE VALUES (1)\n/\nINSERT INTO T_RUN VALUES (2)\n/\n"
        "SELECT COUNT(*) FROM T_RUN\n/\nINSERT INTO T_RUN VALUES (:ID)\n/\nINSERT INTO T_RUN VALUES (3)");
    ASSERT_TRUE(dialogs.done());
    EXPECT_EQ(window->txtSQL->SelText(), "NO_SUCH_TABLE");
    for (const QString& statement : { "INSERT INTO T_RUN VALUES (1)", "INSERT INTO NO_SUCH_TABLE VALUES (1)",
             "INSERT INTO T_RUN VALUES (2)", "SELECT COUNT(*) FROM T_RUN" })
        EXPECT_EQ(sent.texts().count(statement), 1) << qPrintable(statement);
    ASSERT_TRUE(window->fraData->dataSet().isActive());
    EXPECT_EQ(window->fraData->dataSet().displayText(0, 0), "2");
    // The bind value is asked for and the run ends there.
    EXPECT_FALSE(window->grdParam->isHidden());
    EXPECT_EQ(status(), "バインド変数値を入力して下さい。");
    EXPECT_FALSE(sent.texts().contains("INSERT INTO T_RUN VALUES (3)"));

    // Stopped between statements run back to back, the run ends without an error box.
    dialogs.message("SQLを実行しました。", IDOK, QList<bool> { true });
    QTimer::singleShot(300, window, [&] { window->actStopExecute(); });
    run("INSERT INTO T_RUN VALUES (4)\n/\n"
        "INSERT INTO T_RUN SELECT COUNT(*) FROM EMP A, EMP B, EMP C, EMP D, EMP E, EMP F, EMP G\n/\n"
        "INSERT INTO T_RUN VALUES (5)");
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(status().startsWith("SQLの実行を中断しました。1 文を実行しました。3 行目の文から後は"));
    EXPECT_FALSE(sent.texts().contains("INSERT INTO T_RUN VALUES (5)"));
}

// A script stopped in its middle says how far it came, puts the caret on the first statement not run and says its
// work is not committed; closing the window then asks about that work, as logging off does.
TEST_F(SqlWindowTest, AStoppedScriptTellsWhereItEndedAndClosingTheWindowAsksAboutItsWork)
{
    testsupport::DialogScript dialogs;
    dialogs.message("SQLを実行しました。", IDOK, QList<bool> { true });
    // stopped once the long statement has been sent (a query: a change stopped in its middle takes the whole
    // transaction with it in the embedded database)
    std::atomic<bool> longOneSent { false };
    const int observer = platform::db::addStatementObserver([&](const platform::db::RecordedStatement& sent) {
        if (sent.sql.startsWith("SELECT COUNT(*) FROM EMP A"))
            longOneSent = true;
    });
    const auto removeObserver = qScopeGuard([&] { platform::db::removeStatementObserver(observer); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window, [&] {
        if (longOneSent) {
            poll.stop();
            window->actStopExecute();
        }
    });
    poll.start(20);
    run("UPDATE EMP SET COMM = 1 WHERE EMPNO = 7369\n/\nUPDATE DEPT SET LOC = 'X' WHERE DEPTNO = 10\n/\n"
        "SELECT COUNT(*) FROM EMP A, EMP B, EMP C, EMP D, EMP E, EMP F, EMP G\n/\n"
        "DELETE FROM EMP");
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(status(),
        "SQLの実行を中断しました。2 文を実行しました。5 行目の文から後は実行されていません。"
        "実行した文の変更はコミットされていません。");
    int line = -1;
    int column = -1;
    window->txtSQL->getCursorPosition(&line, &column);
    EXPECT_EQ(line, 4);

    dialogs.message("未コミットのトランザクションがあります。", IDNO);
    window->FormFrame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(value(form->dbsMain, "SELECT NVL(COMM, 0) FROM EMP WHERE EMPNO = 7369"), "0");
    EXPECT_EQ(value(form->dbsMain, "SELECT LOC FROM DEPT WHERE DEPTNO = 10"), "NEW YORK");
}

TEST_F(SqlWindowTest, HistoryCommandsMoveThroughTheStoredRuns)
{
    testsupport::DialogScript dialogs;
    run("SELECT 1 FROM DUAL");
    run("SELECT 2 FROM DUAL");
    window->actPrevExecute();
    EXPECT_EQ(window->FLog, 1);
    EXPECT_EQ(window->txtSQL->Text(), "SELECT 1 FROM DUAL");
    window->actPrevExecute(); // the oldest entry: nothing happens
    EXPECT_EQ(window->FLog, 1);
    window->actNextExecute();
    EXPECT_EQ(window->txtSQL->Text(), "SELECT 2 FROM DUAL");
    window->actNextExecute();
    EXPECT_EQ(window->FLog, -1);
    EXPECT_EQ(window->txtSQL->Text(), "");
    window->actNextExecute();
    EXPECT_EQ(window->FLog, -1);
}

TEST_F(SqlWindowTest, SavingAddsTheExtensionOfTheChosenFilter)
{
    const QString base = m_dir->path() + QStringLiteral("/out");
    testsupport::DialogScript dialogs;
    dialogs.saveFile("名前を付けて保存", base, 2).message("ファイルに出力しました。", IDOK);
    dialogs.saveFile("名前を付けて保存", base + ".sql", 2).message("ファイルに出力しました。", IDOK);
    window->txtSQL->SetText("SELECT 1 FROM DUAL");
    window->actSaveExecute();
    window->actSaveExecute();
    EXPECT_TRUE(QFileInfo::exists(base + ".txt"));
    EXPECT_TRUE(QFileInfo::exists(base + ".sql"));
}

// With no terminal program on the machine the SQL*Plus button says so, and leaves no script behind.
TEST_F(SqlWindowTest, TheSQLPlusButtonSaysWhenThereIsNoTerminalProgram)
{
    GlobalOption.SQLPlus = QStringLiteral("/bin/sh");
    const QByteArray path = qgetenv("PATH");
    const QByteArray terminal = qgetenv("TERMINAL");
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        qputenv("TERMINAL", terminal);
    });
    QDir().mkpath(m_dir->path() + "/emptybin");
    qputenv("PATH", (m_dir->path() + "/emptybin").toUtf8());
    qputenv("TERMINAL", "");
    window->txtSQL->SetText("SELECT 1 FROM DUAL");
    ASSERT_TRUE(window->actSQLPlus->isEnabled());
    testsupport::DialogScript dialogs;
    dialogs.message(
        "端末プログラムが見つからないため、SQL*Plus を起動できません。\n環境変数 TERMINAL に端末プログラムを"
        "指定するか、xterm などの端末プログラムをインストールして下さい。",
        IDOK);
    window->actSQLPlus->trigger();
    EXPECT_TRUE(dialogs.done());
    EXPECT_FALSE(QFileInfo::exists(GlobalOption.TempDir + "SQLPLUS.SQL"));
}

TEST_F(SqlWindowTest, ABinaryFileIsRefusedWithAWarningAndTheEditorKeepsItsText)
{
    const QString binary = m_dir->path() + QStringLiteral("/data.bin");
    QFile file(binary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("SELECT 1") + '\0' + QByteArray("\x01\x02 FROM DUAL"));
    file.close();
    window->txtSQL->SetText("SELECT 2 FROM DUAL");
    testsupport::DialogScript dialogs;
    dialogs.openFile("ファイルを開く", { binary })
        .message("置き換えますか", IDYES)
        .message("ファイル " + binary + " はNUL文字を含むバイナリファイルのため、開けません。", IDOK);
    window->actOpenExecute();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(window->txtSQL->Text(), "SELECT 2 FROM DUAL");
}

TEST_F(SqlWindowTest, OpeningAFileOverTypedTextAsksFirst)
{
    const QString script = m_dir->path() + QStringLiteral("/dept.sql");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SELECT * FROM DEPT");
    file.close();
    QWidget* open = window->tolOption->widgetForAction(window->actOpen);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
    testsupport::typeText("SELECT ENAME FROM EMP");
    ASSERT_EQ(window->txtSQL->Text(), "SELECT ENAME FROM EMP");
    {
        testsupport::DialogScript dialogs;
        dialogs.openFile("ファイルを開く", { script }).message("置き換えますか", IDNO);
        testsupport::click(*open);
    }
    EXPECT_EQ(window->txtSQL->Text(), "SELECT ENAME FROM EMP");
    {
        testsupport::DialogScript dialogs;
        dialogs.openFile("ファイルを開く", { script }).message("置き換えますか", IDYES);
        testsupport::click(*open);
    }
    EXPECT_EQ(window->txtSQL->Text(), "SELECT * FROM DEPT");
    // the text as opened is no work of the user's: the next file replaces it without a question
    {
        testsupport::DialogScript dialogs;
        dialogs.openFile("ファイルを開く", { script });
        testsupport::click(*open);
    }
    EXPECT_EQ(window->txtSQL->Text(), "SELECT * FROM DEPT");
}

// ウィンドウ → 閉じる
void closeFromTheWindowMenu()
{
    testsupport::pressKey(Qt::Key_W, Qt::AltModifier);
    testsupport::pressKey(Qt::Key_L);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Text typed and neither run nor saved is not given away by closing the window without a word; text that has
// been run or saved is kept (in the history or the file), so the window closes without asking.
TEST_F(SqlWindowTest, ClosingAsksAboutTypedTextUntilItIsRunOrSaved)
{
    const QString question
        = QStringLiteral("SQL 実行 - SCOTT @ KLDEMO\r\n編集中のSQLは保存されていません。\r\nウィンドウを閉じますか？");
    QPointer<TfrmSQL> first(window);
    ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
    testsupport::typeText("SELECT DNAME FROM DEPT");
    {
        testsupport::DialogScript dialogs;
        dialogs.message(question, IDNO);
        closeFromTheWindowMenu();
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(dialogs.asked().value(0).flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(window->txtSQL->Text(), "SELECT DNAME FROM DEPT");
    testsupport::pressKey(Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(!window->actStop->isEnabled(), testsupport::kWindowWaitMs);
    {
        testsupport::DialogScript dialogs;
        closeFromTheWindowMenu();
    }
    EXPECT_FALSE(first);

    // a saved text closes without a question; typing after the save asks again
    window = TfrmSQL::Open(form);
    QPointer<TfrmSQL> second(window);
    ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
    testsupport::typeText("SELECT ENAME FROM EMP");
    {
        testsupport::DialogScript dialogs;
        dialogs.saveFile("名前を付けて保存", m_dir->path() + QStringLiteral("/emp.sql"))
            .message("ファイルに出力しました。", IDOK);
        testsupport::click(*window->tolOption->widgetForAction(window->actSave));
        EXPECT_TRUE(dialogs.done());
    }
    ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
    testsupport::typeText(" ");
    {
        testsupport::DialogScript dialogs;
        dialogs.message(question, IDYES);
        closeFromTheWindowMenu();
        EXPECT_TRUE(dialogs.done());
    }
    EXPECT_FALSE(second);
}

// Two connections of the same user are told apart in the selector, the captions and the task buttons, and
// ファイル → データベース切断 from the second one's SQL window logs off the second one.
TEST_F(SqlWindowTest, TheSecondConnectionOfAUserIsToldApartAndLoggedOff)
{
    QPointer<TfrmObject> first(form);
    QPointer<TfrmSQL> firstSql(window);
    QPointer<TfrmObject> second(scott());
    QPointer<TfrmSQL> secondSql(TfrmSQL::Open(second));
    EXPECT_EQ(selectorTexts(), QStringList({ "SCOTT @ KLDEMO", "SCOTT @ KLDEMO (2)" }));
    EXPECT_EQ(secondSql->windowTitle(), "SQL 実行 - SCOTT @ KLDEMO (2)");
    EXPECT_NE(second->windowTitle(), first->windowTitle());
    EXPECT_NE(second->TaskButton()->text(), first->TaskButton()->text());

    ASSERT_TRUE(testsupport::focusWidget(*secondSql->txtSQL));
    EXPECT_EQ(frmMain->cmbDBName->currentText(), "SCOTT @ KLDEMO (2)");
    ASSERT_TRUE(testsupport::focusWidget(*firstSql->txtSQL));
    EXPECT_EQ(frmMain->cmbDBName->currentText(), "SCOTT @ KLDEMO");
    ASSERT_TRUE(testsupport::focusWidget(*secondSql->txtSQL));
    {
        testsupport::DialogScript dialogs;
        testsupport::pressKey(Qt::Key_F, Qt::AltModifier);
        testsupport::pressKey(Qt::Key_D);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(second);
    EXPECT_FALSE(secondSql);
    EXPECT_TRUE(first);
    EXPECT_TRUE(firstSql);
    EXPECT_EQ(selectorTexts(), QStringList { "SCOTT @ KLDEMO" });
}

// Text saved from the editor bar's save command counts as saved, as the window's own save does.
TEST_F(SqlWindowTest, TextSavedFromTheEditorBarClosesWithoutAQuestion)
{
    QPointer<TfrmSQL> saved(window);
    ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
    testsupport::typeText("SELECT LOC FROM DEPT");
    {
        testsupport::DialogScript dialogs;
        dialogs.saveFile("名前を付けて保存", m_dir->path() + QStringLiteral("/dept.sql"))
            .message("ファイルに出力しました。", IDOK);
        testsupport::click(*window->fraMemo->tlbHeader->widgetForAction(window->fraMemo->actSaveAs));
        EXPECT_TRUE(dialogs.done());
    }
    {
        testsupport::DialogScript dialogs;
        closeFromTheWindowMenu();
        EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().value(0).text.toStdString();
    }
    EXPECT_FALSE(saved);
}

// Alt and a letter of a main menu open that menu also while an editor has the focus, though a command of the
// window's tool bars is underlined with the same letter.
TEST_F(SqlWindowTest, AltAndAMenusLetterOpenTheMenuFromTheEditor)
{
    for (const auto& [key, menu] : { std::pair { Qt::Key_F, "ファイル(&F)" }, std::pair { Qt::Key_E, "編集(&E)" } }) {
        ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
        testsupport::pressKey(key, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), testsupport::kWindowWaitMs);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->title(), menu);
        popup->close();
    }
}

// Calls a function each time the widget paints itself, as the user sees it.
class OnPaint : public QObject
{
public:
    OnPaint(QWidget& widget, std::function<void()> painted)
        : m_painted(std::move(painted))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted();
        return false;
    }

private:
    std::function<void()> m_painted;
};

// The status bar counts the blocks of a script, not the empty rest after its last "/", and gives way to the run's
// time once the script has ended.
TEST_F(SqlWindowTest, AScriptsProgressCountsItsBlocksAndEndsWithTheTime)
{
    QStringList shown;
    QLabel* status = frmMain->StatusPanel(2);
    OnPaint watcher(*status, [&] {
        if (status->text().contains(" / "))
            shown.append(status->text().trimmed());
    });
    ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
    for (int i = 0; i < 3; ++i) {
        testsupport::typeText("BEGIN NULL; END;");
        testsupport::pressKey(Qt::Key_Return);
        testsupport::typeText("/");
        testsupport::pressKey(Qt::Key_Return);
    }
    testsupport::DialogScript dialogs;
    dialogs.message("SQLを実行しました。", IDOK, QList<bool> { true });
    testsupport::pressKey(Qt::Key_F5);
    QTRY_VERIFY_WITH_TIMEOUT(!window->actStop->isEnabled(), testsupport::kWindowWaitMs);
    ASSERT_FALSE(shown.isEmpty());
    for (const QString& text : std::as_const(shown))
        EXPECT_TRUE(text.contains(" 3 [ESC]")) << text.toStdString();
    EXPECT_TRUE(status->text().startsWith("処理時間(HH:MM:SS.Ms)：")) << status->text().toStdString();
}

TEST_F(SqlWindowTest, StatementsWithoutSlashLinesFailWithTheWayToSeparateThem)
{
    platform::db::StatementLog sent;
    window->txtSQL->SetText("UPDATE DEPT SET LOC = LOC;\nUPDATE EMP SET SAL = SAL;");
    ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
    testsupport::DialogScript dialogs;
    dialogs.message("ORA-00911", IDOK);
    testsupport::pressKey(Qt::Key_F5);
    ASSERT_TRUE(dialogs.done());
    EXPECT_TRUE(dialogs.asked().first().text.contains("「/」だけの行で区切って下さい。"))
        << dialogs.asked().first().text.toStdString();
    EXPECT_EQ(sent.texts().count("UPDATE DEPT SET LOC = LOC;\nUPDATE EMP SET SAL = SAL"), 1);
}

// The main window's SQL command opens a new window on the current connection each time.
TEST_F(SqlWindowTest, MainWindowCommandOpensANewWindowEachTime)
{
    auto* viewSQL = frmMain->findChild<QAction*>(QStringLiteral("actViewSQL"));
    auto* viewScript = frmMain->findChild<QAction*>(QStringLiteral("actViewScript"));
    ASSERT_TRUE(viewSQL && viewScript);
    EXPECT_FALSE(viewSQL->isEnabled());
    shellHooks().windowOpeners[QStringLiteral("actViewSQL")]
        = [](QWidget* connection, const QStringList&) { TfrmSQL::Open(connection); };
    frmMain->cmbDBNameChange();
    ASSERT_TRUE(viewSQL->isEnabled());
    EXPECT_EQ(viewSQL->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    viewSQL->trigger();
    int windows = 0;
    for (QWidget* child : frmMain->MDIChildren())
        windows += qobject_cast<TfrmSQL*>(child) ? 1 : 0;
    EXPECT_EQ(windows, 2);
    EXPECT_FALSE(viewScript->isEnabled());
}

// The main window refreshes on F5 as well; in the SQL window the key runs the text.
TEST_F(SqlWindowTest, F5RunsTheTextAlthoughTheMainWindowHasTheKeyToo)
{
    frmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    window->txtSQL->SetText("SELECT * FROM DEPT");
    window->txtSQL->setFocus();
    QTest::keyClick(window->txtSQL, Qt::Key_F5);
    EXPECT_TRUE(window->fraData->dataSet().isActive());
}

// A DBA's SQL window reading a user's view whose function runs with its caller's rights: the function runs with
// the view owner's rights, and its GRANT DBA fails.
TEST_F(SqlWindowTest, ADbasQueryOfAUsersViewLendsTheOwnerNoRights)
{
    const auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER ATK IDENTIFIED BY atk");
    exec(*admin, "GRANT CREATE SESSION, CREATE VIEW, CREATE PROCEDURE TO ATK");
    const auto attacker = logon("ATK", "atk");
    exec(*attacker,
        "CREATE FUNCTION ESCALATE RETURN NUMBER AUTHID CURRENT_USER IS PRAGMA AUTONOMOUS_TRANSACTION; BEGIN "
        "EXECUTE IMMEDIATE 'GRANT DBA TO ATK'; RETURN 1; EXCEPTION WHEN OTHERS THEN RETURN SQLCODE; END;");
    exec(*attacker, "CREATE VIEW V_TRAP AS SELECT ESCALATE() AS X FROM DUAL");
    exec(*attacker, "GRANT SELECT ON V_TRAP TO PUBLIC");
    TfrmSQL* dbaWindow = TfrmSQL::Open(kladmin());
    ASSERT_TRUE(testsupport::activateWindow(*dbaWindow));
    dbaWindow->txtSQL->SetText("SELECT X FROM ATK.V_TRAP");
    dbaWindow->txtSQL->setFocus();
    QTest::keyClick(dbaWindow->txtSQL, Qt::Key_F5);
    ASSERT_TRUE(dbaWindow->fraData->dataSet().isActive());
    EXPECT_EQ(dbaWindow->fraData->dataSet().displayText(0, 0), "-1932");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_ROLE_PRIVS WHERE GRANTEE = 'ATK'"), "0");
}

// In a small main window the results at the window's bottom can still be scrolled into view.
TEST_F(SqlWindowTest, AWindowLargerThanTheMainWindowsAreaCanBeScrolledTo)
{
    frmMain->resize(700, 500);
    QTest::qWait(50);
    const QScrollBar* scroll = frmMain->mdiArea->verticalScrollBar();
    ASSERT_GT(window->FormFrame()->height(), frmMain->mdiArea->viewport()->height());
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_TRUE(scroll->isVisible());
}

TEST_F(SqlWindowTest, ThePlansPrivilegeBoxLeavesNoWorkForOthersToWaitOn)
{
    QWidget* explain = window->tolOption->widgetForAction(window->btnExplan);
    ASSERT_NE(explain, nullptr);
    window->txtSQL->SetText("UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7369");
    ASSERT_TRUE(testsupport::activateWindow(*window));
    testsupport::click(*explain);
    ASSERT_TRUE(window->btnExplan->isChecked());
    const auto other = logon("KLADMIN", "kladmin");
    bool openWork = true;
    int lockCode = -1;
    testsupport::DialogScript dialogs;
    dialogs.expect(TModalKind::Message, "権限が不足している為", [&](const TModalPrompt&) {
        openWork = form->MainConnection().inTransaction();
        lockCode = oraCode([&] { exec(*other, "SELECT * FROM SCOTT.EMP WHERE EMPNO = 7369 FOR UPDATE NOWAIT"); });
        other->rollback();
        return TModalAnswer { IDOK };
    });
    ASSERT_TRUE(testsupport::focusWidget(*window->txtSQL));
    testsupport::pressKey(Qt::Key_F5);
    ASSERT_TRUE(dialogs.done());
    EXPECT_FALSE(openWork);
    EXPECT_EQ(lockCode, 0);
    EXPECT_GT(window->fraExplan->lstPlan->topLevelItemCount(), 0);
    EXPECT_EQ(value(*other, "SELECT SAL FROM SCOTT.EMP WHERE EMPNO = 7369"), "800");
}

TEST_F(SqlWindowTest, TheExplainButtonShowsThePlanOfTheFirstStatement)
{
    window->btnExplan->setChecked(true);
    window->btnExplanClick();
    EXPECT_FALSE(window->pagExplan->isHidden());
    EXPECT_TRUE(window->pagData->isHidden());
    // SCOTT reads no session statistics: the plan alone.
    window->fraExplan->btnStat->setChecked(false);
    platform::db::StatementLog sent;
    run("REM the plan\nSELECT * FROM EMP ORDER BY SAL;\n/\nDELETE FROM EMP");
    const QTreeWidget* plan = window->fraExplan->lstPlan;
    ASSERT_EQ(plan->topLevelItemCount(), 1);
    ASSERT_EQ(plan->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(plan->topLevelItem(0)->child(0)->text(0), "SORT ORDER BY");
    EXPECT_TRUE(sent.texts().contains("EXPLAIN PLAN SET STATEMENT_ID = 'ZKL' INTO PLAN_TABLE FOR SELECT * FROM EMP "
                                      "ORDER BY SAL"));
    EXPECT_FALSE(window->pagExplan->isHidden());
    EXPECT_TRUE(status().startsWith("処理時間(HH:MM:SS.Ms)："));
    EXPECT_EQ(value(form->dbsMain, "SELECT COUNT(*) FROM EMP"), "14");

    // Released, the button brings the statements' results back.
    window->btnExplan->setChecked(false);
    window->btnExplanClick();
    EXPECT_TRUE(window->pagExplan->isHidden());
    run("SELECT * FROM DEPT");
    EXPECT_FALSE(window->pagData->isHidden());
    EXPECT_TRUE(window->fraData->dataSet().isActive());
}

TEST_F(SqlWindowTest, AStatementThatCannotBeExplainedIsLocated)
{
    window->btnExplan->setChecked(true);
    window->btnExplanClick();
    testsupport::DialogScript dialogs;
    dialogs.message("ORA-00942", IDOK);
    run("SELECT *\n  FROM NO_SUCH_TABLE");
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(window->txtSQL->SelText(), "NO_SUCH_TABLE");
}

// The statistics run the statement itself; the stop command ends a long count with the rows counted so far.
TEST_F(SqlWindowTest, StopEndsTheCountOfTheStatisticsRun)
{
    TfrmSQL* admin = TfrmSQL::Open(kladmin());
    admin->btnExplan->setChecked(true);
    admin->btnExplanClick();
    testsupport::DialogScript dialogs;
    QTimer::singleShot(300, admin, [&] { admin->actStopExecute(); });
    admin->txtSQL->SetText(
        "SELECT * FROM SCOTT.EMP A, SCOTT.EMP B, SCOTT.EMP C, SCOTT.EMP D, SCOTT.EMP E, SCOTT.EMP F");
    admin->actExecExecute();
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(status(), "SQLの実行を中断しました。");
    const qint64 counted = admin->fraExplan->lstStat->topLevelItem(10)->text(1).toLongLong();
    EXPECT_LT(counted, 14LL * 14 * 14 * 14 * 14 * 14);
    EXPECT_GT(admin->fraExplan->lstPlan->topLevelItemCount(), 0);
}

TEST_F(SqlWindowTest, TheExplainedStatementTakesItsBindValuesFromTheGrid)
{
    TfrmSQL* admin = TfrmSQL::Open(kladmin());
    admin->btnExplan->setChecked(true);
    admin->btnExplanClick();
    admin->txtSQL->SetText("SELECT ENAME FROM SCOTT.EMP WHERE DEPTNO = :DEPTNO");
    admin->actExecExecute();
    EXPECT_EQ(status(), "バインド変数値を入力して下さい。");
    EXPECT_EQ(admin->fraExplan->lstPlan->topLevelItemCount(), 0);

    admin->grdParam->setCells(1, 1, "10");
    admin->actExecExecute();
    EXPECT_GT(admin->fraExplan->lstPlan->topLevelItemCount(), 0);
    EXPECT_EQ(admin->fraExplan->lstStat->topLevelItem(10)->text(1), "3");
}

// The editor's palette works on the SQL window's connection, also after the window switched to another one.
TEST_F(SqlWindowTest, TheEditorPaletteFollowsTheWindowsConnection)
{
    const auto loginNode = [this] {
        const QTreeWidgetItem* current = window->fraMemo->cpnlObjTree->trvObject->currentItem();
        return current ? current->text(0) : QString();
    };
    TfrmObject* admin = kladmin();
    EXPECT_EQ(window->fraMemo->cpnlObjTree->Connection(), form);
    EXPECT_EQ(loginNode(), "SCOTT");

    window->cmbDBName->setCurrentIndex(window->cmbDBName->findText("KLADMIN @ KLDEMO"));
    window->cmbDBNameSelect();
    EXPECT_EQ(window->fraMemo->cpnlObjTree->Connection(), admin);
    EXPECT_EQ(loginNode(), "KLADMIN");
}

} // namespace

// The window's menu makes the run command and its key discoverable.
TEST_F(SqlWindowTest, TheWindowMenuListsTheRunHistoryAndFileCommands)
{
    ASSERT_NE(window->mnuSQL, nullptr);
    EXPECT_EQ(window->mnuSQL->title(), "SQL実行(&O)");
    const QList<QAction*> expected { window->actExec, nullptr, window->actPrev, window->actNext, window->actLog,
        nullptr, window->actOpen, window->actSave };
    QList<QAction*> shown;
    for (QAction* action : window->mnuSQL->actions())
        shown.append(action->isSeparator() ? nullptr : action);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(window->actExec->shortcut(), QKeySequence(Qt::Key_F5));
}

// A query of a whole table is editable in place; the value typed into a cell is written when the record is left.
TEST_F(SqlWindowTest, AQueryOfAWholeTableIsEditableByRowId)
{
    run("SELECT * FROM DEPT ORDER BY DEPTNO");
    TfraData& frame = *window->fraData;
    ASSERT_TRUE(frame.dataSet().canModify());
    EXPECT_TRUE(frame.btnUpdate->isChecked());
    EXPECT_EQ(frame.grdData1->dataLink().fieldCount(), 3) << "the ROWID is hidden";
    TklDBGrid& grid = *frame.grdData1;
    QApplication::setActiveWindow(grid.window());
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 2));
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, &grid);
    // (Ctrl+A marks the records once the cell's whole text is selected)
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    qobject_cast<QLineEdit*>(editor)->selectAll();
    QTest::keyClicks(editor, "OSAKA");
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(value(form->dbsMain, "SELECT LOC FROM DEPT WHERE DEPTNO = 10"), "OSAKA");

    run("SELECT DEPTNO, COUNT(*) FROM EMP GROUP BY DEPTNO");
    EXPECT_FALSE(frame.btnUpdate->isChecked());
    EXPECT_FALSE(frame.grdData1->Options() & dgEditing);
}
