#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/systemparameters.h"

#include "platform/db/embedded/catalog/catalogschema.h"
#include "platform/db/embedded/demodatabase.h"
#include "platform/db/embedded/json/jsonvalue.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/autonomous.h"
#include "platform/db/embedded/session/nospace.h"
#include "platform/db/embedded/session/redolog.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/functions/momentorder.h"
#include "platform/db/embedded/statistics/instancememory.h"
#include "platform/db/embedded/statistics/sessionstats.h"
#include "platform/db/embedded/statistics/sqlarea.h"
#include "platform/db/embedded/statistics/waitevents.h"
#include "platform/db/embedded/storage/spacereserve.h"
#include "platform/db/embedded/storage/tempspace.h"
#include "platform/win/knownfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRecursiveMutex>
#include <QScopeGuard>

#include <algorithm>
#include <limits>

#include <pwd.h>
#include <unistd.h>

namespace platform::db::embedded {

namespace {

QRecursiveMutex g_registryMutex;
std::map<QString, std::weak_ptr<Database>>& registry()
{
    static std::map<QString, std::weak_ptr<Database>> databases;
    return databases;
}

[[noreturn]] void notADatabase(const QString& path)
{
    raise(ora::kDatabaseFileFailedVerification, { path });
}

// Another program starting the instance, or recovering the file after a program that died, holds the file for a
// moment: opening it waits for that as a session waits for a lock, and a file busy beyond the wait is busy, not
// damaged.
constexpr int kFileBusyWaitMs = 60000;

bool isBusy(const SqliteError& error)
{
    const int primary = error.code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Checks the file's header without opening it as a database: a file of another kind is left as it is. The pages
// themselves are checked as they are read.
void verifyHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        notADatabase(path);
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        notADatabase(path);
    const auto byte = [&](int at) { return static_cast<unsigned char>(header[at]); };
    const int pageSize = byte(16) << 8 | byte(17);
    const bool pageSizeValid = pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
    const auto formatValid = [](int version) { return version == 1 || version == 2; };
    if (!pageSizeValid || !formatValid(byte(18)) || !formatValid(byte(19)))
        notADatabase(path);
}

} // namespace

QString operatingSystemUser()
{
    static const QString name = [] {
        if (const passwd* account = getpwuid(geteuid()))
            return QString::fromLocal8Bit(account->pw_name);
        return qEnvironmentVariable("USER");
    }();
    return name;
}

std::shared_ptr<Database> Database::open(const QString& path, bool createAsDemo)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&g_registryMutex);
    if (auto existing = registry()[key].lock())
        return existing;
    if (!QFileInfo::exists(key)) {
        if (!createAsDemo)
            raise(ora::kOracleNotAvailable, { QDir::toNativeSeparators(key) });
        platform::win::makeFolder(QFileInfo(key).absolutePath(), true);
        // Programs started together on a new installation: one of them builds the file, the others wait for it.
        QLockFile building(key + QStringLiteral(".lock"));
        building.setStaleLockTime(0);
        building.lock();
        if (!QFileInfo::exists(key))
            buildInPlace(key, buildDemoDatabase);
    }
    // A file made by an earlier version others could read.
    for (const char* suffix : { "", "-wal", "-shm" }) {
        if (QFileInfo::exists(key + QLatin1String(suffix)))
            platform::win::keepFilePrivate(key + QLatin1String(suffix));
    }
    verifyHeader(key);
    std::shared_ptr<Database> database(new Database(key));
    database->openSystemConnection();
    registry()[key] = database;
    return database;
}

Database::Database(const QString& path)
    : m_path(path)
    , m_directory(path)
    , m_members(SessionDirectory::folderOf(path))
    , m_writerWake(SessionDirectory::folderOf(path))
    , m_serverProcesses(SessionDirectory::folderOf(path))
    , m_sessionsInCall(SessionDirectory::folderOf(path), QStringLiteral("in-call"))
    , m_parameterChanges(SessionDirectory::folderOf(path))
    , m_instanceState(SessionDirectory::folderOf(path))
    , m_instanceStatistics(SessionDirectory::folderOf(path))
    , m_diagnostics(std::make_unique<DiagnosticFolders>(path, QFileInfo(path).completeBaseName().toUpper()))
{
    installMomentOrder();
    if (m_directory.usable())
        m_killWatcher = std::thread([this] { watchKillRequests(); });
}

