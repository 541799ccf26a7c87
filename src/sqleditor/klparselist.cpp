/*
 * Keeps name and alias pairs in a vector and checks an index before using it, raising EListError
 * with the offending value. FCapacity is a counter beside the vector's own storage: Capacity
 * reports it, and Insert, SetCapacity and Clear keep it from falling below Count.
 */
#include "sqleditor/klparselist.h"

#include <algorithm>

TklParseList::EListError::EListError(int index)
    : std::out_of_range("list index out of bounds (" + std::to_string(index) + ")")
    , FIndex(index)
{
}

QString TklParseList::EListError::Message() const
{
    return QStringLiteral("リストのインデックスが範囲を超えています (%1)").arg(FIndex);
}

int TklParseList::Add(const QString& objectName, const QString& alias)
{
    Insert(Count(), objectName, alias);
    return Count() - 1;
}

void TklParseList::Insert(int index, const QString& objectName, const QString& alias)
{
    // An index equal to Count is valid here and appends, which Add relies on; CheckIndex would
    // reject it.
    if (index < 0 || index > Count())
        throw EListError(index);
    if (Count() == FCapacity)
        Grow();
    FList.insert(FList.begin() + index, TklParseItem { objectName, alias });
}

void TklParseList::Delete(int index)
{
    CheckIndex(index);
    FList.erase(FList.begin() + index);
}

void TklParseList::Clear()
{
    // A list that is already empty returns early and so keeps the room set by SetCapacity;
    // otherwise the storage is released as well.
    if (Count() == 0)
        return;
    FList.clear();
    FList.shrink_to_fit();
    FCapacity = 0;
}

int TklParseList::IndexOf(const QString& objectName, const QString& alias) const
{
    const auto found = std::find_if(FList.begin(), FList.end(),
        [&](const TklParseItem& item) { return item.FObjectName == objectName && item.FAlias == alias; });
    return found == FList.end() ? -1 : int(found - FList.begin());
}

QString TklParseList::ObjectName(int index) const
{
    CheckIndex(index);
    return FList[size_t(index)].FObjectName;
}

void TklParseList::SetObjectName(int index, const QString& value)
{
    CheckIndex(index);
    FList[size_t(index)].FObjectName = value;
}

QString TklParseList::Alias(int index) const
{
    CheckIndex(index);
    return FList[size_t(index)].FAlias;
}

void TklParseList::SetAlias(int index, const QString& value)
{
    CheckIndex(index);
    FList[size_t(index)].FAlias = value;
}

void TklParseList::SetCapacity(int value)
{
    FCapacity = std::max(value, Count());
    FList.reserve(size_t(FCapacity));
}

void TklParseList::Grow()
{
    // From 0 the counter runs 4, 8, 12, 28, 44, 60, 76, 95: steps of 4 up to 8, of 16 up to 64,
    // then a quarter of the current value.
    int delta = 4;
    if (FCapacity > 64)
        delta = FCapacity / 4;
    else if (FCapacity > 8)
        delta = 16;
    // The storage itself grows by doubling, which moves the entries less often.
    FCapacity += delta;
}

void TklParseList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(index);
}
