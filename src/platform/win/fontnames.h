#pragma once

namespace platform::win {

// Maps the Windows font names that settings and windows use ("ＭＳ ゴシック", "MS UI Gothic", "ＭＳ 明朝", ...) to
// the installed Noto CJK faces of the same kind: the fixed-pitch Gothic to Noto Sans Mono CJK JP, the
// proportional Gothic faces to Noto Sans CJK JP, the Mincho faces to Noto Serif CJK JP. Stored settings keep the
// Windows names. Needs a QGuiApplication; later calls do nothing.
void installFontSubstitutes();

} // namespace platform::win
