#pragma once

#include <QString>

namespace platform::win {

// The full-width and half-width forms of Japanese text, as the system's locale mapping gives them: the
// printable ASCII characters and the blank against their full-width forms, the half-width katakana and
// punctuation against the full-width ones (a voiced or semi-voiced full-width kana is a half-width kana
// followed by its mark, and such a pair becomes one full-width kana again), and the full-width currency and
// sign characters against their narrow forms. Other characters stay as they are. Texts of any length.
QString toFullWidth(const QString& text);
QString toHalfWidth(const QString& text);

} // namespace platform::win
