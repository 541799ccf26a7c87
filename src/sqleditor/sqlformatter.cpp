/*
 * Lays out SQL and PL/SQL text anew in a single pass over its tokens. Run hands each token it
 * reaches to Handle, and the handlers write to FOut, looking ahead where a blank or a line break
 * depends on what follows. Inside a DML statement the line layout is rebuilt from the current
 * clause and the options; outside one the input's lines are kept and PL/SQL blocks are indented.
 * Text of SET, WHERE and HAVING collects in FPending, which has to be flushed before later text
 * goes straight to FOut. A subquery saves the surrounding state on FOuter until its closing
 * parenthesis.
 */
#include "sqleditor/sqlformatter.h"

#include "shell/settings/klcompanionoptions.h"
#include "sqleditor/klreserve.h"
#include "sqleditor/sqlchars.h"
#include "sqleditor/sqllexer.h"
#include "sqleditor/sqltextsink.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using sqlchars::IsKeyword;
using sqllexer::Token;
using sqllexer::TokenKind;

namespace {

// Width of the keyword column.
constexpr qsizetype kKeywordWidth = 6;
// How many tokens behind the current one are still looked at.
constexpr size_t kLookBehind = 4;
// Blanks in front of the column list of an INSERT.
constexpr qsizetype kInsertListPad = 7;

// None means outside a DML statement, where words go through PlsqlWord and the input's line breaks
// are kept.
enum class Mode { None, Select, Insert, Update, Delete };
// The clause selects the keyword padding, the continuation indent and whether text is buffered. It
// keeps its last value after a statement ends, so it has a meaning only while the mode is not
// None.
enum class Clause { SelectList, SetList, InsertInto, Values, ObjectList, Condition, GroupBy, Having, OrderBy };

// What a subquery in parentheses interrupts, restored at its closing parenthesis.
struct OuterStatement
{
    Mode mode;
    Clause clause;
    // Includes the parenthesis in front of the subquery, which was counted before its SELECT was
    // seen.
    int depth;
    bool insertList;
    bool insertListSeen;
};

class Formatter
{
public:
    Formatter(QStringView text, const TSQLFormatOption& option)
        : FText(text)
        , FOption(option)
        , FTokens(text)
    {
        // An estimate with half the length on top, to leave room for added blanks and line breaks.
        FOut.Reserve(text.size() + text.size() / 2);
    }

    QString Run()
    {
        for (FIndex = 0; FTokens.Has(FIndex); ++FIndex) {
            // A handler may move FIndex over tokens it has consumed itself; the loop then goes on
            // behind them.
            Handle(FTokens.At(FIndex));
            // Look-behind reaches two tokens back at most.
            FTokens.Release(FIndex > kLookBehind ? FIndex - kLookBehind : 0);
        }
        // A text that ends without ";" or "/" still has its last SET, WHERE or HAVING text in the
        // buffer.
        FlushPending();
        return FOut.TakeText();
    }

private:
    // ---- tokens and look-ahead

    QStringView TextOf(const Token& token) const { return FText.sliced(token.begin, token.length); }
    // Past the end the view is empty, so callers can compare it without a check of their own.
    QStringView TextAt(size_t index) const { return FTokens.Has(index) ? TextOf(FTokens.At(index)) : QStringView(); }
    bool KindAt(size_t index, TokenKind kind) const { return FTokens.Has(index) && FTokens.At(index).kind == kind; }

    // The first token from the index on that is neither a blank nor a line break (the token count when none).
    size_t Significant(size_t from)
    {
        // Remembers the last search, since one word can ask for the same position several times.
        // If tokens 5 and 6 are blanks and 7 is a word, the search from 5 gives 7, and searches
        // from 6 or 7 are then answered with 7 as well.
        if (from >= FSignificantFrom && from <= FSignificantAt)
            return FSignificantAt;
        size_t at = from;
        while (
            FTokens.Has(at) && (FTokens.At(at).kind == TokenKind::Blank || FTokens.At(at).kind == TokenKind::LineBreak))
            ++at;
        FSignificantFrom = from;
        FSignificantAt = at;
        return at;
    }

    // The first token from the index on that is not a blank.
    size_t AfterBlanks(size_t from) const { return KindAt(from, TokenKind::Blank) ? from + 1 : from; }

    bool IsComment(size_t index) const
    {
        return KindAt(index, TokenKind::LineComment) || KindAt(index, TokenKind::BlockComment);
    }

    // The kind is tested as well, so a comment or a literal that reads like the keyword does not
    // match.
    bool WordAt(size_t index, QLatin1StringView keyword) const
    {
        return KindAt(index, TokenKind::Word) && IsKeyword(TextAt(index), keyword);
    }

