#include "tableeditors/inmemory/inmemoryestimate.h"

#include "tableeditors/inmemory/inmemoryddl.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using TRatioRow = std::array<double, 10>;

const QStringList kCompressions
    = { QStringLiteral("NO MEMCOMPRESS"), QStringLiteral("FOR DML"), QStringLiteral("FOR QUERY LOW"),
          QStringLiteral("FOR QUERY HIGH"), QStringLiteral("FOR CAPACITY LOW"), QStringLiteral("FOR CAPACITY HIGH") };
const QStringList kCharTypes
    = { QStringLiteral("CHAR"), QStringLiteral("VARCHAR2"), QStringLiteral("NCHAR"), QStringLiteral("NVARCHAR2") };

// Measured ratios by length key (rows) and row-count key (columns). Numbers and dates compress alike at every level.
constexpr std::array<TRatioRow, 4> kNumberRatios { {
    { 8.62, 9.13, 9.03, 8.98, 9.12, 9.07, 9.04, 9.01, 8.08, 7.19 },
    { 8.62, 8.42, 5.62, 8.29, 6.63, 5.60, 4.74, 4.18, 3.72, 3.34 },
    { 7.00, 3.39, 2.33, 3.37, 2.74, 3.35, 2.88, 2.52, 2.24, 2.02 },
    { 5.89, 3.03, 3.98, 3.00, 2.41, 1.99, 1.71, 1.50, 1.33, 1.20 },
} };
constexpr TRatioRow kDateRatios { 8.00, 7.82, 5.21, 3.91, 4.64, 3.87, 3.32, 2.01, 1.79, 1.61 };
// Single-byte characters without compression, and national characters at the highest capacity compression.
constexpr std::array<TRatioRow, 4> kCharRatios { {
    { 0.97, 0.95, 0.94, 0.94, 0.94, 1.08, 1.06, 1.04, 1.02, 1.00 },
    { 0.95, 0.94, 0.93, 0.93, 0.93, 1.00, 0.99, 0.98, 0.98, 0.97 },
    { 0.92, 0.91, 0.91, 0.91, 0.91, 0.90, 1.07, 1.05, 1.03, 1.02 },
    { 0.90, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89, 0.89 },
} };
constexpr std::array<TRatioRow, 4> kNationalCapacityHighRatios { {
    { 0.50, 0.49, 0.49, 0.48, 0.48, 0.48, 0.48, 0.48, 0.48, 0.48 },
    { 0.46, 0.46, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45, 0.45 },
    { 0.44, 0.44, 0.43, 0.43, 0.43, 0.41, 0.41, 0.41, 0.42, 0.39 },
    { 0.36, 0.36, 0.36, 0.35, 0.38, 0.37, 0.37, 0.37, 0.37, 0.35 },
} };
// How much each level keeps of the uncompressed character data, relative to no compression; the measured blocks of
// the other levels follow from these.
constexpr std::array<double, 6> kCharLevelShare { 1.00, 0.97, 0.80, 0.68, 0.58, 0.50 };

double twoDecimals(double value)
{
    return std::clamp(std::round(value * 100) / 100, 0.35, 9.13);
}

double charRatio(int level, const QString& type, int lengthRow, int rowsColumn)
{
    const bool national = type.startsWith(u'N');
    if (national) {
        const double measured = kNationalCapacityHighRatios[lengthRow][rowsColumn];
        return level == 5 ? measured : twoDecimals(measured / kCharLevelShare[5] * kCharLevelShare[level]);
    }
    const double measured = kCharRatios[lengthRow][rowsColumn];
    return level == 0 ? measured : twoDecimals(measured * kCharLevelShare[level]);
}

// x rounded up to a whole number.
qint64 roundUp(double x)
{
    const double whole = std::floor(x);
    return qint64(whole) + (x > whole ? 1 : 0);
}

// A length cell as a whole number; 0 when it is none.
qint64 wholeLength(const QString& cell)
{
    bool ok = false;
    const qint64 value = cell.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

qint64 columnLength(const TEstimateColumn& column)
{
    if (column.Type != u"NUMBER" && column.Type != u"FLOAT")
        return wholeLength(column.Length);
    if (column.Length.trimmed().isEmpty())
        return 18;
    return qint64(std::trunc(QString(column.Length).replace(u',', u'.').trimmed().toDouble()));
}

qint64 columnBytes(const TEstimateColumn& column, const QString& comp, qint64 share, qint64 rows)
{
    const QString& type = column.Type;
    const qint64 len = columnLength(column);
    const auto rate = [&](const char* key) { return CompRate(comp, QString::fromLatin1(key), rows, len); };
    if (type == u"NUMBER" || type == u"FLOAT")
        return roundUp(rate("NUMBER") * double(len)) + 1;
    if (type == u"CHAR")
        return roundUp(rate("CHAR") * double(len) * double(share) / 100);
    if (type == u"NCHAR" || type == u"RAW")
        return roundUp(rate("NCHAR") * 2 * double(len) * double(share) / 100);
    if (type == u"VARCHAR2")
        return qint64(std::trunc(rate("VARCHAR2") * double(len) * double(share) / 100));
    if (type == u"NVARCHAR2")
        return roundUp(rate("NVARCHAR2") * 2 * double(len) * double(share) / 100);
    if (type == u"LONG" || type == u"LONG RAW")
        return 1024;
    if (type == u"DATE" || type.contains(QLatin1String("TIMESTAMP")))
        return roundUp(rate("DATE") * 7);
    return 1;
}

} // namespace

