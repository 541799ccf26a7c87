#pragma once

#include <QString>
#include <QStringList>

// The dictionary statements of the editor frame's tool palette.
namespace palettesql {

// The object names of one owner and kind (binds OWNER and TYPENAME, both LIKE patterns); tables only with a
// comment row, and from version 10 on nothing in the recycle bin.
QString ObjectNames(bool tables, int dbVer, bool dbaMode);
// The visible column names of one table (binds OWNER and TABLENAME), in column order.
QString ColumnNames(int dbVer);
// The dependencies, columns and synonyms of the given users whose name contains the text, as OBJ_TYPE,
// OBJ_SCHEMA, OBJ_NAME, REF_OBJ_TYPE, REF_OBJ_SCHEMA, REF_OBJ_NAME and REF_DB_LINK. Users and text are
// quoted as literals.
QString ReferenceSearch(const QStringList& users, const QString& text, int dbVer);

} // namespace palettesql
