/*
 * Splits SQL text into the pieces of its clauses in one pass, without building a syntax tree. Scan
 * dispatches on quotes, parentheses, commas, comparison signs and blanks; the word after a blank
 * can switch the current clause, and that clause decides which list receives a finished piece.
 * Pieces are cut out of the text between position marks, which have to be reset whenever an item
 * or clause ends. Finish then stores the last open item and pairs INSERT columns with their
 * values. ParseStatement runs one scanner per statement, all of them filling the same lists.
 */
#include "sqleditor/klparser.h"

#include "sqleditor/sqlchars.h"

using namespace Qt::StringLiterals;
using sqlchars::IsBlank;
using sqlchars::IsKeyword;

// The UTF-8 copy is a member so that the pointer returned by what() stays valid as long as the
// exception lives.
ESQLParseError::ESQLParseError(const QString& message)
    : FMessage(message)
    , FUtf8(message.toUtf8())
{
}

namespace {

enum class Clause {
    SelectList,
    SetList,
    InsertColumns,
    InsertValues,
    ObjectList,
    Condition,
    GroupList,
    Having,
    OrderList
};
enum class Quote { None, Single, Double };

// References to the caller's lists, shared by successive scanners. Entries added before an error
// stay in them when ESQLParseError is thrown.
struct ParseLists
{
    TklParseList& columns;
    TklParseList& tables;
    TklParseList& orders;
    QStringList& conditions;
    QStringList& groups;
    QStringList& havings;
};

bool IsWordChar(QChar c)
{
    // A dot is not a word character, so for SCOTT.EMP the word looked at is SCOTT; Scan then
    // passes the rest as plain characters and the item text still holds the whole name.
    return sqlchars::IsAsciiLetter(c) || sqlchars::IsAsciiDigit(c) || c == u'#' || c == u'$' || c == u'_';
}

bool IsComparison(QChar c)
{
    return c == u'!' || c == u'<' || c == u'=' || c == u'>';
}

// One left-to-right scan of one statement with a small clause state machine. A second statement keyword in
// tolerant mode ends the scan; RestOffset then tells where the caller goes on.
class StatementScanner
{
public:
    StatementScanner(QStringView text, ParseLists& lists, const QString& errorMessage, QString& viewName)
        : FText(text)
        , FLists(lists)
        , FErrorMessage(errorMessage)
        , FTolerant(errorMessage.isEmpty())
        , FViewName(viewName)
    {
    }

    TklSQLType Parse()
    {
        FViewName.clear();
        if (!FindStatement())
            return sqltNone;
        Scan();
        Finish();
        return FKind;
    }

    // Where the next statement starts when a further statement keyword ended the scan, else -1.
    qsizetype RestOffset() const { return FRestOffset; }

private:
    bool FindStatement()
    {
        static constexpr struct
        {
            QLatin1StringView keyword;
            TklSQLType kind;
        } kStatements[] = { { "SELECT"_L1, sqltSelect }, { "INSERT"_L1, sqltInsert }, { "UPDATE"_L1, sqltUpdate },
            { "DELETE"_L1, sqltDelete } };
        // Text before the first matching keyword is skipped, and without any match the lists stay
        // untouched. Only SELECT starts in its item list; the other kinds start in the object
        // list, and INTO or FROM before the table name is passed over later by Word.
        for (qsizetype pos = 0; pos < FText.size(); ++pos) {
            for (const auto& statement : kStatements) {
                if (sqlchars::MatchesKeywordAt(FText, pos, statement.keyword)) {
                    FKind = statement.kind;
                    FClause = FKind == sqltSelect ? Clause::SelectList : Clause::ObjectList;
                    FPos = pos + statement.keyword.size();
                    return true;
                }
            }
            if (sqlchars::MatchesKeywordAt(FText, pos, "CREATE VIEW"_L1)) {
                FKind = sqltCreateView;
                FClause = Clause::ObjectList;
                // "CREATE VIEW" has 11 characters; the twelfth is the separator after it. The
                // limit keeps the position inside a text that ends right there.
                FPos = std::min(pos + 12, FText.size());
                return true;
            }
        }
        return false;
    }