    // Looks across line breaks but not across comments: a comment between GROUP and BY keeps them
    // from being taken as a pair.
    bool NextWordIs(QLatin1StringView keyword) { return WordAt(Significant(FIndex + 1), keyword); }
    bool CommentFollows() { return IsComment(Significant(FIndex + 1)); }
    bool NextIsComma()
    {
        return KindAt(Significant(FIndex + 1), TokenKind::Delimiter) && TextAt(Significant(FIndex + 1)) == u",";
    }
    // A comment counts as more text; blanks at the end of the line do not.
    bool MoreTextOnLine() const
    {
        const size_t next = AfterBlanks(FIndex + 1);
        return FTokens.Has(next) && FTokens.At(next).kind != TokenKind::LineBreak;
    }

    // Tells whether the next token will start a line by itself, so that no blank or continuation
    // line is written in front of it. The word list has to be kept in step with StatementKeyword.
    bool IsClauseStart()
    {
        static constexpr QLatin1StringView kClauseWords[] = { "SELECT"_L1, "FROM"_L1, "WHERE"_L1, "GROUP"_L1,
            "ORDER"_L1, "HAVING"_L1, "RIGHT"_L1, "LEFT"_L1, "INNER"_L1, "OUTER"_L1, "JOIN"_L1, "INSERT"_L1, "VALUES"_L1,
            "UPDATE"_L1, "SET"_L1, "DELETE"_L1, "UNION"_L1, "FOR"_L1 };
        const size_t next = Significant(FIndex + 1);
        if (!FTokens.Has(next))
            return false;
        const Token& token = FTokens.At(next);
        // The column list of an INSERT gets its own line in OpenParenthesis.
        if (token.kind == TokenKind::Delimiter)
            return FClause == Clause::InsertInto && TextOf(token) == u"(";
        if (token.kind != TokenKind::Word)
            return false;
        const QStringView word = TextOf(token);
        if (std::any_of(std::begin(kClauseWords), std::end(kClauseWords),
                [&](QLatin1StringView w) { return IsKeyword(word, w); }))
            return true;
        // The same options under which JoinCondition puts AND and OR at the start of a line.
        return FOption.AndPos == 0 && FOption.ItemReturn == 0
            && (IsKeyword(word, "AND"_L1) || IsKeyword(word, "OR"_L1));
    }

    bool ItemContinues() { return !IsClauseStart() && !NextIsComma(); }

    // A "/" that stands alone on its line.
    bool IsTerminatorLine() const
    {
        // Distinguishes the terminator from a division: in "a / b" the token before the blank is a
        // word, not a line break. The look-behind relies on the tokens that Run has not released
        // yet.
        size_t before = FIndex;
        while (before > 0 && FTokens.At(before - 1).kind == TokenKind::Blank)
            --before;
        if (before > 0 && FTokens.At(before - 1).kind != TokenKind::LineBreak)
            return false;
        const size_t after = AfterBlanks(FIndex + 1);
        return !FTokens.Has(after) || FTokens.At(after).kind == TokenKind::LineBreak;
    }

    // ---- options

    static SqlTextSink::Case CaseOf(int option)
    {
        return option == 0 ? SqlTextSink::Case::Upper
            : option == 1  ? SqlTextSink::Case::Lower
                           : SqlTextSink::Case::AsWritten;
    }

    SqlTextSink::Case CaseOfWord(QStringView word) const
    {
        return CaseOf(IsBuiltInReservedWord(word) ? FOption.ReserveTrans : FOption.ItemTrans);
    }

    // Goes through a sink so that the casing is the same as for words written directly; PadKeyword
    // needs the result as a string to measure it.
    QString Cased(QStringView word) const
    {
        SqlTextSink sink;
        sink.AppendCased(word, CaseOfWord(word));
        return sink.TakeText();
    }

    bool InDml() const { return FMode != Mode::None; }
    // In these clauses the blanks of the input are dropped and the separators are set again while
    // the text is buffered.
    bool InBufferedClause() const
    {
        return FClause == Clause::SetList || FClause == Clause::Condition || FClause == Clause::Having;
    }

    // The keyword placed in the keyword column.
    QString PadKeyword(const QString& keyword) const
    {
        const bool blank = sqlchars::TrimBlanks(keyword).isEmpty();
        QString result;
        // GROUP BY and ORDER BY are wider than the column. With ReservePos 0 they are set in by
        // one blank, " GROUP BY ", otherwise they start at the line's indent. FROM becomes "  FROM
        // " with ReservePos 0 and "FROM   " otherwise.
        if ((FClause == Clause::GroupBy || FClause == Clause::OrderBy) && !(FOption.ReservePos != 0 && !blank))
            result = u' ' + keyword;
        else if (keyword.size() >= kKeywordWidth)
            result = keyword;
        else if (FOption.ReservePos == 0)
            result = QString(kKeywordWidth - keyword.size(), u' ') + keyword;
        else
            result = keyword + QString(kKeywordWidth - keyword.size(), u' ');
        if (!blank)
            result += u' ';
        return result;
    }

