#include "toolprogram.h"
#include "toolrun.h"

// A schema holding one object of every kind, exported whole and imported into an emptied schema by each pair of
// console programs: the copy has every object as it was defined and every value as it was.
class DumpObjectKindsTest : public ToolProgramTest
{
protected:
    void SetUp() override
    {
        ToolProgramTest::SetUp();
        shareDatabaseWithPrograms();
        m_admin = logon("KLADMIN", "kladmin");
    }

    // The schema OBJ, empty, and no PUBLIC synonym of it.
    void emptySchema()
    {
        oraCode([&] { exec(*m_admin, "DROP USER OBJ CASCADE"); });
        oraCode([&] { exec(*m_admin, "DROP PUBLIC SYNONYM CUSTOMERS_PUB"); });
        exec(*m_admin, "CREATE USER OBJ IDENTIFIED BY obj");
        exec(*m_admin, "GRANT CONNECT, RESOURCE, CREATE MATERIALIZED VIEW, CREATE PUBLIC SYNONYM, CREATE TYPE TO OBJ");
    }

    void createObjects()
    {
        auto obj = logon("OBJ", "obj");
        for (const char* statement : {
                 "CREATE TYPE ADDR_T AS OBJECT (STREET VARCHAR2(30), CITY VARCHAR2(20), ZIP NUMBER(5), SEEN DATE)",
                 "CREATE TYPE PHONES_T AS VARRAY(3) OF VARCHAR2(15)",
                 "CREATE TYPE TAGS_T AS TABLE OF VARCHAR2(10)",
                 "CREATE TYPE PATH_T AS VARRAY(4) OF ADDR_T",
                 "CREATE TABLE CUSTOMERS (ID NUMBER PRIMARY KEY, ADDR ADDR_T, PHONES PHONES_T, TAGS TAGS_T, "
                 "ROUTE PATH_T) NESTED TABLE TAGS STORE AS CUSTOMER_TAGS",
                 "INSERT INTO CUSTOMERS VALUES (1, ADDR_T('1 Main St', 'Tokyo', 10001, DATE '2024-02-29'), "
                 "PHONES_T('555-1', '555-2'), TAGS_T('a', 'b''c', NULL), PATH_T(ADDR_T('x', 'y', -1.5, NULL), "
                 "NULL))",
                 "INSERT INTO CUSTOMERS VALUES (2, NULL, NULL, NULL, NULL)",
                 "INSERT INTO CUSTOMERS VALUES (3, ADDR_T(NULL, 'Ōsaka\t\"tab\"', NULL, NULL), PHONES_T(), "
                 "TAGS_T(), PATH_T())",
                 "CREATE TABLE PLACES OF ADDR_T",
                 "INSERT INTO PLACES VALUES ('2 Side St', 'Kyoto', 60000, NULL)",
                 "CREATE TABLE SALES_R (ID NUMBER, SOLD DATE) PARTITION BY RANGE (SOLD) (PARTITION P1 VALUES LESS "
                 "THAN (DATE '2020-01-01'), PARTITION P2 VALUES LESS THAN (MAXVALUE))",
                 "INSERT INTO SALES_R VALUES (1, DATE '2019-05-01')",
                 "CREATE TABLE REGIONS_L (ID NUMBER, REGION VARCHAR2(10)) PARTITION BY LIST (REGION) (PARTITION PE "
                 "VALUES ('EAST'), PARTITION PW VALUES ('WEST', 'NORTH'), PARTITION PO VALUES (DEFAULT))",
                 "INSERT INTO REGIONS_L VALUES (1, 'WEST')",
                 "CREATE TABLE BUCKETS_H (ID NUMBER) PARTITION BY HASH (ID) PARTITIONS 4",
                 "INSERT INTO BUCKETS_H VALUES (7)",
                 "CREATE TABLE TICKETS (ID NUMBER GENERATED ALWAYS AS IDENTITY PRIMARY KEY, NOTE VARCHAR2(20))",
                 "INSERT INTO TICKETS (NOTE) VALUES ('first')",
                 "INSERT INTO TICKETS (NOTE) VALUES ('second')",
                 "CREATE INDEX TICKETS_UPPER ON TICKETS (UPPER(NOTE))",
                 "CREATE TABLE ORDERS_D (ID NUMBER PRIMARY KEY, CUST NUMBER CONSTRAINT ORDERS_CUST_FK REFERENCES "
                 "CUSTOMERS DEFERRABLE INITIALLY DEFERRED)",
                 "INSERT INTO ORDERS_D VALUES (1, 1)",
                 "CREATE MATERIALIZED VIEW CUST_COUNT AS SELECT COUNT(*) N FROM CUSTOMERS",
                 "CREATE GLOBAL TEMPORARY TABLE SCRATCH (ID NUMBER) ON COMMIT PRESERVE ROWS",
                 "INSERT INTO SCRATCH VALUES (1)",
                 "CREATE PUBLIC SYNONYM CUSTOMERS_PUB FOR OBJ.CUSTOMERS",
                 // two tables whose names differ only in case, each with its own index, key and trigger
                 "CREATE TABLE \"orders\" (ID NUMBER CONSTRAINT \"orders_pk\" PRIMARY KEY, NOTE VARCHAR2(10))",
                 "CREATE TABLE ORDERS (ID NUMBER CONSTRAINT ORDERS_PK PRIMARY KEY, AMOUNT NUMBER)",
                 "CREATE INDEX \"orders_note\" ON \"orders\" (NOTE)",
                 "CREATE INDEX ORDERS_NOTE ON ORDERS (AMOUNT)",
                 "CREATE TRIGGER \"orders_bi\" BEFORE INSERT ON \"orders\" FOR EACH ROW BEGIN :NEW.NOTE := "
                 "'lower'; END;",
                 "CREATE TRIGGER ORDERS_BI BEFORE INSERT ON ORDERS FOR EACH ROW BEGIN :NEW.AMOUNT := 2; END;",
                 "INSERT INTO \"orders\" (ID) VALUES (1)",
                 "INSERT INTO ORDERS (ID) VALUES (7)",
             })
            exec(*obj, QString::fromUtf8(statement));
        obj->commit();
    }

