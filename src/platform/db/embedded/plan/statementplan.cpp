// The plans of translated statements: SQLite's plan turned into Oracle's operations (planbuilder.h), with the
// figures of each table and index read from the data once per plan.

#include "platform/db/embedded/plan/statementplan.h"

#include "platform/db/embedded/session/sqlite.h"

#include <QHash>
#include <QRegularExpression>

namespace platform::db::embedded {

namespace statementplandetail {

// The figures of the catalog's tables and indexes, read from their data once per plan.
class PlanFigures
{
public:
    PlanFigures(sqlite3* db, const QString& translatedSql, TableFigures& tables)
        : m_db(db)
        , m_aliases(aliasesOf(translatedSql))
        , m_rows(tables.rowsAndBytes)
        , m_distinctKeys(tables.distinctKeys)
    {
    }

    std::optional<PlanObject> table(const QString& name)
    {
        const QString storage = m_aliases.value(name, name);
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

    std::optional<PlanObject> index(const QString& name)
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
            return std::nullopt;
        PlanObject o;
        o.owner = s.text(0);
        o.name = s.text(1);
        o.unique = s.text(2) == u"UNIQUE";
        o.type = o.unique ? QStringLiteral("INDEX (UNIQUE)") : QStringLiteral("INDEX");
        o.keyColumns = int(s.integer(5));
        o.id = s.integer(7);
        const QString tableStorage = s.text(4);
        readRows(tableStorage, s.integer(3), o);
        const auto known = m_distinctKeys.constFind(o.id);
        if (known != m_distinctKeys.cend()) {
            o.distinctKeys = *known;
        } else if (!s.isNull(6)) {
            Statement keys(m_db,
                QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(quoteName(s.text(6)), quoteName(tableStorage)));
            if (keys.step())
                o.distinctKeys = keys.integer(0);
            m_distinctKeys.insert(o.id, o.distinctKeys);
        }
        return o;
    }

private:
    // Row count and the average bytes of a row, from a sample of the rows.
    void readRows(const QString& storage, qint64 tableId, PlanObject& o)
    {
        const auto known = m_rows.constFind(tableId);
        if (known != m_rows.cend()) {
            o.rows = known->first;
            o.rowBytes = known->second;
            return;
        }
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
        m_rows.insert(tableId, { o.rows, o.rowBytes });
    }

    // The aliases of the translated statement's tables: "storage" AS alias.
    static QHash<QString, QString> aliasesOf(const QString& sql)
    {
        static const QRegularExpression re(
            QStringLiteral("\"((?:[^\"]|\"\")+)\"\\s+(?:AS\\s+)?(\"(?:[^\"]|\"\")+\"|[A-Za-z_][\\w$#]*)"));
        static const QStringList keywords = { "WHERE", "ON", "JOIN", "LEFT", "RIGHT", "INNER", "CROSS", "FULL",
            "NATURAL", "GROUP", "ORDER", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "SET", "USING", "WINDOW", "HAVING",
            "VALUES", "AND", "OR", "IS", "NOT", "IN", "FROM", "SELECT", "COLLATE", "ASC", "DESC" };
        QHash<QString, QString> aliases;
        for (auto it = re.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QString alias = m.captured(2);
            if (alias.startsWith(u'"'))
                alias = alias.mid(1, alias.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            else if (keywords.contains(alias.toUpper()))
                continue;
            aliases.insert(alias, m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
        }
        return aliases;
    }

    sqlite3* m_db;
    QHash<QString, QString> m_aliases;
    QHash<qint64, std::pair<qint64, qint64>>& m_rows;
    QHash<qint64, qint64>& m_distinctKeys;
};

QList<SqlitePlanRow> sqlitePlan(sqlite3* db, const QString& sql)
{
    QList<SqlitePlanRow> rows;
    Statement s(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    while (s.step())
        rows.append({ int(s.integer(0)), int(s.integer(1)), s.text(3) });
    return rows;
}

} // namespace statementplandetail

PlanStep statementPlan(sqlite3* db, const QString& translatedSql, const QString& statementOperation,
    const QString& dmlOperation, const QString& targetStorage)
{
    TableFigures tables;
    return statementPlan(db, translatedSql, statementOperation, dmlOperation, targetStorage, tables);
}

PlanStep statementPlan(sqlite3* db, const QString& translatedSql, const QString& statementOperation,
    const QString& dmlOperation, const QString& targetStorage, TableFigures& tables)
{
    statementplandetail::PlanFigures figures(db, translatedSql, tables);
    const PlanLookup lookup { [&](const QString& name) { return figures.table(name); },
        [&](const QString& name) { return figures.index(name); } };
    std::optional<PlanObject> target;
    if (!targetStorage.isEmpty())
        target = figures.table(targetStorage);
    return buildPlan(
        statementplandetail::sqlitePlan(db, translatedSql), statementOperation, dmlOperation, target, lookup);
}

} // namespace platform::db::embedded
