#pragma once

#include <QString>

namespace platform::db {

class Backend;

// The back end that serves a net service name: the embedded database for its own names, else the Oracle client.
Backend& backendFor(const QString& serviceName);

// Sends the embedded database's own names to the Oracle client back end as well, whose client library then decides
// where they go: the client back end's tests run it over a client library that answers from the embedded database.
void setEmbeddedNamesThroughClient(bool on);

} // namespace platform::db
