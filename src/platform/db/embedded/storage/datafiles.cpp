#include "platform/db/embedded/storage/datafiles.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/sqlitefunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::db::embedded {

namespace {

// The lines Oracle adds under a file error for the system's reason.
QString systemReason(int error)
{
    return QStringLiteral("\nLinux-x86_64 Error: %1: %2\nAdditional information: 1")
        .arg(error)
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

[[noreturn]] void creationFailed(const QString& path, int code, const QString& detail)
{
    throw DatabaseError(ora::kErrorCreatingDatabaseFile,
        oraText(ora::kErrorCreatingDatabaseFile, { path })
            + QStringLiteral("\nORA-%1: ").arg(code, 5, 10, QLatin1Char('0')) + oraText(code) + detail);
}

std::optional<qint64> sizeOnDisk(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return qint64(info.st_size);
}

// Sets the size of an open file; errno is kept for the caller when it fails.
bool setSize(int fd, qint64 bytes)
{
    return ::ftruncate(fd, off_t(bytes)) == 0;
}

// A database file is never taken for a data file, whatever the statement says.
bool isDatabaseFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

QString mainFile(sqlite3* db)
{
    const char* file = sqlite3_db_filename(db, "main");
    return file ? QString::fromUtf8(file) : QString();
}

} // namespace

namespace datafiles {

QString createFileDest(sqlite3* db, const SessionState& state)
{
    if (const auto dest = state.parameter(QStringLiteral("db_create_file_dest")))
        return *dest;
    Statement parameter(db, QStringLiteral("SELECT VALUE FROM KL$PARAMETERS WHERE NAME = 'db_create_file_dest'"));
    return parameter.step() ? parameter.text(0) : QString();
}

QString storedName(const QString& given, const QString& createFileDest)
{
    if (QDir::isAbsolutePath(given) || createFileDest.isEmpty())
        return given;
    return createFileDest.endsWith(u'/') ? createFileDest + given : createFileDest + u'/' + given;
}

QString pathOf(const QString& stored, const QString& databaseFile)
{
    if (stored.isEmpty() || QDir::isAbsolutePath(stored))
        return stored;
    return QFileInfo(databaseFile).absolutePath() + u'/' + stored;
}

void attach(sqlite3* db)
{
    sqlite3_create_function_v2(
        db, "KL_FILE_PATH", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            if (sqlfn::isNull(argv[0]))
                return sqlite3_result_null(ctx);
            const QByteArray path = pathOf(sqlfn::text(argv[0]), mainFile(sqlite3_context_db_handle(ctx))).toUtf8();
            sqlite3_result_text(ctx, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        },
        nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(
        db, "KL_FILE_BYTES", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            if (sqlfn::isNull(argv[0]))
                return sqlite3_result_null(ctx);
            const auto bytes = sizeOnDisk(pathOf(sqlfn::text(argv[0]), mainFile(sqlite3_context_db_handle(ctx))));
            if (!bytes)
                return sqlite3_result_null(ctx);
            sqlite3_result_int64(ctx, *bytes);
        },
        nullptr, nullptr, nullptr);
}

} // namespace datafiles

DataFileChanges::~DataFileChanges()
{
    if (m_kept)
        return;
    for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo) {
        if (undo->bytes < 0)
            QFile::remove(undo->path);
        else
            QFile::resize(undo->path, undo->bytes);
    }
}

qint64 DataFileChanges::create(const QString& path, std::optional<qint64> bytes, bool reuse)
{
    const std::optional<qint64> before = sizeOnDisk(path);
    if (before && (!reuse || isDatabaseFile(path)))
        creationFailed(path, ora::kCreatedFileExists, QStringLiteral("\nAdditional information: 1"));
    if (!bytes && !before) {
        throw DatabaseError(ora::kErrorCreatingDatabaseFile,
            oraText(ora::kErrorCreatingDatabaseFile, { path }) + QStringLiteral("\nORA-17610: ")
                + oraText(ora::kFileMissingWithoutSize, { path }) + QStringLiteral("\nORA-27037: ")
                + oraText(ora::kUnableToObtainFileStatus) + systemReason(ENOENT));
    }
    if (!bytes)
        return *before;
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | (reuse ? 0 : O_EXCL) | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int error = errno;
        creationFailed(path, error == EEXIST ? ora::kCreatedFileExists : ora::kFileCreateError,
            error == EEXIST ? QStringLiteral("\nAdditional information: 1") : systemReason(error));
    }
    m_undo.push_back({ path, before.value_or(-1) });
    const bool sized = setSize(fd, *bytes);
    const int error = errno;
    ::close(fd);
    if (!sized)
        creationFailed(path, ora::kFileCreateError, systemReason(error));
    return *bytes;
}

void DataFileChanges::resize(const QString& path, qint64 bytes, qint64 fileId)
{
    const std::optional<qint64> before = sizeOnDisk(path);
    const int fd = before ? ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC) : -1;
    int error = before ? errno : ENOENT;
    if (fd >= 0) {
        m_undo.push_back({ path, *before });
        const bool sized = setSize(fd, bytes);
        error = errno;
        ::close(fd);
        if (sized)
            return;
    }
    throw DatabaseError(ora::kCannotExtendDatafile,
        oraText(ora::kCannotExtendDatafile, { QString::number(fileId) }) + QStringLiteral("\nORA-01110: ")
            + oraText(ora::kDataFileNamed, { QString::number(fileId), path }) + QStringLiteral("\nORA-27072: ")
            + oraText(ora::kFileIoError) + systemReason(error));
}

void DataFileChanges::removeWhenKept(const QString& path)
{
    m_removals.append(path);
}

void DataFileChanges::keep()
{
    m_kept = true;
    for (const QString& path : std::as_const(m_removals))
        QFile::remove(path);
}

} // namespace platform::db::embedded
