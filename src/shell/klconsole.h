#pragma once

#include "platform/win/process.h"

// Receives the lines a console tool prints, one at a time while it runs; the caller's log editor adds each as
// its new last line and shows it. Output and error lines arrive as whole lines, each stream's in its order.
using TConsoleLog = platform::win::LineHandler;

// Runs one of Oracle's command-line tools hidden, with the wait cursor shown, and copies what it prints into
// the log. A non-blank nlsLang is the tool's NLS_LANG; the program's own environment is never changed.
// Secrets go in through standardInput, never in the arguments. Returns once the tool has ended; the result
// tells whether it started and, when it did, its exit code.
platform::win::ProcessResult RunConsoleTool(const QString& program, const QStringList& arguments,
    const TConsoleLog& log, const QString& nlsLang, const QByteArray& standardInput = {});
