#include "platform/db/embedded/session/instance/instancefile.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sessiondirectory.h"
#include "platform/db/embedded/session/sqlite.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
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

// Calls the function with each word of a statement's text: the names it may use.
template <class Use> void forEachWord(const QString& sql, const Use& use)
{
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    qsizetype start = -1;
    for (qsizetype i = 0; i <= sql.size(); ++i) {
        const bool word = i < sql.size() && isWordChar(sql[i]);
        if (word && start < 0)
            start = i;
        else if (!word && start >= 0) {
            use(QStringView(sql).sliced(start, i - start));
            start = -1;
        }
    }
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
    // Read while another session may hold the data's write lock.
    Statement attach(m_db, QStringLiteral("ATTACH ?1 AS KL$DATA"));
    attach.bindAll(readOnlyUri(QString::fromUtf8(sqlite3_db_filename(data, "main"))));
    attach.exec();
    attach = Statement();
    try {
        execSql(m_db, QStringLiteral("BEGIN IMMEDIATE"));
        for (const QString& table : kInstanceTables) {
            const QString made = tableSql(m_db, QStringLiteral("KL$DATA"), table);
            const QString kept = tableSql(m_db, QStringLiteral("main"), table);
            // A table made before the database file's gained columns is made again, keeping its rows.
            if (kept != made)
                remake(table, made, !kept.isEmpty());
            execSql(m_db, QStringLiteral("INSERT OR IGNORE INTO main.%1 SELECT * FROM KL$DATA.%1").arg(table));
        }
        execSql(m_db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        execSql(m_db, QStringLiteral("DETACH KL$DATA"));
        throw;
    }
    execSql(m_db, QStringLiteral("DETACH KL$DATA"));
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
    };
    // The views whose text holds the tables' names, or the names of views that do: a few of the many.
    std::vector<View> views;
    Statement s(data,
        QStringLiteral(
            "WITH RECURSIVE named(name) AS (SELECT value FROM json_each(?1) UNION SELECT v.name FROM sqlite_master v, "
            "named n WHERE v.type = 'view' AND instr(v.sql, n.name) > 0) "
            "SELECT name, sql FROM sqlite_master WHERE type = 'view' AND name IN (SELECT name FROM named)"));
    s.bindAll(
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(kInstanceTables)).toJson(QJsonDocument::Compact)));
    while (s.step())
        views.push_back({ s.text(0), s.text(1) });
    // The views whose text uses each word.
    QHash<QStringView, QList<qsizetype>> users;
    for (qsizetype i = 0; i < qsizetype(views.size()); ++i)
        forEachWord(views[size_t(i)].sql, [&](QStringView word) {
            QList<qsizetype>& viewsUsing = users[word];
            if (viewsUsing.isEmpty() || viewsUsing.last() != i)
                viewsUsing.append(i);
        });
    // The views that read the tables, and the views that read those: the name as a whole word of the text.
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+VIEW\\s+"), QRegularExpression::CaseInsensitiveOption);
    QList<QStringView> read(kInstanceTables.begin(), kInstanceTables.end());
    QSet<qsizetype> taken;
    for (qsizetype next = 0; next < read.size(); ++next) {
        for (qsizetype i : users.value(read[next])) {
            if (taken.contains(i))
                continue;
            taken.insert(i);
            const View& view = views[size_t(i)];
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
