#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/compiler.h"
#include "platform/db/embedded/session/cursor.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

// Firing triggers: a DML statement on a table with enabled triggers reads the rows it changes first, then changes
// them one by one with the row triggers around each change and the statement triggers around all of them.

namespace platform::db::embedded {

namespace {

plsql::Value rowRecord(const std::shared_ptr<const QStringList>& names, std::vector<plsql::Value> fields)
{
    plsql::Value v;
    v.type = plsql::Value::Type::Record;
    v.record = std::make_shared<plsql::Record>();
    v.record->names = names;
    fields.resize(size_t(names->size()));
    v.record->fields = std::move(fields);
    return v;
}

QString quotedTable(const ObjectRef& target)
{
    return quoteName(target.owner) + u'.' + quoteName(target.name);
}

QString exprText(const QString& sql, const Expr& e)
{
    return sql.mid(e.srcStart, e.srcEnd - e.srcStart);
}

} // namespace

std::vector<EmbeddedSession::TableTrigger> EmbeddedSession::tableTriggers(
    qint64 tableId, const QString& event, const QStringList& setColumns)
{
    std::vector<TableTrigger> triggers;
    if (tableId == 0)
        return triggers;
    Statement& s = m_catalogStatements[QStringLiteral("triggers of a table")];
    if (!s.handle())
        s = Statement(m_db,
            QStringLiteral("SELECT O.OWNER, O.OBJECT_NAME, G.TRIGGER_TYPE, G.TRIGGERING_EVENT, G.COLUMN_NAME FROM "
                           "KL$TRIGGERS G JOIN KL$OBJECTS O ON O.OBJECT_ID = G.OBJECT_ID WHERE G.TABLE_ID = ?1 AND "
                           "G.STATUS = 'ENABLED' ORDER BY O.OBJECT_ID"));
    s.reset();
    s.bindAll(tableId);
    while (s.step()) {
        if (!s.text(3).split(QStringLiteral(" OR ")).contains(event))
            continue;
        if (event == u"UPDATE" && !s.isNull(4)) {
            const QStringList columns = s.text(4).split(u',');
            if (std::none_of(
                    setColumns.begin(), setColumns.end(), [&](const QString& c) { return columns.contains(c); }))
                continue;
        }
        TableTrigger t;
        t.owner = s.text(0);
        t.name = s.text(1);
        const QString type = s.text(2);
        t.timing = type.startsWith(u"BEFORE") ? QStringLiteral("BEFORE") : QStringLiteral("AFTER");
        t.eachRow = type.endsWith(u"EACH ROW");
        triggers.push_back(t);
    }
    s.reset();
    return triggers;
}

void EmbeddedSession::fireTriggers(const std::vector<TableTrigger>& triggers, const QString& timing, bool eachRow,
    const QString& event, plsql::Value* newRow, plsql::Value* oldRow)
{
    for (const TableTrigger& t : triggers) {
        if (t.timing != timing || t.eachRow != eachRow)
            continue;
        const auto unit = plsql().compiled(t.owner, t.name, QStringLiteral("TRIGGER"));
        if (!unit || !unit->valid())
            raise(4098, { t.owner + u'.' + t.name });
        ++m_plsqlDepth;
        try {
            plsql().runTrigger(*unit, newRow, oldRow, event);
        } catch (...) {
            --m_plsqlDepth;
            throw;
        }
        --m_plsqlDepth;
    }
}

std::vector<std::vector<plsql::Value>> EmbeddedSession::queryRows(
    const QString& sql, const std::vector<BindValue>& binds, const plsql::VariableBinder* binder)
{
    TokenStream in(sql, tokenize(sql));
    auto cursor = runQuery(in, binds, binder);
    std::vector<std::vector<plsql::Value>> rows;
    std::vector<QVariant> row;
    while (cursor->fetch(row)) {
        std::vector<plsql::Value> values;
        values.reserve(row.size());
        for (const QVariant& v : row)
            values.push_back(plsql::Value::fromVariant(v));
        rows.push_back(std::move(values));
    }
    return rows;
}

std::pair<Statement, QStringList> EmbeddedSession::prepareOwnDml(const QString& sql)
{
    TokenStream in(sql, tokenize(sql));
    QueryParser parser(in);
    Catalog catalog(m_db, &m_catalogStatements);
    Translator translator(catalog, m_state.who, sql);
    const QString kind = in.take().text;
    Translation translation = kind == u"INSERT" ? translator.translate(*parser.parseInsert())
        : kind == u"UPDATE"                     ? translator.translate(*parser.parseUpdate())
                                                : translator.translate(*parser.parseDelete());
    return { Statement(m_db, translation.sql), translation.bindNames };
}

std::unique_ptr<Cursor> EmbeddedSession::runTriggeredDml(const QString& kind, const QString& sql,
    const DmlStatement& dml, const ObjectRef& target, const std::vector<TableTrigger>& triggers,
    const std::vector<BindValue>& binds, const plsql::VariableBinder* binder)
{
    const std::vector<ColumnDef> columns = Catalog(m_db, &m_catalogStatements).columns(target.id);
    QStringList names;
    for (const ColumnDef& c : columns)
        names.append(c.name);
    const auto shape = std::make_shared<const QStringList>(names);
    QStringList quoted;
    for (const QString& n : names)
        quoted.append(quoteName(n));
    const QString table = quotedTable(target);
    qint64 count = 0;

    // Runs a prepared row statement with values bound by their names (":KL$C1" ... and ":KL$RID").
    auto runRow = [&](std::pair<Statement, QStringList>& prepared, const plsql::Value& row, const QVariant& rowId) {
        Statement& s = prepared.first;
        s.reset();
        for (qsizetype i = 0; i < prepared.second.size(); ++i) {
            const QString& bind = prepared.second[i];
            if (bind == u"KL$RID")
                s.bind(int(i + 1), rowId);
            else
                s.bind(int(i + 1), row.record->fields[size_t(bind.mid(4).toInt() - 1)].toVariant());
        }
        s.exec();
    };
    QStringList placeholders;
    for (qsizetype i = 0; i < names.size(); ++i)
        placeholders.append(QStringLiteral(":KL$C%1").arg(i + 1));

    execSql(m_db, QStringLiteral("SAVEPOINT KL$STATEMENT"));
    try {
        fireTriggers(triggers, QStringLiteral("BEFORE"), false, kind, nullptr, nullptr);
        if (dml.insert) {
            const InsertStmt& insert = *dml.insert;
            QString source;
            if (insert.query) {
                // The query of INSERT ... SELECT: from its first SELECT or WITH outside parentheses.
                TokenStream in(sql, tokenize(sql));
                int depth = 0;
                while (!in.atEnd()) {
                    const Token& t = in.peek();
                    if (depth == 0 && (t.isWord(u"SELECT") || t.isWord(u"WITH")))
                        break;
                    depth += t.isSymbol(u"(") ? 1 : t.isSymbol(u")") ? -1 : 0;
                    in.take();
                }
                source = sql.mid(in.peek().pos);
            } else {
                QStringList values;
                for (const ExprPtr& v : insert.values)
                    values.append(exprText(sql, *v));
                source = QStringLiteral("SELECT ") + values.join(u", ") + QStringLiteral(" FROM DUAL");
            }
            const QStringList given = insert.columns.isEmpty() ? names : insert.columns;
            std::map<QString, std::pair<Statement, QStringList>> statements; // by the columns a row sets
            for (std::vector<plsql::Value>& values : queryRows(source, binds, binder)) {
                std::vector<plsql::Value> fields(size_t(names.size()));
                for (qsizetype i = 0; i < given.size() && size_t(i) < values.size(); ++i)
                    fields[size_t(names.indexOf(given[i]))] = std::move(values[size_t(i)]);
                plsql::Value newRow = rowRecord(shape, std::move(fields));
                fireTriggers(triggers, QStringLiteral("BEFORE"), true, kind, &newRow, nullptr);
                // Columns the statement leaves out and no trigger set keep their defaults.
                QStringList set;
                QStringList setValues;
                for (qsizetype i = 0; i < names.size(); ++i) {
                    if (given.contains(names[i]) || !newRow.record->fields[size_t(i)].isNull()) {
                        set.append(quoted[i]);
                        setValues.append(placeholders[i]);
                    }
                }
                const QString key = set.join(u',');
                auto it = statements.find(key);
                if (it == statements.end())
                    it = statements
                             .emplace(key,
                                 prepareOwnDml(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                   .arg(table, set.join(u", "), setValues.join(u", "))))
                             .first;
                runRow(it->second, newRow, {});
                fireTriggers(triggers, QStringLiteral("AFTER"), true, kind, &newRow, nullptr);
                ++count;
            }
        } else {
            const TargetTable& t = dml.update ? dml.update->target : dml.del->target;
            const Expr* where = dml.update ? dml.update->where.get() : dml.del->where.get();
            const QString from = t.alias.isEmpty() ? table : table + u' ' + t.alias;
            QStringList select = { QStringLiteral("ROWID") };
            select += quoted;
            QStringList setColumns;
            if (dml.update) {
                for (const Assignment& a : dml.update->sets) {
                    if (a.columns.size() != 1)
                        raise(600, { QStringLiteral("triggered multi-column update") });
                    setColumns.append(a.columns[0]);
                    select.append(exprText(sql, *a.value));
                }
            }
            const QString query = QStringLiteral("SELECT %1 FROM %2%3")
                                      .arg(select.join(u", "), from,
                                          where ? QStringLiteral(" WHERE ") + exprText(sql, *where) : QString());
            auto rows = queryRows(query, binds, binder);
            QStringList assignments;
            for (qsizetype i = 0; i < names.size(); ++i)
                assignments.append(quoted[i] + QStringLiteral(" = ") + placeholders[i]);
            auto change = prepareOwnDml(dml.update
                    ? QStringLiteral("UPDATE %1 SET %2 WHERE ROWID = :KL$RID").arg(table, assignments.join(u", "))
                    : QStringLiteral("DELETE FROM %1 WHERE ROWID = :KL$RID").arg(table));
            for (std::vector<plsql::Value>& values : rows) {
                const QVariant rowId = values[0].toVariant();
                std::vector<plsql::Value> old(values.begin() + 1, values.begin() + 1 + names.size());
                plsql::Value oldRow = rowRecord(shape, old);
                if (dml.update) {
                    std::vector<plsql::Value> changed = old;
                    for (qsizetype i = 0; i < setColumns.size(); ++i)
                        changed[size_t(names.indexOf(setColumns[i]))] = values[size_t(1 + names.size() + i)];
                    plsql::Value newRow = rowRecord(shape, std::move(changed));
                    fireTriggers(triggers, QStringLiteral("BEFORE"), true, kind, &newRow, &oldRow);
                    runRow(change, newRow, rowId);
                    fireTriggers(triggers, QStringLiteral("AFTER"), true, kind, &newRow, &oldRow);
                } else {
                    plsql::Value noRow = rowRecord(shape, {});
                    fireTriggers(triggers, QStringLiteral("BEFORE"), true, kind, &noRow, &oldRow);
                    runRow(change, oldRow, rowId);
                    fireTriggers(triggers, QStringLiteral("AFTER"), true, kind, &noRow, &oldRow);
                }
                ++count;
            }
        }
        fireTriggers(triggers, QStringLiteral("AFTER"), false, kind, nullptr, nullptr);
    } catch (const SqliteError& e) {
        execSql(m_db, QStringLiteral("ROLLBACK TO KL$STATEMENT; RELEASE KL$STATEMENT"));
        raiseFromSqlite(e, kind, target.id);
    } catch (...) {
        execSql(m_db, QStringLiteral("ROLLBACK TO KL$STATEMENT; RELEASE KL$STATEMENT"));
        throw;
    }
    execSql(m_db, QStringLiteral("RELEASE KL$STATEMENT"));
    if (m_autoCommit && m_plsqlDepth == 0)
        commit();
    return std::make_unique<CountCursor>(count);
}

} // namespace platform::db::embedded