Database::~Database()
{
    if (m_killWatcher.joinable()) {
        {
            const std::lock_guard lock(m_watchMutex);
            m_stopWatching = true;
        }
        m_watchWake.notify_all();
        m_killWatcher.join();
    }
    flushSequences();
    // What this program did stays in the instance after it has left.
    sqlarea::leavePool(m_path, m_sharedPool.get());
    countInstanceFigures();
    for (sqlite3* db : m_idleConnections)
        sqlite3_close_v2(db);
    sqlite3_close_v2(m_system);
    if (m_members.leave() && m_started && m_instanceState.mode() != InstanceState::Mode::Down) {
        const qint64 pid = QCoreApplication::applicationPid();
        m_diagnostics->writeAlert({ QStringLiteral("Shutting down ORACLE instance (normal) (OS id: %1)").arg(pid),
            QStringLiteral("Instance shutdown complete (OS id: %1)").arg(pid) });
    }
    m_members.left();
}

sqlite3* Database::takeIdleConnection()
{
    QMutexLocker lock(&m_mutex);
    if (m_idleConnections.empty())
        return nullptr;
    sqlite3* db = m_idleConnections.back();
    m_idleConnections.pop_back();
    m_promisedIdle = std::min(std::max(0, m_promisedIdle - 1), int(m_idleConnections.size()));
    return db;
}

void Database::keepIdleConnection(sqlite3* db)
{
    // As many as the sessions of a burst that end together (a load test's eight workers) leave for the next one.
    constexpr size_t kIdleConnections = 8;
    QMutexLocker lock(&m_mutex);
    if (m_idleConnections.size() < kIdleConnections) {
        m_idleConnections.push_back(db);
        return;
    }
    lock.unlock();
    sqlite3_close_v2(db);
}

