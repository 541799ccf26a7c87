#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "support/dialogscript.h"
#include "workbench/fsqllog.h"
#include "workbench/sqlhistory.h"

#include "controls/klcomctrls.h"

#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

class SqlLogWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSettingsUnit();
        GlobalOption.TempDir = dir.path() + QStringLiteral("/temp/");
        for (const char* text : { "SELECT 'OLD' FROM DUAL", "SELECT 'NEW' FROM DUAL" })
            sqlhistory::AddHistoryEntry(SQLLogHisList, GlobalOption.TempDir, 5, text);
    }
    void TearDown() override { FinalizeSettingsUnit(); }

    QTemporaryDir dir;
};

TEST_F(SqlLogWindowTest, ChosenRowComesBackWithItsTab)
{
    testsupport::DialogScript dialogs;
    dialogs.window("TfrmSQLLog", [](QDialog& dialog) {
        auto& log = static_cast<TfrmSQLLog&>(dialog);
        EXPECT_EQ(log.lstSQL->topLevelItemCount(), 2);
        EXPECT_EQ(log.lstSQL->topLevelItem(0)->text(1), "SELECT 'NEW' FROM DUAL");
        log.lstSQL->setCurrentItem(log.lstSQL->topLevelItem(1));
        log.btnSelectClick();
        return 0;
    });
    EXPECT_EQ(TfrmSQLLog::ShowWindow(nullptr), "H1");
}

TEST_F(SqlLogWindowTest, RegisteredFavouritesAreChosenOnTheirTab)
{
    testsupport::DialogScript dialogs;
    dialogs.window("TfrmSQLLog", [](QDialog& dialog) {
        auto& log = static_cast<TfrmSQLLog&>(dialog);
        log.lstSQL->topLevelItem(0)->setSelected(true);
        log.lstSQL->topLevelItem(1)->setSelected(true);
        log.btnRegistClick();
        log.pagSQLList->setCurrentIndex(1);
        EXPECT_EQ(log.lstSQL->topLevelItemCount(), 2);
        // The upper history row comes first.
        EXPECT_EQ(log.lstSQL->topLevelItem(0)->text(1), "SELECT 'NEW' FROM DUAL");
        log.lstSQL->setCurrentItem(log.lstSQL->topLevelItem(0));
        log.RenameSelected("mine");
        log.btnSelectClick();
        return 0;
    });
    dialogs.message("お気に入りSQLに登録しました。", IDOK);
    EXPECT_EQ(TfrmSQLLog::ShowWindow(nullptr), "F0");
    ASSERT_EQ(SQLLogFavList.size(), 2);
    EXPECT_EQ(sqlhistory::FavouriteTitle(SQLLogFavList[0]), "mine");
}

} // namespace

TEST_F(SqlLogWindowTest, EveryToolButtonIsShownWholeAtTheDefaultSize)
{
    testsupport::DialogScript dialogs;
    dialogs.window("TfrmSQLLog", [](QDialog& dialog) {
        auto& log = static_cast<TfrmSQLLog&>(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&log));
        for (QAction* action : log.tolCmd->actions()) {
            if (action->isSeparator())
                continue;
            const QWidget* button = log.tolCmd->widgetForAction(action);
            EXPECT_NE(button, nullptr) << action->text().toStdString();
            if (!button)
                continue;
            EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
            EXPECT_TRUE(log.tolCmd->rect().contains(button->geometry())) << action->text().toStdString();
        }
        return 0;
    });
    TfrmSQLLog::ShowWindow(nullptr);
}
