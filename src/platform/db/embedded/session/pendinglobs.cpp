#include "platform/db/embedded/session/pendinglobs.h"

#include "platform/db/embedded/session/sqlite.h"

namespace platform::db::embedded {

namespace {

QString keyOf(const QString& column, const QString& rowid)
{
    return column + u'\n' + rowid;
}

} // namespace

void PendingLobWrites::keep(
    const QString& storage, const QString& column, const QString& rowid, const QVariant& contents)
{
    m_writes.insert(keyOf(column, rowid), { storage, column, rowid, contents });
}

void PendingLobWrites::release(const QString& column, const QString& rowid)
{
    m_writes.remove(keyOf(column, rowid));
}

void PendingLobWrites::store(sqlite3* db)
{
    const QHash<QString, Write> writes = std::exchange(m_writes, {});
    for (const Write& w : writes) {
        Statement update(db,
            QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE rowid = KL_ROWID_ROW(?2)")
                .arg(quoteName(w.storage), quoteName(w.column)));
        try {
            update.bindAll(w.contents, w.rowid);
            update.step();
        } catch (const SqliteError& e) {
            throw Failed { w.storage, w.column, e };
        }
    }
}

} // namespace platform::db::embedded
