#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

class QComboBox;
class QLineEdit;

namespace platform::db {
class ConnectionParams;
}

// Quoting for generated SQL.

// Raised for a name that cannot stand in SQL as an identifier (it holds a double quote).
class EInvalidIdentifier : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// The text between two quote characters, each quote character inside doubled.
QString QuoteText(const QString& text, QChar quote);
// A string literal: O'Hara becomes 'O''Hara', an empty text ''.
QString QuoteLiteral(const QString& text);
// A name as it goes into SQL: unchanged only when it is a plain upper-case name (a letter A to Z followed by
// letters, digits, "_", "$" and "#") and lower-case names are not in use; otherwise in double quotes. A
// name holding a double quote raises EInvalidIdentifier. The first form reads the option UseLowerName.
QString QuoteIdentifier(const QString& name);
QString QuoteIdentifier(const QString& name, bool useLowerName);

// Texts.

// The text without tabs, line feeds, carriage returns and blanks at both ends.
QString TrimBlanks(const QString& text);
// The characters from position first to position last, both included, counting from 1.
QString CopyRange(const QString& text, int first, int last);
// The position (from 1) of sub in text at or after start; 0 when there is none or start lies beyond the text.
int PosFrom(const QString& sub, const QString& text, int start);
// True when one of the texts equals text exactly.
bool IsInList(const QString& text, const QStringList& texts);
// With exact, IsInList; else true when one of the (non-empty) texts occurs in text.
bool ContainsAny(const QString& text, const QStringList& texts, bool exact);
// With the script option NullLine, deletes every empty line (lines holding blanks stay); else nothing.
void RemoveEmptyLines(QStringList& lines);
// The length of a text in the Japanese double-byte code page: 1 for the blank to "~" and the half-width
// katakana and punctuation, 2 for every other character.
int TextByteLength(const QString& text);
// The text's UTF-16 little-endian bytes in upper-case hexadecimal, cut to byteLimit bytes unless it is -1.
QString ToUnicodeHex(const QString& text, int byteLimit);
// The full-width and the half-width form of a text.
QString ToFullWidth(const QString& text);
QString ToHalfWidth(const QString& text);

// Database values: the value converted, or the default when it is null or does not convert.
double VariantToFloat(const QVariant& value, double defaultValue);
qint32 VariantToInt(const QVariant& value, qint32 defaultValue);
QDateTime VariantToDateTime(const QVariant& value, const QDateTime& defaultValue);

// Files.

// The file name itself when no such file exists, otherwise the first free name with a counter before the
// extension: REPORT.LST, REPORT01.LST ... REPORT99.LST, REPORT100.LST and so on.
QString UniqueFileName(const QString& fileName);
// The text without the characters a file name cannot hold: / * ? \ : < > " | and control characters.
QString SanitizeFileName(const QString& text);
// True when the extension of the name's last part is one the program knows (save dialogs append their
// default extension to other names).
bool IsKnownFileExtension(const QString& fileName);
// The folder with a trailing "/", or an empty text when there is no such folder.
QString ShortPathDir(const QString& folder);
// The encoding of the text files the program writes and reads by the options, by the option Encoding: 1
// UTF-7, 2 UTF-8, 3 UTF-16 little-endian, 4 UTF-16 big-endian, any other the ANSI code page.
QByteArray ScriptEncoding();

// The logon argument of the Oracle tools: user/password@database, followed by " AS " and the connect mode
// unless that is normal. It holds the password: it belongs in a parameter file or on standard input, never
// on a command line or in a log.
QString LogonString(const platform::db::ConnectionParams& params);

// User interface.

// Makes the focused control run its exit processing (the focus-out handling), so that an edit in progress
// is taken before a command runs.
void CommitActiveControlEdit();
// Shows a byte count in the largest unit the combo box offers that divides it exactly ("TB", "GB", "MB",
// "KB"), else in bytes ("B"). A blank text empties the edit and clears the combo's selection; a text that is
// not a number counts as 0.
void SetSizeEdit(const QString& bytes, QLineEdit& edit, QComboBox& unit);
