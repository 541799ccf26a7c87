/*
 * Fills the storage page's state from Oracle's data dictionary views. Read settles the storage
 * type first, calls ReadPartitions from database version 80000 on, and turns to cluster columns or
 * index-organized details afterwards; the reads for a local index's base table and for cluster
 * columns stand on their own. The reads share one query object, FQuery, through Open, so a result
 * has to be read out before the next read starts. The SELECT lists for the two grids follow the
 * order of the grid column enums, because fields are copied into cells by number.
 */
#include "tableeditors/storage/storagedictionary.h"
#include "shell/serverfeatures.h"

#include "connections/fobject.h"
#include "shell/settings/klappvalues.h"
#include "shell/sqlquoting.h"

#include <QStringDecoder>

namespace {

constexpr qint64 kLongTextClient = 1000000000;
// The text that stands for a setting left open; inMemoryClause writes no line for a priority,
// distribution or duplication equal to it.
const QString kUnspecified = QStringLiteral("未指定");

namespace storagedictionarysql {
const QString PartKeys
    = QStringLiteral("SELECT COLUMN_NAME FROM SYS.ALL_PART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME "
                     "ORDER BY COLUMN_POSITION");
const QString SubPartKeys
    = QStringLiteral("SELECT COLUMN_NAME FROM SYS.ALL_SUBPART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME "
                     "ORDER BY COLUMN_POSITION");
const QString IndexPartHeader = QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM ALL_PART_INDEXES "
                                               "WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
const QString TablePartHeader = QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM ALL_PART_TABLES "
                                               "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
// Asked only once an index is known to be partitioned; the answer LOCAL replaces its partitioning
// type with ptLocal.
const QString Locality
    = QStringLiteral("SELECT LOCALITY FROM ALL_PART_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
// Looks up the tables that name the index-organized table in IOT_NAME, so a row stands for a
// companion such as its mapping table or overflow segment, not for the table itself.
const QString IotType = QStringLiteral("SELECT IOT_TYPE FROM ALL_TABLES WHERE OWNER = :OWNER AND IOT_NAME = :NAME");
// The threshold comes from the table's top index (A), the other fields from the companion table
// (B). ReadIndexOrganized reads them by number, so a field added or moved here has to be moved
// there too.
const QString IotOverflow = QStringLiteral(
    "SELECT A.PCT_THRESHOLD, B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, B.INI_TRANS, B.MAX_TRANS, "
    "B.INITIAL_EXTENT, B.NEXT_EXTENT, B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, B.FREELISTS, "
    "B.FREELIST_GROUPS, B.BUFFER_POOL FROM ALL_INDEXES A, ALL_TABLES B WHERE A.TABLE_NAME = B.IOT_NAME "
    "AND A.OWNER = B.OWNER AND B.OWNER = :OWNER AND B.IOT_NAME = :NAME AND A.INDEX_TYPE = 'IOT - TOP'");
// Unlike IotOverflow this has no threshold and no PCT_USED, so the same attributes stand at other
// field numbers; LOGGING is field 12, behind the twelve that the segment lambda takes.
const QString IotTop = QStringLiteral(
    "SELECT TABLESPACE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
    "MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL, LOGGING FROM ALL_INDEXES "
    "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND INDEX_TYPE = 'IOT - TOP'");
const QString ClusterColumns = QStringLiteral(
    "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE FROM ALL_TAB_COLUMNS WHERE OWNER = "
    ":OWNER AND TABLE_NAME = :TABLENAME ORDER BY COLUMN_ID");
const QString Columns = QStringLiteral(
    "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY COLUMN_ID");
const QString PartitionInMemory
    = QStringLiteral("SELECT INMEMORY_COMPRESSION, INMEMORY_PRIORITY, INMEMORY_DISTRIBUTE, INMEMORY_DUPLICATE FROM "
                     "ALL_TAB_PARTITIONS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME AND PARTITION_NAME = "
                     ":PTNAME");
const QString SubPartitionInMemory
    = QStringLiteral("SELECT INMEMORY_COMPRESSION, INMEMORY_PRIORITY, INMEMORY_DISTRIBUTE, INMEMORY_DUPLICATE FROM "
                     "ALL_TAB_SUBPARTITIONS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME AND PARTITION_NAME = "
                     ":PTNAME AND SUBPARTITION_NAME = :SUBPTNAME");
// The partitions are joined in only for their position: a subpartition's position counts within
// its partition, so sorting by it alone would mix the partitions.
const QString LocalSubPartitions = QStringLiteral(
    "SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, B.TABLESPACE_NAME FROM ALL_TAB_PARTITIONS A, "
    "ALL_TAB_SUBPARTITIONS B WHERE A.TABLE_OWNER = :OWNER AND A.TABLE_NAME = :NAME AND B.TABLE_OWNER = :OWNER "
    "AND B.TABLE_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME "
    "ORDER BY A.PARTITION_POSITION, B.SUBPARTITION_POSITION");
const QString LocalPartitions = QStringLiteral("SELECT PARTITION_NAME, HIGH_VALUE FROM ALL_TAB_PARTITIONS WHERE "
                                               "TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY "
                                               "PARTITION_POSITION");
} // namespace storagedictionarysql

// Closes the shared query on whichever path leaves the enclosing block, early returns included. It
// holds a reference, so it is declared after Open in a scope that ends before the query is needed
// again.
struct TCloseAtEnd
{
    platform::db::Query& query;
    ~TCloseAtEnd() { query.close(); }
};

// A null reads as an empty string. Trimming also turns the ' ' placeholders some statements select
// into empty cells.
QString text(const platform::db::Field& field)
{
    return field.isNull() ? QString() : field.asString().trimmed();
}

// A LONG value of the dictionary: old clients hand it over as UTF-16 big-endian bytes.
QString longText(const platform::db::Field& field)
{
    // Null is tested along with the client version, so the decoder below never sees a null field.
    if (OciVersion >= kLongTextClient || field.isNull())
        return text(field);
    auto decode = QStringDecoder(QStringDecoder::Utf16BE);
    return QString(decode(field.asBytes())).trimmed();
}

// A key constraint is stored through its index, so both kinds read the index views rather than the
// table views.
bool isIndexOwner(int objType)
{
    return objType == soIndex || objType == soConstraint;
}

// Builds the clause from the dictionary values. For example, compression FOR QUERY LOW, priority
// HIGH, distribution AUTO and duplication NO DUPLICATE give INMEMORY, MEMCOMPRESS FOR QUERY LOW,
// PRIORITY HIGH, DISTRIBUTE AUTO and NO DUPLICATE, one a line.
QString inMemoryClause(const TPartitionInMemory& record)
{
    QStringList lines { QStringLiteral("INMEMORY") };
    // NO MEMCOMPRESS is already a complete clause; the other values lack the keyword and get it in
    // front.
    lines.append(record.Compression == u"NO MEMCOMPRESS" ? record.Compression
                                                         : QStringLiteral("MEMCOMPRESS ") + record.Compression);
    if (record.Priority != kUnspecified)
        lines.append(QStringLiteral("PRIORITY ") + record.Priority);
    if (record.Distribute != kUnspecified)
        lines.append(QStringLiteral("DISTRIBUTE ") + record.Distribute);
    // The duplication value carries its own keyword, so it goes in without a prefix.
    if (record.Duplicate != kUnspecified)
        lines.append(record.Duplicate);
    return lines.join(QStringLiteral("\r\n"));
}

// The cells are created up front because callers assign to them by index, which needs an existing
// element. Position stays 0, which marks a row that was not read from the object itself.
TPartitionRow emptyRow(int columns)
{
    TPartitionRow row;
    for (int i = 0; i < columns; ++i)
        row.Cells.append(QString());
    return row;
}

} // namespace

// Script mode, clause groups and base mode keep their defaults; a caller that needs others sets
// them on the result.
TStorageContext ConnectionStorageContext(const TfrmObject& connection, int objType)
{
    TStorageContext context;
    context.ObjType = objType;
    context.DBVer = connection.DBVer;
    context.DBVerEx = connection.DBVerEx;
    return context;
}

// A local index's own state says only ptLocal, so the way its base table is partitioned is read
// from the table here. For other storage types no query is run and BaseMode stays ptNormal.
TStorageContext ScriptStorageContext(
    TfrmObject& connection, int objType, const TStorageState& storage, const QString& tableOwner, const QString& table)
{
    TStorageContext context = ConnectionStorageContext(connection, objType);
    if (storage.Type == ptLocal)
        context.BaseMode = TStorageDictionary(connection, context).TablePartitionType(tableOwner, table);
    return context;
}

// The context is kept as a member, and its owner kind and versions choose the statements for the
// life of the object. The query runs on the connection's main session.
TStorageDictionary::TStorageDictionary(TfrmObject& connection, const TStorageContext& context)
    : FContext(context)
    , FQuery(&connection.dbsMain)
{
}

// Runs a statement on the shared query and returns that same query, not a new one, so the next
// Open ends the result a caller still holds. The params are given in the fixed order owner, name,
// partition, subpartition and are bound by name, which lets a statement use :OWNER twice.
platform::db::Query& TStorageDictionary::Open(const QString& text, const QStringList& params)
{
    static const QStringList names { QStringLiteral("OWNER"), QStringLiteral("NAME"), QStringLiteral("PTNAME"),
        QStringLiteral("SUBPTNAME") };
    // The previous result has to be closed before the statement and its bind mode are changed.
    FQuery.close();
    FQuery.setLobFetching(true);
    // Switched on before the text is set, since the loop below relies on finding the statement's
    // placeholders in params().
    FQuery.setParamCreation(true);
    FQuery.setSql(text);
    FQuery.setBindMode(OciVersion < kWideBindClient ? platform::db::BindMode::Ansi : platform::db::BindMode::Wide);
    platform::db::ParamList& bound = FQuery.params();
    for (platform::db::Param& param : bound) {
        // TABLENAME is treated as another spelling of NAME, so both take the second value.
        const QString name = param.name().toUpper() == u"TABLENAME" ? QStringLiteral("NAME") : param.name().toUpper();
        const qsizetype index = names.indexOf(name);
        // Placeholders that are unknown or have no value supplied are left alone. With three
        // params PTNAME has index 2 and is set, while SUBPTNAME with index 3 would be passed over.
        if (index >= 0 && index < params.size())
            param.setAsString(params[index]);
    }
    FQuery.open();
    return FQuery;
}

// The select list has one field for each TPartitionColumn, in that order. Where a view or version
// has no value to offer, a literal holds the place so that the later fields keep their numbers.
// Extent sizes are divided by 1024 because the grid shows kilobytes: 65536 bytes become 64.
QString TStorageDictionary::PartitionSQL() const
{
    if (isIndexOwner(FContext.ObjType))
        return QStringLiteral(
            "SELECT PARTITION_NAME, HIGH_VALUE, PCT_FREE, ' ' PCT_USED, INI_TRANS, MAX_TRANS, 'DISABLED' INMEMORY, "
            "TABLESPACE_NAME, INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, MAX_EXTENT, PCT_INCREASE, "
            "FREELISTS, ' ' FREELIST_GROUPS, BUFFER_POOL FROM ALL_IND_PARTITIONS WHERE INDEX_OWNER = :OWNER AND "
            "INDEX_NAME = :NAME ORDER BY PARTITION_POSITION");
    // Below kInMemoryVersion the column is replaced by a constant, which makes every row read as
    // not in memory and spares the follow-up query.
    const QString inMemory
        = FContext.DBVerEx >= kInMemoryVersion ? QStringLiteral("INMEMORY") : QStringLiteral("'DISABLED' INMEMORY");
    return QStringLiteral("SELECT PARTITION_NAME, HIGH_VALUE, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, ") + inMemory
        + QStringLiteral(", TABLESPACE_NAME, INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, MAX_EXTENT, "
                         "PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL FROM ALL_TAB_PARTITIONS WHERE "
                         "TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY PARTITION_POSITION");
}

// Same contract as PartitionSQL, with one field for each TSubPartitionColumn. The join with the
// partitions supplies the partition position for sorting, so the rows come grouped by partition.
QString TStorageDictionary::SubPartitionSQL() const
{
    if (isIndexOwner(FContext.ObjType))
        return QStringLiteral(
            "SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, 'DISABLED' INMEMORY, B.TABLESPACE_NAME FROM "
            "ALL_IND_PARTITIONS A, ALL_IND_SUBPARTITIONS B WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND "
            "B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME "
            "ORDER BY A.PARTITION_POSITION, B.SUBPARTITION_POSITION");
    const QString inMemory
        = FContext.DBVerEx >= kInMemoryVersion ? QStringLiteral("B.INMEMORY") : QStringLiteral("'DISABLED' INMEMORY");
    return QStringLiteral("SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, ") + inMemory
        + QStringLiteral(", B.TABLESPACE_NAME FROM ALL_TAB_PARTITIONS A, ALL_TAB_SUBPARTITIONS B WHERE "
                         "A.TABLE_OWNER = :OWNER AND A.TABLE_NAME = :NAME AND B.TABLE_OWNER = :OWNER AND "
                         "B.TABLE_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME "
                         "ORDER BY A.PARTITION_POSITION, B.SUBPARTITION_POSITION");
}

// Returns the quoted names joined by ", ", the form PartItem and SubPartItem hold. An object
// without such keys gives an empty string, which ReadPartitions takes as a sign that it is not
// partitioned by key.
QString TStorageDictionary::KeyColumns(const QString& text, const QString& owner, const QString& name)
{
    platform::db::Query& query = Open(text, { owner, name });
    TCloseAtEnd close { query };
    QStringList names;
    // The :: is needed because the parameter text hides the function of the same name.
    for (; !query.eof(); query.next())
        names.append(QuoteIdentifier(::text(query.field(0))));
    return names.join(QStringLiteral(", "));
}

// An empty subpartition name selects the partition's own settings. This reopens the shared query,
// so it must not be called while another result is being stepped through.
TPartitionInMemory TStorageDictionary::ReadPartitionInMemory(
    const QString& owner, const QString& table, const QString& partition, const QString& subpartition)
{
    TPartitionInMemory record;
    // Set before the query, so the settings count as used even when no row is found; the texts and
    // the clause are then empty. Changed stays false, as nothing has been edited.
    record.Used = true;
    platform::db::Query& query = subpartition.isEmpty()
        ? Open(storagedictionarysql::PartitionInMemory, { owner, table, partition })
        : Open(storagedictionarysql::SubPartitionInMemory, { owner, table, partition, subpartition });
    TCloseAtEnd close { query };
    if (query.eof())
        return record;
    record.Compression = text(query.field(0));
    record.Priority = text(query.field(1));
    record.Distribute = text(query.field(2));
    record.Duplicate = text(query.field(3));
    record.Clause = inMemoryClause(record);
    return record;
}

// Reads both grids in two passes: readRows copies a whole result into memory, then fill turns the
// copies into grid rows. The split is needed because fill may call ReadPartitionInMemory, which
// reopens the query that readRows steps through. Expects state.Type to hold what the header views
// gave, or ptNormal.
void TStorageDictionary::ReadPartitions(const QString& owner, const QString& name, TStorageState& state)
{
    struct Read
    {
        QStringList Cells;
        bool InMemory = false;
    };
    const auto readRows = [this](const QString& text, const QString& owner, const QString& name, int columns,
                              int boundColumn, int inMemoryColumn) {
        QList<Read> rows;
        platform::db::Query& query = Open(text, { owner, name });
        TCloseAtEnd close { query };
        for (; !query.eof(); query.next()) {
            Read row;
            // The bound is a LONG column and needs longText; the other fields are plain text.
            for (int c = 0; c < columns; ++c)
                row.Cells.append(c == boundColumn ? longText(query.field(c)) : ::text(query.field(c)));
            // Remembered here because fill overwrites the cell with a caption.
            row.InMemory = row.Cells[inMemoryColumn] == u"ENABLED";
            rows.append(row);
        }
        return rows;
    };
    // Replaces the target rows. A subColumn of -1 means the rows are partitions, so the In-Memory
    // lookup passes no subpartition name.
    const auto fill = [&](QList<TPartitionRow>& target, const QList<Read>& rows, int columns, int inMemoryColumn,
                          int partitionColumn, int subColumn) {
        target.clear();
        int position = 0;
        for (const Read& read : rows) {
            TPartitionRow row;
            row.Cells = read.Cells;
            // Numbered from 1 in dictionary order, which keeps rows that were read apart from the
            // 0 of new ones.
            row.Position = ++position;
            TPartitionInMemory record;
            // The In-Memory lookup asks the table views, so it is kept away from index owners.
            if (read.InMemory && !isIndexOwner(FContext.ObjType)) {
                record = ReadPartitionInMemory(
                    owner, name, row.Cells[partitionColumn], subColumn < 0 ? QString() : row.Cells[subColumn]);
                row.Cells[inMemoryColumn] = QStringLiteral("使用");
            } else {
                row.Cells[inMemoryColumn] = QStringLiteral("未使用");
            }
            // Rows not in memory get a record too, with Used false, instead of an empty optional.
            row.InMemory = record;
            target.append(row);
        }
        // The blank entry row closes the list even when nothing was read, so an unpartitioned
        // object ends up with exactly one row.
        target.append(emptyRow(columns));
    };
    state.PartItem = KeyColumns(storagedictionarysql::PartKeys, owner, name);
    // Covers objects whose type the header did not give, such as on versions from 80000 to below
    // 80100, where Read skips the header query. Having partition keys is then taken as range
    // partitioning.
    if (!state.PartItem.isEmpty() && state.Type == ptNormal)
        state.Type = ptRange;
    const QList<Read> partitions = readRows(PartitionSQL(), owner, name, kPartitionColumns, pcBound, pcInMemory);
    // The same fallback for an object that has partitions but no key columns listed.
    if (!partitions.isEmpty() && state.Type == ptNormal)
        state.Type = ptRange;
    fill(state.Partitions, partitions, kPartitionColumns, pcInMemory, pcName, -1);
    // On older versions the subpartition fields of the state keep whatever they held before the
    // call.
    if (FContext.DBVer < 92000)
        return;
    state.SubPartItem = KeyColumns(storagedictionarysql::SubPartKeys, owner, name);
    // The rows are read in full while the argument is evaluated, so the query is free by the time
    // fill starts.
    fill(state.SubPartitions, readRows(SubPartitionSQL(), owner, name, kSubPartitionColumns, scBound, scInMemory),
        kSubPartitionColumns, scInMemory, scPartition, scName);
}

// Sets the flags from the companion tables, then the overflow attributes if there is an overflow
// segment, and finally the table's own attributes. Those come from its top index, because an
// index-organized table keeps its rows in that index.
void TStorageDictionary::ReadIndexOrganized(const QString& owner, const QString& name, TStorageState& state)
{
    QStringList kinds;
    {
        platform::db::Query& query = Open(storagedictionarysql::IotType, { owner, name });
        TCloseAtEnd close { query };
        for (; !query.eof(); query.next())
            kinds.append(text(query.field(0)));
    }
    state.Mapping = kinds.contains(QStringLiteral("IOT_MAPPING"));
    state.OverFlow = kinds.contains(QStringLiteral("IOT_OVERFLOW"));
    // Copies twelve attributes from consecutive fields starting at first. The overflow query
    // cannot use it, since PCT_USED sits between its PCT_FREE and INI_TRANS and shifts the rest by
    // one.
    const auto segment = [](platform::db::Query& query, int first, TSegmentAttributes& s) {
        const auto field = [&](int i) { return text(query.field(first + i)); };
        s.Tablespace = field(0);
        s.PctFree = field(1);
        s.IniTrans = field(2);
        s.MaxTrans = field(3);
        SplitSizeBytes(field(4), s.Initial, s.InitialUnit);
        SplitSizeBytes(field(5), s.Next, s.NextUnit);
        s.MinExtents = field(6);
        s.MaxExtents = field(7);
        s.PctIncrease = field(8);
        s.FreeLists = field(9);
        s.FreeListGroups = field(10);
        s.BufferPool = field(11);
    };
    if (state.OverFlow) {
        platform::db::Query& query = Open(storagedictionarysql::IotOverflow, { owner, name });
        TCloseAtEnd close { query };
        if (!query.eof()) {
            state.PctThreshold = text(query.field(0));
            TSegmentAttributes& s = state.Overflow;
            s.Tablespace = text(query.field(1));
            s.PctFree = text(query.field(2));
            state.OverflowPctUsed = text(query.field(3));
            s.IniTrans = text(query.field(4));
            s.MaxTrans = text(query.field(5));
            SplitSizeBytes(text(query.field(6)), s.Initial, s.InitialUnit);
            SplitSizeBytes(text(query.field(7)), s.Next, s.NextUnit);
            s.MinExtents = text(query.field(8));
            s.MaxExtents = text(query.field(9));
            s.PctIncrease = text(query.field(10));
            s.FreeLists = text(query.field(11));
            s.FreeListGroups = text(query.field(12));
            s.BufferPool = text(query.field(13));
        }
    }
    platform::db::Query& query = Open(storagedictionarysql::IotTop, { owner, name });
    TCloseAtEnd close { query };
    // Without a top index row the state's segment attributes stay as they were.
    if (query.eof())
        return;
    segment(query, 0, state.Segment);
    state.Segment.Logging = text(query.field(12)) == u"YES";
}

// Settles the type in steps, each able to override the one before: header views, fallback in
// ReadPartitions, locality of an index, then cluster, index-organized or temporary. The caller
// fills state.Cluster beforehand, as it is tested here and not read. A cluster object itself
// returns at once as ptNormal.
void TStorageDictionary::Read(
    const QString& schema, const QString& name, TStorageState& state, bool indexOrganized, bool temporary)
{
    state.Type = ptNormal;
    if (FContext.ObjType == soCluster)
        return;
    if (FContext.DBVer >= 80000) {
        // This block also limits the lifetime of the close guard, so the header result is closed
        // before ReadPartitions opens its own.
        if (FContext.DBVer >= 80100) {
            platform::db::Query& query = Open(isIndexOwner(FContext.ObjType) ? storagedictionarysql::IndexPartHeader
                                                                             : storagedictionarysql::TablePartHeader,
                { schema, name });
            TCloseAtEnd close { query };
            if (!query.eof())
                state.Type = PartitionStorageType(text(query.field(0)), text(query.field(1)));
        }
        ReadPartitions(schema, name, state);
        // Runs after ReadPartitions because that may still raise ptNormal to ptRange. An index of
        // any partitioning then becomes ptLocal if the dictionary says LOCAL.
        if (IsPartitioned(state.Type) && isIndexOwner(FContext.ObjType)) {
            platform::db::Query& query = Open(storagedictionarysql::Locality, { schema, name });
            TCloseAtEnd close { query };
            if (!query.eof() && text(query.field(0)) == u"LOCAL")
                state.Type = ptLocal;
        }
    }
    // A cluster name wins over any partitioning found above, while the two branches below leave a
    // partitioned object's type alone.
    if (!state.Cluster.isEmpty()) {
        state.Type = ptCluster;
        state.ClusterColumns = TableColumns(schema, state.Cluster);
    } else if (!IsPartitioned(state.Type) && indexOrganized) {
        state.Type = ptIndexOrganized;
        ReadIndexOrganized(schema, name, state);
    } else if (!IsPartitioned(state.Type) && temporary && FContext.DBVer >= 80100) {
        state.Type = ptTemp;
    }
}

// Tells how a table is partitioned, for the base table of a local index; a table not listed as
// partitioned gives ptNormal. Below version 92000 a blank takes the place of the subpartitioning
// type and reads as empty text.
TStorageType TStorageDictionary::TablePartitionType(const QString& owner, const QString& table)
{
    const QString text = FContext.DBVer >= 92000
        ? storagedictionarysql::TablePartHeader
        : QStringLiteral("SELECT PARTITIONING_TYPE, ' ' SUBPARTITIONING_TYPE FROM ALL_PART_TABLES WHERE OWNER = "
                         ":OWNER AND TABLE_NAME = :NAME");
    platform::db::Query& query = Open(text, { owner, table });
    TCloseAtEnd close { query };
    // The result is computed before the guard closes the query, so the fields are still readable
    // here.
    return query.eof() ? ptNormal : PartitionStorageType(::text(query.field(0)), ::text(query.field(1)));
}

// Proposes partitions for a local index from its base table. The rows take over names and bounds
// but keep Position 0, since they do not come from the index itself. baseMode is the table's own
// partitioning and decides whether subpartitions are read.
void TStorageDictionary::ReadLocalPartitions(
    const QString& owner, const QString& table, TStorageType baseMode, TStorageState& state)
{
    // Adds to the text already present: "A" followed by "B" becomes "A", "B". The keys therefore
    // accumulate, whereas the row lists are cleared first.
    const auto append = [](QString& edit, const QString& names) {
        if (!names.isEmpty())
            edit += (edit.isEmpty() ? QString() : QStringLiteral(", ")) + names;
    };
    append(state.PartItem, KeyColumns(storagedictionarysql::PartKeys, owner, table));
    state.Partitions.clear();
    {
        platform::db::Query& query = Open(storagedictionarysql::LocalPartitions, { owner, table });
        TCloseAtEnd close { query };
        for (; !query.eof(); query.next()) {
            TPartitionRow row = emptyRow(kPartitionColumns);
            row.Cells[pcName] = text(query.field(0));
            row.Cells[pcBound] = longText(query.field(1));
            state.Partitions.append(row);
        }
    }
    append(state.SubPartItem, KeyColumns(storagedictionarysql::SubPartKeys, owner, table));
    // For a base table without subpartitions the list in the state is left untouched.
    if (!IsCompositePartitioning(baseMode))
        return;
    state.SubPartitions.clear();
    platform::db::Query& query = Open(storagedictionarysql::LocalSubPartitions, { owner, table });
    TCloseAtEnd close { query };
    for (; !query.eof(); query.next()) {
        TPartitionRow row = emptyRow(kSubPartitionColumns);
        row.Cells[scPartition] = text(query.field(0));
        row.Cells[scName] = text(query.field(1));
        row.Cells[scBound] = longText(query.field(2));
        // Subpartitions bring their tablespace along; the partition rows above leave theirs empty.
        row.Cells[scTablespace] = text(query.field(3));
        state.SubPartitions.append(row);
    }
}

// Returns the names unquoted and in column order, unlike KeyColumns. Read passes a cluster's name
// here, as clusters list their columns in the same view.
QStringList TStorageDictionary::TableColumns(const QString& owner, const QString& table)
{
    platform::db::Query& query = Open(storagedictionarysql::Columns, { owner, table });
    TCloseAtEnd close { query };
    QStringList names;
    for (; !query.eof(); query.next())
        names.append(text(query.field(0)));
    return names;
}

// Returns name, type and size for each column. The size is what would stand between the type's
// parentheses, empty if there is none.
QList<QStringList> TStorageDictionary::ClusterColumns(const QString& owner, const QString& cluster)
{
    platform::db::Query& query = Open(storagedictionarysql::ClusterColumns, { owner, cluster });
    TCloseAtEnd close { query };
    QList<QStringList> columns;
    for (; !query.eof(); query.next()) {
        const QString type = text(query.field(1));
        const QString precision = text(query.field(3));
        const QString scale = text(query.field(4));
        QString size = text(query.field(2));
        // NUMBER(10,2) gives "10,2", a scale of 0 or none gives "10", and a NUMBER without
        // precision gives an empty size. Its DATA_LENGTH is a storage length in bytes and would be
        // wrong as a precision.
        if (type == u"NUMBER")
            size = precision.isEmpty()             ? QString()
                : scale.isEmpty() || scale == u"0" ? precision
                                                   : precision + u',' + scale;
        else if (type == u"DATE")
            size.clear();
        columns.append({ text(query.field(0)), type, size });
    }
    return columns;
}
