/*
 * Runs SQL and PL/SQL text through logged-on connections and compares the answers with the
 * results, column descriptions and error numbers expected of Oracle. The helpers value() and
 * rows() turn results into text, exec() runs a statement and gives its row count, and oraCode()
 * turns a raised error into its number. Larger groups of checks are tables of statement and
 * expectation, walked by one loop that names the failing statement. Within a test the order
 * counts: session settings, sequence numbers, created objects and uncommitted rows carry over from
 * one statement to the next. The expected figures also rest on the rows already in the SCOTT and
 * SALES schemas.
 */
#include "embeddedfixture.h"

using namespace platform::db;

// Covers expressions, joins, built-in functions and date arithmetic in one pass over a case table.
// Nothing here changes a row, so the cases don't depend on each other, only on the session
// settings made before them.
TEST_F(EmbeddedTest, OracleOperatorsAndPseudoColumns)
{
    // The counts below rely on SCOTT's rows: 14 in EMP and one department, OPERATIONS, without
    // employees. That is why the outer join gives 14 + 1 = 15 rows and the MINUS leaves one.
    auto c = logon("SCOTT", "tiger");
    // Must come before the cases: the DY format element writes the day name in the session's date
    // language, and one case expects THU.
    exec(*c, "ALTER SESSION SET NLS_DATE_LANGUAGE = AMERICAN");
    // Each pair is a query and the text of its single value. An empty string counts as NULL, so
    // NVL2('', ...) takes its last argument and '' IS NULL holds. A negative SUBSTR start counts
    // from the end and a start of 0 is read as 1: 'DE' and 'A' join to DEA. INSTR from position 3
    // meets OR at 5 and 14, and the second is asked for. ROWNUM = 1 around an ordered subquery
    // picks the top salary, because the sort is done first. COMM DESC puts NULLs first, so SMITH,
    // the lowest number without a commission, leads.
    const QList<QPair<QString, QString>> cases = {
        { "SELECT DUMMY FROM DUAL", "X" },
        { "SELECT 'a' || NULL || 'b' FROM DUAL", "ab" },
        { "SELECT NVL(NULL || '', 'both empty give NULL') FROM DUAL", "both empty give NULL" },
        { "SELECT 1.5 || '日本' || 20 FROM DUAL", "1.5日本20" },
        { "SELECT NVL2('', 'set', 'empty') FROM DUAL", "empty" },
        { "SELECT COUNT(*) FROM DUAL WHERE '' IS NULL", "1" },
        { "SELECT 7 / 2 FROM DUAL", "3.5" },
        { "SELECT DECODE(NULL, NULL, 'null matches', 'no') FROM DUAL", "null matches" },
        { "SELECT DECODE(2, 1, 'one', 2, 'two', 'other') FROM DUAL", "two" },
        { "SELECT NVL(COMM, -1) FROM EMP WHERE EMPNO = 7839", "-1" },
        { "SELECT GREATEST(3, 7, 5) || LEAST('b', 'a') FROM DUAL", "7a" },
        { "SELECT COUNT(*) FROM (SELECT DEPTNO FROM DEPT MINUS SELECT DEPTNO FROM EMP)", "1" },
        { "SELECT COUNT(*) FROM EMP WHERE ROWNUM <= 3", "3" },
        { "SELECT MAX(R) FROM (SELECT ROWNUM R FROM EMP)", "14" },
        { "SELECT ENAME FROM (SELECT ENAME FROM EMP ORDER BY SAL DESC) WHERE ROWNUM = 1", "KING" },
        { "SELECT COUNT(*) FROM DEPT D, EMP E WHERE D.DEPTNO = E.DEPTNO(+)", "15" },
        { "SELECT D.DNAME FROM DEPT D, EMP E WHERE D.DEPTNO = E.DEPTNO(+) AND E.EMPNO IS NULL", "OPERATIONS" },
        { "SELECT SCOTT.EMP.ENAME FROM SCOTT.EMP WHERE SCOTT.EMP.EMPNO = 7369", "SMITH" },
        { "SELECT q'[it's]' FROM DUAL", "it's" },
        { "SELECT \"ENAME\" FROM EMP WHERE EMPNO = 7369 -- comment", "SMITH" },
        { "SELECT /*+ FULL(E) */ COUNT(*) FROM EMP E", "14" },
        { "SELECT USER || ':' || UID FROM DUAL", "SCOTT:102" },
        { "SELECT CASE WHEN SAL > 3000 THEN 'HIGH' ELSE 'LOW' END FROM EMP WHERE EMPNO = 7839", "HIGH" },
        { "SELECT SUBSTR('ABCDEF', -3, 2) || SUBSTR('ABC', 0, 1) FROM DUAL", "DEA" },
        { "SELECT INSTR('CORPORATE FLOOR', 'OR', 3, 2) FROM DUAL", "14" },
        { "SELECT LPAD('7', 3, '0') || RPAD('x', 3, '.') FROM DUAL", "007x.." },
        { "SELECT LENGTH('日本語') || '/' || LENGTHB('日本語') || '/' || VSIZE('日本語') FROM DUAL", "3/9/9" },
        { "SELECT SUBSTRB('日本語', 1, 7) FROM DUAL", "日本" },
        { "SELECT TO_CHAR(1234567.891, 'FM9,999,990.00') FROM DUAL", "1,234,567.89" },
        { "SELECT TO_CHAR(TO_DATE('2024-02-29 13:05:09', 'YYYY-MM-DD HH24:MI:SS'), 'YYYY/MM/DD HH12:MI:SS AM DY') FROM "
          "DUAL",
            "2024/02/29 01:05:09 PM THU" },
        { "SELECT TO_CHAR(ADD_MONTHS(TO_DATE('2024-01-31', 'YYYY-MM-DD'), 1), 'YYYY-MM-DD') FROM DUAL", "2024-02-29" },
        { "SELECT TO_CHAR(TRUNC(TO_DATE('2024-05-17 10:00', 'YYYY-MM-DD HH24:MI'), 'MM'), 'YYYY-MM-DD HH24:MI') FROM "
          "DUAL",
            "2024-05-01 00:00" },
        { "SELECT TO_CHAR(TO_DATE('2024-03-01', 'YYYY-MM-DD') - 1, 'YYYY-MM-DD') FROM DUAL", "2024-02-29" },
        // a fraction of 40 digits is subtracted whole, not read as nothing
        { "SELECT TO_CHAR(DATE '2024-03-01' - 1 / 24, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2024-02-29 23:00:00" },
        { "SELECT TO_CHAR(DATE '2024-03-01' - (2 / 3), 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2024-02-29 08:00:00" },
        { "SELECT ROUND((SYSDATE - 1 / 24 - SYSDATE) * 24, 6) FROM DUAL", "-1" },
        { "SELECT TO_CHAR(TO_DATE('0005-01-02:23:59:58', 'yyyy-mm-dd:hh24:mi:ss'), 'YYYY-MM-DD HH24:MI:SS') FROM DUAL",
            "0005-01-02 23:59:58" },
        { "SELECT TO_CHAR(TO_DATE('17', 'DD'), 'YYYY-MM') FROM DUAL", QDate::currentDate().toString("yyyy-MM") },
        { "SELECT TO_DATE('2024-03-02', 'YYYY-MM-DD') - TO_DATE('2024-02-28', 'YYYY-MM-DD') FROM DUAL", "3" },
        { "SELECT ROUND(2.5) || TRUNC(-2.7) || MOD(10, 3) FROM DUAL", "3-21" },
        { "SELECT TO_NUMBER('1,234.5', '9,999.9') * 2 FROM DUAL", "2469" },
        { "SELECT COUNT(*) FROM EMP WHERE ENAME LIKE 's%'", "0" },
        { "SELECT COUNT(*) FROM EMP WHERE HIREDATE > '1987-01-01 00:00:00'", "2" },
        { "SELECT LISTAGG(DNAME, ',') WITHIN GROUP (ORDER BY DNAME) FROM DEPT WHERE DEPTNO < 30",
            "ACCOUNTING,RESEARCH" },
        { "SELECT COUNT(*) FROM EMP WHERE EXISTS (SELECT 1 FROM DEPT WHERE DEPT.DEPTNO = EMP.DEPTNO AND LOC = "
          "'DALLAS')",
            "5" },
        { "WITH T AS (SELECT DEPTNO, COUNT(*) N FROM EMP GROUP BY DEPTNO) SELECT MAX(N) FROM T", "6" },
        { "SELECT ENAME FROM EMP ORDER BY COMM DESC, EMPNO FETCH FIRST 1 ROWS ONLY", "SMITH" },
        { "SELECT TO_CHAR(DATE '2024-03-05', 'YYYY/MM/DD HH24:MI') FROM DUAL", "2024/03/05 00:00" },
        { "SELECT TO_CHAR(DATE '2024-03-05') FROM DUAL", "24-03-05" },
        { "SELECT TO_CHAR(TIMESTAMP '2024-03-05 10:11:12', 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", "2024-03-05 10:11:12" },
        { "SELECT TO_CHAR(TIMESTAMP '2024-03-05 10:11:12.25', 'HH24:MI:SS') FROM DUAL", "10:11:12" },
        { "SELECT COUNT(*) FROM EMP WHERE HIREDATE >= DATE '1987-01-01'", "2" },
    };
    // A wrong value is reported with its query and the loop goes on. Numbers subtracted from a
    // date are days: 2 / 3 of a day is 16 hours, which takes midnight of 1 March 2024 back to
    // 08:00 on 29 February. TO_DATE('17', 'DD') fills in the current year and month, so that
    // expectation is computed when the test runs. SUBSTRB with 7 bytes keeps two characters of 3
    // bytes each, and the lone seventh byte yields no character.
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
}

