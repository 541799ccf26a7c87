#include "platform/db/oci/ocisession.h"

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
    auto cursor = std::make_unique<OciCursor>(m_context, sql, binds, options, m_autoCommit);
    switch (classifyStatement(sql)) {
    case StatementKind::Dml:
    case StatementKind::PlSqlBlock:
        m_inTransaction = !m_autoCommit;
        break;
    case StatementKind::Ddl:
        // DDL commits what was pending, before and after itself.
        m_inTransaction = false;
        break;
    case StatementKind::Transaction: {
        const QString word = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
        m_inTransaction = !(word.startsWith(QLatin1String("COMMIT")) || word.startsWith(QLatin1String("ROLLBACK")));
        break;
    }
    default:
        break;
    }
    return cursor;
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
