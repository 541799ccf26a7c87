#pragma once

#include "platform/db/backend.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/translator.h"

#include <atomic>
#include <functional>
#include <memory>

namespace platform::db::embedded {

// A value as SQLite holds it, read in the form its Oracle column converts from. Text and bytes point into SQLite's
// memory, valid until the statement that gave the value steps again.
struct StoredValue
{
    int storage = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    const char* bytes = nullptr;
    int length = 0;
};

// NUMBER, FLOAT and the binary floating-point types.
bool isNumberType(FieldType type);
// A column value of a statement's current row (read with the connection's lock held) or a SQL function's argument,
// read for an Oracle column of the given type.
StoredValue storedValue(sqlite3_value* value, FieldType type);
// The value as a query of the column gives it. Object, collection and timestamp values stay the text SQL stores them
// in when asked (for PL/SQL to read into its variables). A LOB is cut to its first `lobPrefix` characters or bytes
// unless that is -1, and only those are converted.
QVariant columnValue(const StoredValue& value, const ColumnInfo& column, bool storedComposites, qint64 lobPrefix = -1);
// The columns of a query whose translation gives each column's type, as its cursor describes them; empty when a
// type is left to the values.
std::vector<ColumnInfo> declaredColumns(sqlite3* db, const Translation& translation);

// The rows of a translated query, converted to the types the Oracle columns have.
class EmbeddedCursor : public Cursor
{
public:
    using ErrorHandler = std::function<void(const SqliteError&)>; // must throw

    // A cursor given a shelf hands its statement back to it when it closes.
    EmbeddedCursor(Statement statement, const Translation& translation, ErrorHandler onError,
        std::weak_ptr<StatementShelf> shelf = {});
    ~EmbeddedCursor() override;
    EmbeddedCursor(const EmbeddedCursor&) = delete;
    EmbeddedCursor& operator=(const EmbeddedCursor&) = delete;

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(std::vector<QVariant>& row) override;
    bool advance() override;
    bool isNull(int column) const override { return m_record[size_t(column)].storage == SQLITE_NULL; }
    QVariant value(int column) const override;
    qint64 rowsAffected() const override { return 0; }
    UpdateTarget updateTarget() const override { return m_target; }

    // The bytes the value takes on the wire in Oracle's formats: a length byte for a null, 7 for a DATE, 11 for a
    // TIMESTAMP, one per two digits plus the exponent for a NUMBER, the bytes of a text or RAW.
    qint64 wireBytes(int column) const;
    // Object, collection and timestamp values come as the text SQL stores them in, for PL/SQL to read into its
    // variables.
    void keepStoredComposites() { m_storedComposites = true; }
    // LOB values come cut to their first characters or bytes (see StatementOptions::lobPrefix).
    void cutLobs(qint64 prefix) { m_lobPrefix = prefix; }
    // DATE and TIMESTAMP values come as the text SQL stores them in (see StatementOptions::storedDates).
    void keepStoredDates() { m_storedDates = true; }
    // The cursor counts among its session's open cursors (OPEN_CURSORS) until it goes.
    void countAmong(std::shared_ptr<std::atomic<int>> openCursors)
    {
        m_openCursors = std::move(openCursors);
        m_openCursors->fetch_add(1, std::memory_order_relaxed);
    }

private:
    bool step();

    Statement m_statement;
    ErrorHandler m_onError;
    std::weak_ptr<StatementShelf> m_shelf;
    QString m_sql; // the statement's text, its key on the shelf
    std::vector<ColumnInfo> m_columns;
    std::vector<StoredValue> m_record; // the current row
    UpdateTarget m_target;
    bool m_pending = false; // the first row was read to learn the column types
    bool m_done = false;
    bool m_storedComposites = false;
    bool m_storedDates = false;
    qint64 m_lobPrefix = -1;
    std::shared_ptr<std::atomic<int>> m_openCursors;
};

// A statement without a result (DML, DDL ...), carrying its row count.
class CountCursor : public Cursor
{
public:
    explicit CountCursor(qint64 rows, std::vector<BindValue> outputs = {})
        : m_rows(rows)
        , m_outputs(std::move(outputs))
    {
    }
    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(std::vector<QVariant>&) override { return false; }
    qint64 rowsAffected() const override { return m_rows; }
    std::vector<BindValue> outputBinds() const override { return m_outputs; }

private:
    std::vector<ColumnInfo> m_columns;
    qint64 m_rows;
    std::vector<BindValue> m_outputs;
};

} // namespace platform::db::embedded
