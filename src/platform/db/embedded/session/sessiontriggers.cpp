#include "platform/db/embedded/catalog/mviewstaleness.h"
#include "platform/db/embedded/ddl/ddl.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/plsql/compiler.h"
#include "platform/db/embedded/session/cursor.h"
#include "platform/db/embedded/session/nospace.h"
#include "platform/db/embedded/session/plsqlvalueslot.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/sql/oracletype.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"
#include "platform/db/embedded/storage/spacereserve.h"

#include <QSet>

#include <optional>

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

// The triggers a trigger's description names after FOLLOWS or PRECEDES, as OWNER.NAME (its owner's by default).
QStringList orderingNames(const QString& description, const QString& word, const QString& owner)
{
    QStringList names;
    const std::vector<Token> tokens = tokenize(description);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isWord(word))
            continue;
        for (size_t j = i + 1; j < tokens.size() && tokens[j].isName();) {
            QString name = owner + u'.' + tokens[j].text;
            if (j + 2 < tokens.size() && tokens[j + 1].isSymbol(u".") && tokens[j + 2].isName()) {
                name = tokens[j].text + u'.' + tokens[j + 2].text;
                j += 2;
            }
            names.append(name);
            if (j + 2 < tokens.size() && tokens[j + 1].isSymbol(u","))
                j += 2;
            else
                break;
        }
    }
    return names;
}

// Triggers fire in the order they were made, except that a trigger fires after those it FOLLOWS and before those
// it PRECEDES.
template <typename Trigger> std::vector<Trigger> inFiringOrder(std::vector<Trigger> triggers)
{
    QStringList keys;
    for (const auto& t : triggers)
        keys.append(t.owner + u'.' + t.name);
    std::vector<QStringList> after(triggers.size());
    for (size_t i = 0; i < triggers.size(); ++i) {
        after[i] += triggers[i].follows;
        for (const QString& later : triggers[i].precedes) {
            if (const qsizetype j = keys.indexOf(later); j >= 0)
                after[size_t(j)].append(keys[qsizetype(i)]);
        }
    }
    std::vector<Trigger> ordered;
    std::vector<bool> placed(triggers.size(), false);
    QStringList done;
    while (ordered.size() < triggers.size()) {
        size_t next = triggers.size();
        for (size_t i = 0; i < triggers.size() && next == triggers.size(); ++i) {
            const bool ready = std::all_of(after[i].begin(), after[i].end(),
                [&](const QString& k) { return done.contains(k) || !keys.contains(k); });
            if (!placed[i] && ready)
                next = i;
        }
        if (next == triggers.size())
            next = size_t(std::find(placed.begin(), placed.end(), false) - placed.begin());
        placed[next] = true;
        done.append(keys[qsizetype(next)]);
        ordered.push_back(std::move(triggers[next]));
    }
    return ordered;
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
            QStringLiteral("SELECT O.OWNER, O.OBJECT_NAME, G.TRIGGER_TYPE, G.TRIGGERING_EVENT, G.COLUMN_NAME, "
                           "G.DESCRIPTION FROM "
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
        t.timing = type.startsWith(u"BEFORE") ? QStringLiteral("BEFORE")
            : type.startsWith(u"INSTEAD")     ? QStringLiteral("INSTEAD OF")
                                              : QStringLiteral("AFTER");
        t.eachRow = type.endsWith(u"EACH ROW") || t.timing == u"INSTEAD OF";
        if (type == u"COMPOUND")
            t.compoundState = std::make_shared<plsql::Frame>();
        t.follows = orderingNames(s.text(5), QStringLiteral("FOLLOWS"), t.owner);
        t.precedes = orderingNames(s.text(5), QStringLiteral("PRECEDES"), t.owner);
        triggers.push_back(t);
    }
    s.reset();
    return inFiringOrder(std::move(triggers));
}

