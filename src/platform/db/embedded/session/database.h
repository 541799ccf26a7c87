#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/db/backend.h"
#include "platform/db/embedded/diag/diagnostics.h"
#include "platform/db/embedded/session/instance/instancefile.h"
#include "platform/db/embedded/session/instance/instancemembers.h"
#include "platform/db/embedded/session/instance/instancestate.h"
#include "platform/db/embedded/session/instance/instancestatistics.h"
#include "platform/db/embedded/session/instance/parameterchanges.h"
#include "platform/db/embedded/session/instance/sequencemarks.h"
#include "platform/db/embedded/session/instance/serverprocesses.h"
#include "platform/db/embedded/session/instance/sharedflags.h"
#include "platform/db/embedded/session/instance/sharedpool.h"
#include "platform/db/embedded/session/interrupts/killswitch.h"
#include "platform/db/embedded/session/locks/writerwake.h"
#include "platform/db/embedded/session/sessiondirectory.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace platform::db::embedded {

// One embedded database file as the whole process shares it: its sessions and its sequence caches.
// Sessions keep their own SQLite connections; this object holds what must be common to them. The sessions are
// also published beside the file, so the session views of every process that opens it list them all.
// The user the program runs as on the operating system (V$SESSION.OSUSER).
QString operatingSystemUser();

// A transaction's lock on a table: ROW SHARE 2, ROW EXCLUSIVE 3 (what DML takes), SHARE 4, SHARE ROW EXCLUSIVE 5,
// EXCLUSIVE 6.
struct TableLock
{
    qint64 objectId = 0;
    int mode = 3;
};
constexpr int kRowExclusive = 3;

class Database
{
public:
    struct SessionInfo
    {
        int sid = 0;
        int serial = 0;
        qint64 userId = 0;
        QString user;
        QString schema;
        QString program;
        QString osUser = operatingSystemUser();
        QDateTime logonTime;
        QString spid; // its server process's number, given as it is added
        QString module;
        QString action;
        QString clientInfo;
        QDateTime transactionStart; // null while the session has no transaction
        // The tables its transaction changed or locked, with the mode of its TM lock on each (V$LOCK.LMODE).
        std::vector<TableLock> lockedObjects;
        int sqlTrace = 0; // the level of its SQL trace (event 10046), 0 while off
        bool killed = false;
        std::uint32_t incarnation = 0; // of the instance it logged on to
        int blocker = 0; // the session whose transaction this one waits for, 0 while it waits for none
        QDateTime waitStart;
        std::shared_ptr<SessionKillSwitch> killSwitch; // this process's sessions only
    };
    // A session holding a transaction, as a waiting session names it.
    struct TransactionHolder
    {
        int sid = 0;
        int serial = 0;
        QString user;
    };
    // MarkedForKill: the session belongs to another process, which has not ended it in the time waited.
    enum class KillResult { Killed, NoSuchSession, CurrentSession, MarkedForKill };

    // The shared object of a file, opened (and for the demo service created) on first use. A file that is not
    // an embedded database gives ORA-01122 and is left as it is.
    static std::shared_ptr<Database> open(const QString& path, bool createAsDemo);

    ~Database();
    QString path() const { return m_path; }

