#pragma once

#include "platform/db/connectionparams.h"
#include "platform/db/dberror.h"
#include "platform/db/fieldtype.h"
#include "platform/db/statementlock.h"

#include <QList>
#include <QPair>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::db {

class Cursor;
class Session;
struct ArrayBinds;
struct ArrayResult;
struct BindValue;
struct StatementOptions;
enum class ShutdownMode;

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

    // Held while a statement of this connection runs or its rows are fetched (lockStatements).
    StatementMutex& statementMutex() const { return m_statementMutex; }

    ConnectionParams& params() { return m_params; }
    const ConnectionParams& params() const { return m_params; }

    void open();
    // Does on the calling thread what of the coming open() needs no particular thread (reading the database's
    // schema); an open() on another thread afterwards is shorter. Errors are left for open() to report.
    void prepareOpen();
    void close();
    bool isOpen() const { return m_session != nullptr; }
    // What the open session's logon warned of (ORA-28002), none otherwise.
    std::optional<DatabaseError> logonWarning() const;

    // Off by default: transactions end only by commit() or rollback() (or by DDL).
    void setAutoCommit(bool on);
    bool autoCommit() const { return m_autoCommit; }
    void commit();
    void rollback();
    bool inTransaction() const;
    // Stops the statement that runs now on another thread (ORA-01013 for it); nothing when none runs.
    void cancel();

    // Data type mapping of the results: columns of the source type are handed to the program as the target
    // type (for example long character data as wide text). A later rule for the same source wins.
    void addMapRule(FieldType source, FieldType target) { m_mapRules.append({ source, target }); }
    FieldType mappedType(FieldType type) const;

    // Automatic reconnect, off by default: when a statement finds the session gone (killed, or the link to the
    // server broken), the connection logs on again with the same parameters, calls the restored handler and
    // runs the statement once more. Work not committed in the lost session is lost.
    void setAutoReconnect(bool on) { m_autoReconnect = on; }
    bool autoReconnect() const { return m_autoReconnect; }
    void setRestoredHandler(std::function<void()> handler) { m_restored = std::move(handler); }

    // Runs one statement on the session, reconnecting first when the session is gone and the switch is on.
    std::unique_ptr<Cursor> execute(
        const QString& sql, const std::vector<BindValue>& binds, const StatementOptions& options);

    // Runs a DML statement once for each row of values (array binding); the rows that fail come back with their
    // errors and the others are done.
    ArrayResult executeArray(const QString& sql, const ArrayBinds& binds);

    // SHUTDOWN and STARTUP of the instance through a session logged on AS SYSDBA or SYSOPER.
    void shutdownInstance(ShutdownMode mode);
    void startupInstance();

    // Ends the session as the server does when it kills it: the connection stays configured, and its next
    // statement finds the session gone.
    void dropSession();

    // "User_Name@Database", as the recording hook shows it.
    QString displayText() const;

    // The open session; throws DatabaseError when the connection is closed.
    Session& session();

private:
    void sendEnd(bool commitWork);
    void reconnect();

    ConnectionParams m_params;
    std::unique_ptr<Session> m_session;
    bool m_autoCommit = false;
    bool m_sessionLost = false;
    bool m_autoReconnect = false;
    std::function<void()> m_restored;
    QList<QPair<FieldType, FieldType>> m_mapRules;
    mutable StatementMutex m_statementMutex;
};

} // namespace platform::db
