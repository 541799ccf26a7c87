/*
 * Writes one record of a result back to its table with INSERT, UPDATE and DELETE statements built
 * from the column list. Names go into the text through sqlName(), values go in as binds: marker()
 * writes the place of a bind and bind() fills it, and both must judge a value alike. Updates and
 * deletes find their row by the ROWID among the record's values and throw when no row was touched.
 * insertRecord() returns the new ROWID if it can be determined; the caller has to put it among the
 * values before readBack() can fetch what was stored.
 */
#include "platform/db/records/recordwriter.h"

#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "platform/db/timestampvalue.h"

#include <QDateTime>
#include <QRegularExpression>

namespace platform::db {

namespace {

QString recordGoneMessage()
{
    // Says that the record was not found and that another user may have changed or deleted it;
    // used for a missing ROWID as well as for a statement that touched no row.
    return QStringLiteral("レコードが見つかりません。他のユーザーによって変更または削除された可能性があります。");
}

// A value of a TIMESTAMP WITH TIME ZONE column that has a zone of its own (not the wall clock of the session).
bool zoned(const ColumnInfo& column, const QVariant& value)
{
    if (!keepsOwnZone(column))
        return false;
    const std::optional<TimestampValue> stamp = timestampOf(value);
    return stamp && stamp->at.timeSpec() != Qt::LocalTime;
}

// Where the statement takes the value of the column's n-th bind: a timestamp goes as text with every digit of its
// fraction (and its zone), read back by an explicit model, so that neither back end rounds it to a date's whole
// seconds.
QString marker(const ColumnInfo& column, const QVariant& value, qsizetype n)
{
    if (column.type != FieldType::Timestamp)
        return QStringLiteral(":P%1").arg(n);
    // The model has to match the text bind() sends. Both ask zoned(), so a text with a zone meets
    // the model with TZR and one without meets the other.
    return zoned(column, value) ? QStringLiteral("TO_TIMESTAMP_TZ(:P%1, 'YYYY-MM-DD HH24:MI:SS.FF9 TZR')").arg(n)
                                : QStringLiteral("TO_TIMESTAMP(:P%1, 'YYYY-MM-DD HH24:MI:SS.FF9')").arg(n);
}

void bind(Param& param, const QVariant& value, const ColumnInfo& column)
{
    const FieldType type = column.type;
    // Comes before the choice by value type, because marker() has already wrapped this bind in a
    // conversion from text. A value timestampOf() cannot read goes on to the cases below.
    if (type == FieldType::Timestamp) {
        if (const std::optional<TimestampValue> stamp = timestampOf(value)) {
            param.setAsString(timestampModelText(*stamp, zoned(column, value)));
            return;
        }
    }
    if (value.isNull()) {
        // A null has no value to take a type from, so the column's type is used, with a ROWID
        // passed as a string.
        param.setDataType(type == FieldType::RowId ? FieldType::String : type);
        param.clear();
        return;
    }
    // From here the type of the value decides, not that of the column.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        param.setAsInteger(value.toLongLong());
        break;
    case QMetaType::Double:
        param.setAsFloat(value.toDouble());
        break;
    case QMetaType::QDateTime:
        param.setAsDateTime(value.toDateTime());
        break;
    case QMetaType::QByteArray:
        param.setAsBytes(value.toByteArray());
        break;
    default:
        // the exact text of a number goes as a number, so that it keeps its digits whatever the session's
        // decimal separator
        param.setAsWideString(value.toString());
        if (isNumericType(type))
            param.setDataType(FieldType::Number);
    }
}

// A column whose stored value may differ from the one written.
bool storedDiffers(FieldType type)
{
    // For example, 1.239 written to a NUMBER(5,2) is stored as 1.24, and "ab" in a CHAR(5) comes
    // back padded with three blanks.
    return isNumericType(type) || type == FieldType::DateTime || type == FieldType::Timestamp
        || type == FieldType::Interval || type == FieldType::FixedChar || type == FieldType::FixedWideChar;
}

// A column a WHERE condition can compare.
bool comparable(FieldType type)
{
    // Oracle does not accept LOB and LONG columns in an equality condition.
    return !isLobType(type) && type != FieldType::LongString && type != FieldType::WideLongString
        && type != FieldType::LongBytes;
}

} // namespace