void EmbeddedSession::fireTriggers(const std::vector<TableTrigger>& triggers, const QString& timing, bool eachRow,
    const plsql::TriggerEvent& event, plsql::Value* newRow, plsql::Value* oldRow)
{
    for (const TableTrigger& t : triggers) {
        if (!t.compoundState && (t.timing != timing || t.eachRow != eachRow))
            continue;
        if (!t.unit)
            t.unit = plsql().compiled(t.owner, t.name, QStringLiteral("TRIGGER"));
        const plsql::CompiledUnit* unit = t.unit.get();
        if (!unit || !unit->valid())
            raise(ora::kTriggerInvalid, { t.owner + u'.' + t.name });
        const plsql::Subprogram* section = nullptr;
        if (t.compoundState) {
            section = unit->timingPoints.value(
                timing + (eachRow ? QStringLiteral(" EACH ROW") : QStringLiteral(" STATEMENT")));
            if (!section)
                continue;
        }
        ++m_plsqlDepth;
        try {
            plsql().runTrigger(*unit, newRow, oldRow, event, section, t.compoundState.get());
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

Translation EmbeddedSession::translateOwnDml(const QString& sql)
{
    TokenStream in(sql, tokenize(sql));
    QueryParser parser(in);
    Catalog catalog(m_db, &m_catalogStatements);
    Translator translator = statementTranslator(catalog, sql);
    translator.skipColumnPrivileges();
    const QString kind = in.take().text;
    return kind == u"INSERT" ? translator.translate(*parser.parseInsert())
        : kind == u"UPDATE"  ? translator.translate(*parser.parseUpdate())
                             : translator.translate(*parser.parseDelete());
}

std::pair<Statement, QStringList> EmbeddedSession::prepareOwnDml(const QString& sql)
{
    const Translation translation = translateOwnDml(sql);
    return { Statement(m_db, translation.sql), translation.bindNames };
}

void EmbeddedSession::readNumberFields(plsql::Value& row, const std::vector<bool>& numberFields)
{
    std::vector<plsql::Value>& fields = row.record->fields;
    for (size_t i = 0; i < fields.size() && i < numberFields.size(); ++i) {
        if (!numberFields[i] || fields[i].type != plsql::Value::Type::Text)
            continue;
        bool ok = false;
        const double number = fields[i].s.trimmed().toDouble(&ok);
        if (!ok)
            raise(ora::kInvalidNumber);
        fields[i] = plsql::Value::real(number);
    }
}

// The target table's columns and the row statements of a triggered statement, prepared once for many rows.
class EmbeddedSession::RowWriter
{
public:
    RowWriter(EmbeddedSession& session, const ObjectRef& target)
        : m_session(session)
        , m_insteadOf(target.type == u"VIEW")
    {
        for (const ColumnDef& c : Catalog(session.m_db, &session.m_catalogStatements).columns(target.id)) {
            m_numberFields.push_back(isNumberType(c.type));
            m_names.append(c.name);
            m_quoted.append(quoteName(c.name));
            m_placeholders.append(QStringLiteral(":KL$C%1").arg(m_placeholders.size() + 1));
        }
        m_shape = std::make_shared<const QStringList>(m_names);
        m_table = quotedTable(target);
    }

    const QStringList& names() const { return m_names; }
    const QStringList& quotedColumns() const { return m_quoted; }
    const QString& table() const { return m_table; }
    plsql::Value record(std::vector<plsql::Value> fields) const { return rowRecord(m_shape, std::move(fields)); }

    // The columns the values of the rows to insert are for, in their order.
    void setInsertColumns(const QStringList& given)
    {
        m_givenFields.clear();
        m_givenMask.assign(size_t(m_names.size()), false);
        for (const QString& name : given) {
            const qsizetype field = m_names.indexOf(name);
            m_givenFields.push_back(int(field));
            m_givenMask[size_t(field)] = true;
        }
    }

    // A new row of the insert columns' values; columns the statement leaves out and no trigger set keep their
    // defaults.
    void insert(
        const plsql::TriggerEvent& event, std::vector<plsql::Value>& values, const std::vector<TableTrigger>& triggers)
    {
        // One record serves row after row while nothing else holds it.
        plsql::Value& newRow = m_newRow;
        if (!newRow.record || newRow.record.use_count() > 1)
            newRow = record(std::vector<plsql::Value>(size_t(m_names.size())));
        std::vector<plsql::Value>& fields = newRow.record->fields;
        for (plsql::Value& field : fields)
            field = plsql::Value();
        for (size_t i = 0; i < m_givenFields.size() && i < values.size(); ++i)
            fields[size_t(m_givenFields[i])] = std::move(values[i]);
        readNumberFields(newRow, m_numberFields);
        if (m_insteadOf) {
            m_session.fireTriggers(triggers, QStringLiteral("INSTEAD OF"), true, event, &newRow, nullptr);
            return;
        }
        m_session.fireTriggers(triggers, QStringLiteral("BEFORE"), true, event, &newRow, nullptr);
        std::vector<bool>& set = m_rowMask;
        set = m_givenMask;
        for (size_t i = 0; i < set.size(); ++i)
            set[i] = set[i] || !newRow.record->fields[i].isNull();
        auto it = m_inserts.find(set);
        if (it == m_inserts.end()) {
            QStringList columns;
            QStringList placeholders;
            for (qsizetype i = 0; i < m_names.size(); ++i) {
                if (set[size_t(i)]) {
                    columns.append(m_quoted[i]);
                    placeholders.append(m_placeholders[i]);
                }
            }
            it = m_inserts
                     .emplace(set,
                         prepareRow(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(m_table, columns.join(u", "), placeholders.join(u", "))))
                     .first;
        }
        runRow(it->second, newRow, {});
        m_session.fireTriggers(triggers, QStringLiteral("AFTER"), true, event, &newRow, nullptr);
    }

    void update(const plsql::TriggerEvent& event, const QVariant& rowId, plsql::Value& oldRow, plsql::Value& newRow,
        const std::vector<TableTrigger>& triggers)
    {
        readNumberFields(newRow, m_numberFields);
        if (m_insteadOf) {
            m_session.fireTriggers(triggers, QStringLiteral("INSTEAD OF"), true, event, &newRow, &oldRow);
            return;
        }
        if (!m_update) {
            QStringList assignments;
            for (qsizetype i = 0; i < m_names.size(); ++i)
                assignments.append(m_quoted[i] + QStringLiteral(" = ") + m_placeholders[i]);
            m_update = prepareRow(
                QStringLiteral("UPDATE %1 SET %2 WHERE ROWID = :KL$RID").arg(m_table, assignments.join(u", ")));
        }
        m_session.fireTriggers(triggers, QStringLiteral("BEFORE"), true, event, &newRow, &oldRow);
        runRow(*m_update, newRow, rowId);
        m_session.fireTriggers(triggers, QStringLiteral("AFTER"), true, event, &newRow, &oldRow);
    }

    void remove(const plsql::TriggerEvent& event, const QVariant& rowId, plsql::Value& oldRow,
        const std::vector<TableTrigger>& triggers)
    {
        plsql::Value noRow = record({});
        if (m_insteadOf) {
            m_session.fireTriggers(triggers, QStringLiteral("INSTEAD OF"), true, event, &noRow, &oldRow);
            return;
        }
        if (!m_delete)
            m_delete = prepareRow(QStringLiteral("DELETE FROM %1 WHERE ROWID = :KL$RID").arg(m_table));
        m_session.fireTriggers(triggers, QStringLiteral("BEFORE"), true, event, &noRow, &oldRow);
        runRow(*m_delete, oldRow, rowId);
        m_session.fireTriggers(triggers, QStringLiteral("AFTER"), true, event, &noRow, &oldRow);
    }

private:
    // A row statement prepared once: each bind takes a field of the row (":KL$C1" the first), or the ROWID
    // (":KL$RID", field -1).
    struct PreparedRow
    {
        Statement statement;
        std::vector<int> fields;
    };

    PreparedRow prepareRow(const QString& sql)
    {
        auto [statement, bindNames] = m_session.prepareOwnDml(sql);
        PreparedRow prepared { std::move(statement), {} };
        for (const QString& bind : bindNames)
            prepared.fields.push_back(bind == u"KL$RID" ? -1 : bind.mid(4).toInt() - 1);
        return prepared;
    }

    static void runRow(PreparedRow& prepared, const plsql::Value& row, const QVariant& rowId)
    {
        Statement& s = prepared.statement;
        sqlite3_reset(s.handle()); // every parameter is bound again below
        for (size_t i = 0; i < prepared.fields.size(); ++i) {
            const int field = prepared.fields[i];
            if (field < 0)
                s.bind(int(i + 1), rowId);
            else if (putValue(ParameterSlot(s.handle(), int(i + 1)), row.record->fields[size_t(field)]) != SQLITE_OK)
                throwSqlite(sqlite3_db_handle(s.handle()));
        }
        s.exec();
    }

    EmbeddedSession& m_session;
    bool m_insteadOf; // a view's rows: its INSTEAD OF triggers do the work
    QStringList m_names;
    std::vector<bool> m_numberFields;
    QStringList m_quoted;
    QStringList m_placeholders;
    std::shared_ptr<const QStringList> m_shape;
    QString m_table;
    std::vector<int> m_givenFields; // the field of each value of a row to insert
    std::vector<bool> m_givenMask; // the fields the rows to insert have values for
    std::vector<bool> m_rowMask; // ... and those a row has after its BEFORE triggers, kept to spare allocations
    std::map<std::vector<bool>, PreparedRow> m_inserts; // by the fields a row sets
    std::optional<PreparedRow> m_update;
    std::optional<PreparedRow> m_delete;
    plsql::Value m_newRow; // the record of the row being inserted
};

// The rows of the query of an INSERT ... SELECT (or of its VALUES). They are read one at a time as they are
// inserted when only the inserts change data meanwhile and the query cannot see them: it reads tables other than the
// target (or DUAL) and calls neither PL/SQL nor sequences, whose state triggers change. Otherwise, or the moment
// something else is about to change data (a trigger's SQL, a LOB write ...), the rows left are read at once, so that
// the statement inserts the rows its query had at the start.
class EmbeddedSession::SourceRows
{
public:
    SourceRows(EmbeddedSession& session, const QString& sql, const std::vector<BindValue>& binds,
        const plsql::VariableBinder* binder, qint64 targetId)
        : m_session(session)
        , m_outer(session.m_streamedSource)
    {
        TokenStream in(sql, tokenize(sql));
        const Translation query = session.translateQuery(in, binds, binder);
        const bool unaffected = session.queryUnaffectedByInsert(query, targetId);
        m_cursor = session.openQuery(query, binds, binder);
        if (unaffected)
            session.m_streamedSource = this;
        else
            readRest();
    }
    ~SourceRows()
    {
        if (m_session.m_streamedSource == this)
            m_session.m_streamedSource = m_outer;
    }
    SourceRows(const SourceRows&) = delete;
    SourceRows& operator=(const SourceRows&) = delete;

    // The next row, its values moved into `row`; false after the last.
    bool next(std::vector<plsql::Value>& row)
    {
        if (m_cursor)
            return read(row);
        if (m_nextRest == m_rest.size())
            return false;
        row = std::move(m_rest[m_nextRest++]);
        return true;
    }

    void readRest()
    {
        if (m_session.m_streamedSource == this)
            m_session.m_streamedSource = m_outer;
        if (!m_cursor)
            return;
        std::vector<plsql::Value> row;
        while (read(row))
            m_rest.push_back(std::move(row));
        m_cursor.reset();
    }

private:
    bool read(std::vector<plsql::Value>& row)
    {
        if (!m_cursor->advance())
            return false;
        const size_t columns = m_cursor->columns().size();
        row.resize(columns);
        for (size_t i = 0; i < columns; ++i)
            row[i] = plsql::Value::fromVariant(m_cursor->value(int(i)));
        return true;
    }

    EmbeddedSession& m_session;
    SourceRows* m_outer; // an INSERT ... SELECT whose trigger runs this one
    std::unique_ptr<Cursor> m_cursor; // while rows are read as inserted
    std::vector<std::vector<plsql::Value>> m_rest;
    size_t m_nextRest = 0;
};

bool EmbeddedSession::queryUnaffectedByInsert(const Translation& query, qint64 targetId)
{
    for (const char* stateful : { "KL_PLSQL_FN(", "KL_PLSQL_OWNED_FN(", "KL_NEXTVAL(", "KL_CURRVAL(" }) {
        if (query.sql.contains(QLatin1String(stateful), Qt::CaseInsensitive))
            return false;
    }
    Statement& kind = m_catalogStatements[QStringLiteral("object kind by id")];
    if (!kind.handle())
        kind = Statement(m_db,
            QStringLiteral("SELECT OBJECT_TYPE = 'TABLE' OR (OWNER = 'SYS' AND OBJECT_NAME = 'DUAL') FROM "
                           "KL$OBJECTS WHERE OBJECT_ID = ?1"));
    return std::all_of(query.referenced.begin(), query.referenced.end(), [&](qint64 id) {
        kind.reset();
        kind.bindAll(id);
        const bool table = id != targetId && kind.step() && kind.integer(0) == 1;
        kind.reset();
        return table;
    });
}

void EmbeddedSession::settleStreamedSource()
{
    if (m_streamedSource)
        m_streamedSource->readRest();
}

std::unique_ptr<Cursor> EmbeddedSession::runTriggeredDml(const QString& kind, const QString& sql,
    const DmlStatement& dml, const ObjectRef& target, const std::vector<TableTrigger>& triggers,
    const std::vector<BindValue>& binds, const plsql::VariableBinder* binder)
{
    RowWriter writer(*this, target);
    const QStringList& names = writer.names();
    plsql::TriggerEvent event { kind, {}, dml.insert && dml.insert->query };
    if (dml.update) {
        for (const Assignment& a : dml.update->sets)
            event.columns += a.columns;
    }
    qint64 count = 0;
    runStatementRows(kind, target.id, true, [&] {
        fireTriggers(triggers, QStringLiteral("BEFORE"), false, event, nullptr, nullptr);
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
            const QStringList& columns = insert.columns.isEmpty() ? names : insert.columns;
            const std::optional<qint64> inserted = insert.query
                ? insertSelectInOneStatement(target, columns, source, triggers, event, binds, binder)
                : std::nullopt;
            if (inserted) {
                count = *inserted;
            } else {
                writer.setInsertColumns(columns);
                SourceRows rows(*this, source, binds, binder, target.id);
                std::vector<plsql::Value> values;
                while (rows.next(values)) {
                    writer.insert(event, values, triggers);
                    ++count;
                }
            }
        } else {
            const TargetTable& t = dml.update ? dml.update->target : dml.del->target;
            const Expr* where = dml.update ? dml.update->where.get() : dml.del->where.get();
            const QString from = t.alias.isEmpty() ? writer.table() : writer.table() + u' ' + t.alias;
            // A view's rows have no ROWID: its INSTEAD OF triggers see only :OLD and :NEW.
            QStringList select = { target.type == u"VIEW" ? QStringLiteral("NULL") : QStringLiteral("ROWID") };
            select += writer.quotedColumns();
            QStringList setColumns;
            if (dml.update) {
                for (const Assignment& a : dml.update->sets) {
                    if (a.columns.size() != 1)
                        raise(ora::kInternalError, { QStringLiteral("triggered multi-column update") });
                    setColumns.append(a.columns[0]);
                    select.append(exprText(sql, *a.value));
                }
            }
            const QString query = QStringLiteral("SELECT %1 FROM %2%3")
                                      .arg(select.join(u", "), from,
                                          where ? QStringLiteral(" WHERE ") + exprText(sql, *where) : QString());
            for (std::vector<plsql::Value>& values : queryRows(query, binds, binder)) {
                const QVariant rowId = values[0].toVariant();
                std::vector<plsql::Value> old(values.begin() + 1, values.begin() + 1 + names.size());
                plsql::Value oldRow = writer.record(old);
                if (dml.update) {
                    for (qsizetype i = 0; i < setColumns.size(); ++i)
                        old[size_t(names.indexOf(setColumns[i]))] = values[size_t(1 + names.size() + i)];
                    plsql::Value newRow = writer.record(std::move(old));
                    writer.update(event, rowId, oldRow, newRow, triggers);
                } else {
                    writer.remove(event, rowId, oldRow, triggers);
                }
                ++count;
            }
        }
        fireTriggers(triggers, QStringLiteral("AFTER"), false, event, nullptr, nullptr);
    });
    return std::make_unique<CountCursor>(count);
}

EmbeddedSession::MergeTriggers EmbeddedSession::mergeTriggers(const MergeStmt& merge, qint64 tableId)
{
    MergeTriggers triggers;
    if (merge.whenMatched) {
        QStringList setColumns;
        for (const Assignment& a : merge.sets)
            setColumns += a.columns;
        triggers.update = tableTriggers(tableId, QStringLiteral("UPDATE"), setColumns);
        if (merge.deleteWhere)
            triggers.del = tableTriggers(tableId, QStringLiteral("DELETE"), {});
    }
    if (merge.whenNotMatched)
        triggers.insert = tableTriggers(tableId, QStringLiteral("INSERT"), {});
    return triggers;
}

std::unique_ptr<Cursor> EmbeddedSession::runTriggeredMerge(const QString& sql, const MergeStmt& merge,
    const ObjectRef& target, const MergeTriggers& triggers, const std::vector<BindValue>& binds,
    const plsql::VariableBinder* binder)
{
    // The rows to update and to insert are both read before anything changes; the rows DELETE WHERE removes are
    // the updated rows that meet it afterwards.
    RowWriter writer(*this, target);
    const QStringList& names = writer.names();
    const QString alias = merge.target.alias.isEmpty() ? quoteName(target.name) : merge.target.alias;
    const QString from = writer.table() + u' ' + alias + QStringLiteral(" JOIN ") + merge.sourceText
        + QStringLiteral(" ON (") + exprText(sql, *merge.on) + u')';
    const QString updateWhere
        = merge.updateWhere ? QStringLiteral(" WHERE ") + exprText(sql, *merge.updateWhere) : QString();
    QStringList targetColumns = { alias + QStringLiteral(".ROWID") };
    for (const QString& column : writer.quotedColumns())
        targetColumns.append(alias + u'.' + column);
    const QString targetRow = targetColumns.join(u", ");
    QStringList mergeSets;
    for (const Assignment& a : merge.sets)
        mergeSets += a.columns;
    const plsql::TriggerEvent events[] = { { QStringLiteral("UPDATE"), mergeSets, false },
        { QStringLiteral("DELETE"), {}, false }, { QStringLiteral("INSERT"), {}, true } };
    const std::vector<TableTrigger>* eventTriggers[] = { &triggers.update, &triggers.del, &triggers.insert };
    auto fireStatementTriggers = [&](const QString& timing) {
        for (size_t i = 0; i < 3; ++i)
            fireTriggers(*eventTriggers[i], timing, false, events[i], nullptr, nullptr);
    };
    qint64 count = 0;
    runStatementRows(QStringLiteral("MERGE"), target.id, true, [&] {
        std::vector<std::vector<plsql::Value>> matched;
        QStringList setColumns;
        if (merge.whenMatched) {
            QStringList select = { targetRow };
            for (const Assignment& a : merge.sets) {
                setColumns.append(a.columns[0]);
                select.append(exprText(sql, *a.value));
            }
            matched = queryRows(
                QStringLiteral("SELECT %1 FROM %2%3").arg(select.join(u", "), from, updateWhere), binds, binder);
        }
        std::vector<std::vector<plsql::Value>> inserted;
        if (merge.whenNotMatched) {
            QStringList values;
            for (const ExprPtr& v : merge.insertValues)
                values.append(exprText(sql, *v));
            QString where = QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM %1 %2 WHERE %3)")
                                .arg(writer.table(), alias, exprText(sql, *merge.on));
            if (merge.insertWhere)
                where += QStringLiteral(" AND (") + exprText(sql, *merge.insertWhere) + u')';
            inserted = queryRows(
                QStringLiteral("SELECT %1 FROM %2%3").arg(values.join(u", "), merge.sourceText, where), binds, binder);
        }
        fireStatementTriggers(QStringLiteral("BEFORE"));
        QSet<QString> updated;
        for (std::vector<plsql::Value>& values : matched) {
            const QVariant rowId = values[0].toVariant();
            if (updated.contains(rowId.toString()))
                raise(ora::kUnstableSourceRows);
            updated.insert(rowId.toString());
            std::vector<plsql::Value> old(values.begin() + 1, values.begin() + 1 + names.size());
            plsql::Value oldRow = writer.record(old);
            for (qsizetype i = 0; i < setColumns.size(); ++i)
                old[size_t(names.indexOf(setColumns[i]))] = values[size_t(1 + names.size() + i)];
            plsql::Value newRow = writer.record(std::move(old));
            writer.update(events[0], rowId, oldRow, newRow, triggers.update);
            ++count;
        }
        if (merge.deleteWhere) {
            const QString query = QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3")
                                      .arg(targetRow, from, exprText(sql, *merge.deleteWhere));
            for (std::vector<plsql::Value>& values : queryRows(query, binds, binder)) {
                const QVariant rowId = values[0].toVariant();
                if (!updated.contains(rowId.toString()))
                    continue;
                plsql::Value oldRow = writer.record({ values.begin() + 1, values.end() });
                writer.remove(events[1], rowId, oldRow, triggers.del);
            }
        }
        writer.setInsertColumns(merge.insertColumns.isEmpty() ? names : merge.insertColumns);
        for (std::vector<plsql::Value>& values : inserted) {
            writer.insert(events[2], values, triggers.insert);
            ++count;
        }
        fireStatementTriggers(QStringLiteral("AFTER"));
    });
    return std::make_unique<CountCursor>(count);
}

void EmbeddedSession::runStatementRows(
    const QString& kind, qint64 targetId, bool savepoint, const std::function<void()>& work)
{
    // A failed statement undoes its own work and keeps the transaction's earlier work, unless the storage has already
    // undone the whole transaction; with little room left, even a statement of one SQLite statement keeps a
    // savepoint, as the storage undoes the transaction of one that finds no room and has none.
    // A table whose space is bounded keeps one too, so that the statement that takes more than its room undoes only
    // itself.
    const TableUse use = tableUse(targetId);
    if (!m_containerMaxSize && m_spaceLimit->applyWhenDiskLostRoom())
        m_lowOnSpace = true;
    savepoint = savepoint || m_lowOnSpace || !use.spaces.empty() || !m_immediateConstraints.empty();
    if (savepoint)
        execSql(m_db, QStringLiteral("SAVEPOINT KL$STATEMENT"));
    const auto undo = [&] {
        if (savepoint && !sqlite3_get_autocommit(m_db))
            execSql(m_db, QStringLiteral("ROLLBACK TO KL$STATEMENT; RELEASE KL$STATEMENT"));
    };
    m_lastWriteTarget = targetId;
    try {
        if (use.waitsForClusterIndex)
            raise(ora::kClusterIndexNotBuilt);
        for (const SpaceBound& space : use.spaces)
            space.checkWritable();
        const qint64 changesBefore = sqlite3_total_changes64(m_db);
        const quint64 drawsBefore = SpaceReserve::drawsOnThisThread();
        work();
        // The statement's writes met a full disk and went through on the log's reserve: the statement is undone
        // so that the reserve's room stays for the transaction's COMMIT.
        if (savepoint && SpaceReserve::drawsOnThisThread() != drawsBefore)
            raiseNoSpace(FullSegment::ofObject(m_db, targetId));
        for (const SpaceBound& space : use.spaces)
            m_spaceAccount.check(space, [this] {
                execSql(m_db, QStringLiteral("ROLLBACK TO KL$STATEMENT"));
                m_segmentSpace.forget();
            });
        addIntervalPartitions(targetId);
        if (!m_immediateConstraints.empty())
            DdlExecutor::checkConstraints(m_db, m_state.who, m_immediateConstraints);
        if (use.feedsMaterializedViews && sqlite3_total_changes64(m_db) != changesBefore)
            MaterializedViewStaleness(m_db).markChanged(targetId);
    } catch (const SqliteError& e) {
        undo();
        raiseFromSqlite(e, kind, targetId);
    } catch (const DatabaseError& e) {
        undo();
        throw statementFailed(e);
    } catch (...) {
        undo();
        throw;
    }
    if (savepoint)
        execSql(m_db, QStringLiteral("RELEASE KL$STATEMENT"));
    if (m_autoCommit && m_plsqlDepth == 0)
        commit();
}

} // namespace platform::db::embedded

