#pragma once

#include "shell/klregistry.h"

#include <functional>
#include <optional>

namespace shelltest {

// Writes values into a key of the current user's hive, as an earlier run of the program left them.
inline void writeKey(const QString& path, const std::function<void(TklRegistry&)>& write)
{
    TklRegistry registry;
    registry.openKey(path, true);
    write(registry);
    registry.closeKey();
}

inline std::optional<platform::registry::Value> storedValue(const QString& path, const QString& name)
{
    TklRegistry registry;
    if (!registry.openKey(path, false))
        return std::nullopt;
    return registry.value(name);
}

} // namespace shelltest
