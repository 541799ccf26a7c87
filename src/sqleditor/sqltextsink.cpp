/*
 * Builds the formatted text piece by piece. Before a piece goes in, BeforePiece adds the blank or
 * line break that keeps it apart from the text before it; afterwards AfterPiece brings the state
 * of the current line up to date. FLineBegin and FVerbatimEnd are offsets into the text that limit
 * how far trailing blanks may be trimmed. Once FSealed is set, further pieces and line breaks are
 * ignored until the sink is cleared or its text is taken.
 */
#include "sqleditor/sqltextsink.h"

#include "sqleditor/sqlchars.h"

namespace {

const QLatin1StringView kLineBreak("\r\n");

bool IsLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// A character that the formatter's lexer takes into a word.
bool IsWordChar(QChar c)
{
    return !sqlchars::IsBlank(c) && !sqlchars::IsDelimiterChar(c) && c != u'\'' && c != u'"';
}

// True when the two characters, written side by side, would be read as one token or start a comment.
bool RunTogether(QChar last, QChar next)
{
    // A quote counts too: a word N followed by 'x' would be read as the one literal N'x'.
    if (IsWordChar(last))
        return IsWordChar(next) || next == u'\'' || next == u'"'
            || (next == u'=' && QStringView(u"!^~:").contains(last));
    const char16_t a = last.unicode();
    const char16_t b = next.unicode();
    // Two literals side by side, 'a' and 'b', would become 'a''b', where the doubled quote stands
    // for a quote inside one text.
    if ((a == u'\'' || a == u'"') && a == b)
        return true;
    if ((a == u'-' && b == u'-') || (a == u'/' && b == u'*') || (a == u'*' && (b == u'/' || b == u'*')))
        return true;
    return (a == u'<' && (b == u'=' || b == u'>')) || (a == u'>' && b == u'=') || (a == u'=' && b == u'>');
}

} // namespace

void SqlTextSink::BeforePiece(QChar first)
{
    if (FLineCommentOpen) {
        FLineCommentOpen = false;
        // Without the break the piece would become part of the comment. A piece that starts with a
        // line end closes the comment by itself.
        if (!IsLineEnd(first))
            EndLine();
        return;
    }
    if (!FText.isEmpty() && RunTogether(FText.back(), first))
        FText.append(u' ');
}

void SqlTextSink::AfterPiece(qsizetype pieceStart)
{
    const QChar* data = FText.constData();
    qsizetype lineStart = pieceStart;
    for (qsizetype i = FText.size(); i > pieceStart; --i) {
        if (IsLineEnd(data[i - 1])) {
            lineStart = i;
            FLineBegin = i;
            FLineHasContent = false;
            FIndentWritten = false;
            break;
        }
    }
    if (FLineHasContent)
        return;
    for (qsizetype i = lineStart; i < FText.size(); ++i) {
        if (data[i] != u' ') {
            FLineHasContent = true;
            return;
        }
    }
}

void SqlTextSink::Append(QStringView piece)
{
    if (piece.isEmpty() || FSealed)
        return;
    BeforePiece(piece.front());
    const qsizetype start = FText.size();
    FText.append(piece);
    AfterPiece(start);
}

void SqlTextSink::AppendCased(QStringView word, Case wordCase)
{
    if (word.isEmpty() || FSealed)
        return;
    BeforePiece(word.front());
    // Taken after BeforePiece, which may have added a separator, so that only the new word changes
    // case.
    const qsizetype start = FText.size();
    FText.append(word);
    if (wordCase != Case::AsWritten) {
        const bool upper = wordCase == Case::Upper;
        char16_t* data = reinterpret_cast<char16_t*>(FText.data());
        for (qsizetype i = start; i < FText.size(); ++i) {
            const char16_t c = data[i];
            // Converts one UTF-16 unit into one unit, so the length and the stored offsets stay
            // valid.
            if (c >= 0x80)
                data[i] = upper ? QChar(c).toUpper().unicode() : QChar(c).toLower().unicode();
            else if (upper && c >= u'a' && c <= u'z')
                data[i] = char16_t(c - u'a' + u'A');
            else if (!upper && c >= u'A' && c <= u'Z')
                data[i] = char16_t(c - u'A' + u'a');
        }
    }
    AfterPiece(start);
}

void SqlTextSink::AppendVerbatim(QStringView piece, bool isLineComment, bool unterminated)
{
    // The piece must go in before the flags are set: Append would refuse it once sealed, and
    // BeforePiece clears the open-comment flag.
    Append(piece);
    FVerbatimEnd = FText.size();
    FLineCommentOpen = isLineComment;
    FSealed = FSealed || unterminated;
}

void SqlTextSink::AppendBlanks(qsizetype count)
{
    if (count <= 0 || FSealed)
        return;
    BeforePiece(u' ');
    // Needs no AfterPiece, as blanks alone do not give a line content.
    FText.resize(FText.size() + count, u' ');
}

void SqlTextSink::Take(SqlTextSink& other)
{
    if (other.FText.isEmpty())
        return;
    Append(other.FText);
    // Counted back from the end because Append may have put a blank in between. With 10 characters
    // here, a blank and 6 taken over whose verbatim part ends at 4, the result is 17 - 6 + 4 = 15.
    if (other.FVerbatimEnd > 0)
        FVerbatimEnd = FText.size() - other.FText.size() + other.FVerbatimEnd;
    FLineCommentOpen = other.FLineCommentOpen;
    FSealed = FSealed || other.FSealed;
    other.Clear();
}

void SqlTextSink::TrimTrailingBlanks()
{
    qsizetype end = FText.size();
    while (end > FVerbatimEnd && end > FLineBegin && FText[end - 1] == u' ')
        --end;
    FText.truncate(end);
    // The indentation was trimmed away as well, so Indent may write it again.
    if (end == FLineBegin)
        FIndentWritten = false;
}

void SqlTextSink::EndLine()
{
    FText.append(kLineBreak);
    FLineBegin = FText.size();
    FLineHasContent = false;
    FIndentWritten = false;
    FLineCommentOpen = false;
}

void SqlTextSink::NewLine()
{
    if (FSealed)
        return;
    TrimTrailingBlanks();
    // Repeated calls therefore add no empty lines, whereas each further BreakLine does.
    if (FText.size() == FLineBegin)
        return;
    EndLine();
}

void SqlTextSink::BreakLine()
{
    if (FText.isEmpty() || FSealed)
        return;
    TrimTrailingBlanks();
    EndLine();
}

void SqlTextSink::Indent(int blanks)
{
    if (FIndentWritten)
        return;
    FIndentWritten = true;
    AppendBlanks(blanks);
}

bool SqlTextSink::EndsWithWord(QLatin1StringView word) const
{
    const QStringView text = sqlchars::TrimBlanks(FText);
    if (text.size() < word.size())
        return false;
    const qsizetype at = text.size() - word.size();
    // The character before must not belong to a word, so text ending in "FOR" does not end with
    // the word "OR".
    return sqlchars::MatchesKeywordAt(text, at, word) && (at == 0 || !IsWordChar(text[at - 1]));
}

void SqlTextSink::Clear()
{
    // Keeps the storage for the next text.
    FText.resize(0);
    FLineBegin = FVerbatimEnd = 0;
    FLineHasContent = FIndentWritten = FLineCommentOpen = FSealed = false;
}

QString SqlTextSink::TakeText()
{
    QString text = std::move(FText);
    *this = SqlTextSink();
    return text;
}
