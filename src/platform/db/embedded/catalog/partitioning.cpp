#include "platform/db/embedded/catalog/partitioning.h"

#include "platform/db/embedded/session/sqlite.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace platform::db::embedded {

namespace {

QStringList constraintColumns(sqlite3* db, qint64 constraintId)
{
    Statement s(db, QStringLiteral("SELECT COLUMN_NAME FROM KL$CONS_COLUMNS WHERE CON_ID = ?1 ORDER BY POSITION"));
    s.bindAll(constraintId);
    QStringList columns;
    while (s.step())
        columns.append(s.text(0));
    return columns;
}

} // namespace

std::optional<PartitionScheme::Reference> PartitionScheme::loadReference(sqlite3* db, qint64 constraintId)
{
    Statement s(db,
        QStringLiteral("SELECT P.CON_ID, P.TABLE_ID, O.STORAGE_NAME FROM KL$CONSTRAINTS C JOIN KL$CONSTRAINTS P ON "
                       "P.CON_ID = C.R_CON_ID JOIN KL$OBJECTS O ON O.OBJECT_ID = P.TABLE_ID WHERE C.CON_ID = ?1"));
    s.bindAll(constraintId);
    if (!s.step())
        return std::nullopt;
    Reference reference;
    reference.constraintId = constraintId;
    reference.parentId = s.integer(1);
    reference.parentStorage = s.text(2);
    reference.columns = constraintColumns(db, constraintId);
    reference.parentColumns = constraintColumns(db, s.integer(0));
    const auto parent = load(db, reference.parentId);
    if (!parent)
        return std::nullopt;
    reference.depth = parent->reference ? parent->reference->depth + 1 : 1;
    reference.parent = std::make_shared<const PartitionScheme>(*parent);
    return reference;
}

std::optional<PartitionScheme> PartitionScheme::load(sqlite3* db, qint64 objectId)
{
    Statement object(db,
        QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE, INTERVAL_UNIT, INTERVAL_STEP, "
                       "REF_PTN_CONSTRAINT FROM KL$PART_OBJECTS WHERE OBJECT_ID = ?1"));
    object.bindAll(objectId);
    if (!object.step())
        return std::nullopt;
    PartitionScheme scheme;
    scheme.method = methodOf(object.text(0));
    if (scheme.method == Method::Reference) {
        scheme.reference = loadReference(db, object.integer(4));
        if (!scheme.reference)
            return std::nullopt;
    }
    if (!object.isNull(2)) {
        const QString unit = object.text(2);
        scheme.interval = Interval { unit == u"MONTH" ? Interval::Unit::Months
                : unit == u"SECOND"                   ? Interval::Unit::Seconds
                                                      : Interval::Unit::Number,
            object.value(3).toDouble() };
    }
    Statement keys(
        db, QStringLiteral("SELECT COLUMN_NAME FROM KL$PART_KEYS WHERE OBJECT_ID = ?1 ORDER BY COLUMN_POSITION"));
    keys.bindAll(objectId);
    while (keys.step())
        scheme.keys.append(keys.text(0));
    const auto boundsOf = [](const QString& json) {
        QStringList bounds;
        for (const QJsonValue& v : QJsonDocument::fromJson(json.toUtf8()).array())
            bounds.append(v.toString());
        return bounds;
    };
    Statement parts(db,
        QStringLiteral("SELECT PARTITION_NAME, BOUNDS, INTERVAL = 'YES' FROM KL$PARTITIONS WHERE OBJECT_ID = ?1 ORDER "
                       "BY POSITION"));
    parts.bindAll(objectId);
    while (parts.step())
        scheme.partitions.push_back({ parts.text(0), boundsOf(parts.text(1)), {}, parts.integer(2) != 0 });
    const QString subType = object.text(1);
    if (subType.isEmpty() || subType == u"NONE")
        return scheme;
    scheme.subMethod = methodOf(subType);
    Statement subKeys(
        db, QStringLiteral("SELECT COLUMN_NAME FROM KL$SUBPART_KEYS WHERE OBJECT_ID = ?1 ORDER BY COLUMN_POSITION"));
    subKeys.bindAll(objectId);
    while (subKeys.step())
        scheme.subKeys.append(subKeys.text(0));
    Statement subs(db,
        QStringLiteral("SELECT PARTITION_NAME, SUBPARTITION_NAME, BOUNDS FROM KL$SUBPARTITIONS WHERE OBJECT_ID = ?1 "
                       "ORDER BY POSITION"));
    subs.bindAll(objectId);
    while (subs.step()) {
        const int index = scheme.indexOf(subs.text(0));
        if (index >= 0)
            scheme.partitions[size_t(index)].subpartitions.push_back(
                { subs.text(1), boundsOf(subs.text(2)), {}, false });
    }
    Statement templates(db,
        QStringLiteral("SELECT SUBPARTITION_NAME, BOUNDS FROM KL$SUBPART_TEMPLATES WHERE OBJECT_ID = ?1 ORDER BY "
                       "POSITION"));
    templates.bindAll(objectId);
    while (templates.step())
        scheme.subTemplate.push_back({ templates.text(0), boundsOf(templates.text(1)), {}, false });
    return scheme;
}

