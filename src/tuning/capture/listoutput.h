#pragma once

#include <QString>

class QTreeWidget;

// The output commands of the capture windows' result lists.
namespace listoutput {

// Asks for a workbook (base name + the Excel extension in the "ExcelDir" folder) and writes the column captions
// and every row into it, line breaks in cells as blanks.
void ToExcel(const QTreeWidget& list, const QString& baseName);
// Copies every row, without captions, with the separator the "PasteColumn" option or the question chooses.
void ToClipboard(const QTreeWidget& list);
// A cell's text on one line.
QString OneLine(QString text);

} // namespace listoutput
