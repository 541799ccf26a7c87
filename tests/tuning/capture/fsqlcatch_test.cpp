#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/embedded/session/sessiondirectory.h"
#include "platform/db/traceflush.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "tuning/capture/fsqlcatch.h"
#include "tuning/capture/fsqlcrud.h"
#include "workbench/fsql.h"
#include "workbench/rexplan.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

class SQLCatchWindowTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        GlobalTrcOption = {};
    }
    // The trace folder of the database, stored as the folder command stores it.
    static void storeTraceFolder(TfrmObject& connection)
    {
        platform::db::Query& query = connection.OpenSQL("SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'");
        const QString folder = query.field(0).asString();
        query.close();
        GlobalTrcOption.Path = { "KLDEMO=" + folder + "/" };
    }
    static QTreeWidgetItem* statementRow(TfrmSQLCatch& window, const QString& sql)
    {
        for (int i = 0; i < window.lstTrace->topLevelItemCount(); ++i) {
            if (window.lstTrace->topLevelItem(i)->text(8).trimmed() == sql)
                return window.lstTrace->topLevelItem(i);
        }
        return nullptr;
    }
};

TEST_F(SQLCatchWindowTest, ListsTheStatementsOfTheTracedSessionsWithTheirCounts)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    TfrmObject* user = scott();
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = TRUE");
    for (int i = 0; i < 2; ++i)
        user->ExecuteSQL("SELECT DNAME FROM DEPT WHERE DEPTNO = 10");
    user->ExecuteSQL("UPDATE EMP SET SAL = SAL WHERE DEPTNO = 30");
    user->ExecuteSQL("ROLLBACK");
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = FALSE");

    TfrmSQLCatch* window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
    EXPECT_EQ(window->windowTitle(), "SQLキャッチ - KLADMIN @ KLDEMO");
    EXPECT_EQ(window->dtpFromDate->text(), QDate::currentDate().toString("yyyy/MM/dd"))
        << "the program's date format, not the system locale's";
    EXPECT_EQ(window->lstTrace->topLevelItemCount(), 0) << "the trace files wait for the first refresh";
    ASSERT_GE(window->lstSession->topLevelItemCount(), 2);
    EXPECT_EQ(window->lstSession->topLevelItem(0)->text(0).size(), 8);
    EXPECT_FALSE(window->actExplan->isEnabled());

    window->Reload(window->actRefresh);
    QTreeWidgetItem* query = statementRow(*window, "SELECT DNAME FROM DEPT WHERE DEPTNO = 10");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->text(1), "2");
    EXPECT_EQ(query->text(7), "1.0") << "one row per execution";
    QTreeWidgetItem* update = statementRow(*window, "UPDATE EMP SET SAL = SAL WHERE DEPTNO = 30");
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->text(1), "1");
    EXPECT_EQ(update->text(7), "6.0");
    EXPECT_TRUE(window->actOutput->isEnabled());

    query->setSelected(true);
    window->actSQLCopyExecute();
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), "SELECT DNAME FROM DEPT WHERE DEPTNO = 10");

    // Only the chosen sessions: none checked, nothing listed.
    window->rdoTraceMode->button(1)->click();
    window->Reload(window->actRefresh);
    EXPECT_EQ(window->lstTrace->topLevelItemCount(), 0);
    EXPECT_EQ(window->lstSession->topLevelItem(0)->checkState(0), Qt::Unchecked);

    // A time after the files were written leaves them out.
    window->rdoTraceMode->button(0)->click();
    window->dtpFromDate->setDate(QDate::currentDate().addDays(1));
    window->Reload(window->actRefresh);
    EXPECT_EQ(window->lstTrace->topLevelItemCount(), 0);
}

TEST_F(SQLCatchWindowTest, WithoutAStoredFolderItIsAskedAndACancelledRefreshKeepsTheList)
{
    TfrmObject* admin = kladmin();
    TfrmSQLCatch* window = nullptr;
    {
        testsupport::DialogScript script;
        script.folder("トレースファイル格納フォルダの選択", QString());
        window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
        ASSERT_EQ(script.asked().size(), 1);
        platform::db::Query& query = admin->OpenSQL("SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Diag Trace'");
        const QString own = query.field(0).asString();
        query.close();
        EXPECT_EQ(QDir(script.asked().front().value).absolutePath(), QDir(own).absolutePath())
            << "the chooser starts at the database's own trace folder";
    }
    EXPECT_TRUE(GlobalTrcOption.Path.isEmpty());
    {
        testsupport::DialogScript script;
        script.folder("トレースファイル格納フォルダの選択", QString());
        window->Reload(window->actRefresh);
    }
    EXPECT_EQ(window->lstTrace->topLevelItemCount(), 0);

    // The last toggle button down stays down.
    window->btnUser->setChecked(false);
    {
        testsupport::DialogScript script;
        script.folder("トレースファイル格納フォルダの選択", QString());
        window->btnUserClick(window->btnUser);
    }
    EXPECT_TRUE(window->btnUser->isChecked());
}