    // The blanks that start a continued line of the current clause.
    qsizetype ContinuationPad() const
    {
        // Counted so that items line up. "SELECT " takes 7 characters: with leading commas the
        // line gets 6 blanks and the comma fills the seventh, with trailing commas it gets 7
        // blanks. " GROUP BY " takes 10, hence 9 blanks and the comma.
        qsizetype pad = kKeywordWidth;
        const bool condition = FClause == Clause::Condition || FClause == Clause::Having;
        if (FClause == Clause::InsertInto || FClause == Clause::Values)
            pad = 7;
        else if (FClause == Clause::GroupBy || FClause == Clause::OrderBy)
            pad = 8 + (FOption.ReservePos == 0 ? 1 : 0);
        // The two reasons together still add a single blank.
        if (FOption.CommaPos == 1 || (condition && FOption.AndPos == 1))
            ++pad;
        return pad;
    }

    void IndentText() { FOut.Indent(std::max(FIndent, 0)); }

    // The flag adds a blank in the place of the leading comma, for a line that goes on with an
    // item or a comment instead of a comma. Trailing commas need none, since ContinuationPad has
    // already counted it.
    void ContinueLine(bool blankForLeadingComma)
    {
        FOut.NewLine();
        IndentText();
        FOut.AppendBlanks(ContinuationPad() + (blankForLeadingComma && FOption.CommaPos == 0 ? 1 : 0));
    }

    void FlushPending() { FOut.Take(FPending); }

    // ---- dispatch

    void Handle(const Token& token)
    {
        const QStringView text = TextOf(token);
        switch (token.kind) {
        case TokenKind::Word:
            HandleWord(text);
            break;
        case TokenKind::Blank:
            HandleBlank(text);
            break;
        case TokenKind::LineBreak:
            HandleLineBreak();
            break;
        case TokenKind::LineComment:
        case TokenKind::BlockComment:
            HandleComment(token);
            break;
        case TokenKind::Literal:
            HandleLiteral(token);
            break;
        case TokenKind::Delimiter:
            HandleDelimiter(text);
            break;
        }
    }

    void HandleWord(QStringView word)
    {
        // The flag is taken and cleared before anything else, so it applies just to the word
        // directly after END. Statement keywords are tried first even outside DML, which is how a
        // SELECT inside a PL/SQL block is recognised.
        const bool afterEnd = FAfterEnd;
        FAfterEnd = false;
        if (StatementKeyword(word))
            return;
        if (!InDml()) {
            PlsqlWord(word, afterEnd);
            return;
        }
        DmlWord(word);
    }

    // ---- DML statements: the clause keywords

    void StartKeywordLine()
    {
        // The buffered text belongs to the line being left, so it has to be written before the new
        // line starts.
        FlushPending();
        FJoinPending = false;
        FOut.NewLine();
        IndentText();
    }

    void WriteKeyword(const QString& keyword) { FOut.Append(PadKeyword(keyword)); }

    void StartClause(Clause clause, QStringView keyword)
    {
        StartKeywordLine();
        // Set before the keyword is written, because PadKeyword pads by the current clause.
        FClause = clause;
        WriteKeyword(Cased(keyword));
    }

    // A keyword followed by a second one ("GROUP BY", "INSERT INTO"); the second is taken from the input.
    void StartPairedClause(Clause clause, QStringView first)
    {
        StartKeywordLine();
        FClause = clause;
        // The caller has checked that the second word follows. Moving FIndex to it drops the
        // blanks and breaks between the two and keeps Run from writing the word again.
        const size_t second = Significant(FIndex + 1);
        WriteKeyword(Cased(first) + u' ' + Cased(TextAt(second)));
        FIndex = second;
    }

