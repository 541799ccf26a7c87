#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The kinds of the tablespace editor's type list, in its order; none chosen is -1.
enum TTablespaceType { ttNone = -1, ttPermanent = 0, ttTemporary = 1, ttUndo = 2 };
// Extent management: 0 dictionary, 1 local; segment space management: 0 AUTO, 1 MANUAL; none chosen is -1.
enum TExtentManagement { emNone = -1, emDictionary = 0, emLocal = 1 };
enum TSegmentManagement { smNone = -1, smAuto = 0, smManual = 1 };

// A size edit with its unit list: the number as typed and the unit's text ("TB", "GB", "MB", "KB", "B"; empty when
// none is chosen).
struct TSizeValue
{
    QString Number;
    QString Unit;

    bool operator==(const TSizeValue&) const = default;
};

// The size as it goes into SQL: the number followed by the unit's letter (none for bytes).
QString SizeText(const TSizeValue& size);
// A byte count in the largest of the units that divides it; when none does, the count with the unit "B" when that
// is one of them, else without unit. A blank text gives an empty size.
TSizeValue SizeValueOfBytes(const QString& bytes, const QStringList& units);

// One row of the data-file grid: the editable cells as typed (size, increment and maximum in MB; the maximum may
// read "UNLIMITED").
struct TDataFileRow
{
    QString Name;
    QString Size;
    QString Increment;
    QString Maximum;

    bool operator==(const TDataFileRow&) const = default;
};

// What a tablespace editor holds: the tablespace as its controls describe it. Files are the grid's rows in grid
// order, the empty row for a new file included.
struct TTablespaceDefinition
{
    QString Name;
    int Type = ttNone;
    bool Online = true;
    bool Logging = true;
    bool ReadOnly = false;
    // Default storage of a dictionary-managed tablespace.
    TSizeValue Initial;
    TSizeValue Next;
    QString MinExtents;
    QString MaxExtents;
    QString PctIncrease;
    TSizeValue Minimum;
    TSizeValue BlockSize;
    int ExtentManagement = emNone;
    // The uniform extent size; empty for automatic allocation.
    TSizeValue LocalSize;
    int SegmentManagement = smNone;
    QList<TDataFileRow> Files;

    bool operator==(const TTablespaceDefinition&) const = default;
};

// How the statements are written.
struct TTablespaceScriptContext
{
    int DBVer = 0;
    // An access point that names no files: sizes only, resizes through the tablespace.
    bool AccessPoint = false;
    // The window writes every clause; a script writes the default storage and logging by its options.
    bool Interactive = true;
    bool StorageOption = true;
    bool CacheLogOption = true;
    // The files whose CREATE line says REUSE (an existing file of that name is taken over and overwritten): only
    // those the user asked for, or the tablespace's own files when it is created again.
    QStringList ReuseFiles;
    // The default In-Memory clause of a permanent tablespace, one a line.
    QStringList InMemoryClauses;
    // The In-Memory statements of an ALTER.
    QStringList InMemoryStatements;
};

// The cells of a grid's size, increment and maximum hold whole numbers; the maximum may also read UNLIMITED.
bool IsWholeNumberCell(const QString& cell);
bool IsUnlimitedCell(const QString& cell);

// Which check of the data-file grid fails first, and where.
enum class TDataFileFault {
    NameMissing, // a row with figures but no name
    SizeMissing, // a named row without size
    NotWholeNumber, // a size, increment or maximum that is no whole number (nor UNLIMITED for the maximum)
    NoFile, // no row names a file
};
struct TDataFileCheck
{
    TDataFileFault Fault;
    int Row = -1; // -1: the grid as a whole
    int Col = -1; // 0 name, 1 size, 2 increment, 3 maximum
};
std::optional<TDataFileCheck> CheckDataFiles(const QList<TDataFileRow>& rows, bool accessPoint);

QStringList TablespaceCreateScript(const TTablespaceDefinition& tablespace, const TTablespaceScriptContext& context);
// Whether the change from the loaded tablespace needs it dropped and created again: its type, block size, extent
// or segment management or uniform size changed.
bool TablespaceNeedsRebuild(const TTablespaceDefinition& tablespace, const TTablespaceDefinition& loaded);
// The statements that change a loaded tablespace in place, each followed by "/". The grid rows up to the loaded
// grid's last one are its files (all of them on an access point); rows from there on are added. Taking the
// tablespace offline comes last, so that no later step can fail with the tablespace left offline.
QStringList TablespaceAlterScript(const TTablespaceDefinition& tablespace, const TTablespaceDefinition& loaded,
    const TTablespaceScriptContext& context);
// The DROP in front of a re-creation: the tablespace is dropped as it is, never taken offline first.
QStringList TablespaceRebuildDropScript(const QString& name);
// The delete statement; with cascade the contents go along with the constraints that refer to them.
QString TablespaceDropStatement(const QString& name, bool cascadeConstraints);

// A data file as the dictionary gives it (sizes in KB; maximum KB 0 when it does not grow) turned into the grid's
// cells: name, size, increment, maximum, used, used per mille, free (MB, rounded, halves to even) and status. A
// maximum at or above the largest file of the block size (KB, 0 when unknown) reads UNLIMITED.
QStringList DataFileCells(const QString& name, double freeKB, double sizeKB, const QString& status, double incrementKB,
    double maximumKB, bool autoExtensible, double blockSizeKB);
