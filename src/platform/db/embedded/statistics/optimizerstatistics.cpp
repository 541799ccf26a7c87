/*
 * Measures a table with aggregate queries over its stored rows and writes the results to the
 * dictionary tables as optimizer statistics. gather reads the column list once and passes it with
 * one timestamp to the table and partition steps; the index partitions get the timestamp alone.
 * The table step makes its histograms before it deletes the old statistics, since a repeated
 * gathering looks at the old bucket counts. RowMeasure turns row counts and byte sums into row
 * lengths and blocks for tables and partitions alike. remove undoes a gathering by deleting rows
 * or setting figures to NULL, and a separate SQL function counts a table's rows live.
 */
#include "platform/db/embedded/statistics/optimizerstatistics.h"

#include "platform/db/embedded/catalog/partitioning.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/formatmodel.h"

#include <cmath>
#include <map>

namespace platform::db::embedded {

namespace {

constexpr double kBlockBytes = 8192;
constexpr double kBlockFill = 0.9; // PCTFREE 10 leaves a tenth of each block free

// Encodes a number as an exponent byte followed by its digits in base 100, arranged so that
// comparing bytes compares numbers. 123.45 is split into the pairs 1, 23, 45 with exponent 1 and
// gives the bytes 194, 2, 24, 46; -123.45 gives 61, 100, 78, 56, 102.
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
    // A lone zero before the point is no digit pair. For 0.5 only the fraction's pair 50 is left
    // and the exponent starts at -1, which gives the bytes 192 and 51.
    if (whole == u"0")
        whole.clear();
    // The whole part is padded on the left and the fraction on the right, so that the pairs line
    // up at the decimal point: 123.4 becomes 01 23 and 40.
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
    // Each leading zero pair lowers the exponent: 0.0012 has the pairs 0 and 12, so the exponent
    // goes from -1 to -2 and the bytes are 191 and 13.
    while (first < qsizetype(pairs.size()) && pairs[size_t(first)] == 0) {
        ++first;
        --exponent;
    }
    qsizetype last = qsizetype(pairs.size());
    // Trailing zero pairs add nothing to the value, as the exponent already carries the magnitude:
    // 100 is stored as 194, 2.
    while (last > first && pairs[size_t(last - 1)] == 0)
        --last;
    // Only zero has no pair left; it has a form of one byte, which lies between those of the
    // negative and the positive numbers.
    if (first == last)
        return QByteArray(1, char(0x80));
    QByteArray bytes;
    // A negative number's exponent and digits are mirrored, so that a larger magnitude gives
    // smaller bytes and sorts first.
    bytes.append(char(negative ? 62 - exponent : 193 + exponent));
    for (qsizetype i = first; i < last; ++i)
        bytes.append(char(negative ? 101 - pairs[size_t(i)] : pairs[size_t(i)] + 1));
    // The closing 102 is above every digit byte of a negative number, so a shorter one sorts after
    // a longer one with the same start: -1 is 62, 100, 102 and -1.5 is 62, 100, 51, 102. Numbers
    // of 20 pairs go without it.
    if (negative && last - first < 20)
        bytes.append(char(102));
    return bytes;
}

// Seven bytes from century to second, with offsets added to the century, year, hour, minute and
// second. 2024-03-05 14:07:09 becomes 120, 124, 3, 5, 15, 8, 10. Fractions of a second are not
// kept.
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

// What a set of rows takes: their number and, per column, the values present and their bytes.
struct RowMeasure
{
    explicit RowMeasure(size_t columns)
        : present(columns, 0)
        , bytes(columns, 0.0)
    {
    }

    qint64 rows = 0;
    std::vector<qint64> present;
    std::vector<double> bytes;

    // Both measures must have been made for the same column list, as the vectors are added up
    // position by position.
    void add(const RowMeasure& other)
    {
        rows += other.rows;
        for (size_t i = 0; i < present.size(); ++i) {
            present[i] += other.present[i];
            bytes[i] += other.bytes[i];
        }
    }
    // The average stored length of column i with its length byte, over all rows.
    qint64 columnLength(size_t i) const
    {
        // The average is over all rows, so NULLs pull it down: 25 bytes in 10 rows give 2.5,
        // rounded up to 3, plus 1 for the length byte. A column without any value takes no space
        // at all, not even the length byte.
        return rows > 0 && present[i] > 0 ? qint64(std::ceil(bytes[i] / double(rows))) + 1 : 0;
    }
    qint64 rowLength() const
    {
        qint64 length = 0;
        for (size_t i = 0; i < present.size(); ++i)
            length += columnLength(i);
        return length;
    }
    qint64 blocks() const
    {
        // 1000 rows of 100 bytes need 100000 / 7372.8 = 13.6, so 14 blocks. A table with rows but
        // only NULLs has a row length of 0 and so 0 blocks.
        return rows == 0 ? 0 : qint64(std::ceil(double(rows * rowLength()) / (kBlockBytes * kBlockFill)));
    }
};

} // namespace

