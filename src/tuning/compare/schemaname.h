#pragma once

#include <QString>

// The script of an object without its schema where the schema qualifies a name: "SCOTT." and "\"SCOTT\"." (the
// plain form in any letter case) go when they start a name outside string literals, quoted names and comments.
// Other places that hold the schema's letters (a column CHROME of a schema HR, a literal 'SCOTT') stay.
QString RemoveSchemaName(const QString& schema, const QString& script);
