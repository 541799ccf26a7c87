#include "platform/db/embedded/session/cursor.h"

#include "platform/db/exactnumber.h"
#include "platform/db/timestampvalue.h"

#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/number/decimal.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/usertypes.h"

#include <limits>

namespace platform::db::embedded {

namespace {

QString storageClassType(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return QStringLiteral("NUMBER");
    case SQLITE_BLOB:
        return QStringLiteral("RAW(2000)");
    default:
        return QStringLiteral("VARCHAR2(4000)");
    }
}

QString completeType(const QString& type)
{
    if (type == u"VARCHAR2" || type == u"NVARCHAR2")
        return type + QStringLiteral("(4000)");
    if (type == u"CHAR")
        return QStringLiteral("CHAR(1)");
    if (type == u"RAW")
        return QStringLiteral("RAW(2000)");
    return type;
}

// A column as the layer shows it. A type written without what it needs (INTERVAL DAY of an expression over an
// interval column) or a storage table's own (TEXT) reads as the values it holds: every column has a type.
ColumnInfo describeQueryColumn(sqlite3* db, const QString& name, const QString& type, int storageClass = SQLITE_TEXT)
{
    const ColumnInfo info = describeColumn(db, name, completeType(type));
    if (info.type != FieldType::Unknown)
        return info;
    return describeColumn(db, name, storageClassType(storageClass));
}

} // namespace

std::vector<ColumnInfo> declaredColumns(sqlite3* db, const Translation& translation)
{
    std::vector<ColumnInfo> columns;
    for (const OutputColumn& c : translation.columns) {
        if (c.type.isEmpty())
            return {};
        columns.push_back(describeQueryColumn(db, c.name, c.type));
    }
    return columns;
}

EmbeddedCursor::EmbeddedCursor(
    Statement statement, const Translation& translation, ErrorHandler onError, std::weak_ptr<StatementShelf> shelf)
    : m_statement(std::move(statement))
    , m_onError(std::move(onError))
    , m_shelf(std::move(shelf))
    , m_sql(translation.sql)
{
    // A kept statement is prepared again by its first step when the schema has changed: its columns are known after.
    m_pending = step();
    const int count = m_statement.columnCount();
    const bool hinted = int(translation.columns.size()) == count;
    for (int i = 0; i < count; ++i) {
        QString name = hinted ? translation.columns[size_t(i)].name
                              : QString::fromUtf8(sqlite3_column_name(m_statement.handle(), i));
        QString type = hinted ? translation.columns[size_t(i)].type : QString();
        if (type.isEmpty()) {
            const char* declared = sqlite3_column_decltype(m_statement.handle(), i);
            type = declared ? QString::fromUtf8(declared) : QString();
        }
        const int storageClass = m_pending ? sqlite3_column_type(m_statement.handle(), i) : SQLITE_TEXT;
        if (type.isEmpty())
            type = storageClassType(storageClass);
        m_columns.push_back(describeQueryColumn(sqlite3_db_handle(m_statement.handle()), name, type, storageClass));
        if (type == u"ROWID" && translation.target.id != 0)
            m_target.rowIdColumn = i;
    }
    if (translation.target.id != 0) {
        m_target.owner = translation.target.owner;
        m_target.table = translation.target.name;
    }
}

EmbeddedCursor::~EmbeddedCursor()
{
    if (m_openCursors)
        m_openCursors->fetch_sub(1, std::memory_order_relaxed);
    const std::shared_ptr<StatementShelf> shelf = m_shelf.lock();
    if (!shelf || !m_statement.handle())
        return;
    try {
        shelf->giveBack(m_sql, std::move(m_statement));
    } catch (...) {
        // the statement is finalized instead
    }
}

bool EmbeddedCursor::step()
{
    try {
        return m_statement.step();
    } catch (const SqliteError& e) {
        m_onError(e);
        throw;
    }
}

bool EmbeddedCursor::advance()
{
    if (m_done)
        return false;
    // The connection's lock is held for the whole row: SQLite's calls that step take it again cheaply, and the
    // column values, taken as values, are read under it without a lock of their own.
    const ConnectionLock lock(sqlite3_db_handle(m_statement.handle()));
    if (!m_pending && !step()) {
        m_done = true;
        return false;
    }
    m_pending = false;
    m_record.resize(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_record[i] = storedValue(sqlite3_column_value(m_statement.handle(), int(i)), m_columns[i].type);
    return true;
}

bool EmbeddedCursor::fetch(std::vector<QVariant>& row)
{
    if (!advance())
        return false;
    row.resize(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i)
        row[i] = value(int(i));
    return true;
}

namespace {

bool isDateType(FieldType type)
{
    return type == FieldType::DateTime || type == FieldType::Timestamp;
}

bool isBytesType(FieldType type)
{
    return type == FieldType::Bytes || type == FieldType::LongBytes || type == FieldType::Blob
        || type == FieldType::BFile;
}

// The bytes of the first `characters` UTF-16 characters of UTF-8 text (a character beyond the BMP counts two).
int utf8PrefixLength(const char* text, int length, qint64 characters)
{
    int at = 0;
    for (qint64 taken = 0; at < length;) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const int units = lead >= 0xF0 ? 2 : 1;
        if (taken + units > characters)
            break;
        taken += units;
        do
            ++at;
        while (at < length && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
    }
    return at;
}

} // namespace

bool isNumberType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Number
        || type == FieldType::Float;
}

