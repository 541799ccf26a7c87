#pragma once

struct sqlite3;

namespace platform::db::embedded {

// Rewrites the timestamps of every table into the one stored form of this version (six digits of fraction, nine
// when the last three are not zero, the zone's name after a blank). Earlier versions wrote a whole second without
// a fraction, or fewer digits, and such a text compares and orders unlike the same moment written now. A value a
// unique key holds in both forms stays as it is; a table whose triggers cannot run here is left as it is.
void canonicalizeStoredTimestamps(sqlite3* db);

// Declares the columns of timestamps with a time zone that earlier versions made with the order of their moments
// (kMomentOrder), and rebuilds their indexes in it. A table whose unique key holds one moment in two zones keeps the
// order of its wall clocks.
void orderZonedTimestampsByMoment(sqlite3* db);

} // namespace platform::db::embedded
