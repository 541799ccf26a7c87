#pragma once

#include "platform/db/dberror.h"
#include "platform/db/oci/ocidefs.h"

#include <QString>

namespace platform::db::oci {

enum class LoadFailure { UnsafeLocation, NotFound, NotALibrary, MissingFunctions };

// Why a client library could not be loaded; the text says which file and what was wrong.
class ClientLoadError : public DatabaseError
{
public:
    ClientLoadError(LoadFailure failure, const QString& text)
        : DatabaseError(text)
        , m_failure(failure)
    {
    }
    LoadFailure failure() const { return m_failure; }

private:
    LoadFailure m_failure;
};

// The version the client library reports of itself.
struct ClientVersion
{
    int major = 0;
    int minor = 0;
    int update = 0;
    int patch = 0;
    int portUpdate = 0;
    // "major.minor.update.patch.portUpdate"
    QString text() const;
};

// One Oracle client library, loaded at run time by its absolute path with every function the back end calls.
// A library stays loaded until the program ends (the client does not support being unloaded).
class OciLibrary
{
public:
    // The library at path, loaded on first use after its location was found safe. Throws ClientLoadError.
    static const OciLibrary& load(const QString& path);

    const QString& path() const { return m_path; }
    const OciApi& api() const { return m_api; }
    ClientVersion version() const;

    OciLibrary(const QString& path, const OciApi& api)
        : m_path(path)
        , m_api(api)
    {
    }

private:
    QString m_path;
    OciApi m_api;
};

} // namespace platform::db::oci
