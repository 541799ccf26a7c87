// The plans of translated statements: SQLite's plan turned into Oracle's operations (planbuilder.h), with the
// figures of each table and index read from the data once per plan.

#include "platform/db/embedded/plan/statementplan.h"

#include "platform/db/embedded/plan/sqltokens.h"
#include "platform/db/embedded/session/sqlite.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace platform::db::embedded {

namespace statementplandetail {

// The catalog's tables and indexes a plan names, with their figures, each read from the catalog and the data once
// while the figures are kept.
class PlanFigures
{
public:
    PlanFigures(sqlite3* db, const QString& translatedSql, PlanCache& tables)
        : m_db(db)
        , m_translatedSql(translatedSql)
        , m_aliases(aliasesOf(translatedSql))
        , m_conditions(StatementConditions::of(translatedSql))
        , m_tables(tables)
    {
    }

    std::optional<PlanObject> table(const QString& qualifiedName)
    {
        // A table of a file the engine attaches for itself (the instance's parameters) is the dictionary's own.
        static const QRegularExpression attached(QStringLiteral("^KL\\$[A-Z_]+\\.(KL\\$.+)$"));
        const QRegularExpressionMatch m = attached.match(qualifiedName);
        const QString name = m.hasMatch() ? m.captured(1) : qualifiedName;
        const QString storage = m_aliases.value(name, name);
        const std::optional<PlanObject> found = kept(m_tables.tables, storage, [&] { return readTable(storage); });
        if (found || m_aliases.contains(name))
            return found;
        const QString viewTable = viewAliasStorage(name);
        if (viewTable.isEmpty())
            return found;
        return kept(m_tables.tables, viewTable, [&] { return readTable(viewTable); });
    }

    std::optional<PlanObject> index(const QString& name)
    {
        return kept(m_tables.indexes, name, [&] { return readIndex(name); });
    }

    // The share of the rows of the table named in the plan that pass the statement's conditions on it.
    double selectivity(const QString& name, const QStringList* columns)
    {
        const TableFigures* figures = figuresOf(name);
        return figures ? filterSelectivity(m_conditions, name, *figures, columns) : 1.0;
    }

    std::optional<double> joinSelectivity(const QString& name, const QStringList& before)
    {
        const TableFigures* figures = figuresOf(name);
        if (!figures)
            return std::nullopt;
        return embedded::joinSelectivity(
            m_conditions, name, *figures, before, [this](const QString& other) { return figuresOf(other); });
    }

private:
    template <class Read>
    static std::optional<PlanObject> kept(
        QHash<QString, std::optional<PlanObject>>& objects, const QString& storage, const Read& read)
    {
        const auto known = objects.constFind(storage);
        if (known != objects.cend())
            return *known;
        return *objects.insert(storage, read());
    }

    std::optional<PlanObject> readTable(const QString& storage)
    {
        if (isCatalogName(storage))
            return catalogTable(storage);
        Statement s(m_db,
            QStringLiteral("SELECT O.OWNER, O.OBJECT_NAME, O.OBJECT_ID FROM KL$OBJECTS O WHERE O.STORAGE_NAME = ?1 "
                           "AND O.OBJECT_TYPE = 'TABLE' AND O.SUBOBJECT_NAME IS NULL"));
        s.bindAll(storage);
        if (!s.step())
            return std::nullopt;
        PlanObject o;
        o.owner = s.text(0);
        o.name = s.text(1);
        o.type = QStringLiteral("TABLE");
        o.id = s.integer(2);
        readRows(storage, s.integer(2), o);
        return o;
    }

