/*
 * Sends schema-changing statements to the embedded database and checks both the answer and what
 * the dictionary views show afterwards. In these tests oraCode gives the error number of a call,
 * with 0 for success, errorText gives its message, and value and rows read results back as text.
 * Most work is done as SCOTT; KLADMIN logs on to grant privileges or to try what SCOTT may not do.
 * Within a test the statements build on each other, so their order matters, in the case tables
 * too.
 */
#include "embeddedfixture.h"

using namespace platform::db;

namespace {

using Rows = QList<QStringList>;

// One statement and the answer expected for it, as the bare number: 942 stands for ORA-00942.
struct DdlCase
{
    const char* statement;
    int error; // 0: it runs
};

} // namespace

// The statements the object editors send, with the answers Oracle gives them.
TEST_F(EmbeddedTest, EditorDdlRunsOrIsRefusedAsOracleAnswers)
{
    auto admin = logon("KLADMIN", "kladmin");
    // Has to come before the cases, the first of which creates a library as SCOTT.
    exec(*admin, "GRANT CREATE LIBRARY TO SCOTT");
    auto scott = logon("SCOTT", "tiger");
    // The cases run in this order on one schema. The library is created and then replaced, once
    // with a closing semicolon and once without. A cache below 2 is refused in ALTER and in CREATE
    // alike, and the last RENAME fails because DEPT is already taken.
    const DdlCase cases[] = {
        { "CREATE OR REPLACE LIBRARY EXTLIB AS '/usr/lib/libext.so';", 0 },
        { "CREATE OR REPLACE LIBRARY EXTLIB AS '/usr/lib/libext2.so'", 0 },
        { "ALTER VIEW EMP_DEPT_V COMPILE", 0 },
        { "ALTER VIEW NO_SUCH_VIEW COMPILE", 942 },
        { "ALTER VIEW EMP_DEPT_V ADD CONSTRAINT C1 PRIMARY KEY (EMPNO) DISABLE NOVALIDATE", 3001 },
        { "ALTER SYNONYM EMPLOYEES_OF_SCOTT COMPILE", 0 },
        { "ALTER SYNONYM NO_SUCH_SYNONYM COMPILE", 4043 },
        { "ALTER SEQUENCE EMP_SEQ CACHE 0", 4010 },
        { "ALTER SEQUENCE EMP_SEQ CACHE 1", 4010 },
        { "CREATE SEQUENCE S_ONE CACHE 1", 4010 },
        { "ALTER SEQUENCE EMP_SEQ CACHE 2", 0 },
        { "RENAME NO_SUCH_OBJECT TO OTHER_NAME", 4043 },
        { "RENAME EMP_DEPT_V TO DEPT", 955 },
    };
    for (const DdlCase& c : cases)
        EXPECT_EQ(oraCode([&] { exec(*scott, c.statement); }), c.error) << c.statement;
    // The second path shows that OR REPLACE took effect and did not merely pass without an error.
    EXPECT_EQ(
        value(*scott, "SELECT FILE_SPEC FROM USER_LIBRARIES WHERE LIBRARY_NAME = 'EXTLIB'"), "/usr/lib/libext2.so");
    EXPECT_EQ(value(*scott, "SELECT CACHE_SIZE FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'EMP_SEQ'"), "2");
    // The same statement for both users: the administrator may compile a public synonym, SCOTT
    // lacks the privilege and gets ORA-01031.
    EXPECT_EQ(oraCode([&] { exec(*admin, "ALTER PUBLIC SYNONYM SALES_PRODUCTS COMPILE"); }), 0);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER PUBLIC SYNONYM SALES_PRODUCTS COMPILE"); }), 1031);
}

TEST_F(EmbeddedTest, MissingObjectErrorsNameTheObject)
{
    auto admin = logon("KLADMIN", "kladmin");
    // The message repeats the name as it was written: with its owner here, and without one in the
    // RENAME below, where none was given.
    EXPECT_EQ(errorText([&] { exec(*admin, "DROP JAVA SOURCE SCOTT.NO_SUCH_SOURCE"); }),
        "ORA-04043: object SCOTT.NO_SUCH_SOURCE does not exist");
    EXPECT_EQ(errorText([&] { exec(*admin, "RENAME NO_SUCH_TABLE TO T2"); }),
        "ORA-04043: object NO_SUCH_TABLE does not exist");
}

