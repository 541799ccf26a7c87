#include "shell/klconsole.h"
#include "shell/forms/sqlwaitcursor.h"

#include <QGuiApplication>

platform::win::ProcessResult RunConsoleTool(const QString& program, const QStringList& arguments,
    const TConsoleLog& log, const QString& nlsLang, const QByteArray& standardInput)
{
    platform::win::ProcessRequest request {
        .program = program, .arguments = arguments, .standardInput = standardInput
    };
    if (!nlsLang.trimmed().isEmpty())
        request.environment.insert("NLS_LANG", nlsLang);
    const TSqlWaitCursor waitCursor;
    return platform::win::runProcess(request, log);
}
