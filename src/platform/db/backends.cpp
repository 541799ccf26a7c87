#include "platform/db/backends.h"

#include "platform/db/embedded/embeddedbackend.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/oci/ocibackend.h"

namespace platform::db {

Backend& backendFor(const QString& serviceName)
{
    static embedded::EmbeddedBackend embeddedBackend;
    static oci::OciBackend ociBackend;
    if (embedded::ServiceDirectory::isEmbedded(serviceName))
        return embeddedBackend;
    return ociBackend;
}

} // namespace platform::db
