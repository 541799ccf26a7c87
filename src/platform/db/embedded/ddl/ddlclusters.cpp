#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/catalog/catalog.h"
#include "platform/db/embedded/catalog/mviewstaleness.h"
#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <cmath>

// Clusters: a cluster is a catalog object with its key columns (kept as its columns), its kind (INDEX or HASH) and
// its storage settings, and an index cluster has its cluster index. The tables placed in a cluster keep their rows
// in their own SQLite tables as other tables do; the catalog records which of their columns make the cluster key.

namespace platform::db::embedded {

using namespace ddlsupport;

namespace {

constexpr int kClusterNamespace = 5;

// The clauses of CREATE CLUSTER that are not storage clauses.
struct ClusterOptions
{
    std::optional<qint64> keySize;
    std::optional<qint64> hashKeys;
    bool index = false;
    bool singleTable = false;
    QString hashExpression;
};

bool readClusterOption(TokenStream& in, QueryParser& parser, ClusterOptions& options)
{
    if (in.acceptWord(u"SIZE")) {
        options.keySize = readSize(in, ora::kMissingOrInvalidOption);
    } else if (in.acceptWord(u"INDEX")) {
        options.index = true;
    } else if (in.acceptWords({ "SINGLE", "TABLE" })) {
        options.singleTable = true;
        if (!in.peekWord(u"HASHKEYS"))
            in.fail(ora::kMissingKeyword);
    } else if (in.acceptWord(u"HASHKEYS")) {
        // A whole number of at most 32 bits.
        const double keys = in.peek().type == TokenType::Number ? in.take().text.toDouble() : 0;
        if (!(keys >= 1 && keys <= 4294967295.0) || keys != std::floor(keys))
            raise(ora::kMissingOrInvalidOption);
        options.hashKeys = qint64(keys);
    } else if (in.acceptWords({ "HASH", "IS" })) {
        const qsizetype start = in.peek().pos;
        parser.parseExpr();
        options.hashExpression = in.source(start, in.previousEnd()).trimmed();
    } else {
        return false;
    }
    return true;
}

// The number of hash values of a hash cluster: HASHKEYS rounded up to a prime, at least 2.
qint64 hashValues(qint64 hashKeys)
{
    const auto prime = [](qint64 n) {
        for (qint64 d = 2; d * d <= n; ++d) {
            if (n % d == 0)
                return false;
        }
        return true;
    };
    qint64 n = std::max<qint64>(hashKeys, 2);
    while (!prime(n))
        ++n;
    return n;
}

std::vector<qint64> tablesIn(sqlite3* db, qint64 clusterId)
{
    Statement s(db, QStringLiteral("SELECT DISTINCT OBJECT_ID FROM KL$CLU_COLUMNS WHERE CLUSTER_ID = ?1"));
    s.bindAll(clusterId);
    std::vector<qint64> tables;
    while (s.step())
        tables.push_back(s.integer(0));
    return tables;
}

QString clusterType(sqlite3* db, qint64 clusterId)
{
    Statement s(db, QStringLiteral("SELECT CLUSTER_TYPE FROM KL$CLUSTERS WHERE OBJECT_ID = ?1"));
    s.bindAll(clusterId);
    s.step();
    return s.text(0);
}

} // namespace

std::pair<qint64, QString> DdlExecutor::clusterOf(const QStringList& parts) const
{
    const auto [owner, name] = ownerAndName(parts);
    const qint64 id = findObject(owner, name, QStringLiteral("CLUSTER"));
    if (id == 0)
        raise(ora::kClusterDoesNotExist);
    return { id, owner };
}

void DdlExecutor::createCluster(TokenStream& in)
{
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    requirePrivilege(owner, QStringLiteral("CREATE CLUSTER"), QStringLiteral("CREATE ANY CLUSTER"));
    if (!Catalog(m_db).userExists(owner))
        raise(ora::kNamedUserDoesNotExist, { owner });
    in.expectSymbol(u"(");
    std::vector<ColumnSpec> columns;
    do {
        ColumnSpec column;
        column.name = in.expectName();
        column.type = columnType(in, parser);
        in.acceptWord(u"SORT");
        columns.push_back(column);
    } while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
    ClusterOptions options;
    PhysicalAttributes attributes
        = readPhysicalClauses(in, false, [&](TokenStream& t) { return readClusterOption(t, parser, options); });
    if (options.index && options.hashKeys)
        raise(ora::kHashAndIndexCluster);
    if (!options.hashKeys && (options.singleTable || !options.hashExpression.isEmpty()))
        raise(ora::kMissingKeyword);
    if (!attributes.tablespace.isEmpty())
        attributes.tablespace = existingTablespace(attributes.tablespace);

    const qint64 id = addObject(owner, name, QStringLiteral("CLUSTER"), kClusterNamespace, {});
    int columnId = 0;
    for (const ColumnSpec& c : columns)
        addColumn(id, ++columnId, c);
    // A hash cluster hashes its key with the database's function, by the key itself when it is one integer column
    // named after HASH IS, or else by the expression HASH IS gives.
    QString function;
    if (options.hashKeys) {
        function = QStringLiteral("DEFAULT2");
        if (!options.hashExpression.isEmpty()) {
            Statement integer(m_db,
                QStringLiteral("SELECT 1 FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2 AND DATA_TYPE = "
                               "'NUMBER' AND DATA_SCALE = 0"));
            integer.bindAll(id, options.hashExpression.toUpper());
            function = integer.step() ? QStringLiteral("COLUMN") : QStringLiteral("HASH EXPRESSION");
        }
    }
    Statement insert(m_db,
        QStringLiteral("INSERT INTO KL$CLUSTERS(OBJECT_ID, CLUSTER_TYPE, FUNCTION, HASHKEYS, KEY_SIZE, SINGLE_TABLE, "
                       "HASH_EXPRESSION, TABLESPACE_NAME) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, (SELECT "
                       "DEFAULT_TABLESPACE FROM KL$USERS WHERE NAME = ?8))"));
    insert.bindAll(id, options.hashKeys ? QStringLiteral("HASH") : QStringLiteral("INDEX"),
        function.isEmpty() ? QVariant() : QVariant(function), options.hashKeys ? hashValues(*options.hashKeys) : 0,
        options.keySize ? QVariant(*options.keySize) : QVariant(),
        options.singleTable ? QStringLiteral("Y") : QStringLiteral("N"),
        options.hashExpression.isEmpty() ? QVariant() : QVariant(options.hashExpression), owner);
    insert.exec();
    storeClusterAttributes(m_db, id, attributes);
}

void DdlExecutor::alterCluster(TokenStream& in)
{
    QueryParser parser(in);
    const QStringList parts = parser.parseDottedName();
    const auto [id, owner] = clusterOf(parts);
    requirePrivilege(owner, QStringLiteral("CREATE CLUSTER"), QStringLiteral("ALTER ANY CLUSTER"));
    ClusterOptions options;
    const PhysicalAttributes attributes
        = readPhysicalClauses(in, false, [&](TokenStream& t) { return readClusterOption(t, parser, options); });
    // The kind of a cluster and its key are fixed when it is made.
    if (options.index || options.hashKeys || options.singleTable || !options.hashExpression.isEmpty()
        || !attributes.tablespace.isEmpty())
        raise(ora::kMissingOrInvalidOption);
    if (options.keySize) {
        Statement size(m_db, QStringLiteral("UPDATE KL$CLUSTERS SET KEY_SIZE = ?2 WHERE OBJECT_ID = ?1"));
        size.bindAll(id, *options.keySize);
        size.exec();
    }
    storeClusterAttributes(m_db, id, attributes);
    touch(id);
}

void DdlExecutor::dropCluster(TokenStream& in)
{
    QueryParser parser(in);
    const QStringList parts = parser.parseDottedName();
    const bool includingTables = in.acceptWords({ "INCLUDING", "TABLES" });
    const bool cascade = includingTables && in.acceptWords({ "CASCADE", "CONSTRAINTS" });
    in.expectEnd();
    const auto [id, owner] = clusterOf(parts);
    requirePrivilege(owner, QStringLiteral("CREATE CLUSTER"), QStringLiteral("DROP ANY CLUSTER"));
    const std::vector<qint64> tables = tablesIn(m_db, id);
    if (!tables.empty() && !includingTables)
        raise(ora::kClusterNotEmpty);
    const QSet<qint64> droppedWith(tables.begin(), tables.end());
    for (const qint64 table : tables)
        dropTableById(table, cascade, droppedWith);
    Statement indexes(m_db, QStringLiteral("SELECT OBJECT_ID FROM KL$INDEXES WHERE TABLE_ID = ?1"));
    indexes.bindAll(id);
    std::vector<qint64> clusterIndexes;
    while (indexes.step())
        clusterIndexes.push_back(indexes.integer(0));
    for (const qint64 index : clusterIndexes)
        dropObject(index);
    dropObject(id);
}

void DdlExecutor::truncateCluster(TokenStream& in)
{
    QueryParser parser(in);
    const QStringList parts = parser.parseDottedName();
    skipPhysicalClauses(in);
    const auto [id, owner] = clusterOf(parts);
    requirePrivilege(owner, QStringLiteral("CREATE CLUSTER"), QStringLiteral("DROP ANY TABLE"));
    if (clusterType(m_db, id) == u"HASH")
        raise(ora::kTruncateHashCluster);
    for (const qint64 table : tablesIn(m_db, id)) {
        Statement storage(m_db, QStringLiteral("SELECT STORAGE_NAME FROM KL$OBJECTS WHERE OBJECT_ID = ?1"));
        storage.bindAll(table);
        storage.step();
        execSql(m_db, QStringLiteral("DELETE FROM ") + quoteName(storage.text(0)));
        MaterializedViewStaleness(m_db).markChanged(table);
        touch(table);
    }
    touch(id);
}

void DdlExecutor::createClusterIndex(
    TokenStream& in, const QString& owner, const QString& name, bool unique, bool bitmap)
{
    QueryParser parser(in);
    const auto [cluster, clusterOwner] = clusterOf(parser.parseDottedName());
    requireIndexPrivilege(owner, clusterOwner);
    if (unique || bitmap)
        raise(ora::kUniqueClusterIndex);
    if (clusterType(m_db, cluster) == u"HASH")
        raise(ora::kHashAndIndexCluster);
    Statement existing(m_db, QStringLiteral("SELECT 1 FROM KL$INDEXES WHERE TABLE_ID = ?1"));
    existing.bindAll(cluster);
    if (existing.step())
        raise(ora::kClusterIndexExists);
    PhysicalAttributes attributes = readPhysicalClauses(in);
    if (!attributes.tablespace.isEmpty())
        attributes.tablespace = existingTablespace(attributes.tablespace);
    const qint64 id = addObject(owner, name, QStringLiteral("INDEX"), 4, {});
    Statement index(m_db, QStringLiteral("INSERT INTO KL$INDEXES(OBJECT_ID, TABLE_ID) VALUES (?1, ?2)"));
    index.bindAll(id, cluster);
    index.exec();
    Statement key(m_db,
        QStringLiteral("INSERT INTO KL$IND_COLUMNS(INDEX_ID, POSITION, COLUMN_NAME) SELECT ?1, COLUMN_ID, "
                       "COLUMN_NAME FROM KL$COLUMNS WHERE OBJECT_ID = ?2"));
    key.bindAll(id, cluster);
    key.exec();
    storeIndexAttributes(m_db, id, attributes, QStringLiteral("CLUSTER"));
}

bool DdlExecutor::readClusterPlacement(TokenStream& in, std::optional<ClusterPlacement>& into)
{
    if (!in.acceptWord(u"CLUSTER"))
        return false;
    QueryParser parser(in);
    ClusterPlacement placement;
    placement.cluster = parser.parseDottedName();
    in.expectSymbol(u"(");
    do
        placement.columns.append(in.expectName());
    while (in.acceptSymbol(u","));
    in.expectSymbol(u")");
    into = placement;
    return true;
}

void DdlExecutor::placeInCluster(qint64 tableId, const ClusterPlacement& placement)
{
    const qint64 cluster = clusterOf(placement.cluster).first;
    Statement keyCount(m_db, QStringLiteral("SELECT COUNT(*) FROM KL$COLUMNS WHERE OBJECT_ID = ?1"));
    keyCount.bindAll(cluster);
    keyCount.step();
    if (placement.columns.size() < keyCount.integer(0))
        raise(ora::kInsufficientClusteredColumns);
    if (placement.columns.size() > keyCount.integer(0))
        raise(ora::kMissingRightParenthesis);
    Statement single(m_db,
        QStringLiteral("SELECT 1 FROM KL$CLUSTERS WHERE OBJECT_ID = ?1 AND SINGLE_TABLE = 'Y' AND EXISTS (SELECT 1 "
                       "FROM KL$CLU_COLUMNS WHERE CLUSTER_ID = ?1)"));
    single.bindAll(cluster);
    if (single.step())
        raise(ora::kSingleTableCluster);
    // Each table column has the type of the key column it stands for.
    Statement matching(m_db,
        QStringLiteral("SELECT T.DATA_TYPE IS K.DATA_TYPE AND T.DATA_LENGTH IS K.DATA_LENGTH AND T.DATA_PRECISION IS "
                       "K.DATA_PRECISION AND T.DATA_SCALE IS K.DATA_SCALE FROM KL$COLUMNS T, KL$COLUMNS K WHERE "
                       "T.OBJECT_ID = ?1 AND T.COLUMN_NAME = ?2 AND K.OBJECT_ID = ?3 AND K.COLUMN_ID = ?4"));
    Statement keep(m_db,
        QStringLiteral(
            "INSERT INTO KL$CLU_COLUMNS(OBJECT_ID, POSITION, CLUSTER_ID, COLUMN_NAME) VALUES (?1, ?2, ?3, ?4)"));
    for (qsizetype i = 0; i < placement.columns.size(); ++i) {
        matching.reset();
        matching.bindAll(tableId, placement.columns[i], cluster, i + 1);
        if (!matching.step())
            raise(ora::kClusteredColumnDoesNotExist);
        if (matching.integer(0) == 0)
            raise(ora::kIncompatibleClusteredColumn);
        keep.reset();
        keep.bindAll(tableId, i + 1, cluster, placement.columns[i]);
        keep.exec();
    }
    // A clustered table's rows are stored in its cluster's segment.
    Statement place(m_db,
        QStringLiteral(
            "UPDATE KL$TABLES SET TABLESPACE_NAME = (SELECT TABLESPACE_NAME FROM KL$CLUSTERS WHERE OBJECT_ID = ?2) "
            "WHERE OBJECT_ID = ?1"));
    place.bindAll(tableId, cluster);
    place.exec();
}

} // namespace platform::db::embedded
