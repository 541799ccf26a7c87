#pragma once

#include <QString>

namespace platform::db::embedded {

// A token of SQLite's SQL: a run of blanks or a comment, a name (bare or quoted), a literal (a number, a text, bytes),
// a comparison operator, or any other character.
struct SqlToken
{
    enum Kind { None, Blank, Name, Literal, Comparison, Other };
    Kind kind = None;
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The token that starts at `at` (within the text).
SqlToken sqlToken(const QString& sql, qsizetype at);

} // namespace platform::db::embedded