    // Returns false when the word is no clause keyword in the present mode; HandleWord then treats
    // it as an ordinary word. Many tests depend on the mode, so SET, for example, counts just
    // within an UPDATE.
    bool StatementKeyword(QStringView word)
    {
        const bool select = FMode == Mode::Select;
        if (IsKeyword(word, "SELECT"_L1)) {
            // A SELECT inside parentheses or an INSERT list is a subquery and counts its
            // parentheses from 0. The saved mode may be None: in "FOR r IN (SELECT ...) LOOP" the
            // closing parenthesis leads back to PL/SQL, so LOOP is handled there.
            if (FDepth > 0 || FInsertList) {
                FOuter.push_back({ FMode, FClause, FDepth, FInsertList, FInsertListSeen });
                FDepth = 0;
                FInsertList = false;
            }
            FMode = Mode::Select;
            StartClause(Clause::SelectList, word);
        } else if (IsKeyword(word, "FROM"_L1) && (select || FMode == Mode::Delete)) {
            StartClause(Clause::ObjectList, word);
        } else if (IsKeyword(word, "WHERE"_L1) && InDml()) {
            StartClause(Clause::Condition, word);
            FBetween = false;
        } else if (select && (IsKeyword(word, "GROUP"_L1) || IsKeyword(word, "ORDER"_L1)) && NextWordIs("BY"_L1)) {
            StartPairedClause(IsKeyword(word, "GROUP"_L1) ? Clause::GroupBy : Clause::OrderBy, word);
        } else if (select && IsKeyword(word, "HAVING"_L1)) {
            StartClause(Clause::Having, word);
        } else if (select
            && (IsKeyword(word, "RIGHT"_L1) || IsKeyword(word, "LEFT"_L1) || IsKeyword(word, "INNER"_L1)
                || IsKeyword(word, "OUTER"_L1) || IsKeyword(word, "JOIN"_L1))) {
            JoinKeyword(word);
        } else if (IsKeyword(word, "INSERT"_L1) && NextWordIs("INTO"_L1)) {
            FMode = Mode::Insert;
            FInsertList = FInsertListSeen = false;
            StartPairedClause(Clause::InsertInto, word);
        } else if (FMode == Mode::Insert && IsKeyword(word, "VALUES"_L1)) {
            // Allows the next parenthesis to open a list again, after the column list has used the
            // flag.
            FInsertList = FInsertListSeen = false;
            // An UPDATE directly after FOR belongs to "FOR UPDATE" and opens no statement.
            StartClause(Clause::Values, word);
        } else if (IsKeyword(word, "UPDATE"_L1) && !FOut.EndsWithWord("FOR"_L1)) {
            FMode = Mode::Update;
            StartClause(Clause::ObjectList, word);
        } else if (FMode == Mode::Update && IsKeyword(word, "SET"_L1)) {
            StartClause(Clause::SetList, word);
        } else if (IsKeyword(word, "DELETE"_L1)) {
            FMode = Mode::Delete;
            StartClause(Clause::ObjectList, word);
        } else if (IsKeyword(word, "UNION"_L1)) {
            FMode = Mode::Select;
            StartClause(Clause::SelectList, word);
        } else if ((select || FMode == Mode::Update) && IsKeyword(word, "FOR"_L1)) {
            // FOR gets a line of its own but keeps the clause, since it ends the query without
            // starting a new list.
            StartClause(FClause, word);
        } else if (InDml() && !FBetween
            && (IsKeyword(word, "AND"_L1) || (FMode != Mode::Insert && IsKeyword(word, "OR"_L1)))) {
            // Not reached for the AND of a BETWEEN. In "x BETWEEN 1 AND 5 AND y" the first AND
            // goes to DmlWord, which clears FBetween, and the second one comes here.
            JoinCondition(word);
        } else {
            return false;
        }
        return true;
    }

    // RIGHT, LEFT, INNER, OUTER and JOIN: the first starts a line in the keyword column, the others follow it.
    void JoinKeyword(QStringView word)
    {
        const bool join = IsKeyword(word, "JOIN"_L1);
        // In "LEFT OUTER JOIN" the word LEFT starts the line, OUTER and JOIN are added with one
        // blank between them, and JOIN ends the group. A JOIN without a preceding word starts its
        // own line.
        if (FJoinPending) {
            FlushPending();
            if (!FOut.EndsWithBlank())
                FOut.Append(u" ");
            FOut.AppendCased(word, CaseOfWord(word));
            if (join)
                FOut.Append(u" ");
        } else {
            StartKeywordLine();
            WriteKeyword(Cased(word));
        }
        // Set last, because StartKeywordLine clears the flag.
        FJoinPending = !join;
    }

    // AND or OR ending a condition.
    void JoinCondition(QStringView word)
    {
        FlushPending();
        // Within parentheses, or with ItemReturn 1, the condition stays on its line. Otherwise
        // AndPos 1 leaves the word at the end of the line, and other values put it into the
        // keyword column of the next one.
        if (FDepth > 0 || FOption.ItemReturn == 1) {
            FOut.Append(u" ");
            FOut.AppendCased(word, CaseOfWord(word));
            FOut.Append(u" ");
        } else if (FOption.AndPos == 1) {
            FClause = Clause::Condition;
            FOut.Append(u" ");
            FOut.AppendCased(word, CaseOfWord(word));
            // When a comment follows on the next line, HandleLineBreak starts that line.
            if (!CopyTrailingComment() && !CommentFollows())
                ContinueLine(false);
        } else {
            FClause = Clause::Condition;
            StartKeywordLine();
            WriteKeyword(Cased(word));
            CopyTrailingComment();
        }
        // Also applies after the ON of a join: from the first AND on, the text is buffered and
        // spaced as a condition.
        FClause = Clause::Condition;
    }

