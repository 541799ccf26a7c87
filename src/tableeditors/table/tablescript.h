#pragma once

#include "platform/db/fieldtype.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The SQL literal of one value in a table's data script. Character, LOB, XML and interval values become quoted
// literals whose line breaks are written as CHR calls, so that no value can end a statement or stand as a "/" line;
// long character LOBs are joined from pieces split between characters, an empty one is EMPTY_CLOB(); numbers keep every
// digit with "." as decimal sign; dates and time stamps are written with fixed masks whatever the display options;
// binary LOBs are written as null.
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

// Where a table's rows go when they do not stay in its script: InsertMode 1 one file per table below a "DATA" folder,
// InsertMode 2 one common "_DATA.SQL" (in the schema's or the "TABLE" folder with the option Dir). usersFirst is the
// connection window's users-first tree. Schema and table become safe file names; the path is always below folder.
QString TableDataFilePath(
    const QString& folder, int insertMode, bool dir, bool usersFirst, const QString& schema, const QString& table);
