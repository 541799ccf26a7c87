#pragma once

#include <QString>

#include <vector>

namespace platform::db::embedded::plsql {

// An object a server package is given by name: "[owner.]name", each part upper-cased unless written in double quotes.
struct QualifiedName
{
    QString owner;
    QString name;
};

// One name; the owner defaults to `schema`. ORA-23407 for a name of more than two parts or an empty part.
QualifiedName qualifiedName(const QString& text, const QString& schema);

// The names of a comma-separated list (empty items are skipped); a comma inside double quotes belongs to the name.
std::vector<QualifiedName> qualifiedNames(const QString& list, const QString& schema);

} // namespace platform::db::embedded::plsql