namespace platform::db::embedded {

namespace {

// An event of the session itself: LOGON, LOGOFF, SERVERERROR.
plsql::TriggerEvent sessionEvent(const QString& kind)
{
    plsql::TriggerEvent event;
    event.system = true;
    event.kind = kind;
    return event;
}

const QStringList& ddlEvents()
{
    static const QStringList events = { "CREATE", "ALTER", "DROP", "TRUNCATE", "RENAME", "COMMENT", "GRANT", "REVOKE",
        "ANALYZE", "AUDIT", "NOAUDIT" };
    return events;
}

// Reads a statement's tokens for the object a DDL statement names.
class DdlReader
{
public:
    explicit DdlReader(const QString& sql)
        : m_tokens(headTokens(sql))
    {
    }

    const Token& peek(size_t ahead = 0) const { return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)]; }
    bool accept(QStringView word)
    {
        if (!peek().isWord(word))
            return false;
        ++m_at;
        return true;
    }
    QString take() { return m_at + 1 < m_tokens.size() ? m_tokens[m_at++].text : QString(); }

    // The kind of object after CREATE, ALTER, DROP ...: modifiers skipped, kinds of two words joined.
    QString objectKind()
    {
        static const QStringList modifiers = { "OR", "REPLACE", "EDITIONABLE", "NONEDITIONABLE", "EDITIONING", "FORCE",
            "NOFORCE", "UNIQUE", "BITMAP", "GLOBAL", "PRIVATE", "TEMPORARY", "SHARED", "PUBLIC" };
        while (peek().type == TokenType::Word && modifiers.contains(peek().text)) {
            m_public = m_public || peek().text == u"PUBLIC";
            ++m_at;
        }
        QString kind = take();
        if ((kind == u"PACKAGE" || kind == u"TYPE") && accept(u"BODY"))
            kind += QStringLiteral(" BODY");
        else if ((kind == u"MATERIALIZED" && accept(u"VIEW")) || (kind == u"DATABASE" && accept(u"LINK")))
            kind += QStringLiteral(" ") + m_tokens[m_at - 1].text;
        return kind;
    }
    // A dotted name: [owner.]name, or table.column after COMMENT ON COLUMN.
    QStringList dottedName()
    {
        QStringList parts;
        while (peek().isName()) {
            parts.append(take());
            if (!peek().isSymbol(u"."))
                break;
            ++m_at;
        }
        return parts;
    }
    // Skips to a word outside parentheses; false at the end.
    bool skipTo(QStringView word)
    {
        int depth = 0;
        while (m_at + 1 < m_tokens.size()) {
            const Token& t = m_tokens[m_at];
            if (depth == 0 && t.isWord(word))
                return true;
            depth += t.isSymbol(u"(") ? 1 : t.isSymbol(u")") ? -1 : 0;
            ++m_at;
        }
        return false;
    }
    // The columns ALTER TABLE ... MODIFY names: one, or a list in parentheses.
    QStringList modifiedColumns()
    {
        QStringList columns;
        if (!skipTo(u"MODIFY"))
            return columns;
        ++m_at;
        if (!peek().isSymbol(u"(")) {
            if (peek().isName())
                columns.append(take());
            return columns;
        }
        int depth = 0;
        bool columnNext = true;
        while (m_at + 1 < m_tokens.size()) {
            const Token& t = m_tokens[m_at++];
            if (t.isSymbol(u"("))
                ++depth;
            else if (t.isSymbol(u")") && --depth == 0)
                break;
            else if (depth == 1 && t.isSymbol(u","))
                columnNext = true;
            else if (depth == 1 && columnNext && t.isName()) {
                columns.append(t.text);
                columnNext = false;
            }
        }
        return columns;
    }
    bool isPublic() const { return m_public; }

private:
    // The statement's tokens as far as they are SQL: the text of a Java source that follows ends the reading.
    static std::vector<Token> headTokens(const QString& sql)
    {
        std::vector<Token> tokens;
        Lexer lexer(sql);
        try {
            do
                tokens.push_back(lexer.next());
            while (tokens.back().type != TokenType::End);
        } catch (const DatabaseError&) {
            tokens.push_back(Token {});
        }
        return tokens;
    }

