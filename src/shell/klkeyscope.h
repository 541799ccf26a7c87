#pragma once

#include "shell/klregistry.h"

// Keeps a key open on the accessor for a scope. close() ends it on the normal path and lets a failed save of
// the hive reach the caller; a scope left by an exception closes the key without raising again.
class OpenKeyScope
{
public:
    OpenKeyScope(TklRegistry& registry, const QString& path)
        : m_registry(registry)
    {
        m_registry.openKey(path, true);
    }
    ~OpenKeyScope()
    {
        try {
            m_registry.closeKey();
        } catch (const platform::registry::RegistryError&) {
            // already unwinding from the first error; the hive keeps its change for the next save
        }
    }
    OpenKeyScope(const OpenKeyScope&) = delete;
    OpenKeyScope& operator=(const OpenKeyScope&) = delete;

    void close() { m_registry.closeKey(); }

private:
    TklRegistry& m_registry;
};
