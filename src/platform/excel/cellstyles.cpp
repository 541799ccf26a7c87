/*
 * Takes the style part apart around its list of cell formats, adds formats to that list and puts
 * the part together again. The constructor keeps the text before and after the list untouched, so
 * fonts, fills and borders pass through as they came. A cell refers to a format by its place in
 * the list, so formats are only appended and earlier places stay valid.
 */
#include "platform/excel/cellstyles.h"

#include "platform/excel/sheetwriter.h"

#include <QRegularExpression>

namespace platform::excel {

CellStyles::CellStyles(const QByteArray& xml)
{
    const qsizetype open = xml.indexOf("<cellXfs");
    const qsizetype close = xml.indexOf("</cellXfs>");
    // A missing end tag gives -1, which is below open, so this one test covers both tags.
    if (open < 0 || close < open)
        throw WorkbookError(QStringLiteral("The workbook has no cell formats"));
    const qsizetype tagEnd = xml.indexOf('>', open);
    m_before = xml.left(open);
    m_listTag = xml.mid(open, tagEnd - open + 1);
    m_after = xml.mid(close);
    const QString body = QString::fromUtf8(xml.mid(tagEnd + 1, close - tagEnd - 1));
    static const QRegularExpression element(
        QStringLiteral("<xf\\b[^>]*?(/>|>.*?</xf>)"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = element.globalMatch(body); it.hasNext();)
        m_formats.append(it.next().captured(0).toUtf8());
    // withNumberFormat falls back to format 0, so the list must never be empty.
    if (m_formats.isEmpty())
        throw WorkbookError(QStringLiteral("The workbook has no cell formats"));
}

int CellStyles::withNumberFormat(int style, int numberFormat)
{
    // A style outside the list, -1 included, counts as format 0 and shares its cache entry.
    const int base = style >= 0 && style < m_formats.size() ? style : 0;
    // The base goes in the upper 32 bits and the number format in the lower, so no two pairs share
    // a key.
    const qint64 key = (qint64(base) << 32) | quint32(numberFormat);
    if (auto it = m_made.constFind(key); it != m_made.constEnd())
        return *it;
    QString xf = QString::fromUtf8(m_formats[base]);
    static const QRegularExpression numFmt(QStringLiteral("\\snumFmtId=\"[^\"]*\""));
    static const QRegularExpression apply(QStringLiteral("\\sapplyNumberFormat=\"[^\"]*\""));
    xf.remove(numFmt);
    xf.remove(apply);
    // Position 3 is just behind "<xf"; the old attributes are removed first because XML forbids an
    // attribute twice.
    xf.insert(3, QStringLiteral(" numFmtId=\"%1\" applyNumberFormat=\"1\"").arg(numberFormat));
    m_formats.append(xf.toUtf8());
    m_changed = true;
    const int made = int(m_formats.size() - 1);
    m_made.insert(key, made);
    return made;
}

QByteArray CellStyles::xml() const
{
    static const QRegularExpression count(QStringLiteral("\\scount=\"[^\"]*\""));
    QString tag = QString::fromUtf8(m_listTag);
    tag.remove(count);
    // Position 8 is just behind "<cellXfs"; the count must include the appended formats.
    tag.insert(8, QStringLiteral(" count=\"%1\"").arg(m_formats.size()));
    QByteArray out = m_before + tag.toUtf8();
    for (const QByteArray& xf : m_formats)
        out += xf;
    return out + m_after;
}

} // namespace platform::excel
