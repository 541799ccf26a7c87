#include "platform/db/embedded/json/jsonpath.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform::db::embedded {

namespace {

struct Condition;

// One step of a path: a member (by name, or all with "*"), array elements (by positions, or all), a filter, or an
// item method.
struct PathStep
{
    enum class Kind { Member, Elements, Filter, Method };
    Kind kind = Kind::Member;
    QString name; // a member's name (empty with `all`), or the method's
    bool all = false;
    // Array positions as ranges; a negative bound counts back from the last element (-1 is "last").
    std::vector<std::pair<qint64, qint64>> ranges;
    std::shared_ptr<const Condition> filter;
};

// A side of a comparison: a path from the current value (@...), a variable ($name) or a literal.
struct Operand
{
    enum class Kind { Path, Variable, Literal };
    Kind kind = Kind::Literal;
    std::vector<PathStep> path;
    QString variable;
    JsonValue literal;
};

struct Condition
{
    enum class Kind { And, Or, Not, Exists, Compare };
    Kind kind = Kind::Compare;
    std::vector<Condition> operands; // And, Or, Not
    QString op; // Compare: "==", "!=", "<", "<=", ">", ">="
    Operand left; // Compare, and the path of Exists
    Operand right;
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

class PathReader
{
public:
    explicit PathReader(const QString& path)
        : m_path(path)
    {
    }

    std::optional<std::vector<PathStep>> path()
    {
        skipBlanks();
        if (!accept(u'$'))
            return std::nullopt;
        std::vector<PathStep> out;
        if (!steps(out))
            return std::nullopt;
        skipBlanks();
        if (m_at != m_path.size())
            return std::nullopt;
        return out;
    }

private:
    static bool isMethod(const QString& name)
    {
        static const QStringList methods = { "size", "type", "number", "string", "length", "upper", "lower" };
        return methods.contains(name);
    }

    void skipBlanks()
    {
        while (m_at < m_path.size() && m_path[m_at].isSpace())
            ++m_at;
    }

    bool peek(QChar c) const { return m_at < m_path.size() && m_path[m_at] == c; }

    bool accept(QChar c)
    {
        if (!peek(c))
            return false;
        ++m_at;
        return true;
    }

    bool acceptWord(QStringView word)
    {
        skipBlanks();
        if (!QStringView(m_path).mid(m_at).startsWith(word))
            return false;
        const qsizetype end = m_at + word.size();
        if (end < m_path.size() && isNameChar(m_path[end]) && isNameChar(word.back()))
            return false;
        m_at = end;
        return true;
    }

    QString name()
    {
        const qsizetype start = m_at;
        while (m_at < m_path.size() && isNameChar(m_path[m_at]))
            ++m_at;
        return m_path.mid(start, m_at - start);
    }

    bool quoted(QString& out)
    {
        if (!accept(u'"'))
            return false;
        while (m_at < m_path.size() && m_path[m_at] != u'"') {
            if (m_path[m_at] == u'\\' && m_at + 1 < m_path.size())
                ++m_at;
            out += m_path[m_at++];
        }
        return accept(u'"');
    }

    bool steps(std::vector<PathStep>& out)
    {
        for (;;) {
            skipBlanks();
            PathStep step;
            if (accept(u'.')) {
                skipBlanks();
                if (!member(step))
                    return false;
            } else if (accept(u'[')) {
                step.kind = PathStep::Kind::Elements;
                if (!positions(step))
                    return false;
            } else if (accept(u'?')) {
                skipBlanks();
                if (!accept(u'('))
                    return false;
                Condition c;
                if (!condition(c) || (skipBlanks(), !accept(u')')))
                    return false;
                step.kind = PathStep::Kind::Filter;
                step.filter = std::make_shared<const Condition>(std::move(c));
            } else {
                return true;
            }
            out.push_back(std::move(step));
        }
    }

    bool member(PathStep& step)
    {
        if (accept(u'*')) {
            step.all = true;
            return true;
        }
        if (peek(u'"'))
            return quoted(step.name);
        step.name = name();
        if (step.name.isEmpty())
            return false;
        skipBlanks();
        if (!isMethod(step.name) || !accept(u'('))
            return true;
        skipBlanks();
        step.kind = PathStep::Kind::Method;
        return accept(u')');
    }

