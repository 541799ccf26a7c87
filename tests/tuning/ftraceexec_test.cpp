/*
 * Switches SQL trace on and off through the trace dialog and then asks the database whether it
 * took effect, not trusting the dialog's messages alone. ShowWindow gets the mode, start or stop,
 * and a callback registered beforehand operates the dialog while it is open. The expected messages
 * are registered before the call too, and done() afterwards confirms that the whole script was
 * used.
 */
#include "connections/fobjectfixture.h"

#include "controls/klcomctrls.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"
#include "tuning/trace/ftraceexec.h"

#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

class TraceExecTest : public ConnectionWindowTest
{
protected:
    // Returns the first field of the first row, or an empty string when there is no row. The value
    // is copied out before the query is closed.
    static QString read(TfrmObject& connection, const QString& sql)
    {
        platform::db::Query& query = connection.OpenSQL(sql);
        const QString value = query.eof() ? QString() : query.field(0).asString();
        query.close();
        return value;
    }
    // The state of the connection's own session as the database reports it, "ENABLED" or
    // "DISABLED".
    static QString sessionTrace(TfrmObject& connection)
    {
        return read(connection, QStringLiteral("SELECT SQL_TRACE FROM V$SESSION WHERE SID = %1").arg(connection.MYSID));
    }
    // Upper case in the query, so that the tests can compare with "TRUE" and "FALSE" however the
    // database writes the value.
    static QString instanceTrace(TfrmObject& connection)
    {
        return read(connection, QStringLiteral("SELECT UPPER(VALUE) FROM V$PARAMETER WHERE NAME = 'sql_trace'"));
    }
    // Selects the rows of the given session numbers in the dialog's list.
    static void selectSessions(TfrmTraceExec& dialog, const QList<int>& sids)
    {
        for (int i = 0; i < dialog.lstSession->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = dialog.lstSession->topLevelItem(i);
            // Sets the state of each row, so a selection made before is dropped unless its number
            // is given again. The column is padded on the left, hence the trimming: "      42"
            // becomes 42.
            row->setSelected(sids.contains(row->text(0).trimmed().toInt()));
        }
    }
};

TEST_F(TraceExecTest, ChosenSessionsAreSwitchedOnAndOffOnTheSysdbaConnection)
{
    TfrmObject* connection = kladmin();
    // If the session were traced already, "ENABLED" after the start would prove nothing.
    ASSERT_EQ(sessionTrace(*connection), "DISABLED");
    {
        testsupport::DialogScript dialogs;
        dialogs.window("frmTraceExec", [&](QDialog& window) {
            // The cast relies on the window's name given above, by which the script recognises the
            // dialog.
            auto& dialog = static_cast<TfrmTraceExec&>(window);
            EXPECT_EQ(dialog.btnOk->text(), "開始(&S)");
            EXPECT_TRUE(dialog.rdoTraceSession->isChecked());
            EXPECT_TRUE(dialog.rdoTraceAll->isEnabled()) << "the instance does not trace yet";
            // Nothing is selected yet, so this click brings the first of the messages below, and
            // the dialog must survive it. The click after the selection starts the trace and
            // brings the second.
            dialog.btnOk->click();
            EXPECT_TRUE(dialog.isVisible()) << "without a chosen session the dialog stays";
            selectSessions(dialog, { connection->MYSID });
            dialog.btnOk->click();
            return dialog.result();
        });
        dialogs.message("トレース操作を行うセッションを選択して下さい。", IDOK);
        dialogs.message("トレースを開始しました。", IDOK);
        TfrmTraceExec::ShowWindow(*connection, TfrmTraceExec::emStart);
        EXPECT_TRUE(dialogs.done());
    }
    EXPECT_EQ(sessionTrace(*connection), "ENABLED");
    EXPECT_FALSE(connection->dbsTrace.isOpen()) << "each start or stop logs on anew";

    {
        testsupport::DialogScript dialogs;
        dialogs.window("frmTraceExec", [&](QDialog& window) {
            auto& dialog = static_cast<TfrmTraceExec&>(window);
            EXPECT_EQ(dialog.btnOk->text(), "停止(&E)");
            EXPECT_FALSE(dialog.rdoTraceAll->isEnabled()) << "only a tracing instance can be stopped as a whole";
            // Selected anew, because this is another dialog than the one that started the trace.
            selectSessions(dialog, { connection->MYSID });
            dialog.btnOk->click();
            return dialog.result();
        });
        dialogs.message("トレースを停止しました。", IDOK);
        TfrmTraceExec::ShowWindow(*connection, TfrmTraceExec::emStop);
        EXPECT_TRUE(dialogs.done());
    }
    EXPECT_EQ(sessionTrace(*connection), "DISABLED");
}