QByteArray OptimizerStatistics::internalForm(const QVariant& value, const QString& dataType)
{
    // The null byte array stands for SQL NULL; gatherTable tests for it when it stores the low and
    // high values.
    if (value.isNull())
        return {};
    if (dataType == u"NUMBER" || dataType == u"FLOAT")
        return numberForm(value);
    if (dataType == u"DATE" || dataType.startsWith(u"TIMESTAMP")) {
        // A text that cannot be read as a date falls through and is kept as its plain bytes.
        if (const auto t = readStoredDate(value.toString()))
            return dateForm(*t);
    }
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

void OptimizerStatistics::gather(const ObjectRef& table, const StatisticsScope& scope)
{
    const std::vector<StatisticsColumn> columns = columnsOf(table);
    // Taken once, so that all figures of one gathering carry the same LAST_ANALYZED.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (scope.table)
        gatherTable(table, columns, now, scope);
    if (scope.partitions || scope.subpartitions)
        gatherPartitions(table, columns, now, scope);
    // Called for every scope, because which indexes are due depends on each one's locality; the
    // method sorts that out itself.
    gatherIndexPartitions(table, now, scope);
}

void OptimizerStatistics::gatherTable(const ObjectRef& table, const std::vector<StatisticsColumn>& columns,
    const QString& now, const StatisticsScope& scope)
{
    // One pass over the table: per column the distinct values, the non-null values, the extremes and the bytes.
    QStringList measures = { QStringLiteral("COUNT(*)") };
    // Each column adds exactly five results whatever its type, so column i starts at 1 + i * 5:
    // distinct values, non-null values, lowest, highest, bytes. The large types put NULL in the
    // places they do not measure, to keep the positions of the columns after them.
    for (const StatisticsColumn& c : columns) {
        const QString q = quoteName(c.name);
        const bool isLob = c.dataType.endsWith(u"LOB") || c.dataType == u"LONG";
        measures.append(isLob ? QStringLiteral("NULL, COUNT(%1), NULL, NULL").arg(q)
                              : QStringLiteral("COUNT(DISTINCT %1), COUNT(%1), MIN(%1), MAX(%1)").arg(q));
        measures.append(QStringLiteral("SUM(VSIZE(%1))").arg(q));
    }
    Statement measure(
        m_db, QStringLiteral("SELECT %1 FROM %2").arg(measures.join(QStringLiteral(", ")), quoteName(table.storage)));
    // An aggregate without GROUP BY gives one row even for an empty table, so the single step
    // always has figures to read.
    measure.step();
    RowMeasure all(columns.size());
    all.rows = measure.integer(0);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int at = int(1 + i * 5);
        all.present[i] = measure.integer(at + 1);
        // SUM over no values is NULL, which counts as 0 bytes.
        all.bytes[i] = measure.isNull(at + 4) ? 0.0 : measure.value(at + 4).toDouble();
    }
    // The histograms are made before the old ones go: SIZE REPEAT reads them.
    std::vector<Histogram> histograms;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int at = int(1 + i * 5);
        // A NULL distinct count marks a large type, which gets an empty histogram.
        histograms.push_back(measure.isNull(at) ? Histogram {}
                                                : histogramOf(table, columns[i], measure.value(at + 2),
                                                    measure.value(at + 3), all.present[i], measure.integer(at), scope));
    }
    Statement clear(m_db, QStringLiteral("DELETE FROM KL$COL_STATS WHERE OBJECT_ID = ?1"));
    clear.bindAll(table.id);
    clear.exec();
    clear = Statement(m_db, QStringLiteral("DELETE FROM KL$HISTOGRAMS WHERE OBJECT_ID = ?1"));
    clear.bindAll(table.id);
    clear.exec();
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$COL_STATS(OBJECT_ID, COLUMN_NAME, NUM_DISTINCT, LOW_VALUE, HIGH_VALUE, DENSITY, "
                       "NUM_NULLS, NUM_BUCKETS, LAST_ANALYZED, SAMPLE_SIZE, AVG_COL_LEN) VALUES (?1, ?2, ?3, ?4, ?5, "
                       "?6, ?7, ?8, ?9, ?10, ?11)"));
    for (size_t i = 0; i < columns.size(); ++i) {
        const int at = int(1 + i * 5);
        const qint64 present = all.present[i];
        const QVariant distinct = measure.isNull(at) ? QVariant() : QVariant(measure.integer(at));
        const auto extreme = [&](int column) {
            const QByteArray form = internalForm(measure.value(column), columns[i].dataType);
            return form.isNull() ? QVariant() : QVariant(form);
        };
        const Histogram& histogram = histograms[i];
        // A frequency histogram leaves the values it does not hold half the rarest one's rows.
        const bool frequency
            = histogram.kind == HistogramKind::Frequency || histogram.kind == HistogramKind::TopFrequency;
        // A column without values or without a distinct count gets 0, which also avoids dividing
        // by zero. With 200 non-null rows a frequency histogram gives 0.5 / 200 = 0.0025;
        // otherwise 50 distinct values give 1 / 50 = 0.02.
        const QVariant density = distinct.isNull() || distinct.toLongLong() == 0 ? QVariant(0)
            : frequency && present > 0                                           ? QVariant(0.5 / double(present))
                                                                                 : QVariant(1.0 / distinct.toDouble());
        insert.reset();
        // A column with values has at least one bucket even if its histogram is empty; only a
        // column of nothing but NULLs has 0.
        insert.bindAll(table.id, columns[i].name, distinct, extreme(at + 2), extreme(at + 3), density,
            all.rows - present, present > 0 ? std::max(1, histogram.bucketCount()) : 0, now, present,
            all.columnLength(i));
        insert.exec();
        storeHistogram(table, columns[i], histogram);
    }
    // The first parameter fills both NUM_ROWS and SAMPLE_SIZE, as the whole table was read.
    Statement update(m_db,
        QStringLiteral("UPDATE KL$TABLES SET NUM_ROWS = ?1, BLOCKS = ?2, AVG_ROW_LEN = ?3, LAST_ANALYZED = ?4, "
                       "SAMPLE_SIZE = ?1 WHERE OBJECT_ID = ?5"));
    update.bindAll(all.rows, all.blocks(), all.rowLength(), now, table.id);
    update.exec();
}

