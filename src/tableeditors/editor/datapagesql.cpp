/*
 * Composes the SELECT of a data page as one line of text from the shown columns, the condition
 * grid, the free condition and the sort cells. BuildDataSelect appends the parts in the order SQL
 * needs; selectItem, rowConditions and sortKeys each supply one kind of part. Nothing is kept
 * between calls. Condition cells go into the text as typed, so text values must already be
 * literals.
 */
#include "tableeditors/editor/datapagesql.h"

#include "shell/sqlquoting.h"

#include <algorithm>

namespace {

QString doubleQuoted(const QString& name)
{
    return QuoteText(name, u'"');
}

// A converted column gets its own name as alias, so the result keeps the column's name: "C" of
// type TIMESTAMP(6) becomes TO_CHAR("C", 'YYYY/MM/DD HH24:MI:SS.FF') "C" with the date format
// YYYY/MM/DD. A column missing from ColumnTypes has an empty type and is selected plainly.
QString selectItem(const TDataPageInput& input, const QString& column)
{
    const QString quoted = doubleQuoted(column);
    if (!input.TableRows)
        return quoted;
    const QString type = input.ColumnTypes.value(column);
    if (type.startsWith(QLatin1String("TIMESTAMP"))) {
        // a value with a zone of its own shows it, so that the text written back is the same instant in the same
        // zone; a local-time-zone value reads and is written back in the session's zone
        const bool zoned = type.endsWith(QLatin1String(" WITH TIME ZONE"));
        return QStringLiteral("TO_CHAR(") + quoted + QStringLiteral(", ")
            + TimestampFormatLiteral(input.DateFormat, zoned) + QStringLiteral(") ") + quoted;
    }
    if (input.ClobToChar && (type == QLatin1String("CLOB") || type == QLatin1String("NCLOB")))
        return QStringLiteral("TO_CHAR(") + quoted + QStringLiteral(") ") + quoted;
    return quoted;
}

// The conditions of one grid row, each followed by " AND ".
QString rowConditions(const QStringList& row)
{
    const QString column = QuoteIdentifier(row.value(cdColumn));
    const auto cell = [&row](TConditionCell c) { return row.value(c); };
    QString text;
    if (!cell(cdEqual).isEmpty())
        text += column + QStringLiteral(" = ") + cell(cdEqual) + QStringLiteral(" AND ");
    if (!cell(cdNotEqual).isEmpty())
        text += column + QStringLiteral(" <> ") + cell(cdNotEqual) + QStringLiteral(" AND ");
    if (!cell(cdLike).isEmpty())
        text += column + QStringLiteral(" LIKE ") + cell(cdLike) + QStringLiteral(" AND ");
    // Both bounds together give one range: 10 and 20 yield BETWEEN 10 AND 20.
    if (!cell(cdLower).isEmpty() && !cell(cdUpper).isEmpty())
        return text + column + QStringLiteral(" BETWEEN ") + cell(cdLower) + QStringLiteral(" AND ") + cell(cdUpper)
            + QStringLiteral(" AND ");
    if (!cell(cdLower).isEmpty())
        text += column + QStringLiteral(" >= ") + cell(cdLower) + QStringLiteral(" AND ");
    if (!cell(cdUpper).isEmpty())
        text += column + QStringLiteral(" <= ") + cell(cdUpper) + QStringLiteral(" AND ");
    return text;
}

bool hasCondition(const QStringList& row)
{
    // Relies on the value cells lying together from cdEqual to cdLike. The sort cell is outside
    // the range, so a row that only sorts adds no WHERE.
    for (int c = cdEqual; c <= cdLike; ++c) {
        if (!row.value(c).isEmpty())
            return true;
    }
    return false;
}

struct TSortKey
{
    QString Key;
    // Index into the condition rows, not a grid row.
    int Row = 0;
    bool Descending = false;
};

QList<TSortKey> sortKeys(const QList<QStringList>& rows)
{
    QList<TSortKey> keys;
    for (int r = 0; r < rows.size(); ++r) {
        const QString text = rows[r].value(cdSort).trimmed();
        if (text.isEmpty())
            continue;
        const bool descending = text.toUpper().contains(QLatin1String("DESC"));
        QString digits;
        for (const QChar ch : text) {
            if (ch >= u'0' && ch <= u'9')
                digits += ch;
        }
        // Text with neither a digit nor DESC is not a sort position, and the row is ignored.
        if (digits.isEmpty() && !descending)
            continue;
        // Eighteen digits fit a long long, so the conversion cannot overflow. DESC without a
        // number counts as 0.
        const long long number = digits.isEmpty() ? 0 : digits.right(18).toLongLong();
        // Zero padding lets ascending positions compare as text: 2 becomes 00002 and 10 becomes
        // 00010, so 2 comes first.
        keys.append({ QString::asprintf("%.5lld", descending ? -number : number), r, descending });
    }
    // The sort is stable, so rows with the same key stay in grid order.
    std::stable_sort(keys.begin(), keys.end(), [](const TSortKey& a, const TSortKey& b) { return a.Key < b.Key; });
    return keys;
}

} // namespace

QString TimestampFormatLiteral(const QString& dateFormat, bool zoned)
{
    return QuoteLiteral(
        dateFormat.toUpper() + QStringLiteral(" HH24:MI:SS.FF") + (zoned ? QStringLiteral(" TZR") : QString()));
}

TDataPageSelect BuildDataSelect(const TDataPageInput& input)
{
    TDataPageSelect result;
    QStringList items;
    items.reserve(input.ShownColumns.size());
    for (const QString& column : input.ShownColumns)
        items.append(selectItem(input, column));
    QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", "))
        + (input.TableRows && !input.ForClipboard ? QStringLiteral(", ROWID FROM ") : QStringLiteral(" FROM "))
        + doubleQuoted(input.Schema) + u'.' + doubleQuoted(input.Table);

    bool conditions = false;
    for (const QStringList& row : input.Conditions) {
        if (!hasCondition(row))
            continue;
        if (!conditions)
            sql += QStringLiteral(" WHERE ");
        conditions = true;
        sql += rowConditions(row);
    }
    if (conditions) {
        QString trimmed = sql;
        while (!trimmed.isEmpty() && trimmed.back().isSpace())
            trimmed.chop(1);
        // The text of a row ends in " AND ", so cutting 4 characters removes the last "AND " and
        // leaves one space.
        if (trimmed.endsWith(QLatin1String("AND"), Qt::CaseInsensitive))
            sql.chop(4);
    }
    if (!input.FreeCondition.isEmpty())
        sql += (conditions ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + input.FreeCondition;

    result.SortCells = QStringList(input.Conditions.size(), QString());
    const QList<TSortKey> keys = sortKeys(input.Conditions);
    for (int i = 0; i < keys.size(); ++i) {
        const TSortKey& key = keys[i];
        sql += i == 0 ? QStringLiteral(" ORDER BY ") : QStringLiteral(",");
        sql += QuoteIdentifier(input.Conditions[key.Row].value(cdColumn));
        const QString descending = key.Descending ? QStringLiteral(" DESC") : QString();
        sql += descending;
        // Positions are renumbered without gaps: cells 5, empty and 20 come back as 1, empty and
        // 2.
        result.SortCells[key.Row] = QString::number(i + 1) + descending;
    }
    result.Sql = sql;
    return result;
}
