#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace platform::db::embedded {

struct Moment;

// Time zones as SQL names them: an offset "[+|-]hh:mm" or a region ("Europe/Paris", "UTC"), a region's name read
// in any case. A TIMESTAMP WITH TIME ZONE value is kept as the text of its wall clock followed by a blank and its
// zone's name ("2024-03-05 10:00:00.000000 +02:00"), and read back as a QDateTime in that zone.

// The wall clock of a date and time in the named zone: ORA-01874 or ORA-01875 for an offset's hours or minutes out
// of range, ORA-01882 for a region not known, ORA-01878 for a time the region skips at a change to summer time.
QDateTime wallClockIn(QDate date, QTime time, QStringView zone);
// The same, nullopt for a text that names no zone.
std::optional<QDateTime> tryWallClockIn(QDate date, QTime time, QStringView zone);
// The same moment on the wall clock of the named zone (AT TIME ZONE); errors as wallClockIn's.
QDateTime momentIn(const QDateTime& moment, QStringView zone);
// The name a value's zone is shown by (TZR): its region, else its offset.
QString zoneNameOf(const QDateTime& value);
// An offset as "+hh:mm".
QString offsetName(int secondsAheadOfUtc);
// The stored form of a timestamp, with its zone's name where it has one.
QString storeTimestamp(const Moment& value, bool withZone);
// The stored form of a timestamp value of the data layer (timestampvalue.h), with its zone where it has one of its
// own; an empty text for a value that is no timestamp.
QString storeTimestampValue(const QVariant& value);
// Whether a stored value carries a zone: a blank after its date and time.
bool storedWithZone(QStringView stored);
bool storedWithZone(QByteArrayView stored);
// Whether a stored timestamp is already in the form a TIMESTAMP(digits) column (WITH TIME ZONE when zoned) keeps:
// a valid date and time, a fraction of six or nine digits as stored with none after the column's digits but zeros,
// and no zone or, in a zoned column, an offset as the store writes it. Rounding and storing it again would give the
// same text.
bool storedTimestampFits(QByteArrayView stored, int digits, bool zoned);
// Whether a TIMESTAMP literal's text names a zone after its time ("2024-03-05 10:00:00 Europe/Paris").
bool literalHasZone(const QString& literal);

} // namespace platform::db::embedded
