#include "platform/db/embedded/sql/queryparser.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/functions/enginefunctions.h"

#include <QSet>

namespace platform::db::embedded {

namespace {

// Deeper nesting than this is refused (ORA-03095), which bounds the stack the parser and the translator use.
constexpr int kMaxNesting = 255;

// More expression nodes in one statement than this are refused the same way, which bounds the memory a long
// chain of operators costs.
constexpr qsizetype kMaxExpressions = 1'000'000;

// Longest text literal of a statement, in bytes of the database character set (UTF-8).
constexpr qsizetype kMaxLiteralBytes = 4000;

// Most items in an expression list, a select list or a VALUES list.
constexpr qsizetype kMaxListItems = 1000;

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    return bytes;
}

// Raises the error when the list already holds the most items it may.
void checkListRoom(size_t items, int error)
{
    if (qsizetype(items) >= kMaxListItems)
        raise(error);
}

} // namespace

ExprPtr QueryParser::make(Expr::Kind kind, const QString& text)
{
    if (++m_expressions > kMaxExpressions)
        raise(ora::kExpressionTooDeep, { QString::number(kMaxExpressions) });
    auto e = std::make_unique<Expr>(kind);
    e->text = text;
    return e;
}

ExprPtr QueryParser::binary(const QString& op, ExprPtr left, ExprPtr right)
{
    auto e = make(Expr::Kind::Binary, op);
    e->srcStart = left->srcStart;
    e->srcEnd = right->srcEnd;
    e->args.push_back(std::move(left));
    e->args.push_back(std::move(right));
    return e;
}

QueryParser::Nesting::Nesting(QueryParser& parser)
    : m_parser(parser)
{
    if (m_parser.m_depth >= kMaxNesting)
        raise(ora::kExpressionTooDeep, { QString::number(kMaxNesting) });
    ++m_parser.m_depth;
}

bool QueryParser::isReserved(const QString& word)
{
    static const QSet<QString> reserved = { "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "MINUS",
        "CONNECT", "START", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "ON", "USING", "FOR", "INTO",
        "VALUES", "SET", "AND", "OR", "NOT", "AS", "IS", "IN", "LIKE", "BETWEEN", "THEN", "WHEN", "ELSE", "END",
        "SELECT", "WITH", "FETCH", "OFFSET", "NATURAL", "OUTER", "BY", "DISTINCT", "UNIQUE", "ALL", "NULL", "PRIOR",
        "ASC", "DESC", "RETURNING", "MODEL", "PIVOT", "UNPIVOT", "WINDOW", "NOCYCLE", "SIBLINGS", "EXCEPT", "CASE" };
    return reserved.contains(word);
}

ExprPtr QueryParser::finish(ExprPtr e, qsizetype start)
{
    e->srcStart = start;
    e->srcEnd = m_in.previousEnd();
    return e;
}

QStringList QueryParser::parseDottedName()
{
    QStringList parts { m_in.expectName(ora::kInvalidTableName) };
    while (m_in.peekSymbol(u".") && m_in.peek(1).isName()) {
        m_in.take();
        parts.append(m_in.take().text);
    }
    return parts;
}

QString QueryParser::parseFieldPrecision()
{
    if (!m_in.acceptSymbol(u"("))
        return {};
    auto number = [&] {
        if (m_in.peek().type != TokenType::Number)
            m_in.fail(ora::kMissingRightParenthesis);
        return m_in.take().text;
    };
    QString precision = u'(' + number();
    if (m_in.acceptSymbol(u","))
        precision += u',' + number();
    m_in.expectSymbol(u")");
    return precision + u')';
}

QString QueryParser::parseTypeName()
{
    QString type = m_in.expectName(ora::kInvalidDatatype);
    if (m_in.acceptSymbol(u"."))
        return type + u'.' + m_in.expectName(ora::kInvalidDatatype); // an object or collection type of a schema
    if (type == u"LONG" && m_in.acceptWord(u"RAW"))
        type = QStringLiteral("LONG RAW");
    else if (type == u"DOUBLE" && m_in.acceptWord(u"PRECISION"))
        type = QStringLiteral("FLOAT");
    else if ((type == u"CHARACTER" || type == u"CHAR" || type == u"NATIONAL") && m_in.acceptWord(u"VARYING"))
        type = QStringLiteral("VARCHAR2");
    else if (type == u"INTERVAL") {
        const QString unit = m_in.expectName(ora::kInvalidDatatype);
        QString first = unit;
        if (m_in.acceptSymbol(u"(")) {
            first += u'(' + m_in.take().text + u')';
            m_in.expectSymbol(u")");
        }
        m_in.expectWord(u"TO");
        QString second = m_in.expectName(ora::kInvalidDatatype);
        if (m_in.acceptSymbol(u"(")) {
            second += u'(' + m_in.take().text + u')';
            m_in.expectSymbol(u")");
        }
        return QStringLiteral("INTERVAL %1 TO %2").arg(first, second);
    }
    if (m_in.acceptSymbol(u"(")) {
        QString args = m_in.peekSymbol(u"*") ? m_in.take().text : QString();
        if (args.isEmpty()) {
            if (m_in.peek().type != TokenType::Number)
                m_in.fail(ora::kInvalidDatatype);
            args = m_in.take().text;
        }
        if (m_in.acceptSymbol(u",")) {
            const bool negative = m_in.acceptSymbol(u"-");
            if (m_in.peek().type != TokenType::Number)
                m_in.fail(ora::kInvalidDatatype);
            args += u',' + (negative ? QStringLiteral("-") : QString()) + m_in.take().text;
        }
        if (m_in.acceptWord(u"CHAR"))
            args += QStringLiteral(" CHAR");
        else if (m_in.acceptWord(u"BYTE"))
            args += QStringLiteral(" BYTE");
        m_in.expectSymbol(u")");
        type += u'(' + args + u')';
    }
    if (type.startsWith(u"TIMESTAMP")) {
        if (m_in.acceptWords({ "WITH", "LOCAL", "TIME", "ZONE" }))
            type += QStringLiteral(" WITH LOCAL TIME ZONE");
        else if (m_in.acceptWords({ "WITH", "TIME", "ZONE" }))
            type += QStringLiteral(" WITH TIME ZONE");
    }
    return type;
}

std::unique_ptr<Select> QueryParser::parseSelect()
{
    const Nesting level(*this);
    auto select = std::make_unique<Select>();
    if (m_in.acceptWord(u"WITH")) {
        do {
            CommonTable cte;
            cte.name = m_in.expectName();
            if (m_in.acceptSymbol(u"(")) {
                do
                    cte.columns.append(m_in.expectName());
                while (m_in.acceptSymbol(u","));
                m_in.expectSymbol(u")");
            }
            m_in.expectWord(u"AS");
            m_in.expectSymbol(u"(");
            cte.srcStart = m_in.peek().pos;
            cte.query = parseSelect();
            cte.srcEnd = m_in.previousEnd();
            m_in.expectSymbol(u")");
            parseSearchAndCycle(cte);
            select->with.push_back(std::move(cte));
        } while (m_in.acceptSymbol(u","));
    }
    select->first = parseTerm();
    for (;;) {
        QString op;
        if (m_in.acceptWords({ "UNION", "ALL" }))
            op = QStringLiteral("UNION ALL");
        else if (m_in.acceptWord(u"UNION"))
            op = QStringLiteral("UNION");
        else if (m_in.acceptWord(u"INTERSECT"))
            op = QStringLiteral("INTERSECT");
        else if (m_in.acceptWord(u"MINUS") || m_in.acceptWord(u"EXCEPT"))
            op = QStringLiteral("EXCEPT");
        else
            break;
        select->rest.emplace_back(op, parseTerm());
    }
    if (m_in.peekWord(u"ORDER")) {
        m_in.take();
        select->orderSiblings = m_in.acceptWord(u"SIBLINGS");
        m_in.expectWord(u"BY", ora::kMissingByKeyword);
        select->orderBy = parseOrderList();
    }
    if (m_in.acceptWord(u"OFFSET")) {
        select->offset = parseExpr();
        if (!m_in.acceptWord(u"ROWS"))
            m_in.expectWord(u"ROW");
    }
    if (m_in.acceptWord(u"FETCH")) {
        if (!m_in.acceptWord(u"FIRST"))
            m_in.expectWord(u"NEXT");
        select->fetchFirst
            = (m_in.peekWord(u"ROW") || m_in.peekWord(u"ROWS")) ? make(Expr::Kind::Number, "1") : parseExpr();
        select->fetchPercent = m_in.acceptWord(u"PERCENT");
        if (!m_in.acceptWord(u"ROWS"))
            m_in.expectWord(u"ROW");
        if (m_in.acceptWords({ "WITH", "TIES" }))
            select->withTies = true;
        else
            m_in.expectWord(u"ONLY");
    }
    if (m_in.acceptWord(u"FOR")) {
        m_in.expectWord(u"UPDATE");
        select->forUpdate = true;
        if (m_in.acceptWord(u"OF")) {
            do
                parseDottedName();
            while (m_in.acceptSymbol(u","));
        }
        if (m_in.acceptWord(u"NOWAIT"))
            select->noWait = true;
        else if (m_in.acceptWord(u"WAIT"))
            select->wait = parseExpr();
        else if (m_in.acceptWords({ "SKIP", "LOCKED" }))
            select->skipLocked = true;
    }
    return select;
}

