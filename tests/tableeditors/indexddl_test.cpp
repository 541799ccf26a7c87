#include "support/embeddedfixture.h"

#include "tableeditors/indexspace/indexddl.h"

namespace {

TIndexDefinition empIndex()
{
    TIndexDefinition index;
    index.Schema = "SCOTT";
    index.Name = "IX_EMP_ENAME";
    index.TableOwner = "SCOTT";
    index.TableName = "EMP";
    index.Columns = { "ENAME" };
    return index;
}

TIndexScriptContext currentContext()
{
    TIndexScriptContext context;
    context.Storage.DBVer = 190000;
    context.Storage.DBVerEx = 19030000;
    return context;
}

} // namespace

TEST(IndexDDL, CreateStatementsByKind)
{
    struct Case
    {
        QString what;
        std::function<void(TIndexDefinition&, TIndexScriptContext&)> change;
        QStringList script;
    };
    const Case cases[] = {
        { "plain", [](TIndexDefinition&, TIndexScriptContext&) {},
            { "CREATE INDEX IX_EMP_ENAME", "ON EMP", "(ENAME)", "LOGGING", "VISIBLE", "/" } },
        { "unique, reverse, invisible, qualified",
            [](TIndexDefinition& i, TIndexScriptContext& c) {
                i.Unique = true;
                i.Reverse = true;
                i.Visible = false;
                i.Columns = { "ENAME", "job title" };
                c.SchemaPrefix = "SCOTT.";
                c.TablePrefix = "SCOTT.";
            },
            { "CREATE UNIQUE INDEX SCOTT.IX_EMP_ENAME", "ON SCOTT.EMP", "(ENAME, \"job title\") REVERSE", "LOGGING",
                "INVISIBLE", "/" } },
        { "cluster: no columns, neither unique nor bitmap",
            [](TIndexDefinition& i, TIndexScriptContext&) {
                i.Kind = ikCluster;
                i.Unique = true;
                i.Bitmap = true;
                i.TableName = "EMP_DEPT";
            },
            { "CREATE INDEX IX_EMP_ENAME", "ON CLUSTER EMP_DEPT", "LOGGING", "VISIBLE", "/" } },
        { "function-based, before 11.1",
            [](TIndexDefinition& i, TIndexScriptContext& c) {
                i.Kind = ikFunction;
                i.Bitmap = true;
                i.Expressions = { "A,", "", "  UPPER(B) DESC ", "C" };
                c.Visibility = false;
            },
            { "CREATE BITMAP INDEX IX_EMP_ENAME", "ON EMP", "(A,UPPER(B) DESC, C)", "LOGGING", "/" } },
        { "storage",
            [](TIndexDefinition& i, TIndexScriptContext&) {
                i.Storage.Segment.PctFree = "10";
                i.Storage.Segment.IniTrans = "2";
                i.Storage.Segment.Tablespace = "KLDATA";
                i.Storage.Segment.Next = "1";
                i.Storage.Segment.NextUnit = 2;
                i.Storage.Segment.BufferPool = "KEEP";
                i.Storage.Segment.Logging = false;
            },
            { "CREATE INDEX IX_EMP_ENAME", "ON EMP", "(ENAME)", "PCTFREE 10", "INITRANS 2", "TABLESPACE KLDATA",
                "STORAGE( NEXT 1M BUFFER_POOL KEEP)", "NOLOGGING", "VISIBLE", "/" } },
        { "storage left out by the script options",
            [](TIndexDefinition& i, TIndexScriptContext& c) {
                i.Storage.Segment.PctFree = "10";
                i.Storage.Segment.Initial = "64";
                i.Storage.Segment.InitialUnit = 3;
                i.Storage.Segment.Tablespace = "USERS";
                c.Storage.ScriptMode = true;
                c.Storage.Groups = { false, true, false, true, false };
            },
            { "CREATE INDEX IX_EMP_ENAME", "ON EMP", "(ENAME)", "STORAGE(INITIAL 64K)", "VISIBLE", "/" } },
    };
    for (const Case& c : cases) {
        TIndexDefinition index = empIndex();
        TIndexScriptContext context = currentContext();
        c.change(index, context);
        EXPECT_EQ(IndexCreateScript(index, context), c.script) << c.what.toStdString();
    }
}

