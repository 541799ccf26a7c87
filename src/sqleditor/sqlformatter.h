#pragma once

#include <QString>

// The layout choices of the SQL formatter (the "FORMAT" settings).
struct TSQLFormatOption
{
    int Indent = 4; // blanks per PL/SQL block level and per CASE level
    int ItemReturn = 0; // 0: one item and one AND/OR condition per line; 1: items stay on one line
    int ReservePos = 0; // 0: keywords right-aligned in the six-character keyword column; other: left-aligned
    int CommaPos = 0; // 0: the comma starts the next item's line; 1: it ends the item's line
    int AndPos = 0; // 0: AND and OR start the next condition's line; 1: they end the condition's line
    int ReserveTrans = 0; // case of keywords: 0 upper, 1 lower, other values as written
    int ItemTrans = 0; // case of other words: 0 upper, 1 lower, other values as written
};

// Lays SQL and PL/SQL text out in the house layout. Only white space and the case of words change: the
// words, operators, quoted texts and comments of the text stay as they are and in their order. Line breaks
// of the result are CR LF.
QString FormatSQL(const QString& text, const TSQLFormatOption& option);

// The same by the program's "FORMAT" settings (FormatOption).
QString FormatSQL(const QString& text);
