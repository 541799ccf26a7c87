#pragma once

#include "tableeditors/storage/storageddl.h"

#include "platform/db/query.h"

class TfrmObject;

// The storage context of an owner kind on a connection's database.
TStorageContext ConnectionStorageContext(const TfrmObject& connection, int objType);
// The same for a script written without a window: an index's local partitions follow its base table's partitioning.
TStorageContext ScriptStorageContext(
    TfrmObject& connection, int objType, const TStorageState& storage, const QString& tableOwner, const QString& table);

// The storage page's reading of the dictionary: the partitioning with its partitions and subpartitions, the
// locality of an index's partitions, the cluster's key columns and an index-organized table's overflow segment.
// Database errors reach the caller.
class TStorageDictionary
{
public:
    TStorageDictionary(TfrmObject& connection, const TStorageContext& context);

    // The object's storage type and its partitioning, cluster and overflow, given the segment values its owner read
    // (an empty cluster and tablespace mean what they mean to the dictionary) and whether it is index-organized or
    // temporary.
    void Read(const QString& schema, const QString& name, TStorageState& state, bool indexOrganized, bool temporary);
    // The partitioning of a table (ptNormal when it has none).
    TStorageType TablePartitionType(const QString& owner, const QString& table);
    // A local index's partitions and subpartitions and key columns from its base table, rows without positions.
    void ReadLocalPartitions(const QString& owner, const QString& table, TStorageType baseMode, TStorageState& state);
    // The names of a table's or cluster's columns in their order.
    QStringList TableColumns(const QString& owner, const QString& table);
    // The columns of a cluster as its column list shows them: name, type and size.
    QList<QStringList> ClusterColumns(const QString& owner, const QString& cluster);
    // The In-Memory settings of a partition or subpartition of a table.
    TPartitionInMemory ReadPartitionInMemory(
        const QString& owner, const QString& table, const QString& partition, const QString& subpartition);

    QString PartitionSQL() const;
    QString SubPartitionSQL() const;

private:
    platform::db::Query& Open(const QString& sql, const QStringList& params);
    QString KeyColumns(const QString& sql, const QString& owner, const QString& name);
    void ReadPartitions(const QString& owner, const QString& name, TStorageState& state);
    void ReadIndexOrganized(const QString& owner, const QString& name, TStorageState& state);

    TStorageContext FContext;
    platform::db::Query FQuery;
};
