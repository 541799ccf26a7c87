/*
 * Checks the source text of a user before the existing user is dropped and returns the message for
 * the first fault, or an empty string. Statements cuts the text into words that remember their
 * lines, TClauseReader walks the clauses of the CREATE USER, and each later statement must be a
 * GRANT to the same user or an ALTER USER of it. Names are compared in the dictionary's spelling
 * with the lists the caller supplies. Nothing is executed here.
 */
#include "securityeditors/user/usersourcecheck.h"

#include "sqleditor/sqllexer.h"

#include <QList>

#include <algorithm>

namespace {

namespace checkmsg {
// The messages all end by saying that the run stopped without dropping the user, so this check has
// to come before the drop.
const QString NotCreateUser
    = QStringLiteral("ソースの最初の文が CREATE USER %1 ではありません。ユーザーを削除せずに中止しました。");
const QString BadClause = QStringLiteral(
    "ソースの %1 行目「%2」は CREATE USER 文の句として正しくありません。ユーザーを削除せずに中止しました。");
const QString Unfinished
    = QStringLiteral("ソースの CREATE USER 文が途中で終わっています。ユーザーを削除せずに中止しました。");
const QString NoTablespace = QStringLiteral("表領域 %1 が見つかりません。ユーザーを削除せずに中止しました。");
const QString NoProfile = QStringLiteral("プロファイル %1 が見つかりません。ユーザーを削除せずに中止しました。");
const QString BadStatement = QStringLiteral(
    "ソースの %1 行目「%2」はユーザーに権限を与える文として正しくありません。ユーザーを削除せずに中止しました。");
const QString NoPrivilege = QStringLiteral("権限またはロール %1 が見つかりません。ユーザーを削除せずに中止しました。");
} // namespace checkmsg

struct TWord
{
    QString text; // as written
    bool quoted = false; // a quoted name or text
    int line = 0; // 1-based
};

// The words of each statement: up to its ";" or a line holding only "/"; empty statements left out.
QList<QList<TWord>> Statements(const QStringList& lines)
{
    QStringList ended;
    // A line with only "/" becomes ";", so one terminator is left to look for. Lines are replaced
    // one for one, which keeps the line numbers right for the messages.
    for (const QString& line : lines)
        ended.append(line.trimmed() == u'/' ? QStringLiteral(";") : line);
    const QString text = ended.join(u'\n');
    QList<QList<TWord>> statements;
    QList<TWord> words;
    sqllexer::TokenStream tokens(text);
    int line = 1;
    for (size_t i = 0; tokens.Has(i); ++i) {
        const sqllexer::Token& token = tokens.At(i);
        const QString value = text.mid(token.begin, token.length);
        switch (token.kind) {
        case sqllexer::TokenKind::Blank:
        case sqllexer::TokenKind::LineComment:
            break;
        case sqllexer::TokenKind::LineBreak:
        case sqllexer::TokenKind::BlockComment:
            line += int(value.count(u'\n'));
            break;
        default:
            if (value == u';') {
                if (!words.isEmpty())
                    statements.append(words);
                words.clear();
            } else {
                // The word gets the line it starts on; the breaks inside a quoted text spanning
                // several lines are counted only afterwards.
                words.append({ value, token.kind == sqllexer::TokenKind::Literal, line });
            }
            line += int(value.count(u'\n'));
            break;
        }
    }
    // The last statement may lack its terminator.
    if (!words.isEmpty())
        statements.append(words);
    return statements;
}

// A name as the dictionary keeps it: quoted as written, otherwise in upper case.
QString NameOf(const TWord& word)
{
    // "Scott" in double quotes stays Scott, while a bare scott becomes SCOTT. The size test keeps
    // a lone quote character from being cut as if it were a pair.
    if (word.quoted && word.text.size() >= 2 && word.text.startsWith(u'"'))
        return word.text.mid(1, word.text.size() - 2);
    return word.text.toUpper();
}

bool IsKeyword(const TWord& word, const char* keyword)
{
    // A quoted word is never a keyword, so a role named "TO" does not end the list of a GRANT.
    return !word.quoted && word.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

const QString kSizeUnits = QStringLiteral("KMGTPE");

bool IsSizeUnit(const QString& text)
{
    // The length is tested because contains also finds longer pieces such as KM, and the empty
    // text.
    return text.size() == 1 && kSizeUnits.contains(text.toUpper());
}

// A whole number, with or without a unit letter after it.
bool IsQuotaSize(const QString& text)
{
    // 10 and 10M both pass; M alone leaves no digits and fails.
    QString digits = text;
    if (!digits.isEmpty() && IsSizeUnit(digits.back()))
        digits.chop(1);
    bool number = false;
    digits.toULongLong(&number);
    return number;
}

bool Known(const QStringList& names, const QString& name)
{
    // An empty list means that the names could not be read, so no name is reported as missing.
    return names.isEmpty() || names.contains(name);
}

// Reads the clauses with one cursor, FPos, which the Take functions move only when they match. It
// keeps references to the words and the known names, so both must outlive it.
class TClauseReader
{
public:
    TClauseReader(const QList<TWord>& words, const TUserSourceNames& known)
        : FWords(words)
        , FKnown(known)
    {
    }

    // The fault of the clauses from the word after the user's name on; empty when they are sound.
    QString Fault()
    {
        // Words 0 to 2 are CREATE, USER and the name, which UserSourceFault has checked. In CREATE
        // USER SCOTT QUOTA 10 M ON USERS the cursor starts at QUOTA, 3, and ends at 8, the number
        // of words.
        FPos = 3;
        while (FPos < FWords.size()) {
            const qsizetype start = FPos;
            const QString fault = Clause();
            if (!fault.isEmpty())
                return fault;
            // Clause returns no fault and leaves the cursor alone when the word starts no clause
            // it knows. Without this test the loop would never end on such a word.
            if (FPos == start)
                return BadAt(start);
        }
        return {};
    }

private:
    QString Clause()
    {
        if (Take("IDENTIFIED")) {
            if (Take("BY"))
                return TakeAny() ? QString() : checkmsg::Unfinished;
            if (Take("EXTERNALLY") || Take("GLOBALLY")) {
                if (Take("AS"))
                    return TakeText() ? QString() : BadAt(FPos);
                return {};
            }
            return BadAt(FPos);
        }
        if (Take("DEFAULT") || Take("TEMPORARY")) {
            if (!Take("TABLESPACE"))
                return BadAt(FPos);
            return Tablespace();
        }
        if (Take("QUOTA")) {
            if (!Take("UNLIMITED")) {
                if (FPos >= FWords.size() || !IsQuotaSize(FWords[FPos].text))
                    return BadAt(FPos);
                ++FPos;
                // The unit may also stand as a word of its own, as in 10 M.
                if (FPos < FWords.size() && !FWords[FPos].quoted && IsSizeUnit(FWords[FPos].text))
                    ++FPos;
            }
            if (!Take("ON"))
                return BadAt(FPos);
            return Tablespace();
        }
        if (Take("PROFILE")) {
            if (FPos >= FWords.size())
                return checkmsg::Unfinished;
            const QString profile = NameOf(FWords[FPos++]);
            return Known(FKnown.Profiles, profile) ? QString() : checkmsg::NoProfile.arg(profile);
        }
        if (Take("PASSWORD"))
            return Take("EXPIRE") ? QString() : BadAt(FPos);
        if (Take("ACCOUNT"))
            return Take("LOCK") || Take("UNLOCK") ? QString() : BadAt(FPos);
        return {};
    }

    QString Tablespace()
    {
        if (FPos >= FWords.size())
            return checkmsg::Unfinished;
        const QString tablespace = NameOf(FWords[FPos++]);
        return Known(FKnown.Tablespaces, tablespace) ? QString() : checkmsg::NoTablespace.arg(tablespace);
    }

    bool Take(const char* keyword)
    {
        if (FPos >= FWords.size() || !IsKeyword(FWords[FPos], keyword))
            return false;
        ++FPos;
        return true;
    }

    bool TakeAny()
    {
        if (FPos >= FWords.size())
            return false;
        ++FPos;
        return true;
    }

    bool TakeText()
    {
        if (FPos >= FWords.size() || !FWords[FPos].quoted)
            return false;
        ++FPos;
        return true;
    }

    QString BadAt(qsizetype pos) const
    {
        // A position past the last word means that the statement broke off, so there is no word to
        // name.
        if (pos >= FWords.size())
            return checkmsg::Unfinished;
        // The line number is put in first, so a percent sign in the quoted word cannot be taken
        // for its placeholder.
        return checkmsg::BadClause.arg(FWords[pos].line).arg(FWords[pos].text);
    }

    const QList<TWord>& FWords;
    const TUserSourceNames& FKnown;
    qsizetype FPos = 0;
};

QString BadStatementAt(const QList<TWord>& words, qsizetype pos)
{
    // A fault found past the end is reported at the last word. There is one, since Statements
    // leaves out empty statements.
    const TWord& word = words[std::min(pos, words.size() - 1)];
    return checkmsg::BadStatement.arg(word.line).arg(word.text);
}

// The privileges or roles of a GRANT, each as its words joined by blanks: those before ON or TO.
QStringList GrantedNames(const QList<TWord>& words, qsizetype& pos)
{
    QStringList names;
    QString current;
    // GRANT CREATE SESSION, CONNECT TO SCOTT gives "CREATE SESSION" and "CONNECT" and leaves pos
    // at TO, index 5.
    for (; pos < words.size() && !IsKeyword(words[pos], "ON") && !IsKeyword(words[pos], "TO"); ++pos) {
        if (words[pos].text == u',') {
            names.append(current);
            current.clear();
            continue;
        }
        const QString word = words[pos].quoted ? NameOf(words[pos]) : words[pos].text.toUpper();
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // Added even when empty, so that a missing name before ON or TO, or after a comma, shows up as
    // an empty entry that GrantFault rejects.
    names.append(current);
    return names;
}

// The fault of a GRANT of privileges or roles, or of object privileges, to the user.
QString GrantFault(const QList<TWord>& words, const QString& name, const TUserSourceNames& known)
{
    qsizetype pos = 1;
    const QStringList granted = GrantedNames(words, pos);
    if (pos >= words.size() || granted.contains(QString()))
        return BadStatementAt(words, pos);
    // Object privileges are not compared with the known names, which hold only system privileges
    // and roles.
    const bool onObject = IsKeyword(words[pos], "ON");
    if (onObject) {
        // the object's name, with its schema, up to TO
        for (++pos; pos < words.size() && !IsKeyword(words[pos], "TO"); ++pos) { }
    } else {
        for (const QString& privilege : granted) {
            const bool knownName = (known.SystemPrivileges.isEmpty() && known.Roles.isEmpty())
                || known.SystemPrivileges.contains(privilege) || known.Roles.contains(privilege);
            if (!knownName)
                return checkmsg::NoPrivilege.arg(privilege);
        }
    }
    // Exactly one grantee is accepted and it must be the user: in TO SCOTT, OTHER the comma is
    // left over and is reported below.
    if (pos + 1 >= words.size() || NameOf(words[pos + 1]) != name)
        return BadStatementAt(words, pos + 1);
    pos += 2;
    // The option has to be the last three words, so text after OPTION is a fault too.
    const bool option = pos + 3 == words.size() && IsKeyword(words[pos], "WITH")
        && (IsKeyword(words[pos + 1], "ADMIN") || IsKeyword(words[pos + 1], "GRANT")
            || IsKeyword(words[pos + 1], "HIERARCHY"))
        && IsKeyword(words[pos + 2], "OPTION");
    return pos == words.size() || option ? QString() : BadStatementAt(words, pos);
}

// The fault of a statement after the CREATE USER: a GRANT to the user or an ALTER USER of the user.
QString LaterStatementFault(const QList<TWord>& words, const QString& name, const TUserSourceNames& known)
{
    if (IsKeyword(words[0], "GRANT"))
        return GrantFault(words, name, known);
    // Only the user's name is checked in an ALTER USER; its clauses are not read.
    if (words.size() >= 3 && IsKeyword(words[0], "ALTER") && IsKeyword(words[1], "USER") && NameOf(words[2]) == name)
        return {};
    return BadStatementAt(words, 0);
}

} // namespace

QString UserSourceFault(const QStringList& lines, const QString& name, const TUserSourceNames& known)
{
    const QList<QList<TWord>> statements = Statements(lines);
    // value(0) gives an empty list when the source holds no statement, which the size test then
    // reports as a missing CREATE USER.
    const QList<TWord> words = statements.value(0);
    if (words.size() < 3 || !IsKeyword(words[0], "CREATE") || !IsKeyword(words[1], "USER") || NameOf(words[2]) != name)
        return checkmsg::NotCreateUser.arg(name);
    if (const QString fault = TClauseReader(words, known).Fault(); !fault.isEmpty())
        return fault;
    for (qsizetype i = 1; i < statements.size(); ++i) {
        if (const QString fault = LaterStatementFault(statements[i], name, known); !fault.isEmpty())
            return fault;
    }
    return {};
}
