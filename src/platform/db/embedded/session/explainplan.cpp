// EXPLAIN PLAN: the statement is translated as if it ran, SQLite's plan of the translation is turned into
// Oracle's operations (planbuilder.h) with figures read from the data, and the steps are written into the
// plan table through the session's own INSERT, so that the table's name, privileges and transaction behave as
// for any other DML.

#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/planbuilder.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

namespace platform::db::embedded {

namespace {

// Every plan table column this writes; a plan table of an older layout gets the ones it has.
const QStringList kPlanColumns
    = { "STATEMENT_ID", "PLAN_ID", "TIMESTAMP", "OPERATION", "OPTIONS", "OBJECT_OWNER", "OBJECT_NAME", "OBJECT_TYPE",
          "OPTIMIZER", "ID", "PARENT_ID", "DEPTH", "POSITION", "COST", "CARDINALITY", "BYTES", "CPU_COST", "IO_COST" };

// The figures of the catalog's tables and indexes, read from their data once per plan.
class PlanFigures
{
public:
    PlanFigures(sqlite3* db, const QString& translatedSql)
        : m_db(db)
        , m_aliases(aliasesOf(translatedSql))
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
        readRows(storage, s.integer(2), o);
        return o;
    }

    std::optional<PlanObject> index(const QString& name)
    {
        Statement s(m_db,
            QStringLiteral("SELECT O.OWNER, O.OBJECT_NAME, I.UNIQUENESS, I.TABLE_ID, T.STORAGE_NAME, "
                           "(SELECT COUNT(*) FROM KL$IND_COLUMNS C WHERE C.INDEX_ID = O.OBJECT_ID), "
                           "(SELECT C.COLUMN_NAME FROM KL$IND_COLUMNS C WHERE C.INDEX_ID = O.OBJECT_ID AND "
                           "C.POSITION = 1) FROM KL$OBJECTS O JOIN KL$INDEXES I ON I.OBJECT_ID = O.OBJECT_ID "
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
    QHash<qint64, std::pair<qint64, qint64>> m_rows;
};

QList<SqlitePlanRow> sqlitePlan(sqlite3* db, const QString& sql)
{
    QList<SqlitePlanRow> rows;
    Statement s(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    while (s.step())
        rows.append({ int(s.integer(0)), int(s.integer(1)), s.text(3) });
    return rows;
}

} // namespace

void EmbeddedSession::runExplainPlan(TokenStream& in)
{
    in.take();
    in.expectWord(u"PLAN");
    QVariant statementId;
    if (in.acceptWord(u"SET")) {
        in.expectWord(u"STATEMENT_ID");
        in.expectSymbol(u"=");
        const Token& id = in.take();
        if (id.type != TokenType::String)
            raise(ora::kMissingKeyword);
        statementId = id.text;
    }
    QStringList table = { QStringLiteral("PLAN_TABLE") };
    if (in.acceptWord(u"INTO")) {
        QueryParser parser(in);
        table = parser.parseDottedName();
    }
    in.expectWord(u"FOR");
    if (in.atEnd())
        raise(ora::kInvalidSqlStatement);
    const QString statementText = in.source(in.peek().pos, in.sql().size());

    // The statement as it would run; its binds stay unbound, as Oracle explains them.
    TokenStream statement(statementText, tokenize(statementText));
    const Token& head = statement.peek();
    Catalog catalog(m_db, &m_catalogStatements);
    Translator translator(catalog, m_state.who, statementText);
    Translation translation;
    QString operation;
    QString dmlOperation;
    QueryParser parser(statement);
    if (head.isWord(u"SELECT") || head.isWord(u"WITH") || head.isSymbol(u"(")) {
        translation = translator.translate(*parser.parseSelect());
        operation = QStringLiteral("SELECT STATEMENT");
    } else if (head.isWord(u"INSERT") || head.isWord(u"UPDATE") || head.isWord(u"DELETE")) {
        dmlOperation = statement.take().text;
        if (dmlOperation == u"INSERT")
            translation = translator.translate(*parser.parseInsert());
        else if (dmlOperation == u"UPDATE")
            translation = translator.translate(*parser.parseUpdate());
        else
            translation = translator.translate(*parser.parseDelete());
        operation = dmlOperation + QStringLiteral(" STATEMENT");
        if (dmlOperation == u"INSERT")
            dmlOperation = QStringLiteral("LOAD TABLE CONVENTIONAL");
    } else {
        raise(ora::kInvalidSqlStatement);
    }
    statement.expectEnd();

    PlanFigures figures(m_db, translation.sql);
    const PlanLookup lookup { [&](const QString& name) { return figures.table(name); },
        [&](const QString& name) { return figures.index(name); } };
    std::optional<PlanObject> target;
    if (!dmlOperation.isEmpty())
        target = figures.table(translation.target.storage);
    const PlanStep plan = buildPlan(sqlitePlan(m_db, translation.sql), operation, dmlOperation, target, lookup);

    // The plan table as the user named it, with the columns it has.
    const ObjectRef planTable = catalog.resolve(table, m_state.who, QStringLiteral("INSERT"));
    QStringList tableColumns;
    Statement columns(m_db, QStringLiteral("SELECT COLUMN_NAME FROM KL$COLUMNS WHERE OBJECT_ID = ?1"));
    columns.bindAll(planTable.id);
    while (columns.step())
        tableColumns.append(columns.text(0));
    QStringList used;
    QStringList values;
    for (const QString& column : kPlanColumns) {
        if (tableColumns.contains(column)) {
            used.append(column);
            values.append(u':' + column);
        }
    }
    if (!used.contains(QStringLiteral("OPERATION")) || !used.contains(QStringLiteral("ID")))
        raise(ora::kInvalidIdentifier, { QStringLiteral("\"OPERATION\"") });
    QStringList quotedName;
    for (const QString& part : table)
        quotedName.append(quoteName(part));
    const QString insert
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(quotedName.join(u'.'), used.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));

    qint64 planId = 1;
    if (used.contains(QStringLiteral("PLAN_ID"))) {
        const auto cursor
            = run(QStringLiteral("SELECT NVL(MAX(PLAN_ID), 0) + 1 FROM %1").arg(quotedName.join(u'.')), {});
        std::vector<QVariant> row;
        if (cursor->fetch(row) && !row.empty())
            planId = row.front().toLongLong();
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (const PlanLine& line : planLines(plan)) {
        const PlanStep& s = *line.step;
        const QHash<QString, QVariant> value = {
            { QStringLiteral("STATEMENT_ID"), statementId },
            { QStringLiteral("PLAN_ID"), planId },
            { QStringLiteral("TIMESTAMP"), now },
            { QStringLiteral("OPERATION"), s.operation },
            { QStringLiteral("OPTIONS"), s.options.isEmpty() ? QVariant() : QVariant(s.options) },
            { QStringLiteral("OBJECT_OWNER"), s.object ? QVariant(s.object->owner) : QVariant() },
            { QStringLiteral("OBJECT_NAME"), s.object ? QVariant(s.object->name) : QVariant() },
            { QStringLiteral("OBJECT_TYPE"), s.object ? QVariant(s.object->type) : QVariant() },
            { QStringLiteral("OPTIMIZER"), line.id == 0 ? QVariant(QStringLiteral("ALL_ROWS")) : QVariant() },
            { QStringLiteral("ID"), line.id },
            { QStringLiteral("PARENT_ID"), line.parentId < 0 ? QVariant() : QVariant(line.parentId) },
            { QStringLiteral("DEPTH"), line.depth },
            { QStringLiteral("POSITION"), line.position },
            { QStringLiteral("COST"), s.cost },
            { QStringLiteral("CARDINALITY"), s.cardinality },
            { QStringLiteral("BYTES"), s.bytes },
            { QStringLiteral("CPU_COST"), s.cost * 10000 },
            { QStringLiteral("IO_COST"), s.cost },
        };
        std::vector<BindValue> binds;
        for (const QString& column : used)
            binds.push_back({ column, value.value(column), FieldType::Unknown });
        run(insert, binds);
    }
}

} // namespace platform::db::embedded
