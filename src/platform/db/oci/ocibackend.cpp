#include "platform/db/oci/ocibackend.h"

#include "platform/db/dberror.h"
#include "platform/db/dbmessages.h"

namespace platform::db::oci {

std::unique_ptr<Session> OciBackend::openSession(const ConnectionParams& params)
{
    throw DatabaseError(messages::oracleClientNeeded(params.database()));
}

} // namespace platform::db::oci
