#include "ddlfixture.h"

#include "shell/ddl/ddlapply.h"
#include "shell/ddl/fddlexec.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"
#include "support/scopedoverride.h"
#include "support/standinmainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

TfrmDDLExec* openWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TfrmDDLExec*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Three statements; the second one fails (EMP exists).
const QStringList threeStatements { "CREATE TABLE T1 (ID NUMBER)", "/", "CREATE TABLE EMP (X NUMBER)", "/",
    "CREATE TABLE T3 (ID NUMBER)", "/" };

} // namespace

TEST(DDLScript, StatementsEndAtLinesThatAreExactlyASlash)
{
    struct Case
    {
        QStringList script;
        QList<QStringList> statements;
    };
    const Case cases[] = {
        { { "SELECT 1", "FROM DUAL" }, { { "SELECT 1", "FROM DUAL" } } },
        { { "A", "/" }, { { "A" } } },
        { { "/", "A", "/", "/", "B" }, { { "A" }, { "B" } } },
        { { "BEGIN", " /", "END;", "/" }, { { "BEGIN", " /", "END;" } } },
        { { "/", "/" }, {} },
    };
    for (const Case& c : cases) {
        QStringList script = c.script;
        QList<QStringList> taken;
        for (QStringList s = TfrmDDLExec::TakeStatement(script); !s.isEmpty(); s = TfrmDDLExec::TakeStatement(script))
            taken.append(s);
        EXPECT_EQ(taken, c.statements) << c.script.join("|").toStdString();
        EXPECT_TRUE(script.isEmpty());
    }
}

TEST_F(DDLTest, AStopAtAnErrorPausesTheRunUntilContinued)
{
    EXPECT_THROW(TfrmDDLExec::ShowWindow(*owner, threeStatements), EAbort);
    TfrmDDLExec* window = openWindow();
    ASSERT_NE(window, nullptr);
    const QString log = window->txtLog->toPlainText();
    EXPECT_TRUE(log.startsWith(
        "CREATE TABLE T1 (ID NUMBER)\n《正常終了》\n\nCREATE TABLE EMP (X NUMBER)\n《エラー》\nORA-00955"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("T3"));
    EXPECT_TRUE(window->btnOK->isEnabled());
    EXPECT_TRUE(tableExists("T1"));
    EXPECT_FALSE(tableExists("T3"));

    window->btnOK->click();
    EXPECT_TRUE(tableExists("T3"));
    EXPECT_TRUE(window->txtLog->toPlainText().endsWith("スクリプト実行が完了しました。\nエラー: 1 件"));
    EXPECT_EQ(window->btnCancel->text(), "終了(&X)");
    EXPECT_EQ(TfrmDDLExec::ExecErrorCount, 1);
    EXPECT_TRUE(TfrmDDLExec::WindowOpen());
    window->btnCancel->click(); // ended: no question
    EXPECT_FALSE(TfrmDDLExec::WindowOpen());
}

TEST_F(DDLTest, ClosingBeforeTheEndAsksFirst)
{
    EXPECT_THROW(TfrmDDLExec::ShowWindow(*owner, threeStatements), EAbort);
    TfrmDDLExec* window = openWindow();
    ASSERT_NE(window, nullptr);
    {
        testsupport::DialogScript script;
        script.message("処理を中断しますか？", IDNO).message("処理を中断しますか？", IDYES);
        window->btnCancel->click();
        EXPECT_TRUE(TfrmDDLExec::WindowOpen());
        window->btnCancel->click();
    }
    EXPECT_FALSE(TfrmDDLExec::WindowOpen());
    EXPECT_FALSE(tableExists("T3"));
}

TEST_F(DDLTest, WithoutStopOnErrorEveryStatementRunsAndTheApplyingWindowIsToldOfTheErrors)
{
    GlobalOption.ShowDDL = false;
    GlobalOption.CloseDDL = true;
    // The user unchecks the box while the first statement is logged, and closes the window after the run.
    QTimer::singleShot(0, [] { openWindow()->chkErrorStop->setChecked(false); });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        TfrmDDLExec* window = openWindow();
        if (!window || !window->Ended())
            return;
        EXPECT_TRUE(window->txtLog->toPlainText().endsWith("スクリプト実行が完了しました。\nエラー: 1 件"));
        window->close();
    });
    closer.start(10);
    testsupport::DialogScript script;
    script.message("エラー: 1 件", IDOK);
    bool savedBefore = false;
    EXPECT_EQ(
        ApplyDDLScript(*owner, threeStatements, "SCOTT", "T1", [&] { savedBefore = true; }), TDDLApplyResult::Failed);
    EXPECT_TRUE(savedBefore);
    EXPECT_TRUE(tableExists("T3"));
    EXPECT_FALSE(TfrmDDLExec::WindowOpen());
}

TEST_F(DDLTest, AnErrorFreeRunCountsZeroAndClosesItselfWhenTheOptionSaysSo)
{
    const QStringList good { "CREATE TABLE T1 (ID NUMBER)", "/", "DROP TABLE T1" };
    GlobalOption.CloseDDL = false;
    TfrmDDLExec::ShowWindow(*owner, good);
    TfrmDDLExec* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->txtLog->toPlainText().endsWith("エラー: 0 件"));
    window->close();
    EXPECT_FALSE(TfrmDDLExec::WindowOpen());

    GlobalOption.CloseDDL = true;
    EXPECT_EQ(ApplyDDLScript(*owner, good, "SCOTT", "T1", {}), TDDLApplyResult::Applied);
    EXPECT_FALSE(TfrmDDLExec::WindowOpen());
}

TEST_F(DDLTest, AnEmptyScriptIsReportedAndNothingRuns)
{
    testsupport::DialogScript script;
    script.message("変更箇所が見つかりませんでした。", IDOK);
    bool savedBefore = false;
    EXPECT_EQ(
        ApplyDDLScript(*owner, { "", "  " }, "SCOTT", "T1", [&] { savedBefore = true; }), TDDLApplyResult::Cancelled);
    EXPECT_FALSE(savedBefore);
}

TEST_F(DDLTest, TheWindowOpensInTheMiddleOfTheMainWindowAndARestoredPlaceStaysOnTheScreen)
{
    testsupport::StandInMainWindow main;
    testsupport::ScopedMainWindow scoped(&main);
    main.area.setGeometry(420, 260, 900, 560);
    main.area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main.area));
    GlobalOption.CloseDDL = false;
    const QStringList good { "CREATE TABLE T1 (ID NUMBER)", "/", "DROP TABLE T1" };
    const auto openAndClose = [&](const std::function<void(TfrmDDLExec&)>& look) {
        TfrmDDLExec::ShowWindow(*owner, good);
        TfrmDDLExec* window = openWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        look(*window);
        window->close();
    };
    openAndClose([&](TfrmDDLExec& window) {
        const QPoint offset = window.frameGeometry().center() - main.area.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 8) << offset.x() << "," << offset.y();
    });
    // a place saved where the screen has since ended
    TklRegistry registry;
    ASSERT_TRUE(registry.openKey("\\Software\\Zentravik\\KL13\\GUI\\LOG", true));
    registry.writeInteger("Left", -2000);
    registry.writeInteger("Top", 5000);
    registry.closeKey();
    openAndClose([](TfrmDDLExec& window) {
        const QRect screen = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                            << frame.height() << " in " << screen.width() << "x" << screen.height();
    });
}