TEST_F(SQLCatchWindowTest, AStatementOpensInANewSqlWindowShowingItsPlan)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    admin->ExecuteSQL("ALTER SESSION SET SQL_TRACE = TRUE");
    admin->ExecuteSQL("SELECT ENAME FROM SCOTT.EMP WHERE EMPNO = 7839");
    admin->ExecuteSQL("ALTER SESSION SET SQL_TRACE = FALSE");
    TfrmSQLCatch* window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
    window->Reload(window->actRefresh);
    QTreeWidgetItem* row = statementRow(*window, "SELECT ENAME FROM SCOTT.EMP WHERE EMPNO = 7839");
    ASSERT_NE(row, nullptr);
    row->setSelected(true);
    window->actExplanExecute();
    TfrmSQL* sql = nullptr;
    for (QWidget* child : frmMain->MDIChildren()) {
        if (auto* found = qobject_cast<TfrmSQL*>(child))
            sql = found;
    }
    ASSERT_NE(sql, nullptr);
    EXPECT_TRUE(sql->btnExplan->isChecked());
}

// A statement SCOTT ran names SCOTT's tables without a schema: its plan is made in the schema it was parsed in.
TEST_F(SQLCatchWindowTest, AStatementOfAnotherSchemaIsExplainedInTheSchemaItWasParsedIn)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    TfrmObject* user = scott();
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = TRUE");
    user->ExecuteSQL("SELECT ENAME FROM EMP WHERE EMPNO = 7839");
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = FALSE");
    TfrmSQLCatch* window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
    window->Reload(window->actRefresh);
    QTreeWidgetItem* row = statementRow(*window, "SELECT ENAME FROM EMP WHERE EMPNO = 7839");
    ASSERT_NE(row, nullptr);
    row->setSelected(true);
    testsupport::DialogScript noError;
    window->actExplanExecute();
    TfrmSQL* sql = nullptr;
    for (QWidget* child : frmMain->MDIChildren()) {
        if (auto* found = qobject_cast<TfrmSQL*>(child))
            sql = found;
    }
    ASSERT_NE(sql, nullptr);
    EXPECT_TRUE(noError.asked().isEmpty());
    ASSERT_GT(sql->fraExplan->lstPlan->topLevelItemCount(), 0);
    EXPECT_TRUE(sql->fraExplan->PlanText(u',').contains("SCOTT.EMP")) << sql->fraExplan->PlanText(u',').toStdString();
    // the session's own schema is back
    EXPECT_EQ(
        admin->OpenSQL("SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') FROM DUAL").field(0).asString(), "KLADMIN");
    admin->qryExec->close();
}

TEST_F(SQLCatchWindowTest, TheStartAndStopButtonsOpenTheTraceDialog)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    TfrmSQLCatch* window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
    const QList<QAction*> buttons = window->tolCmd->actions();
    ASSERT_GE(buttons.size(), 2);
    EXPECT_EQ(buttons.at(0), window->actStartTrace);
    EXPECT_EQ(buttons.at(1), window->actEndTrace);
    for (const auto& button :
        { std::pair { window->actStartTrace, "開始(&S)" }, std::pair { window->actEndTrace, "停止(&E)" } }) {
        QAction* command = button.first;
        const QString caption = QString::fromUtf8(button.second);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->text(), caption);
        testsupport::DialogScript dialogs;
        dialogs.window("frmTraceExec", [&](QDialog& dialog) {
            EXPECT_EQ(dialog.findChild<QPushButton*>("btnOk")->text(), caption);
            dialog.reject();
            return dialog.result();
        });
        command->trigger();
        EXPECT_TRUE(dialogs.done());
    }
}

// The settings beside the session list end inside the window, with room to spare before its right edge.
TEST_F(SQLCatchWindowTest, TheSettingsEndInsideTheWindowsRightEdge)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    TfrmSQLCatch* window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
    QCoreApplication::processEvents();
    for (QWidget* setting : { static_cast<QWidget*>(window->chkSummary),
             window->rdoTraceMode->button(1)->parentWidget(), static_cast<QWidget*>(window->dtpFromTime) }) {
        const int right = setting->mapTo(window, QPoint(setting->width(), 0)).x();
        EXPECT_LE(right, window->width() - 4) << setting->metaObject()->className();
    }
}

