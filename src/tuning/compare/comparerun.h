#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One object of a side of a comparison.
struct TCompEntry
{
    QString Owner;
    QString Name;
    QString Kind;
};

// The outcome of one object or pair.
enum class TCompResult { Equal, Different, NotComparable, Only1, Only2 };

struct TCompRow
{
    TCompEntry Entry; // the side 1 object of a pair
    TCompResult Result = TCompResult::Equal;
};

// Pairs the objects of two sides by kind and name (and owner when it counts) and compares the scripts of each pair.
// Names the database gave (SYS_C...) count for nothing: such an object pairs with one of the same definition, and
// scripts that differ in such names alone are equal.
// Pairs are looked for from the last object of side 1 to its first, then among what is left of side 2; objects
// left without partner are reported per side.
class TCompareRun
{
public:
    // The script of an object of side 1 or 2 with its schema removed; none when the kind has no generator.
    using TScriptOf = std::function<std::optional<QString>(int side, const TCompEntry& entry)>;
    // A row to show; false stops the run (Esc).
    using TRowSink = std::function<bool(const TCompRow& row)>;

    TCompareRun(bool ownerCounts, TScriptOf scriptOf);

    // Runs over both lists; rows of the results not wanted are not handed on. False when the sink stopped it.
    bool Run(QList<TCompEntry> side1, QList<TCompEntry> side2, const QList<TCompResult>& wanted, const TRowSink& sink);
    // The index of the last entry of a list that pairs with an entry; -1 for none.
    int FindCompareEntry(const QList<TCompEntry>& list, const TCompEntry& entry) const;

private:
    // The index of the last system-named entry of `list` (side listSide) whose definition is the entry's; -1 for none.
    int FindByDefinition(const QList<TCompEntry>& list, int listSide, const TCompEntry& entry) const;
    TCompResult ComparePair(const TCompEntry& first, const TCompEntry& second) const;

    bool FOwnerCounts;
    TScriptOf FScriptOf;
};
