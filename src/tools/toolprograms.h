#pragma once

#include <QString>
#include <QStringList>

// Where the windows find the command-line tools they start. A database of the embedded engine is served by the
// program's own console tools (the links in the "tools" folder beside the program); any other database by the
// Oracle client's programs below its bin folder.

// The folder of the program's own console tools.
QString EmbeddedToolsFolder();

// The program for a tool: clientNames are the client's program names in the order they are tried ("exp",
// "exp80", "exp73"), each also with ".exe"; the first one names the tool. For an embedded database the
// program's own tool when it exists; otherwise the first existing client program. Empty when none exists.
QString FindToolProgram(const QString& database, const QString& clientHome, const QStringList& clientNames,
    const QString& toolsFolder = EmbeddedToolsFolder());
