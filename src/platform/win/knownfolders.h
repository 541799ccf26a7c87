#pragma once

#include <QString>

namespace platform::win {

// The folders the desktop knows for the current user, without a trailing separator; empty when unknown.
QString executableFolder();
QString documentsFolder();
QString userDataFolder();

// Creates a folder with its missing parents; with privateToUser the folder itself is made mode 0700.
bool makeFolder(const QString& path, bool privateToUser = false);

} // namespace platform::win