    // What the copy must keep, object by object and value by value. The names the database makes up for an
    // identity's sequence are left out: the copy's sequence is its own.
    QStringList snapshot()
    {
        const char* queries[] = {
            "SELECT OBJECT_TYPE, OBJECT_NAME, STATUS FROM DBA_OBJECTS WHERE OWNER = 'OBJ' AND OBJECT_NAME NOT LIKE "
            "'ISEQ$$%' AND OBJECT_NAME NOT LIKE 'SYS\\_%' ESCAPE '\\' ORDER BY 1, 2",
            "SELECT COUNT(*) FROM DBA_SEQUENCES WHERE SEQUENCE_OWNER = 'OBJ'",
            "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_TYPE_OWNER, NULLABLE, IDENTITY_COLUMN FROM "
            "DBA_TAB_COLUMNS WHERE OWNER = 'OBJ' ORDER BY 1, COLUMN_ID",
            "SELECT TABLE_NAME, COLUMN_NAME, GENERATION_TYPE FROM DBA_TAB_IDENTITY_COLS WHERE OWNER = 'OBJ'",
            "SELECT TABLE_NAME, TABLE_TYPE_OWNER, TABLE_TYPE FROM DBA_OBJECT_TABLES WHERE OWNER = 'OBJ'",
            "SELECT TABLE_NAME, PARENT_TABLE_NAME, PARENT_TABLE_COLUMN FROM DBA_NESTED_TABLES WHERE OWNER = 'OBJ'",
            "SELECT TABLE_NAME, PARTITIONING_TYPE, PARTITION_COUNT FROM DBA_PART_TABLES WHERE OWNER = 'OBJ' "
            "ORDER BY 1",
            "SELECT TABLE_NAME, PARTITION_POSITION, CASE WHEN PARTITION_NAME LIKE 'SYS\\_P%' ESCAPE '\\' THEN "
            "'SYS' ELSE PARTITION_NAME END, HIGH_VALUE FROM DBA_TAB_PARTITIONS WHERE TABLE_OWNER = 'OBJ' "
            "ORDER BY 1, 2",
            "SELECT TABLE_NAME, CONSTRAINT_TYPE, DEFERRABLE, DEFERRED, STATUS, CASE GENERATED WHEN 'USER NAME' "
            "THEN CONSTRAINT_NAME END FROM DBA_CONSTRAINTS WHERE OWNER = 'OBJ' ORDER BY 1, 2, 6",
            "SELECT INDEX_NAME, TABLE_NAME, COLUMN_EXPRESSION FROM DBA_IND_EXPRESSIONS WHERE INDEX_OWNER = 'OBJ'",
            "SELECT MVIEW_NAME, QUERY FROM DBA_MVIEWS WHERE OWNER = 'OBJ'",
            "SELECT TABLE_NAME, TEMPORARY, DURATION FROM DBA_TABLES WHERE OWNER = 'OBJ' ORDER BY 1",
            "SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME FROM DBA_SYNONYMS WHERE TABLE_OWNER = 'OBJ'",
            "SELECT * FROM OBJ.CUSTOMERS ORDER BY ID",
            "SELECT C.ID, C.ADDR.SEEN, T.COLUMN_VALUE FROM OBJ.CUSTOMERS C, TABLE(C.TAGS) T ORDER BY 1, 3",
            "SELECT * FROM OBJ.PLACES",
            "SELECT * FROM OBJ.SALES_R",
            "SELECT * FROM OBJ.REGIONS_L",
            "SELECT * FROM OBJ.BUCKETS_H",
            "SELECT * FROM OBJ.TICKETS ORDER BY ID",
            "SELECT * FROM OBJ.ORDERS_D",
            "SELECT * FROM OBJ.CUST_COUNT",
            "SELECT * FROM OBJ.\"orders\"",
            "SELECT * FROM OBJ.ORDERS",
            "SELECT INDEX_NAME, TABLE_NAME, COLUMN_NAME FROM DBA_IND_COLUMNS WHERE INDEX_OWNER = 'OBJ' AND "
            "UPPER(TABLE_NAME) = 'ORDERS' ORDER BY 1",
            "SELECT TRIGGER_NAME, TABLE_NAME, STATUS FROM DBA_TRIGGERS WHERE OWNER = 'OBJ' ORDER BY 1",
        };
        QStringList lines;
        for (const char* query : queries) {
            lines.append(QString::fromUtf8(query));
            for (const QStringList& row : rows(*m_admin, QString::fromUtf8(query)))
                lines.append("  " + row.join(" | "));
        }
        return lines;
    }

