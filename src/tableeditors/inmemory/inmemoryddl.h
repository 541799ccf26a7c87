#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The kinds of object whose In-Memory column store settings are edited.
enum class TInMemoryKind { None, Table, Column, Tablespace, MView, Partition, Subpartition };

// The text of every list's first item: nothing chosen.
inline const QString InMemoryNotSpecified = QStringLiteral("未指定");

// The object level: In-Memory on or off and the texts of the compression, priority, distribution and duplication
// lists ("未指定" when none is chosen).
struct TInMemorySettings
{
    bool Used = false;
    QString Comp = InMemoryNotSpecified;
    QString Pri = InMemoryNotSpecified;
    QString Dis = InMemoryNotSpecified;
    QString Dup = InMemoryNotSpecified;

    bool operator==(const TInMemorySettings&) const = default;
};

// One row of the column level: In-Memory on and the column's own compression ("未指定", a level, "DEFAULT" or
// "NO INMEMORY").
struct TInMemoryColumn
{
    bool Used = true;
    QString Name;
    QString Comp = InMemoryNotSpecified;

    bool operator==(const TInMemoryColumn&) const = default;
};

struct TInMemoryState
{
    TInMemorySettings Object;
    bool ColumnsUsed = false;
    QList<TInMemoryColumn> Columns;

    bool operator==(const TInMemoryState&) const = default;
};

// What the statements are for: the object, whether it is being created (the clauses go into its CREATE), whether
// every setting is written (a CREATE, a partition's clause) and whether a materialized view is created again.
struct TInMemoryContext
{
    TInMemoryKind Kind = TInMemoryKind::None;
    QString Schema;
    QString Name;
    bool NewObject = false;
    bool Force = false;
    bool DropCreate = false;
};

// The object-level clause, one a line: for an existing object its ALTER head first (an empty line for a partition);
// empty when nothing changed and nothing is forced, or when a forced clause has In-Memory off.
QStringList InMemoryObjectClause(
    const TInMemoryState& state, const TInMemoryState& saved, const TInMemoryContext& context);
// The lines of the settings: inside a CREATE the clauses, for an existing object ALTER statements each followed by
// "/" (one per changed column, repeating the object clause).
QStringList InMemorySource(const TInMemoryState& state, const TInMemoryState& saved, const TInMemoryContext& context);

// Which check of the column level fails first, and where.
enum class TInMemoryColumnFault { UnknownName, DuplicateName, CompressionMissing };
struct TInMemoryColumnCheck
{
    TInMemoryColumnFault Fault;
    int Row = -1;
    int Col = -1; // 1 the name, 2 the compression
};
std::optional<TInMemoryColumnCheck> CheckInMemoryColumns(const TInMemoryState& state, const QStringList& knownNames);
