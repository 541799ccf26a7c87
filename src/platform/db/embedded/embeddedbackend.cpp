#include "platform/db/embedded/embeddedbackend.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/db/embedded/session/session.h"

namespace platform::db::embedded {

std::unique_ptr<Session> EmbeddedBackend::openSession(const ConnectionParams& params)
{
    // The "CharacterSet" parameter is accepted and has no effect: the embedded database keeps all text as
    // UTF-8 and hands it to the program as Unicode, so no client character set stands between them.
    const QString service = params.database().trimmed();
    const QString file = ServiceDirectory::fileFor(service);
    if (file.isEmpty())
        raise(ora::kCouldNotResolveConnectIdentifier);
    const bool demo = service.compare(ServiceDirectory::demoServiceName(), Qt::CaseInsensitive) == 0;
    return std::make_unique<EmbeddedSession>(Database::open(file, demo), params);
}

} // namespace platform::db::embedded