    int addSession(SessionInfo info);
    void removeSession(int sid);
    int serialOf(int sid) const;
    void setSessionSchema(int sid, const QString& schema);
    void setSessionApplication(int sid, const QString& module, const QString& action, const QString& clientInfo);
    // Sets the SQL trace level of the session with that number and serial number (0 switches it off). A session of
    // another process is set by that process, which is asked to as for a kill and waited for; NotAnswered when it
    // has not in the time waited (the request is then withdrawn).
    enum class TraceResult { Set, NoSuchSession, NotAnswered };
    TraceResult setSessionSqlTrace(int sid, int serial, int level);
    // The trace level a session of this process runs at: its own, or 1 while the instance traces every session.
    int sqlTraceLevel(int sid) const;
    // SQL_TRACE of the instance (ALTER SYSTEM SET SQL_TRACE), set by any program.
    bool instanceSqlTrace() const;
    // OPEN_CURSORS in force, set by any program: the most cursors a session may hold open at once.
    int openCursorsLimit() const;
    // ALTER SYSTEM changed parameters in force: every program reads again the ones its sessions act on.
    void parametersChanged();
    // The operating system's number of a session's server process, as V$PROCESS.SPID and the trace file name give it.
    QString serverProcessId(int sid) const;
    // The instance's parameters, apart from the data; null where the folder beside the file cannot be written.
    InstanceFile* instanceFile() const { return m_instance.get(); }
    // The instance's statistics and waits (every program's sessions), with what this program's sessions counted
    // since the last time added.
    const InstanceStatistics& instanceStatistics();
    // What wakes the sessions of every process that wait for the write lock.
    WriterWake& writerWake() { return m_writerWake; }
    // The diagnostic folders: the trace files and the alert log.
    const DiagnosticFolders& diagnostics() const { return *m_diagnostics; }
    // What the start found of a write-ahead log lost with committed changes (the text of ORA-00313), told to each
    // logon of this program; empty when the log was whole.
    QString lostLogMessage() const { return m_lostLog; }
    // Ends the session with that number and serial number at once (its transaction rolled back); it learns of it at
    // its next call. A session of another process is ended by that process, which is asked to and waited for.
    KillResult killSession(int sid, int serial, int bySid);
    // Ends every session of this process at once, as killSession ends one: a pluggable database closes under them.
    void killAllSessions();
    // SHUTDOWN by the session `bySid`: new logons are refused at once; NORMAL waits until every other session of every
    // program has ended, TRANSACTIONAL until none holds a transaction, then the instance goes down and the sessions
    // left are ended, their transactions rolled back, each meeting ORA-01089 (ORA-03113 after ABORT) at its next call.
    // A wait stops with ORA-01013 when `cancelled` says so. ORA-01034 when the instance is down already.
    void shutdown(int bySid, ShutdownMode mode, const std::function<bool()>& cancelled);
    // STARTUP: the instance opens again; ORA-01081 when it is not down.
    void startup();
    // The instance's state as every program sees it: calls need it up, logons open.
    InstanceState::Mode instanceMode() const { return m_instanceState.mode(); }
    // The error a shutdown ended the session with, 0 for a session it did not end.
    int shutdownErrorOf(int sid) const;

    // The shared object of a file while this process has it open, else null.
    static std::shared_ptr<Database> ifOpen(const QString& path);
    // The session that holds a transaction, other than the one asking; none when no session has one.
    std::optional<TransactionHolder> transactionHolder(int exceptSid) const;
    // A session starts or ends waiting for another's transaction (blocker 0), for the lock and wait views.
    void setSessionWait(int sid, int blocker);
    // A session's transaction, for the lock and transaction views: started, a table it changes or locks in a mode,
    // ended (giving the tables it changed).
    void startTransaction(int sid);
    void lockObject(int sid, qint64 objectId, int mode = kRowExclusive);
    std::vector<qint64> endTransaction(int sid);
    // The sessions of every process as a JSON array, for the V$SESSION family of views.
    QString sessionsJson() const;
    // A session of this process starts or ends a call: V$SESSION shows it ACTIVE meanwhile, in every process.
    void setSessionInCall(int sid, bool inCall) { m_sessionsInCall.set(sid, inCall); }

    // The next value of a sequence: kept in memory, with the catalog's LAST_NUMBER moved ahead a cache at a time.
    // Each block of a cache is taken from the marks every program shares (SequenceMarks), where the instance has its
    // file.
    qint64 nextSequenceValue(sqlite3* sessionDb, qint64 sequenceId);
    // The sequence's definition changed: read again from the catalog at its next value.
    void forgetSequence(qint64 sequenceId);
    // The catalog's LAST_NUMBER was set (a sequence made or restarted): numbers start there again in every program.
    void restartSequence(qint64 sequenceId);
    // Drops what is kept of sequences the catalog no longer has, such as one a failed statement made and used:
    // its number may name a new object later.
    void forgetMissingSequences(sqlite3* sessionDb);
    // Writes the cached high-water marks that could not be written while another session held the write lock.
    void flushSequences();