sqlite3* Database::openConnection() const
{
    sqlite3* db = nullptr;
    // Serialized: a session that kills this one rolls its transaction back from its own thread. Its log draws on the
    // database's reserve when the disk is full.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI, SpaceReserve::fileSystemName())
        != SQLITE_OK) {
        sqlite3_close_v2(db);
        raise(ora::kDatabaseFileFailedVerification, { m_path });
    }
    try {
        sqlite3_extended_result_codes(db, 1);
        // A double-quoted name that names nothing must stay an error, never become a string.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        execSql(db,
            QStringLiteral("PRAGMA foreign_keys = ON; PRAGMA case_sensitive_like = ON; PRAGMA trusted_schema = ON; "
                           "PRAGMA legacy_alter_table = ON"));
        AutonomousTransactions::prepareConnection(db);
        if (m_instance)
            m_instance->attachTo(db);
        // Deleted rows are wiped from the pages that stay in use; the pages a DROP or TRUNCATE frees go to the free
        // list as they are instead of each being written out once more.
        execSql(db, QStringLiteral("PRAGMA secure_delete = FAST"));
    } catch (const SqliteError&) {
        const bool diskFull = diskWasFull(db);
        sqlite3_close_v2(db);
        if (diskFull)
            raiseDiskFull(m_path);
        throw;
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

void Database::prepareIdleConnection()
{
    // Each logon under way has an idle connection of its own: sessions that log on together (a load test's workers)
    // read the schema each on its own thread, none of them at its logon.
    {
        QMutexLocker lock(&m_mutex);
        if (int(m_idleConnections.size()) > m_promisedIdle) {
            ++m_promisedIdle;
            return;
        }
    }
    sqlite3* db = openConnection();
    QMutexLocker lock(&m_mutex);
    m_idleConnections.push_back(db);
    m_promisedIdle = std::min(m_promisedIdle + 1, int(m_idleConnections.size()));
}

void Database::openSystemConnection()
{
    // Looked at before the file is opened, which starts a new log.
    if (m_members.first() && redolog::lostWithCommits(m_path))
        m_lostLog = oraText(ora::kLogMembersOpenFailed, { QStringLiteral("1"), m_path + QStringLiteral("-wal") });
    // URIs name the instance's file as it is attached read-only (InstanceFile).
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_system, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(m_system);
        m_system = nullptr;
        notADatabase(m_path);
    }
    bool instanceStarts = true;
    sqlite3_busy_timeout(m_system, kFileBusyWaitMs);
    try {
        // Read before anything is written: a file without the engine's catalog is left as it is.
        Statement version(m_system, QStringLiteral("SELECT VALUE FROM KL$META WHERE NAME = 'CATALOG_VERSION'"));
        if (!version.step())
            notADatabase(m_path);
        const bool current = version.text(0).toInt() == kCatalogVersion;
        version = Statement();
        execSql(m_system, QStringLiteral("PRAGMA journal_mode=WAL"));
        if (!current) {
            execSql(m_system, QStringLiteral("BEGIN IMMEDIATE"));
            installDictionary(m_system);
            execSql(m_system, QStringLiteral("COMMIT"));
        }
        // A program that opens the file while another has it open joins the instance that one started (and may
        // hold a transaction): the start-up writes are the first program's.
        instanceStarts = m_members.first();
        try {
            m_instance = std::make_unique<InstanceFile>(m_path, m_system);
            m_instance->attachTo(m_system);
            m_sequenceMarks = std::make_unique<SequenceMarks>(*m_instance);
        } catch (const DatabaseError&) {
            // A folder that cannot be written keeps the instance's state in the database file.
            m_sequenceMarks.reset();
            m_instance.reset();
        } catch (const SqliteError&) {
            m_sequenceMarks.reset();
            m_instance.reset();
        }
        m_sharedPool = std::make_shared<SharedPool>(m_instance ? m_instance->path() : QString(), instanceStarts);
        sqlarea::usePool(m_path, m_sharedPool);
        if (instanceStarts) {
            // A shutdown whose program died before it ended left the instance open.
            m_instanceState.cancelClosing();
            TempSpaceUse::instanceStarts(m_path);
            m_instanceStatistics.clear();
            if (m_instance)
                m_instance->changeDerived(&systemparameters::applySpfile);
            else
                systemparameters::applySpfile(m_system);
            // The time of the start need not wait for the disk: the next commit or the checkpoint at the end takes
            // it there.
            const UnsyncedCommits unsynced(m_system);
            execSql(m_system,
                QStringLiteral(
                    "INSERT OR REPLACE INTO KL$META(NAME, VALUE) VALUES ('STARTED', datetime('now','localtime'))"));
        }
        refreshParameters();
        Statement instance(m_system, QStringLiteral("SELECT VALUE FROM KL$PARAMETERS WHERE NAME = 'instance_name'"));
        if (instance.step() && !instance.text(0).isEmpty())
            m_diagnostics = std::make_unique<DiagnosticFolders>(m_path, instance.text(0));
    } catch (const SqliteError& error) {
        // A disk with no room left refuses the start-up's writes: the file itself is sound.
        if (diskWasFull(m_system))
            raiseDiskFull(m_path);
        if (isBusy(error))
            raise(ora::kResourceBusy);
        notADatabase(m_path);
    }
    sqlite3_busy_timeout(m_system, 0);
    m_started = true;
    const auto joined = qScopeGuard([this] { m_members.joined(); });
    if (!instanceStarts)
        return;
    // The folder of the stock DATA_PUMP_DIR, private to its owner as the database's own folder.
    const QString dataPump = QFileInfo(m_path).absolutePath() + QStringLiteral("/dpdump");
    if (QDir().mkpath(dataPump))
        QFile::setPermissions(dataPump, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An instance shut down stays down until STARTUP.
    if (m_instanceState.mode() != InstanceState::Mode::Down)
        writeStartAlert();
}

void Database::writeStartAlert()
{
    QStringList alert {
        QStringLiteral("Starting ORACLE instance (normal) (OS id: %1)").arg(QCoreApplication::applicationPid()),
        QStringLiteral("Database file: ") + m_path
    };
    if (!m_lostLog.isEmpty())
        alert.append((QStringLiteral("ORA-%1: ").arg(ora::kLogMembersOpenFailed, 5, 10, QLatin1Char('0')) + m_lostLog)
                         .split(u'\n'));
    alert.append(QStringLiteral("Completed: ALTER DATABASE OPEN"));
    m_diagnostics->writeAlert(alert);
}

int Database::addSession(SessionInfo info)
{
    QMutexLocker lock(&m_mutex);
    info.sid = m_directory.claim();
    if (info.sid == 0)
        info.sid = m_nextSid++;
    info.serial = int(QRandomGenerator::global()->bounded(1, 65535));
    info.spid = m_serverProcesses.next();
    info.incarnation = m_instanceState.incarnation();
    m_tracedSessions += int(info.sqlTrace != 0);
    m_sessionsInCall.set(info.sid, false);
    m_sessions[info.sid] = info;
    publishSession(info);
    return info.sid;
}

QString Database::serverProcessId(int sid) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(sid);
    return it == m_sessions.end() ? QString() : it->second.spid;
}

