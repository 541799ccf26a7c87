#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TfrmUtility;
class ToolConsole;

// A program standing in for a utility: it keeps its arguments in folder/args (one a line), its standard input
// in folder/input and the parameter file named by its second argument ("PARFILE=...") in folder/parameters,
// runs the shell lines of extra, prints a line and ends with the exit code. Returns its path.
QString WriteStandInTool(const QString& folder, const QString& name, int exitCode, const QString& extra = {});

// The text of a file the stand-in kept, or "<missing>".
QString StandInFile(const QString& folder, const QString& name);

// Runs one of the embedded database's console tools in this process with the input on its standard input; its
// output goes into output. Returns its exit code.
int RunToolInProcess(
    int (*tool)(const QStringList&, ToolConsole&), const QStringList& arguments, QByteArray input, QByteArray& output);

// Runs the window's command as its tool bar button does and, when that started a captured run, waits until the
// run has ended and its result has been told.
void RunWindow(TfrmUtility& window);
