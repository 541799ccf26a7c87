#include "tableeditors/table/tableddl.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TTableColumn column(const QString& name, const QString& type, const QString& length, bool notNull = false,
    const QString& defaultValue = {}, const QString& comment = {}, int position = 0)
{
    return { name, type, length, notNull, defaultValue, comment, position };
}

// APP.ORDERS as loaded: ID NUMBER(10,0) NOT NULL, NOTE VARCHAR2(20) DEFAULT 'X', BODY CLOB, with a primary key; the
// window shows it unchanged.
struct TOrders
{
    TTableDefinition table;
    TTableDefinition loaded;
    TTableDdlOptions options;

    TOrders()
    {
        loaded.Schema = "APP";
        loaded.Name = "ORDERS";
        loaded.Columns = { column("ID", "NUMBER", "10,0", true, {}, {}, 1),
            column("NOTE", "VARCHAR2", "20", false, "'X'", "memo", 2), column("BODY", "CLOB", {}, false, {}, {}, 3) };
        loaded.Comment = "orders";
        TTableEntry key;
        key.Name = "PK_ORDERS";
        key.Type = "PRIMARY KEY";
        key.Parameter = "(ID)";
        key.Status = "ENABLED";
        loaded.Constraints = { key };
        table = loaded;
        options.TablePrefix = "APP.";
        options.DBVer = 120100;
        options.DBVerEx = 12010002;
    }
    QStringList alter() const { return TableAlterScript(table, loaded, options); }
    bool rebuild(bool isNew = false) const { return TableNeedsRebuild(table, loaded, options, isNew); }
    QStringList create() const { return TableCreateScript(table, options); }
};

TTableEntry constraint(const QString& name, const QString& type, const QString& parameter, const QString& status)
{
    TTableEntry entry;
    entry.Name = name;
    entry.Type = type;
    entry.Parameter = parameter;
    entry.Status = status;
    return entry;
}

struct AlterCase
{
    const char* what;
    std::function<void(TOrders&)> change;
    QStringList script;
};

} // namespace

TEST(TableDdlTest, AltersWhatOracleChangesInPlace)
{
    const AlterCase cases[] = {
        { "new column in the last row",
            [](TOrders& s) { s.table.Columns.append(column("QTY", "NUMBER", "5", true, "0")); },
            { "ALTER TABLE APP.ORDERS", "ADD(QTY                            NUMBER(5) DEFAULT 0 NOT NULL)", "/" } },
        { "rename and longer",
            [](TOrders& s) {
                s.table.Columns[1].Name = "REMARK";
                s.table.Columns[1].Length = "40";
            },
            { "ALTER TABLE APP.ORDERS", "MODIFY(NOTE                           VARCHAR2(40))", "/",
                "ALTER TABLE APP.ORDERS RENAME COLUMN NOTE TO REMARK", "/" } },
        { "NOT NULL on a CLOB leaves the type out", [](TOrders& s) { s.table.Columns[2].NotNull = true; },
            { "ALTER TABLE APP.ORDERS", "MODIFY(BODY                            NOT NULL)", "/" } },
        { "cleared default", [](TOrders& s) { s.table.Columns[1].Default.clear(); },
            { "ALTER TABLE APP.ORDERS", "MODIFY(NOTE                           VARCHAR2(20) DEFAULT NULL)", "/" } },
        { "ON NULL default restated with a new length",
            [](TOrders& s) {
                s.loaded.Columns[0].Default = s.table.Columns[0].Default = "ON NULL 0";
                s.table.Columns[0].Length = "12,0";
            },
            { "ALTER TABLE APP.ORDERS", "MODIFY(ID                             NUMBER(12,0) DEFAULT ON NULL 0)",
                "/" } },
        { "NOT NULL dropped", [](TOrders& s) { s.table.Columns[0].NotNull = false; },
            { "ALTER TABLE APP.ORDERS", "MODIFY(ID                             NUMBER(10,0) NULL)", "/" } },
        { "comments only",
            [](TOrders& s) {
                s.table.Comment.clear();
                s.table.Columns[1].Comment = "it's";
            },
            { "COMMENT ON TABLE APP.ORDERS IS ''", "/", "COMMENT ON COLUMN APP.ORDERS.NOTE IS 'it''s'", "/" } },
        { "new commented column",
            [](TOrders& s) { s.table.Columns.append(column("x y", "DATE", {}, false, {}, "when")); },
            { "ALTER TABLE APP.ORDERS", "ADD(\"x y\"                          DATE)", "/",
                "COMMENT ON COLUMN APP.ORDERS.\"x y\" IS 'when'", "/" } },
        { "virtual column", [](TOrders& s) { s.table.Columns.append(column("TWICE", "VIRTUAL", {}, false, "ID * 2")); },
            { "ALTER TABLE APP.ORDERS", "ADD(TWICE                          AS (ID * 2))", "/" } },
        { "storage clauses join the column clauses; compression moves",
            [](TOrders& s) {
                s.table.Columns[1].Length = "30";
                s.options.StorageAlterClauses = { "PCTFREE 20" };
                s.loaded.Storage.Compress = true;
            },
            { "ALTER TABLE APP.ORDERS", "MOVE NOCOMPRESS", "/", "ALTER TABLE APP.ORDERS",
                "MODIFY(NOTE                           VARCHAR2(30))", "PCTFREE 20", "/" } },
        { "nothing changed", [](TOrders&) {}, {} },
    };
    for (const AlterCase& c : cases) {
        TOrders orders;
        c.change(orders);
        EXPECT_FALSE(orders.rebuild()) << c.what;
        EXPECT_EQ(orders.alter(), c.script) << c.what;
    }
}

