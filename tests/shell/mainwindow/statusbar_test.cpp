#include "shell/mainwindow/klstsbar.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusTipEvent>

#include <gtest/gtest.h>

namespace {

// A main window with a button inside; hints of the button and of an action are sent as the platform does.
struct HintedWindow
{
    HintedWindow()
    {
        button = new QPushButton("button", &window);
        window.setCentralWidget(button);
        action = new QAction("action", &window);
        action->setStatusTip("action hint");
    }

    void sendHints()
    {
        QStatusTipEvent hint("button hint");
        QApplication::sendEvent(button, &hint);
        action->showStatusText(button);
    }

    QMainWindow window;
    QPushButton* button;
    QAction* action;
};

TEST(StatusBarTest, ControlHintsNeverReachTheBar)
{
    HintedWindow plain;
    auto* stock = new QStatusBar;
    plain.window.setStatusBar(stock);
    QSignalSpy stockMessages(stock, &QStatusBar::messageChanged);
    plain.sendHints();
    ASSERT_EQ(stockMessages.count(), 2); // the route both hints take into a stock bar

    HintedWindow main;
    auto* bar = new TklStatusBar;
    main.window.setStatusBar(bar);
    bar->SetPanels({ { 100, Qt::AlignRight }, { 20, Qt::AlignCenter }, { 50 } });
    bar->SetPanelText(2, "3 objects");
    QSignalSpy messages(bar, &QStatusBar::messageChanged);
    main.sendHints();
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(bar->currentMessage(), "");
    EXPECT_EQ(bar->PanelText(0), "");
    EXPECT_EQ(bar->PanelText(1), "");
    EXPECT_EQ(bar->PanelText(2), "3 objects");
}

} // namespace