    std::optional<PlanObject> readIndex(const QString& name)
    {
        Statement s(m_db,
            QStringLiteral(
                "SELECT O.OWNER, O.OBJECT_NAME, I.UNIQUENESS, I.TABLE_ID, T.STORAGE_NAME, "
                "(SELECT COUNT(*) FROM KL$IND_COLUMNS C WHERE C.INDEX_ID = O.OBJECT_ID), "
                "(SELECT C.COLUMN_NAME FROM KL$IND_COLUMNS C WHERE C.INDEX_ID = O.OBJECT_ID AND "
                "C.POSITION = 1), O.OBJECT_ID FROM KL$OBJECTS O JOIN KL$INDEXES I ON I.OBJECT_ID = O.OBJECT_ID "
                "JOIN KL$OBJECTS T ON T.OBJECT_ID = I.TABLE_ID WHERE O.STORAGE_NAME = ?1 "
                "AND O.OBJECT_TYPE = 'INDEX'"));
        s.bindAll(name);
        if (!s.step())
            return catalogIndex(name);
        PlanObject o;
        o.owner = s.text(0);
        o.name = s.text(1);
        o.unique = s.text(2) == u"UNIQUE";
        o.type = o.unique ? QStringLiteral("INDEX (UNIQUE)") : QStringLiteral("INDEX");
        o.keyColumns = int(s.integer(5));
        o.id = s.integer(7);
        const QString tableStorage = s.text(4);
        readRows(tableStorage, s.integer(3), o);
        if (!s.isNull(6)) {
            Statement keys(m_db,
                QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(quoteName(s.text(6)), quoteName(tableStorage)));
            if (keys.step())
                o.distinctKeys = keys.integer(0);
        }
        return o;
    }

private:
    static bool isCatalogName(const QString& storage) { return storage.startsWith(QLatin1String("KL$")); }

    // The dictionary's own tables, named as Oracle's base tables in SYS.
    static QString baseTableName(const QString& storage)
    {
        static const QHash<QString, QString> names = { { "KL$OBJECTS", "OBJ$" }, { "KL$USERS", "USER$" },
            { "KL$TABLES", "TAB$" }, { "KL$INDEXES", "IND$" }, { "KL$COLUMNS", "COL$" }, { "KL$IND_COLUMNS", "ICOL$" },
            { "KL$CONSTRAINTS", "CDEF$" }, { "KL$CONS_COLUMNS", "CCOL$" }, { "KL$TABPRIVS", "OBJAUTH$" },
            { "KL$SYSPRIVS", "SYSAUTH$" }, { "KL$ROLEPRIVS", "SYSAUTH$" }, { "KL$SYNONYMS", "SYN$" },
            { "KL$DEPENDENCIES", "DEPENDENCY$" }, { "KL$TABLESPACES", "TS$" }, { "KL$DATAFILES", "FILE$" },
            { "KL$QUOTAS", "TSQ$" }, { "KL$SOURCE", "SOURCE$" }, { "KL$SEQUENCES", "SEQ$" }, { "KL$VIEWS", "VIEW$" },
            { "KL$TRIGGERS", "TRIGGER$" }, { "KL$PARAMETERS", "X$KSPPI" }, { "KL$META", "PROPS$" },
            { "KL$CLUSTERS", "CLU$" }, { "KL$PARTITIONS", "TABPART$" }, { "KL$JOBS", "JOB$" },
            { "KL$DBLINKS", "LINK$" }, { "KL$DIRECTORIES", "DIR$" }, { "KL$PROFILES", "PROFILE$" } };
        return names.value(storage, storage.mid(3) + u'$');
    }

    // A dictionary table; none for a name of the statement's own (a WITH query the engine wrote).
    std::optional<PlanObject> catalogTable(const QString& storage)
    {
        Statement exists(m_db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1"));
        exists.bindAll(storage);
        if (!exists.step())
            return std::nullopt;
        PlanObject o;
        o.owner = QStringLiteral("SYS");
        o.name = baseTableName(storage);
        o.type = o.name.startsWith(QLatin1String("X$")) ? QStringLiteral("FIXED TABLE") : QStringLiteral("TABLE");
        Statement count(m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteName(storage)));
        o.rows = count.step() ? count.integer(0) : 0;
        o.rowBytes = 1;
        return o;
    }

    // An index the storage made for a key of a dictionary table ("sqlite_autoindex_KL$X_1") or the dictionary's
    // own ("KL$X_Y"), named as Oracle names the indexes of its base tables: I_ and the table's name.
    static std::optional<PlanObject> catalogIndex(const QString& name)
    {
        static const QRegularExpression automatic(QStringLiteral("^sqlite_autoindex_(.+)_(\\d+)$"));
        const QRegularExpressionMatch m = automatic.match(name);
        QString indexName;
        if (m.hasMatch() && isCatalogName(m.captured(1)))
            indexName = baseTableName(m.captured(1)).remove(u'$') + m.captured(2);
        else if (isCatalogName(name))
            indexName = name.mid(3).remove(u'$');
        else
            return std::nullopt;
        PlanObject o;
        o.owner = QStringLiteral("SYS");
        o.name = QStringLiteral("I_") + indexName;
        o.type = m.hasMatch() ? QStringLiteral("INDEX (UNIQUE)") : QStringLiteral("INDEX");
        o.unique = m.hasMatch();
        return o;
    }

