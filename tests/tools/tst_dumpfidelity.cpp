/*
 * Exports tables and schemas from a test database, imports them into new schemas and compares what
 * queries return on both sides. A RoundTrip holds the commands of one export and its import, so
 * that the same checks run over exp with imp and expdp with impdp. exportFor has to run before
 * importFor, since it creates the target user as well as the dump. Tests read the expected state
 * from the source schema before their loop. Others feed imp a dump written by hand, or look only
 * at the output and dump of a single export.
 */
#include "embeddedfixture.h"
#include "toolrun.h"

#include <QDir>

// The connection handed to the helpers must be allowed to create users and to read the DBA views,
// which is why the tests log on as KLADMIN for it.
class DumpFidelityTest : public EmbeddedTest
{
protected:
    using Tool = ToolRun (*)(const QStringList&, const QString&);

    // One export and its import into a new schema.
    struct RoundTrip
    {
        // Names the case in failure messages through SCOPED_TRACE.
        const char* tools;
        Tool exporter;
        // Starts with the connect string. The dump file is named here and again in
        // importArguments, and the two must agree.
        QStringList exportArguments;
        Tool importer;
        QStringList importArguments;
        // Must be the schema that TOUSER= or REMAP_SCHEMA= names in importArguments. Each round
        // trip of a test needs its own, because exportFor creates the user.
        QString target;
    };

    // Creates the round trip's target schema, then runs its export with the exporting user's password.
    ToolRun exportFor(platform::db::Connection& admin, const RoundTrip& trip, const QString& password)
    {
        // The name goes into the statement unquoted and is later looked up in the dictionary as it
        // stands, so it has to be a plain name in upper case, such as T1.
        exec(admin, "CREATE USER " + trip.target + " IDENTIFIED BY x");
        exec(admin, "GRANT CONNECT, RESOURCE TO " + trip.target);
        // The password has to fit the user in the first export argument: kladmin for KLADMIN,
        // tiger for SCOTT.
        return trip.exporter(trip.exportArguments, password + u'\n');
    }
    // The password is fixed, so importArguments must log on as KLADMIN. The trip is not changed,
    // so the same import can be run again.
    static ToolRun importFor(const RoundTrip& trip) { return trip.importer(trip.importArguments, "kladmin\n"); }

    QString path(const QString& name) const { return QDir(m_dir->path()).filePath(name); }
    // The row count of each table of the schema.
    QStringList tableRows(platform::db::Connection& c, const QString& owner)
    {
        QStringList counts;
        // Takes the names from the dictionary and counts each table by a query of its own, giving
        // entries such as "DEPT 4" in name order. A double quote inside a table name is doubled,
        // so A"B is queried as "A""B". The replacement works on a copy because the row is const.
        for (const QStringList& table :
            rows(c, "SELECT TABLE_NAME FROM DBA_TABLES WHERE OWNER = :O ORDER BY 1", { owner }))
            counts.append(table[0] + u' '
                + value(c,
                    QString("SELECT COUNT(*) FROM \"%1\".\"%2\"").arg(owner, QString(table[0]).replace('"', "\"\""))));
        return counts;
    }
};

