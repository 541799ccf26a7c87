#pragma once

#include <QList>
#include <QString>

// The schema comparison's statements.
namespace compsql {

// The objects of the kinds (codes; all kinds of the comparison when none) in a schema (or every schema for an
// empty one): kind name, object name and owner, sorted.
QString ObjectList(const QList<int>& kinds, const QString& schema, bool dbaMode);
// The kind codes of the comparison, in the order of its kind buttons.
const QList<int>& ComparedKinds();

} // namespace compsql
