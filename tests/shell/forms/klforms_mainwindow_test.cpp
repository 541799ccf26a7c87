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

} // namespace
