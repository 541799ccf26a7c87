#include "schemaeditors/schemanames.h"

#include "shell/sqlquoting.h"

QString QuoteObjectName(const QString& schema, const QString& name)
{
    return QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name);
}
