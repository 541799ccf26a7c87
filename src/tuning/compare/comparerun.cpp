#include "tuning/compare/comparerun.h"

#include <QRegularExpression>

namespace {

// The names the database gives constraints (and their indexes) that were created without one.
const QRegularExpression& SystemName()
{
    static const QRegularExpression name(QStringLiteral("\\bSYS_C\\d+\\b"));
    return name;
}

bool IsSystemNamed(const TCompEntry& entry)
{
    static const QRegularExpression whole(QStringLiteral("^SYS_C\\d+$"));
    return whole.match(entry.Name).hasMatch();
}

// A script with every system-given name made one: such objects compare by their definition.
QString Definition(QString script)
{
    return script.replace(SystemName(), QStringLiteral("SYS_C"));
}

} // namespace

TCompareRun::TCompareRun(bool ownerCounts, TScriptOf scriptOf)
    : FOwnerCounts(ownerCounts)
    , FScriptOf(std::move(scriptOf))
{
}

int TCompareRun::FindCompareEntry(const QList<TCompEntry>& list, const TCompEntry& entry) const
{
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const TCompEntry& candidate = list[i];
        if (candidate.Kind == entry.Kind && candidate.Name == entry.Name
            && (!FOwnerCounts || candidate.Owner == entry.Owner))
            return i;
    }
    return -1;
}

int TCompareRun::FindByDefinition(const QList<TCompEntry>& list, int listSide, const TCompEntry& entry) const
{
    const std::optional<QString> script = FScriptOf(listSide == 1 ? 2 : 1, entry);
    if (!script)
        return -1;
    const QString definition = Definition(*script);
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        const TCompEntry& candidate = list[i];
        if (candidate.Kind != entry.Kind || !IsSystemNamed(candidate)
            || (FOwnerCounts && candidate.Owner != entry.Owner))
            continue;
        const std::optional<QString> other = FScriptOf(listSide, candidate);
        if (other && Definition(*other) == definition)
            return i;
    }
    return -1;
}

TCompResult TCompareRun::ComparePair(const TCompEntry& first, const TCompEntry& second) const
{
    const std::optional<QString> script2 = FScriptOf(2, second);
    const std::optional<QString> script1 = FScriptOf(1, first);
    if (!script1 || !script2)
        return TCompResult::NotComparable;
    return Definition(*script1) == Definition(*script2) ? TCompResult::Equal : TCompResult::Different;
}

bool TCompareRun::Run(
    QList<TCompEntry> side1, QList<TCompEntry> side2, const QList<TCompResult>& wanted, const TRowSink& sink)
{
    const auto hand = [&](const TCompEntry& entry, TCompResult result) {
        return !wanted.contains(result) || sink({ entry, result });
    };
    // A pair found from either side: side 1's entry, then both are taken off their lists.
    const auto pairFrom = [&](QList<TCompEntry>& own, QList<TCompEntry>& other, bool fromSide1) {
        for (int i = int(own.size()) - 1; i >= 0; --i) {
            int partner = FindCompareEntry(other, own[i]);
            // A system-named object pairs with one of the same definition.
            if (partner < 0 && IsSystemNamed(own[i]))
                partner = FindByDefinition(other, fromSide1 ? 2 : 1, own[i]);
            if (partner < 0)
                continue;
            const TCompEntry& first = fromSide1 ? own[i] : other[partner];
            const TCompEntry& second = fromSide1 ? other[partner] : own[i];
            if (!hand(first, ComparePair(first, second)))
                return false;
            own.removeAt(i);
            other.removeAt(partner);
        }
        return true;
    };
    if (!pairFrom(side1, side2, true) || !pairFrom(side2, side1, false))
        return false;
    for (int i = int(side1.size()) - 1; i >= 0; --i) {
        if (!hand(side1[i], TCompResult::Only1))
            return false;
    }
    for (int i = int(side2.size()) - 1; i >= 0; --i) {
        if (!hand(side2[i], TCompResult::Only2))
            return false;
    }
    return true;
}
