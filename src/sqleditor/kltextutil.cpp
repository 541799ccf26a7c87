/*
 * Prepares the lines of an SQL statement for parsing and, after a statement has failed, selects
 * the piece of editor text the error is about. Stripping drops blank and remark lines at both
 * ends, then passes the rest through one scanner. Locating takes the name out of the message, or
 * takes the statement's tables from the parser and asks the lookup about them, and then searches
 * the statement's lines for the name. That search treats a hit as a name only between delimiters,
 * by the same test the memo uses for its words.
 */
#include "sqleditor/kltextutil.h"

#include "sqleditor/klparser.h"
#include "sqleditor/sqlchars.h"

using namespace Qt::StringLiterals;
using sqlchars::IsBlank;

namespace {

bool IsBlankOrRemarkLine(const QString& line)
{
    // The keyword must be followed by a blank or the end of the line. "REMARK x" counts, but
    // "REMARKS" does not: after "REMARK" comes "S", and after "REM" comes "A".
    const QStringView text = sqlchars::TrimBlanks(line);
    if (text.isEmpty())
        return true;
    for (QLatin1StringView remark : { "REMARK"_L1, "REM"_L1 }) {
        if (sqlchars::MatchesKeywordAt(text, 0, remark)
            && (text.size() == remark.size() || IsBlank(text[remark.size()])))
            return true;
    }
    return false;
}

void DropBlankAndRemarkLinesAtEnds(QStringList& lines)
{
    // Remark lines between two statement lines stay; only the runs at the ends go. When each line
    // is blank or a remark, the first removal already empties the list and the second loop does
    // not run.
    qsizetype first = 0;
    while (first < lines.size() && IsBlankOrRemarkLine(lines[first]))
        ++first;
    lines.remove(0, first);
    qsizetype last = lines.size();
    while (last > 0 && IsBlankOrRemarkLine(lines[last - 1]))
        --last;
    lines.resize(last);
}

// Scans lines one after the other; the quote and block-comment states carry over from line to line.
class CommentStripper
{
public:
    explicit CommentStripper(bool cutAtSemicolon)
        : FCutAtSemicolon(cutAtSemicolon)
    {
    }

    void Run(QStringList& lines)
    {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (StripLine(lines[i])) {
                // The line with the cut stays, shortened; the lines after it are dropped
                // unscanned.
                lines.resize(i + 1);
                return;
            }
        }
    }

private:
    // Trims the line and removes its comments; true when a ";" cut the text here.
    bool StripLine(QString& line)
    {
        TrimInPlace(line);
        // A view into the line's own storage, so the line must not change until the scan is over;
        // the kept pieces gather in a separate string meanwhile.
        const QStringView text = line;
        QString kept;
        bool removed = false;
        bool cut = false;
        qsizetype keepFrom = 0;
        qsizetype commentStart = 0;
        // Copies the text from keepFrom up to, not including, end. It does not move keepFrom; the
        // caller sets that to where the kept text resumes.
        const auto keepUpTo = [&](qsizetype end) {
            kept.append(text.sliced(keepFrom, end - keepFrom));
            removed = true;
        };
        qsizetype pos = 0;
        const qsizetype size = text.size();
        while (pos < size) {
            const QChar c = text[pos];
            const QChar next = pos + 1 < size ? text[pos + 1] : QChar();
            if (FInBlockComment) {
                if (c == u'*' && next == u'/') {
                    keepUpTo(commentStart);
                    FInBlockComment = false;
                    pos += 2;
                    keepFrom = pos;
                    continue;
                }
            } else if (c == u'\'' && !FInDoubleQuotes) {
                // A doubled quote inside a literal toggles twice and leaves the state as it was:
                // in 'it''s' the scanner is still inside quotes at the "s". A quote of the other
                // kind is plain text there.
                FInSingleQuotes = !FInSingleQuotes;
            } else if (c == u'"' && !FInSingleQuotes) {
                FInDoubleQuotes = !FInDoubleQuotes;
            } else if (!FInSingleQuotes && !FInDoubleQuotes) {
                if (c == u'-' && next == u'-') {
                    keepUpTo(pos);
                    // Nothing after this point is kept: the closing keepUpTo(size) then copies an
                    // empty piece.
                    keepFrom = size;
                    break;
                }
                if (c == u'/' && next == u'*') {
                    FInBlockComment = true;
                    commentStart = pos;
                    pos += 2;
                    continue;
                }
                if (FCutAtSemicolon && c == u';') {
                    keepUpTo(pos);
                    keepFrom = size;
                    cut = true;
                    break;
                }
            }
            ++pos;
        }
        // A comment still open at the end of the line keeps only the text before it. For a line
        // wholly inside a comment both bounds are 0, and the line becomes empty.
        if (FInBlockComment && !cut)
            keepUpTo(commentStart);
        else if (removed)
            keepUpTo(size);
        if (removed)
            line = kept;
        return cut;
    }