    std::vector<Token> m_tokens;
    size_t m_at = 0;
    bool m_public = false;
};

} // namespace

plsql::TriggerEvent EmbeddedSession::ddlEvent(const QString& sql)
{
    plsql::TriggerEvent event;
    event.system = true;
    event.sqlText = sql;
    DdlReader in(sql);
    event.kind = in.take();
    QStringList name;
    bool lookUpKind = false;
    if (event.kind == u"COMMENT") {
        in.accept(u"ON");
        event.objectType = in.objectKind();
        name = in.dottedName();
        if (event.objectType == u"COLUMN") {
            if (!name.isEmpty())
                name.removeLast();
            event.objectType = QStringLiteral("TABLE");
        }
    } else if (event.kind == u"GRANT" || event.kind == u"REVOKE") {
        if (in.skipTo(u"ON")) {
            in.take();
            in.accept(u"DIRECTORY");
            name = in.dottedName();
            lookUpKind = true;
        }
    } else if (event.kind == u"RENAME") {
        name = in.dottedName();
        lookUpKind = true;
    } else if (event.kind != u"AUDIT" && event.kind != u"NOAUDIT") {
        event.objectType = in.objectKind();
        name = in.dottedName();
        if (event.kind == u"ALTER" && event.objectType == u"TABLE")
            event.columns = in.modifiedColumns();
    }
    static const QStringList unowned = { "USER", "ROLE", "TABLESPACE", "PROFILE", "DIRECTORY" };
    if (!name.isEmpty()) {
        event.objectName = name.last();
        event.objectOwner = name.size() > 1      ? name.first()
            : in.isPublic()                      ? QStringLiteral("PUBLIC")
            : unowned.contains(event.objectType) ? QString()
                                                 : m_state.who.schema;
    }
    if (lookUpKind && !event.objectName.isEmpty()) {
        Statement s(m_db,
            QStringLiteral("SELECT OBJECT_TYPE FROM KL$OBJECTS WHERE OWNER = ?1 AND OBJECT_NAME = ?2 ORDER BY "
                           "NAMESPACE, OBJECT_ID"));
        s.bindAll(event.objectOwner, event.objectName);
        if (s.step())
            event.objectType = s.text(0);
    }
    return event;
}

