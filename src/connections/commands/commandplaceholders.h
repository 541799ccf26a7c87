#pragma once

#include <QString>
#include <QStringList>

// The placeholders of a user command's SQL, replaced for one object of a connection window's list: "&NAME"
// and "&0" by the object's name, "&OWNER" and "&1" by its owner, "&TYPE" and "&2" by its kind name, "&" and a
// higher number by that detail column of the list. Placeholders are found regardless of case; a number that
// names no column stays in the text, and "&12" with eleven or fewer numbered columns is "&1" followed by "2".
//
// A value goes in as the place it takes in the statement needs it, so that no object name can change what the
// statement does: inside a string literal with its quotes doubled; inside a quoted identifier as it is (a
// value holding a double quote is refused); inside a comment as it is, without anything that would end the
// comment; elsewhere the name and owner as identifiers (QuoteIdentifier), the other values as they are when
// they hold only letters, digits, blanks and the signs _ $ # . : /, else as identifiers.
//
// values: the object's caption, then its detail columns in list order (owner, kind name, ...); numbered
// placeholders reach up to the last but one of them. Raises EInvalidIdentifier for a value that cannot stand
// where it is placed.
QString SubstitutePlaceholders(const QString& sql, const QStringList& values);
