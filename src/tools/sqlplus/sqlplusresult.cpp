#include "tools/sqlplus/sqlplusresult.h"

#include "platform/db/dberror.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/query.h"

using platform::db::FieldType;

namespace {

bool isNumberField(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Number
        || type == FieldType::Float;
}

QString formatDateSafely(const QDateTime& value, const QString& model)
{
    try {
        return platform::db::embedded::formatDate(value, model);
    } catch (const platform::db::DatabaseError&) {
        return value.toString(QStringLiteral("dd-MMM-yy")).toUpper();
    }
}

} // namespace

SqlPlusResultPrinter::SqlPlusResultPrinter(
    const SqlPlusSettings& settings, const SqlPlusColumns& columns, const QString& dateFormat)
    : m_settings(settings)
    , m_columns(columns)
    , m_dateFormat(dateFormat)
{
}

std::vector<SqlPlusResultPrinter::Layout> SqlPlusResultPrinter::layout(platform::db::Query& query) const
{
    std::vector<Layout> result;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const platform::db::Field& field = query.field(i);
        const SqlPlusColumn column = m_columns.value(field.name().toUpper());
        Layout l;
        l.heading = column.hasHeading ? column.heading : field.name();
        l.number = isNumberField(field.type());
        const QString format = column.format.toUpper();
        if (format.startsWith(u'A') && format.mid(1).toInt() > 0) {
            l.width = format.mid(1).toInt();
            l.number = false;
        } else if (l.number && !format.isEmpty()) {
            l.numberModel = column.format;
            l.width = int(format.size()) + 1;
        } else if (l.number) {
            l.width = m_settings.numWidth;
        } else if (field.type() == FieldType::DateTime) {
            l.width = int(formatDateSafely(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), m_dateFormat).size());
        } else if (field.type() == FieldType::Timestamp) {
            l.width = 28;
        } else if (platform::db::isLobType(field.type()) || field.type() == FieldType::LongString
            || field.type() == FieldType::WideLongString) {
            l.width = m_settings.longWidth;
        } else {
            l.width = std::max(1, field.size() > 0 ? field.size() : field.info().dataSize);
        }
        if (l.number || field.type() == FieldType::Timestamp)
            l.width = std::max(l.width, int(l.heading.size()));
        else
            l.heading.truncate(l.width);
        result.push_back(l);
    }
    return result;
}

QString SqlPlusResultPrinter::cellText(platform::db::Query& query, int index, const Layout& column) const
{
    const platform::db::Field& field = query.field(index);
    if (field.isNull())
        return {};
    if (column.number) {
        QString text;
        try {
            text = column.numberModel.isEmpty()
                ? platform::db::embedded::numberText(field.value())
                : platform::db::embedded::formatNumber(field.asFloat(), column.numberModel).trimmed();
        } catch (const platform::db::DatabaseError&) {
            text = platform::db::embedded::numberText(field.value());
        }
        return text.size() > column.width ? QString(column.width, u'#') : text;
    }
    QString text;
    if (field.type() == FieldType::DateTime)
        text = formatDateSafely(field.asDateTime(), m_dateFormat);
    else if (field.type() == FieldType::Timestamp)
        text = formatDateSafely(field.asDateTime(), QStringLiteral("DD-MON-RR HH.MI.SSXFF AM"));
    else
        text = field.asString();
    return text.left(column.width);
}

void SqlPlusResultPrinter::printHeadings(const std::vector<Layout>& columns, const LineSink& sink) const
{
    QStringList headings;
    QStringList rules;
    for (const Layout& column : columns) {
        headings.append(
            column.number ? column.heading.rightJustified(column.width) : column.heading.leftJustified(column.width));
        rules.append(QString(column.width, u'-'));
    }
    sink(headings.join(u' '));
    sink(rules.join(u' '));
}

qint64 SqlPlusResultPrinter::print(platform::db::Query& query, const LineSink& sink) const
{
    const std::vector<Layout> columns = layout(query);
    const bool paged = m_settings.pageSize > 0;
    const int headingLines = m_settings.heading ? 3 : 1;
    const int rowsPerPage = paged ? std::max(1, m_settings.pageSize - headingLines) : 0;
    qint64 count = 0;
    while (!query.eof()) {
        if (paged && count % rowsPerPage == 0) {
            sink(QString());
            if (m_settings.heading)
                printHeadings(columns, sink);
        }
        QStringList cells;
        for (int i = 0; i < int(columns.size()); ++i) {
            const QString text = cellText(query, i, columns[size_t(i)]);
            cells.append(columns[size_t(i)].number ? text.rightJustified(columns[size_t(i)].width)
                                                   : text.leftJustified(columns[size_t(i)].width));
        }
        sink(cells.join(u' '));
        ++count;
        query.next();
    }
    if (count == 0) {
        if (m_settings.feedback > 0) {
            sink(QString());
            sink(QStringLiteral("no rows selected"));
        }
    } else if (m_settings.feedback > 0 && count >= m_settings.feedback) {
        sink(QString());
        sink(count == 1 ? QStringLiteral("1 row selected.") : QStringLiteral("%1 rows selected.").arg(count));
    }
    sink(QString());
    return count;
}
