#pragma once

#include "embeddedfixture.h"
#include "platform/db/embedded/session/servicedirectory.h"
#include "platform/win/process.h"

#include <QDir>
#include <QFile>

// The console program itself, started by its links as the windows start it.
class ToolProgramTest : public EmbeddedTest
{
protected:
    // The programs' database, which the test's own sessions use from here on too.
    void shareDatabaseWithPrograms()
    {
        const QString folder = m_dir->path() + "/data/KL13/embedded";
        QDir().mkpath(folder);
        QFile::copy(demoFile(), folder + "/KLDEMO.db");
        platform::db::embedded::ServiceDirectory::setFolder(folder);
    }
    platform::win::ProcessResult run(
        const QString& tool, const QStringList& arguments, const QByteArray& input, QStringList& lines)
    {
        // The program finds the database below the data folder, as the desktop program does.
        const QString data = m_dir->path() + "/data";
        QDir().mkpath(data + "/KL13/embedded");
        QFile::copy(demoFile(), data + "/KL13/embedded/KLDEMO.db");
        platform::win::ProcessRequest request;
        request.program = QStringLiteral(KL_TOOLS_PROGRAM_DIR "/") + tool;
        request.arguments = arguments;
        request.environment.insert("XDG_DATA_HOME", data);
        request.standardInput = input;
        request.outputEncoding = "UTF-8";
        return platform::win::runProcess(
            request, [&](platform::win::OutputStream, const QString& line) { lines.append(line); });
    }
};