PartitionScheme::Method PartitionScheme::methodOf(const QString& name)
{
    return name == u"LIST"     ? Method::List
        : name == u"HASH"      ? Method::Hash
        : name == u"REFERENCE" ? Method::Reference
                               : Method::Range;
}

PartitionScheme PartitionScheme::subScheme(size_t index) const
{
    PartitionScheme sub;
    sub.method = subMethod;
    sub.keys = subKeys;
    sub.partitions = partitions[index].subpartitions;
    return sub;
}

std::optional<std::pair<size_t, size_t>> PartitionScheme::subIndexOf(const QString& name) const
{
    for (size_t i = 0; i < partitions.size(); ++i) {
        const std::vector<Partition>& subs = partitions[i].subpartitions;
        for (size_t j = 0; j < subs.size(); ++j) {
            if (subs[j].name == name)
                return std::pair { i, j };
        }
    }
    return std::nullopt;
}

QString PartitionScheme::subCondition(size_t index, size_t sub, const ColumnSql& column) const
{
    return QStringLiteral("(%1 AND %2)").arg(condition(index, column), subScheme(index).condition(sub, column));
}

QString PartitionScheme::methodName(Method method)
{
    return method == Method::List     ? QStringLiteral("LIST")
        : method == Method::Hash      ? QStringLiteral("HASH")
        : method == Method::Reference ? QStringLiteral("REFERENCE")
                                      : QStringLiteral("RANGE");
}

int PartitionScheme::indexOf(const QString& name) const
{
    for (size_t i = 0; i < partitions.size(); ++i) {
        if (partitions[i].name == name)
            return int(i);
    }
    return -1;
}

// A NULL key sorts above every value and below MAXVALUE, as Oracle places it.
QString PartitionScheme::below(size_t index, const ColumnSql& column) const
{
    const QStringList& bounds = partitions[index].bounds;
    QString condition;
    for (qsizetype k = keys.size() - 1; k >= 0; --k) {
        const QString key = column(keys[k]);
        const QString& bound = bounds.value(k, QStringLiteral("MAXVALUE"));
        if (bound == u"MAXVALUE") {
            condition = QStringLiteral("1");
            continue;
        }
        const QString less = QStringLiteral("IFNULL(%1 < %2, 0)").arg(key, bound);
        condition = condition.isEmpty()
            ? less
            : QStringLiteral("(%1 OR (IFNULL(%2 = %3, 0) AND %4))").arg(less, key, bound, condition);
    }
    return condition;
}

