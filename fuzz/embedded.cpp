// The embedded database end to end: up to four statements (separated by a ";" at a line end) parsed,
// translated and run on a copy of the demo database as a DBA, each within a time limit. Only an Oracle error
// may come back; anything else escaping is a finding. An input whose statements changed more than their
// transaction (DDL, COMMIT, session settings) makes the next input start on a fresh copy.
#include "fuzzsupport.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/query.h"
#include "platform/db/statementkind.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <set>

using namespace platform::db;

namespace {

constexpr qint64 kStatementMillis = 2000;
constexpr int kMaxStatements = 4;
constexpr int kMaxRows = 200;

QElapsedTimer g_clock;
qint64 g_deadline = -1;
std::set<sqlite3*> g_connections;

int overDeadline(void*)
{
    return g_deadline >= 0 && g_clock.elapsed() > g_deadline ? 1 : 0;
}

// The rows changed on every open connection so far; a connection closing changes it too.
qint64 totalChanges()
{
    qint64 total = 0;
    for (sqlite3* db : g_connections)
        total += sqlite3_total_changes64(db);
    return total;
}

} // namespace

// The target links with --wrap for these, so that every SQLite connection the engine opens gets the time limit
// and is counted.
extern "C" int __real_sqlite3_open_v2(const char* file, sqlite3** db, int flags, const char* vfs);
extern "C" int __real_sqlite3_close_v2(sqlite3* db);
extern "C" int __wrap_sqlite3_open_v2(const char* file, sqlite3** db, int flags, const char* vfs)
{
    const int rc = __real_sqlite3_open_v2(file, db, flags, vfs);
    if (*db) {
        sqlite3_progress_handler(*db, 1000, overDeadline, nullptr);
        g_connections.insert(*db);
    }
    return rc;
}
extern "C" int __wrap_sqlite3_close_v2(sqlite3* db)
{
    g_connections.erase(db);
    return __real_sqlite3_close_v2(db);
}

namespace {

const QString kDatabaseFile = QStringLiteral("KLDEMO.db");

std::unique_ptr<QTemporaryDir> newFolder()
{
    return std::make_unique<QTemporaryDir>(fuzz::scratchFolder() + QStringLiteral("/db-XXXXXX"));
}

std::unique_ptr<Connection> logon()
{
    auto connection = std::make_unique<Connection>(
        QStringList { "User_Name=SYSTEM", "Password=kldemo", "Database=KLDEMO", "OSAuthent=No" });
    connection->open();
    return connection;
}

class Engine
{
public:
    Engine()
        : m_template(newFolder())
    {
        // SQLite's memory accounting asks the sanitizer's allocator for every block's size, which is slow
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        g_clock.start();
        embedded::ServiceDirectory::setFolder(m_template->path());
        logon()->close();
        reset();
    }

    Connection& connection() { return *m_connection; }

    void reset()
    {
        m_connection.reset();
        m_copy = newFolder();
        if (!QFile::copy(
                QDir(m_template->path()).filePath(kDatabaseFile), QDir(m_copy->path()).filePath(kDatabaseFile)))
            fuzz::fail("cannot copy the demo database");
        embedded::ServiceDirectory::setFolder(m_copy->path());
        m_connection = logon();
    }

private:
    std::unique_ptr<QTemporaryDir> m_template;
    std::unique_ptr<QTemporaryDir> m_copy;
    std::unique_ptr<Connection> m_connection;
};

Engine& engine()
{
    static Engine instance;
    return instance;
}

void run(Connection& connection, const QString& sql)
{
    Query query(&connection);
    query.setSql(sql);
    for (int i = 0; i < query.params().count(); ++i)
        query.params()[i].setValue(i % 2 ? QVariant(QStringLiteral("SCOTT")) : QVariant(7839));
    g_deadline = g_clock.elapsed() + kStatementMillis;
    try {
        if (query.kind() == StatementKind::Query) {
            query.open();
            for (int row = 0; row < kMaxRows && !query.eof(); ++row) {
                for (int column = 0; column < query.fieldCount(); ++column)
                    query.field(column).asString();
                query.next();
            }
        } else {
            query.execSql();
        }
    } catch (const DatabaseError&) {
    }
    g_deadline = -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine& db = engine();
    const QStringList statements
        = fuzz::text(data, size).split(QRegularExpression(QStringLiteral(";[ \t]*\r?\n")), Qt::SkipEmptyParts);
    const qint64 changesBefore = totalChanges();
    bool onlyTransactional = true;
    bool sessionChanged = false;
    for (int i = 0; i < statements.size() && i < kMaxStatements; ++i) {
        const StatementKind kind = classifyStatement(statements[i]);
        onlyTransactional = onlyTransactional
            && (kind == StatementKind::Query || kind == StatementKind::Dml || kind == StatementKind::Unknown);
        sessionChanged = sessionChanged || kind == StatementKind::Session;
        run(db.connection(), statements[i]);
    }
    if (!sessionChanged && (onlyTransactional || totalChanges() == changesBefore)) {
        try {
            db.connection().rollback();
            return 0;
        } catch (const DatabaseError&) {
        }
    }
    db.reset();
    return 0;
}
