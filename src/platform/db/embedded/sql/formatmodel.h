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

// Oracle date format models in both directions: every documented element with the TH and SP suffixes, FM and FX,
// "text" and punctuation; ORA-01821 for letters that are no element. parseDate raises the ORA error Oracle gives
// for a mismatch.
QString formatDate(const QDateTime& value, const QString& model);
QDateTime parseDate(const QString& text, const QString& model);

// Oracle number format models (9 0 , . G D $ L C U B S MI PR EEEE V X RN TM FM) both ways; ORA-01481 for a model
// that holds anything else, ORA-01722 for a text that does not match.
QString formatNumber(double value, const QString& model);
double parseNumber(const QString& text, const QString& model);
QString numberText(const QVariant& value);

} // namespace platform::db::embedded