TEST_F(SQLCatchWindowTest, TheSessionListKeepsItsHeightFromOneOpeningToTheNext)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    TfrmSQLCatch* window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
    ASSERT_NE(window, nullptr);
    window->spl1->setSizes({ 180, 300 });
    QCoreApplication::processEvents();
    const int height = window->pnlSession->height();
    for (int opening = 1; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        window->FormFrame()->close();
        flushDeletes();
        window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
        ASSERT_NE(window, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(window->pnlSession->height(), height);
    }
}

TEST_F(SQLCatchWindowTest, TheWindowMenusAndTheResultListsToolBarCarryTheStatementCommands)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    TfrmObject* user = scott();
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = TRUE");
    user->ExecuteSQL("SELECT LOC FROM DEPT WHERE DEPTNO = 20");
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = FALSE");
    TfrmSQLCatch* catcher = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
    TfrmSQLCRUD* matrix = TfrmToolWindow::Open<TfrmSQLCRUD>(*admin);
    const QStringList traceItems { "開始(&S)", "停止(&E)", "", "表示(&V)", "トレースフォルダ選択", "" };
    const struct
    {
        TfrmCaptureWindow* window;
        QString menu;
        QStringList items;
    } cases[] = {
        { catcher, "SQLキャッチ(&O)", traceItems + QStringList { "SQL文をコピー(&C)" } },
        { matrix, "テーブルアクセス表(&O)", traceItems + QStringList { "Excel出力", "SQL文をコピー(&C)" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu.toStdString());
        auto* bar = c.window->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(testsupport::activateWindow(*c.window));
        QAction* title = bar->actions().value(0);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.menu);
        testsupport::click(*bar, bar->actionGeometry(title).center());
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, testsupport::kWindowWaitMs));
        QStringList items;
        for (const QAction* item : qobject_cast<QMenu*>(QApplication::activePopupWidget())->actions())
            items.append(item->isSeparator() ? QString() : item->text());
        EXPECT_EQ(items, c.items);
        testsupport::pressKey(Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, testsupport::kWindowWaitMs));
    }

    ASSERT_TRUE(testsupport::activateWindow(*catcher));
    testsupport::click(*catcher->tolCmd->widgetForAction(catcher->actRefresh));
    QTreeWidgetItem* row = statementRow(*catcher, "SELECT LOC FROM DEPT WHERE DEPTNO = 20");
    ASSERT_NE(row, nullptr);
    auto* copy = catcher->findChild<QWidget*>("btnSQLCopy");
    auto* plan = catcher->findChild<QWidget*>("btnExPlan");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(plan, nullptr);
    EXPECT_FALSE(copy->isEnabled()) << "no statement is chosen yet";
    EXPECT_GT(copy->mapTo(catcher, QPoint()).y(), catcher->lstSession->mapTo(catcher, QPoint()).y())
        << "beside the result list, below the sessions";
    catcher->lstTrace->scrollToItem(row);
    testsupport::click(*catcher->lstTrace->viewport(), catcher->lstTrace->visualItemRect(row).center());
    ASSERT_TRUE(row->isSelected());
    EXPECT_TRUE(plan->isEnabled());
    QApplication::clipboard()->clear();
    testsupport::click(*copy);
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), "SELECT LOC FROM DEPT WHERE DEPTNO = 20");
}

// The list shows the sessions of other programs on the database while they last, and lets go of one once its program
// has ended it, without a refresh.
TEST_F(SQLCatchWindowTest, TheSessionListFollowsTheSessionsOfOtherPrograms)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    TfrmSQLCatch* window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
    const auto listed = [window] {
        for (int i = 0; i < window->lstSession->topLevelItemCount(); ++i) {
            if (window->lstSession->topLevelItem(i)->text(5) == "batchjob")
                return true;
        }
        return false;
    };
    platform::db::embedded::SessionDirectory otherProgram(platform::db::embedded::ServiceDirectory::fileFor("KLDEMO"));
    const int sid = otherProgram.claim();
    ASSERT_GT(sid, 0);
    otherProgram.publish(sid,
        QStringLiteral(R"({"sid":%1,"serial":5,"user":"SCOTT","schema":"SCOTT","program":"/opt/batchjob"})")
            .arg(sid)
            .toUtf8());
    ASSERT_TRUE(QTest::qWaitFor(listed, testsupport::kWindowWaitMs));
    otherProgram.release(sid);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listed(); }, testsupport::kWindowWaitMs));
}

