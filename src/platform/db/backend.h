#pragma once

#include "platform/db/connectionparams.h"
#include "platform/db/dberror.h"
#include "platform/db/fieldtype.h"

#include <QByteArray>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace platform::db {

class Cursor;

// Which way a parameter's value goes. PL/SQL blocks get each bind IN OUT unless told otherwise; an Output bind
// goes in as NULL.
enum class ParamDirection { Input, Output, InputOutput };

struct BindValue
{
    QString name; // upper-cased, without the colon
    QVariant value;
    FieldType type = FieldType::Unknown;
    ParamDirection direction = ParamDirection::InputOutput;
    std::shared_ptr<Cursor> cursor; // the rows of a ref cursor a block left in the bind (type Cursor)
};

struct StatementOptions
{
    bool lobFetching = true;
    // The most of each LOB value a fetched record holds: characters of a CLOB, bytes of a BLOB; -1 for all of it.
    qint64 lobPrefix = -1;
    // DATE and TIMESTAMP values (of every kind) come as the text the back end keeps them in, every digit of the
    // fraction and the zone with them, where it keeps them as text; else as they come otherwise.
    bool storedDates = false;
    // False for a statement a tool sends for itself, which the session's SQL trace leaves out.
    bool traced = true;
};

// Where the rows of an updatable result come from, so that edits can be written back by ROWID.
struct UpdateTarget
{
    QString owner;
    QString table;
    int rowIdColumn = -1; // index of the ROWID column in the result, -1 when the result has none
    bool isValid() const { return !table.isEmpty(); }
};

// The result of one executed statement; rows are fetched forward only.
class Cursor
{
public:
    virtual ~Cursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Fills row with the next record; false at the end.
    virtual bool fetch(std::vector<QVariant>& row) = 0;
    // Moves to the next record without handing out its values: value() converts one of them when it is asked for,
    // until the cursor moves on. False at the end. By default the whole record is fetched at once.
    virtual bool advance() { return fetch(m_record); }
    virtual bool isNull(int column) const { return m_record[size_t(column)].isNull(); }
    virtual QVariant value(int column) const { return m_record[size_t(column)]; }
    virtual qint64 rowsAffected() const = 0;
    // Throws DatabaseError when the back end cannot find it out.
    virtual UpdateTarget updateTarget() const { return {}; }
    // The values a PL/SQL block left in its binds (OUT and IN OUT parameters), by bind name.
    virtual std::vector<BindValue> outputBinds() const { return {}; }

private:
    std::vector<QVariant> m_record; // the record advance() fetched whole
};

// A value of an array-bound row: UTF-8 text held in the binds' own buffer (a loader's text goes to the database
// without a round trip through QString), or one of the binds' QVariants. An empty text is NULL, as in Oracle.
struct ArrayValue
{
    bool isText = false;
    qsizetype at = 0; // the text's first byte in the buffer, or the QVariant's index
    qsizetype size = 0; // the text's bytes
};

// Array binding: one DML statement run once for each row of values, a value for each bind name in turn.
struct ArrayBinds
{
    QStringList names; // upper-cased, without the colon
    std::vector<ArrayValue> values; // the rows one after another, a value for each name
    QByteArray text; // the bytes of the text values
    std::vector<QVariant> variants; // the other values
    size_t rows = 0;

    // Adds a row, filled up with NULLs or cut to the names.
    void addRow(std::vector<QVariant> row);
    // Adds the values of a row one by one, then ends it.
    void addText(QByteArrayView utf8);
    void addValue(QVariant value);
    void endRow() { ++rows; }
    void clear();

    const ArrayValue& at(size_t row, size_t column) const { return values[row * size_t(names.size()) + column]; }
    QByteArrayView textOf(const ArrayValue& v) const { return QByteArrayView(text).sliced(v.at, v.size); }
    const QVariant& variantOf(const ArrayValue& v) const { return variants[size_t(v.at)]; }
    // The value as a QVariant, a text as a QString.
    QVariant variant(size_t row, size_t column) const;
};

// A row the statement failed on; the other rows are done (batch errors).
struct ArrayRowError
{
    qsizetype row = 0; // from 0
    int code = 0;
    QString message;
};

struct ArrayResult
{
    qint64 rowsAffected = 0;
    std::vector<ArrayRowError> errors;
};

// How SHUTDOWN ends the sessions: NORMAL waits until they log off, TRANSACTIONAL until their transactions end,
// IMMEDIATE rolls them back, ABORT ends the instance as it is.
enum class ShutdownMode { Normal, Transactional, Immediate, Abort };

// One logged-on session of a back end.
class Session
{
public:
    virtual ~Session() = default;
    virtual std::unique_ptr<Cursor> execute(
        const QString& sql, const std::vector<BindValue>& binds, const StatementOptions& options)
        = 0;
    // Runs the statement for every row within the open transaction. By default one execute() a row; a back end
    // that can prepares the statement once.
    virtual ArrayResult executeArray(const QString& sql, const ArrayBinds& binds);
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual void setAutoCommit(bool on) = 0;
    virtual bool inTransaction() const = 0;
    // Asks the statement running on another thread to stop; it fails with ORA-01013.
    virtual void cancel() { }
    // The warning the logon succeeded with (ORA-28002 in a password's grace period), none for a plain logon.
    virtual std::optional<DatabaseError> logonWarning() const { return std::nullopt; }
    // SHUTDOWN and STARTUP of the instance, for a session logged on AS SYSDBA or SYSOPER.
    virtual void shutdownInstance(ShutdownMode mode);
    virtual void startupInstance();
};

class Backend
{
public:
    virtual ~Backend() = default;
    virtual std::unique_ptr<Session> openSession(const ConnectionParams& params) = 0;
    // The part of a coming logon that no thread needs to wait for, done on the calling thread, so that the
    // openSession() after it takes less time on the thread that runs it. Nothing for a back end without such a part.
    virtual void prepareSession(const ConnectionParams& params) { Q_UNUSED(params) }
};

} // namespace platform::db
