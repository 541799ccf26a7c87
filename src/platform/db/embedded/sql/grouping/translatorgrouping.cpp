#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/grouping/groupingcheck.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/translator.h"

#include <QScopeGuard>

#include <algorithm>

namespace platform::db::embedded {

namespace {

// The expressions of a grouping column: a parenthesised list stands for its items.
std::vector<const Expr*> groupColumns(const Expr& e)
{
    std::vector<const Expr*> columns;
    if (e.kind == Expr::Kind::List) {
        for (const auto& a : e.args)
            columns.push_back(a.get());
    } else {
        columns.push_back(&e);
    }
    return columns;
}

// The grouping sets one element of GROUP BY stands for.
std::vector<std::vector<const Expr*>> setsOf(const Expr& e)
{
    std::vector<std::vector<const Expr*>> sets;
    if (!isGroupingOperator(e)) {
        sets.push_back(groupColumns(e));
        return sets;
    }
    const size_t n = e.args.size();
    if (e.text == u"ROLLUP") {
        for (size_t k = n + 1; k-- > 0;) {
            std::vector<const Expr*> set;
            for (size_t i = 0; i < k; ++i) {
                for (const Expr* column : groupColumns(*e.args[i]))
                    set.push_back(column);
            }
            sets.push_back(set);
        }
    } else if (e.text == u"CUBE") {
        if (n > 12)
            raise(ora::kTooManyGroupingSets);
        for (size_t mask = (size_t(1) << n); mask-- > 0;) {
            std::vector<const Expr*> set;
            for (size_t i = 0; i < n; ++i) {
                if (mask & (size_t(1) << (n - 1 - i))) {
                    for (const Expr* column : groupColumns(*e.args[i]))
                        set.push_back(column);
                }
            }
            sets.push_back(set);
        }
    } else {
        for (const auto& a : e.args) {
            for (auto& set : setsOf(*a))
                sets.push_back(std::move(set));
        }
    }
    return sets;
}

} // namespace

std::vector<std::vector<const Expr*>> Translator::groupingSets(const SelectCore& c) const
{
    // GROUP BY a, ROLLUP(b, c): the product of the sets of each element; empty without ROLLUP, CUBE or GROUPING SETS.
    if (std::none_of(c.groupBy.begin(), c.groupBy.end(), [](const ExprPtr& g) { return isGroupingOperator(*g); }))
        return {};
    std::vector<std::vector<const Expr*>> product { {} };
    for (const auto& g : c.groupBy) {
        std::vector<std::vector<const Expr*>> next;
        for (const auto& left : product) {
            for (const auto& right : setsOf(*g)) {
                std::vector<const Expr*> set = left;
                set.insert(set.end(), right.begin(), right.end());
                next.push_back(std::move(set));
            }
        }
        product = std::move(next);
    }
    return product;
}

QString Translator::groupedBySets(const SelectCore& c, Scope& scope, std::vector<OutputColumn>* out,
    const std::vector<std::vector<const Expr*>>& sets, PendingOrder* order)
{
    const std::vector<OrderItem>* orderBy = order ? order->items : nullptr;
    // Keys other than a select item's position or name are computed by each set's query.
    const bool computedOrder = orderBy && std::any_of(orderBy->begin(), orderBy->end(), [](const OrderItem& item) {
        return item.expr->kind != Expr::Kind::Number && item.expr->kind != Expr::Kind::Column;
    });
    m_setOrder = computedOrder ? orderBy : nullptr;
    const auto restore = qScopeGuard([this] { m_setOrder = nullptr; });
    // One grouped query per set, joined by UNION ALL: the grouping expressions outside the set read NULL, and
    // GROUPING() tells which they are.
    QStringList all;
    for (const auto& set : sets) {
        for (const Expr* e : set) {
            const QString key = groupingKey(*e);
            if (!all.contains(key))
                all.append(key);
        }
    }
    QStringList parts;
    std::vector<OutputColumn> columns;
    std::vector<QStringList> seen;
    for (const auto& set : sets) {
        QStringList inSet;
        for (const Expr* e : set)
            inSet.append(groupingKey(*e));
        inSet.sort();
        m_groupId = int(std::count(seen.begin(), seen.end(), inSet));
        seen.push_back(inSet);
        m_groupedAway.clear();
        for (const QString& key : all) {
            if (!inSet.contains(key))
                m_groupedAway.append(key);
        }
        m_groupingSet = &set;
        Scope branch;
        branch.parent = scope.parent;
        branch.ctes = scope.ctes;
        parts.append(core(c, branch, &columns, QString()));
        if (scope.sources.empty()) {
            scope.sources = branch.sources;
            checkGrouping(c, branch, orderBy);
        }
    }
    m_groupingSet = nullptr;
    m_groupedAway.clear();
    m_groupId = 0;
    if (out)
        *out = columns;
    const QString united = QStringLiteral("SELECT * FROM (") + parts.join(QStringLiteral(" UNION ALL ")) + u')';
    if (!computedOrder)
        return united;
    QStringList names;
    for (size_t i = 0; i < columns.size(); ++i)
        names.append(QStringLiteral("\"KL$C%1\" AS %2").arg(i + 1).arg(quoteName(columns[i].name)));
    order->applied = true;
    return QStringLiteral("SELECT %1 FROM (%2) ORDER BY %3").arg(names.join(u", "), united, m_setOrderKeys.join(u", "));
}

int Translator::checkGrouping(const SelectCore& c, const Scope& scope, const std::vector<OrderItem>* orderBy) const
{
    // GROUP BY names columns, never the select list's aliases: a name only an alias gives is an invalid identifier,
    // found before the grouping is looked at.
    for (const ExprPtr& g : c.groupBy) {
        const auto aliasOfIt = [&](const SelectItem& item) { return item.alias == g->parts.value(0); };
        if (g->kind == Expr::Kind::Column && g->parts.size() == 1 && !findColumn(g->parts, scope)
            && std::any_of(c.items.begin(), c.items.end(), aliasOfIt))
            raise(ora::kInvalidIdentifier, { g->parts.first() });
    }
    static const int rowNumKey = 0;
    static const int levelKey = 0;
    const auto local = [&](const Source* owner) -> const void* {
        const bool own = std::any_of(
            scope.sources.begin(), scope.sources.end(), [&](const Source& source) { return &source == owner; });
        return own ? owner : nullptr;
    };
    BlockColumns columns;
    columns.key = [&](const Expr& e) -> const void* {
        if (e.parts == QStringList { QStringLiteral("ROWNUM") })
            return &rowNumKey;
        if (c.connectBy && e.parts == QStringList { QStringLiteral("LEVEL") } && !findColumn(e.parts, scope))
            return &levelKey;
        if (e.parts.last() == u"ROWID" && !findColumn(e.parts, scope))
            return local(rowidOwner(e.parts, scope));
        const Source* owner = nullptr;
        const OutputColumn* column = findColumn(e.parts, scope, &owner);
        return local(owner) ? column : nullptr;
    };
    columns.starKeys = [&](const Expr& star) {
        std::vector<const void*> keys;
        for (const Source& source : scope.sources) {
            if (!star.parts.isEmpty() && source.alias != star.parts.last())
                continue;
            for (const OutputColumn& column : source.columns) {
                if (!column.hidden)
                    keys.push_back(&column);
            }
        }
        return keys;
    };
    return GroupingCheck(c, std::move(columns)).check(orderBy);
}

QString Translator::aggregatesOfGroups(const SelectCore& c, const Scope& scope, std::vector<OutputColumn>* out)
{
    // The operands of the outer aggregates are selected by the grouped query, one row per group, and the outer
    // aggregates read them from its rows: MAX(COUNT(*)) becomes MAX("KL$A1") over SELECT COUNT(*) AS "KL$A1".
    QStringList operands;
    QStringList items;
    QStringList names;
    for (const SelectItem& item : c.items) {
        std::vector<const Expr*> read;
        std::vector<const Expr*> pending { item.expr.get() };
        while (!pending.empty()) {
            const Expr* e = pending.back();
            pending.pop_back();
            for (const Expr* operand : operandsOf(*e))
                (isAggregateCall(*e) ? read : pending).push_back(operand);
        }
        std::sort(read.begin(), read.end(), [](const Expr* a, const Expr* b) { return a->srcStart > b->srcStart; });
        QString text = m_source.mid(item.srcStart, item.srcEnd - item.srcStart);
        for (const Expr* operand : read) {
            const QString name = QStringLiteral("\"KL$A%1\"").arg(operands.size() + 1);
            operands.append(
                m_source.mid(operand->srcStart, operand->srcEnd - operand->srcStart) + QStringLiteral(" AS ") + name);
            text.replace(operand->srcStart - item.srcStart, operand->srcEnd - operand->srcStart, name);
        }
        items.append(text + QStringLiteral(" AS \"KL$I%1\"").arg(items.size() + 1));
        names.append(!item.alias.isEmpty() ? item.alias
                : item.expr->kind == Expr::Kind::Column
                ? item.expr->parts.last()
                : heading(m_source.mid(item.srcStart, item.srcEnd - item.srcStart)));
    }
    // The grouped query's clauses as written: from FROM to the end of GROUP BY or HAVING.
    const qsizetype afterItems = c.items.back().srcEnd;
    const std::vector<Token> tokens = tokenize(m_source.mid(afterItems));
    const auto from = std::find_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.isWord(u"FROM"); });
    if (from == tokens.end())
        raise(ora::kFromKeywordNotFound);
    qsizetype end = c.having ? c.having->srcEnd : 0;
    for (const ExprPtr& g : c.groupBy)
        end = std::max(end, g->srcEnd);
    const qsizetype start = afterItems + from->pos;
    const QString text = QStringLiteral("SELECT %1 FROM (SELECT %2 %3)")
                             .arg(items.join(u", "), operands.join(u", "), m_source.mid(start, end - start));
    std::vector<OutputColumn> columns;
    // Read with the block's scope around it, which knows the WITH queries its FROM may name.
    const QString sql = translateText(text, &scope, &columns);
    QStringList renamed;
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i].name = names[qsizetype(i)];
        renamed.append(QStringLiteral("\"KL$I%1\" AS %2").arg(i + 1).arg(quoteName(columns[i].name)));
    }
    if (out)
        *out = columns;
    return QStringLiteral("SELECT %1 FROM (%2)").arg(renamed.join(u", "), sql);
}

QString Translator::groupingKey(const Expr& e) const
{
    return heading(m_source.mid(e.srcStart, e.srcEnd - e.srcStart));
}

} // namespace platform::db::embedded
