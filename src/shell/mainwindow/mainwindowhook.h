#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// While a modeless dialog such as the find dialog is the active window, the application's keyboard
// shortcuts that belong to other windows are swallowed, so typing in the dialog fires no menu command.
// The dialog registers itself when it becomes active and clears the registration when it is deactivated.
void SetModelessDialog(QWidget* dialog);
QWidget* ModelessDialog();

// True when the event is consumed: a shortcut of another window while a modeless dialog is registered.
bool MainWindowHook(QObject* receiver, QEvent* event);

// Installs MainWindowHook on the application for as long as it lives.
class TMainWindowHook : public QObject
{
public:
    TMainWindowHook();
    ~TMainWindowHook() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