int Database::serialOf(int sid) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(sid);
    return it == m_sessions.end() ? 0 : it->second.serial;
}

void Database::removeSession(int sid)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(sid);
    if (it != m_sessions.end() && it->second.sqlTrace != 0)
        --m_tracedSessions;
    m_sessions.erase(sid);
    m_directory.release(sid);
}

namespace {

// A session as the other processes read it, a JSON object. Written by hand: it is written at each start and end of
// a transaction and at each table it locks, while the transaction holds the database's write lock.
QByteArray sessionText(const Database::SessionInfo& s)
{
    static const QString process = QString::number(QCoreApplication::applicationPid());
    const auto timeOrNull
        = [](const QDateTime& time) { return time.isNull() ? QStringLiteral("null") : jsonString(storeDate(time)); };
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    QString locked;
    QString lockModes;
    for (const TableLock& lock : s.lockedObjects) {
        const QLatin1StringView separator(locked.isEmpty() ? "" : ",");
        locked += separator + QString::number(lock.objectId);
        lockModes += separator + QString::number(lock.mode);
    }
    const QString text
        = QStringLiteral("{\"sid\":%1,\"serial\":%2,\"userId\":%3,\"user\":%4,\"schema\":%5,\"program\":%6,"
                         "\"osUser\":%7,\"logon\":%8,\"spid\":%9,\"process\":%10,\"module\":%11,\"action\":%12,"
                         "\"clientInfo\":%13,\"transactionStart\":%14,\"locked\":[%15],\"lockModes\":[%16],"
                         "\"sqlTrace\":%17,\"killed\":%18,\"blocker\":%19,\"waitStart\":%20}")
              .arg(QString::number(s.sid), QString::number(s.serial), QString::number(s.userId), jsonString(s.user),
                  jsonString(s.schema), jsonString(s.program), jsonString(s.osUser), jsonString(storeDate(s.logonTime)),
                  jsonString(s.spid), jsonString(process), jsonString(s.module), jsonString(s.action),
                  jsonString(s.clientInfo), timeOrNull(s.transactionStart), locked, lockModes, flag(s.sqlTrace != 0),
                  flag(s.killed), s.blocker ? QString::number(s.blocker) : QStringLiteral("null"),
                  timeOrNull(s.waitStart));
    return text.toUtf8();
}

} // namespace

void Database::publishSession(const SessionInfo& session)
{
    m_directory.publish(session.sid, sessionText(session));
}

void Database::changeSession(int sid, const std::function<bool(SessionInfo&)>& change)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_sessions.find(sid);
    if (it != m_sessions.end() && change(it->second))
        publishSession(it->second);
}

void Database::setSessionSchema(int sid, const QString& schema)
{
    changeSession(sid, [&](SessionInfo& s) {
        s.schema = schema;
        return true;
    });
}

void Database::setSessionApplication(int sid, const QString& module, const QString& action, const QString& clientInfo)
{
    changeSession(sid, [&](SessionInfo& s) {
        s.module = module;
        s.action = action;
        s.clientInfo = clientInfo;
        return true;
    });
}

void Database::startTransaction(int sid)
{
    changeSession(sid, [](SessionInfo& s) {
        s.transactionStart = QDateTime::currentDateTime();
        return true;
    });
}