TEST_F(TraceExecTest, TheWholeInstanceIsSwitchedAndCancelRunsNothing)
{
    TfrmObject* connection = kladmin();
    {
        testsupport::DialogScript dialogs;
        dialogs.window("frmTraceExec", [](QDialog& window) {
            auto& dialog = static_cast<TfrmTraceExec&>(window);
            dialog.rdoTraceAll->setChecked(true);
            // The whole instance is chosen before cancelling, so an instance that is still
            // untraced afterwards shows that the choice alone does nothing.
            dialog.btnCancel->click();
            return dialog.result();
        });
        TfrmTraceExec::ShowWindow(*connection, TfrmTraceExec::emStart);
        EXPECT_TRUE(dialogs.done());
    }
    EXPECT_EQ(instanceTrace(*connection), "FALSE");
    // Start has to come before stop: the choice of the whole instance is offered for starting
    // while it does not trace, and for stopping once it does. The order also leaves the trace off
    // at the end.
    for (const auto mode : { TfrmTraceExec::emStart, TfrmTraceExec::emStop }) {
        testsupport::DialogScript dialogs;
        dialogs.window("frmTraceExec", [](QDialog& window) {
            auto& dialog = static_cast<TfrmTraceExec&>(window);
            dialog.rdoTraceAll->setChecked(true);
            dialog.btnOk->click();
            return dialog.result();
        });
        dialogs.message(mode == TfrmTraceExec::emStart ? "トレースを開始しました。" : "トレースを停止しました。", IDOK);
        TfrmTraceExec::ShowWindow(*connection, mode);
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(instanceTrace(*connection), mode == TfrmTraceExec::emStart ? "TRUE" : "FALSE");
    }
}

TEST_F(TraceExecTest, TheOnlyPressedToggleStaysPressedAndBackgroundSessionsShowOnDemand)
{
    TfrmObject* connection = kladmin();
    testsupport::DialogScript dialogs;
    dialogs.window("frmTraceExec", [&](QDialog& window) {
        auto& dialog = static_cast<TfrmTraceExec&>(window);
        const int users = dialog.lstSession->topLevelItemCount();
        EXPECT_GE(users, 1);
        // Clicking the one pressed toggle would normally release it and leave no kind of session
        // to list; it has to stay pressed with the list unchanged.
        dialog.btnUser->click();
        EXPECT_TRUE(dialog.btnUser->isChecked());
        EXPECT_EQ(dialog.lstSession->topLevelItemCount(), users);
        dialog.btnBG->click();
        // Not a strict increase, as the test does not count on background sessions being there.
        EXPECT_GE(dialog.lstSession->topLevelItemCount(), users);
        const QList<QTreeWidgetItem*> own
            = dialog.lstSession->findItems(QString::asprintf("%8d", connection->MYSID), Qt::MatchExactly, 0);
        EXPECT_EQ(own.size(), 1);
        // The check above does not end the callback when it fails, and an ASSERT cannot be used in
        // a function that returns a value, so an empty list is guarded against here.
        if (!own.isEmpty())
            EXPECT_EQ(own.front()->foreground(1).color(), QColor(0, 0, 255));
        return int(QDialog::Rejected);
    });
    TfrmTraceExec::ShowWindow(*connection, TfrmTraceExec::emStart);
    EXPECT_TRUE(dialogs.done());
}
