#pragma once

#include <QString>

class QTreeWidget;

// The clipboard and Excel outputs of a list window's list: its column captions and rows as shown.
namespace listoutput {

// The list's text with the separator: the captions first when headings are wanted, then one line per row, each line
// ended by CR LF. A value holding the separator, a double quote or a line break is put in double quotes (inner
// quotes doubled) so that it stays one cell.
QString ListText(const QTreeWidget& list, QChar separator, bool headings);

// To the clipboard after the options PasteTitle, PasteColumn and PasteDialog; true when it was copied.
bool ToClipboard(const QTreeWidget& list);

// To a new workbook: the save dialog proposes the ExcelDir option's folder, the prefix, today's date and the ExcelExt
// option; the workbook replaces an existing file only once it is written. True when a file was written.
bool ToExcel(const QTreeWidget& list, const QString& prefix);

} // namespace listoutput
