#include "platform/db/embedded/session/autonomous.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/locks/catalogstamp.h"

#include "platform/db/embedded/session/sqlite.h"

#include <QSet>

#include <cstring>

namespace platform::db::embedded {

// A copy of a value that SQLite handed out (a member type of RowChange, so not in the anonymous namespace).
struct FreeAutonomousValue
{
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using OwnedValue = std::unique_ptr<sqlite3_value, FreeAutonomousValue>;

namespace {

bool sameValue(sqlite3_value* a, sqlite3_value* b)
{
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b))
        return false;
    switch (type) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT:
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
        const void* bytesA = sqlite3_value_blob(a);
        const int sizeA = sqlite3_value_bytes(a);
        const void* bytesB = sqlite3_value_blob(b);
        const int sizeB = sqlite3_value_bytes(b);
        return sizeA == sizeB && (sizeA == 0 || std::memcmp(bytesA, bytesB, size_t(sizeA)) == 0);
    }
    }
}

const char kMarks[] = "temp.\"KL$AUTONOMOUS\"";

} // namespace

// One row an autonomous transaction changed: the row as its INSERT wrote it, the columns its UPDATE changed, or
// the row its DELETE removed.
struct AutonomousTransactions::RowChange
{
    QString table;
    int op = 0;
    qint64 rowid = 0;
    qint64 newRowid = 0;
    std::vector<std::pair<int, OwnedValue>> values;
};

struct AutonomousTransactions::Level
{
    bool inside = false;
    std::vector<RowChange> changes; // recorded since its last COMMIT or ROLLBACK
    QHash<QString, size_t> savepoints; // set by it, with the number of changes recorded before each
};

AutonomousTransactions::AutonomousTransactions(sqlite3* db)
    : m_db(db)
{
}

AutonomousTransactions::~AutonomousTransactions()
{
    if (m_hooked)
        sqlite3_preupdate_hook(m_db, nullptr, nullptr);
}

void AutonomousTransactions::prepareConnection(sqlite3* db)
{
    execSql(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS \"KL$AUTONOMOUS\"(ID INTEGER PRIMARY KEY)"));
}

bool AutonomousTransactions::insideNow() const
{
    return active() && m_levels.back()->inside;
}

QString AutonomousTransactions::savepointName(bool work) const
{
    return QStringLiteral("\"KL$AUTONOMOUS%1%2\"").arg(m_levels.size()).arg(work ? QStringLiteral("W") : QString());
}

void AutonomousTransactions::installHook()
{
    if (m_hooked)
        return;
    sqlite3_preupdate_hook(m_db, &AutonomousTransactions::recordChange, this);
    m_hooked = true;
}

// Savepoints: one where the transaction began, released at its end, and one where its uncommitted work began, set
// again at each COMMIT and rolled back to by ROLLBACK. COMMIT keeps the savepoints set since (a nested block's), so
// that their rollbacks still find them; the work such a rollback undoes is written again by restore().
void AutonomousTransactions::begin(bool inside)
{
    auto level = std::make_unique<Level>();
    level->inside = inside;
    m_levels.push_back(std::move(level));
    if (!inside)
        return;
    const QByteArray open
        = QStringLiteral("SAVEPOINT %1; SAVEPOINT %2").arg(savepointName(false), savepointName(true)).toUtf8();
    if (sqlite3_exec(m_db, open.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(m_db);
        const SqliteError error { code, QString::fromUtf8(sqlite3_errmsg(m_db)) };
        m_levels.pop_back();
        // SQLite opens no savepoint while a statement writes rows: a function called for the rows of an INSERT,
        // UPDATE, DELETE or CREATE TABLE ... AS SELECT has no transaction of its own to begin.
        if (code == SQLITE_BUSY)
            raiseUnimplemented(
                QStringLiteral("an autonomous transaction begun for the rows of a statement that writes"));
        throw error;
    }
    installHook();
}

void AutonomousTransactions::commit()
{
    Level& level = *m_levels.back();
    // The mark goes in before the new savepoint, so that it belongs to the enclosing work: a rollback of that work
    // removes it, and shows that this work has to be written again.
    execSql(m_db, QStringLiteral("INSERT INTO %1(ID) VALUES (%2)").arg(QLatin1String(kMarks)).arg(m_committed.size()));
    m_committed.push_back(std::move(level.changes));
    level.changes.clear();
    level.savepoints.clear();
    execSql(m_db, QStringLiteral("SAVEPOINT ") + savepointName(true));
}

void AutonomousTransactions::rollback()
{
    Level& level = *m_levels.back();
    execSql(m_db, QStringLiteral("ROLLBACK TO ") + savepointName(true));
    level.changes.clear();
    level.savepoints.clear();
    restore();
}

bool AutonomousTransactions::end()
{
    const bool inside = m_levels.back()->inside;
    const bool pending = inside && !m_levels.back()->changes.empty();
    if (pending)
        execSql(m_db, QStringLiteral("ROLLBACK TO ") + savepointName(true));
    if (inside)
        execSql(m_db, QStringLiteral("RELEASE ") + savepointName(false));
    m_levels.pop_back();
    if (m_hooked && !insideNow()) {
        sqlite3_preupdate_hook(m_db, nullptr, nullptr);
        m_hooked = false;
    }
    if (pending)
        restore();
    return !pending;
}

AutonomousTransactions::Mark AutonomousTransactions::mark() const
{
    return { m_levels.size(), m_levels.empty() ? 0 : m_levels.back()->changes.size() };
}

void AutonomousTransactions::undoneSince(const Mark& mark)
{
    if (m_levels.size() != mark.level || !insideNow())
        return;
    std::vector<RowChange>& changes = m_levels.back()->changes;
    if (changes.size() > mark.changes)
        changes.resize(mark.changes);
}

void AutonomousTransactions::savepoint(const QString& name)
{
    if (insideNow())
        m_levels.back()->savepoints.insert(name, m_levels.back()->changes.size());
}

bool AutonomousTransactions::rollbackToSavepoint(const QString& name)
{
    if (!insideNow())
        return true;
    Level& level = *m_levels.back();
    const auto it = level.savepoints.constFind(name);
    if (it == level.savepoints.constEnd())
        return false;
    level.changes.resize(std::min(level.changes.size(), it.value()));
    return true;
}

void AutonomousTransactions::restore()
{
    if (m_committed.empty())
        return;
    QSet<qint64> present;
    {
        Statement marks(m_db, QStringLiteral("SELECT ID FROM ") + QLatin1String(kMarks));
        while (marks.step())
            present.insert(marks.integer(0));
    }
    for (size_t i = 0; i < m_committed.size(); ++i) {
        if (present.contains(qint64(i)))
            continue;
        replay(m_committed[i]);
        execSql(m_db, QStringLiteral("INSERT INTO %1(ID) VALUES (%2)").arg(QLatin1String(kMarks)).arg(i));
    }
}

void AutonomousTransactions::transactionRolledBack(CatalogStamp& stamp)
{
    if (m_committed.empty())
        return;
    execSql(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const std::vector<RowChange>& changes : m_committed)
            replay(changes);
        stamp.raiseBeforeCommit();
        execSql(m_db, QStringLiteral("COMMIT"));
    } catch (const SqliteError&) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        stamp.transactionEnded();
        m_committed.clear();
        throw;
    }
    m_committed.clear();
}

