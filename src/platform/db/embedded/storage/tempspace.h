#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;

namespace platform::db::embedded {

// A temporary tablespace as the catalog knows it: its files, their growth, and the extents its sort segments take.
struct TempTablespace
{
    struct File
    {
        QString path;
        bool autoextend = false;
        qint64 maxBytes = 0;
        qint64 increment = 0;
    };
    QString name;
    std::vector<File> files; // none: the tablespace lies in the database's own file, which bounds nothing here
    qint64 extentBytes = 1048576;
    qint64 blockSize = 8192;

    // The temporary tablespace of the user.
    static TempTablespace ofUser(sqlite3* db, const QString& user);
};

// What the sorts, hashes and index builds of a session write out of memory: SQLite sorts within the page cache's size
// (its work area) and writes the rest to files of its own, as hashes and other transient tables write the pages their
// cache cannot hold. Those writes are the session's temporary segments, counted against the temporary tablespace of
// its user. The tablespace's use is the sum over the program's sessions; its files grow by their NEXT up to their
// MAXSIZE when AUTOEXTEND is on, and a write beyond what they can hold is refused, the statement failing with
// ORA-01652. The extents every program's sessions hold are counted together (SharedTempSegments), so that the
// tablespace's room is shared by them all.
class TempSpaceUse : public std::enable_shared_from_this<TempSpaceUse>
{
public:
    enum Kind { Sort, Hash, KindCount };

    explicit TempSpaceUse(QString database);
    ~TempSpaceUse();
    TempSpaceUse(const TempSpaceUse&) = delete;
    TempSpaceUse& operator=(const TempSpaceUse&) = delete;

    // The connection whose statements write for this session, until detach().
    void attach(sqlite3* db);
    void detach();
    void identify(int sid, int serial, const QString& user);
    // The tablespace the session's writes count against from now on.
    void setTablespace(const TempTablespace& tablespace);

    // A temporary file of the kind grows by `bytes`: false when the tablespace has no room for them.
    bool take(Kind kind, qint64 bytes);
    void give(Kind kind, qint64 bytes);
    void countDiskSort() { m_diskSorts.fetch_add(1, std::memory_order_relaxed); }
    // The sorts that went to disk since the last call.
    qint64 takeDiskSorts() { return m_diskSorts.exchange(0, std::memory_order_relaxed); }
    // ORA-01652's arguments (the extent's blocks and the tablespace) for a write refused since the last call, once.
    std::optional<std::pair<qint64, QString>> takeRefusal();

    // The file of this session's statements: the temporary files SQLite opens while one of them runs on this thread
    // belong to the session of its connection.
    class Running
    {
    public:
        explicit Running(sqlite3* db);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        sqlite3* m_previous;
        bool m_sortCounted;
    };

    // The account of the connection running a statement on this thread, for a temporary file of `flags` (SQLite's
    // open flags) being opened; null for any other file or when no session's statement runs.
    static std::shared_ptr<TempSpaceUse> forOpenedFile(int flags, Kind* kind);

    // KL_TEMP_SEGMENTS_JSON(): the temporary segments of every program's sessions on the database, a JSON array of
    // objects of sid, serial, user, tablespace, kind (SORT, HASH), extents and blocks.
    // KL_SORT_SEGMENTS_JSON(): the use of each temporary tablespace of the database by every program: tablespace, used,
    // the most it held at once (high), the largest single sort (largest) and the sessions using it now (users).
    static void registerFunctions(sqlite3* db, const QString& database);
    // The instance starts: no session of any program holds temporary space.
    static void instanceStarts(const QString& database);

    struct Pool;

private:
    // Shows what the session holds to every program; the caller holds m_mutex.
    void publishHolding() const;

    QString m_database;
    sqlite3* m_db = nullptr;
    int m_sid = 0;
    int m_serial = 0;
    QString m_user;
    mutable std::mutex m_mutex;
    TempTablespace m_tablespace;
    std::shared_ptr<Pool> m_pool;
    qint64 m_held[KindCount] = {};
    std::optional<std::pair<qint64, QString>> m_refusal;
    std::atomic<qint64> m_diskSorts { 0 };
};

// A temporary file of a session, opened through the database's file system: it counts the bytes it reaches.
class TempSpaceFile
{
public:
    TempSpaceFile(std::shared_ptr<TempSpaceUse> use, TempSpaceUse::Kind kind);
    ~TempSpaceFile();
    TempSpaceFile(const TempSpaceFile&) = delete;
    TempSpaceFile& operator=(const TempSpaceFile&) = delete;

    // A write reaching `end`: false when the tablespace has no room for it.
    bool write(qint64 end);
    void truncate(qint64 size);

private:
    std::shared_ptr<TempSpaceUse> m_use;
    TempSpaceUse::Kind m_kind;
    qint64 m_extent = 0;
};

} // namespace platform::db::embedded