// Dates are read from their text, bytes as they are; an integer column reads any text or bytes as an integer, other
// number columns keep a text (digits beyond the range of a double) and read bytes as a double; character columns
// take numbers as they are and anything else as text.
StoredValue storedValue(sqlite3_value* value, FieldType type)
{
    StoredValue raw;
    raw.storage = sqlite3_value_type(value);
    if (raw.storage == SQLITE_NULL)
        return raw;
    if (isBytesType(type)) {
        raw.storage = SQLITE_BLOB;
        raw.bytes = static_cast<const char*>(sqlite3_value_blob(value));
        raw.length = sqlite3_value_bytes(value);
        return raw;
    }
    if (!isDateType(type)) {
        const bool integerColumn = type == FieldType::Integer || type == FieldType::LargeInt;
        if (raw.storage == SQLITE_BLOB && isNumberType(type)) {
            raw.bytes = static_cast<const char*>(sqlite3_value_blob(value));
            raw.length = sqlite3_value_bytes(value);
            return raw;
        }
        if (raw.storage == SQLITE_TEXT && integerColumn)
            raw.storage = SQLITE_INTEGER;
        if (raw.storage == SQLITE_INTEGER) {
            raw.integer = sqlite3_value_int64(value);
            return raw;
        }
        if (raw.storage == SQLITE_FLOAT) {
            raw.real = sqlite3_value_double(value);
            return raw;
        }
    }
    raw.storage = SQLITE_TEXT;
    raw.bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    raw.length = sqlite3_value_bytes(value);
    return raw;
}

QVariant columnValue(const StoredValue& raw, const ColumnInfo& column, bool storedComposites, qint64 lobPrefix)
{
    const FieldType type = column.type;
    switch (raw.storage) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return isNumberType(type) ? QVariant(raw.integer) : QVariant(numberText(raw.integer));
    case SQLITE_FLOAT:
        return isNumberType(type) ? QVariant(raw.real) : QVariant(numberText(raw.real));
    default:
        break;
    }
    if (raw.storage == SQLITE_BLOB && isNumberType(type)) {
        if (const std::optional<Decimal> exact = Decimal::fromOracleBytes(raw.bytes, raw.length))
            return numberVariant(exact->toText());
    }
    // a binary double's NaN, which SQLite keeps as the text Nan
    if (raw.storage == SQLITE_TEXT && isNumberType(type) && QByteArrayView(raw.bytes, raw.length) == "Nan")
        return std::numeric_limits<double>::quiet_NaN();
    const bool cut = lobPrefix >= 0 && isLobType(type);
    if (isBytesType(type))
        return QByteArray(raw.bytes, cut ? int(std::min<qint64>(raw.length, lobPrefix)) : raw.length);
    if (cut)
        return QString::fromUtf8(raw.bytes, utf8PrefixLength(raw.bytes, raw.length, lobPrefix));
    if (isCompositeType(type) && !storedComposites)
        return compositeValue(column, QString::fromUtf8(raw.bytes, raw.length));
    // PL/SQL reads a timestamp's stored text, which keeps every digit of its fraction and its zone.
    if (type == FieldType::DateTime) {
        if (const auto date = readStoredDate(raw.bytes, raw.length))
            return *date;
    }
    if (type == FieldType::Timestamp && !storedComposites) {
        if (const auto moment = readStoredMoment(raw.bytes, raw.length))
            return timestampVariant(moment->value, moment->nanos);
    }
    return QString::fromUtf8(raw.bytes, raw.length);
}

QVariant EmbeddedCursor::value(int column) const
{
    const StoredValue& raw = m_record[size_t(column)];
    const ColumnInfo& info = m_columns[size_t(column)];
    if (m_storedDates && isDateType(info.type) && raw.storage == SQLITE_TEXT)
        return QString::fromUtf8(raw.bytes, raw.length);
    return columnValue(raw, info, m_storedComposites, m_lobPrefix);
}

qint64 EmbeddedCursor::wireBytes(int column) const
{
    const StoredValue& raw = m_record[size_t(column)];
    const FieldType type = m_columns[size_t(column)].type;
    if (raw.storage == SQLITE_NULL)
        return 1;
    if (raw.storage == SQLITE_FLOAT && isNumberType(type))
        return 9;
    if (raw.storage == SQLITE_INTEGER && isNumberType(type)) {
        quint64 magnitude = raw.integer < 0 ? 0 - quint64(raw.integer) : quint64(raw.integer);
        qint64 digits = 1;
        while (magnitude >= 10) {
            magnitude /= 10;
            ++digits;
        }
        return 1 + (digits + 1) / 2;
    }
    if (isDateType(type))
        return 11;
    if (raw.storage == SQLITE_INTEGER || raw.storage == SQLITE_FLOAT)
        return value(column).toString().size();
    return raw.length;
}

} // namespace platform::db::embedded
