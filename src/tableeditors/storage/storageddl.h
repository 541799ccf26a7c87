#pragma once

#include "tableeditors/storage/segmentddl.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How an object's rows are stored: plain, partitioned in one of nine ways, as local index partitions, in a
// cluster, as a temporary table or index-organized.
enum TStorageType {
    ptNormal,
    ptRange,
    ptList,
    ptHash,
    ptRangeRange,
    ptRangeList,
    ptRangeHash,
    ptListRange,
    ptListList,
    ptListHash,
    ptLocal,
    ptCluster,
    ptTemp,
    ptIndexOrganized
};

// The caption of each storage type in the type box; a text that is no caption reads as ptNormal.
QString StorageTypeCaption(TStorageType type);
TStorageType StorageTypeOfCaption(const QString& caption);
// The storage type of the dictionary's PARTITIONING_TYPE and SUBPARTITIONING_TYPE.
TStorageType PartitionStorageType(const QString& partitioning, const QString& subpartitioning);
// Partitioned by range, list or hash, with subpartitions (composite), or any partitioning including local.
bool IsSimplePartitioning(TStorageType type);
bool IsCompositePartitioning(TStorageType type);
bool IsPartitioned(TStorageType type);

// The kinds of object whose editor holds the storage page.
enum TStorageOwner { soTable = 45, soIndex = 46, soCluster = 59, soMView = 61, soMViewLog = 62, soConstraint = 66 };

// Whether the owner's storage is an index's (an index, or a key constraint's index).
bool IsIndexStorage(int objType);

// The In-Memory settings of one partition or subpartition.
struct TPartitionInMemory
{
    // Set by the In-Memory dialog only: the settings are to be written.
    bool Changed = false;
    bool Used = false;
    QString Compression;
    QString Priority;
    QString Distribute;
    QString Duplicate;
    // The clause lines (INMEMORY and its attributes), one a line.
    QString Clause;

    bool operator==(const TPartitionInMemory&) const = default;
};

// The columns of the partition grid and of the subpartition grid.
enum TPartitionColumn {
    pcName,
    pcBound,
    pcPctFree,
    pcPctUsed,
    pcIniTrans,
    pcMaxTrans,
    pcInMemory,
    pcTablespace,
    pcInitial,
    pcNext,
    pcMinExtents,
    pcMaxExtents,
    pcPctIncrease,
    pcFreeLists,
    pcFreeListGroups,
    pcBufferPool,
    kPartitionColumns
};
enum TSubPartitionColumn { scPartition, scName, scBound, scInMemory, scTablespace, kSubPartitionColumns };

// One row of a partition or subpartition grid: its cell texts (sizes in kilobytes), the position it had when read
// from the dictionary (0 for a row typed, inserted or copied) and its In-Memory settings, when it has any.
struct TPartitionRow
{
    QStringList Cells;
    int Position = 0;
    std::optional<TPartitionInMemory> InMemory;

    QString Cell(int column) const { return column < Cells.size() ? Cells[column] : QString(); }
    bool IsEmpty() const;
    bool operator==(const TPartitionRow&) const = default;
};

// Everything the storage page holds of one object.
struct TStorageState
{
    TStorageType Type = ptNormal;
    TSegmentAttributes Segment;
    QString PctUsed;
    bool Cache = false;
    bool RowMovement = false;
    bool Compress = false;
    // The key columns as written between the parentheses (quoted names joined by ", ").
    QString PartItem;
    QString SubPartItem;
    // The grid rows below the header, the entry row included.
    QList<TPartitionRow> Partitions;
    QList<TPartitionRow> SubPartitions;
    QString Cluster;
    QStringList ClusterColumns;
    // A temporary table whose rows last for the session (ON COMMIT PRESERVE ROWS).
    bool SessionDuration = false;
    // Index-organized tables: the mapping table, the overflow segment and its threshold.
    bool Mapping = false;
    bool OverFlow = false;
    QString PctThreshold;
    TSegmentAttributes Overflow;
    QString OverflowPctUsed;

    bool operator==(const TStorageState&) const = default;
};

// What the clauses depend on beside the page: the owner, the database, script output and its options, and the
// partitioning of a local index's base table.
struct TStorageContext
{
    int ObjType = soTable;
    int DBVer = 0;
    int DBVerEx = 0;
    bool ScriptMode = false;
    TSegmentClauseGroups Groups;
    TStorageType BaseMode = ptNormal;
};

// Which of the page's inputs an owner shows for a storage type.
struct TStorageVisibility
{
    bool PctUsed = true;
    bool Cache = true;
    bool Logging = true;
    bool RowMovement = true;
    bool Compress = false;
    bool FreeLists = true;
    bool BufferPool = true;
    bool Mapping = false;
    bool OverFlow = false;
};
TStorageVisibility StorageVisibility(const TStorageContext& context, TStorageType type);
// The storage types an owner offers, in the order of the type box; the local partitions only when the base table
// is partitioned.
QList<TStorageType> StorageTypesOffered(const TStorageContext& context);

// The clause lines of an In-Memory text: empty lines dropped, INMEMORY and NO INMEMORY as they stand, every other
// line indented by four blanks.
QStringList FormatInMemoryClause(const QString& clause);

// The clauses after the object's own definition in its CREATE statement, one a line.
QStringList StorageCreateClauses(const TStorageState& state, const TStorageContext& context);

// The input that stopped the check, with its message.
enum class TStorageField { PartItem, Partitions, SubPartItem, SubPartitions, Cluster, Threshold };
struct TStorageCheckError
{
    QString Message;
    TStorageField Field = TStorageField::PartItem;
    // The grid cell to focus (row index into the row list, column), -1 for the grid itself.
    int Row = -1;
    int Column = 0;

    bool operator==(const TStorageCheckError&) const = default;
};
std::optional<TStorageCheckError> CheckStorage(const TStorageState& state);

// True when the change cannot be made in place and the object is created again.
bool StorageNeedsRecreate(const TStorageState& state, const TStorageState& loaded);
// The changed attribute clauses for the owner's own ALTER statement.
QStringList StorageAlterClauses(const TStorageState& state, const TStorageState& loaded);
// The partition statements, each followed by "/".
QStringList StoragePartitionStatements(const TStorageState& state, const TStorageState& loaded,
    const TStorageContext& context, const QString& schema, const QString& name);