QueryTerm QueryParser::parseTerm()
{
    QueryTerm term;
    if (m_in.peekSymbol(u"(")) {
        m_in.take();
        term.nested = parseSelect();
        m_in.expectSymbol(u")");
        return term;
    }
    if (!m_in.peekWord(u"SELECT"))
        m_in.fail(ora::kMissingSelectKeyword);
    term.core = parseCore();
    return term;
}

std::unique_ptr<SelectCore> QueryParser::parseCore()
{
    m_in.expectWord(u"SELECT", ora::kMissingSelectKeyword);
    auto core = std::make_unique<SelectCore>();
    if (m_in.acceptWord(u"DISTINCT") || m_in.acceptWord(u"UNIQUE"))
        core->distinct = true;
    else
        m_in.acceptWord(u"ALL");
    do {
        checkListRoom(core->items.size(), ora::kTooManyColumns);
        SelectItem item;
        item.srcStart = m_in.peek().pos;
        item.expr = parseExpr();
        item.srcEnd = m_in.previousEnd();
        item.alias = parseOptionalAlias(true);
        core->items.push_back(std::move(item));
    } while (m_in.acceptSymbol(u","));
    if (m_in.peekWord(u"INTO"))
        m_in.fail(ora::kMissingKeyword);
    if (!m_in.acceptWord(u"FROM"))
        m_in.fail(ora::kFromKeywordNotFound);
    parseFrom(*core);
    for (;;) {
        if (m_in.acceptWord(u"WHERE")) {
            core->where = parseExpr();
        } else if (m_in.peekWord(u"START") && m_in.peekWord(u"WITH", 1)) {
            m_in.take();
            m_in.take();
            core->startWith = parseExpr();
        } else if (m_in.peekWord(u"CONNECT") && m_in.peekWord(u"BY", 1)) {
            m_in.take();
            m_in.take();
            core->noCycle = m_in.acceptWord(u"NOCYCLE");
            core->connectBy = parseExpr();
        } else if (m_in.peekWord(u"GROUP") && m_in.peekWord(u"BY", 1)) {
            m_in.take();
            m_in.take();
            do
                core->groupBy.push_back(parseGroupingElement());
            while (m_in.acceptSymbol(u","));
        } else if (m_in.acceptWord(u"HAVING")) {
            core->having = parseExpr();
        } else {
            break;
        }
    }
    return core;
}

ExprPtr QueryParser::parseGroupingElement()
{
    // GROUPING SETS (set, ...) where a set is an expression, a parenthesised list (maybe empty), ROLLUP or CUBE.
    const qsizetype start = m_in.peek().pos;
    if (!(m_in.peekWord(u"GROUPING") && m_in.peekWord(u"SETS", 1)))
        return parseExpr();
    m_in.take();
    m_in.take();
    auto sets = make(Expr::Kind::Function, QStringLiteral("GROUPING SETS"));
    m_in.expectSymbol(u"(");
    do {
        if (m_in.peekSymbol(u"(") && m_in.peekSymbol(u")", 1)) {
            m_in.take();
            m_in.take();
            sets->args.push_back(make(Expr::Kind::List));
        } else {
            sets->args.push_back(parseExpr());
        }
    } while (m_in.acceptSymbol(u","));
    m_in.expectSymbol(u")");
    return finish(std::move(sets), start);
}

void QueryParser::parseFrom(SelectCore& core)
{
    core.from.push_back(parseTableRef(TableRef::Join::First));
    for (;;) {
        if (m_in.acceptSymbol(u",")) {
            core.from.push_back(parseTableRef(TableRef::Join::Comma));
            continue;
        }
        TableRef::Join join;
        const bool natural = m_in.acceptWord(u"NATURAL");
        if (!natural && (m_in.peekWord(u"CROSS") || m_in.peekWord(u"OUTER")) && m_in.peekWord(u"APPLY", 1)) {
            // APPLY joins each row to the rows its right side gives for it; OUTER keeps a row given none.
            join = m_in.take().text == u"CROSS" ? TableRef::Join::Cross : TableRef::Join::Left;
            m_in.take();
            TableRef ref = parseTableRef(join);
            ref.lateral = true;
            core.from.push_back(std::move(ref));
            continue;
        }
        if (!natural && m_in.acceptWords({ "CROSS", "JOIN" }))
            join = TableRef::Join::Cross;
        else if (m_in.acceptWords({ "INNER", "JOIN" }) || m_in.acceptWord(u"JOIN"))
            join = TableRef::Join::Inner;
        else if (m_in.acceptWords({ "LEFT", "OUTER", "JOIN" }) || m_in.acceptWords({ "LEFT", "JOIN" }))
            join = TableRef::Join::Left;
        else if (m_in.acceptWords({ "RIGHT", "OUTER", "JOIN" }) || m_in.acceptWords({ "RIGHT", "JOIN" }))
            join = TableRef::Join::Right;
        else if (m_in.acceptWords({ "FULL", "OUTER", "JOIN" }) || m_in.acceptWords({ "FULL", "JOIN" }))
            join = TableRef::Join::Full;
        else if (natural)
            m_in.fail(ora::kMissingKeyword);
        else
            break;
        TableRef ref = parseTableRef(join);
        ref.natural = natural;
        if (join != TableRef::Join::Cross && !natural) {
            if (m_in.acceptWord(u"ON")) {
                ref.on = parseExpr();
            } else {
                m_in.expectWord(u"USING");
                m_in.expectSymbol(u"(");
                do
                    ref.usingColumns.append(m_in.expectName());
                while (m_in.acceptSymbol(u","));
                m_in.expectSymbol(u")");
            }
        }
        core.from.push_back(std::move(ref));
    }
}

TableRef QueryParser::parseTableRef(TableRef::Join join)
{
    TableRef ref;
    ref.join = join;
    const qsizetype start = m_in.peek().pos;
    if (m_in.peekWord(u"LATERAL") && m_in.peekSymbol(u"(", 1)) {
        m_in.take();
        ref.lateral = true;
    }
    if (m_in.acceptSymbol(u"(")) {
        ref.subquery = parseSelect();
        m_in.expectSymbol(u")");
    } else if (m_in.peekWord(u"TABLE") && m_in.peekSymbol(u"(", 1)) {
        m_in.take();
        m_in.take();
        if (m_in.peekWord(u"SELECT") || m_in.peekWord(u"WITH")) {
            ref.collection = make(Expr::Kind::Subquery);
            ref.collection->query = parseSelect();
        } else {
            ref.collection = parseExpr();
        }
        m_in.expectSymbol(u")");
    } else if (m_in.peekWord(u"XMLTABLE") && m_in.peekSymbol(u"(", 1)) {
        ref.xmlTable = parseXmlTable();
    } else if (m_in.peekWord(u"JSON_TABLE") && m_in.peekSymbol(u"(", 1)) {
        ref.jsonTable = parseJsonTable();
    } else {
        if (m_in.peek().type == TokenType::Word && isReserved(m_in.peek().text))
            m_in.fail(ora::kInvalidTableName);
        ref.namePos = m_in.peek().pos;
        ref.name = parseDottedName();
        if (m_in.acceptSymbol(u"@"))
            ref.dbLink = parseDottedName().join(u'.');
        ref.partition = parsePartitionName();
        ref.sample = parseSample();
        refuseFlashbackQuery();
    }
    if (m_in.peekWord(u"PIVOT") || m_in.peekWord(u"UNPIVOT")) {
        const QString sourceText = m_in.source(start, m_in.previousEnd());
        ref.pivot = parsePivot();
        ref.pivot->sourceText = sourceText;
    }
    ref.alias = parseOptionalAlias(false);
    return ref;
}

