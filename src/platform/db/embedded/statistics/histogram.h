#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace platform::db::embedded {

// A value of a column and the rows holding it.
struct ValueCount
{
    QVariant value;
    qint64 count = 0;
};

// Orders stored values as the storage compares them: numbers before texts, numbers by value, texts by their bytes.
int compareStored(const QVariant& a, const QVariant& b);

enum class HistogramKind { None, Frequency, TopFrequency, HeightBalanced, Hybrid };

// HISTOGRAM as the dictionary names the kind: NONE, FREQUENCY, TOP-FREQUENCY, HEIGHT BALANCED, HYBRID.
QString histogramName(HistogramKind kind);
HistogramKind histogramKind(const QString& name);

// One endpoint: ENDPOINT_NUMBER is the rows up to and with the value (the bucket's number in a height-balanced
// histogram); a hybrid one keeps the rows of the endpoint value itself as its repeat count.
struct HistogramEndpoint
{
    qint64 number = 0;
    QVariant value;
    qint64 repeatCount = 0;
};

// A column's histogram as DBMS_STATS makes it from the column's values: a frequency histogram when the distinct
// values fit the buckets; else a top-frequency one when the most common values hold all rows but a bucket's share,
// a height-balanced one for a sampled gathering, a hybrid one otherwise. Without buckets asked for (SIZE 1) the
// low and high values alone.
struct Histogram
{
    HistogramKind kind = HistogramKind::None;
    std::vector<HistogramEndpoint> endpoints;

    // valuesInOrder: each distinct non-null value with its rows, in storage order.
    static Histogram build(const std::vector<ValueCount>& valuesInOrder, int buckets, bool sampled);
    int bucketCount() const;
};

// The figures of a column the plan's estimates start from.
struct ColumnFigures
{
    qint64 distinct = 0;
    qint64 nulls = 0;
    double density = 0;
    QVariant low;
    QVariant high;
    Histogram histogram;
};

// Fractions of a table's rows that satisfy a comparison of one column, from its figures and the table's rows, as
// the optimizer reckons them. A value left empty is a bind the estimate cannot see.
class ColumnSelectivity
{
public:
    ColumnSelectivity(const ColumnFigures& figures, qint64 tableRows);

    double equal(const std::optional<QVariant>& value) const;
    // Between the bounds (either may be missing: no bound), each inclusive or not.
    double range(const std::optional<QVariant>& from, bool fromIncluded, const std::optional<QVariant>& to,
        bool toIncluded) const;
    double isNull() const;
    double notNullShare() const;

private:
    // Rows of the histogram's values within the bounds, as a share of the rows it covers.
    double histogramRange(const std::optional<QVariant>& from, bool fromIncluded, const std::optional<QVariant>& to,
        bool toIncluded) const;
    double linearRange(const std::optional<QVariant>& from, const std::optional<QVariant>& to) const;
    double unpopularDensity() const;

    const ColumnFigures& m_figures;
    qint64 m_rows;
    qint64 m_covered = 0; // the rows the histogram describes
};

// A stored value as a number on one scale for the column's values (texts by their leading bytes), for
// interpolating between the low and high values; the dictionary's ENDPOINT_VALUE.
double endpointNumber(const QVariant& value);

} // namespace platform::db::embedded
