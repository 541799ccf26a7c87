#pragma once

#include <QString>

namespace platform::db::oci {

// Why the client library at path must not be loaded, or an empty text when it may. A library is loaded only by
// its absolute path, never from the current folder, and only when the file and every folder above it belong to
// root or to the current user and no other user can write them (a root-owned folder with the sticky bit, such
// as /tmp, may be writable by all: nobody else can replace what it holds). Links are followed first, so the
// folders checked are those of the file that is loaded. The file must exist.
QString unsafeLocationReason(const QString& path);

} // namespace platform::db::oci