    // Row count and the average bytes of a row, from a sample of the rows.
    void readRows(const QString& storage, qint64 tableId, PlanObject& o)
    {
        const auto known = m_tables.rowsAndBytes.constFind(tableId);
        if (known != m_tables.rowsAndBytes.cend()) {
            o.rows = known->first;
            o.rowBytes = known->second;
            return;
        }
        // Once analysed, the rows and their length the statistics give.
        Statement analysed(m_db,
            QStringLiteral(
                "SELECT NUM_ROWS, AVG_ROW_LEN FROM KL$TABLES WHERE OBJECT_ID = ?1 AND NUM_ROWS IS NOT NULL"));
        analysed.bindAll(tableId);
        if (analysed.step()) {
            o.rows = analysed.integer(0);
            o.rowBytes = std::max<qint64>(1, analysed.integer(1));
            m_tables.rowsAndBytes.insert(tableId, { o.rows, o.rowBytes });
            return;
        }
        analysed = Statement();
        QStringList lengths;
        Statement columns(m_db, QStringLiteral("SELECT COLUMN_NAME FROM KL$COLUMNS WHERE OBJECT_ID = ?1"));
        columns.bindAll(tableId);
        while (columns.step())
            lengths.append(QStringLiteral("IFNULL(LENGTH(CAST(%1 AS BLOB)), 1)").arg(quoteName(columns.text(0))));
        Statement count(m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteName(storage)));
        o.rows = count.step() ? count.integer(0) : 0;
        if (!lengths.isEmpty()) {
            Statement sample(m_db,
                QStringLiteral("SELECT CAST(AVG(%1) AS INTEGER) FROM (SELECT * FROM %2 LIMIT 1000)")
                    .arg(lengths.join(QStringLiteral(" + ")), quoteName(storage)));
            o.rowBytes = sample.step() ? qMax<qint64>(1, sample.integer(0)) : 1;
        }
        m_tables.rowsAndBytes.insert(tableId, { o.rows, o.rowBytes });
    }

    // The figures of the table a plan's name stands for; none for a name that is no table of the catalog.
    const TableFigures* figuresOf(const QString& name)
    {
        const std::optional<PlanObject> found = table(name);
        if (!found || found->id == 0)
            return nullptr;
        auto known = m_tables.figures.find(found->id);
        if (known == m_tables.figures.end())
            known = m_tables.figures.insert(found->id, readFigures(*found));
        return &*known;
    }

    TableFigures readFigures(const PlanObject& table)
    {
        TableFigures figures;
        figures.rows = table.rows;
        Statement columns(m_db,
            QStringLiteral("SELECT S.COLUMN_NAME, S.NUM_DISTINCT, S.NUM_NULLS, S.DENSITY, T.NUM_ROWS IS NOT NULL FROM "
                           "KL$COL_STATS S JOIN KL$TABLES T ON T.OBJECT_ID = S.OBJECT_ID WHERE S.OBJECT_ID = ?1"));
        columns.bindAll(table.id);
        while (columns.step()) {
            ColumnFigures& column = figures.columns[columns.text(0)];
            column.distinct = columns.integer(1);
            column.nulls = columns.integer(2);
            column.density = columns.value(3).toDouble();
            figures.analyzed = columns.integer(4) != 0;
        }
        columns = Statement();
        Statement endpoints(m_db,
            QStringLiteral("SELECT COLUMN_NAME, HISTOGRAM, ENDPOINT_NUMBER, STORED_VALUE, ENDPOINT_REPEAT_COUNT FROM "
                           "KL$HISTOGRAMS WHERE OBJECT_ID = ?1 ORDER BY COLUMN_NAME, ENDPOINT_NUMBER"));
        endpoints.bindAll(table.id);
        while (endpoints.step()) {
            const auto column = figures.columns.find(endpoints.text(0));
            if (column == figures.columns.end())
                continue;
            Histogram& histogram = column->histogram;
            histogram.kind = histogramKind(endpoints.text(1));
            histogram.endpoints.push_back({ endpoints.integer(2), endpoints.value(3), endpoints.integer(4) });
        }
        for (ColumnFigures& column : figures.columns) {
            if (!column.histogram.endpoints.empty()) {
                column.low = column.histogram.endpoints.front().value;
                column.high = column.histogram.endpoints.back().value;
            }
        }
        return figures;
    }