SampleClause QueryParser::parseSample()
{
    SampleClause sample;
    if (!m_in.peekWord(u"SAMPLE") || !(m_in.peekSymbol(u"(", 1) || m_in.peekWord(u"BLOCK", 1)))
        return sample;
    m_in.take();
    m_in.acceptWord(u"BLOCK");
    const auto numberInParentheses = [this] {
        m_in.expectSymbol(u"(");
        if (m_in.peek().type != TokenType::Number)
            m_in.fail(ora::kMissingExpression);
        const QString literal = m_in.take().text;
        m_in.expectSymbol(u")");
        return literal;
    };
    sample.percent = numberInParentheses();
    const double percent = sample.percent.toDouble();
    if (percent < 0.000001 || percent >= 100)
        raise(ora::kSamplePercentOutOfRange);
    if (m_in.acceptWord(u"SEED"))
        sample.seed = QString::number(qint64(numberInParentheses().toDouble()));
    return sample;
}

void QueryParser::refuseFlashbackQuery()
{
    // The database keeps no undo: there is no earlier state of a table to read.
    const bool versions = m_in.peekWord(u"VERSIONS") && m_in.peekWord(u"BETWEEN", 1);
    if (versions || (m_in.peekWord(u"AS") && m_in.peekWord(u"OF", 1)))
        raise(m_in.peekWord(u"SCN", 2) ? ora::kInvalidSystemChangeNumber : ora::kNoSnapshotForTime);
}

QString QueryParser::parseStringLiteral()
{
    if (m_in.peek().type != TokenType::String)
        m_in.fail(ora::kMissingExpression);
    return m_in.take().text;
}

std::unique_ptr<XmlTableClause> QueryParser::parseXmlTable()
{
    m_in.take();
    m_in.take();
    auto x = std::make_unique<XmlTableClause>();
    if (m_in.acceptWord(u"XMLNAMESPACES")) {
        m_in.expectSymbol(u"(");
        do {
            if (m_in.acceptWord(u"DEFAULT")) {
                x->namespaces.insert(QString(), parseStringLiteral());
            } else {
                const QString uri = parseStringLiteral();
                m_in.expectWord(u"AS", ora::kMissingKeyword);
                x->namespaces.insert(m_in.expectName(), uri);
            }
        } while (m_in.acceptSymbol(u","));
        m_in.expectSymbol(u")");
        m_in.expectSymbol(u",");
    }
    x->rowPath = parseStringLiteral();
    if (m_in.acceptWord(u"PASSING")) {
        m_in.acceptWords({ "BY", "VALUE" });
        x->passing = parseExpr();
        if (m_in.acceptWord(u"AS"))
            m_in.expectName();
        if (m_in.peekSymbol(u","))
            raiseUnimplemented(QStringLiteral("XMLTABLE PASSING more than one value"));
    }
    m_in.acceptWords({ "RETURNING", "SEQUENCE", "BY", "REF" });
    if (m_in.acceptWord(u"COLUMNS")) {
        do {
            XmlTableColumn column;
            column.name = m_in.expectName();
            if (!m_in.acceptWords({ "FOR", "ORDINALITY" })) {
                column.type = parseTypeName();
                column.path = m_in.acceptWord(u"PATH") ? parseStringLiteral() : column.name;
                if (m_in.acceptWord(u"DEFAULT"))
                    column.defaultValue = parseExpr();
            }
            x->columns.push_back(std::move(column));
        } while (m_in.acceptSymbol(u","));
    }
    m_in.expectSymbol(u")");
    return x;
}

std::unique_ptr<PivotClause> QueryParser::parsePivot()
{
    auto pivot = std::make_unique<PivotClause>();
    pivot->unpivot = m_in.take().text == u"UNPIVOT";
    pivot->xml = !pivot->unpivot && m_in.acceptWord(u"XML");
    if (pivot->unpivot) {
        pivot->includeNulls = m_in.acceptWords({ "INCLUDE", "NULLS" });
        if (!pivot->includeNulls)
            m_in.acceptWords({ "EXCLUDE", "NULLS" });
    }
    m_in.expectSymbol(u"(");
    auto names = [&] {
        QStringList list;
        if (m_in.acceptSymbol(u"(")) {
            do
                list.append(m_in.expectName());
            while (m_in.acceptSymbol(u","));
            m_in.expectSymbol(u")");
        } else {
            list.append(m_in.expectName());
        }
        return list;
    };
    // One item, or as many in parentheses as there are columns, each as written.
    auto texts = [&](qsizetype count) {
        QStringList list;
        const bool listed = count > 1;
        if (listed)
            m_in.expectSymbol(u"(");
        do {
            const qsizetype start = m_in.peek().pos;
            parseExpr();
            list.append(m_in.source(start, m_in.previousEnd()));
        } while (listed && m_in.acceptSymbol(u","));
        if (listed)
            m_in.expectSymbol(u")");
        if (list.size() != count)
            m_in.fail(list.size() < count ? ora::kNotEnoughValues : ora::kTooManyValues);
        return list;
    };
    if (pivot->unpivot) {
        pivot->valueColumns = names();
    } else {
        do {
            SelectItem item;
            item.srcStart = m_in.peek().pos;
            item.expr = parseExpr();
            item.srcEnd = m_in.previousEnd();
            if (item.expr->kind != Expr::Kind::Function)
                m_in.fail(ora::kMissingLeftParenthesis);
            item.alias = parseOptionalAlias(true);
            pivot->aggregates.push_back(std::move(item));
        } while (m_in.acceptSymbol(u","));
    }
    m_in.expectWord(u"FOR", ora::kMissingKeyword);
    pivot->forColumns = names();
    m_in.expectWord(u"IN", ora::kMissingKeyword);
    m_in.expectSymbol(u"(");
    if (pivot->xml && m_in.peekWord(u"ANY")) {
        // ANY once for each FOR column.
        qsizetype count = 0;
        do {
            m_in.expectWord(u"ANY", ora::kMissingExpression);
            ++count;
        } while (m_in.acceptSymbol(u","));
        if (count != pivot->forColumns.size())
            m_in.fail(count < pivot->forColumns.size() ? ora::kNotEnoughValues : ora::kTooManyValues);
        pivot->anyValue = true;
        m_in.expectSymbol(u")");
        m_in.expectSymbol(u")");
        return pivot;
    }
    if (pivot->xml && (m_in.peekWord(u"SELECT") || m_in.peekWord(u"WITH"))) {
        const qsizetype start = m_in.peek().pos;
        parseSelect();
        pivot->valuesQuery = m_in.source(start, m_in.previousEnd());
        m_in.expectSymbol(u")");
        m_in.expectSymbol(u")");
        return pivot;
    }
    do {
        PivotClause::Entry entry;
        if (pivot->unpivot) {
            entry.texts = texts(pivot->valueColumns.size());
            if (m_in.acceptWord(u"AS"))
                entry.names = texts(pivot->forColumns.size());
        } else {
            const qsizetype start = m_in.peek().pos;
            entry.texts = texts(pivot->forColumns.size());
            // A value without an alias heads its column as written, a text with its quotes.
            const QString written = m_in.source(start, m_in.previousEnd());
            entry.heading = parseOptionalAlias(true);
            if (entry.heading.isEmpty())
                entry.heading = pivot->forColumns.size() > 1 ? entry.texts.join(u'_') : written;
        }
        pivot->entries.push_back(std::move(entry));
    } while (m_in.acceptSymbol(u","));
    m_in.expectSymbol(u")");
    m_in.expectSymbol(u")");
    return pivot;
}

QString QueryParser::parseOptionalAlias(bool allowAs)
{
    QString alias;
    if (allowAs && m_in.acceptWord(u"AS")) {
        alias = m_in.expectName(ora::kFromKeywordNotFound);
    } else {
        const Token& t = m_in.peek();
        if (t.type == TokenType::QuotedName || (t.type == TokenType::Word && !isReserved(t.text)))
            alias = m_in.take().text;
    }
    // An alias is a name like any other: at most 128 bytes.
    if (alias.toUtf8().size() > 128)
        raise(ora::kIdentifierIsTooLong);
    return alias;
}

std::vector<OrderItem> QueryParser::parseOrderList()
{
    std::vector<OrderItem> items;
    do {
        OrderItem item;
        item.expr = parseExpr();
        if (m_in.acceptWord(u"DESC"))
            item.descending = true;
        else
            m_in.acceptWord(u"ASC");
        if (m_in.acceptWords({ "NULLS", "FIRST" }))
            item.nulls = 1;
        else if (m_in.acceptWords({ "NULLS", "LAST" }))
            item.nulls = 2;
        items.push_back(std::move(item));
    } while (m_in.acceptSymbol(u","));
    return items;
}

