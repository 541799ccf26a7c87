#include "securityeditors/library/libraryddl.h"

#include "schemaeditors/schemanames.h"
#include "shell/sqlquoting.h"
#include "tableeditors/editor/editortexts.h"

QStringList LibraryCreateScript(const QString& schemaPrefix, const QString& name, const QString& fileSpec, bool replace)
{
    return { (replace ? QStringLiteral("CREATE OR REPLACE LIBRARY ") : QStringLiteral("CREATE LIBRARY ")) + schemaPrefix
            + QuoteIdentifier(name),
        QStringLiteral("AS ") + QuoteLiteral(fileSpec), kSlash };
}

QString LibraryDropStatement(const QString& schema, const QString& name)
{
    return QStringLiteral("DROP LIBRARY ") + QuoteObjectName(schema, name);
}
