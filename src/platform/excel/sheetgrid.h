#pragma once

#include <QString>
#include <QStringList>

namespace platform::excel {

// The size of a worksheet.
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;
// The longest text one cell holds.
inline constexpr int MaxCellText = 32767;
// The longest sheet name.
inline constexpr int MaxSheetName = 31;

// The letters of a column from its index counted from 0 (0 = "A", 26 = "AA").
QString ColumnName(int column);
// A cell reference from row and column counted from 0 ("C5").
QString CellName(int row, int column);
// Row and column counted from 0 of a reference such as "C5"; false when it is none.
bool ParseCellName(const QString& name, int& row, int& column);

// A name a sheet may carry: the characters [ ] : * ? / \ removed, quotes at either end removed, cut to 31
// characters; "Sheet1" when nothing is left.
QString CleanSheetName(const QString& name);
// CleanSheetName(name), made different (ignoring letter case) from every name of taken by a number in
// parentheses at its end, within 31 characters.
QString UniqueSheetName(const QString& name, const QStringList& taken);

} // namespace platform::excel
