#pragma once

#include <QString>
#include <QStringList>

// A rollback segment as the editor's controls hold it: texts of the edits (empty: not given) and the units of the
// size edits (0 TB, 1 GB, 2 MB, 3 KB, 4 B, -1 none chosen; B and none write no suffix).
struct TRollbackSegment
{
    bool Public = false;
    QString Tablespace;
    QString Initial;
    int InitialUnit = -1;
    QString Next;
    int NextUnit = -1;
    QString MinExtents;
    QString MaxExtents;
    QString Optimal;
    int OptimalUnit = -1;
    bool Online = false;

    bool operator==(const TRollbackSegment&) const = default;
};

// The clause groups a CREATE writes: hidden script output follows the script options TBS and Storage.
struct TRollbackClauses
{
    bool Tablespace = true;
    bool Storage = true;
};

// A byte count of the dictionary as the edits show it: in the largest of TB, GB, MB and KB that divides it, else
// in bytes; an empty or zero count leaves the edit empty with no unit chosen.
void SplitRollbackSize(const QString& bytes, QString& value, int& unit);

// CREATE [PUBLIC] ROLLBACK SEGMENT with its tablespace and STORAGE clause, "/", and the ONLINE statement when the
// segment is to be online.
QStringList RollbackCreateScript(const QString& name, const TRollbackSegment& segment, const TRollbackClauses& clauses);
// The ALTER statements of the changes that keep the segment: STORAGE for the changed sizes and counts, ONLINE or
// OFFLINE for a changed state; nothing when none changed.
QStringList RollbackAlterScript(const QString& name, const TRollbackSegment& segment, const TRollbackSegment& loaded);
// Takes the segment offline and drops it, before a re-creation.
QStringList RollbackDropScript(const QString& name);
// Whether the changes can only be made by re-creating the segment: public, tablespace, INITIAL size or MINEXTENTS.
bool RollbackNeedsRebuild(const TRollbackSegment& segment, const TRollbackSegment& loaded);
QString RollbackStateStatement(const QString& name, const QString& state);