TargetTable QueryParser::parseTarget()
{
    if (m_in.peekWord(u"TABLE") && m_in.peekSymbol(u"(", 1))
        return parseNestedTarget();
    TargetTable target;
    // A query as the target changes its table: the one form whose rows and columns are the table's own.
    const bool query = m_in.peekSymbol(u"(") && (m_in.peekWord(u"SELECT", 1) || m_in.peekWord(u"WITH", 1));
    const auto unimplemented = [] {
        raiseUnimplemented(QStringLiteral("a query as the table changed other than (SELECT * FROM table WHERE ...)"));
    };
    if (query) {
        m_in.take();
        if (!m_in.acceptWord(u"SELECT") || !m_in.acceptSymbol(u"*") || !m_in.acceptWord(u"FROM"))
            unimplemented();
    }
    target.namePos = m_in.peek().pos;
    target.name = parseDottedName();
    if (m_in.acceptSymbol(u"@"))
        target.dbLink = parseDottedName().join(u'.');
    target.partition = parsePartitionName();
    if (query) {
        const Token& inner = m_in.peek();
        if (inner.type == TokenType::QuotedName || (inner.type == TokenType::Word && !isReserved(inner.text)))
            target.alias = m_in.take().text;
        if (m_in.acceptWord(u"WHERE"))
            target.where = parseExpr();
        if (!m_in.acceptSymbol(u")"))
            unimplemented();
    }
    const Token& t = m_in.peek();
    if (t.type == TokenType::QuotedName || (t.type == TokenType::Word && !isReserved(t.text))) {
        // The query's alias and the statement's would both have to name the one table.
        if (!target.alias.isEmpty() && target.alias != t.text)
            raiseUnimplemented(QStringLiteral("a query as the table changed with an alias inside and outside"));
        target.alias = m_in.take().text;
    }
    return target;
}

// TABLE(SELECT column FROM table [alias] [WHERE ...]) [alias]: the elements of the nested table the query selects.
TargetTable QueryParser::parseNestedTarget()
{
    TargetTable target;
    m_in.take();
    m_in.expectSymbol(u"(");
    m_in.expectWord(u"SELECT");
    const ExprPtr column = parseExpr();
    if (column->kind != Expr::Kind::Column)
        raiseUnimplemented(QStringLiteral("TABLE() of a query that selects no column as the table changed"));
    target.nestedColumn = column->parts;
    m_in.expectWord(u"FROM");
    target.namePos = m_in.peek().pos;
    target.name = parseDottedName();
    const auto acceptAlias = [&] {
        const Token& t = m_in.peek();
        return t.type == TokenType::QuotedName || (t.type == TokenType::Word && !isReserved(t.text)) ? m_in.take().text
                                                                                                     : QString();
    };
    target.alias = acceptAlias();
    if (m_in.acceptWord(u"WHERE"))
        target.where = parseExpr();
    m_in.expectSymbol(u")");
    target.elementAlias = acceptAlias();
    return target;
}

PartitionName QueryParser::parsePartitionName()
{
    PartitionName partition;
    const bool sub = m_in.peekWord(u"SUBPARTITION");
    if (!(sub || m_in.peekWord(u"PARTITION")) || !(m_in.peekSymbol(u"(", 1) || m_in.peekWord(u"FOR", 1)))
        return partition;
    m_in.take();
    partition.given = true;
    partition.sub = sub;
    if (m_in.acceptWord(u"FOR")) {
        m_in.expectSymbol(u"(");
        do {
            checkListRoom(partition.keyValues.size(), ora::kTooManyValues);
            partition.keyValues.push_back(parseExpr());
        } while (m_in.acceptSymbol(u","));
    } else {
        m_in.expectSymbol(u"(");
        partition.name = m_in.expectName();
    }
    m_in.expectSymbol(u")");
    return partition;
}

std::unique_ptr<InsertStmt> QueryParser::parseInsert()
{
    m_in.expectWord(u"INTO", ora::kMissingIntoKeyword);
    auto insert = std::make_unique<InsertStmt>();
    insert->target = parseTarget();
    if (m_in.peekSymbol(u"(") && !m_in.peekWord(u"SELECT", 1) && !m_in.peekWord(u"WITH", 1)) {
        m_in.take();
        do
            insert->columns.append(parseDottedName().last());
        while (m_in.acceptSymbol(u","));
        m_in.expectSymbol(u")");
    }
    if (m_in.acceptWord(u"VALUES")) {
        m_in.expectSymbol(u"(");
        do {
            checkListRoom(insert->values.size(), ora::kTooManyValues);
            insert->values.push_back(parseExpr());
        } while (m_in.acceptSymbol(u","));
        m_in.expectSymbol(u")");
    } else if (m_in.peekWord(u"SELECT") || m_in.peekWord(u"WITH") || m_in.peekSymbol(u"(")) {
        insert->query = parseSelect();
    } else {
        m_in.fail(ora::kMissingValuesKeyword);
    }
    return insert;
}

std::vector<Assignment> QueryParser::parseAssignments()
{
    std::vector<Assignment> sets;
    do {
        Assignment set;
        if (m_in.acceptSymbol(u"(")) {
            do
                set.columns.append(parseDottedName().last());
            while (m_in.acceptSymbol(u","));
            m_in.expectSymbol(u")");
        } else {
            set.columns.append(parseDottedName().last());
        }
        if (!m_in.acceptSymbol(u"="))
            m_in.fail(ora::kMissingEqualSign);
        set.value = parseExpr();
        sets.push_back(std::move(set));
    } while (m_in.acceptSymbol(u","));
    return sets;
}

std::unique_ptr<UpdateStmt> QueryParser::parseUpdate()
{
    auto update = std::make_unique<UpdateStmt>();
    update->target = parseTarget();
    m_in.expectWord(u"SET");
    update->sets = parseAssignments();
    if (m_in.acceptWord(u"WHERE"))
        update->where = parseExpr();
    update->where = withTargetCondition(update->target, std::move(update->where));
    return update;
}

std::unique_ptr<MergeStmt> QueryParser::parseMerge()
{
    m_in.expectWord(u"INTO", ora::kMissingIntoKeyword);
    auto merge = std::make_unique<MergeStmt>();
    merge->target = parseTarget();
    if (merge->target.where)
        raiseUnimplemented(QStringLiteral("MERGE into a query"));
    m_in.expectWord(u"USING", ora::kMissingOnKeyword);
    const qsizetype sourceStart = m_in.peek().pos;
    merge->source = parseTableRef(TableRef::Join::First);
    merge->sourceText = m_in.source(sourceStart, m_in.previousEnd());
    m_in.expectWord(u"ON", ora::kMissingOnKeyword);
    m_in.expectSymbol(u"(");
    merge->on = parseExpr();
    m_in.expectSymbol(u")");
    while (m_in.acceptWord(u"WHEN")) {
        const bool matched = !m_in.acceptWord(u"NOT");
        m_in.expectWord(u"MATCHED");
        m_in.expectWord(u"THEN");
        if (matched) {
            if (merge->whenMatched)
                m_in.fail(ora::kMissingKeyword);
            merge->whenMatched = true;
            m_in.expectWord(u"UPDATE");
            m_in.expectWord(u"SET");
            merge->sets = parseAssignments();
            if (m_in.acceptWord(u"WHERE"))
                merge->updateWhere = parseExpr();
            if (m_in.acceptWord(u"DELETE")) {
                m_in.expectWord(u"WHERE");
                merge->deleteWhere = parseExpr();
            }
        } else {
            if (merge->whenNotMatched)
                m_in.fail(ora::kMissingKeyword);
            merge->whenNotMatched = true;
            m_in.expectWord(u"INSERT");
            if (m_in.acceptSymbol(u"(")) {
                do
                    merge->insertColumns.append(parseDottedName().last());
                while (m_in.acceptSymbol(u","));
                m_in.expectSymbol(u")");
            }
            m_in.expectWord(u"VALUES", ora::kMissingValuesKeyword);
            m_in.expectSymbol(u"(");
            do {
                checkListRoom(merge->insertValues.size(), ora::kTooManyValues);
                merge->insertValues.push_back(parseExpr());
            } while (m_in.acceptSymbol(u","));
            m_in.expectSymbol(u")");
            if (m_in.acceptWord(u"WHERE"))
                merge->insertWhere = parseExpr();
        }
    }
    if (!merge->whenMatched && !merge->whenNotMatched)
        m_in.fail(ora::kMissingKeyword);
    return merge;
}

std::unique_ptr<DeleteStmt> QueryParser::parseDelete()
{
    auto del = std::make_unique<DeleteStmt>();
    m_in.acceptWord(u"FROM");
    del->target = parseTarget();
    if (m_in.acceptWord(u"WHERE"))
        del->where = parseExpr();
    del->where = withTargetCondition(del->target, std::move(del->where));
    return del;
}

