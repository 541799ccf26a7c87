#include "platform/db/embedded/embeddedbackend.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/embedded/session/session.h"

namespace platform::db::embedded {

namespace {

std::shared_ptr<Database> databaseOf(const ConnectionParams& params)
{
    const QString service = params.database().trimmed();
    const QString file = ServiceDirectory::fileFor(service);
    if (file.isEmpty())
        raise(ora::kCouldNotResolveConnectIdentifier);
    const bool demo = service.compare(ServiceDirectory::demoServiceName(), Qt::CaseInsensitive) == 0;
    return Database::open(file, demo);
}

} // namespace

std::unique_ptr<Session> EmbeddedBackend::openSession(const ConnectionParams& params)
{
    // The "CharacterSet" parameter is accepted and has no effect: the embedded database keeps all text as
    // UTF-8 and hands it to the program as Unicode, so no client character set stands between them.
    return std::make_unique<EmbeddedSession>(databaseOf(params), params);
}

void EmbeddedBackend::prepareSession(const ConnectionParams& params)
{
    databaseOf(params)->prepareIdleConnection();
}

} // namespace platform::db::embedded