QString sqlName(const QString& name)
{
    // Oracle folds unquoted names to upper case, so a name with lower-case letters or other
    // characters must be quoted to be found. A quote inside it is doubled: a"b becomes "a""b".
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

RecordWriter::RecordWriter(Connection& connection, const UpdateTarget& target, const std::vector<ColumnInfo>& columns)
    : m_connection(connection)
    , m_target(target)
    , m_columns(columns)
{
}

QString RecordWriter::tableName() const
{
    // Owner and table are quoted separately, so that the dot between them stays a separator.
    return m_target.owner.isEmpty() ? sqlName(m_target.table)
                                    : sqlName(m_target.owner) + QLatin1Char('.') + sqlName(m_target.table);
}

bool RecordWriter::writable(int column) const
{
    // The database assigns ROWIDs, so no such column may appear in an INSERT list or a SET clause,
    // whether or not it is the one that finds the row.
    return column != m_target.rowIdColumn && m_columns[size_t(column)].type != FieldType::RowId;
}

QVariant RecordWriter::rowId(const std::vector<QVariant>& values) const
{
    // Needs a target with a ROWID column; readBack() tests for that itself before it gets here.
    const QVariant id = values[size_t(m_target.rowIdColumn)];
    if (id.isNull())
        throw DatabaseError(recordGoneMessage());
    return id;
}

QVariant RecordWriter::insertRecord(const std::vector<QVariant>& values, const std::vector<bool>& assigned)
{
    QStringList names;
    QStringList markers;
    // bound[k] is the column behind :P(k+1). With columns 0, 2 and 3 assigned it holds {0, 2, 3},
    // and column 2 is :P2.
    std::vector<int> bound;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        // A column that was not assigned is left out, not sent as null, so that the table's
        // default applies.
        if (!writable(i) || !assigned[size_t(i)])
            continue;
        names << sqlName(m_columns[size_t(i)].name);
        markers << marker(m_columns[size_t(i)], values[size_t(i)], qsizetype(bound.size()) + 1);
        bound.push_back(i);
    }
    // With nothing assigned no statement is run, and the caller gets a null ROWID.
    if (bound.empty())
        return {};
    Query query(&m_connection);
    query.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(tableName(), names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))));
    // Each marker holds exactly one bind and they stand in the text in the order of bound, so they
    // can be filled by position.
    for (size_t k = 0; k < bound.size(); ++k)
        bind(query.params()[int(k)], values[size_t(bound[k])], m_columns[size_t(bound[k])]);
    query.execSql();
    return findRowId(values, bound);
}

QVariant RecordWriter::findRowId(const std::vector<QVariant>& values, const std::vector<int>& written) const
{
    QStringList conditions;
    std::vector<int> bound;
    for (const int i : written) {
        const ColumnInfo& column = m_columns[size_t(i)];
        if (!comparable(column.type))
            continue;
        // "= NULL" is never true in SQL, so a null needs IS NULL. It takes no bind, which is why
        // the number comes from bound and not from conditions: 5, null, "x" gives :P1, IS NULL,
        // :P2.
        if (values[size_t(i)].isNull()) {
            conditions << sqlName(column.name) + QStringLiteral(" IS NULL");
            continue;
        }
        conditions << sqlName(column.name) + QStringLiteral(" = ")
                + marker(column, values[size_t(i)], qsizetype(bound.size()) + 1);
        bound.push_back(i);
    }
    // Happens when only columns that cannot be compared were written; without a condition any row
    // would match.
    if (conditions.isEmpty())
        return {};
    Query query(&m_connection);
    // Two rows are enough to tell a single match from an ambiguous one.
    query.setSql(QStringLiteral("SELECT ROWID FROM %1 WHERE %2 AND ROWNUM <= 2")
                     .arg(tableName(), conditions.join(QStringLiteral(" AND "))));
    for (size_t k = 0; k < bound.size(); ++k)
        bind(query.params()[int(k)], values[size_t(bound[k])], m_columns[size_t(bound[k])]);
    query.open();
    QVariant id;
    if (!query.eof()) {
        id = query.field(0).asString();
        // A second match means the new row cannot be told from another with the same values, so
        // null is returned rather than a guess. No match gives null too.
        query.next();
        if (!query.eof())
            id = QVariant();
    }
    query.close();
    return id;
}