    // Copies the comments that follow the current token on its line; a line comment (or a block comment
    // that ends the line) continues on a new line. True when that line break was written.
    bool CopyTrailingComment()
    {
        size_t next = AfterBlanks(FIndex + 1);
        while (IsComment(next)) {
            const bool lineComment = FTokens.At(next).kind == TokenKind::LineComment;
            if (!FOut.EndsWithBlank())
                FOut.Append(u" ");
            FOut.AppendVerbatim(TextAt(next), lineComment, FTokens.At(next).unterminated);
            // Marks the comment as consumed, so that Run does not write it a second time.
            FIndex = next;
            next = AfterBlanks(FIndex + 1);
            // Several block comments in a row are copied together.
            if (!lineComment && IsComment(next))
                continue;
            // Text follows the block comment on the same line and can simply go on there.
            if (!lineComment && FTokens.Has(next) && FTokens.At(next).kind != TokenKind::LineBreak)
                return false;
            // The input's line break is consumed, because the break is decided here.
            if (FTokens.Has(next))
                FIndex = next;
            // The next token brings its own line break: a clause keyword, or a comma that is
            // placed at the start of a line.
            if (IsClauseStart() || (NextIsComma() && FOption.CommaPos == 0 && FOption.ItemReturn == 0))
                return false;
            ContinueLine(true);
            return true;
        }
        return false;
    }

    // ---- DML statements: items, buffered clauses, CASE

    void DmlWord(QStringView word)
    {
        const bool conditionLike = FClause == Clause::SetList || FClause == Clause::Condition;
        const bool update = FMode == Mode::Update;
        // Sets WHEN and ELSE further in than END. In a select list with Indent 2, leading commas
        // and no outer indent, WHEN gets 3 + 6 = 9 blanks and END 1 + 6 = 7, directly below the
        // start of the item.
        if (IsKeyword(word, "WHEN"_L1) || IsKeyword(word, "ELSE"_L1))
            CaseLine(conditionLike ? FOption.Indent + (update ? 1 : 0) : FOption.Indent + 1);
        else if (IsKeyword(word, "END"_L1))
            CaseLine(conditionLike ? (update ? 1 : 0) : 1);
        else if (IsKeyword(word, "BETWEEN"_L1) && FClause == Clause::Condition)
            FBetween = true;
        else if (FBetween && IsKeyword(word, "AND"_L1))
            FBetween = false;

        if (InBufferedClause()) {
            BufferWord(word);
            return;
        }
        if (FOut.EndsWith(u')'))
            FOut.Append(u" ");
        FOut.AppendCased(word, CaseOfWord(word));
    }

    // A line of a CASE expression: WHEN, ELSE and END start it a little further in.
    void CaseLine(int raise)
    {
        const bool buffered = FClause == Clause::SetList || FClause == Clause::Condition;
        const qsizetype blanks = std::max(FIndent, 0) + raise + ContinuationPad();
        // The text in front of the break is still in FPending in these clauses, so the break has
        // to go there to keep the order.
        if (buffered) {
            FPending.BreakLine();
            FPending.AppendBlanks(blanks);
        } else {
            FOut.NewLine();
            FOut.AppendBlanks(blanks);
        }
    }

    void BufferWord(QStringView word)
    {
        // The blanks of the input were dropped, so the last buffered character decides on the
        // separator. "a=b" becomes "a", then "a =", then "a = b". No blank is added after an
        // opening parenthesis.
        if (!FPending.IsEmpty() && !FPending.EndsWithBlank()) {
            const bool noBlank = FClause == Clause::SetList ? FPending.EndsWith(u'(') || FPending.EndsWith(u'-')
                    || FPending.EndsWith(u'/') || FPending.EndsWith(u'<') || FPending.EndsWith(u'>')
                                                            : FPending.EndsWith(u'(') || FPending.EndsWith(u')');
            if (!noBlank)
                FPending.Append(u" ");
        }
        FPending.AppendCased(word, CaseOfWord(word));
    }

    // The separator in front of a delimiter or a literal. In a condition, "=" arriving after "<"
    // gets no blank, so the two stay together as "<=".
    void BufferCharBlank()
    {
        if (FPending.IsEmpty() || FPending.EndsWithBlank())
            return;
        const bool noBlank = FClause != Clause::SetList
            && (FPending.EndsWith(u'(') || FPending.EndsWith(u'-') || FPending.EndsWith(u'/') || FPending.EndsWith(u'<')
                || FPending.EndsWith(u'>'));
        if (!noBlank)
            FPending.Append(u" ");
    }