void Database::lockObject(int sid, qint64 objectId, int mode)
{
    changeSession(sid, [objectId, mode](SessionInfo& s) {
        const auto held = std::find_if(s.lockedObjects.begin(), s.lockedObjects.end(),
            [objectId](const TableLock& lock) { return lock.objectId == objectId; });
        if (held == s.lockedObjects.end()) {
            s.lockedObjects.push_back({ objectId, mode });
            return true;
        }
        // SHARE with ROW EXCLUSIVE is SHARE ROW EXCLUSIVE; otherwise the stronger mode holds.
        constexpr int kShare = 4;
        constexpr int kShareRowExclusive = 5;
        const bool shareWithRowExclusive
            = std::min(held->mode, mode) == kRowExclusive && std::max(held->mode, mode) == kShare;
        const int combined = shareWithRowExclusive ? kShareRowExclusive : std::max(held->mode, mode);
        return std::exchange(held->mode, combined) != combined;
    });
}

std::vector<qint64> Database::endTransaction(int sid)
{
    std::vector<qint64> tables;
    changeSession(sid, [&tables](SessionInfo& s) {
        const bool changed = !s.transactionStart.isNull() || !s.lockedObjects.empty();
        s.transactionStart = QDateTime();
        for (const TableLock& lock : s.lockedObjects)
            tables.push_back(lock.objectId);
        s.lockedObjects.clear();
        return changed;
    });
    return tables;
}

Database::KillResult Database::killSession(int sid, int serial, int bySid)
{
    const KillResult own = killOwnSession(sid, serial, bySid);
    if (own != KillResult::NoSuchSession)
        return own;
    return liveInOtherProcess(sid, serial) ? killInOtherProcess(sid, serial) : KillResult::NoSuchSession;
}

Database::KillResult Database::killOwnSession(int sid, int serial, int bySid)
{
    std::shared_ptr<SessionKillSwitch> killSwitch;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_sessions.find(sid);
        if (it == m_sessions.end() || it->second.serial != serial)
            return KillResult::NoSuchSession;
        if (sid == bySid)
            return KillResult::CurrentSession;
        killSwitch = it->second.killSwitch;
    }
    // The session is stopped and rolled back before anyone sees it KILLED, so that its next call fails for sure.
    if (killSwitch)
        killSwitch->kill();
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_sessions.find(sid);
        if (it != m_sessions.end() && it->second.serial == serial) {
            SessionInfo& session = it->second;
            session.killed = true;
            session.transactionStart = QDateTime();
            session.lockedObjects.clear();
            session.blocker = 0;
            session.waitStart = QDateTime();
            publishSession(session);
        }
    }
    if (killSwitch)
        m_writerWake.wakeAll();
    return KillResult::Killed;
}

std::optional<QJsonObject> Database::liveInOtherProcess(int sid, int serial) const
{
    QMutexLocker lock(&m_mutex);
    for (const QByteArray& other : m_directory.others()) {
        const QJsonObject o = QJsonDocument::fromJson(other).object();
        if (o.value("sid").toInt() == sid && o.value("serial").toInt() == serial && !o.value("killed").toBool())
            return o;
    }
    return std::nullopt;
}

bool Database::otherProcessAnswered(const std::function<bool()>& done)
{
    // The holder's watcher answers within a moment; a process that does not (one stopped in a debugger) is given
    // up on.
    constexpr auto kWaited = std::chrono::seconds(5);
    constexpr auto kLook = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + kWaited;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kLook);
        if (done())
            return true;
    }
    return false;
}

Database::KillResult Database::killInOtherProcess(int sid, int serial)
{
    {
        QMutexLocker lock(&m_mutex);
        m_directory.requestKill(sid, serial);
    }
    // Not ended in time, the session stays marked for kill, as a server does with a session it cannot end at once.
    return otherProcessAnswered([&] { return !liveInOtherProcess(sid, serial); }) ? KillResult::Killed
                                                                                  : KillResult::MarkedForKill;
}

void Database::watchKillRequests()
{
    constexpr auto kInterval = std::chrono::milliseconds(100);
    std::unique_lock watchLock(m_watchMutex);
    while (!m_watchWake.wait_for(watchLock, kInterval, [this] { return m_stopWatching; })) {
        std::vector<std::pair<int, int>> kills;
        std::vector<SessionDirectory::TraceRequest> traces;
        {
            QMutexLocker lock(&m_mutex);
            kills = m_directory.takeKillRequests();
            traces = m_directory.takeTraceRequests();
        }
        // A request for a session that has ended since (its number now another's) finds no such session here and
        // is dropped: the watcher never asks another process in turn.
        for (const auto& [sid, serial] : kills)
            killOwnSession(sid, serial, 0);
        for (const SessionDirectory::TraceRequest& trace : traces)
            setOwnSessionSqlTrace(trace.sid, trace.serial, trace.level);
        publishCalls();
    }
}

