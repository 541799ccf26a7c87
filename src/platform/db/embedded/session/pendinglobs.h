#pragma once

#include "platform/db/embedded/session/sqlite.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace platform::db::embedded {

// The new contents of row LOBs that DBMS_LOB changed through their locators and that are not yet in their rows.
// Storing a LOB rewrites its whole row, so a LOB built by many small writes is stored once, before anything else of
// the session reads or ends the transaction: at its next SQL statement, commit, savepoint or call. A rollback drops
// them with the rest of the work it undoes. The contents are shared with the variable holding the LOB, which lets go
// of them here before it changes them again, so that it changes them in place.
class PendingLobWrites
{
public:
    // The row (ROWID) and column of a LOB in a table's storage.
    void keep(const QString& storage, const QString& column, const QString& rowid, const QVariant& contents);
    void release(const QString& column, const QString& rowid);
    bool isEmpty() const { return m_writes.isEmpty(); }
    // A LOB that could not be written into its row: the table's storage, the column and SQLite's error.
    struct Failed
    {
        QString storage;
        QString column;
        SqliteError error;
    };
    // Writes them into their rows. All are given up when one fails (Failed), whose error is that of the statement,
    // commit or call that stored them.
    void store(sqlite3* db);
    void drop() { m_writes.clear(); }

private:
    struct Write
    {
        QString storage;
        QString column;
        QString rowid;
        QVariant contents;
    };
    QHash<QString, Write> m_writes; // by column and ROWID
};

} // namespace platform::db::embedded
