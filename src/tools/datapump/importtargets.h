#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace platform::db {
class Connection;
}
class ToolParameters;

// The schemas an import never writes into: SYS, SYSTEM and every other schema the database maintains itself. No
// export of users' objects holds theirs, and what an import created there would run with the database's own rights.
class MaintainedSchemas
{
public:
    explicit MaintainedSchemas(platform::db::Connection& connection);

    bool contains(const QString& schema) const { return m_names.contains(schema); }
    // The first parameter (FROMUSER, TOUSER, SCHEMAS, either side of REMAP_SCHEMA) naming one of them, as
    // "PARAMETER=SCHEMA"; none when the parameters leave them alone.
    std::optional<QString> namedBy(const ToolParameters& parameters) const;

private:
    QSet<QString> m_names;
};
