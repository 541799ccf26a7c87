#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace platform::db::embedded {

// A parsed XML value: a document or a fragment (content: any run of elements and text, as XMLTYPE values built
// by XMLFOREST or EXTRACT are). Names keep their prefixes as written.
struct XmlNode
{
    enum class Kind { Root, Element, Text, Comment, Instruction };
    Kind kind = Kind::Root;
    QString name; // an element's name, an instruction's target
    QString value; // a text's characters, a comment's or instruction's data
    QList<std::pair<QString, QString>> attributes;
    std::vector<std::unique_ptr<XmlNode>> children;
    XmlNode* parent = nullptr;

    // The concatenated text of the node and everything under it.
    QString stringValue() const;
};

class XmlTree
{
public:
    // ORA-31011 for text that is not well-formed: a document must have one root element, content may have any
    // number of them.
    static XmlTree parse(const QString& text, bool document);

    const XmlNode& root() const { return *m_root; }

    // The node as markup: elements with their attributes and content (an empty one as <a/>), text escaped. With an
    // indent of 0 or more each element that holds elements starts its children on lines of their own, indented
    // so many blanks a level, and blank text between elements is left out.
    static QString serialize(const XmlNode& node, int indent = -1, int level = 0);
    // Characters as they stand in text or in a double-quoted attribute value.
    static QString escape(const QString& text, bool attribute = false);

private:
    std::unique_ptr<XmlNode> m_root;
};

} // namespace platform::db::embedded