// RENAME takes a table, a view, a sequence or a private synonym; what used the old name now uses the new one.
TEST_F(EmbeddedTest, RenameMovesViewsSequencesAndPrivateSynonyms)
{
    auto scott = logon("SCOTT", "tiger");
    // Granted under the old name, so that the check as SALES further down can show the grant
    // following the view.
    exec(*scott, "GRANT SELECT ON EMP_DEPT_V TO SALES");
    exec(*scott, "RENAME EMP_DEPT_V TO STAFF_V");
    exec(*scott, "RENAME EMP_SEQ TO STAFF_SEQ");
    exec(*scott, "RENAME EMPLOYEES_OF_SCOTT TO STAFF");
    // Asks for the three old and the three new names; exactly the new ones may come back, all of
    // them valid.
    EXPECT_EQ(rows(*scott,
                  "SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME IN ('EMP_DEPT_V', "
                  "'EMP_SEQ', 'EMPLOYEES_OF_SCOTT', 'STAFF_V', 'STAFF_SEQ', 'STAFF') ORDER BY 1"),
        Rows(
            { { "STAFF", "SYNONYM", "VALID" }, { "STAFF_SEQ", "SEQUENCE", "VALID" }, { "STAFF_V", "VIEW", "VALID" } }));
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM STAFF_V"), value(*scott, "SELECT COUNT(*) FROM EMP"));
    // The renamed sequence keeps its numbering and goes on from there instead of starting over.
    EXPECT_EQ(value(*scott, "SELECT STAFF_SEQ.NEXTVAL FROM DUAL"), "8000");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM STAFF"), value(*scott, "SELECT COUNT(*) FROM EMP"));
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT COUNT(*) FROM EMP_DEPT_V"); }), 942);
    // The grant goes with the view; the name is free for a new view.
    auto sales = logon("SALES", "sales");
    EXPECT_EQ(oraCode([&] { value(*sales, "SELECT COUNT(*) FROM SCOTT.STAFF_V"); }), 0);
    // The new view reads DEPT and not EMP, so its count shows that the old name now leads to the
    // new view and no longer to the renamed one.
    exec(*scott, "CREATE VIEW EMP_DEPT_V AS SELECT * FROM DEPT");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM EMP_DEPT_V"), value(*scott, "SELECT COUNT(*) FROM DEPT"));
    // A public synonym is not renamed.
    auto admin = logon("KLADMIN", "kladmin");
    EXPECT_EQ(oraCode([&] { exec(*admin, "RENAME SALES_PRODUCTS TO P2"); }), 4043);
}

