#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Presses F1 on a widget, focused through the window system, and gives the help page that came up (its resource
// path; empty when none did). The help window is closed again.
QString helpPageOnF1(QWidget& widget);

} // namespace testsupport
