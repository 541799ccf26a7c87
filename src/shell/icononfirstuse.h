#pragma once

#include <QIcon>

#include <functional>

// An icon made when it is first drawn or asked about, not when it is created: the icons of menus, windows and
// hidden buttons that are not on screen at start-up cost nothing until they show. name is the icon's theme name,
// if any.
QIcon IconOnFirstUse(std::function<QIcon()> make, const QString& name = {});
