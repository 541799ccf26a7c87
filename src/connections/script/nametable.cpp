#include "connections/script/nametable.h"

#include "shell/settings/klcompanionoptions.h"
#include "shell/sqlquoting.h"

namespace {

qsizetype entryOf(const QString& database)
{
    const QString prefix = database + u'=';
    const QStringList& entries = GlobalScriptOption.NameTable;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace

QString NameTableOf(const QString& database)
{
    const qsizetype i = entryOf(database);
    return i < 0 ? QString() : GlobalScriptOption.NameTable[i].mid(database.size() + 1);
}

void SetNameTableOf(const QString& database, const QString& table)
{
    const qsizetype i = entryOf(database);
    if (i >= 0)
        GlobalScriptOption.NameTable.removeAt(i);
    if (!table.trimmed().isEmpty())
        GlobalScriptOption.NameTable.append(database + u'=' + table.trimmed());
}

void SplitNameTable(const QString& entry, QString& schema, QString& table)
{
    QStringList parts = SplitQualifiedName(entry);
    schema = parts.size() > 1 ? parts.takeFirst() : QString();
    table = parts.join(u'.');
}

QString NameTableReference(const QString& schema, const QString& table)
{
    if (schema.isEmpty() || schema == QLatin1String("PUBLIC"))
        return QuoteIdentifier(table);
    return QuoteIdentifier(schema) + u'.' + QuoteIdentifier(table);
}

QString NameTableReference(const QString& entry)
{
    if (entry.trimmed().isEmpty())
        return {};
    QString schema;
    QString table;
    SplitNameTable(entry, schema, table);
    return NameTableReference(schema, table);
}
