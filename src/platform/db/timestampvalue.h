#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Timestamp values as the data layer hands them on. A QDateTime keeps milliseconds, so a value whose fraction of a
// second has more digits travels as a TimestampValue: the QDateTime (in the value's zone, with the milliseconds of
// the fraction) and the whole fraction in nanoseconds. A value whose fraction is whole milliseconds stays a plain
// QDateTime. A TimestampValue variant converts to QDateTime (to the millisecond) and to QString (ISO, nine digits),
// so that whatever asks a field for a date-time gets one; whatever shows, compares or writes a timestamp goes
// through the functions below, so that no digit is lost on the way.
namespace platform::db {

struct TimestampValue
{
    static constexpr int kNanosPerSecond = 1'000'000'000;
    static constexpr int kMaxDigits = 9;

    QDateTime at;
    int nanos = 0; // the fraction of the second, 0 to 999,999,999

    friend bool operator==(const TimestampValue& a, const TimestampValue& b)
    {
        return a.nanos == b.nanos && a.at == b.at;
    }
};

// The value of a timestamp with the date and time of `at` (its milliseconds are ignored) and `nanos` nanoseconds
// of fraction: a QDateTime when those are whole milliseconds, else a TimestampValue.
QVariant timestampVariant(const QDateTime& at, int nanos);

// A QDateTime or TimestampValue variant as a TimestampValue; none for anything else.
std::optional<TimestampValue> timestampOf(const QVariant& value);

// Whether the variant is a TimestampValue (and not a plain QDateTime).
bool isPreciseTimestamp(const QVariant& value);

// The date and time in the QDateTime format `format`, followed by a '.' and the fraction: as many digits as the
// column's precision `digits` (0 to 9) asks for, more where the value has more (a column described without its
// precision), none when both are none.
QString timestampText(const TimestampValue& value, const QString& format, int digits);

// A text typed for a date or timestamp: the first of the QDateTime formats that reads it, or one that reads it
// but for a '.' and one to nine digits of fraction after its seconds. None when no format reads it.
std::optional<TimestampValue> readTimestampText(const QString& text, const QStringList& formats);

// The zone of a value as the server writes it by default: its region's name, or its offset as "+hh:mm"; empty for
// a value on the computer's clock.
QString timestampZoneText(const QDateTime& at);

// The wall clock of `at` in the zone a word names: a region ("Asia/Tokyo") or an offset ("+05:30"); none when the
// word names no zone.
std::optional<QDateTime> inNamedZone(const QDateTime& at, QStringView zone);

// A text typed for a zoned timestamp: as readTimestampText() reads it, in the zone its last word names (after a
// blank) or, where it names none, on the computer's clock.
std::optional<TimestampValue> readZonedTimestampText(const QString& text, const QStringList& formats);

// The wall clock of `at` in the zone of `other` (a region, an offset, or the computer's clock).
QDateTime inZoneOf(const QDateTime& at, const QDateTime& other);

// The value as "yyyy-MM-dd HH:mm:ss.fffffffff", followed by a blank and its zone (its region's name, or its offset
// as "+hh:mm") when `withZone`: the text the format model 'YYYY-MM-DD HH24:MI:SS.FF9[ TZR]' reads back.
QString timestampModelText(const TimestampValue& value, bool withZone);

} // namespace platform::db

Q_DECLARE_METATYPE(platform::db::TimestampValue)
