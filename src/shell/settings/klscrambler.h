#pragma once

#include <QByteArray>

// The reversible scrambler of saved passwords: keeps a password from being readable at a glance, nothing
// more (it uses no key of the user). Input and output are 8-bit texts.

// The scrambled form of a text: two symbols per character of the text padded with blanks to 64 characters,
// plus four. Every call draws fresh random symbols; an empty text gives an empty result.
QByteArray ScrambleText(const QByteArray& plain);

// The text ScrambleText was given, with blanks and control characters removed from both ends. A text of
// fewer than six symbols, or one that cannot be rebuilt, gives an empty result.
QByteArray UnscrambleText(const QByteArray& scrambled);