std::vector<EmbeddedSession::TableTrigger> EmbeddedSession::systemTriggers(const QString& event)
{
    std::vector<TableTrigger> triggers;
    Statement& s = m_catalogStatements[QStringLiteral("system triggers")];
    if (!s.handle())
        s = Statement(m_db,
            QStringLiteral("SELECT O.OWNER, O.OBJECT_NAME, G.TRIGGER_TYPE, G.TRIGGERING_EVENT, G.BASE_OBJECT_TYPE, "
                           "G.SCHEMA_OWNER, G.DESCRIPTION FROM KL$TRIGGERS G JOIN KL$OBJECTS O ON O.OBJECT_ID = "
                           "G.OBJECT_ID WHERE G.TABLE_ID IS NULL AND G.STATUS = 'ENABLED' AND G.BASE_OBJECT_TYPE IN "
                           "('SCHEMA', 'DATABASE') ORDER BY O.OBJECT_ID"));
    s.reset();
    while (s.step()) {
        const QStringList events = s.text(3).trimmed().split(QStringLiteral(" OR "));
        if (!events.contains(event) && !(events.contains(u"DDL") && ddlEvents().contains(event)))
            continue;
        if (s.text(4) == u"SCHEMA" && s.text(5) != m_state.who.user)
            continue;
        TableTrigger t;
        t.owner = s.text(0);
        t.name = s.text(1);
        t.timing = s.text(2).section(u' ', 0, 0);
        t.follows = orderingNames(s.text(6), QStringLiteral("FOLLOWS"), t.owner);
        t.precedes = orderingNames(s.text(6), QStringLiteral("PRECEDES"), t.owner);
        triggers.push_back(t);
    }
    s.reset();
    return inFiringOrder(std::move(triggers));
}