    // Trims the blanks at both ends without new storage when the line is not shared.
    static void TrimInPlace(QString& line)
    {
        const QStringView trimmed = sqlchars::TrimBlanks(line);
        if (trimmed.size() == line.size())
            return;
        // Taken before the line changes, as the view points into it. Cutting the tail first keeps
        // this offset valid: "  ab " has first 2, is cut to 4 characters, then loses 2 at the
        // front.
        const qsizetype first = trimmed.data() - line.constData();
        line.truncate(first + trimmed.size());
        line.remove(0, first);
    }

    const bool FCutAtSemicolon;
    bool FInSingleQuotes = false;
    bool FInDoubleQuotes = false;
    bool FInBlockComment = false;
};

// Upper case character by character, so that columns keep their place.
QString UpperKeepingColumns(const QString& text)
{
    // QString::toUpper can lengthen the text ("ß" becomes "SS"), and a column found in it would
    // then miss its place in the editor line.
    QString upper = text;
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

// Text between the first and the second ":" of the message, without double quotes, trimmed.
QString NameInErrorText(const QString& errorText)
{
    const qsizetype first = errorText.indexOf(u':');
    if (first < 0)
        return QString();
    const qsizetype second = errorText.indexOf(u':', first + 1);
    // Without a second ":" the rest of the message is taken. From ORA-00904: "T"."COL": invalid
    // identifier comes T.COL.
    QString name = errorText.mid(first + 1, second < 0 ? -1 : second - first - 1);
    name.remove(u'"');
    return sqlchars::TrimBlanks(name).toString();
}

// Works on the failed statement's lines, with the range clamped to the editor's lines; if nothing
// is left of the range, the loops over it do not run. It holds only a reference, so the editor
// must outlive it.
class ErrorNameLocator
{
public:
    ErrorNameLocator(TklErrorLocatorEditor& editor, int firstLine, int lastLine)
        : FEditor(editor)
        , FFirstLine(std::max(firstLine, 0))
        , FLastLine(std::min(lastLine, editor.LineCount() - 1))
    {
    }

    // Selects the first occurrence of the name that stands between delimiters in the statement's lines.
    bool SelectName(const QString& name) const
    {
        if (name.isEmpty())
            return false;
        for (int line = FFirstLine; line <= FLastLine; ++line) {
            const QString text = UpperKeepingColumns(FEditor.Line(line));
            // Lines are compared in upper case, so the name must come in upper case too. A hit
            // inside a longer word is passed over: in "EMPNO, NO" the name NO is rejected at
            // column 3, after "P", and selected at column 7.
            for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
                const qsizetype end = at + name.size();
                if ((at == 0 || IsNameDelimiter(text[at - 1])) && (end == text.size() || IsNameDelimiter(text[end]))) {
                    FEditor.SelectInLine(line, int(at), int(name.size()));
                    return true;
                }
            }
        }
        return false;
    }

    void SelectStatement() const { FEditor.MultiLineSelect(FFirstLine, FLastLine); }

    QString StatementText() const
    {
        QStringList lines;
        for (int line = FFirstLine; line <= FLastLine; ++line)
            lines.append(FEditor.Line(line));
        return lines.join("\r\n"_L1);
    }

    // The tables the statement names, as far as the tolerant parse gets.
    TklParseList StatementTables() const
    {
        TklParseList columns, tables, orders;
        QStringList conditions, groups, havings;
        QString viewName;
        try {
            ParseStatement(StatementText(), columns, tables, orders, conditions, groups, havings, QString(), viewName);
        } catch (const ESQLParseError&) {
            // Shows at least the statement when it cannot be parsed; the tables gathered so far
            // are still returned, and a missing one found among them replaces this selection.
            SelectStatement();
        }
        return tables;
    }

private:
    TklErrorLocatorEditor& FEditor;
    const int FFirstLine;
    const int FLastLine;
};

