#pragma once

#include "platform/db/backend.h"

namespace platform::db::oci {

// The Oracle client back end. Until the client library is loaded at run time, a logon reports that an
// installed Oracle client is needed.
class OciBackend : public Backend
{
public:
    std::unique_ptr<Session> openSession(const ConnectionParams& params) override;
};

} // namespace platform::db::oci
