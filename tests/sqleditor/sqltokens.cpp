#include "sqltokens.h"

#include <QCryptographicHash>

#include <functional>

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'.' || c.unicode() >= 0x80;
}

// Upper-casing first makes letters whose case round trip is not one to one ("ı", "ß") compare as the
// formatter leaves them.
QString Folded(QStringView word)
{
    return word.toString().toUpper().toCaseFolded();
}

class Reader
{
public:
    explicit Reader(const QString& text)
        : FText(text)
    {
    }

    void Run(const std::function<void(const QString&)>& take)
    {
        while (FPos < FText.size()) {
            const QChar c = FText[FPos];
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
                ++FPos;
                continue;
            }
            const qsizetype start = FPos;
            const QString kind = Next();
            const QStringView text = QStringView(FText).sliced(start, FPos - start);
            take(kind + (kind == "name:" ? Folded(text) : text.toString()));
        }
    }

private:
    QChar At(qsizetype pos) const { return pos < FText.size() ? FText[pos] : QChar(); }

    QString Next()
    {
        const QChar c = FText[FPos];
        if (c == u'-' && At(FPos + 1) == u'-') {
            while (FPos < FText.size() && FText[FPos] != u'\r' && FText[FPos] != u'\n')
                ++FPos;
            return "comment:";
        }
        if (c == u'/' && At(FPos + 1) == u'*') {
            const qsizetype end = FText.indexOf(u"*/", FPos + 2);
            FPos = end < 0 ? FText.size() : end + 2;
            return "comment:";
        }
        if (c == u'\'' || c == u'"') {
            Quoted(c);
            return "quoted:";
        }
        if (IsNameChar(c)) {
            const qsizetype start = FPos;
            while (FPos < FText.size() && IsNameChar(FText[FPos]))
                ++FPos;
            const QString prefix = FText.mid(start, FPos - start).toUpper();
            if (At(FPos) == u'\'' && (prefix == "N" || prefix == "Q" || prefix == "NQ")) {
                if (prefix == "N")
                    Quoted(u'\'');
                else
                    AlternativeQuoted();
                return "quoted:";
            }
            return "name:";
        }
        static const QStringList kOperators { "<=", ">=", "<>", "!=", "^=", "~=", ":=", "=>", "**", "||" };
        for (const QString& op : kOperators) {
            if (QStringView(FText).sliced(FPos).startsWith(op)) {
                FPos += 2;
                return "op:";
            }
        }
        ++FPos;
        return "op:";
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
    Reader(text).Run([&](const QString& token) { tokens.append(token); });
    return tokens;
}

QByteArray SqlTokenDigest(const QString& text)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Reader(text).Run([&](const QString& token) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(token.constData()), token.size() * 2));
        hash.addData(QByteArrayView("\0", 2));
    });
    return hash.result();
}