ExprPtr QueryParser::withTargetCondition(TargetTable& target, ExprPtr where)
{
    if (!target.nestedColumn.isEmpty())
        raiseUnimplemented(QStringLiteral("UPDATE or DELETE of the elements of TABLE(subquery)"));
    if (!target.where)
        return where;
    if (!where)
        return std::move(target.where);
    return binary(QStringLiteral("AND"), std::move(target.where), std::move(where));
}

ExprPtr QueryParser::parseExpr()
{
    const Nesting level(*this);
    return parseOr();
}

ExprPtr QueryParser::parseOr()
{
    ExprPtr left = parseAnd();
    while (m_in.acceptWord(u"OR"))
        left = binary(QStringLiteral("OR"), std::move(left), parseAnd());
    return left;
}

ExprPtr QueryParser::parseAnd()
{
    ExprPtr left = parseNot();
    while (m_in.acceptWord(u"AND"))
        left = binary(QStringLiteral("AND"), std::move(left), parseNot());
    return left;
}

ExprPtr QueryParser::parseNot()
{
    // A run of prefix operators is read in a loop and applied inside out, so that its length costs no stack.
    std::vector<qsizetype> starts;
    while (m_in.peekWord(u"NOT"))
        starts.push_back(m_in.take().pos);
    ExprPtr e = parseComparison();
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        auto negation = make(Expr::Kind::Unary, "NOT");
        negation->args.push_back(std::move(e));
        e = finish(std::move(negation), *start);
    }
    return e;
}

ExprPtr QueryParser::parseComparison()
{
    const qsizetype start = m_in.peek().pos;
    ExprPtr left = parseAdditive();
    for (;;) {
        const Token& t = m_in.peek();
        if (t.type == TokenType::Symbol
            && (t.text == u"=" || t.text == u"<>" || t.text == u"<" || t.text == u">" || t.text == u"<="
                || t.text == u">=")) {
            const QString op = m_in.take().text;
            if ((m_in.peekWord(u"ANY") || m_in.peekWord(u"SOME") || m_in.peekWord(u"ALL"))
                && m_in.peekSymbol(u"(", 1)) {
                left = finish(parseQuantified(op, std::move(left)), start);
                continue;
            }
            left = binary(op, std::move(left), parseAdditive());
            continue;
        }
        if (m_in.acceptWord(u"IS")) {
            const bool negated = m_in.acceptWord(u"NOT");
            if (m_in.acceptWord(u"JSON")) {
                auto e = make(Expr::Kind::Function, QStringLiteral("IS JSON"));
                e->negated = negated;
                e->args.push_back(std::move(left));
                parseJsonClauses(*e);
                left = finish(std::move(e), start);
                continue;
            }
            if ((m_in.peekWord(u"A") && m_in.peekWord(u"SET", 1)) || m_in.peekWord(u"EMPTY")) {
                left = parseCollectionCondition(std::move(left), negated, start);
                continue;
            }
            if (m_in.peekWord(u"NAN") || m_in.peekWord(u"INFINITE")) {
                auto e = make(Expr::Kind::Function, QStringLiteral("IS ") + m_in.take().text);
                e->negated = negated;
                e->args.push_back(std::move(left));
                left = finish(std::move(e), start);
                continue;
            }
            if (m_in.acceptWord(u"DANGLING")) {
                auto e = make(Expr::Kind::IsDangling);
                e->negated = negated;
                e->args.push_back(std::move(left));
                left = finish(std::move(e), start);
                continue;
            }
            if (m_in.acceptWord(u"OF")) {
                auto e = make(Expr::Kind::IsOf);
                e->negated = negated;
                m_in.acceptWord(u"TYPE");
                m_in.expectSymbol(u"(");
                do {
                    const QString only = m_in.acceptWord(u"ONLY") ? QStringLiteral("ONLY ") : QString();
                    e->parts.append(only + parseTypeName());
                } while (m_in.acceptSymbol(u","));
                m_in.expectSymbol(u")");
                e->args.push_back(std::move(left));
                left = finish(std::move(e), start);
                continue;
            }
            auto e = make(Expr::Kind::IsNull);
            e->negated = negated;
            m_in.expectWord(u"NULL", ora::kMissingNullKeyword);
            e->args.push_back(std::move(left));
            left = finish(std::move(e), start);
            continue;
        }
        const bool negated = m_in.peekWord(u"NOT")
            && (m_in.peekWord(u"LIKE", 1) || m_in.peekWord(u"IN", 1) || m_in.peekWord(u"BETWEEN", 1)
                || m_in.peekWord(u"MEMBER", 1) || m_in.peekWord(u"SUBMULTISET", 1));
        if (negated)
            m_in.take();
        // without NOT or OF, MEMBER and SUBMULTISET are column aliases
        if ((m_in.peekWord(u"MEMBER") || m_in.peekWord(u"SUBMULTISET")) && (negated || m_in.peekWord(u"OF", 1))) {
            left = parseCollectionCondition(std::move(left), negated, start);
        } else if (m_in.acceptWord(u"LIKE")) {
            auto e = make(Expr::Kind::Like);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(parseAdditive());
            if (m_in.acceptWord(u"ESCAPE"))
                e->args.push_back(parseAdditive());
            left = finish(std::move(e), start);
        } else if (m_in.acceptWord(u"BETWEEN")) {
            auto e = make(Expr::Kind::Between);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(parseAdditive());
            m_in.expectWord(u"AND");
            e->args.push_back(parseAdditive());
            left = finish(std::move(e), start);
        } else if (m_in.acceptWord(u"IN")) {
            auto e = make(Expr::Kind::In);
            e->negated = negated;
            e->args.push_back(std::move(left));
            m_in.expectSymbol(u"(");
            if (m_in.peekWord(u"SELECT") || m_in.peekWord(u"WITH")) {
                e->query = parseSelect();
            } else {
                do {
                    checkListRoom(e->args.size() - 1, ora::kTooManyExpressionsInList);
                    e->args.push_back(parseExpr());
                } while (m_in.acceptSymbol(u","));
            }
            m_in.expectSymbol(u")");
            left = finish(std::move(e), start);
        } else {
            if (negated)
                m_in.fail(ora::kInvalidRelationalOperator);
            return left;
        }
    }
}

// x [NOT] MEMBER [OF] c, c [NOT] SUBMULTISET [OF] c, c IS [NOT] A SET, c IS [NOT] EMPTY: of nested tables, with
// the stream at the word after NOT. Kept out of the recursive descent, whose frames deep nesting stacks up.
[[gnu::noinline]] ExprPtr QueryParser::parseCollectionCondition(ExprPtr left, bool negated, qsizetype start)
{
    const QString word = m_in.take().text.toUpper();
    static const QHash<QString, QString> functions = { { "MEMBER", "KL_MEMBER_OF" },
        { "SUBMULTISET", "KL_SUBMULTISET" }, { "A", "KL_IS_A_SET" }, { "EMPTY", "KL_IS_EMPTY" } };
    auto e = make(Expr::Kind::Function, functions.value(word));
    e->negated = negated;
    e->args.push_back(std::move(left));
    if (word == u"A")
        m_in.take();
    if (word == u"MEMBER" || word == u"SUBMULTISET") {
        m_in.acceptWord(u"OF");
        e->args.push_back(parseAdditive());
    }
    return finish(std::move(e), start);
}

// c MULTISET UNION|INTERSECT|EXCEPT [ALL|DISTINCT] c, at MULTISET.
[[gnu::noinline]] ExprPtr QueryParser::parseMultisetOperator(ExprPtr left)
{
    const qsizetype start = left->srcStart;
    m_in.take();
    auto e = make(Expr::Kind::Function, QStringLiteral("KL_MULTISET"));
    e->typeText = m_in.take().text.toUpper();
    e->distinct = m_in.acceptWord(u"DISTINCT");
    if (!e->distinct)
        m_in.acceptWord(u"ALL");
    e->args.push_back(std::move(left));
    e->args.push_back(parseMultiplicative());
    return finish(std::move(e), start);
}

// SET(nested table): its elements without duplicates.
[[gnu::noinline]] ExprPtr QueryParser::parseSetCall()
{
    const qsizetype start = m_in.peek().pos;
    auto call = make(Expr::Kind::Function, m_in.take().text.toUpper());
    call->parts = QStringList { call->text };
    parseCallArgs(*call);
    return finish(std::move(call), start);
}

ExprPtr QueryParser::parseQuantified(const QString& op, ExprPtr left)
{
    auto e = make(Expr::Kind::Quantified, op);
    e->typeText = m_in.take().text.toUpper() == u"ALL" ? QStringLiteral("ALL") : QStringLiteral("ANY");
    e->args.push_back(std::move(left));
    m_in.expectSymbol(u"(");
    if (m_in.peekWord(u"SELECT") || m_in.peekWord(u"WITH")) {
        e->query = parseSelect();
    } else {
        do {
            checkListRoom(e->args.size() - 1, ora::kTooManyExpressionsInList);
            e->args.push_back(parseExpr());
        } while (m_in.acceptSymbol(u","));
    }
    m_in.expectSymbol(u")");
    return e;
}

