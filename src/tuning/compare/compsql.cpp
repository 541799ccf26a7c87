#include "tuning/compare/compsql.h"

#include "shell/klobjtype.h"
#include "shell/sqlquoting.h"

#include <QStringList>

namespace compsql {

const QList<int>& ComparedKinds()
{
    static const QList<int> kinds
        = { 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65 };
    return kinds;
}

namespace {

QString KindPart(int kind, const QString& schema, bool dbaMode)
{
    const QString literal = QuoteLiteral(schema);
    const auto where = [&](const QString& column) {
        return schema.isEmpty() ? QString() : QStringLiteral("WHERE ") + column + QStringLiteral(" = ") + literal;
    };
    switch (kind) {
    case 61:
        return QStringLiteral("SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER FROM ALL_MVIEWS ") + where("OWNER");
    case 62:
        return (dbaMode ? QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM DBA_MVIEW_LOGS ")
                        : QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER FROM USER_MVIEW_LOGS "))
            + where("LOG_OWNER");
    case 63:
        return QStringLiteral("SELECT 'REFRESH GROUP', RNAME, ROWNER FROM ALL_REFRESH ") + where("ROWNER");
    case 64:
        return (dbaMode ? QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER FROM DBA_DB_LINKS ")
                        : QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER FROM ALL_DB_LINKS "))
            + where("OWNER");
    default:
        // dropped objects waiting in the recycle bin are no objects of the schema
        return QStringLiteral("SELECT OBJECT_TYPE, OBJECT_NAME, OWNER FROM ALL_OBJECTS WHERE OBJECT_TYPE = ")
            + QuoteLiteral(ObjectTypeName(kind)) + QStringLiteral(" AND OBJECT_NAME NOT LIKE 'BIN$%'")
            + (schema.isEmpty() ? QString() : QStringLiteral("\n AND OWNER = ") + literal);
    }
}

} // namespace

QString ObjectList(const QList<int>& kinds, const QString& schema, bool dbaMode)
{
    QStringList lines;
    for (const int kind : kinds.isEmpty() ? ComparedKinds() : kinds) {
        if (!lines.isEmpty())
            lines.append(QStringLiteral("UNION ALL"));
        lines.append(KindPart(kind, schema, dbaMode));
    }
    lines.append(QStringLiteral("ORDER BY 1, 2, 3"));
    return lines.join(u'\n');
}

} // namespace compsql
