#pragma once

#include <QDateTime>
#include <QString>

namespace platform::excel {

// One cell's value with its type. Texts are always stored as texts: a text that looks like a formula or a
// number stays the text it is.
struct CellValue
{
    enum class Kind { Empty, Number, Text, Boolean, DateTime };

    Kind kind = Kind::Empty;
    double number = 0;
    bool boolean = false;
    QString text;
    QDateTime dateTime;

    static CellValue empty() { return {}; }
    static CellValue ofNumber(double value)
    {
        CellValue v;
        v.kind = Kind::Number;
        v.number = value;
        return v;
    }
    static CellValue ofText(const QString& value)
    {
        CellValue v;
        v.kind = Kind::Text;
        v.text = value;
        return v;
    }
    static CellValue ofBoolean(bool value)
    {
        CellValue v;
        v.kind = Kind::Boolean;
        v.boolean = value;
        return v;
    }
    static CellValue ofDateTime(const QDateTime& value)
    {
        CellValue v;
        v.kind = Kind::DateTime;
        v.dateTime = value;
        return v;
    }
};

// A date and time as the workbook's serial number (days since 1899-12-30, the time as the fraction).
double SerialDateTime(const QDateTime& value);

} // namespace platform::excel