// CREATE FORCE VIEW over a table that is not there makes the view with errors; it compiles once the table exists.
TEST_F(EmbeddedTest, ForceViewStandsInvalidUntilItsTableExists)
{
    auto scott = logon("SCOTT", "tiger");
    // ORA-24344 means success with compilation errors: the call reports an error, yet the view is
    // there, as the queries below show.
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE FORCE VIEW LATER_V (ID, LABEL) AS SELECT ID, LABEL FROM LATER_T"); }),
        24344);
    EXPECT_EQ(value(*scott, "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'LATER_V'"), "INVALID");
    // The reason for the failure is kept as a row in USER_ERRORS, while using the view gives only
    // the general ORA-04063.
    EXPECT_EQ(rows(*scott, "SELECT TYPE, TEXT FROM USER_ERRORS WHERE NAME = 'LATER_V'"),
        Rows({ { "VIEW", "ORA-00942: table or view does not exist" } }));
    EXPECT_EQ(
        value(*scott, "SELECT TEXT FROM USER_VIEWS WHERE VIEW_NAME = 'LATER_V'"), "SELECT ID, LABEL FROM LATER_T");
    EXPECT_EQ(errorText([&] { value(*scott, "SELECT COUNT(*) FROM LATER_V"); }),
        "ORA-04063: view \"SCOTT.LATER_V\" has errors");
    // Without FORCE the missing table is a plain error. Compiling the forced view again changes
    // nothing as long as the table is away.
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE VIEW LATER_V2 AS SELECT ID FROM LATER_T"); }), 942);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER VIEW LATER_V COMPILE"); }), 24344);

    exec(*scott, "CREATE TABLE LATER_T (ID NUMBER(4), LABEL VARCHAR2(10))");
    exec(*scott, "INSERT INTO LATER_T VALUES (1, 'one')");
    exec(*scott, "COMMIT");
    // Creating the table does not by itself settle the view's state here; this explicit compile
    // does, and it also clears the stored errors.
    exec(*scott, "ALTER VIEW LATER_V COMPILE");
    EXPECT_EQ(value(*scott, "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'LATER_V'"), "VALID");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_ERRORS WHERE NAME = 'LATER_V'"), "0");
    EXPECT_EQ(rows(*scott, "SELECT LABEL, ID FROM LATER_V"), Rows({ { "one", "1" } }));
    // The column types can only come from LATER_T, which did not exist when the view was created,
    // so the compile must have filled them in.
    EXPECT_EQ(rows(*scott,
                  "SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'LATER_V' ORDER "
                  "BY COLUMN_ID"),
        Rows({ { "ID", "NUMBER" }, { "LABEL", "VARCHAR2" } }));
}

// Views over a table that is renamed or dropped stand INVALID; their next use compiles them again: ORA-04063 while
// the table is away, VALID and answering once it is back.
TEST_F(EmbeddedTest, ViewsOverMovedTablesCompileOnUse)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE BASE_T (ID NUMBER)");
    exec(*scott, "INSERT INTO BASE_T VALUES (7)");
    exec(*scott, "COMMIT");
    exec(*scott, "CREATE VIEW BASE_V AS SELECT ID FROM BASE_T");
    // A view on a view: the loss of the table has to reach UPPER_V through BASE_V, and using
    // UPPER_V has to bring both back.
    exec(*scott, "CREATE VIEW UPPER_V AS SELECT ID FROM BASE_V");
    // Runs the query anew at each call, so every check sees the state of that moment.
    const auto statuses = [&] {
        return rows(*scott,
            "SELECT OBJECT_NAME, STATUS FROM USER_OBJECTS WHERE OBJECT_NAME IN ('BASE_V', 'UPPER_V') ORDER BY 1");
    };
    // Each pair takes BASE_T away and brings it back holding the single value 7, which leaves the
    // next round the same start. After PURGE there is nothing to flash back, so the last pair
    // builds the table again.
    const struct
    {
        const char* away;
        const char* back;
    } moves[] = {
        { "RENAME BASE_T TO AWAY_T", "RENAME AWAY_T TO BASE_T" },
        { "DROP TABLE BASE_T", "FLASHBACK TABLE BASE_T TO BEFORE DROP" },
        { "DROP TABLE BASE_T PURGE", "CREATE TABLE BASE_T AS SELECT 7 AS ID FROM DUAL" },
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.away);
        exec(*scott, move.away);
        EXPECT_EQ(statuses(), Rows({ { "BASE_V", "INVALID" }, { "UPPER_V", "INVALID" } }));
        EXPECT_EQ(errorText([&] { value(*scott, "SELECT ID FROM UPPER_V"); }),
            "ORA-04063: view \"SCOTT.UPPER_V\" has errors");
        // The failed query tried to compile the views; they must still be INVALID afterwards, not
        // half repaired.
        EXPECT_EQ(statuses(), Rows({ { "BASE_V", "INVALID" }, { "UPPER_V", "INVALID" } }));
        exec(*scott, move.back);
        // This query has to come before the status check, because it is the use of the view that
        // compiles both of them.
        EXPECT_EQ(value(*scott, "SELECT ID FROM UPPER_V"), "7");
        EXPECT_EQ(statuses(), Rows({ { "BASE_V", "VALID" }, { "UPPER_V", "VALID" } }));
        EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_ERRORS WHERE NAME IN ('BASE_V', 'UPPER_V')"), "0");
    }

    // A view made with FORCE before its table compiles on its first use once the table exists.
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE FORCE VIEW LATE_V AS SELECT ID FROM LATE_T"); }), 24344);
    // The first use fails while LATE_T is missing. Once the table exists, the next query succeeds
    // without an ALTER VIEW in between.
    EXPECT_EQ(oraCode([&] { value(*scott, "SELECT COUNT(*) FROM LATE_V"); }), 4063);
    exec(*scott, "CREATE TABLE LATE_T AS SELECT ID FROM BASE_T");
    EXPECT_EQ(value(*scott, "SELECT ID FROM LATE_V"), "7");
    EXPECT_EQ(value(*scott, "SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'LATE_V'"), "VALID");
}

