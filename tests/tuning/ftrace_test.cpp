/*
 * Opens the trace viewer on trace files that the demo database writes for the tests' own sessions,
 * and has them formatted by the real tkprof program. The fixture resets the trace options and
 * prepares a data folder that tkprof can find through the environment. A test traces a known query
 * first, opens the viewer by session or by file name, and then changes pages; going to the tkprof
 * page is what makes the report.
 */
#include "connections/fobjectfixture.h"

#include "shell/forms/klmessage.h"
#include "shell/settings/klcompanionoptions.h"
#include "sqleditor/memo/klmemo.h"
#include "support/dialogscript.h"
#include "tuning/trace/ftrace.h"
#include "tuning/trace/tkprofcommand.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

class TraceViewerTest : public ConnectionWindowTest
{
protected:
    void SetUp() override
    {
        ConnectionWindowTest::SetUp();
        // Cleared before the program path is set, so that folders, sort keys and check boxes saved
        // by an earlier test do not carry over.
        GlobalTrcOption = {};
        GlobalTrcOption.TrcPgm = QStringLiteral(KL_TOOLS_PROGRAM_DIR "/tkprof");
        // The viewer's report is written here; the tests look in this folder for the .prf file.
        GlobalOption.TempDir = m_dir->path();
        // tkprof, a program of its own, finds the database below the data folder, as the desktop program does.
        const QString data = m_dir->path() + "/data";
        QDir().mkpath(data + "/KL13/embedded");
        QFile::copy(demoFile(), data + "/KL13/embedded/KLDEMO.db");
        // Kept for TearDown: the variable holds for the whole process and is inherited by the
        // tkprof processes started from it.
        m_dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_dataHome);
        ConnectionWindowTest::TearDown();
    }
    QByteArray m_dataHome;
    // The connection window's own trace file after it ran a traced query.
    static QString traceOwnQuery(TfrmObject& connection)
    {
        // Tracing is on around one query and off again before the file name is asked for, so the
        // tests know which statement to look for.
        connection.ExecuteSQL("ALTER SESSION SET SQL_TRACE = TRUE");
        connection.ExecuteSQL("SELECT DNAME FROM SCOTT.DEPT WHERE DEPTNO = 40");
        connection.ExecuteSQL("ALTER SESSION SET SQL_TRACE = FALSE");
        platform::db::Query& query
            = connection.OpenSQL("SELECT VALUE FROM V$DIAG_INFO WHERE NAME = 'Default Trace File'");
        // The value is taken before the query is closed, as the field belongs to the open result.
        const QString file = query.field(0).asString();
        query.close();
        return file;
    }
    // Finds the open viewers among the main window's children. The cast gives null for other kinds
    // of windows, which are skipped, so the list's size tells whether a second viewer was opened.
    static QList<TfrmTrace*> viewers()
    {
        QList<TfrmTrace*> found;
        for (QWidget* child : frmMain->MDIChildren()) {
            if (auto* viewer = qobject_cast<TfrmTrace*>(child))
                found.append(viewer);
        }
        return found;
    }
};

