#include "connections/fobjectfixture.h"

#include "admin/sessions/fsession.h"
#include "admin/sessions/sessionsql.h"
#include "controls/klcomctrls.h"
#include "platform/db/recorder.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

class SessionWindowTest : public ConnectionWindowTest
{
protected:
    static TfrmSession* openSessions(TfrmObject& connection) { return TfrmToolWindow::Open<TfrmSession>(connection); }

    // The row of a session in the list, selected.
    static QTreeWidgetItem* selectSession(TfrmSession& window, int sid)
    {
        const QList<QTreeWidgetItem*> found
            = window.lstSession->findItems(QString::asprintf("%8d", sid), Qt::MatchExactly, 0);
        if (found.isEmpty())
            return nullptr;
        window.lstSession->clearSelection();
        found.front()->setSelected(true);
        return found.front();
    }

    // The SID of a connection window's main session, which SCOTT may not read itself: it is marked with a module.
    static int mainSid(TfrmObject& admin, TfrmObject& connection)
    {
        connection.ExecuteSQL("BEGIN DBMS_APPLICATION_INFO.SET_MODULE('KL_SESSION_TEST', NULL); END;");
        platform::db::Query& query = admin.OpenSQL("SELECT SID FROM V$SESSION WHERE MODULE = 'KL_SESSION_TEST'");
        const int sid = query.eof() ? 0 : query.field(0).asString().toInt();
        query.close();
        return sid;
    }

    // A connection window lists its first node's objects on its session shortly after it opens. A test that ends
    // that session waits for the listing first, or the listing meets the ended session and reports it in a box of
    // its own.
    static void waitForFirstListing(TfrmObject& connection)
    {
        const TklListView& objects = *connection.ObjectPane()->lstObject;
        for (QDeadlineTimer deadline(std::chrono::minutes(5));
             objects.topLevelItemCount() == 0 && !deadline.hasExpired();)
            QTest::qWait(20);
        ASSERT_GT(objects.topLevelItemCount(), 0);
    }

    static QStringList column(QTreeWidget& list, int c)
    {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            texts.append(list.topLevelItem(i)->text(c));
        return texts;
    }
};

