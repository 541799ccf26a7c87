/*
 * Checks that shortcuts meant for other windows are held back while a modeless dialog is
 * registered. SetModelessDialog stores the dialog in state shared by the whole process, and
 * MainWindowHook compares it with the action's window and returns true to swallow the event.
 * TMainWindowHook puts that decision in front of real event delivery.
 */
#include "shell/mainwindow/mainwindowhook.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QShortcutEvent>

#include <gtest/gtest.h>

namespace {

class MainWindowHookTest : public ::testing::Test
{
protected:
    // The registration outlives a test, so it is cleared before the dialog member is destroyed.
    void TearDown() override { SetModelessDialog(nullptr); }

    QWidget mainWindow;
    QAction* mainAction = new QAction(&mainWindow);
    // Declared after its parent so that it is destroyed first and detaches itself; the other way
    // round the parent would try to delete a member.
    QDialog dialog { &mainWindow };
    QAction* dialogAction = new QAction(&dialog);
    QShortcutEvent shortcut { QKeySequence("Ctrl+F"), 1 };
};

TEST_F(MainWindowHookTest, ShortcutsPassWhileNoModelessDialogIsActive)
{
    EXPECT_FALSE(MainWindowHook(mainAction, &shortcut));
}

TEST_F(MainWindowHookTest, ActiveModelessDialogSwallowsOtherWindowsShortcutsOnly)
{
    SetModelessDialog(&dialog);
    EXPECT_TRUE(MainWindowHook(mainAction, &shortcut));
    EXPECT_FALSE(MainWindowHook(dialogAction, &shortcut));
    QEvent keyPress(QEvent::KeyPress);
    EXPECT_FALSE(MainWindowHook(mainAction, &keyPress));
}

TEST_F(MainWindowHookTest, InstalledHookStopsTheShortcutReachingTheAction)
{
    TMainWindowHook hook;
    SetModelessDialog(&dialog);
    int fired = 0;
    QObject::connect(mainAction, &QAction::triggered, [&] { ++fired; });
    QCoreApplication::sendEvent(mainAction, &shortcut);
    EXPECT_EQ(fired, 0);
    SetModelessDialog(nullptr);
    QCoreApplication::sendEvent(mainAction, &shortcut);
    EXPECT_EQ(fired, 1);
}

TEST(MainWindowHookRegistration, ClosedDialogUnregistersItself)
{
    auto* dialog = new QDialog;
    SetModelessDialog(dialog);
    // Nothing resets the registration here, so the pointer has to become null through the deletion
    // itself.
    delete dialog;
    EXPECT_EQ(ModelessDialog(), nullptr);
}

} // namespace
