#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/interrupts/killswitch.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/statistics/sessionstats.h"

#include <QCoreApplication>
#include <QThread>

#include <sqlite3.h>

namespace platform::db::embedded {

namespace {

// A call on the program's main thread waits no longer than this for another session's transaction.
constexpr std::chrono::milliseconds kMainThreadLockWait { 1000 };
// A waiter is woken when a transaction ends; it looks at its kill switch, its cancel and the lock's holder at least
// this often besides (a writer outside the sessions' transactions wakes nobody).
constexpr std::chrono::milliseconds kLongestSleep { 100 };
// A wait shorter than this names no holder.
constexpr std::chrono::milliseconds kHolderShownAfter { 10 };

bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

int EmbeddedSession::waitForLock(void* session, int attempt)
{
    return static_cast<EmbeddedSession*>(session)->keepWaiting(attempt) ? 1 : 0;
}

bool EmbeddedSession::keepWaiting(int attempt)
{
    using namespace std::chrono;
    LockWait& wait = m_lockWait;
    if (attempt == 0)
        wait.start = steady_clock::now();
    // A waiter that leaves may have been the one woken for the lock: the next waiter gets its turn.
    const auto leave = [&](WaitEnd end) {
        wait.end = end;
        if (attempt > 0)
            m_database->writerWake().passTurn();
        return false;
    };
    if (m_killSwitch->killed())
        return leave(WaitEnd::Killed);
    if (m_statementStop.requested())
        return leave(WaitEnd::Cancelled);
    if (wait.noWait)
        return false;
    std::optional<milliseconds> limit;
    if (wait.seconds >= 0)
        limit = seconds(wait.seconds);
    else if (onMainThread())
        limit = kMainThreadLockWait;
    milliseconds sleep = kLongestSleep;
    if (limit) {
        const auto left = *limit - duration_cast<milliseconds>(steady_clock::now() - wait.start);
        if (left <= milliseconds::zero())
            return leave(WaitEnd::TimedOut);
        sleep = std::min(sleep, left);
    }
    // The holder as the views show it, once the wait lasts long enough to be seen there and then at most every
    // kLongestSleep: looking it up reads the session files of every other process, and most waits are for a
    // transaction a moment from its end.
    const auto now = steady_clock::now();
    if (now - wait.start >= kHolderShownAfter && now - wait.holderLookedUp >= kLongestSleep) {
        wait.holderLookedUp = now;
        const auto holder = m_database->transactionHolder(m_state.sid);
        const int blocker = holder ? holder->sid : 0;
        if (blocker != wait.blocker) {
            m_database->setSessionWait(m_state.sid, blocker);
            wait.blocker = blocker;
            statistics().callUses(m_callObjects);
        }
    }
    WriterWake& wake = m_database->writerWake();
    wake.waitPast(wait.endsSeen, sleep);
    wait.endsSeen = wake.ended();
    return true;
}

void EmbeddedSession::raiseLockNotAcquired()
{
    switch (m_lockWait.end) {
    case WaitEnd::Killed:
        raiseKilled();
    case WaitEnd::Cancelled:
        raise(ora::kUserRequestedCancel);
    case WaitEnd::None:
    case WaitEnd::TimedOut:
        break;
    }
    if (m_lockWait.noWait)
        raise(ora::kResourceBusy);
    if (m_lockWait.seconds >= 0)
        raise(ora::kWaitTimeoutExpired);
    // A wait cut short on the main thread names the session to turn to.
    const auto holder = m_database->transactionHolder(m_state.sid);
    if (!holder)
        raise(ora::kResourceBusy);
    // The line naming the holder is in the session's language.
    const QString holderLine = m_state.nlsLanguage == u"JAPANESE"
        ? QStringLiteral("ロックしているセッション: %1,%2 (%3)")
        : QStringLiteral("Session holding the lock: %1,%2 (%3)");
    throw DatabaseError(ora::kResourceBusy,
        oraText(ora::kResourceBusy) + u'\n' + holderLine.arg(holder->sid).arg(holder->serial).arg(holder->user));
}

void EmbeddedSession::raiseKilled()
{
    if (m_killReported)
        raise(ora::kNotLoggedOn);
    endCallKilled();
}

void EmbeddedSession::endCallKilled()
{
    m_killReported = true;
    if (m_inTransaction) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_commitLog->transactionEnded();
        m_catalogStamp->transactionEnded();
        m_inTransaction = false;
        ++m_transactionEnds;
        m_database->writerWake().transactionEnded();
        m_autonomous->transactionRolledBack(*m_catalogStamp);
    }
    // A shutdown ends the session with an error of its own.
    const int shutdownError = m_database->shutdownErrorOf(m_state.sid);
    raise(shutdownError ? shutdownError : ora::kSessionKilled);
}

} // namespace platform::db::embedded
