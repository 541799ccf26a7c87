#include "schemaeditors/sequence/sequenceddl.h"

#include "schemaeditors/schemanames.h"
#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"

namespace {

constexpr int kUnlimitedDigits = 27;

QString cycleClause(bool cycle)
{
    return cycle ? QStringLiteral("CYCLE ") : QStringLiteral("NOCYCLE ");
}

QString orderClause(bool order)
{
    return order ? QStringLiteral("ORDER ") : QStringLiteral("NOORDER ");
}

QString cacheClause(const QString& cache)
{
    return cache.isEmpty() ? QStringLiteral("NOCACHE") : QStringLiteral("CACHE ") + cache;
}

} // namespace

TSequenceDefinition SequenceFromRow(const TSequenceRow& row)
{
    TSequenceDefinition sequence;
    sequence.LastNo = row.LastNumber.trimmed();
    sequence.Min = row.MinValue.trimmed();
    sequence.Max = row.MaxValue.trimmed();
    sequence.Inc = row.IncrementBy.trimmed();
    sequence.Cycle = row.CycleFlag == QLatin1String("Y");
    sequence.Order = row.OrderFlag == QLatin1String("Y");
    sequence.Cache = row.CacheSize.trimmed();
    if (sequence.Cache == QLatin1String("0"))
        sequence.Cache.clear();
    bool readable = false;
    const qlonglong increment = sequence.Inc.toLongLong(&readable);
    const qlonglong step = readable ? increment : 0;
    sequence.NoMax
        = (step > 0 && sequence.Max.size() >= kUnlimitedDigits) || (step < 0 && sequence.Max == QLatin1String("-1"));
    sequence.NoMin
        = (step > 0 && sequence.Min == QLatin1String("1")) || (step < 0 && sequence.Min.size() >= kUnlimitedDigits);
    return sequence;
}

bool SequenceNeedsRebuild(const TSequenceChanges& changes)
{
    return changes.LastNo;
}

QStringList SequenceCreateScript(const TSequenceDefinition& sequence, const QString& name)
{
    QStringList lines { QStringLiteral("CREATE SEQUENCE ") + name };
    if (!sequence.Inc.isEmpty())
        lines << QStringLiteral("INCREMENT BY ") + sequence.Inc;
    if (!sequence.LastNo.isEmpty())
        lines << QStringLiteral("START WITH ") + sequence.LastNo;
    if (sequence.NoMax)
        lines << QStringLiteral("NOMAXVALUE");
    else if (!sequence.Max.isEmpty())
        lines << QStringLiteral("MAXVALUE ") + sequence.Max;
    if (sequence.NoMin)
        lines << QStringLiteral("NOMINVALUE");
    else if (!sequence.Min.isEmpty())
        lines << QStringLiteral("MINVALUE ") + sequence.Min;
    lines << cycleClause(sequence.Cycle) << cacheClause(sequence.Cache) << orderClause(sequence.Order) << kSlash;
    return lines;
}

QStringList SequenceAlterScript(
    const TSequenceDefinition& sequence, const TSequenceChanges& changes, const QString& schema, const QString& name)
{
    QStringList clauses;
    if (changes.Inc && !sequence.Inc.isEmpty())
        clauses << QStringLiteral("INCREMENT BY ") + sequence.Inc;
    if (sequence.NoMax) {
        if (changes.NoMax)
            clauses << QStringLiteral("NOMAXVALUE");
    } else if (changes.Max && !sequence.Max.isEmpty()) {
        clauses << QStringLiteral("MAXVALUE ") + sequence.Max;
    }
    if (sequence.NoMin) {
        if (changes.NoMin)
            clauses << QStringLiteral("NOMINVALUE");
    } else if (changes.Min && !sequence.Min.isEmpty()) {
        clauses << QStringLiteral("MINVALUE ") + sequence.Min;
    }
    if (changes.Cycle)
        clauses << cycleClause(sequence.Cycle);
    if (changes.Cache)
        clauses << cacheClause(sequence.Cache);
    if (changes.Order)
        clauses << orderClause(sequence.Order);
    if (clauses.isEmpty())
        return {};
    return QStringList { QStringLiteral("ALTER SEQUENCE ") + QuoteObjectName(schema, name) } + clauses
        + QStringList { kSlash };
}

QStringList SequenceDropScript(const QString& schema, const QString& name)
{
    return { QStringLiteral("DROP SEQUENCE ") + QuoteObjectName(schema, name), kSlash };
}