    void HandleBlank(QStringView blanks)
    {
        if (!InDml()) {
            // Blanks at the start of a line are dropped, because IndentText writes the indent when
            // the first text arrives. Within a line their number is kept.
            if (FOut.LineHasContent())
                FOut.AppendBlanks(blanks.size());
            return;
        }
        if (InBufferedClause() || FOut.EndsWithBlank() || FOut.EndsWith(u','))
            return;
        // A run of blanks becomes one. It is left out before a comma or a clause keyword outside
        // parentheses, so no blank is left at the end of a line.
        if (FDepth > 0 || ItemContinues())
            FOut.Append(u" ");
    }

    void HandleLineBreak()
    {
        if (!InDml()) {
            FOut.BreakLine();
            return;
        }
        // A line comment runs to the end of its line, so text after it must continue on a new line
        // or it would become part of the comment. A clause keyword starts that line itself.
        size_t before = FIndex;
        while (before > 0 && FTokens.At(before - 1).kind == TokenKind::Blank)
            --before;
        if (before > 0 && FTokens.At(before - 1).kind == TokenKind::LineComment) {
            if (!IsClauseStart())
                ContinueLine(true);
            return;
        }
        // A comment that starts the next input line keeps a line of its own. The buffer is flushed
        // first because the comment goes straight to FOut.
        const bool commentStartsNextLine = IsComment(AfterBlanks(FIndex + 1));
        if (commentStartsNextLine) {
            FlushPending();
            if (FOut.LineHasContent())
                ContinueLine(true);
            return;
        }
        // Other line breaks count as one blank, left out where the text already ends with a
        // separator or the next token brings its own.
        if (InBufferedClause() || FOut.EndsWithBlank() || FOut.EndsWith(u',') || NextIsComma() || IsClauseStart())
            return;
        FOut.Append(u" ");
    }

    void HandleComment(const Token& token)
    {
        const bool lineComment = token.kind == TokenKind::LineComment;
        if (!InDml()) {
            WriteAtLine(TextOf(token), lineComment, token.unterminated);
            return;
        }
        // Keeps the order: comments are not buffered, so the clause text before them has to be
        // written first.
        FlushPending();
        if (FOut.LineHasContent() && !FOut.EndsWithBlank())
            FOut.Append(u" ");
        FOut.AppendVerbatim(TextOf(token), lineComment, token.unterminated);
    }

    void HandleLiteral(const Token& token)
    {
        if (!InDml()) {
            WriteAtLine(TextOf(token), false, token.unterminated);
            return;
        }
        // Literals are copied unchanged, so the case options do not affect them.
        if (InBufferedClause()) {
            BufferCharBlank();
            FPending.AppendVerbatim(TextOf(token), false, token.unterminated);
            return;
        }
        FOut.AppendVerbatim(TextOf(token), false, token.unterminated);
    }

    void HandleDelimiter(QStringView delimiter)
    {
        const QChar c = delimiter.front();
        if (delimiter.size() == 1 && c == u'(') {
            OpenParenthesis();
            return;
        }
        if (delimiter.size() == 1 && c == u')') {
            CloseParenthesis();
            return;
        }
        if (!InDml()) {
            // A "/" alone on its line is written without indent, unlike other delimiters outside
            // DML.
            if (c == u'/' && delimiter.size() == 1 && IsTerminatorLine())
                FOut.Append(delimiter);
            else
                WriteAtLine(delimiter, false);
            return;
        }
        if (delimiter.size() == 1 && c == u';') {
            FlushPending();
            FOut.Append(delimiter);
            EndStatement();
        } else if (delimiter.size() == 1 && c == u'/' && IsTerminatorLine()) {
            FlushPending();
            FOut.NewLine();
            // Both terminators flush the buffer first, so the statement's text is complete before
            // the state is reset.
            FOut.Append(delimiter);
            EndStatement();
        } else if (c == u',' && FClause != Clause::Condition && FClause != Clause::Having) {
            FlushPending();
            PlaceComma();
        } else if (InBufferedClause()) {
            BufferCharBlank();
            FPending.Append(delimiter);
        } else {
            FOut.Append(delimiter);
        }
    }

    void PlaceComma()
    {
        // Inside parentheses, as in NVL(a, b), the comma stays on its line. The list parenthesis
        // of an INSERT is not counted in FDepth, so the commas of such a list do break lines.
        if (FDepth > 0 || FOption.ItemReturn == 1) {
            FOut.Append(u", ");
        } else if (FOption.CommaPos == 1) {
            FOut.Append(u",");
            if (!CopyTrailingComment())
                ContinueLine(false);
        } else {
            // "SELECT a, b" becomes "SELECT a" and, on the next line, 6 blanks and ",b". The blank
            // after the comma is dropped by HandleBlank.
            ContinueLine(false);
            FOut.Append(u",");
            CopyTrailingComment();
        }
    }

