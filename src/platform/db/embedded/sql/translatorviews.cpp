// DML through a view: INSERT, UPDATE and DELETE of a view that reads one table (or such a view) change that table's
// rows, and WITH CHECK OPTION holds the rows they write to the conditions of the view and of the views under it. A
// view that joins tables changes the key-preserved table whose columns the statement writes.

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/dml/joinview.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/sql/translator.h"

#include <algorithm>

namespace platform::db::embedded {

namespace {

// Views on views deeper than this are taken as a loop of views replaced under each other.
constexpr size_t kMaxViewLevels = 64;

std::unique_ptr<Select> parseView(const QString& text)
{
    TokenStream in(text);
    return QueryParser(in).parseSelect();
}

// The name the view's query gives its one table, which its columns may be qualified by.
QString sourceAlias(const TableRef& from)
{
    return from.alias.isEmpty() ? from.name.last() : from.alias;
}

} // namespace

QString Translator::expression(
    const Expr& e, const std::vector<OutputColumn>& columns, const QString& alias, const QStringList& columnSql)
{
    Scope scope;
    Source source;
    source.alias = alias;
    source.columns = columns;
    source.columnSql = columnSql;
    scope.sources.push_back(std::move(source));
    return expr(e, scope);
}

Translator::ViewTarget Translator::viewTarget(
    const ObjectRef& view, const QString& privilege, const QStringList& written) const
{
    ViewTarget target;
    ObjectRef object = view;
    while (object.type == u"VIEW") {
        if (target.levels.size() == kMaxViewLevels)
            raise(ora::kDmlNotLegalOnView);
        Statement stored(m_catalog.db(),
            QStringLiteral("SELECT V.TEXT, V.READ_ONLY, EXISTS (SELECT 1 FROM KL$CONSTRAINTS C WHERE C.TABLE_ID = "
                           "V.OBJECT_ID AND C.CONSTRAINT_TYPE = 'V') FROM KL$VIEWS V WHERE V.OBJECT_ID = ?1"));
        stored.bindAll(object.id);
        if (!stored.step())
            raise(ora::kDmlNotLegalOnView);
        if (stored.text(1) == u"Y")
            raise(ora::kDmlOnReadOnlyView);
        ViewLevel level { object, stored.text(0), stored.integer(2) != 0, {} };
        for (const ColumnDef& c : m_catalog.columns(object.id))
            level.columnNames.append(c.name);
        const auto query = parseView(level.text);
        if (!isUpdatableQuery(*query))
            raise(ora::kDmlNotLegalOnView);
        const SelectCore& core = *query->first.core;
        // The view's names are the owner's, whose view it is: the caller's privilege on the view is what counts.
        SessionIdentity owner = m_who;
        owner.schema = object.owner;
        owner.superuser = true;
        if (core.from.size() != 1) {
            if (!target.levels.empty())
                raiseUnimplemented(QStringLiteral("DML through a view of a join view"));
            const bool deleting = privilege == u"DELETE";
            const QStringList columns = written.isEmpty() && privilege == u"INSERT" ? level.columnNames : written;
            if (!deleting && columns.isEmpty())
                raiseUnimplemented(QStringLiteral("this form of DML through a join view"));
            const JoinView join(m_catalog, owner, core, level.columnNames);
            const JoinView::Table& table = join.tables()[size_t(join.tableWritten(columns, deleting))];
            level.joinAlias = table.alias;
            target.levels.push_back(std::move(level));
            target.base = table.object;
            return target;
        }
        const TableRef& from = core.from.front();
        if (from.name.isEmpty() || !from.dbLink.isEmpty() || from.collection || from.pivot || from.xmlTable
            || from.partition.given)
            raise(ora::kDmlNotLegalOnView);
        target.levels.insert(target.levels.begin(), std::move(level));
        object = m_catalog.resolve(from.name, owner, QStringLiteral("SELECT"));
    }
    if (object.type != u"TABLE")
        raise(ora::kDmlNotLegalOnView);
    target.base = object;
    return target;
}

Translator::ViewReading Translator::readView(
    const ViewTarget& target, const std::function<QString(const QString&)>& baseColumn) const
{
    ViewReading reading;
    for (const ColumnDef& c : m_catalog.columns(target.base.id)) {
        reading.columns.push_back(storedColumn(c));
        reading.columnSql.append(baseColumn(c.name));
        reading.baseColumns.append(c.name);
    }
    for (const ViewLevel& level : target.levels) {
        const auto query = parseView(level.text);
        const SelectCore& core = *query->first.core;
        const QString alias = sourceAlias(core.from.front());
        SessionIdentity owner = m_who;
        owner.schema = level.view.owner;
        owner.superuser = true;
        Translator translator(m_catalog, owner, level.text);
        translator.runCodeAs(owner.schema);
        if (!level.joinAlias.isEmpty()) {
            reading = readJoinView(level, reading, translator);
            continue;
        }
        ViewReading upper;
        const auto add = [&](size_t lower, const QString& sql, const QString& base) {
            OutputColumn column = base.isEmpty() ? OutputColumn {} : reading.columns[lower];
            column.name = level.columnNames.value(qsizetype(upper.columns.size()));
            column.hidden = false;
            upper.columns.push_back(column);
            upper.columnSql.append(sql);
            upper.baseColumns.append(base);
        };
        for (const SelectItem& item : core.items) {
            const Expr& e = *item.expr;
            if (e.kind == Expr::Kind::Star) {
                for (size_t i = 0; i < reading.columns.size(); ++i) {
                    if (!reading.columns[i].hidden)
                        add(i, reading.columnSql[qsizetype(i)], reading.baseColumns[qsizetype(i)]);
                }
                continue;
            }
            const QString sql = translator.expression(e, reading.columns, alias, reading.columnSql);
            size_t lower = reading.columns.size();
            if (e.kind == Expr::Kind::Column && (e.parts.size() == 1 || (e.parts.size() == 2 && e.parts[0] == alias))) {
                for (size_t i = 0; i < reading.columns.size(); ++i) {
                    if (reading.columns[i].name == e.parts.last())
                        lower = i;
                }
            }
            add(lower, sql, lower < reading.columns.size() ? reading.baseColumns[qsizetype(lower)] : QString());
        }
        upper.conditions = reading.conditions;
        if (core.where)
            upper.conditions.append(
                u'(' + translator.expression(*core.where, reading.columns, alias, reading.columnSql) + u')');
        // The check is cascaded: a view's own condition and those of the views under it.
        upper.checks = level.checkOption ? upper.conditions : reading.checks;
        reading = std::move(upper);
    }
    return reading;
}

namespace {

// The join view's query over its tables but the one written, whose columns it reads from the row being changed: the
// value of one of the view's columns, or (without a column) whether the other tables have a row for it.
ExprPtr otherTablesQuery(const QString& text, const JoinView& join, size_t written, const JoinView::Column* column)
{
    auto query = parseView(text);
    SelectCore& core = *query->first.core;
    ExprPtr value;
    if (column && column->item >= 0) {
        value = std::move(core.items[size_t(column->item)].expr);
    } else if (column) {
        value = std::make_unique<Expr>(Expr::Kind::Column);
        value->parts = QStringList { join.tables()[size_t(column->table)].alias, column->name };
    } else {
        value = std::make_unique<Expr>(Expr::Kind::Number);
        value->text = QStringLiteral("1");
    }
    ExprPtr where = std::move(core.where);
    std::vector<TableRef> others;
    for (size_t t = 0; t < core.from.size(); ++t) {
        TableRef& from = core.from[t];
        if (from.on) {
            if (where) {
                auto both = std::make_unique<Expr>(Expr::Kind::Binary);
                both->text = QStringLiteral("AND");
                both->args.push_back(std::move(where));
                both->args.push_back(std::move(from.on));
                where = std::move(both);
            } else {
                where = std::move(from.on);
            }
        }
        if (t == written)
            continue;
        from.join = others.empty() ? TableRef::Join::First : TableRef::Join::Comma;
        others.push_back(std::move(from));
    }
    core.from = std::move(others);
    core.where = std::move(where);
    core.items.clear();
    core.items.push_back(SelectItem { std::move(value) });
    auto e = std::make_unique<Expr>(column ? Expr::Kind::Subquery : Expr::Kind::Exists);
    e->query = std::move(query);
    return e;
}

} // namespace

Translator::ViewReading Translator::readJoinView(
    const ViewLevel& level, const ViewReading& table, Translator& translator) const
{
    const auto query = parseView(level.text);
    SessionIdentity names = m_who;
    names.schema = level.view.owner;
    names.superuser = true;
    const JoinView join(m_catalog, names, *query->first.core, level.columnNames);
    size_t written = 0;
    while (join.tables()[written].alias != level.joinAlias)
        ++written;
    const auto read
        = [&](const ExprPtr& e) { return translator.expression(*e, table.columns, level.joinAlias, table.columnSql); };
    ViewReading reading;
    for (size_t i = 0; i < join.columns().size(); ++i) {
        const JoinView::Column& c = join.columns()[i];
        OutputColumn column { QString(), c.type };
        QString sql;
        QString base;
        const auto lower = std::find_if(
            table.columns.begin(), table.columns.end(), [&](const OutputColumn& o) { return o.name == c.name; });
        if (c.table == int(written) && lower != table.columns.end()) {
            const auto at = qsizetype(lower - table.columns.begin());
            column = *lower;
            sql = table.columnSql[at];
            base = table.baseColumns[at];
        } else {
            sql = read(otherTablesQuery(level.text, join, written, &c));
        }
        column.name = level.columnNames.value(qsizetype(i));
        column.hidden = false;
        reading.columns.push_back(column);
        reading.columnSql.append(sql);
        reading.baseColumns.append(base);
    }
    reading.conditions.append(read(otherTablesQuery(level.text, join, written, nullptr)));
    reading.checks = level.checkOption ? reading.conditions : QStringList();
    return reading;
}

const OutputColumn* Translator::targetColumn(const QStringList& name, const Scope& scope, bool inserting) const
{
    const OutputColumn* column = findColumn(name, scope);
    if (!column)
        raise(ora::kInvalidIdentifier, { name.last() });
    requireColumnPrivilege(column->name, inserting);
    if (m_targetView) {
        const QString& base = m_targetViewColumns[column - scope.sources.front().columns.data()];
        if (base.isEmpty())
            raise(ora::kVirtualColumnNotAllowed);
        column = nullptr;
        for (const OutputColumn& c : m_targetBaseColumns) {
            if (c.name == base)
                column = &c;
        }
    }
    checkWritable(*column, inserting);
    return column;
}

bool Translator::hasViewCheck() const
{
    return m_targetView
        && std::any_of(m_targetView->levels.begin(), m_targetView->levels.end(),
            [](const ViewLevel& level) { return level.checkOption; });
}

QString Translator::viewCheck(const std::function<QString(const QString&)>& value) const
{
    if (!hasViewCheck())
        return {};
    const QStringList checks = readView(*m_targetView, value).checks;
    return checks.join(QStringLiteral(" AND "));
}

QString Translator::columnDefault(const ObjectRef& table, const QString& column)
{
    Statement stored(m_catalog.db(),
        QStringLiteral("SELECT DATA_DEFAULT FROM KL$COLUMNS WHERE OBJECT_ID = ?1 AND COLUMN_NAME = ?2"));
    stored.bindAll(table.id, column);
    if (!stored.step() || stored.text(0).trimmed().isEmpty())
        return QStringLiteral("NULL");
    const QString text = stored.text(0);
    TokenStream in(text);
    const ExprPtr value = QueryParser(in).parseExpr();
    Scope empty;
    return expr(*value, empty);
}

} // namespace platform::db::embedded
