#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One key column of a cluster as the key column grid shows it.
struct TClusterColumn
{
    QString Name;
    QString Type;
    // The size between the parentheses after the type, empty when the type takes none.
    QString Length;

    bool operator==(const TClusterColumn&) const = default;
};

// What the cluster editor's definition page holds.
struct TClusterDefinition
{
    QList<TClusterColumn> Columns;
    bool Hash = false;
    QString HashKeys;
    QString HashIs;
    QString Size;
    // The unit of the size: 0 "TB", 1 "GB", 2 "MB", 3 "KB", 4 "B".
    int SizeUnit = 4;
    bool Cache = false;
};

// Whether a key column type takes a length.
bool ClusterTypeTakesLength(const QString& type);

// The first fault of the key column grid, in the order the editor checks it.
enum class TClusterColumnFault { NameMissing, TypeMissing, LengthMissing, NoColumn };
struct TClusterColumnCheck
{
    TClusterColumnFault Fault;
    // The row of the fault (-1 for NoColumn) and the grid column to select.
    int Row = -1;
    int Column = 0;
};
std::optional<TClusterColumnCheck> CheckClusterColumns(const QList<TClusterColumn>& rows);

// The CREATE: key columns (the names padded to 31 display columns), INDEX or HASHKEYS, SIZE, the storage clauses,
// CACHE or NOCACHE when writeCache, then "/".
QStringList ClusterCreateScript(
    const TClusterDefinition& cluster, const QString& qualifiedName, const QStringList& storage, bool writeCache);
// The ALTER of the key size (when sizeChanged) and the changed storage clauses; nothing without a clause.
QStringList ClusterAlterScript(const TClusterDefinition& cluster, bool sizeChanged, const QString& schema,
    const QString& name, const QStringList& storage);
// The DROP of a re-creation.
QStringList ClusterDropScript(const QString& schema, const QString& name);
// The DROP of the delete command: INCLUDING TABLES, and CASCADE CONSTRAINTS only with it.
QString ClusterDeleteStatement(const QString& schema, const QString& name, bool includingTables, bool cascade);
