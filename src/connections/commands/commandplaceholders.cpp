#include "connections/commands/commandplaceholders.h"

#include "shell/sqlquoting.h"

#include <QRegularExpression>

namespace {
enum class TPlace { Code, Literal, QuotedName, LineComment, BlockComment };

struct TPlaceholder
{
    int Length = 0; // characters after the "&"; 0 for none
    int Index = 0; // into the values
};

const QString kNamed[] = { QStringLiteral("NAME"), QStringLiteral("OWNER"), QStringLiteral("TYPE") };
constexpr int kNamedIndex[] = { 0, 1, 2 };

// The placeholder after the "&" at position at; numbers take their longest prefix that names a value.
TPlaceholder placeholderAt(const QString& sql, qsizetype at, int highestNumber)
{
    for (int i = 0; i < 3; ++i) {
        if (sql.mid(at + 1, kNamed[i].size()).compare(kNamed[i], Qt::CaseInsensitive) == 0)
            return { int(kNamed[i].size()), kNamedIndex[i] };
    }
    qsizetype end = at + 1;
    while (end < sql.size() && sql[end].isDigit() && sql[end].unicode() < 128)
        ++end;
    for (qsizetype length = end - at - 1; length > 0; --length) {
        bool ok = false;
        const int number = sql.mid(at + 1, length).toInt(&ok);
        if (ok && (number == 0 || number <= highestNumber))
            return { int(length), number };
    }
    return {};
}

bool plainValue(const QString& value)
{
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}\\p{N}_$#.:/ ]*$"));
    return plain.match(value).hasMatch();
}

QString placed(const QString& value, int index, TPlace place)
{
    switch (place) {
    case TPlace::Literal:
        return QString(value).replace(u'\'', QStringLiteral("''"));
    case TPlace::QuotedName:
        if (value.contains(u'"'))
            throw EInvalidIdentifier(value.toStdString());
        return value;
    case TPlace::LineComment:
        return QString(value).replace(u'\r', u' ').replace(u'\n', u' ');
    case TPlace::BlockComment:
        return QString(value).replace(QStringLiteral("*/"), QStringLiteral("* /"));
    case TPlace::Code:
        break;
    }
    if (value.isEmpty())
        return value;
    const bool name = index <= 1;
    return !name && plainValue(value) ? value : QuoteIdentifier(value);
}

// The place that follows the character at i, and how many characters the sign that changes it takes.
TPlace nextPlace(const QString& sql, qsizetype i, TPlace place, int& signLength)
{
    const QChar c = sql[i];
    const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
    signLength = 1;
    switch (place) {
    case TPlace::Code:
        if (c == u'\'')
            return TPlace::Literal;
        if (c == u'"')
            return TPlace::QuotedName;
        if (c == u'-' && next == u'-') {
            signLength = 2;
            return TPlace::LineComment;
        }
        if (c == u'/' && next == u'*') {
            signLength = 2;
            return TPlace::BlockComment;
        }
        return place;
    case TPlace::Literal:
        return c == u'\'' ? TPlace::Code : place;
    case TPlace::QuotedName:
        return c == u'"' ? TPlace::Code : place;
    case TPlace::LineComment:
        return c == u'\n' ? TPlace::Code : place;
    case TPlace::BlockComment:
        if (c == u'*' && next == u'/') {
            signLength = 2;
            return TPlace::Code;
        }
        return place;
    }
    return place;
}
} // namespace

QString SubstitutePlaceholders(const QString& sql, const QStringList& values)
{
    const int highestNumber = int(values.size()) - 2;
    QString result;
    result.reserve(sql.size());
    TPlace place = TPlace::Code;
    for (qsizetype i = 0; i < sql.size();) {
        if (sql[i] == u'&') {
            const TPlaceholder found = placeholderAt(sql, i, highestNumber);
            if (found.Length > 0) {
                result += placed(values.value(found.Index), found.Index, place);
                i += 1 + found.Length;
                continue;
            }
        }
        int signLength = 1;
        place = nextPlace(sql, i, place, signLength);
        result += sql.mid(i, signLength);
        i += signLength;
    }
    return result;
}
