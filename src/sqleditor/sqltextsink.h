#pragma once

#include <QString>
#include <QStringView>

// The growing text of the formatter (its output and its side buffer). It keeps token boundaries: a piece
// that would run together with the text before it into another token (two names, two quotes, "-" "-",
// "<" "=" and the like) gets a blank in between, and nothing follows a line comment on its line.
class SqlTextSink
{
public:
    enum class Case { Upper, Lower, AsWritten };

    void Append(QStringView piece);
    void AppendCased(QStringView word, Case wordCase);
    // Quoted texts and comments: copied as they are and never trimmed afterwards. Nothing may follow a quoted
    // text or comment that the end of the text cut off: the sink takes no further text then.
    void AppendVerbatim(QStringView piece, bool isLineComment, bool unterminated = false);
    void AppendBlanks(qsizetype count);
    // Moves the other sink's text to the end of this one.
    void Take(SqlTextSink& other);

    // Ends the current line unless nothing but blanks stands on it (those blanks are dropped then).
    void NewLine();
    // Ends the current line even when it is empty; nothing happens at the very start of the text.
    void BreakLine();
    // Writes the indentation once per line.
    void Indent(int blanks);

    bool IsEmpty() const { return FText.isEmpty(); }
    bool EndsWith(QChar c) const { return !FText.isEmpty() && FText.back() == c; }
    bool EndsWithBlank() const { return EndsWith(u' '); }
    bool EndsWithWord(QLatin1StringView word) const;
    // Something other than blanks stands on the current line.
    bool LineHasContent() const { return FLineHasContent; }
    QString TakeText();
    void Clear();
    void Reserve(qsizetype size) { FText.reserve(size); }

private:
    void BeforePiece(QChar first);
    void AfterPiece(qsizetype pieceStart);
    void TrimTrailingBlanks();
    void EndLine();

    QString FText;
    qsizetype FLineBegin = 0;
    qsizetype FVerbatimEnd = 0;
    bool FLineHasContent = false;
    bool FIndentWritten = false;
    bool FLineCommentOpen = false;
    bool FSealed = false;
};
