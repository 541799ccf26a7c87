// ANALYZE INDEX ... VALIDATE STRUCTURE and the session's INDEX_STATS row.
#include "platform/db/embedded/ddl/ddl.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace platform::db::embedded {

// The leaf rows are the table rows whose key is not wholly null, as in a B-tree index. The engine keeps no
// deleted leaf entries, so DEL_LF_ROWS is 0; the tree's height and blocks have no counterpart and are NULL.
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
    if (!in.acceptWords({ QStringLiteral("VALIDATE"), QStringLiteral("STRUCTURE") })) {
        while (!in.atEnd())
            in.take();
        return;
    }
    in.acceptWord(u"CASCADE");
    in.acceptWord(u"ONLINE");
    in.expectEnd();

    Statement table(m_db,
        QStringLiteral("SELECT T.STORAGE_NAME, I.TABLE_ID FROM KL$INDEXES I JOIN KL$OBJECTS T ON T.OBJECT_ID = "
                       "I.TABLE_ID WHERE I.OBJECT_ID = ?1"));
    table.bindAll(id);
    if (!table.step())
        raise(ora::kSpecifiedIndexDoesNotExist);
    const QString storage = table.text(0);
    const qint64 tableId = table.integer(1);
    table = Statement();
    Statement columns(m_db,
        QStringLiteral("SELECT C.COLUMN_NAME, E.COLUMN_EXPRESSION FROM KL$IND_COLUMNS C LEFT JOIN "
                       "KL$IND_EXPRESSIONS E ON E.INDEX_ID = C.INDEX_ID AND E.COLUMN_POSITION = C.POSITION WHERE "
                       "C.INDEX_ID = ?1 ORDER BY C.POSITION"));
    columns.bindAll(id);
    QStringList keys;
    while (columns.step()) {
        keys.append(columns.isNull(1) ? quoteName(columns.text(0))
                                      : u'(' + translateExpression(columns.text(1), tableId) + u')');
    }
    columns = Statement();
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
    const qint64 leafRows = figures.integer(0);
    const qint64 distinctKeys = figures.integer(1);
    QJsonObject stats;
    stats.insert(QStringLiteral("NAME"), name);
    stats.insert(QStringLiteral("LF_ROWS"), leafRows);
    stats.insert(QStringLiteral("DISTINCT_KEYS"), distinctKeys);
    stats.insert(QStringLiteral("MOST_REPEATED_KEY"), figures.integer(2));
    stats.insert(QStringLiteral("ROWS_PER_KEY"), distinctKeys == 0 ? 0.0 : double(leafRows) / double(distinctKeys));
    m_state.indexStats = QString::fromUtf8(QJsonDocument(stats).toJson(QJsonDocument::Compact));
}

} // namespace platform::db::embedded
