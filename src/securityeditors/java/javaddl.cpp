#include "securityeditors/java/javaddl.h"

#include "schemaeditors/schemanames.h"
#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"

namespace {

QString bfileClause(const QString& directory, const QString& fileName)
{
    return QStringLiteral("USING BFILE (") + QuoteIdentifier(directory) + QStringLiteral(", ") + QuoteLiteral(fileName)
        + u')';
}

} // namespace

QStringList JavaClassCreateScript(
    const QString& schema, const QString& directory, const QString& fileName, bool replace, bool compile)
{
    QString first = QStringLiteral("CREATE ");
    if (replace)
        first += QStringLiteral("OR REPLACE ");
    if (compile)
        first += QStringLiteral("AND COMPILE ");
    first += QStringLiteral("JAVA CLASS ");
    if (!schema.isEmpty())
        first += QStringLiteral("SCHEMA ") + QuoteIdentifier(schema);
    return { first, bfileClause(directory, fileName), kSlash };
}

QStringList JavaResourceCreateScript(
    const QString& schemaPrefix, const QString& name, const QString& directory, const QString& fileName, bool replace)
{
    return { (replace ? QStringLiteral("CREATE OR REPLACE JAVA RESOURCE NAMED ")
                      : QStringLiteral("CREATE JAVA RESOURCE NAMED "))
            + schemaPrefix + QuoteIdentifier(name),
        bfileClause(directory, fileName), kSlash };
}

QString JavaDropStatement(const QString& kindWord, const QString& schema, const QString& name)
{
    return QStringLiteral("DROP ") + kindWord + u' ' + QuoteObjectName(schema, name);
}
