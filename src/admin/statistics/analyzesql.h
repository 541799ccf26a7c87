#pragma once

#include <QString>
#include <QVariantMap>

// The statements of the statistics dialog for one object of the connection window's list.
namespace analyzesql {

// The dialog's choices, in the order of its radio buttons.
enum class TAnalyzeChoice { Compute, Estimate, Delete, Check, Chain };

// A statement and the values of its binds; an empty text for an object the choice does nothing for.
struct TAnalyzeStatement
{
    QString sql;
    QVariantMap binds;
};

// Tables (45) and indexes (46) go through DBMS_STATS with their names bound (a structure check or a chained-row
// listing through ANALYZE); clusters (59) through ANALYZE CLUSTER. The sample is the text of the dialog's numeric
// field; exact statistics are computed over every row (a sample of 100 percent).
TAnalyzeStatement Statement(
    int kind, const QString& owner, const QString& name, TAnalyzeChoice choice, const QString& sample, bool cascade);

extern const QString ChainedRows;

} // namespace analyzesql
