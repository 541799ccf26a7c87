#pragma once

#include <QStringList>

// The history lists of input boxes (for example the WHERE condition of one table's data page): the last texts
// typed into a box, kept in the file "<name>.<subName>.ini" of the "TempDir" folder, in the script encoding,
// as keys "00" to "19" of section "WHERE". Errors reading or writing the file reach the caller as exceptions.

// Clears the list and, unless subName is empty, fills it with the stored entries in stored order, empty ones
// skipped.
void LoadMruList(const QString& name, const QString& subName, QStringList& list);

// Stores the first 20 lines of the list as the entries, replacing those stored before; the rest of the file
// stays as it is.
void SaveMruList(const QString& name, const QString& subName, const QStringList& list);
