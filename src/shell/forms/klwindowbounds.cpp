#include "shell/forms/klwindowbounds.h"

#include "shell/settings/klregistry.h"

#include <QWidget>

void LoadWindowBounds(const QString& key, QWidget& window)
{
    TklRegistry& registry = GlobalRegistry();
    if (!registry.keyExists(key) || !registry.openKey(key, false))
        return;
    const QRect r = window.geometry();
    window.setGeometry(registry.GetInteger(QStringLiteral("Left"), r.x()),
        registry.GetInteger(QStringLiteral("Top"), r.y()), registry.GetInteger(QStringLiteral("Width"), r.width()),
        registry.GetInteger(QStringLiteral("Height"), r.height()));
    registry.closeKey();
}

void SaveWindowBounds(const QString& key, const QWidget& window)
{
    TklRegistry& registry = GlobalRegistry();
    if (!registry.openKey(key, true))
        return;
    const QRect r = window.geometry();
    registry.writeInteger(QStringLiteral("Left"), r.x());
    registry.writeInteger(QStringLiteral("Top"), r.y());
    registry.writeInteger(QStringLiteral("Width"), r.width());
    registry.writeInteger(QStringLiteral("Height"), r.height());
    registry.closeKey();
}

void LoadWindowSize(const QString& key, QWidget& window)
{
    TklRegistry& registry = GlobalRegistry();
    if (!registry.openKey(key, false))
        return;
    window.resize(registry.GetInteger(QStringLiteral("Width"), window.width()),
        registry.GetInteger(QStringLiteral("Height"), window.height()));
    registry.closeKey();
}

void SaveWindowSize(const QString& key, const QWidget& window)
{
    if (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    TklRegistry& registry = GlobalRegistry();
    if (!registry.openKey(key, true))
        return;
    registry.writeInteger(QStringLiteral("Width"), window.width());
    registry.writeInteger(QStringLiteral("Height"), window.height());
    registry.closeKey();
}
