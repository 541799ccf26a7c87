#include "embeddedfixture.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/session/sessiondirectory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>

#include <future>
#include <thread>

using namespace platform::db;

class SessionControlTest : public EmbeddedTest
{
protected:
    // Ends a session's transaction, if it still has a session, before a waiter is waited for.
    static void endQuietly(Connection& c)
    {
        try {
            c.rollback();
        } catch (const DatabaseError&) {
        }
    }

    // The SID and serial number V$SESSION shows for the one session of a user.
    static QStringList sessionOf(Connection& admin, const char* user)
    {
        return rows(admin, "SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = :1", { user }).value(0);
    }

    static QString killStatement(const QStringList& session)
    {
        return QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2' IMMEDIATE").arg(session.value(0), session.value(1));
    }

    // Polls a query until it gives the expected value or two seconds have passed.
    static bool becomes(Connection& c, const QString& sql, const QString& expected)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            if (value(c, sql) == expected)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_F(SessionControlTest, AWriterWaitsForAnotherTransactionVisiblyAndGoesOnWhenItsHolderIsKilled)
{
    auto holder = logon("SCOTT", "tiger");
    auto waiter = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    const QStringList holderSession = rows(*admin,
        "SELECT SID, SERIAL# FROM V$SESSION WHERE USERNAME = 'SCOTT' "
        "ORDER BY SID")
                                          .value(0);
    exec(*holder, "UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7839");

    // Off the main thread the writer waits for as long as the holder keeps its transaction.
    auto update = std::async(std::launch::async, [&] {
        try {
            exec(*waiter, "UPDATE EMP SET SAL = 1234 WHERE EMPNO = 7839");
            waiter->commit();
            return 0;
        } catch (const DatabaseError& e) {
            return e.code();
        }
    });
    // Whatever fails below, the waiter is let go before the test ends.
    const auto release = qScopeGuard([&] { endQuietly(*holder); });
    const QString waiterSid = QString::number(holderSession.value(0).toInt() + 1);
    ASSERT_TRUE(becomes(*admin, "SELECT COUNT(*) FROM V$LOCK WHERE REQUEST = 6", "1"));
    EXPECT_EQ(update.wait_for(std::chrono::milliseconds(1500)), std::future_status::timeout)
        << "the wait outlasts the second a main-thread call is given";
    EXPECT_EQ(rows(*admin, "SELECT SID, TYPE, LMODE, REQUEST, BLOCK FROM V$LOCK WHERE TYPE = 'TX' ORDER BY REQUEST"),
        (QList<QStringList> { { holderSession.value(0), "TX", "6", "0", "1" }, { waiterSid, "TX", "0", "6", "0" } }));
    EXPECT_EQ(
        rows(*admin, "SELECT W.ID1 - H.ID1, W.ID2 - H.ID2 FROM V$LOCK W, V$LOCK H WHERE W.REQUEST = 6 AND H.BLOCK = 1"),
        (QList<QStringList> { { "0", "0" } }))
        << "the waiter requests the holder's TX lock";
    EXPECT_EQ(
        rows(*admin,
            QStringLiteral("SELECT STATUS, BLOCKING_SESSION, EVENT FROM V$SESSION WHERE SID = %1").arg(waiterSid)),
        (QList<QStringList> { { "ACTIVE", holderSession.value(0), "enq: TX - row lock contention" } }));
    EXPECT_EQ(rows(*admin,
                  QStringLiteral("SELECT EVENT, WAIT_CLASS, STATE FROM V$SESSION_WAIT WHERE SID = %1").arg(waiterSid)),
        (QList<QStringList> { { "enq: TX - row lock contention", "Application", "WAITING" } }));

    exec(*admin, killStatement(holderSession));
    ASSERT_EQ(update.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(update.get(), 0) << "the waiter goes on once the holder's transaction is rolled back";
    EXPECT_EQ(value(*admin, QStringLiteral("SELECT STATUS FROM V$SESSION WHERE SID = %1").arg(holderSession.value(0))),
        "KILLED");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$LOCK"), "0");

    // The killed session learns of it at its next call; its update was undone.
    EXPECT_EQ(oraCode([&] { value(*holder, "SELECT 1 FROM DUAL"); }), 28);
    EXPECT_EQ(value(*admin, "SELECT SAL FROM SCOTT.EMP WHERE EMPNO = 7839"), "1234");
    EXPECT_EQ(
        value(*admin, QStringLiteral("SELECT COUNT(*) FROM V$SESSION WHERE SID = %1").arg(holderSession.value(0))), "0")
        << "the connection let the session go";
}

TEST_F(SessionControlTest, LockWaitsEndAsNowaitWaitAndTheMainThreadAsk)
{
    auto holder = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    const QStringList holderSession = sessionOf(*admin, "SCOTT");
    auto waiter = logon("SCOTT", "tiger");
    exec(*holder, "UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7839");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(oraCode([&] { rows(*waiter, "SELECT * FROM EMP WHERE EMPNO = 7839 FOR UPDATE NOWAIT"); }), 54);
    EXPECT_LT(timer.restart(), 500);
    EXPECT_EQ(oraCode([&] { rows(*waiter, "SELECT * FROM EMP WHERE EMPNO = 7839 FOR UPDATE WAIT 0"); }), 30006);
    // The line naming the holder is in the session's language.
    const QList<QPair<QString, QString>> languages = { { "JAPANESE", "ロックしているセッション: %1,%2 (SCOTT)" },
        { "AMERICAN", "Session holding the lock: %1,%2 (SCOTT)" } };
    for (const auto& [language, holderLine] : languages) {
        exec(*waiter, "ALTER SESSION SET NLS_LANGUAGE = " + language);
        timer.restart();
        try {
            exec(*waiter, "UPDATE EMP SET SAL = 1 WHERE EMPNO = 7839");
            ADD_FAILURE() << "a main-thread call gives up";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code(), 54);
            const QString expected = holderLine.arg(holderSession.value(0), holderSession.value(1));
            EXPECT_TRUE(e.message().endsWith(u'\n' + expected)) << e.message().toStdString();
        }
        EXPECT_GE(timer.elapsed(), 900);
    }

    // A cancelled wait ends with ORA-01013.
    auto update = std::async(std::launch::async,
        [&] { return oraCode([&] { exec(*waiter, "UPDATE EMP SET SAL = 1 WHERE EMPNO = 7839"); }); });
    const auto release = qScopeGuard([&] { endQuietly(*holder); });
    ASSERT_TRUE(becomes(*admin, "SELECT COUNT(*) FROM V$LOCK WHERE REQUEST = 6", "1"));
    waiter->cancel();
    ASSERT_EQ(update.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(update.get(), 1013);
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$LOCK WHERE REQUEST = 6"), "0");
}

TEST_F(SessionControlTest, AlterSystemKillsOtherSessionsAndRefusesWhatItDoesNotCarryOut)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    const QStringList scottSession = sessionOf(*admin, "SCOTT");
    const QStringList adminSession = sessionOf(*admin, "KLADMIN");
    struct Case
    {
        QString sql;
        int error;
    };
    const Case cases[] = {
        { killStatement(adminSession), 27 },
        { QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'")
                .arg(scottSession.value(0))
                .arg(scottSession.value(1).toInt() + 1),
            30 },
        { QStringLiteral("ALTER SYSTEM KILL SESSION '12'"), 26 },
        { QStringLiteral("ALTER SYSTEM ARCHIVE LOG CURRENT"), 3001 },
        { QStringLiteral("ALTER SYSTEM CHECKPOINT"), 0 },
        { QStringLiteral("ALTER SYSTEM SWITCH LOGFILE"), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(oraCode([&] { exec(*admin, c.sql); }), c.error) << c.sql.toStdString();
    EXPECT_EQ(oraCode([&] { exec(*scott, killStatement(adminSession)); }), 1031);

    exec(*admin,
        QStringLiteral("ALTER SYSTEM DISCONNECT SESSION '%1,%2' IMMEDIATE")
            .arg(scottSession.value(0), scottSession.value(1)));
    EXPECT_EQ(oraCode([&] { scott->commit(); }), 28);
}

// Another process asks this one to end a session through a request file the watcher takes. A request that no longer
// fits (the session it names has ended, its number now described under another serial number) is dropped at once,
// never passed on to another process while the requests behind it wait.
TEST_F(SessionControlTest, TheKillWatcherEndsOnlyItsOwnLiveSessionsAndDropsStaleRequests)
{
    using platform::db::embedded::SessionDirectory;
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    const QStringList scottSession = sessionOf(*admin, "SCOTT");
    const int sid = scottSession.value(0).toInt();
    const int serial = scottSession.value(1).toInt();
    const int staleSerial = serial % 60000 + 1;
    SessionDirectory otherProcess(demoFile());
    const int otherSid = otherProcess.claim();
    ASSERT_GT(otherSid, 0);
    otherProcess.publish(otherSid,
        QStringLiteral(R"({"sid":%1,"serial":%2,"user":"SALES","killed":false})").arg(sid).arg(staleSerial).toUtf8());
    const QString request = SessionDirectory::folderOf(demoFile()) + QStringLiteral("/%1.kill").arg(sid);
    const QString scottStatus
        = QStringLiteral("SELECT STATUS FROM V$SESSION WHERE SID = %1 AND SERIAL# = %2").arg(sid).arg(serial);
    QElapsedTimer timer;
    timer.start();

    SessionDirectory requester(demoFile());
    requester.requestKill(sid, staleSerial);
    while (QFile::exists(request) && timer.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(QFile::exists(request)) << "the stale request is taken and not asked of anyone again";
    EXPECT_EQ(value(*scott, "SELECT 1 FROM DUAL"), "1") << "the live session under that number goes on";

    requester.requestKill(sid, serial);
    EXPECT_TRUE(becomes(*admin, scottStatus, "KILLED")) << "the watcher is free for the next request";
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT 1 FROM DUAL"); }), 28);
    otherProcess.release(otherSid);
}

TEST_F(SessionControlTest, ARequestLeftForAnEndedSessionDoesNotEndTheNextHolderOfItsNumber)
{
    using platform::db::embedded::SessionDirectory;
    SessionDirectory directory(demoFile());
    const int sid = directory.claim();
    ASSERT_GT(sid, 0);
    directory.release(sid);
    SessionDirectory(demoFile()).requestKill(sid, 4711);
    ASSERT_EQ(directory.claim(), sid);
    EXPECT_TRUE(directory.takeKillRequests().empty());
    directory.release(sid);
}

// A cancelled write undoes only itself: the transaction's earlier rows stay and commit. One statement is stopped at a
// row SQLite makes (an INSERT of a query without end), one inside the PL/SQL function it calls for a row.
TEST_F(SessionControlTest, ACancelledWriteUndoesOnlyItself)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE KL_CANCELLED (N NUMBER)");
    exec(*scott,
        "CREATE FUNCTION KL_SPIN(N NUMBER) RETURN NUMBER IS\nBEGIN\n  IF N = 3 THEN\n    LOOP\n      NULL;\n"
        "    END LOOP;\n  END IF;\n  RETURN N;\nEND;");
    const QStringList statements = {
        "INSERT INTO KL_CANCELLED SELECT LEVEL + 100 FROM DUAL CONNECT BY LEVEL <= 1000000000000",
        "UPDATE KL_CANCELLED SET N = KL_SPIN(N) + 100",
    };
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        exec(*scott, "INSERT INTO KL_CANCELLED SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 5");
        // The statement runs until cancelled; a cancel that comes before its call starts is repeated.
        std::atomic<bool> ended = false;
        std::thread stopper([&] {
            while (!ended) {
                scott->cancel();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const QString error = errorText([&] { exec(*scott, sql); });
        ended = true;
        stopper.join();
        EXPECT_TRUE(error.startsWith("ORA-01013: user requested cancel of current operation")) << error.toStdString();
        EXPECT_FALSE(error.contains("ORA-02091")) << error.toStdString();
        ASSERT_TRUE(scott->inTransaction());
        scott->commit();
        EXPECT_EQ(value(*scott, "SELECT LISTAGG(N, ',') WITHIN GROUP (ORDER BY N) FROM KL_CANCELLED"), "1,2,3,4,5");
        exec(*scott, "DELETE FROM KL_CANCELLED");
        scott->commit();
    }
}

// The trace of a session another process holds is switched through that process, as a kill is: the request is
// waited for until the process describes the session as traced, and given up (withdrawn) when nobody answers. The
// watcher of this process sets the trace that another process asks of its own sessions.
TEST_F(SessionControlTest, TheTraceOfAnotherProcesssSessionIsSwitchedThroughThatProcess)
{
    using platform::db::embedded::SessionDirectory;
    auto admin = logon("KLADMIN", "kladmin");
    SessionDirectory otherProcess(demoFile());
    const int otherSid = otherProcess.claim();
    ASSERT_GT(otherSid, 0);
    const auto describe = [&](bool traced) {
        otherProcess.publish(otherSid,
            QStringLiteral(R"({"sid":%1,"serial":7,"user":"SALES","killed":false,"sqlTrace":%2})")
                .arg(otherSid)
                .arg(traced ? "true" : "false")
                .toUtf8());
    };
    describe(false);
    const auto release = qScopeGuard([&] { otherProcess.release(otherSid); });
    const QString enable = QStringLiteral("BEGIN DBMS_MONITOR.SESSION_TRACE_ENABLE(%1, 7); END;").arg(otherSid);

    // The other process answers: it takes the request and describes the session as traced.
    auto answer = std::async(std::launch::async, [&] {
        for (int look = 0; look < 500; ++look) {
            const std::vector<SessionDirectory::TraceRequest> requests = otherProcess.takeTraceRequests();
            if (!requests.empty()) {
                describe(requests.front().level != 0);
                return requests.front();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return SessionDirectory::TraceRequest {};
    });
    exec(*admin, enable);
    const SessionDirectory::TraceRequest taken = answer.get();
    EXPECT_EQ(taken.sid, otherSid);
    EXPECT_EQ(taken.serial, 7);
    EXPECT_GT(taken.level, 0);

    // Nobody answers: the statement says the session is busy and leaves no request behind.
    describe(false);
    EXPECT_EQ(oraCode([&] { exec(*admin, enable); }), 54);
    EXPECT_TRUE(otherProcess.takeTraceRequests().empty());
    EXPECT_EQ(oraCode([&] { exec(*admin, "BEGIN DBMS_MONITOR.SESSION_TRACE_ENABLE(4999, 7); END;"); }), 30);

    // Asked by another process, the watcher sets the trace of this process's session.
    auto scott = logon("SCOTT", "tiger");
    const QStringList scottSession = sessionOf(*admin, "SCOTT");
    SessionDirectory(demoFile()).requestTrace({ scottSession.value(0).toInt(), scottSession.value(1).toInt(), 12 });
    EXPECT_TRUE(becomes(*admin,
        QStringLiteral("SELECT SQL_TRACE FROM V$SESSION WHERE SID = %1").arg(scottSession.value(0)), "ENABLED"));
}
