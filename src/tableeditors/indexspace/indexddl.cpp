/*
 * Builds the Oracle statements that create, drop and alter an index from the values its editor
 * holds. Each script is a list of lines in which kSlash closes a statement, so one script can
 * carry several. IndexNeedsRebuild settles which path a change takes: where it answers true the
 * index has to be dropped and created again, otherwise IndexAlterScript writes the differences
 * between the edited and the loaded definition. Storage text comes from the shared storage
 * functions and is placed among the lines here.
 */
#include "tableeditors/indexspace/indexddl.h"
#include "tableeditors/editor/editortexts.h"

#include "shell/sqlquoting.h"

namespace {

QString visibilityClause(bool visible)
{
    return visible ? QStringLiteral("VISIBLE") : QStringLiteral("INVISIBLE");
}

QString alterHead(const TIndexDefinition& index)
{
    return QStringLiteral("ALTER INDEX ") + QuoteIdentifier(index.Schema) + u'.' + QuoteIdentifier(index.Name);
}

} // namespace

QString IndexExpressionList(const QStringList& lines)
{
    QString list;
    for (const QString& line : lines) {
        const QString expression = line.trimmed();
        if (expression.isEmpty())
            continue;
        // An expression can run over two lines when it breaks after a comma: the lines "NVL(A,"
        // and "0)" become "NVL(A,0)", while "UPPER(A)" and "B" become "UPPER(A), B".
        if (!list.isEmpty() && !list.endsWith(u','))
            list += QStringLiteral(", ");
        list += expression;
    }
    return list;
}

QStringList IndexCreateScript(const TIndexDefinition& index, const TIndexScriptContext& context)
{
    // A cluster index covers the cluster key, so it is written without UNIQUE, BITMAP or a column
    // list.
    const bool cluster = index.Kind == ikCluster;
    QString head = QStringLiteral("CREATE ");
    if (index.Unique && !cluster)
        head += QStringLiteral("UNIQUE ");
    if (index.Bitmap && !cluster)
        head += QStringLiteral("BITMAP ");
    QStringList lines { head + QStringLiteral("INDEX ") + context.SchemaPrefix + QuoteIdentifier(index.Name) };
    const QString table = context.TablePrefix + QuoteIdentifier(index.TableName);
    if (cluster) {
        lines.append(QStringLiteral("ON CLUSTER ") + table);
    } else {
        lines.append(QStringLiteral("ON ") + table);
        QString columns;
        if (index.Kind == ikFunction) {
            columns = IndexExpressionList(index.Expressions);
        } else {
            QStringList quoted;
            for (const QString& column : index.Columns)
                quoted.append(QuoteIdentifier(column));
            columns = quoted.join(QStringLiteral(", "));
        }
        lines.append(u'(' + columns + u')' + (index.Reverse ? QStringLiteral(" REVERSE") : QString()));
    }
    if (context.StorageClauses)
        lines += StorageCreateClauses(index.Storage, context.Storage);
    if (context.Visibility)
        lines.append(visibilityClause(index.Visible));
    lines.append(kSlash);
    return lines;
}

QStringList IndexDropScript(const QString& schema, const QString& name)
{
    return { QStringLiteral("DROP INDEX ") + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name), kSlash };
}

// Schema, Name and Visible are not compared, so a change in them alone does not ask for a rebuild.
// Columns compare as ordered lists: A, B against B, A counts as a change.
bool IndexNeedsRebuild(const TIndexDefinition& index, const TIndexDefinition& loaded)
{
    return index.Kind != loaded.Kind || index.Unique != loaded.Unique || index.Bitmap != loaded.Bitmap
        || index.Reverse != loaded.Reverse || index.TableOwner != loaded.TableOwner
        || index.TableName != loaded.TableName || index.Columns != loaded.Columns
        || index.Expressions != loaded.Expressions || StorageNeedsRecreate(index.Storage, loaded.Storage);
}

QStringList IndexAlterScript(
    const TIndexDefinition& index, const TIndexDefinition& loaded, const TIndexScriptContext& context)
{
    QStringList lines;
    const QStringList storage
        = context.StorageClauses ? StorageAlterClauses(index.Storage, loaded.Storage) : QStringList();
    // The changed storage clauses share one ALTER INDEX head and one closing kSlash.
    if (!storage.isEmpty())
        lines << alterHead(index) << storage << kSlash;
    if (context.Visibility && index.Visible != loaded.Visible)
        lines << alterHead(index) << visibilityClause(index.Visible) << kSlash;
    lines += StoragePartitionStatements(index.Storage, loaded.Storage, context.Storage, index.Schema, index.Name);
    return lines;
}
