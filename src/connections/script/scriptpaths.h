#pragma once

#include <QString>

// File names built from what the data dictionary holds: every part is made a safe file name, and the result
// must stay under the folder it was built in.

// A name from the dictionary as one path part: the characters a file name cannot hold are dropped, and a part
// that would be empty or only points ("..") is prefixed so that it names nothing but itself.
QString SafePathPart(const QString& text);

// True when path, made absolute and clean, lies inside folder.
bool PathIsUnder(const QString& path, const QString& folder);

// folder + "/" + base + "_" + nn + ".sql" with nn the first two-digit number from 00 whose file does not exist
// (compared without regard to case); 100 after 99.
QString RenumberedFileName(const QString& folder, const QString& base);
