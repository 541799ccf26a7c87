#include "support/embeddedfixture.h"

#include "tableeditors/inmemory/inmemoryddl.h"
#include "tableeditors/inmemory/inmemoryestimate.h"

namespace {

TInMemoryState queryLowHigh()
{
    TInMemoryState state;
    state.Object = { true, "FOR QUERY LOW", "HIGH", InMemoryNotSpecified, InMemoryNotSpecified };
    return state;
}

TInMemoryContext tableST(bool isNew, bool force = false)
{
    return { TInMemoryKind::Table, "S", "T", isNew, force, false };
}

} // namespace

TEST(InMemoryDDL, ObjectAndColumnClauses)
{
    struct Case
    {
        QString what;
        TInMemoryState state;
        TInMemoryState saved;
        TInMemoryContext context;
        QStringList lines;
    };
    TInMemoryState withColumns = queryLowHigh();
    withColumns.ColumnsUsed = true;
    withColumns.Columns = { { true, "COL1", "FOR DML" }, { false, "COL2", "NO INMEMORY" } };
    TInMemoryState priorityOnly = queryLowHigh();
    TInMemoryState savedPriority = queryLowHigh();
    savedPriority.Object.Pri = "LOW";
    TInMemoryState columnsOff = queryLowHigh();
    TInMemoryState columnsOn = withColumns;
    TInMemoryState twoChanged = withColumns;
    twoChanged.Columns = { { true, "COL1", "FOR QUERY HIGH" }, { true, "col 2", "NO MEMCOMPRESS" } };
    TInMemoryState savedTwo = withColumns;
    savedTwo.Columns[1].Name = "col 2";
    TInMemoryState defaultsOnly = twoChanged;
    defaultsOnly.Columns = { { true, "COL1", "DEFAULT" }, { true, "col 2", InMemoryNotSpecified } };
    TInMemoryState tablespaceOff;
    TInMemoryState tablespaceSaved = queryLowHigh();
    const Case cases[] = {
        { "new table with its column level", withColumns, {}, tableST(true),
            { "INMEMORY", "MEMCOMPRESS FOR QUERY LOW", "PRIORITY HIGH", "INMEMORY MEMCOMPRESS FOR DML(COL1)",
                "NO INMEMORY(COL2)" } },
        { "existing table, only the priority changed", priorityOnly, savedPriority, tableST(false),
            { "ALTER TABLE S.T", "INMEMORY", "MEMCOMPRESS FOR QUERY LOW", "PRIORITY HIGH", "/" } },
        { "column level switched off: names quoted", columnsOff, columnsOn,
            { TInMemoryKind::Table, "s", "T", false, false, false },
            { "ALTER TABLE \"s\".T", "NO INMEMORY", "/", "ALTER TABLE \"s\".T", "INMEMORY", "MEMCOMPRESS FOR QUERY LOW",
                "PRIORITY HIGH", "/" } },
        { "two changed columns, each in its statement", twoChanged, savedTwo, tableST(false),
            { "ALTER TABLE S.T", "INMEMORY", "MEMCOMPRESS FOR QUERY LOW", "PRIORITY HIGH",
                "INMEMORY MEMCOMPRESS FOR QUERY HIGH(COL1)", "/", "ALTER TABLE S.T", "INMEMORY",
                "MEMCOMPRESS FOR QUERY LOW", "PRIORITY HIGH", "INMEMORY NO MEMCOMPRESS(\"col 2\")", "/" } },
        { "DEFAULT and unspecified columns give nothing", defaultsOnly, savedTwo, tableST(false), {} },
        { "nothing changed", priorityOnly, priorityOnly, tableST(false), {} },
        { "tablespace default switched off", tablespaceOff, tablespaceSaved,
            { TInMemoryKind::Tablespace, "", "KL_TS", false, false, false },
            { "ALTER TABLESPACE KL_TS", "DEFAULT NO INMEMORY", "/" } },
        { "new tablespace, forced", queryLowHigh(), {}, { TInMemoryKind::Tablespace, "", "KL_TS", true, true, false },
            { "DEFAULT INMEMORY", "MEMCOMPRESS FOR QUERY LOW", "PRIORITY HIGH" } },
        { "forced with In-Memory off", tablespaceOff, {}, { TInMemoryKind::Tablespace, "", "KL_TS", true, true, false },
            {} },
        { "partition of an existing table", queryLowHigh(), {},
            { TInMemoryKind::Partition, "S", "T", false, true, false },
            { "", "INMEMORY", "MEMCOMPRESS FOR QUERY LOW", "PRIORITY HIGH" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(InMemorySource(c.state, c.saved, c.context), c.lines) << c.what.toStdString();
}

TEST(InMemoryDDL, ColumnChecks)
{
    TInMemoryState state;
    state.ColumnsUsed = true;
    state.Columns = { { true, "A", "FOR DML" }, { true, "B", "" }, { true, "A", "FOR DML" } };
    EXPECT_EQ(CheckInMemoryColumns(state, { "A", "B" })->Fault, TInMemoryColumnFault::DuplicateName);
    state.Columns[2].Name = "C";
    const auto unknown = CheckInMemoryColumns(state, { "A", "B" });
    EXPECT_EQ(unknown->Fault, TInMemoryColumnFault::CompressionMissing);
    EXPECT_EQ(unknown->Row, 1);
    EXPECT_EQ(unknown->Col, 2);
    state.Columns[1].Comp = "FOR DML";
    EXPECT_EQ(CheckInMemoryColumns(state, { "A", "B" })->Fault, TInMemoryColumnFault::UnknownName);
    EXPECT_FALSE(CheckInMemoryColumns(state, { "A", "B", "C" }).has_value());
    state.ColumnsUsed = false;
    EXPECT_FALSE(CheckInMemoryColumns(state, {}).has_value());
}

TEST(InMemoryEstimate, KeysAndRatios)
{
    const std::pair<qint64, qint64> rowKeys[]
        = { { 0, 10000 }, { 14999, 10000 }, { 15000, 20000 }, { 94999, 90000 }, { 95000, 100000 }, { -1, 100000 } };
    for (const auto& [rows, key] : rowKeys)
        EXPECT_EQ(RoundRecordCount(rows), key) << rows;
    EXPECT_EQ(RoundDataLength("VARCHAR2", 149), 100);
    EXPECT_EQ(RoundDataLength("NCHAR", 250), 300);
    EXPECT_EQ(RoundDataLength("CHAR", -1), 400);
    EXPECT_EQ(RoundDataLength("NUMBER", 12), 10);
    EXPECT_EQ(RoundDataLength("NUMBER", 18), 20);
    EXPECT_EQ(RoundDataLength("DATE", 7), 0);
    EXPECT_EQ(RoundDataLength("BLOB", 4000), 4000);

    EXPECT_DOUBLE_EQ(CompRate("FOR DML", "NUMBER", 10000, 18), 5.89);
    EXPECT_DOUBLE_EQ(CompRate("FOR QUERY HIGH", "DATE", 100000, 7), 1.61);
    EXPECT_DOUBLE_EQ(CompRate("NO MEMCOMPRESS", "CHAR", 60000, 100), 1.08);
    EXPECT_DOUBLE_EQ(CompRate("FOR CAPACITY HIGH", "NVARCHAR2", 100000, 400), 0.35);
    EXPECT_DOUBLE_EQ(CompRate("BASIC", "NUMBER", 10000, 18), 1.0);
    // Every ratio of the table lies in the measured range.
    for (const QString comp :
        { "NO MEMCOMPRESS", "FOR DML", "FOR QUERY LOW", "FOR QUERY HIGH", "FOR CAPACITY LOW", "FOR CAPACITY HIGH" }) {
        for (const QString type : { "CHAR", "VARCHAR2", "NCHAR", "NVARCHAR2" }) {
            for (qint64 len : { 100, 200, 300, 400 }) {
                for (qint64 rows = 10000; rows <= 100000; rows += 10000) {
                    const double rate = CompRate(comp, type, rows, len);
                    EXPECT_TRUE(rate >= 0.35 && rate <= 9.13) << comp.toStdString() << type.toStdString() << len;
                }
            }
        }
    }
}

TEST(InMemoryEstimate, SizesAndTheirTexts)
{
    TEstimateInputs number;
    number.Columns = { { true, "NUMBER", "", "" } };
    number.ObjectComp = "FOR QUERY LOW";
    EXPECT_EQ(EstimateRowLength(number), 108);
    EXPECT_EQ(EstimateInMemoryBytes(number), 1261568);
    EXPECT_EQ(EstimateText(1261568), "2.19MB");
    EXPECT_EQ(FormatInMemorySize(1261568), "1.20MB");
    number.Rows = 1000;
    EXPECT_EQ(EstimateInMemoryBytes(number), 131072);
    EXPECT_EQ(EstimateText(131072), "1.12MB");

    // Character columns: CHAR rounds up, VARCHAR2 down, RAW counts twice at the national rate; BASIC rates 1.0.
    TEstimateInputs text;
    text.ObjectComp = "BASIC";
    text.Columns = { { true, "CHAR", "10", "" }, { true, "VARCHAR2", "10", "" }, { true, "RAW", "10", "" },
        { true, "LONG", "", "" }, { true, "TIMESTAMP(6)", "11", "" }, { true, "BLOB", "4000", "" } };
    text.CharPercent = 45;
    EXPECT_EQ(EstimateRowLength(text), 5 + 4 + 9 + 1024 + 7 + 1);
    // The column level leaves out the columns not in use and rates each by its own compression.
    text.ColumnLevel = true;
    text.Columns[3].Used = false;
    text.Columns[0].Comp = "FOR CAPACITY HIGH";
    EXPECT_EQ(EstimateRowLength(text), 3 + 4 + 9 + 7 + 1);

    // A row longer than the free space of a block takes several blocks.
    TEstimateInputs wide;
    wide.Columns
        = { { true, "LONG", "", "" }, { true, "LONG", "", "" }, { true, "LONG", "", "" }, { true, "LONG", "", "" },
              { true, "LONG", "", "" }, { true, "LONG", "", "" }, { true, "LONG", "", "" }, { true, "LONG", "", "" } };
    wide.Rows = 10;
    EXPECT_EQ(EstimateInMemoryBytes(wide), 2 * 10 * 8192);

    // No space left in a block: no estimate instead of a division by zero.
    TEstimateInputs full = number;
    full.PctFree = 100;
    EXPECT_FALSE(EstimateInMemoryBytes(full).has_value());
    full.PctFree = 0;
    full.IniTrans = 8200;
    EXPECT_FALSE(EstimateInMemoryBytes(full).has_value());

    EXPECT_EQ(FormatInMemorySize(20000.0 * 1048576), "19.53GB");
    EXPECT_EQ(FormatInMemorySize(12000000.0 * 1048576), "11.44TB");
}
