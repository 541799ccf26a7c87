// Tables partitioned by reference: a child table has one partition for each partition of its parent table, in the
// same order, and a child row belongs to the partition at the position of its parent row's. The parent's partition
// operations are carried to its children (and theirs), and the children take no ADD, DROP, SPLIT, MERGE or
// COALESCE of their own.

#include "platform/db/embedded/catalog/mviewstaleness.h"
#include "platform/db/embedded/catalog/partitioning.h"
#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/tokenstream.h"

namespace platform::db::embedded {

namespace {

QStringList partitionNames(sqlite3* db, qint64 objectId)
{
    Statement names(
        db, QStringLiteral("SELECT PARTITION_NAME FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 ORDER BY POSITION"));
    names.bindAll(objectId);
    QStringList ordered;
    while (names.step())
        ordered.append(names.text(0));
    return ordered;
}

} // namespace

void DdlExecutor::readReferencePartitioning(TokenStream& in, PartitioningClause& clause)
{
    in.expectSymbol(u"(");
    clause.constraint = in.expectName();
    in.expectSymbol(u")");
    if (!in.acceptSymbol(u"("))
        return;
    do {
        in.expectWord(u"PARTITION");
        clause.partitions.push_back(readPartition(in, QStringLiteral("HASH")));
    } while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
}

void DdlExecutor::storeReferencePartitioning(qint64 tableId, const PartitioningClause& clause)
{
    Statement constraint(m_db,
        QStringLiteral("SELECT CON_ID, CONSTRAINT_TYPE = 'R', STATUS = 'ENABLED' AND VALIDATED = 'VALIDATED' AND "
                       "IS_DEFERRABLE = 'NOT DEFERRABLE' AND IFNULL(DELETE_RULE, '') <> 'SET NULL' FROM "
                       "KL$CONSTRAINTS WHERE TABLE_ID = ?1 AND CONSTRAINT_NAME = ?2"));
    constraint.bindAll(tableId, clause.constraint);
    if (!constraint.step() || constraint.integer(1) == 0)
        raise(ora::kReferenceConstraintNotFound);
    if (constraint.integer(2) == 0)
        raise(ora::kReferenceConstraintNotSupported);
    const qint64 constraintId = constraint.integer(0);
    constraint = Statement();
    Statement nullable(m_db,
        QStringLiteral("SELECT 1 FROM KL$CONS_COLUMNS K JOIN KL$COLUMNS C ON C.OBJECT_ID = ?2 AND C.COLUMN_NAME = "
                       "K.COLUMN_NAME WHERE K.CON_ID = ?1 AND (C.NULLABLE <> 'N' OR C.VIRTUAL_COLUMN = 'YES')"));
    nullable.bindAll(constraintId, tableId);
    if (nullable.step())
        raise(ora::kReferenceForeignKeyNotSupported);
    nullable = Statement();
    const auto reference = PartitionScheme::loadReference(m_db, constraintId);
    if (!reference)
        raise(ora::kReferenceParentNotPartitioned);
    const PartitionScheme& parent = *reference->parent;
    if (parent.interval)
        raise(ora::kReferenceParentMethodNotSupported);
    Statement organized(m_db, QStringLiteral("SELECT IOT_TYPE IS NOT NULL FROM KL$TABLES WHERE OBJECT_ID = ?1"));
    organized.bindAll(reference->parentId);
    if (organized.step() && organized.integer(0) != 0)
        raise(ora::kReferenceParentIndexOrganized);
    organized = Statement();
    if (parent.composite())
        raiseUnimplemented(QStringLiteral("PARTITION BY REFERENCE to a composite-partitioned table"));
    if (!clause.partitions.empty() && clause.partitions.size() != parent.partitions.size())
        raise(ora::kReferencePartitionCount);
    Statement object(m_db,
        QStringLiteral("INSERT INTO KL$PART_OBJECTS(OBJECT_ID, PARTITIONING_TYPE, DEF_TABLESPACE_NAME, "
                       "REF_PTN_CONSTRAINT) SELECT ?1, 'REFERENCE', TABLESPACE_NAME, ?2 FROM KL$TABLES WHERE "
                       "OBJECT_ID = ?1"));
    object.bindAll(tableId, constraintId);
    object.exec();
    execSql(m_db, QStringLiteral("UPDATE KL$TABLES SET PARTITIONED = 'YES' WHERE OBJECT_ID = %1").arg(tableId));
    // The partitions are named as the parent's unless the statement names them.
    QStringList names;
    for (size_t i = 0; i < parent.partitions.size(); ++i) {
        const PartitionDescription given = i < clause.partitions.size() ? clause.partitions[i] : PartitionDescription();
        const QString name = given.name.isEmpty() ? parent.partitions[i].name : given.name;
        if (names.contains(name))
            raise(ora::kPartitionNameConflict);
        names.append(name);
        insertPartition(tableId, double(i + 1), name, {}, {}, given.attributes, {});
    }
}

std::vector<qint64> DdlExecutor::referenceChildren(qint64 parentId) const
{
    Statement children(m_db,
        QStringLiteral("SELECT PO.OBJECT_ID FROM KL$PART_OBJECTS PO JOIN KL$TABLES T ON T.OBJECT_ID = PO.OBJECT_ID "
                       "JOIN KL$CONSTRAINTS C ON C.CON_ID = PO.REF_PTN_CONSTRAINT JOIN KL$CONSTRAINTS P ON P.CON_ID = "
                       "C.R_CON_ID WHERE P.TABLE_ID = ?1 AND PO.OBJECT_ID <> ?1"));
    children.bindAll(parentId);
    std::vector<qint64> ids;
    while (children.step())
        ids.push_back(children.integer(0));
    return ids;
}

bool DdlExecutor::hasReferencingRows(qint64 parentId, size_t index) const
{
    for (qint64 child : referenceChildren(parentId)) {
        const auto scheme = PartitionScheme::load(m_db, child);
        if (scheme && partitionHasRows(child, *scheme, index))
            return true;
    }
    return false;
}

void DdlExecutor::removeReferencingRows(qint64 parentId, size_t index)
{
    for (qint64 child : referenceChildren(parentId)) {
        removeReferencingRows(child, index);
        const auto scheme = PartitionScheme::load(m_db, child);
        if (!scheme)
            continue;
        execSql(m_db,
            QStringLiteral("DELETE FROM %1 WHERE %2")
                .arg(quoteName(storageOf(child)), scheme->condition(index, quoteName)));
        if (sqlite3_changes(m_db) > 0)
            MaterializedViewStaleness(m_db).markChanged(child);
    }
}

void DdlExecutor::carryToReferenceChildren(qint64 parentId, const QStringList& before)
{
    const QStringList after = partitionNames(m_db, parentId);
    for (qint64 child : referenceChildren(parentId)) {
        const QStringList childBefore = partitionNames(m_db, child);
        // A parent partition that stays keeps its child partition; a new one gets a new child partition.
        QStringList kept;
        for (const QString& name : after) {
            const qsizetype at = before.indexOf(name);
            kept.append(at >= 0 ? childBefore.value(at) : QString());
        }
        for (const QString& name : childBefore) {
            if (kept.contains(name))
                continue;
            Statement drop(
                m_db, QStringLiteral("DELETE FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2"));
            drop.bindAll(child, name);
            drop.exec();
        }
        for (qsizetype j = 0; j < kept.size(); ++j) {
            if (kept[j].isEmpty())
                continue;
            Statement place(m_db,
                QStringLiteral("UPDATE KL$PARTITIONS SET POSITION = ?3 WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2"));
            place.bindAll(child, kept[j], j + 1);
            place.exec();
        }
        for (qsizetype j = 0; j < kept.size(); ++j) {
            if (!kept[j].isEmpty())
                continue;
            const QString name
                = partitionNames(m_db, child).contains(after[j]) ? systemPartitionName(child, {}) : after[j];
            insertPartition(child, double(j + 1), name, {}, {}, {}, {});
        }
        syncLocalIndexes(child, {});
        carryToReferenceChildren(child, childBefore);
        touch(child);
    }
}

void DdlExecutor::refuseChangingPartitioningConstraint(qint64 constraintId) const
{
    Statement used(m_db, QStringLiteral("SELECT 1 FROM KL$PART_OBJECTS WHERE REF_PTN_CONSTRAINT = ?1"));
    used.bindAll(constraintId);
    if (used.step())
        raise(ora::kReferencePartitionedOperation);
}

void DdlExecutor::refuseDroppingReferenceParent(qint64 parentId, const QSet<qint64>& droppedWith) const
{
    for (qint64 child : referenceChildren(parentId)) {
        if (!droppedWith.contains(child))
            raise(ora::kCannotDropReferenceParent);
    }
}

} // namespace platform::db::embedded