void Database::publishCalls()
{
    // Only the sessions of other programs read what this one's run and counted: with none there is nothing to write,
    // and once one comes all is written whether or not it changed since.
    bool others = false;
    {
        QMutexLocker lock(&m_mutex);
        others = m_directory.hasOthers();
    }
    if (!others) {
        m_callsPublished = kNothingPublished;
        return;
    }
    countInstanceFigures();
    // The sessions' figures change within a call too, as a PL/SQL block runs its statements.
    const qint64 figures = liveFiguresTotal(m_path);
    if (figures != m_figuresPublished) {
        m_figuresPublished = figures;
        m_callsPublished = kNothingPublished;
    }
    const auto figuresOf = [this](int sid) { return publishedFigures(m_path, sid); };
    if (const auto calls = sqlarea::changedSessions(m_path, m_callsPublished, figuresOf)) {
        QMutexLocker lock(&m_mutex);
        for (const auto& [sid, text] : *calls)
            m_directory.publishCalls(sid, text);
    }
}

const InstanceStatistics& Database::instanceStatistics()
{
    countInstanceFigures();
    return m_instanceStatistics;
}

void Database::countInstanceFigures()
{
    const StatisticFigures figures = takeUncountedStatistics(m_path);
    for (int i = 0; i < SessionStatisticCount; ++i)
        m_instanceStatistics.addStatistic(i, figures[size_t(i)]);
    for (const waitevents::Waits& waits : waitevents::takeUncountedWaits(m_path))
        m_instanceStatistics.addWaits(waits.event, { waits.count, waits.microseconds });
}

void Database::killAllSessions()
{
    std::vector<std::pair<int, int>> sessions;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& [sid, session] : m_sessions) {
            if (!session.killed)
                sessions.emplace_back(sid, session.serial);
        }
    }
    for (const auto& [sid, serial] : sessions)
        killOwnSession(sid, serial, 0);
}

std::shared_ptr<Database> Database::ifOpen(const QString& path)
{
    QMutexLocker lock(&g_registryMutex);
    const auto it = registry().find(QFileInfo(path).absoluteFilePath());
    return it == registry().end() ? nullptr : it->second.lock();
}

std::optional<Database::TransactionHolder> Database::transactionHolder(int exceptSid) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto& [sid, s] : m_sessions) {
        if (sid != exceptSid && !s.transactionStart.isNull())
            return TransactionHolder { sid, s.serial, s.user };
    }
    for (const QByteArray& other : m_directory.others()) {
        const QJsonObject o = QJsonDocument::fromJson(other).object();
        if (!o.value("transactionStart").isNull() && !o.value("transactionStart").isUndefined())
            return TransactionHolder { o.value("sid").toInt(), o.value("serial").toInt(), o.value("user").toString() };
    }
    return std::nullopt;
}

void Database::setSessionWait(int sid, int blocker)
{
    changeSession(sid, [blocker](SessionInfo& s) {
        if (s.blocker == blocker)
            return false;
        s.blocker = blocker;
        s.waitStart = blocker ? QDateTime::currentDateTime() : QDateTime();
        return true;
    });
}

Database::TraceResult Database::setSessionSqlTrace(int sid, int serial, int level)
{
    if (setOwnSessionSqlTrace(sid, serial, level))
        return TraceResult::Set;
    if (!liveInOtherProcess(sid, serial))
        return TraceResult::NoSuchSession;
    {
        QMutexLocker lock(&m_mutex);
        m_directory.requestTrace({ sid, serial, level });
    }
    const bool answered = otherProcessAnswered([&] {
        const std::optional<QJsonObject> other = liveInOtherProcess(sid, serial);
        return !other || other->value("sqlTrace").toBool() == (level != 0);
    });
    if (answered)
        return TraceResult::Set;
    QMutexLocker lock(&m_mutex);
    m_directory.withdrawTrace(sid);
    return TraceResult::NotAnswered;
}

bool Database::setOwnSessionSqlTrace(int sid, int serial, int level)
{
    bool found = false;
    changeSession(sid, [&](SessionInfo& s) {
        found = s.serial == serial;
        if (found) {
            m_tracedSessions += int(level != 0) - int(s.sqlTrace != 0);
            s.sqlTrace = level;
        }
        return found;
    });
    return found;
}

