#include "tableeditors/storage/storageddl.h"

#include <gtest/gtest.h>

namespace {

TPartitionRow row(QStringList cells, int position = 0, int columns = kPartitionColumns)
{
    while (cells.size() < columns)
        cells.append(QString());
    TPartitionRow result;
    result.Cells = cells;
    result.Position = position;
    return result;
}

TPartitionRow subRow(const QStringList& cells, int position = 0)
{
    return row(cells, position, kSubPartitionColumns);
}

TPartitionInMemory inMemory(bool used, const QString& clause = {}, bool changed = false)
{
    TPartitionInMemory record;
    record.Used = used;
    record.Clause = clause;
    record.Changed = changed;
    return record;
}

TStorageContext context(int owner = soTable, int dbVer = 190000, int dbVerEx = 19030000)
{
    TStorageContext c;
    c.ObjType = owner;
    c.DBVer = dbVer;
    c.DBVerEx = dbVerEx;
    return c;
}

// A range-partitioned table as read: two partitions and the entry row.
TStorageState rangeTable()
{
    TStorageState state;
    state.Type = ptRange;
    state.PartItem = "HIRED";
    TPartitionRow p1 = row({ "P2020", "DATE '2021-01-01'", "10", "", "1", "", "", "USERS", "64" }, 1);
    p1.InMemory = inMemory(false);
    TPartitionRow p2 = row({ "PMAX", "MAXVALUE" }, 2);
    p2.InMemory = inMemory(true, "INMEMORY\r\nMEMCOMPRESS FOR QUERY LOW\r\n\r\nPRIORITY HIGH");
    state.Partitions = { p1, p2, row({}) };
    return state;
}

} // namespace

TEST(StorageDdlTest, CaptionsAndDictionaryKindsMapToTypes)
{
    EXPECT_EQ(StorageTypeOfCaption(StorageTypeCaption(ptListHash)), ptListHash);
    EXPECT_EQ(StorageTypeOfCaption("unknown"), ptNormal);
    const struct
    {
        const char* kind;
        const char* sub;
        TStorageType type;
    } cases[] = { { "RANGE", "NONE", ptRange }, { "range", "list", ptRangeList }, { "LIST", "HASH", ptListHash },
        { "LIST", "", ptList }, { "HASH", "RANGE", ptHash }, { "REFERENCE", "", ptNormal } };
    for (const auto& c : cases)
        EXPECT_EQ(PartitionStorageType(c.kind, c.sub), c.type) << c.kind << ' ' << c.sub;

    TStorageContext index = context(soIndex, 80000);
    EXPECT_EQ(StorageTypesOffered(index), QList<TStorageType>({ ptNormal, ptRange }));
    index.DBVer = 190000;
    index.BaseMode = ptHash;
    EXPECT_EQ(StorageTypesOffered(index), QList<TStorageType>({ ptNormal, ptRange, ptHash, ptLocal }));
    EXPECT_EQ(StorageTypesOffered(context(soCluster)), QList<TStorageType>({ ptNormal }));
    EXPECT_EQ(StorageTypesOffered(context(soTable, 92000)).size(), 9);
}

TEST(StorageDdlTest, RangePartitionsOfATableAndOfAGlobalIndex)
{
    EXPECT_EQ(StorageCreateClauses(rangeTable(), context()),
        QStringList(
            { "NOCACHE", "PARTITION BY RANGE(HIRED)", "(", "    PARTITION P2020 VALUES LESS THAN (DATE '2021-01-01')",
                "        NO INMEMORY", "        PCTFREE 10", "        INITRANS 1", "        TABLESPACE USERS",
                "        STORAGE(INITIAL 64K),", "    PARTITION PMAX VALUES LESS THAN (MAXVALUE)", "        INMEMORY",
                "            MEMCOMPRESS FOR QUERY LOW", "            PRIORITY HIGH", ")" }));

    // Before 12.1.0.2 an unused record writes nothing; an index never writes In-Memory lines.
    TStorageState state = rangeTable();
    state.Partitions[1].InMemory = inMemory(false);
    const QStringList old = StorageCreateClauses(state, context(soTable, 110200, 11020000));
    EXPECT_FALSE(old.join('\n').contains("INMEMORY"));
    const QStringList index = StorageCreateClauses(rangeTable(), context(soIndex));
    EXPECT_EQ(index.first(), "GLOBAL PARTITION BY RANGE(HIRED)");
    EXPECT_FALSE(index.join('\n').contains("INMEMORY"));
    EXPECT_FALSE(index.join('\n').contains("CACHE"));
}