TEST_F(SessionWindowTest, ListsTheSessionsAndShowsTheSelectedOnesStatisticsCursorsAndObjects)
{
    TfrmObject* admin = kladmin();
    TfrmObject* scottWindow = scott();
    admin->ExecuteSQL("SELECT COUNT(*) FROM V$SESSION");
    TfrmSession* window = openSessions(*admin);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "セッション情報 - KLADMIN @ KLDEMO");
    EXPECT_FALSE(window->actKill->isEnabled());
    EXPECT_FALSE(window->actTraceView->isEnabled()) << "no trace viewer to open";

    QTreeWidgetItem* own = selectSession(*window, admin->MYSID);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->text(3), "KLADMIN");
    EXPECT_EQ(own->text(1), "ACTIVE");
    EXPECT_EQ(own->foreground(0).color(), QColor(0, 0, 255)) << "the window's own session is blue";
    EXPECT_EQ(own->text(8).toInt(),
        admin
            ->OpenSQL("SELECT SERIAL# FROM V$MYSTAT M, V$SESSION S WHERE S.SID = M.SID "
                      "AND ROWNUM = 1")
            .field(0)
            .asString()
            .toInt());
    admin->qryExec->close();
    QTreeWidgetItem* other = selectSession(*window, mainSid(*admin, *scottWindow));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(3), "SCOTT");
    EXPECT_EQ(other->text(1), "INACTIVE");
    EXPECT_TRUE(window->actKill->isEnabled());

    // Statistics: a first read shows each value as its growth; a second read of the same session the growth since.
    ASSERT_GT(window->lstStat->topLevelItemCount(), 0);
    QTreeWidgetItem* calls
        = window->lstStat->findItems("SQL*Net roundtrips to/from client", Qt::MatchExactly, 2).value(0);
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->text(4), calls->text(3));
    const qint64 before = calls->text(3).toLongLong();
    scottWindow->ExecuteSQL("SELECT * FROM EMP");
    window->Reload(window->actRefresh);
    calls = window->lstStat->findItems("SQL*Net roundtrips to/from client", Qt::MatchExactly, 2).value(0);
    ASSERT_NE(calls, nullptr);
    EXPECT_GT(calls->text(3).toLongLong(), before);
    EXPECT_EQ(calls->text(4).toLongLong(), calls->text(3).toLongLong() - before);
    QTreeWidgetItem* scottRow = selectSession(*window, mainSid(*admin, *scottWindow));
    ASSERT_NE(scottRow, nullptr);
    EXPECT_EQ(scottRow->text(9), "SELECT") << "the command of the session's last call";
    EXPECT_FALSE(scottRow->text(5).isEmpty()) << "the user the program runs as";
    window->txtFind->setText("sql*net");
    window->Reload(window->txtFind);
    EXPECT_EQ(window->lstStat->topLevelItemCount(), 3) << "the three SQL*Net figures, found without case";
    for (const QString& name : column(*window->lstStat, 2))
        EXPECT_TRUE(name.contains("SQL*Net")) << name.toStdString();

    // The open cursors and the objects they use.
    scottWindow->OpenSQL("SELECT ENAME FROM EMP WHERE DEPTNO = 10");
    window->pagSession->setCurrentWidget(window->tabCursor);
    EXPECT_TRUE(column(*window->lstCursor, 0).contains("SELECT ENAME FROM EMP WHERE DEPTNO = 10"))
        << column(*window->lstCursor, 0).join("\n").toStdString();
    window->pagSession->setCurrentWidget(window->tabAccess);
    EXPECT_TRUE(column(*window->lstAccess, 0).contains("EMP"));
    scottWindow->qryExec->close();

    // At least one of the two toggles stays pressed.
    window->btnUser->setChecked(false);
    window->btnUserClick(window->btnUser);
    EXPECT_TRUE(window->btnUser->isChecked());
}

TEST_F(SessionWindowTest, KillEndsTheSelectedSessionAfterAskingWithItsNumbersAsNumbers)
{
    TfrmObject* admin = kladmin();
    TfrmObject* scottWindow = scott();
    waitForFirstListing(*scottWindow);
    scottWindow->ExecuteSQL("UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7839");
    TfrmSession* window = openSessions(*admin);
    ASSERT_NE(window, nullptr);
    const int scottSid = mainSid(*admin, *scottWindow);
    QTreeWidgetItem* row = selectSession(*window, scottSid);
    ASSERT_NE(row, nullptr);
    const QString serial = row->text(8);
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("指定したセッションを切断しますか？", IDNO);
        window->actKillExecute();
    }
    EXPECT_TRUE(log.texts().filter("KILL").isEmpty());
    {
        testsupport::DialogScript script;
        script.message("指定したセッションを切断しますか？", IDYES);
        window->actKillExecute();
    }
    EXPECT_TRUE(
        log.texts().contains(QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2' IMMEDIATE").arg(scottSid).arg(serial)))
        << log.texts().join("\n").toStdString();
    row = selectSession(*window, scottSid);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(1), "KILLED");
    EXPECT_EQ(admin->OpenSQL("SELECT SAL FROM SCOTT.EMP WHERE EMPNO = 7839").field(0).asString(), "5000")
        << "the killed session's update is undone";
    admin->qryExec->close();
    try {
        scottWindow->ExecuteSQL("SELECT 1 FROM DUAL");
        ADD_FAILURE() << "the killed session learns of it";
    } catch (const platform::db::DatabaseError& e) {
        EXPECT_EQ(e.code(), 28);
    }

    // The window's own session: the server refuses, and no SYSDBA retry hides it.
    selectSession(*window, admin->MYSID);
    log.clear();
    testsupport::DialogScript script;
    script.message("指定したセッションを切断しますか？", IDYES);
    try {
        window->actKillExecute();
        ADD_FAILURE() << "ORA-00027 reaches the user";
    } catch (const platform::db::DatabaseError& e) {
        EXPECT_EQ(e.code(), 27);
    }
    EXPECT_EQ(log.texts().filter("KILL").size(), 1);
}

