#include "platform/db/embedded/session/cursor.h"

#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/embedded/sql/oracletype.h"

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
        m_columns.push_back(columnInfo(name, completeType(type)));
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

bool EmbeddedCursor::fetch(std::vector<QVariant>& row)
{
    if (m_done)
        return false;
    if (!m_pending && !step()) {
        m_done = true;
        return false;
    }
    m_pending = false;
    row.resize(m_columns.size());
    for (size_t i = 0; i < m_columns.size(); ++i)
        row[i] = convert(int(i));
    return true;
}

QVariant EmbeddedCursor::convert(int column) const
{
    sqlite3_stmt* s = m_statement.handle();
    const int storage = sqlite3_column_type(s, column);
    if (storage == SQLITE_NULL)
        return QVariant();
    switch (m_columns[size_t(column)].type) {
    case FieldType::DateTime:
    case FieldType::Timestamp: {
        const auto date = readStoredDate(
            reinterpret_cast<const char*>(sqlite3_column_text(s, column)), sqlite3_column_bytes(s, column));
        return date ? QVariant(*date) : QVariant(m_statement.text(column));
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
        return storage == SQLITE_FLOAT ? QVariant(sqlite3_column_double(s, column))
                                       : QVariant(sqlite3_column_int64(s, column));
    case FieldType::Number:
    case FieldType::Float:
        if (storage == SQLITE_INTEGER)
            return sqlite3_column_int64(s, column);
        if (storage == SQLITE_TEXT)
            return m_statement.text(column); // digits beyond the range of a double, kept exactly
        return sqlite3_column_double(s, column);
    case FieldType::Bytes:
    case FieldType::LongBytes:
    case FieldType::Blob:
    case FieldType::BFile:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, column)), sqlite3_column_bytes(s, column));
    default:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return numberText(m_statement.value(column));
        return m_statement.text(column);
    }
}

} // namespace platform::db::embedded
