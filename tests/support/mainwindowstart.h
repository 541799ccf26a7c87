#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

// Shows the main window and runs its start-up as far as the program does before the user acts: the first
// activation, and the first logon, which waits for the window's first paint.
inline void showMainWindow(QWidget& window)
{
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
}

} // namespace testsupport
