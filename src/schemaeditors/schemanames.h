#pragma once

#include <QString>

// An object's name as the statements of the schema object editors write it: the quoted schema, "." and the quoted
// name.
QString QuoteObjectName(const QString& schema, const QString& name);
