#include "schemaeditors/synonym/synonymddl.h"

#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"
#include "tableeditors/indexspace/dblinkddl.h"

namespace {
constexpr int kTypeVersion = 80000;
}

QStringList SynonymCreateScript(const TSynonymDefinition& synonym, const TSynonymPrefixes& prefixes)
{
    const QString head = synonym.Public
        ? QStringLiteral("CREATE PUBLIC SYNONYM ") + QuoteIdentifier(synonym.Name)
        : QStringLiteral("CREATE SYNONYM ") + prefixes.Synonym + QuoteIdentifier(synonym.Name);
    QString target = QStringLiteral(" FOR ") + prefixes.Object + QuoteIdentifier(synonym.TableName);
    if (!synonym.DBLink.isEmpty())
        target += u'@' + QuoteLinkName(synonym.DBLink);
    return { head, target, kSlash };
}

QStringList SynonymDropScript(const QString& schema, const QString& name)
{
    if (schema == kPublicSchema)
        return { QStringLiteral("DROP PUBLIC SYNONYM ") + QuoteIdentifier(name), kSlash };
    return { QStringLiteral("DROP SYNONYM ") + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name), kSlash };
}

QStringList SynonymObjectTypes(int DBVer)
{
    QStringList types { QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("PROCEDURE"),
        QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE") };
    if (DBVer >= kTypeVersion)
        types << QStringLiteral("TYPE");
    types << QStringLiteral("SEQUENCE") << QStringLiteral("SYNONYM");
    return types;
}

QString SynonymObjectType(const QStringList& dictionaryTypes, const QStringList& listedTypes)
{
    for (const QString& type : dictionaryTypes) {
        if (listedTypes.contains(type))
            return type;
    }
    return {};
}
