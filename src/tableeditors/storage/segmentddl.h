#pragma once

#include <QString>
#include <QStringList>

// The segment attributes of an object's storage: the values of the storage page's controls as texts (an empty
// text is no value).
struct TSegmentAttributes
{
    QString PctFree;
    QString IniTrans;
    QString MaxTrans;
    QString Tablespace;
    QString Initial;
    // Units of the size edits: 0 "TB", 1 "GB", 2 "MB", 3 "KB", 4 "B".
    int InitialUnit = 4;
    QString Next;
    int NextUnit = 4;
    QString MinExtents;
    QString MaxExtents;
    QString PctIncrease;
    QString FreeLists;
    QString FreeListGroups;
    // "KEEP", "RECYCLE", "DEFAULT", or empty.
    QString BufferPool;
    bool Logging = true;

    bool operator==(const TSegmentAttributes&) const = default;
};

// The letter of a size unit of TSegmentAttributes ("T", "G", "M", "K", or none for bytes).
QString SizeUnitLetter(int unit);

// Which groups of clauses a CREATE writes (the script options; every group in an interactive window).
struct TSegmentClauseGroups
{
    bool Pct = true;
    bool Trn = true;
    bool Tablespace = true;
    bool Storage = true;
    bool CacheLog = true;
};

// The unit combo's items.
QStringList SizeUnits();

// A byte count as the size edits show it: in the largest unit that divides it (empty for no count).
void SplitSizeBytes(const QString& bytes, QString& value, int& unit);

// The STORAGE clause of an ALTER with the changed NEXT, MAXEXTENTS, PCTINCREASE and BUFFER_POOL; empty when none
// changed.
QString SegmentStorageAlterClause(const TSegmentAttributes& segment, const TSegmentAttributes& loaded);
// A change that no ALTER can make: tablespace, INITIAL (its size or its unit), MINEXTENTS, FREELISTS or FREELIST
// GROUPS.
bool SegmentNeedsRecreate(const TSegmentAttributes& segment, const TSegmentAttributes& loaded);
