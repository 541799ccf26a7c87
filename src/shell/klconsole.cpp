#include "shell/klconsole.h"

#include <QGuiApplication>

namespace {

class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

platform::win::ProcessResult RunConsoleTool(const QString& program, const QStringList& arguments,
    const TConsoleLog& log, const QString& nlsLang, const QByteArray& standardInput)
{
    platform::win::ProcessRequest request {
        .program = program, .arguments = arguments, .standardInput = standardInput
    };
    if (!nlsLang.trimmed().isEmpty())
        request.environment.insert("NLS_LANG", nlsLang);
    WaitCursor waitCursor;
    return platform::win::runProcess(request, log);
}
