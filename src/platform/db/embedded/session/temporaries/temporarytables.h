#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace platform::db::embedded {

// The rows of global temporary tables, private to the session: the connection holds a temporary copy of each such
// table (and of each view that reads one), which SQLite finds before the shared, empty definition in the database
// file, so no other session of any program sees the rows. Rows ON COMMIT DELETE ROWS go at the end of each
// transaction, the others with the session.
class TemporaryTables
{
public:
    explicit TemporaryTables(sqlite3* db);

    // Makes the copies of tables and views the catalog has gained and drops those it lost or changed (while
    // empty); after any change of the catalog.
    void follow();
    // The transaction ended: the rows of tables ON COMMIT DELETE ROWS go.
    void transactionEnded(bool rolledBack);
    // Before DDL, which must reach the shared definitions: the copies holding no row go (made again after).
    void leaveToDdl();
    // The session ends: every copy goes, with its rows.
    void dropAll();

private:
    // The statement that made the copy of a table, empty while the connection has none.
    QString copySql(const QString& table) const;
    bool hasRows(const QString& table) const;
    void followViews(const QStringList& tables);
    void dropViews();

    sqlite3* m_db;
    QStringList m_tables; // the temporary tables the catalog had when last followed
    QStringList m_deletedAtCommit; // those ON COMMIT DELETE ROWS
    QStringList m_views; // copies of views
};

} // namespace platform::db::embedded