    void Scan()
    {
        // Equal marks mean that nothing in the item has been split off yet; AddPair and
        // ComparisonChar test for exactly that.
        FItemStart = FWordMark = FEqualsMark = FPos;
        while (FPos < FText.size()) {
            const QChar c = FText[FPos];
            if (c == u'\'') {
                QuoteChar(Quote::Single, Quote::Double);
            } else if (c == u'"') {
                // Until the view name is known its double quotes are passed as ordinary
                // characters, so "V" is stored in FViewName with the quotes.
                if (FKind == sqltCreateView && FViewName.isEmpty())
                    ++FPos;
                else
                    QuoteChar(Quote::Double, Quote::Single);
            } else if (c == u'(') {
                OpenParenthesis();
            } else if (c == u')') {
                CloseParenthesis();
            } else if (IsComparison(c)) {
                ComparisonChar();
            } else if (c == u',') {
                // Strict mode treats a blank inside parentheses as plain text, so keywords of a
                // subquery cannot change the clause. Tolerant mode looks at them at any depth.
                Comma();
            } else if (IsBlank(c) && FQuote == Quote::None && (FDepth == 0 || FTolerant)) {
                if (!Blank())
                    return;
            } else {
                ++FPos;
            }
        }
    }

    void QuoteChar(Quote self, Quote other)
    {
        // Inside one kind of quote the other kind is plain text. At depth 0 an opening quote ends
        // the term before it and the closing quote adds the quoted text with both its quotes, so
        // in a condition JOB='A B' gives JOB, = and 'A B'.
        if (FQuote == other) {
            ++FPos;
            return;
        }
        if (FQuote == Quote::None) {
            if (FDepth == 0) {
                AddTermToClauseList(TermText());
                FWordMark = FPos;
            }
            FQuote = self;
        } else {
            if (FDepth == 0) {
                AddTermToClauseList(Trimmed(FWordMark, FPos + 1));
                FWordMark = FPos + 1;
            }
            FQuote = Quote::None;
        }
        ++FPos;
    }

    void OpenParenthesis()
    {
        if (FQuote != Quote::None) {
            ++FPos;
            return;
        }
        if (FDepth == 0) {
            // For INSERT INTO EMP(ID the parenthesis follows the table name directly, so the table
            // is stored here. With a blank between them Word has already done it and changed the
            // clause, and this branch is not taken.
            if (FKind == sqltInsert && FClause == Clause::ObjectList) {
                StartInsertColumns();
            } else if (FClause == Clause::InsertValues) {
                FValues.clear();
                FItemStart = FEqualsMark = FPos + 1;
            } else {
                AddTermToClauseList(TermText());
            }
            FWordMark = FPos;
        }
        ++FDepth;
        ++FPos;
    }

    void CloseParenthesis()
    {
        if (FQuote != Quote::None) {
            ++FPos;
            return;
        }
        // A closing parenthesis without an opening one is an error in both modes.
        if (--FDepth < 0)
            Fail();
        if (FDepth == 0) {
            AddTermToClauseList(Trimmed(FWordMark, FPos + 1));
            // The last column or value has no comma after it, so the closing parenthesis stores
            // it. The clause moves on to the values at once, and the next parenthesis at depth 0
            // opens the value list.
            if (FClause == Clause::InsertColumns) {
                FLists.columns.Add(ItemText(), QString());
                FClause = Clause::InsertValues;
                FItemStart = FPos + 1;
            } else if (FClause == Clause::InsertValues) {
                AddText(FValues, ItemText());
                FItemStart = FPos + 1;
            }
            FWordMark = FPos + 1;
        }
        ++FPos;
    }

    void ComparisonChar()
    {
        if (!((FDepth == 0 && FQuote == Quote::None) || FTolerant)) {
            ++FPos;
            return;
        }
        // A run of comparison characters becomes one term: SAL>=100 is cut into SAL and >= here,
        // and 100 is added when a blank, a quote or the end follows.
        if (FClause == Clause::Condition) {
            AddText(FLists.conditions, TermText());
            FWordMark = FPos;
            while (FPos < FText.size() && IsComparison(FText[FPos]))
                ++FPos;
            AddText(FLists.conditions, TermText());
            FWordMark = FPos;
            return;
        }
        // Only the first equals sign of an item is kept, since it separates the column from the
        // value; later ones belong to the value expression.
        if (FText[FPos] == u'=' && FEqualsMark == FItemStart)
            FEqualsMark = FPos;
        ++FPos;
    }

