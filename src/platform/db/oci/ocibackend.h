#pragma once

#include "platform/db/backend.h"

#include <QHash>

namespace platform::db::oci {

// The Oracle client the back end uses, as client discovery found it.
struct ClientSetup
{
    QString libraryPath; // absolute path of libclntsh.so; empty when no client was found
    // Connect descriptors by upper-cased net service name, from the tnsnames.ora the program lists, so that a
    // name reaches the server it was listed with whatever file the client itself would read.
    QHash<QString, QString> descriptors;
};

// The Oracle client back end: the client library is loaded at run time, on the first logon that needs it.
class OciBackend : public Backend
{
public:
    static void setClientSetup(const ClientSetup& setup);
    static ClientSetup clientSetup();
    // What the client is given to reach a net service name: its listed descriptor, the name itself, or an
    // empty text (the local database) for "<LOCAL>".
    static QString connectString(const QString& serviceName);

    // Throws DatabaseError: the client library is missing or unusable, or the server's logon error.
    std::unique_ptr<Session> openSession(const ConnectionParams& params) override;
};

} // namespace platform::db::oci
