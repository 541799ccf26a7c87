#include "schemaeditors/cluster/clusterddl.h"

#include "schemaeditors/schemanames.h"
#include "shell/sqlquoting.h"
#include "shell/texts.h"
#include "tableeditors/editor/editortexts.h"
#include "tableeditors/storage/segmentddl.h"

namespace {

namespace clusterddltexts {
constexpr int kNameColumns = 31;
const QStringList SizedTypes { QStringLiteral("CHAR"), QStringLiteral("FLOAT"), QStringLiteral("NCHAR"),
    QStringLiteral("NUMBER"), QStringLiteral("NVARCHAR2"), QStringLiteral("RAW"), QStringLiteral("VARCHAR2") };
const QStringList LengthRequired { QStringLiteral("VARCHAR2"), QStringLiteral("NVARCHAR2"), QStringLiteral("RAW") };

QString sizeClause(const TClusterDefinition& cluster)
{
    return QStringLiteral("SIZE ") + cluster.Size + SizeUnitLetter(cluster.SizeUnit);
}
} // namespace clusterddltexts

} // namespace

bool ClusterTypeTakesLength(const QString& type)
{
    return clusterddltexts::SizedTypes.contains(type);
}

std::optional<TClusterColumnCheck> CheckClusterColumns(const QList<TClusterColumn>& rows)
{
    bool named = false;
    for (int row = 0; row < int(rows.size()); ++row) {
        const TClusterColumn& column = rows[row];
        if (column.Name.isEmpty()) {
            if (!column.Type.isEmpty() || !column.Length.isEmpty())
                return TClusterColumnCheck { TClusterColumnFault::NameMissing, row, 0 };
            continue;
        }
        named = true;
        if (column.Type.isEmpty())
            return TClusterColumnCheck { TClusterColumnFault::TypeMissing, row, 1 };
        if (clusterddltexts::LengthRequired.contains(column.Type) && column.Length.isEmpty())
            return TClusterColumnCheck { TClusterColumnFault::LengthMissing, row, 2 };
    }
    if (!named)
        return TClusterColumnCheck { TClusterColumnFault::NoColumn, -1, 0 };
    return std::nullopt;
}

QStringList ClusterCreateScript(
    const TClusterDefinition& cluster, const QString& qualifiedName, const QStringList& storage, bool writeCache)
{
    QStringList lines { QStringLiteral("CREATE CLUSTER ") + qualifiedName, QStringLiteral("(") };
    for (const TClusterColumn& column : cluster.Columns) {
        if (column.Name.isEmpty())
            continue;
        const QString name = QuoteIdentifier(column.Name);
        const int padding = std::max(clusterddltexts::kNameColumns - TextByteLength(name), 0);
        lines << QStringLiteral("    ") + name + QString(padding, u' ') + column.Type
                + (column.Length.isEmpty() ? QString() : u'(' + column.Length + u')') + u',';
    }
    lines.last().chop(1);
    lines << QStringLiteral(")");
    if (cluster.Hash) {
        lines << QStringLiteral("HASHKEYS ") + cluster.HashKeys
                + (cluster.HashIs.isEmpty() ? QString() : QStringLiteral(" HASH IS ") + cluster.HashIs);
    } else {
        lines << QStringLiteral("INDEX");
    }
    if (!cluster.Size.isEmpty())
        lines << clusterddltexts::sizeClause(cluster);
    lines << storage;
    if (writeCache)
        lines << (cluster.Cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
    lines << kSlash;
    return lines;
}

QStringList ClusterAlterScript(const TClusterDefinition& cluster, bool sizeChanged, const QString& schema,
    const QString& name, const QStringList& storage)
{
    QStringList body;
    if (sizeChanged && !cluster.Size.isEmpty())
        body << clusterddltexts::sizeClause(cluster);
    body << storage;
    if (body.isEmpty())
        return {};
    return QStringList { QStringLiteral("ALTER CLUSTER ") + QuoteObjectName(schema, name) } + body
        + QStringList { kSlash };
}

QStringList ClusterDropScript(const QString& schema, const QString& name)
{
    return { QStringLiteral("DROP CLUSTER ") + QuoteObjectName(schema, name), kSlash };
}

QString ClusterDeleteStatement(const QString& schema, const QString& name, bool includingTables, bool cascade)
{
    QString statement = QStringLiteral("DROP CLUSTER ") + QuoteObjectName(schema, name);
    if (includingTables) {
        statement += QStringLiteral(" INCLUDING TABLES");
        if (cascade)
            statement += QStringLiteral(" CASCADE CONSTRAINTS");
    }
    return statement;
}
