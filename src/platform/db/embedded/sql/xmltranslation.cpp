#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/translator.h"
#include "platform/db/embedded/sql/xpath.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

// How the translator writes XMLTYPE values and the SQL/XML functions in SQLite's terms: an XMLTYPE value is kept as
// its text, and the functions in xmlfunctions.cpp read it.

namespace platform::db::embedded {

namespace {

const QString kXmlType = QStringLiteral("XMLTYPE");

// Functions of the SQL/XML family and XMLTYPE methods the engine does not carry out.
bool isUnbuiltXmlFunction(const QString& name)
{
    static const QSet<QString> names = { "XMLSEQUENCE", "XMLTRANSFORM", "XMLDIFF", "XMLPATCH", "XMLISVALID",
        "UPDATEXML", "INSERTCHILDXML", "INSERTCHILDXMLBEFORE", "INSERTCHILDXMLAFTER", "INSERTXMLBEFORE",
        "INSERTXMLAFTER", "APPENDCHILDXML", "DELETEXML", "SYS_XMLGEN", "SYS_XMLAGG" };
    return names.contains(name);
}

bool isDatetimeField(const Expr& e)
{
    static const QSet<QString> fields = { "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "TIMEZONE_HOUR",
        "TIMEZONE_MINUTE", "TIMEZONE_REGION", "TIMEZONE_ABBR" };
    return e.kind == Expr::Kind::String && fields.contains(e.text);
}

// The type of a method of an XMLTYPE value; ORA-03001 for the methods the engine does not carry out.
QString methodType(const QString& method)
{
    if (method == u"GETCLOBVAL")
        return QStringLiteral("CLOB");
    if (method == u"GETSTRINGVAL")
        return QStringLiteral("VARCHAR2(4000)");
    if (method == u"GETNUMBERVAL" || method == u"EXISTSNODE")
        return QStringLiteral("NUMBER");
    if (method == u"EXTRACT")
        return kXmlType;
    raiseUnimplemented(QStringLiteral("XMLTYPE method ") + method);
}

// XMLTYPE(...), SYS.XMLTYPE(...), XMLTYPE.CREATEXML(...) and SYS.XMLTYPE.CREATEXML(...).
bool isXmlConstructor(const QStringList& parts)
{
    QStringList name = parts;
    if (name.size() > 1 && name.front() == u"SYS")
        name.removeFirst();
    return name == QStringList { kXmlType } || name == QStringList { kXmlType, QStringLiteral("CREATEXML") };
}

// The path an XQuery expression of XMLQUERY or XMLEXISTS stands for: "$x/a/b" is "/a/b", "$x" the whole value.
// ORA-03001 for XQuery beyond such paths.
QString queryPath(const Expr& query)
{
    if (query.kind != Expr::Kind::String)
        raiseUnimplemented(QStringLiteral("XQuery given by an expression"));
    QString path = query.text.trimmed();
    if (path.startsWith(u'$')) {
        const qsizetype slash = path.indexOf(u'/');
        path = slash < 0 ? QStringLiteral(".") : path.mid(slash);
    }
    try {
        XPath check(path);
    } catch (const DatabaseError&) {
        raiseUnimplemented(QStringLiteral("XQuery other than a path: ") + query.text);
    }
    return path;
}

// A value XMLTABLE reads from a node as text, as the column's type.
QString typedXmlValue(const QString& value, const QString& type)
{
    if (type == kXmlType || type == u"SYS.XMLTYPE")
        return value;
    const OracleType target = describeType(type);
    if (isNumberType(target.dataType))
        return QStringLiteral("TO_NUMBER(%1)").arg(value);
    if (target.dataType == u"DATE")
        return QStringLiteral("KL_TO_DATE(%1, 'YYYY-MM-DD')").arg(value);
    if (target.fieldType != FieldType::Clob && !isCharacterType(target.fieldType))
        raiseUnimplemented(QStringLiteral("XMLTABLE column of type ") + target.text);
    return value;
}

} // namespace

QString Translator::xmlTableSource(const TableRef& ref, Scope& scope)
{
    const XmlTableClause& x = *ref.xmlTable;
    QJsonObject namespaces;
    for (auto n = x.namespaces.begin(); n != x.namespaces.end(); ++n)
        namespaces.insert(n.key(), n.value());
    Expr rowPath(Expr::Kind::String);
    rowPath.text = x.rowPath;
    QStringList args = { x.passing ? expr(*x.passing, scope) : QStringLiteral("NULL"), quoteText(queryPath(rowPath)),
        quoteText(QString::fromUtf8(QJsonDocument(namespaces).toJson(QJsonDocument::Compact))) };
    Source source;
    source.alias = ref.alias;
    const QString row
        = quoteName(ref.alias.isEmpty() ? QStringLiteral("KL$XMLROW%1").arg(scope.sources.size()) : ref.alias);
    const auto addColumn = [&](const QString& name, const QString& type, QChar kind, const QString& path,
                               const QString& fallback) {
        args << quoteText(kind) << quoteText(path) << fallback;
        const QString value = QStringLiteral("json_extract(%1.value, '$[%2]')").arg(row).arg(source.columns.size());
        source.columns.push_back(OutputColumn { name, type });
        source.columnSql.append(typedXmlValue(value, type));
    };
    if (x.columns.empty()) {
        addColumn(QStringLiteral("COLUMN_VALUE"), kXmlType, u'X', QStringLiteral("."), QStringLiteral("NULL"));
        source.elementSql = source.columnSql.front();
        source.elementType = kXmlType;
    }
    for (const XmlTableColumn& c : x.columns) {
        if (c.type.isEmpty()) {
            addColumn(c.name, QStringLiteral("NUMBER"), u'O', QString(), QStringLiteral("NULL"));
            continue;
        }
        const bool xml = c.type == kXmlType || c.type == u"SYS.XMLTYPE";
        addColumn(c.name, xml ? kXmlType : c.type, xml ? u'X' : u'V', c.path,
            c.defaultValue ? (xml ? xmlContent(*c.defaultValue, scope) : xmlText(*c.defaultValue, scope))
                           : QStringLiteral("NULL"));
    }
    scope.sources.push_back(std::move(source));
    return QStringLiteral("json_each(KL_XMLTABLE(%1), '$') AS %2").arg(args.join(QStringLiteral(", ")), row);
}

QString Translator::xmlSequence(const Expr& call, const Scope& scope)
{
    if (call.args.size() != 1)
        raise(ora::kInvalidNumberOfArguments);
    return QStringLiteral("KL_XMLSEQUENCE(%1)").arg(expr(*call.args[0], scope));
}

bool Translator::isXmlColumnMethod(const Expr& e, const Scope& scope) const
{
    if (e.method || e.parts.size() < 2)
        return false;
    const OutputColumn* c = findColumn(e.parts.mid(0, e.parts.size() - 1), scope);
    return c && c->type == kXmlType;
}

QString Translator::xmlType(const Expr& e, const Scope& scope) const
{
    const QString& name = e.text;
    if (e.method)
        return !e.args.empty() && typeOf(*e.args[0], scope) == kXmlType ? methodType(name) : QString();
    if (isXmlColumnMethod(e, scope))
        return methodType(name);
    if (isXmlConstructor(e.parts))
        return kXmlType;
    static const QSet<QString> producers
        = { "XMLQUERY", "XMLELEMENT", "XMLFOREST", "XMLAGG", "XMLCONCAT", "XMLPARSE", "XMLCOMMENT", "XMLCDATA" };
    if (e.parts.size() > 1)
        return {};
    if (producers.contains(name) || (name == u"EXTRACT" && e.args.size() >= 2 && !isDatetimeField(*e.args[0])))
        return kXmlType;
    if (name == u"EXTRACTVALUE")
        return QStringLiteral("VARCHAR2(4000)");
    if (name == u"EXISTSNODE" || name == u"XMLEXISTS")
        return QStringLiteral("NUMBER");
    if (name == u"XMLSERIALIZE" && e.args.size() == 3)
        return e.args[1]->text;
    if (name == u"XMLCAST")
        return e.typeText;
    return {};
}

QString Translator::xmlText(const Expr& e, const Scope& scope)
{
    const QString type = typeOf(e, scope);
    const QString sql = expr(e, scope);
    if (type == u"DATE")
        return QStringLiteral("SUBSTR(%1, 1, 10)").arg(sql);
    if (type.startsWith(u"TIMESTAMP"))
        return QStringLiteral("REPLACE(%1, ' ', 'T')").arg(sql);
    if (isNumberType(type))
        return QStringLiteral("KL_TO_CHAR_NUM(%1)").arg(sql);
    return sql;
}

QString Translator::xmlContent(const Expr& e, const Scope& scope)
{
    if (typeOf(e, scope) == kXmlType)
        return expr(e, scope);
    return QStringLiteral("KL_XMLESCAPE(%1)").arg(xmlText(e, scope));
}

QString Translator::xmlNamedItems(const Expr& e, const Scope& scope, bool asText)
{
    QStringList items;
    for (size_t i = 0; i < e.args.size(); ++i) {
        const Expr& item = *e.args[i];
        if (item.text.isEmpty())
            raise(ora::kXmlParameterMustBeAliased, { QString::number(i + 1), e.text });
        const Expr& value = *item.args.front();
        items.append(quoteText(item.text));
        items.append(asText ? xmlText(value, scope) : xmlContent(value, scope));
    }
    return items.join(QStringLiteral(", "));
}

std::optional<QString> Translator::xmlFunction(const Expr& e, const Scope& scope)
{
    const QString& name = e.text;
    const size_t n = e.args.size();
    auto arg = [&](size_t i) { return expr(*e.args.at(i), scope); };
    auto method = [&](const QString& value, size_t firstArgument) -> QString {
        const QString type = methodType(name);
        if ((name == u"EXTRACT" || name == u"EXISTSNODE") && n <= firstArgument)
            raise(ora::kNotEnoughArguments);
        if (name == u"EXTRACT")
            return QStringLiteral("KL_XML_EXTRACT(%1, %2)").arg(value, arg(firstArgument));
        if (name == u"EXISTSNODE")
            return QStringLiteral("KL_XML_EXISTSNODE(%1, %2)").arg(value, arg(firstArgument));
        if (name == u"GETNUMBERVAL")
            return QStringLiteral("TO_NUMBER(%1)").arg(value);
        Q_UNUSED(type);
        return value;
    };
    if (e.method) {
        if (n == 0 || typeOf(*e.args[0], scope) != kXmlType)
            raiseUnimplemented(QStringLiteral("method ") + name + QStringLiteral(" of an expression"));
        return method(arg(0), 1);
    }
    if (isXmlColumnMethod(e, scope)) {
        Expr column(Expr::Kind::Column);
        column.parts = e.parts.mid(0, e.parts.size() - 1);
        return method(expr(column, scope), 0);
    }
    if (isXmlConstructor(e.parts)) {
        if (n < 1)
            raise(ora::kNotEnoughArguments);
        return typeOf(*e.args[0], scope) == kXmlType ? arg(0) : QStringLiteral("KL_XMLTYPE(%1)").arg(arg(0));
    }
    if (e.parts.size() > 1)
        return std::nullopt;
    if (isUnbuiltXmlFunction(name))
        raiseUnimplemented(name);
    if ((name == u"EXTRACT" && n >= 2 && !isDatetimeField(*e.args[0])) || name == u"EXTRACTVALUE"
        || name == u"EXISTSNODE") {
        if (n < 2)
            raise(ora::kNotEnoughArguments);
        return QStringLiteral("KL_XML_%1(%2, %3)").arg(name, arg(0), arg(1));
    }
    if (name == u"XMLQUERY" || name == u"XMLEXISTS") {
        const QString path = quoteText(queryPath(*e.args.at(0)));
        const QString value = n > 1 ? arg(1) : QStringLiteral("NULL");
        return QStringLiteral("KL_XML_%1(%2, %3)")
            .arg(name == u"XMLQUERY" ? QStringLiteral("EXTRACT") : QStringLiteral("EXISTSNODE"), value, path);
    }
    if (name == u"XMLELEMENT") {
        const Expr& attributes = *e.args.at(1);
        QStringList parts = { e.args[0]->kind == Expr::Kind::String ? quoteText(e.args[0]->text) : arg(0),
            QString::number(attributes.args.size()) };
        if (!attributes.args.empty())
            parts.append(xmlNamedItems(attributes, scope, true));
        for (size_t i = 2; i < n; ++i)
            parts.append(xmlContent(*e.args[i], scope));
        return QStringLiteral("KL_XMLELEMENT(%1)").arg(parts.join(QStringLiteral(", ")));
    }
    if (name == u"XMLFOREST")
        return QStringLiteral("KL_XMLFOREST(%1)").arg(xmlNamedItems(e, scope, false));
    if (name == u"XMLCONCAT") {
        QStringList parts;
        for (const auto& a : e.args)
            parts.append(xmlContent(*a, scope));
        return QStringLiteral("KL_XMLCONCAT(%1)").arg(parts.join(QStringLiteral(", ")));
    }
    if (name == u"XMLAGG") {
        if (n != 1)
            raise(ora::kInvalidNumberOfArguments);
        return QStringLiteral("KL_XMLAGG(%1%2)").arg(xmlContent(*e.args[0], scope), orderKeys(e.withinGroup, scope));
    }
    if (name == u"XMLSERIALIZE") {
        const OracleType target = describeType(e.args.at(1)->text);
        if (target.fieldType != FieldType::Clob && target.dataType != u"VARCHAR2")
            raiseUnimplemented(QStringLiteral("XMLSERIALIZE AS ") + target.text);
        return QStringLiteral("KL_XMLSERIALIZE(%1, %2, %3, %4)")
            .arg(arg(0), e.typeText == u"DOCUMENT" ? u"1" : u"0",
                QString::number(target.fieldType == FieldType::Clob ? 0 : target.dataLength), arg(2));
    }
    if (name == u"XMLPARSE")
        return QStringLiteral("KL_%1(%2)")
            .arg(e.typeText == u"DOCUMENT" ? QStringLiteral("XMLTYPE") : QStringLiteral("XML_FIT"), arg(0));
    if (name == u"XMLCOMMENT")
        return QStringLiteral("('<!--' || %1 || '-->')").arg(arg(0));
    if (name == u"XMLCDATA")
        return QStringLiteral("('<![CDATA[' || %1 || ']]>')").arg(arg(0));
    if (name == u"XMLCAST") {
        const QString value = typeOf(*e.args.at(0), scope) == kXmlType
            ? QStringLiteral("KL_XML_EXTRACTVALUE(%1, '/node()')").arg(arg(0))
            : arg(0);
        const OracleType target = describeType(e.typeText);
        if (isNumberType(target.dataType))
            return QStringLiteral("TO_NUMBER(%1)").arg(value);
        if (target.fieldType != FieldType::Clob && !isCharacterType(target.fieldType))
            raiseUnimplemented(QStringLiteral("XMLCAST AS ") + target.text);
        return value;
    }
    return std::nullopt;
}

} // namespace platform::db::embedded
