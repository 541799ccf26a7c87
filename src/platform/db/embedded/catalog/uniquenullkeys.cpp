#include "platform/db/embedded/catalog/uniquenullkeys.h"

#include "platform/db/embedded/session/sqlite.h"

#include <utility>
#include <vector>

namespace platform::db::embedded {

namespace {

// The keys of "CREATE UNIQUE INDEX name ON table (key [ASC|DESC], ...)" without their directions: the list split at
// its commas outside parentheses and quotes.
QStringList indexKeys(const QString& createSql)
{
    const qsizetype open = createSql.indexOf(u'(', createSql.indexOf(QStringLiteral(" ON ")));
    const qsizetype close = createSql.lastIndexOf(u')');
    QStringList keys;
    if (open < 0 || close <= open)
        return keys;
    QString key;
    int depth = 0;
    QChar quote;
    for (const QChar c : QStringView(createSql).mid(open + 1, close - open - 1)) {
        if (!quote.isNull())
            quote = c == quote ? QChar() : quote;
        else if (c == u'"' || c == u'\'')
            quote = c;
        else
            depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
        if (c == u',' && depth == 0 && quote.isNull()) {
            keys.append(key);
            key.clear();
        } else {
            key += c;
        }
    }
    keys.append(key);
    for (QString& k : keys) {
        k = k.trimmed();
        for (const QString& direction : { QStringLiteral(" ASC"), QStringLiteral(" DESC") }) {
            if (k.endsWith(direction, Qt::CaseInsensitive))
                k.chop(direction.size());
        }
    }
    return keys;
}

} // namespace

QString nullKeysIndexSql(const QString& storage, const QString& table, const QStringList& keys)
{
    if (keys.size() < 2)
        return {};
    QStringList keptNulls;
    QStringList someNull;
    QStringList someValue;
    for (const QString& key : keys) {
        keptNulls.append(QStringLiteral("IFNULL(%1, x'')").arg(key));
        someNull.append(key + QStringLiteral(" IS NULL"));
        someValue.append(key + QStringLiteral(" IS NOT NULL"));
    }
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3) WHERE (%4) AND (%5)")
        .arg(quoteName(storage + kNullKeysSuffix), quoteName(table), keptNulls.join(QStringLiteral(", ")),
            someNull.join(QStringLiteral(" OR ")), someValue.join(QStringLiteral(" OR ")));
}

void addMissingNullKeysIndexes(sqlite3* db)
{
    std::vector<QString> creates;
    {
        Statement indexes(db,
            QStringLiteral(
                "SELECT I.name, I.tbl_name, I.sql FROM sqlite_master I WHERE I.type = 'index' AND I.sql LIKE "
                "'CREATE UNIQUE INDEX %' AND I.name NOT LIKE '%' || ?1 AND NOT EXISTS (SELECT 1 FROM "
                "sqlite_master N WHERE N.type = 'index' AND N.name = I.name || ?1)"));
        indexes.bindAll(kNullKeysSuffix);
        while (indexes.step()) {
            const QString sql = nullKeysIndexSql(indexes.text(0), indexes.text(1), indexKeys(indexes.text(2)));
            if (!sql.isEmpty())
                creates.push_back(sql);
        }
    }
    for (const QString& sql : creates) {
        try {
            execSql(db, sql);
        } catch (const SqliteError&) {
            // rows that already repeat keys under the stricter rule
        }
    }
}

} // namespace platform::db::embedded
