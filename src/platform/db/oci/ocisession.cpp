#include "platform/db/oci/ocisession.h"

#include "platform/db/dberror.h"
#include "platform/db/oci/ociarraydml.h"
#include "platform/db/oci/ocicontext.h"
#include "platform/db/oci/ocicursor.h"
#include "platform/db/statementkind.h"

namespace platform::db::oci {

OciSession::OciSession(const OciLibrary& library, const ConnectionParams& params, const QString& connectString)
    : m_context(std::make_shared<OciContext>(library, params, connectString))
{
}

OciSession::~OciSession() = default;

std::unique_ptr<Cursor> OciSession::execute(
    const QString& sql, const std::vector<BindValue>& binds, const StatementOptions& options)
{
    std::unique_ptr<OciCursor> cursor;
    try {
        cursor = std::make_unique<OciCursor>(m_context, sql, binds, options, m_autoCommit);
    } catch (const DatabaseError&) {
        noteTransaction(m_inTransaction);
        throw;
    }
    switch (classifyStatement(sql)) {
    case StatementKind::Dml:
    case StatementKind::PlSqlBlock:
        noteTransaction(!m_autoCommit);
        break;
    case StatementKind::Ddl:
        // DDL commits what was pending, before and after itself.
        noteTransaction(false);
        break;
    case StatementKind::Transaction: {
        const QString word = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        noteTransaction(!(word.startsWith(QLatin1String("COMMIT")) || word.startsWith(QLatin1String("ROLLBACK"))));
        break;
    }
    default:
        noteTransaction(m_inTransaction);
        break;
    }
    return cursor;
}

void OciSession::noteTransaction(bool guess)
{
    m_inTransaction = m_context->transactionInProgress().value_or(guess);
}

ArrayResult OciSession::executeArray(const QString& sql, const ArrayBinds& binds)
{
    std::optional<ArrayResult> result = executeArrayDml(*m_context, sql, binds);
    if (!result)
        return Session::executeArray(sql, binds);
    if (m_autoCommit)
        commit();
    else
        noteTransaction(true);
    return *result;
}

void OciSession::cancel()
{
    m_context->interrupt();
}

void OciSession::commit()
{
    m_context->check(
        m_context->api().transCommit(m_context->service(), m_context->error(), OCI_DEFAULT), "OCITransCommit");
    m_inTransaction = false;
}

void OciSession::rollback()
{
    m_context->check(
        m_context->api().transRollback(m_context->service(), m_context->error(), OCI_DEFAULT), "OCITransRollback");
    m_inTransaction = false;
}

} // namespace platform::db::oci