TEST(StorageDdlTest, HashListCompositeAndLocalPartitions)
{
    TStorageState hash;
    hash.Type = ptHash;
    hash.PartItem = "ID";
    hash.Partitions = { row({ "H1", "", "", "", "", "", "", "USERS" }), row({ "h2" }), row({}) };
    EXPECT_EQ(StorageCreateClauses(hash, context(soIndex)),
        QStringList({ "GLOBAL PARTITION BY HASH(ID)", "(", "    PARTITION H1", "        TABLESPACE USERS,",
            "    PARTITION \"h2\"", ")" }));
    TStorageContext script = context(soIndex);
    script.ScriptMode = true;
    script.Groups.Storage = false;
    EXPECT_FALSE(StorageCreateClauses(hash, script).join('\n').contains("TABLESPACE"));

    TStorageState list;
    list.Type = ptList;
    list.PartItem = "DEPTNO";
    list.Partitions = { row({ "P10", "10, 20" }), row({ "POTHER", "MAXVALUE" }) };
    EXPECT_EQ(StorageCreateClauses(list, context(soMViewLog)),
        QStringList({ "NOCACHE", "PARTITION BY LIST(DEPTNO)", "(", "    PARTITION P10 VALUES (10, 20),",
            "    PARTITION POTHER VALUES (MAXVALUE)", ")" }));

    TStorageState composite;
    composite.Type = ptRangeList;
    composite.PartItem = "HIRED";
    composite.SubPartItem = "DEPTNO";
    composite.Partitions = { row({ "P1", "100" }), row({ "P2", "MAXVALUE" }) };
    TPartitionRow s1 = subRow({ "P1", "P1_A", "10", "", "USERS" });
    s1.InMemory = inMemory(false);
    composite.SubPartitions = { s1, subRow({ "P1", "P1_B", "DEFAULT" }), subRow({ "P2", "P2_A", "20" }) };
    const QStringList expected { "NOCACHE", "PARTITION BY RANGE(HIRED)", "SUBPARTITION BY LIST(DEPTNO)", "(",
        "    PARTITION P1 VALUES LESS THAN (100)", "        (", "            SUBPARTITION P1_A VALUES (10)",
        "                NO INMEMORY", "                TABLESPACE USERS,",
        "            SUBPARTITION P1_B VALUES (DEFAULT)", "        ),", "    PARTITION P2 VALUES LESS THAN (MAXVALUE)",
        "        (", "            SUBPARTITION P2_A VALUES (20)", "        )", ")" };
    EXPECT_EQ(StorageCreateClauses(composite, context()), expected);
    TStorageContext noStorage = context();
    noStorage.ScriptMode = true;
    noStorage.Groups.Storage = false;
    EXPECT_FALSE(StorageCreateClauses(composite, noStorage).join('\n').contains("SUBPARTITION P"));

    TStorageState local = composite;
    local.Type = ptLocal;
    TStorageContext base = context(soIndex);
    base.BaseMode = ptRangeList;
    EXPECT_EQ(StorageCreateClauses(local, base),
        QStringList({ "LOCAL (", "    PARTITION P1", "        (", "            SUBPARTITION P1_A TABLESPACE USERS,",
            "            SUBPARTITION P1_B", "        ),", "    PARTITION P2", "        (",
            "            SUBPARTITION P2_A", "        )", ")" }));
    base.BaseMode = ptHash;
    EXPECT_EQ(
        StorageCreateClauses(local, base), QStringList({ "LOCAL (", "    PARTITION P1,", "    PARTITION P2", ")" }));
}

