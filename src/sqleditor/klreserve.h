#pragma once

#include <QStringList>
#include <QStringView>

// The built-in reserved words of Oracle SQL and PL/SQL (upper case, alphabetical order).

// Appends the built-in words in their order; the list is neither cleared nor sorted.
void LoadReservedWords(QStringList& list);

int BuiltInReservedWordCount();

// True when the word, compared without case, is one of the built-in words. The user's own list of
// reserved words plays no part here.
bool IsBuiltInReservedWord(QStringView word);
