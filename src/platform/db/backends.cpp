#include "platform/db/backends.h"

#include "platform/db/oci/ocibackend.h"

namespace platform::db {

Backend& backendFor(const QString& serviceName)
{
    Q_UNUSED(serviceName);
    static oci::OciBackend ociBackend;
    return ociBackend;
}

} // namespace platform::db
