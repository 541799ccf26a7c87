#pragma once

#include <QString>
#include <QStringList>

// What the sequence editor's definition page holds, as texts of its boxes; the defaults are a new sequence's.
struct TSequenceDefinition
{
    // LAST_NUMBER of a stored sequence, START WITH of a new one.
    QString LastNo = QStringLiteral("1");
    QString Min = QStringLiteral("1");
    bool NoMin = true;
    QString Max = QStringLiteral("999999999999999999999999999");
    bool NoMax = true;
    QString Inc = QStringLiteral("1");
    bool Cycle = false;
    bool Order = false;
    // Empty: NOCACHE.
    QString Cache = QStringLiteral("20");

    bool operator==(const TSequenceDefinition&) const = default;
};

// Which boxes of the definition page differ from the loaded sequence.
struct TSequenceChanges
{
    bool LastNo = false;
    bool Min = false;
    bool NoMin = false;
    bool Max = false;
    bool NoMax = false;
    bool Inc = false;
    bool Cycle = false;
    bool Order = false;
    bool Cache = false;
};

// The columns of the dictionary row, as texts: LAST_NUMBER, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG,
// ORDER_FLAG, CACHE_SIZE.
struct TSequenceRow
{
    QString LastNumber;
    QString MinValue;
    QString MaxValue;
    QString IncrementBy;
    QString CycleFlag;
    QString OrderFlag;
    QString CacheSize;
};

// The boxes of a stored sequence: a cache of 0 shows empty; the limits at the far end of the increment's
// direction (27 or more digits, or 1 and -1 at the near end) count as none.
TSequenceDefinition SequenceFromRow(const TSequenceRow& row);

// A stored sequence is created anew, not altered, when its start value changed.
bool SequenceNeedsRebuild(const TSequenceChanges& changes);

// The CREATE, one clause a line, then "/". name is the sequence's name as it stands in the statement (with the
// schema prefix of the script options).
QStringList SequenceCreateScript(const TSequenceDefinition& sequence, const QString& name);
// The ALTER of the changed boxes, then "/"; nothing when no clause changed.
QStringList SequenceAlterScript(
    const TSequenceDefinition& sequence, const TSequenceChanges& changes, const QString& schema, const QString& name);
QStringList SequenceDropScript(const QString& schema, const QString& name);
