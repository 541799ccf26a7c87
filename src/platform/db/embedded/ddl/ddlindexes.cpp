#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/catalog/partitioning.h"

#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/ddl/physicalclauses.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QDateTime>

namespace platform::db::embedded {

void DdlExecutor::alterIndex(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const qint64 id = findObject(owner, name, QStringLiteral("INDEX"));
    if (id == 0)
        raise(ora::kSpecifiedIndexDoesNotExist);
    requirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("ALTER ANY INDEX"));
    if (alterIndexPartitions(in, id)) {
        touch(id);
        return;
    }
    if (in.acceptWords({ "RENAME", "TO" })) {
        const QString to = in.expectName();
        in.expectEnd();
        if (findObject(owner, to, QStringLiteral("INDEX")))
            raise(ora::kNameAlreadyUsed);
        Statement storage(m_db, QStringLiteral("SELECT STORAGE_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
        storage.bindAll(id);
        storage.step();
        const QString oldStorage = storage.text(0);
        storage.reset(); // SQLite changes no schema while a read is positioned on a row
        dropIndexStorage(m_db, oldStorage);
        Statement rename(
            m_db, QStringLiteral("UPDATE KL$OBJECTS SET OBJECT_NAME = ?1, STORAGE_NAME = ?2 WHERE OBJECT_ID = ?3"));
        rename.bindAll(to, freeStorageName(owner, to), id);
        rename.exec();
        createPhysicalIndex(id);
        touch(id);
        return;
    }
    // REBUILD makes an unusable index usable again; REVERSE / NOREVERSE given to it change the index's type.
    const bool rebuild = in.acceptWord(u"REBUILD");
    std::optional<QString> parameters;
    PhysicalAttributes attributes = readPhysicalClauses(in, false, [&](TokenStream& t) {
        const std::optional<QString> given = readDomainParameters(t);
        if (given)
            parameters = given;
        return given.has_value();
    });
    if (!attributes.tablespace.isEmpty())
        attributes.tablespace = existingTablespace(attributes.tablespace);
    QString type;
    if (rebuild) {
        if (attributes.status.isEmpty())
            attributes.status = QStringLiteral("VALID");
        if (attributes.reverse)
            type = *attributes.reverse ? QStringLiteral("NORMAL/REV") : QStringLiteral("NORMAL");
    }
    storeIndexAttributes(m_db, id, attributes, type);
    alterDomainIndex(id, parameters, rebuild);
    if (!attributes.monitoring.isEmpty())
        stampUsageMonitoring(id, attributes.monitoring == QStringLiteral("YES"));
    touch(id);
}

void DdlExecutor::refuseIndexedColumnList(qint64 tableId, qint64 newIndexId, const IndexShape& shape)
{
    Statement others(m_db,
        QStringLiteral(
            "SELECT I.OBJECT_ID, I.UNIQUENESS = 'UNIQUE', I.INDEX_TYPE LIKE '%BITMAP', IFNULL(P.LOCALITY, '') "
            "|| CASE P.LOCALITY WHEN 'GLOBAL' THEN ' ' || P.PARTITIONING_TYPE ELSE '' END FROM KL$INDEXES I "
            "LEFT JOIN KL$PART_OBJECTS P ON P.OBJECT_ID = I.OBJECT_ID WHERE I.TABLE_ID = ?1 AND I.OBJECT_ID <> ?2 "
            "AND I.INDEX_TYPE <> 'DOMAIN'"));
    others.bindAll(tableId, newIndexId);
    while (others.step()) {
        IndexShape other { {}, others.integer(1) != 0, others.integer(2) != 0, others.text(3) };
        Statement keys(m_db,
            QStringLiteral(
                "SELECT IFNULL(E.COLUMN_EXPRESSION, C.COLUMN_NAME) || ' ' || C.DESCEND FROM KL$IND_COLUMNS C "
                "LEFT JOIN KL$IND_EXPRESSIONS E ON E.INDEX_ID = C.INDEX_ID AND E.COLUMN_POSITION = "
                "C.POSITION WHERE C.INDEX_ID = ?1 ORDER BY C.POSITION"));
        keys.bindAll(others.integer(0));
        while (keys.step())
            other.keys.append(keys.text(0));
        if (other == shape)
            raise(ora::kSuchColumnListAlreadyIndexed);
    }
}

bool DdlExecutor::alterIndexPartitions(TokenStream& in, qint64 indexId)
{
    static const QStringList partitionWords = { "PARTITION", "SUBPARTITION" };
    const bool ofPartition = (in.peek().type == TokenType::Word && partitionWords.contains(in.peek().text))
        || (in.peek(1).type == TokenType::Word && partitionWords.contains(in.peek(1).text));
    const auto scheme = PartitionScheme::load(m_db, indexId);
    if (!scheme) {
        if (ofPartition)
            raise(ora::kObjectIsNotPartitioned);
        return false;
    }
    auto setStatus = [&](const QString& partition, const QString& status) {
        Statement s(m_db,
            QStringLiteral("UPDATE KL$PARTITIONS SET STATUS = ?3 WHERE OBJECT_ID = ?1 AND (?2 IS NULL OR "
                           "PARTITION_NAME = ?2)"));
        s.bindAll(indexId, partition.isEmpty() ? QVariant() : QVariant(partition), status);
        s.exec();
    };
    auto partitionName = [&] {
        const QString name = in.expectName(ora::kInvalidPartitionName);
        if (scheme->indexOf(name) < 0)
            raise(ora::kPartitionDoesNotExist);
        return name;
    };
    const bool rebuild = in.peekWord(u"REBUILD");
    if (in.acceptWords({ "REBUILD", "PARTITION" }) || in.acceptWords({ "MODIFY", "PARTITION" })) {
        const QString name = partitionName();
        PhysicalAttributes attributes = readPhysicalClauses(in);
        if (!attributes.tablespace.isEmpty())
            attributes.tablespace = existingTablespace(attributes.tablespace);
        storePartitionAttributes(indexId, name, attributes);
        if (rebuild || !attributes.status.isEmpty())
            setStatus(name, attributes.status.isEmpty() ? QStringLiteral("USABLE") : attributes.status);
        return true;
    }
    if (in.acceptWords({ "RENAME", "PARTITION" })) {
        const QString from = partitionName();
        in.expectWord(u"TO");
        const QString to = in.expectName(ora::kInvalidPartitionName);
        in.expectEnd();
        if (scheme->indexOf(to) >= 0)
            raise(ora::kPartitionNameConflict);
        for (const char* catalog : { "KL$PARTITIONS", "KL$SUBPARTITIONS" }) {
            Statement s(m_db,
                QStringLiteral("UPDATE %1 SET PARTITION_NAME = ?3 WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2")
                    .arg(QString::fromLatin1(catalog)));
            s.bindAll(indexId, from, to);
            s.exec();
        }
        return true;
    }
    if (in.acceptWords({ "REBUILD", "SUBPARTITION" }) || in.acceptWords({ "MODIFY", "SUBPARTITION" })) {
        const QString name = in.expectName(ora::kInvalidPartitionName);
        // A LOCAL index whose subpartitions were not named has those of its table.
        Statement known(m_db,
            QStringLiteral(
                "SELECT 1 FROM KL$SUBPARTITIONS WHERE OBJECT_ID = ?1 AND SUBPARTITION_NAME = ?2 UNION ALL SELECT 0 "
                "FROM KL$SUBPARTITIONS S JOIN KL$INDEXES I ON I.TABLE_ID = S.OBJECT_ID JOIN KL$PART_OBJECTS P ON "
                "P.OBJECT_ID = I.OBJECT_ID AND P.LOCALITY = 'LOCAL' WHERE I.OBJECT_ID = ?1 AND S.SUBPARTITION_NAME = "
                "?2 AND NOT EXISTS (SELECT 1 FROM KL$SUBPARTITIONS X WHERE X.OBJECT_ID = ?1)"));
        known.bindAll(indexId, name);
        if (!known.step())
            raise(ora::kSubpartitionDoesNotExist);
        const bool stored = known.integer(0) != 0;
        known = Statement();
        const PhysicalAttributes attributes = readPhysicalClauses(in);
        if (!attributes.tablespace.isEmpty()) {
            if (!stored)
                raiseUnimplemented(QStringLiteral("TABLESPACE of a LOCAL index subpartition named after its table's"));
            Statement place(m_db,
                QStringLiteral("UPDATE KL$SUBPARTITIONS SET TABLESPACE_NAME = ?3 WHERE OBJECT_ID = ?1 AND "
                               "SUBPARTITION_NAME = ?2"));
            place.bindAll(indexId, name, existingTablespace(attributes.tablespace));
            place.exec();
        }
        return true;
    }
    if (in.acceptWords({ "DROP", "PARTITION" })) {
        dropGlobalIndexPartition(indexId, *scheme, partitionName());
        in.expectEnd();
        return true;
    }
    if (ofPartition)
        raiseUnimplemented(QStringLiteral("ALTER INDEX ") + in.peek().text + u' ' + in.peek(1).text);
    // A partitioned index is rebuilt one partition at a time; made unusable, all its partitions are.
    if (in.peekWord(u"REBUILD"))
        raise(ora::kPartitionedIndexRebuiltAsWhole);
    if (in.acceptWord(u"UNUSABLE")) {
        in.expectEnd();
        setStatus(QString(), QStringLiteral("UNUSABLE"));
        return true;
    }
    return false;
}

// The keys of a dropped partition of a GLOBAL range index go to the partition above it; the highest partition stays,
// and the partitions of a LOCAL index are those of its table.
void DdlExecutor::dropGlobalIndexPartition(qint64 indexId, const PartitionScheme& scheme, const QString& partition)
{
    static constexpr ddlsupport::StatementError localIndex { 14076,
        "submitted alter index partition/subpartition operation is not valid for local partitioned index" };
    static constexpr ddlsupport::StatementError highestPartition { 14078,
        "you may not drop the highest partition of a GLOBAL index" };
    Statement locality(m_db, QStringLiteral("SELECT LOCALITY FROM KL$PART_OBJECTS WHERE OBJECT_ID = ?1"));
    locality.bindAll(indexId);
    if (locality.step() && locality.text(0) == u"LOCAL")
        ddlsupport::refuse(localIndex);
    locality = Statement();
    const int position = scheme.indexOf(partition);
    if (size_t(position) + 1 == scheme.partitions.size())
        ddlsupport::refuse(highestPartition);
    Statement drop(m_db, QStringLiteral("DELETE FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 AND PARTITION_NAME = ?2"));
    drop.bindAll(indexId, partition);
    drop.exec();
    Statement renumber(m_db,
        QStringLiteral("UPDATE KL$PARTITIONS SET POSITION = POSITION - 1 WHERE OBJECT_ID = ?1 AND POSITION > ?2"));
    renumber.bindAll(indexId, position + 1);
    renumber.exec();
}

// Starting usage monitoring starts a new period in which the index has not been used; stopping it closes the
// period, which V$OBJECT_USAGE then shows.
void DdlExecutor::stampUsageMonitoring(qint64 indexId, bool start)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    Statement s(m_db,
        start ? QStringLiteral("UPDATE KL$INDEXES SET USED = 'NO', START_MONITORING = ?1, END_MONITORING = NULL "
                               "WHERE OBJECT_ID = ?2")
              : QStringLiteral("UPDATE KL$INDEXES SET END_MONITORING = ?1 WHERE OBJECT_ID = ?2 AND "
                               "START_MONITORING IS NOT NULL"));
    s.bindAll(stamp, indexId);
    s.exec();
}

} // namespace platform::db::embedded
