#include "standintool.h"

#include "datamove/futility.h"
#include "tools/toolconsole.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

QString WriteStandInTool(const QString& folder, const QString& name, int exitCode, const QString& extra)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\ncat > '%1/input'\n"
                              "case \"$2\" in PARFILE=*) cp \"${2#PARFILE=}\" '%1/parameters';; esac\n%3\n"
                              "echo 'Utility terminated'\nexit %2\n")
                   .arg(folder)
                   .arg(exitCode)
                   .arg(extra)
                   .toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString StandInFile(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

int RunToolInProcess(
    int (*tool)(const QStringList&, ToolConsole&), const QStringList& arguments, QByteArray input, QByteArray& output)
{
    QBuffer in(&input);
    QBuffer out(&output);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    ToolConsole console(in, out, out);
    return tool(arguments, console);
}

void RunWindow(TfrmUtility& window)
{
    // generous: the bound is only there so that a run that never ends fails the test instead of hanging it
    constexpr int kRunBoundMilliseconds = 120000;
    window.actExec->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.IsRunning(); }, kRunBoundMilliseconds));
}
