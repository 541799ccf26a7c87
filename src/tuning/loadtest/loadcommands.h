#pragma once

#include <QString>
#include <QStringList>

// The commands of a load test as files hold them.
namespace loadcommands {

// The statements of a script: the lines between lines "/" (and after the last one), joined with CR LF; blank ones
// left out.
QStringList FromScript(const QString& text);
// The statement of every block of an SQL trace file, in file order, empty and repeated ones included.
QStringList FromTrace(const QStringList& lines);
// The script of commands: each trimmed, followed by a line "/"; an SQL statement loses a final ";", a PL/SQL block
// keeps it. Empty commands and "/" alone are left out.
QStringList ToScript(const QStringList& commands);
// The text a worker runs for a command: a closing line "/" removed, and the final ";" of an SQL statement.
QString RunnableText(const QString& command);
// Whether a command is a PL/SQL block (its final ";" belongs to it).
bool IsPlsqlBlock(const QString& command);

} // namespace loadcommands
