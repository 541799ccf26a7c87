#include "shell/forms/klapplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, QtsOwnTextsFollowTheLocaleAndGoWithoutATranslation)
{
    ASSERT_TRUE(InstallQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan)));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "キャンセル");
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Undo"), "&Undo");
    EXPECT_FALSE(InstallQtTranslations(QLocale::c()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

} // namespace