    void Comma()
    {
        if (FQuote != Quote::None) {
            ++FPos;
            return;
        }
        const bool inInsertList = FClause == Clause::InsertColumns || FClause == Clause::InsertValues;
        // INSERT lists stand inside parentheses, so their separators are at depth 1. In strict
        // mode VALUES (F(1,2), 3) gives the two values F(1,2) and 3, because the inner comma is at
        // depth 2.
        if (FDepth == 0 || (FDepth == 1 && inInsertList) || FTolerant) {
            if (TklParseList* pairs = PairListOfClause()) {
                AddPair(*pairs);
            } else if (FClause == Clause::InsertColumns) {
                FLists.columns.Add(ItemText(), QString());
            } else if (FClause == Clause::InsertValues) {
                AddText(FValues, ItemText());
            } else if (FClause == Clause::Condition || FClause == Clause::Having) {
                Fail();
            } else {
                CompleteItem(false);
            }
            SetMarks(FPos + 1);
        }
        ++FPos;
    }

    // A blank outside quotes: ends the current term, passes the run of blanks and looks at the word after
    // it. Returns false when the scan ends.
    bool Blank()
    {
        // Conditions are stored term by term, so the term has to be added before the blanks are
        // passed. In other clauses a blank may stand inside an item, and the item goes on.
        if (FClause == Clause::Condition || FClause == Clause::Having) {
            AddTermToClauseList(TermText());
            FWordMark = FPos;
        }
        while (FPos < FText.size() && IsBlank(FText[FPos]))
            ++FPos;
        if (FPos >= FText.size())
            return false;
        qsizetype wordEnd = FPos;
        while (wordEnd < FText.size() && IsWordChar(FText[wordEnd]))
            ++wordEnd;
        return Word(FText.sliced(FPos, wordEnd - FPos));
    }

    bool Word(QStringView word)
    {
        // Only Blank calls this, so a keyword counts only when a blank precedes it. The word is
        // empty when a character such as * or ( follows; the last branch then marks that position
        // and leaves the character to Scan. Branches that end at SkipKeyword restart the marks
        // behind the keyword, which keeps it out of the next item.
        const bool objectList = FClause == Clause::ObjectList;
        if (IsKeyword(word, "FROM"_L1)) {
            if (FClause == Clause::SelectList)
                AddPair(FLists.columns);
            // The first join word stores the table before it, and ON stores the joined one: EMP E
            // LEFT OUTER JOIN DEPT D ON adds (EMP, E) at LEFT and (DEPT, D) at ON. The flags
            // record that the first table is done, and ON clears them.
            FClause = Clause::ObjectList;
        } else if (objectList && (IsKeyword(word, "LEFT"_L1) || IsKeyword(word, "RIGHT"_L1))) {
            AddPair(FLists.tables);
            (word.front() == u'L' || word.front() == u'l' ? FJoinLeft : FJoinRight) = true;
        } else if (objectList && (IsKeyword(word, "INNER"_L1) || IsKeyword(word, "OUTER"_L1))) {
            if (!FJoinLeft && !FJoinRight)
                AddPair(FLists.tables);
            (word.front() == u'I' || word.front() == u'i' ? FJoinInner : FJoinOuter) = true;
        } else if (objectList && IsKeyword(word, "JOIN"_L1)) {
            if (!FJoinLeft && !FJoinRight && !FJoinInner && !FJoinOuter)
                AddPair(FLists.tables);
            FJoin = true;
        } else if (objectList && FJoin && IsKeyword(word, "ON"_L1)) {
            AddPair(FLists.tables);
            FJoinLeft = FJoinRight = FJoinInner = FJoinOuter = FJoin = false;
            FClause = Clause::Condition;
        } else if (IsKeyword(word, "WHERE"_L1) || IsKeyword(word, "GROUP"_L1) || IsKeyword(word, "ORDER"_L1)) {
            // The pending item must be stored while FClause still names the old clause. In a
            // select list this raises the error, as FROM has not been seen.
            CompleteItem(false);
            const char16_t first = word.front().toUpper().unicode();
            FClause = first == u'W' ? Clause::Condition : first == u'G' ? Clause::GroupList : Clause::OrderList;
        } else if (IsKeyword(word, "HAVING"_L1)) {
            CompleteItem(true);
            FClause = Clause::Having;
        } else if (FKind == sqltUpdate && IsKeyword(word, "SET"_L1)) {
            if (objectList)
                AddPair(FLists.tables);
            FClause = Clause::SetList;
        } else if (IsKeyword(word, "INTO"_L1)) {
        } else if (word.isEmpty() && FText[FPos] == u'(' && FKind == sqltInsert && objectList) {
            // FPos stays on the parenthesis so that OpenParenthesis still counts it in FDepth.
            StartInsertColumns();
            return true;
        } else if (FKind == sqltInsert && IsKeyword(word, "VALUES"_L1)) {
            if (objectList)
                AddPair(FLists.tables);
            FClause = Clause::InsertValues;
        } else if (FKind == sqltCreateView && IsKeyword(word, "AS"_L1)) {
            if (objectList)
                FViewName = FWordMark == FItemStart ? ItemText() : TermText();
        } else if (FKind == sqltCreateView && !FViewName.isEmpty() && IsKeyword(word, "SELECT"_L1)) {
            FClause = Clause::SelectList;
        } else if (IsKeyword(word, "BY"_L1)) {
        } else if (IsKeyword(word, "UNION"_L1) || IsKeyword(word, "FOR"_L1)) {
            Fail();
        } else if (IsKeyword(word, "SELECT"_L1) || IsKeyword(word, "INSERT"_L1) || IsKeyword(word, "UPDATE"_L1)
            || IsKeyword(word, "DELETE"_L1)) {
            if (FTolerant) {
                // The offset points at the keyword itself, so the next scanner finds its statement
                // at position 0. Finish still stores the item that was open before it.
                FRestOffset = FPos;
                return false;
            }
            FPos += word.size();
            return true;
        } else if (word.isEmpty() && IsTerminatorLine()) {
            // Strict mode stops with FPos on the slash, so Finish leaves it out of the last item
            // and the text behind it is not read.
            if (!FTolerant)
                return false;
            ++FPos;
            return true;
        } else {
            FWordMark = FPos;
            FPos += word.size();
            return true;
        }
        SkipKeyword(word.size());
        return true;
    }

