#include "tableeditors/table/constddl.h"
#include "tableeditors/editor/editortexts.h"

#include "shell/sqlquoting.h"

namespace {

const QString kUsingIndex = QStringLiteral("USING INDEX");

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(QuoteIdentifier(name));
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QString CheckConditionText(QString condition)
{
    return condition.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
}

QStringList ConstraintCreateScript(const TConstraintDefinition& constraint, const TConstraintScriptContext& context)
{
    QStringList lines { QStringLiteral("ALTER TABLE ") + context.TablePrefix + QuoteIdentifier(constraint.Table)
        + QStringLiteral(" ADD CONSTRAINT ") + QuoteIdentifier(constraint.Name) };
    switch (constraint.Type) {
    case ctCheck:
        lines.append(QStringLiteral("CHECK (") + CheckConditionText(constraint.Condition) + u')');
        break;
    case ctPrimary:
    case ctUnique:
        lines.append((constraint.Type == ctPrimary ? QStringLiteral("PRIMARY KEY (") : QStringLiteral("UNIQUE ("))
            + quotedList(constraint.Columns) + u')');
        if (context.StorageClauses)
            lines << kUsingIndex << StorageCreateClauses(constraint.Storage, context.Storage);
        break;
    case ctForeign: {
        QStringList parents;
        QStringList children;
        for (const TForeignColumn& pair : constraint.Foreign) {
            parents.append(pair.Parent);
            children.append(pair.Child);
        }
        static const QString actions[] { QStringLiteral(" ON DELETE CASCADE"), QStringLiteral(" ON DELETE SET NULL"),
            QString() };
        lines.append(QStringLiteral("FOREIGN KEY (") + quotedList(children) + QStringLiteral(") REFERENCES ")
            + context.RefPrefix + QuoteIdentifier(constraint.RefTable) + u'(' + quotedList(parents) + u')'
            + actions[constraint.DeleteAction]);
        break;
    }
    }
    lines << (constraint.Enabled ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")) << kSlash;
    return lines;
}

QStringList ConstraintDropScript(const QString& schema, const QString& table, const QString& name)
{
    return { QStringLiteral("ALTER TABLE ") + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(table)
            + QStringLiteral(" DROP CONSTRAINT ") + QuoteIdentifier(name),
        kSlash };
}

QStringList ConstraintStorageLines(const QStringList& createScript)
{
    const qsizetype start = createScript.indexOf(kUsingIndex);
    if (start < 0)
        return {};
    QStringList lines;
    for (qsizetype i = start + 1; i < createScript.size() && createScript[i] != kSlash; ++i)
        lines.append(QStringLiteral("        ") + createScript[i]);
    return lines;
}
