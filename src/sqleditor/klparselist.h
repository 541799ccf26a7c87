#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

// One entry of a pair list: an object name (or column or sort expression) and its alias (or assigned value
// or sort direction, as the clause decides).
struct TklParseItem
{
    QString FObjectName;
    QString FAlias;
};

// The growable list of pairs the statement parser fills.
class TklParseList
{
public:
    // Raised for an index outside the list.
    class EListError : public std::out_of_range
    {
    public:
        explicit EListError(int index);
        QString Message() const;

    private:
        int FIndex;
    };

    TklParseList() = default;

    int Add(const QString& objectName, const QString& alias);
    void Insert(int index, const QString& objectName, const QString& alias);
    void Delete(int index);
    void Clear();
    // Index of the first entry whose name and alias both equal the arguments (case counts), else -1.
    int IndexOf(const QString& objectName, const QString& alias) const;

    QString ObjectName(int index) const;
    void SetObjectName(int index, const QString& value);
    QString Alias(int index) const;
    void SetAlias(int index, const QString& value);

    int Count() const { return int(FList.size()); }
    int Capacity() const { return FCapacity; }
    // A capacity below Count is taken as Count.
    void SetCapacity(int value);

private:
    void Grow();
    void CheckIndex(int index) const;

    std::vector<TklParseItem> FList;
    int FCapacity = 0;
};
