#include "tableeditors/table/triggerddl.h"
#include "tableeditors/editor/editortexts.h"

#include "shell/sqlquoting.h"

namespace {
}

QStringList TriggerCreateScript(
    const TTriggerDefinition& trigger, const TTriggerScriptContext& context, int* HeaderCount)
{
    QStringList lines { (context.IsNew ? QStringLiteral("CREATE TRIGGER ")
                                       : QStringLiteral("CREATE OR REPLACE TRIGGER "))
        + context.SchemaPrefix + QuoteIdentifier(trigger.Name) };
    static const QString timings[] { QStringLiteral("BEFORE "), QStringLiteral("AFTER "),
        QStringLiteral("INSTEAD OF ") };
    QString events = timings[trigger.Timing];
    if (trigger.Insert)
        events += QStringLiteral("INSERT ");
    if (trigger.Delete)
        events += (trigger.Insert ? QStringLiteral("OR ") : QString()) + QStringLiteral("DELETE ");
    if (trigger.Update) {
        events += (trigger.Insert || trigger.Delete ? QStringLiteral("OR ") : QString()) + QStringLiteral("UPDATE ");
        if (!trigger.UpdateColumns.isEmpty())
            events += QStringLiteral("OF ") + trigger.UpdateColumns;
    }
    lines.append(events);
    lines.append(QStringLiteral("ON ") + context.TablePrefix + QuoteIdentifier(trigger.TableName));
    if (!trigger.OldName.isEmpty() || !trigger.NewName.isEmpty() || trigger.EachRow) {
        lines.append(QStringLiteral("REFERENCING")
            + (trigger.OldName.isEmpty() ? QStringLiteral(" OLD AS OLD") : QStringLiteral(" OLD AS ") + trigger.OldName)
            + (trigger.NewName.isEmpty() ? QStringLiteral(" NEW AS NEW")
                                         : QStringLiteral(" NEW AS ") + trigger.NewName));
        if (trigger.EachRow)
            lines.append(QStringLiteral("FOR EACH ROW ")
                + (trigger.When.isEmpty() ? QString() : QStringLiteral("WHEN (") + trigger.When + u')'));
    }
    if (HeaderCount)
        *HeaderCount = int(lines.size());
    lines += trigger.Body;
    if (trigger.Body.isEmpty() || trigger.Body.last().trimmed() != kSlash)
        lines.append(kSlash);
    if (trigger.Disabled && !context.IsNew)
        lines << QStringLiteral("ALTER TRIGGER ") + QuoteIdentifier(trigger.Schema) + u'.'
                + QuoteIdentifier(trigger.Name) + QStringLiteral(" DISABLE")
              << kSlash;
    return lines;
}

QStringList TriggerDropScript(const QString& schema, const QString& name)
{
    return { QStringLiteral("DROP TRIGGER ") + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name), kSlash };
}

QString ReferencingName(const QString& referencingNames, const QString& which)
{
    const QString text = referencingNames + u' ';
    const QString key = which + QStringLiteral(" AS ");
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    return text.mid(start, text.indexOf(u' ', start) - start);
}

std::optional<QString> CallTriggerBody(const QString& body)
{
    const qsizetype at = body.indexOf(QStringLiteral("\n;"));
    if (at < 0 || (at > 0 && body[at - 1] == u'\r'))
        return std::nullopt;
    return QStringLiteral("CALL ") + body.left(at);
}
