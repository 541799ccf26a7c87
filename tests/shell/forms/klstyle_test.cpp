#include "shell/forms/klstyle.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QStyleOption>

// The toolbar extension icons are read when first drawn, and then look as the platform's style draws them, in
// the direction of the button that asked; every other standard icon comes from the platform's style at once.
TEST(TklStyleTest, StandardIconsLookAsThePlatformStyleDrawsThem)
{
    TklStyle style;
    const QStyle* platform = style.baseStyle();
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const QStyleOption* const options[] = { nullptr, &rightToLeft };
    for (const QStyleOption* option : options) {
        for (const QStyle::StandardPixmap icon : { QStyle::SP_ToolBarHorizontalExtensionButton,
                 QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_DialogOkButton }) {
            const QImage ours = style.standardIcon(icon, option, nullptr).pixmap(16, 16).toImage();
            EXPECT_FALSE(ours.isNull()) << icon;
            EXPECT_EQ(ours, platform->standardIcon(icon, option, nullptr).pixmap(16, 16).toImage()) << icon;
        }
    }
}
