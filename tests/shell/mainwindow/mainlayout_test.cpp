/*
 * Pins down the pure calculations behind the main window's layout: the byte form of a tool bar
 * rectangle, the correction of window coordinates, the limits of the work space size and the
 * cascading of child windows. Each function is called directly with numbers, so no window or
 * application object is involved.
 */
#include "shell/mainwindow/mainlayout.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolBarRect, StoredAsFourLittleEndianIntegersLeftTopRightBottom)
{
    // The last two integers are the edges just past the rectangle, not QRect's own right() and
    // bottom(), which are one less: 11 + 278 = 289 = 0x121 and -2 + 24 = 22 = 0x16.
    const QByteArray bytes = ToolBarRectBytes(QRect(11, -2, 278, 24));
    EXPECT_EQ(bytes.toHex(), QByteArray("0b000000feffffff2101000016000000"));
    EXPECT_EQ(ToolBarRectFromBytes(bytes), QRect(11, -2, 278, 24));
}

TEST(ToolBarRect, OtherLengthsAreNotARect)
{
    EXPECT_FALSE(ToolBarRectFromBytes(QByteArray(15, '\0')));
    EXPECT_FALSE(ToolBarRectFromBytes(QByteArray(17, '\0')));
    EXPECT_FALSE(ToolBarRectFromBytes({}));
}

TEST(PullOntoScreen, OnlyCoordinatesOffTheScreenBecomeZero)
{
    EXPECT_EQ(PullOntoScreen(2500, 1920), 0);
    EXPECT_EQ(PullOntoScreen(-1, 1920), 0);
    EXPECT_EQ(PullOntoScreen(1920, 1920), 1920);
    EXPECT_EQ(PullOntoScreen(0, 1920), 0);
    EXPECT_EQ(PullOntoScreen(700, 1920), 700);
}

TEST(ClampWorkSpaceSize, AtLeastOneAtMostHalfTheClient)
{
    EXPECT_EQ(ClampWorkSpaceSize(0, 700), 1);
    EXPECT_EQ(ClampWorkSpaceSize(-5, 700), 1);
    EXPECT_EQ(ClampWorkSpaceSize(5000, 700), 350);
    EXPECT_EQ(ClampWorkSpaceSize(5000, 701), 350);
    EXPECT_EQ(ClampWorkSpaceSize(46, 700), 46);
}

} // namespace

TEST(CascadeBounds, EveryTitleBarStaysInsideTheAreaAndLargeWindowsShrink)
{
    const QSize area(800, 500);
    // The offset grows by 150 per window. The third starts at (300, 300), where 500 x 200 is left
    // and its 300 x 200 just fits; a fourth at (450, 450) would have a height of only 50.
    const QList<QRect> bounds
        = CascadeBounds({ QSize(300, 200), QSize(1200, 900), QSize(300, 200), QSize(300, 200) }, area, 150);
    EXPECT_EQ(bounds[0], QRect(0, 0, 300, 200));
    EXPECT_EQ(bounds[1], QRect(150, 150, 650, 350)) << "a window larger than what is left shrinks to it";
    EXPECT_EQ(bounds[2], QRect(300, 300, 300, 200).intersected(QRect(QPoint(), area)));
    EXPECT_EQ(bounds[3].topLeft(), QPoint(0, 0)) << "too little left: the cascade starts again";
    for (const QRect& placed : bounds)
        EXPECT_TRUE(QRect(QPoint(), area).contains(placed)) << placed.x() << "," << placed.y();
}
