#pragma once

#include <QString>

struct ConnectionsHooks;
struct ShellHooks;

// The SQL tool windows of the workbench behind the main window's and the connection windows' commands: the
// tables-and-columns browser, the template browser, the user-command editor and menu, the comment check,
// and the SQL window of the user commands.
void RegisterWorkbenchTools(ShellHooks& shell, ConnectionsHooks& connections);

// The owner and table the tables-and-columns command starts with, from the focused control: a focused SQL
// editor's upper-cased selection (owner and table split at the first "."; the login user without one), a
// focused list's selected item with details (its first detail and its caption), else nothing.
struct TFieldTarget
{
    QString Schema;
    QString Table;
};
TFieldTarget FieldTargetOfFocus(const QString& loginUser);