void AutonomousTransactions::transactionCommitted()
{
    if (m_committed.empty())
        return;
    execSql(m_db, QStringLiteral("DELETE FROM ") + QLatin1String(kMarks));
    m_committed.clear();
}

void AutonomousTransactions::recordChange(
    void* self, sqlite3*, int op, const char* database, const char* table, long long rowid, long long newRowid)
{
    if (std::strcmp(database, "main") == 0)
        static_cast<AutonomousTransactions*>(self)->record(op, QString::fromUtf8(table), rowid, newRowid);
}

void AutonomousTransactions::record(int op, const QString& table, qint64 rowid, qint64 newRowid)
{
    if (m_replaying || !insideNow())
        return;
    RowChange change;
    change.table = table;
    change.op = op;
    change.rowid = rowid;
    change.newRowid = newRowid;
    if (op != SQLITE_DELETE) {
        const int count = sqlite3_preupdate_count(m_db);
        for (int i = 0; i < count; ++i) {
            sqlite3_value* after = nullptr;
            sqlite3_preupdate_new(m_db, i, &after);
            if (op == SQLITE_UPDATE) {
                sqlite3_value* before = nullptr;
                sqlite3_preupdate_old(m_db, i, &before);
                if (before && after && sameValue(before, after))
                    continue;
            }
            change.values.emplace_back(i, OwnedValue(sqlite3_value_dup(after)));
        }
    }
    m_levels.back()->changes.push_back(std::move(change));
}

const QStringList& AutonomousTransactions::columnsOf(const QString& table)
{
    auto it = m_columns.find(table);
    if (it == m_columns.end()) {
        Statement info(m_db, QStringLiteral("SELECT name FROM pragma_table_info(?1, 'main') ORDER BY cid"));
        info.bindAll(table);
        QStringList names;
        while (info.step())
            names.append(info.text(0));
        it = m_columns.insert(table, names);
    }
    return it.value();
}

void AutonomousTransactions::replay(const std::vector<RowChange>& changes)
{
    m_replaying = true;
    m_columns.clear();
    const auto done = [this] { m_replaying = false; };
    try {
        for (const RowChange& change : changes) {
            const QStringList& columns = columnsOf(change.table);
            const QString table = QStringLiteral("main.") + quoteName(change.table);
            QString sql;
            QStringList names;
            for (const auto& [column, value] : change.values)
                names.append(quoteName(columns.value(column)));
            if (change.op == SQLITE_INSERT) {
                QStringList places;
                for (qsizetype i = 0; i <= names.size(); ++i)
                    places.append(QStringLiteral("?%1").arg(i + 1));
                sql = QStringLiteral("INSERT INTO %1(rowid%2%3) VALUES (%4)")
                          .arg(table, names.isEmpty() ? QString() : QStringLiteral(", "), names.join(u", "),
                              places.join(u", "));
            } else if (change.op == SQLITE_UPDATE) {
                QStringList sets { QStringLiteral("rowid = ?1") };
                for (qsizetype i = 0; i < names.size(); ++i)
                    sets.append(QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 2));
                sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                          .arg(table, sets.join(u", "))
                          .arg(names.size() + 2);
            } else {
                sql = QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(table);
            }
            Statement statement(m_db, sql);
            sqlite3_stmt* handle = statement.handle();
            sqlite3_bind_int64(handle, 1, change.op == SQLITE_DELETE ? change.rowid : change.newRowid);
            int index = 2;
            for (const auto& [column, value] : change.values)
                sqlite3_bind_value(handle, index++, value.get());
            if (change.op == SQLITE_UPDATE)
                sqlite3_bind_int64(handle, index, change.rowid);
            try {
                statement.exec();
            } catch (const SqliteError& e) {
                // A row the enclosing work changed as well, which the two transactions of a server would have
                // waited on each other for: the enclosing work's row stays.
                if ((e.code & 0xFF) != SQLITE_CONSTRAINT)
                    throw;
            }
        }
    } catch (...) {
        done();
        throw;
    }
    done();
}

} // namespace platform::db::embedded
