#pragma once

#include <QList>
#include <QString>

// The comment scan of stored-program source lines. A line is carried into the next with its state: code, inside
// a block comment, a line comment, a single-quoted or a double-quoted string. Comment signs inside strings do
// not count.
enum TCommentState { csCode = 0, csBlockComment = 1, csLineComment = 2, csSingleQuote = 3, csDoubleQuote = 4 };

// Walks a line from the state of the previous line's end (a line comment has ended with its line already:
// pass csCode then) and leaves the state at the line's end. True when the line opens or closes a block
// comment, holds a line comment or lies inside a block comment.
bool ScanCommentLine(const QString& text, int& state);

// A piece of a listed line as it is drawn: comment parts apart from code.
struct TCommentPiece
{
    QString Text;
    bool Comment = false;
};
// The line in pieces: a line starting inside a block comment is comment up to and including the first "*/";
// from there the scan starts as code (strings are followed but not carried over from earlier lines). Tabs
// become the blanks up to the next tab stop; a CR or LF ends the line.
QList<TCommentPiece> CommentPieces(const QString& text, int startState, int tabWidth);