// A dump of two schemas imported for one of them touches nothing of the other, even when rows are appended.
TEST_F(DumpFidelityTest, OneSchemaOfTheDumpIsImportedAlone)
{
    auto admin = logon("KLADMIN", "kladmin");
    // Both dumps hold SCOTT and SALES, and only SALES is asked for. IGNORE=Y and
    // TABLE_EXISTS_ACTION=APPEND are there for the second import, which finds the tables already
    // made.
    const RoundTrip cases[] = {
        { "exp, imp", RunExpWith, { "kladmin@KLDEMO", "FILE=" + path("two.dmp"), "OWNER=(SCOTT,SALES)" }, RunImpWith,
            { "kladmin@KLDEMO", "FILE=" + path("two.dmp"), "FROMUSER=SALES", "TOUSER=T1", "IGNORE=Y" }, "T1" },
        { "expdp, impdp", RunExpdpWith,
            { "kladmin@KLDEMO", "SCHEMAS=SCOTT,SALES", "DUMPFILE=" + path("two.dp"), "NOLOGFILE=Y" }, RunImpdpWith,
            { "kladmin@KLDEMO", "DUMPFILE=" + path("two.dp"), "NOLOGFILE=Y", "SCHEMAS=SALES", "REMAP_SCHEMA=SALES:T2",
                "TABLE_EXISTS_ACTION=APPEND" },
            "T2" },
    };
    // SCOTT's own tables still exist during the imports, so rows appended to them by mistake would
    // raise these counts.
    const QStringList scottBefore = tableRows(*admin, "SCOTT");
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.tools);
        ToolRun run = exportFor(*admin, c, "kladmin");
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        run = importFor(c);
        // The import logs on as KLADMIN and names only SALES, so SCOTT in its output would mean
        // that it dealt with the other schema.
        EXPECT_FALSE(run.output.contains("SCOTT")) << run.output.toStdString();
        EXPECT_EQ(tableRows(*admin, c.target), tableRows(*admin, "SALES"));
        // Again, appending: still nothing of the other schema.
        run = importFor(c);
        EXPECT_FALSE(run.output.contains("SCOTT")) << run.output.toStdString();
        // Checked for impdp alone. The text stops after the owner, so a message about any table of
        // T2 will do.
        if (c.importer == RunImpdpWith)
            EXPECT_TRUE(run.output.contains("ORA-39152: Table \"T2\".")) << run.output.toStdString();
        // The target may now hold its rows twice, so it is not compared with SALES again; SCOTT
        // must still be as it was before both cases.
        EXPECT_EQ(tableRows(*admin, "SCOTT"), scottBefore);
    }
}