// LAST_DDL_TIME moves with CREATE OR REPLACE and ALTER ... COMPILE, as the editors' change markers expect.
TEST_F(EmbeddedTest, LastDdlTimeMovesOnReplaceAndCompile)
{
    auto scott = logon("SCOTT", "tiger");
    const QString objects = "('RAISE_SALARY', 'EMP_DEPT_V', 'EMPLOYEES_OF_SCOTT')";
    // The demo objects were made before this test; wait until the clock's second has passed theirs.
    while (
        value(*scott, "SELECT COUNT(*) FROM USER_OBJECTS WHERE LAST_DDL_TIME >= SYSDATE AND OBJECT_NAME IN " + objects)
        != "0") { }
    // Taken after the wait, so it is later than the old LAST_DDL_TIME of all three objects. Only a
    // compile from here on can bring them to this time or past it. The fixed-width digits compare
    // as text in the order of time.
    const QString before = value(*scott, "SELECT TO_CHAR(SYSDATE, 'YYYYMMDDHH24MISS') FROM DUAL");
    exec(*scott, "ALTER PROCEDURE RAISE_SALARY COMPILE");
    exec(*scott, "ALTER VIEW EMP_DEPT_V COMPILE");
    exec(*scott, "ALTER SYNONYM EMPLOYEES_OF_SCOTT COMPILE");
    EXPECT_EQ(value(*scott,
                  "SELECT COUNT(*) FROM USER_OBJECTS WHERE TO_CHAR(LAST_DDL_TIME, 'YYYYMMDDHH24MISS') >= :B AND "
                  "OBJECT_NAME IN "
                      + objects,
                  { before }),
        "3");
    // CREATED must stay where it was. It would equal LAST_DDL_TIME only if a compile had moved
    // both, since the wait put at least a second between the old times and the new.
    EXPECT_EQ(
        value(*scott, "SELECT COUNT(*) FROM USER_OBJECTS WHERE CREATED = LAST_DDL_TIME AND OBJECT_NAME IN " + objects),
        "0");
}

// Job numbers are never given twice, not even after the job is removed.
TEST_F(EmbeddedTest, RemovedJobNumberIsNotGivenAgain)
{
    auto scott = logon("SCOTT", "tiger");
    // The job is due a day ahead, so it is still listed when its number is read. As numbers only
    // rise, the highest one belongs to the job just submitted.
    const auto submit = [&] {
        exec(*scott, "DECLARE J NUMBER; BEGIN DBMS_JOB.SUBMIT(J, 'NULL;', SYSDATE + 1); COMMIT; END;");
        return value(*scott, "SELECT MAX(JOB) FROM USER_JOBS");
    };
    const QString first = submit();
    exec(*scott, "BEGIN DBMS_JOB.REMOVE(" + first + "); COMMIT; END;");
    const QString second = submit();
    // A number worked out from the jobs still listed would come out the same again: with first at
    // 5 and then removed, the next must be 6, not 5.
    EXPECT_EQ(second.toInt(), first.toInt() + 1);
}

