#pragma once

#include <QString>

class TfrmObject;

// The statements of the dependency matrix window.
namespace matrixsql {

// Whether the dictionary's view of every schema's dependencies can be read.
extern const QString AccessProbe;
// The objects one object refers to (:OWNER, :NAME, :TYPE), and the objects that refer to one object (:OWNER,
// :TABLE_NAME, :TYPE): over DBA_DEPENDENCIES for a DBA that may read it, else over ALL_DEPENDENCIES. Each row:
// owner, name and type of the other object, in that order.
QString References(bool allSchemas);
QString Referrers(bool allSchemas);
// The columns of the primary key of a table (:OWNER, :NAME).
extern const QString PrimaryKeyColumns;
// The columns of an index (46) or of any other object (:OWNER, :NAME) with their type values: name, type,
// length, precision, scale, character length, character-used flag.
QString Columns(const TfrmObject& connection, int kind);

} // namespace matrixsql
