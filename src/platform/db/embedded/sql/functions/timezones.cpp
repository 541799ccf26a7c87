#include "platform/db/embedded/sql/functions/timezones.h"

#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/sql/formatmodel.h"
#include "platform/db/timestampvalue.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>

namespace platform::db::embedded {

namespace {

constexpr int kMaxOffsetHours = 15;
constexpr int kMaxOffsetMinutes = 59;

// "[+|-]h[h]:mm" as seconds ahead of UTC; nullopt for a text of another form.
std::optional<int> offsetSeconds(QStringView zone)
{
    qsizetype at = 0;
    int sign = 1;
    if (!zone.isEmpty() && (zone[0] == u'+' || zone[0] == u'-')) {
        sign = zone[0] == u'-' ? -1 : 1;
        ++at;
    }
    const qsizetype colon = zone.indexOf(u':', at);
    if (colon <= at)
        return std::nullopt;
    bool hoursRead = false;
    bool minutesRead = false;
    const int hours = zone.mid(at, colon - at).toInt(&hoursRead);
    const int minutes = zone.mid(colon + 1).toInt(&minutesRead);
    if (!hoursRead || !minutesRead || zone.mid(colon + 1).isEmpty() || !zone[colon + 1].isDigit())
        return std::nullopt;
    if (hours > kMaxOffsetHours)
        raise(ora::kTimeZoneHourOutOfRange);
    if (minutes > kMaxOffsetMinutes)
        raise(ora::kTimeZoneMinuteOutOfRange);
    return sign * (hours * 3600 + minutes * 60);
}

// The region a name gives, in any case; an invalid zone for none.
QTimeZone regionNamed(QStringView name)
{
    const QByteArray id = name.toLatin1();
    // the system's zone files know the older names ("US/Pacific") that its list of zones leaves out
    if (const QTimeZone exact(id); exact.isValid())
        return exact;
    static const QHash<QByteArray, QByteArray> byUpperName = [] {
        QHash<QByteArray, QByteArray> names;
        for (const QByteArray& available : QTimeZone::availableTimeZoneIds())
            names.insert(available.toUpper(), available);
        return names;
    }();
    const auto it = byUpperName.constFind(id.toUpper());
    return it == byUpperName.cend() ? QTimeZone() : QTimeZone(*it);
}

} // namespace

std::optional<QDateTime> tryWallClockIn(QDate date, QTime time, QStringView zone)
{
    zone = zone.trimmed();
    if (const std::optional<int> offset = offsetSeconds(zone))
        return QDateTime(date, time, Qt::OffsetFromUTC, *offset);
    const QTimeZone named = regionNamed(zone);
    if (!named.isValid())
        return std::nullopt;
    // a wall clock that the region skips when its clocks go forward is no time there
    const QDateTime value(date, time, named);
    if (!value.isValid())
        raise(ora::kFieldNotInDatetime);
    return value;
}

QDateTime wallClockIn(QDate date, QTime time, QStringView zone)
{
    const std::optional<QDateTime> value = tryWallClockIn(date, time, zone);
    if (!value)
        raise(ora::kTimeZoneRegionNotFound);
    return *value;
}

QDateTime momentIn(const QDateTime& moment, QStringView zone)
{
    zone = zone.trimmed();
    if (const std::optional<int> offset = offsetSeconds(zone))
        return moment.toOffsetFromUtc(*offset);
    const QTimeZone named = regionNamed(zone);
    if (!named.isValid())
        raise(ora::kTimeZoneRegionNotFound);
    return moment.toTimeZone(named);
}

QString offsetName(int secondsAheadOfUtc)
{
    // written by hand: SYSTIMESTAMP names its offset every time
    const int minutes = std::abs(secondsAheadOfUtc) / 60;
    const int hours = minutes / 60;
    const char text[] = { secondsAheadOfUtc < 0 ? '-' : '+', char('0' + hours / 10), char('0' + hours % 10), ':',
        char('0' + minutes % 60 / 10), char('0' + minutes % 10) };
    return QString::fromLatin1(text, sizeof text);
}

QString zoneNameOf(const QDateTime& value)
{
    return value.timeSpec() == Qt::TimeZone ? QString::fromLatin1(value.timeZone().id())
                                            : offsetName(value.offsetFromUtc());
}

QString storeTimestamp(const Moment& value, bool withZone)
{
    const QString wallClock = storedWallClock(value);
    return withZone ? wallClock + u' ' + zoneNameOf(value.value) : wallClock;
}

QString storeTimestampValue(const QVariant& value)
{
    const std::optional<TimestampValue> stamp = timestampOf(value);
    if (!stamp)
        return {};
    const Qt::TimeSpec spec = stamp->at.timeSpec();
    return storeTimestamp(Moment(stamp->at, stamp->nanos), spec == Qt::TimeZone || spec == Qt::OffsetFromUTC);
}

namespace {

constexpr qsizetype kStoredDateAndTime = 19;

} // namespace

bool storedWithZone(QStringView stored)
{
    return stored.size() > kStoredDateAndTime && stored.indexOf(u' ', kStoredDateAndTime) > 0;
}

bool storedWithZone(QByteArrayView stored)
{
    return stored.size() > kStoredDateAndTime && stored.indexOf(' ', kStoredDateAndTime) > 0;
}

bool storedTimestampFits(QByteArrayView stored, int digits, bool zoned)
{
    constexpr qsizetype kFraction = kStoredDateAndTime + 1;
    if (stored.size() < kFraction + 6 || stored[kStoredDateAndTime] != '.' || !isStoredDateAndTime(stored))
        return false;
    qsizetype end = kFraction;
    while (end < stored.size() && stored[end] >= '0' && stored[end] <= '9')
        ++end;
    const qsizetype places = end - kFraction;
    if (places != 6 && places != 9)
        return false;
    if (places == 9 && stored.sliced(kFraction + 6, 3) == "000")
        return false;
    for (qsizetype i = kFraction + digits; i < end; ++i) {
        if (stored[i] != '0')
            return false;
    }
    if (end == stored.size())
        return true;
    // "+hh:mm" as offsetName writes it: no minus before a zero offset.
    const QByteArrayView zone = stored.sliced(end);
    if (!zoned || zone.size() != 7 || zone[0] != ' ' || (zone[1] != '+' && zone[1] != '-') || zone[4] != ':')
        return false;
    const auto digit = [&zone](qsizetype at) { return zone[at] >= '0' && zone[at] <= '9' ? zone[at] - '0' : -1; };
    const int hours = digit(2) * 10 + digit(3);
    const int minutes = digit(5) * 10 + digit(6);
    return std::min({ digit(2), digit(3), digit(5), digit(6) }) >= 0 && hours <= kMaxOffsetHours
        && minutes <= kMaxOffsetMinutes && (zone[1] == '+' || hours + minutes > 0);
}

bool literalHasZone(const QString& literal)
{
    constexpr qsizetype kDateAndTimeParts = 2;
    return literal.split(u' ', Qt::SkipEmptyParts).size() > kDateAndTimeParts;
}

} // namespace platform::db::embedded