TEST(TableDdlTest, RebuildsWhatNoAlterCanDo)
{
    const std::pair<const char*, std::function<void(TOrders&)>> cases[] = {
        { "column inserted above an existing one",
            [](TOrders& s) { s.table.Columns.insert(1, column("QTY", "NUMBER", {})); } },
        { "two new columns at the end",
            [](TOrders& s) { s.table.Columns << column("A", "DATE", {}) << column("B", "DATE", {}); } },
        { "column deleted", [](TOrders& s) { s.table.Columns.removeAt(2); } },
        { "column moved", [](TOrders& s) { s.table.Columns.swapItemsAt(0, 1); } },
        { "rename before 9.0.2",
            [](TOrders& s) {
                s.options.DBVer = 90000;
                s.table.Columns[1].Name = "REMARK";
            } },
        { "storage that only a re-creation changes", [](TOrders& s) { s.options.StorageForcesRebuild = true; } },
        { "source page", [](TOrders& s) { s.options.SourcePageActive = true; } },
    };
    for (const auto& [what, change] : cases) {
        TOrders orders;
        change(orders);
        EXPECT_TRUE(orders.rebuild()) << what;
    }
    EXPECT_TRUE(TOrders().rebuild(true));
}

TEST(TableDdlTest, CreatesTheWholeTableWithConstraintsLobsAndComments)
{
    TOrders o;
    o.options.ScriptMode = true;
    o.table.Columns.append(column("TWICE", "VIRTUAL", {}, false, "ID * 2"));
    o.options.KeyStorage.insert("PK_ORDERS", { "        PCTFREE 10", "        ENABLE" });
    o.table.Constraints.append(constraint("CK_NOTE", "CHECK", "(NOTE <> 'Z')", "DISABLED"));
    o.table.Constraints.append(
        constraint("FK_X", "FOREIGN KEY", "(ID) REFERENCES APP.PARENT (PID) ON DELETE CASCADE", "ENABLED"));
    TLobStorage lob;
    lob.Column = "BODY";
    lob.Segment = "SYS_LOB1";
    lob.Tablespace = "USERS";
    lob.Chunk = "8192";
    lob.Cache = "NO";
    lob.Initial = "64";
    lob.MinExtents = "1";
    lob.BufferPool = "DEFAULT";
    lob.IndexName = "SYS_IL1";
    o.options.Lobs = { lob };
    o.options.StorageCreateClauses = { "TABLESPACE USERS" };
    const QStringList expected { "CREATE TABLE APP.ORDERS", "(",
        "    ID                             NUMBER(10,0) NOT NULL,",
        "    NOTE                           VARCHAR2(20) DEFAULT 'X',", "    BODY                           CLOB,",
        "    TWICE                          AS (ID * 2) VIRTUAL,",
        "    CONSTRAINT PK_ORDERS PRIMARY KEY (ID) USING INDEX", "        PCTFREE 10", "        ENABLE,",
        "    CONSTRAINT CK_NOTE CHECK (NOTE <> 'Z') DISABLE,",
        "    CONSTRAINT FK_X FOREIGN KEY (ID) REFERENCES APP.PARENT (PID) ON DELETE CASCADE", ")",
        "LOB (BODY) STORE AS SYS_LOB1", "(", "    TABLESPACE USERS", "    ENABLE STORAGE IN ROW", "    CHUNK 8192",
        "    NOCACHE", "    LOGGING", "    STORAGE( INITIAL 64K MINEXTENTS 1 BUFFER_POOL DEFAULT )",
        "    INDEX SYS_IL1", ")", "TABLESPACE USERS", "/", "COMMENT ON TABLE APP.ORDERS IS 'orders'", "/",
        "COMMENT ON COLUMN APP.ORDERS.NOTE IS 'memo'", "/" };
    EXPECT_EQ(o.create(), expected);
}

