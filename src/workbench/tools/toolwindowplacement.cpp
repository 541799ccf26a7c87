/*
 * Carries a tool window's state and bounds between sessions through the settings registry. Storing
 * and restoring derive the same key from the window's name, so both must be given the same one. A
 * value missing from the key falls back to the window's current coordinate or size.
 */
#include "workbench/tools/toolwindowplacement.h"

#include "shell/forms/klforms.h"
#include "shell/settings/klregistry.h"

#include <QCursor>
#include <QStyle>
#include <QWidget>

namespace toolwindowplacement {
enum { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };
} // namespace toolwindowplacement

bool RestoreToolWindowPlacement(QWidget& window, TklRegistry& reg, const QString& name, TPlacementOrigin origin)
{
    using namespace toolwindowplacement;
    const QString key = TklForm::FormSettingsKey(name);
    const bool stored = reg.openKey(key, false);
    // A missing key is created here for the caller's later writes; when that fails too, the window
    // is left untouched.
    if (!stored && !reg.openKey(key, true))
        return false;
    const int state = stored ? reg.GetInteger(QStringLiteral("WindowState"), wsNormal) : wsNormal;
    // A maximised window takes neither position nor size, whatever the origin.
    if (state == wsMaximized) {
        window.setWindowState(Qt::WindowMaximized);
        return stored;
    }
    if (origin == TPlacementOrigin::AtCursor) {
        const int caption = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        window.move(QCursor::pos() - QPoint(caption, caption));
    } else if (stored) {
        window.move(
            reg.GetInteger(QStringLiteral("Left"), window.x()), reg.GetInteger(QStringLiteral("Top"), window.y()));
    }
    if (stored)
        window.resize(reg.GetInteger(QStringLiteral("Width"), window.width()),
            reg.GetInteger(QStringLiteral("Height"), window.height()));
    return stored;
}

bool StoreToolWindowPlacement(const QWidget& window, TklRegistry& reg, const QString& name)
{
    using namespace toolwindowplacement;
    if (!reg.openKey(TklForm::FormSettingsKey(name), true))
        return false;
    const bool maximized = window.isMaximized();
    reg.writeInteger(QStringLiteral("WindowState"), maximized ? wsMaximized : wsNormal);
    // The bounds of a maximised window are not written, so those of its last normal state stay in
    // the key.
    if (maximized)
        return true;
    reg.writeInteger(QStringLiteral("Left"), window.x());
    reg.writeInteger(QStringLiteral("Top"), window.y());
    reg.writeInteger(QStringLiteral("Width"), window.width());
    reg.writeInteger(QStringLiteral("Height"), window.height());
    return true;
}
