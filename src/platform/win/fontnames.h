#pragma once

#include <QString>

namespace platform::win {

// The family to ask Qt for in place of a Windows font name: its installed counterpart, or the name itself. Text
// controls that pass family names on as Latin-1 (the editor control does) need this ASCII name, since they
// cannot carry "ＭＳ ゴシック" through.
QString installedFontFamily(const QString& windowsName);

// Maps the Windows font names that settings and windows use ("ＭＳ ゴシック", "MS UI Gothic", "ＭＳ 明朝", ...) to
// the installed Noto CJK faces of the same kind: the fixed-pitch Gothic to Noto Sans Mono CJK JP, the
// proportional Gothic faces to Noto Sans CJK JP, the Mincho faces to Noto Serif CJK JP. Stored settings keep the
// Windows names. Needs a QGuiApplication; later calls do nothing.
void installFontSubstitutes();

} // namespace platform::win
