#include "platform/db/embedded/statistics/histogram.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform::db::embedded {

namespace {

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QByteArray bytesOf(const QVariant& v)
{
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// The first value at or after `position` (from 1) of the rows in order.
const QVariant& valueAtRow(const std::vector<ValueCount>& values, qint64 position)
{
    qint64 seen = 0;
    for (const ValueCount& v : values) {
        seen += v.count;
        if (seen >= position)
            return v.value;
    }
    return values.back().value;
}

Histogram frequency(const std::vector<ValueCount>& values, HistogramKind kind)
{
    Histogram h;
    h.kind = kind;
    qint64 total = 0;
    for (const ValueCount& v : values) {
        total += v.count;
        h.endpoints.push_back({ total, v.value, 0 });
    }
    return h;
}

// The most common values, with the lowest and highest kept in place of the rarest; in storage order.
std::vector<ValueCount> topValues(const std::vector<ValueCount>& values, int buckets)
{
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a].count > values[b].count; });
    order.resize(size_t(buckets));
    size_t replaced = 0;
    const auto keep = [&](size_t index) {
        if (std::find(order.begin(), order.end(), index) == order.end())
            order[order.size() - 1 - replaced++] = index;
    };
    keep(0);
    if (buckets > 1)
        keep(values.size() - 1);
    std::sort(order.begin(), order.end());
    std::vector<ValueCount> top;
    for (const size_t index : order)
        top.push_back(values[index]);
    return top;
}

// Height-balanced: the value ending each of `buckets` equal shares of the rows; a value ending several buckets (a
// popular value) is kept once, at its last bucket.
Histogram heightBalanced(const std::vector<ValueCount>& values, qint64 rows, int buckets)
{
    Histogram h;
    h.kind = HistogramKind::HeightBalanced;
    h.endpoints.push_back({ 0, values.front().value, 0 });
    for (int bucket = 1; bucket <= buckets; ++bucket) {
        const QVariant& value = valueAtRow(values, (rows * bucket + buckets - 1) / buckets);
        if (h.endpoints.size() > 1 && compareStored(h.endpoints.back().value, value) == 0)
            h.endpoints.back().number = bucket;
        else
            h.endpoints.push_back({ bucket, value, 0 });
    }
    return h;
}

// Hybrid: buckets of about equal rows that never split a value; each endpoint keeps its own rows.
Histogram hybrid(const std::vector<ValueCount>& values, qint64 rows, int buckets)
{
    Histogram h;
    h.kind = HistogramKind::Hybrid;
    const double bucketRows = double(rows) / buckets;
    qint64 total = 0;
    h.endpoints.push_back({ values.front().count, values.front().value, values.front().count });
    total = values.front().count;
    for (size_t i = 1; i < values.size(); ++i) {
        total += values[i].count;
        const bool last = i + 1 == values.size();
        const double boundary = bucketRows * double(h.endpoints.size());
        if (last || (double(total) >= boundary && int(h.endpoints.size()) < buckets - 1))
            h.endpoints.push_back({ total, values[i].value, values[i].count });
    }
    return h;
}

double julianDay(const QDateTime& t)
{
    return double(t.date().toJulianDay()) + t.time().msecsSinceStartOfDay() / 86'400'000.0;
}

} // namespace

