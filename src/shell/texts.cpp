/*
 * Trims, cuts, searches and measures texts and converts database values, as free functions that
 * keep no state of their own. Positions count from 1 with 0 for not found, so the functions shift
 * them by one against QString, which counts from 0. RemoveEmptyLines depends on a global option,
 * the width conversions hand over to the platform layer, and VariantToInt builds on
 * VariantToFloat.
 */
#include "shell/texts.h"

#include "platform/win/widthmap.h"
#include "shell/settings/klcompanionoptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isSingleByte(char32_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F);
}

} // namespace

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QString CopyRange(const QString& text, int first, int last)
{
    // A first below 1 is raised to 1: positions -1 to 2 of "ABCDE" give "AB", while 4 to 3 gives
    // an empty text.
    const int from = std::max(first, 1);
    return last < from ? QString() : text.mid(from - 1, last - from + 1);
}

int PosFrom(const QString& sub, const QString& text, int start)
{
    if (start < 1 || start > text.size() || sub.isEmpty())
        return 0;
    // indexOf gives -1 for no match, which the added 1 turns into 0.
    return int(text.indexOf(sub, start - 1)) + 1;
}

bool IsInList(const QString& text, const QStringList& texts)
{
    return texts.contains(text, Qt::CaseSensitive);
}

bool ContainsAny(const QString& text, const QStringList& texts, bool exact)
{
    if (exact)
        return IsInList(text, texts);
    return std::any_of(texts.begin(), texts.end(),
        [&text](const QString& element) { return !element.isEmpty() && text.contains(element); });
}

void RemoveEmptyLines(QStringList& lines)
{
    if (GlobalScriptOption.NullLine)
        lines.removeIf([](const QString& line) { return line.isEmpty(); });
}

int TextByteLength(const QString& text)
{
    int length = 0;
    // Going by code points makes a surrogate pair one character of width 2.
    for (char32_t c : text.toUcs4())
        length += isSingleByte(c) ? 1 : 2;
    return length;
}

QString ToUnicodeHex(const QString& text, int byteLimit)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    // The cut counts bytes and can split a character: "A" gives 4100, with a limit of 1 just 41.
    if (byteLimit >= 0)
        bytes.truncate(byteLimit);
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

QString ToFullWidth(const QString& text)
{
    return platform::win::toFullWidth(text);
}

QString ToHalfWidth(const QString& text)
{
    return platform::win::toHalfWidth(text);
}

double VariantToFloat(const QVariant& value, double defaultValue)
{
    bool ok = false;
    const double number = value.isNull() ? 0 : value.toDouble(&ok);
    return ok ? number : defaultValue;
}

qint32 VariantToInt(const QVariant& value, qint32 defaultValue)
{
    // NaN stands for a null or unconvertible value. It compares false with both limits below, so
    // the isnan test is what catches it.
    const double number = VariantToFloat(value, std::numeric_limits<double>::quiet_NaN());
    // In the default rounding mode a half goes to the even neighbour: 2.5 becomes 2 and 3.5
    // becomes 4.
    const double rounded = std::nearbyint(number);
    if (std::isnan(rounded) || rounded < std::numeric_limits<qint32>::min()
        || rounded > std::numeric_limits<qint32>::max())
        return defaultValue;
    return qint32(rounded);
}

QDateTime VariantToDateTime(const QVariant& value, const QDateTime& defaultValue)
{
    if (value.isNull())
        return defaultValue;
    const QDateTime dateTime = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
    return dateTime.isValid() ? dateTime : defaultValue;
}