ExprPtr QueryParser::parseAdditive()
{
    ExprPtr left = parseMultiplicative();
    for (;;) {
        const Token& t = m_in.peek();
        if (t.type == TokenType::Symbol && (t.text == u"+" || t.text == u"-" || t.text == u"||")) {
            const QString op = m_in.take().text;
            left = binary(op, std::move(left), parseMultiplicative());
        } else if (m_in.peekWord(u"MULTISET")
            && (m_in.peekWord(u"UNION", 1) || m_in.peekWord(u"INTERSECT", 1) || m_in.peekWord(u"EXCEPT", 1))) {
            left = parseMultisetOperator(std::move(left));
        } else {
            return left;
        }
    }
}

ExprPtr QueryParser::parseMultiplicative()
{
    ExprPtr left = parseUnary();
    for (;;) {
        const Token& t = m_in.peek();
        if (t.type == TokenType::Symbol && (t.text == u"*" || t.text == u"/")) {
            const QString op = m_in.take().text;
            left = binary(op, std::move(left), parseUnary());
        } else {
            return left;
        }
    }
}

ExprPtr QueryParser::parseUnary()
{
    std::vector<Token> prefixes;
    // CONNECT_BY_ROOT is an operator before an operand, and a column name before "," or ")".
    auto rootOperator
        = [&] { return m_in.peekWord(u"CONNECT_BY_ROOT") && !m_in.peekSymbol(u",", 1) && !m_in.peekSymbol(u")", 1); };
    while (m_in.peekSymbol(u"-") || m_in.peekSymbol(u"+") || m_in.peekWord(u"PRIOR") || rootOperator())
        prefixes.push_back(m_in.take());
    ExprPtr e = parseAtTimeZone(parsePrimary());
    for (auto prefix = prefixes.rbegin(); prefix != prefixes.rend(); ++prefix) {
        auto applied = prefix->isWord(u"PRIOR") ? make(Expr::Kind::Prior) : make(Expr::Kind::Unary, prefix->text);
        applied->args.push_back(std::move(e));
        e = finish(std::move(applied), prefix->pos);
    }
    return e;
}

// value AT TIME ZONE zone and value AT LOCAL, the zone being a text, DBTIMEZONE, SESSIONTIMEZONE or an expression.
ExprPtr QueryParser::parseAtTimeZone(ExprPtr value)
{
    while (m_in.peekWord(u"AT")
        && ((m_in.peekWord(u"TIME", 1) && m_in.peekWord(u"ZONE", 2)) || m_in.peekWord(u"LOCAL", 1))) {
        const qsizetype start = value->srcStart;
        auto converted = make(Expr::Kind::Function, QStringLiteral("KL_AT_TIME_ZONE"));
        converted->args.push_back(std::move(value));
        m_in.take();
        if (m_in.acceptWord(u"LOCAL")) {
            auto sessionZone = make(Expr::Kind::Column);
            sessionZone->parts = QStringList { QStringLiteral("SESSIONTIMEZONE") };
            converted->args.push_back(std::move(sessionZone));
        } else {
            m_in.take();
            m_in.take();
            converted->args.push_back(parsePrimary());
        }
        value = finish(std::move(converted), start);
    }
    return value;
}

ExprPtr QueryParser::parsePrimary()
{
    const Token& t = m_in.peek();
    const qsizetype start = t.pos;
    switch (t.type) {
    case TokenType::String:
        if (utf8Length(t.text) > kMaxLiteralBytes)
            raise(ora::kStringLiteralTooLong);
        return finish(make(Expr::Kind::String, m_in.take().text), start);
    case TokenType::Number:
        return finish(make(Expr::Kind::Number, m_in.take().text), start);
    case TokenType::Bind:
        return finish(make(Expr::Kind::Bind, m_in.take().text), start);
    case TokenType::End:
        m_in.fail(ora::kMissingExpression);
    case TokenType::Symbol:
        if (t.text == u"(") {
            m_in.take();
            if (m_in.peekWord(u"SELECT") || m_in.peekWord(u"WITH")) {
                auto e = make(Expr::Kind::Subquery);
                e->query = parseSelect();
                m_in.expectSymbol(u")");
                return finish(std::move(e), start);
            }
            auto list = make(Expr::Kind::List);
            do
                list->args.push_back(parseExpr());
            while (m_in.acceptSymbol(u","));
            m_in.expectSymbol(u")");
            return finish(std::move(list), start);
        }
        if (t.text == u"*") {
            m_in.take();
            return finish(make(Expr::Kind::Star), start);
        }
        m_in.fail(ora::kMissingExpression);
    default:
        break;
    }
    if (t.type == TokenType::Word) {
        if (t.text == u"NULL") {
            m_in.take();
            return finish(make(Expr::Kind::Null), start);
        }
        if (t.text == u"CASE")
            return parseCase();
        if ((t.text == u"EXISTS" || t.text == u"MULTISET") && m_in.peekSymbol(u"(", 1)) {
            auto e = make(m_in.take().text == u"EXISTS" ? Expr::Kind::Exists : Expr::Kind::Multiset);
            m_in.take();
            e->query = parseSelect();
            m_in.expectSymbol(u")");
            return finish(std::move(e), start);
        }
        if ((t.text == u"DATE" || t.text == u"TIMESTAMP") && m_in.peek(1).type == TokenType::String) {
            auto e = make(Expr::Kind::DateLiteral);
            e->typeText = m_in.take().text;
            e->text = m_in.take().text;
            return finish(std::move(e), start);
        }
        if (t.text == u"INTERVAL" && m_in.peek(1).type == TokenType::String) {
            m_in.take();
            auto e = make(Expr::Kind::Interval, m_in.take().text);
            e->typeText = m_in.expectName();
            e->typeText += parseFieldPrecision();
            if (m_in.acceptWord(u"TO")) {
                e->typeText += QStringLiteral(" TO ") + m_in.expectName();
                e->typeText += parseFieldPrecision();
            }
            return finish(std::move(e), start);
        }
        if (t.text == u"SET" && m_in.peekSymbol(u"(", 1))
            return parseSetCall();
        if ((t.text == u"CAST" || t.text == u"TREAT") && m_in.peekSymbol(u"(", 1)) {
            auto e = make(Expr::Kind::Cast);
            if (m_in.take().text == u"TREAT")
                e->typeText = QStringLiteral("TREAT");
            m_in.take();
            e->args.push_back(parseExpr());
            m_in.expectWord(u"AS");
            if (e->typeText == u"TREAT")
                m_in.acceptWord(u"REF");
            e->text = parseTypeName();
            if (e->typeText != u"TREAT")
                parseCastDefault(*e);
            m_in.expectSymbol(u")");
            // TREAT(x AS type).attribute[.attribute ...]
            while (e->typeText == u"TREAT" && m_in.peekSymbol(u".") && m_in.peek(1).type != TokenType::Symbol) {
                m_in.take();
                e->parts.append(m_in.expectName());
            }
            return finish(std::move(e), start);
        }
        if (isReserved(t.text))
            m_in.fail(ora::kMissingExpression);
    }
    return parseNameOrCall();
}

ExprPtr QueryParser::parseCase()
{
    const qsizetype start = m_in.peek().pos;
    m_in.expectWord(u"CASE");
    auto e = make(Expr::Kind::Case);
    if (!m_in.peekWord(u"WHEN")) {
        e->caseHasOperand = true;
        e->args.push_back(parseExpr());
    }
    if (!m_in.peekWord(u"WHEN"))
        m_in.fail(ora::kMissingKeyword);
    while (m_in.acceptWord(u"WHEN")) {
        e->args.push_back(parseExpr());
        m_in.expectWord(u"THEN");
        e->args.push_back(parseExpr());
    }
    if (m_in.acceptWord(u"ELSE")) {
        e->caseHasElse = true;
        e->args.push_back(parseExpr());
    }
    m_in.expectWord(u"END");
    return finish(std::move(e), start);
}

// Kept out of the recursive descent, whose frames deep nesting stacks up, and called once a call's arguments are
// read, so that it adds nothing to the deepest nesting's stack.
[[gnu::noinline]] void QueryParser::markEngineCall(Expr& call) const
{
    call.engineName
        = call.parts.size() == 1 && isEngineFunction(call.parts.front()) && !m_ownCalls.contains(call.parts.front());
}

