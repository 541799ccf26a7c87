#pragma once

#include <QString>

namespace platform::db {

class Backend;

// The back end that serves a net service name: the embedded database for its own names, else the Oracle client.
Backend& backendFor(const QString& serviceName);

} // namespace platform::db
