#pragma once

#include <QList>
#include <QString>

// The SQL the STATSPACK window sends.
namespace statspacksql {

// The snapshots of the STATSPACK owner: SNAP_ID, SNAP_TIME, SNAP_LEVEL.
extern const QString SnapshotList;
// One row (A, B) when the logon user owns both the STATSPACK package and the table STATS$SNAPSHOT.
extern const QString StatspackOwner;

// A snapshot level offered by the window: its list text and the level it takes.
struct TSnapLevel
{
    QString Caption;
    int Level = 0;
};
// The levels a database of the version offers, in list order; the second one is the default.
QList<TSnapLevel> SnapLevels(int DBVer);
// The block that takes a snapshot at a level: from version 9.0 the function, before it the procedure.
QString SnapBlock(int DBVer, int level);

} // namespace statspacksql
