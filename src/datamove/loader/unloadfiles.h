#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace platform::db {
class Query;
}

// The loader files of a table: a control file that describes a data file of comma-separated fields, texts in
// double quotes (inner double quotes doubled, line breaks kept, an empty text as two of them, a NULL as nothing), dates
// and timestamps as texts with fixed masks (every digit of the fraction, and the zone of zoned ones), RAW and BLOB as
// hexadecimal text turned back into bytes, and virtual columns skipped. Each record ends with a record separator (0x1E)
// and CR LF, which the control file names as its record terminator, so that values may hold line breaks.

struct TUnloadColumn
{
    QString Name;
    QString DataType;
    bool Virtual = false;
};

// The character set of the control file for the script encoding option: 2 UTF-8, 3 UTF-16 little-endian, 4
// big-endian, any other the ANSI code page ("JA16SJISTILDE"). 1 (UTF-7) cannot be written.
QString LoaderCharacterSet(int encoding);

// The control file's lines; its INFILE names the data file written beside it and its record terminator in the
// encoding (a codec name) the data file is written in.
QStringList UnloadControlLines(const QString& owner, const QString& table, const QList<TUnloadColumn>& columns,
    const QString& characterSet, const QString& dataFile, const QByteArray& encoding);

// The query of the data file's rows.
QString UnloadSelect(const QString& owner, const QString& table, const QList<TUnloadColumn>& columns);

// Writes the rows of the open query as the data file's lines, in the encoding (a codec name) with its byte order
// mark for the Unicode ones; the rows are fetched one by one, so memory does not grow with the table. Returns
// the number of rows. Throws std::runtime_error when the file cannot be written or a value holds the record end
// (naming its row and column).
qint64 WriteUnloadData(
    platform::db::Query& rows, const QList<TUnloadColumn>& columns, QIODevice& out, const QByteArray& encoding);
