#include "platform/db/backends.h"

#include "platform/db/embedded/embeddedbackend.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/oci/ocibackend.h"

#include <atomic>

namespace platform::db {

namespace {
std::atomic<bool> g_embeddedThroughClient { false };
} // namespace

void setEmbeddedNamesThroughClient(bool on)
{
    g_embeddedThroughClient = on;
}

Backend& backendFor(const QString& serviceName)
{
    static embedded::EmbeddedBackend embeddedBackend;
    static oci::OciBackend ociBackend;
    if (!g_embeddedThroughClient && embedded::ServiceDirectory::isEmbedded(serviceName))
        return embeddedBackend;
    return ociBackend;
}

} // namespace platform::db