    void OpenParenthesis()
    {
        const bool insertListClause = FClause == Clause::InsertInto || FClause == Clause::Values;
        // The first parenthesis after INSERT INTO or VALUES opens the list and leaves FDepth at 0;
        // a later one is counted as usual.
        if (InDml() && insertListClause && FDepth == 0 && !FInsertListSeen) {
            FInsertList = FInsertListSeen = true;
            // The column list moves to its own line, where 7 blanks put its parenthesis below the
            // one in "VALUES (".
            if (FClause == Clause::InsertInto && FOut.LineHasContent()) {
                FOut.NewLine();
                IndentText();
                FOut.AppendBlanks(kInsertListPad);
            }
            FOut.Append(u"(");
            return;
        }
        // Counted outside DML too, so that a SELECT following the parenthesis is recognised as a
        // subquery.
        ++FDepth;
        WriteParenthesis(u"(");
    }

    void CloseParenthesis()
    {
        if (InDml() && FInsertList && FDepth == 0) {
            FInsertList = false;
            FlushPending();
            FOut.Append(u")");
            // What follows the column list, such as VALUES, goes on a new line; at the end of an
            // input line no break is added here.
            if (FClause == Clause::InsertInto && MoreTextOnLine())
                FOut.NewLine();
            return;
        }
        // No parenthesis of the subquery itself is open any more, so this one ends it. Its
        // buffered text is flushed before the outer state returns. In "IN (SELECT ...)" the depth
        // was saved as 1, is restored to 1 and drops to 0 below.
        if (FDepth == 0 && !FOuter.empty()) {
            FlushPending();
            const OuterStatement outer = FOuter.back();
            FOuter.pop_back();
            FMode = outer.mode;
            FClause = outer.clause;
            FDepth = outer.depth;
            FInsertList = outer.insertList;
            FInsertListSeen = outer.insertListSeen;
        }
        // The lower bound keeps a closing parenthesis without a partner from making the depth
        // negative.
        FDepth = std::max(FDepth - 1, 0);
        WriteParenthesis(u")");
    }

    void WriteParenthesis(QStringView parenthesis)
    {
        if (!InDml())
            WriteAtLine(parenthesis, false);
        else if (InBufferedClause())
            FPending.Append(parenthesis);
        else
            FOut.Append(parenthesis);
    }

    // FIndent is left as it is, because the statement may stand inside a PL/SQL block that goes on
    // after it.
    void EndStatement()
    {
        FMode = Mode::None;
        FCursor = false;
        FDepth = 0;
        FInsertList = false;
        FJoinPending = false;
        FBetween = false;
        FOuter.clear();
    }

    // ---- outside DML statements: the text keeps its lines, PL/SQL blocks are indented

    void WriteAtLine(QStringView text, bool verbatimLineComment, bool unterminated = false)
    {
        // The indent is written when the first text of a line arrives, so a line without text gets
        // none from here.
        if (!FOut.LineHasContent())
            IndentText();
        FOut.AppendVerbatim(text, verbatimLineComment, unterminated);
    }

    void WriteWordAtLine(QStringView word)
    {
        if (!FOut.LineHasContent())
            IndentText();
        FOut.AppendCased(word, CaseOfWord(word));
    }

    // Starts a new line when more text follows the keyword on its input line.
    void BreakAfter()
    {
        // At the end of an input line nothing is done, because the line break token follows and
        // writes the break.
        if (MoreTextOnLine())
            FOut.NewLine();
    }

    void Shrink() { FIndent = std::max(FIndent - FOption.Indent, 0); }
    void Grow() { FIndent += FOption.Indent; }

