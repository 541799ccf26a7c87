#pragma once

#include "controls/klcomctrls.h"

// The shortcut editor of the options dialogs: one top-level node per menu and below it one node per main-window
// command, its text the command's caption and its first sub item the command's shortcut as text. A key released
// on a command node assigns the shortcut it forms (Space removes it); a shortcut another command holds already
// is refused with a warning. While the list has the focus F1 is a key like the others, not the help request.
class TklShortcutList : public TklTreeView
{
    Q_OBJECT
public:
    explicit TklShortcutList(QWidget* parent = nullptr);

    // Fills the nodes from the current shortcuts, every node expanded, scrolled to the first one.
    void Fill();
    // A key released on the selected node; errors of the handling are swallowed.
    void ShortCutKey(int key, Qt::KeyboardModifiers modifiers);
    // Gives every command node's shortcut to its command, then lets the connection windows copy them.
    void Store();

    // The keys page of an options dialog: a new list with the instruction below it.
    static QWidget* NewPage(TklShortcutList*& list);

    // The command name of a node; empty for a menu node.
    static QString CommandOf(const QTreeWidgetItem* node);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