TEST(StorageDdlTest, DefaultPageClustersAndTemporaryTables)
{
    TStorageState iot;
    iot.Type = ptIndexOrganized;
    iot.Segment.PctFree = "10";
    iot.PctUsed = "40";
    iot.Segment.IniTrans = "1";
    iot.Segment.Tablespace = "USERS";
    iot.Segment.Next = "1";
    iot.Segment.NextUnit = 2;
    iot.Segment.BufferPool = "KEEP";
    iot.RowMovement = true;
    iot.Mapping = true;
    iot.OverFlow = true;
    iot.PctThreshold = "20";
    iot.Overflow.Tablespace = "KLDATA";
    iot.Overflow.IniTrans = "2";
    EXPECT_EQ(StorageCreateClauses(iot, context()),
        QStringList({ "ORGANIZATION INDEX", "PCTFREE 10", "TABLESPACE USERS", "STORAGE( NEXT 1M BUFFER_POOL KEEP)",
            "LOGGING", "MAPPING TABLE", "PCTTHRESHOLD 20", "OVERFLOW", "INITRANS 2", "TABLESPACE KLDATA" }));
    TStorageContext script = context();
    script.ScriptMode = true;
    script.Groups.Pct = false;
    EXPECT_EQ(StorageCreateClauses(iot, script),
        QStringList({ "TABLESPACE USERS", "STORAGE( NEXT 1M BUFFER_POOL KEEP)", "LOGGING" }));

    TStorageState heap;
    heap.Segment.PctFree = "5";
    heap.PctUsed = "40";
    heap.Compress = true;
    heap.RowMovement = true;
    EXPECT_EQ(StorageCreateClauses(heap, context()),
        QStringList({ "PCTFREE 5", "PCTUSED 40", "NOCACHE", "LOGGING", "ENABLE ROW MOVEMENT", "COMPRESS" }));
    EXPECT_EQ(StorageCreateClauses(heap, context(soCluster)), QStringList({ "PCTFREE 5", "PCTUSED 40" }));
    // Before 8.0 neither LOGGING nor the buffer pool; before 7.2 no free lists.
    heap.Segment.FreeLists = "2";
    heap.Segment.BufferPool = "KEEP";
    EXPECT_EQ(StorageCreateClauses(heap, context(soTable, 70100, 7010000)),
        QStringList({ "PCTFREE 5", "PCTUSED 40", "NOCACHE" }));

    TStorageState clustered;
    clustered.Type = ptCluster;
    clustered.Cluster = "EMP_DEPT";
    clustered.ClusterColumns = { "DEPTNO", "loc" };
    EXPECT_EQ(StorageCreateClauses(clustered, context()), QStringList({ "CLUSTER EMP_DEPT (DEPTNO, \"loc\")" }));

    TStorageState temporary;
    temporary.Type = ptTemp;
    temporary.SessionDuration = true;
    temporary.Cache = true;
    EXPECT_EQ(StorageCreateClauses(temporary, context()),
        QStringList({ "ON COMMIT PRESERVE ROWS", "CACHE", "DISABLE ROW MOVEMENT" }));
    EXPECT_TRUE(StorageCreateClauses(temporary, context(soIndex)).isEmpty());

    EXPECT_EQ(FormatInMemoryClause("INMEMORY\n\n  NO INMEMORY \nPRIORITY LOW"),
        QStringList({ "INMEMORY", "NO INMEMORY", "    PRIORITY LOW" }));
}