void RecordWriter::updateRecord(const std::vector<QVariant>& values, const std::vector<bool>& changed)
{
    QStringList sets;
    std::vector<int> bound;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        if (!writable(i) || !changed[size_t(i)])
            continue;
        sets << sqlName(m_columns[size_t(i)].name) + QStringLiteral(" = ")
                + marker(m_columns[size_t(i)], values[size_t(i)], qsizetype(bound.size()) + 1);
        bound.push_back(i);
    }
    // No changed column means an empty SET clause, so nothing is sent and a missing row goes
    // unnoticed.
    if (bound.empty())
        return;
    Query query(&m_connection);
    query.setSql(
        QStringLiteral("UPDATE %1 SET %2 WHERE ROWID = :RID").arg(tableName(), sets.join(QStringLiteral(", "))));
    for (size_t k = 0; k < bound.size(); ++k)
        bind(query.params()[int(k)], values[size_t(bound[k])], m_columns[size_t(bound[k])]);
    // :RID stands after the numbered binds, so it does not disturb their positions. A null ROWID
    // throws here, before the statement runs.
    query.paramByName(QStringLiteral("RID")).setAsString(rowId(values).toString());
    query.execSql();
    if (query.rowsAffected() == 0)
        throw DatabaseError(recordGoneMessage());
}

void RecordWriter::readBack(std::vector<QVariant>& values, const std::vector<bool>& written) const
{
    // Without a ROWID the values stay as written; this is no error here, unlike in updateRecord()
    // and deleteRecord().
    if (m_target.rowIdColumn < 0 || values[size_t(m_target.rowIdColumn)].isNull())
        return;
    QStringList names;
    std::vector<int> read;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        // Only written columns whose stored form may differ are fetched, so often no query is
        // needed at all.
        if (writable(i) && written[size_t(i)] && storedDiffers(m_columns[size_t(i)].type)) {
            names << sqlName(m_columns[size_t(i)].name);
            read.push_back(i);
        }
    }
    if (read.empty())
        return;
    Query query(&m_connection);
    query.setSql(
        QStringLiteral("SELECT %1 FROM %2 WHERE ROWID = :RID").arg(names.join(QStringLiteral(", ")), tableName()));
    query.paramByName(QStringLiteral("RID")).setAsString(rowId(values).toString());
    try {
        query.open();
    } catch (const DatabaseError&) {
        // a row the session may write but not read keeps the values written
        return;
    }
    // If the row is gone by now, the values are left as they are.
    if (!query.eof()) {
        for (size_t k = 0; k < read.size(); ++k) {
            const int i = read[k];
            // read[k] is the column behind field k. A value is taken over only when the query
            // reports the type the column had, so the record does not change its kind of value.
            if (query.field(int(k)).type() == m_columns[size_t(i)].type)
                values[size_t(i)] = query.field(int(k)).value();
        }
    }
    query.close();
}

void RecordWriter::deleteRecord(const std::vector<QVariant>& values)
{
    Query query(&m_connection);
    query.setSql(QStringLiteral("DELETE FROM %1 WHERE ROWID = :RID").arg(tableName()));
    // Of all the values only the ROWID is used; if it is null, rowId() throws before anything is
    // deleted.
    query.paramByName(QStringLiteral("RID")).setAsString(rowId(values).toString());
    query.execSql();
    if (query.rowsAffected() == 0)
        throw DatabaseError(recordGoneMessage());
}

} // namespace platform::db