int compareStored(const QVariant& a, const QVariant& b)
{
    const bool an = isNumber(a);
    const bool bn = isNumber(b);
    if (an != bn)
        return an ? -1 : 1;
    if (an) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const int c = bytesOf(a).compare(bytesOf(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

QString histogramName(HistogramKind kind)
{
    switch (kind) {
    case HistogramKind::Frequency:
        return QStringLiteral("FREQUENCY");
    case HistogramKind::TopFrequency:
        return QStringLiteral("TOP-FREQUENCY");
    case HistogramKind::HeightBalanced:
        return QStringLiteral("HEIGHT BALANCED");
    case HistogramKind::Hybrid:
        return QStringLiteral("HYBRID");
    case HistogramKind::None:
        break;
    }
    return QStringLiteral("NONE");
}

HistogramKind histogramKind(const QString& name)
{
    for (const HistogramKind kind : { HistogramKind::Frequency, HistogramKind::TopFrequency,
             HistogramKind::HeightBalanced, HistogramKind::Hybrid }) {
        if (histogramName(kind) == name)
            return kind;
    }
    return HistogramKind::None;
}

Histogram Histogram::build(const std::vector<ValueCount>& values, int buckets, bool sampled)
{
    Histogram h;
    if (values.empty())
        return h;
    if (buckets <= 1) {
        h.endpoints.push_back({ 0, values.front().value, 0 });
        h.endpoints.push_back({ 1, values.back().value, 0 });
        return h;
    }
    qint64 rows = 0;
    for (const ValueCount& v : values)
        rows += v.count;
    if (qsizetype(values.size()) <= buckets)
        return frequency(values, HistogramKind::Frequency);
    if (sampled)
        return heightBalanced(values, rows, buckets);
    const std::vector<ValueCount> top = topValues(values, buckets);
    qint64 topRows = 0;
    for (const ValueCount& v : top)
        topRows += v.count;
    if (double(topRows) >= double(rows) * (1.0 - 1.0 / buckets))
        return frequency(top, HistogramKind::TopFrequency);
    return hybrid(values, rows, buckets);
}

int Histogram::bucketCount() const
{
    switch (kind) {
    case HistogramKind::None:
        return endpoints.empty() ? 0 : 1;
    case HistogramKind::HeightBalanced:
        return endpoints.empty() ? 0 : int(endpoints.back().number);
    default:
        return int(endpoints.size());
    }
}

double endpointNumber(const QVariant& value)
{
    if (isNumber(value))
        return value.toDouble();
    static const QRegularExpression storedDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?"));
    const QString text = value.toString();
    if (value.typeId() != QMetaType::QByteArray && storedDate.match(text).hasMatch()) {
        const QDateTime t = QDateTime::fromString(
            text.left(19), text.size() >= 19 ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
        if (t.isValid())
            return julianDay(t);
    }
    // The leading fifteen bytes as one number: the order of texts, and their distance in the first bytes.
    const QByteArray bytes = bytesOf(value).left(15);
    double number = 0;
    for (int i = 0; i < 15; ++i)
        number = number * 256 + (i < bytes.size() ? double(quint8(bytes[i])) : 0.0);
    return number;
}

ColumnSelectivity::ColumnSelectivity(const ColumnFigures& figures, qint64 tableRows)
    : m_figures(figures)
    , m_rows(std::max<qint64>(1, tableRows))
{
    const Histogram& h = figures.histogram;
    if (h.kind == HistogramKind::Frequency || h.kind == HistogramKind::TopFrequency || h.kind == HistogramKind::Hybrid)
        m_covered = h.endpoints.empty() ? 0 : h.endpoints.back().number;
}

double ColumnSelectivity::notNullShare() const
{
    return std::clamp(double(m_rows - m_figures.nulls) / double(m_rows), 0.0, 1.0);
}

double ColumnSelectivity::isNull() const
{
    return std::clamp(double(m_figures.nulls) / double(m_rows), 0.0, 1.0);
}

// The density of the values no histogram endpoint stands for: the rows outside the popular values spread over the
// other distinct values.
double ColumnSelectivity::unpopularDensity() const
{
    const Histogram& h = m_figures.histogram;
    const qint64 distinct = std::max<qint64>(1, m_figures.distinct);
    if (h.kind == HistogramKind::TopFrequency && m_covered > 0) {
        const qint64 rest = std::max<qint64>(1, m_rows - m_figures.nulls - m_covered);
        const qint64 others = std::max<qint64>(1, distinct - qint64(h.endpoints.size()));
        return double(rest) / double(others) / double(std::max<qint64>(1, m_rows - m_figures.nulls));
    }
    if (h.kind == HistogramKind::Hybrid && m_covered > 0) {
        const double bucketRows = double(m_covered) / std::max(1, h.bucketCount());
        qint64 popularRows = 0;
        qint64 popular = 0;
        for (const HistogramEndpoint& e : h.endpoints) {
            if (double(e.repeatCount) > bucketRows) {
                popularRows += e.repeatCount;
                ++popular;
            }
        }
        return double(std::max<qint64>(1, m_covered - popularRows)) / double(std::max<qint64>(1, distinct - popular))
            / double(m_covered);
    }
    if (h.kind == HistogramKind::HeightBalanced && !h.endpoints.empty()) {
        const double buckets = double(h.bucketCount());
        qint64 popularBuckets = 0;
        qint64 popular = 0;
        qint64 previous = 0;
        for (const HistogramEndpoint& e : h.endpoints) {
            if (e.number - previous > 1) {
                popularBuckets += e.number - previous;
                ++popular;
            }
            previous = e.number;
        }
        return (buckets - double(popularBuckets)) / buckets / double(std::max<qint64>(1, distinct - popular));
    }
    return m_figures.density > 0 ? m_figures.density : 1.0 / double(distinct);
}

double ColumnSelectivity::equal(const std::optional<QVariant>& value) const
{
    const Histogram& h = m_figures.histogram;
    // A value the estimate cannot see is any of the distinct values.
    if (!value)
        return notNullShare() / double(std::max<qint64>(1, m_figures.distinct));
    if (h.endpoints.empty())
        return notNullShare() * unpopularDensity();
    if (m_covered > 0) {
        qint64 previous = 0;
        for (const HistogramEndpoint& e : h.endpoints) {
            const int c = compareStored(e.value, *value);
            if (c == 0) {
                const qint64 rows = h.kind == HistogramKind::Hybrid ? e.repeatCount : e.number - previous;
                return notNullShare() * double(rows) / double(m_covered);
            }
            previous = e.number;
        }
        // A value a frequency histogram does not hold: half the rarest value's share.
        if (h.kind == HistogramKind::Frequency) {
            qint64 rarest = m_covered;
            qint64 before = 0;
            for (const HistogramEndpoint& e : h.endpoints) {
                rarest = std::min(rarest, e.number - before);
                before = e.number;
            }
            return notNullShare() * 0.5 * double(rarest) / double(m_covered);
        }
        return notNullShare() * unpopularDensity();
    }
    if (h.kind == HistogramKind::HeightBalanced) {
        qint64 previous = 0;
        for (const HistogramEndpoint& e : h.endpoints) {
            if (compareStored(e.value, *value) == 0 && e.number - previous > 1)
                return notNullShare() * double(e.number - previous) / double(h.bucketCount());
            previous = e.number;
        }
    }
    return notNullShare() * unpopularDensity();
}

double ColumnSelectivity::range(
    const std::optional<QVariant>& from, bool fromIncluded, const std::optional<QVariant>& to, bool toIncluded) const
{
    if (m_figures.low.isNull() && m_figures.histogram.endpoints.empty())
        return notNullShare() * 0.05;
    if (m_covered > 0)
        return notNullShare() * std::clamp(histogramRange(from, fromIncluded, to, toIncluded), 0.0, 1.0);
    // Between the low and high values, and the rows of a bound the range takes in.
    const double onBounds = (fromIncluded && from ? 1 : 0) + (toIncluded && to ? 1 : 0);
    return notNullShare() * std::clamp(linearRange(from, to) + onBounds * unpopularDensity(), 0.0, 1.0);
}

double ColumnSelectivity::histogramRange(
    const std::optional<QVariant>& from, bool fromIncluded, const std::optional<QVariant>& to, bool toIncluded) const
{
    const Histogram& h = m_figures.histogram;
    const auto inRange = [&](const QVariant& v) {
        if (from) {
            const int c = compareStored(v, *from);
            if (c < 0 || (c == 0 && !fromIncluded))
                return false;
        }
        if (to) {
            const int c = compareStored(v, *to);
            if (c > 0 || (c == 0 && !toIncluded))
                return false;
        }
        return true;
    };
    double rows = 0;
    qint64 previous = 0;
    for (size_t i = 0; i < h.endpoints.size(); ++i) {
        const HistogramEndpoint& e = h.endpoints[i];
        if (h.kind == HistogramKind::Hybrid) {
            // The endpoint's own rows, and the other rows of its bucket by the part of the bucket in range.
            if (inRange(e.value))
                rows += double(e.repeatCount);
            const double others = double(e.number - previous - e.repeatCount);
            if (others > 0 && i > 0) {
                const double lo = endpointNumber(h.endpoints[i - 1].value);
                const double hi = endpointNumber(e.value);
                const double a = from ? std::max(lo, endpointNumber(*from)) : lo;
                const double b = to ? std::min(hi, endpointNumber(*to)) : hi;
                if (hi > lo && b > a)
                    rows += others * (b - a) / (hi - lo);
            }
        } else if (inRange(e.value)) {
            rows += double(e.number - previous);
        }
        previous = e.number;
    }
    return rows / double(m_covered);
}

double ColumnSelectivity::linearRange(const std::optional<QVariant>& from, const std::optional<QVariant>& to) const
{
    const double low = endpointNumber(m_figures.low);
    const double high = endpointNumber(m_figures.high);
    if (!(high > low))
        return 1.0;
    const double a = from ? std::clamp(endpointNumber(*from), low, high) : low;
    const double b = to ? std::clamp(endpointNumber(*to), low, high) : high;
    return b > a ? (b - a) / (high - low) : 0.0;
}

} // namespace platform::db::embedded
