#include "platform/db/embedded/session/cursor.h"

#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/usertypes.h"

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
    return type;
}

} // namespace

EmbeddedCursor::EmbeddedCursor(Statement statement, const Translation& translation, ErrorHandler onError)
    : m_statement(std::move(statement))
    , m_onError(std::move(onError))
{
    const int count = m_statement.columnCount();
    const bool hinted = int(translation.columns.size()) == count;
    m_pending = step();
    for (int i = 0; i < count; ++i) {
        QString name = hinted ? translation.columns[size_t(i)].name
                              : QString::fromUtf8(sqlite3_column_name(m_statement.handle(), i));
        QString type = hinted ? translation.columns[size_t(i)].type : QString();
        if (type.isEmpty()) {
            const char* declared = sqlite3_column_decltype(m_statement.handle(), i);
            type = declared ? QString::fromUtf8(declared) : QString();
        }
        if (type.isEmpty())
            type = storageClassType(m_pending ? sqlite3_column_type(m_statement.handle(), i) : SQLITE_TEXT);
        m_columns.push_back(describeColumn(sqlite3_db_handle(m_statement.handle()), name, completeType(type)));
        if (type == u"ROWID" && translation.target.id != 0)
            m_target.rowIdColumn = i;
    }
    if (translation.target.id != 0) {
        m_target.owner = translation.target.owner;
        m_target.table = translation.target.name;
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
    if (!m_pending && !step()) {
        m_done = true;
        return false;
    }
    m_pending = false;
    m_record.resize(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i)
        capture(int(i));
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

bool isNumberType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Number
        || type == FieldType::Float;
}

} // namespace

// Dates are read from their text, bytes as they are; an integer column reads any text or bytes as an integer, other
// number columns keep a text (digits beyond the range of a double) and read bytes as a double; character columns
// take numbers as they are and anything else as text.
void EmbeddedCursor::capture(int column)
{
    sqlite3_stmt* s = m_statement.handle();
    RawValue& raw = m_record[size_t(column)];
    raw.storage = sqlite3_column_type(s, column);
    if (raw.storage == SQLITE_NULL)
        return;
    const FieldType type = m_columns[size_t(column)].type;
    if (isBytesType(type)) {
        raw.storage = SQLITE_BLOB;
        raw.bytes = static_cast<const char*>(sqlite3_column_blob(s, column));
        raw.length = sqlite3_column_bytes(s, column);
        return;
    }
    if (!isDateType(type)) {
        const bool integerColumn = type == FieldType::Integer || type == FieldType::LargeInt;
        if (raw.storage == SQLITE_BLOB && isNumberType(type))
            raw.storage = integerColumn ? SQLITE_INTEGER : SQLITE_FLOAT;
        if (raw.storage == SQLITE_TEXT && integerColumn)
            raw.storage = SQLITE_INTEGER;
        if (raw.storage == SQLITE_INTEGER) {
            raw.integer = sqlite3_column_int64(s, column);
            return;
        }
        if (raw.storage == SQLITE_FLOAT) {
            raw.real = sqlite3_column_double(s, column);
            return;
        }
    }
    raw.storage = SQLITE_TEXT;
    raw.bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    raw.length = sqlite3_column_bytes(s, column);
}

QVariant EmbeddedCursor::value(int column) const
{
    const RawValue& raw = m_record[size_t(column)];
    const FieldType type = m_columns[size_t(column)].type;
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
    if (isBytesType(type))
        return QByteArray(raw.bytes, raw.length);
    if (isCompositeType(type) && !m_storedComposites)
        return compositeValue(m_columns[size_t(column)], QString::fromUtf8(raw.bytes, raw.length));
    if (isDateType(type)) {
        if (const auto date = readStoredDate(raw.bytes, raw.length))
            return *date;
    }
    return QString::fromUtf8(raw.bytes, raw.length);
}

qint64 EmbeddedCursor::wireBytes(int column) const
{
    const RawValue& raw = m_record[size_t(column)];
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