qint64 RoundRecordCount(qint64 rows)
{
    if (rows < 0 || rows >= 95000)
        return 100000;
    if (rows < 15000)
        return 10000;
    return (rows + 5000) / 10000 * 10000;
}

qint64 RoundDataLength(const QString& dataType, qint64 length)
{
    if (kCharTypes.contains(dataType)) {
        if (length < 0 || length >= 350)
            return 400;
        return length < 150 ? 100 : (length + 50) / 100 * 100;
    }
    if (dataType == u"NUMBER") {
        if (length < 0 || length >= 18)
            return 20;
        return length < 8 ? 5 : (length + 2) / 5 * 5;
    }
    if (dataType == u"DATE")
        return 0;
    return length;
}

double CompRate(const QString& compression, const QString& dataType, qint64 rows, qint64 length)
{
    const int level = int(kCompressions.indexOf(compression));
    if (level < 0)
        return 1.0;
    const int rowsColumn = int(RoundRecordCount(rows) / 10000) - 1;
    const qint64 key = RoundDataLength(dataType, length);
    if (dataType == u"DATE")
        return kDateRatios[rowsColumn];
    if (dataType == u"NUMBER")
        return kNumberRatios[key / 5 - 1][rowsColumn];
    if (kCharTypes.contains(dataType))
        return charRatio(level, dataType, int(key / 100) - 1, rowsColumn);
    return 1.0;
}

qint64 EstimateRowLength(const TEstimateInputs& inputs)
{
    qint64 bytes = 0;
    for (const TEstimateColumn& column : inputs.Columns) {
        if (inputs.ColumnLevel && !column.Used)
            continue;
        QString comp = inputs.ColumnLevel ? column.Comp : inputs.ObjectComp;
        if (comp == InMemoryNotSpecified || comp == u"DEFAULT")
            comp = QStringLiteral("FOR QUERY LOW");
        bytes += columnBytes(column, comp, inputs.CharPercent, inputs.Rows);
    }
    return bytes;
}

std::optional<qint64> EstimateInMemoryBytes(const TEstimateInputs& inputs)
{
    qint64 shortColumns = 0;
    qint64 longColumns = 0;
    for (const TEstimateColumn& column : inputs.Columns)
        ++(wholeLength(column.Length) <= 250 ? shortColumns : longColumns);
    const qint64 rowBytes = EstimateRowLength(inputs) + 3 + shortColumns + 3 * longColumns;
    const qint64 overhead = inputs.IniTrans + 89;
    const qint64 reserve = roundUp(double(inputs.PctFree) / 100 * double(inputs.BlockSize - overhead));
    const qint64 available = inputs.BlockSize - overhead - reserve;
    if (available <= 0)
        return std::nullopt;
    if (rowBytes <= available) {
        const qint64 rowsPerBlock = available / rowBytes;
        return roundUp(double(inputs.Rows) / double(rowsPerBlock)) * inputs.BlockSize;
    }
    return roundUp(double(rowBytes) / double(available)) * inputs.Rows * inputs.BlockSize;
}

QString FormatInMemorySize(double bytes)
{
    const QLocale locale(QLocale::English);
    const double megabytes = bytes / 1048576;
    if (megabytes < 10240)
        return locale.toString(megabytes, 'f', 2) + QStringLiteral("MB");
    if (megabytes < 10240000)
        return locale.toString(bytes / 1073741824, 'f', 2) + QStringLiteral("GB");
    return locale.toString(bytes / 1048576 / 1048576, 'f', 2) + QStringLiteral("TB");
}

QString EstimateText(qint64 bytes)
{
    const double megabytes = double(bytes) / 1048576;
    if (bytes > 0 && megabytes <= 1)
        return QStringLiteral("1.12MB");
    if (bytes > 0 && megabytes <= 2)
        return QStringLiteral("2.19MB");
    if (bytes > 0 && megabytes <= 4.25)
        return QStringLiteral("4.25MB");
    return FormatInMemorySize(double(bytes));
}
