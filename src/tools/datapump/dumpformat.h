#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// The dump file of the embedded tools: UTF-8 text lines, each ended by a line feed.
//   "KLDUMP 1 <tool>"                 first line
//   "D<user>"                         the user who exported
//   "RUSERS" | "RTABLES" | "RFULL"    the export mode
//   "CONNECT <schema>"                the schema of the objects that follow
//   "TABLE \"<name>\""                a table of that schema (before its DDL)
//   "DDL <kind> \"<name>\" <lines>"   then that many lines of DDL text (a table's begins "CREATE TABLE "; kind
//                                     COMMENT holds a COMMENT ON statement of the table before it)
//   "ROWS <types>"                    a table's rows follow, one letter per column (below)
//   "|<field>\t<field>..."            one row; a field is "\N" for NULL, else its text with "\\", "\t", "\n"
//                                     and "\r" escaped
//   "ENDROWS <count>"                 the number of rows written
//   "EXIT"                            last line
// A name in a header line has "\\", line feeds and carriage returns escaped as in fields ("\\", "\n", "\r"), and
// inside double quotes a double quote doubled. Column letters: N number, S text, D date ("yyyy-MM-dd HH:mm:ss"),
// T timestamp ("yyyy-MM-dd HH:mm:ss.f", one to nine digits of fraction), Z timestamp with time zone or with local
// time zone (a T field, a blank and the zone: "+09:00", "-05:30" or a region "Asia/Tokyo"; no zone for a value the
// database holds on its own clock), B bytes (hex), C character LOB, L binary LOB (hex), O an object, VARRAY or nested
// table (its constructor, dumpconstructors.h; dumps written before it hold none). An empty field of a LOB
// column is an empty LOB, not NULL. Dates and timestamps are the embedded database's stored form of them, which it
// reads and writes as they are.
namespace dumpformat {

inline const QString Magic = QStringLiteral("KLDUMP 1");

char ColumnLetter(int fieldType);
// The letter of a column whose values an export reads as text through SelectedValue (T, Z); 0 for the others.
char TextColumnLetter(const QString& dataType);
// The select-list item that reads the column (a quoted name) for its letter. With `stored`, a timestamp is read as
// the database stores it (the query's dates come as stored: Query::setStoredDates), else as a text of it.
QString SelectedValue(char letter, const QString& column, bool stored);
// The expression an import inserts for a field of the column; its binds are named :C<n> and, for LOBs, :E<n> before
// it (set for an empty LOB). With `stored`, a date's and a timestamp's field go in as the text they are, which the
// embedded database takes as its stored form; else timestamps are read by their format.
QString InsertedValue(char letter, int n, bool stored);
inline bool IsLobLetter(char letter)
{
    return letter == 'C' || letter == 'L';
}
// How a field of a T or Z column reads.
enum class TimestampText {
    Malformed,
    Stored, // as the embedded database stores it
    BeforeCommonEra, // a year with a minus sign, which only a format reads
};
TimestampText ReadTimestampText(char letter, QByteArrayView text);
// The field of a canonical whole number of up to 18 digits, which goes to the database as a number; none for others.
std::optional<qint64> WholeNumber(QByteArrayView text);
// Appends a field's text as a row line holds it.
void AppendField(QByteArray& line, char letter, const QVariant& value);

// The header lines that carry names.
QString UserLine(const QString& user);
QString ConnectLine(const QString& schema);
QString TableLine(const QString& name);
QString DdlLine(const QString& kind, const QString& name, qsizetype lines);

// A header line read back; empty when the line is none of the forms above.
struct Header
{
    enum Kind {
        Mode,
        Connect,
        Table,
        Ddl,
        Rows,
        EndRows,
        Exit,
    };
    Kind kind = Exit;
    QString name; // Connect, Table, Ddl
    QString word; // Mode, Ddl (its kind), Rows (the column letters)
    qint64 count = 0; // Ddl (its lines), EndRows (its rows)
};
std::optional<Header> ParseHeader(const QString& line);
// The user of the second line; empty when the line is not a user line.
std::optional<QString> ParseUserLine(const QString& line);

// One field of a row line: its text with the escapes undone, or null.
struct Field
{
    QByteArrayView text;
    bool isNull = false;
};
// Splits a row line (without its "|") into fields; storage holds the texts that had escapes. False for a line
// whose escapes are malformed.
bool SplitRow(QByteArrayView row, std::vector<Field>& fields, QByteArray& storage);
// The value to bind for a field of a date or bytes column; an invalid value for a malformed text.
QVariant DecodeField(char letter, QByteArrayView text);
// Whether the column's fields go to the statement as text as they are (numbers, texts, character LOBs, timestamps);
// dates go as text too once DecodeField has read them.
inline bool IsTextLetter(char letter)
{
    return letter == 'N' || letter == 'S' || letter == 'C' || letter == 'T' || letter == 'Z';
}

} // namespace dumpformat