// Every value of a row per type comes back exactly through both pairs of tools: fractions, zones and local zones,
// empty LOBs (not NULL), characters outside the BMP, CR LF, all 256 byte values and a long number.
TEST_F(DumpFidelityTest, EveryTypeRoundTripsCellByCell)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER RT IDENTIFIED BY rt");
    exec(*admin, "GRANT CONNECT, RESOURCE TO RT");
    // Nine digits of fraction are declared because Oracle's default of six would round a value
    // like .123456789 on insert, before any tool saw it.
    exec(*admin,
        "CREATE TABLE RT.VALS (ID NUMBER PRIMARY KEY, D DATE, T TIMESTAMP(9), Z TIMESTAMP(9) WITH TIME ZONE, "
        "L TIMESTAMP(9) WITH LOCAL TIME ZONE, C CLOB, B BLOB, N NUMBER)");
    // Builds 512 hexadecimal digits, from 00 for byte 0 to FF for byte 255, which HEXTORAW turns
    // into 256 bytes.
    QString allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += QString::asprintf("%02X", i);
    // This row has an empty CLOB and a full BLOB, the next one the reverse, so each kind is tested
    // both ways.
    exec(*admin,
        "INSERT INTO RT.VALS VALUES (1, TO_DATE('2024-02-29 23:59:58', 'YYYY-MM-DD HH24:MI:SS'), "
        "TIMESTAMP '2024-01-02 03:04:05.123456789', TIMESTAMP '2024-01-02 03:04:05.987654321 +09:00', "
        "TIMESTAMP '2024-06-30 22:10:00.5 -05:30', EMPTY_CLOB(), HEXTORAW(:B), "
        "12345678901234567890.123456789)",
        { allBytes });
    // The text is bound because it holds line breaks. A dump keeps each row on one line, as the
    // handwritten ones below show, so CR and LF must be escaped and restored.
    exec(*admin,
        "INSERT INTO RT.VALS VALUES (2, NULL, TIMESTAMP '1999-12-31 23:59:59.000000001', "
        "TIMESTAMP '2024-07-02 03:04:05.25 -05:30', NULL, :C, EMPTY_BLOB(), -0.000000000000000000001234567890123)",
        { QString::fromUtf8("𠮷野家\r\n😀 line two\r\n") });
    // The zone is given as a region, which must come back as Asia/Tokyo and not as the offset
    // +09:00.
    exec(*admin,
        "INSERT INTO RT.VALS VALUES (3, NULL, NULL, TIMESTAMP '2024-01-15 12:00:00.75 Asia/Tokyo', NULL, NULL, NULL, "
        "NULL)");
    // Numbers of all 38 digits Oracle keeps: a whole one, and one that is all fraction.
    exec(*admin, "INSERT INTO RT.VALS (ID, N) VALUES (4, -12345678901234567890123456789012345678)");
    exec(*admin, "INSERT INTO RT.VALS (ID, N) VALUES (5, 0.98765432109876543210987654321098765432)");
    // The clock of the database itself, which zoned columns keep without a zone of their own.
    exec(*admin, "INSERT INTO RT.VALS (ID, T, Z, L) VALUES (6, SYSTIMESTAMP, SYSTIMESTAMP, SYSTIMESTAMP)");
    // The tools work in sessions of their own and would not see rows that are not committed.
    exec(*admin, "COMMIT");
    // Renders each column as text with a fixed format, so that session settings do not affect the
    // comparison; L is converted to UTC for the same reason. NVL2 keeps an empty LOB, "clob 0 ",
    // apart from "null". The 300 bytes read from the BLOB cover all 256. Result columns count from
    // 0: ID is 0, Z is 3, C is 5 and N is 7.
    const QString cells
        = "SELECT ID, TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS'), TO_CHAR(T, 'YYYY-MM-DD HH24:MI:SS.FF9'), "
          "TO_CHAR(Z, 'YYYY-MM-DD HH24:MI:SS.FF9 TZR'), TO_CHAR(SYS_EXTRACT_UTC(L), 'YYYY-MM-DD HH24:MI:SS.FF9'), "
          "NVL2(C, 'clob ' || DBMS_LOB.GETLENGTH(C) || ' ' || DBMS_LOB.SUBSTR(C, 100, 1), 'null'), "
          "NVL2(B, 'blob ' || DBMS_LOB.GETLENGTH(B) || ' ' || RAWTOHEX(DBMS_LOB.SUBSTR(B, 300, 1)), 'null'), "
          "TO_CHAR(N) FROM %1.VALS ORDER BY ID";
    const QList<QStringList> original = rows(*admin, cells.arg("RT"));
    // These checks on the source come first because a value already damaged on insert would
    // compare equal on both sides. Row indexes are one less than the ID, so original[3] is the row
    // with ID 4.
    ASSERT_EQ(original.size(), 6);
    EXPECT_EQ(original[0][3], "2024-01-02 03:04:05.987654321 +09:00");
    // The trailing space stays because the text of an empty LOB adds nothing after it.
    EXPECT_EQ(original[0][5], "clob 0 ");
    EXPECT_EQ(original[2][3], "2024-01-15 12:00:00.750000000 Asia/Tokyo");
    EXPECT_EQ(original[1][6], "blob 0 ");
    EXPECT_EQ(original[1][4], "<null>");
    EXPECT_EQ(original[3][7], "-12345678901234567890123456789012345678");
    // TO_CHAR without a format writes no zero before the decimal point.
    EXPECT_EQ(original[4][7], ".98765432109876543210987654321098765432");
    const RoundTrip cases[] = {
        { "exp, imp", RunExpWith, { "kladmin@KLDEMO", "FILE=" + path("rt.dmp"), "OWNER=RT" }, RunImpWith,
            { "kladmin@KLDEMO", "FILE=" + path("rt.dmp"), "FROMUSER=RT", "TOUSER=RT1" }, "RT1" },
        { "expdp, impdp", RunExpdpWith,
            { "kladmin@KLDEMO", "TABLES=RT.VALS", "DUMPFILE=" + path("rt.dp"), "NOLOGFILE=Y" }, RunImpdpWith,
            { "kladmin@KLDEMO", "DUMPFILE=" + path("rt.dp"), "NOLOGFILE=Y", "REMAP_SCHEMA=RT:RT2" }, "RT2" },
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.tools);
        ToolRun run = exportFor(*admin, c, "kladmin");
        // Fatal, as an import without a complete dump would only add misleading failures.
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        run = importFor(c);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QList<QStringList> copied = rows(*admin, cells.arg(c.target));
        // Fatal because the loops below index copied by the positions of original.
        ASSERT_EQ(copied.size(), original.size());
        // Comparing single cells lets a failure name its place: the printed row equals the ID,
        // while the column counts from 0.
        for (qsizetype row = 0; row < original.size(); ++row) {
            for (qsizetype column = 0; column < original[row].size(); ++column)
                EXPECT_EQ(copied[row][column], original[row][column]) << "row " << row + 1 << " column " << column;
        }
    }
}

