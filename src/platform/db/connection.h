#pragma once

#include "platform/db/connectionparams.h"

#include <memory>

namespace platform::db {

class Session;

// One database connection configured by "Name=Value" parameter lines. The back end follows from the
// "Database" value (the net service name): embedded databases answer for their own names, every other
// name needs the Oracle client.
class Connection
{
public:
    Connection();
    explicit Connection(const QStringList& paramLines);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    ConnectionParams& params() { return m_params; }
    const ConnectionParams& params() const { return m_params; }

    void open();
    void close();
    bool isOpen() const { return m_session != nullptr; }

    // Off by default: transactions end only by commit() or rollback() (or by DDL).
    void setAutoCommit(bool on);
    bool autoCommit() const { return m_autoCommit; }
    void commit();
    void rollback();
    bool inTransaction() const;

    // "User_Name@Database", as the recording hook shows it.
    QString displayText() const;

    // The open session; throws DatabaseError when the connection is closed.
    Session& session();

private:
    void sendEnd(bool commitWork);

    ConnectionParams m_params;
    std::unique_ptr<Session> m_session;
    bool m_autoCommit = false;
};

} // namespace platform::db
