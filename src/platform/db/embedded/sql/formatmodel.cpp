#include "platform/db/embedded/sql/formatmodel.h"

#include "platform/db/embedded/oraerror.h"

#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

#include <cmath>

namespace platform::db::embedded {

namespace {

const char* const kMonths[] = { "JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER",
    "OCTOBER", "NOVEMBER", "DECEMBER" };
const char* const kDays[] = { "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY" };

// The format elements, longest first so that a prefix never wins.
const QStringList& elements()
{
    static const QStringList list = { "SYYYY", "YYYY", "RRRR", "MONTH", "HH24", "HH12", "FF1", "FF2", "FF3", "FF4",
        "FF5", "FF6", "FF7", "FF8", "FF9", "A.M.", "P.M.", "YYY", "MON", "DAY", "DDD", "YY", "RR", "MM", "DD", "DY",
        "HH", "MI", "SS", "FF", "AM", "PM", "FM", "Y", "D", "Q" };
    return list;
}

// The format element starting at a position of a model (as the list spells it), or null for other text. Only the
// elements with the same first letter are compared: this runs for every character of a model, for every row.
const QString* elementAt(const QString& model, qsizetype at)
{
    const QChar first = model[at].toUpper();
    for (const QString& e : elements()) {
        if (e[0] == first && QStringView(model).mid(at, e.size()).compare(e, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

QString caseLike(const QString& word, const QString& element)
{
    if (element.size() > 1 && element[0].isUpper() && element[1].isLower())
        return word.left(1) + word.mid(1).toLower();
    if (element[0].isLower())
        return word.toLower();
    return word;
}

QString pad(qint64 value, int width, bool fillMode)
{
    return fillMode ? QString::number(value) : QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Dates carry no zone; they are labelled with the local offset of the moment the program started, which keeps
// their wall-clock fields and avoids a zone lookup per value.
int localOffset()
{
    static const int offset = QDateTime::currentDateTime().offsetFromUtc();
    return offset;
}

QDateTime wallClock(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::OffsetFromUTC, localOffset());
}

} // namespace

QString storeDate(const QDateTime& value)
{
    // "yyyy-MM-dd HH:mm:ss", written by hand: this runs for every date a function returns.
    const QDate d = value.date();
    const QTime t = value.time();
    if (!d.isValid() || d.year() < 0 || d.year() > 9999)
        return value.toString(kStoredDateFormat);
    char buffer[20];
    auto put = [&](int at, int number, int width) {
        for (int i = width - 1; i >= 0; --i, number /= 10)
            buffer[at + i] = char('0' + number % 10);
    };
    put(0, d.year(), 4);
    buffer[4] = '-';
    put(5, d.month(), 2);
    buffer[7] = '-';
    put(8, d.day(), 2);
    buffer[10] = ' ';
    put(11, t.hour(), 2);
    buffer[13] = ':';
    put(14, t.minute(), 2);
    buffer[16] = ':';
    put(17, t.second(), 2);
    return QString::fromLatin1(buffer, 19);
}

std::optional<QDateTime> readStoredDate(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    return readStoredDate(latin.constData(), latin.size());
}

std::optional<QDateTime> readStoredDate(const char* text, qsizetype n)
{
    // "yyyy-MM-dd[ HH:mm:ss[.fff...]]", read by hand: this runs for every date of every fetched row.
    auto digits = [&](qsizetype at, int count, int& out) {
        out = 0;
        for (int i = 0; i < count; ++i) {
            if (at + i >= n || text[at + i] < '0' || text[at + i] > '9')
                return false;
            out = out * 10 + (text[at + i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (n < 10 || text[4] != '-' || text[7] != '-' || !digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day))
        return std::nullopt;
    if (n >= 19
        && (text[10] != ' ' || text[13] != ':' || text[16] != ':' || !digits(11, 2, hour) || !digits(14, 2, minute)
            || !digits(17, 2, second)))
        return std::nullopt;
    int msec = 0;
    if (n > 20 && text[19] == '.') {
        int scale = 100;
        for (qsizetype i = 20; i < n && i < 23 && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            msec += (text[i] - '0') * scale;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return wallClock(date, time);
}

QString formatDate(const QDateTime& value, const QString& model)
{
    QString out;
    bool fill = false;
    const QDate d = value.date();
    const QTime t = value.time();
    qsizetype i = 0;
    while (i < model.size()) {
        if (model[i] == u'"') {
            const qsizetype close = model.indexOf(u'"', i + 1);
            out += model.mid(i + 1, (close < 0 ? model.size() : close) - i - 1);
            i = close < 0 ? model.size() : close + 1;
            continue;
        }
        const QString* known = elementAt(model, i);
        const QString element = known ? model.mid(i, known->size()) : QString();
        if (element.isEmpty()) {
            out += model[i++];
            continue;
        }
        i += element.size();
        const QString u = element.toUpper();
        if (u == u"FM")
            fill = !fill;
        else if (u == u"YYYY" || u == u"RRRR" || u == u"SYYYY")
            out += pad(d.year(), 4, false);
        else if (u == u"YYY")
            out += pad(d.year() % 1000, 3, false);
        else if (u == u"YY" || u == u"RR")
            out += pad(d.year() % 100, 2, false);
        else if (u == u"Y")
            out += QString::number(d.year() % 10);
        else if (u == u"MM")
            out += pad(d.month(), 2, fill);
        else if (u == u"MONTH") {
            QString name = caseLike(QString::fromLatin1(kMonths[d.month() - 1]), element);
            out += fill ? name : name.leftJustified(9);
        } else if (u == u"MON")
            out += caseLike(QString::fromLatin1(kMonths[d.month() - 1]).left(3), element);
        else if (u == u"DD")
            out += pad(d.day(), 2, fill);
        else if (u == u"DDD")
            out += pad(d.dayOfYear(), 3, fill);
        else if (u == u"D")
            out += QString::number(d.dayOfWeek() % 7 + 1);
        else if (u == u"DAY") {
            QString name = caseLike(QString::fromLatin1(kDays[d.dayOfWeek() - 1]), element);
            out += fill ? name : name.leftJustified(9);
        } else if (u == u"DY")
            out += caseLike(QString::fromLatin1(kDays[d.dayOfWeek() - 1]).left(3), element);
        else if (u == u"HH24")
            out += pad(t.hour(), 2, fill);
        else if (u == u"HH" || u == u"HH12")
            out += pad(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, fill);
        else if (u == u"MI")
            out += pad(t.minute(), 2, fill);
        else if (u == u"SS")
            out += pad(t.second(), 2, fill);
        else if (u.startsWith(u"FF")) {
            const int digits = u.size() == 3 ? u.mid(2).toInt() : 6;
            out += QStringLiteral("%1")
                       .arg(t.msec() * 1000, 6, 10, QLatin1Char('0'))
                       .left(digits)
                       .leftJustified(digits, u'0');
        } else if (u == u"AM" || u == u"PM")
            out += caseLike(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), element);
        else if (u == u"A.M." || u == u"P.M.")
            out += caseLike(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), element);
        else if (u == u"Q")
            out += QString::number((d.month() - 1) / 3 + 1);
    }
    return out;
}

QDateTime parseDate(const QString& text, const QString& model)
{
    // Oracle takes a missing year or month from the current date.
    const QDate today = QDateTime::currentDateTimeUtc().addSecs(localOffset()).date();
    int year = today.year();
    int month = today.month();
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    bool pm = false;
    bool hour12 = false;
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < text.size() && text[p].isSpace())
            ++p;
    };
    auto readNumber = [&](int maxDigits) {
        skipBlanks();
        qsizetype start = p;
        while (p < text.size() && p - start < maxDigits && text[p].isDigit())
            ++p;
        if (p == start)
            raise(1858);
        return QStringView(text).mid(start, p - start).toInt();
    };
    qsizetype i = 0;
    while (i < model.size()) {
        if (model[i] == u'"') {
            const qsizetype close = model.indexOf(u'"', i + 1);
            const qsizetype len = (close < 0 ? model.size() : close) - i - 1;
            p += len;
            i = close < 0 ? model.size() : close + 1;
            continue;
        }
        const QString* known = elementAt(model, i);
        const QString element = known ? *known : QString();
        if (element.isEmpty()) {
            // Punctuation in the model matches any punctuation (or nothing) in the text.
            if (p < text.size() && !text[p].isLetterOrNumber())
                ++p;
            ++i;
            continue;
        }
        i += element.size();
        if (element == u"FM")
            continue;
        if (p >= text.size())
            raise(1840);
        if (element == u"YYYY" || element == u"SYYYY" || element == u"RRRR")
            year = readNumber(4);
        else if (element == u"YY" || element == u"RR") {
            const qsizetype start = p;
            year = readNumber(element == u"RR" ? 4 : 2);
            if (p - start <= 2)
                year += year < 50 || element == u"YY" ? 2000 : 1900;
        } else if (element == u"MM")
            month = readNumber(2);
        else if (element == u"MON" || element == u"MONTH") {
            skipBlanks();
            int found = 0;
            for (int m = 0; m < 12 && !found; ++m) {
                const QString name = QString::fromLatin1(kMonths[m]);
                if (text.mid(p, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                    p += name.size();
                    found = m + 1;
                } else if (text.mid(p, 3).compare(name.left(3), Qt::CaseInsensitive) == 0) {
                    p += 3;
                    found = m + 1;
                }
            }
            if (!found)
                raise(1843);
            month = found;
        } else if (element == u"DD")
            day = readNumber(2);
        else if (element == u"HH24")
            hour = readNumber(2);
        else if (element == u"HH" || element == u"HH12") {
            hour = readNumber(2);
            hour12 = true;
            if (hour < 1 || hour > 12)
                raise(1849);
        } else if (element == u"MI")
            minute = readNumber(2);
        else if (element == u"SS")
            second = readNumber(2);
        else if (element.startsWith(u"FF")) {
            const qsizetype start = p;
            const int value = readNumber(9);
            msec = int(value * std::pow(10.0, 3 - double(p - start)));
        } else if (element == u"AM" || element == u"PM" || element == u"A.M." || element == u"P.M.") {
            skipBlanks();
            pm = text.mid(p, 1).compare(QStringLiteral("P"), Qt::CaseInsensitive) == 0;
            p += element.size();
        } else if (element == u"DY" || element == u"DAY") {
            while (p < text.size() && text[p].isLetter())
                ++p;
        } else {
            readNumber(4);
        }
    }
    skipBlanks();
    if (p < text.size())
        raise(1830);
    if (hour12)
        hour = hour % 12 + (pm ? 12 : 0);
    if (month < 1 || month > 12)
        raise(1843);
    if (hour > 23)
        raise(1850);
    if (minute > 59)
        raise(1851);
    if (second > 59)
        raise(1852);
    if (year < 1 || year > 9999)
        raise(1841);
    const QDate date(year, month, 1);
    if (day < 1 || day > date.daysInMonth())
        raise(1847);
    return wallClock(QDate(year, month, day), QTime(hour, minute, second, msec));
}

QString numberText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        QString text = QString::number(d, 'g', 15);
        if (text.startsWith(u"0."))
            text.remove(0, 1);
        else if (text.startsWith(u"-0."))
            text.remove(1, 1);
        return text;
    }
    return value.toString();
}

QString formatNumber(double value, const QString& model)
{
    QString m = model.toUpper();
    const bool fill = m.startsWith(u"FM");
    if (fill)
        m.remove(0, 2);
    const bool sign = m.startsWith(u'S') || m.endsWith(u"MI");
    m.remove(u'S');
    m.remove(QStringLiteral("MI"));
    const bool dollar = m.contains(u'$');
    m.remove(u'$');
    m.replace(u'G', u',');
    m.replace(u'D', u'.');
    const qsizetype dot = m.indexOf(u'.');
    const QString intPart = dot < 0 ? m : m.left(dot);
    const int decimals = dot < 0 ? 0 : int(m.size() - dot - 1);
    const qint64 digitsAllowed = intPart.count(u'9') + intPart.count(u'0');
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString whole = digits.section(u'.', 0, 0);
    const QString frac = decimals > 0 ? digits.section(u'.', 1) : QString();
    if (whole.size() > digitsAllowed)
        return QString(int(model.size()) + 1, u'#');
    if (whole == u"0" && !intPart.contains(u'0'))
        whole.clear();
    // Lay the digits into the integer part of the model from the right.
    QString laid;
    qsizetype w = whole.size() - 1;
    for (qsizetype k = intPart.size() - 1; k >= 0; --k) {
        const QChar c = intPart[k];
        if (c == u',') {
            if (w >= 0)
                laid.prepend(u',');
            else if (!fill)
                laid.prepend(u' ');
        } else if (w >= 0) {
            laid.prepend(whole[w--]);
        } else if (c == u'0') {
            laid.prepend(u'0');
        } else if (!fill) {
            laid.prepend(u' ');
        }
    }
    QString result = laid + (dot >= 0 ? QStringLiteral(".") + frac : QString());
    const QString signText
        = value < 0 ? QStringLiteral("-") : (sign ? QStringLiteral("+") : (fill ? QString() : QStringLiteral(" ")));
    result = (dollar ? QStringLiteral("$") : QString()) + result;
    const qsizetype firstDigit = result.indexOf(QRegularExpression(QStringLiteral("[^ ]")));
    result.insert(firstDigit < 0 ? result.size() : firstDigit, signText);
    if (!fill && firstDigit > 0 && !signText.isEmpty() && result.startsWith(u' '))
        result.remove(0, 1);
    return result;
}

} // namespace platform::db::embedded