    void PlsqlWord(QStringView word, bool afterEnd)
    {
        const bool isLoop = IsKeyword(word, "LOOP"_L1);
        // A new unit starts at the left edge and drops the block flags that an unfinished unit
        // before it may have left set.
        if (IsKeyword(word, "CREATE"_L1)) {
            FOut.NewLine();
            FIndent = 0;
            FUnitTop = true;
            FDeclare = FInException = FFirstWhen = FForPending = FWhilePending = FCursor = false;
            WriteWordAtLine(word);
        } else if (IsKeyword(word, "DECLARE"_L1)) {
            // Remembered so that BEGIN can take back the step added below. Directly in a unit,
            // before its BEGIN, no step is added.
            FDeclare = true;
            FOut.NewLine();
            IndentText();
            if (!FUnitTop)
                Grow();
            WriteWordAtLine(word);
            BreakAfter();
        } else if (IsKeyword(word, "IS"_L1) && FCursor) {
            FCursor = false;
            WriteWordAtLine(word);
        } else if (IsKeyword(word, "BEGIN"_L1) || (IsKeyword(word, "IS"_L1) && FIndent == 0)) {
            FOut.NewLine();
            if (FDeclare && IsKeyword(word, "BEGIN"_L1)) {
                Shrink();
                FDeclare = false;
            }
            if (FUnitTop) {
                FIndent = 0;
                FUnitTop = !IsKeyword(word, "BEGIN"_L1);
            }
            WriteWordAtLine(word);
            BreakAfter();
            Grow();
        } else if (IsKeyword(word, "EXCEPTION"_L1)) {
            // With Indent 2 and the body at 2, EXCEPTION stands at 0, the first WHEN at 2 and its
            // statements at 4 after THEN. A further WHEN steps back to 2 first.
            FInException = FFirstWhen = true;
            FOut.NewLine();
            Shrink();
            WriteWordAtLine(word);
            BreakAfter();
            Grow();
        } else if (IsKeyword(word, "END"_L1)) {
            const bool endsBlock = !NextWordIs("IF"_L1) && !NextWordIs("LOOP"_L1);
            FOut.NewLine();
            Shrink();
            // The THEN of the last handler has added a step that no further WHEN takes back, so
            // the END of the block steps back twice.
            if (FInException && !FFirstWhen && endsBlock)
                Shrink();
            if (endsBlock)
                FInException = false;
            WriteWordAtLine(word);
            // Makes the following IF or LOOP continue the END instead of opening a new block.
            FAfterEnd = !endsBlock;
        } else if ((IsKeyword(word, "IF"_L1) || isLoop) && afterEnd) {
            WriteWordAtLine(word);
            const size_t next = AfterBlanks(FIndex + 1);
            // The semicolon is taken along, so that BreakAfter judges by the text behind it.
            if (KindAt(next, TokenKind::Delimiter) && TextAt(next) == u";") {
                FOut.Append(TextAt(next));
                FIndex = next;
            }
            BreakAfter();
        } else if (isLoop && (FForPending || FWhilePending)) {
            FForPending = FWhilePending = false;
            WriteWordAtLine(word);
            LoopBody();
        } else if (IsKeyword(word, "IF"_L1) || isLoop) {
            FOut.NewLine();
            WriteWordAtLine(word);
            if (isLoop)
                LoopBody();
        } else if (IsKeyword(word, "ELSE"_L1) || IsKeyword(word, "ELSIF"_L1)) {
            FOut.NewLine();
            Shrink();
            WriteWordAtLine(word);
            if (IsKeyword(word, "ELSE"_L1)) {
                BreakAfter();
                Grow();
            }
        } else if (IsKeyword(word, "THEN"_L1)) {
            WriteWordAtLine(word);
            Grow();
            BreakAfter();
        } else {
            if (IsKeyword(word, "FOR"_L1))
                FForPending = true;
            else if (IsKeyword(word, "WHILE"_L1))
                FWhilePending = true;
            else if (IsKeyword(word, "CURSOR"_L1))
                FCursor = true;
            else if (IsKeyword(word, "WHEN"_L1) && FInException && !std::exchange(FFirstWhen, false))
                Shrink();
            WriteWordAtLine(word);
        }
    }

    void LoopBody()
    {
        Grow();
        if (MoreTextOnLine()) {
            FOut.NewLine();
            IndentText();
        }
    }

    // A view, as FOption is a reference: both arguments have to outlive the formatter, and token
    // texts point into this text.
    QStringView FText;
    const TSQLFormatOption& FOption;
    mutable sqllexer::TokenStream FTokens;
    size_t FIndex = 0;
    // Starts as an empty range, from 1 to 0, so the first call of Significant has to search.
    size_t FSignificantFrom = 1;
    size_t FSignificantAt = 0;

    SqlTextSink FOut;
    // Text of the current SET, condition or HAVING clause that has not reached FOut yet.
    SqlTextSink FPending;

    Mode FMode = Mode::None;
    Clause FClause = Clause::SelectList;
    // Blanks from the PL/SQL nesting; the lines of DML statements start with them as well.
    int FIndent = 0;
    // Open parentheses of the current query, without the list parenthesis of an INSERT.
    int FDepth = 0;
    bool FInsertList = false;
    bool FInsertListSeen = false;
    bool FJoinPending = false;
    bool FBetween = false;
    std::vector<OuterStatement> FOuter;

    bool FAfterEnd = false;
    bool FDeclare = false;
    // Set from CREATE to the BEGIN of the unit, which returns to the left edge.
    bool FUnitTop = false;
    bool FInException = false;
    bool FFirstWhen = false;
    bool FForPending = false;
    bool FWhilePending = false;
    bool FCursor = false;
};

} // namespace

QString FormatSQL(const QString& text, const TSQLFormatOption& option)
{
    return Formatter(text, option).Run();
}

QString FormatSQL(const QString& text)
{
    // The values are assigned by position, so their order has to match the order of the fields in
    // TSQLFormatOption.
    const TSQLFormatOption option { FormatOption.Indent, FormatOption.ItemReturn, FormatOption.ReservePos,
        FormatOption.CommaPos, FormatOption.AndPos, FormatOption.ReserveTrans, FormatOption.ItemTrans };
    return FormatSQL(text, option);
}
