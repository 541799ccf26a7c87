#pragma once

#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace platform::db::embedded {

// A prepared SQLite statement that finalizes itself.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* handle() const { return m_stmt; }
    Statement& bind(int index, const QVariant& value);
    // Binds UTF-8 text that stays in place until the statement is reset; an empty text is NULL.
    Statement& bindText(int index, QByteArrayView utf8);
    // Binds the values to ?1, ?2, ... in order.
    template <typename... Args> Statement& bindAll(const Args&... values)
    {
        int i = 0;
        (bind(++i, QVariant::fromValue(values)), ...);
        return *this;
    }
    // Steps once; true while a row is available. Throws SqliteError.
    bool step();
    void reset();
    void exec() { step(); }

    QVariant value(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    int columnCount() const { return sqlite3_column_count(m_stmt); }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// An error reported by SQLite, carried to the session which turns it into an Oracle error.
struct SqliteError
{
    int code;
    QString message;
};

[[noreturn]] void throwSqlite(sqlite3* db);
void execSql(sqlite3* db, const QString& sql);
QString quoteName(const QString& name); // "name" with inner quotes doubled
QString quotedPath(const QString& dotted); // "SCOTT.EMP.ENAME" as Oracle quotes a column in its messages
QString quoteText(const QString& text); // 'text' with inner quotes doubled

} // namespace platform::db::embedded
