#include "platform/db/embedded/sql/xpath.h"

#include "platform/db/embedded/oraerror.h"

#include <QHash>

#include <algorithm>

namespace platform::db::embedded {

namespace {

using Step = XPath::Step;
using Condition = XPath::Condition;

class PathParser
{
public:
    explicit PathParser(const QString& text)
        : m_text(text)
    {
    }

    std::vector<Step> wholePath()
    {
        std::vector<Step> steps = path();
        skipSpace();
        if (m_pos < m_text.size())
            fail();
        return steps;
    }

private:
    [[noreturn]] static void fail() { raise(ora::kInvalidXpath); }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    bool accept(QStringView token)
    {
        skipSpace();
        if (!QStringView(m_text).mid(m_pos).startsWith(token))
            return false;
        m_pos += token.size();
        return true;
    }

    void expect(QStringView token)
    {
        if (!accept(token))
            fail();
    }

    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; }

    QString name()
    {
        skipSpace();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()
            && (isNameChar(m_text[m_pos])
                || (m_text[m_pos] == u':' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] != u':'))) {
            ++m_pos;
        }
        if (m_pos == start || !(m_text[start].isLetter() || m_text[start] == u'_'))
            fail();
        return m_text.mid(start, m_pos - start);
    }

    static Step descendantOrSelf()
    {
        Step s;
        s.axis = Step::Axis::DescendantOrSelf;
        s.test = Step::Test::Node;
        return s;
    }

    std::vector<Step> path()
    {
        std::vector<Step> steps;
        if (accept(u"//"))
            steps.push_back(descendantOrSelf());
        else if (accept(u"/")) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] == u']' || m_text[m_pos] == u'|')
                return steps;
        }
        for (;;) {
            step(steps);
            if (accept(u"//"))
                steps.push_back(descendantOrSelf());
            else if (!accept(u"/"))
                return steps;
        }
    }

    void nodeTest(Step& s)
    {
        skipSpace();
        if (accept(u"*")) {
            s.test = Step::Test::Any;
            return;
        }
        const QString n = name();
        if (accept(u"(")) {
            expect(u")");
            if (n == u"text")
                s.test = Step::Test::Text;
            else if (n == u"node")
                s.test = Step::Test::Node;
            else if (n == u"comment")
                s.test = Step::Test::Comment;
            else
                fail();
            return;
        }
        s.test = Step::Test::Name;
        s.name = n;
    }

    void step(std::vector<Step>& steps)
    {
        Step s;
        if (accept(u"..")) {
            s.axis = Step::Axis::Parent;
            s.test = Step::Test::Node;
        } else if (accept(u".")) {
            s.axis = Step::Axis::Self;
            s.test = Step::Test::Node;
        } else {
            if (accept(u"@") || accept(u"attribute::"))
                s.axis = Step::Axis::Attribute;
            else if (accept(u"descendant::"))
                steps.push_back(descendantOrSelf());
            else if (accept(u"self::"))
                s.axis = Step::Axis::Self;
            else if (accept(u"parent::"))
                s.axis = Step::Axis::Parent;
            else
                accept(u"child::");
            nodeTest(s);
        }
        while (accept(u"[")) {
            s.predicates.push_back(disjunction());
            expect(u"]");
        }
        steps.push_back(std::move(s));
    }

    Condition joined(Condition::Kind kind, Condition first, Condition (PathParser::*next)(), QStringView word)
    {
        Condition all;
        all.kind = kind;
        all.operands.push_back(std::move(first));
        while (acceptWord(word))
            all.operands.push_back((this->*next)());
        return all.operands.size() == 1 ? std::move(all.operands.front()) : std::move(all);
    }

    bool acceptWord(QStringView word)
    {
        skipSpace();
        const qsizetype end = m_pos + word.size();
        if (!QStringView(m_text).mid(m_pos).startsWith(word) || (end < m_text.size() && isNameChar(m_text[end])))
            return false;
        m_pos = end;
        return true;
    }

    Condition disjunction() { return joined(Condition::Kind::Or, conjunction(), &PathParser::conjunction, u"or"); }
    Condition conjunction() { return joined(Condition::Kind::And, primary(), &PathParser::primary, u"and"); }

    std::optional<double> number()
    {
        skipSpace();
        const qsizetype start = m_pos;
        if (m_pos >= m_text.size() || !m_text[m_pos].isDigit())
            return std::nullopt;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
            ++m_pos;
        if (m_pos == start)
            return std::nullopt;
        bool ok = false;
        const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            fail();
        return value;
    }

    Condition primary()
    {
        Condition c;
        if (accept(u"(")) {
            c = disjunction();
            expect(u")");
            return c;
        }
        if (const auto n = number()) {
            c.kind = Condition::Kind::Position;
            c.position = *n;
            return c;
        }
        if (accept(u"last()")) {
            c.kind = Condition::Kind::Last;
            return c;
        }
        c.path = path();
        static const QStringList operators = { "!=", "<=", ">=", "=", "<", ">" };
        for (const QString& op : operators) {
            if (accept(op)) {
                c.kind = Condition::Kind::Compare;
                c.op = op;
                literal(c);
                return c;
            }
        }
        c.kind = Condition::Kind::Exists;
        return c;
    }

    void literal(Condition& c)
    {
        skipSpace();
        if (m_pos < m_text.size() && (m_text[m_pos] == u'"' || m_text[m_pos] == u'\'')) {
            const QChar quote = m_text[m_pos];
            const qsizetype end = m_text.indexOf(quote, m_pos + 1);
            if (end < 0)
                fail();
            c.literal = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return;
        }
        const bool negative = accept(u"-");
        const auto n = number();
        if (!n)
            fail();
        c.numeric = true;
        c.literal = QString::number(negative ? -*n : *n);
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

bool isNamespaceDeclaration(const QString& name)
{
    return name == u"xmlns" || name.startsWith(u"xmlns:");
}

QString prefixOf(const QString& name)
{
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? QString() : name.left(colon);
}

QString localNameOf(const QString& name)
{
    return name.mid(name.indexOf(u':') + 1);
}

// The URI a prefix stands for at an element, from the declarations on it and its ancestors; none for no prefix
// without a default namespace.
QString namespaceAt(const XmlNode* element, const QString& prefix)
{
    const QString declaration = prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix;
    for (; element; element = element->parent) {
        for (const auto& [name, value] : element->attributes) {
            if (name == declaration)
                return value;
        }
    }
    return {};
}

bool nameMatches(const QString& name, const XmlNode& element, const Step& s, bool attribute)
{
    if (!s.uri)
        return name == s.name;
    const QString prefix = prefixOf(name);
    const QString uri = attribute && prefix.isEmpty() ? QString() : namespaceAt(&element, prefix);
    return localNameOf(name) == s.name && uri == *s.uri;
}

void bindNamespaces(std::vector<Step>& steps, const XPath::Namespaces& namespaces);

void bindNamespaces(Condition& c, const XPath::Namespaces& namespaces)
{
    bindNamespaces(c.path, namespaces);
    for (Condition& operand : c.operands)
        bindNamespaces(operand, namespaces);
}

// Binds the prefixed names of the steps to their URIs; ORA-31013 for a prefix not declared.
void bindNamespaces(std::vector<Step>& steps, const XPath::Namespaces& namespaces)
{
    for (Step& s : steps) {
        for (Condition& c : s.predicates)
            bindNamespaces(c, namespaces);
        if (s.test != Step::Test::Name)
            continue;
        const QString prefix = prefixOf(s.name);
        if (s.axis == Step::Axis::Attribute && prefix.isEmpty())
            s.uri = QString();
        else if (namespaces.contains(prefix))
            s.uri = namespaces.value(prefix);
        else if (!prefix.isEmpty())
            raise(ora::kInvalidXpath);
        if (s.uri)
            s.name = localNameOf(s.name);
    }
}

bool passes(const XmlNode& node, const Step& s)
{
    switch (s.test) {
    case Step::Test::Name:
        return node.kind == XmlNode::Kind::Element && nameMatches(node.name, node, s, false);
    case Step::Test::Any:
        return node.kind == XmlNode::Kind::Element;
    case Step::Test::Text:
        return node.kind == XmlNode::Kind::Text;
    case Step::Test::Comment:
        return node.kind == XmlNode::Kind::Comment;
    case Step::Test::Node:
        return true;
    }
    return false;
}

void descendantsOrSelf(const XmlNode& node, std::vector<XPathItem>& out)
{
    out.push_back({ &node, -1 });
    for (const auto& child : node.children)
        descendantsOrSelf(*child, out);
}

std::vector<XPathItem> candidates(const XPathItem& context, const Step& s)
{
    std::vector<XPathItem> out;
    const XmlNode& node = *context.node;
    switch (s.axis) {
    case Step::Axis::Child:
        if (!context.isAttribute()) {
            for (const auto& child : node.children) {
                if (passes(*child, s))
                    out.push_back({ child.get(), -1 });
            }
        }
        break;
    case Step::Axis::DescendantOrSelf:
        if (!context.isAttribute())
            descendantsOrSelf(node, out);
        break;
    case Step::Axis::Attribute:
        if (!context.isAttribute() && (s.test == Step::Test::Name || s.test == Step::Test::Any)) {
            for (qsizetype i = 0; i < node.attributes.size(); ++i) {
                const QString& name = node.attributes[i].first;
                if (!isNamespaceDeclaration(name) && (s.test == Step::Test::Any || nameMatches(name, node, s, true)))
                    out.push_back({ &node, i });
            }
        }
        break;
    case Step::Axis::Self:
        if (context.isAttribute() ? s.test == Step::Test::Node : passes(node, s))
            out.push_back(context);
        break;
    case Step::Axis::Parent:
        if (context.isAttribute())
            out.push_back({ &node, -1 });
        else if (node.parent && passes(*node.parent, s))
            out.push_back({ node.parent, -1 });
        break;
    }
    return out;
}

std::vector<XPathItem> apply(
    const std::vector<Step>& steps, std::vector<XPathItem> items, const XPathDocument& document);

bool compare(const QString& value, const Condition& c)
{
    int order = 0;
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (c.numeric || (c.op != u"=" && c.op != u"!=")) {
        const double other = c.literal.toDouble();
        if (!ok)
            return c.op == u"!=";
        order = number < other ? -1 : number > other ? 1 : 0;
    } else {
        order = value == c.literal ? 0 : 1;
    }
    if (c.op == u"=")
        return order == 0;
    if (c.op == u"!=")
        return order != 0;
    if (c.op == u"<")
        return order < 0;
    if (c.op == u"<=")
        return order <= 0;
    if (c.op == u">")
        return order > 0;
    return order >= 0;
}

bool holds(const Condition& c, const XPathItem& item, size_t position, size_t size, const XPathDocument& document)
{
    switch (c.kind) {
    case Condition::Kind::Position:
        return double(position) == c.position;
    case Condition::Kind::Last:
        return position == size;
    case Condition::Kind::And:
        return std::all_of(c.operands.begin(), c.operands.end(),
            [&](const Condition& o) { return holds(o, item, position, size, document); });
    case Condition::Kind::Or:
        return std::any_of(c.operands.begin(), c.operands.end(),
            [&](const Condition& o) { return holds(o, item, position, size, document); });
    case Condition::Kind::Exists:
        return !apply(c.path, { item }, document).empty();
    case Condition::Kind::Compare: {
        const std::vector<XPathItem> found = apply(c.path, { item }, document);
        return std::any_of(found.begin(), found.end(), [&](const XPathItem& f) { return compare(f.stringValue(), c); });
    }
    }
    return false;
}

std::vector<XPathItem> apply(
    const std::vector<Step>& steps, std::vector<XPathItem> items, const XPathDocument& document)
{
    for (const Step& s : steps) {
        std::vector<XPathItem> next;
        for (const XPathItem& context : items) {
            std::vector<XPathItem> found = candidates(context, s);
            for (const Condition& predicate : s.predicates) {
                std::vector<XPathItem> kept;
                for (size_t i = 0; i < found.size(); ++i) {
                    if (holds(predicate, found[i], i + 1, found.size(), document))
                        kept.push_back(found[i]);
                }
                found = std::move(kept);
            }
            next.insert(next.end(), found.begin(), found.end());
        }
        auto key = [&document](const XPathItem& i) { return std::pair(document.position(i.node), i.attribute); };
        std::sort(next.begin(), next.end(), [&](const XPathItem& a, const XPathItem& b) { return key(a) < key(b); });
        next.erase(
            std::unique(next.begin(), next.end(),
                [](const XPathItem& a, const XPathItem& b) { return a.node == b.node && a.attribute == b.attribute; }),
            next.end());
        items = std::move(next);
    }
    return items;
}

} // namespace

QString XPathItem::serialized() const
{
    return isAttribute() ? XmlTree::escape(node->attributes[attribute].second) : XmlTree::serialize(*node);
}

QString XPathItem::stringValue() const
{
    return isAttribute() ? node->attributes[attribute].second : node->stringValue();
}

XPathDocument::XPathDocument(const XmlTree& tree)
{
    std::vector<const XmlNode*> pending = { &tree.root() };
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        m_order.insert(node, int(m_order.size()));
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back(child->get());
    }
}

XPath::XPath(const QString& expression, const Namespaces& namespaces)
{
    if (expression.trimmed().isEmpty())
        raise(ora::kInvalidXpath);
    m_steps = PathParser(expression).wholePath();
    if (!namespaces.isEmpty())
        bindNamespaces(m_steps, namespaces);
}

std::vector<XPathItem> XPath::select(const XmlTree& tree) const
{
    const XPathDocument document(tree);
    return select(document, { &tree.root(), -1 });
}

std::vector<XPathItem> XPath::select(const XPathDocument& document, const XPathItem& context) const
{
    return apply(m_steps, { context }, document);
}

} // namespace platform::db::embedded