    // The table an alias of a view's text stands for: SQLite names a view's tables by the aliases of the view's
    // own text. The views the statement uses are read once, for the first name that is neither a table nor an
    // alias of the statement.
    QString viewAliasStorage(const QString& name)
    {
        if (!m_viewAliasesRead) {
            m_viewAliasesRead = true;
            addViewAliases(m_translatedSql, QSet<QString> {});
        }
        return m_viewAliases.value(name);
    }

    void addViewAliases(const QString& sql, QSet<QString> seen)
    {
        static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"]|\"\")+)\""));
        for (auto it = quoted.globalMatch(sql); it.hasNext();) {
            const QString name = it.next().captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            if (seen.contains(name))
                continue;
            seen.insert(name);
            Statement view(m_db, QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'view' AND name = ?1"));
            view.bindAll(name);
            if (!view.step())
                continue;
            const QString body = view.text(0);
            const QHash<QString, QString> aliases = aliasesOf(body);
            for (auto alias = aliases.cbegin(); alias != aliases.cend(); ++alias) {
                if (!m_viewAliases.contains(alias.key()))
                    m_viewAliases.insert(alias.key(), alias.value());
            }
            addViewAliases(body, seen);
        }
    }

    // The aliases of the translated statement's tables: "storage" AS alias.
    static QHash<QString, QString> aliasesOf(const QString& sql)
    {
        // A quoted storage name, or a dictionary table's unquoted one, and its alias.
        static const QRegularExpression re(QStringLiteral(
            "(?:\"((?:[^\"]|\"\")+)\"|\\b(KL\\$[A-Z_0-9$]+))\\s+(?:AS\\s+)?(\"(?:[^\"]|\"\")+\"|[A-Za-z_][\\w$#]*)"));
        static const QStringList keywords = { "WHERE", "ON", "JOIN", "LEFT", "RIGHT", "INNER", "CROSS", "FULL",
            "NATURAL", "GROUP", "ORDER", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "SET", "USING", "WINDOW", "HAVING",
            "VALUES", "AND", "OR", "IS", "NOT", "IN", "FROM", "SELECT", "COLLATE", "ASC", "DESC" };
        QHash<QString, QString> aliases;
        for (auto it = re.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QString alias = m.captured(3);
            if (alias.startsWith(u'"'))
                alias = alias.mid(1, alias.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            else if (keywords.contains(alias.toUpper()))
                continue;
            const QString storage = m.hasCaptured(2) ? m.captured(2) : m.captured(1);
            aliases.insert(alias, QString(storage).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
        }
        return aliases;
    }

    sqlite3* m_db;
    QString m_translatedSql;
    QHash<QString, QString> m_aliases;
    QHash<QString, QString> m_viewAliases;
    bool m_viewAliasesRead = false;
    StatementConditions m_conditions;
    PlanCache& m_tables;
};

QList<SqlitePlanRow> sqlitePlan(sqlite3* db, const QString& sql)
{
    QList<SqlitePlanRow> rows;
    Statement s(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    while (s.step())
        rows.append({ int(s.integer(0)), int(s.integer(1)), s.text(3) });
    return rows;
}

// SQLite's plan of the statement, made once for statements of one shape.
const QList<SqlitePlanRow>& shapePlan(sqlite3* db, const QString& sql, PlanCache& cache)
{
    const QString shape = planShape(sql);
    auto known = cache.sqlitePlans.constFind(shape);
    if (known == cache.sqlitePlans.cend()) {
        constexpr qsizetype kKeptShapes = 256;
        if (cache.sqlitePlans.size() >= kKeptShapes)
            cache.sqlitePlans.clear();
        known = cache.sqlitePlans.insert(shape, sqlitePlan(db, sql));
    }
    return *known;
}

// Whether the outermost query folds its rows into one: an aggregate (COUNT, SUM, MIN, MAX, AVG ...) in it outside its
// subqueries, and neither GROUP BY nor a window (OVER) nor a set operator at its level.
bool foldsIntoOneRow(const QString& sql)
{
    static const QStringList aggregates = { "COUNT", "SUM", "MIN", "MAX", "AVG", "STDDEV", "VARIANCE", "MEDIAN" };
    static const QStringList notFolding = { "GROUP", "OVER", "UNION", "EXCEPT", "INTERSECT" };
    std::vector<bool> subqueries; // for each parenthesis open, whether a subquery begins in it
    int insideSubqueries = 0;
    bool aggregate = false;
    bool opened = false; // the last token opened a parenthesis
    QString lastName;
    for (qsizetype at = 0; at < sql.size();) {
        const SqlToken token = sqlToken(sql, at);
        at = token.end;
        if (token.kind == SqlToken::Blank)
            continue;
        QStringView text = QStringView(sql).sliced(token.begin, token.end - token.begin);
        if (token.kind == SqlToken::Name && text.startsWith(u'"') && text.size() > 1)
            text = text.sliced(1, text.size() - 2);
        const QString name = token.kind == SqlToken::Name ? text.toString().toUpper() : QString();
        if (opened && name == u"SELECT") {
            subqueries.back() = true;
            ++insideSubqueries;
        }
        opened = token.kind == SqlToken::Other && text == u"(";
        if (opened) {
            aggregate = aggregate || (insideSubqueries == 0 && aggregates.contains(lastName));
            subqueries.push_back(false);
        } else if (token.kind == SqlToken::Other && text == u")" && !subqueries.empty()) {
            insideSubqueries -= subqueries.back() ? 1 : 0;
            subqueries.pop_back();
        } else if (insideSubqueries == 0 && notFolding.contains(name)) {
            return false;
        }
        lastName = name;
    }
    return aggregate;
}

PlanStep freshPlan(sqlite3* db, const QString& translatedSql, const QString& statementOperation,
    const QString& dmlOperation, const QString& targetStorage, PlanCache& cache)
{
    PlanFigures figures(db, translatedSql, cache);
    const PlanLookup lookup { [&](const QString& name) { return figures.table(name); },
        [&](const QString& name) { return figures.index(name); },
        [&](const QString& name, const QStringList* columns) { return figures.selectivity(name, columns); },
        [&](const QString& name, const QStringList& before) { return figures.joinSelectivity(name, before); } };
    std::optional<PlanObject> target;
    if (!targetStorage.isEmpty())
        target = figures.table(targetStorage);
    return buildPlan(shapePlan(db, translatedSql, cache), statementOperation, dmlOperation, target, lookup,
        foldsIntoOneRow(translatedSql));
}

} // namespace statementplandetail

PlanStep statementPlan(sqlite3* db, const QString& translatedSql, const QString& statementOperation,
    const QString& dmlOperation, const QString& targetStorage)
{
    PlanCache tables;
    return statementplandetail::freshPlan(db, translatedSql, statementOperation, dmlOperation, targetStorage, tables);
}

PlanStep statementPlan(sqlite3* db, const QString& translatedSql, const QString& statementOperation,
    const QString& dmlOperation, const QString& targetStorage, PlanCache& cache)
{
    // The estimates weigh the statement's literals: a plan is kept for its own text.
    const QString key = statementOperation + u'\n' + dmlOperation + u'\n' + targetStorage + u'\n' + translatedSql;
    const auto known = cache.plans.constFind(key);
    if (known != cache.plans.cend())
        return *known;
    PlanStep plan
        = statementplandetail::freshPlan(db, translatedSql, statementOperation, dmlOperation, targetStorage, cache);
    constexpr qsizetype kKeptPlans = 256;
    if (cache.plans.size() >= kKeptPlans)
        cache.plans.clear();
    cache.plans.insert(key, plan);
    return plan;
}

QString planShape(const QString& sql)
{
    QString shape;
    shape.reserve(sql.size());
    SqlToken before; // the last two tokens, blanks aside
    SqlToken last;
    qsizetype at = 0;
    while (at < sql.size()) {
        const SqlToken token = sqlToken(sql, at);
        at = token.end;
        const bool comparedWithColumn = before.kind == SqlToken::Name && last.kind == SqlToken::Comparison;
        if (token.kind == SqlToken::Literal && comparedWithColumn)
            shape += u'?';
        else
            shape += QStringView(sql).sliced(token.begin, token.end - token.begin);
        if (token.kind == SqlToken::Blank)
            continue;
        before = last;
        last = token;
    }
    return shape;
}

} // namespace platform::db::embedded
