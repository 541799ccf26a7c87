#include "platform/db/embedded/session/sessionstate.h"
#include "platform/db/embedded/sql/sqlitefunction.h"
#include "platform/db/embedded/sql/xpath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace platform::db::embedded {

namespace {

using namespace sqlfn;
using Args = sqlite3_value**;

// The nodes a path selects from an XML value.
std::vector<XPathItem> selected(const XmlTree& tree, sqlite3_value* path)
{
    return XPath(text(path)).select(tree);
}

QString joined(const std::vector<XPathItem>& items)
{
    QString out;
    for (const XPathItem& item : items)
        out += item.serialized();
    return out;
}

// EXTRACTVALUE: the text of the one node the path selects, which must be an attribute, a text or an element with
// nothing but text in it.
QString singleValue(const std::vector<XPathItem>& items)
{
    if (items.empty())
        return {};
    if (items.size() > 1)
        raise(ora::kExtractValueOneNode);
    const XPathItem& item = items.front();
    if (!item.isAttribute() && item.node->kind == XmlNode::Kind::Element) {
        for (const auto& child : item.node->children) {
            if (child->kind == XmlNode::Kind::Element)
                raise(ora::kExtractValueOneNode);
        }
    }
    return item.stringValue();
}

// A path of an XMLTABLE column that is no XMLTYPE selects more than one node.
[[noreturn]] void notASingleton()
{
    throw DatabaseError(19279,
        QStringLiteral("XPTY0004 - XQuery dynamic type mismatch: expected singleton sequence - got multi-item "
                       "sequence"));
}

QString jsonText(const QJsonArray& array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// KL_XMLTABLE(value, row path, namespaces, then kind, path and default of each column): the rows as a JSON array of
// arrays of column values. A column's kind is 'V' for the text of the one node its path selects (ORA-19279 for
// more), 'X' for the markup of all of them, 'O' for the row's number; a path that selects nothing gives the default.
QString xmlTableRows(int argc, Args argv)
{
    if (isNull(argv[0]))
        return QStringLiteral("[]");
    const XmlTree tree = XmlTree::parse(text(argv[0]), false);
    const XPathDocument document(tree);
    XPath::Namespaces namespaces;
    const QJsonObject declared = QJsonDocument::fromJson(text(argv[2]).toUtf8()).object();
    for (auto n = declared.begin(); n != declared.end(); ++n)
        namespaces.insert(n.key(), n.value().toString());
    struct Column
    {
        QChar kind;
        std::optional<XPath> path;
        QJsonValue fallback;
    };
    std::vector<Column> columns;
    for (int i = 3; i + 2 < argc; i += 3) {
        Column c { text(argv[i]).front(), std::nullopt, QJsonValue() };
        if (c.kind != u'O')
            c.path.emplace(text(argv[i + 1]), namespaces);
        if (!isNull(argv[i + 2]))
            c.fallback = text(argv[i + 2]);
        columns.push_back(std::move(c));
    }
    QJsonArray rows;
    const std::vector<XPathItem> items = XPath(text(argv[1]), namespaces).select(document, { &tree.root(), -1 });
    for (size_t r = 0; r < items.size(); ++r) {
        QJsonArray row;
        for (const Column& c : columns) {
            if (c.kind == u'O') {
                row.append(qint64(r + 1));
                continue;
            }
            const std::vector<XPathItem> found = c.path->select(document, items[r]);
            if (found.empty())
                row.append(c.fallback);
            else if (c.kind == u'X')
                row.append(joined(found));
            else if (found.size() > 1)
                notASingleton();
            else
                row.append(found.front().stringValue());
        }
        rows.append(row);
    }
    return jsonText(rows);
}

// KL_XMLSEQUENCE(value): the markup of each top-level node of the value, blank text between them left out.
QString xmlSequence(sqlite3_value* value)
{
    QJsonArray nodes;
    if (!isNull(value)) {
        const XmlTree tree = XmlTree::parse(text(value), false);
        for (const auto& node : tree.root().children) {
            if (node->kind != XmlNode::Kind::Text || !node->value.trimmed().isEmpty())
                nodes.append(XmlTree::serialize(*node));
        }
    }
    return jsonText(nodes);
}

// A value that goes into an XMLTYPE column: well-formed content holding at least one element.
void checkContent(const QString& value)
{
    const XmlTree tree = XmlTree::parse(value, false);
    for (const auto& child : tree.root().children) {
        if (child->kind == XmlNode::Kind::Element)
            return;
    }
    raise(ora::kXmlParsingFailed);
}

// KL_XMLELEMENT(name, attribute count, name, value, ..., content, ...): the content comes as markup already.
QString element(int argc, Args argv)
{
    const QString name = text(argv[0]);
    if (name.isEmpty())
        raise(ora::kXmlParsingFailed);
    const int attributes = sqlite3_value_int(argv[1]);
    QString out = u'<' + name;
    int i = 2;
    for (int a = 0; a < attributes && i + 1 < argc; ++a, i += 2) {
        if (!isNull(argv[i + 1]))
            out += u' ' + text(argv[i]) + QStringLiteral("=\"") + XmlTree::escape(text(argv[i + 1]), true) + u'"';
    }
    out += u'>';
    for (; i < argc; ++i)
        out += text(argv[i]);
    return out + QStringLiteral("</") + name + u'>';
}

// KL_XMLSERIALIZE(value, document, limit, indent): the value as text, checked to be a document when asked, at most
// `limit` bytes long unless the limit is 0 (CLOB), laid out with `indent` blanks a level when that is not negative.
QString serialized(Args argv)
{
    const QString value = text(argv[0]);
    const bool document = sqlite3_value_int(argv[1]) != 0;
    const qint64 limit = sqlite3_value_int64(argv[2]);
    const int indent = sqlite3_value_int(argv[3]);
    QString out = value;
    if (document || indent >= 0) {
        const XmlTree tree = XmlTree::parse(value, document);
        if (indent >= 0)
            out = XmlTree::serialize(tree.root(), indent).trimmed();
    }
    if (limit > 0 && out.toUtf8().size() > limit)
        raise(ora::kXmlBufferTooSmall);
    return out;
}

struct Definition
{
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, Args);
};

#define KL_XML_FN(body)                                                                                                \
    [](sqlite3_context* ctx, int argc, Args argv) {                                                                    \
        Q_UNUSED(argc);                                                                                                \
        guarded(ctx, [&] { body; });                                                                                   \
    }

#define KL_NULL_IN_NULL_OUT                                                                                            \
    if (isNull(argv[0])) {                                                                                             \
        sqlite3_result_null(ctx);                                                                                      \
        return;                                                                                                        \
    }

const Definition kDefinitions[] = {
    // XMLTYPE(text) and XMLTYPE.CREATEXML(text): a well-formed document.
    { "KL_XMLTYPE", 1, KL_XML_FN({
         KL_NULL_IN_NULL_OUT;
         const QString value = text(argv[0]);
         XmlTree::parse(value, true);
         resultText(ctx, value);
     }) },
    { "KL_XML_FIT", 1, KL_XML_FN({
         KL_NULL_IN_NULL_OUT;
         checkContent(text(argv[0]));
         sqlite3_result_value(ctx, argv[0]);
     }) },
    { "KL_XML_EXTRACT", 2, KL_XML_FN({
         KL_NULL_IN_NULL_OUT;
         resultText(ctx, joined(selected(XmlTree::parse(text(argv[0]), false), argv[1])));
     }) },
    { "KL_XML_EXTRACTVALUE", 2, KL_XML_FN({
         KL_NULL_IN_NULL_OUT;
         resultText(ctx, singleValue(selected(XmlTree::parse(text(argv[0]), false), argv[1])));
     }) },
    { "KL_XML_EXISTSNODE", 2, KL_XML_FN({
         if (isNull(argv[0])) {
             sqlite3_result_int(ctx, 0);
             return;
         }
         sqlite3_result_int(ctx, selected(XmlTree::parse(text(argv[0]), false), argv[1]).empty() ? 0 : 1);
     }) },
    { "KL_XMLESCAPE", 1, KL_XML_FN({
         KL_NULL_IN_NULL_OUT;
         resultText(ctx, XmlTree::escape(text(argv[0])));
     }) },
    { "KL_XMLELEMENT", -1, KL_XML_FN(resultText(ctx, element(argc, argv))) },
    // KL_XMLFOREST(name, content, ...): an element for each content that is not NULL.
    { "KL_XMLFOREST", -1, KL_XML_FN({
         QString out;
         for (int i = 0; i + 1 < argc; i += 2) {
             if (!isNull(argv[i + 1]))
                 out += QStringLiteral("<%1>%2</%1>").arg(text(argv[i]), text(argv[i + 1]));
         }
         resultText(ctx, out);
     }) },
    { "KL_XMLCONCAT", -1, KL_XML_FN({
         QString out;
         for (int i = 0; i < argc; ++i)
             out += text(argv[i]);
         resultText(ctx, out);
     }) },
    { "KL_XMLTABLE", -1, KL_XML_FN(resultText(ctx, xmlTableRows(argc, argv))) },
    { "KL_XMLSEQUENCE", 1, KL_XML_FN(resultText(ctx, xmlSequence(argv[0]))) },
    { "KL_XMLSERIALIZE", 4, KL_XML_FN({
         KL_NULL_IN_NULL_OUT;
         resultText(ctx, serialized(argv));
     }) },
};

} // namespace

void registerXmlFunctions(sqlite3* db)
{
    for (const Definition& d : kDefinitions)
        sqlite3_create_function_v2(
            db, d.name, d.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, d.fn, nullptr, nullptr, nullptr);
}

} // namespace platform::db::embedded
