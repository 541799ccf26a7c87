#include "platform/db/embedded/session/optimizerstatistics.h"

#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/formatmodel.h"

#include <cmath>

namespace platform::db::embedded {

namespace {

constexpr double kBlockBytes = 8192;
constexpr double kBlockFill = 0.9; // PCTFREE 10 leaves a tenth of each block free

QByteArray numberForm(const QVariant& value)
{
    QString digits = numberText(value);
    if (digits.contains(u'E'))
        digits = QString::number(value.toDouble(), 'f', 0);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    QString whole = digits.section(u'.', 0, 0);
    QString fraction = digits.section(u'.', 1);
    if (whole == u"0")
        whole.clear();
    if (whole.size() % 2)
        whole.prepend(u'0');
    if (fraction.size() % 2)
        fraction.append(u'0');
    const QString all = whole + fraction;
    std::vector<int> pairs;
    for (qsizetype i = 0; i < all.size(); i += 2)
        pairs.push_back(all.mid(i, 2).toInt());
    int exponent = int(whole.size() / 2) - 1;
    qsizetype first = 0;
    while (first < qsizetype(pairs.size()) && pairs[size_t(first)] == 0) {
        ++first;
        --exponent;
    }
    qsizetype last = qsizetype(pairs.size());
    while (last > first && pairs[size_t(last - 1)] == 0)
        --last;
    if (first == last)
        return QByteArray(1, char(0x80));
    QByteArray bytes;
    bytes.append(char(negative ? 62 - exponent : 193 + exponent));
    for (qsizetype i = first; i < last; ++i)
        bytes.append(char(negative ? 101 - pairs[size_t(i)] : pairs[size_t(i)] + 1));
    if (negative && last - first < 20)
        bytes.append(char(102));
    return bytes;
}

QByteArray dateForm(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime time = t.time();
    QByteArray bytes;
    bytes.append(char(d.year() / 100 + 100));
    bytes.append(char(d.year() % 100 + 100));
    bytes.append(char(d.month()));
    bytes.append(char(d.day()));
    bytes.append(char(time.hour() + 1));
    bytes.append(char(time.minute() + 1));
    bytes.append(char(time.second() + 1));
    return bytes;
}

} // namespace

QByteArray OptimizerStatistics::internalForm(const QVariant& value, const QString& dataType)
{
    if (value.isNull())
        return {};
    if (dataType == u"NUMBER" || dataType == u"FLOAT")
        return numberForm(value);
    if (dataType == u"DATE" || dataType.startsWith(u"TIMESTAMP")) {
        if (const auto t = readStoredDate(value.toString()))
            return dateForm(*t);
    }
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

void OptimizerStatistics::gather(const ObjectRef& table)
{
    struct Column
    {
        QString name;
        QString dataType;
    };
    std::vector<Column> columns;
    {
        Statement s(m_db,
            QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND VIRTUAL_COLUMN = "
                           "'NO' ORDER BY COLUMN_ID"));
        s.bindAll(table.id);
        while (s.step())
            columns.push_back({ s.text(0), s.text(1) });
    }
    // One pass over the table: per column the distinct values, the non-null values, the extremes and the bytes.
    QStringList measures = { QStringLiteral("COUNT(*)") };
    for (const Column& c : columns) {
        const QString q = quoteName(c.name);
        const bool isLob = c.dataType.endsWith(u"LOB") || c.dataType == u"LONG";
        measures.append(isLob ? QStringLiteral("NULL, COUNT(%1), NULL, NULL").arg(q)
                              : QStringLiteral("COUNT(DISTINCT %1), COUNT(%1), MIN(%1), MAX(%1)").arg(q));
        measures.append(QStringLiteral("SUM(VSIZE(%1))").arg(q));
    }
    Statement measure(
        m_db, QStringLiteral("SELECT %1 FROM %2").arg(measures.join(QStringLiteral(", ")), quoteName(table.storage)));
    measure.step();
    const qint64 rows = measure.integer(0);
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    Statement clear(m_db, QStringLiteral("DELETE FROM KL$COL_STATS WHERE OBJECT_ID = ?1"));
    clear.bindAll(table.id);
    clear.exec();
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$COL_STATS(OBJECT_ID, COLUMN_NAME, NUM_DISTINCT, LOW_VALUE, HIGH_VALUE, DENSITY, "
                       "NUM_NULLS, NUM_BUCKETS, LAST_ANALYZED, SAMPLE_SIZE, AVG_COL_LEN) VALUES (?1, ?2, ?3, ?4, ?5, "
                       "?6, ?7, ?8, ?9, ?10, ?11)"));
    qint64 rowLength = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int at = int(1 + i * 5);
        const qint64 present = measure.integer(at + 1);
        const QVariant distinct = measure.isNull(at) ? QVariant() : QVariant(measure.integer(at));
        const double bytes = measure.isNull(at + 4) ? 0.0 : measure.value(at + 4).toDouble();
        // The average stored length with its length byte, over all rows.
        const qint64 averageLength = rows > 0 && present > 0 ? qint64(std::ceil(bytes / double(rows))) + 1 : 0;
        rowLength += averageLength;
        const auto extreme = [&](int column) {
            const QByteArray form = internalForm(measure.value(column), columns[i].dataType);
            return form.isNull() ? QVariant() : QVariant(form);
        };
        const QVariant density
            = distinct.isNull() || distinct.toLongLong() == 0 ? QVariant(0) : QVariant(1.0 / distinct.toDouble());
        insert.reset();
        insert.bindAll(table.id, columns[i].name, distinct, extreme(at + 2), extreme(at + 3), density, rows - present,
            present > 0 ? 1 : 0, now, present, averageLength);
        insert.exec();
    }
    const qint64 blocks = rows == 0 ? 0 : qint64(std::ceil(double(rows * rowLength) / (kBlockBytes * kBlockFill)));
    Statement update(m_db,
        QStringLiteral("UPDATE KL$TABLES SET NUM_ROWS = ?1, BLOCKS = ?2, AVG_ROW_LEN = ?3, LAST_ANALYZED = ?4 WHERE "
                       "OBJECT_ID = ?5"));
    update.bindAll(rows, blocks, rows == 0 ? 0 : rowLength, now, table.id);
    update.exec();
}

void OptimizerStatistics::remove(const ObjectRef& table)
{
    Statement clear(m_db, QStringLiteral("DELETE FROM KL$COL_STATS WHERE OBJECT_ID = ?1"));
    clear.bindAll(table.id);
    clear.exec();
    Statement update(m_db,
        QStringLiteral("UPDATE KL$TABLES SET NUM_ROWS = NULL, BLOCKS = NULL, AVG_ROW_LEN = NULL, LAST_ANALYZED = NULL "
                       "WHERE OBJECT_ID = ?1"));
    update.bindAll(table.id);
    update.exec();
}

} // namespace platform::db::embedded