TEST(StorageDdlTest, CheckStopsAtTheFirstFaultyInput)
{
    const auto check = [](const TStorageState& state) {
        const std::optional<TStorageCheckError> error = CheckStorage(state);
        return error ? error->Message : QString();
    };
    TStorageState range = rangeTable();
    EXPECT_EQ(check(range), "");
    range.PartItem.clear();
    EXPECT_EQ(check(range), "パーティション列名を指定して下さい。");
    range = rangeTable();
    range.Partitions[1].Cells[pcBound].clear();
    EXPECT_EQ(
        CheckStorage(range), TStorageCheckError({ "上限値を指定して下さい。", TStorageField::Partitions, 1, pcBound }));
    range.Type = ptList;
    EXPECT_EQ(check(range), "値リストを指定して下さい。");
    range.Type = ptRangeHash;
    range.SubPartItem = "ID";
    EXPECT_EQ(check(range), "");
    range = rangeTable();
    range.Partitions[2].Cells[pcTablespace] = "USERS";
    EXPECT_EQ(CheckStorage(range),
        TStorageCheckError({ "パーティション名を指定して下さい。", TStorageField::Partitions, 2, pcName }));
    range.Partitions = { row({}) };
    EXPECT_EQ(check(range), "パーティションを１つ以上指定して下さい。");

    TStorageState composite = rangeTable();
    composite.Type = ptRangeRange;
    EXPECT_EQ(check(composite), "サブパーティション列名を指定して下さい。");
    composite.SubPartItem = "ID";
    composite.SubPartitions = { subRow({ "P2020" }), subRow({ "P2020", "", "", "", "USERS" }) };
    EXPECT_EQ(CheckStorage(composite),
        TStorageCheckError({ "サブパーティション名を指定して下さい。", TStorageField::SubPartitions, 1, scName }));
    composite.SubPartitions = { subRow({ "", "S1" }) };
    EXPECT_EQ(check(composite), "パーティション名を指定して下さい。");
    composite.SubPartitions = { subRow({ "P2020", "S1" }) };
    EXPECT_EQ(check(composite), "上限値を指定して下さい。");
    composite.Type = ptRangeHash;
    EXPECT_EQ(check(composite), "");

    TStorageState cluster;
    cluster.Type = ptCluster;
    EXPECT_EQ(check(cluster), "クラスタを指定して下さい。");
    TStorageState iot;
    iot.Type = ptIndexOrganized;
    iot.OverFlow = true;
    for (const auto& [threshold, message] :
        { std::pair<QString, QString> { "0", "しきい値は1～50%の範囲で指定して下さい。" },
            { "51", "しきい値は1～50%の範囲で指定して下さい。" }, { "50", "" }, { "", "" } }) {
        iot.PctThreshold = threshold;
        EXPECT_EQ(check(iot), message) << threshold.toStdString();
    }
}

TEST(StorageDdlTest, ChangesInPlaceOrByRecreation)
{
    TStorageState loaded;
    loaded.Segment.PctFree = "10";
    loaded.Segment.Initial = "64";
    loaded.Segment.InitialUnit = 3;
    TStorageState state = loaded;
    state.Segment.PctFree = "20";
    state.Segment.Next = "2";
    state.Segment.NextUnit = 2;
    state.Cache = true;
    EXPECT_FALSE(StorageNeedsRecreate(state, loaded));
    EXPECT_EQ(StorageAlterClauses(state, loaded), QStringList({ "PCTFREE 20", "STORAGE( NEXT 2M)", "CACHE" }));
    for (const auto& change : std::initializer_list<std::function<void(TStorageState&)>> {
             [](TStorageState& s) { s.Segment.Initial = "128"; }, [](TStorageState& s) { s.Segment.InitialUnit = 2; },
             [](TStorageState& s) { s.Segment.MinExtents = "2"; },
             [](TStorageState& s) { s.Segment.Tablespace = "USERS"; }, [](TStorageState& s) { s.Type = ptTemp; } }) {
        TStorageState changed = state;
        change(changed);
        EXPECT_TRUE(StorageNeedsRecreate(changed, loaded));
    }

    const TStorageState range = rangeTable();
    TStorageState appended = range;
    appended.Partitions.insert(2, row({ "P2030", "DATE '2031-01-01'" }));
    EXPECT_FALSE(StorageNeedsRecreate(appended, range));
    TStorageState removed = range;
    removed.Partitions.removeAt(0);
    EXPECT_TRUE(StorageNeedsRecreate(removed, range));
    TStorageState moved = range;
    moved.Partitions.swapItemsAt(0, 1);
    EXPECT_TRUE(StorageNeedsRecreate(moved, range));
    TStorageState rebound = range;
    rebound.Partitions[0].Cells[pcBound] = "DATE '2022-01-01'";
    EXPECT_TRUE(StorageNeedsRecreate(rebound, range));
}

