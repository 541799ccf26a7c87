#include "platform/db/embedded/sql/dml/joinview.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/ast.h"

#include <QSet>

#include <algorithm>

namespace platform::db::embedded {

namespace {

// The AND-ed parts of a condition.
void addConjuncts(const Expr* e, std::vector<const Expr*>& out)
{
    if (!e)
        return;
    if (e->kind == Expr::Kind::Binary && e->text == u"AND") {
        for (const ExprPtr& part : e->args)
            addConjuncts(part.get(), out);
        return;
    }
    out.push_back(e);
}

bool hasOuterJoinMark(const Expr& e)
{
    if (e.kind == Expr::Kind::Column && e.outerJoin)
        return true;
    for (const ExprPtr& a : e.args) {
        if (a && hasOuterJoinMark(*a))
            return true;
    }
    return false;
}

// The unique keys of a table (primary and unique constraints, unique indexes), each as its columns.
std::vector<QSet<QString>> uniqueKeys(sqlite3* db, qint64 tableId)
{
    Statement s(db,
        QStringLiteral("SELECT 'C' || C.CON_ID, CC.COLUMN_NAME FROM KL$CONSTRAINTS C JOIN KL$CONS_COLUMNS CC ON "
                       "CC.CON_ID = C.CON_ID WHERE C.TABLE_ID = ?1 AND C.CONSTRAINT_TYPE IN ('P','U') AND C.STATUS = "
                       "'ENABLED' UNION ALL SELECT 'I' || I.OBJECT_ID, IC.COLUMN_NAME FROM KL$INDEXES I JOIN "
                       "KL$IND_COLUMNS IC ON IC.INDEX_ID = I.OBJECT_ID WHERE I.TABLE_ID = ?1 AND I.UNIQUENESS = "
                       "'UNIQUE'"));
    s.bindAll(tableId);
    QHash<QString, QSet<QString>> keys;
    while (s.step())
        keys[s.text(0)].insert(s.text(1));
    return { keys.begin(), keys.end() };
}

} // namespace

JoinView::JoinView(
    const Catalog& catalog, const SessionIdentity& owner, const SelectCore& query, const QStringList& columnNames)
    : m_columnNames(columnNames)
{
    for (const TableRef& from : query.from) {
        if (from.name.isEmpty() || !from.dbLink.isEmpty() || from.collection || from.pivot || from.xmlTable
            || from.jsonTable || from.partition.given || from.lateral)
            raise(ora::kDmlNotLegalOnView);
        if (from.join != TableRef::Join::First && from.join != TableRef::Join::Comma
            && from.join != TableRef::Join::Inner && from.join != TableRef::Join::Cross)
            raiseUnimplemented(QStringLiteral("DML through a view of an outer join"));
        if (from.natural || !from.usingColumns.isEmpty())
            raiseUnimplemented(QStringLiteral("DML through a view joined by NATURAL or USING"));
        const ObjectRef object = catalog.resolve(from.name, owner, QStringLiteral("SELECT"));
        if (object.type != u"TABLE")
            raiseUnimplemented(QStringLiteral("DML through a join view of views"));
        m_tables.push_back({ object, from.alias.isEmpty() ? from.name.last() : from.alias });
        m_tableColumns.push_back(catalog.columns(object.id));
    }
    for (size_t i = 0; i < query.items.size(); ++i)
        addColumns(*query.items[i].expr, int(i));
    findKeyPreserved(catalog, query);
}

int JoinView::tableOf(const QStringList& parts) const
{
    if (parts.size() == 2) {
        for (size_t t = 0; t < m_tables.size(); ++t) {
            if (m_tables[t].alias == parts.front())
                return int(t);
        }
        return -1;
    }
    if (parts.size() != 1)
        return -1;
    for (size_t t = 0; t < m_tables.size(); ++t) {
        for (const ColumnDef& c : m_tableColumns[t]) {
            if (c.name == parts.front())
                return int(t);
        }
    }
    return -1;
}

void JoinView::addColumns(const Expr& item, int index)
{
    if (item.kind == Expr::Kind::Star) {
        for (size_t t = 0; t < m_tables.size(); ++t) {
            if (!item.parts.isEmpty() && item.parts.last() != m_tables[t].alias)
                continue;
            for (const ColumnDef& c : m_tableColumns[t]) {
                if (!c.hidden)
                    m_columns.push_back({ int(t), c.name, c.type });
            }
        }
        return;
    }
    Column column;
    column.item = index;
    if (item.kind == Expr::Kind::Column) {
        column.table = tableOf(item.parts);
        column.name = item.parts.last();
        for (const ColumnDef& c : column.table < 0 ? std::vector<ColumnDef>() : m_tableColumns[size_t(column.table)]) {
            if (c.name == column.name)
                column.type = c.type;
        }
    }
    m_columns.push_back(column);
}

void JoinView::findKeyPreserved(const Catalog& catalog, const SelectCore& query)
{
    std::vector<const Expr*> conditions;
    addConjuncts(query.where.get(), conditions);
    for (const TableRef& from : query.from)
        addConjuncts(from.on.get(), conditions);
    // The columns of each table the conditions make equal to a column of another: equal[t][u] holds u's columns
    // equal to one of t's.
    const size_t n = m_tables.size();
    std::vector<std::vector<QSet<QString>>> equal(n, std::vector<QSet<QString>>(n));
    for (const Expr* c : conditions) {
        if (hasOuterJoinMark(*c))
            raiseUnimplemented(QStringLiteral("DML through a view of an outer join"));
        if (c->kind != Expr::Kind::Binary || c->text != u"=" || c->args.size() != 2
            || c->args[0]->kind != Expr::Kind::Column || c->args[1]->kind != Expr::Kind::Column)
            continue;
        const int left = tableOf(c->args[0]->parts);
        const int right = tableOf(c->args[1]->parts);
        if (left < 0 || right < 0 || left == right)
            continue;
        equal[size_t(left)][size_t(right)].insert(c->args[1]->parts.last());
        equal[size_t(right)][size_t(left)].insert(c->args[0]->parts.last());
    }
    // t reaches u when u's rows are found by a whole unique key from t's: one row of u at most for each of t's.
    std::vector<std::vector<QSet<QString>>> keys;
    for (const Table& table : m_tables)
        keys.push_back(uniqueKeys(catalog.db(), table.object.id));
    const auto reaches = [&](size_t t, size_t u) {
        for (const QSet<QString>& key : keys[u]) {
            if (equal[t][u].contains(key))
                return true;
        }
        return false;
    };
    for (size_t t = 0; t < n; ++t) {
        std::vector<bool> reached(n, false);
        reached[t] = true;
        std::vector<size_t> pending { t };
        while (!pending.empty()) {
            const size_t from = pending.back();
            pending.pop_back();
            for (size_t u = 0; u < n; ++u) {
                if (!reached[u] && reaches(from, u)) {
                    reached[u] = true;
                    pending.push_back(u);
                }
            }
        }
        m_tables[t].keyPreserved = std::all_of(reached.begin(), reached.end(), [](bool r) { return r; });
    }
}

int JoinView::tableWritten(const QStringList& written, bool deleting) const
{
    if (deleting) {
        int found = -1;
        for (size_t t = 0; t < m_tables.size(); ++t) {
            if (!m_tables[t].keyPreserved)
                continue;
            if (found >= 0)
                raise(ora::kDeleteNeedsOneKeyPreservedTable);
            found = int(t);
        }
        if (found < 0)
            raise(ora::kDeleteNeedsOneKeyPreservedTable);
        return found;
    }
    int table = -1;
    for (const QString& name : written) {
        const qsizetype at = m_columnNames.indexOf(name);
        if (at < 0 || size_t(at) >= m_columns.size())
            raise(ora::kInvalidIdentifier, { name });
        const int t = m_columns[size_t(at)].table;
        if (t < 0)
            raise(ora::kVirtualColumnNotAllowed);
        if (table >= 0 && t != table)
            raise(ora::kModifiesMoreThanOneBaseTable);
        table = t;
    }
    if (table < 0 || !m_tables[size_t(table)].keyPreserved)
        raise(ora::kNonKeyPreservedColumn);
    return table;
}

} // namespace platform::db::embedded
