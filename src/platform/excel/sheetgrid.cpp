/*
 * Converts between counted positions and the names a worksheet uses, and makes sheet names valid
 * and distinct. Positions count from 0 in the program, while rows in cell names count from 1 and
 * column letters have no zero digit.
 */
#include "platform/excel/sheetgrid.h"

#include "platform/excel/cellvalue.h"

namespace platform::excel {

double SerialDateTime(const QDateTime& value)
{
    static const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(value.date()));
    const double milliseconds = double(value.time().msecsSinceStartOfDay());
    // A day has 86400000 milliseconds, so 18:00 adds 0.75.
    return days + milliseconds / 86400000.0;
}

QString ColumnName(int column)
{
    QString name;
    // Letters are found from the last to the first, with 1 taken off each time because A stands
    // for 1: column 27 gives n = 28, then B, then n = 1 and A, so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString CellName(int row, int column)
{
    return ColumnName(column) + QString::number(row + 1);
}

bool ParseCellName(const QString& name, int& row, int& column)
{
    qsizetype i = 0;
    int col = 0;
    while (i < name.size() && name[i].isLetter() && name[i].unicode() < 128) {
        col = col * 26 + (name[i].toUpper().unicode() - u'A' + 1);
        // Checked at each letter, so a long run of letters cannot overflow the number.
        if (col > MaxColumns)
            return false;
        ++i;
    }
    bool ok = false;
    const int r = name.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1 || r > MaxRows)
        return false;
    // The results are set only on success: "C5" gives row 4 and column 2.
    row = r - 1;
    column = col - 1;
    return true;
}

QString CleanSheetName(const QString& name)
{
    QString clean;
    for (QChar c : name) {
        if (!QStringView(u"[]:*?/\\").contains(c))
            clean += c;
    }
    while (clean.startsWith(u'\''))
        clean.remove(0, 1);
    clean.truncate(MaxSheetName);
    // The end is trimmed after the cut, since the cut can leave a quote as the last character.
    while (clean.endsWith(u'\''))
        clean.chop(1);
    return clean.isEmpty() ? QStringLiteral("Sheet1") : clean;
}

QString UniqueSheetName(const QString& name, const QStringList& taken)
{
    const QString base = CleanSheetName(name);
    QString candidate = base;
    for (int n = 2; taken.contains(candidate, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        // The number is put on the base, not on the last candidate, and the base is shortened to
        // fit: a name of 31 characters keeps 28 before "(2)".
        candidate = base.left(MaxSheetName - int(suffix.size())) + suffix;
    }
    return candidate;
}

} // namespace platform::excel