    // A "/" on a line of its own (after a line break or a blank, before a line break, a blank or the end).
    bool IsTerminatorLine() const
    {
        if (FText[FPos] != u'/')
            return false;
        // Reading the previous character is valid because Blank has passed at least one blank
        // before calling Word.
        const QChar before = FText[FPos - 1];
        if (before != u'\n' && before != u' ')
            return false;
        if (FPos + 1 >= FText.size())
            return true;
        const QChar after = FText[FPos + 1];
        return after == u'\r' || after == u'\n' || after == u' ';
    }

    void SkipKeyword(qsizetype length)
    {
        FPos += length;
        SetMarks(FPos);
    }

    void SetMarks(qsizetype pos) { FItemStart = FWordMark = FEqualsMark = pos; }

    void StartInsertColumns()
    {
        AddPair(FLists.tables);
        FClause = Clause::InsertColumns;
        FItemStart = FEqualsMark = FPos + 1;
    }

    // Completes the current item before WHERE, GROUP, ORDER or HAVING.
    void CompleteItem(bool beforeHaving)
    {
        switch (FClause) {
        case Clause::SelectList:
            // Fail does not return, so this case cannot run on into the next one.
            Fail();
        case Clause::SetList:
            AddAssignment();
            break;
        case Clause::InsertColumns:
        case Clause::InsertValues:
            // Nothing is pending here: commas and the closing parenthesis have already stored
            // these items.
            break;
        case Clause::ObjectList:
            AddPair(FLists.tables);
            break;
        case Clause::Condition:
        case Clause::Having:
            AddTermToClauseList(TermText());
            break;
        case Clause::GroupList:
            AddText(FLists.groups, ItemText());
            break;
        case Clause::OrderList:
            // ORDER BY items followed by HAVING are rejected; GROUP BY items are accepted in that
            // place.
            if (beforeHaving)
                Fail();
            AddPair(FLists.orders);
            break;
        }
    }

    // The pair list that the select, object and order list states fill, else none.
    TklParseList* PairListOfClause() const
    {
        switch (FClause) {
        case Clause::SelectList:
            return &FLists.columns;
        case Clause::ObjectList:
            return &FLists.tables;
        case Clause::OrderList:
            return &FLists.orders;
        default:
            return nullptr;
        }
    }

    void Finish()
    {
        // A select list may end here without FROM, as in SELECT 1. It is stored through its pair
        // list, because CompleteItem would raise the error for that clause.
        if (!ItemText().isEmpty()) {
            if (TklParseList* pairs = PairListOfClause())
                AddPair(*pairs);
            else
                CompleteItem(false);
        }
        // An open quote is an error in both modes. Open parentheses are accepted in tolerant mode,
        // where the scan may have stopped at a SELECT inside them.
        if (FQuote != Quote::None || (!FTolerant && FDepth > 0))
            Fail();
        if (FKind == sqltInsert)
            PairInsertValues();
    }