// Checks the description of a result as well as its data: names, types, sizes, and which table and
// ROWID column an edit of the result would go to.
TEST_F(EmbeddedTest, ResultColumnsCarryOracleNamesAndTypes)
{
    auto c = logon("SALES", "sales");
    Query q(c.get());
    // Mixes plain columns, an analytic function, a quoted alias, an unnamed expression and ROWID,
    // since each gets its column name or type in a different way.
    q.setSql("SELECT CUSTOMER_ID, CUSTOMER_NAME, CREATED_AT, COUNT(*) OVER (), 'x' AS \"Quoted\", 1 + 1, ROWID "
             "FROM CUSTOMERS WHERE CUSTOMER_ID = 1");
    q.open();
    // Asserted rather than expected, because the checks below read fields by index up to 6 and
    // make no sense with fewer columns.
    ASSERT_EQ(q.fieldCount(), 7);
    EXPECT_EQ(q.field(0).name(), "CUSTOMER_ID");
    EXPECT_EQ(q.field(0).type(), FieldType::Integer);
    // The precision is that of the column's declaration, not of the value 1 found in the row.
    EXPECT_EQ(q.field(0).precision(), 8);
    EXPECT_EQ(q.field(1).type(), FieldType::String);
    // In byte terms each of the 40 characters may need up to 4 bytes, so 40 * 4 = 160.
    EXPECT_EQ(q.field(1).size(), 160) << "VARCHAR2(40 CHAR) holds up to 160 bytes";
    EXPECT_EQ(q.field(1).asString(), "山田商事");
    EXPECT_EQ(q.field(2).type(), FieldType::DateTime);
    EXPECT_TRUE(q.field(2).asDateTime().isValid());
    // An expression without an alias is named by its own text with the blanks taken out, so
    // COUNT(*) OVER () loses two of them and 1 + 1 becomes 1+1. The quoted alias keeps its mixed
    // case, where an unquoted one would be folded to upper case.
    EXPECT_EQ(q.field(3).name(), "COUNT(*)OVER()");
    EXPECT_EQ(q.field(4).name(), "Quoted");
    EXPECT_EQ(q.field(5).name(), "1+1");
    EXPECT_EQ(q.field(6).type(), FieldType::RowId);
    // An Oracle ROWID in its extended text form has 18 characters.
    EXPECT_EQ(q.field(6).asString().size(), 18);
    // The query reads one table and selects its ROWID, so the result can name the table to update
    // and the index of the column that identifies the row; index 6 is the seventh column.
    EXPECT_EQ(q.updateTarget().table, "CUSTOMERS");
    EXPECT_EQ(q.updateTarget().rowIdColumn, 6);
    // Taken while the row is still open; the UPDATE further down uses it to address the same row.
    const QString rowId = q.field(6).asString();
    q.close();
    // The switch is set for the second open only and put back at once, before the size is read.
    // The expected 40 therefore shows that the unit is settled when the query opens, not when
    // size() is called. Leaving it on would let it reach later uses.
    setColumnSizeInChars(true);
    q.open();
    setColumnSizeInChars(false);
    EXPECT_EQ(q.field(1).size(), 40);
    // The list fills :K and :R in that order, and the result 1 is the number of rows changed. It
    // proves that the ROWID text read earlier still finds its row after two opens of the query.
    EXPECT_EQ(exec(*c, "UPDATE CUSTOMERS SET KANA = :K WHERE ROWID = :R", { "ヤマダ", rowId }), 1);
    // Read on the same connection, which sees its own change without a commit.
    EXPECT_EQ(value(*c, "SELECT KANA FROM CUSTOMERS WHERE CUSTOMER_ID = 1"), "ヤマダ");
}

// One session setting has to act in both directions, from date to text and from text to date, and
// be visible in the dictionary view.
TEST_F(EmbeddedTest, SessionDateFormatAppliesToConversions)
{
    auto c = logon("SCOTT", "tiger");
    // Before any ALTER SESSION the date comes out with a two-digit year and no time, which gives
    // the next steps something to differ from.
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(HIREDATE) FROM EMP WHERE EMPNO = 7839"), "81-11-17");
    exec(*c, "ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD HH24:MI:SS'");
    EXPECT_EQ(value(*c, "SELECT TO_CHAR(HIREDATE) FROM EMP WHERE EMPNO = 7839"), "1981/11/17 00:00:00");
    // The text is converted with the new format to match the DATE column; under the former format
    // this literal would not fit. Two employees share that hire date.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EMP WHERE HIREDATE = '1981/12/03 00:00:00'"), "2");
    // The parameter view has to report the session's current value, not the one it started with.
    EXPECT_EQ(value(*c, "SELECT VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER = 'NLS_DATE_FORMAT'"),
        "YYYY/MM/DD HH24:MI:SS");
    // ORA-01435 says that the user does not exist. The refused change is followed by a valid one,
    // so the session must stay usable after the error.
    EXPECT_EQ(oraCode([&] { exec(*c, "ALTER SESSION SET CURRENT_SCHEMA = NOBODY"); }), 1435);
    // Changes only where unqualified names are looked up. ORDERS now means SALES.ORDERS, while the
    // session still acts with SCOTT's own privileges.
    exec(*c, "ALTER SESSION SET CURRENT_SCHEMA = SALES");
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM ORDERS"), "2") << "granted through the SALES_READER role";
}

