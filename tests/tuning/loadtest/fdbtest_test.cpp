/*
 * Puts the load test window through real runs with several sessions on the demo database and
 * checks the log, the chart, the statistics and the saved options. Starting a run returns at once;
 * timers and workers carry it on while runToEnd handles events, so results are looked at after
 * that. The other tests cover a failing command and a refused start.
 */
#include "connections/fobjectfixture.h"

#include "controls/klstdctl.h"
#include "platform/charts/linechart.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "support/dialogscript.h"
#include "tuning/loadtest/fdbtest.h"
#include "tuning/loadtest/loadworker.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>

class DBTestWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        // The options are global and a run writes to them, so each test begins with four sessions
        // again.
        GlobalDBTestOption = { 4, 0, {}, {}, false };
    }
    // Lets the run's timers and workers go on until it ends.
    static void runToEnd(TfrmDBTest& window)
    {
        QElapsedTimer clock;
        clock.start();
        // The loop gives up after 60 seconds so that a run that hangs cannot block the tests.
        // Returning is therefore no proof of an end; a caller has to check Ended(). The 50 ms
        // limit makes sure both conditions are looked at regularly.
        while (!window.Ended() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

TEST_F(DBTestWindowTest, FourSessionsRunEveryCommandAndTheRunEndsWhenAllHaveEnded)
{
    TfrmObject* admin = kladmin();
    TfrmDBTest* window = TfrmToolWindow::Open<TfrmDBTest>(*admin);
    EXPECT_EQ(window->windowTitle(), "DB負荷テスト - KLADMIN @ KLDEMO");
    EXPECT_EQ(window->txtSesCount->ValueInt(), 4);
    // Three ways to end a command: a semicolon, a slash on its own line, and a PL/SQL block whose
    // semicolons belong to it.
    window->SetCommands({ "SELECT COUNT(*) FROM SCOTT.EMP;", "SELECT * FROM SCOTT.DEPT\r\n/\r\n",
        "BEGIN DBMS_OUTPUT.PUT_LINE('x'); END;" });
    // Has to hold before the cells are read, since item() gives null for a row that is not there.
    ASSERT_EQ(window->grdCommand->rowCount(), 4) << "three commands and the empty row";
    EXPECT_EQ(window->grdCommand->item(2, 0)->text(), "3");
    EXPECT_TRUE(window->grdCommand->item(3, 0)->text().isEmpty());

    window->actExecExecute();
    EXPECT_FALSE(window->grdCommand->isEnabled()) << "the commands stay as they are during the run";
    EXPECT_TRUE(window->btnCancel->isEnabled());
    runToEnd(*window);
    ASSERT_TRUE(window->Ended());
    EXPECT_FALSE(window->Cancelled());
    EXPECT_EQ(window->Run()->FinishedCount(), 4);
    EXPECT_TRUE(window->Run()->FirstError().isEmpty()) << window->Run()->FirstError().toStdString();
    EXPECT_TRUE(window->txtLog->toPlainText().startsWith("負荷テストが完了しました。"));
    EXPECT_TRUE(window->txtLog->toPlainText().contains("うち処理完了数 : 4"));
    EXPECT_TRUE(window->chtPerform->isDrawn());
    // The line's last point must reach 4, one for each session, or the chart would have stopped
    // before the final count was drawn.
    EXPECT_EQ(window->chtPerform->points(TfrmDBTest::kFinishedLine).last().y(), 4);
    for (const Qt::Orientation orientation : { Qt::Horizontal, Qt::Vertical }) {
        // Whole-number ticks from 0: a short run's labels never read "0 0 0 0 1".
        const platform::charts::CountAxis counts = window->chtPerform->axis(orientation);
        EXPECT_GE(counts.interval, 1);
        EXPECT_EQ(std::fmod(counts.interval, 1.0), 0);
        // The top lies on a tick: an interval of 2 with a top of 8 gives four steps, within the
        // limit of eight.
        EXPECT_EQ(std::fmod(counts.top, counts.interval), 0);
        EXPECT_LE(counts.top / counts.interval, 8);
    }
    EXPECT_TRUE(window->grdCommand->isEnabled());
    EXPECT_GT(window->lstStat->topLevelItemCount(), 0) << "the system statistics of the run";
    EXPECT_EQ(GlobalDBTestOption.Session, 4);
}

TEST_F(DBTestWindowTest, TheFirstFailingCommandIsReportedOnceAndCancelsTheRun)
{
    TfrmObject* admin = kladmin();
    TfrmDBTest* window = TfrmToolWindow::Open<TfrmDBTest>(*admin);
    window->SetCommands({ "SELECT * FROM NO_SUCH_TABLE", "SELECT 1 FROM DUAL" });
    testsupport::DialogScript script;
    // One message is expected although four sessions run the same failing command. The number
    // counts from 1, as in the grid.
    script.message("コマンドNO:1", IDOK);
    window->actExecExecute();
    runToEnd(*window);
    EXPECT_TRUE(window->Cancelled());
    EXPECT_TRUE(window->txtLog->toPlainText().startsWith("負荷テストを中断しました。"));
    // Cancelling does not mean that the workers have stopped, so they are waited for before their
    // error is read.
    window->Run()->Wait();
    EXPECT_TRUE(window->Run()->FirstError().contains("ORA-00942"));
}

TEST_F(DBTestWindowTest, AtLeastOneSessionIsNeeded)
{
    TfrmObject* admin = kladmin();
    TfrmDBTest* window = TfrmToolWindow::Open<TfrmDBTest>(*admin);
    window->SetCommands({ "SELECT 1 FROM DUAL" });
    window->txtSesCount->SetValueInt(0);
    testsupport::DialogScript script;
    script.message("接続数は1以上の整数で入力してください。", IDOK);
    window->actExecExecute();
    // The count is checked before a run is created, so there is still none.
    EXPECT_EQ(window->Run(), nullptr);
}