// Picks the first table that the lookup does not know and that also stands in the text. For
// "scott.emp" it asks for owner SCOTT and table EMP, then searches SCOTT.EMP; a name without a dot
// belongs to the user.
void SelectMissingTable(const ErrorNameLocator& locator, TklTableLookup& lookup, const QString& userName)
{
    const TklParseList tables = locator.StatementTables();
    for (int i = 0; i < tables.Count(); ++i) {
        const QString name = tables.ObjectName(i);
        const qsizetype dot = name.indexOf(u'.');
        const QString owner = NormalizeErrorName(dot < 0 ? userName : name.left(dot));
        const QString table = NormalizeErrorName(dot < 0 ? name : name.mid(dot + 1));
        if (!lookup.TableExists(owner, table) && locator.SelectName(UpperKeepingColumns(name)))
            return;
    }
}

} // namespace

void StripScriptComments(QStringList& lines, bool cutAtSemicolon)
{
    // Comes before the scan, so that an apostrophe in a leading remark such as "REM don't" cannot
    // open a quote that would run on into the statement.
    DropBlankAndRemarkLinesAtEnds(lines);
    CommentStripper(cutAtSemicolon).Run(lines);
}

QString UnquoteIdentifier(const QString& name)
{
    if (!name.startsWith(u'"'))
        return name;
    QString result;
    for (qsizetype pos = 1; pos < name.size(); ++pos) {
        if (name[pos] == u'"') {
            if (pos + 1 >= name.size() || name[pos + 1] != u'"')
                break;
            // Skips the first of two quotes so that the append below adds the second. A single
            // quote ends the name; without one the rest of the text is taken.
            ++pos;
        }
        result.append(name[pos]);
    }
    return result;
}

QString NormalizeErrorName(const QString& name)
{
    const QString withoutSemicolon = name.endsWith(u';') ? name.chopped(1) : name;
    if (withoutSemicolon.startsWith(u'"'))
        return UnquoteIdentifier(withoutSemicolon);
    // Oracle keeps unquoted names in upper case and quoted ones as written, so only the unquoted
    // form is folded.
    return withoutSemicolon.toUpper();
}

void LocateErrorName(TklErrorLocatorEditor& editor, TklTableLookup& tables, const QString& userName, int firstLine,
    int lastLine, const QString& errorText)
{
    const ErrorNameLocator locator(editor, firstLine, lastLine);
    if (errorText.contains("ORA-00904"_L1)) {
        if (!locator.SelectName(NameInErrorText(errorText)))
            locator.SelectStatement();
    } else if (errorText.contains("ORA-00942"_L1)) {
        // There is no fallback here: if no table is both unknown and found in the text, the
        // selection stays as it is.
        SelectMissingTable(locator, tables, userName);
    } else if (!editor.HasSelection()) {
        locator.SelectStatement();
    }
}

// The error search, the memo's word selection and its completion token rest on this set, so a
// change here alters all three. Letters, digits, "_", "$" and "#" are not in it and stay part of a
// name.
bool IsNameDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'(':
    case u')':
    case u'%':
    case u';':
    case u'.':
    case u',':
    case u'+':
    case u'-':
    case u'<':
    case u'>':
    case u'{':
    case u'}':
    case u'[':
    case u']':
    case u'"':
    case u'\'':
    case u'\r':
    case u'\n':
    case u'\t':
        return true;
    default:
        return false;
    }
}
