#pragma once

#include "platform/db/embedded/sql/formatmodel.h"

#include <QStringView>

namespace platform::db::embedded {

// The month and day names of the date languages written in letters (English, German, French), upper case, as the
// date format elements MONTH, MON, DAY and DY write them.
class DateNames
{
public:
    // The names of a language; English for one not written in letters.
    static const DateNames& of(DateLanguage language);

    QString month(int month, bool abbreviated) const;
    // 1 is Monday.
    QString day(int dayOfWeek, bool abbreviated) const;
    // What a name is padded to outside fill mode: the longest full month name, abbreviated month name or full day
    // name of the language.
    int monthWidth(bool abbreviated) const;
    int dayWidth() const;

    // The month (1 to 12) or day of the week (1 to 7) whose full name or abbreviation a text starts with, in any case,
    // and the characters it takes; {0, 0} for none. English names may be cut to their first three letters.
    std::pair<int, qsizetype> readMonth(QStringView text) const;
    std::pair<int, qsizetype> readDay(QStringView text) const;

    const char16_t* const* months;
    const char16_t* const* monthAbbreviations;
    const char16_t* const* days;
    const char16_t* const* dayAbbreviations;
    // how many letters of a full name stand for it; 0 where only the abbreviations do
    int shortestCut;
};

} // namespace platform::db::embedded
