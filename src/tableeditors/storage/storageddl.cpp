/*
 * Turns the state of a storage page into DDL text: clauses for a CREATE, and clauses or whole
 * statements for an ALTER. StorageVisibility derives from the object type, storage type and server
 * version which attributes apply, and the CREATE path asks it before writing them. For a change,
 * StorageNeedsRecreate tells whether the differences from the loaded state are beyond an ALTER;
 * other differences are written by StorageAlterClauses for the object and
 * StoragePartitionStatements for its partitions. Both sides find a row's loaded counterpart
 * through Position, where 0 marks a new row. CheckStorage reports the first gap in the input.
 */
#include "tableeditors/storage/storageddl.h"
#include "shell/serverfeatures.h"
#include "tableeditors/editor/editortexts.h"
#include "tableeditors/storage/segmentddl.h"

#include "shell/sqlquoting.h"

#include <QRegularExpression>

#include <array>

namespace {

namespace storageddlmsg {
const QString PartItemMissing = QStringLiteral("パーティション列名を指定して下さい。");
const QString PartitionNameMissing = QStringLiteral("パーティション名を指定して下さい。");
const QString BoundMissing = QStringLiteral("上限値を指定して下さい。");
const QString ValueListMissing = QStringLiteral("値リストを指定して下さい。");
const QString NoPartition = QStringLiteral("パーティションを１つ以上指定して下さい。");
const QString SubPartItemMissing = QStringLiteral("サブパーティション列名を指定して下さい。");
const QString SubPartitionNameMissing = QStringLiteral("サブパーティション名を指定して下さい。");
const QString ClusterMissing = QStringLiteral("クラスタを指定して下さい。");
const QString ThresholdRange = QStringLiteral("しきい値は1～50%の範囲で指定して下さい。");
} // namespace storageddlmsg

// StorageTypeCaption indexes this array with the type and StorageTypeOfCaption casts the index
// back, so the entries must stay in the order of the TStorageType values.
const std::array<QString, 14> kCaptions
    = { QStringLiteral("標準"), QStringLiteral("レンジパーティション"), QStringLiteral("リストパーティション"),
          QStringLiteral("ハッシュパーティション"), QStringLiteral("レンジ・レンジパーティション"),
          QStringLiteral("レンジ・リストパーティション"), QStringLiteral("レンジ・ハッシュパーティション"),
          QStringLiteral("リスト・レンジパーティション"), QStringLiteral("リスト・リストパーティション"),
          QStringLiteral("リスト・ハッシュパーティション"), QStringLiteral("ローカルパーティション"),
          QStringLiteral("クラスタ"), QStringLiteral("一時表"), QStringLiteral("索引構成表") };

const QString kIndent = QStringLiteral("        ");
const QString kSubIndent = QStringLiteral("                ");

// Trims the value, so one made of blanks counts as none. A word inside a STORAGE clause brings its
// own leading blank, since storageLine joins the parts without a separator: INITIAL "64" and NEXT
// "32", both with the suffix K, give STORAGE(INITIAL 64K NEXT 32K).
QString trimmedPart(const char* word, const QString& value, const QString& suffix = {})
{
    return value.trimmed().isEmpty() ? QString() : QString::fromLatin1(word) + value.trimmed() + suffix;
}

QString storageLine(const QStringList& parts)
{
    const QString text = parts.join(QString());
    return text.isEmpty() ? QString() : QStringLiteral("STORAGE(") + text + u')';
}

// Lets callers pass a clause without testing it first: an empty one adds no line, not even an
// indented blank one.
void appendIf(QStringList& lines, const QString& line, const QString& indent = {})
{
    if (!line.isEmpty())
        lines.append(indent + line);
}

bool isRangeKind(TStorageType type)
{
    return type == ptRange || type == ptRangeRange || type == ptRangeList || type == ptRangeHash;
}

bool isRangeSubKind(TStorageType type)
{
    return type == ptRangeRange || type == ptListRange;
}

bool isListSubKind(TStorageType type)
{
    return type == ptRangeList || type == ptListList;
}

QString name(const TPartitionRow& row, int column)
{
    return row.Cell(column).trimmed();
}

bool cellChanged(const TPartitionRow& row, const TPartitionRow& loaded, int column)
{
    return row.Cell(column) != loaded.Cell(column);
}

// Position identifies a row as it was loaded, so the row is found even after a rename. The pointer
// leads into the caller's list and holds only while that list exists and is not modified; null
// means that no loaded row has this position.
const TPartitionRow* loadedRow(const QList<TPartitionRow>& loaded, int position)
{
    for (const TPartitionRow& row : loaded) {
        if (row.Position == position)
            return &row;
    }
    return nullptr;
}

// The segment's PCTFREE to STORAGE lines of a CREATE.
QStringList segmentLines(const TSegmentAttributes& segment, const QString& pctUsed, const TSegmentClauseGroups& groups,
    const TStorageVisibility& visible)
{
    QStringList lines;
    if (groups.Pct) {
        appendIf(lines, trimmedPart("PCTFREE ", segment.PctFree));
        appendIf(lines, trimmedPart("PCTUSED ", pctUsed));
    }
    if (groups.Trn) {
        // An INITRANS of 1 is left out here, whereas partitionSpaceLines writes the value of a
        // partition row whatever it is.
        if (segment.IniTrans.trimmed() != u"1")
            appendIf(lines, trimmedPart("INITRANS ", segment.IniTrans));
        appendIf(lines, trimmedPart("MAXTRANS ", segment.MaxTrans));
    }
    if (groups.Tablespace && !segment.Tablespace.trimmed().isEmpty())
        lines.append(QStringLiteral("TABLESPACE ") + QuoteIdentifier(segment.Tablespace.trimmed()));
    if (groups.Storage) {
        appendIf(lines,
            storageLine({ trimmedPart("INITIAL ", segment.Initial, SizeUnitLetter(segment.InitialUnit)),
                trimmedPart(" NEXT ", segment.Next, SizeUnitLetter(segment.NextUnit)),
                trimmedPart(" MINEXTENTS ", segment.MinExtents), trimmedPart(" MAXEXTENTS ", segment.MaxExtents),
                trimmedPart(" PCTINCREASE ", segment.PctIncrease),
                visible.FreeLists ? trimmedPart(" FREELISTS ", segment.FreeLists) : QString(),
                visible.FreeLists ? trimmedPart(" FREELIST GROUPS ", segment.FreeListGroups) : QString(),
                visible.BufferPool ? trimmedPart(" BUFFER_POOL ", segment.BufferPool) : QString() }));
    }
    return lines;
}

// A partition row's PCTFREE to MAXTRANS lines, indented.
QStringList partitionSpaceLines(
    const TPartitionRow& row, const TSegmentClauseGroups& groups, const TStorageVisibility& visible)
{
    QStringList lines;
    if (groups.Pct) {
        appendIf(lines, trimmedPart("PCTFREE ", row.Cell(pcPctFree)), kIndent);
        if (visible.PctUsed)
            appendIf(lines, trimmedPart("PCTUSED ", row.Cell(pcPctUsed)), kIndent);
    }
    if (groups.Trn) {
        appendIf(lines, trimmedPart("INITRANS ", row.Cell(pcIniTrans)), kIndent);
        appendIf(lines, trimmedPart("MAXTRANS ", row.Cell(pcMaxTrans)), kIndent);
    }
    return lines;
}

QStringList tablespaceLine(const TPartitionRow& row, int column, const QString& indent)
{
    const QString tablespace = row.Cell(column).trimmed();
    if (tablespace.isEmpty())
        return {};
    return { indent + QStringLiteral("TABLESPACE ") + QuoteIdentifier(tablespace) };
}

// A partition row's STORAGE line (sizes in kilobytes), indented; none without a part.
QStringList partitionStorageLine(const TPartitionRow& row, const TStorageVisibility& visible)
{
    const QString kilo = QStringLiteral("K");
    QStringList lines;
    appendIf(lines,
        storageLine({ trimmedPart("INITIAL ", row.Cell(pcInitial), kilo), trimmedPart(" NEXT ", row.Cell(pcNext), kilo),
            trimmedPart(" MINEXTENTS ", row.Cell(pcMinExtents)), trimmedPart(" MAXEXTENTS ", row.Cell(pcMaxExtents)),
            trimmedPart(" PCTINCREASE ", row.Cell(pcPctIncrease)),
            visible.FreeLists ? trimmedPart(" FREELISTS ", row.Cell(pcFreeLists)) : QString(),
            visible.FreeLists ? trimmedPart(" FREELIST GROUPS ", row.Cell(pcFreeListGroups)) : QString(),
            visible.BufferPool ? trimmedPart(" BUFFER_POOL ", row.Cell(pcBufferPool)) : QString() }),
        kIndent);
    return lines;
}

// A partition row's attribute lines of a CREATE, each group as the script options allow.
QStringList partitionAttributeLines(
    const TPartitionRow& row, const TSegmentClauseGroups& groups, const TStorageVisibility& visible)
{
    QStringList lines = partitionSpaceLines(row, groups, visible);
    if (groups.Tablespace)
        lines += tablespaceLine(row, pcTablespace, kIndent);
    if (groups.Storage)
        lines += partitionStorageLine(row, visible);
    return lines;
}

// The In-Memory lines of a row: its clause when in use, else NO INMEMORY (from the version that knows it, or
// always when only changed records are written).
QStringList inMemoryLines(
    const TPartitionRow& row, const TStorageContext& context, const QString& indent, bool changedOnly)
{
    // A row without an In-Memory record gives nothing, and neither does an index. With changedOnly
    // the record must also be marked Changed, so that an ADD PARTITION stays silent about an
    // untouched setting; the CREATE path passes false and looks at each record.
    if (!row.InMemory || IsIndexStorage(context.ObjType) || (changedOnly && !row.InMemory->Changed))
        return {};
    if (row.InMemory->Used) {
        QStringList lines;
        for (const QString& line : FormatInMemoryClause(row.InMemory->Clause))
            lines.append(indent + line);
        return lines;
    }
    if (changedOnly || context.DBVerEx >= kInMemoryVersion)
        return { indent + QStringLiteral("NO INMEMORY") };
    return {};
}

QString boundClause(TStorageType type, const QString& bound, bool subpartition)
{
    // For a partition, a type that is neither range nor hash counts as list, so callers must keep
    // ptLocal away from here, and they do. For a subpartition the second half of a composite type
    // decides. With ptListRange and the bound 10, the partition gets VALUES (10) and its
    // subpartition VALUES LESS THAN (10); hash gets no clause at either level.
    const bool range = subpartition ? isRangeSubKind(type) : isRangeKind(type);
    const bool list = subpartition ? isListSubKind(type) : !range && type != ptHash;
    if (range)
        return QStringLiteral(" VALUES LESS THAN (") + bound + u')';
    if (list)
        return QStringLiteral(" VALUES (") + bound + u')';
    return {};
}

// Puts a comma after the last line of every block but the last and joins them.
QStringList joinBlocks(const QList<QStringList>& blocks)
{
    QStringList lines;
    for (int i = 0; i < blocks.size(); ++i) {
        QStringList block = blocks[i];
        // last() needs at least one line, so a block must never be empty; callers start each one
        // with its PARTITION or SUBPARTITION line. The comma goes to the end of the block's final
        // attribute line, not to its head: the blocks (P1, TABLESPACE A) and (P2) come out as P1,
        // then TABLESPACE A with the comma, then P2.
        if (i + 1 < blocks.size())
            block.last() += u',';
        lines += block;
    }
    return lines;
}

// The subpartition lines of a partition, wrapped in parentheses; none without subpartitions.
QStringList subpartitionLines(
    const TStorageState& state, const TStorageContext& context, const QString& partition, bool changedInMemoryOnly)
{
    QList<QStringList> blocks;
    // The subpartitions of all partitions share one list, and the trimmed partition name, compared
    // with case, is the link between them. A row without a name of its own is skipped;
    // CheckStorage lets such a row pass when nothing but its partition cell is filled.
    for (const TPartitionRow& row : state.SubPartitions) {
        if (name(row, scPartition) != partition || name(row, scName).isEmpty())
            continue;
        QString head = QStringLiteral("            SUBPARTITION ") + QuoteIdentifier(name(row, scName));
        // A subpartition of a local index follows the base table's bounds, so it gets its name and
        // an optional tablespace on a single line and no VALUES clause.
        if (state.Type == ptLocal) {
            if (!name(row, scTablespace).isEmpty())
                head += QStringLiteral(" TABLESPACE ") + QuoteIdentifier(name(row, scTablespace));
            blocks.append({ head });
            continue;
        }
        QStringList block { head + boundClause(state.Type, row.Cell(scBound).trimmed(), true) };
        block += inMemoryLines(row, context, kSubIndent, changedInMemoryOnly);
        block += tablespaceLine(row, scTablespace, kSubIndent);
        blocks.append(block);
    }
    if (blocks.isEmpty())
        return {};
    return QStringList { kIndent + u'(' } + joinBlocks(blocks) + QStringList { kIndent + u')' };
}

QString firstPartitionName(const TStorageState& state)
{
    return state.Partitions.isEmpty() ? QString() : name(state.Partitions.first(), pcName);
}

// CACHE, LOGGING and ROW MOVEMENT as far as the page shows them.
QStringList cacheLoggingLines(const TStorageState& state, const TStorageVisibility& visible)
{
    // Cache and logging are stated in both directions, but row movement only when it is enabled,
    // as disabled is the server's default. StorageVisibility turns Logging off for the partitioned
    // types, so partitionPage gets no LOGGING line from here.
    QStringList lines;
    if (visible.Cache)
        lines.append(state.Cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
    if (visible.Logging)
        lines.append(state.Segment.Logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
    if (visible.RowMovement && state.RowMovement)
        lines.append(QStringLiteral("ENABLE ROW MOVEMENT"));
    return lines;
}

// Writes the cache lines, then the partitioning head, then one block for each named row. Each of
// the three forms of the head leaves exactly one parenthesis open, which the last line closes; a
// new form has to do the same.
QStringList partitionPage(const TStorageState& state, const TStorageContext& context,
    const TSegmentClauseGroups& groups, const TStorageVisibility& visible)
{
    QStringList lines;
    if (groups.CacheLog)
        lines += cacheLoggingLines(state, visible);
    const bool local = state.Type == ptLocal;
    // A local index names no partitioning column in its clause, so the name in its first row alone
    // decides whether there is anything to write. The other types go on when either the column or
    // that first name is given. Otherwise the result ends with the cache lines, without a
    // half-built partitioning clause.
    if (local ? firstPartitionName(state).isEmpty()
              : state.PartItem.trimmed().isEmpty() && firstPartitionName(state).isEmpty())
        return lines;
    const QString by
        = IsIndexStorage(context.ObjType) ? QStringLiteral("GLOBAL PARTITION BY ") : QStringLiteral("PARTITION BY ");
    if (local) {
        lines.append(QStringLiteral("LOCAL ("));
    } else if (state.Type == ptHash) {
        lines << by + QStringLiteral("HASH(") + state.PartItem + u')' << QStringLiteral("(");
    } else {
        lines.append(by + (isRangeKind(state.Type) ? QStringLiteral("RANGE(") : QStringLiteral("LIST("))
            + state.PartItem + u')');
        if (IsCompositePartitioning(state.Type)) {
            const QString kind = isRangeSubKind(state.Type) ? QStringLiteral("RANGE")
                : isListSubKind(state.Type)                 ? QStringLiteral("LIST")
                                                            : QStringLiteral("HASH");
            lines.append(QStringLiteral("SUBPARTITION BY ") + kind + u'(' + state.SubPartItem + u')');
        }
        lines.append(QStringLiteral("("));
    }
    // True when the base table is partitioned by range or list, plain or composite. In that case
    // the partitions of a local index carry attribute lines of their own; over a hash-partitioned
    // base they are written as bare names.
    const bool baseRanges
        = IsPartitioned(context.BaseMode) && context.BaseMode != ptHash && context.BaseMode != ptLocal;
    QList<QStringList> blocks;
    for (const TPartitionRow& row : state.Partitions) {
        const QString partition = name(row, pcName);
        if (partition.isEmpty())
            continue;
        QStringList block { QStringLiteral("    PARTITION ") + QuoteIdentifier(partition) };
        if (local) {
            if (baseRanges)
                block += partitionAttributeLines(row, groups, visible);
            if (IsCompositePartitioning(context.BaseMode) && groups.Storage)
                block += subpartitionLines(state, context, partition, false);
        } else if (state.Type == ptHash) {
            // A hash partition has no bound, and of the space attributes it gets just the
            // tablespace. That line depends on the Storage group here, not on the Tablespace group
            // as in partitionAttributeLines.
            block += inMemoryLines(row, context, kIndent, false);
            if (groups.Storage)
                block += tablespaceLine(row, pcTablespace, kIndent);
        } else {
            // The bound belongs on the PARTITION line itself, hence the change to the first line
            // of the block. The parenthesised subpartition list has to come after the partition's
            // own attributes, so it is added last.
            block.first() += boundClause(state.Type, row.Cell(pcBound).trimmed(), false);
            block += inMemoryLines(row, context, kIndent, false);
            block += partitionAttributeLines(row, groups, visible);
            if (IsCompositePartitioning(state.Type) && groups.Storage)
                block += subpartitionLines(state, context, partition, false);
        }
        blocks.append(block);
    }
    lines += joinBlocks(blocks);
    lines.append(QStringLiteral(")"));
    return lines;
}

QStringList defaultPage(const TStorageState& state, const TStorageContext& context, const TSegmentClauseGroups& groups,
    const TStorageVisibility& visible)
{
    const bool iot = state.Type == ptIndexOrganized;
    QStringList lines;
    if (iot && groups.Pct)
        lines.append(QStringLiteral("ORGANIZATION INDEX"));
    // segmentLines does not test the visibility of PCTUSED, so a value that does not apply is
    // blanked before it is passed on.
    lines += segmentLines(state.Segment, visible.PctUsed ? state.PctUsed : QString(), groups, visible);
    if (groups.CacheLog && context.ObjType != soCluster) {
        lines += cacheLoggingLines(state, visible);
        if (visible.Compress && state.Compress)
            lines.append(QStringLiteral("COMPRESS"));
    }
    if (context.ScriptMode || !iot)
        return lines;
    if (visible.Mapping && state.Mapping)
        lines.append(QStringLiteral("MAPPING TABLE"));
    if (visible.OverFlow && state.OverFlow) {
        const QString threshold = state.PctThreshold.trimmed();
        // toInt() gives 0 for a text that is no number, so such a threshold is left out in the
        // same way as 0.
        if (!threshold.isEmpty() && threshold.toInt() != 0)
            lines.append(QStringLiteral("PCTTHRESHOLD ") + threshold);
        lines.append(QStringLiteral("OVERFLOW"));
        // Attributes written after OVERFLOW apply to the overflow segment, so these lines must
        // follow that word and stay behind those of the main segment. The empty braces are a
        // default TSegmentClauseGroups, in which every group is on.
        lines += segmentLines(state.Overflow, state.OverflowPctUsed, {}, visible);
    }
    return lines;
}

} // namespace

bool IsIndexStorage(int objType)
{
    return objType == soIndex || objType == soConstraint;
}

QString StorageTypeCaption(TStorageType type)
{
    return kCaptions[type];
}

TStorageType StorageTypeOfCaption(const QString& caption)
{
    // Captions are compared exactly; one that matches no entry falls through to ptNormal.
    for (std::size_t i = 0; i < kCaptions.size(); ++i) {
        if (kCaptions[i] == caption)
            return TStorageType(i);
    }
    return ptNormal;
}

TStorageType PartitionStorageType(const QString& partitioning, const QString& subpartitioning)
{
    // Case and surrounding blanks do not matter. HASH ignores the subpartitioning, and a kind
    // other than HASH, RANGE or LIST becomes ptNormal. An unknown subpartitioning falls back to
    // the simple type: "range" with "HASH" gives ptRangeHash, while "RANGE" with "NONE" gives
    // ptRange.
    const QString kind = partitioning.trimmed().toUpper();
    const QString sub = subpartitioning.trimmed().toUpper();
    if (kind == u"HASH")
        return ptHash;
    if (kind != u"RANGE" && kind != u"LIST")
        return ptNormal;
    const bool range = kind == u"RANGE";
    if (sub == u"RANGE")
        return range ? ptRangeRange : ptListRange;
    if (sub == u"LIST")
        return range ? ptRangeList : ptListList;
    if (sub == u"HASH")
        return range ? ptRangeHash : ptListHash;
    return range ? ptRange : ptList;
}

bool IsSimplePartitioning(TStorageType type)
{
    // This test and the two after it compare enum values, so they rely on the order of
    // TStorageType: first the simple types, then the composites, then ptLocal. A type inserted
    // between those ends silently joins the group around it, and kCaptions has to shift along with
    // it.
    return type >= ptRange && type <= ptHash;
}

bool IsCompositePartitioning(TStorageType type)
{
    return type >= ptRangeRange && type <= ptListHash;
}

bool IsPartitioned(TStorageType type)
{
    return type >= ptRange && type <= ptLocal;
}

bool TPartitionRow::IsEmpty() const
{
    // Only the cells count. A row that still has a Position or an In-Memory record is empty when
    // its cells are blank.
    for (const QString& cell : Cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// Decides which attributes apply to this object, storage type and server. The CREATE path leaves
// out what is false here, so a wrong condition either loses a setting or writes a clause the
// server rejects. DBVer and DBVerEx use different scales, as the limits 90000 and 9020003 show,
// and must not be exchanged in a comparison. Logging is limited to ptNormal and ptIndexOrganized,
// and row movement to tables that are not index-organized.
TStorageVisibility StorageVisibility(const TStorageContext& context, TStorageType type)
{
    const int owner = context.ObjType;
    const bool index = IsIndexStorage(owner);
    const bool mview = owner == soMView || owner == soMViewLog;
    const bool iot = type == ptIndexOrganized;
    TStorageVisibility visible;
    visible.PctUsed = !index && !iot;
    visible.Cache = !index && owner != soCluster && !(owner == soTable && iot);
    visible.Logging = owner != soCluster && context.DBVer >= 80000 && (type == ptNormal || iot);
    visible.RowMovement = owner == soTable && !iot && context.DBVer >= 80100;
    visible.Compress = (owner == soTable || owner == soMView) && context.DBVerEx >= 9020003 && type == ptNormal;
    visible.FreeLists = !mview && context.DBVer >= 70200;
    visible.BufferPool = !mview && context.DBVer >= 80000;
    visible.Mapping = iot && context.DBVer >= 90000;
    visible.OverFlow = iot;
    return visible;
}

QList<TStorageType> StorageTypesOffered(const TStorageContext& context)
{
    const int v = context.DBVer;
    // ptNormal is offered to every object and comes first. The order of the offer() calls is the
    // order of the result, and it differs by object: tables list ptList before ptHash,
    // materialized views after it. A table with DBVer 90000 gets ptNormal, ptRange, ptList,
    // ptHash, ptTemp, ptCluster and ptIndexOrganized.
    QList<TStorageType> types { ptNormal };
    const auto offer = [&types](bool when, std::initializer_list<TStorageType> added) {
        if (when)
            types.append(added);
    };
    switch (context.ObjType) {
    case soTable:
        offer(v >= 80000, { ptRange });
        offer(v >= 90000, { ptList });
        offer(v >= 80100, { ptHash });
        offer(v >= 110000, { ptRangeRange });
        offer(v >= 92000, { ptRangeList, ptRangeHash });
        offer(v >= 110000, { ptListRange, ptListList, ptListHash });
        offer(v >= 80100, { ptTemp });
        offer(true, { ptCluster });
        offer(v >= 80000, { ptIndexOrganized });
        break;
    case soIndex:
    case soConstraint:
        offer(v >= 80000, { ptRange });
        offer(v >= 80100, { ptHash });
        // A local index needs a partitioned base table. The range runs from the simple types
        // through the composites and stops before ptLocal, which is a type of the index and not of
        // its table.
        offer(context.BaseMode >= ptRange && context.BaseMode <= ptListHash, { ptLocal });
        break;
    case soMView:
    case soMViewLog:
        offer(v >= 80000, { ptRange });
        offer(v >= 80100, { ptHash });
        offer(v >= 90000, { ptList });
        offer(context.ObjType == soMView, { ptCluster });
        break;
    default:
        break;
    }
    return types;
}

QStringList FormatInMemoryClause(const QString& clause)
{
    QStringList lines;
    // The pair \r\n stands first in the pattern so that it counts as one break. The line that is
    // exactly INMEMORY or NO INMEMORY loses its own indentation; other lines keep theirs and get
    // four blanks more, so "INMEMORY" followed by "PRIORITY HIGH" puts the second line four
    // columns in. A blank clause gives an empty list, which callers have to expect.
    for (const QString& line : clause.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        lines.append(trimmed == u"INMEMORY" || trimmed == u"NO INMEMORY" ? trimmed : QStringLiteral("    ") + line);
    }
    return lines;
}

QStringList StorageCreateClauses(const TStorageState& state, const TStorageContext& context)
{
    // The groups of the context count in script mode alone; otherwise the default object switches
    // all of them on. The cluster and temporary table cases below do not look at the groups at
    // all.
    const TSegmentClauseGroups groups = context.ScriptMode ? context.Groups : TSegmentClauseGroups {};
    const TStorageVisibility visible = StorageVisibility(context, state.Type);
    switch (state.Type) {
    case ptNormal:
    case ptIndexOrganized:
        return defaultPage(state, context, groups, visible);
    // A clustered table is stored in the segment of its cluster, so no PCTFREE, TABLESPACE or
    // STORAGE lines are written for it. The columns are joined in the order of ClusterColumns,
    // which has to match the order of the cluster key.
    case ptCluster: {
        QStringList columns;
        for (const QString& column : state.ClusterColumns)
            columns.append(QuoteIdentifier(column));
        QStringList lines { QStringLiteral("CLUSTER ") + QuoteIdentifier(state.Cluster.trimmed()) + QStringLiteral(" (")
            + columns.join(QStringLiteral(", ")) + u')' };
        if (visible.RowMovement && state.RowMovement)
            lines.append(QStringLiteral("ENABLE ROW MOVEMENT"));
        return lines;
    }
    case ptTemp: {
        if (context.ObjType != soTable)
            return {};
        QStringList lines { state.SessionDuration ? QStringLiteral("ON COMMIT PRESERVE ROWS")
                                                  : QStringLiteral("ON COMMIT DELETE ROWS") };
        if (visible.Cache)
            lines.append(state.Cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
        // A temporary table states row movement in both directions, unlike cacheLoggingLines,
        // which writes only the enabled case.
        if (visible.RowMovement)
            lines.append(
                state.RowMovement ? QStringLiteral("ENABLE ROW MOVEMENT") : QStringLiteral("DISABLE ROW MOVEMENT"));
        return lines;
    }
    default:
        return partitionPage(state, context, groups, visible);
    }
}

// Stops at the first problem and returns its message with the field and, for the grids, the row
// and column it belongs to; nullopt means that no problem was found. The order of the tests is
// therefore the order in which a user gets to see the messages: column, partitions, subpartition
// column, subpartitions.
std::optional<TStorageCheckError> CheckStorage(const TStorageState& state)
{
    using F = TStorageField;
    if (IsPartitioned(state.Type)) {
        if (state.PartItem.trimmed().isEmpty())
            return TStorageCheckError { storageddlmsg::PartItemMissing, F::PartItem };
        bool named = false;
        for (int i = 0; i < state.Partitions.size(); ++i) {
            const TPartitionRow& row = state.Partitions[i];
            if (name(row, pcName).isEmpty()) {
                // A completely blank row is tolerated and skipped, as the writers skip rows
                // without a name too. The index i still counts it, so the reported row is the one
                // in the list and not the number of the named partition.
                if (!row.IsEmpty())
                    return TStorageCheckError { storageddlmsg::PartitionNameMissing, F::Partitions, i, pcName };
                continue;
            }
            named = true;
            if (row.Cell(pcBound).trimmed().isEmpty() && (state.Type == ptRange || state.Type == ptList))
                return TStorageCheckError { state.Type == ptRange ? storageddlmsg::BoundMissing
                                                                  : storageddlmsg::ValueListMissing,
                    F::Partitions, i, pcBound };
        }
        if (!named)
            return TStorageCheckError { storageddlmsg::NoPartition, F::Partitions };
        if (IsCompositePartitioning(state.Type)) {
            if (state.SubPartItem.trimmed().isEmpty())
                return TStorageCheckError { storageddlmsg::SubPartItemMissing, F::SubPartItem };
            for (int i = 0; i < state.SubPartitions.size(); ++i) {
                const TPartitionRow& row = state.SubPartitions[i];
                // A copy of the row without its partition name, to tell whether anything else was
                // entered. A row that holds just the partition name counts as blank and is
                // skipped, while one with a bound but no subpartition name is an error. The check
                // for empty Cells keeps the index access valid on a row that never got a cell.
                TPartitionRow rest = row;
                if (!rest.Cells.isEmpty())
                    rest.Cells[scPartition].clear();
                if (name(row, scPartition).isEmpty()) {
                    if (!rest.IsEmpty())
                        return TStorageCheckError { storageddlmsg::PartitionNameMissing, F::SubPartitions, i,
                            scPartition };
                    continue;
                }
                if (name(row, scName).isEmpty()) {
                    if (!rest.IsEmpty())
                        return TStorageCheckError { storageddlmsg::SubPartitionNameMissing, F::SubPartitions, i,
                            scName };
                    continue;
                }
                if (row.Cell(scBound).trimmed().isEmpty() && (isRangeSubKind(state.Type) || isListSubKind(state.Type)))
                    return TStorageCheckError { isRangeSubKind(state.Type) ? storageddlmsg::BoundMissing
                                                                           : storageddlmsg::ValueListMissing,
                        F::SubPartitions, i, scBound };
            }
        }
    } else if (state.Type == ptCluster) {
        if (state.Cluster.trimmed().isEmpty())
            return TStorageCheckError { storageddlmsg::ClusterMissing, F::Cluster };
    } else if (state.Type == ptIndexOrganized && state.OverFlow && !state.PctThreshold.trimmed().isEmpty()) {
        // The flag separates a text that is no number from a real 0. Both are refused, as are "51"
        // and "50%", while "1" and "50" pass. A blank threshold does not get here and is accepted,
        // since defaultPage then leaves PCTTHRESHOLD out.
        bool number = false;
        const int threshold = state.PctThreshold.trimmed().toInt(&number);
        if (!number || threshold < 1 || threshold > 50)
            return TStorageCheckError { storageddlmsg::ThresholdRange, F::Threshold };
    }
    return std::nullopt;
}

namespace {

// A loaded row moved, removed or with a changed key cell, as no ALTER can make it.
bool rowsNeedRecreate(
    const QList<TPartitionRow>& rows, const QList<TPartitionRow>& loaded, std::initializer_list<int> keyColumns)
{
    if (rows == loaded)
        return false;
    // Loaded rows must still appear as 1, 2, 3 and so on, with new rows ignored. Given three
    // loaded rows, the order 1, new, 2, 3 passes. The order 2, 1, 3 fails at its first row, and 1,
    // 3 at its second because position 3 meets count 2. With 1, 2 the loop finds nothing, and the
    // final comparison of 2 with 3 reveals the removed row.
    int count = 0;
    for (const TPartitionRow& row : rows) {
        if (row.Position == 0)
            continue;
        ++count;
        const TPartitionRow* stored = loadedRow(loaded, row.Position);
        if (row.Position != count || !stored)
            return true;
        for (int column : keyColumns) {
            if (cellChanged(row, *stored, column))
                return true;
        }
    }
    int loadedCount = 0;
    for (const TPartitionRow& row : loaded)
        loadedCount += row.Position > 0 ? 1 : 0;
    return count < loadedCount;
}

} // namespace

// True when at least one difference cannot be written by StorageAlterClauses or
// StoragePartitionStatements. A new attribute has to be added either here or there, or its change
// goes unnoticed.
bool StorageNeedsRecreate(const TStorageState& state, const TStorageState& loaded)
{
    const TSegmentAttributes& s = state.Segment;
    const TSegmentAttributes& l = loaded.Segment;
    if (state.Type != loaded.Type || SegmentNeedsRecreate(s, l) || state.PartItem != loaded.PartItem
        || state.Cluster != loaded.Cluster || state.SubPartItem != loaded.SubPartItem
        || state.SessionDuration != loaded.SessionDuration || state.Mapping != loaded.Mapping
        || state.OverFlow != loaded.OverFlow || state.PctThreshold != loaded.PctThreshold
        || !(state.Overflow == loaded.Overflow) || state.OverflowPctUsed != loaded.OverflowPctUsed)
        return true;
    // Names and tablespaces are not among the key columns, because a loaded row can be altered
    // there with RENAME and with MOVE or REBUILD. A subpartition also has its partition name as a
    // key, as it cannot be handed to another partition.
    return rowsNeedRecreate(state.Partitions, loaded.Partitions, { pcBound })
        || rowsNeedRecreate(state.SubPartitions, loaded.SubPartitions, { scPartition, scBound });
}

// Returns the clauses without the ALTER in front of them; an empty list means that there is
// nothing to alter at this level. The differences that call for a new object are not written here,
// so StorageNeedsRecreate has to be asked about them.
QStringList StorageAlterClauses(const TStorageState& state, const TStorageState& loaded)
{
    QStringList lines;
    // Space attributes of the object itself are compared for these two types; partitioned objects
    // have theirs compared row by row in loadedPartitionStatements.
    if (state.Type == ptNormal || state.Type == ptIndexOrganized) {
        const TSegmentAttributes& s = state.Segment;
        const TSegmentAttributes& l = loaded.Segment;
        // Compares the raw texts but writes the trimmed value, so a value that was cleared gives
        // an empty part, which appendIf then drops.
        const auto changed = [](const char* word, const QString& value, const QString& stored) {
            return value == stored ? QString() : trimmedPart(word, value);
        };
        appendIf(lines, changed("PCTFREE ", s.PctFree, l.PctFree));
        appendIf(lines, changed("PCTUSED ", state.PctUsed, loaded.PctUsed));
        appendIf(lines, changed("INITRANS ", s.IniTrans, l.IniTrans));
        appendIf(lines, changed("MAXTRANS ", s.MaxTrans, l.MaxTrans));
        appendIf(lines, SegmentStorageAlterClause(s, l));
    }
    if (state.Cache != loaded.Cache)
        lines.append(state.Cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
    if (state.Segment.Logging != loaded.Segment.Logging)
        lines.append(state.Segment.Logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"));
    if (state.RowMovement != loaded.RowMovement)
        lines.append(
            state.RowMovement ? QStringLiteral("ENABLE ROW MOVEMENT") : QStringLiteral("DISABLE ROW MOVEMENT"));
    return lines;
}

namespace {

// The name has to fit the kind of statement: for a constraint it is that of the index behind it,
// and for a materialized view log that of the master table, which is what the syntax expects after
// LOG ON. The result has no trailing blank, so whatever is appended starts with one.
QString alterPrefix(const TStorageContext& context, const QString& schema, const QString& name)
{
    QString kind;
    switch (context.ObjType) {
    case soIndex:
    case soConstraint:
        kind = QStringLiteral("INDEX ");
        break;
    case soMView:
        kind = QStringLiteral("MATERIALIZED VIEW ");
        break;
    case soMViewLog:
        kind = QStringLiteral("MATERIALIZED VIEW LOG ON ");
        break;
    default:
        kind = QStringLiteral("TABLE ");
        break;
    }
    return QStringLiteral("ALTER ") + kind + QuoteIdentifier(schema) + u'.' + QuoteIdentifier(name);
}

// The changed attributes of a loaded partition that MODIFY PARTITION sets; INITIAL cannot be altered and is left
// to the re-creation.
QStringList modifiedAttributeLines(const TPartitionRow& row, const TPartitionRow& stored)
{
    // Gives an empty part both for an unchanged cell and for a changed one that is now blank. When
    // all five STORAGE parts are empty, no STORAGE line appears, and when nothing is left at all
    // the caller writes no MODIFY PARTITION statement.
    const auto changed = [&](const char* word, int column, const QString& suffix = {}) {
        return cellChanged(row, stored, column) ? trimmedPart(word, row.Cell(column), suffix) : QString();
    };
    QStringList lines;
    appendIf(lines, changed("PCTFREE ", pcPctFree), kIndent);
    appendIf(lines, changed("PCTUSED ", pcPctUsed), kIndent);
    appendIf(lines, changed("INITRANS ", pcIniTrans), kIndent);
    appendIf(lines, changed("MAXTRANS ", pcMaxTrans), kIndent);
    appendIf(lines,
        storageLine({ changed(" NEXT ", pcNext, QStringLiteral("K")), changed(" MINEXTENTS ", pcMinExtents),
            changed(" MAXEXTENTS ", pcMaxExtents), changed(" PCTINCREASE ", pcPctIncrease),
            changed(" BUFFER_POOL ", pcBufferPool) }),
        kIndent);
    return lines;
}

// MOVE (tables) or REBUILD (indexes) of a partition or subpartition.
QString relocation(const TStorageContext& context, const QString& prefix, const char* what, const QString& name)
{
    // The statement is still open at its end: the callers add the TABLESPACE or STORAGE clause
    // that gives the move its purpose.
    return prefix + (IsIndexStorage(context.ObjType) ? QStringLiteral(" REBUILD ") : QStringLiteral(" MOVE "))
        + QString::fromLatin1(what) + u' ' + QuoteIdentifier(name);
}

// Adds a statement and the kSlash line that ends it. An empty statement adds neither, so callers
// can pass the result of inMemoryStatement on unchecked without leaving a lone terminator behind.
void appendStatement(QStringList& lines, const QStringList& statement)
{
    if (statement.isEmpty())
        return;
    lines += statement;
    lines.append(kSlash);
}

QStringList inMemoryStatement(
    const QString& modify, const TPartitionRow& row, const TStorageContext& context, const QString& indent)
{
    if (!row.InMemory || !row.InMemory->Changed || IsIndexStorage(context.ObjType))
        return {};
    if (!row.InMemory->Used)
        return { modify + QStringLiteral(" NO INMEMORY") };
    QStringList lines;
    for (const QString& line : FormatInMemoryClause(row.InMemory->Clause))
        lines.append(indent + line);
    // A record in use whose clause is blank has no lines; returning the empty list then avoids a
    // MODIFY statement with nothing to modify. Otherwise the modify text becomes the first line,
    // with the clause below it.
    return lines.isEmpty() ? lines : QStringList { modify } + lines;
}

void loadedSubPartitionStatements(QStringList& lines, const TStorageState& state, const TStorageState& loaded,
    const TStorageContext& context, const QString& prefix, const QString& partition)
{
    // The partition argument is the current name, not the loaded one, and is matched against the
    // partition cell of each row. The caller has already written the partition's rename by then,
    // so the ADD SUBPARTITION statements can use the new name as well.
    for (const TPartitionRow& row : state.SubPartitions) {
        const QString sub = name(row, scName);
        if (name(row, scPartition) != partition || sub.isEmpty())
            continue;
        // Null for a new row and also for a position that the loaded state does not know; both are
        // handled as a subpartition to add.
        const TPartitionRow* stored = row.Position > 0 ? loadedRow(loaded.SubPartitions, row.Position) : nullptr;
        if (!stored) {
            // The subpartitions of a local index follow its base table, so none can be added
            // through the index.
            if (state.Type == ptLocal)
                continue;
            QStringList add { prefix + QStringLiteral(" MODIFY PARTITION ") + QuoteIdentifier(partition)
                + QStringLiteral(" ADD SUBPARTITION ") + QuoteIdentifier(sub)
                + boundClause(state.Type, row.Cell(scBound).trimmed(), true) };
            add += inMemoryLines(row, context, kIndent, true);
            add += tablespaceLine(row, scTablespace, kIndent);
            appendStatement(lines, add);
            continue;
        }
        // The rename has to come first, because the statements after it address the subpartition
        // by its new name.
        if (cellChanged(row, *stored, scName))
            appendStatement(lines,
                { prefix + QStringLiteral(" RENAME SUBPARTITION ") + QuoteIdentifier(name(*stored, scName))
                    + QStringLiteral(" TO ") + QuoteIdentifier(sub) });
        appendStatement(lines,
            inMemoryStatement(
                prefix + QStringLiteral(" MODIFY SUBPARTITION ") + QuoteIdentifier(sub), row, context, kIndent));
        // A cleared tablespace gives no statement, since a relocation needs a target to name.
        if (cellChanged(row, *stored, scTablespace) && !name(row, scTablespace).isEmpty())
            appendStatement(lines,
                { relocation(context, prefix, "SUBPARTITION", sub) + QStringLiteral(" TABLESPACE ")
                    + QuoteIdentifier(name(row, scTablespace)) });
    }
}

// Writes the statements for one partition that already exists, each ended on its own. Their order
// matters at the start: after the rename, modify and both relocations use the new name, which the
// server would not know any earlier. Subpartitions come last and depend on that name too.
void loadedPartitionStatements(QStringList& lines, const TStorageState& state, const TStorageState& loaded,
    const TStorageContext& context, const QString& prefix, const TPartitionRow& row, const TPartitionRow& stored)
{
    const QString partition = name(row, pcName);
    if (cellChanged(row, stored, pcName))
        appendStatement(lines,
            { prefix + QStringLiteral(" RENAME PARTITION ") + QuoteIdentifier(name(stored, pcName))
                + QStringLiteral(" TO ") + QuoteIdentifier(partition) });
    const QString modify = prefix + QStringLiteral(" MODIFY PARTITION ") + QuoteIdentifier(partition);
    appendStatement(lines, inMemoryStatement(modify, row, context, QStringLiteral("    ")));
    if (cellChanged(row, stored, pcTablespace) && !name(row, pcTablespace).isEmpty())
        appendStatement(lines,
            { relocation(context, prefix, "PARTITION", partition) + QStringLiteral(" TABLESPACE ")
                + QuoteIdentifier(name(row, pcTablespace)) });
    // modifiedAttributeLines does not cover the free list settings, so they go into a relocation,
    // which builds the segment anew. This is a statement apart from the tablespace move: if both
    // changed, the partition is relocated twice, first to the new tablespace and then with the new
    // STORAGE clause.
    const QString freeLists = storageLine(
        { cellChanged(row, stored, pcFreeLists) ? trimmedPart("FREELISTS ", row.Cell(pcFreeLists)) : QString(),
            cellChanged(row, stored, pcFreeListGroups) ? trimmedPart(" FREELIST GROUPS ", row.Cell(pcFreeListGroups))
                                                       : QString() });
    if (!freeLists.isEmpty())
        appendStatement(lines, { relocation(context, prefix, "PARTITION", partition) + u' ' + freeLists });
    const QStringList attributes = modifiedAttributeLines(row, stored);
    // The test is needed because the modify line in front would make the statement non-empty, and
    // appendStatement would then write it without any attribute.
    if (!attributes.isEmpty())
        appendStatement(lines, QStringList { modify } + attributes);
    if (IsCompositePartitioning(state.Type) || state.Type == ptLocal)
        loadedSubPartitionStatements(lines, state, loaded, context, prefix, partition);
}

// Builds the whole ADD PARTITION statement for a new row, with the attributes that are visible.
// The empty braces passed to partitionSpaceLines switch every group on, as script options do not
// apply to an ALTER. In-Memory lines appear only for changed records, here and in the
// subpartitions, which a composite type brings along inside the same statement.
QStringList addPartitionStatement(const TStorageState& state, const TStorageContext& context, const QString& prefix,
    const TPartitionRow& row, const TStorageVisibility& visible)
{
    const QString partition = name(row, pcName);
    QStringList lines { prefix + QStringLiteral(" ADD PARTITION ") + QuoteIdentifier(partition)
        + (state.Type == ptHash ? QString() : boundClause(state.Type, row.Cell(pcBound).trimmed(), false)) };
    lines += partitionSpaceLines(row, {}, visible);
    lines += inMemoryLines(row, context, kIndent, true);
    lines += tablespaceLine(row, pcTablespace, kIndent);
    lines += partitionStorageLine(row, visible);
    if (IsCompositePartitioning(state.Type))
        lines += subpartitionLines(state, context, partition, true);
    return lines;
}

} // namespace

// Returns complete statements in the order of the partition rows, ready to run one after the
// other; an object that is not partitioned gives none. A loaded partition that is gone from the
// state produces no DROP here, as StorageNeedsRecreate reports that case. Changed bounds are
// reported there as well and are not written here.
QStringList StoragePartitionStatements(const TStorageState& state, const TStorageState& loaded,
    const TStorageContext& context, const QString& schema, const QString& name)
{
    if (!IsPartitioned(state.Type))
        return {};
    const QString prefix = alterPrefix(context, schema, name);
    const TStorageVisibility visible = StorageVisibility(context, state.Type);
    QStringList lines;
    for (const TPartitionRow& row : state.Partitions) {
        // The scope operator is needed because the parameter called name hides the helper of the
        // same name.
        if (::name(row, pcName).isEmpty())
            continue;
        // A row with a known position is compared and altered, any other is added. New rows of a
        // local index are passed over, since its partitions come from the base table.
        const TPartitionRow* stored = row.Position > 0 ? loadedRow(loaded.Partitions, row.Position) : nullptr;
        if (stored)
            loadedPartitionStatements(lines, state, loaded, context, prefix, row, *stored);
        else if (state.Type != ptLocal)
            appendStatement(lines, addPartitionStatement(state, context, prefix, row, visible));
    }
    return lines;
}
