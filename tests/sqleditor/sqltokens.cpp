#include "sqltokens.h"

#include <QCryptographicHash>

#include <algorithm>
#include <functional>

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'.' || c.unicode() >= 0x80;
}

// Upper-casing first makes letters whose case round trip is not one to one ("ı", "ß") compare as the
// formatter leaves them. Plain ASCII words, nearly all of them, are folded without a copy of their own.
void Fold(QStringView word, QString& folded)
{
    const bool ascii = std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        folded = word.toString().toUpper().toCaseFolded();
        return;
    }
    folded.resize(word.size());
    for (qsizetype i = 0; i < word.size(); ++i)
        folded[i] = word[i].toLower();
}

enum class Kind { Name, Quoted, Comment, Operator };

QStringView KindText(Kind kind)
{
    switch (kind) {
    case Kind::Name:
        return u"name:";
    case Kind::Quoted:
        return u"quoted:";
    case Kind::Comment:
        return u"comment:";
    case Kind::Operator:
        break;
    }
    return u"op:";
}

class Reader
{
public:
    explicit Reader(const QString& text)
        : FText(text)
    {
    }

    // Hands out each token as its kind ("name:", "quoted:", "comment:", "op:") and its text, names folded.
    void Run(const std::function<void(QStringView kind, QStringView text)>& take)
    {
        QString folded;
        while (FPos < FText.size()) {
            const QChar c = FText[FPos];
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
                ++FPos;
                continue;
            }
            const qsizetype start = FPos;
            const Kind kind = Next();
            const QStringView text = QStringView(FText).sliced(start, FPos - start);
            if (kind == Kind::Name)
                Fold(text, folded);
            take(KindText(kind), kind == Kind::Name ? QStringView(folded) : text);
        }
    }

private:
    QChar At(qsizetype pos) const { return pos < FText.size() ? FText[pos] : QChar(); }

    Kind Next()
    {
        const QChar c = FText[FPos];
        if (c == u'-' && At(FPos + 1) == u'-') {
            while (FPos < FText.size() && FText[FPos] != u'\r' && FText[FPos] != u'\n')
                ++FPos;
            return Kind::Comment;
        }
        if (c == u'/' && At(FPos + 1) == u'*') {
            const qsizetype end = FText.indexOf(u"*/", FPos + 2);
            FPos = end < 0 ? FText.size() : end + 2;
            return Kind::Comment;
        }
        if (c == u'\'' || c == u'"') {
            Quoted(c);
            return Kind::Quoted;
        }
        if (IsNameChar(c)) {
            const qsizetype start = FPos;
            while (FPos < FText.size() && IsNameChar(FText[FPos]))
                ++FPos;
            const QStringView prefix = QStringView(FText).sliced(start, FPos - start);
            const auto is = [&prefix](QStringView word) { return prefix.compare(word, Qt::CaseInsensitive) == 0; };
            if (At(FPos) == u'\'' && (is(u"N") || is(u"Q") || is(u"NQ"))) {
                if (is(u"N"))
                    Quoted(u'\'');
                else
                    AlternativeQuoted();
                return Kind::Quoted;
            }
            return Kind::Name;
        }
        static constexpr char16_t kOperators[][3]
            = { u"<=", u">=", u"<>", u"!=", u"^=", u"~=", u":=", u"=>", u"**", u"||" };
        const char16_t second = At(FPos + 1).unicode();
        for (const char16_t* op : kOperators) {
            if (op[0] == c.unicode() && op[1] == second) {
                FPos += 2;
                return Kind::Operator;
            }
        }
        ++FPos;
        return Kind::Operator;
    }

    void Quoted(QChar quote)
    {
        ++FPos;
        while (FPos < FText.size()) {
            if (FText[FPos] == quote) {
                if (At(FPos + 1) != quote) {
                    ++FPos;
                    return;
                }
                ++FPos;
            }
            ++FPos;
        }
    }

    void AlternativeQuoted()
    {
        ++FPos;
        if (FPos >= FText.size())
            return;
        const QChar open = FText[FPos++];
        const QChar close = open == u'[' ? u']'
            : open == u'{'               ? u'}'
            : open == u'('               ? u')'
            : open == u'<'               ? u'>'
                                         : open;
        while (FPos < FText.size()) {
            if (FText[FPos] == close && At(FPos + 1) == u'\'') {
                FPos += 2;
                return;
            }
            ++FPos;
        }
    }

    const QString& FText;
    qsizetype FPos = 0;
};

} // namespace

QStringList SqlTokenStream(const QString& text)
{
    QStringList tokens;
    Reader(text).Run([&](QStringView kind, QStringView token) { tokens.append(kind.toString().append(token)); });
    return tokens;
}

QByteArray SqlTokenDigest(const QString& text)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](QStringView part) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(part.data()), part.size() * 2));
    };
    Reader(text).Run([&](QStringView kind, QStringView token) {
        add(kind);
        add(token);
        hash.addData(QByteArrayView("\0", 2));
    });
    return hash.result();
}