TEST(IndexDDL, ChangesInPlaceOrByRebuild)
{
    struct Case
    {
        QString what;
        std::function<void(TIndexDefinition&)> change;
        bool rebuild;
        QStringList alter;
    };
    const Case cases[] = {
        { "nothing", [](TIndexDefinition&) {}, false, {} },
        { "visibility alone", [](TIndexDefinition& i) { i.Visible = false; }, false,
            { "ALTER INDEX SCOTT.IX_EMP_ENAME", "INVISIBLE", "/" } },
        { "storage and visibility, each in its own statement",
            [](TIndexDefinition& i) {
                i.Visible = false;
                i.Storage.Segment.PctFree = "20";
                i.Storage.Segment.Next = "2";
                i.Storage.Segment.NextUnit = 1;
                i.Storage.Segment.Logging = false;
            },
            false,
            { "ALTER INDEX SCOTT.IX_EMP_ENAME", "PCTFREE 20", "STORAGE( NEXT 2G)", "NOLOGGING", "/",
                "ALTER INDEX SCOTT.IX_EMP_ENAME", "INVISIBLE", "/" } },
        { "columns", [](TIndexDefinition& i) { i.Columns.append("JOB"); }, true, {} },
        { "unique", [](TIndexDefinition& i) { i.Unique = true; }, true, {} },
        { "table", [](TIndexDefinition& i) { i.TableName = "EMP2"; }, true, {} },
        { "tablespace", [](TIndexDefinition& i) { i.Storage.Segment.Tablespace = "KLDATA"; }, true, {} },
        { "unit of INITIAL alone", [](TIndexDefinition& i) { i.Storage.Segment.InitialUnit = 2; }, true, {} },
        { "free lists", [](TIndexDefinition& i) { i.Storage.Segment.FreeLists = "2"; }, true, {} },
    };
    const TIndexDefinition loaded = [] {
        TIndexDefinition index = empIndex();
        index.Storage.Segment.Initial = "64";
        index.Storage.Segment.InitialUnit = 3;
        return index;
    }();
    for (const Case& c : cases) {
        TIndexDefinition index = loaded;
        c.change(index);
        EXPECT_EQ(IndexNeedsRebuild(index, loaded), c.rebuild) << c.what.toStdString();
        if (!c.rebuild) {
            EXPECT_EQ(IndexAlterScript(index, loaded, currentContext()), c.alter) << c.what.toStdString();
        }
    }
    TIndexDefinition invisible = loaded;
    invisible.Visible = false;
    TIndexScriptContext beforeVisibility = currentContext();
    beforeVisibility.Visibility = false;
    EXPECT_TRUE(IndexAlterScript(invisible, loaded, beforeVisibility).isEmpty());
    EXPECT_EQ(IndexDropScript("SCOTT", "ix"), QStringList({ "DROP INDEX SCOTT.\"ix\"", "/" }));
}

namespace {

TPartitionRow partitionRow(const QString& name, const QString& bound, const QString& tablespace, int position = 0)
{
    TPartitionRow row;
    row.Cells = QList<QString>(kPartitionColumns);
    row.Cells[pcName] = name;
    row.Cells[pcBound] = bound;
    row.Cells[pcTablespace] = tablespace;
    row.Position = position;
    return row;
}

} // namespace

TEST(IndexDDL, PartitionedIndexesAreWrittenAndChangedByPartition)
{
    TIndexDefinition global = empIndex();
    global.Columns = { "HIREDATE" };
    global.Storage.Type = ptRange;
    global.Storage.PartItem = "HIREDATE";
    global.Storage.Partitions
        = { partitionRow("P1990", "DATE '1990-01-01'", "USERS"), partitionRow("PMAX", "MAXVALUE", "") };
    EXPECT_EQ(IndexCreateScript(global, currentContext()),
        QStringList({ "CREATE INDEX IX_EMP_ENAME", "ON EMP", "(HIREDATE)", "GLOBAL PARTITION BY RANGE(HIREDATE)", "(",
            "    PARTITION P1990 VALUES LESS THAN (DATE '1990-01-01')", "        TABLESPACE USERS,",
            "    PARTITION PMAX VALUES LESS THAN (MAXVALUE)", ")", "VISIBLE", "/" }));

    TIndexDefinition local = empIndex();
    local.Storage.Type = ptLocal;
    local.Storage.Partitions = { partitionRow("P1", "10", "USERS", 1), partitionRow("P2", "MAXVALUE", "", 2) };
    TIndexScriptContext onRangeTable = currentContext();
    onRangeTable.Storage.BaseMode = ptRange;
    EXPECT_EQ(IndexCreateScript(local, onRangeTable),
        QStringList({ "CREATE INDEX IX_EMP_ENAME", "ON EMP", "(ENAME)", "LOCAL (", "    PARTITION P1",
            "        TABLESPACE USERS,", "    PARTITION P2", ")", "VISIBLE", "/" }));
    TIndexScriptContext onHashTable = currentContext();
    onHashTable.Storage.BaseMode = ptHash;
    EXPECT_EQ(IndexCreateScript(local, onHashTable).mid(3, 4),
        QStringList({ "LOCAL (", "    PARTITION P1,", "    PARTITION P2", ")" }));

    TIndexDefinition moved = local;
    moved.Storage.Partitions[1].Cells[pcTablespace] = "KLDATA";
    moved.Storage.Partitions[0].Cells[pcName] = "P_LOW";
    moved.Visible = false;
    EXPECT_FALSE(IndexNeedsRebuild(moved, local));
    EXPECT_EQ(IndexAlterScript(moved, local, onRangeTable),
        QStringList({ "ALTER INDEX SCOTT.IX_EMP_ENAME", "INVISIBLE", "/",
            "ALTER INDEX SCOTT.IX_EMP_ENAME RENAME PARTITION P1 TO P_LOW", "/",
            "ALTER INDEX SCOTT.IX_EMP_ENAME REBUILD PARTITION P2 TABLESPACE KLDATA", "/" }));

    TIndexDefinition normal = local;
    normal.Storage.Type = ptNormal;
    EXPECT_TRUE(IndexNeedsRebuild(normal, local));
}