// A dump an earlier version wrote (timestamps with three digits of fraction, no zoned letter) still imports.
TEST_F(DumpFidelityTest, OlderDumpsStillImport)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER OLD IDENTIFIED BY x");
    exec(*admin, "GRANT CONNECT, RESOURCE TO OLD");
    // ROWS carries one letter per column, in column order. A row begins with a bar and its fields
    // are separated by tabs. The doubled backslash puts a backslash and an n into the file, which
    // the import has to turn into a line feed, so the CLOB is expected as x, line feed, y.
    WriteText(path("old.dmp"),
        "KLDUMP 1 EXP\nDOLD\nRUSERS\nCONNECT OLD\nTABLE \"T\"\nDDL TABLE \"T\" 1\n"
        "CREATE TABLE \"OLD\".\"T\" (\"A\" TIMESTAMP(6), \"B\" DATE, \"C\" CLOB)\n"
        "ROWS TDC\n|2020-05-06 07:08:09.123\t2020-05-06 07:08:09\tx\\ny\nENDROWS 1\nEXIT\n");
    const ToolRun run = RunImpWith({ "kladmin@KLDEMO", "FILE=" + path("old.dmp"), "FROMUSER=OLD" }, "kladmin\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(rows(*admin,
                  "SELECT TO_CHAR(A, 'YYYY-MM-DD HH24:MI:SS.FF3'), TO_CHAR(B, 'YYYY-MM-DD HH24:MI:SS'), "
                  "TO_CHAR(C) FROM OLD.T"),
        QList<QStringList>({ { "2020-05-06 07:08:09.123", "2020-05-06 07:08:09", "x\ny" } }));
}

