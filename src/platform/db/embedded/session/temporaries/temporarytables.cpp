/*
 * Gives a connection its own copies, in SQLite's temp schema, of the tables the catalog marks as
 * temporary and of the views that read them. SQLite looks up an unqualified name in temp before
 * main, so statements reach the copy without being rewritten. follow brings the copies in line
 * with the catalog, transactionEnded empties those that last one transaction, and leaveToDdl takes
 * away what it can before DDL. The name lists the object keeps tell these steps which copies to
 * handle, so follow must run after the definitions change.
 */
#include "platform/db/embedded/session/temporaries/temporarytables.h"

#include "platform/db/embedded/session/sqlite.h"

#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

namespace platform::db::embedded {

namespace {

// The statement that makes the connection's copy of what a statement of the database file makes.
QString asTemporary(const QString& sql, const QRegularExpression& create, const QString& replacement)
{
    // The patterns are anchored at the start, so only the leading CREATE is exchanged and the rest
    // of the definition stays word for word.
    return QString(sql).replace(create, replacement);
}

void dropCopy(sqlite3* db, const QString& kind, const QString& name)
{
    // A rollback may already have removed the copy, hence IF EXISTS.
    execSql(db, QStringLiteral("DROP %1 IF EXISTS temp.%2").arg(kind, quoteName(name)));
}

} // namespace

TemporaryTables::TemporaryTables(sqlite3* db)
    : m_db(db)
{
}

QString TemporaryTables::copySql(const QString& table) const
{
    Statement copy(m_db, QStringLiteral("SELECT sql FROM temp.sqlite_master WHERE type = 'table' AND name = ?1"));
    copy.bindAll(table);
    return copy.step() ? copy.text(0) : QString();
}

bool TemporaryTables::hasRows(const QString& table) const
{
    // Without a copy the SELECT below would fail, so a missing copy counts as empty.
    if (copySql(table).isEmpty())
        return false;
    Statement rows(m_db, QStringLiteral("SELECT 1 FROM temp.%1 LIMIT 1").arg(quoteName(table)));
    return rows.step();
}

void TemporaryTables::follow()
{
    struct Table
    {
        QString sql;
        bool deleteRows = false;
    };
    // The definitions are read in full and the statement is closed before tables are dropped or
    // created.
    QHash<QString, Table> tables;
    {
        Statement defined(m_db,
            QStringLiteral("SELECT O.STORAGE_NAME, T.DURATION, M.sql FROM main.KL$TABLES T JOIN main.KL$OBJECTS O ON "
                           "O.OBJECT_ID = T.OBJECT_ID JOIN main.sqlite_master M ON M.type = 'table' AND M.name = "
                           "O.STORAGE_NAME WHERE T.TEMPORARY = 'Y'"));
        while (defined.step())
            tables.insert(defined.text(0), { defined.text(2), defined.text(1) == u"SYS$TRANSACTION" });
    }
    if (tables.isEmpty() && m_tables.isEmpty())
        return;
    for (const QString& name : std::as_const(m_tables)) {
        // SQLite stores the text of a temp table without the word TEMP, so an unchanged copy
        // compares equal. A copy whose table is gone is dropped even with rows; one whose
        // definition changed is kept while it has rows and replaced by a later call once it is
        // empty.
        const auto table = tables.constFind(name);
        if (table == tables.cend() || (table->sql != copySql(name) && !hasRows(name)))
            dropCopy(m_db, QStringLiteral("TABLE"), name);
    }
    m_tables = tables.keys();
    static const QRegularExpression createTable(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(
        QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"),
        QRegularExpression::CaseInsensitiveOption);
    m_deletedAtCommit.clear();
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        if (it->deleteRows)
            m_deletedAtCommit.append(it.key());
        if (!copySql(it.key()).isEmpty())
            continue;
        execSql(m_db, asTemporary(it->sql, createTable, QStringLiteral("CREATE TEMP TABLE ")));
        QStringList indexes;
        Statement index(m_db,
            QStringLiteral(
                "SELECT sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL"));
        index.bindAll(it.key());
        while (index.step())
            indexes.append(asTemporary(index.text(0), createIndex, QStringLiteral("CREATE \\1INDEX temp.")));
        index = Statement();
        for (const QString& statement : std::as_const(indexes))
            execSql(m_db, statement);
    }
    // The views come last, as the tables they read must be in place.
    followViews(tables.keys());
}

void TemporaryTables::followViews(const QStringList& tables)
{
    // The views are made anew each time, so a changed or dropped view leaves no old copy.
    dropViews();
    if (tables.isEmpty())
        return;
    struct View
    {
        QString name;
        QString sql;
    };
    std::vector<View> views;
    {
        Statement all(m_db, QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'view'"));
        while (all.step())
            views.push_back({ all.text(0), all.text(1) });
    }
    // The views that read a copy, and the views that read those.
    static const QRegularExpression createView(
        QStringLiteral("^\\s*CREATE\\s+VIEW\\s+"), QRegularExpression::CaseInsensitiveOption);
    // The list grows while it is walked. With table T, view V reading T and view W reading V, it
    // goes from T to T, V and then to T, V, W. A view needs a copy because one stored in main
    // reads main's tables, not the temp ones.
    QStringList read = tables;
    for (qsizetype next = 0; next < read.size(); ++next) {
        const QString quoted = quoteName(read[next]);
        for (const View& view : views) {
            // The test looks for the quoted name in the view's text. A view already in the list is
            // passed over, so it is created once.
            if (read.contains(view.name) || !view.sql.contains(quoted, Qt::CaseInsensitive))
                continue;
            execSql(m_db, asTemporary(view.sql, createView, QStringLiteral("CREATE TEMP VIEW ")));
            m_views.append(view.name);
            read.append(view.name);
        }
    }
}

void TemporaryTables::transactionEnded(bool rolledBack)
{
    if (m_tables.isEmpty())
        return;
    // A rollback undid the copies the transaction made.
    if (rolledBack)
        follow();
    // Looking for rows first spares a write for each copy that is empty or missing.
    for (const QString& table : std::as_const(m_deletedAtCommit)) {
        if (hasRows(table))
            execSql(m_db, QStringLiteral("DELETE FROM temp.%1").arg(quoteName(table)));
    }
}

void TemporaryTables::leaveToDdl()
{
    // SQLite drops no table while a statement of the connection is under way (an open cursor of the session): the
    // copies then stay, which only DDL on a temporary table itself needs gone
    for (sqlite3_stmt* statement = sqlite3_next_stmt(m_db, nullptr); statement;
         statement = sqlite3_next_stmt(m_db, statement)) {
        // Busy means stepped but neither finished nor reset.
        if (sqlite3_stmt_busy(statement))
            return;
    }
    // m_tables is kept, so the next follow still knows these names and makes the dropped copies
    // again. Copies with rows stay, as dropping them would lose the session's data.
    dropViews();
    for (const QString& table : std::as_const(m_tables)) {
        if (!hasRows(table))
            dropCopy(m_db, QStringLiteral("TABLE"), table);
    }
}

void TemporaryTables::dropAll()
{
    dropViews();
    // Here rows do not hold a copy back, unlike in leaveToDdl.
    for (const QString& table : std::as_const(m_tables))
        dropCopy(m_db, QStringLiteral("TABLE"), table);
    m_tables.clear();
    m_deletedAtCommit.clear();
}

void TemporaryTables::dropViews()
{
    for (const QString& view : std::as_const(m_views))
        dropCopy(m_db, QStringLiteral("VIEW"), view);
    m_views.clear();
}

} // namespace platform::db::embedded