ExprPtr QueryParser::parseNameOrCall()
{
    const qsizetype start = m_in.peek().pos;
    QStringList parts { m_in.expectName(ora::kMissingExpression) };
    while ((parseJsonArraySteps(parts), m_in.peekSymbol(u"."))) {
        m_in.take();
        if (m_in.acceptSymbol(u"*")) {
            auto star = make(Expr::Kind::Star);
            star->parts = parts;
            return finish(std::move(star), start);
        }
        parts.append(m_in.expectName());
    }
    if (m_in.peekSymbol(u"(") && !(m_in.peekSymbol(u"+", 1) && m_in.peekSymbol(u")", 2))) {
        auto call = make(Expr::Kind::Function, parts.last());
        call->parts = parts;
        parseCallArgs(*call);
        markEngineCall(*call);
        parseNullTreatment(*call);
        if (m_in.acceptWords({ "WITHIN", "GROUP" })) {
            m_in.expectSymbol(u"(");
            m_in.expectWord(u"ORDER");
            m_in.expectWord(u"BY", ora::kMissingByKeyword);
            call->withinGroup = parseOrderList();
            m_in.expectSymbol(u")");
        } else if (m_in.peekWord(u"KEEP") && m_in.peekSymbol(u"(", 1)) {
            m_in.take();
            m_in.take();
            m_in.expectWord(u"DENSE_RANK");
            if (m_in.acceptWord(u"LAST"))
                call->keep = 2;
            else {
                m_in.expectWord(u"FIRST");
                call->keep = 1;
            }
            m_in.expectWord(u"ORDER");
            m_in.expectWord(u"BY", ora::kMissingByKeyword);
            call->withinGroup = parseOrderList();
            m_in.expectSymbol(u")");
        }
        if (m_in.peekWord(u"OVER"))
            parseOver(*call);
        ExprPtr result = finish(std::move(call), start);
        while (m_in.peekSymbol(u".") && m_in.peek(1).isName() && m_in.peekSymbol(u"(", 2)) {
            m_in.take();
            auto method = make(Expr::Kind::Function, m_in.take().text);
            method->parts = QStringList { method->text };
            method->method = true;
            method->args.push_back(std::move(result));
            parseCallArgs(*method);
            markEngineCall(*method);
            result = finish(std::move(method), start);
        }
        return result;
    }
    auto column = make(Expr::Kind::Column);
    column->parts = parts;
    if (m_in.peekSymbol(u"(") && m_in.peekSymbol(u"+", 1) && m_in.peekSymbol(u")", 2)) {
        m_in.take();
        m_in.take();
        m_in.take();
        column->outerJoin = true;
    }
    return finish(std::move(column), start);
}

void QueryParser::parseSearchAndCycle(CommonTable& cte)
{
    if (m_in.acceptWord(u"SEARCH")) {
        auto search = std::make_unique<SearchClause>();
        search->breadth = m_in.acceptWord(u"BREADTH");
        if (!search->breadth)
            m_in.expectWord(u"DEPTH");
        m_in.expectWord(u"FIRST");
        m_in.expectWord(u"BY", ora::kMissingByKeyword);
        search->orderBy = parseOrderList();
        m_in.expectWord(u"SET");
        search->column = m_in.expectName();
        cte.search = std::move(search);
    }
    if (m_in.acceptWord(u"CYCLE")) {
        auto cycle = std::make_unique<CycleClause>();
        do
            cycle->columns.append(m_in.expectName());
        while (m_in.acceptSymbol(u","));
        m_in.expectWord(u"SET");
        cycle->column = m_in.expectName();
        m_in.expectWord(u"TO");
        cycle->mark = parsePrimary();
        m_in.expectWord(u"DEFAULT");
        cycle->noMark = parsePrimary();
        cte.cycle = std::move(cycle);
    }
}

void QueryParser::parseCallArgs(Expr& call)
{
    m_in.expectSymbol(u"(");
    if (m_in.acceptSymbol(u")"))
        return;
    if (m_in.acceptWord(u"DISTINCT") || m_in.acceptWord(u"UNIQUE"))
        call.distinct = true;
    else
        m_in.acceptWord(u"ALL");
    const QString name = call.text;
    if (parseXmlArgs(call) || parseJsonArgs(call)) {
    } else if (name == u"EXTRACT" && m_in.peekWord(u"FROM", 1)) {
        call.args.push_back(make(Expr::Kind::String, m_in.expectName()));
        m_in.expectWord(u"FROM");
        call.args.push_back(parseExpr());
    } else if (name == u"TRIM") {
        QString mode = QStringLiteral("BOTH");
        if (m_in.peekWord(u"LEADING") || m_in.peekWord(u"TRAILING") || m_in.peekWord(u"BOTH"))
            mode = m_in.take().text;
        ExprPtr first = m_in.peekWord(u"FROM") ? make(Expr::Kind::String, " ") : parseExpr();
        call.typeText = mode;
        if (m_in.acceptWord(u"FROM")) {
            call.args.push_back(parseExpr());
            call.args.push_back(std::move(first));
        } else {
            call.args.push_back(std::move(first));
        }
    } else if (name == u"LISTAGG") {
        do
            call.args.push_back(parseExpr());
        while (m_in.acceptSymbol(u","));
        if (m_in.acceptWords({ "ON", "OVERFLOW" })) {
            if (m_in.acceptWord(u"TRUNCATE")) {
                call.truncateOverflow = true;
                call.overflowIndicator
                    = m_in.peek().type == TokenType::String ? m_in.take().text : QStringLiteral("...");
                if (m_in.acceptWords({ "WITHOUT", "COUNT" }))
                    call.overflowCount = false;
                else
                    m_in.acceptWords({ "WITH", "COUNT" });
            } else {
                m_in.expectWord(u"ERROR");
            }
        }
    } else if ((name == u"APPROX_MEDIAN" || name == u"APPROX_PERCENTILE") && call.parts.size() == 1) {
        // APPROX_MEDIAN and APPROX_PERCENTILE (value [DETERMINISTIC] [, 'ERROR_RATE' | 'CONFIDENCE'])
        call.args.push_back(parseExpr());
        if (m_in.acceptWord(u"DETERMINISTIC"))
            call.clauses.append(QStringLiteral("DETERMINISTIC"));
        while (m_in.acceptSymbol(u","))
            call.args.push_back(parseExpr());
    } else if ((name == u"TRANSLATE" || name == u"VALIDATE_CONVERSION") && call.parts.size() == 1) {
        // TRANSLATE (text USING CHAR_CS | NCHAR_CS) and VALIDATE_CONVERSION (value AS type [, format [, nls]]):
        // the character set or type in typeText
        call.args.push_back(parseExpr());
        if (name == u"TRANSLATE" && m_in.acceptWord(u"USING")) {
            call.typeText = m_in.expectName();
        } else if (name == u"VALIDATE_CONVERSION") {
            m_in.expectWord(u"AS");
            call.typeText = parseTypeName();
        }
        while (m_in.acceptSymbol(u","))
            call.args.push_back(parseExpr());
    } else {
        do {
            // Named notation (name => value) keeps only the value.
            if (m_in.peek().isName() && m_in.peekSymbol(u"=>", 1)) {
                m_in.take();
                m_in.take();
            }
            call.args.push_back(parseExpr());
            if (call.args.size() == 1 && parseFirstArgumentClauses(call))
                break;
        } while (m_in.acceptSymbol(u","));
    }
    m_in.expectSymbol(u")");
}

[[gnu::noinline]] bool QueryParser::parseConversionDefault(Expr& call)
{
    // CAST and the TO_ conversions: value DEFAULT otherwise ON CONVERSION ERROR, the otherwise in args.
    static const QSet<QString> conversions
        = { "TO_NUMBER", "TO_BINARY_DOUBLE", "TO_BINARY_FLOAT", "TO_DATE", "TO_TIMESTAMP", "TO_TIMESTAMP_TZ" };
    if (call.kind != Expr::Kind::Cast && (!conversions.contains(call.text) || call.parts.size() != 1))
        return false;
    if (!m_in.acceptWord(u"DEFAULT"))
        return false;
    call.args.push_back(parseExpr());
    m_in.expectWord(u"ON");
    m_in.expectWord(u"CONVERSION");
    m_in.expectWord(u"ERROR");
    call.clauses.append(QStringLiteral("DEFAULT ON CONVERSION ERROR"));
    return true;
}

// Kept out of parseCallArgs, whose frames deep nesting stacks up.
[[gnu::noinline]] bool QueryParser::parseFirstArgumentClauses(Expr& call)
{
    parseNullTreatment(call);
    if (!parseConversionDefault(call))
        return false;
    // the default goes last, after the format and NLS arguments
    ExprPtr otherwise = std::move(call.args.back());
    call.args.pop_back();
    while (m_in.acceptSymbol(u","))
        call.args.push_back(parseExpr());
    call.args.push_back(std::move(otherwise));
    return true;
}