// Code units and triggers named in Japanese, created with their schema, come back valid under the new schema.
TEST_F(DumpFidelityTest, JapaneseNamedCodeFollowsTheSchema)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER JP IDENTIFIED BY jp");
    exec(*admin, "GRANT CONNECT, RESOURCE TO JP");
    // The tables come first because the code uses them. The statements vary how the schema and
    // name are written: upper case, lower case jp, and a quoted name with a space. The bodies name
    // tables without a schema and so find those of their owner, while the trigger spells out
    // JP.受注明細, which must change with the schema.
    const char* ddl[] = {
        "CREATE TABLE JP.受注明細 (ID NUMBER, 数量 NUMBER)",
        "CREATE TABLE JP.監査 (ID NUMBER)",
        "CREATE PROCEDURE JP.在庫更新 (p NUMBER) IS BEGIN UPDATE 受注明細 SET 数量 = p; END;",
        "CREATE FUNCTION jp.在庫数 RETURN NUMBER IS n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM 受注明細; RETURN n; "
        "END;",
        "CREATE PROCEDURE JP.\"受注 処理\" IS BEGIN NULL; END;",
        "CREATE TRIGGER JP.受注明細_監査 AFTER INSERT ON JP.受注明細 FOR EACH ROW BEGIN INSERT INTO 監査 VALUES "
        "(:NEW.ID); END;",
    };
    for (const char* statement : ddl)
        exec(*admin, QString::fromUtf8(statement));
    // STATUS is part of the result, so a unit that arrives but does not compile counts as a
    // difference. The owner is left out to let the schemas compare equal.
    const QString units = "SELECT OBJECT_TYPE, OBJECT_NAME, STATUS FROM DBA_OBJECTS WHERE OWNER = :O "
                          "AND OBJECT_TYPE IN ('PROCEDURE', 'FUNCTION', 'TRIGGER') ORDER BY 1, 2";
    const QList<QStringList> expected = rows(*admin, units, { "JP" });
    // Two procedures, one function and one trigger; an empty list would make the comparison below
    // worthless.
    ASSERT_EQ(expected.size(), 4);
    const RoundTrip cases[] = {
        { "exp, imp", RunExpWith, { "kladmin@KLDEMO", "FILE=" + path("jp.dmp"), "OWNER=JP" }, RunImpWith,
            { "kladmin@KLDEMO", "FILE=" + path("jp.dmp"), "FROMUSER=JP", "TOUSER=JP1" }, "JP1" },
        { "expdp, impdp", RunExpdpWith, { "kladmin@KLDEMO", "SCHEMAS=JP", "DUMPFILE=" + path("jp.dp"), "NOLOGFILE=Y" },
            RunImpdpWith, { "kladmin@KLDEMO", "DUMPFILE=" + path("jp.dp"), "NOLOGFILE=Y", "REMAP_SCHEMA=JP:JP2" },
            "JP2" },
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.tools);
        ToolRun run = exportFor(*admin, c, "kladmin");
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        run = importFor(c);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(rows(*admin, units, { c.target }), expected);
        // The trigger has to sit on the target's own table and not on the one in JP, which still
        // exists.
        EXPECT_EQ(rows(*admin, "SELECT TABLE_OWNER, TABLE_NAME FROM DBA_TRIGGERS WHERE OWNER = :O", { c.target }),
            QList<QStringList>({ { c.target, QString::fromUtf8("受注明細") } }));
        const QString source = value(*admin,
            "SELECT LISTAGG(TEXT) WITHIN GROUP (ORDER BY LINE) FROM DBA_SOURCE WHERE OWNER = :O AND NAME = :N",
            { c.target, QString::fromUtf8("在庫更新") });
        // The name belongs in the header only, so a second occurrence would mean that changing the
        // schema had repeated it.
        EXPECT_EQ(source.count(QString::fromUtf8("在庫更新")), 1) << source.toStdString();
        // Firing the trigger shows that it works: its row must reach 監査 of the target schema.
        exec(*admin, QString("INSERT INTO %1.受注明細 VALUES (7, 1)").arg(c.target));
        EXPECT_EQ(value(*admin, QString("SELECT COUNT(*) FROM %1.監査").arg(c.target)), "1");
    }
}

// A child table written before its parent gets its foreign key once every table of the import exists.
TEST_F(DumpFidelityTest, ForeignKeysComeAfterEveryTable)
{
    auto admin = logon("KLADMIN", "kladmin");
    // Without a foreign key on EMP in the source, the test would prove nothing.
    ASSERT_EQ(value(*admin,
                  "SELECT COUNT(*) FROM DBA_CONSTRAINTS WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'EMP' "
                  "AND CONSTRAINT_TYPE = 'R'"),
        "1");
    const RoundTrip cases[] = {
        { "exp, imp", RunExpWith, { "scott@KLDEMO", "FILE=" + path("fk.dmp"), "TABLES=(EMP,DEPT)" }, RunImpWith,
            { "kladmin@KLDEMO", "FILE=" + path("fk.dmp"), "FROMUSER=SCOTT", "TOUSER=FK1" }, "FK1" },
        { "expdp, impdp", RunExpdpWith,
            { "scott@KLDEMO", "TABLES=EMP,DEPT", "DUMPFILE=" + path("fk.dp"), "NOLOGFILE=Y" }, RunImpdpWith,
            { "kladmin@KLDEMO", "DUMPFILE=" + path("fk.dp"), "NOLOGFILE=Y", "REMAP_SCHEMA=SCOTT:FK2" }, "FK2" },
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.tools);
        ToolRun run = exportFor(*admin, c, "tiger");
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        // Finds the dump's path among the arguments: FILE= is at index 1 for exp, DUMPFILE= at
        // index 2 for expdp. section() returns everything after the first equals sign.
        const QString dump = ReadText(c.exportArguments[c.exporter == RunExpWith ? 1 : 2].section('=', 1));
        // EMP refers to DEPT but stands before it in the dump, so a key created along with EMP
        // would find no table to refer to.
        ASSERT_LT(dump.indexOf("TABLE \"EMP\""), dump.indexOf("TABLE \"DEPT\"")) << dump.toStdString();
        run = importFor(c);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(value(*admin, QString("SELECT COUNT(*) FROM %1.EMP").arg(c.target)), "14");
        // Follows the key to the constraint it refers to and reports that one's table. It must be
        // DEPT of the target, since a key still pointing at SCOTT.DEPT would be valid as well.
        EXPECT_EQ(rows(*admin,
                      "SELECT R.OWNER || '.' || R.TABLE_NAME FROM DBA_CONSTRAINTS C JOIN DBA_CONSTRAINTS R "
                      "ON R.OWNER = C.R_OWNER AND R.CONSTRAINT_NAME = C.R_CONSTRAINT_NAME "
                      "WHERE C.OWNER = :O AND C.TABLE_NAME = 'EMP' AND C.CONSTRAINT_TYPE = 'R'",
                      { c.target }),
            QList<QStringList>({ { c.target + ".DEPT" } }));
    }
}

