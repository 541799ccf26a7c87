#include "schemaeditors/refresh/refreshddl.h"

#include "schemaeditors/schemanames.h"
#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"

namespace {
namespace refreshddltexts {
const QString Indent = QStringLiteral("    ");

QString truth(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}
} // namespace refreshddltexts
} // namespace

QString RefreshMemberList(const QStringList& members)
{
    QStringList quoted;
    for (const QString& member : members) {
        QStringList parts = member.split(u'.');
        for (QString& part : parts)
            part = QuoteIdentifier(part.trimmed());
        quoted.append(parts.join(u'.'));
    }
    return quoted.join(QStringLiteral(", "));
}

QStringList RefreshMakeScript(const TRefreshGroup& group)
{
    using namespace refreshddltexts;
    const QString start = group.StartDate.trimmed();
    const QString segment = group.RollbackSegment.trimmed();
    return { QStringLiteral("BEGIN"), QStringLiteral("  SYS.DBMS_REFRESH.MAKE("),
        Indent + QuoteLiteral(group.Name) + u',', Indent + QuoteLiteral(RefreshMemberList(group.Members)) + u',',
        Indent + (start.isEmpty() ? QStringLiteral("NULL") : group.StartDate) + u',',
        Indent + QuoteLiteral(group.Interval) + u',', Indent + QStringLiteral("FALSE,"),
        Indent + QStringLiteral("TRUE,"), Indent + QStringLiteral("0,"),
        Indent + (segment.isEmpty() ? QStringLiteral("NULL") : QuoteLiteral(segment)) + u',',
        Indent + truth(group.PushDeferredRpc) + u',', Indent + truth(group.RefreshAfterErrors), QStringLiteral("  );"),
        QStringLiteral("END;"), kSlash };
}

QStringList RefreshDestroyScript(const QString& schema, const QString& name)
{
    return { QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(") + QuoteLiteral(QuoteObjectName(schema, name))
            + QStringLiteral(");END;"),
        kSlash };
}

QString RefreshDeleteStatement(const QString& schema, const QString& name)
{
    return QStringLiteral("BEGIN SYS.DBMS_REFRESH.DESTROY(") + QuoteLiteral(QuoteObjectName(schema, name))
        + QStringLiteral(");COMMIT;END;");
}

QString RefreshGroupCall(const QString& schema, const QString& name)
{
    return QStringLiteral("BEGIN SYS.DBMS_REFRESH.REFRESH(") + QuoteLiteral(QuoteObjectName(schema, name))
        + QStringLiteral(");COMMIT;END;");
}

QString RefreshStartDateText(
    const QDateTime& next, const QString& dateFormat, const QString& timeClient, const QString& timeOracle)
{
    if (!next.isValid())
        return {};
    const bool midnight = next.time() == QTime(0, 0);
    const QString text
        = midnight ? next.toString(dateFormat) : next.toString(dateFormat) + u' ' + next.toString(timeClient);
    const QString format = midnight ? dateFormat : dateFormat + u' ' + timeOracle;
    return QStringLiteral("TO_DATE(") + QuoteLiteral(text) + QStringLiteral(", ") + QuoteLiteral(format) + u')';
}
