#include "support/embeddedfixture.h"

#include "tableeditors/indexspace/tablespaceddl.h"

namespace {

constexpr int kVersion19 = 190000;

TTablespaceDefinition permanent(QList<TDataFileRow> files)
{
    TTablespaceDefinition tablespace;
    tablespace.Name = "KL_TS";
    tablespace.Type = ttPermanent;
    tablespace.Files = std::move(files);
    return tablespace;
}

TTablespaceScriptContext context19()
{
    TTablespaceScriptContext context;
    context.DBVer = kVersion19;
    return context;
}

} // namespace

TEST(TablespaceDDL, CreateStatements)
{
    struct Case
    {
        QString what;
        std::function<void(TTablespaceDefinition&, TTablespaceScriptContext&)> change;
        QStringList script;
    };
    const Case cases[] = {
        { "two files, REUSE only for the file asked for",
            [](TTablespaceDefinition& t, TTablespaceScriptContext& c) {
                t.Files = { { "/u01/a.dbf", "100", "10", "UNLIMITED" }, { "/u01/b.dbf", "50", "", "" }, {} };
                c.ReuseFiles = { "/u01/b.dbf" };
            },
            { "CREATE TABLESPACE KL_TS", "DATAFILE '/u01/a.dbf' SIZE 100M AUTOEXTEND ON NEXT 10M MAXSIZE UNLIMITED,",
                "         '/u01/b.dbf' SIZE 50M REUSE ", "LOGGING", "ONLINE", "/" } },
        { "no increment but a maximum; local uniform extents, manual segments, block size",
            [](TTablespaceDefinition& t, TTablespaceScriptContext&) {
                t.Files = { { "it's.dbf", "20", "0", "500" } };
                t.Logging = false;
                t.Online = false;
                t.BlockSize = { "8", "KB" };
                t.ExtentManagement = emLocal;
                t.LocalSize = { "2", "MB" };
                t.SegmentManagement = smManual;
            },
            { "CREATE TABLESPACE KL_TS", "DATAFILE 'it''s.dbf' SIZE 20M AUTOEXTEND ON MAXSIZE 500M ", "NOLOGGING",
                "OFFLINE", "BLOCKSIZE 8K", "EXTENT MANAGEMENT LOCAL UNIFORM SIZE 2M", "SEGMENT SPACE MANAGEMENT MANUAL",
                "/" } },
        { "dictionary managed: default storage and minimum extent",
            [](TTablespaceDefinition& t, TTablespaceScriptContext&) {
                t.ExtentManagement = emDictionary;
                t.Initial = { "64", "KB" };
                t.Next = { "1", "MB" };
                t.PctIncrease = "0";
                t.Minimum = { "512", "B" };
            },
            { "CREATE TABLESPACE KL_TS", "DATAFILE 'a.dbf' SIZE 10M ",
                "DEFAULT STORAGE(INITIAL 64K NEXT 1M PCTINCREASE 0)", "MINIMUM EXTENT 512", "LOGGING", "ONLINE",
                "EXTENT MANAGEMENT DICTIONARY", "/" } },
        { "script without the storage and logging options; local automatic allocation",
            [](TTablespaceDefinition& t, TTablespaceScriptContext& c) {
                t.ExtentManagement = emLocal;
                t.Initial = { "64", "KB" };
                c.Interactive = false;
                c.StorageOption = false;
                c.CacheLogOption = false;
            },
            { "CREATE TABLESPACE KL_TS", "DATAFILE 'a.dbf' SIZE 10M ", "ONLINE", "EXTENT MANAGEMENT LOCAL AUTOALLOCATE",
                "/" } },
        { "temporary: TEMPFILE, uniform size, no logging or online line",
            [](TTablespaceDefinition& t, TTablespaceScriptContext&) {
                t.Type = ttTemporary;
                t.LocalSize = { "1", "MB" };
                t.ExtentManagement = emLocal;
            },
            { "CREATE TEMPORARY TABLESPACE KL_TS", "TEMPFILE 'a.dbf' SIZE 10M ", "UNIFORM SIZE 1M", "/" } },
        { "undo on an access point: sizes only, no segment management",
            [](TTablespaceDefinition& t, TTablespaceScriptContext& c) {
                t.Type = ttUndo;
                t.Files = { { "", "10", "", "" }, { "", "", "", "" }, { "", "20", "", "" } };
                t.ExtentManagement = emLocal;
                t.SegmentManagement = smAuto;
                c.AccessPoint = true;
            },
            { "CREATE UNDO TABLESPACE KL_TS", "DATAFILE SIZE 10M ,", "         SIZE 20M ",
                "EXTENT MANAGEMENT LOCAL AUTOALLOCATE", "/" } },
        { "the In-Memory clause of a permanent tablespace",
            [](TTablespaceDefinition&, TTablespaceScriptContext& c) { c.InMemoryClauses = { "DEFAULT INMEMORY" }; },
            { "CREATE TABLESPACE KL_TS", "DATAFILE 'a.dbf' SIZE 10M ", "LOGGING", "ONLINE", "DEFAULT INMEMORY", "/" } },
    };
    for (const Case& c : cases) {
        TTablespaceDefinition tablespace = permanent({ { "a.dbf", "10", "", "" } });
        TTablespaceScriptContext context = context19();
        c.change(tablespace, context);
        EXPECT_EQ(TablespaceCreateScript(tablespace, context), c.script) << c.what.toStdString();
    }
}

