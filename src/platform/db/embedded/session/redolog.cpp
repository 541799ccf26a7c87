#include "platform/db/embedded/session/redolog.h"

#include "platform/db/embedded/session/sqlite.h"

#include <QFile>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace platform::db::embedded::redolog {

QString member(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_filename_wal(sqlite3_db_filename(db, "main")));
}

bool lostWithCommits(const QString& databasePath)
{
    if (QFile::exists(databasePath + QStringLiteral("-wal")))
        return false;
    QFile index(databasePath + QStringLiteral("-shm"));
    if (!index.open(QIODevice::ReadOnly))
        return false;
    // The index's header, twice (each copy 48 bytes: version, unused, change count, initialised flag, byte order,
    // page size, last frame, ...), then the frames written back; in the machine's byte order.
    constexpr int kHeader = 48;
    constexpr int kLastFrame = 16;
    constexpr int kWrittenBack = 2 * kHeader;
    constexpr quint32 kVersion = 3007000;
    const QByteArray bytes = index.read(kWrittenBack + 4);
    if (bytes.size() < kWrittenBack + 4 || bytes.first(kHeader) != bytes.sliced(kHeader, kHeader))
        return false;
    const auto word = [&](int at) { return qFromUnaligned<quint32>(bytes.constData() + at); };
    const bool initialised = bytes[12] == 1;
    return word(0) == kVersion && initialised && word(kLastFrame) > word(kWrittenBack);
}

Switched switchLogfile(sqlite3* db, const std::vector<int>& groups)
{
    Statement current(db,
        QStringLiteral("SELECT R.SEQUENCE, IFNULL(H.GROUP_NO, 1) FROM (SELECT IFNULL((SELECT SEQUENCE FROM "
                       "KL$REDO_LOG WHERE THREAD = 1), 1) AS SEQUENCE) R LEFT JOIN KL$LOG_HISTORY H ON H.SEQUENCE = "
                       "R.SEQUENCE"));
    current.step();
    const qint64 sequence = current.integer(0);
    const int group = int(current.integer(1));
    current = Statement();
    // The next group by number, the first after the last; a group dropped since it was current has none after it.
    const auto next = std::upper_bound(groups.begin(), groups.end(), group);
    const int nextGroup = next != groups.end() ? *next : groups.empty() ? 1 : groups.front();
    Statement ended(db,
        QStringLiteral("INSERT INTO KL$LOG_HISTORY(SEQUENCE, GROUP_NO, FIRST_TIME, NEXT_TIME) VALUES (?1, ?2, (SELECT "
                       "SWITCHED FROM KL$REDO_LOG WHERE THREAD = 1), datetime('now', 'localtime')) ON "
                       "CONFLICT(SEQUENCE) DO UPDATE SET NEXT_TIME = excluded.NEXT_TIME"));
    ended.bindAll(sequence, group);
    ended.exec();
    Statement begun(db,
        QStringLiteral("INSERT OR REPLACE INTO KL$LOG_HISTORY(SEQUENCE, GROUP_NO, FIRST_TIME) VALUES (?1, ?2, "
                       "datetime('now', 'localtime'))"));
    begun.bindAll(sequence + 1, nextGroup);
    begun.exec();
    Statement advanced(db,
        QStringLiteral("INSERT INTO KL$REDO_LOG(THREAD, SEQUENCE, SWITCHED) VALUES (1, ?1, datetime('now', "
                       "'localtime')) ON CONFLICT(THREAD) DO UPDATE SET SEQUENCE = excluded.SEQUENCE, SWITCHED = "
                       "excluded.SWITCHED"));
    advanced.bindAll(sequence + 1);
    advanced.exec();
    return { sequence + 1, nextGroup, group };
}

void checkpoint(sqlite3* db)
{
    execSql(db, QStringLiteral("UPDATE KL$REDO_LOG SET CHECKPOINTED = SEQUENCE - 1 WHERE THREAD = 1"));
}

namespace {

constexpr qint64 kWalHeaderBytes = 32;
constexpr qint64 kFrameHeaderBytes = 24;

// The bytes at the head of the write-ahead log that hold its committed frames: its header and the frames of its
// present generation (those with the header's salts) up to the last that ends a transaction.
qint64 committedBytes(QFile& wal)
{
    const QByteArray header = wal.read(kWalHeaderBytes);
    if (header.size() < kWalHeaderBytes)
        return 0;
    const quint32 pageSize = qFromBigEndian<quint32>(header.constData() + 8);
    const qint64 frameBytes = kFrameHeaderBytes + (pageSize == 1 ? 65536 : pageSize);
    const QByteArray salts = header.mid(16, 8);
    qint64 committed = kWalHeaderBytes;
    for (qint64 offset = kWalHeaderBytes; offset + frameBytes <= wal.size(); offset += frameBytes) {
        if (!wal.seek(offset))
            break;
        const QByteArray frame = wal.read(kFrameHeaderBytes);
        if (frame.size() < kFrameHeaderBytes || frame.mid(8, 8) != salts)
            break;
        if (qFromBigEndian<quint32>(frame.constData() + 4) != 0)
            committed = offset + frameBytes;
    }
    return committed;
}

} // namespace

void copyRedo(const QString& wal, const QString& member, qint64 groupBytes)
{
    QFile log(wal);
    QFile copy(member);
    const bool missing = !copy.exists();
    if (!log.open(QIODevice::ReadOnly) || !copy.open(QIODevice::ReadWrite) || (missing && !copy.resize(groupBytes)))
        return;
    const qint64 room = copy.size() > 0 ? copy.size() : std::numeric_limits<qint64>::max();
    qint64 left = std::min(committedBytes(log), room);
    constexpr qint64 kChunk = 1024 * 1024;
    log.seek(0);
    while (left > 0) {
        const QByteArray chunk = log.read(std::min(left, kChunk));
        if (chunk.isEmpty() || copy.write(chunk) != chunk.size())
            return;
        left -= chunk.size();
    }
}

} // namespace platform::db::embedded::redolog
