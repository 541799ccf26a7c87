#include "platform/db/embedded/session/instance/instancefile.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sessiondirectory.h"
#include "platform/db/embedded/session/sqlite.h"

#include <QRegularExpression>
#include <QUrl>

#include <QFile>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace platform::db::embedded {

namespace {

const QStringList kInstanceTables
    = { QStringLiteral("KL$PARAMETERS"), QStringLiteral("KL$SPPARAMETERS"), QStringLiteral("KL$MODIFIED_PARAMETERS"),
          QStringLiteral("KL$REDO_LOG"), QStringLiteral("KL$LOG_HISTORY"), QStringLiteral("KL$PDB_MODES") };
// The schema the file is attached as.
const QString kSchema = QStringLiteral("KL$INSTANCE");

QString tableSql(sqlite3* db, const QString& schema, const QString& table)
{
    Statement s(db, QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?1").arg(schema));
    s.bindAll(table);
    return s.step() ? s.text(0) : QString();
}

// A file as attached read-only: a transaction of the connection takes no lock of it.
QString readOnlyUri(const QString& path)
{
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("mode=ro"));
    return uri.toString(QUrl::FullyEncoded);
}

// Whether the statement's text uses the name as a whole word.
bool usesName(const QString& sql, const QString& name)
{
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (qsizetype at = sql.indexOf(name); at >= 0; at = sql.indexOf(name, at + 1)) {
        const qsizetype end = at + name.size();
        if ((at == 0 || !isWordChar(sql[at - 1])) && (end == sql.size() || !isWordChar(sql[end])))
            return true;
    }
    return false;
}

// Made for the owner alone before the storage opens it: its journal files take the same mode.
void createPrivately(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

QString instancePath(const QString& databasePath)
{
    return SessionDirectory::folderOf(databasePath) + QStringLiteral("/instance.db");
}

void attachFile(sqlite3* db, const QString& path)
{
    Statement attach(db, QStringLiteral("ATTACH ?1 AS ") + kSchema);
    attach.bindAll(readOnlyUri(path));
    attach.exec();
}

} // namespace

InstanceFile::InstanceFile(const QString& databasePath, sqlite3* data)
    : m_path(instancePath(databasePath))
{
    createPrivately(m_path);
    if (sqlite3_open_v2(
            m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        raise(ora::kDatabaseFileFailedVerification, { m_path });
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Another program's change is a few statements long.
    sqlite3_busy_timeout(m_db, 10000);
    try {
        execSql(m_db, QStringLiteral("PRAGMA journal_mode = WAL"));
        fill(data);
        collectViews(data);
    } catch (...) {
        sqlite3_close_v2(m_db);
        throw;
    }
}

InstanceFile::~InstanceFile()
{
    sqlite3_close_v2(m_db);
}

void InstanceFile::fill(sqlite3* data)
{
    // The data is read through its own connection, which has read the data's schema already, and only read: another
    // session may hold its write lock meanwhile. What is copied is copied again from the data at the next start, so
    // the copy's commit need not wait for the disk.
    const UnsyncedCommits unsynced(m_db);
    execSql(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const QString& table : kInstanceTables) {
            const QString made = tableSql(data, QStringLiteral("main"), table);
            const QString kept = tableSql(m_db, QStringLiteral("main"), table);
            // A table made before the database file's gained columns is made again, keeping its rows.
            if (kept != made)
                remake(table, made, !kept.isEmpty());
            copyRows(data, table);
        }
        execSql(m_db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void InstanceFile::copyRows(sqlite3* data, const QString& table)
{
    Statement rows(data, QStringLiteral("SELECT * FROM main.") + table);
    const int columns = rows.columnCount();
    QStringList places;
    for (int i = 1; i <= columns; ++i)
        places.append(QStringLiteral("?%1").arg(i));
    Statement insert(m_db,
        QStringLiteral("INSERT OR IGNORE INTO main.%1 VALUES (%2)").arg(table, places.join(QStringLiteral(", "))));
    while (rows.step()) {
        for (int i = 0; i < columns; ++i)
            sqlite3_bind_value(insert.handle(), i + 1, sqlite3_column_value(rows.handle(), i));
        insert.exec();
        insert.reset();
    }
}

void InstanceFile::remake(const QString& table, const QString& made, bool kept)
{
    if (!kept) {
        execSql(m_db, made);
        return;
    }
    const QString old = QStringLiteral("KL$OLD_") + table.mid(3);
    execSql(m_db, QStringLiteral("ALTER TABLE main.%1 RENAME TO %2").arg(table, old));
    execSql(m_db, made);
    Statement shared(m_db,
        QStringLiteral("SELECT group_concat('\"' || N.name || '\"', ', ') FROM pragma_table_info(?1, 'main') N JOIN "
                       "pragma_table_info(?2, 'main') O ON O.name = N.name"));
    shared.bindAll(table, old);
    shared.step();
    const QString columns = shared.text(0);
    shared = Statement();
    if (!columns.isEmpty())
        execSql(m_db, QStringLiteral("INSERT INTO main.%1(%3) SELECT %3 FROM main.%2").arg(table, old, columns));
    execSql(m_db, QStringLiteral("DROP TABLE main.") + old);
}

void InstanceFile::collectViews(sqlite3* data)
{
    for (const QString& table : kInstanceTables)
        m_viewStatements.append(
            QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2.%1").arg(quoteName(table), kSchema));
    struct View
    {
        QString name;
        QString sql;
        bool taken = false;
    };
    std::vector<View> views;
    Statement s(data, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view'"));
    while (s.step())
        views.push_back({ s.text(0), s.text(1) });
    // The views that read the tables, and the views that read those.
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+VIEW\\s+"), QRegularExpression::CaseInsensitiveOption);
    QStringList read = kInstanceTables;
    for (qsizetype next = 0; next < read.size(); ++next) {
        for (View& view : views) {
            if (view.taken || !usesName(view.sql, read[next]))
                continue;
            view.taken = true;
            m_viewStatements.append(QString(view.sql).replace(create, QStringLiteral("CREATE TEMP VIEW ")));
            read.append(view.name);
        }
    }
}

void InstanceFile::attachTo(sqlite3* db) const
{
    attachFile(db, m_path);
    for (const QString& statement : m_viewStatements)
        execSql(db, statement);
}

void InstanceFile::attachReadOnly(sqlite3* db, const QString& databasePath)
{
    const QString path = instancePath(databasePath);
    if (!QFile::exists(path))
        return;
    try {
        attachFile(db, path);
    } catch (const SqliteError&) {
        // Read as the database file has it.
    }
}

QString InstanceFile::qualifiedName(sqlite3* db, const QString& table)
{
    Statement attached(db, QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ?1"));
    attached.bindAll(kSchema);
    if (attached.step() && !tableSql(db, kSchema, table).isEmpty())
        return kSchema + u'.' + table;
    return table;
}

void InstanceFile::change(const std::function<void(sqlite3*)>& work)
{
    QMutexLocker lock(&m_mutex);
    runTransaction(work);
}

void InstanceFile::changeDerived(const std::function<void(sqlite3*)>& work)
{
    QMutexLocker lock(&m_mutex);
    const UnsyncedCommits unsynced(m_db);
    runTransaction(work);
}

void InstanceFile::runTransaction(const std::function<void(sqlite3*)>& work)
{
    execSql(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work(m_db);
        execSql(m_db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace platform::db::embedded
