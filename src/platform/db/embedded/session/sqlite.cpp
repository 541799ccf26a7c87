/*
 * Wraps the SQLite C API so that failures arrive as SqliteError and prepared statements have a
 * single owner. A Statement is prepared, bound, stepped and read column by column; reset makes it
 * ready for other values. StatementShelf keeps idle ones by their text, so a query sent again
 * skips the preparation. The quoting helpers build names and literals for SQL and messages.
 */
#include "platform/db/embedded/session/sqlite.h"

#include "platform/db/embedded/session/sqlitevalue.h"
#include "platform/db/embedded/sql/number/decimalcharacter.h"
#include "platform/db/embedded/storage/tempspace.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>

namespace platform::db::embedded {

namespace {

// SQLite keeps memory counts under a process-wide lock taken on every allocation unless told otherwise before its
// first use; nothing here reads them.
[[maybe_unused]] const bool kMemoryCountsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

} // namespace

// Reads the connection's latest error, so it has to be called before another SQLite call on that
// connection replaces it.
void throwSqlite(sqlite3* db)
{
    throw SqliteError { sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)) };
}

void execSql(sqlite3* db, const QString& sql)
{
    const DecimalCharacter::Stepping stepping(db);
    const TempSpaceUse::Running running(db);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied first, since sqlite3_exec allocated it and it must be released
        // with sqlite3_free before the throw.
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        throw SqliteError { sqlite3_extended_errcode(db), message };
    }
}

UnsyncedCommits::UnsyncedCommits(sqlite3* db)
    : m_db(db)
{
    // SQLite refuses to change this setting inside a transaction, so the object has to be created
    // outside one; otherwise execSql throws.
    execSql(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
}

UnsyncedCommits::~UnsyncedCommits()
{
    // Calls SQLite directly because execSql could throw, which a destructor must not do. The level
    // is set to FULL whatever it was before.
    sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
}

qint64 connectionStatus(sqlite3* db, int op, bool reset)
{
    int current = 0;
    int highwater = 0;
    // SQLite wants a place for the high-water mark too, though only the current value is returned.
    sqlite3_db_status(db, op, &current, &highwater, reset ? 1 : 0);
    return current;
}

// For example, a"b becomes "a""b", which SQLite reads as one identifier.
QString quoteName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Splits at every dot and, unlike quoteName, leaves quotes inside a part as they are.
QString quotedPath(const QString& dotted)
{
    QStringList parts;
    for (const QString& p : dotted.split(u'.'))
        parts.append(u'"' + p + u'"');
    return parts.join(u'.');
}

QString quoteText(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

Statement::Statement(sqlite3* db, const QString& sql)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // A failed prepare leaves the handle null, so nothing needs finalizing although the destructor
    // does not run after this throw. Only the first statement of the text is prepared.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        throwSqlite(db);
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
{
    // Leaves one owner of the handle; finalizing the null left behind does nothing.
    other.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Assigning to itself would otherwise finalize the handle it is about to keep.
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value)
{
    if (putVariant(ParameterSlot(m_stmt, index), value) != SQLITE_OK)
        throwSqlite(m_db);
    return *this;
}

Statement& Statement::bindText(int index, QByteArrayView utf8)
{
    // SQLITE_STATIC means SQLite reads the caller's bytes without copying them. They must outlive
    // the binding, which lasts until reset() clears it or another value is bound.
    const int result = utf8.isEmpty()
        ? sqlite3_bind_null(m_stmt, index)
        : sqlite3_bind_text64(m_stmt, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
    if (result != SQLITE_OK)
        throwSqlite(m_db);
    return *this;
}

bool Statement::step()
{
    const TempSpaceUse::Running running(m_db);
    const DecimalCharacter::Stepping stepping(m_db);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is copied before the reset, as later calls may replace it. The reset ends the
    // failed run but leaves the bindings in place.
    const SqliteError error { sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)) };
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::reset()
{
    // The result is ignored because it repeats the error of the last step, which step() has
    // already thrown. Clearing the bindings makes parameters NULL until bound again.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

Statement StatementShelf::take(const QString& sql)
{
    {
        QMutexLocker lock(&m_mutex);
        // Searches from the back, so the match handed back last is taken. The same text can be
        // there several times if several of its statements were in use at once.
        const auto kept
            = std::find_if(m_idle.rbegin(), m_idle.rend(), [&](const auto& idle) { return idle.first == sql; });
        if (kept != m_idle.rend()) {
            Statement statement = std::move(kept->second);
            // base() of a reverse iterator points one element past it, so next() is needed to
            // erase the match itself: for index 2, base() is 3 and next().base() is 2.
            m_idle.erase(std::next(kept).base());
            return statement;
        }
    }
    // Prepared after the lock is released, so a slow preparation does not hold up other threads
    // using the shelf.
    return Statement(m_db, sql);
}

void StatementShelf::giveBack(const QString& sql, Statement statement)
{
    // Enough for the texts a window or a script generator sends over and over.
    constexpr size_t kKeptStatements = 64;
    // Reset before it is shelved, so an idle statement does not keep a read open on the database.
    statement.reset();
    QMutexLocker lock(&m_mutex);
    if (m_idle.size() >= kKeptStatements)
        m_idle.erase(m_idle.begin());
    m_idle.emplace_back(sql, std::move(statement));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column);
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_TEXT:
        return text(column);
    case SQLITE_BLOB:
        return QByteArray(
            static_cast<const char*>(sqlite3_column_blob(m_stmt, column)), sqlite3_column_bytes(m_stmt, column));
    // NULL comes here and gives an invalid QVariant.
    default:
        return QVariant();
    }
}

QString Statement::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The text is fetched before its length, since fetching may convert the value and the length
    // must be that of the UTF-8 form. NULL gives a null QString, as opposed to an empty one.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
}

} // namespace platform::db::embedded
