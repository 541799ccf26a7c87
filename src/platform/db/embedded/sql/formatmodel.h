#pragma once

#include "platform/db/embedded/sql/number/decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform::db::embedded {

// Date values are stored as text in this form.
inline const QString kStoredDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A date or timestamp to the nanosecond. QDateTime keeps milliseconds, so the fraction of the second travels beside
// it; the value's own milliseconds are those of the fraction.
struct Moment
{
    static constexpr int kNanosPerSecond = 1'000'000'000;
    static constexpr int kMaxDigits = 9;

    Moment() = default;
    // Every QDateTime is a moment to its millisecond.
    Moment(const QDateTime& at)
        : value(at)
        , nanos(at.time().msec() * 1'000'000)
    {
    }
    // The whole seconds of `at` with a fraction of `fraction` nanoseconds.
    Moment(const QDateTime& at, int fraction);

    // The moment `nanos` nanoseconds later (or earlier, for a negative count).
    Moment plusNanos(qint64 count) const;
    // From this moment to `later`, in nanoseconds.
    qint64 nanosTo(const Moment& later) const;
    // The fraction rounded to `digits` digits (0 to 9), a carry moving the seconds.
    Moment rounded(int digits) const;

    QDateTime value;
    int nanos = 0;
};

QString storeDate(const QDateTime& value);
// The current local time as storeDate gives it.
QString storedNow();
// The current local time to the microsecond, as the system clock gives it.
Moment currentMoment();
std::optional<QDateTime> readStoredDate(const QString& text);
std::optional<QDateTime> readStoredDate(const char* text, qsizetype length);
// A stored date or timestamp with every digit of its fraction: the forms written with 0 to 9 digits all read.
std::optional<Moment> readStoredMoment(const QString& text);
std::optional<Moment> readStoredMoment(const char* text, qsizetype length);
// Whether a text begins with a valid date and time in the stored form "yyyy-MM-dd HH:mm:ss" (years 1 to 9999).
bool isStoredDateAndTime(QByteArrayView text);
// The wall clock of a timestamp as stored: six digits of fraction, nine when the last three are not all zero, so
// that the texts of earlier versions compare and order with the new ones.
QString storedWallClock(const Moment& value);

// The language of month and day names (NLS_DATE_LANGUAGE).
enum class DateLanguage { English, Japanese, German, French };

// Oracle date format models in both directions: every documented element with the TH and SP suffixes, FM and FX,
// "text" and punctuation; ORA-01821 for letters that are no element. parseDate raises the ORA error Oracle gives
// for a mismatch. Names are written in the given language; read in it or in English.
// FF writes six digits, or nine when the value has more; FF1 to FF9 as many as they name.
QString formatDate(const Moment& value, const QString& model, DateLanguage language = DateLanguage::English);
QDateTime parseDate(const QString& text, const QString& model, DateLanguage language = DateLanguage::English);
// The same with every digit FF reads (up to nine).
Moment parseMoment(const QString& text, const QString& model, DateLanguage language = DateLanguage::English);
// The most characters a date format model writes, as the type of TO_CHAR(date, 'model') gives it: each element at
// its widest (MONTH 9, RM 4, YEAR 42, FF 9, DL as its long date, a spelled number as its longest spelling), "text"
// and punctuation as written, FM and FX nothing.
int dateFormatWidth(const QString& model);
// The day of the week (1 Monday ... 7 Sunday) a name gives as NEXT_DAY reads it: the full name or its
// abbreviation, with anything after the abbreviation ignored; 0 for no day.
int dayOfWeekNamed(const QString& name, DateLanguage language);

// The characters numbers are written and read with: D and G of a format model (NLS_NUMERIC_CHARACTERS), L
// (NLS_CURRENCY), C (the ISO code of NLS_ISO_CURRENCY's territory) and U (NLS_DUAL_CURRENCY). TM writes the decimal
// character too.
struct NumberSymbols
{
    QChar decimal = u'.';
    QChar group = u',';
    QString currency = QStringLiteral("￥");
    QString isoCurrency = QStringLiteral("JPY");
    QString dualCurrency = QStringLiteral("￥");
};

// Oracle number format models (9 0 , . G D $ L C U B S MI PR EEEE V X RN TM FM) both ways; ORA-01481 for a model
// that holds anything else, ORA-01722 for a text that does not match.
QString formatNumber(double value, const QString& model, const NumberSymbols& symbols = {});
QString formatNumber(const Decimal& value, const QString& model, const NumberSymbols& symbols = {});
Decimal parseNumber(const QString& text, const QString& model, const NumberSymbols& symbols = {});
// The most characters a number format model writes, as the type of TO_CHAR(number, 'model') gives it: each digit,
// group and decimal place one, the sign one (PR two), a currency symbol ten, EEEE five, RN fifteen, TM 64.
int numberFormatWidth(const QString& model);
QString numberText(const QVariant& value);

} // namespace platform::db::embedded