// A window of this program that logs on puts its sessions into the list; a session that took the SID of a checked
// one that ended is another session and is not checked.
TEST_F(SQLCatchWindowTest, TheSessionListFollowsLogonsAndKeepsChecksBySidAndSerial)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    TfrmSQLCatch* window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
    testsupport::click(*window->rdoTraceMode->button(1));
    const auto scottRows = [window] {
        QList<QTreeWidgetItem*> rows;
        for (int i = 0; i < window->lstSession->topLevelItemCount(); ++i) {
            if (window->lstSession->topLevelItem(i)->text(1) == "SCOTT")
                rows.append(window->lstSession->topLevelItem(i));
        }
        return rows;
    };
    ASSERT_TRUE(scottRows().isEmpty());
    TfrmObject* user = scott();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scottRows().isEmpty(); }, testsupport::kWindowWaitMs));
    QStringList checkedSids;
    for (QTreeWidgetItem* row : scottRows()) {
        row->setCheckState(0, Qt::Checked);
        checkedSids.append(row->text(0));
    }
    closeWindow(user);
    scott();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !scottRows().isEmpty() && scottRows().front()->checkState(0) == Qt::Unchecked; },
            testsupport::kWindowWaitMs));
    bool sidTakenAgain = false;
    for (const QTreeWidgetItem* row : scottRows()) {
        sidTakenAgain = sidTakenAgain || checkedSids.contains(row->text(0));
        EXPECT_EQ(row->checkState(0), Qt::Unchecked) << row->text(0).toStdString();
    }
    EXPECT_TRUE(sidTakenAgain) << "the new sessions take the ended ones' SIDs";
}

// A file name the server gives again may still hold what an earlier session wrote: a chosen session's file is read
// for that session only, while the whole folder's reading lists everything.
TEST_F(SQLCatchWindowTest, AChosenSessionsFileIsReadForThatSessionOnly)
{
    TfrmObject* admin = kladmin();
    storeTraceFolder(*admin);
    TfrmObject* user = scott();
    user->ExecuteSQL("ALTER SESSION SET SQL_TRACE = TRUE");
    user->ExecuteSQL("SELECT DNAME FROM DEPT WHERE DEPTNO = 10");
    platform::db::flushTraceFiles();
    platform::db::Query& traced
        = admin->OpenSQL("SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = 'SCOTT' AND SQL_TRACE = 'ENABLED'");
    const int sid = int(traced.field(0).asInteger());
    const int serial = int(traced.field(1).asInteger());
    traced.close();
    ASSERT_GT(sid, 0);
    const QString file = admin->GetTraceFileName(sid, serial);
    QFile trace(file);
    ASSERT_TRUE(trace.open(QIODevice::Append | QIODevice::Text)) << file.toStdString();
    const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
    trace.write(QStringLiteral("\n*** %1\n*** SESSION ID:(%2.%3) %1\n=====================\n"
                               "PARSING IN CURSOR #9 len=24 dep=0 uid=0 oct=3 lid=0 tim=1 hv=1 ad='0' sqlid='x'\n"
                               "SELECT 'STALE' FROM DUAL\nEND OF STMT\n"
                               "EXEC #9:c=0,e=0,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,plh=0,tim=1\n"
                               "=====================\n")
                    .arg(now)
                    .arg(sid)
                    .arg(serial + 1)
                    .toUtf8());
    trace.close();

    TfrmSQLCatch* window = TfrmToolWindow::Open<TfrmSQLCatch>(*admin);
    testsupport::click(*window->tolCmd->widgetForAction(window->actRefresh));
    EXPECT_NE(statementRow(*window, "SELECT 'STALE' FROM DUAL"), nullptr) << "the whole folder";
    EXPECT_NE(statementRow(*window, "SELECT DNAME FROM DEPT WHERE DEPTNO = 10"), nullptr);

    testsupport::click(*window->rdoTraceMode->button(1));
    for (int i = 0; i < window->lstSession->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = window->lstSession->topLevelItem(i);
        row->setCheckState(0, row->text(0).trimmed().toInt() == sid ? Qt::Checked : Qt::Unchecked);
    }
    testsupport::click(*window->tolCmd->widgetForAction(window->actRefresh));
    EXPECT_EQ(statementRow(*window, "SELECT 'STALE' FROM DUAL"), nullptr);
    EXPECT_NE(statementRow(*window, "SELECT DNAME FROM DEPT WHERE DEPTNO = 10"), nullptr);
}
