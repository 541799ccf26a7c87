#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// Texts: trimming, parts, lists, the double-byte width, full and half width, and database values.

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