// imp rejects a row the table refuses and keeps the others; a table whose rows could not even be read is dropped
// again, so that a second run creates it.
TEST_F(DumpFidelityTest, FailedTableImportLeavesNoHalfMadeTable)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE USER HALF IDENTIFIED BY x");
    exec(*admin, "GRANT CONNECT, RESOURCE TO HALF");
    // Builds a dump of one table with two rows. The first is good, and the caller supplies the
    // zoned timestamp of the second, so that field alone decides the outcome.
    const auto dump = [](const QString& table, const QString& field) {
        return QString("KLDUMP 1 EXP\nDHALF\nRUSERS\nCONNECT HALF\nTABLE \"%1\"\nDDL TABLE \"%1\" 1\n"
                       "CREATE TABLE \"HALF\".\"%1\" (\"ID\" NUMBER, \"Z\" TIMESTAMP WITH TIME ZONE)\n"
                       "ROWS NZ\n|1\t2024-01-01 00:00:00.000000000 +09:00\n|2\t%2\nENDROWS 2\nEXIT\n")
            .arg(table, field);
    };
    // The field has the same shape as the good one but an impossible offset, so it can be read and
    // it is the table that refuses it.
    WriteText(path("refused.dmp"), dump("REFUSED", "2024-01-01 00:00:00.000000000 +99:99"));
    ToolRun run = RunImpWith({ "kladmin@KLDEMO", "FILE=" + path("refused.dmp"), "FROMUSER=HALF" }, "kladmin\n");
    // Exit code 5 stands for a job that finished with a rejected row, against 1 for the failed
    // table below. The row with ID 1 has to remain.
    EXPECT_EQ(run.exitCode, 5) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("IMP-00019: row rejected")) << run.output.toStdString();
    EXPECT_EQ(value(*admin, "SELECT ID FROM HALF.REFUSED"), "1");

    // This differs in form from the good row: the nine digits of fraction are missing, so the
    // field cannot be read at all.
    WriteText(path("damaged.dmp"), dump("DAMAGED", "2024-01-01 00:00:00 +09:00"));
    // The second pass must report again that it created the table, which it could not do if the
    // first had left one behind.
    for (int pass = 0; pass < 2; ++pass) {
        run = RunImpWith({ "kladmin@KLDEMO", "FILE=" + path("damaged.dmp"), "FROMUSER=HALF" }, "kladmin\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains("IMP-00009")) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("\"HALF\".\"DAMAGED\" was created by this import and is dropped again"))
            << run.output.toStdString();
        // The readable first row goes too, because the table is dropped as a whole.
        EXPECT_EQ(
            value(*admin, "SELECT COUNT(*) FROM DBA_TABLES WHERE OWNER = 'HALF' AND TABLE_NAME = 'DAMAGED'"), "0");
    }
}

