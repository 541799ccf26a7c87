#pragma once

#include <QString>

#include <optional>

namespace platform::db::embedded {

// A query or DML statement whose tables and views all lie behind one database link, as the linked database runs it.
struct RemoteStatement
{
    QString link; // the link's name as written, upper-cased unless quoted
    QString sql; // the statement with every "@link" taken out
    bool changesData = false; // INSERT, UPDATE or DELETE
};

// None for a statement that names no database link. ORA-03001 for one that names objects of this database beside
// those of a link, or objects of two links: it would have to be run in pieces.
std::optional<RemoteStatement> remoteStatement(const QString& sql);

} // namespace platform::db::embedded
