#include "platform/db/embedded/storage/spacereserve.h"

#include "platform/db/embedded/storage/tempspace.h"

#include <QFile>

#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::db::embedded {

namespace {

constexpr char kSuffix[] = "-reserve";
constexpr char kLogSuffix[] = "-wal";

thread_local quint64 t_draws = 0;
std::atomic<quint64> g_draws { 0 };

// A file opened through the reserve's file system: the file of the file system underneath, for a database's log the
// path of the database's reserve, and for a temporary file of a session's statement what it takes of the session's
// temporary space.
struct File
{
    sqlite3_file base;
    sqlite3_file* real;
    char* reserve;
    TempSpaceFile* temp;
};

// A session's temporary file refuses a write beyond its tablespace's room: the statement fails alone (a full disk
// would undo the whole transaction).
constexpr int kTempSpaceRefused = SQLITE_TOOBIG;

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

const sqlite3_io_methods* methods(sqlite3_file* f)
{
    return real(f)->pMethods;
}

// Gives the reserve back to the disk: true when it held room.
bool release(const char* reserve)
{
    const int fd = ::open(reserve, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st = {};
    const bool held = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && ::ftruncate(fd, 0) == 0;
    ::close(fd);
    return held;
}

int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    if (TempSpaceFile* temp = reinterpret_cast<File*>(f)->temp; temp && !temp->write(offset + amount))
        return kTempSpaceRefused;
    const int rc = methods(f)->xWrite(real(f), data, amount, offset);
    const char* reserve = reinterpret_cast<File*>(f)->reserve;
    if ((rc & 0xFF) != SQLITE_FULL || !reserve || !release(reserve))
        return rc;
    ++t_draws;
    g_draws.fetch_add(1, std::memory_order_relaxed);
    return methods(f)->xWrite(real(f), data, amount, offset);
}

int close(sqlite3_file* f)
{
    auto* file = reinterpret_cast<File*>(f);
    const int rc = methods(f)->xClose(file->real);
    sqlite3_free(file->real);
    sqlite3_free(file->reserve);
    delete file->temp;
    file->real = nullptr;
    file->reserve = nullptr;
    file->temp = nullptr;
    return rc;
}

const sqlite3_io_methods kMethods = {
    3,
    &close,
    [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        return methods(f)->xRead(real(f), data, amount, offset);
    },
    &write,
    [](sqlite3_file* f, sqlite3_int64 size) {
        if (TempSpaceFile* temp = reinterpret_cast<File*>(f)->temp)
            temp->truncate(size);
        return methods(f)->xTruncate(real(f), size);
    },
    [](sqlite3_file* f, int flags) { return methods(f)->xSync(real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return methods(f)->xFileSize(real(f), size); },
    [](sqlite3_file* f, int lock) { return methods(f)->xLock(real(f), lock); },
    [](sqlite3_file* f, int lock) { return methods(f)->xUnlock(real(f), lock); },
    [](sqlite3_file* f, int* out) { return methods(f)->xCheckReservedLock(real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return methods(f)->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return methods(f)->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return methods(f)->xDeviceCharacteristics(real(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return methods(f)->iVersion >= 2 ? methods(f)->xShmMap(real(f), region, size, extend, out) : SQLITE_IOERR;
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
        return methods(f)->iVersion >= 2 ? methods(f)->xShmLock(real(f), offset, n, flags) : SQLITE_IOERR;
    },
    [](sqlite3_file* f) {
        if (methods(f)->iVersion >= 2)
            methods(f)->xShmBarrier(real(f));
    },
    [](sqlite3_file* f, int deleteFlag) {
        return methods(f)->iVersion >= 2 ? methods(f)->xShmUnmap(real(f), deleteFlag) : SQLITE_OK;
    },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        if (methods(f)->iVersion >= 3)
            return methods(f)->xFetch(real(f), offset, amount, out);
        *out = nullptr;
        return SQLITE_OK;
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
        return methods(f)->iVersion >= 3 ? methods(f)->xUnfetch(real(f), offset, page) : SQLITE_OK;
    },
};

// The path of the reserve of a database whose log is `name`, or none for any other file.
char* reserveOfLog(const char* name, int flags)
{
    const size_t length = name ? std::strlen(name) : 0;
    const size_t suffix = std::strlen(kLogSuffix);
    if (!(flags & SQLITE_OPEN_WAL) || length <= suffix || std::strcmp(name + length - suffix, kLogSuffix) != 0)
        return nullptr;
    return sqlite3_mprintf("%.*s%s", int(length - suffix), name, kSuffix);
}

class ReserveFileSystem
{
public:
    ReserveFileSystem()
    {
        sqlite3_initialize();
        m_unix = sqlite3_vfs_find("unix");
        m_vfs = *m_unix;
        m_vfs.pNext = nullptr;
        m_vfs.zName = "kl-reserve";
        m_vfs.szOsFile = int(sizeof(File));
        m_vfs.xOpen = &ReserveFileSystem::open;
        sqlite3_vfs_register(&m_vfs, 0);
    }
    static ReserveFileSystem& self();
    const char* name() const { return m_vfs.zName; }

private:
    // The program's default file system at the time, as a test may put one of its own in front.
    sqlite3_vfs* underneath()
    {
        sqlite3_vfs* found = sqlite3_vfs_find(nullptr);
        return found && found != &m_vfs ? found : m_unix;
    }
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        file->reserve = nullptr;
        file->temp = nullptr;
        sqlite3_vfs* vfs = self().underneath();
        file->real = static_cast<sqlite3_file*>(sqlite3_malloc64(sqlite3_uint64(vfs->szOsFile)));
        if (!file->real)
            return SQLITE_NOMEM;
        std::memset(file->real, 0, size_t(vfs->szOsFile));
        const int rc = vfs->xOpen(vfs, name, file->real, flags, outFlags);
        if (!file->real->pMethods) {
            sqlite3_free(file->real);
            file->real = nullptr;
            return rc;
        }
        file->reserve = reserveOfLog(name, flags);
        TempSpaceUse::Kind kind = TempSpaceUse::Sort;
        if (auto use = TempSpaceUse::forOpenedFile(flags, &kind))
            file->temp = new TempSpaceFile(std::move(use), kind);
        file->base.pMethods = &kMethods;
        return rc;
    }

    sqlite3_vfs* m_unix = nullptr;
    sqlite3_vfs m_vfs = {};
};

ReserveFileSystem& ReserveFileSystem::self()
{
    static ReserveFileSystem system;
    return system;
}

} // namespace

const char* SpaceReserve::fileSystemName()
{
    return ReserveFileSystem::self().name();
}

QString SpaceReserve::pathOf(const QString& databasePath)
{
    return databasePath + QLatin1String(kSuffix);
}

void SpaceReserve::keep(const QString& databasePath, qint64 bytes, qint64 freeBytes)
{
    const QByteArray path = QFile::encodeName(pathOf(databasePath));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < bytes && freeBytes >= 2 * (bytes - st.st_size)
        && ::posix_fallocate(fd, 0, bytes) != 0)
        (void)::ftruncate(fd, st.st_size);
    ::close(fd);
}

quint64 SpaceReserve::drawsOnThisThread()
{
    return t_draws;
}

quint64 SpaceReserve::drawsInThisProgram()
{
    return g_draws.load(std::memory_order_relaxed);
}

} // namespace platform::db::embedded
