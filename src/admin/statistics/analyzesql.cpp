#include "admin/statistics/analyzesql.h"

#include "shell/sqlquoting.h"

namespace analyzesql {

const QString ChainedRows = QStringLiteral("SELECT * FROM CHAINED_ROWS");

namespace {

constexpr int kTableKind = 45;
constexpr int kIndexKind = 46;
constexpr int kClusterKind = 59;

QString QualifiedName(const QString& owner, const QString& name)
{
    return QuoteIdentifier(owner) + u'.' + QuoteIdentifier(name);
}

QString SamplePercent(TAnalyzeChoice choice, const QString& sample)
{
    if (choice == TAnalyzeChoice::Estimate)
        return QStringLiteral(", ESTIMATE_PERCENT => ") + sample;
    return choice == TAnalyzeChoice::Delete ? QString() : QStringLiteral(", ESTIMATE_PERCENT => 100");
}

TAnalyzeStatement StatsCall(
    bool table, const QString& owner, const QString& name, TAnalyzeChoice choice, const QString& sample)
{
    const bool remove = choice == TAnalyzeChoice::Delete;
    QString sql = QStringLiteral("BEGIN DBMS_STATS.%1_%2_STATS(OWNNAME => :OWNNAME, %3 => :OBJNAME")
                      .arg(remove ? QStringLiteral("DELETE") : QStringLiteral("GATHER"),
                          table ? QStringLiteral("TABLE") : QStringLiteral("INDEX"),
                          table ? QStringLiteral("TABNAME") : QStringLiteral("INDNAME"));
    sql += SamplePercent(choice, sample);
    if (table && !remove)
        sql += QStringLiteral(", METHOD_OPT => 'FOR ALL INDEXED', CASCADE => FALSE");
    sql += QStringLiteral("); END;");
    return { sql,
        { { QStringLiteral("OWNNAME"), QuoteIdentifier(owner) },
            { QStringLiteral("OBJNAME"), QuoteIdentifier(name) } } };
}

QString ClusterClause(TAnalyzeChoice choice, const QString& sample, bool cascade)
{
    switch (choice) {
    case TAnalyzeChoice::Compute:
        return QStringLiteral(" COMPUTE STATISTICS ");
    case TAnalyzeChoice::Estimate:
        return QStringLiteral(" ESTIMATE STATISTICS SAMPLE ") + sample + QStringLiteral(" PERCENT");
    case TAnalyzeChoice::Delete:
        return QStringLiteral(" DELETE STATISTICS ");
    case TAnalyzeChoice::Check:
        return QStringLiteral(" VALIDATE STRUCTURE ") + (cascade ? QStringLiteral("CASCADE ") : QString());
    case TAnalyzeChoice::Chain:
        return QStringLiteral(" LIST CHAINED ROWS ");
    }
    return {};
}

} // namespace

TAnalyzeStatement Statement(
    int kind, const QString& owner, const QString& name, TAnalyzeChoice choice, const QString& sample, bool cascade)
{
    if (kind == kClusterKind)
        return {
            QStringLiteral("ANALYZE CLUSTER ") + QualifiedName(owner, name) + ClusterClause(choice, sample, cascade), {}
        };
    if (kind != kTableKind && kind != kIndexKind)
        return {};
    // A structure check and a chained-row listing do what their message reports for tables and indexes too.
    if (choice == TAnalyzeChoice::Check)
        return { QStringLiteral("ANALYZE %1 %2 VALIDATE STRUCTURE")
                     .arg(kind == kTableKind ? QStringLiteral("TABLE") : QStringLiteral("INDEX"),
                         QualifiedName(owner, name)),
            {} };
    if (choice == TAnalyzeChoice::Chain)
        return kind == kTableKind ? TAnalyzeStatement { QStringLiteral("ANALYZE TABLE ") + QualifiedName(owner, name)
                + QStringLiteral(" LIST CHAINED ROWS"),
            {} }
                                  : TAnalyzeStatement {};
    return StatsCall(kind == kTableKind, owner, name, choice, sample);
}

} // namespace analyzesql
