#include "platform/db/embedded/sql/formatmodel.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/functions/datenames.h"
#include "platform/db/embedded/sql/functions/timezones.h"
#include "platform/db/embedded/sql/number/decimalcharacter.h"
#include "platform/db/exactnumber.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

namespace platform::db::embedded {

namespace {

// Japanese day names, Monday first: "月曜日" in full, "月" abbreviated.
const char16_t kJapaneseDays[] = u"月火水木金土日";
const char* const kRomanMonths[] = { "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII" };
constexpr qint64 kLastJulianDay = 5373484; // 31 December 9999

// The date format elements, longest first so that a prefix never wins.
const QStringList& dateElements()
{
    static const QStringList list = { "SYYYY", "SYEAR", "SSSSS", "Y,YYY", "MONTH", "YYYY", "IYYY", "RRRR", "HH24",
        "HH12", "YEAR", "A.M.", "P.M.", "A.D.", "B.C.", "FF1", "FF2", "FF3", "FF4", "FF5", "FF6", "FF7", "FF8", "FF9",
        "SCC", "YYY", "IYY", "MON", "DAY", "DDD", "TZH", "TZM", "TZR", "TZD", "YY", "IY", "RR", "MM", "DD", "DY", "HH",
        "MI", "SS", "FF", "AM", "PM", "AD", "BC", "CC", "IW", "WW", "RM", "DL", "DS", "TS", "FM", "FX", "Y", "I", "D",
        "J", "W", "Q", "X" };
    return list;
}

// The numeric date elements, each with the width it is padded to outside fill mode.
enum class NumericElement : quint8 {
    None,
    Year,
    Year3,
    Year2,
    Year1,
    IsoYear4,
    IsoYear3,
    IsoYear2,
    IsoYear1,
    Century,
    Quarter,
    Month,
    WeekOfYear,
    IsoWeek,
    WeekOfMonth,
    DayOfWeek,
    Day,
    DayOfYear,
    Julian,
    Hour24,
    Hour12,
    Minute,
    Second,
    SecondsOfDay
};

struct NumericDefinition
{
    NumericElement kind;
    int width;
};

NumericDefinition numericDefinition(const QString& element)
{
    static const QHash<QString, NumericDefinition> definitions
        = { { "YYYY", { NumericElement::Year, 4 } }, { "RRRR", { NumericElement::Year, 4 } },
              { "SYYYY", { NumericElement::Year, 4 } }, { "YYY", { NumericElement::Year3, 3 } },
              { "YY", { NumericElement::Year2, 2 } }, { "RR", { NumericElement::Year2, 2 } },
              { "Y", { NumericElement::Year1, 1 } }, { "IYYY", { NumericElement::IsoYear4, 4 } },
              { "IYY", { NumericElement::IsoYear3, 3 } }, { "IY", { NumericElement::IsoYear2, 2 } },
              { "I", { NumericElement::IsoYear1, 1 } }, { "CC", { NumericElement::Century, 2 } },
              { "SCC", { NumericElement::Century, 2 } }, { "Q", { NumericElement::Quarter, 1 } },
              { "MM", { NumericElement::Month, 2 } }, { "WW", { NumericElement::WeekOfYear, 2 } },
              { "IW", { NumericElement::IsoWeek, 2 } }, { "W", { NumericElement::WeekOfMonth, 1 } },
              { "D", { NumericElement::DayOfWeek, 1 } }, { "DD", { NumericElement::Day, 2 } },
              { "DDD", { NumericElement::DayOfYear, 3 } }, { "J", { NumericElement::Julian, 7 } },
              { "HH", { NumericElement::Hour12, 2 } }, { "HH12", { NumericElement::Hour12, 2 } },
              { "HH24", { NumericElement::Hour24, 2 } }, { "MI", { NumericElement::Minute, 2 } },
              { "SS", { NumericElement::Second, 2 } }, { "SSSSS", { NumericElement::SecondsOfDay, 5 } } };
    return definitions.value(element, { NumericElement::None, 0 });
}

// What a piece of a date model is, decided once when the model is read.
enum class PieceKind : quint8 { Literal, FillMode, Exact, Numeric, Other };

// What an element reads from a text converted to a date; None for the elements no conversion reads.
enum class InputElement : quint8 {
    None,
    Year,
    YearWithComma,
    ShortYear,
    Month,
    MonthName,
    RomanMonth,
    Day,
    DayOfYear,
    Julian,
    Hour24,
    Hour12,
    Minute,
    Second,
    SecondsOfDay,
    Fraction,
    Meridian,
    Era,
    DayName,
    DayOfWeek,
    RadixPoint,
    ZoneHour,
    ZoneMinute,
    ZoneName
};

InputElement inputElement(const QString& element)
{
    static const QHash<QString, InputElement> elements = { { "YYYY", InputElement::Year },
        { "SYYYY", InputElement::Year }, { "Y,YYY", InputElement::YearWithComma }, { "YYY", InputElement::ShortYear },
        { "YY", InputElement::ShortYear }, { "RR", InputElement::ShortYear }, { "RRRR", InputElement::ShortYear },
        { "Y", InputElement::ShortYear }, { "MM", InputElement::Month }, { "MON", InputElement::MonthName },
        { "MONTH", InputElement::MonthName }, { "RM", InputElement::RomanMonth }, { "DD", InputElement::Day },
        { "DDD", InputElement::DayOfYear }, { "J", InputElement::Julian }, { "HH24", InputElement::Hour24 },
        { "HH", InputElement::Hour12 }, { "HH12", InputElement::Hour12 }, { "MI", InputElement::Minute },
        { "SS", InputElement::Second }, { "SSSSS", InputElement::SecondsOfDay }, { "AM", InputElement::Meridian },
        { "PM", InputElement::Meridian }, { "A.M.", InputElement::Meridian }, { "P.M.", InputElement::Meridian },
        { "AD", InputElement::Era }, { "BC", InputElement::Era }, { "A.D.", InputElement::Era },
        { "B.C.", InputElement::Era }, { "DY", InputElement::DayName }, { "DAY", InputElement::DayName },
        { "D", InputElement::DayOfWeek }, { "X", InputElement::RadixPoint }, { "TZH", InputElement::ZoneHour },
        { "TZM", InputElement::ZoneMinute }, { "TZR", InputElement::ZoneName }, { "TZD", InputElement::ZoneName } };
    if (element.startsWith(u"FF"))
        return InputElement::Fraction;
    return elements.value(element, InputElement::None);
}

// One piece of a parsed date model: a format element with its suffixes, or literal text.
struct DatePiece
{
    QString element; // upper-cased element, empty for literal text
    QString written; // as the model spells it (its case chooses the case of words)
    QString literal;
    bool th = false;
    bool sp = false;
    PieceKind kind = PieceKind::Literal;
    NumericDefinition numeric { NumericElement::None, 0 };
    // SYYYY and SCC: a sign or a blank before the digits.
    bool signedYear = false;
    InputElement input = InputElement::None;
};

// Sets what a piece is once its element and suffixes are read.
void classify(DatePiece& piece)
{
    piece.numeric = numericDefinition(piece.element);
    piece.signedYear = piece.element == u"SYYYY" || piece.element == u"SCC";
    piece.input = inputElement(piece.element);
    if (piece.element.isEmpty())
        piece.kind = PieceKind::Literal;
    else if (piece.element == u"FM")
        piece.kind = PieceKind::FillMode;
    else if (piece.element == u"FX")
        piece.kind = PieceKind::Exact;
    else if (piece.numeric.kind != NumericElement::None)
        piece.kind = PieceKind::Numeric;
    else
        piece.kind = PieceKind::Other;
}

bool startsWithAt(const QString& model, qsizetype at, QStringView word)
{
    return QStringView(model).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Splits a date model into its pieces; ORA-01821 for letters that form no element.
std::vector<DatePiece> parseDateModel(const QString& model)
{
    std::vector<DatePiece> pieces;
    qsizetype i = 0;
    while (i < model.size()) {
        const QChar c = model[i];
        if (c == u'"') {
            const qsizetype close = model.indexOf(u'"', i + 1);
            pieces.push_back({ {}, {}, model.mid(i + 1, (close < 0 ? model.size() : close) - i - 1) });
            i = close < 0 ? model.size() : close + 1;
            continue;
        }
        if (!c.isLetter()) {
            pieces.push_back({ {}, {}, QString(c) });
            ++i;
            continue;
        }
        const QString* found = nullptr;
        for (const QString& e : dateElements()) {
            if (startsWithAt(model, i, e)) {
                found = &e;
                break;
            }
        }
        if (!found)
            raise(ora::kDateFormatNotRecognized);
        DatePiece piece { *found, model.mid(i, found->size()), {} };
        i += found->size();
        for (const char* suffix : { "SPTH", "THSP", "SP", "TH" }) {
            const QString s = QString::fromLatin1(suffix);
            if (startsWithAt(model, i, s)) {
                piece.sp = s.contains(QStringLiteral("SP"));
                piece.th = s.contains(QStringLiteral("TH"));
                i += s.size();
                break;
            }
        }
        classify(piece);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

using DateModel = std::shared_ptr<const std::vector<DatePiece>>;

// Parsed models are kept: a model is read once and applied to every row of a query. Each thread remembers the
// model it used last, so that the rows of a query find theirs without taking the lock.
DateModel dateModel(const QString& model)
{
    thread_local QString lastText;
    thread_local DateModel last;
    if (last && lastText == model)
        return last;
    static QMutex mutex;
    static QHash<QString, DateModel> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(model);
    if (it == cache.end()) {
        if (cache.size() > 256)
            cache.clear();
        it = cache.insert(model, std::make_shared<const std::vector<DatePiece>>(parseDateModel(model)));
    }
    lastText = model;
    last = it.value();
    return last;
}

QString caseLike(const QString& word, const QString& element)
{
    if (element.size() > 1 && element[0].isUpper() && element[1].isLower())
        return word.left(1) + word.mid(1).toLower();
    if (element[0].isLower())
        return word.toLower();
    return word;
}

QString capitalizeWords(const QString& words)
{
    QString out = words.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = !c.isLetter();
    }
    return out;
}

// Letters-case of spelled text: "Ddsp" spells "Five", "ddsp" "five", "DDSP" "FIVE".
QString spelledCase(const QString& words, const QString& element)
{
    if (element.size() > 1 && element[0].isUpper() && element[1].isLower())
        return capitalizeWords(words);
    return element[0].isLower() ? words.toLower() : words;
}

QString spell(qint64 n)
{
    static const char* const small[] = { "ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE",
        "TEN", "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN" };
    static const char* const tens[]
        = { "", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY" };
    if (n < 0)
        return QStringLiteral("MINUS ") + spell(-n);
    if (n < 20)
        return QString::fromLatin1(small[n]);
    if (n < 100)
        return QString::fromLatin1(tens[n / 10]) + (n % 10 ? u'-' + QString::fromLatin1(small[n % 10]) : QString());
    struct Scale
    {
        qint64 size;
        const char* name;
    };
    for (const Scale& s : { Scale { 1000000000, "BILLION" }, Scale { 1000000, "MILLION" }, Scale { 1000, "THOUSAND" },
             Scale { 100, "HUNDRED" } }) {
        if (n >= s.size)
            return spell(n / s.size) + u' ' + QString::fromLatin1(s.name)
                + (n % s.size ? u' ' + spell(n % s.size) : QString());
    }
    return {};
}

QString ordinalSuffix(qint64 n)
{
    const qint64 lastTwo = std::llabs(n) % 100;
    const qint64 last = std::llabs(n) % 10;
    if (lastTwo >= 11 && lastTwo <= 13)
        return QStringLiteral("TH");
    return last == 1 ? QStringLiteral("ST")
        : last == 2  ? QStringLiteral("ND")
        : last == 3  ? QStringLiteral("RD")
                     : QStringLiteral("TH");
}

QString spellOrdinal(qint64 n)
{
    static const QHash<QString, QString> irregular = { { "ONE", "FIRST" }, { "TWO", "SECOND" }, { "THREE", "THIRD" },
        { "FIVE", "FIFTH" }, { "EIGHT", "EIGHTH" }, { "NINE", "NINTH" }, { "TWELVE", "TWELFTH" } };
    QString words = spell(n);
    const qsizetype cut = std::max(words.lastIndexOf(u' '), words.lastIndexOf(u'-')) + 1;
    const QString last = words.mid(cut);
    if (irregular.contains(last))
        return words.left(cut) + irregular.value(last);
    if (last.endsWith(u'Y'))
        return words.left(words.size() - 1) + QStringLiteral("IETH");
    return words + QStringLiteral("TH");
}

// A year as Oracle spells it for YEAR: the century and the rest in pairs ("TWENTY TWENTY-FOUR").
QString spellYear(int year)
{
    const int high = std::abs(year) / 100;
    const int low = std::abs(year) % 100;
    if (high == 0)
        return spell(low);
    return spell(high) + u' ' + (low == 0 ? QStringLiteral("HUNDRED") : spell(low));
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

// The ISO 8601 year of the week a date falls in.
int isoYear(QDate d)
{
    int year = 0;
    d.weekNumber(&year);
    return year;
}

// A date's calendar fields, taken apart once for all the elements of a model.
struct DateFields
{
    explicit DateFields(const QDateTime& value)
        : date(value.date())
        , time(value.time())
    {
        date.getDate(&year, &month, &day);
    }
    QDate date;
    QTime time;
    int year = 0;
    int month = 0;
    int day = 0;
};

// A numeric element's value.
qint64 numericValue(NumericElement element, const DateFields& fields)
{
    const QDate& d = fields.date;
    const QTime& t = fields.time;
    const int absYear = std::abs(fields.year);
    switch (element) {
    case NumericElement::Year:
        return absYear;
    case NumericElement::Year3:
        return absYear % 1000;
    case NumericElement::Year2:
        return absYear % 100;
    case NumericElement::Year1:
        return absYear % 10;
    case NumericElement::IsoYear4:
        return isoYear(d) % 10000;
    case NumericElement::IsoYear3:
        return isoYear(d) % 1000;
    case NumericElement::IsoYear2:
        return isoYear(d) % 100;
    case NumericElement::IsoYear1:
        return isoYear(d) % 10;
    case NumericElement::Century:
        return (absYear + 99) / 100;
    case NumericElement::Quarter:
        return (fields.month - 1) / 3 + 1;
    case NumericElement::Month:
        return fields.month;
    case NumericElement::WeekOfYear:
        return (d.dayOfYear() - 1) / 7 + 1;
    case NumericElement::IsoWeek:
        return d.weekNumber();
    case NumericElement::WeekOfMonth:
        return (fields.day - 1) / 7 + 1;
    case NumericElement::DayOfWeek:
        return d.dayOfWeek() % 7 + 1;
    case NumericElement::Day:
        return fields.day;
    case NumericElement::DayOfYear:
        return d.dayOfYear();
    case NumericElement::Julian:
        return d.toJulianDay();
    case NumericElement::Hour24:
        return t.hour();
    case NumericElement::Hour12:
        return t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    case NumericElement::Minute:
        return t.minute();
    case NumericElement::Second:
        return t.second();
    case NumericElement::SecondsOfDay:
    case NumericElement::None:
        break;
    }
    return t.msecsSinceStartOfDay() / 1000;
}

// Appends a number in decimal digits, with leading zeros after any sign up to the width.
void appendDigits(QString& out, qint64 value, int width)
{
    if (value < 0)
        out += u'-';
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    char16_t digits[24];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (count < width)
        digits[count++] = u'0';
    std::reverse(digits, digits + count);
    out.append(QStringView(digits, count));
}

// TZH and TZM of a value: the hours with their sign, or the minutes, of its offset from UTC.
QString offsetText(const QDateTime& value, bool hours)
{
    const QString offset = offsetName(value.offsetFromUtc());
    return hours ? offset.left(3) : offset.mid(4);
}

QString formatPieces(const std::vector<DatePiece>& pieces, const Moment& value, DateLanguage language);

QString monthName(int month, bool abbreviated, DateLanguage language)
{
    if (language == DateLanguage::Japanese)
        return QString::number(month) + u'月';
    return DateNames::of(language).month(month, abbreviated);
}

QString dayName(int dayOfWeek, bool abbreviated, DateLanguage language)
{
    if (language == DateLanguage::Japanese)
        return QString(QChar(kJapaneseDays[dayOfWeek - 1])) + (abbreviated ? QString() : QStringLiteral("曜日"));
    return DateNames::of(language).day(dayOfWeek, abbreviated);
}

// The digits of a fraction of a second: FFn writes n, FF six or, when the value has more, nine.
QString fractionText(const QString& element, int nanos)
{
    const int digits = element.size() == 3 ? element.mid(2).toInt() : nanos % 1000 != 0 ? 9 : 6;
    QString text;
    appendDigits(text, nanos, 9);
    return text.left(digits);
}

QString formatElement(const DatePiece& p, const Moment& moment, bool fill, DateLanguage language)
{
    const QDateTime& value = moment.value;
    const QDate d = value.date();
    const QTime t = value.time();
    const QString& e = p.element;
    if (p.kind == PieceKind::Numeric) {
        const qint64 number = numericValue(p.numeric.kind, DateFields(value));
        QString text;
        if (p.sp) {
            text = spelledCase(p.th ? spellOrdinal(number) : spell(number), p.written);
        } else {
            if (p.signedYear)
                text += d.year() < 0 ? u'-' : u' ';
            appendDigits(text, number, fill ? 0 : p.numeric.width);
            if (p.th)
                text += caseLike(ordinalSuffix(number), p.written);
        }
        return text;
    }
    if (e == u"Y,YYY")
        return QStringLiteral("%1,%2")
            .arg(std::abs(d.year()) / 1000)
            .arg(std::abs(d.year()) % 1000, 3, 10, QLatin1Char('0'));
    if (e == u"YEAR" || e == u"SYEAR")
        return (e == u"SYEAR" ? QString(d.year() < 0 ? u'-' : u' ') : QString())
            + spelledCase(spellYear(d.year()), p.written);
    // Names are padded to the longest of their kind in the language unless FM is on.
    const bool japanese = language == DateLanguage::Japanese;
    const DateNames& names = DateNames::of(language);
    constexpr int kJapaneseWidth = 3;
    if (e == u"MONTH" || e == u"MON") {
        const bool abbreviated = e == u"MON";
        const QString name = caseLike(monthName(d.month(), abbreviated, language), p.written);
        if (fill || (japanese && abbreviated))
            return name;
        return name.leftJustified(japanese ? kJapaneseWidth : names.monthWidth(abbreviated));
    }
    if (e == u"DAY") {
        const QString name = caseLike(dayName(d.dayOfWeek(), false, language), p.written);
        return fill ? name : name.leftJustified(japanese ? kJapaneseWidth : names.dayWidth());
    }
    if (e == u"DY")
        return caseLike(dayName(d.dayOfWeek(), true, language), p.written);
    if (e == u"RM") {
        const QString roman = caseLike(QString::fromLatin1(kRomanMonths[d.month() - 1]), p.written);
        return fill ? roman : roman.leftJustified(4);
    }
    if (e.startsWith(u"FF"))
        return fractionText(e, moment.nanos);
    if (e == u"AM" || e == u"PM")
        return caseLike(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), p.written);
    if (e == u"A.M." || e == u"P.M.")
        return caseLike(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), p.written);
    if (e == u"AD" || e == u"BC")
        return caseLike(d.year() < 0 ? QStringLiteral("BC") : QStringLiteral("AD"), p.written);
    if (e == u"A.D." || e == u"B.C.")
        return caseLike(d.year() < 0 ? QStringLiteral("B.C.") : QStringLiteral("A.D."), p.written);
    if (e == u"TZH")
        return offsetText(value, true);
    if (e == u"TZM")
        return offsetText(value, false);
    if (e == u"TZR")
        return zoneNameOf(value);
    if (e == u"TZD")
        return value.timeSpec() == Qt::TimeZone ? value.timeZoneAbbreviation() : QString();
    if (e == u"X")
        return QStringLiteral(".");
    if (e == u"DS")
        return formatPieces(*dateModel(QStringLiteral("RRRR/MM/DD")), value, language);
    if (e == u"DL")
        return formatPieces(*dateModel(QStringLiteral("fmDay, Month DD, YYYY")), value, language);
    if (e == u"TS")
        return formatPieces(*dateModel(QStringLiteral("HH24:MI:SS")), value, language);
    return {};
}

QString formatPieces(const std::vector<DatePiece>& pieces, const Moment& value, DateLanguage language)
{
    QString out;
    out.reserve(32);
    bool fill = false;
    const DateFields fields(value.value);
    for (const DatePiece& p : pieces) {
        switch (p.kind) {
        case PieceKind::Literal:
            out += p.literal;
            break;
        case PieceKind::FillMode:
            fill = !fill;
            break;
        case PieceKind::Exact:
            break;
        case PieceKind::Numeric:
            if (!p.sp && !p.th && !p.signedYear) {
                appendDigits(out, numericValue(p.numeric.kind, fields), fill ? 0 : p.numeric.width);
                break;
            }
            out += formatElement(p, value, fill, language);
            break;
        case PieceKind::Other:
            out += formatElement(p, value, fill, language);
            break;
        }
    }
    return out;
}

// The values a numeric element takes.
std::pair<qint64, qint64> numericRange(NumericElement element)
{
    switch (element) {
    case NumericElement::Year:
    case NumericElement::IsoYear4:
        return { 1, 9999 };
    case NumericElement::Year3:
    case NumericElement::IsoYear3:
        return { 0, 999 };
    case NumericElement::Year2:
    case NumericElement::IsoYear2:
        return { 0, 99 };
    case NumericElement::Year1:
    case NumericElement::IsoYear1:
        return { 0, 9 };
    case NumericElement::Century:
        return { 1, 100 };
    case NumericElement::Quarter:
        return { 1, 4 };
    case NumericElement::Month:
        return { 1, 12 };
    case NumericElement::WeekOfYear:
    case NumericElement::IsoWeek:
        return { 1, 53 };
    case NumericElement::WeekOfMonth:
        return { 1, 5 };
    case NumericElement::DayOfWeek:
        return { 1, 7 };
    case NumericElement::Day:
        return { 1, 31 };
    case NumericElement::DayOfYear:
        return { 1, 366 };
    case NumericElement::Julian:
        return { 1, 5373484 };
    case NumericElement::Hour24:
        return { 0, 23 };
    case NumericElement::Hour12:
        return { 1, 12 };
    case NumericElement::Minute:
    case NumericElement::Second:
        return { 0, 59 };
    case NumericElement::SecondsOfDay:
        return { 0, 86399 };
    case NumericElement::None:
        break;
    }
    return { 0, 0 };
}

// The longest spelling of a numeric element's values (DDSP, DDSPTH ...), found once for each element. The Julian day
// goes to millions: no value of it spells longer than 7,777,777 (each group in its longest words), and an ordinal adds
// at most three letters ("SEVENTY", "SEVENTIETH").
int widestSpelled(NumericElement element, bool ordinal)
{
    static QMutex mutex;
    static QHash<int, int> widths;
    const int key = int(element) * 2 + (ordinal ? 1 : 0);
    QMutexLocker lock(&mutex);
    if (const auto known = widths.constFind(key); known != widths.cend())
        return *known;
    const auto spelled = [ordinal](qint64 n) { return int((ordinal ? spellOrdinal(n) : spell(n)).size()); };
    int widest = 0;
    if (element == NumericElement::Julian) {
        widest = int(spell(7777777).size()) + (ordinal ? 3 : 0);
    } else {
        const auto [low, high] = numericRange(element);
        for (qint64 n = low; n <= high; ++n)
            widest = std::max(widest, spelled(n));
    }
    widths.insert(key, widest);
    return widest;
}

int modelWidth(const std::vector<DatePiece>& pieces);

// The most characters one piece of a model writes, in any language.
int pieceWidth(const DatePiece& p)
{
    // TZR writes a region's name where the value has one ("America/Argentina/ComodRivadavia")
    constexpr int kLongestZoneRegion = 32;
    switch (p.kind) {
    case PieceKind::Literal:
        return int(p.literal.size());
    case PieceKind::FillMode:
    case PieceKind::Exact:
        return 0;
    case PieceKind::Numeric: {
        if (p.sp)
            return widestSpelled(p.numeric.kind, p.th);
        const int digits = int(QString::number(numericRange(p.numeric.kind).second).size());
        return (p.signedYear ? 1 : 0) + std::max(digits, p.numeric.width) + (p.th ? 2 : 0);
    }
    case PieceKind::Other:
        break;
    }
    static const QHash<QString, int> widths = { { "Y,YYY", 5 }, { "YEAR", 42 }, { "SYEAR", 43 }, { "MONTH", 9 },
        { "MON", 3 }, { "DAY", 9 }, { "DY", 3 }, { "RM", 4 }, { "AM", 2 }, { "PM", 2 }, { "A.M.", 4 }, { "P.M.", 4 },
        { "AD", 2 }, { "BC", 2 }, { "A.D.", 4 }, { "B.C.", 4 }, { "FF", 9 }, { "TZH", 3 }, { "TZM", 2 },
        { "TZR", kLongestZoneRegion }, { "TZD", 5 }, { "X", 1 } };
    if (p.element.startsWith(u"FF") && p.element.size() == 3)
        return p.element.mid(2).toInt();
    if (p.element == u"DS")
        return modelWidth(*dateModel(QStringLiteral("RRRR/MM/DD")));
    if (p.element == u"DL")
        return modelWidth(*dateModel(QStringLiteral("fmDay, Month DD, YYYY")));
    if (p.element == u"TS")
        return modelWidth(*dateModel(QStringLiteral("HH24:MI:SS")));
    return widths.value(p.element, 0);
}

int modelWidth(const std::vector<DatePiece>& pieces)
{
    int width = 0;
    for (const DatePiece& p : pieces)
        width += pieceWidth(p);
    return width;
}

} // namespace

QString storeDate(const QDateTime& value)
{
    // "yyyy-MM-dd HH:mm:ss", written by hand: this runs for every date a function returns.
    const QDate d = value.date();
    const QTime t = value.time();
    int year = 0;
    int month = 0;
    int day = 0;
    d.getDate(&year, &month, &day);
    if (!d.isValid() || year < 0 || year > 9999)
        return value.toString(kStoredDateFormat);
    char buffer[20];
    auto put = [&](int at, int number, int width) {
        for (int i = width - 1; i >= 0; --i, number /= 10)
            buffer[at + i] = char('0' + number % 10);
    };
    put(0, year, 4);
    buffer[4] = '-';
    put(5, month, 2);
    buffer[7] = '-';
    put(8, day, 2);
    buffer[10] = ' ';
    put(11, t.hour(), 2);
    buffer[13] = ':';
    put(14, t.minute(), 2);
    buffer[16] = ':';
    put(17, t.second(), 2);
    return QString::fromLatin1(buffer, 19);
}

QString storedNow()
{
    return storeDate(QDateTime::currentDateTime());
}

Moment currentMoment()
{
    const qint64 micros
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    constexpr qint64 kMicrosPerSecond = 1'000'000;
    // Finding a local time's offset is slow and the offset changes on whole seconds only: it is looked up once a
    // second, and the moment carries it.
    thread_local qint64 knownSecond = -1;
    thread_local int knownOffset = 0;
    const qint64 second = micros / kMicrosPerSecond - (micros % kMicrosPerSecond < 0 ? 1 : 0);
    if (second != knownSecond) {
        knownOffset = QDateTime::fromSecsSinceEpoch(second).offsetFromUtc();
        knownSecond = second;
    }
    return Moment(QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::OffsetFromUTC, knownOffset),
        int(micros % kMicrosPerSecond) * 1000);
}

Moment::Moment(const QDateTime& at, int fraction)
    : value(at)
    , nanos(fraction)
{
    const QTime t = at.time();
    value.setTime(QTime(t.hour(), t.minute(), t.second(), fraction / 1'000'000));
}

Moment Moment::plusNanos(qint64 count) const
{
    const qint64 total = nanos + count;
    const qint64 seconds = total >= 0 ? total / kNanosPerSecond : (total + 1) / kNanosPerSecond - 1;
    return Moment(value.addSecs(seconds), int(total - seconds * kNanosPerSecond));
}

qint64 Moment::nanosTo(const Moment& later) const
{
    const qint64 seconds = Moment(value, 0).value.msecsTo(Moment(later.value, 0).value) / 1000;
    return seconds * kNanosPerSecond + later.nanos - nanos;
}

Moment Moment::rounded(int digits) const
{
    qint64 unit = 1;
    for (int i = digits; i < kMaxDigits; ++i)
        unit *= 10;
    return Moment(value, 0).plusNanos((nanos + unit / 2) / unit * unit);
}

QString storedWallClock(const Moment& value)
{
    QString text = storeDate(value.value);
    text += u'.';
    appendDigits(text, value.nanos % 1000 != 0 ? value.nanos : value.nanos / 1000, value.nanos % 1000 != 0 ? 9 : 6);
    return text;
}

std::optional<QDateTime> readStoredDate(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    return readStoredDate(latin.constData(), latin.size());
}

std::optional<QDateTime> readStoredDate(const char* text, qsizetype n)
{
    const std::optional<Moment> moment = readStoredMoment(text, n);
    return moment ? std::optional<QDateTime>(moment->value) : std::nullopt;
}

std::optional<Moment> readStoredMoment(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    return readStoredMoment(latin.constData(), latin.size());
}

namespace {

// The number `count` ASCII digits from `at` give; -1 when one is no digit or the text ends before them.
int storedNumber(QByteArrayView text, qsizetype at, int count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<Moment> readStoredMoment(const char* text, qsizetype n)
{
    // "yyyy-MM-dd[ HH:mm:ss[.fff...]]", read by hand: this runs for every date of every fetched row.
    auto digits = [&](qsizetype at, int count, int& out) {
        out = storedNumber(QByteArrayView(text, n), at, count);
        return out >= 0;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (n < 10 || text[4] != '-' || text[7] != '-' || !digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day))
        return std::nullopt;
    if (n >= 19
        && (text[10] != ' ' || text[13] != ':' || text[16] != ':' || !digits(11, 2, hour) || !digits(14, 2, minute)
            || !digits(17, 2, second)))
        return std::nullopt;
    int nanos = 0;
    if (n > 20 && text[19] == '.') {
        int scale = Moment::kNanosPerSecond / 10;
        for (qsizetype i = 20; i < n && i < 29 && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            nanos += (text[i] - '0') * scale;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, nanos / 1'000'000);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // a timestamp with a time zone ends in a blank and the zone's name
    constexpr qsizetype kDateAndTime = 19;
    for (qsizetype i = kDateAndTime; i < n; ++i) {
        if (text[i] == ' ') {
            const auto zoned = tryWallClockIn(date, time, QString::fromLatin1(text + i + 1, n - i - 1));
            return zoned ? std::optional<Moment>(Moment(*zoned, nanos)) : std::nullopt;
        }
    }
    return Moment(wallClock(date, time), nanos);
}

bool isStoredDateAndTime(QByteArrayView text)
{
    const auto number = [&text](qsizetype at, int count) { return storedNumber(text, at, count); };
    constexpr qsizetype kDateAndTime = 19;
    return text.size() >= kDateAndTime && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':'
        && text[16] == ':' && number(0, 4) >= 1 && QDate::isValid(number(0, 4), number(5, 2), number(8, 2))
        && QTime::isValid(number(11, 2), number(14, 2), number(17, 2));
}

QString formatDate(const Moment& value, const QString& model, DateLanguage language)
{
    return formatPieces(*dateModel(model), value, language);
}

int dayOfWeekNamed(const QString& name, DateLanguage language)
{
    const QString written = name.trimmed();
    for (int day = 1; day <= 7; ++day) {
        if (language == DateLanguage::Japanese && written.startsWith(QChar(kJapaneseDays[day - 1])))
            return day;
    }
    // an abbreviation stands for the name without its period ("VEN" of "VENDREDI")
    const DateNames& names = DateNames::of(language);
    for (int day = 1; day <= 7; ++day) {
        QString abbreviation = names.day(day, true);
        if (abbreviation.endsWith(u'.'))
            abbreviation.chop(1);
        if (startsWithAt(written, 0, abbreviation))
            return day;
    }
    return language == DateLanguage::English ? 0 : dayOfWeekNamed(name, DateLanguage::English);
}

QDateTime parseDate(const QString& text, const QString& model, DateLanguage language)
{
    return parseMoment(text, model, language).value;
}

Moment parseMoment(const QString& text, const QString& model, DateLanguage language)
{
    // Oracle takes a missing year or month from the current date, which is read only then.
    std::optional<QDate> currentDate;
    const auto today = [&currentDate] {
        if (!currentDate)
            currentDate = QDateTime::currentDateTimeUtc().addSecs(localOffset()).date();
        return *currentDate;
    };
    constexpr int kUnread = std::numeric_limits<int>::min();
    int year = kUnread;
    int month = kUnread;
    int day = 1;
    int dayOfYear = 0;
    qint64 julian = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int secondsOfDay = -1;
    int nanos = 0;
    bool pm = false;
    bool hour12 = false;
    bool bc = false;
    bool exact = false;
    // TZH and TZM, or TZR: the zone the text names, if it names one
    std::optional<int> zoneHours;
    int zoneMinutes = 0;
    bool zoneWest = false;
    QString zoneName;
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (!exact && p < text.size() && text[p].isSpace())
            ++p;
    };
    auto readNumber = [&](int maxDigits) {
        skipBlanks();
        const qsizetype start = p;
        if (p < text.size() && (text[p] == u'-' || text[p] == u'+'))
            ++p;
        while (p < text.size() && p - start < maxDigits && text[p].isDigit())
            ++p;
        if (p == start || !text[p - 1].isDigit())
            raise(ora::kNonNumericCharacterFound);
        if (exact && p - start != maxDigits)
            raise(ora::kNumberDoesNotMatchFormatLength);
        // ASCII digits are added up at once; other digits are read as QString reads them.
        int value = 0;
        for (qsizetype i = text[start].isDigit() ? start : start + 1; i < p; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return QStringView(text).mid(start, p - start).toInt();
            value = value * 10 + (text[i].unicode() - u'0');
        }
        return text[start] == u'-' ? -value : value;
    };
    const DateNames& languageNames = DateNames::of(language);
    // A month or day name of the language (or English): its number, 0 for none.
    auto readName = [&](bool month) {
        skipBlanks();
        const QStringView rest = QStringView(text).mid(p);
        const auto [number, length] = month ? languageNames.readMonth(rest) : languageNames.readDay(rest);
        p += length;
        return number;
    };
    auto readWord = [&](const char* const* names, int count, int minLength) {
        skipBlanks();
        for (int k = 0; k < count; ++k) {
            const QString name = QString::fromLatin1(names[k]);
            if (startsWithAt(text, p, name)) {
                p += name.size();
                return k + 1;
            }
        }
        for (int k = 0; k < count && minLength > 0; ++k) {
            if (startsWithAt(text, p, QString::fromLatin1(names[k]).left(minLength))) {
                p += minLength;
                return k + 1;
            }
        }
        return 0;
    };
    // "3月" and "火曜日" or "火": false, reading nothing, for any other text.
    auto readJapaneseMonth = [&] {
        skipBlanks();
        qsizetype end = p;
        while (end < text.size() && end - p < 2 && text[end].isDigit())
            ++end;
        const int number = QStringView(text).mid(p, end - p).toInt();
        if (end == p || end >= text.size() || text[end] != u'月' || number < 1 || number > 12)
            return 0;
        p = end + 1;
        return number;
    };
    auto readJapaneseDay = [&] {
        skipBlanks();
        if (p >= text.size() || !QStringView(kJapaneseDays).contains(text[p]))
            return false;
        ++p;
        if (startsWithAt(text, p, u"曜日"))
            p += 2;
        return true;
    };
    const DateModel pieces = dateModel(model);
    for (const DatePiece& piece : *pieces) {
        const QString& e = piece.element;
        if (e.isEmpty()) {
            // Punctuation in the model matches any punctuation (or nothing) in the text; quoted text is skipped.
            if (piece.literal.size() > 1 || piece.literal.front().isLetterOrNumber()) {
                p += piece.literal.size();
            } else if (p < text.size() && !text[p].isLetterOrNumber()) {
                ++p;
            } else if (exact) {
                raise(ora::kLiteralDoesNotMatchFormat);
            }
            continue;
        }
        if (piece.kind == PieceKind::FillMode)
            continue;
        if (piece.kind == PieceKind::Exact) {
            exact = true;
            continue;
        }
        if (p >= text.size()) {
            if (exact)
                raise(ora::kInputTooShortForDateFormat);
            break;
        }
        switch (piece.input) {
        case InputElement::Year:
            year = readNumber(piece.signedYear ? 5 : 4);
            if (year < 0) {
                year = -year;
                bc = true;
            }
            break;
        case InputElement::YearWithComma: {
            const int thousands = readNumber(1);
            if (p < text.size() && text[p] == u',')
                ++p;
            year = thousands * 1000 + readNumber(3);
            break;
        }
        case InputElement::ShortYear: {
            const qsizetype start = p;
            const int digits = int(e.size());
            const bool rounded = e.startsWith(u'R');
            year = readNumber(rounded ? 4 : digits);
            const qsizetype read = p - start;
            if (rounded && read <= 2) {
                // Two digits choose the century nearest to the current year.
                const int current = today().year() % 100;
                const int century = today().year() / 100 * 100;
                year += year < 50 ? (current < 50 ? century : century + 100) : (current < 50 ? century - 100 : century);
            } else if (!rounded) {
                const int base = digits == 3 ? 1000 : digits == 2 ? 100 : 10;
                year += today().year() / base * base;
            }
            break;
        }
        case InputElement::Month:
            month = readNumber(2);
            break;
        case InputElement::MonthName:
            month = language == DateLanguage::Japanese ? readJapaneseMonth() : 0;
            if (!month)
                month = readName(true);
            if (!month)
                raise(ora::kNotAValidMonth);
            break;
        case InputElement::RomanMonth: {
            static const char* const descending[]
                = { "XII", "XI", "X", "IX", "VIII", "VII", "VI", "V", "IV", "III", "II", "I" };
            const int found = readWord(descending, 12, 0);
            if (!found)
                raise(ora::kNotAValidMonth);
            month = 13 - found;
            break;
        }
        case InputElement::Day:
            day = readNumber(2);
            break;
        case InputElement::DayOfYear:
            dayOfYear = readNumber(3);
            break;
        case InputElement::Julian:
            julian = readNumber(7);
            if (julian < 1 || julian > kLastJulianDay)
                raise(ora::kJulianDateOutOfRange);
            break;
        case InputElement::Hour24:
            hour = readNumber(2);
            break;
        case InputElement::Hour12:
            hour = readNumber(2);
            hour12 = true;
            if (hour < 1 || hour > 12)
                raise(ora::kHour12OutOfRange);
            break;
        case InputElement::Minute:
            minute = readNumber(2);
            break;
        case InputElement::Second:
            second = readNumber(2);
            break;
        case InputElement::SecondsOfDay:
            secondsOfDay = readNumber(5);
            if (secondsOfDay > 86399)
                raise(ora::kSecondsInDayOutOfRange);
            break;
        case InputElement::Fraction: {
            skipBlanks();
            const qsizetype start = p;
            nanos = readNumber(9);
            for (qsizetype digits = p - start; digits < 9; ++digits)
                nanos *= 10;
            break;
        }
        case InputElement::Meridian: {
            skipBlanks();
            const bool japanese = startsWithAt(text, p, u"午前") || startsWithAt(text, p, u"午後");
            pm = startsWithAt(text, p, u"P") || startsWithAt(text, p, u"午後");
            p += japanese ? 2 : startsWithAt(text, p, u"A.M.") || startsWithAt(text, p, u"P.M.") ? 4 : 2;
            break;
        }
        case InputElement::Era:
            skipBlanks();
            bc = startsWithAt(text, p, u"B");
            p += text.mid(p, 2).contains(u'.') ? 4 : 2;
            break;
        case InputElement::DayName:
            if (!(language == DateLanguage::Japanese && readJapaneseDay()) && !readName(false))
                raise(ora::kNotAValidDayOfTheWeek);
            break;
        case InputElement::DayOfWeek: {
            const int weekday = readNumber(1);
            if (weekday < 1 || weekday > 7)
                raise(ora::kDateNotValidForMonthSpecified);
            break;
        }
        case InputElement::RadixPoint:
            if (p < text.size() && text[p] == u'.')
                ++p;
            break;
        case InputElement::ZoneHour:
            skipBlanks();
            zoneWest = p < text.size() && text[p] == u'-';
            zoneHours = std::abs(readNumber(3));
            break;
        case InputElement::ZoneMinute:
            zoneMinutes = readNumber(2);
            break;
        case InputElement::ZoneName: {
            skipBlanks();
            const qsizetype begin = p;
            while (p < text.size() && !text[p].isSpace())
                ++p;
            if (e == u"TZR")
                zoneName = text.mid(begin, p - begin);
            break;
        }
        case InputElement::None:
            raise(ora::kFormatCodeNotForDateInput);
        }
    }
    skipBlanks();
    if (p < text.size())
        raise(ora::kDateFormatEndsEarly);
    if (year == kUnread)
        year = today().year();
    if (month == kUnread)
        month = today().month();
    if (hour12)
        hour = hour % 12 + (pm ? 12 : 0);
    if (secondsOfDay >= 0) {
        hour = secondsOfDay / 3600;
        minute = secondsOfDay / 60 % 60;
        second = secondsOfDay % 60;
    }
    if (month < 1 || month > 12)
        raise(ora::kNotAValidMonth);
    if (hour > 23)
        raise(ora::kHour24OutOfRange);
    if (minute > 59)
        raise(ora::kMinutesOutOfRange);
    if (second > 59)
        raise(ora::kSecondsOutOfRange);
    if (year < 1 || year > 9999)
        raise(ora::kYearOutOfRange);
    if (bc)
        year = -year;
    QDate date;
    if (julian > 0) {
        date = QDate::fromJulianDay(julian);
    } else if (dayOfYear > 0) {
        if (dayOfYear > QDate(year, 1, 1).daysInYear())
            raise(ora::kDayOfYearOutOfRange);
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
    } else {
        if (day < 1 || day > 31)
            raise(ora::kDayOfMonthOutOfRange);
        if (day > QDate(year, month, 1).daysInMonth())
            raise(ora::kDateNotValidForMonthSpecified);
        date = QDate(year, month, day);
    }
    const QTime time(hour, minute, second);
    if (!zoneName.isEmpty())
        return Moment(wallClockIn(date, time, zoneName), nanos);
    if (zoneHours)
        return Moment(wallClockIn(date, time,
                          QStringLiteral("%1%2:%3")
                              .arg(zoneWest ? QStringLiteral("-") : QStringLiteral("+"))
                              .arg(*zoneHours)
                              .arg(zoneMinutes, 2, 10, QLatin1Char('0'))),
            nanos);
    return Moment(wallClock(date, time), nanos);
}

QString numberText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return platform::db::numberText(value);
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

namespace {

// A number format model read into its parts; ORA-01481 for what no model may hold.
struct NumberModel
{
    bool fill = false;
    bool blankZero = false; // B
    bool leadingSign = false; // S first
    bool trailingSign = false; // S last
    bool trailingMinus = false; // MI
    bool brackets = false; // PR
    bool dollar = false;
    QString currency; // L, C or U
    bool currencyLast = false;
    bool scientific = false; // EEEE
    bool roman = false;
    bool romanLower = false;
    bool textMinimum = false; // TM
    int hexDigits = 0;
    int hexWidth = 0; // X places and leading zeros
    bool hexLower = false;
    bool hexZeros = false;
    int shift = 0; // V: digits the value is multiplied by
    QString integerPart; // 9, 0, ',' and G
    QString fractionPart; // 9, 0
    bool hasPoint = false;
    bool pointIsD = false; // the decimal character rather than a period
    int width = 0; // characters of the model that take a place in the output
};

NumberModel readNumberModel(const QString& model)
{
    NumberModel m;
    QString rest = model;
    auto take = [&](QStringView word) {
        if (rest.startsWith(word, Qt::CaseInsensitive)) {
            rest.remove(0, word.size());
            return true;
        }
        return false;
    };
    auto takeLast = [&](QStringView word) {
        if (rest.endsWith(word, Qt::CaseInsensitive)) {
            rest.chop(word.size());
            return true;
        }
        return false;
    };
    m.fill = take(u"FM");
    if (take(u"TM")) {
        if (!rest.isEmpty() && rest != u"9" && rest.compare(u"E", Qt::CaseInsensitive) != 0)
            raise(ora::kInvalidNumberFormatModel);
        m.textMinimum = true;
        m.scientific = rest.compare(u"E", Qt::CaseInsensitive) == 0;
        return m;
    }
    if (rest.compare(u"RN", Qt::CaseInsensitive) == 0) {
        m.roman = true;
        m.romanLower = rest[0].isLower();
        return m;
    }
    m.leadingSign = take(u"S");
    if (!m.leadingSign) {
        m.trailingMinus = takeLast(u"MI");
        m.brackets = !m.trailingMinus && takeLast(u"PR");
        m.trailingSign = !m.trailingMinus && !m.brackets && takeLast(u"S");
    }
    for (const char* symbol : { "L", "C", "U" }) {
        if (take(QString::fromLatin1(symbol))) {
            m.currency = QString::fromLatin1(symbol);
        } else if (m.currency.isEmpty() && takeLast(QString::fromLatin1(symbol))) {
            m.currency = QString::fromLatin1(symbol);
            m.currencyLast = true;
        }
    }
    if (rest.contains(u'X', Qt::CaseInsensitive)) {
        // Hexadecimal: leading zeros, then X places.
        for (QChar c : rest) {
            if (c == u'0' && m.hexDigits == 0) {
                m.hexZeros = true;
            } else if (c.toUpper() == u'X') {
                ++m.hexDigits;
                m.hexLower = c == u'x';
            } else {
                raise(ora::kInvalidNumberFormatModel);
            }
            ++m.hexWidth;
        }
        if (m.leadingSign || m.trailingSign || m.trailingMinus || m.brackets || !m.currency.isEmpty())
            raise(ora::kInvalidNumberFormatModel);
        return m;
    }
    m.scientific = takeLast(u"EEEE");
    bool afterV = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i].toUpper();
        if (c == u'$' && !m.dollar) {
            m.dollar = true;
        } else if (c == u'B' && !m.blankZero) {
            m.blankZero = true;
        } else if (c == u'V' && !afterV && !m.hasPoint) {
            afterV = true;
        } else if ((c == u'.' || c == u'D') && !m.hasPoint && !afterV) {
            m.hasPoint = true;
            m.pointIsD = c == u'D';
        } else if (c == u'9' || c == u'0') {
            if (afterV) {
                ++m.shift;
                m.integerPart += c;
            } else {
                (m.hasPoint ? m.fractionPart : m.integerPart) += c;
            }
        } else if ((c == u',' || c == u'G') && !m.hasPoint && !m.integerPart.isEmpty()) {
            m.integerPart += c;
        } else {
            raise(ora::kInvalidNumberFormatModel);
        }
    }
    m.width = int(m.integerPart.size() + m.fractionPart.size() + (m.hasPoint ? 1 : 0) + (m.dollar ? 1 : 0));
    return m;
}

QString romanNumeral(qint64 n)
{
    static const std::pair<int, const char*> parts[]
        = { { 1000, "M" }, { 900, "CM" }, { 500, "D" }, { 400, "CD" }, { 100, "C" }, { 90, "XC" }, { 50, "L" },
              { 40, "XL" }, { 10, "X" }, { 9, "IX" }, { 5, "V" }, { 4, "IV" }, { 1, "I" } };
    QString out;
    for (const auto& [size, letters] : parts) {
        for (; n >= size; n -= size)
            out += QString::fromLatin1(letters);
    }
    return out;
}

// The digits of |value| rounded to a number of decimals, as integer and fraction texts.
// The digits before the point and the `decimals` digits after it of a number rounded to them, without its sign.
std::pair<QString, QString> decimalDigits(const Decimal& value, int decimals)
{
    const Decimal rounded = value.abs().rounded(decimals);
    QString digits = QString::fromLatin1(rounded.digits());
    const int exponent = rounded.exponent();
    digits += QString(std::max(exponent, 0) + decimals + std::min(exponent, 0), u'0');
    if (digits.size() <= decimals)
        digits = QString(decimals - digits.size() + 1, u'0') + digits;
    return { digits.left(digits.size() - decimals), digits.right(decimals) };
}

// The exponent part of a number's scientific form: "E+05", "E-130".
QString exponentText(int exponent)
{
    return QStringLiteral("E%1%2")
        .arg(QChar(exponent < 0 ? u'-' : u'+'))
        .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
}

// The scientific form of |value| with `decimals` digits after the point: the leading digit, the point and those
// digits, and the exponent.
QString scientificDigits(const Decimal& value, int decimals)
{
    const Decimal magnitude = value.abs();
    const Decimal rounded = magnitude.rounded(decimals - magnitude.magnitude());
    QString digits = QString::fromLatin1(rounded.isZero() ? QByteArray("0") : rounded.digits());
    digits = digits.leftJustified(decimals + 1, u'0');
    return digits.left(1) + u'.' + digits.mid(1) + exponentText(rounded.magnitude());
}

// The symbol a model's L, C or U writes.
QString currencySymbol(const QString& element, const NumberSymbols& symbols)
{
    if (element == u"C")
        return symbols.isoCurrency;
    return element == u"U" ? symbols.dualCurrency : symbols.currency;
}

} // namespace

QString formatNumber(double value, const QString& model, const NumberSymbols& symbols)
{
    const std::optional<Decimal> exact = Decimal::fromDouble(value);
    return exact ? formatNumber(*exact, model, symbols) : QString(model.size() + 1, u'#');
}

QString formatNumber(const Decimal& exact, const QString& model, const NumberSymbols& symbols)
{
    const NumberModel m = readNumberModel(model);
    const QString overflow(model.size() + 1, u'#');
    const double value = exact.toDouble();
    if (m.textMinimum) {
        if (!m.scientific)
            return decimalText(exact, symbols.decimal);
        const QString digits = QString::fromLatin1(exact.isZero() ? QByteArray("0") : exact.digits());
        return (exact.isNegative() ? QStringLiteral("-") : QString()) + digits.left(1)
            + (digits.size() > 1 ? symbols.decimal + digits.mid(1) : QString()) + exponentText(exact.magnitude());
    }
    if (m.roman) {
        const qint64 n = std::llround(value);
        if (n < 1 || n > 3999)
            return QString(15, u'#');
        const QString text = m.romanLower ? romanNumeral(n).toLower() : romanNumeral(n);
        return m.fill ? text : text.rightJustified(15);
    }
    if (m.hexDigits > 0) {
        const double rounded = std::round(value);
        if (rounded < 0 || rounded >= std::pow(16.0, m.hexWidth))
            return overflow;
        QString hex = QString::number(qulonglong(rounded), 16);
        hex = m.hexLower ? hex.toLower() : hex.toUpper();
        if (m.hexZeros)
            hex = hex.rightJustified(m.hexWidth, u'0');
        return m.fill ? hex : hex.rightJustified(m.hexWidth + 1);
    }
    const bool negative = exact.isNegative();
    const Decimal shifted = exact.times(Decimal::fromDigits(false, "1", m.shift));
    const QChar point = m.pointIsD ? symbols.decimal : u'.';
    QString body;
    if (m.scientific) {
        body = scientificDigits(shifted, int(m.fractionPart.size()));
        if (!m.hasPoint)
            body.remove(u'.');
        else
            body.replace(u'.', point);
    } else {
        auto [whole, fraction] = decimalDigits(shifted, int(m.fractionPart.size()));
        const qsizetype digitPlaces = m.integerPart.count(u'9') + m.integerPart.count(u'0');
        const bool zeroWhole = whole == u"0";
        if (zeroWhole)
            whole.clear();
        if (whole.size() > digitPlaces)
            return overflow;
        if (m.blankZero && zeroWhole && fraction.count(u'0') == fraction.size())
            return m.fill ? QString() : QString(m.width + 1, u' ');
        // Lay the digits into the integer places from the right; a 0 place shows zeros from there on.
        const qsizetype firstZero = m.integerPart.indexOf(u'0');
        QString laid;
        qsizetype w = whole.size() - 1;
        for (qsizetype k = m.integerPart.size() - 1; k >= 0; --k) {
            const QChar c = m.integerPart[k];
            const bool zeroFilled = firstZero >= 0 && k >= firstZero;
            if (c == u',' || c == u'G') {
                if (w >= 0 || zeroFilled)
                    laid.prepend(c == u'G' ? symbols.group : u',');
                else if (!m.fill)
                    laid.prepend(u' ');
            } else if (w >= 0) {
                laid.prepend(whole[w--]);
            } else if (zeroFilled) {
                laid.prepend(u'0');
            } else if (!m.fill) {
                laid.prepend(u' ');
            }
        }
        // A zero with no digit place of a fraction to show it still shows one 0.
        if (zeroWhole && fraction.isEmpty() && laid.trimmed().isEmpty()) {
            if (!laid.isEmpty())
                laid[laid.size() - 1] = u'0';
            else
                laid = QStringLiteral("0");
        }
        if (m.fill) {
            // Fill mode drops the trailing zeros of the 9 places of the fraction.
            qsizetype keep = fraction.size();
            while (keep > 0 && fraction[keep - 1] == u'0' && m.fractionPart[keep - 1] == u'9')
                --keep;
            fraction.truncate(keep);
        }
        body = laid + (m.hasPoint ? point + fraction : QString());
    }
    const bool isNegative = negative && body.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const qsizetype firstShown = body.indexOf(QRegularExpression(QStringLiteral("[^ ]")));
    QString lead = body.left(firstShown < 0 ? body.size() : firstShown);
    QString shown = body.mid(lead.size());
    QString prefix = m.dollar ? QStringLiteral("$") : QString();
    QString suffix;
    QString currency = m.currency.isEmpty() ? QString() : currencySymbol(m.currency, symbols);
    if (!currency.isEmpty() && !m.fill)
        currency = currency.rightJustified(10);
    if (!m.currencyLast)
        prefix = currency + prefix;
    else
        suffix += currency.trimmed().isEmpty() ? QString() : currency.trimmed();
    if (m.leadingSign)
        prefix.prepend(isNegative ? u'-' : u'+');
    else if (m.trailingSign)
        suffix += isNegative ? u'-' : u'+';
    else if (m.trailingMinus)
        suffix += isNegative ? QStringLiteral("-") : (m.fill ? QString() : QStringLiteral(" "));
    else if (m.brackets) {
        prefix.prepend(isNegative ? u'<' : (m.fill ? QChar() : u' '));
        suffix += isNegative ? QStringLiteral(">") : (m.fill ? QString() : QStringLiteral(" "));
        prefix.remove(QChar());
    } else if (isNegative)
        prefix.prepend(u'-');
    else if (!m.fill)
        lead += u' ';
    return lead + prefix + shown + suffix;
}

Decimal parseNumber(const QString& text, const QString& model, const NumberSymbols& symbols)
{
    const NumberModel m = readNumberModel(model);
    QString t = text.trimmed();
    bool negative = false;
    if (m.hexDigits > 0) {
        bool ok = false;
        const qulonglong v = t.toULongLong(&ok, 16);
        if (!ok)
            raise(ora::kInvalidNumber);
        return Decimal::fromDigits(false, QByteArray::number(v), 0);
    }
    if (m.brackets && t.startsWith(u'<') && t.endsWith(u'>')) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    }
    if ((m.trailingMinus || m.trailingSign) && (t.endsWith(u'-') || t.endsWith(u'+'))) {
        negative = t.endsWith(u'-');
        t.chop(1);
    }
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    for (const QString& symbol : { QStringLiteral("$"), symbols.currency, symbols.isoCurrency, symbols.dualCurrency })
        if (!symbol.isEmpty())
            t.remove(symbol);
    t = t.trimmed();
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    // The model's decimal character (D) or period starts the fraction; its group separators (G) and commas may
    // stand before it only.
    const qsizetype point = t.indexOf(m.pointIsD ? symbols.decimal : u'.');
    QString whole = point < 0 ? t : t.left(point);
    const auto separates = [&](QChar c) {
        return (c == u',' && m.integerPart.contains(u',')) || (c == symbols.group && m.integerPart.contains(u'G'));
    };
    for (const QChar separator : { QChar(u','), symbols.group }) {
        if (whole.contains(separator) && !separates(separator))
            raise(ora::kInvalidNumber);
        whole.remove(separator);
    }
    const QString read = point < 0 ? whole : whole + u'.' + t.mid(point + 1);
    if (!m.scientific && (read.contains(u'e') || read.contains(u'E')))
        raise(ora::kInvalidNumber);
    const std::optional<Decimal> number = read.isEmpty() ? std::nullopt : Decimal::parse(read);
    if (!number)
        raise(ora::kInvalidNumber);
    if (!m.scientific && whole.size() > m.integerPart.count(u'9') + m.integerPart.count(u'0'))
        raise(ora::kInvalidNumber);
    const Decimal v = number->times(Decimal::fromDigits(false, "1", -m.shift));
    return negative ? v.negated() : v;
}

int numberFormatWidth(const QString& model)
{
    constexpr int kTextMinimumWidth = 64;
    constexpr int kRomanWidth = 15; // MMMDCCCLXXXVIII
    constexpr int kCurrencyWidth = 10;
    constexpr int kExponentWidth = 5; // E+nnn
    try {
        const NumberModel m = readNumberModel(model);
        if (m.textMinimum)
            return kTextMinimumWidth;
        if (m.roman)
            return kRomanWidth;
        if (m.hexDigits > 0)
            return m.hexWidth + 1;
        const int sign = m.brackets ? 2 : 1;
        return m.width + sign + (m.currency.isEmpty() ? 0 : kCurrencyWidth) + (m.scientific ? kExponentWidth : 0);
    } catch (const DatabaseError&) {
        // a model that is no model fails where a number is written with it
        return int(model.size()) + 1;
    }
}

int dateFormatWidth(const QString& model)
{
    try {
        return modelWidth(*dateModel(model));
    } catch (const DatabaseError&) {
        // a model that is no model fails where a date is written with it
        return int(model.size());
    }
}

} // namespace platform::db::embedded
