// DML through a view: INSERT, UPDATE and DELETE of a view that reads one table (or such a view) change that table's
// rows, and WITH CHECK OPTION holds the rows they write to the conditions of the view and of the views under it.

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/sqlite.h"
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

Translator::ViewTarget Translator::viewTarget(const ObjectRef& view) const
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
        if (core.from.size() != 1)
            raiseUnimplemented(QStringLiteral("DML through a join view"));
        const TableRef& from = core.from.front();
        if (from.name.isEmpty() || !from.dbLink.isEmpty() || from.collection || from.pivot || from.xmlTable
            || from.partition.given)
            raise(ora::kDmlNotLegalOnView);
        // The view's names are the owner's, whose view it is: the caller's privilege on the view is what counts.
        SessionIdentity owner = m_who;
        owner.schema = object.owner;
        owner.superuser = true;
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
