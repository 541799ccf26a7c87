#include "platform/db/connection.h"

#include "platform/db/backend.h"
#include "platform/db/backends.h"
#include "platform/db/dberror.h"
#include "platform/db/dbmessages.h"
#include "platform/db/recorder.h"
#include "platform/db/statementlock.h"

namespace platform::db {

Connection::Connection() = default;

Connection::Connection(const QStringList& paramLines)
    : m_params(paramLines)
{
}

Connection::~Connection()
{
    close();
}

FieldType Connection::mappedType(FieldType type) const
{
    for (auto rule = m_mapRules.crbegin(); rule != m_mapRules.crend(); ++rule) {
        if (rule->first == type)
            return rule->second;
    }
    return type;
}

void Connection::open()
{
    if (m_session)
        return;
    auto session = backendFor(m_params.database()).openSession(m_params);
    session->setAutoCommit(m_autoCommit);
    m_session = std::move(session);
    m_sessionLost = false;
    // the password changed at this logon is the one of every later logon
    const QString changed = m_params.newPassword();
    if (!changed.isEmpty()) {
        m_params.setValue(QStringLiteral("Password"), changed);
        m_params.remove(QStringLiteral("NewPassword"));
    }
}

std::optional<DatabaseError> Connection::logonWarning() const
{
    return m_session ? m_session->logonWarning() : std::nullopt;
}

void Connection::prepareOpen()
{
    if (m_session)
        return;
    try {
        backendFor(m_params.database()).prepareSession(m_params);
    } catch (const std::exception&) {
        // open() meets the same fault and reports it
    }
}

void Connection::close()
{
    m_sessionLost = false;
    if (!m_session)
        return;
    try {
        m_session->rollback();
    } catch (const DatabaseError&) {
        // The session ends anyway; what was not committed is lost as on any disconnect.
    }
    m_session.reset();
}

void Connection::setAutoCommit(bool on)
{
    const auto lock = lockStatements(this);
    m_autoCommit = on;
    if (m_session)
        m_session->setAutoCommit(on);
}

void Connection::sendEnd(bool commitWork)
{
    recordStatement([&] {
        RecordedStatement record;
        record.connection = this;
        record.connectionText = displayText();
        record.sql = commitWork ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK");
        return record;
    });
    const auto lock = lockStatements(this);
    if (commitWork)
        session().commit();
    else
        session().rollback();
}

void Connection::commit()
{
    sendEnd(true);
}

void Connection::rollback()
{
    sendEnd(false);
}

void Connection::cancel()
{
    if (m_session)
        m_session->cancel();
}

bool Connection::inTransaction() const
{
    return m_session && m_session->inTransaction();
}

QString Connection::displayText() const
{
    return m_params.userName() + QLatin1Char('@') + m_params.database();
}

void Connection::shutdownInstance(ShutdownMode mode)
{
    const auto lock = lockStatements(this);
    session().shutdownInstance(mode);
}

void Connection::startupInstance()
{
    const auto lock = lockStatements(this);
    session().startupInstance();
}

void Session::shutdownInstance(ShutdownMode)
{
    throw DatabaseError(messages::instanceCommandsUnsupported());
}

void Session::startupInstance()
{
    throw DatabaseError(messages::instanceCommandsUnsupported());
}

Session& Connection::session()
{
    if (m_sessionLost)
        throw DatabaseError(kNotConnectedToServer, messages::notConnectedToServer());
    if (!m_session)
        throw DatabaseError(messages::notConnected());
    return *m_session;
}

std::unique_ptr<Cursor> Connection::execute(
    const QString& sql, const std::vector<BindValue>& binds, const StatementOptions& options)
{
    const auto lock = lockStatements(this);
    try {
        return session().execute(sql, binds, options);
    } catch (const DatabaseError& error) {
        if (!IsSessionLost(error))
            throw;
        dropSession();
        if (!m_autoReconnect)
            throw;
    }
    reconnect();
    return session().execute(sql, binds, options);
}

ArrayResult Connection::executeArray(const QString& sql, const ArrayBinds& binds)
{
    const auto lock = lockStatements(this);
    return session().executeArray(sql, binds);
}

void Connection::reconnect()
{
    open();
    if (m_restored)
        m_restored();
}

void Connection::dropSession()
{
    if (!m_session)
        return;
    m_session.reset();
    m_sessionLost = true;
}

} // namespace platform::db
