#include "tools/datapump/importtargets.h"

#include "tools/datapump/exportobjects.h"
#include "tools/toolparameters.h"

MaintainedSchemas::MaintainedSchemas(platform::db::Connection& connection)
    : m_names { QStringLiteral("SYS"), QStringLiteral("SYSTEM"), QStringLiteral("PUBLIC") }
{
    for (const QStringList& row :
        DictionaryRows(connection, QStringLiteral("SELECT USERNAME FROM ALL_USERS WHERE ORACLE_MAINTAINED = 'Y'"), {}))
        m_names.insert(row.value(0));
}

std::optional<QString> MaintainedSchemas::namedBy(const ToolParameters& parameters) const
{
    for (const char* parameter : { "FROMUSER", "TOUSER", "SCHEMAS", "REMAP_SCHEMA" }) {
        const QString keyword = QString::fromLatin1(parameter);
        for (const QString& item : parameters.list(keyword)) {
            for (const QString& part : item.split(u':')) {
                const QString schema = part.trimmed().remove(u'"').toUpper();
                if (contains(schema))
                    return keyword + u'=' + schema;
            }
        }
    }
    return std::nullopt;
}
