#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

namespace platform::excel {

// The cell formats of a workbook's style part. New formats are made from existing ones with another
// number format, so that a cell keeps its borders, fonts and fills when it gets a text or date format.
class CellStyles
{
public:
    // Number formats every workbook knows.
    static constexpr int TextFormat = 49; // "@"
    static constexpr int DateFormat = 14;
    static constexpr int DateTimeFormat = 22;

    explicit CellStyles(const QByteArray& xml);

    // The format like style (-1: the default) with the number format; made once and reused.
    int withNumberFormat(int style, int numberFormat);
    bool changed() const { return m_changed; }
    QByteArray xml() const;

private:
    QByteArray m_before;
    QByteArray m_after;
    QByteArray m_listTag;
    QList<QByteArray> m_formats; // each <xf> element of the cell formats
    QHash<qint64, int> m_made;
    bool m_changed = false;
};

} // namespace platform::excel