QString PartitionScheme::listed(const QStringList& values, const ColumnSql& column) const
{
    if (keys.size() > 1) {
        // Each value is a tuple of literals; a NULL in it takes the rows with NULL there.
        QStringList tests;
        for (const QString& value : values) {
            const QJsonArray tuple = QJsonDocument::fromJson(value.toUtf8()).array();
            QStringList equal;
            for (qsizetype k = 0; k < keys.size(); ++k)
                equal.append(QStringLiteral("%1 IS %2").arg(column(keys[k]), tuple.at(k).toString()));
            tests.append(u'(' + equal.join(QStringLiteral(" AND ")) + u')');
        }
        return tests.isEmpty() ? QStringLiteral("0") : u'(' + tests.join(QStringLiteral(" OR ")) + u')';
    }
    const QString key = column(keys.value(0));
    QStringList plain;
    bool null = false;
    for (const QString& v : values) {
        if (v == u"NULL")
            null = true;
        else
            plain.append(v);
    }
    QStringList tests;
    if (!plain.isEmpty())
        tests.append(QStringLiteral("IFNULL(%1 IN (%2), 0)").arg(key, plain.join(QStringLiteral(", "))));
    if (null)
        tests.append(QStringLiteral("%1 IS NULL").arg(key));
    return tests.isEmpty() ? QStringLiteral("0") : u'(' + tests.join(QStringLiteral(" OR ")) + u')';
}

QString PartitionScheme::condition(size_t index, const ColumnSql& column) const
{
    switch (method) {
    case Method::Range:
        if (partitions[index].interval) {
            const QString key = column(keys.value(0));
            const QString bound = partitions[index].bounds.value(0);
            return QStringLiteral("(IFNULL(%1 >= %2, 0) AND IFNULL(%1 < %3, 0))").arg(key, intervalLower(bound), bound);
        }
        return index == 0 ? below(0, column)
                          : QStringLiteral("(%1 AND NOT %2)").arg(below(index, column), below(index - 1, column));
    case Method::List: {
        if (partitions[index].bounds != QStringList { QStringLiteral("DEFAULT") })
            return listed(partitions[index].bounds, column);
        QStringList others;
        for (size_t i = 0; i < partitions.size(); ++i) {
            if (i != index)
                others += partitions[i].bounds;
        }
        return QStringLiteral("NOT ") + listed(others, column);
    }
    case Method::Hash: {
        QStringList keySql;
        for (const QString& k : keys)
            keySql.append(column(k));
        return QStringLiteral("(KL_HASH_BUCKET(%1, %2) = %3)")
            .arg(partitions.size())
            .arg(keySql.join(QStringLiteral(", ")))
            .arg(index);
    }
    case Method::Reference:
        return QStringLiteral("IFNULL(%1 = %2, 0)").arg(positionOf(column)).arg(index + 1);
    }
    return QStringLiteral("0");
}

QString PartitionScheme::mapsToAny(const ColumnSql& column) const
{
    if (partitions.empty())
        return QStringLiteral("0");
    // The foreign key, NOT NULL and enabled, finds every row a parent row, and so a partition.
    if (reference)
        return QStringLiteral("1");
    if (composite()) {
        QStringList placed;
        for (size_t i = 0; i < partitions.size(); ++i)
            placed.append(QStringLiteral("(%1 AND %2)").arg(condition(i, column), subScheme(i).mapsToAny(column)));
        if (interval) {
            // Beyond the range section a row takes a partition divided as the template divides (or into subpartitions
            // that take every key, without a template).
            PartitionScheme made;
            made.method = subMethod;
            made.keys = subKeys;
            made.partitions = subTemplate;
            placed.append(QStringLiteral("(IFNULL(%1 >= %2, 0) AND %3)")
                              .arg(column(keys.value(0)), transitionPoint(),
                                  subTemplate.empty() ? QStringLiteral("1") : made.mapsToAny(column)));
        }
        return u'(' + placed.join(QStringLiteral(" OR ")) + u')';
    }
    if (method == Method::Range && interval) {
        // Beyond the range section, the database makes the partition a key needs.
        size_t last = 0;
        while (last + 1 < partitions.size() && !partitions[last + 1].interval)
            ++last;
        return QStringLiteral("(%1 OR IFNULL(%2 >= %3, 0))")
            .arg(below(last, column), column(keys.value(0)), transitionPoint());
    }
    if (method == Method::Range)
        return below(partitions.size() - 1, column);
    if (method == Method::List) {
        QStringList all;
        for (const Partition& p : partitions) {
            if (p.bounds == QStringList { QStringLiteral("DEFAULT") })
                return QStringLiteral("1");
            all += p.bounds;
        }
        return listed(all, column);
    }
    return QStringLiteral("1");
}

