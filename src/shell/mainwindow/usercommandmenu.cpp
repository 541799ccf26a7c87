#include "shell/mainwindow/usercommandmenu.h"

#include "shell/documents/usercommand.h"
#include "shell/mainwindow/generatedmenus.h"
#include "shell/shellhooks.h"

#include <QAction>
#include <QMenu>

namespace {
// A command file without a version is read as the oldest version.
constexpr double kMissingVersion = 0;
const char* const SeqProperty = "userCommandSeq";

void runCommand(const QString& name)
{
    if (!shellHooks().userCommandClick)
        return;
    RunOnCurrentConnection([&](QWidget* form) { shellHooks().userCommandClick(form, name); });
}

// The item of one command, with the shortcut and number its file gives.
QAction* commandItem(const QString& name, QMenu& menu)
{
    auto* item = new QAction(name, &menu);
    try {
        if (const std::optional<QDomElement> element = ReadUserCommandElement(name, kMissingVersion);
            element && !element->isNull()) {
            const TUserCommand command = UserCommandOf(*element);
            item->setShortcut(UserCommandShortCut(command.ShortCut));
            item->setProperty(SeqProperty, command.Seq);
        }
    } catch (const std::exception&) {
        // the item stays, without shortcut and number
    }
    QObject::connect(item, &QAction::triggered, &menu, [name] { runCommand(name); });
    return item;
}
} // namespace

void SetCommandList()
{
    QMenu* menu = MainCommandMenu();
    if (!menu)
        return;
    QAction* separator = ClearGeneratedMenuItems(*menu, CommandMenuSeparator);
    QList<TUserCommandEntry> commands;
    for (const QString& name : UserCommandNames())
        commands.append({ name, UserCommandSeq(name, kMissingVersion) });
    SortUserCommands(commands);
    for (const TUserCommandEntry& command : std::as_const(commands))
        menu->insertAction(separator, commandItem(command.Name, *menu));
}

QList<TUserCommandMenuItem> UserCommandMenuItems()
{
    QList<TUserCommandMenuItem> items;
    if (QMenu* menu = MainCommandMenu())
        for (QAction* action : GeneratedMenuItems(*menu, CommandMenuSeparator))
            items.append({ action->text(), action->shortcut(), action->property(SeqProperty).toInt() });
    return items;
}