TEST(TableDdlTest, CreateVariants)
{
    TOrders o;
    o.table.Columns = { column("名前", "VARCHAR2", "10"), column("A_NAME_OF_EXACTLY_THIRTY_ONE_CH", "DATE", {}) };
    o.table.Comment.clear();
    o.table.Storage.Temporary = true;
    o.options.ShowStorageSource = true;
    o.table.Constraints[0].Status = "DISABLED";
    EXPECT_EQ(o.create(),
        QStringList({ "CREATE GLOBAL TEMPORARY TABLE APP.ORDERS", "(",
            "    \"名前\"                         VARCHAR2(10),", "    A_NAME_OF_EXACTLY_THIRTY_ONE_CH DATE,",
            "    CONSTRAINT PK_ORDERS PRIMARY KEY (ID) DISABLE", ")", "/" }));

    o.table.Storage.Temporary = false;
    o.options.CopyMode = true;
    o.table.Constraints.append(constraint("UK", "UNIQUE", "(A)", "ENABLED"));
    EXPECT_FALSE(o.create().join('\n').contains("CONSTRAINT"));
    o.options.CopyIndex = true;
    const QString copy = o.create().join('\n');
    EXPECT_TRUE(copy.contains("PK_ORDERS"));
    EXPECT_FALSE(copy.contains("UK"));

    TOrders objectTable;
    objectTable.table.TypeName = "PERSON_T";
    objectTable.options.TypePrefix = "APP.";
    objectTable.table.Columns = { column("NAME", {}, {}) };
    objectTable.table.Constraints.clear();
    objectTable.table.Comment.clear();
    EXPECT_EQ(objectTable.create(), QStringList({ "CREATE TABLE APP.ORDERS OF APP.PERSON_T", "/" }));
}

TEST(TableDdlTest, DropAndOnNullKeywords)
{
    EXPECT_EQ(TableDropScript("APP", "ORDERS", true, true),
        QStringList({ "DROP TABLE APP.ORDERS CASCADE CONSTRAINTS PURGE", "/" }));
    EXPECT_EQ(TableDropScript("app", "ORDERS", false, false), QStringList({ "DROP TABLE \"app\".ORDERS", "/" }));
    EXPECT_TRUE(HasOnNullKeyword(" on null 0", "ON"));
    EXPECT_TRUE(HasOnNullKeyword("ON\u3000NULL 0", "NULL"));
    EXPECT_FALSE(HasOnNullKeyword("NULL", "NULL"));
    EXPECT_FALSE(HasOnNullKeyword("ON NULL 0", "OFF"));
}

TEST(TableDdlTest, AutoQuoteLeavesNumbersExpressionsAndUnchangedCells)
{
    const std::pair<QString, QString> cases[] = {
        { "ABC", "'ABC'" },
        { "10", "10" },
        { "1.5", "1.5" },
        { "'X'", "'X'" },
        { "ON NULL 0", "ON NULL 0" },
        { "SYSDATE", "SYSDATE" },
        { "user", "user" },
        { "SYS_GUID()", "SYS_GUID()" },
        { "APP.SEQ_ORDERS.NEXTVAL", "APP.SEQ_ORDERS.NEXTVAL" },
        { "O'Hara", "'O''Hara'" },
        { "", "" },
    };
    for (const auto& [typed, written] : cases)
        EXPECT_EQ(AutoQuotedDefault(typed, 120100), written) << typed.toStdString();
    EXPECT_EQ(AutoQuotedDefault("ON NULL 0", 110000), "'ON NULL 0'");

    TOrders o;
    o.loaded.Columns[1].Default = o.table.Columns[1].Default = "LEGACY";
    o.table.Columns[0].Default = "NEW";
    o.table.Columns.append(column("C", "VARCHAR2", "1", false, "Y"));
    AutoQuoteChangedDefaults(o.table.Columns, o.loaded.Columns, 120100);
    EXPECT_EQ(o.table.Columns[0].Default, "'NEW'");
    EXPECT_EQ(o.table.Columns[1].Default, "LEGACY");
    EXPECT_EQ(o.table.Columns[3].Default, "'Y'");
}