QString PartitionScheme::transitionPoint() const
{
    size_t last = 0;
    while (last + 1 < partitions.size() && !partitions[last + 1].interval)
        ++last;
    return partitions[last].bounds.value(0);
}

QString PartitionScheme::intervalLower(const QString& bound) const
{
    const QString step = QString::number(interval->step, 'g', 17);
    switch (interval->unit) {
    case Interval::Unit::Months:
        return QStringLiteral("datetime(%1, '-%2 months')").arg(bound, step);
    case Interval::Unit::Seconds:
        return QStringLiteral("datetime(%1, '-%2 seconds')").arg(bound, step);
    case Interval::Unit::Number:
        break;
    }
    return QStringLiteral("(%1 - %2)").arg(bound, step);
}

QString PartitionScheme::intervalBound(const ColumnSql& column) const
{
    const QString key = column(keys.value(0));
    const QString from = transitionPoint();
    const QString step = QString::number(interval->step, 'g', 17);
    switch (interval->unit) {
    case Interval::Unit::Months: {
        // Whole months from the transition point to the key: a key earlier in its month than the point is one
        // month less.
        const QString months = QStringLiteral(
            "((CAST(strftime('%Y', %1) AS INTEGER) - CAST(strftime('%Y', %2) AS INTEGER)) * 12 + "
            "CAST(strftime('%m', %1) AS INTEGER) - CAST(strftime('%m', %2) AS INTEGER) - (substr(%1, 9) < substr(%2, "
            "9)))")
                                   .arg(key, from);
        return QStringLiteral("datetime(%1, '+' || (((%2 / %3) + 1) * %3) || ' months')").arg(from, months, step);
    }
    case Interval::Unit::Seconds: {
        const QString seconds
            = QStringLiteral("CAST(round((julianday(%1) - julianday(%2)) * 86400) AS INTEGER)").arg(key, from);
        return QStringLiteral("datetime(%1, '+' || (((%2 / %3) + 1) * %3) || ' seconds')").arg(from, seconds, step);
    }
    case Interval::Unit::Number:
        break;
    }
    return QStringLiteral("(%1 + (CAST((%2 - %1) / %3 AS INTEGER) + 1) * %3)").arg(from, key, step);
}

QString PartitionScheme::positionOf(const ColumnSql& column) const
{
    if (reference) {
        // The position of the parent row's partition.
        const QString parent = QStringLiteral("\"KL$REF%1\"").arg(reference->depth);
        const ColumnSql parentColumn = [&](const QString& name) { return parent + u'.' + quoteName(name); };
        QStringList joined;
        for (qsizetype i = 0; i < reference->columns.size(); ++i)
            joined.append(QStringLiteral("%1 = %2").arg(
                parentColumn(reference->parentColumns.value(i)), column(reference->columns[i])));
        return QStringLiteral("(SELECT %1 FROM %2 AS %3 WHERE %4)")
            .arg(reference->parent->positionOf(parentColumn), quoteName(reference->parentStorage), parent,
                joined.join(QStringLiteral(" AND ")));
    }
    QString sql = QStringLiteral("CASE");
    for (size_t i = 0; i < partitions.size(); ++i)
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(condition(i, column)).arg(i + 1);
    return sql + QStringLiteral(" END");
}

QString PartitionScheme::subPositionOf(const ColumnSql& column) const
{
    QString sql = QStringLiteral("CASE");
    for (size_t i = 0; i < partitions.size(); ++i)
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(condition(i, column), subScheme(i).positionOf(column));
    return sql + QStringLiteral(" END");
}

} // namespace platform::db::embedded
