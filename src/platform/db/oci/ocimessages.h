#pragma once

#include <QString>

// The Oracle client back end's own messages (problems with the client library, not errors of a server).
namespace platform::db::oci::messages {

QString noClientLibrary();
QString libraryNotFound(const QString& path);
QString relativeLibraryPath(const QString& path);
QString libraryInCurrentFolder(const QString& path);
QString foreignOwner(const QString& path);
QString writableByOthers(const QString& path);
QString notALibrary(const QString& path, const QString& detail);
QString missingFunctions(const QString& path, const QStringList& names);
QString clientCallFailed(const QString& call, int status);
QString unknownCharacterSet(const QString& name);

} // namespace platform::db::oci::messages
