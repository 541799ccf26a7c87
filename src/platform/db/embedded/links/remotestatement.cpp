#include "platform/db/embedded/links/remotestatement.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/queryparser.h"

#include <QSet>

#include <vector>

namespace platform::db::embedded {

namespace {

// Where "@name[.name ...]" stands in the text.
struct LinkSpan
{
    qsizetype start = 0;
    qsizetype end = 0;
};

// Every table or view a statement names, with the link it names it over, found in all its subqueries.
class NamedObjects
{
public:
    struct Named
    {
        QString name;
        QString link;
    };

    void select(const Select& s)
    {
        QStringList ctes;
        for (const CommonTable& cte : s.with) {
            ctes.append(cte.name);
            select(*cte.query);
        }
        m_cteNames.append(ctes);
        term(s.first);
        for (const auto& [op, t] : s.rest)
            term(t);
        for (const OrderItem& o : s.orderBy)
            expr(o.expr.get());
        expr(s.offset.get());
        expr(s.fetchFirst.get());
        m_cteNames.resize(m_cteNames.size() - ctes.size());
    }
    void target(const TargetTable& t) { m_named.push_back({ t.name.last(), t.dbLink }); }
    void expr(const Expr* root)
    {
        std::vector<const Expr*> pending { root };
        while (!pending.empty()) {
            const Expr* e = pending.back();
            pending.pop_back();
            if (!e)
                continue;
            for (const ExprPtr& a : e->args)
                pending.push_back(a.get());
            if (e->query)
                select(*e->query);
        }
    }
    void assignments(const std::vector<Assignment>& sets)
    {
        for (const Assignment& a : sets)
            expr(a.value.get());
    }
    const std::vector<Named>& named() const { return m_named; }

private:
    void term(const QueryTerm& t)
    {
        if (t.nested)
            select(*t.nested);
        if (!t.core)
            return;
        const SelectCore& core = *t.core;
        for (const SelectItem& item : core.items)
            expr(item.expr.get());
        for (const TableRef& ref : core.from)
            table(ref);
        for (const Expr* e : { core.where.get(), core.startWith.get(), core.connectBy.get(), core.having.get() })
            expr(e);
        for (const ExprPtr& g : core.groupBy)
            expr(g.get());
    }
    void table(const TableRef& ref)
    {
        if (ref.subquery)
            select(*ref.subquery);
        expr(ref.collection.get());
        expr(ref.on.get());
        if (!ref.name.isEmpty() && !(ref.name.size() == 1 && m_cteNames.contains(ref.name[0])))
            m_named.push_back({ ref.name.last(), ref.dbLink });
    }

    QStringList m_cteNames;
    std::vector<Named> m_named;
};

NamedObjects namedObjects(const QString& sql)
{
    TokenStream in(sql);
    QueryParser parser(in);
    NamedObjects objects;
    if (in.acceptWord(u"INSERT")) {
        const auto insert = parser.parseInsert();
        objects.target(insert->target);
        for (const ExprPtr& v : insert->values)
            objects.expr(v.get());
        if (insert->query)
            objects.select(*insert->query);
    } else if (in.acceptWord(u"UPDATE")) {
        const auto update = parser.parseUpdate();
        objects.target(update->target);
        objects.assignments(update->sets);
        objects.expr(update->where.get());
    } else if (in.acceptWord(u"DELETE")) {
        const auto del = parser.parseDelete();
        objects.target(del->target);
        objects.expr(del->where.get());
    } else if (in.peekWord(u"MERGE")) {
        raiseUnimplemented(QStringLiteral("MERGE over a database link"));
    } else {
        objects.select(*parser.parseSelect());
    }
    return objects;
}

} // namespace

std::optional<RemoteStatement> remoteStatement(const QString& sql)
{
    if (!sql.contains(u'@'))
        return std::nullopt;
    std::vector<Token> tokens;
    try {
        tokens = tokenize(sql);
    } catch (const DatabaseError&) {
        return std::nullopt; // the statement's own run reports it
    }
    QSet<QString> links;
    std::vector<LinkSpan> spans;
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!tokens[i].isSymbol(u"@") || !tokens[i + 1].isName())
            continue;
        LinkSpan span { tokens[i].pos, 0 };
        QStringList parts;
        size_t j = i + 1;
        for (; j < tokens.size() && tokens[j].isName(); j += 2) {
            parts.append(tokens[j].text);
            span.end = tokens[j].end;
            if (j + 1 >= tokens.size() || !tokens[j + 1].isSymbol(u"."))
                break;
        }
        links.insert(parts.join(u'.'));
        spans.push_back(span);
        i = j;
    }
    if (spans.empty())
        return std::nullopt;
    if (links.size() > 1)
        raiseUnimplemented(QStringLiteral("a statement over more than one database link"));
    const QString link = *links.cbegin();
    const NamedObjects objects = namedObjects(sql);
    for (const NamedObjects::Named& n : objects.named()) {
        if (n.link != link && !(n.link.isEmpty() && n.name == u"DUAL"))
            raiseUnimplemented(QStringLiteral("a statement joining objects of this database and of a database link"));
    }
    QString remote = sql;
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        remote.remove(it->start, it->end - it->start);
    const bool changes
        = tokens.front().isWord(u"INSERT") || tokens.front().isWord(u"UPDATE") || tokens.front().isWord(u"DELETE");
    return RemoteStatement { link, remote, changes };
}

} // namespace platform::db::embedded