int Database::sqlTraceLevel(int sid) const
{
    // Asked at every call of every session: the sessions' table is looked at only while one of them traces.
    const int instance = instanceSqlTrace() ? 1 : 0;
    if (m_tracedSessions.load(std::memory_order_relaxed) == 0)
        return instance;
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(sid);
    const int own = it == m_sessions.end() ? 0 : it->second.sqlTrace;
    return own ? own : instance;
}

bool Database::instanceSqlTrace() const
{
    refreshParameters();
    return m_instanceSqlTrace.load(std::memory_order_relaxed);
}

int Database::openCursorsLimit() const
{
    refreshParameters();
    return m_openCursorsLimit.load(std::memory_order_relaxed);
}

void Database::parametersChanged()
{
    m_parameterChanges.changed();
    refreshParameters();
}

void Database::refreshParameters() const
{
    const std::uint32_t count = m_parameterChanges.count();
    if (m_parametersKnown.load(std::memory_order_acquire) && m_parametersRead.load(std::memory_order_relaxed) == count)
        return;
    QMutexLocker lock(&m_mutex);
    try {
        Statement s(m_system,
            QStringLiteral("SELECT (SELECT VALUE FROM KL$PARAMETERS WHERE NAME = 'sql_trace'), (SELECT CAST(VALUE AS "
                           "INTEGER) FROM KL$PARAMETERS WHERE NAME = 'db_cache_size'), (SELECT CAST(VALUE AS INTEGER) "
                           "FROM KL$PARAMETERS WHERE NAME = 'open_cursors')"));
        s.step();
        m_instanceSqlTrace = s.text(0) == u"TRUE";
        if (!s.isNull(2))
            m_openCursorsLimit = int(s.integer(2));
        const qint64 cacheBytes = s.integer(1);
        s = Statement();
        if (cacheBytes != m_bufferCacheBytes) {
            instancememory::setBufferCacheSize(m_system, cacheBytes);
            m_bufferCacheBytes = cacheBytes;
        }
    } catch (const SqliteError&) {
        // The instance's file is being written: read again at the next call.
        return;
    }
    m_parametersRead = count;
    m_parametersKnown = true;
}

