#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace platform::db::embedded {

// How the rows of a partitioned table (or the entries of a LOCAL index) are divided among its partitions, as the
// catalog keeps it. The rows stay in the table's one SQLite table: a row belongs to the partition its key maps to,
// so a partition is a condition on the key columns. A table partitioned by reference has no key of its own: a row
// belongs to the partition at the position of its parent row's partition.
class PartitionScheme
{
public:
    enum class Method { Range, List, Hash, Reference };

    struct Partition
    {
        QString name;
        // RANGE: the upper bound of each key column as an SQLite literal, or MAXVALUE. LIST: the values as
        // SQLite literals (with several key columns: each a JSON array of the literals of one tuple), or DEFAULT
        // alone. HASH: none.
        QStringList bounds;
        // Composite partitioning: the subpartitions of this partition, divided by the subpartition method.
        std::vector<Partition> subpartitions;
        // INTERVAL partitioning: a partition the database made for a row beyond the range section; it takes the
        // keys of one interval below its bound.
        bool interval = false;
    };
    // INTERVAL partitioning: the step between the bounds of the partitions made on insert.
    struct Interval
    {
        enum class Unit { Number, Months, Seconds };
        Unit unit = Unit::Number;
        double step = 0;
    };

    // REFERENCE partitioning: the foreign key that places the rows, and how the parent table is partitioned.
    struct Reference
    {
        qint64 constraintId = 0;
        qint64 parentId = 0;
        QString parentStorage;
        QStringList columns; // of the foreign key, in this table
        QStringList parentColumns; // the key they reference
        std::shared_ptr<const PartitionScheme> parent;
        int depth = 1; // 1 for a child of a table partitioned by key, 2 for its child ...
    };

    // The SQL of a key column in the statement that tests a row.
    using ColumnSql = std::function<QString(const QString& column)>;

    // The scheme of a partitioned table or index; none when the object is not partitioned.
    static std::optional<PartitionScheme> load(sqlite3* db, qint64 objectId);

    // REFERENCE partitioning: the foreign key of that constraint and its parent's scheme; none when the parent is
    // not partitioned.
    static std::optional<Reference> loadReference(sqlite3* db, qint64 constraintId);

    static QString methodName(Method method);
    static Method methodOf(const QString& name);

    Method method = Method::Range;
    QStringList keys;
    std::vector<Partition> partitions;
    // Composite partitioning: how each partition is divided again (no keys when it is not), and the subpartitions
    // of the template (none without one).
    Method subMethod = Method::Hash;
    QStringList subKeys;
    std::vector<Partition> subTemplate;
    std::optional<Interval> interval;
    std::optional<Reference> reference;

    bool composite() const { return !subKeys.isEmpty(); }
    // The subpartitions of partition `index` as a scheme of their own.
    PartitionScheme subScheme(size_t index) const;

    // The position of the partition of that name, or -1.
    int indexOf(const QString& name) const;
    // The positions of the partition and of the subpartition of that name, none when there is no such subpartition.
    std::optional<std::pair<size_t, size_t>> subIndexOf(const QString& name) const;
    // True for the rows of subpartition `sub` of partition `index`.
    QString subCondition(size_t index, size_t sub, const ColumnSql& column) const;
    // True for the rows of partition `index`.
    QString condition(size_t index, const ColumnSql& column) const;
    // True for the rows some partition (and in it some subpartition) takes; the others give ORA-14400.
    QString mapsToAny(const ColumnSql& column) const;
    // The position of the partition a row belongs to, NULL for none.
    QString positionOf(const ColumnSql& column) const;
    // Composite partitioning: the position of the subpartition a row belongs to within its partition, NULL for none.
    QString subPositionOf(const ColumnSql& column) const;
    // INTERVAL partitioning: the upper bound (an SQLite value) of the partition the key belongs to, for keys beyond
    // the range section.
    QString intervalBound(const ColumnSql& column) const;
    // The bound that ends the range section.
    QString transitionPoint() const;

private:
    // RANGE: the key is below the upper bound of partition `index`.
    QString below(size_t index, const ColumnSql& column) const;
    // INTERVAL: the lower bound of an interval partition whose upper bound is `bound`.
    QString intervalLower(const QString& bound) const;
    // LIST: the key is one of the values.
    QString listed(const QStringList& values, const ColumnSql& column) const;
};

} // namespace platform::db::embedded
