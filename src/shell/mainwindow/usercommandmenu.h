#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// One item of the main window's user-command menu: the command's name, its shortcut and its number.
struct TUserCommandMenuItem
{
    QString Caption;
    QKeySequence ShortCut;
    int Seq = 0;
};

// Rebuilds the main window's user-command menu from the command files of the data folder, in the commands'
// order. A file that cannot be read, or is refused, still gets its item, with number 0 and no shortcut.
void SetCommandList();
// The items of the main window's user-command menu in their order; none without a main window.
QList<TUserCommandMenuItem> UserCommandMenuItems();
