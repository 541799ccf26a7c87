// The window base talks to the main window only through its narrow interface: a stand-in main window sees
// every request.
#include "shell/settingsfixture.h"

#include "shell/forms/klforms.h"
#include "shell/mainwindow/kltaskbutton.h"
#include "support/scopedoverride.h"
#include "support/standinmainwindow.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

class ToolWindow : public TklForm
{
public:
    using TklForm::TklForm;

protected:
    void FormCreate() override
    {
        SetObjType(45);
        CreateTaskButton();
    }
};

// A window designed larger than the main window's free room.
class WideWindow : public ToolWindow
{
public:
    explicit WideWindow(QWidget* AOwner)
        : ToolWindow(AOwner)
    {
        resize(700, 400);
    }
};

using WindowBaseMainWindowTest = SettingsFixture;

TEST_F(WindowBaseMainWindowTest, AWindowIsPlacedPicturedAndListedThroughTheMainWindowInterface)
{
    testsupport::StandInMainWindow main;
    testsupport::ScopedMainWindow scoped(&main);
    auto* form = TklForm::Create<ToolWindow>(main.Widget());
    form->setWindowTitle("TOOL");

    ASSERT_EQ(main.MDIChildren(), QWidgetList { form });
    EXPECT_EQ(form->OwnerForm(), nullptr) << "the main window owns no connection";
    ASSERT_EQ(main.buttons.size(), 1);
    EXPECT_EQ(main.buttons[0], form->TaskButton());
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_TRUE(main.requests.contains("picture 45"));

    form->TaskButton()->click();
    EXPECT_EQ(main.requests.last(), "show TOOL");

    form->FormFrame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.buttons.isEmpty());
    EXPECT_TRUE(main.MDIChildren().isEmpty());
}

TEST_F(WindowBaseMainWindowTest, AWindowLargerThanTheFreeRoomIsKeptInsideTheArea)
{
    testsupport::StandInMainWindow main;
    testsupport::ScopedMainWindow scoped(&main);
    main.area.resize(500, 300);
    main.area.show();
    auto* first = TklForm::Create<ToolWindow>(main.Widget());
    auto* second = TklForm::Create<WideWindow>(main.Widget());
    const QRect room = main.area.viewport()->rect();
    for (TklForm* form : { static_cast<TklForm*>(first), static_cast<TklForm*>(second) })
        EXPECT_TRUE(room.contains(form->FormFrame()->geometry()));
}

TEST_F(WindowBaseMainWindowTest, ALoopMessageGivesWayToTheDefaultEvenWhenTheLoopFails)
{
    testsupport::StandInMainWindow main;
    testsupport::ScopedMainWindow scoped(&main);
    EXPECT_THROW(
        {
            const TLoopMessage progress;
            progress.Show(1, 3);
            throw std::runtime_error("stopped");
        },
        std::runtime_error);
    EXPECT_EQ(main.requests, QStringList({ "loop 1/3", "default message" }));
}

} // namespace
