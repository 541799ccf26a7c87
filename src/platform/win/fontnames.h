#pragma once

#include <QString>

namespace platform::win {

// The family to ask Qt for in place of a Windows font name: its installed counterpart, or the name itself. Text
// controls that pass family names on as Latin-1 (the editor control does) need this ASCII name, since they
// cannot carry "ＭＳ ゴシック" through.
QString installedFontFamily(const QString& windowsName);

// The family a font list shows for a stored font name: the name when such a family is installed, else its
// installed counterpart.
QString shownFontFamily(const QString& storedName);
// The name to store for the family chosen in a font list: the stored name while the list still shows it (a Windows
// name stays one), else the chosen family.
QString chosenFontName(const QString& storedName, const QString& chosenFamily);

// Whether an installed family is one of fixed pitch. The CJK mono face counts, though the font database reports it
// proportional for its double-width glyphs.
bool isFixedPitchFamily(const QString& family);

// Maps the Windows font names that settings and windows use ("ＭＳ ゴシック", "MS UI Gothic", "ＭＳ 明朝", ...) to
// the installed Noto CJK faces of the same kind: the fixed-pitch Gothic to Noto Sans Mono CJK JP, the
// proportional Gothic faces to Noto Sans CJK JP, the Mincho faces to Noto Serif CJK JP. Stored settings keep the
// Windows names. Needs a QGuiApplication; later calls do nothing.
void installFontSubstitutes();

} // namespace platform::win
