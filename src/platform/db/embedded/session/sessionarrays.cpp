#include "platform/db/arraydml.h"
#include "platform/db/embedded/diag/sessiontracer.h"
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/cursor.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/session.h"
#include "platform/db/embedded/session/sqlite.h"
#include "platform/db/embedded/sql/queryparser.h"
#include "platform/db/embedded/sql/tokenstream.h"

#include <QScopeGuard>

namespace platform::db::embedded {

namespace sessionarrays {

// Errors that end the whole call rather than one row of it.
bool endsCall(const DatabaseError& error)
{
    return IsSessionLost(error) || error.code() == ora::kUserRequestedCancel || error.code() == ora::kNotLoggedOn;
}

} // namespace sessionarrays

ArrayResult EmbeddedSession::executeArray(const QString& sql, const ArrayBinds& binds)
{
    // One call for all the rows, traced as one execution of the statement that changed them all.
    ArrayResult result;
    asCall(sql, [&] {
        const auto runRows = [&]() -> std::unique_ptr<Cursor> {
            result = runArray(sql, binds);
            return std::make_unique<CountCursor>(result.rowsAffected);
        };
        if (SessionTracer* tracer = activeTracer()) {
            const std::vector<BindValue> firstRow
                = binds.rows == 0 ? std::vector<BindValue>() : ArrayRowBinds(binds, 0);
            return tracer->traceCall(sql, firstRow, traceUsers(), runRows);
        }
        return runRows();
    });
    return result;
}

ArrayResult EmbeddedSession::runArray(const QString& sql, const ArrayBinds& binds)
{
    if (std::optional<ArrayResult> prepared = runArrayDml(sql, binds))
        return *prepared;
    // A statement that cannot be prepared once for all rows runs row by row.
    ArrayResult result;
    for (size_t row = 0; row < binds.rows; ++row) {
        const qint64 transactionEnds = m_transactionEnds;
        try {
            result.rowsAffected += runSql(sql, ArrayRowBinds(binds, row), {})->rowsAffected();
        } catch (const DatabaseError& error) {
            if (sessionarrays::endsCall(error) || transactionEndedSince(transactionEnds))
                throw;
            result.errors.push_back({ qsizetype(row), error.code(), error.serverText() });
        }
    }
    return result;
}

std::optional<EmbeddedSession::KeptArrayDml> EmbeddedSession::translateArrayDml(const QString& sql)
{
    TokenStream in(sql);
    if (!in.peekWord(u"INSERT") && !in.peekWord(u"UPDATE") && !in.peekWord(u"DELETE"))
        return std::nullopt;
    KeptArrayDml dml;
    dml.kind = in.peek().text;
    try {
        in.take();
        QueryParser parser(in);
        Catalog catalog(m_db, &m_catalogStatements);
        Translator translator = statementTranslator(catalog, in.sql());
        if (dml.kind == u"INSERT") {
            dml.translation = translator.translate(*parser.parseInsert());
        } else if (dml.kind == u"UPDATE") {
            const auto update = parser.parseUpdate();
            for (const Assignment& a : update->sets)
                dml.setColumns += a.columns;
            dml.translation = translator.translate(*update);
        } else {
            dml.translation = translator.translate(*parser.parseDelete());
        }
        in.expectEnd();
    } catch (const DatabaseError&) {
        return std::nullopt; // each row gets the error as the statement as written gives it
    }
    return dml;
}

std::optional<ArrayResult> EmbeddedSession::runArrayDml(const QString& sql, const ArrayBinds& binds)
{
    // The batches of one statement share its translation and its prepared statement while the kept translations
    // hold.
    keepTranslationsCurrent();
    auto kept = m_arrayDmls.find(sql);
    if (kept == m_arrayDmls.end()) {
        std::optional<KeptArrayDml> made = translateArrayDml(sql);
        if (!made)
            return std::nullopt;
        constexpr size_t kKeptArrayDmls = 16;
        if (m_arrayDmls.size() >= kKeptArrayDmls)
            m_arrayDmls.clear();
        kept = m_arrayDmls.emplace(sql, std::move(*made)).first;
    }
    KeptArrayDml& dml = kept->second;
    const Translation& translation = dml.translation;
    const QString& kind = dml.kind;
    if (!translation.steps.empty() || translation.throughView
        || !tableTriggers(translation.target.id, kind, dml.setColumns).empty())
        return std::nullopt;
    std::vector<qsizetype> columns;
    for (const QString& name : translation.bindNames) {
        const auto found = std::find_if(binds.names.begin(), binds.names.end(),
            [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        if (found == binds.names.end())
            raise(ora::kNotAllVariablesBound);
        columns.push_back(found - binds.names.begin());
    }
    m_callObjects.unite(translation.referenced);
    m_callObjects.insert(translation.target.id);
    if (m_tracer)
        m_tracer->markParsed(tracedDmlPlan(translation, kind));
    beginWrite(false);
    m_database->lockObject(m_state.sid, translation.target.id);
    if (!dml.statement.handle()) {
        try {
            dml.statement = Statement(m_db, translation.sql);
        } catch (const SqliteError&) {
            // A translation SQLite does not take at once runs row by row, each row getting its own error.
            m_arrayDmls.erase(kept);
            return std::nullopt;
        }
    }
    Statement& statement = dml.statement;
    const auto done = qScopeGuard([&] { statement.reset(); });
    const size_t parameters = size_t(sqlite3_bind_parameter_count(statement.handle()));
    const size_t bound = std::min(columns.size(), parameters);
    ArrayResult result;
    statement.reset();
    for (size_t row = 0; row < binds.rows; ++row) {
        sqlite3_reset(statement.handle());
        for (size_t i = 0; i < bound; ++i) {
            const ArrayValue& value = binds.at(row, size_t(columns[i]));
            if (value.isText)
                statement.bindText(int(i + 1), binds.textOf(value));
            else
                statement.bind(int(i + 1), binds.variantOf(value));
        }
        const qint64 transactionEnds = m_transactionEnds;
        try {
            runStatementRows(kind, translation.target.id, false, [&] {
                statement.step();
                result.rowsAffected += sqlite3_changes64(m_db);
            });
        } catch (const DatabaseError& error) {
            // A row whose failure took the transaction with it ends the call: no later row goes in on its own.
            if (sessionarrays::endsCall(error) || transactionEndedSince(transactionEnds))
                throw;
            result.errors.push_back({ qsizetype(row), error.code(), error.serverText() });
        }
    }
    return result;
}

} // namespace platform::db::embedded
