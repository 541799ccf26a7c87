#pragma once

#include "platform/db/embedded/session/instance/sharedpool.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

namespace platform::db::embedded::sqlarea {

// The statements the sessions of this process send to each database file, with what they did, as they go to the
// instance's shared pool (the V$SQL family of views shows the pool: the statements of every program on the
// database), and the statements each session keeps a cursor for, with the objects they use (V$OPEN_CURSOR,
// V$ACCESS). The statements PL/SQL runs are kept with their own figures, which count for the calling block as well.

struct Call
{
    QString sql;
    QString schema; // the schema the statement was parsed in
    qint64 userId = 0;
    QSet<qint64> objects; // the tables, views and functions it uses
};

// What a statement did: the rows it fetched or changed, its time from the call to its last row and the CPU time the
// session spent on it, the pages it read from the cache and from the file (and, among those, wrote), its sorts and
// the batches its rows were fetched in.
struct Work
{
    qint64 rows = 0;
    qint64 elapsedMicroseconds = 0;
    qint64 cpuMicroseconds = 0;
    qint64 bufferGets = 0;
    qint64 diskReads = 0;
    qint64 blockChanges = 0;
    qint64 sorts = 0;
    qint64 fetches = 0;
};

class Area;
struct SessionPart;

// The calls of one session on a database file. Sessions share the file's statements, whose figures each call adds to
// without waiting for the other sessions' calls; the session's own statements and cursors are its own. Let go when
// the session ends: its cursors and last statements are forgotten.
class SessionCalls
{
public:
    SessionCalls(const QString& database, int sid);
    ~SessionCalls();
    SessionCalls(const SessionCalls&) = delete;
    SessionCalls& operator=(const SessionCalls&) = delete;

    // The session sends a statement: it is the session's statement from now, the one it ran before its previous, and
    // the session holds a cursor for it.
    void beginCall(const Call& call);
    // The objects the statement under way uses, before it has run.
    void callUses(const QSet<qint64>& objects);
    // A call has run: one more parse and execution of its text, and the session's cursor for it.
    void startCall(const Call& call);
    // A statement PL/SQL runs has run: one more parse and execution of its text.
    void startRecursiveCall(const Call& call);
    // The call's work; completed when all its rows were fetched (or it has none).
    void endCall(const QString& sql, const Work& work, bool completed);

private:
    // One more parse and execution of the statement; gives the time, milliseconds since the epoch.
    qint64 execute(const Call& call);

    std::shared_ptr<Area> m_area;
    std::shared_ptr<SessionPart> m_part;
    int m_sid;
};

// What each session of this process on the database runs, as a JSON text by SID for the other processes to show (its
// statement, the one before, its open cursors, and the session's own figures `figuresOf` gives), the statements it
// names sent to the shared pool first; nothing when no call has been made or ended since `seen`, which is moved on.
std::optional<std::vector<std::pair<int, QByteArray>>> changedSessions(
    const QString& database, quint64& seen, const std::function<QJsonArray(int sid)>& figuresOf);

// The instance's shared pool the statements go to from now on.
void usePool(const QString& database, std::shared_ptr<SharedPool> pool);
// This process leaves the database: what its calls did goes to the pool, which it then lets go (unless another
// pool of the database has taken its place); a pool of its own takes the statements from then on.
void leavePool(const QString& database, const SharedPool* pool);
// ALTER SYSTEM FLUSH SHARED_POOL: the statements no program runs now are forgotten.
void flush(const QString& database);

// The text kept and shown of a statement: a password after IDENTIFIED BY is masked.
QString keptText(const QString& sql);

// Oracle's SQL_ID of a text (13 characters) and its hash value.
QString sqlId(const QString& text, quint32* hashValue = nullptr);
// The same from the text's UTF-8 bytes: the 64 bits the SQL_ID spells in base 32, whose low half is the hash value,
// and their 13 characters.
quint64 sqlIdNumber(QByteArrayView utf8);
std::array<char, 13> sqlIdDigits(quint64 number);

// KL_SQLAREA_JSON(), KL_OPEN_CURSORS_JSON(), KL_SESSION_CALLS_JSON() and KL_ACCESS_JSON(): the statements of the
// shared pool, open cursors, each session's last two statements and the objects they use, as JSON arrays for the
// views; those of other processes' sessions as they published them.
void registerFunctions(sqlite3* db, const QString& database);

} // namespace platform::db::embedded::sqlarea