// Two sessions share one sequence. Numbers are handed out across both and never taken back, while
// CURRVAL belongs to the session that last drew a number.
TEST_F(EmbeddedTest, SequencesGiveNumbersOutsideTransactions)
{
    auto a = logon("SCOTT", "tiger");
    auto b = logon("SCOTT", "tiger");
    // CURRVAL has no value until this session has drawn a number, hence ORA-08002. It must be
    // tried before the first NEXTVAL below, after which it would succeed.
    EXPECT_EQ(oraCode([&] { value(*a, "SELECT EMP_SEQ.CURRVAL FROM DUAL"); }), 8002);
    EXPECT_EQ(value(*a, "SELECT EMP_SEQ.NEXTVAL FROM DUAL"), "8000");
    EXPECT_EQ(value(*a, "SELECT EMP_SEQ.CURRVAL FROM DUAL"), "8000");
    // The rollback must not return 8000 to the sequence: the other session draws 8001 next, not
    // 8000 again.
    a->rollback();
    EXPECT_EQ(value(*b, "SELECT SCOTT.EMP_SEQ.NEXTVAL FROM DUAL"), "8001");
    // NEXTVAL inside VALUES draws from the same sequence, so the new employee gets 8002. The MAX
    // below finds it because the other employee numbers are lower.
    exec(*a, "INSERT INTO EMP (EMPNO, ENAME) VALUES (EMP_SEQ.NEXTVAL, 'NEW')");
    EXPECT_EQ(value(*a, "SELECT MAX(EMPNO) FROM EMP"), "8002");
    a->commit();
    // After 8000, 8001 and 8002 have been drawn, the dictionary shows 8003 as the next number.
    // Session b reads it, so the count isn't private to the session that drew last.
    EXPECT_EQ(value(*b, "SELECT LAST_NUMBER FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'EMP_SEQ'"), "8003");
    // An unknown sequence gives ORA-02289, a different error from that of an unknown column or
    // table.
    EXPECT_EQ(oraCode([&] { value(*a, "SELECT NO_SEQ.NEXTVAL FROM DUAL"); }), 2289);
}

// A name used several times in the text is one parameter, found by name without regard to case,
// and its value outlives an open of the query.
TEST_F(EmbeddedTest, BindsAreMatchedByName)
{
    auto c = logon("SCOTT", "tiger");
    Query q(c.get());
    // The first name is made of Japanese characters and a full-width digit, so the scanner has to
    // accept letters and digits outside ASCII. It occurs twice and the list still holds two
    // parameters, not three.
    q.setSql("SELECT COUNT(*) FROM EMP WHERE DEPTNO = :金額１ OR MGR = :金額１ OR JOB = :JOB");
    ASSERT_EQ(q.params().count(), 2);
    EXPECT_EQ(q.params()[0].name(), "金額１");
    q.paramByName("金額１").setAsInteger(10);
    // Set through the lower-case name although the statement writes :JOB.
    q.paramByName("job").setAsString("CLERK");
    q.open();
    // Three employees are in department 10 and four are clerks; one of them, in department 10,
    // counts in both groups, so 3 + 4 - 1 = 6. No one has manager 10, so the MGR condition adds
    // nothing.
    EXPECT_EQ(q.field(0).asInteger(), 6);
    // Only the bind mode and the job change before the second open. The value 10 stays set from
    // before: three employees of department 10 plus two analysts, none of them shared, make 5.
    q.setBindMode(BindMode::Ansi);
    q.paramByName("JOB").setAsString("ANALYST");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 5);
}

// A column may have a type from the schema instead of a built-in one. The dictionary must then
// name that type and its owner, and the value must come back readable.
TEST_F(EmbeddedTest, AColumnOfAnObjectTypeNamesItsTypeAndOwner)
{
    auto c = logon("SALES", "sales");
    exec(*c, "CREATE TABLE SITES (ID NUMBER PRIMARY KEY, ADDRESS ADDRESS_T)");
    // ID has a built-in type and so no owner, which rows() writes as <null>. The column of the
    // object type carries the schema that owns it.
    EXPECT_EQ(rows(*c,
                  "SELECT COLUMN_NAME, DATA_TYPE, DATA_TYPE_MOD, DATA_TYPE_OWNER FROM USER_TAB_COLUMNS WHERE "
                  "TABLE_NAME = 'SITES' ORDER BY COLUMN_ID"),
        (QList<QStringList> { { "ID", "NUMBER", "<null>", "<null>" }, { "ADDRESS", "ADDRESS_T", "<null>", "SALES" } }));
    exec(*c, "INSERT INTO SITES VALUES (1, ADDRESS_T('東京都', '千代田区'))");
    // An object is given as the text of its constructor call, with character attributes in quotes,
    // so it reads like the expression that was inserted.
    EXPECT_EQ(value(*c, "SELECT ADDRESS FROM SITES"), "ADDRESS_T('東京都', '千代田区')");
    // A type name that can't be resolved is refused with ORA-00902 when the table is created.
    EXPECT_EQ(oraCode([&] { exec(*c, "CREATE TABLE BAD (A NO_SUCH_TYPE)"); }), 902);
}

// Walks the tree of employees and managers, then a tree without PRIOR, and last a tree that has
// been bent into a loop. The loop must come last, because it changes KING's manager and the
// earlier queries start from the row whose manager is NULL.
TEST_F(EmbeddedTest, HierarchicalQueries)
{
    auto c = logon("SCOTT", "tiger");
    // Only the first four rows are compared: the root on level 1 and the three managers directly
    // below. The ORDER BY makes their order fixed, so cutting the list is sound.
    EXPECT_EQ(rows(*c,
                  "SELECT LEVEL, ENAME FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR "
                  "ORDER BY LEVEL, ENAME")
                  .mid(0, 4),
        QList<QStringList>({ { "1", "KING" }, { "2", "BLAKE" }, { "2", "CLARK" }, { "2", "JONES" } }));
    // The longest chain is KING, JONES, SCOTT, ADAMS, which is four levels.
    EXPECT_EQ(value(*c, "SELECT MAX(LEVEL) FROM EMP START WITH ENAME = 'KING' CONNECT BY PRIOR EMPNO = MGR"), "4");
    // WHERE filters the rows after the tree has been walked. Employee 7566 and the two analysts
    // below are no clerks and drop out, yet the walk still passes through them to the two clerks
    // at the bottom. Filtering first would leave nothing to start from. PRIOR stands on the right
    // of the equals sign here, which must mean the same.
    EXPECT_EQ(
        value(*c, "SELECT COUNT(*) FROM EMP WHERE JOB = 'CLERK' START WITH EMPNO = 7566 CONNECT BY MGR = PRIOR EMPNO"),
        "2");
    // Without PRIOR the one row of DUAL is its own child again and again until the LEVEL condition
    // fails, giving 1, 2 and 3. This is a common way to generate rows and must not be taken for a
    // loop.
    EXPECT_EQ(
        rows(*c, "SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3"), QList<QStringList>({ { "1" }, { "2" }, { "3" } }));
    // PRIOR has a meaning only in a hierarchical query; elsewhere it gives ORA-00976.
    EXPECT_EQ(oraCode([&] { rows(*c, "SELECT PRIOR ENAME FROM EMP"); }), 976);
    // NOCYCLE stops at the row that would close a loop.
    exec(*c, "UPDATE EMP SET MGR = 7369 WHERE EMPNO = 7839");
    // With KING placed under employee 7369 the managers form a ring: KING, JONES, FORD, SMITH and
    // back to KING. The walk still reaches each of the 14 employees once and then ends.
    EXPECT_EQ(value(*c, "SELECT COUNT(*) FROM EMP START WITH EMPNO = 7839 CONNECT BY NOCYCLE PRIOR EMPNO = MGR"), "14");
}

