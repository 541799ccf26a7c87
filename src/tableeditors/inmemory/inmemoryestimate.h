#pragma once

#include <QList>
#include <QString>

#include <optional>

// The estimate of the In-Memory column store an object takes, from its columns, the block size of its tablespace,
// its PCTFREE and INITRANS, the share of character data and the expected rows, with measured compression ratios.

// The row-count key of the ratio table: 10000 to 100000 in steps of 10000.
qint64 RoundRecordCount(qint64 rows);
// The length key of the ratio table for a data type.
qint64 RoundDataLength(const QString& dataType, qint64 length);
// The ratio of In-Memory bytes to declared bytes; 1.0 for a combination the table does not hold.
double CompRate(const QString& compression, const QString& dataType, qint64 rows, qint64 length);

// One column as the estimate reads it: in use, type and length texts as shown, and its own compression.
struct TEstimateColumn
{
    bool Used = true;
    QString Type;
    QString Length;
    QString Comp;
};

struct TEstimateInputs
{
    QList<TEstimateColumn> Columns;
    // The column level is on: columns not in use are left out and each column's own compression counts.
    bool ColumnLevel = false;
    QString ObjectComp;
    qint64 CharPercent = 40;
    qint64 Rows = 10000;
    qint64 BlockSize = 8192;
    qint64 PctFree = 10;
    qint64 IniTrans = 1;
};

// Bytes per row of the columns.
qint64 EstimateRowLength(const TEstimateInputs& inputs);
// The bytes the object takes; none when the block leaves no space for rows (PCTFREE and INITRANS take it all).
std::optional<qint64> EstimateInMemoryBytes(const TEstimateInputs& inputs);
// A byte count as MB, GB or TB with two decimals and thousands separators.
QString FormatInMemorySize(double bytes);
// The text the estimate shows: small sizes are shown as the store's smallest allocations.
QString EstimateText(qint64 bytes);
