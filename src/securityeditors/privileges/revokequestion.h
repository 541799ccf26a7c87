#pragma once

#include <optional>

// The options of revoking object privileges at once.
struct TRevokeOptions
{
    bool CascadeConstraints = false;
    bool Force = false;
};

// Asks whether to revoke the selected object privileges, with the CASCADE CONSTRAINTS and FORCE boxes; nothing when
// the answer is No.
std::optional<TRevokeOptions> AskObjectRevoke();