QString Database::sessionsJson() const
{
    QMutexLocker lock(&m_mutex);
    QJsonArray array;
    std::vector<QByteArray> texts;
    for (const auto& [sid, s] : m_sessions)
        texts.push_back(sessionText(s));
    for (QByteArray& other : m_directory.others())
        texts.push_back(std::move(other));
    for (const QByteArray& other : texts) {
        const QJsonDocument document = QJsonDocument::fromJson(other);
        if (!document.isObject())
            continue;
        QJsonObject session = document.object();
        session.insert(QStringLiteral("inCall"), m_sessionsInCall.isSet(session.value(QStringLiteral("sid")).toInt()));
        array.append(session);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

qint64 Database::nextSequenceValue(sqlite3* sessionDb, qint64 sequenceId)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_sequences.find(sequenceId);
    if (it == m_sequences.end()) {
        Statement s(sessionDb,
            QStringLiteral("SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, CACHE_SIZE, LAST_NUMBER FROM "
                           "KL$SEQUENCES WHERE OBJECT_ID = ?1"));
        s.bindAll(sequenceId);
        if (!s.step())
            raise(ora::kSequenceDoesNotExist);
        SequenceState state;
        // MIN_VALUE and MAX_VALUE are kept as text: their defaults do not fit 64 bits.
        auto bounded = [](const QString& text) {
            const double value = text.toDouble();
            return value >= 9.2e18 ? std::numeric_limits<qint64>::max()
                : value <= -9.2e18 ? std::numeric_limits<qint64>::min()
                                   : text.toLongLong();
        };
        state.minValue = bounded(s.text(0));
        state.maxValue = bounded(s.text(1));
        state.increment = s.integer(2);
        state.cycle = s.text(3) == u"Y";
        state.cache = std::max<qint64>(1, s.integer(4));
        state.next = s.integer(5);
        state.highWater = state.next;
        it = m_sequences.emplace(sequenceId, state).first;
    }
    SequenceState& seq = it->second;
    const bool ascending = seq.increment > 0;
    const auto beyondLimit = [&](qint64 value) { return ascending ? value > seq.maxValue : value < seq.minValue; };
    const auto limitExceeded = [&] {
        raise(ora::kSequenceLimitExceeded,
            { QString::number(sequenceId), ascending ? QStringLiteral("exceeds") : QStringLiteral("goes below"),
                ascending ? QStringLiteral("MAX") : QStringLiteral("MIN") });
    };
    // The block starting at `first`, or at the start again where it passes the limit of a cycling sequence.
    const auto blockFrom = [&](qint64 first) {
        if (beyondLimit(first)) {
            if (!seq.cycle)
                limitExceeded();
            first = ascending ? seq.minValue : seq.maxValue;
        }
        seq.next = first;
        qint64 block = 0;
        if (__builtin_mul_overflow(seq.increment, seq.cache, &block)
            || __builtin_add_overflow(first, block, &seq.highWater))
            seq.highWater = ascending ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        seq.dirty = true;
        return seq.highWater;
    };
    if ((ascending ? seq.next >= seq.highWater : seq.next <= seq.highWater) || beyondLimit(seq.next)) {
        // The cache used up (or past the limit): the next block is taken where the last any program took ended.
        // Where the catalog is further on (a program that wrote it there), it holds, but past the limit of a cycling
        // sequence, which starts again below it.
        const auto startOfBlock = [&](std::optional<qint64> mark) {
            const qint64 first = mark.value_or(seq.next);
            const std::optional<qint64> catalog = catalogLastNumber(sequenceId);
            const bool catalogFurther = catalog && (ascending ? *catalog > first : *catalog < first);
            return catalogFurther && !(seq.cycle && mark) ? *catalog : first;
        };
        if (m_sequenceMarks)
            m_sequenceMarks->advance(
                sequenceId, [&](std::optional<qint64> mark) { return blockFrom(startOfBlock(mark)); });
        else
            blockFrom(startOfBlock(std::nullopt));
    }
    const qint64 value = seq.next;
    seq.next = value + seq.increment;
    lock.unlock();
    flushSequences();
    return value;
}

std::optional<qint64> Database::catalogLastNumber(qint64 sequenceId) const
{
    if (!m_system)
        return std::nullopt;
    try {
        Statement s(m_system, QStringLiteral("SELECT LAST_NUMBER FROM KL$SEQUENCES WHERE OBJECT_ID = ?1"));
        s.bindAll(sequenceId);
        if (s.step())
            return s.integer(0);
    } catch (const SqliteError&) {
    }
    return std::nullopt;
}

void Database::forgetSequence(qint64 sequenceId)
{
    QMutexLocker lock(&m_mutex);
    m_sequences.erase(sequenceId);
}

void Database::restartSequence(qint64 sequenceId)
{
    QMutexLocker lock(&m_mutex);
    m_sequences.erase(sequenceId);
    if (m_sequenceMarks)
        m_sequenceMarks->forget(sequenceId);
}

void Database::forgetMissingSequences(sqlite3* sessionDb)
{
    QMutexLocker lock(&m_mutex);
    Statement exists(sessionDb, QStringLiteral("SELECT 1 FROM KL$SEQUENCES WHERE OBJECT_ID = ?1"));
    for (auto it = m_sequences.begin(); it != m_sequences.end();) {
        exists.reset();
        exists.bindAll(it->first);
        if (exists.step()) {
            ++it;
            continue;
        }
        if (m_sequenceMarks)
            m_sequenceMarks->forget(it->first);
        it = m_sequences.erase(it);
    }
}

void Database::flushSequences()
{
    QMutexLocker lock(&m_mutex);
    if (!m_system)
        return;
    for (auto& [id, seq] : m_sequences) {
        if (!seq.dirty)
            continue;
        try {
            Statement s(m_system, QStringLiteral("UPDATE KL$SEQUENCES SET LAST_NUMBER = ?1 WHERE OBJECT_ID = ?2"));
            s.bindAll(seq.highWater, id);
            s.exec();
            seq.dirty = false;
        } catch (const SqliteError&) {
            // Another session holds the write lock; the mark is written after its transaction ends.
        }
    }
}

} // namespace platform::db::embedded