[[gnu::noinline]] void QueryParser::parseCastDefault(Expr& cast)
{
    // CAST (value AS type DEFAULT otherwise ON CONVERSION ERROR [, format [, nls]])
    if (!parseConversionDefault(cast))
        return;
    while (m_in.acceptSymbol(u","))
        cast.args.push_back(parseExpr());
}

[[gnu::noinline]] void QueryParser::parseNullTreatment(Expr& call)
{
    // NTH_VALUE (value, n) [FROM FIRST | FROM LAST]; the navigation functions' RESPECT NULLS | IGNORE NULLS, after
    // the call or after its first argument.
    static const QSet<QString> navigation = { "FIRST_VALUE", "LAST_VALUE", "NTH_VALUE", "LAG", "LEAD" };
    if (!navigation.contains(call.text) || call.parts.size() != 1)
        return;
    if (call.text == u"NTH_VALUE" && m_in.peekWord(u"FROM")
        && (m_in.peekWord(u"FIRST", 1) || m_in.peekWord(u"LAST", 1))) {
        m_in.take();
        if (m_in.take().text == u"LAST")
            call.clauses.append(QStringLiteral("FROM LAST"));
    }
    if (m_in.acceptWords({ "IGNORE", "NULLS" }))
        call.clauses.append(QStringLiteral("IGNORE NULLS"));
    else
        m_in.acceptWords({ "RESPECT", "NULLS" });
}

bool QueryParser::parseXmlArgs(Expr& call)
{
    const QString& name = call.text;
    if (call.method)
        return false;
    // Functions with clauses of their own that the engine does not carry out.
    static const QStringList unbuilt = { "XMLTABLE", "XMLROOT", "XMLPI", "XMLNAMESPACES", "XMLCOLATTVAL" };
    if (unbuilt.contains(name))
        raiseUnimplemented(name);
    if (name == u"XMLELEMENT") {
        if (!m_in.acceptWord(u"NOENTITYESCAPING"))
            m_in.acceptWord(u"ENTITYESCAPING");
        if (m_in.acceptWord(u"EVALNAME")) {
            call.args.push_back(parseExpr());
        } else {
            if (m_in.peekWord(u"NAME") && !m_in.peekSymbol(u",", 1) && !m_in.peekSymbol(u")", 1))
                m_in.take();
            call.args.push_back(make(Expr::Kind::String, m_in.expectName(ora::kMissingExpression)));
        }
        auto attributes = make(Expr::Kind::Function, QStringLiteral("XMLATTRIBUTES"));
        bool more = m_in.acceptSymbol(u",");
        if (more && m_in.peekWord(u"XMLATTRIBUTES") && m_in.peekSymbol(u"(", 1)) {
            m_in.take();
            parseCallArgs(*attributes);
            more = m_in.acceptSymbol(u",");
        }
        call.args.push_back(std::move(attributes));
        while (more) {
            call.args.push_back(parseExpr());
            more = m_in.acceptSymbol(u",");
        }
        return true;
    }
    if (name == u"XMLATTRIBUTES" || name == u"XMLFOREST") {
        if (!m_in.acceptWord(u"NOENTITYESCAPING"))
            m_in.acceptWord(u"ENTITYESCAPING");
        if (!m_in.acceptWord(u"NOSCHEMACHECK"))
            m_in.acceptWord(u"SCHEMACHECK");
        parseXmlNamedItems(call);
        return true;
    }
    if (name == u"XMLAGG") {
        call.args.push_back(parseExpr());
        if (m_in.acceptWord(u"ORDER")) {
            m_in.expectWord(u"BY", ora::kMissingByKeyword);
            call.withinGroup = parseOrderList();
        }
        return true;
    }
    if (name == u"XMLCAST") {
        call.args.push_back(parseExpr());
        m_in.expectWord(u"AS");
        call.typeText = parseTypeName();
        return true;
    }
    if (name == u"XMLPARSE") {
        if (!m_in.peekWord(u"CONTENT") && !m_in.peekWord(u"DOCUMENT"))
            m_in.fail(ora::kMissingKeyword);
        call.typeText = m_in.take().text;
        call.args.push_back(parseExpr());
        m_in.acceptWord(u"WELLFORMED");
        return true;
    }
    if (name == u"XMLQUERY" || name == u"XMLEXISTS") {
        call.args.push_back(parseExpr());
        if (m_in.acceptWord(u"PASSING")) {
            m_in.acceptWords({ "BY", "VALUE" });
            call.args.push_back(parseExpr());
            if (m_in.acceptWord(u"AS"))
                m_in.expectName();
            if (m_in.peekSymbol(u","))
                raiseUnimplemented(name + QStringLiteral(" passing more than one value"));
        }
        if (name == u"XMLQUERY") {
            m_in.expectWord(u"RETURNING");
            m_in.expectWord(u"CONTENT");
            if (m_in.acceptWord(u"NULL")) {
                m_in.expectWord(u"ON");
                m_in.expectWord(u"EMPTY");
            }
        }
        return true;
    }
    if (name == u"XMLSERIALIZE") {
        if (!m_in.peekWord(u"CONTENT") && !m_in.peekWord(u"DOCUMENT"))
            m_in.fail(ora::kMissingKeyword);
        call.typeText = m_in.take().text;
        call.args.push_back(parseExpr());
        call.args.push_back(
            make(Expr::Kind::String, m_in.acceptWord(u"AS") ? parseTypeName() : QStringLiteral("CLOB")));
        QString indent = QStringLiteral("-1");
        if (m_in.acceptWord(u"INDENT")) {
            indent = QStringLiteral("2");
            if (m_in.acceptWord(u"SIZE")) {
                m_in.expectSymbol(u"=");
                if (m_in.peek().type != TokenType::Number)
                    m_in.fail(ora::kMissingExpression);
                indent = m_in.take().text;
            }
        } else {
            m_in.acceptWords({ "NO", "INDENT" });
        }
        if (!m_in.acceptWords({ "HIDE", "DEFAULTS" }))
            m_in.acceptWords({ "SHOW", "DEFAULTS" });
        call.args.push_back(make(Expr::Kind::Number, indent));
        return true;
    }
    return false;
}

void QueryParser::parseXmlNamedItems(Expr& call)
{
    do {
        const qsizetype start = m_in.peek().pos;
        auto item = make(Expr::Kind::List);
        item->args.push_back(parseExpr());
        if (m_in.acceptWord(u"AS")) {
            if (m_in.peekWord(u"EVALNAME"))
                raiseUnimplemented(QStringLiteral("EVALNAME in ") + call.text);
            item->text = m_in.expectName(ora::kMissingExpression);
        } else if (item->args.front()->kind == Expr::Kind::Column) {
            item->text = item->args.front()->parts.last();
        }
        call.args.push_back(finish(std::move(item), start));
    } while (m_in.acceptSymbol(u","));
}

void QueryParser::parseOver(Expr& call)
{
    m_in.expectWord(u"OVER");
    m_in.expectSymbol(u"(");
    call.over = std::make_unique<WindowSpec>();
    if (m_in.acceptWord(u"PARTITION")) {
        m_in.expectWord(u"BY", ora::kMissingByKeyword);
        do
            call.over->partitionBy.push_back(parseExpr());
        while (m_in.acceptSymbol(u","));
    }
    if (m_in.acceptWord(u"ORDER")) {
        m_in.expectWord(u"BY", ora::kMissingByKeyword);
        call.over->orderBy = parseOrderList();
    }
    if (m_in.peekWord(u"ROWS") || m_in.peekWord(u"RANGE")) {
        // The frame's words are kept as written; each offset before PRECEDING or FOLLOWING is an expression of its
        // own, which the frame names as %1, %2.
        static const QSet<QString> frameWords = { "ROWS", "RANGE", "BETWEEN", "AND", "UNBOUNDED", "PRECEDING",
            "FOLLOWING", "CURRENT", "ROW", "EXCLUDE", "NO", "OTHERS", "GROUP", "TIES" };
        QStringList words;
        while (!m_in.atEnd() && !m_in.peekSymbol(u")")) {
            if (m_in.peek().type == TokenType::Word && frameWords.contains(m_in.peek().text)) {
                words.append(m_in.take().text);
            } else {
                call.over->frameOffsets.push_back(parseExpr());
                words.append(u'%' + QString::number(call.over->frameOffsets.size()));
            }
        }
        call.over->frame = words.join(u' ');
    }
    m_in.expectSymbol(u")");
}

} // namespace platform::db::embedded
