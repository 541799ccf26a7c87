#pragma once

#include "platform/db/embedded/sql/xmltree.h"

#include <QHash>
#include <QString>

#include <optional>

#include <vector>

namespace platform::db::embedded {

// A node an XPath expression selects: an element, text, comment or instruction, or an element's attribute.
struct XPathItem
{
    const XmlNode* node = nullptr;
    qsizetype attribute = -1; // index into node->attributes, or -1

    bool isAttribute() const { return attribute >= 0; }
    // Its markup (an attribute gives its value).
    QString serialized() const;
    QString stringValue() const;
};

// The location paths of XPath 1.0 that scripts use to reach into XML values: absolute and relative paths of child,
// descendant ("//"), attribute ("@"), self (".") and parent ("..") steps, name tests with "*", the tests text(),
// node() and comment(), and predicates of positions ([2], [last()]), of existence ([@id], [b]) and of comparison
// ([@id="7"], [b!='x'], [n>=3]) joined by "and" and "or". ORA-31013 for any other expression.
// A tree with its nodes numbered in document order, for selecting from many nodes of it.
class XPathDocument
{
public:
    explicit XPathDocument(const XmlTree& tree);
    int position(const XmlNode* node) const { return m_order.value(node); }

private:
    QHash<const XmlNode*, int> m_order;
};

class XPath
{
public:
    // Prefixes of names bound to namespace URIs; the empty prefix binds names without one (a default namespace).
    using Namespaces = QHash<QString, QString>;

    // With namespaces a prefixed name matches the names of that URI whatever their prefix in the document; without,
    // names match as written.
    explicit XPath(const QString& expression, const Namespaces& namespaces = {});

    // The nodes it selects from the tree's root, in document order.
    std::vector<XPathItem> select(const XmlTree& tree) const;
    // The nodes it selects from a node of the document, in document order.
    std::vector<XPathItem> select(const XPathDocument& document, const XPathItem& context) const;

    struct Condition;
    struct Step
    {
        enum class Axis { Child, DescendantOrSelf, Attribute, Self, Parent };
        enum class Test { Name, Any, Text, Node, Comment };
        Axis axis = Axis::Child;
        Test test = Test::Name;
        QString name; // the local name when the name is bound to a namespace
        std::optional<QString> uri; // the namespace of a name bound to one
        std::vector<Condition> predicates;
    };
    struct Condition
    {
        enum class Kind { Position, Last, Exists, Compare, And, Or };
        Kind kind = Kind::Exists;
        double position = 0;
        std::vector<Step> path; // Exists and Compare: the nodes tested, from the node the predicate is on
        QString op; // Compare: = != < <= > >=
        QString literal;
        bool numeric = false; // the literal is a number: compared as numbers
        std::vector<Condition> operands; // And, Or
    };

private:
    std::vector<Step> m_steps;
};

} // namespace platform::db::embedded