// QUERY= names tables as TABLES does: mixed case in quotes and names in Japanese; a table the job does not export is
// reported, never passed over in silence.
TEST_F(DumpFidelityTest, QueryNamesTablesOfAnyCaseAndScript)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE \"Orders\" (AMOUNT NUMBER)");
    exec(*scott, "CREATE TABLE 受注 (数量 NUMBER)");
    // Both tables get the values 0, 1 and 2, from which the expected row counts follow.
    for (int i = 0; i < 3; ++i) {
        exec(*scott, "INSERT INTO \"Orders\" VALUES (:A)", { i });
        exec(*scott, "INSERT INTO 受注 VALUES (:A)", { i });
    }
    exec(*scott, "COMMIT");
    struct Case
    {
        QString tables;
        QString query;
        int exitCode;
        // The number of rows the dump should hold for the table.
        QString rows;
    };
    // Above 1 leaves only 2, so one row; above 0 leaves 1 and 2, so two; equal to 0 leaves one. In
    // the last case ORDERS without quotes is not the table "Orders", so the filter does not apply:
    // all three rows are exported and the job ends with 5.
    const Case cases[] = {
        { "\"Orders\"", "SCOTT.\"Orders\":\"WHERE amount > 1\"", 0, "1" },
        { QString::fromUtf8("受注"), QString::fromUtf8("受注:\"WHERE 数量 > 0\""), 0, "2" },
        { QString::fromUtf8("受注"), QString::fromUtf8("SCOTT.受注:\"WHERE 数量 = 0\""), 0, "1" },
        { "\"Orders\"", "ORDERS:\"WHERE amount > 1\"", 5, "3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // Each case writes the same q.dmp, hence REUSE_DUMPFILES=Y.
        const ToolRun run = RunExpdpWith({ "scott@KLDEMO", "TABLES=" + c.tables, "QUERY=" + c.query,
                                             "DUMPFILE=" + path("q.dmp"), "NOLOGFILE=Y", "REUSE_DUMPFILES=Y" },
            "tiger\n");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output.toStdString();
        EXPECT_EQ(run.output.contains("QUERY names the table"), c.exitCode != 0) << run.output.toStdString();
        const QString dump = ReadText(path("q.dmp"));
        // The line breaks on both sides make the count match exactly, so 1 is not found in 10.
        EXPECT_TRUE(dump.contains("\nENDROWS " + c.rows + "\n")) << dump.toStdString();
    }
}

