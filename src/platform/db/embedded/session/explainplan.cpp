// EXPLAIN PLAN: the statement is translated as if it ran, SQLite's plan of the translation is turned into
// Oracle's operations (planbuilder.h) with figures read from the data, and the steps are written into the
// plan table through the session's own INSERT, so that the table's name, privileges and transaction behave as
// for any other DML.

#include "platform/db/embedded/oracodes.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plan/statementplan.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/sql/lexer.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QDateTime>
#include <QHash>

namespace platform::db::embedded {

namespace {

// Every plan table column this writes; a plan table of an older layout gets the ones it has.
const QStringList kPlanColumns
    = { "STATEMENT_ID", "PLAN_ID", "TIMESTAMP", "OPERATION", "OPTIONS", "OBJECT_OWNER", "OBJECT_NAME", "OBJECT_TYPE",
          "OPTIMIZER", "ID", "PARENT_ID", "DEPTH", "POSITION", "COST", "CARDINALITY", "BYTES", "CPU_COST", "IO_COST" };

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
    Translator translator = statementTranslator(catalog, statementText);
    Translation translation;
    // The SQL whose plan is the row source: the statement's own, or for an INSERT of a query that query alone, so
    // that the load shows the query's plan and none of the checks the engine's insert makes.
    QString sourceSql;
    QString operation;
    QString dmlOperation;
    QueryParser parser(statement);
    if (head.isWord(u"SELECT") || head.isWord(u"WITH") || head.isSymbol(u"(")) {
        translation = translator.translate(*parser.parseSelect());
        operation = QStringLiteral("SELECT STATEMENT");
    } else if (head.isWord(u"INSERT") || head.isWord(u"UPDATE") || head.isWord(u"DELETE")) {
        dmlOperation = statement.take().text;
        if (dmlOperation == u"INSERT") {
            const auto insert = parser.parseInsert();
            translation = translator.translate(*insert);
            if (insert->query)
                sourceSql = statementTranslator(catalog, statementText).translate(*insert->query).sql;
        } else if (dmlOperation == u"UPDATE") {
            translation = translator.translate(*parser.parseUpdate());
        } else {
            translation = translator.translate(*parser.parseDelete());
        }
        operation = dmlOperation + QStringLiteral(" STATEMENT");
        if (dmlOperation == u"INSERT")
            dmlOperation = QStringLiteral("LOAD TABLE CONVENTIONAL");
    } else {
        raise(ora::kInvalidSqlStatement);
    }
    statement.expectEnd();
    if (sourceSql.isEmpty())
        sourceSql = translation.planSql.isEmpty() ? translation.sql : translation.planSql;

    const PlanStep plan = statementPlan(
        m_db, sourceSql, operation, dmlOperation, dmlOperation.isEmpty() ? QString() : translation.target.storage);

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