    void PairInsertValues()
    {
        TklParseList& columns = FLists.columns;
        // Without a column list each value gets an empty name: VALUES (1, 2) gives ("", 1) and
        // ("", 2). With one, both counts must match. The test takes the Count of the whole list,
        // so the list must hold only the columns of this INSERT.
        if (columns.Count() == 0) {
            for (const QString& value : std::as_const(FValues))
                columns.Add(QString(), value);
            return;
        }
        if (columns.Count() != FValues.size())
            Fail();
        for (int i = 0; i < columns.Count(); ++i)
            columns.SetAlias(i, FValues[i]);
    }

    QString Trimmed(qsizetype from, qsizetype to) const
    {
        // An empty or reversed range is normal, for example the value of an assignment that ends
        // at its equals sign, and must not reach sliced with a negative length.
        if (from >= to)
            return QString();
        return sqlchars::TrimBlanks(FText.sliced(from, to - from)).toString();
    }

    QString ItemText() const { return Trimmed(FItemStart, FPos); }
    QString TermText() const { return Trimmed(FWordMark, FPos); }

    void AddPair(TklParseList& list)
    {
        // The word mark divides name from alias: "EMP E" gives (EMP, E). For a single word after a
        // blank the mark stands at its start, which leaves the name part empty, so the alias part
        // is stored as the name below. With no mark set, the whole item is the name.
        if (FWordMark == FItemStart)
            FWordMark = FPos;
        QString name = Trimmed(FItemStart, FWordMark);
        QString alias = Trimmed(FWordMark, FPos);
        // A closing quote moves the word mark behind itself, so EMP "E" arrives here whole as the
        // name. It is split at the first blank into EMP and "E".
        if (&list == &FLists.tables && FClause == Clause::ObjectList && alias.isEmpty()) {
            const auto blank = std::find_if(name.cbegin(), name.cend(), IsBlank);
            if (blank != name.cend()) {
                const qsizetype at = blank - name.cbegin();
                alias = name.mid(at + 1);
                name.truncate(at);
            }
        }
        if (name.isEmpty() && alias.isEmpty())
            return;
        if (name.isEmpty())
            list.Add(alias, QString());
        else
            list.Add(name, alias);
    }

    void AddAssignment() { FLists.columns.Add(Trimmed(FItemStart, FEqualsMark), Trimmed(FEqualsMark + 1, FPos)); }

    void AddTermToClauseList(const QString& term)
    {
        if (FClause == Clause::Condition)
            AddText(FLists.conditions, term);
        else if (FClause == Clause::Having)
            AddText(FLists.havings, term);
    }

    static void AddText(QStringList& list, const QString& text)
    {
        // Empty terms are normal, since a quote, comparison or blank can follow directly on a
        // mark.
        if (!text.isEmpty())
            list.append(text);
    }

    [[noreturn]] void Fail() const { throw ESQLParseError(FErrorMessage); }

    // The text, the lists, the message and the view name are not copied and must outlive the
    // scanner.
    QStringView FText;
    ParseLists& FLists;
    const QString& FErrorMessage;
    const bool FTolerant;
    QString& FViewName;

    TklSQLType FKind = sqltNone;
    Clause FClause = Clause::SelectList;
    Quote FQuote = Quote::None;
    qsizetype FPos = 0;
    int FDepth = 0;
    // Start of the current item, start of its latest word or term, and its first equals sign; the
    // last equals the item start while none has been seen.
    qsizetype FItemStart = 0;
    qsizetype FWordMark = 0;
    qsizetype FEqualsMark = 0;
    bool FJoinLeft = false;
    bool FJoinRight = false;
    bool FJoinInner = false;
    bool FJoinOuter = false;
    bool FJoin = false;
    qsizetype FRestOffset = -1;
    QStringList FValues;
};

} // namespace

TklSQLType ParseStatement(const QString& text, TklParseList& columns, TklParseList& tables, TklParseList& orders,
    QStringList& conditions, QStringList& groups, QStringList& havings, const QString& errorMessage, QString& viewName)
{
    ParseLists lists { columns, tables, orders, conditions, groups, havings };
    StatementScanner first(text, lists, errorMessage, viewName);
    const TklSQLType kind = first.Parse();
    // Further statements (tolerant mode only) fill the same lists; their kind and view name are not used.
    QStringView rest = text;
    qsizetype restOffset = first.RestOffset();
    QString restViewName;
    // Each offset is relative to the current rest, so the slices add up. It is also greater than
    // 0, so the rest gets shorter each time and the loop ends.
    while (restOffset > 0) {
        rest = rest.sliced(restOffset);
        StatementScanner next(rest, lists, errorMessage, restViewName);
        next.Parse();
        restOffset = next.RestOffset();
    }
    return kind;
}
