#pragma once

#include "shell/settings/klsettingsection.h"

#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <span>

class QAction;

// One stored shortcut: the value name in the key "SHORTCUT", the main window's action it belongs to and the
// action's designed shortcut in text form.
struct TShortcutEntry
{
    const char* valueName;
    const char* actionName;
    const char* designShortcut;
};

// The 83 stored shortcuts in their reading order.
std::span<const TShortcutEntry> ShortcutTable();

// The text form of a shortcut, as menus show it ("Ctrl+Shift+F", "F5", "Del"); empty for no shortcut.
QString ShortCutToText(const QKeySequence& shortcut);
// The shortcut of a text form; no shortcut for an empty text or one that is not a single key combination.
QKeySequence TextToShortCut(const QString& text);

// The shortcuts of the main window's actions by action name. They start as designed, are read from and
// written to the key "SHORTCUT", and are set on the actions of the window they are applied to; while that
// window lives, its actions are the current shortcuts.
class TklShortcutKeys : public TklSettingsSection
{
public:
    TklShortcutKeys();

    QString KeyName() const override;

    // The live action's shortcut while the window lives, else the remembered one.
    QKeySequence shortcut(const QString& actionName) const;
    void setShortcut(const QString& actionName, const QKeySequence& shortcut);

    // A stored "none" means the user removed the shortcut; a missing, empty or unreadable value keeps the
    // current one. The save writes "none" for an action without a shortcut.
    void Load(TklRegistry& registry) override;
    void Save(TklRegistry& registry) override;

    // Sets the shortcut of each action of the window found by its object name, and follows that window.
    void applyTo(QWidget* mainWindow);

private:
    QAction* liveAction(const QString& actionName) const;
    void takeFromWindow();
    void putOnWindow() const;

    QHash<QString, QKeySequence> m_shortcuts;
    QPointer<QWidget> m_window;
};

TklShortcutKeys& GlobalShortcutKeys();

// Gives the main window's actions their shortcuts; called once the actions exist.
void ApplyShortcuts(QWidget* mainWindow);