// What the partition pages and the object list send for composite tables, global indexes and materialized views.
TEST_F(EmbeddedTest, PartitionStatementsOfTheEditorsRunOrAreRefused)
{
    // The administrator's connection is a temporary that lasts just for this statement.
    exec(*logon("KLADMIN", "kladmin"), "GRANT CREATE MATERIALIZED VIEW TO SCOTT");
    auto scott = logon("SCOTT", "tiger");
    // P1 takes IDs below 10 and P2 the rest; each is split by R, with a DEFAULT list only in P2.
    exec(*scott,
        "CREATE TABLE PT (ID NUMBER, R VARCHAR2(1)) PARTITION BY RANGE (ID) SUBPARTITION BY LIST (R) (PARTITION P1 "
        "VALUES LESS THAN (10) (SUBPARTITION P1_A VALUES ('A'), SUBPARTITION P1_B VALUES ('B')), PARTITION P2 VALUES "
        "LESS THAN (MAXVALUE) (SUBPARTITION P2_A VALUES ('A'), SUBPARTITION P2_B VALUES (DEFAULT)))");
    // A local index follows the table's partitions and their names, which is why the cases can
    // rebuild its subpartition P1_A but not drop its partition P1.
    exec(*scott, "CREATE INDEX PT_L ON PT (R) LOCAL");
    // A global index has ranges of its own, independent of the table's, so its partitions can be
    // dropped one by one down to the highest.
    exec(*scott,
        "CREATE INDEX PT_G ON PT (ID) GLOBAL PARTITION BY RANGE (ID) (PARTITION G1 VALUES LESS THAN (5), PARTITION G2 "
        "VALUES LESS THAN (MAXVALUE))");
    // The order counts here as well: G1 goes first, and G2, then the highest partition, is refused
    // with ORA-14078. The materialized view must exist before its partitions are altered, and an
    // unknown partition name gives ORA-02149.
    const DdlCase cases[] = {
        { "ALTER INDEX PT_L REBUILD SUBPARTITION P1_A", 0 },
        { "ALTER TABLE PT DROP SUBPARTITION P1_B", 0 },
        { "ALTER INDEX PT_G DROP PARTITION G1", 0 },
        { "ALTER INDEX PT_G DROP PARTITION G2", 14078 },
        { "ALTER INDEX PT_L DROP PARTITION P1", 14076 },
        { "CREATE MATERIALIZED VIEW MV_P PARTITION BY RANGE (EMPNO) (PARTITION M1 VALUES LESS THAN (7800), PARTITION "
          "M2 VALUES LESS THAN (MAXVALUE)) AS SELECT EMPNO, ENAME FROM EMP",
            0 },
        { "ALTER MATERIALIZED VIEW MV_P MODIFY PARTITION M1 NO INMEMORY", 0 },
        { "ALTER MATERIALIZED VIEW MV_P MODIFY PARTITION NOPE NO INMEMORY", 2149 },
    };
    for (const DdlCase& c : cases)
        EXPECT_EQ(oraCode([&] { exec(*scott, c.statement); }), c.error) << c.statement;
    // Only the accepted drops may have left a trace: G2 is still there, and of the table's
    // subpartitions only P1_B is gone.
    EXPECT_EQ(
        rows(*scott, "SELECT PARTITION_NAME FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'PT_G'"), Rows({ { "G2" } }));
    EXPECT_EQ(rows(*scott, "SELECT SUBPARTITION_NAME FROM USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = 'PT' ORDER BY 1"),
        Rows({ { "P1_A" }, { "P2_A" }, { "P2_B" } }));
    // No statistics have been gathered, so NUM_ROWS is NULL, which rows gives as "<null>".
    EXPECT_EQ(rows(*scott,
                  "SELECT PARTITION_NAME, NUM_ROWS FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'MV_P' ORDER BY "
                  "PARTITION_POSITION"),
        Rows({ { "M1", "<null>" }, { "M2", "<null>" } }));
    // M1 ends below 7800, so its row count must match the same condition on EMP; this shows that
    // the rows were really spread over the partitions.
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM MV_P PARTITION (M1)"),
        value(*scott, "SELECT COUNT(*) FROM EMP WHERE EMPNO < 7800"));
}
