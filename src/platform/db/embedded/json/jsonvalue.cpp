#include "platform/db/embedded/json/jsonvalue.h"

#include <QSet>
#include <QStringList>

namespace platform::db::embedded {

namespace {

class JsonReader
{
public:
    JsonReader(const QString& text, bool strict)
        : m_text(text)
        , m_strict(strict)
    {
    }

    std::optional<JsonValue> document()
    {
        JsonValue v;
        if (!value(v, 0))
            return std::nullopt;
        skipBlanks();
        if (m_at != m_text.size())
            return std::nullopt;
        return v;
    }

private:
    static constexpr int kMaxDepth = 1000;

    void skipBlanks()
    {
        while (m_at < m_text.size()
            && (m_text[m_at] == u' ' || m_text[m_at] == u'\t' || m_text[m_at] == u'\n' || m_text[m_at] == u'\r'))
            ++m_at;
    }

    // true, false and null: in lax syntax in any case.
    bool literal(const QString& word)
    {
        if (QStringView(m_text).mid(m_at, word.size()).compare(word, m_strict ? Qt::CaseSensitive : Qt::CaseInsensitive)
            != 0)
            return false;
        m_at += word.size();
        return true;
    }

    bool atQuote() const
    {
        return m_at < m_text.size() && (m_text[m_at] == u'"' || (!m_strict && m_text[m_at] == u'\''));
    }

    // A string in double quotes, or in lax syntax in single quotes.
    bool string(QString& out)
    {
        if (!atQuote())
            return false;
        const QChar quote = m_text[m_at++];
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at++];
            if (c == quote)
                return true;
            if (c.unicode() < 0x20)
                return false;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const QChar e = m_text[m_at++];
            static const QString plain = QStringLiteral("\"\\/bfnrt'");
            static const QString meant = QStringLiteral("\"\\/\b\f\n\r\t'");
            if (const qsizetype k = plain.indexOf(e); k >= 0 && !(m_strict && e == u'\'')) {
                out += meant[k];
            } else if (e == u'u' && m_at + 4 <= m_text.size()) {
                bool ok = false;
                const ushort code = m_text.mid(m_at, 4).toUShort(&ok, 16);
                if (!ok)
                    return false;
                out += QChar(code);
                m_at += 4;
            } else {
                return false;
            }
        }
        return false;
    }

    // A member's name without quotes, as lax syntax takes it: letters, digits, '_' and '$', not first a digit.
    bool bareName(QString& out)
    {
        const qsizetype start = m_at;
        while (!m_strict && m_at < m_text.size()
            && (m_text[m_at].isLetter() || m_text[m_at] == u'_' || m_text[m_at] == u'$'
                || (m_at > start && m_text[m_at].isDigit())))
            ++m_at;
        out = m_text.mid(start, m_at - start);
        return m_at > start;
    }

    // A number as JSON writes it; lax syntax takes a leading '+' and a '.' without digits on one side, and the
    // number keeps the strict form.
    bool number(QString& out)
    {
        const qsizetype start = m_at;
        auto digits = [&] {
            const qsizetype from = m_at;
            while (m_at < m_text.size() && m_text[m_at].isDigit())
                ++m_at;
            return m_at > from;
        };
        if (m_at < m_text.size() && (m_text[m_at] == u'-' || (!m_strict && m_text[m_at] == u'+')))
            ++m_at;
        const bool whole = digits();
        bool fraction = false;
        if (m_at < m_text.size() && m_text[m_at] == u'.') {
            ++m_at;
            fraction = digits();
        }
        if (m_strict ? !whole || (m_text[m_at - 1] == u'.') : !whole && !fraction)
            return false;
        if (m_at < m_text.size() && (m_text[m_at] == u'e' || m_text[m_at] == u'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == u'+' || m_text[m_at] == u'-'))
                ++m_at;
            if (!digits())
                return false;
        }
        out = m_text.mid(start, m_at - start);
        if (!m_strict)
            out = strictNumber(out);
        return true;
    }

    static QString strictNumber(QString n)
    {
        if (n.startsWith(u'+'))
            n.remove(0, 1);
        const qsizetype sign = n.startsWith(u'-') ? 1 : 0;
        if (n.mid(sign).startsWith(u'.'))
            n.insert(sign, u'0');
        const qsizetype point = n.indexOf(u'.');
        if (point >= 0 && (point + 1 == n.size() || !n[point + 1].isDigit()))
            n.remove(point, 1);
        return n;
    }

    bool value(JsonValue& v, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        skipBlanks();
        if (m_at >= m_text.size())
            return false;
        const QChar c = m_text[m_at];
        if (c == u'{') {
            ++m_at;
            v.kind = JsonValue::Kind::Object;
            QSet<QString> names;
            skipBlanks();
            if (m_at < m_text.size() && m_text[m_at] == u'}') {
                ++m_at;
                return true;
            }
            for (;;) {
                skipBlanks();
                QString name;
                if (!(atQuote() ? string(name) : bareName(name)))
                    return false;
                skipBlanks();
                if (m_at >= m_text.size() || m_text[m_at] != u':')
                    return false;
                ++m_at;
                JsonValue member;
                if (!value(member, depth + 1))
                    return false;
                v.duplicateKeys = v.duplicateKeys || member.duplicateKeys || names.contains(name);
                names.insert(name);
                v.names.append(name);
                v.items.push_back(std::move(member));
                skipBlanks();
                if (m_at < m_text.size() && m_text[m_at] == u',') {
                    ++m_at;
                    continue;
                }
                if (m_at < m_text.size() && m_text[m_at] == u'}') {
                    ++m_at;
                    return true;
                }
                return false;
            }
        }
        if (c == u'[') {
            ++m_at;
            v.kind = JsonValue::Kind::Array;
            skipBlanks();
            if (m_at < m_text.size() && m_text[m_at] == u']') {
                ++m_at;
                return true;
            }
            for (;;) {
                JsonValue item;
                if (!value(item, depth + 1))
                    return false;
                v.duplicateKeys = v.duplicateKeys || item.duplicateKeys;
                v.items.push_back(std::move(item));
                skipBlanks();
                if (m_at < m_text.size() && m_text[m_at] == u',') {
                    ++m_at;
                    continue;
                }
                if (m_at < m_text.size() && m_text[m_at] == u']') {
                    ++m_at;
                    return true;
                }
                return false;
            }
        }
        if (atQuote()) {
            v.kind = JsonValue::Kind::String;
            return string(v.scalar);
        }
        for (const QString& word : { QStringLiteral("true"), QStringLiteral("false") }) {
            if (literal(word)) {
                v.kind = JsonValue::Kind::Boolean;
                v.scalar = word;
                return true;
            }
        }
        if (literal(QStringLiteral("null"))) {
            v.kind = JsonValue::Kind::Null;
            return true;
        }
        v.kind = JsonValue::Kind::Number;
        return number(v.scalar);
    }

    const QString& m_text;
    bool m_strict;
    qsizetype m_at = 0;
};

} // namespace

