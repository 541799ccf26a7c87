#pragma once

#include "platform/db/connectionparams.h"
#include "platform/db/fieldtype.h"

#include <QList>
#include <QPair>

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

    // Data type mapping of the results: columns of the source type are handed to the program as the target
    // type (for example long character data as wide text). A later rule for the same source wins.
    void addMapRule(FieldType source, FieldType target) { m_mapRules.append({ source, target }); }
    FieldType mappedType(FieldType type) const;

    // "User_Name@Database", as the recording hook shows it.
    QString displayText() const;

    // The open session; throws DatabaseError when the connection is closed.
    Session& session();

private:
    void sendEnd(bool commitWork);

    ConnectionParams m_params;
    std::unique_ptr<Session> m_session;
    bool m_autoCommit = false;
    QList<QPair<FieldType, FieldType>> m_mapRules;
};

} // namespace platform::db
