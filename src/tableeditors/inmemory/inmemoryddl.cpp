#include "tableeditors/inmemory/inmemoryddl.h"
#include "tableeditors/editor/editortexts.h"

#include "shell/sqlquoting.h"

namespace {

bool isPartitionKind(TInMemoryKind kind)
{
    return kind == TInMemoryKind::Partition || kind == TInMemoryKind::Subpartition;
}

// The ALTER head of an existing object; empty for a partition, whose clause goes into the table's statement.
QString alterHead(const TInMemoryContext& context)
{
    const QString qualified = QuoteIdentifier(context.Schema) + u'.' + QuoteIdentifier(context.Name);
    switch (context.Kind) {
    case TInMemoryKind::Table:
        return QStringLiteral("ALTER TABLE ") + qualified;
    case TInMemoryKind::MView:
        return QStringLiteral("ALTER MATERIALIZED VIEW ") + qualified;
    case TInMemoryKind::Tablespace:
        return QStringLiteral("ALTER TABLESPACE ") + QuoteIdentifier(context.Name);
    default:
        return {};
    }
}

bool listsChanged(const TInMemorySettings& now, const TInMemorySettings& saved)
{
    return now.Comp != saved.Comp || now.Pri != saved.Pri || now.Dis != saved.Dis || now.Dup != saved.Dup;
}

QString columnClause(const TInMemoryColumn& column)
{
    const QString name = u'(' + QuoteIdentifier(column.Name) + u')';
    if (!column.Used)
        return QStringLiteral("NO INMEMORY") + name;
    if (column.Comp == u"DEFAULT")
        return {};
    if (column.Comp == u"NO MEMCOMPRESS")
        return QStringLiteral("INMEMORY NO MEMCOMPRESS") + name;
    return QStringLiteral("INMEMORY MEMCOMPRESS ") + column.Comp + name;
}

} // namespace

QStringList InMemoryObjectClause(
    const TInMemoryState& state, const TInMemoryState& saved, const TInMemoryContext& context)
{
    if ((state == saved && !context.Force) || (context.Force && !state.Object.Used))
        return {};
    QStringList lines;
    if (!context.NewObject)
        lines.append(alterHead(context));
    const bool tablespace = context.Kind == TInMemoryKind::Tablespace;
    const TInMemorySettings& object = state.Object;
    if (!object.Used) {
        lines.append(tablespace ? QStringLiteral("DEFAULT NO INMEMORY") : QStringLiteral("NO INMEMORY"));
        return lines;
    }
    lines.append(tablespace ? QStringLiteral("DEFAULT INMEMORY") : QStringLiteral("INMEMORY"));
    if (object.Comp != InMemoryNotSpecified)
        lines.append(object.Comp == u"NO MEMCOMPRESS" ? object.Comp : QStringLiteral("MEMCOMPRESS ") + object.Comp);
    if (object.Pri != InMemoryNotSpecified)
        lines.append(QStringLiteral("PRIORITY ") + object.Pri);
    if (object.Dis != InMemoryNotSpecified)
        lines.append(QStringLiteral("DISTRIBUTE ") + object.Dis);
    if (object.Dup != InMemoryNotSpecified)
        lines.append(object.Dup);
    return lines;
}

QStringList InMemorySource(const TInMemoryState& state, const TInMemoryState& saved, const TInMemoryContext& context)
{
    const QStringList objectClause = InMemoryObjectClause(state, saved, context);
    const bool existing = !context.NewObject;
    const bool columnLevel = state.Object.Used && state.ColumnsUsed;
    const bool columnPath = context.Force ? columnLevel
            && (context.Kind == TInMemoryKind::Table || (context.Kind == TInMemoryKind::MView && !context.DropCreate))
                                          : columnLevel && (context.NewObject || state.Columns != saved.Columns);
    QStringList lines;
    if (columnPath) {
        if (context.NewObject)
            lines += objectClause;
        bool columnStatement = false;
        for (int row = 0; row < state.Columns.size(); ++row) {
            const TInMemoryColumn& column = state.Columns[row];
            const bool changed = row >= saved.Columns.size() || column != saved.Columns[row];
            if (column.Comp == InMemoryNotSpecified || !(context.Force || context.NewObject || changed))
                continue;
            const QString clause = columnClause(column);
            if (clause.isEmpty())
                continue;
            if (existing) {
                lines += objectClause;
                lines << clause << kSlash;
                columnStatement = true;
            } else {
                lines.append(clause);
            }
        }
        if (existing && !columnStatement && listsChanged(state.Object, saved.Object))
            lines << objectClause << kSlash;
        return lines;
    }
    if (existing && state.Object.Used && !state.ColumnsUsed && saved.ColumnsUsed
        && (context.Kind == TInMemoryKind::Table || context.Kind == TInMemoryKind::MView)) {
        lines << alterHead(context) << QStringLiteral("NO INMEMORY") << kSlash;
        lines << objectClause << kSlash;
        return lines;
    }
    if (!objectClause.isEmpty()) {
        lines += objectClause;
        if (existing && !isPartitionKind(context.Kind))
            lines.append(kSlash);
    }
    return lines;
}

std::optional<TInMemoryColumnCheck> CheckInMemoryColumns(const TInMemoryState& state, const QStringList& knownNames)
{
    if (!state.ColumnsUsed)
        return std::nullopt;
    for (int row = 0; row < state.Columns.size(); ++row) {
        const TInMemoryColumn& column = state.Columns[row];
        if (!knownNames.contains(column.Name))
            return TInMemoryColumnCheck { TInMemoryColumnFault::UnknownName, row, 1 };
        for (int later = row + 1; later < state.Columns.size(); ++later) {
            if (state.Columns[later].Name == column.Name)
                return TInMemoryColumnCheck { TInMemoryColumnFault::DuplicateName, row, 1 };
        }
        if (!column.Name.isEmpty() && column.Comp.trimmed().isEmpty())
            return TInMemoryColumnCheck { TInMemoryColumnFault::CompressionMissing, row, 2 };
    }
    return std::nullopt;
}
