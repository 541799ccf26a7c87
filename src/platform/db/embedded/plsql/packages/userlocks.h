#pragma once

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace platform::db::embedded::plsql {

// The user locks of DBMS_LOCK that one session holds, shared with every session of the database in any process
// through files in the database's session folder: "ulock-<id>-<sid>" holds the mode of a lock a session holds, and
// "uwait-<sid>" the lock a session waits for. Each is locked (flock) by its session's open file for as long as it
// stands, so that a file left by a process that died is seen as free. A guard file makes looking and taking one step.
class UserLocks
{
public:
    // DBMS_LOCK's return values; 4 is "already own" for a request and "do not own" for a convert or release.
    enum Result { Success = 0, Timeout = 1, Deadlock = 2, ParameterError = 3, Ownership = 4 };

    // The session whose transaction a session waits for (its blocker), 0 while it waits for none.
    using TransactionBlocker = std::function<int(int sid)>;

    UserLocks(const QString& folder, int sid, TransactionBlocker transactionBlocker);
    ~UserLocks();
    UserLocks(const UserLocks&) = delete;
    UserLocks& operator=(const UserLocks&) = delete;

    // Waits up to `seconds` for the lock in `mode` (1 NL .. 6 X); `stop` ends the wait early with an error of its own.
    Result request(qint64 id, int mode, double seconds, bool releaseOnCommit, const std::function<void()>& stop);
    Result convert(qint64 id, int mode, double seconds, const std::function<void()>& stop);
    Result release(qint64 id);
    // Gives up the locks requested to go at the end of the transaction.
    void transactionEnded();

    static bool compatible(int held, int wanted);

private:
    struct Held
    {
        int fd = -1;
        int mode = 0;
        bool releaseOnCommit = false;
    };
    // Takes the lock when no other session holds it in a mode that conflicts; loops until then or the time is up.
    Result acquire(qint64 id, int mode, double seconds, const std::function<void()>& stop);
    // The other live sessions that hold the lock in a mode that conflicts with `mode`.
    std::vector<int> blockers(qint64 id, int mode) const;
    // Whether waiting for the lock would close a circle of sessions each waiting for the next, for a user lock or for
    // another's transaction.
    bool wouldDeadlock(qint64 id, int mode) const;
    QString heldFile(qint64 id, int sid) const;
    QString waitFile(int sid) const;

    QString m_folder;
    int m_sid;
    TransactionBlocker m_transactionBlocker;
    std::map<qint64, Held> m_held;
};

} // namespace platform::db::embedded::plsql
