#pragma once

#include <QString>

class QMenu;
class TfrmObject;
struct ShellHooks;
struct TUserCommand;

// The user-command command of a connection window: a command's SQL run once, or once per object selected in
// its list with the object's values in place of the placeholders, directly or each in a new SQL window.
class TObjectUserCommands
{
public:
    explicit TObjectUserCommands(TfrmObject& owner);

    // Runs the command of that name. A command file that cannot be read ends it silently; one that another
    // user could have written is refused with a message.
    void UserCommandClick(const QString& name);

private:
    void RunOnce(const TUserCommand& command);
    void RunPerObject(const TUserCommand& command);
    void Run(const TUserCommand& command, const QString& statement);

    TfrmObject& FOwner;
};

// Fills a connection window's user-command menu with the items of the main window's user-command menu.
void FillUserCommandMenu(QMenu& menu, TfrmObject& owner);
// Whether the main window's user-command menu lists any command.
bool HasUserCommands();

// Makes the main window's user-command menu run its commands on the current connection window.
void RegisterObjectUserCommands(ShellHooks& hooks);