TEST_F(TraceViewerTest, ASessionsTraceOpensFromTheTraceFolderAndItsTkprofReportShows)
{
    TfrmObject* connection = kladmin();
    const QString file = traceOwnQuery(*connection);
    ASSERT_TRUE(QFileInfo::exists(file));
    const int sid = connection->MYSID;
    // A session number can be used again after a logoff; together with the serial number it names
    // one session.
    platform::db::Query& query
        = connection->OpenSQL(QStringLiteral("SELECT SERIAL# FROM V$SESSION WHERE SID = %1").arg(sid));
    const int serial = query.eof() ? 0 : query.field(0).asString().toInt();
    query.close();

    // A trace folder set for the database that does not hold the file: the options page shows.
    SetTraceFolder(GlobalTrcOption.Path, "KLDEMO", m_dir->path());
    TfrmTrace::ShowWindow(*connection, sid, serial);
    ASSERT_EQ(viewers().size(), 1);
    TfrmTrace* viewer = viewers().front();
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("トレース - %1.%2 @ KLDEMO").arg(sid).arg(serial));
    EXPECT_EQ(viewer->size(), QSize(860, 560)) << "the window opens at its designed size";
    // The configured folder is joined with the file's own name even though no such file is there,
    // so the user sees which path was tried.
    EXPECT_EQ(viewer->txtTraceFile->text(), m_dir->path() + "/" + QFileInfo(file).fileName());
    EXPECT_EQ(viewer->pagTrace->currentWidget(), viewer->tabOption);
    EXPECT_FALSE(viewer->pagTrace->isTabVisible(viewer->pagTrace->indexOf(viewer->tabTKPROF)));
    EXPECT_FALSE(viewer->chkAggregate->isEnabled()) << "the tkprof settings wait for the check box";
    // Closing alone may leave the window waiting for deletion. It has to be gone, or the next
    // ShowWindow could bring it back with its old path and the count of viewers would be off.
    viewer->FormFrame()->close();
    flushDeletes();

    // No folder set: the database's own trace folder, which this machine sees.
    GlobalTrcOption.Path.clear();
    TfrmTrace::ShowWindow(*connection, sid, serial);
    TfrmTrace::ShowWindow(*connection, sid, serial);
    ASSERT_EQ(viewers().size(), 1) << "the second call brings the first window to the front";
    viewer = viewers().front();
    // Canonical paths, because the same file may be spelled differently, for instance through a
    // symbolic link.
    EXPECT_EQ(QFileInfo(viewer->txtTraceFile->text()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    EXPECT_EQ(viewer->pagTrace->currentWidget(), viewer->tabLog);
    EXPECT_TRUE(viewer->txtLog->Lines().contains("SELECT DNAME FROM SCOTT.DEPT WHERE DEPTNO = 40"));

    viewer->chkTKPROF->setChecked(true);
    viewer->chkPlan->setChecked(true);
    // The sort keys are added one at a time because their order counts: the report has to say
    // "fchrow execnt". An entry is found by its ending, as the key is the last part of the row's
    // text.
    for (const char* key : { "FCHROW", "EXECNT" }) {
        const auto items = viewer->lstAll->findItems(key, Qt::MatchEndsWith);
        ASSERT_EQ(items.size(), 1);
        viewer->lstAll->clearSelection();
        items.front()->setSelected(true);
        viewer->btnInsClick();
    }
    // Changing to this page runs tkprof with the choices made above.
    viewer->pagTrace->setCurrentWidget(viewer->tabTKPROF);
    const QString report = viewer->txtTKPROF->Text();
    EXPECT_TRUE(report.contains("Sort options: fchrow execnt")) << report.toStdString();
    EXPECT_TRUE(viewer->txtTKPROF->Lines().contains("SELECT DNAME FROM SCOTT.DEPT WHERE DEPTNO = 40"));
    EXPECT_TRUE(report.contains("TABLE ACCESS")) << "explained as the window's own user";
    EXPECT_TRUE(QFileInfo::exists(m_dir->path() + "/" + QFileInfo(file).completeBaseName() + ".prf"));
    // The chosen keys are saved as one string with a line for each, so two keys split into two
    // parts.
    EXPECT_EQ(GlobalTrcOption.Sort.split(u'\n').size(), 2);
    EXPECT_TRUE(GlobalTrcOption.TKProf);
}

TEST_F(TraceViewerTest, AMissingTraceFileOrToolIsReportedAndALeftOverReportIsNotShown)
{
    TfrmObject* connection = scott();
    const QString file = traceOwnQuery(*connection);
    const QString report = m_dir->path() + "/" + QFileInfo(file).completeBaseName() + ".prf";
    {
        // An old report is put exactly where the new one would go. If a failed run left it there,
        // the user could take it for the current result.
        QFile stale(report);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an earlier report");
    }
    GlobalTrcOption.TKProf = true;
    GlobalTrcOption.TrcPgm = m_dir->path() + "/no-tkprof";
    TfrmTrace::ShowWindow(*connection, file);
    // value(0) yields null for an empty list, where front() would not be allowed; the check below
    // then ends the test cleanly.
    TfrmTrace* viewer = viewers().value(0);
    ASSERT_NE(viewer, nullptr);
    {
        testsupport::DialogScript script;
        script.message("整形ツール(TKPROF)が見つかりません。", IDOK);
        viewer->pagTrace->setCurrentWidget(viewer->tabTKPROF);
    }
    // Without the tool the viewer goes to the page where its path can be entered.
    EXPECT_EQ(viewer->pagTrace->currentWidget(), viewer->tabOption);

    // A tkprof that fails: its exit code and messages are shown, the earlier report is gone.
    viewer->txtTracePgm->setText(QStringLiteral(KL_TOOLS_PROGRAM_DIR "/tkprof"));
    viewer->txtPlanTable->setText("NO_SUCH_SCHEMA.\"\"");
    viewer->txtTraceFile->setText(file + ".gone");
    {
        testsupport::DialogScript script;
        script.message("指定したトレースファイルが見つかりません。", IDOK);
        viewer->pagTrace->setCurrentWidget(viewer->tabLog);
    }
    viewer->txtTraceFile->clear();
    {
        testsupport::DialogScript script;
        script.message("トレースファイル名を入力して下さい。", IDOK);
        // Reload is called directly because emptying the path does not involve changing the page.
        viewer->Reload(nullptr);
    }
    // The real trace file is back, so what fails next is tkprof itself and not the search for the
    // file.
    viewer->txtTraceFile->setText(file);
    viewer->lstAll->clear();
    viewer->lstSelect->clear();
    // The lists are emptied first, which leaves this unknown key as the one sort choice. The
    // expected message carries the tool's exit code, 1.
    viewer->lstSelect->addItem("x NOSUCHKEY");
    {
        testsupport::DialogScript script;
        script.message("整形ツール(TKPROF)がエラーで終了しました。(終了コード 1)", IDOK);
        viewer->pagTrace->setCurrentWidget(viewer->tabTKPROF);
    }
    EXPECT_FALSE(QFileInfo::exists(report));
}
