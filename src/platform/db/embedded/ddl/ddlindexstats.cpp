// ANALYZE INDEX ... VALIDATE STRUCTURE and the session's INDEX_STATS row.
#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/ddl/ddlsupport.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/statistics/optimizerstatistics.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace platform::db::embedded {

using namespace ddlsupport;

// ANALYZE INDEX ... VALIDATE STRUCTURE fills the session's INDEX_STATS; COMPUTE or ESTIMATE STATISTICS (always over
// every row) and DELETE STATISTICS keep or clear the index's optimizer statistics. The engine keeps no deleted leaf
// entries, so DEL_LF_ROWS is 0; the tree's height and blocks have no counterpart and are NULL in INDEX_STATS.
void DdlExecutor::analyzeIndex(TokenStream& in)
{
    in.expectWord(u"INDEX");
    QueryParser parser(in);
    const auto [owner, name] = ownerAndName(parser.parseDottedName());
    const qint64 id = findObject(owner, name, QStringLiteral("INDEX"));
    if (id == 0)
        raise(ora::kSpecifiedIndexDoesNotExist);
    if (owner != m_state.who.user)
        requirePrivilege(owner, QString(), QStringLiteral("ANALYZE ANY"));
    if (in.acceptWords({ "DELETE", "STATISTICS" })) {
        in.expectEnd();
        execSql(m_db, QStringLiteral("DELETE FROM KL$IND_STATS WHERE OBJECT_ID = %1").arg(id));
        return;
    }
    if (in.acceptWords({ "COMPUTE", "STATISTICS" }) || in.acceptWords({ "ESTIMATE", "STATISTICS" })) {
        while (!in.atEnd())
            in.take();
        gatherIndexStatistics(id);
        return;
    }
    if (!in.acceptWords({ QStringLiteral("VALIDATE"), QStringLiteral("STRUCTURE") })) {
        while (!in.atEnd())
            in.take();
        return;
    }
    in.acceptWord(u"CASCADE");
    in.acceptWord(u"ONLINE");
    in.expectEnd();
    const IndexFigures figures = indexFigures(id);
    QJsonObject stats;
    stats.insert(QStringLiteral("NAME"), name);
    stats.insert(QStringLiteral("LF_ROWS"), figures.leafRows);
    stats.insert(QStringLiteral("DISTINCT_KEYS"), figures.distinctKeys);
    stats.insert(QStringLiteral("MOST_REPEATED_KEY"), figures.mostRepeatedKey);
    stats.insert(QStringLiteral("ROWS_PER_KEY"),
        figures.distinctKeys == 0 ? 0.0 : double(figures.leafRows) / double(figures.distinctKeys));
    m_state.indexStats = QString::fromUtf8(QJsonDocument(stats).toJson(QJsonDocument::Compact));
}

DdlExecutor::IndexFigures DdlExecutor::indexFigures(qint64 indexId)
{
    Statement table(m_db,
        QStringLiteral("SELECT T.STORAGE_NAME, I.TABLE_ID FROM KL$INDEXES I JOIN KL$OBJECTS T ON T.OBJECT_ID = "
                       "I.TABLE_ID WHERE I.OBJECT_ID = ?1"));
    table.bindAll(indexId);
    if (!table.step())
        raise(ora::kSpecifiedIndexDoesNotExist);
    const QString storage = table.text(0);
    const qint64 tableId = table.integer(1);
    table = Statement();
    Statement columns(m_db,
        QStringLiteral("SELECT C.COLUMN_NAME, E.COLUMN_EXPRESSION FROM KL$IND_COLUMNS C LEFT JOIN "
                       "KL$IND_EXPRESSIONS E ON E.INDEX_ID = C.INDEX_ID AND E.COLUMN_POSITION = C.POSITION WHERE "
                       "C.INDEX_ID = ?1 ORDER BY C.POSITION"));
    columns.bindAll(indexId);
    QStringList keys;
    while (columns.step()) {
        keys.append(columns.isNull(1) ? quoteName(columns.text(0))
                                      : u'(' + translateExpression(columns.text(1), tableId) + u')');
    }
    columns = Statement();
    if (keys.isEmpty())
        return {};
    QStringList nullTests;
    for (const QString& key : std::as_const(keys))
        nullTests.append(key + QStringLiteral(" IS NULL"));
    const QString keyList = keys.join(QStringLiteral(", "));
    Statement figures(m_db,
        QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT K), MAX(N) FROM (SELECT %1 AS K, COUNT(*) OVER (PARTITION BY "
                       "%1) AS N FROM %2 WHERE NOT (%3))")
            .arg(keys.size() == 1 ? keyList : QStringLiteral("json_array(%1)").arg(keyList), quoteName(storage),
                nullTests.join(QStringLiteral(" AND "))));
    figures.step();
    return { figures.integer(0), figures.integer(1), figures.integer(2) };
}

