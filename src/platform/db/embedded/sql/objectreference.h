#pragma once

#include <QString>

namespace platform::db::embedded {

// A REF is kept as the hexadecimal text the client shows: a five-byte head (a zero byte, the length of the rest in two
// bytes, 02 for a system-generated identifier or 03 for one made of key values, and 08), the sixteen bytes that name
// the table or view of the row, then the row's identifier: its SYS_NC_OID$, or the JSON text of its key values.

// The sixteen bytes, as hexadecimal digits, that name a table or view in its rows' REFs.
QString tableIdentifier(qint64 objectId);

// The SQL of the REF of a row of the table or view: from the SQL of its SYS_NC_OID$, or of the JSON array of its key
// values.
QString systemReferenceSql(qint64 objectId, const QString& identifier);
QString keyReferenceSql(qint64 objectId, const QString& keyArray);

// The SQL of the digits that name the table or view in the REF the SQL gives, and of the row's identifier.
QString referencedTableSql(const QString& reference);
QString rowIdentifierSql(const QString& reference);

// Whether a text is a REF, and the digits of its table or view.
bool isReference(const QString& value);
QString referencedTable(const QString& reference);

} // namespace platform::db::embedded