// RAW values are bytes, and hex text is only their written form. The cases check the conversion,
// the rest of the test the storage, comparison and limits.
TEST_F(EmbeddedTest, HexToRawAndBack)
{
    auto c = logon("SCOTT", "tiger");
    // An odd number of digits gets a zero in front, so HEXTORAW('abc') is the two bytes 0A and BC.
    // Hex comes back in upper case. Three bytes give six digits, and an empty string gives NULL,
    // not a RAW of length 0.
    const QList<QPair<QString, QString>> cases = {
        { "SELECT RAWTOHEX(HEXTORAW('7d')) FROM DUAL", "7D" },
        { "SELECT RAWTOHEX(HEXTORAW('abc')) FROM DUAL", "0ABC" },
        { "SELECT RAWTOHEX('abc') FROM DUAL", "0ABC" },
        { "SELECT LENGTH(RAWTOHEX(HEXTORAW('00FF10'))) FROM DUAL", "6" },
        { "SELECT NVL(RAWTOHEX(HEXTORAW('')), 'null') FROM DUAL", "null" },
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(value(*c, sql), expected) << sql.toStdString();
    // Four bytes is the limit that the last insert of this test goes over.
    exec(*c, "CREATE TABLE R (B RAW(4))");
    exec(*c, "INSERT INTO R VALUES (HEXTORAW('CAFE'))");
    // The comparison works on the bytes CA FE, so the case in which the digits were written
    // doesn't matter.
    EXPECT_EQ(value(*c, "SELECT RAWTOHEX(B) FROM R WHERE B = HEXTORAW('cafe')"), "CAFE");
    // Letters beyond F are no hex digits: ORA-01465.
    EXPECT_EQ(oraCode([&] { value(*c, "SELECT HEXTORAW('xyz') FROM DUAL"); }), 1465);
    // Ten digits are five bytes, one more than the column holds. The value is refused with
    // ORA-12899 and not cut short.
    EXPECT_EQ(oraCode([&] { exec(*c, "INSERT INTO R VALUES (HEXTORAW('0102030405'))"); }), 12899);
}

// Where the server found the error, as an offset into the statement's text (the client puts a "*" under it).
TEST_F(EmbeddedTest, ErrorsNameTheirPlaceInTheStatement)
{
    auto c = logon("SCOTT", "tiger");
    // Gives the offset carried by the error the statement raises. A statement that runs through
    // gives -2, so it can't be mistaken for -1, which is an error that has no place in the text.
    const auto offsetOf = [&](const QString& sql) {
        try {
            exec(*c, sql);
        } catch (const DatabaseError& error) {
            return error.offset();
        }
        return qsizetype(-2);
    };
    // Offsets count characters from 0. In the first case NOSUCH starts at 14; a text that ends too
    // early gives its length, 23. A duplicate key has no place in the text, hence -1. For views
    // the offset counts from CREATE, not from the inner query: 21 characters for the first line,
    // 14 for the second and 7 blanks make 42. In the case with a column list it must point at
    // NOSUCH in the query, at 58, not at the same name in the list, at 26.
    const QList<QPair<QString, qsizetype>> cases = {
        { "SELECT EMPNO, NOSUCH FROM EMP", 14 },
        { "SELECT E.ENAME FROM EMP E, NO_TABLE N WHERE 1 = 1", 27 },
        { "UPDATE NO_TABLE SET A = 1", 7 },
        { "SELECT * FROM EMP WHERE", 23 },
        { "SELECT * FROM EMP ORDER BY 1 garbage", 29 },
        { "INSERT INTO EMP (EMPNO) VALUES (7839)", -1 },
        // An error on the third line of a view's text.
        { "CREATE VIEW V_ERR AS\nSELECT EMPNO,\n       NOSUCH\nFROM EMP", 42 },
        { "CREATE VIEW V_ERR (EMPNO, NOSUCH) AS\nSELECT EMPNO,\n       NOSUCH\nFROM EMP", 58 },
        { "CREATE OR REPLACE VIEW V_ERR AS\nSELECT ENAME\nFROM NO_TABLE", 50 },
        { "CREATE VIEW V_ERR (A, B) AS\nSELECT ENAME, JOB\nFROM EMP WHERE garbage garbage", 69 },
    };
    // The statements all fail, so none of them creates V_ERR and the name can be used again by the
    // next case.
    for (const auto& [sql, offset] : cases)
        EXPECT_EQ(offsetOf(sql), offset) << sql.toStdString();
}

// A multi-table insert is one statement: each row of its subquery goes into the tables of the clauses it takes, and a
// failure leaves none of its rows.
TEST_F(EmbeddedTest, MultiTableInsertsFillTheirTablesAsOneStatement)
{
    // The tables are created once, before the loop. The loop's rollback empties them again but
    // leaves them in place.
    auto c = logon("SCOTT", "tiger");
    exec(*c, "CREATE TABLE low_paid (empno NUMBER, ename VARCHAR2(10))");
    exec(*c, "CREATE TABLE high_paid (empno NUMBER, ename VARCHAR2(10))");
    // The NOT NULL constraint is what makes a later INTO clause fail after an earlier one has
    // already put its row in.
    exec(*c, "CREATE TABLE pay (sal NUMBER NOT NULL)");
    // Gives the three tables' states in one text: rows in low_paid, rows in high_paid, then count
    // and sum of pay. The sum of no rows is NULL and adds nothing to the text, so an empty pay
    // reads "0:".
    const QString counts = "SELECT (SELECT COUNT(*) FROM low_paid) || '/' || (SELECT COUNT(*) FROM high_paid) || '/' "
                           "|| (SELECT COUNT(*) || ':' || SUM(sal) FROM pay) FROM DUAL";
    // ALL tries every WHEN for each row, FIRST stops at the first that holds, and ELSE takes rows
    // that met none. With ALL, 8 employees earn under 2000 and 6 earn more; the latter go into two
    // tables, so 8 + 6 + 6 = 20 rows and their pay adds up to 19275. With FIRST, the 2 under 1000
    // are not tested again against 2000, leaving 2, 6 and 6. An INTO without VALUES takes the
    // subquery's columns in order.
    const struct
    {
        const char* statement;
        qint64 rows; // -1: refused with `error`
        // State of the tables after the statement, in the form the counting query gives. For a
        // refused statement it is "0/0/0:".
        const char* counts;
        // Oracle error number, looked at only when rows is -1: 1400 for a NULL in a NOT NULL
        // column, the others for a missing INTO, SELECT or keyword. It is 0 in the cases that
        // succeed.
        int error;
    } cases[] = {
        { "INSERT ALL INTO low_paid VALUES (1, 'a') INTO high_paid (empno) VALUES (2) INTO pay VALUES (5) "
          "SELECT * FROM DUAL",
            3, "1/1/1:5", 0 },
        { "INSERT ALL INTO low_paid INTO high_paid SELECT empno, ename FROM emp WHERE deptno = 10", 6, "3/3/0:", 0 },
        { "INSERT ALL WHEN sal < 2000 THEN INTO low_paid VALUES (empno, ename) WHEN sal >= 2000 THEN INTO high_paid "
          "VALUES (empno, ename) INTO pay VALUES (sal) ELSE INTO pay VALUES (-1) "
          "SELECT empno, ename, NVL(sal, comm) sal FROM emp",
            20, "8/6/6:19275", 0 },
        { "INSERT FIRST WHEN sal < 1000 THEN INTO low_paid (empno) VALUES (sal) WHEN sal < 2000 THEN INTO high_paid "
          "(empno) VALUES (sal) ELSE INTO pay VALUES (0) SELECT sal FROM emp",
            14, "2/6/6:0", 0 },
        { "INSERT ALL WHEN deptno = 10 THEN INTO low_paid (empno) VALUES (deptno) ELSE INTO pay VALUES (deptno) "
          "SELECT deptno FROM dept",
            4, "1/0/3:90", 0 },
        { "INSERT ALL INTO low_paid VALUES (1, 'a') INTO pay VALUES (NULL) SELECT * FROM DUAL", -1, "0/0/0:", 1400 },
        { "INSERT ALL SELECT * FROM DUAL", -1, "0/0/0:", 925 },
        { "INSERT ALL INTO low_paid VALUES (1, 'a')", -1, "0/0/0:", 928 },
        { "INSERT FIRST INTO low_paid VALUES (1, 'a') SELECT * FROM DUAL", -1, "0/0/0:", 905 },
    };
    for (const auto& k : cases) {
        const QString statement = QString::fromUtf8(k.statement);
        // The expected row count covers all target tables together, not the rows of the subquery:
        // three employees put into two tables count as 6.
        if (k.rows >= 0)
            EXPECT_EQ(exec(*c, statement), k.rows) << k.statement;
        else
            EXPECT_EQ(oraCode([&] { exec(*c, statement); }), k.error) << k.statement;
        // Checked after a refusal too. In the ORA-01400 case low_paid had its row before pay
        // refused the NULL, and that row must be gone as well.
        EXPECT_EQ(value(*c, counts), QString::fromUtf8(k.counts)) << k.statement;
        // Each case counts from empty tables, so its rows have to go before the next one runs.
        exec(*c, "ROLLBACK");
    }
    // In PL/SQL it is static SQL, its rows counted by SQL%ROWCOUNT.
    exec(*c,
        "DECLARE r NUMBER; BEGIN INSERT ALL INTO low_paid VALUES (n, 'b') INTO high_paid VALUES (n, 'c') "
        "SELECT 7 n FROM DUAL; r := SQL%ROWCOUNT; INSERT INTO pay VALUES (r); END;");
    // The subquery's one row went into two tables, so SQL%ROWCOUNT was 2 and that number is what
    // pay holds. The block's inserts are still uncommitted and seen by the same session.
    EXPECT_EQ(value(*c, counts), "1/1/1:2");
}

// Statements that gave an answer other than Oracle's, or ran where Oracle refuses them: each case's setup runs, then
// its statement gives its first row (columns joined by '|'), "<done>" for another statement, or the error it raises.
TEST_F(EmbeddedTest, StatementsGiveOraclesAnswers)
{
    // All cases share this one session and nothing is undone between them, so types, tables,
    // functions and sequence positions of earlier cases are used by later ones. The sequence
    // row_numbers gives 1, then 2, and much later 3, because the refused statements in between
    // take no number. A read-only transaction started in one setup lasts until the ROLLBACK in the
    // next. Moving or removing a case can therefore change the answers of those after it.
    auto c = logon("SCOTT", "tiger");
    // The window cases can be followed by hand. With 40 PRECEDING, 15 February reaches back to 6
    // January and adds 2 + 4 = 6, leaving out 1 January. In the descending window, PRECEDING means
    // later: 36 hours from 15 February 00:00 just reach 16 February 12:00, giving 4 + 8 = 12,
    // while one day following 16 February 12:00 stops at 15 February 12:00 and leaves 8 alone.
    const struct
    {
        // Run in order before the statement, and empty where a case builds on earlier ones. In the
        // queue case the steps matter one by one: of ids 1 to 6 the first DELETE removes 3, the
        // second removes 5, the UPDATE sets 2 and 4 to 0, and ROWNUM > 1 matches nothing because
        // no row ever becomes number 1.
        QStringList setup;
        // Its first word decides how it is run: a text that begins with SELECT in capitals is read
        // for its first row, anything else is only executed. A query that begins with WITH falls
        // in the second group, so such a case can check an error but not a result.
        const char* statement;
        // Text to match exactly. Some positions inside it are derived: for LOST_BREAK the error
        // column 39 counts from the word TYPE and from 1, which is the 46th character of the whole
        // text less the 7 of "CREATE ". In the ranked case, 1 EUR maps to 100 and so equals 100
        // USD, and version 1.10 against 2.1 gives (1 - 2) * 1000 + 10 - 1 = -991, below 0 and thus
        // smaller.
        const char* expected;
    } cases[] = {
        { { "CREATE TYPE counts_t AS TABLE OF NUMBER",
              "CREATE FUNCTION counting(n NUMBER) RETURN counts_t PIPELINED IS BEGIN FOR i IN 1 .. n LOOP "
              "PIPE ROW(i * i); END LOOP; RETURN; END;" },
            "SELECT COUNT(*) || '|' || SUM(COLUMN_VALUE) FROM TABLE(counting(4))", "4|30" },
        { {},
            "DECLARE n counts_t; BEGIN SELECT CAST(COLLECT(COLUMN_VALUE) AS counts_t) INTO n FROM "
            "TABLE(counting(2));\nn := counting(2); END;",
            "ORA-06550: line 2, column 6:\nPLS-00653: aggregate/table functions are not allowed in PL/SQL scope" },
        // TABLE() reads the collections of a package's types: scalar elements, records, a pipelined function's rows.
        { { "CREATE PACKAGE listing IS TYPE nums_t IS TABLE OF NUMBER; TYPE pair_t IS RECORD (n NUMBER, label "
            "VARCHAR2(5)); TYPE pairs_t IS TABLE OF pair_t; FUNCTION tens(n NUMBER) RETURN nums_t; FUNCTION "
            "pairs RETURN pairs_t; FUNCTION odd(n NUMBER) RETURN nums_t PIPELINED; END;",
              "CREATE PACKAGE BODY listing IS FUNCTION tens(n NUMBER) RETURN nums_t IS r nums_t := nums_t(); BEGIN "
              "FOR i IN 1 .. n LOOP r.EXTEND; r(i) := 10 * i; END LOOP; RETURN r; END; FUNCTION pairs RETURN "
              "pairs_t IS r pairs_t := pairs_t(); BEGIN r.EXTEND(2); r(1).n := 1; r(1).label := 'one'; r(2).n := 2; "
              "r(2).label := 'two'; RETURN r; END; FUNCTION odd(n NUMBER) RETURN nums_t PIPELINED IS BEGIN FOR i IN "
              "1 .. n LOOP PIPE ROW(2 * i - 1); END LOOP; RETURN; END; END;" },
            "SELECT (SELECT SUM(COLUMN_VALUE) FROM TABLE(listing.tens(3))) || '|' || (SELECT LISTAGG(n || label, ',') "
            "WITHIN GROUP (ORDER BY n) FROM TABLE(listing.pairs)) || '|' || (SELECT SUM(COLUMN_VALUE) FROM "
            "TABLE(listing.odd(3))) FROM DUAL",
            "60|1one,2two|9" },
        { { "CREATE FUNCTION listed RETURN VARCHAR2 IS v listing.nums_t := listing.nums_t(4, 5); p listing.pairs_t := "
            "listing.pairs; s NUMBER; t VARCHAR2(5); BEGIN SELECT SUM(COLUMN_VALUE) INTO s FROM TABLE(v); SELECT "
            "MAX(label) INTO t FROM TABLE(p); RETURN s || t; END;" },
            "SELECT listed FROM DUAL", "9two" },
        // A row takes one number of a sequence, however often it names NEXTVAL.
        { { "CREATE SEQUENCE row_numbers" }, "SELECT row_numbers.NEXTVAL, row_numbers.NEXTVAL FROM DUAL", "1|1" },
        { {}, "SELECT row_numbers.NEXTVAL, row_numbers.CURRVAL FROM DUAL", "2|2" },
        { { "CREATE TABLE merged (id NUMBER, v NUMBER)", "INSERT INTO merged VALUES (1, 1)" },
            "MERGE INTO merged m USING (SELECT 1 id, 5 v FROM DUAL) s ON (m.id = s.id) WHEN MATCHED THEN UPDATE SET "
            "m.v = s.v, m.id = s.id",
            "ORA-38104: Columns referenced in the ON Clause cannot be updated: \"M\".\"ID\"" },
        { { "SET TRANSACTION READ ONLY" }, "UPDATE merged SET v = 2",
            "ORA-01456: may not perform insert/delete/update operation inside a READ ONLY transaction" },
        { { "ROLLBACK" }, "UPDATE merged SET v = 2", "<done>" },
        { { "CREATE PACKAGE limits IS most CONSTANT NUMBER := 3; END;" }, "BEGIN limits.most := 4; END;",
            "ORA-06550: line 1, column 7:\nPLS-00363: expression 'limits.most' cannot be used as an assignment "
            "target" },
        // A RANGE frame over a date or timestamp counts a number offset in days and an interval by its length.
        { { "CREATE TABLE moments (d DATE, ts TIMESTAMP, v NUMBER)",
              "INSERT INTO moments VALUES (DATE '2024-01-01', TIMESTAMP '2024-01-01 00:00:00', 1)",
              "INSERT INTO moments VALUES (DATE '2024-01-20', TIMESTAMP '2024-01-20 00:00:00', 2)",
              "INSERT INTO moments VALUES (DATE '2024-02-15', TIMESTAMP '2024-02-15 00:00:00', 4)",
              "INSERT INTO moments VALUES (DATE '2024-02-16', TIMESTAMP '2024-02-16 12:00:00', 8)" },
            "SELECT LISTAGG(s, ',') WITHIN GROUP (ORDER BY d) FROM (SELECT d, SUM(v) OVER (ORDER BY d RANGE BETWEEN "
            "40 PRECEDING AND CURRENT ROW) s FROM moments)",
            "1,3,6,14" },
        { {},
            "SELECT LISTAGG(s, ',') WITHIN GROUP (ORDER BY d) FROM (SELECT d, SUM(v) OVER (ORDER BY d RANGE BETWEEN "
            "CURRENT ROW AND 30 FOLLOWING) s FROM moments)",
            "3,14,12,8" },
        { {},
            "SELECT LISTAGG(s, ',') WITHIN GROUP (ORDER BY d) FROM (SELECT d, SUM(v) OVER (ORDER BY d RANGE BETWEEN "
            "INTERVAL '1' DAY PRECEDING AND CURRENT ROW) s FROM moments)",
            "1,2,4,12" },
        { {},
            "SELECT LISTAGG(s, ',') WITHIN GROUP (ORDER BY ts) FROM (SELECT ts, SUM(v) OVER (ORDER BY ts DESC RANGE "
            "BETWEEN INTERVAL '36' HOUR PRECEDING AND INTERVAL '1' DAY FOLLOWING) s FROM moments)",
            "1,2,12,8" },
        // A YEAR TO MONTH offset counts calendar months: a year back from 2025-02-28 is 2024-02-28.
        { {},
            "SELECT LISTAGG(s, ',') WITHIN GROUP (ORDER BY d) FROM (SELECT d, SUM(v) OVER (ORDER BY d RANGE BETWEEN "
            "NUMTOYMINTERVAL(1, 'YEAR') PRECEDING AND CURRENT ROW) s FROM (SELECT DATE '2023-02-28' d, 1 v FROM DUAL "
            "UNION ALL SELECT DATE '2024-02-28', 2 FROM DUAL UNION ALL SELECT DATE '2024-02-29', 4 FROM DUAL UNION ALL "
            "SELECT DATE '2025-02-28', 8 FROM DUAL))",
            "1,3,6,14" },
        { {},
            "SELECT LISTAGG(s, ',') WITHIN GROUP (ORDER BY ts) FROM (SELECT ts, SUM(v) OVER (ORDER BY ts RANGE BETWEEN "
            "CURRENT ROW AND INTERVAL '1' MONTH FOLLOWING) s FROM moments)",
            "3,14,12,8" },
        { {},
            "SELECT COUNT(*) OVER (ORDER BY d RANGE BETWEEN INTERVAL '1' MONTH PRECEDING AND 1 FOLLOWING) FROM "
            "moments",
            "ORA-03001: unimplemented feature: RANGE offsets of months and of days in one window" },
        // A unique key exempts only rows whose keys are all NULL; the others must differ in the keys they have.
        { { "CREATE TABLE pairs (a NUMBER, b NUMBER, CONSTRAINT pairs_ab UNIQUE (a, b))",
              "INSERT INTO pairs VALUES (1, NULL)", "INSERT INTO pairs VALUES (NULL, NULL)",
              "INSERT INTO pairs VALUES (NULL, NULL)", "INSERT INTO pairs VALUES (1, 2)" },
            "INSERT INTO pairs VALUES (1, NULL)", "ORA-00001: unique constraint (SCOTT.PAIRS_AB) violated" },
        { {}, "UPDATE pairs SET b = NULL WHERE b = 2", "ORA-00001: unique constraint (SCOTT.PAIRS_AB) violated" },
        { {}, "SELECT COUNT(*) FROM pairs", "4" },
        { { "CREATE TABLE loose (a NUMBER, b VARCHAR2(3))", "INSERT INTO loose VALUES (NULL, 'x')",
              "INSERT INTO loose VALUES (NULL, 'x')" },
            "CREATE UNIQUE INDEX loose_ab ON loose (a, b)",
            "ORA-01452: cannot CREATE UNIQUE INDEX; duplicate keys found" },
        { {}, "ALTER TABLE loose ADD CONSTRAINT loose_ab UNIQUE (a, b)",
            "ORA-02299: cannot validate (SCOTT.LOOSE_AB) - duplicate keys found" },
        { { "DELETE FROM loose", "CREATE UNIQUE INDEX loose_ab ON loose (a, UPPER(b))",
              "INSERT INTO loose VALUES (NULL, 'x')" },
            "INSERT INTO loose VALUES (NULL, 'X')", "ORA-00001: unique constraint (SCOTT.LOOSE_AB) violated" },
        // A view of one table takes its INSERTs through its INSTEAD OF trigger.
        { { "CREATE TABLE staff (id NUMBER, name VARCHAR2(9), dept NUMBER)",
              "CREATE VIEW staff_names AS SELECT id, name FROM staff",
              "CREATE TRIGGER staff_names_in INSTEAD OF INSERT ON staff_names FOR EACH ROW BEGIN INSERT INTO staff "
              "VALUES (:new.id, UPPER(:new.name), 99); END;",
              "INSERT INTO staff_names VALUES (1, 'abc')" },
            "SELECT * FROM staff", "1|ABC|99" },
        // ROWNUM in DELETE and UPDATE numbers the rows the other conditions let through.
        { { "CREATE TABLE queue (id NUMBER, v NUMBER)",
              "INSERT INTO queue SELECT LEVEL, LEVEL FROM DUAL CONNECT BY LEVEL <= 6",
              "DELETE FROM queue WHERE ROWNUM = 1 AND id > 2", "DELETE FROM queue WHERE id > 4 AND ROWNUM < 2",
              "UPDATE queue SET v = 0 WHERE v > 1 AND ROWNUM <= 2", "DELETE FROM queue WHERE ROWNUM > 1" },
            "SELECT LISTAGG(id || '=' || v, ',') WITHIN GROUP (ORDER BY id) FROM queue", "1=1,2=0,4=0,6=6" },
        // INSERT INTO TABLE(subquery) adds an element to the nested table of the one row the subquery selects.
        { { "CREATE TYPE task_t AS OBJECT (name VARCHAR2(9), hours NUMBER)", "CREATE TYPE tasks_t AS TABLE OF task_t",
              "CREATE TABLE crews (id NUMBER, tasks tasks_t, counts counts_t) NESTED TABLE tasks STORE AS crew_tasks "
              "NESTED TABLE counts STORE AS crew_counts",
              "INSERT INTO crews VALUES (1, tasks_t(task_t('a', 1)), counts_t())",
              "INSERT INTO crews VALUES (2, NULL, NULL)",
              "INSERT INTO TABLE(SELECT tasks FROM crews WHERE id = 1) VALUES ('b', 2)",
              "INSERT INTO TABLE(SELECT c.tasks FROM crews c WHERE c.id = 1) t VALUES (task_t('c', 3))",
              "INSERT INTO TABLE(SELECT counts FROM crews WHERE id = 1) VALUES (7)" },
            "SELECT LISTAGG(t.name || t.hours, ',') WITHIN GROUP (ORDER BY t.name) || '|' || MAX(n.COLUMN_VALUE) FROM "
            "crews c, TABLE(c.tasks) t, TABLE(c.counts) n",
            "a1,b2,c3|7" },
        { {}, "INSERT INTO TABLE(SELECT tasks FROM crews WHERE id = 2) VALUES ('d', 4)",
            "ORA-22908: reference to NULL table value" },
        { {}, "INSERT INTO TABLE(SELECT tasks FROM crews WHERE id = 3) VALUES ('d', 4)",
            "ORA-22908: reference to NULL table value" },
        { {}, "INSERT INTO TABLE(SELECT tasks FROM crews) VALUES ('d', 4)",
            "ORA-01427: single-row subquery returns more than one row" },
        { {}, "INSERT INTO TABLE(SELECT id FROM crews WHERE id = 1) VALUES (4)",
            "ORA-22905: cannot access rows from a non-nested table item" },
        // A method runs on its object's own type, and never on a NULL object.
        { { "CREATE TYPE shape AS OBJECT (name VARCHAR2(9), MEMBER FUNCTION area RETURN NUMBER) NOT FINAL",
              "CREATE TYPE BODY shape AS MEMBER FUNCTION area RETURN NUMBER IS BEGIN RETURN 0; END; END;",
              "CREATE TYPE square UNDER shape (side NUMBER, OVERRIDING MEMBER FUNCTION area RETURN NUMBER)",
              "CREATE TYPE BODY square AS OVERRIDING MEMBER FUNCTION area RETURN NUMBER IS BEGIN RETURN side * side; "
              "END; END;",
              "CREATE FUNCTION area_of(side NUMBER) RETURN NUMBER IS s shape := square('sq', side); BEGIN RETURN "
              "s.area(); END;" },
            "SELECT area_of(3) FROM DUAL", "9" },
        { {}, "DECLARE s shape; n NUMBER; BEGIN n := s.area(); END;",
            "ORA-30625: method dispatch on NULL SELF argument is disallowed\nORA-06512: at line 1" },
        // TREAT gives a subtype's attributes, NULL for an object of another type.
        { { "CREATE TABLE figures (f shape)", "INSERT INTO figures VALUES (square('sq', 3))",
              "INSERT INTO figures VALUES (shape('plain'))" },
            "SELECT SUM(TREAT(f AS square).side) || '|' || COUNT(TREAT(f AS square).name) || '|' || "
            "MIN(TREAT(f AS shape).name) FROM figures",
            "3|1|plain" },
        { {}, "SELECT TREAT(f AS square).corners FROM figures", "ORA-00904: \"CORNERS\": invalid identifier" },
        // A subtype's object read into a variable of its supertype keeps its type: its own method runs.
        { { "CREATE FUNCTION stored_areas RETURN VARCHAR2 IS s shape; p shape; BEGIN SELECT f INTO s FROM figures "
            "WHERE TREAT(f AS square).side IS NOT NULL; SELECT f INTO p FROM figures WHERE TREAT(f AS square).side IS "
            "NULL; RETURN s.area() || ' ' || s.name || ' ' || p.area(); END;" },
            "SELECT stored_areas FROM DUAL", "9 sq 0" },
        { { "CREATE FUNCTION treated RETURN VARCHAR2 IS s shape := square('sq', 4); p shape := shape('p'); q square; "
            "BEGIN q := TREAT(s AS square); RETURN TREAT(s AS square).side || ' ' || NVL(TO_CHAR(TREAT(p AS "
            "square).side), 'none') || ' ' || q.area() || CASE WHEN TREAT(p AS square) IS NULL THEN ' null' END; "
            "END;" },
            "SELECT treated FROM DUAL", "4 none 16 null" },
        { {}, "DECLARE s shape; BEGIN s := TREAT(s AS no_such_type); END;",
            "ORA-06550: line 1, column 40:\nPLS-00201: identifier 'NO_SUCH_TYPE' must be declared" },
        // PL/SQL compares objects by their MAP method, or by their ORDER method against 0.
        { { "CREATE TYPE money_t AS OBJECT (amount NUMBER, cur VARCHAR2(3), MAP MEMBER FUNCTION val RETURN NUMBER)",
              "CREATE TYPE BODY money_t AS MAP MEMBER FUNCTION val RETURN NUMBER IS BEGIN RETURN amount * CASE cur "
              "WHEN 'USD' THEN 1 ELSE 100 END; END; END;",
              "CREATE TYPE version_t AS OBJECT (major NUMBER, minor NUMBER, ORDER MEMBER FUNCTION cmp(o version_t) "
              "RETURN NUMBER)",
              "CREATE TYPE BODY version_t AS ORDER MEMBER FUNCTION cmp(o version_t) RETURN NUMBER IS BEGIN RETURN "
              "(major - o.major) * 1000 + minor - o.minor; END; END;",
              "CREATE FUNCTION ranked RETURN VARCHAR2 IS a money_t := money_t(2, 'USD'); b money_t := money_t(1, "
              "'EUR'); c money_t := money_t(100, 'USD'); v version_t := version_t(1, 10); w version_t := "
              "version_t(2, 1); BEGIN RETURN CASE WHEN a < b THEN 'a<b ' END || CASE WHEN b = c AND NOT b <> c THEN "
              "'b=c ' END || CASE WHEN b >= a THEN 'b>=a ' END || CASE WHEN v < w AND NOT v > w THEN 'v<w' END; END;" },
            "SELECT ranked FROM DUAL", "a<b b=c b>=a v<w" },
        // The multiset operators and conditions of nested tables: ALL counts each element against one equal one.
        { {},
            "SELECT LISTAGG(COLUMN_VALUE, ',') WITHIN GROUP (ORDER BY COLUMN_VALUE) FROM TABLE("
            "counts_t(1, 2, 2, 3) MULTISET EXCEPT counts_t(2, 4))",
            "1,2,3" },
        { {},
            "SELECT LISTAGG(COLUMN_VALUE, ',') WITHIN GROUP (ORDER BY COLUMN_VALUE) FROM TABLE("
            "counts_t(1, 2, 2, 3) MULTISET EXCEPT DISTINCT counts_t(2, 4))",
            "1,3" },
        { {},
            "SELECT LISTAGG(COLUMN_VALUE, ',') WITHIN GROUP (ORDER BY COLUMN_VALUE) FROM TABLE("
            "counts_t(1, 2, 2, 3) MULTISET INTERSECT ALL counts_t(2, 2, 2, 4))",
            "2,2" },
        { {},
            "SELECT LISTAGG(COLUMN_VALUE, ',') WITHIN GROUP (ORDER BY COLUMN_VALUE) FROM TABLE("
            "SET(counts_t(3, 1, 3) MULTISET UNION counts_t(1, 2)))",
            "1,2,3" },
        { {},
            "SELECT CARDINALITY(counts_t(1, 2) MULTISET UNION counts_t(2)) || CARDINALITY(counts_t(1, 2) MULTISET "
            "INTERSECT DISTINCT counts_t(2, 2)) FROM DUAL",
            "31" },
        { {},
            "SELECT CASE WHEN 2 MEMBER OF counts_t(1, 2) AND 5 NOT MEMBER counts_t(1, 2) THEN 'member ' END || "
            "CASE WHEN counts_t(2, 1) SUBMULTISET OF counts_t(1, 2, 3) AND counts_t(2, 2) NOT SUBMULTISET "
            "counts_t(1, 2) THEN 'sub ' END || CASE WHEN counts_t(1, 2) IS A SET AND counts_t(1, 1) IS NOT A SET "
            "THEN 'set ' END || CASE WHEN counts_t() IS EMPTY AND counts_t(1) IS NOT EMPTY THEN 'empty' END "
            "FROM DUAL",
            "member sub set empty" },
        { {},
            "SELECT COUNT(*) FROM DUAL WHERE 1 MEMBER OF CAST(NULL AS counts_t) OR NOT 1 MEMBER OF CAST(NULL AS "
            "counts_t)",
            "0" },
        { {}, "SELECT CARDINALITY(1 MULTISET UNION counts_t(1)) FROM DUAL",
            "ORA-00932: inconsistent datatypes: expected UDT got NUMBER" },
        // What Oracle refuses, with its error.
        { { "CREATE TABLE stamped (a NUMBER)" },
            "CREATE TRIGGER stamping BEFORE INSERT ON stamped BEGIN :new.a := 1; END;",
            "ORA-04082: NEW or OLD references not allowed in table level triggers" },
        { {}, "SELECT COUNT(*) FROM user_triggers WHERE trigger_name = 'STAMPING'", "0" },
        { {}, "SELECT COUNT(*) FROM (SELECT row_numbers.NEXTVAL FROM DUAL)",
            "ORA-02287: sequence number not allowed here" },
        { {}, "SELECT DISTINCT row_numbers.NEXTVAL FROM DUAL", "ORA-02287: sequence number not allowed here" },
        { {}, "SELECT row_numbers.NEXTVAL FROM DUAL", "3" },
        { {},
            "SELECT MAX(SYS_CONNECT_BY_PATH(ename, 'A')) FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr",
            "ORA-30004: when using SYS_CONNECT_BY_PATH function, cannot have seperator as part of column value" },
        { {},
            "SELECT MAX(SYS_CONNECT_BY_PATH(ename, '/')) FROM emp START WITH mgr IS NULL CONNECT BY PRIOR empno = mgr",
            "/KING/JONES/SCOTT/ADAMS" },
        { {}, "CREATE TABLE twice (a NUMBER, b AS (a * 2), c AS (b + 1))",
            "ORA-54012: virtual column is referenced in a column expression" },
        { {}, "CREATE TABLE shuffled (a NUMBER, b AS (DBMS_RANDOM.VALUE))",
            "ORA-30553: The function is not deterministic" },
        { {}, "SELECT limits.most FROM DUAL", "ORA-06553: PLS-221: 'MOST' is not a procedure or is undefined" },
        { {}, "WITH r AS (SELECT 1 n FROM DUAL UNION ALL SELECT n + 1 FROM r WHERE n < 3) SELECT * FROM r",
            "ORA-32039: recursive WITH clause must have column alias list" },
        { {}, "SELECT COUNT(*) FROM DUAL WHERE REGEXP_LIKE('a', '(')",
            "ORA-12725: unmatched parentheses in regular expression" },
        { {}, "SELECT COUNT(*) FROM DUAL WHERE REGEXP_LIKE('a', '[a')",
            "ORA-12726: unmatched bracket in regular expression" },
        { { "CREATE TABLE numbered (id NUMBER GENERATED ALWAYS AS IDENTITY, v NUMBER)" },
            "BEGIN FOR s IN (SELECT sequence_name FROM user_sequences WHERE sequence_name LIKE 'ISEQ$$%') LOOP "
            "EXECUTE IMMEDIATE 'DROP SEQUENCE ' || s.sequence_name; END LOOP; END;",
            "ORA-32794: cannot drop a system-generated sequence\nORA-06512: at line 1" },
        { {}, "INSERT INTO numbered (v) VALUES (1)", "<done>" },
        // NO_DATA_FOUND leaving a function called from SQL is its NULL result.
        { { "CREATE FUNCTION name_of(p NUMBER) RETURN VARCHAR2 IS r VARCHAR2(9); BEGIN SELECT name INTO r FROM staff "
            "WHERE id = p; RETURN r; END;" },
            "SELECT COUNT(*) || '|' || COUNT(name_of(id + 1)) || '|' || MAX(name_of(id)) FROM staff", "1|0|ABC" },
        // A handler's backtrace names every frame the exception came through, its own last.
        { { "CREATE PROCEDURE fails IS\nBEGIN\n  RAISE_APPLICATION_ERROR(-20001, 'boom');\nEND;",
              "CREATE PROCEDURE calls_fails IS\nBEGIN\n  NULL;\n  fails;\nEND;",
              "CREATE FUNCTION backtrace_of RETURN VARCHAR2 IS\nBEGIN\n  calls_fails;\n  RETURN NULL;\nEXCEPTION WHEN "
              "OTHERS THEN\n  RETURN RTRIM(REPLACE(DBMS_UTILITY.FORMAT_ERROR_BACKTRACE, CHR(10), ' '));\nEND;" },
            "SELECT backtrace_of FROM DUAL",
            "ORA-06512: at \"SCOTT.FAILS\", line 3 ORA-06512: at \"SCOTT.CALLS_FAILS\", line 4 ORA-06512: at "
            "\"SCOTT.BACKTRACE_OF\", line 3" },
        // A path that selects nothing is an error to JSON_VALUE's ON ERROR clause.
        { {}, "SELECT JSON_VALUE('{\"a\":1}', '$.b' ERROR ON ERROR) FROM DUAL",
            "ORA-40462: JSON_VALUE evaluated to no value" },
        { {}, "SELECT JSON_VALUE('{\"a\":1}', '$.b' DEFAULT 'none' ON ERROR) FROM DUAL", "none" },
        // A type whose line runs on into the next statement is kept with its compilation error.
        { {}, "CREATE TYPE lost_break AS OBJECT (a NUMBER); SELECT 1 FROM DUAL;",
            "ORA-24344: success with compilation error" },
        { {},
            "SELECT o.status || '|' || e.line || '|' || e.position || '|' || SUBSTR(e.text, 1, 42) FROM user_objects o "
            "JOIN user_errors e ON e.name = o.object_name WHERE o.object_name = 'LOST_BREAK'",
            "INVALID|1|39|PLS-00103: Encountered the symbol \"SELECT\"" },
        { {}, "CREATE TYPE lost_table AS TABLE OF NUMBER; x", "ORA-24344: success with compilation error" },
    };
    // Refused statements must leave things as they were, which some cases check directly after.
    // Table pairs still counts 4 rows once an INSERT and an UPDATE have been turned down, and the
    // refused trigger STAMPING is not in the dictionary. A type with a compilation error is the
    // contrary: it raises ORA-24344 but stays, as INVALID, and the next case reads its error row.
    for (const auto& k : cases) {
        for (const QString& s : k.setup) {
            // Caught for each setup statement by itself, so the remaining ones still run. A setup
            // that fails shows only through what the case's statement then gives.
            try {
                exec(*c, s);
            } catch (const DatabaseError&) {
                // CREATE with compilation errors: the case reads them
            }
        }
        const QString statement = QString::fromUtf8(k.statement);
        // Stays as it is when a statement that isn't a SELECT runs without an error; both other
        // outcomes overwrite it.
        QString got = QStringLiteral("<done>");
        try {
            if (statement.startsWith(u"SELECT")) {
                const QList<QStringList> found = rows(*c, statement);
                // Only the first row counts, its columns joined by '|'. An empty result gets a
                // text of its own, so it can't pass for a row that holds an empty value.
                got = found.isEmpty() ? QStringLiteral("<no rows>") : found.front().join(u'|');
            } else {
                exec(*c, statement);
            }
        } catch (const DatabaseError& e) {
            // Keeps at most the first two lines of the message. That is enough for pairs such as
            // ORA-06550 with its PLS error, or an error with the ORA-06512 line below it, and
            // drops whatever follows.
            got = e.message().section(u'\n', 0, 1);
        }
        // Results and errors are compared in the same way, so a query that fails where a row was
        // expected shows its error text as the value it got.
        EXPECT_EQ(got, QString::fromUtf8(k.expected)) << k.statement;
    }
}
