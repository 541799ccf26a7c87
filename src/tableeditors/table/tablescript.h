#pragma once

#include "platform/db/fieldtype.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The SQL literal of one value in a table's data script. Character, LOB, XML and interval values become quoted
// literals whose line breaks are written as CHR calls, so that no value can end a statement or stand as a "/" line;
// long character LOBs are joined from pieces split between characters, an empty one is EMPTY_CLOB(); numbers keep every
// digit with "." as decimal sign, NaN and the infinities are BINARY_DOUBLE_NAN and [-]BINARY_DOUBLE_INFINITY; dates
// and time stamps are written with fixed masks whatever the display options; RAW, LONG RAW and BLOB values are one
// HEXTORAW literal each (an empty BLOB EMPTY_BLOB(), a long one too, see IsLongBlob); BFILEs are written as null. A
// value that should be a number and is none raises std::invalid_argument.
QString InsertValueLiteral(platform::db::FieldType type, const QVariant& value);

// Time stamps go into a data script as the database's text of them, which holds every digit of the fraction and the
// zone: the select-list item that reads a column (a quoted name) of the data type, and the literal of the text it
// read. Other columns are read as they are.
bool IsTimestampColumnType(const QString& dataType);
QString InsertSelectItem(const QString& quotedColumn, const QString& dataType);
QString TimestampTextLiteral(const QString& dataType, const QVariant& text);

// The lines of one INSERT statement: head ("INSERT INTO ... VALUES(") followed by the values, a new line started
// after the value (and its comma) that makes a line longer than 70 characters, ")" and a line "/".
QStringList InsertStatementLines(const QString& head, const QStringList& values);

// A BLOB longer than one HEXTORAW literal holds (2000 bytes): its INSERT writes it empty and a PL/SQL block around
// the INSERT appends its bytes in pieces to the locator the INSERT returns.
bool IsLongBlob(platform::db::FieldType type, const QVariant& value);
struct TLongBlob
{
    QString Column; // quoted
    QByteArray Bytes;
};
// The INSERT statement of a row, in a block that fills its long BLOBs when it has any.
QStringList InsertStatementLines(const QString& head, const QStringList& values, const QList<TLongBlob>& blobs);

// Where a table's rows go when they do not stay in its script: InsertMode 1 one file per table below a "DATA" folder,
// InsertMode 2 one common "_DATA.SQL" (in the schema's or the "TABLE" folder with the option Dir). usersFirst is the
// connection window's users-first tree. Schema and table become safe file names; the path is always below folder.
QString TableDataFilePath(
    const QString& folder, int insertMode, bool dir, bool usersFirst, const QString& schema, const QString& table);
