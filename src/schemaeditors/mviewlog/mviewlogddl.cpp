#include "schemaeditors/mviewlog/mviewlogddl.h"

#include "schemaeditors/schemanames.h"
#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"

namespace {

constexpr int kWithKeyVersion = 80000;

} // namespace

TMViewLogKey MViewLogKey(const QString& rowids, const QString& primaryKey)
{
    const bool rowid = rowids.trimmed() == QLatin1String("YES");
    const bool key = primaryKey.trimmed() == QLatin1String("YES");
    if (rowid && key)
        return mkBoth;
    if (rowid)
        return mkRowid;
    return key ? mkPrimaryKey : mkNone;
}

QStringList MViewLogCreateScript(const QString& qualifiedTable, const QStringList& storage, TMViewLogKey key, int DBVer)
{
    QStringList lines { QStringLiteral("CREATE MATERIALIZED VIEW LOG ON ") + qualifiedTable };
    lines << storage;
    if (DBVer >= kWithKeyVersion) {
        switch (key) {
        case mkPrimaryKey:
            lines << QStringLiteral("WITH PRIMARY KEY");
            break;
        case mkRowid:
            lines << QStringLiteral("WITH ROWID");
            break;
        case mkBoth:
            lines << QStringLiteral("WITH PRIMARY KEY, ROWID");
            break;
        case mkNone:
            break;
        }
    }
    lines << kSlash;
    return lines;
}

QStringList MViewLogAlterScript(const QString& owner, const QString& table, const QStringList& storage)
{
    if (storage.isEmpty())
        return {};
    return QStringList { QStringLiteral("ALTER MATERIALIZED VIEW LOG ON ") + QuoteObjectName(owner, table) } + storage
        + QStringList { kSlash };
}

QStringList MViewLogDropScript(const QString& owner, const QString& table)
{
    return { QStringLiteral("DROP MATERIALIZED VIEW LOG ON ") + QuoteObjectName(owner, table), kSlash };
}

QString MViewLogRowsSQL(const QString& logOwner, const QString& logTable, const QString& owner, const QString& table)
{
    return QStringLiteral("SELECT B.*, A.DMLTYPE$$, A.SNAPTIME$$, A.M_ROW$$ FROM ")
        + QuoteObjectName(logOwner, logTable) + QStringLiteral(" A, ") + QuoteObjectName(owner, table)
        + QStringLiteral(" B WHERE A.M_ROW$$ = B.ROWID(+)");
}

QString MViewLogTableSQL(const QString& logOwner, const QString& logTable)
{
    return QStringLiteral("SELECT * FROM ") + QuoteObjectName(logOwner, logTable);
}
