#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <stdexcept>

// Quoting for generated SQL.

// Raised for a name that cannot stand in SQL as an identifier (it holds a double quote).
class EInvalidIdentifier : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// True for the reserved words of Oracle SQL (upper case), which stand as names only in double quotes.
bool IsSqlReservedWord(const QString& name);
// The text between two quote characters, each quote character inside doubled.
QString QuoteText(const QString& text, QChar quote);
// A string literal: O'Hara becomes 'O''Hara', an empty text ''.
QString QuoteLiteral(const QString& text);
// A name as it goes into SQL: unchanged only when it is a plain upper-case name (a letter A to Z followed by
// letters, digits, "_", "$" and "#") that is no reserved word and lower-case names are not in use; otherwise in
// double quotes. A name holding a double quote raises EInvalidIdentifier. The first form reads the option
// UseLowerName.
QString QuoteIdentifier(const QString& name);
QString QuoteIdentifier(const QString& name, bool useLowerName);

// A [schema.]name as written: its parts split at the points outside double quotes, each part trimmed and
// without its enclosing double quotes.
QStringList SplitQualifiedName(const QString& text);
// A [schema.]name the user typed, as SQL may name it: one or two parts, each a plain name (taken in upper case)
// or a double-quoted one holding no double quote, each part then quoted as it needs. None for any other text.
std::optional<QString> QualifiedIdentifier(const QString& text);
// The schema a logon user name opens: a double-quoted name as written inside its quotes, any other in upper case.
QString LogonSchemaName(const QString& userName);
