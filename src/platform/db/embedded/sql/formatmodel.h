#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform::db::embedded {

// Date values are stored as text in this form.
inline const QString kStoredDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString storeDate(const QDateTime& value);
// The current local time as storeDate gives it.
QString storedNow();
std::optional<QDateTime> readStoredDate(const QString& text);
std::optional<QDateTime> readStoredDate(const char* text, qsizetype length);

// The language of month and day names (NLS_DATE_LANGUAGE).
enum class DateLanguage { English, Japanese };

// Oracle date format models in both directions: every documented element with the TH and SP suffixes, FM and FX,
// "text" and punctuation; ORA-01821 for letters that are no element. parseDate raises the ORA error Oracle gives
// for a mismatch. Names are written in the given language; read in it or in English.
QString formatDate(const QDateTime& value, const QString& model, DateLanguage language = DateLanguage::English);
QDateTime parseDate(const QString& text, const QString& model, DateLanguage language = DateLanguage::English);
// The most characters a date format model writes, as the type of TO_CHAR(date, 'model') gives it: each element at
// its widest (MONTH 9, RM 4, YEAR 42, FF 9, DL as its long date, a spelled number as its longest spelling), "text"
// and punctuation as written, FM and FX nothing.
int dateFormatWidth(const QString& model);
// The day of the week (1 Monday ... 7 Sunday) a name gives as NEXT_DAY reads it: the full name or its
// abbreviation, with anything after the abbreviation ignored; 0 for no day.
int dayOfWeekNamed(const QString& name, DateLanguage language);

// Oracle number format models (9 0 , . G D $ L C U B S MI PR EEEE V X RN TM FM) both ways; ORA-01481 for a model
// that holds anything else, ORA-01722 for a text that does not match.
QString formatNumber(double value, const QString& model);
double parseNumber(const QString& text, const QString& model);
// The most characters a number format model writes, as the type of TO_CHAR(number, 'model') gives it: each digit,
// group and decimal place one, the sign one (PR two), a currency symbol ten, EEEE five, RN fifteen, TM 64.
int numberFormatWidth(const QString& model);
QString numberText(const QVariant& value);

} // namespace platform::db::embedded
