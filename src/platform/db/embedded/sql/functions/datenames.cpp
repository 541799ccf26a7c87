#include "platform/db/embedded/sql/functions/datenames.h"

#include <algorithm>

namespace platform::db::embedded {

namespace {

const char16_t* const kEnglishMonths[] = { u"JANUARY", u"FEBRUARY", u"MARCH", u"APRIL", u"MAY", u"JUNE", u"JULY",
    u"AUGUST", u"SEPTEMBER", u"OCTOBER", u"NOVEMBER", u"DECEMBER" };
const char16_t* const kEnglishMonthAbbreviations[]
    = { u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN", u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC" };
const char16_t* const kEnglishDays[]
    = { u"MONDAY", u"TUESDAY", u"WEDNESDAY", u"THURSDAY", u"FRIDAY", u"SATURDAY", u"SUNDAY" };
const char16_t* const kEnglishDayAbbreviations[] = { u"MON", u"TUE", u"WED", u"THU", u"FRI", u"SAT", u"SUN" };

const char16_t* const kGermanMonths[] = { u"JANUAR", u"FEBRUAR", u"MÄRZ", u"APRIL", u"MAI", u"JUNI", u"JULI", u"AUGUST",
    u"SEPTEMBER", u"OKTOBER", u"NOVEMBER", u"DEZEMBER" };
const char16_t* const kGermanMonthAbbreviations[]
    = { u"JAN", u"FEB", u"MRZ", u"APR", u"MAI", u"JUN", u"JUL", u"AUG", u"SEP", u"OKT", u"NOV", u"DEZ" };
const char16_t* const kGermanDays[]
    = { u"MONTAG", u"DIENSTAG", u"MITTWOCH", u"DONNERSTAG", u"FREITAG", u"SAMSTAG", u"SONNTAG" };
const char16_t* const kGermanDayAbbreviations[] = { u"MO", u"DI", u"MI", u"DO", u"FR", u"SA", u"SO" };

const char16_t* const kFrenchMonths[] = { u"JANVIER", u"FÉVRIER", u"MARS", u"AVRIL", u"MAI", u"JUIN", u"JUILLET",
    u"AOÛT", u"SEPTEMBRE", u"OCTOBRE", u"NOVEMBRE", u"DÉCEMBRE" };
const char16_t* const kFrenchMonthAbbreviations[]
    = { u"JANV.", u"FÉVR.", u"MARS", u"AVR.", u"MAI", u"JUIN", u"JUIL.", u"AOÛT", u"SEPT.", u"OCT.", u"NOV.", u"DÉC." };
const char16_t* const kFrenchDays[]
    = { u"LUNDI", u"MARDI", u"MERCREDI", u"JEUDI", u"VENDREDI", u"SAMEDI", u"DIMANCHE" };
const char16_t* const kFrenchDayAbbreviations[] = { u"LUN.", u"MAR.", u"MER.", u"JEU.", u"VEN.", u"SAM.", u"DIM." };

constexpr int kEnglishCut = 3;

const DateNames kEnglish { kEnglishMonths, kEnglishMonthAbbreviations, kEnglishDays, kEnglishDayAbbreviations,
    kEnglishCut };
const DateNames kGerman { kGermanMonths, kGermanMonthAbbreviations, kGermanDays, kGermanDayAbbreviations, 0 };
const DateNames kFrench { kFrenchMonths, kFrenchMonthAbbreviations, kFrenchDays, kFrenchDayAbbreviations, 0 };

int longest(const char16_t* const* names, int count)
{
    qsizetype width = 0;
    for (int i = 0; i < count; ++i)
        width = std::max(width, QStringView(names[i]).size());
    return int(width);
}

bool startsWith(QStringView text, QStringView word)
{
    return text.startsWith(word, Qt::CaseInsensitive);
}

// The first of the names (full names before abbreviations) a text starts with.
std::pair<int, qsizetype> readName(
    QStringView text, const char16_t* const* names, const char16_t* const* abbreviations, int count, int cut)
{
    for (const char16_t* const* list : { names, abbreviations }) {
        for (int i = 0; i < count; ++i) {
            if (startsWith(text, list[i]))
                return { i + 1, QStringView(list[i]).size() };
        }
    }
    for (int i = 0; i < count && cut > 0; ++i) {
        if (startsWith(text, QStringView(names[i]).left(cut)))
            return { i + 1, cut };
    }
    return { 0, 0 };
}

} // namespace

const DateNames& DateNames::of(DateLanguage language)
{
    switch (language) {
    case DateLanguage::German:
        return kGerman;
    case DateLanguage::French:
        return kFrench;
    default:
        return kEnglish;
    }
}

QString DateNames::month(int month, bool abbreviated) const
{
    return QString::fromUtf16((abbreviated ? monthAbbreviations : months)[month - 1]);
}

QString DateNames::day(int dayOfWeek, bool abbreviated) const
{
    return QString::fromUtf16((abbreviated ? dayAbbreviations : days)[dayOfWeek - 1]);
}

int DateNames::monthWidth(bool abbreviated) const
{
    return longest(abbreviated ? monthAbbreviations : months, 12);
}

int DateNames::dayWidth() const
{
    return longest(days, 7);
}

std::pair<int, qsizetype> DateNames::readMonth(QStringView text) const
{
    const auto found = readName(text, months, monthAbbreviations, 12, shortestCut);
    return found.first || this == &kEnglish ? found : kEnglish.readMonth(text);
}

std::pair<int, qsizetype> DateNames::readDay(QStringView text) const
{
    const auto found = readName(text, days, dayAbbreviations, 7, shortestCut);
    return found.first || this == &kEnglish ? found : kEnglish.readDay(text);
}

} // namespace platform::db::embedded