// Settles the number of buckets from the request, then counts the rows of each value only if more
// than one bucket is wanted. That second query over the table is thus spared for AUTO and SIZE 1.
Histogram OptimizerStatistics::histogramOf(const ObjectRef& table, const StatisticsColumn& column, const QVariant& low,
    const QVariant& high, qint64 present, qint64 distinct, const StatisticsScope& scope)
{
    // Without non-null values there are no endpoints to store. This also keeps the distinct count
    // used as a divisor below from being 0.
    if (present == 0)
        return {};
    Statement indexed(m_db,
        QStringLiteral(
            "SELECT 1 FROM KL$IND_COLUMNS C JOIN KL$INDEXES I ON I.OBJECT_ID = C.INDEX_ID WHERE I.TABLE_ID = "
            "?1 AND C.COLUMN_NAME = ?2"));
    indexed.bindAll(table.id, column.name);
    const HistogramRequest::ColumnSize asked = scope.histograms.sizeOf(column.name, indexed.step());
    indexed = Statement();
    int buckets = asked.buckets;
    if (asked.size == HistogramRequest::Size::Repeat) {
        Statement kept(m_db,
            QStringLiteral("SELECT S.NUM_BUCKETS FROM KL$COL_STATS S WHERE S.OBJECT_ID = ?1 AND S.COLUMN_NAME = ?2 AND "
                           "EXISTS (SELECT 1 FROM KL$HISTOGRAMS H WHERE H.OBJECT_ID = S.OBJECT_ID AND H.COLUMN_NAME = "
                           "S.COLUMN_NAME AND H.HISTOGRAM <> 'NONE')"));
        kept.bindAll(table.id, column.name);
        // Only a column whose stored histogram is of a real kind repeats its bucket count; the
        // others get 1. The rows read here are those gatherTable deletes afterwards.
        buckets = kept.step() ? int(kept.integer(0)) : 1;
    }
    constexpr int kSkewBuckets = 254;
    if (asked.size == HistogramRequest::Size::SkewOnly)
        buckets = kSkewBuckets;
    // AUTO arrives here too, with its single bucket. The counts of 1 are not row counts; they only
    // carry the low and high values into build.
    if (buckets <= 1)
        return Histogram::build({ { low, 1 }, { high, 1 } }, 1, false);
    std::vector<ValueCount> values;
    // The cap limits what is reserved up front for a column with very many distinct values; the
    // vector still grows beyond it when needed.
    values.reserve(size_t(std::min<qint64>(distinct, 100'000)));
    // build expects the values in storage order without NULLs, which the WHERE and ORDER BY
    // provide.
    Statement counts(m_db,
        QStringLiteral("SELECT %1, COUNT(*) FROM %2 WHERE %1 IS NOT NULL GROUP BY 1 ORDER BY 1")
            .arg(quoteName(column.name), quoteName(table.storage)));
    // The rows of the commonest value, for the skew test below. With 1000 rows and 50 distinct
    // values the average is 20, so SKEWONLY makes a histogram once some value holds 40 rows or
    // more.
    qint64 most = 0;
    while (counts.step()) {
        values.push_back({ counts.value(0), counts.integer(1) });
        most = std::max(most, counts.integer(1));
    }
    // SKEWONLY: a histogram only where some value holds well above its share of the rows.
    if (asked.size == HistogramRequest::Size::SkewOnly && double(most) < 2.0 * double(present) / double(distinct))
        return Histogram::build({ { low, 1 }, { high, 1 } }, 1, false);
    return Histogram::build(values, buckets, scope.sampled);
}

void OptimizerStatistics::storeHistogram(
    const ObjectRef& table, const StatisticsColumn& column, const Histogram& histogram)
{
    const bool text = column.dataType.contains(u"CHAR") || column.dataType == u"RAW";
    Statement insert(m_db,
        QStringLiteral("INSERT OR REPLACE INTO KL$HISTOGRAMS(OBJECT_ID, COLUMN_NAME, ENDPOINT_NUMBER, ENDPOINT_VALUE, "
                       "ENDPOINT_ACTUAL_VALUE, ENDPOINT_REPEAT_COUNT, STORED_VALUE, HISTOGRAM) VALUES (?1, ?2, ?3, ?4, "
                       "?5, ?6, ?7, ?8)"));
    // The low and high endpoints of a column without a histogram are stored as well, under the
    // kind NONE, which is why the REPEAT query leaves that kind out. The value as text is kept
    // only for character and RAW columns with a real histogram, while STORED_VALUE holds the value
    // for every endpoint.
    for (const HistogramEndpoint& e : histogram.endpoints) {
        insert.reset();
        insert.bindAll(table.id, column.name, e.number, endpointNumber(e.value),
            text && histogram.kind != HistogramKind::None ? QVariant(e.value.toString()) : QVariant(), e.repeatCount,
            e.value, histogramName(histogram.kind));
        insert.exec();
    }
}

// Virtual columns are left out. The order of this list fixes the column index that the measuring
// queries, the row measures and the inserts share.
std::vector<OptimizerStatistics::StatisticsColumn> OptimizerStatistics::columnsOf(const ObjectRef& table) const
{
    std::vector<StatisticsColumn> columns;
    Statement s(m_db,
        QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND VIRTUAL_COLUMN = "
                       "'NO' ORDER BY COLUMN_ID"));
    s.bindAll(table.id);
    while (s.step())
        columns.push_back({ s.text(0), s.text(1) });
    return columns;
}

// The rows of each partition and subpartition (of the one named only), measured in one pass grouped by where they
// belong.
void OptimizerStatistics::gatherPartitions(const ObjectRef& table, const std::vector<StatisticsColumn>& columns,
    const QString& now, const StatisticsScope& scope)
{
    const auto scheme = PartitionScheme::load(m_db, table.id);
    if (!scheme || scheme->partitions.empty())
        return;
    // The result columns are the partition's position, the subpartition's position or NULL, and
    // the row count, followed by two for each table column: that is where the offsets 3 + i * 2
    // and 4 + i * 2 come from.
    QStringList measures = { scheme->positionOf(quoteName),
        scheme->composite() ? scheme->subPositionOf(quoteName) : QStringLiteral("NULL"), QStringLiteral("COUNT(*)") };
    for (const StatisticsColumn& c : columns)
        measures.append(QStringLiteral("COUNT(%1), SUM(VSIZE(%1))").arg(quoteName(c.name)));
    // The condition 1 reads every row. A name narrows the reading, first tried as a partition and
    // then as a subpartition; what gets written is decided separately by inScope.
    QString rowsRead = QStringLiteral("1");
    const int named = scheme->indexOf(scope.partition);
    const auto namedSub = scheme->subIndexOf(scope.partition);
    if (named >= 0)
        rowsRead = scheme->condition(size_t(named), quoteName);
    else if (namedSub)
        rowsRead = scheme->subCondition(namedSub->first, namedSub->second, quoteName);
    Statement measure(m_db,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 GROUP BY 1, 2")
            .arg(measures.join(QStringLiteral(", ")), quoteName(table.storage), rowsRead));
    std::map<qint64, RowMeasure> partitions;
    std::map<std::pair<qint64, qint64>, RowMeasure> subpartitions;
    while (measure.step()) {
        // Rows without a position fall in no partition and are not counted.
        if (measure.isNull(0))
            continue;
        RowMeasure rows(columns.size());
        rows.rows = measure.integer(2);
        for (size_t i = 0; i < columns.size(); ++i) {
            rows.present[i] = measure.integer(int(3 + i * 2));
            rows.bytes[i] = measure.isNull(int(4 + i * 2)) ? 0.0 : measure.value(int(4 + i * 2)).toDouble();
        }
        // A composite partition comes as one group for each of its subpartitions, so its figures
        // are summed: groups of 10 and 20 rows make 30. The first group finds an empty measure
        // created for it.
        partitions.try_emplace(measure.integer(0), columns.size()).first->second.add(rows);
        if (!measure.isNull(1))
            subpartitions.insert({ { measure.integer(0), measure.integer(1) }, rows });
    }
    measure = Statement();
    // A partition without rows has no group in the result. It is stored with zeros, so that
    // figures from an earlier gathering do not stay behind.
    const RowMeasure none(columns.size());
    // Both updates passed in must number their parameters alike: object, name, rows, blocks, row
    // length, time.
    const auto store = [&](const char* sql, const QString& name, const RowMeasure& rows) {
        Statement update(m_db, QString::fromLatin1(sql));
        update.bindAll(table.id, name, rows.rows, rows.blocks(), rows.rowLength(), now);
        update.exec();
    };
    const auto inScope = [&](const QString& name) { return scope.partition.isEmpty() || scope.partition == name; };
    for (size_t p = 0; p < scheme->partitions.size(); ++p) {
        // When only a subpartition is named, the sums of its partition cover just that
        // subpartition's rows. They are not stored, because the partition's own name is not in
        // scope.
        const bool partitionNamed = inScope(scheme->partitions[p].name);
        // Positions count from 1, the vector from 0.
        const auto found = partitions.find(qint64(p + 1));
        if (scope.partitions && partitionNamed)
            store("UPDATE KL$PARTITIONS SET NUM_ROWS = ?3, BLOCKS = ?4, AVG_ROW_LEN = ?5, LAST_ANALYZED = ?6 WHERE "
                  "OBJECT_ID = ?1 AND PARTITION_NAME = ?2",
                scheme->partitions[p].name, found == partitions.end() ? none : found->second);
        const std::vector<PartitionScheme::Partition>& subs = scheme->partitions[p].subpartitions;
        for (size_t s = 0; s < subs.size(); ++s) {
            // A named partition takes all its subpartitions along; otherwise a subpartition has to
            // be named itself.
            if (!scope.subpartitions || !(partitionNamed || inScope(subs[s].name)))
                continue;
            const auto sub = subpartitions.find({ qint64(p + 1), qint64(s + 1) });
            store("UPDATE KL$SUBPARTITIONS SET NUM_ROWS = ?3, BLOCKS = ?4, AVG_ROW_LEN = ?5, LAST_ANALYZED = ?6 "
                  "WHERE OBJECT_ID = ?1 AND SUBPARTITION_NAME = ?2",
                subs[s].name, sub == subpartitions.end() ? none : sub->second);
        }
    }
}

// The entries of each partition of the table's partitioned indexes: the rows of the partition whose indexed columns
// are not all NULL. A LOCAL index divides them as the table does, its partitions counted with the table's; a GLOBAL
// one by its own scheme, counted with the table.
void OptimizerStatistics::gatherIndexPartitions(
    const ObjectRef& table, const QString& now, const StatisticsScope& scope)
{
    struct PartitionedIndex
    {
        qint64 id;
        bool local;
    };
    std::vector<PartitionedIndex> indexes;
    Statement list(m_db,
        QStringLiteral("SELECT I.OBJECT_ID, PO.LOCALITY = 'LOCAL' FROM KL$INDEXES I JOIN KL$PART_OBJECTS PO ON "
                       "PO.OBJECT_ID = I.OBJECT_ID WHERE I.TABLE_ID = ?1"));
    list.bindAll(table.id);
    while (list.step())
        indexes.push_back({ list.integer(0), list.integer(1) != 0 });
    list = Statement();
    const auto tableScheme = PartitionScheme::load(m_db, table.id);
    // LOCAL index partitions: all of them, or that of the table partition named (none for a subpartition).
    const int named = tableScheme ? tableScheme->indexOf(scope.partition) : -1;
    // A GLOBAL index is kept only when the table itself is gathered, as its partitions do not
    // follow the table's.
    std::erase_if(indexes, [&](const PartitionedIndex& index) {
        return index.local ? !scope.partitions || (!scope.partition.isEmpty() && named < 0) : !scope.table;
    });
    for (const PartitionedIndex& index : indexes) {
        const auto scheme = index.local ? tableScheme : PartitionScheme::load(m_db, index.id);
        if (!scheme || scheme->partitions.empty())
            continue;
        const bool onePartition = index.local && named >= 0;
        // Builds the filter for rows that have an index entry: for columns A and B it is NOT ("A"
        // IS NULL AND "B" IS NULL), with quotes inside names doubled. The second result tells
        // whether every index column is found among the table's columns; if one is not, the filter
        // cannot name it and all rows are counted.
        Statement keyed(m_db,
            QStringLiteral("SELECT 'NOT (' || group_concat('\"' || replace(IC.COLUMN_NAME, '\"', '\"\"') || '\" IS "
                           "NULL', ' AND ') || ')', COUNT(*) = COUNT(C.COLUMN_NAME) FROM KL$IND_COLUMNS IC LEFT JOIN "
                           "KL$COLUMNS C ON C.OBJECT_ID = ?2 AND C.COLUMN_NAME = IC.COLUMN_NAME WHERE IC.INDEX_ID = "
                           "?1"));
        keyed.bindAll(index.id, table.id);
        keyed.step();
        const QString entries = keyed.integer(1) != 0 ? keyed.text(0) : QStringLiteral("1");
        keyed = Statement();
        // The count below returns only partitions that have entries, so the ones in scope are set
        // to 0 first. This update also writes the time, which the later one leaves alone.
        Statement reset(m_db,
            QStringLiteral("UPDATE KL$PARTITIONS SET NUM_ROWS = 0, LAST_ANALYZED = ?2 WHERE OBJECT_ID = ?1 AND (?3 IS "
                           "NULL OR BASE_PARTITION = ?3)"));
        reset.bindAll(index.id, now, onePartition ? QVariant(scope.partition) : QVariant());
        reset.exec();
        Statement count(m_db,
            QStringLiteral("SELECT %1, COUNT(*) FROM %2 WHERE %3 AND %4 GROUP BY 1")
                .arg(scheme->positionOf(quoteName), quoteName(table.storage), entries,
                    onePartition ? scheme->condition(size_t(named), quoteName) : QStringLiteral("1")));
        while (count.step()) {
            if (count.isNull(0))
                continue;
            // A LOCAL index partition is found by the table partition it belongs to, since the
            // scheme used is the table's; a GLOBAL one is found by its own name. The position read
            // counts from 1.
            Statement update(m_db,
                index.local ? QStringLiteral("UPDATE KL$PARTITIONS SET NUM_ROWS = ?3 WHERE OBJECT_ID = ?1 AND "
                                             "BASE_PARTITION = ?2")
                            : QStringLiteral("UPDATE KL$PARTITIONS SET NUM_ROWS = ?3 WHERE OBJECT_ID = ?1 AND "
                                             "PARTITION_NAME = ?2"));
            update.bindAll(index.id, scheme->partitions[size_t(count.integer(0) - 1)].name, count.integer(1));
            update.exec();
        }
    }
}

// Makes KL_TABLE_ROWS(name), which counts a table's rows when it is called instead of reading
// stored statistics. The count runs on the connection that called the function.
void registerTableRowsFunction(sqlite3* db)
{
    sqlite3_create_function_v2(
        db, "KL_TABLE_ROWS", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            const unsigned char* storage = sqlite3_value_text(argv[0]);
            if (!storage)
                return sqlite3_result_null(ctx);
            // A C++ exception must not pass through SQLite's C code, so a failed count, such as
            // for a table that does not exist, ends here as NULL.
            try {
                Statement count(sqlite3_context_db_handle(ctx),
                    QStringLiteral("SELECT COUNT(*) FROM %1")
                        .arg(quoteName(QString::fromUtf8(reinterpret_cast<const char*>(storage)))));
                if (count.step())
                    sqlite3_result_int64(ctx, count.integer(0));
                else
                    sqlite3_result_null(ctx);
            } catch (const SqliteError&) {
                sqlite3_result_null(ctx);
            }
        },
        nullptr, nullptr, nullptr);
}

void OptimizerStatistics::remove(const ObjectRef& table, const StatisticsScope& scope)
{
    // The partition or subpartition named, or every one (NULL).
    const QVariant named = scope.partition.isEmpty() ? QVariant() : QVariant(scope.partition);
    // Every statement run through this takes the same two parameters, the table's id and the name
    // or NULL.
    const auto clear = [&](const char* sql) {
        Statement update(m_db, QString::fromLatin1(sql));
        update.bindAll(table.id, named);
        update.exec();
    };
    // The test on the second parameter makes these statements change nothing when a partition is
    // named, so the table's own figures stay even if the scope includes the table.
    if (scope.table) {
        clear("DELETE FROM KL$COL_STATS WHERE OBJECT_ID = ?1 AND ?2 IS NULL");
        clear("DELETE FROM KL$HISTOGRAMS WHERE OBJECT_ID = ?1 AND ?2 IS NULL");
        clear("UPDATE KL$TABLES SET NUM_ROWS = NULL, BLOCKS = NULL, AVG_ROW_LEN = NULL, LAST_ANALYZED = NULL, "
              "SAMPLE_SIZE = NULL WHERE OBJECT_ID = ?1 AND ?2 IS NULL");
        // Partitions of indexes that are not LOCAL go with the table's figures, just as gathering
        // fills them only for the table. IS NOT also covers a locality of NULL, which a plain
        // comparison would leave out.
        clear("UPDATE KL$PARTITIONS SET NUM_ROWS = NULL, BLOCKS = NULL, AVG_ROW_LEN = NULL, LAST_ANALYZED = NULL WHERE "
              "?2 IS NULL AND OBJECT_ID IN (SELECT I.OBJECT_ID FROM KL$INDEXES I JOIN KL$PART_OBJECTS PO ON "
              "PO.OBJECT_ID = I.OBJECT_ID WHERE I.TABLE_ID = ?1 AND PO.LOCALITY IS NOT 'LOCAL')");
    }
    if (scope.partitions) {
        clear("UPDATE KL$PARTITIONS SET NUM_ROWS = NULL, BLOCKS = NULL, AVG_ROW_LEN = NULL, LAST_ANALYZED = NULL WHERE "
              "OBJECT_ID = ?1 AND (?2 IS NULL OR PARTITION_NAME = ?2)");
        // Partitions of LOCAL indexes are matched by the table partition they belong to, so naming
        // a table partition clears the index partitions over it too.
        clear("UPDATE KL$PARTITIONS SET NUM_ROWS = NULL, BLOCKS = NULL, AVG_ROW_LEN = NULL, LAST_ANALYZED = NULL WHERE "
              "(?2 IS NULL OR BASE_PARTITION = ?2) AND OBJECT_ID IN (SELECT I.OBJECT_ID FROM KL$INDEXES I JOIN "
              "KL$PART_OBJECTS PO ON PO.OBJECT_ID = I.OBJECT_ID WHERE I.TABLE_ID = ?1 AND PO.LOCALITY = 'LOCAL')");
    }
    // A partition's subpartitions go with it.
    if (scope.subpartitions)
        clear("UPDATE KL$SUBPARTITIONS SET NUM_ROWS = NULL, BLOCKS = NULL, AVG_ROW_LEN = NULL, LAST_ANALYZED = NULL "
              "WHERE OBJECT_ID = ?1 AND (?2 IS NULL OR PARTITION_NAME = ?2 OR SUBPARTITION_NAME = ?2)");
}

} // namespace platform::db::embedded
