#pragma once

#include <QString>
#include <QStringList>

namespace platform::win {

// The command that opens the desktop's terminal emulator running a program: the terminal named by $TERMINAL,
// else the first of x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal and xterm found in PATH.
// Empty when there is none.
QStringList terminalCommand(const QString& program, const QStringList& arguments);

// The command for one terminal emulator, by its program name ("gnome-terminal" takes "--", the others "-e";
// xfce4-terminal "-x").
QStringList terminalCommandFor(const QString& terminal, const QString& program, const QStringList& arguments);

enum class TerminalStart { Started, NoTerminal, NotStarted };

// Starts the program in a terminal window, detached, in the working folder.
TerminalStart startInTerminal(const QString& program, const QStringList& arguments, const QString& workingFolder);

} // namespace platform::win