void EmbeddedSession::fireSystemTriggers(const QString& timing, const plsql::TriggerEvent& event)
{
    std::vector<TableTrigger> triggers = systemTriggers(event.kind);
    // A trigger does not fire for its own creation.
    if (event.kind == u"CREATE" && event.objectType == u"TRIGGER") {
        std::erase_if(triggers,
            [&](const TableTrigger& t) { return t.owner == event.objectOwner && t.name == event.objectName; });
    }
    if (!triggers.empty())
        fireTriggers(triggers, timing, false, event, nullptr, nullptr);
}

void EmbeddedSession::fireLogonTriggers()
{
    const plsql::TriggerEvent event = sessionEvent(QStringLiteral("LOGON"));
    try {
        fireSystemTriggers(QStringLiteral("AFTER"), event);
        commit();
    } catch (const DatabaseError&) {
        rollback();
        if (!m_state.who.hasPrivilege(QStringLiteral("ADMINISTER DATABASE TRIGGER")))
            throw;
    }
}

void EmbeddedSession::fireLogoffTriggers()
{
    const plsql::TriggerEvent event = sessionEvent(QStringLiteral("LOGOFF"));
    try {
        fireSystemTriggers(QStringLiteral("BEFORE"), event);
        commit();
    } catch (...) {
        rollback();
    }
}

void EmbeddedSession::fireServerErrorTriggers(const DatabaseError& error)
{
    // Errors that are part of normal work, and those of a database that cannot run a trigger, fire none.
    static const QList<int> quiet = { 1403, 1422, 1423, 1034, 4030 };
    if (quiet.contains(error.code()) || m_plsqlDepth > 0)
        return;
    plsql::TriggerEvent event = sessionEvent(QStringLiteral("SERVERERROR"));
    event.errors = error.message().split(u'\n');
    try {
        fireSystemTriggers(QStringLiteral("AFTER"), event);
    } catch (const DatabaseError&) {
    }
}

} // namespace platform::db::embedded
