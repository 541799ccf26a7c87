#include "platform/db/embedded/sql/xmltree.h"

#include "platform/db/embedded/oraerror.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace platform::db::embedded {

namespace {

// Content is read as the children of a wrapping element, so that it may hold several elements and bare text.
const QString kWrapper = QStringLiteral("kl-content");

XmlNode* append(XmlNode* parent, XmlNode::Kind kind)
{
    auto node = std::make_unique<XmlNode>();
    node->kind = kind;
    node->parent = parent;
    parent->children.push_back(std::move(node));
    return parent->children.back().get();
}

// The text with a leading XML declaration taken off.
QString withoutDeclaration(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u"<?xml"))
        return text;
    const qsizetype end = trimmed.indexOf(u"?>");
    return end < 0 ? text : trimmed.mid(end + 2);
}

} // namespace

QString XmlNode::stringValue() const
{
    if (kind == Kind::Text)
        return value;
    QString out;
    for (const auto& child : children) {
        if (child->kind == Kind::Text || child->kind == Kind::Element)
            out += child->stringValue();
    }
    return out;
}

XmlTree XmlTree::parse(const QString& text, bool document)
{
    const bool wrapped = !document;
    QXmlStreamReader reader(
        wrapped ? u'<' + kWrapper + u'>' + withoutDeclaration(text) + QStringLiteral("</") + kWrapper + u'>' : text);
    reader.setNamespaceProcessing(false);
    XmlTree tree;
    tree.m_root = std::make_unique<XmlNode>();
    XmlNode* current = tree.m_root.get();
    int depth = 0;
    int rootElements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            if (wrapped && depth == 1)
                break;
            if (current == tree.m_root.get())
                ++rootElements;
            current = append(current, XmlNode::Kind::Element);
            current->name = reader.qualifiedName().toString();
            for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations())
                current->attributes.append({ ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                                   : QStringLiteral("xmlns:") + ns.prefix().toString(),
                    ns.namespaceUri().toString() });
            for (const QXmlStreamAttribute& a : reader.attributes())
                current->attributes.append({ a.qualifiedName().toString(), a.value().toString() });
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (current != tree.m_root.get())
                current = current->parent;
            break;
        case QXmlStreamReader::Characters:
            if (current != tree.m_root.get() || wrapped) {
                if (!current->children.empty() && current->children.back()->kind == XmlNode::Kind::Text)
                    current->children.back()->value += reader.text();
                else
                    append(current, XmlNode::Kind::Text)->value = reader.text().toString();
            }
            break;
        case QXmlStreamReader::Comment:
            append(current, XmlNode::Kind::Comment)->value = reader.text().toString();
            break;
        case QXmlStreamReader::ProcessingInstruction: {
            XmlNode* pi = append(current, XmlNode::Kind::Instruction);
            pi->name = reader.processingInstructionTarget().toString();
            pi->value = reader.processingInstructionData().toString();
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError() || (document && rootElements != 1))
        raise(ora::kXmlParsingFailed);
    return tree;
}

QString XmlTree::escape(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (attribute && c == u'"')
            out += QStringLiteral("&quot;");
        else
            out += c;
    }
    return out;
}

QString XmlTree::serialize(const XmlNode& node, int indent, int level)
{
    switch (node.kind) {
    case XmlNode::Kind::Text:
        return escape(node.value);
    case XmlNode::Kind::Comment:
        return QStringLiteral("<!--") + node.value + QStringLiteral("-->");
    case XmlNode::Kind::Instruction:
        return QStringLiteral("<?") + node.name + (node.value.isEmpty() ? QString() : u' ' + node.value)
            + QStringLiteral("?>");
    case XmlNode::Kind::Root:
    case XmlNode::Kind::Element:
        break;
    }
    const bool root = node.kind == XmlNode::Kind::Root;
    const bool laidOut = indent >= 0 && std::any_of(node.children.begin(), node.children.end(), [](const auto& c) {
        return c->kind != XmlNode::Kind::Text;
    });
    const int childLevel = root ? level : level + 1;
    QString content;
    for (const auto& child : node.children) {
        if (laidOut && child->kind == XmlNode::Kind::Text && child->value.trimmed().isEmpty())
            continue;
        if (laidOut && !(root && content.isEmpty()))
            content += u'\n' + QString(childLevel * indent, u' ');
        content += serialize(*child, indent, childLevel);
    }
    if (root)
        return content;
    QString out = u'<' + node.name;
    for (const auto& [name, value] : node.attributes)
        out += u' ' + name + QStringLiteral("=\"") + escape(value, true) + u'"';
    if (content.isEmpty())
        return out + QStringLiteral("/>");
    if (laidOut)
        content += u'\n' + QString(level * indent, u' ');
    return out + u'>' + content + QStringLiteral("</") + node.name + u'>';
}

} // namespace platform::db::embedded