TEST(TablespaceDDL, AlterStatementsAndRebuild)
{
    struct Case
    {
        QString what;
        std::function<void(TTablespaceDefinition&)> change;
        bool rebuild;
        QStringList alter;
    };
    const Case cases[] = {
        { "nothing", [](TTablespaceDefinition&) {}, false, {} },
        { "size of an existing file", [](TTablespaceDefinition& t) { t.Files[0].Size = "200"; }, false,
            { "ALTER DATABASE DATAFILE '/u01/a.dbf' RESIZE 200M", "/" } },
        { "autoextend off",
            [](TTablespaceDefinition& t) {
                t.Files[0].Increment = "0";
                t.Files[0].Maximum = "";
            },
            false, { "ALTER DATABASE DATAFILE '/u01/a.dbf' AUTOEXTEND OFF", "/" } },
        { "maximum alone", [](TTablespaceDefinition& t) { t.Files[0].Maximum = "900"; }, false,
            { "ALTER DATABASE DATAFILE '/u01/a.dbf' AUTOEXTEND ON  MAXSIZE 900M", "/" } },
        { "a new file in the empty row, with increment and no maximum",
            [](TTablespaceDefinition& t) {
                t.Files[1] = { "/u01/b.dbf", "50", "10", "" };
                t.Files.append(TDataFileRow {});
            },
            false,
            { "ALTER TABLESPACE KL_TS ADD DATAFILE '/u01/b.dbf' SIZE 50M AUTOEXTEND ON NEXT 10M MAXSIZE UNLIMITED",
                "/" } },
        { "logging, default storage, read only",
            [](TTablespaceDefinition& t) {
                t.Logging = false;
                t.Next = { "2", "MB" };
                t.ReadOnly = true;
            },
            false,
            { "ALTER TABLESPACE KL_TS NOLOGGING", "/", "ALTER TABLESPACE KL_TS DEFAULT STORAGE(NEXT 2M)", "/",
                "ALTER TABLESPACE KL_TS READ ONLY", "/" } },
        { "offline comes after every step that can fail",
            [](TTablespaceDefinition& t) {
                t.Online = false;
                t.Files[0].Size = "200";
            },
            false, { "ALTER DATABASE DATAFILE '/u01/a.dbf' RESIZE 200M", "/", "ALTER TABLESPACE KL_TS OFFLINE", "/" } },
        { "type", [](TTablespaceDefinition& t) { t.Type = ttUndo; }, true, {} },
        { "block size unit", [](TTablespaceDefinition& t) { t.BlockSize.Unit = "MB"; }, true, {} },
        { "extent management", [](TTablespaceDefinition& t) { t.ExtentManagement = emDictionary; }, true, {} },
        { "uniform size",
            [](TTablespaceDefinition& t) {
                t.LocalSize = { "4", "MB" };
            },
            true, {} },
        { "segment management", [](TTablespaceDefinition& t) { t.SegmentManagement = smManual; }, true, {} },
    };
    TTablespaceDefinition loaded = permanent({ { "/u01/a.dbf", "100", "10", "UNLIMITED" }, {} });
    loaded.BlockSize = { "8", "KB" };
    loaded.ExtentManagement = emLocal;
    loaded.SegmentManagement = smAuto;
    for (const Case& c : cases) {
        TTablespaceDefinition tablespace = loaded;
        c.change(tablespace);
        EXPECT_EQ(TablespaceNeedsRebuild(tablespace, loaded), c.rebuild) << c.what.toStdString();
        if (!c.rebuild) {
            EXPECT_EQ(TablespaceAlterScript(tablespace, loaded, context19()), c.alter) << c.what.toStdString();
        }
    }

    // On an access point every row is a file of the tablespace, resized through the tablespace.
    TTablespaceScriptContext accessPoint = context19();
    accessPoint.AccessPoint = true;
    TTablespaceDefinition rds = permanent({ { "x", "100", "", "" } });
    TTablespaceDefinition resized = rds;
    resized.Files[0].Size = "150";
    EXPECT_EQ(
        TablespaceAlterScript(resized, rds, accessPoint), QStringList({ "ALTER TABLESPACE KL_TS RESIZE 150M", "/" }));
}

