#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace platform::db::embedded {

// Date values are stored as text in this form.
inline const QString kStoredDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString storeDate(const QDateTime& value);
std::optional<QDateTime> readStoredDate(const QString& text);
std::optional<QDateTime> readStoredDate(const char* text, qsizetype length);

// Oracle date format models (YYYY, RR, MM, MON, MONTH, DD, DY, DAY, HH, HH12, HH24, MI, SS, FF, AM/PM, D, DDD,
// Q, "text", FM) in both directions. parseDate raises the ORA error Oracle gives for a mismatch.
QString formatDate(const QDateTime& value, const QString& model);
QDateTime parseDate(const QString& text, const QString& model);

// Oracle number format models (9, 0, ",", ".", G, D, FM, S, MI, $) and the default conversion.
QString formatNumber(double value, const QString& model);
QString numberText(const QVariant& value);

} // namespace platform::db::embedded