QString jsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

QString JsonValue::text() const
{
    switch (kind) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Boolean:
    case Kind::Number:
        return scalar;
    case Kind::String:
        return jsonString(scalar);
    case Kind::Array: {
        QStringList parts;
        for (const JsonValue& item : items)
            parts.append(item.text());
        return u'[' + parts.join(u',') + u']';
    }
    case Kind::Object: {
        QStringList parts;
        for (qsizetype i = 0; i < names.size(); ++i)
            parts.append(jsonString(names[i]) + u':' + items[size_t(i)].text());
        return u'{' + parts.join(u',') + u'}';
    }
    }
    return QString();
}

namespace {

void writePretty(const JsonValue& v, const QString& indent, QString& out)
{
    if (!v.isContainer() || v.items.empty()) {
        out += v.kind == JsonValue::Kind::Object ? QStringLiteral("{}") : v.text();
        return;
    }
    const bool object = v.kind == JsonValue::Kind::Object;
    const QString inner = indent + QStringLiteral("  ");
    out += object ? u'{' : u'[';
    for (size_t i = 0; i < v.items.size(); ++i) {
        out += (i == 0 ? QStringLiteral("\n") : QStringLiteral(",\n")) + inner;
        const JsonValue& item = v.items[i];
        if (object) {
            out += jsonString(v.names[qsizetype(i)]) + QStringLiteral(" :");
            out += item.isContainer() && !item.items.empty() ? QStringLiteral("\n") + inner : QStringLiteral(" ");
        }
        writePretty(item, inner, out);
    }
    out += QStringLiteral("\n") + indent + (object ? u'}' : u']');
}

} // namespace

QString JsonValue::prettyText() const
{
    QString out;
    writePretty(*this, QString(), out);
    return out;
}

JsonValue mergePatch(const JsonValue& target, const JsonValue& patch)
{
    if (patch.kind != JsonValue::Kind::Object)
        return patch;
    JsonValue merged;
    merged.kind = JsonValue::Kind::Object;
    if (target.kind == JsonValue::Kind::Object) {
        merged.names = target.names;
        merged.items = target.items;
    }
    for (qsizetype i = 0; i < patch.names.size(); ++i) {
        const JsonValue& change = patch.items[size_t(i)];
        const qsizetype at = merged.names.indexOf(patch.names[i]);
        if (change.kind == JsonValue::Kind::Null) {
            if (at >= 0) {
                merged.names.removeAt(at);
                merged.items.erase(merged.items.begin() + at);
            }
        } else if (at >= 0) {
            merged.items[size_t(at)] = mergePatch(merged.items[size_t(at)], change);
        } else {
            merged.names.append(patch.names[i]);
            merged.items.push_back(mergePatch(JsonValue(), change));
        }
    }
    return merged;
}

std::optional<JsonValue> parseJson(const QString& text, bool strict)
{
    return JsonReader(text, strict).document();
}

} // namespace platform::db::embedded