    // A SQLite connection left by an ended session, or null. Reusing one spares a logon reading the schema of
    // every table again, as a server keeps its dictionary cached between sessions.
    sqlite3* takeIdleConnection();
    // Keeps the connection of an ended session for a later logon, or closes it when enough are kept. The
    // connection must have no statement and no transaction open.
    void keepIdleConnection(sqlite3* db);
    // A new SQLite connection to the file, set up for a session.
    sqlite3* openConnection() const;
    // Opens a connection and reads the schema into it for a logon about to come, unless an idle one is there that no
    // other logon under way was promised.
    void prepareIdleConnection();

private:
    explicit Database(const QString& path);
    void openSystemConnection();
    // Writes a session's description for the other processes; the caller holds m_mutex.
    void publishSession(const SessionInfo& session);
    // Applies a change to a session of this process and publishes it when the change says it changed anything.
    void changeSession(int sid, const std::function<bool(SessionInfo&)>& change);
    // Ends a session of this process as killSession does; NoSuchSession for any other, which it leaves alone.
    KillResult killOwnSession(int sid, int serial, int bySid);
    KillResult killInOtherProcess(int sid, int serial);
    bool setOwnSessionSqlTrace(int sid, int serial, int level);
    // The description another process publishes of the session with that number and serial number, not killed.
    std::optional<QJsonObject> liveInOtherProcess(int sid, int serial) const;
    // Waits, a few seconds at most, until another process has done what it was asked; false when it has not.
    static bool otherProcessAnswered(const std::function<bool()>& done);
    // Ends the sessions of this process that other processes ask to end, and sets the trace they ask for, and
    // publishes what its sessions run, until the object goes.
    void watchKillRequests();
    // Writes what the sessions run and their figures for the other programs' sessions to read (sqlarea.h), when it
    // has changed, and adds what they counted to the instance's statistics.
    void publishCalls();
    // Adds what this program's sessions counted since the last time to the instance's statistics.
    void countInstanceFigures();
    // "Starting ORACLE instance" in the alert log.
    void writeStartAlert();
    // Whether a session but `bySid` of any program is logged on, not ended.
    bool othersLoggedOn(int bySid) const;
    // Ends every session but `bySid` of every program, waiting for the other programs to end theirs.
    void endOtherSessions(int bySid);
    // LAST_NUMBER as the file holds it now, written by this program or another.
    std::optional<qint64> catalogLastNumber(qint64 sequenceId) const;

    struct SequenceState
    {
        qint64 next = 0;
        qint64 increment = 1;
        qint64 highWater = 0; // LAST_NUMBER as it should be in the catalog
        qint64 minValue = 1;
        qint64 maxValue = 0;
        bool cycle = false;
        qint64 cache = 20;
        bool dirty = false;
    };

    QString m_path;
    sqlite3* m_system = nullptr;
    mutable QMutex m_mutex;
    std::map<int, SessionInfo> m_sessions;
    SessionDirectory m_directory;
    InstanceMembers m_members;
    bool m_started = false; // opened: in the instance, started by this program or joined
    QString m_lostLog;
    WriterWake m_writerWake;
    ServerProcesses m_serverProcesses;
    SharedFlags m_sessionsInCall;
    ParameterChanges m_parameterChanges;
    InstanceState m_instanceState;
    InstanceStatistics m_instanceStatistics;
    std::unique_ptr<InstanceFile> m_instance;
    std::shared_ptr<SharedPool> m_sharedPool;
    std::unique_ptr<SequenceMarks> m_sequenceMarks;
    int m_nextSid = 1; // used when the directory cannot be
    std::map<qint64, SequenceState> m_sequences;
    std::vector<sqlite3*> m_idleConnections;
    int m_promisedIdle = 0; // the idle connections prepared for logons under way
    // Reads the parameters the sessions act on again when a program has changed them since they were read.
    void refreshParameters() const;
    mutable std::atomic<std::uint32_t> m_parametersRead { 0 };
    mutable std::atomic<bool> m_parametersKnown { false };
    mutable std::atomic<bool> m_instanceSqlTrace { false };
    mutable std::atomic<int> m_openCursorsLimit { 300 };
    mutable qint64 m_bufferCacheBytes = -1; // DB_CACHE_SIZE as last read, under m_mutex
    std::atomic<int> m_tracedSessions { 0 }; // the sessions whose own SQL trace is on
    std::unique_ptr<DiagnosticFolders> m_diagnostics;
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    static constexpr quint64 kNothingPublished = ~quint64(0);
    quint64 m_callsPublished = kNothingPublished; // the generation of the sessions' calls last published
    qint64 m_figuresPublished = 0; // the sum of the sessions' figures last published
    bool m_stopWatching = false;
    std::thread m_killWatcher;
};

} // namespace platform::db::embedded
