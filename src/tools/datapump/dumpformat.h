#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The dump file of the embedded tools: UTF-8 text lines.
//   "KLDUMP 1 <tool>"                 first line
//   "D<user>"                         the user who exported
//   "RUSERS" | "RTABLES" | "RFULL"    the export mode
//   "CONNECT <schema>"                the schema of the objects that follow
//   "TABLE \"<name>\""                a table of that schema (before its DDL)
//   "DDL <kind> \"<name>\" <lines>"   then that many lines of DDL text (a table's begins "CREATE TABLE ")
//   "ROWS <types>"                    a table's rows follow, one letter per column (below)
//   "|<field>\t<field>..."            one row; a field is "\N" for NULL, else its text with "\\", "\t", "\n"
//                                     and "\r" escaped
//   "ENDROWS <count>"
//   "EXIT"                            last line
// Column letters: N number, S text, D date ("yyyy-MM-dd HH:mm:ss"), T timestamp (with ".zzz"), B bytes (hex),
// C character LOB, L binary LOB (hex).
namespace dumpformat {

inline const QString Magic = QStringLiteral("KLDUMP 1");

char ColumnLetter(int fieldType);
QString EncodeField(char letter, const QVariant& value);
// The value to bind for a field; null for "\N".
QVariant DecodeField(char letter, const QString& field);
// Splits a row line (without its "|") into fields, undoing the escapes (a null field stays null).
QStringList SplitRow(const QString& line);

} // namespace dumpformat