TEST(TablespaceDDL, DropStatements)
{
    EXPECT_EQ(TablespaceRebuildDropScript("KL_TS"), QStringList({ "DROP TABLESPACE KL_TS", "/" }));
    EXPECT_EQ(
        TablespaceDropStatement("kl ts", true), "DROP TABLESPACE \"kl ts\" INCLUDING CONTENTS CASCADE CONSTRAINTS");
    EXPECT_EQ(TablespaceDropStatement("KL_TS", false), "DROP TABLESPACE KL_TS");
}

TEST(TablespaceDDL, DataFileGridChecks)
{
    struct Case
    {
        QString what;
        QList<TDataFileRow> rows;
        bool accessPoint;
        std::optional<TDataFileFault> fault;
        int row;
        int col;
    };
    const Case cases[] = {
        { "complete", { { "a", "10", "1", "UNLIMITED" }, {} }, false, std::nullopt, -1, -1 },
        { "maximum in lower case", { { "a", "10", "", "unlimited" } }, false, std::nullopt, -1, -1 },
        { "a size without name stops before later rows", { { "", "10", "", "" }, { "b", "", "", "" } }, false,
            TDataFileFault::NameMissing, 0, 0 },
        { "name without size", { { "a", "10", "", "" }, { "b", "", "", "" } }, false, TDataFileFault::SizeMissing, 1,
            1 },
        { "a fraction", { { "a", "10.5", "", "" } }, false, TDataFileFault::NotWholeNumber, 0, 1 },
        { "an expression in the increment", { { "a", "10", "1 REUSE", "" } }, false, TDataFileFault::NotWholeNumber, 0,
            2 },
        { "UNLIMITED as a size", { { "a", "UNLIMITED", "", "" } }, false, TDataFileFault::NotWholeNumber, 0, 1 },
        { "a negative maximum", { { "a", "10", "", "-5" } }, false, TDataFileFault::NotWholeNumber, 0, 3 },
        { "no named row", { {} }, false, TDataFileFault::NoFile, -1, -1 },
        { "no row at all", {}, true, TDataFileFault::NoFile, -1, -1 },
        { "access point: the first row needs its size", { { "", "", "", "" } }, true, TDataFileFault::SizeMissing, 0,
            1 },
        { "access point: sizes only", { { "", "10", "", "" }, {} }, true, std::nullopt, -1, -1 },
    };
    for (const Case& c : cases) {
        const std::optional<TDataFileCheck> check = CheckDataFiles(c.rows, c.accessPoint);
        ASSERT_EQ(check.has_value(), c.fault.has_value()) << c.what.toStdString();
        if (check) {
            EXPECT_EQ(check->Fault, *c.fault) << c.what.toStdString();
            EXPECT_EQ(check->Row, c.row) << c.what.toStdString();
            EXPECT_EQ(check->Col, c.col) << c.what.toStdString();
        }
    }
}

TEST(TablespaceDDL, DataFileCellsFromTheDictionary)
{
    // 100 MB file, 25.5 MB free: used and free rounded halves to even; autoextend to the largest file of 8K blocks.
    EXPECT_EQ(DataFileCells("a.dbf", 26112, 102400, "AVAILABLE", 1024, 4.0 * 8 * 1048576 - 32, true, 8),
        QStringList({ "a.dbf", "100", "1", "UNLIMITED", "74", "745", "26", "AVAILABLE" }));
    // A file that does not grow shows no increment; below the limit the maximum is truncated to MB.
    EXPECT_EQ(DataFileCells("b.dbf", 0, 2048, "AVAILABLE", 1024, 2047, false, 8),
        QStringList({ "b.dbf", "2", "0", "1", "2", "1000", "0", "AVAILABLE" }));
    // Without a block size no maximum reads UNLIMITED; an empty file shows no used part.
    EXPECT_EQ(DataFileCells("c.dbf", 0, 0, "", 0, 1e12, true, 0).value(3), "976562500");
    EXPECT_EQ(DataFileCells("c.dbf", 0, 0, "", 0, 0, true, 0).value(5), "0");
}