    std::optional<qint64> position()
    {
        skipBlanks();
        if (acceptWord(u"last")) {
            skipBlanks();
            qint64 back = 0;
            if (accept(u'-')) {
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
        if (accept(u'*')) {
            step.all = true;
        } else {
            do {
                const std::optional<qint64> low = position();
                if (!low)
                    return false;
                qint64 high = *low;
                if (acceptWord(u"to")) {
                    const std::optional<qint64> to = position();
                    if (!to)
                        return false;
                    high = *to;
                }
                step.ranges.emplace_back(*low, high);
                skipBlanks();
            } while (accept(u','));
        }
        skipBlanks();
        return accept(u']');
    }

    // condition: conjunction ("||" conjunction)...; conjunction: primary ("&&" primary)...
    // Filters and parentheses nest at most kMaxDepth deep: reading and walking them recurse.
    bool condition(Condition& out)
    {
        if (m_depth == kMaxDepth)
            return false;
        ++m_depth;
        const bool read = chain(out, u"||", Condition::Kind::Or, [this](Condition& c) {
            return chain(c, u"&&", Condition::Kind::And, [this](Condition& p) { return primary(p); });
        });
        --m_depth;
        return read;
    }

    template <typename Next> bool chain(Condition& out, QStringView op, Condition::Kind kind, Next next)
    {
        Condition first;
        if (!next(first))
            return false;
        if (!acceptWord(op)) {
            out = std::move(first);
            return true;
        }
        out.kind = kind;
        out.operands.push_back(std::move(first));
        do {
            Condition more;
            if (!next(more))
                return false;
            out.operands.push_back(std::move(more));
        } while (acceptWord(op));
        return true;
    }

    bool primary(Condition& out)
    {
        skipBlanks();
        if (accept(u'!')) {
            out.kind = Condition::Kind::Not;
            out.operands.emplace_back();
            skipBlanks();
            return accept(u'(') && condition(out.operands.back()) && (skipBlanks(), accept(u')'));
        }
        if (accept(u'('))
            return condition(out) && (skipBlanks(), accept(u')'));
        if (acceptWord(u"exists")) {
            out.kind = Condition::Kind::Exists;
            skipBlanks();
            return accept(u'(') && operand(out.left) && out.left.kind == Operand::Kind::Path
                && (skipBlanks(), accept(u')'));
        }
        if (!operand(out.left))
            return false;
        skipBlanks();
        for (const QStringView op : { u"==", u"!=", u"<>", u"<=", u">=", u"<", u">" }) {
            if (acceptWord(op)) {
                out.op = op == u"<>" ? QStringLiteral("!=") : op.toString();
                return operand(out.right);
            }
        }
        return false;
    }

    bool operand(Operand& out)
    {
        skipBlanks();
        if (accept(u'@')) {
            out.kind = Operand::Kind::Path;
            return steps(out.path);
        }
        if (accept(u'$')) {
            out.kind = Operand::Kind::Variable;
            out.variable = name();
            return !out.variable.isEmpty();
        }
        if (peek(u'"')) {
            out.literal.kind = JsonValue::Kind::String;
            return quoted(out.literal.scalar);
        }
        for (const QString& word : { QStringLiteral("true"), QStringLiteral("false") }) {
            if (acceptWord(word)) {
                out.literal.kind = JsonValue::Kind::Boolean;
                out.literal.scalar = word;
                return true;
            }
        }
        if (acceptWord(u"null"))
            return true;
        const qsizetype start = m_at;
        while (m_at < m_path.size()
            && (m_path[m_at].isDigit() || m_path[m_at] == u'.' || m_path[m_at] == u'-' || m_path[m_at] == u'+'
                || m_path[m_at] == u'e' || m_path[m_at] == u'E'))
            ++m_at;
        bool ok = false;
        m_path.mid(start, m_at - start).toDouble(&ok);
        out.literal.kind = JsonValue::Kind::Number;
        out.literal.scalar = m_path.mid(start, m_at - start);
        return ok;
    }

    static constexpr int kMaxDepth = 100;

    const QString& m_path;
    qsizetype m_at = 0;
    int m_depth = 0;
};

class PathWalker
{
public:
    PathWalker(const JsonVariables& variables, std::deque<JsonValue>& made)
        : m_variables(variables)
        , m_made(made)
    {
    }

    void walk(const std::vector<PathStep>& steps, const JsonValue& start, std::vector<const JsonValue*>& out)
    {
        std::vector<const JsonValue*> current { &start };
        for (const PathStep& step : steps) {
            std::vector<const JsonValue*> next;
            for (const JsonValue* v : current)
                apply(step, *v, next);
            current = std::move(next);
        }
        out.insert(out.end(), current.begin(), current.end());
    }

private:
    void apply(const PathStep& step, const JsonValue& v, std::vector<const JsonValue*>& out)
    {
        const bool eachElement = v.kind == JsonValue::Kind::Array
            && (step.kind == PathStep::Kind::Member || step.kind == PathStep::Kind::Filter
                || (step.kind == PathStep::Kind::Method && step.name != u"size" && step.name != u"type"));
        if (eachElement) {
            for (const JsonValue& item : v.items)
                apply(step, item, out);
            return;
        }
        switch (step.kind) {
        case PathStep::Kind::Member:
            for (qsizetype i = 0; i < v.names.size(); ++i) {
                if (step.all || v.names[i] == step.name)
                    out.push_back(&v.items[size_t(i)]);
            }
            return;
        case PathStep::Kind::Elements:
            elements(step, v, out);
            return;
        case PathStep::Kind::Filter:
            if (holds(*step.filter, v))
                out.push_back(&v);
            return;
        case PathStep::Kind::Method:
            if (std::optional<JsonValue> result = method(step.name, v)) {
                m_made.push_back(std::move(*result));
                out.push_back(&m_made.back());
            }
            return;
        }
    }

    static void elements(const PathStep& step, const JsonValue& v, std::vector<const JsonValue*>& out)
    {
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

    static JsonValue scalar(JsonValue::Kind kind, const QString& text)
    {
        JsonValue v;
        v.kind = kind;
        v.scalar = text;
        return v;
    }

    // What an item method gives for a value, or nullopt when it applies to none of its kind.
    static std::optional<JsonValue> method(const QString& name, const JsonValue& v)
    {
        using Kind = JsonValue::Kind;
        if (name == u"size")
            return scalar(Kind::Number, QString::number(v.kind == Kind::Array ? v.items.size() : 1));
        if (name == u"type") {
            static const char* const names[] = { "null", "boolean", "number", "string", "array", "object" };
            return scalar(Kind::String, QString::fromLatin1(names[int(v.kind)]));
        }
        if (v.isContainer() || v.kind == Kind::Null)
            return std::nullopt;
        if (name == u"string")
            return scalar(Kind::String, v.scalar);
        if (name == u"number") {
            bool ok = false;
            const double d = v.scalar.trimmed().toDouble(&ok);
            if (v.kind == Kind::Number)
                return v;
            if (!ok || v.kind == Kind::Boolean || !std::isfinite(d))
                return std::nullopt;
            return scalar(Kind::Number, QString::number(d, 'g', 15));
        }
        if (v.kind != Kind::String)
            return std::nullopt;
        if (name == u"length")
            return scalar(Kind::Number, QString::number(v.scalar.size()));
        return scalar(Kind::String, name == u"upper" ? v.scalar.toUpper() : v.scalar.toLower());
    }

    bool holds(const Condition& c, const JsonValue& current)
    {
        switch (c.kind) {
        case Condition::Kind::And:
            return std::all_of(
                c.operands.begin(), c.operands.end(), [&](const Condition& o) { return holds(o, current); });
        case Condition::Kind::Or:
            return std::any_of(
                c.operands.begin(), c.operands.end(), [&](const Condition& o) { return holds(o, current); });
        case Condition::Kind::Not:
            return !holds(c.operands.front(), current);
        case Condition::Kind::Exists:
            return !values(c.left, current).empty();
        case Condition::Kind::Compare:
            break;
        }
        const std::vector<const JsonValue*> left = values(c.left, current);
        const std::vector<const JsonValue*> right = values(c.right, current);
        return std::any_of(left.begin(), left.end(), [&](const JsonValue* l) {
            return std::any_of(right.begin(), right.end(), [&](const JsonValue* r) { return compare(c.op, *l, *r); });
        });
    }

    // An operand's values, an array's elements standing for the array.
    std::vector<const JsonValue*> values(const Operand& o, const JsonValue& current)
    {
        std::vector<const JsonValue*> found;
        if (o.kind == Operand::Kind::Literal) {
            found.push_back(&o.literal);
        } else if (o.kind == Operand::Kind::Variable) {
            for (const auto& [name, value] : m_variables) {
                if (name == o.variable)
                    found.push_back(&value);
            }
        } else {
            walk(o.path, current, found);
        }
        std::vector<const JsonValue*> out;
        for (const JsonValue* v : found) {
            if (v->kind != JsonValue::Kind::Array) {
                out.push_back(v);
                continue;
            }
            for (const JsonValue& item : v->items)
                out.push_back(&item);
        }
        return out;
    }

    // Scalars of a kind compare with each other, null equals only null; other pairs make no comparison true.
    static bool compare(const QString& op, const JsonValue& l, const JsonValue& r)
    {
        using Kind = JsonValue::Kind;
        if (l.isContainer() || r.isContainer())
            return false;
        if (l.kind == Kind::Null || r.kind == Kind::Null) {
            const bool same = l.kind == r.kind;
            return op == u"==" ? same : op == u"!=" && !same;
        }
        if (l.kind != r.kind)
            return false;
        int order = 0;
        if (l.kind == Kind::Number) {
            const double a = l.scalar.toDouble();
            const double b = r.scalar.toDouble();
            order = a < b ? -1 : (a > b ? 1 : 0);
        } else if (l.kind == Kind::String) {
            order = l.scalar.compare(r.scalar);
        } else if (op == u"==" || op == u"!=") {
            order = l.scalar == r.scalar ? 0 : 1;
        } else {
            return false;
        }
        return op == u"==" ? order == 0
            : op == u"!="  ? order != 0
            : op == u"<"   ? order < 0
            : op == u"<="  ? order <= 0
            : op == u">"   ? order > 0
                           : order >= 0;
    }

    const JsonVariables& m_variables;
    std::deque<JsonValue>& m_made;
};

} // namespace

std::optional<JsonSelection> selectJson(const JsonValue& root, const QString& path, const JsonVariables& variables)
{
    const std::optional<std::vector<PathStep>> steps = PathReader(path).path();
    if (!steps)
        return std::nullopt;
    JsonSelection selection;
    PathWalker(variables, selection.made).walk(*steps, root, selection.values);
    return selection;
}

} // namespace platform::db::embedded
