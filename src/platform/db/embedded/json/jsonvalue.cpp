#include "platform/db/embedded/json/jsonvalue.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace platform::db::embedded {

namespace {

class JsonReader
{
public:
    explicit JsonReader(const QString& text)
        : m_text(text)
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

    bool literal(const QString& word)
    {
        if (QStringView(m_text).mid(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    bool string(QString& out)
    {
        if (m_at >= m_text.size() || m_text[m_at] != u'"')
            return false;
        ++m_at;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at++];
            if (c == u'"')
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
            static const QString plain = QStringLiteral("\"\\/bfnrt");
            static const QString meant = QStringLiteral("\"\\/\b\f\n\r\t");
            if (const qsizetype k = plain.indexOf(e); k >= 0) {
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

    bool number(QString& out)
    {
        const qsizetype start = m_at;
        auto digits = [&] {
            const qsizetype from = m_at;
            while (m_at < m_text.size() && m_text[m_at].isDigit())
                ++m_at;
            return m_at > from;
        };
        if (m_at < m_text.size() && m_text[m_at] == u'-')
            ++m_at;
        if (!digits())
            return false;
        if (m_at < m_text.size() && m_text[m_at] == u'.') {
            ++m_at;
            if (!digits())
                return false;
        }
        if (m_at < m_text.size() && (m_text[m_at] == u'e' || m_text[m_at] == u'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == u'+' || m_text[m_at] == u'-'))
                ++m_at;
            if (!digits())
                return false;
        }
        out = m_text.mid(start, m_at - start);
        return true;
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
                if (!string(name))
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
        if (c == u'"') {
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
    qsizetype m_at = 0;
};

// One step of a path: a member (by name, or all with "*"), or array elements (by positions, or all).
struct PathStep
{
    bool member = false;
    QString name; // empty with `all`
    bool all = false;
    // Array positions as ranges; a negative bound counts back from the last element (-1 is "last").
    std::vector<std::pair<qint64, qint64>> ranges;
};

class PathReader
{
public:
    explicit PathReader(const QString& path)
        : m_path(path.trimmed())
    {
    }

    std::optional<std::vector<PathStep>> steps()
    {
        std::vector<PathStep> steps;
        if (!m_path.startsWith(u'$'))
            return std::nullopt;
        m_at = 1;
        while (skipBlanks(), m_at < m_path.size()) {
            PathStep step;
            const QChar c = m_path[m_at++];
            if (c == u'.') {
                step.member = true;
                if (!memberName(step))
                    return std::nullopt;
            } else if (c == u'[') {
                if (!positions(step))
                    return std::nullopt;
            } else {
                return std::nullopt;
            }
            steps.push_back(std::move(step));
        }
        return steps;
    }

private:
    void skipBlanks()
    {
        while (m_at < m_path.size() && m_path[m_at].isSpace())
            ++m_at;
    }

    bool memberName(PathStep& step)
    {
        if (m_at < m_path.size() && m_path[m_at] == u'*') {
            ++m_at;
            step.all = true;
            return true;
        }
        if (m_at < m_path.size() && m_path[m_at] == u'"') {
            const qsizetype end = m_path.indexOf(u'"', m_at + 1);
            if (end < 0)
                return false;
            step.name = m_path.mid(m_at + 1, end - m_at - 1);
            m_at = end + 1;
            return true;
        }
        const qsizetype start = m_at;
        while (
            m_at < m_path.size() && (m_path[m_at].isLetterOrNumber() || m_path[m_at] == u'_' || m_path[m_at] == u'$'))
            ++m_at;
        step.name = m_path.mid(start, m_at - start);
        return !step.name.isEmpty();
    }

    std::optional<qint64> position()
    {
        skipBlanks();
        if (QStringView(m_path).mid(m_at).startsWith(u"last")) {
            m_at += 4;
            skipBlanks();
            qint64 back = 0;
            if (m_at < m_path.size() && m_path[m_at] == u'-') {
                ++m_at;
                const std::optional<qint64> n = position();
                if (!n || *n < 0)
                    return std::nullopt;
                back = *n;
            }
            return -1 - back;
        }
        const qsizetype start = m_at;
        while (m_at < m_path.size() && m_path[m_at].isDigit())
            ++m_at;
        if (m_at == start)
            return std::nullopt;
        return m_path.mid(start, m_at - start).toLongLong();
    }

    bool positions(PathStep& step)
    {
        skipBlanks();
        if (m_at < m_path.size() && m_path[m_at] == u'*') {
            ++m_at;
            skipBlanks();
            step.all = true;
        } else {
            for (;;) {
                const std::optional<qint64> low = position();
                if (!low)
                    return false;
                skipBlanks();
                qint64 high = *low;
                if (QStringView(m_path).mid(m_at).startsWith(u"to")) {
                    m_at += 2;
                    const std::optional<qint64> to = position();
                    if (!to)
                        return false;
                    high = *to;
                    skipBlanks();
                }
                step.ranges.emplace_back(*low, high);
                if (m_at < m_path.size() && m_path[m_at] == u',') {
                    ++m_at;
                    continue;
                }
                break;
            }
        }
        if (m_at >= m_path.size() || m_path[m_at] != u']')
            return false;
        ++m_at;
        return true;
    }

    QString m_path;
    qsizetype m_at = 0;
};

void applyStep(const PathStep& step, const JsonValue& v, std::vector<const JsonValue*>& out)
{
    if (step.member) {
        if (v.kind == JsonValue::Kind::Array) {
            for (const JsonValue& item : v.items)
                applyStep(step, item, out);
            return;
        }
        for (qsizetype i = 0; i < v.names.size(); ++i) {
            if (step.all || v.names[i] == step.name)
                out.push_back(&v.items[size_t(i)]);
        }
        return;
    }
    if (v.kind != JsonValue::Kind::Array) {
        const bool first = step.all || std::any_of(step.ranges.begin(), step.ranges.end(), [](const auto& r) {
            return r.first == 0 || r.first == -1;
        });
        if (first)
            out.push_back(&v);
        return;
    }
    const qint64 count = qint64(v.items.size());
    if (step.all) {
        for (const JsonValue& item : v.items)
            out.push_back(&item);
        return;
    }
    for (auto [low, high] : step.ranges) {
        low = low < 0 ? count + low : low;
        high = high < 0 ? count + high : high;
        for (qint64 i = std::max<qint64>(low, 0); i <= high && i < count; ++i)
            out.push_back(&v.items[size_t(i)]);
    }
}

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

std::optional<JsonValue> parseJson(const QString& text)
{
    return JsonReader(text).document();
}

std::optional<std::vector<const JsonValue*>> selectJson(const JsonValue& root, const QString& path)
{
    const std::optional<std::vector<PathStep>> steps = PathReader(path).steps();
    if (!steps)
        return std::nullopt;
    std::vector<const JsonValue*> current { &root };
    for (const PathStep& step : *steps) {
        std::vector<const JsonValue*> next;
        for (const JsonValue* v : current)
            applyStep(step, *v, next);
        current = std::move(next);
    }
    return current;
}

} // namespace platform::db::embedded
