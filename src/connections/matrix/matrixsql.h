#pragma once

#include <QString>

class TfrmObject;

// The statements of the dependency matrix window.
namespace matrixsql {

// Whether the dictionary's base tables can be read; reads no column of the user table.
extern const QString AccessProbe;
// The objects one object refers to (:OWNER, :NAME, :TYPE), and the objects that refer to one object (:OWNER,
// :TABLE_NAME, :TYPE): over the dictionary's base tables for a DBA that may read them, else over
// ALL_DEPENDENCIES. Each row: owner, name and type of the other object, in that order.
QString References(bool baseTables);
QString Referrers(bool baseTables);
// The columns of the primary key of a table (:OWNER, :NAME).
extern const QString PrimaryKeyColumns;
// The columns of an index (46) or of any other object (:OWNER, :NAME) with their type values: name, type,
// length, precision, scale, character length, character-used flag.
QString Columns(const TfrmObject& connection, int kind);

} // namespace matrixsql