// The blocks come from the sizes of the index's and the table's storage; the height of the tree and the clustering
// factor have no counterpart and stay empty.
void DdlExecutor::gatherIndexStatistics(qint64 indexId)
{
    const IndexFigures figures = indexFigures(indexId);
    Statement store(m_db,
        QStringLiteral("INSERT OR REPLACE INTO KL$IND_STATS(OBJECT_ID, LEAF_BLOCKS, DISTINCT_KEYS, "
                       "AVG_LEAF_BLOCKS_PER_KEY, AVG_DATA_BLOCKS_PER_KEY, NUM_ROWS, SAMPLE_SIZE, LAST_ANALYZED) SELECT "
                       "?1, L.B, ?2, CASE WHEN ?2 > 0 THEN MAX(1, L.B / ?2) ELSE 0 END, CASE WHEN ?2 > 0 THEN MAX(1, "
                       "D.B / ?2) ELSE 0 END, ?3, ?3, ?4 FROM (SELECT MAX(1, (IFNULL(KL_SEGMENT_BYTES(O.STORAGE_NAME), "
                       "0) + 8191) / 8192) AS B FROM KL$OBJECTS O WHERE O.OBJECT_ID = ?1) L, (SELECT MAX(1, "
                       "(IFNULL(KL_SEGMENT_BYTES(T.STORAGE_NAME), 0) + 8191) / 8192) AS B FROM KL$INDEXES I JOIN "
                       "KL$OBJECTS T ON T.OBJECT_ID = I.TABLE_ID WHERE I.OBJECT_ID = ?1) D"));
    store.bindAll(indexId, figures.distinctKeys, figures.leafRows, now());
    store.exec();
}

// ANALYZE CLUSTER: the statistics of the cluster's tables computed or deleted, the structure of their storage and
// (CASCADE) of their indexes checked, or their chained rows listed into CHAINED_ROWS (or the table INTO names). A
// row of the engine is never chained, so the listing adds none; the table must still exist.
void DdlExecutor::analyzeCluster(TokenStream& in)
{
    in.expectWord(u"CLUSTER");
    QueryParser parser(in);
    const auto [id, clusterOwner] = clusterOf(parser.parseDottedName());
    const QString owner = clusterOwner;
    if (owner != m_state.who.user)
        requirePrivilege(owner, QString(), QStringLiteral("ANALYZE ANY"));
    Statement members(m_db,
        QStringLiteral("SELECT O.OBJECT_NAME, O.STORAGE_NAME FROM KL$CLU_COLUMNS C JOIN KL$OBJECTS O ON O.OBJECT_ID "
                       "= C.OBJECT_ID WHERE C.CLUSTER_ID = ?1 AND C.POSITION = 1 ORDER BY O.OBJECT_NAME"));
    members.bindAll(id);
    std::vector<std::pair<QString, QString>> tables;
    while (members.step())
        tables.emplace_back(members.text(0), members.text(1));
    members = Statement();
    OptimizerStatistics statistics(m_db);
    const auto eachTable = [&](const std::function<void(const ObjectRef&)>& step) {
        for (const auto& [name, storage] : tables) {
            if (const std::optional<ObjectRef> table = Catalog(m_db).findObject(owner, name))
                step(*table);
        }
    };
    if (in.acceptWords({ "DELETE", "STATISTICS" })) {
        in.expectEnd();
        eachTable([&](const ObjectRef& table) { statistics.remove(table); });
        return;
    }
    const bool estimate = in.acceptWords({ "ESTIMATE", "STATISTICS" });
    if (estimate || in.acceptWords({ "COMPUTE", "STATISTICS" })) {
        if (estimate && in.acceptWord(u"SAMPLE")) {
            const Token size = in.take();
            bool number = false;
            const double sample = size.text.toDouble(&number);
            if (size.type != TokenType::Number || !number
                || (in.acceptWord(u"PERCENT") && (sample <= 0 || sample > 100)))
                raise(ora::kInvalidAnalyzeCommand);
            in.acceptWord(u"ROWS");
        }
        in.expectEnd();
        eachTable([&](const ObjectRef& table) { statistics.gather(table); });
        return;
    }
    if (in.acceptWords({ "VALIDATE", "STRUCTURE" })) {
        in.acceptWord(u"CASCADE");
        in.expectEnd();
        for (const auto& [name, storage] : tables) {
            Statement check(m_db, QStringLiteral("PRAGMA quick_check(%1)").arg(quoteName(storage)));
            while (check.step()) {
                if (check.text(0) != u"ok")
                    raise(ora::kBlockCheckFailure);
            }
        }
        return;
    }
    if (in.acceptWords({ "LIST", "CHAINED", "ROWS" })) {
        QStringList into { QStringLiteral("CHAINED_ROWS") };
        if (in.acceptWord(u"INTO"))
            into = parser.parseDottedName();
        in.expectEnd();
        Catalog(m_db).resolve(into, m_state.who, QStringLiteral("INSERT"));
        return;
    }
    raise(ora::kInvalidAnalyzeCommand);
}

} // namespace platform::db::embedded