    struct Run
    {
        int exitCode = -1;
        QString output;
    };
    Run runTool(const QString& tool, const QStringList& arguments)
    {
        QStringList lines;
        const platform::win::ProcessResult result = run(tool, arguments, "kladmin\n", lines);
        EXPECT_TRUE(result.started) << result.errorText.toStdString();
        return { result.exitCode, lines.join('\n') };
    }

    std::unique_ptr<platform::db::Connection> m_admin;
};

namespace {

// The error lines of an import's output that are about the schema OBJ: an error and the three lines after it.
QStringList errorsAboutObj(const QString& output)
{
    const QStringList lines = output.split('\n');
    QStringList errors;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains("ORA-") && !lines[i].contains("IMP-"))
            continue;
        const QString block = lines.mid(i, 4).join('\n');
        if (block.contains("OBJ"))
            errors.append(block);
    }
    return errors;
}

} // namespace

TEST_F(DumpObjectKindsTest, EveryKindOfObjectTravelsWhole)
{
    struct Pair
    {
        const char* exporter;
        QStringList exportArguments;
        const char* importer;
        QStringList importArguments;
    };
    const QString file = m_dir->path() + "/full.dmp";
    const Pair pairs[] = {
        { "exp", { "FILE=" + file, "FULL=Y" }, "imp", { "FILE=" + file, "FULL=Y", "IGNORE=Y" } },
        { "expdp", { "DUMPFILE=" + file, "FULL=Y", "NOLOGFILE=Y", "REUSE_DUMPFILES=Y" }, "impdp",
            { "DUMPFILE=" + file, "FULL=Y", "NOLOGFILE=Y" } },
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.exporter);
        emptySchema();
        createObjects();
        const QStringList before = snapshot();
        const Run exported = runTool(pair.exporter, QStringList { "kladmin@KLDEMO" } + pair.exportArguments);
        ASSERT_EQ(exported.exitCode, 0) << exported.output.toStdString();
        // A temporary table's rows are a session's: its definition travels alone.
        const QString dump = ReadText(file);
        EXPECT_TRUE(dump.contains("TABLE \"SCRATCH\"\n"));
        EXPECT_FALSE(dump.contains(QRegularExpression("TABLE \"SCRATCH\"\n(?:(?!TABLE |ROWS )[^\n]*\n)*ROWS ")));

        emptySchema();
        const Run imported = runTool(pair.importer, QStringList { "kladmin@KLDEMO" } + pair.importArguments);
        EXPECT_EQ(errorsAboutObj(imported.output), QStringList()) << imported.output.toStdString();
        EXPECT_EQ(snapshot(), before);

        // The identity stays GENERATED ALWAYS and goes on after the copied rows.
        EXPECT_EQ(oraCode([&] { exec(*m_admin, "INSERT INTO OBJ.TICKETS (ID, NOTE) VALUES (99, 'x')"); }), 32795);
        exec(*m_admin, "INSERT INTO OBJ.TICKETS (NOTE) VALUES ('third')");
        EXPECT_EQ(value(*m_admin, "SELECT COUNT(*) FROM OBJ.TICKETS WHERE NOTE = 'third' AND ID > 2"), "1");
        m_admin->rollback();
    }
}
