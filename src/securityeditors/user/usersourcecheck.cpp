#include "securityeditors/user/usersourcecheck.h"

#include "sqleditor/sqllexer.h"

#include <QList>

namespace {

namespace checkmsg {
const QString NotCreateUser
    = QStringLiteral("ソースの最初の文が CREATE USER %1 ではありません。ユーザーを削除せずに中止しました。");
const QString BadClause = QStringLiteral(
    "ソースの %1 行目「%2」は CREATE USER 文の句として正しくありません。ユーザーを削除せずに中止しました。");
const QString Unfinished
    = QStringLiteral("ソースの CREATE USER 文が途中で終わっています。ユーザーを削除せずに中止しました。");
const QString NoTablespace = QStringLiteral("表領域 %1 が見つかりません。ユーザーを削除せずに中止しました。");
const QString NoProfile = QStringLiteral("プロファイル %1 が見つかりません。ユーザーを削除せずに中止しました。");
} // namespace checkmsg

struct TWord
{
    QString text; // as written
    bool quoted = false; // a quoted name or text
    int line = 0; // 1-based
};

// The words of the first statement: up to its ";" or a line holding only "/".
QList<TWord> FirstStatement(const QStringList& lines)
{
    QStringList statement;
    for (const QString& line : lines) {
        if (line.trimmed() == u'/')
            break;
        statement.append(line);
    }
    const QString text = statement.join(u'\n');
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
            if (value == u';')
                return words;
            words.append({ value, token.kind == sqllexer::TokenKind::Literal, line });
            line += int(value.count(u'\n'));
            break;
        }
    }
    return words;
}

// A name as the dictionary keeps it: quoted as written, otherwise in upper case.
QString NameOf(const TWord& word)
{
    if (word.quoted && word.text.size() >= 2 && word.text.startsWith(u'"'))
        return word.text.mid(1, word.text.size() - 2);
    return word.text.toUpper();
}

bool IsKeyword(const TWord& word, const char* keyword)
{
    return !word.quoted && word.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

const QString kSizeUnits = QStringLiteral("KMGTPE");

bool IsSizeUnit(const QString& text)
{
    return text.size() == 1 && kSizeUnits.contains(text.toUpper());
}

// A whole number, with or without a unit letter after it.
bool IsQuotaSize(const QString& text)
{
    QString digits = text;
    if (!digits.isEmpty() && IsSizeUnit(digits.back()))
        digits.chop(1);
    bool number = false;
    digits.toULongLong(&number);
    return number;
}

bool Known(const QStringList& names, const QString& name)
{
    return names.isEmpty() || names.contains(name);
}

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
        FPos = 3;
        while (FPos < FWords.size()) {
            const qsizetype start = FPos;
            const QString fault = Clause();
            if (!fault.isEmpty())
                return fault;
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
        if (pos >= FWords.size())
            return checkmsg::Unfinished;
        return checkmsg::BadClause.arg(FWords[pos].line).arg(FWords[pos].text);
    }

    const QList<TWord>& FWords;
    const TUserSourceNames& FKnown;
    qsizetype FPos = 0;
};

} // namespace

QString UserSourceFault(const QStringList& lines, const QString& name, const TUserSourceNames& known)
{
    const QList<TWord> words = FirstStatement(lines);
    if (words.size() < 3 || !IsKeyword(words[0], "CREATE") || !IsKeyword(words[1], "USER") || NameOf(words[2]) != name)
        return checkmsg::NotCreateUser.arg(name);
    return TClauseReader(words, known).Fault();
}
