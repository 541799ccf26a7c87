#include "platform/db/oci/ocibackend.h"

#include "platform/db/dberror.h"
#include "platform/db/dbmessages.h"
#include "platform/db/oci/ocilibrary.h"
#include "platform/db/oci/ocisession.h"

#include <QMutex>

namespace platform::db::oci {

namespace {
QMutex g_mutex;
ClientSetup g_setup;
} // namespace

void OciBackend::setClientSetup(const ClientSetup& setup)
{
    QMutexLocker lock(&g_mutex);
    g_setup = setup;
}

ClientSetup OciBackend::clientSetup()
{
    QMutexLocker lock(&g_mutex);
    return g_setup;
}

QString OciBackend::connectString(const QString& serviceName)
{
    const QString name = serviceName.trimmed();
    if (name == QLatin1String("<LOCAL>"))
        return {};
    const QString descriptor = clientSetup().descriptors.value(name.toUpper());
    return descriptor.isEmpty() ? name : descriptor;
}

std::unique_ptr<Session> OciBackend::openSession(const ConnectionParams& params)
{
    const ClientSetup setup = clientSetup();
    if (setup.libraryPath.isEmpty())
        throw DatabaseError(db::messages::oracleClientNeeded(params.database()));
    const OciLibrary& library = OciLibrary::load(setup.libraryPath);
    return std::make_unique<OciSession>(library, params, connectString(params.database()));
}

} // namespace platform::db::oci