TEST_F(SessionWindowTest, TraceSwitchesGoThroughTheSysdbaConnectionWhenThePrivilegeIsMissing)
{
    TfrmObject* admin = kladmin();
    TfrmObject* scottWindow = scott();
    const int scottSid = mainSid(*admin, *scottWindow);
    TfrmSession* window = openSessions(*admin);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(selectSession(*window, scottSid), nullptr);
    platform::db::StatementLog log;
    {
        testsupport::DialogScript script;
        script.message("トレースを開始しました。", IDOK);
        window->actTraceOnExecute();
    }
    const QString sql = sessionsql::SqlTrace(true);
    QList<platform::db::RecordedStatement> sent;
    for (const platform::db::RecordedStatement& s : log.entries()) {
        if (s.sql == sql)
            sent.append(s);
    }
    ASSERT_EQ(sent.size(), 2) << "KLADMIN may not; its SYSDBA logon may";
    EXPECT_EQ(sent[1].params.value(0).second.toInt(), scottSid);
    EXPECT_EQ(sent[1].params.value(0).second.typeId(), QMetaType::LongLong);
    EXPECT_EQ(admin->OpenSQL(QStringLiteral("SELECT SQL_TRACE FROM V$SESSION WHERE SID = %1").arg(scottSid))
                  .field(0)
                  .asString(),
        "ENABLED");
    admin->qryExec->close();
}

TEST(SessionSQL, StatementsFollowTheVersionAndTheToggles)
{
    EXPECT_FALSE(sessionsql::PlainVariant(80100));
    EXPECT_TRUE(sessionsql::PlainVariant(90200));
    EXPECT_TRUE(sessionsql::PlainVariant(100200));
    EXPECT_FALSE(sessionsql::PlainVariant(190000));
    EXPECT_TRUE(sessionsql::SessionList(true, false).endsWith(" FROM V$SESSION WHERE TYPE = 'USER'"));
    EXPECT_TRUE(sessionsql::SessionList(false, true).endsWith(" WHERE TYPE = 'BACKGROUND'"));
    EXPECT_TRUE(sessionsql::SessionList(true, true).endsWith(" FROM V$SESSION"));
    EXPECT_EQ(sessionsql::KillSession(12, 345, 80100), "ALTER SYSTEM KILL SESSION '12,345' IMMEDIATE");
    EXPECT_EQ(sessionsql::KillSession(12, 345, 80000), "ALTER SYSTEM KILL SESSION '12,345'");
    EXPECT_TRUE(
        sessionsql::Objects(false, 190000, false, false).endsWith(" AND A.OWNER <> 'PUBLIC' AND A.OWNER <> 'SYS'"));
    EXPECT_TRUE(sessionsql::Objects(true, 100000, true, false).endsWith("WHERE SID = :SID AND OWNER <> 'SYS'"));
    EXPECT_TRUE(sessionsql::Objects(false, 70100, true, true).contains("B.OBJECT_TYPE"));
}

// A user who may not read the session views is told which privilege the window needs, and the window that could
// list nothing goes with the warning instead of staying open empty.
TEST_F(SessionWindowTest, WithoutThePrivilegeTheWarningNamesItAndTheWindowCloses)
{
    TfrmObject* connection = scott();
    testsupport::DialogScript script;
    script.message("SELECT_CATALOG_ROLE ロールまたは SELECT ANY DICTIONARY システム権限が必要です", IDOK);
    QPointer<TfrmSession> window = openSessions(*connection);
    EXPECT_TRUE(script.done());
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull() || !window->isVisible(), 10000);
    flushDeletes();
    for (QWidget* child : frmMain->MDIChildren())
        EXPECT_EQ(qobject_cast<TfrmSession*>(child), nullptr);
}