TEST(StorageDdlTest, PartitionStatementsOfATable)
{
    const TStorageState loaded = rangeTable();
    TStorageState state = loaded;
    state.Partitions[0].Cells[pcName] = "P_2020";
    state.Partitions[0].Cells[pcTablespace] = "KLDATA";
    state.Partitions[0].Cells[pcPctFree] = "20";
    state.Partitions[0].Cells[pcInitial] = "128";
    state.Partitions[0].Cells[pcFreeLists] = "4";
    state.Partitions[0].InMemory = inMemory(true, "INMEMORY\r\nPRIORITY LOW", true);
    state.Partitions[1].InMemory = inMemory(false, {}, true);
    state.Partitions.insert(
        2, row({ "P2030", "DATE '2031-01-01'", "5", "", "", "", "", "USERS", "64", "", "", "", "", "", "", "KEEP" }));
    EXPECT_EQ(StoragePartitionStatements(state, loaded, context(), "SCOTT", "Emp"),
        QStringList({ "ALTER TABLE SCOTT.\"Emp\" RENAME PARTITION P2020 TO P_2020", "/",
            "ALTER TABLE SCOTT.\"Emp\" MODIFY PARTITION P_2020", "    INMEMORY", "        PRIORITY LOW", "/",
            "ALTER TABLE SCOTT.\"Emp\" MOVE PARTITION P_2020 TABLESPACE KLDATA", "/",
            "ALTER TABLE SCOTT.\"Emp\" MOVE PARTITION P_2020 STORAGE(FREELISTS 4)", "/",
            "ALTER TABLE SCOTT.\"Emp\" MODIFY PARTITION P_2020", "        PCTFREE 20", "/",
            "ALTER TABLE SCOTT.\"Emp\" MODIFY PARTITION PMAX NO INMEMORY", "/",
            "ALTER TABLE SCOTT.\"Emp\" ADD PARTITION P2030 VALUES LESS THAN (DATE '2031-01-01')", "        PCTFREE 5",
            "        TABLESPACE USERS", "        STORAGE(INITIAL 64K BUFFER_POOL KEEP)", "/" }));

    TStorageState index = loaded;
    index.Partitions[1].Cells[pcTablespace] = "USERS";
    EXPECT_EQ(StoragePartitionStatements(index, loaded, context(soIndex), "SCOTT", "EMP_IX"),
        QStringList({ "ALTER INDEX SCOTT.EMP_IX REBUILD PARTITION PMAX TABLESPACE USERS", "/" }));
    EXPECT_TRUE(StoragePartitionStatements(loaded, loaded, context(), "SCOTT", "EMP").isEmpty());
}

TEST(StorageDdlTest, HashRowsAreMatchedByTheirLoadedPosition)
{
    TStorageState loaded;
    loaded.Type = ptHash;
    loaded.PartItem = "ID";
    loaded.Partitions = { row({ "H1" }, 1), row({ "H2" }, 2), row({}) };
    TStorageState state = loaded;
    state.Partitions.insert(0, row({ "H0" }));
    EXPECT_FALSE(StorageNeedsRecreate(state, loaded));
    EXPECT_EQ(StoragePartitionStatements(state, loaded, context(), "SCOTT", "T"),
        QStringList({ "ALTER TABLE SCOTT.T ADD PARTITION H0", "/" }));
}

TEST(StorageDdlTest, SubpartitionStatementsOfACompositeTable)
{
    TStorageState loaded;
    loaded.Type = ptRangeList;
    loaded.PartItem = "HIRED";
    loaded.SubPartItem = "DEPTNO";
    loaded.Partitions = { row({ "P1", "100" }, 1), row({}) };
    loaded.SubPartitions = { subRow({ "P1", "S1", "10", "", "USERS" }, 1), subRow({}) };
    TStorageState state = loaded;
    state.SubPartitions[0].Cells[scName] = "S_1";
    state.SubPartitions[0].Cells[scTablespace] = "KLDATA";
    state.SubPartitions.insert(1, subRow({ "P1", "S2", "20" }));
    state.Partitions.insert(1, row({ "P2", "MAXVALUE" }));
    state.SubPartitions.insert(2, subRow({ "P2", "S3", "DEFAULT", "", "USERS" }));
    EXPECT_EQ(StoragePartitionStatements(state, loaded, context(), "SCOTT", "T"),
        QStringList({ "ALTER TABLE SCOTT.T RENAME SUBPARTITION S1 TO S_1", "/",
            "ALTER TABLE SCOTT.T MOVE SUBPARTITION S_1 TABLESPACE KLDATA", "/",
            "ALTER TABLE SCOTT.T MODIFY PARTITION P1 ADD SUBPARTITION S2 VALUES (20)", "/",
            "ALTER TABLE SCOTT.T ADD PARTITION P2 VALUES LESS THAN (MAXVALUE)", "        (",
            "            SUBPARTITION S3 VALUES (DEFAULT)", "                TABLESPACE USERS", "        )", "/" }));
}
