#include "platform/win/terminal.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform::win {

QStringList terminalCommandFor(const QString& terminal, const QString& program, const QStringList& arguments)
{
    const QString name = QFileInfo(terminal).fileName();
    QStringList command { terminal };
    if (name == u"gnome-terminal")
        command << QStringLiteral("--");
    else if (name == u"xfce4-terminal")
        command << QStringLiteral("-x");
    else
        command << QStringLiteral("-e");
    command << program << arguments;
    return command;
}

QStringList terminalCommand(const QString& program, const QStringList& arguments)
{
    QStringList candidates;
    const QString chosen = qEnvironmentVariable("TERMINAL").trimmed();
    if (!chosen.isEmpty())
        candidates << chosen;
    candidates << QStringLiteral("x-terminal-emulator") << QStringLiteral("gnome-terminal") << QStringLiteral("konsole")
               << QStringLiteral("xfce4-terminal") << QStringLiteral("xterm");
    for (const QString& candidate : candidates) {
        const QString found = QStandardPaths::findExecutable(candidate);
        if (!found.isEmpty())
            return terminalCommandFor(found, program, arguments);
    }
    return {};
}

TerminalStart startInTerminal(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    QStringList command = terminalCommand(program, arguments);
    if (command.isEmpty())
        return TerminalStart::NoTerminal;
    const QString terminal = command.takeFirst();
    return QProcess::startDetached(terminal, command, workingFolder) ? TerminalStart::Started
                                                                     : TerminalStart::NotStarted;
}

} // namespace platform::win
