#pragma once

#include <QString>

// Where a tool's file lies: anywhere the user names it (the user's own file, which may be a terminal or a device),
// or in the folder of a directory object, where only a regular file is used and a link is never followed.
enum class ToolFilePlace {
    Anywhere,
    Directory,
};

// A file a tool opened: its descriptor, or the error and its text ("Linux-x86_64 Error: 40: ...").
struct ToolFileOpening
{
    int descriptor = -1;
    int error = 0;
    QString errorText;
};

// Opens the file with the flags of open(2). A file read, and any file of a directory, must be a regular file: it is
// opened without waiting (a pipe without a writer does not hold the tool) and refused when it is anything else; a
// file of a directory is refused when its name is a link.
ToolFileOpening OpenToolFile(const QString& path, int flags, ToolFilePlace place);

// The text of a system error as the tools print it.
QString ToolFileErrorText(int error);
