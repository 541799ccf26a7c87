#pragma once

#include <QString>

namespace platform::win {

// The folders the desktop knows for the current user, without a trailing separator; empty when unknown.
QString executableFolder();
QString documentsFolder();
QString userDataFolder();

// Creates a folder with its missing parents; with privateToUser the folder itself and each parent it creates are
// made mode 0700.
bool makeFolder(const QString& path, bool privateToUser = false);
// Makes a file mode 0600 when others may read or change it; false when that fails.
bool keepFilePrivate(const QString& path);

} // namespace platform::win
