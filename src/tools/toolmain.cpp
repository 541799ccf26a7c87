#include "tools/datapump/datapump.h"
#include "tools/sqlldr/sqlldr.h"
#include "tools/sqlplus/sqlplus.h"
#include "tools/tkprof/tkprof.h"
#include "tools/toolconsole.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cstdio>

namespace toolmainmsg {
const char* const Usage = "Usage: kltools <sqlplus | sqlldr | exp | imp | expdp | impdp | tkprof> [arguments]\n";
} // namespace toolmainmsg

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    QString command = QFileInfo(arguments.takeFirst()).fileName().toLower();
    if (command == u"kltools") {
        if (arguments.isEmpty()) {
            std::fputs(toolmainmsg::Usage, stderr);
            return 1;
        }
        command = arguments.takeFirst().toLower();
    }
    QFile input;
    QFile output;
    QFile error;
    input.open(stdin, QIODevice::ReadOnly);
    // Written straight to the descriptors: a program reading the output through a pipe sees each line as it comes.
    output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    error.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    ToolConsole console(input, output, error);
    if (command == u"sqlplus")
        return RunSqlPlus(arguments, console) & 0xFF;
    if (command == u"sqlldr")
        return RunSqlLoader(arguments, console);
    if (command == u"expdp")
        return RunExpdp(arguments, console);
    if (command == u"impdp")
        return RunImpdp(arguments, console);
    if (command == u"exp")
        return RunExp(arguments, console);
    if (command == u"imp")
        return RunImp(arguments, console);
    if (command == u"tkprof")
        return RunTkprof(arguments, console);
    std::fputs(toolmainmsg::Usage, stderr);
    return 1;
}
