#include "shell/forms/klstyle.h"

#include "shell/icononfirstuse.h"

#include <QPointer>
#include <QStyleOption>

QIcon TklStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // the icon follows the writing direction of the button it was asked for
    QStyleOption direction;
    direction.direction = option ? option->direction : QGuiApplication::layoutDirection();
    return IconOnFirstUse([style = QPointer<const QStyle>(baseStyle()), standardIcon, direction] {
        return style ? style->standardIcon(standardIcon, &direction) : QIcon();
    });
}
