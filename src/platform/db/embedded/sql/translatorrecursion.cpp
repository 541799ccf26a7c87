// The SEARCH and CYCLE clauses of a recursive WITH query. The query runs as a recursive query of its own whose rows
// carry hidden columns: the sort key of the row's path from its anchor row (of the row alone for BREADTH FIRST),
// its level, the cycle keys of its ancestors and whether it repeats one of them. The query the statement reads
// numbers those rows in the search order and shows the cycle mark.
// Without a CYCLE clause a row that repeats an ancestor's values is an error (ORA-32044). Its rows then carry, in
// place of the whole path, the values of one ancestor, taken anew at each level that is a power of two: a path that
// runs in a loop comes back to that ancestor's values within twice the loop's length, and the path's length costs
// nothing.

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/sql/translator.h"

#include <QScopeGuard>

#include <utility>

namespace platform::db::embedded {

namespace {

const QString kKey = QStringLiteral("KL$KEY");
const QString kLevel = QStringLiteral("KL$LEVEL");
const QString kPath = QStringLiteral("KL$PATH");
const QString kCycle = QStringLiteral("KL$CYCLE");

QString call(const QString& function, const QString& first, const QStringList& rest)
{
    return QStringLiteral("%1(%2)").arg(function, (QStringList { first } + rest).join(QStringLiteral(", ")));
}

} // namespace

namespace {

// The branches of a recursive WITH query: its anchor and its one recursive member, and the member's reading of the
// query; null parts where the query has not that form.
struct RecursionBranches
{
    const SelectCore* anchor = nullptr;
    const SelectCore* member = nullptr;
    const TableRef* self = nullptr;
};

RecursionBranches recursionBranches(const CommonTable& cte)
{
    RecursionBranches b;
    const Select& query = *cte.query;
    b.anchor = query.first.core.get();
    b.member = query.rest.size() == 1 && query.rest.front().first == u"UNION ALL" ? query.rest.front().second.core.get()
                                                                                  : nullptr;
    if (b.member) {
        for (const TableRef& ref : b.member->from) {
            if (ref.name.size() == 1 && ref.name.front() == cte.name)
                b.self = &ref;
        }
    }
    return b;
}

} // namespace

bool Translator::guardedRecursion(const CommonTable& cte)
{
    const RecursionBranches b = recursionBranches(cte);
    // A query that reads itself is recursive, which wants its columns named.
    if (cte.columns.isEmpty() && b.self)
        raise(ora::kRecursiveWithNeedsColumnList);
    if (cte.columns.isEmpty() || cte.search || cte.cycle)
        return false;
    const Select& query = *cte.query;
    if (!b.anchor || !b.self || !query.orderBy.empty() || query.fetchFirst || query.offset || !b.member->groupBy.empty()
        || b.member->having || b.member->connectBy || b.member->startWith)
        return false;
    for (const SelectCore* branch : { b.anchor, b.member }) {
        if (branch->items.size() != size_t(cte.columns.size()))
            return false;
        for (const SelectItem& item : branch->items) {
            if (item.expr->kind == Expr::Kind::Star)
                return false;
        }
    }
    return true;
}

QString Translator::searchedRecursion(const CommonTable& cte, Scope& scope)
{
    if (cte.columns.isEmpty())
        raise(ora::kRecursiveWithNeedsColumnList);
    const Select& query = *cte.query;
    const RecursionBranches branches = recursionBranches(cte);
    const SelectCore* anchor = branches.anchor;
    const SelectCore* member = branches.member;
    const TableRef* self = branches.self;
    const bool guarded = !cte.search && !cte.cycle;
    if (!anchor || !self || !query.orderBy.empty() || query.fetchFirst || query.offset)
        raise(ora::kSearchCycleNotRecursive);
    if (!member->groupBy.empty() || member->having || member->connectBy || member->startWith)
        raiseUnimplemented(QStringLiteral("SEARCH or CYCLE of a recursive branch with GROUP BY or CONNECT BY"));
    for (const SelectCore* branch : { anchor, member }) {
        if (branch->items.size() != size_t(cte.columns.size()))
            raise(ora::kWrongNumberOfResultColumns);
        for (const SelectItem& item : branch->items) {
            if (item.expr->kind == Expr::Kind::Star)
                raiseUnimplemented(QStringLiteral("SEARCH or CYCLE of a recursive branch that selects *"));
        }
    }
    // What a branch gives a column of the query: the text of its select item.
    const auto valueText = [&](const SelectCore& branch, const QString& column) {
        const qsizetype at = cte.columns.indexOf(column);
        if (at < 0)
            raise(ora::kInvalidIdentifier, { column });
        const Expr& e = *branch.items[size_t(at)].expr;
        return m_source.mid(e.srcStart, e.srcEnd - e.srcStart);
    };
    const auto searchKeys = [&](const SelectCore& branch) {
        QStringList keys;
        for (const OrderItem& o : cte.search->orderBy) {
            if (o.expr->kind != Expr::Kind::Column || o.expr->parts.size() != 1)
                raise(ora::kInvalidIdentifier, { m_source.mid(o.expr->srcStart, o.expr->srcEnd - o.expr->srcStart) });
            const bool nullsFirst = o.nulls == 1 || (o.nulls == 0 && o.descending);
            keys << valueText(branch, o.expr->parts.front())
                 << QString::number((o.descending ? 1 : 0) | (nullsFirst ? 2 : 0));
        }
        return keys;
    };
    const auto cycleKeys = [&](const SelectCore& branch) {
        QStringList keys;
        for (const QString& column : guarded ? cte.columns : cte.cycle->columns)
            keys << valueText(branch, column);
        return keys;
    };
    const QString parent = quoteName(self->alias.isEmpty() ? cte.name : self->alias);
    const auto parentColumn = [&](const QString& column) { return parent + u'.' + quoteName(column); };
    // An anchor row starts a path; a member row extends its parent's, whose row must not have closed a cycle.
    const QString nothing = QStringLiteral("NULL");
    const QString byParent = cte.search && !cte.search->breadth ? parentColumn(kKey) : nothing;
    const bool keyed = cte.cycle || guarded;
    QString memberPath = nothing;
    QString inCycle = nothing;
    if (keyed) {
        memberPath = guarded
            ? QStringLiteral("CASE WHEN BITAND(%1 + 1, %1) = 0 THEN %2 ELSE %3 END")
                  .arg(parentColumn(kLevel), call(QStringLiteral("KL_CYCLE_PATH"), nothing, cycleKeys(*member)),
                      parentColumn(kPath))
            : call(QStringLiteral("KL_CYCLE_PATH"), parentColumn(kPath), cycleKeys(*member));
        inCycle = call(QStringLiteral("KL_IN_CYCLE"), parentColumn(kPath), cycleKeys(*member));
    }
    const QStringList anchorItems = {
        cte.search ? call(QStringLiteral("KL_SEARCH_KEY"), nothing, searchKeys(*anchor)) : nothing,
        QStringLiteral("1"),
        keyed ? call(QStringLiteral("KL_CYCLE_PATH"), nothing, cycleKeys(*anchor)) : nothing,
        QStringLiteral("0"),
    };
    const QStringList memberItems = {
        cte.search ? call(QStringLiteral("KL_SEARCH_KEY"), byParent, searchKeys(*member)) : nothing,
        parentColumn(kLevel) + QStringLiteral(" + 1"),
        memberPath,
        cte.cycle     ? inCycle
            : guarded ? QStringLiteral("KL_NO_RECURSIVE_CYCLE(%1)").arg(inCycle)
                      : QStringLiteral("0"),
    };
    // The query's text with the hidden columns first in each branch, spliced from its end backwards so that the
    // positions before each splice still hold.
    QString text = m_source;
    const QString followed = parentColumn(kCycle) + QStringLiteral(" = 0");
    if (member->where) {
        text.insert(member->where->srcEnd, QStringLiteral(") AND ") + followed);
        text.insert(member->where->srcStart, u'(');
    } else {
        text.insert(cte.srcEnd, QStringLiteral(" WHERE ") + followed);
    }
    text.insert(member->items.front().srcStart, memberItems.join(QStringLiteral(", ")) + QStringLiteral(", "));
    text.insert(anchor->items.front().srcStart, anchorItems.join(QStringLiteral(", ")) + QStringLiteral(", "));
    const QString body = text.mid(cte.srcStart, cte.srcEnd + text.size() - m_source.size() - cte.srcStart);

    TokenStream in(body);
    const auto recursive = QueryParser(in,
        { QStringLiteral("KL_CYCLE_PATH"), QStringLiteral("KL_IN_CYCLE"), QStringLiteral("KL_SEARCH_KEY"),
            QStringLiteral("KL_NO_RECURSIVE_CYCLE") })
                               .parseSelect();
    const QString storage = QStringLiteral("KL$R$") + cte.name;
    std::vector<OutputColumn> declared;
    QStringList declaredNames;
    for (const QString& name : QStringList { kKey, kLevel, kPath, kCycle } + cte.columns) {
        declared.push_back({ name, {} });
        declaredNames.append(quoteName(name));
    }
    std::vector<OutputColumn> columns;
    QString sql;
    {
        const QString source = std::exchange(m_source, body);
        scope.ctes.emplace_back(cte.name, declared);
        m_cteStorage.insert(cte.name, storage);
        const auto restore = qScopeGuard([&] {
            m_source = source;
            m_cteStorage.remove(cte.name);
            scope.ctes.pop_back();
        });
        sql = select(*recursive, &scope, &columns);
    }
    std::vector<OutputColumn> visible(columns.begin() + qsizetype(declared.size() - cte.columns.size()), columns.end());
    QStringList names;
    for (qsizetype i = 0; i < cte.columns.size(); ++i) {
        visible[size_t(i)].name = cte.columns[i];
        names.append(quoteName(cte.columns[i]));
    }
    QStringList values = names;
    if (cte.search) {
        names.append(quoteName(cte.search->column));
        values.append(
            QStringLiteral("ROW_NUMBER() OVER (ORDER BY %1%2)")
                .arg(cte.search->breadth ? quoteName(kLevel) + QStringLiteral(", ") : QString(), quoteName(kKey)));
        visible.push_back({ cte.search->column, QStringLiteral("NUMBER") });
    }
    if (cte.cycle) {
        Scope empty;
        names.append(quoteName(cte.cycle->column));
        values.append(QStringLiteral("CASE WHEN %1 = 1 THEN %2 ELSE %3 END")
                          .arg(quoteName(kCycle), expr(*cte.cycle->mark, empty), expr(*cte.cycle->noMark, empty)));
        visible.push_back({ cte.cycle->column, QStringLiteral("VARCHAR2(1)") });
    }
    scope.ctes.emplace_back(cte.name, visible);
    return QStringLiteral("%1(%2) AS (%3), %4(%5) AS (SELECT %6 FROM %1)")
        .arg(quoteName(storage), declaredNames.join(QStringLiteral(", ")), sql, quoteName(cte.name),
            names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

} // namespace platform::db::embedded
