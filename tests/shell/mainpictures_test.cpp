#include "shell/mainpictures.h"

#include <gtest/gtest.h>

#include <QIcon>

// Every picture of the main image list is an icon the installed theme really has: a misspelt name would
// leave a tool button, a tree node or a task button blank.
TEST(MainPictures, EveryPictureHasAnIcon)
{
    const QList<QIcon> pictures = LoadMainPictures();
    ASSERT_EQ(pictures.size(), MainPictureCount());
    for (int number = 0; number < pictures.size(); ++number) {
        EXPECT_FALSE(pictures[number].isNull())
            << "picture " << number << " " << MainPictureIconName(number).toStdString();
        EXPECT_FALSE(pictures[number].pixmap(16, 16).isNull()) << "picture " << number;
    }
}

TEST(MainPictures, KindCodesAndCommandsReachTheirPictures)
{
    const QList<QIcon> pictures = LoadMainPictures();
    for (int number : { 0, 13, 14, 45, 46, 66, 94, 159 })
        EXPECT_LT(number, pictures.size());
    EXPECT_EQ(MainPictureIconName(45), "table");
    // the SQL window's previous and next history entries, not a player's pause and stop
    EXPECT_EQ(MainPictureIconName(29), "go-previous");
    EXPECT_EQ(MainPictureIconName(30), "go-next");
    EXPECT_TRUE(MainPictureIconName(0).isEmpty()) << "picture 0 is the program's own icon";
    EXPECT_TRUE(MainPictureIconName(MainPictureCount()).isEmpty());
}
