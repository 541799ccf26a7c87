#pragma once

#include <QStringList>

namespace statspacktexts {

// The section titles of the STATSPACK report and their descriptions, in the same order: a title that also stands
// indented in the report follows with one leading blank and the same description.
void GetItemDescTable(QStringList& ValueList, QStringList& DescList);

// The phrase a click on a report row selects, as the keyword colouring reads a heading: the row up to the end of
// the word at the character index and then the letters, digits 1 to 9, "(", ")" and "-" that follow, single
// blanks included; empty when no word is there.
QString ReportTextAt(const QString& row, int charIndex);

} // namespace statspacktexts
