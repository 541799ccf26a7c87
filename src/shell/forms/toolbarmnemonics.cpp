#include "shell/forms/toolbarmnemonics.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// The window a tool bar answers its letters in: the MDI child it sits in, or else its top-level window.
QWidget* KeyScope(QWidget* widget)
{
    while (widget && !widget->isWindow() && !qobject_cast<QMdiSubWindow*>(widget))
        widget = widget->parentWidget();
    return widget;
}

// Whether the command runs on Alt and the key: the underlined letter of its button's own caption when the button
// has one (a button may read otherwise than its command), else of the command's text.
bool RunsOn(const QAction* action, const QWidget* button, int key)
{
    if (!action || action->isSeparator() || !action->isVisible() || !action->isEnabled())
        return false;
    const auto* toolButton = qobject_cast<const QToolButton*>(button);
    QKeySequence mnemonic = toolButton ? QKeySequence::mnemonic(toolButton->text()) : QKeySequence();
    if (mnemonic.isEmpty())
        mnemonic = QKeySequence::mnemonic(action->text());
    return !mnemonic.isEmpty() && mnemonic[0].key() == key;
}

// Whether a menu of the main window's menu bar opens on Alt and the key. The bar's plain items (the news links) are
// no menus: a tool bar's letter keeps the key over them.
bool OpensMenu(const QWidget* window, int key)
{
    const auto* main = qobject_cast<const QMainWindow*>(window);
    const QWidget* bar = main ? main->menuWidget() : nullptr;
    if (!bar || !bar->isVisible())
        return false;
    const QList<QAction*> menus = bar->actions();
    return std::any_of(menus.begin(), menus.end(), [key](const QAction* menu) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(menu->text());
        return menu->menu() && menu->isVisible() && menu->isEnabled() && !mnemonic.isEmpty()
            && mnemonic[0].key() == key;
    });
}

// The command of the focused window's tool bars whose underlined letter is the key. The main window's own tool
// bars are left out, and so are the letters of its menus: its menu bar answers them.
QAction* ToolBarCommand(QWidget* focus, int key)
{
    QWidget* scope = KeyScope(focus);
    if (!scope || qobject_cast<QMainWindow*>(scope) || OpensMenu(scope->window(), key))
        return nullptr;
    for (QToolBar* bar : scope->findChildren<QToolBar*>()) {
        if (!bar->isVisible() || KeyScope(bar) != scope)
            continue;
        for (QAction* action : bar->actions())
            if (RunsOn(action, bar->widgetForAction(action), key))
                return action;
    }
    for (QToolButton* button : scope->findChildren<QToolButton*>()) {
        if (button->isVisible() && !qobject_cast<QToolBar*>(button->parentWidget()) && KeyScope(button) == scope
            && RunsOn(button->defaultAction(), button, key))
            return button->defaultAction();
    }
    return nullptr;
}

class TToolBarMnemonics : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers held
            = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
        if (held != Qt::AltModifier)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || watched != focus)
            return false;
        QAction* command = ToolBarCommand(focus, key->key());
        if (!command)
            return false;
        // taking the override keeps the key from every shortcut; the press that follows runs the command
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        else
            command->trigger();
        return true;
    }
};

} // namespace

void InstallToolBarMnemonics()
{
    static QPointer<QObject> installed;
    if (installed)
        return;
    installed = new TToolBarMnemonics(qApp);
    qApp->installEventFilter(installed);
}