// A table exported or imported alone takes its indexes, constraints, comments, triggers and grants with it.
TEST_F(DumpFidelityTest, TableModeMovesWhatBelongsToTheTable)
{
    {
        // The block ends SCOTT's session before the jobs start. The grant is on a single column,
        // which the dictionary lists in DBA_COL_PRIVS.
        auto scott = logon("SCOTT", "tiger");
        exec(*scott, "GRANT UPDATE (SAL) ON EMP TO SALES");
        exec(*scott, "COMMENT ON COLUMN EMP.SAL IS 'monthly'");
    }
    auto admin = logon("KLADMIN", "kladmin");
    // Gives one line of text for each thing that belongs to EMP, with its kind in front and no
    // owner, so that two schemas can be compared directly. Constraints of type C are left out:
    // they include NOT NULL constraints, whose names Oracle generates and which may differ after
    // an import.
    const auto belongings = [&](const QString& owner) {
        return rows(*admin,
            "SELECT 'TRIGGER ' || TRIGGER_NAME FROM DBA_TRIGGERS WHERE TABLE_OWNER = :O AND TABLE_NAME = 'EMP' "
            "UNION ALL SELECT 'INDEX ' || INDEX_NAME FROM DBA_INDEXES WHERE OWNER = :O AND TABLE_NAME = 'EMP' "
            "UNION ALL SELECT 'CONSTRAINT ' || CONSTRAINT_TYPE || ' ' || CONSTRAINT_NAME FROM DBA_CONSTRAINTS "
            "WHERE OWNER = :O AND TABLE_NAME = 'EMP' AND CONSTRAINT_TYPE <> 'C' "
            "UNION ALL SELECT 'GRANT ' || GRANTEE || ' ' || PRIVILEGE || ' ' || COLUMN_NAME FROM DBA_COL_PRIVS "
            "WHERE OWNER = :O AND TABLE_NAME = 'EMP' "
            "UNION ALL SELECT 'COMMENT ' || COLUMN_NAME || ' ' || COMMENTS FROM DBA_COL_COMMENTS "
            "WHERE OWNER = :O AND TABLE_NAME = 'EMP' AND COMMENTS IS NOT NULL ORDER BY 1",
            { owner });
    };
    const QList<QStringList> expected = belongings("SCOTT");
    // Makes sure that the source has a trigger and a column grant to carry over, as two empty
    // lists would also be equal.
    ASSERT_TRUE(expected.contains(QStringList { "TRIGGER TRG_EMP_SAL" }));
    ASSERT_TRUE(expected.contains(QStringList { "GRANT SALES UPDATE SAL" }));
    // The first two cases limit the tables on export, the last two export all of SCOTT and limit
    // them on import. There impdp names the tables by their old schema, SCOTT, not by the target.
    const RoundTrip cases[] = {
        { "exp TABLES", RunExpWith, { "scott@KLDEMO", "FILE=" + path("t1.dmp"), "TABLES=(DEPT,EMP)" }, RunImpWith,
            { "kladmin@KLDEMO", "FILE=" + path("t1.dmp"), "FROMUSER=SCOTT", "TOUSER=TM1" }, "TM1" },
        { "expdp TABLES", RunExpdpWith,
            { "scott@KLDEMO", "TABLES=DEPT,EMP", "DUMPFILE=" + path("t2.dp"), "NOLOGFILE=Y" }, RunImpdpWith,
            { "kladmin@KLDEMO", "DUMPFILE=" + path("t2.dp"), "NOLOGFILE=Y", "REMAP_SCHEMA=SCOTT:TM2" }, "TM2" },
        { "imp TABLES", RunExpWith, { "scott@KLDEMO", "FILE=" + path("t3.dmp"), "OWNER=SCOTT" }, RunImpWith,
            { "kladmin@KLDEMO", "FILE=" + path("t3.dmp"), "FROMUSER=SCOTT", "TOUSER=TM3", "TABLES=(DEPT,EMP)" },
            "TM3" },
        { "impdp TABLES", RunExpdpWith, { "scott@KLDEMO", "SCHEMAS=SCOTT", "DUMPFILE=" + path("t4.dp"), "NOLOGFILE=Y" },
            RunImpdpWith,
            { "kladmin@KLDEMO", "DUMPFILE=" + path("t4.dp"), "NOLOGFILE=Y", "REMAP_SCHEMA=SCOTT:TM4",
                "TABLES=SCOTT.DEPT,SCOTT.EMP" },
            "TM4" },
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.tools);
        ToolRun run = exportFor(*admin, c, "tiger");
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        run = importFor(c);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_EQ(belongings(c.target), expected);
        // Only DEPT and EMP may arrive, even from a dump of the whole schema.
        EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_TABLES WHERE OWNER = :O", { c.target }), "2");
    }
}

// The row counts stay in their columns after names of wide characters; a full export names each user's tables.
TEST_F(DumpFidelityTest, ExportLinesAlignWideNamesAndNameEachUser)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE 受注 (数量 NUMBER)");
    exec(*scott, "INSERT INTO 受注 VALUES (1)");
    exec(*scott, "COMMIT");
    ToolRun run = RunExpWith({ "scott@KLDEMO", "FILE=" + path("w.dmp"), "TABLES=(受注,DEPT)" }, "tiger\n");
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The name is set to the right in 30 columns. 受注 has two characters but takes four columns, so
    // it needs 26 spaces, just like DEPT; padding by characters would give 28 and push the count
    // out of line.
    EXPECT_TRUE(
        run.output.contains(". . exporting table " + QString(26, ' ') + "受注" + QString(10, ' ') + "1 rows exported"))
        << run.output.toStdString();
    EXPECT_TRUE(
        run.output.contains(". . exporting table " + QString(26, ' ') + "DEPT" + QString(10, ' ') + "4 rows exported"));

    // A full export covers several users, so it runs as KLADMIN, and a heading must announce the
    // tables of each of the two checked here.
    run = RunExpWith({ "kladmin@KLDEMO", "FILE=" + path("full.dmp"), "FULL=Y" }, "kladmin\n");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    for (const char* user : { "SCOTT", "SALES" })
        EXPECT_TRUE(run.output.contains(QString(". about to export %1's tables via Conventional Path ...").arg(user)))
            << run.output.toStdString();
}
