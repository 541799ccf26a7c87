#pragma once

#include "platform/db/backend.h"

namespace platform::db::embedded {

// The back end of the embedded databases: one file per net service name (see ServiceDirectory).
class EmbeddedBackend : public Backend
{
public:
    std::unique_ptr<Session> openSession(const ConnectionParams& params) override;
    // Leaves a connection with the schema read among the database's idle ones when there is none.
    void prepareSession(const ConnectionParams& params) override;
};

} // namespace platform::db::embedded
