#include "embeddedfixture.h"

#include <QElapsedTimer>
#include <QThread>

using namespace platform::db;

namespace {
using Rows = QList<QStringList>;
}

TEST_F(EmbeddedTest, MaterializedViewsHoldTheirQueryRowsInAContainerTable)
{
    auto admin = logon("KLADMIN", "kladmin");
    auto scott = logon("SCOTT", "tiger");
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE MATERIALIZED VIEW MV0 AS SELECT * FROM DEPT"); }), 1031);
    exec(*admin, "GRANT CREATE MATERIALIZED VIEW TO SCOTT");
    scott = logon("SCOTT", "tiger");
    exec(*scott,
        "CREATE MATERIALIZED VIEW DEPT_SAL_MV PCTFREE 5 TABLESPACE KLDATA BUILD IMMEDIATE REFRESH COMPLETE ON DEMAND "
        "START WITH SYSDATE + 1 NEXT SYSDATE + 2 AS SELECT DEPTNO, SUM(SAL) TOTAL FROM EMP GROUP BY DEPTNO");
    EXPECT_EQ(rows(*scott, "SELECT DEPTNO, TOTAL FROM DEPT_SAL_MV ORDER BY 1"),
        Rows({ { "10", "8750" }, { "20", "10875" }, { "30", "9400" } }));
    // The object listing and the editor's definition query.
    EXPECT_EQ(
        rows(*scott,
            "SELECT 'MATERIALIZED VIEW', A.MVIEW_NAME, A.OWNER, 'MATERIALIZED VIEW', A.UPDATABLE, A.REFRESH_MODE, "
            "A.REFRESH_METHOD FROM ALL_MVIEWS A LEFT JOIN ALL_TABLES B ON A.OWNER = B.OWNER AND A.MVIEW_NAME = "
            "B.TABLE_NAME WHERE A.OWNER LIKE 'SCOTT' AND A.MVIEW_NAME LIKE '%'"),
        Rows({ { "MATERIALIZED VIEW", "DEPT_SAL_MV", "SCOTT", "MATERIALIZED VIEW", "N", "DEMAND", "COMPLETE" } }));
    EXPECT_EQ(rows(*scott,
                  "SELECT A.QUERY, B.TABLESPACE_NAME, A.BUILD_MODE, A.STALENESS FROM ALL_MVIEWS A, ALL_TABLES B WHERE "
                  "A.OWNER = :OWNER AND A.MVIEW_NAME = :NAME AND A.OWNER = B.OWNER AND A.MVIEW_NAME = B.TABLE_NAME",
                  { "SCOTT", "DEPT_SAL_MV" }),
        Rows({ { "SELECT DEPTNO, SUM(SAL) TOTAL FROM EMP GROUP BY DEPTNO", "KLDATA", "IMMEDIATE", "FRESH" } }));
    EXPECT_EQ(rows(*scott, "SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = 'DEPT_SAL_MV' ORDER BY 1"),
        Rows({ { "MATERIALIZED VIEW" }, { "TABLE" } }));

    exec(*scott, "CREATE MATERIALIZED VIEW DEPT_COPY BUILD DEFERRED NEVER REFRESH FOR UPDATE AS SELECT * FROM DEPT");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM DEPT_COPY"), "0");
    EXPECT_EQ(rows(*admin,
                  "SELECT UPDATABLE, REFRESH_MODE, REFRESH_METHOD, BUILD_MODE, LAST_REFRESH_DATE FROM DBA_MVIEWS "
                  "WHERE MVIEW_NAME = 'DEPT_COPY'"),
        Rows({ { "Y", "NEVER", "NEVER", "DEFERRED", "<null>" } }));
    EXPECT_EQ(
        rows(*scott, "SELECT MVIEW_NAME FROM USER_MVIEWS ORDER BY 1"), Rows({ { "DEPT_COPY" }, { "DEPT_SAL_MV" } }));
    EXPECT_EQ(rows(*admin, "SELECT MVIEW_NAME FROM USER_MVIEWS"), Rows());

    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE MATERIALIZED VIEW DEPT_COPY AS SELECT * FROM DEPT"); }), 955);
    EXPECT_EQ(
        oraCode([&] { exec(*scott, "CREATE MATERIALIZED VIEW MV1 TABLESPACE NOPE AS SELECT * FROM DEPT"); }), 959);
    EXPECT_EQ(oraCode([&] { exec(*scott, "CREATE MATERIALIZED VIEW MV1 AS SELECT * FROM NO_TABLE"); }), 942);
    EXPECT_EQ(errorText([&] { exec(*scott, "DROP TABLE DEPT_SAL_MV"); }),
        "ORA-12083: must use DROP MATERIALIZED VIEW to drop \"SCOTT\".\"DEPT_SAL_MV\"");
    exec(*scott, "DROP MATERIALIZED VIEW DEPT_SAL_MV");
    EXPECT_EQ(oraCode([&] { rows(*scott, "SELECT * FROM DEPT_SAL_MV"); }), 942);
    EXPECT_EQ(oraCode([&] { exec(*scott, "DROP MATERIALIZED VIEW DEPT_SAL_MV"); }), 12003);
    exec(*scott, "DROP MATERIALIZED VIEW DEPT_COPY PRESERVE TABLE");
    EXPECT_EQ(
        rows(*scott, "SELECT OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME = 'DEPT_COPY'"), Rows({ { "TABLE" } }));
    EXPECT_EQ(rows(*scott, "SELECT MVIEW_NAME FROM USER_MVIEWS"), Rows());
}

TEST_F(EmbeddedTest, EditorsOfObjectKindsTheEngineDoesNotCreateReadNoRows)
{
    auto admin = logon("KLADMIN", "kladmin");
    const QVariantList ownerAndName = { "SCOTT", "EMP" };
    const QStringList statements = {
        "SELECT CLUSTER_TYPE, HASHKEYS, KEY_SIZE, CACHE, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, "
        "INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL "
        "FROM ALL_CLUSTERS WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME",
        "SELECT HASH_EXPRESSION FROM ALL_CLUSTER_HASH_EXPRESSIONS WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME",
        "SELECT PARTITION_NAME, HIGH_VALUE, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, INMEMORY, TABLESPACE_NAME, "
        "INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, MAX_EXTENT, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, "
        "BUFFER_POOL FROM ALL_TAB_PARTITIONS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY "
        "PARTITION_POSITION",
        "SELECT PARTITION_NAME, HIGH_VALUE, PCT_FREE, ' ', INI_TRANS, MAX_TRANS, 'DISABLED', TABLESPACE_NAME FROM "
        "ALL_IND_PARTITIONS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME ORDER BY PARTITION_POSITION",
        "SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, B.INMEMORY, B.TABLESPACE_NAME FROM "
        "ALL_TAB_PARTITIONS A, ALL_TAB_SUBPARTITIONS B WHERE A.TABLE_OWNER = :OWNER AND A.TABLE_NAME = :NAME AND "
        "B.TABLE_OWNER = :OWNER AND B.TABLE_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME ORDER BY "
        "A.PARTITION_POSITION, B.SUBPARTITION_POSITION",
        "SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, 'DISABLED', B.TABLESPACE_NAME FROM "
        "ALL_IND_PARTITIONS A, ALL_IND_SUBPARTITIONS B WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND "
        "B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME",
        "SELECT COLUMN_NAME FROM SYS.ALL_PART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME ORDER BY "
        "COLUMN_POSITION",
        "SELECT COLUMN_NAME FROM SYS.ALL_SUBPART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME ORDER BY "
        "COLUMN_POSITION",
        "SELECT A.LOG_TABLE, A.ROWIDS, A.PRIMARY_KEY, B.PCT_FREE, B.PCT_USED, B.INI_TRANS, B.MAX_TRANS, "
        "B.TABLESPACE_NAME, B.INITIAL_EXTENT, B.NEXT_EXTENT, B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, B.LOGGING, "
        "B.CACHE FROM DBA_MVIEW_LOGS A, ALL_TABLES B WHERE A.LOG_OWNER = :OWNER AND A.MASTER = :NAME AND A.LOG_OWNER "
        "= B.OWNER AND A.LOG_TABLE = B.TABLE_NAME",
        "SELECT A.LOG_TABLE, A.ROWIDS, A.PRIMARY_KEY FROM USER_MVIEW_LOGS A, ALL_TABLES B WHERE A.LOG_OWNER = :OWNER "
        "AND A.MASTER = :NAME AND A.LOG_OWNER = B.OWNER AND A.LOG_TABLE = B.TABLE_NAME",
    };
    for (const QString& sql : statements) {
        QList<QStringList> result { { "not run" } };
        EXPECT_EQ(oraCode([&] { result = rows(*admin, sql, ownerAndName); }), 0)
            << sql.toStdString() << errorText([&] { rows(*admin, sql, ownerAndName); }).toStdString();
        EXPECT_TRUE(result.isEmpty()) << sql.toStdString();
    }
}

// SCOTT may create materialized views; KLADMIN is the administrator.
class MaterializedViewTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        admin = logon("KLADMIN", "kladmin");
        exec(*admin, "GRANT CREATE MATERIALIZED VIEW TO SCOTT");
        scott = logon("SCOTT", "tiger");
    }
    std::unique_ptr<Connection> admin;
    std::unique_ptr<Connection> scott;
};

TEST_F(MaterializedViewTest, DbmsMviewRefreshRebuildsMaterializedViewsFromTheirQueries)
{
    exec(*scott, "CREATE MATERIALIZED VIEW DEPT_SAL_MV AS SELECT DEPTNO, SUM(SAL) TOTAL FROM EMP GROUP BY DEPTNO");
    exec(*scott, "CREATE MATERIALIZED VIEW \"Dept Copy\" BUILD DEFERRED AS SELECT * FROM DEPT");
    exec(*scott, "CREATE MATERIALIZED VIEW FROZEN BUILD DEFERRED NEVER REFRESH AS SELECT * FROM DEPT");
    exec(*scott, "UPDATE EMP SET SAL = SAL + 1000 WHERE DEPTNO = 10");
    EXPECT_EQ(value(*scott, "SELECT TOTAL FROM DEPT_SAL_MV WHERE DEPTNO = 10"), "8750");

    // The list names views as the editors quote them, with or without their owner; the refresh commits.
    exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('dept_sal_mv, SCOTT.\"Dept Copy\"', 'C'); END;");
    EXPECT_EQ(rows(*scott, "SELECT DEPTNO, TOTAL FROM DEPT_SAL_MV ORDER BY 1"),
        Rows({ { "10", "11750" }, { "20", "10875" }, { "30", "9400" } }));
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM \"Dept Copy\""), "4");
    EXPECT_EQ(rows(*scott,
                  "SELECT MVIEW_NAME, STALENESS, LAST_REFRESH_TYPE FROM USER_MVIEWS WHERE LAST_REFRESH_DATE >= "
                  "SYSDATE - 1 ORDER BY 1"),
        Rows({ { "DEPT_SAL_MV", "FRESH", "COMPLETE" }, { "Dept Copy", "FRESH", "COMPLETE" } }));
    exec(*scott, "ROLLBACK");
    EXPECT_EQ(value(*scott, "SELECT SUM(SAL) FROM EMP WHERE DEPTNO = 10"), "11750");

    // Another user refreshes with ALTER ANY MATERIALIZED VIEW, the query's names still resolving in SCOTT's schema.
    exec(*scott, "DELETE FROM EMP WHERE DEPTNO = 30");
    exec(*scott, "COMMIT");
    exec(*admin, "BEGIN DBMS_MVIEW.REFRESH('SCOTT.DEPT_SAL_MV'); END;");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM DEPT_SAL_MV"), "2");

    auto sales = logon("SALES", "sales");
    EXPECT_EQ(
        errorText([&] { exec(*sales, "BEGIN DBMS_MVIEW.REFRESH('SCOTT.DEPT_SAL_MV'); END;"); }).section(u'\n', 0, 0),
        "ORA-23401: materialized view \"SCOTT\".\"DEPT_SAL_MV\" does not exist");
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('NO_SUCH_MV'); END;"); }), 23401);
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('FROZEN'); END;"); }), 23538);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM FROZEN"), "0");
}

TEST_F(MaterializedViewTest, RefreshGroupsRefreshTheirMaterializedViewsTogether)
{
    exec(*scott, "CREATE MATERIALIZED VIEW EMP_MV AS SELECT EMPNO, SAL FROM EMP");
    exec(*scott, "CREATE MATERIALIZED VIEW DEPT_MV AS SELECT * FROM DEPT");
    exec(*scott, "CREATE MATERIALIZED VIEW \"Sal Sum\" AS SELECT SUM(SAL) S FROM EMP");
    // The block the refresh-group window writes.
    exec(*scott,
        "BEGIN\n  SYS.DBMS_REFRESH.MAKE(\n    'SCOTT.NIGHTLY',\n    'SCOTT.EMP_MV, SCOTT.\"Sal Sum\"',\n"
        "    TO_DATE('2030-01-02 03:00', 'YYYY-MM-DD HH24:MI'),\n    'SYSDATE + 1',\n    FALSE,\n    TRUE,\n    0,\n"
        "    NULL,\n    TRUE,\n    FALSE\n  );\nEND;");
    exec(*scott, "COMMIT");
    const QVariantList group = { "SCOTT", "NIGHTLY" };
    const QString groupRow = "SELECT NEXT_DATE, INTERVAL, ROLLBACK_SEG, PUSH_DEFERRED_RPC,REFRESH_AFTER_ERRORS FROM "
                             "ALL_REFRESH WHERE ROWNER = :OWNER AND RNAME = :NAME";
    const QString members
        = "SELECT RTRIM(OWNER), NAME FROM ALL_REFRESH_CHILDREN WHERE ROWNER = :OWNER AND RNAME= :NAME ORDER BY 2";
    EXPECT_EQ(rows(*scott, groupRow, group).value(0).mid(1), QStringList({ "SYSDATE + 1", "<null>", "Y", "N" }));
    EXPECT_EQ(rows(*scott, members, group), Rows({ { "SCOTT", "EMP_MV" }, { "SCOTT", "Sal Sum" } }));
    EXPECT_EQ(rows(*scott,
                  "SELECT TO_CHAR(NEXT_DATE, 'YYYY-MM-DD HH24:MI'), INTERVAL FROM ALL_REFRESH_CHILDREN WHERE OWNER = "
                  ":OWNER AND NAME = :NAME",
                  { "SCOTT", "EMP_MV" }),
        Rows({ { "2030-01-02 03:00", "SYSDATE + 1" } }));
    EXPECT_EQ(rows(*scott, "SELECT RTRIM(OWNER), NAME, REFRESH_GROUP IS NOT NULL FROM ALL_SNAPSHOTS ORDER BY 2"),
        Rows({ { "SCOTT", "DEPT_MV", "0" }, { "SCOTT", "EMP_MV", "1" }, { "SCOTT", "Sal Sum", "1" } }));
    const QString job = value(*scott, "SELECT JOB FROM USER_REFRESH WHERE RNAME = 'NIGHTLY'");
    EXPECT_EQ(value(*scott, "SELECT WHAT FROM USER_JOBS WHERE JOB = " + job),
        "dbms_refresh.refresh('\"SCOTT\".\"NIGHTLY\"');");

    // REFRESH and the group's job refresh the members and only them.
    exec(*scott, "UPDATE EMP SET SAL = SAL * 2");
    exec(*scott, "INSERT INTO DEPT VALUES (50, 'X', 'Y')");
    exec(*scott, "COMMIT");
    exec(*scott, "BEGIN SYS.DBMS_REFRESH.REFRESH('\"SCOTT\".\"NIGHTLY\"');COMMIT;END;");
    EXPECT_EQ(value(*scott, "SELECT S FROM \"Sal Sum\""), "58050");
    EXPECT_EQ(value(*scott, "SELECT SUM(SAL) FROM EMP_MV"), "58050");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM DEPT_MV"), "4");
    exec(*scott, "UPDATE EMP SET SAL = SAL / 2");
    exec(*scott, "COMMIT");
    exec(*scott, "BEGIN DBMS_JOB.RUN(" + job + "); END;");
    EXPECT_EQ(value(*scott, "SELECT S FROM \"Sal Sum\""), "29025");

    // ADD, CHANGE and SUBTRACT; a view is in one group at most, and moves only with LAX.
    const QString schedule
        = "SELECT TO_CHAR(NEXT_DATE, 'YYYY-MM-DD HH24:MI:SS') || ' ' || INTERVAL FROM USER_REFRESH WHERE RNAME = "
          "'NIGHTLY'";
    const QString nextDate = value(*scott, schedule).section(u' ', 0, 1);
    EXPECT_EQ(value(*scott, "SELECT TO_CHAR(SYSDATE + 1, 'YYYY-MM-DD') FROM DUAL"), nextDate.left(10))
        << "the job moved on by its interval";
    exec(*scott,
        "BEGIN DBMS_REFRESH.ADD('nightly', 'dept_mv'); DBMS_REFRESH.CHANGE('NIGHTLY', interval => 'SYSDATE + 7'); "
        "END;");
    EXPECT_EQ(rows(*scott, members, group).size(), 3);
    EXPECT_EQ(value(*scott, schedule), nextDate + " SYSDATE + 7");
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_REFRESH.MAKE('ONCE', 'DEPT_MV', NULL, NULL); END;"); }), 23410);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_REFRESH"), "1");
    exec(*scott, "BEGIN DBMS_REFRESH.MAKE('ONCE', 'DEPT_MV', NULL, NULL, implicit_destroy => TRUE, lax => TRUE); END;");
    EXPECT_EQ(rows(*scott,
                  "SELECT RNAME, TO_CHAR(NEXT_DATE, 'YYYY-MM-DD'), IMPLICIT_DESTROY FROM USER_REFRESH_CHILDREN WHERE "
                  "NAME = 'DEPT_MV'"),
        Rows({ { "ONCE", "4000-01-01", "Y" } }));
    EXPECT_EQ(errorText([&] {
        exec(*scott, "BEGIN DBMS_REFRESH.SUBTRACT('NIGHTLY', 'DEPT_MV'); END;");
    }).section(u'\n', 0, 0),
        "ORA-23411: materialized view \"SCOTT\".\"DEPT_MV\" is not in refresh group \"SCOTT\".\"NIGHTLY\"");
    const QString jobs = "SELECT COUNT(*) FROM USER_JOBS";
    EXPECT_EQ(value(*scott, jobs), "2");
    exec(*scott, "BEGIN DBMS_REFRESH.SUBTRACT('ONCE', 'DEPT_MV'); END;");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_REFRESH WHERE RNAME = 'ONCE'"), "0");
    EXPECT_EQ(value(*scott, jobs), "1");

    // A dropped view leaves its group; DESTROY leaves the views.
    exec(*scott, "DROP MATERIALIZED VIEW EMP_MV");
    EXPECT_EQ(rows(*scott, members, group), Rows({ { "SCOTT", "Sal Sum" } }));
    exec(*scott, "BEGIN SYS.DBMS_REFRESH.DESTROY('\"SCOTT\".\"NIGHTLY\"');COMMIT;END;");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM ALL_REFRESH_CHILDREN"), "0");
    EXPECT_EQ(value(*scott, jobs), "0");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_MVIEWS"), "2");
}

TEST_F(MaterializedViewTest, RefreshGroupsRefuseWhatTheSessionMayNotDo)
{
    exec(*scott, "CREATE MATERIALIZED VIEW DEPT_MV AS SELECT * FROM DEPT");
    exec(*scott, "BEGIN DBMS_REFRESH.MAKE('G', 'DEPT_MV', SYSDATE + 1, 'SYSDATE + 1'); END;");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM ALL_REFRESH WHERE ROWNER = 'SCOTT'"), "0") << "not committed yet";
    exec(*scott, "COMMIT");
    EXPECT_EQ(
        errorText([&] { exec(*scott, "BEGIN DBMS_REFRESH.MAKE('G', '', NULL, NULL); END;"); }).section(u'\n', 0, 0),
        "ORA-23403: refresh group \"SCOTT\".\"G\" already exists");
    EXPECT_EQ(
        oraCode([&] { exec(*scott, "BEGIN DBMS_REFRESH.MAKE('H', 'DEPT_MV, NO_MV', NULL, NULL); END;"); }), 23401);
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_REFRESH.MAKE('H', 'A.B.C', NULL, NULL); END;"); }), 23407);
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_REFRESH.MAKE('H', '', NULL, 'SYSDATE - 1'); END;"); }), 23420);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_REFRESH WHERE RNAME = 'H'"), "0");
    EXPECT_EQ(oraCode([&] { exec(*scott, "BEGIN DBMS_REFRESH.REFRESH('NO_GROUP'); END;"); }), 23404);

    auto sales = logon("SALES", "sales");
    EXPECT_EQ(oraCode([&] { exec(*sales, "BEGIN DBMS_REFRESH.DESTROY('SCOTT.G'); END;"); }), 23404);
    EXPECT_EQ(oraCode([&] { exec(*sales, "BEGIN DBMS_REFRESH.MAKE('SCOTT.H', '', NULL, NULL); END;"); }), 23406);
    EXPECT_EQ(value(*sales, "SELECT COUNT(*) FROM ALL_REFRESH"), "0");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM ALL_REFRESH WHERE ROWNER = 'SCOTT'"), "1");
    exec(*admin, "BEGIN DBMS_REFRESH.REFRESH('SCOTT.G'); DBMS_REFRESH.DESTROY('SCOTT.G'); END;");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM DBA_REFRESH"), "0");
}

TEST_F(MaterializedViewTest, StartWithAndNextScheduleTheRefreshAsTheJobOfARefreshGroup)
{
    // The statements the materialized-view editor writes.
    exec(*scott,
        "CREATE MATERIALIZED VIEW SCOTT.\"EMP_MV\"\nREFRESH COMPLETE ON DEMAND\nSTART WITH TO_DATE('2030/01/02 "
        "03:04:05', 'yyyy/MM/dd HH24:MI:SS') NEXT SYSDATE + 1\nFOR UPDATE\nAS\nSELECT EMPNO, SAL FROM EMP\n");
    exec(*scott, "CREATE MATERIALIZED VIEW WEEKLY REFRESH FORCE NEXT SYSDATE + 7 AS SELECT * FROM DEPT");
    exec(*scott, "CREATE MATERIALIZED VIEW ONCE REFRESH START WITH SYSDATE + 1 AS SELECT * FROM DEPT");
    exec(*scott, "CREATE MATERIALIZED VIEW PLAIN AS SELECT * FROM DEPT");
    // Each view with a schedule is the member of a group of its own name, whose job refreshes the group.
    const QString groups = "SELECT R.RNAME, C.NAME, R.IMPLICIT_DESTROY, R.INTERVAL, J.WHAT FROM USER_REFRESH R JOIN "
                           "USER_REFRESH_CHILDREN C ON C.RNAME = R.RNAME JOIN USER_JOBS J ON J.JOB = R.JOB ORDER BY 1";
    EXPECT_EQ(rows(*scott, groups),
        Rows({ { "EMP_MV", "EMP_MV", "Y", "SYSDATE + 1", "dbms_refresh.refresh('\"SCOTT\".\"EMP_MV\"');" },
            { "ONCE", "ONCE", "Y", "<null>", "dbms_refresh.refresh('\"SCOTT\".\"ONCE\"');" },
            { "WEEKLY", "WEEKLY", "Y", "SYSDATE + 7", "dbms_refresh.refresh('\"SCOTT\".\"WEEKLY\"');" } }));
    // NEXT_DATE: START WITH, or else NEXT as it evaluates now. The editor's schedule query and the older naming.
    const QString schedule = "SELECT TO_CHAR(NEXT_DATE, 'YYYY-MM-DD HH24:MI:SS'), INTERVAL FROM ALL_REFRESH_CHILDREN "
                             "WHERE OWNER = :OWNER AND NAME = :NAME";
    EXPECT_EQ(rows(*scott, schedule, { "SCOTT", "EMP_MV" }), Rows({ { "2030-01-02 03:04:05", "SYSDATE + 1" } }));
    EXPECT_EQ(rows(*scott,
                  "SELECT NAME, ROUND(START_WITH - SYSDATE), NEXT FROM USER_SNAPSHOTS WHERE NAME IN ('WEEKLY', "
                  "'ONCE') ORDER BY 1"),
        Rows({ { "ONCE", "1", "<null>" }, { "WEEKLY", "7", "SYSDATE + 7" } }));
    EXPECT_EQ(rows(*scott, schedule, { "SCOTT", "PLAIN" }), Rows());

    // The job refreshes the view; a NEXT that has passed is refused, and nothing is made.
    exec(*scott, "UPDATE EMP SET SAL = SAL + 1");
    exec(*scott, "COMMIT");
    exec(*scott,
        "BEGIN DBMS_JOB.RUN(" + value(*scott, "SELECT JOB FROM USER_REFRESH WHERE RNAME = 'EMP_MV'") + "); END;");
    EXPECT_EQ(value(*scott, "SELECT SUM(SAL) FROM EMP_MV"), "29039");
    EXPECT_EQ(errorText([&] {
        exec(*scott, "CREATE MATERIALIZED VIEW LATE REFRESH NEXT SYSDATE - 1 AS SELECT * FROM DEPT");
    }),
        "ORA-23420: interval must evaluate to a time in the future");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'LATE'"), "0");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_REFRESH WHERE RNAME = 'LATE'"), "0");

    // ALTER: the editor's START WITH ... NEXT NULL, NEXT alone, and a first schedule for a view without one.
    exec(*scott,
        "ALTER MATERIALIZED VIEW \"SCOTT\".\"EMP_MV\"\nREFRESH  ON DEMAND\nSTART WITH TO_DATE('2031/05/06', "
        "'yyyy/MM/dd') NEXT NULL\n");
    EXPECT_EQ(rows(*scott, schedule, { "SCOTT", "EMP_MV" }), Rows({ { "2031-05-06 00:00:00", "<null>" } }));
    // The group of the view, the days to its next refresh and the interval.
    const QString scheduleOf = "SELECT RNAME || ' ' || ROUND(NEXT_DATE - SYSDATE) || ' ' || INTERVAL FROM "
                               "USER_REFRESH_CHILDREN WHERE NAME = :NAME";
    const QList<std::tuple<QString, QString, QString>> alterations = {
        { "ALTER MATERIALIZED VIEW ONCE REFRESH NEXT SYSDATE + 3", "ONCE", "ONCE 3 SYSDATE + 3" },
        { "ALTER MATERIALIZED VIEW PLAIN REFRESH COMPLETE START WITH SYSDATE + 2 NEXT SYSDATE + 5", "PLAIN",
            "PLAIN 2 SYSDATE + 5" },
        { "ALTER MATERIALIZED VIEW PLAIN REFRESH START WITH SYSDATE + 1", "PLAIN", "PLAIN 1 SYSDATE + 5" },
    };
    for (const auto& [sql, view, expected] : alterations) {
        exec(*scott, sql);
        EXPECT_EQ(value(*scott, scheduleOf, { view }), expected) << sql.toStdString();
    }
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW PLAIN REFRESH NEXT SYSDATE - 1"); }), 23420);
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW PLAIN REFRESH START WITH"); }), 921);

    // A view in a group of another name: ALTER schedules that group's job; DROP leaves the group to its others.
    exec(*scott, "CREATE MATERIALIZED VIEW SAL_MV AS SELECT SUM(SAL) S FROM EMP");
    exec(*scott, "BEGIN DBMS_REFRESH.MAKE('NIGHTLY', 'SAL_MV, WEEKLY', NULL, NULL, lax => TRUE); END;");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_REFRESH WHERE RNAME = 'WEEKLY'"), "0");
    exec(*scott, "ALTER MATERIALIZED VIEW SAL_MV REFRESH START WITH SYSDATE + 4 NEXT SYSDATE + 8");
    EXPECT_EQ(value(*scott, scheduleOf, { "SAL_MV" }), "NIGHTLY 4 SYSDATE + 8");
    EXPECT_EQ(value(*scott, scheduleOf, { "WEEKLY" }), "NIGHTLY 4 SYSDATE + 8");
    exec(*scott, "DROP MATERIALIZED VIEW SAL_MV");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_REFRESH_CHILDREN WHERE RNAME = 'NIGHTLY'"), "1");

    // DROP takes a view's own group and its job with it; a group of the name taken already is refused.
    const QString jobs = "SELECT COUNT(*) FROM USER_JOBS";
    EXPECT_EQ(value(*scott, jobs), "4");
    exec(*scott, "DROP MATERIALIZED VIEW EMP_MV");
    EXPECT_EQ(
        rows(*scott, "SELECT RNAME FROM USER_REFRESH ORDER BY 1"), Rows({ { "NIGHTLY" }, { "ONCE" }, { "PLAIN" } }));
    EXPECT_EQ(value(*scott, jobs), "3");
    EXPECT_EQ(errorText([&] {
        exec(*scott, "CREATE MATERIALIZED VIEW NIGHTLY REFRESH NEXT SYSDATE + 1 AS SELECT * FROM DEPT");
    }),
        "ORA-23403: refresh group \"SCOTT\".\"NIGHTLY\" already exists");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_MVIEWS WHERE MVIEW_NAME = 'NIGHTLY'"), "0");
}

TEST_F(MaterializedViewTest, TheJobRunnerRefreshesAViewWhenItsStartComes)
{
    // Built empty, the view has rows only once its job has refreshed it; nothing else races with the runner.
    exec(*scott,
        "CREATE MATERIALIZED VIEW SAL_MV BUILD DEFERRED REFRESH COMPLETE START WITH SYSDATE + 1 / 86400 AS SELECT "
        "SUM(SAL) S FROM EMP");
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM SAL_MV"), "0");
    // Without NEXT the job has done its work and is gone; the group stays, with no next date.
    const Rows groupWithoutJob { { "SAL_MV", "<null>" } };
    const auto refreshed = [&] {
        return value(*scott, "SELECT COUNT(*) FROM SAL_MV") == "1"
            && rows(*scott, "SELECT RNAME, NEXT_DATE FROM USER_REFRESH") == groupWithoutJob;
    };
    QElapsedTimer timer;
    timer.start();
    while (!refreshed() && timer.elapsed() < 30000)
        QThread::msleep(100);
    EXPECT_EQ(value(*scott, "SELECT S FROM SAL_MV"), "29025");
    EXPECT_EQ(rows(*scott, "SELECT RNAME, NEXT_DATE FROM USER_REFRESH"), groupWithoutJob);
}

TEST_F(MaterializedViewTest, AChangeToAMasterTableLeavesTheMaterializedViewToCompileAndStaleUntilRefreshed)
{
    exec(*scott, "CREATE MATERIALIZED VIEW DEPT_SAL_MV AS SELECT DEPTNO, SUM(SAL) TOTAL FROM EMP GROUP BY DEPTNO");
    const QString state
        = "SELECT M.STALENESS, M.COMPILE_STATE, O.STATUS, NVL2(M.STALE_SINCE, 'SINCE', 'NONE') FROM "
          "ALL_MVIEWS M JOIN ALL_OBJECTS O ON O.OWNER = M.OWNER AND O.OBJECT_NAME = M.MVIEW_NAME AND "
          "O.OBJECT_TYPE = 'MATERIALIZED VIEW' WHERE M.OWNER = 'SCOTT' AND M.MVIEW_NAME = 'DEPT_SAL_MV'";
    const Rows fresh { { "FRESH", "VALID", "VALID", "NONE" } };
    const Rows changed { { "NEEDS_COMPILE", "NEEDS_COMPILE", "INVALID", "SINCE" } };
    EXPECT_EQ(rows(*scott, state), fresh);
    EXPECT_EQ(rows(*scott, "SELECT REFERENCED_NAME, REFERENCED_TYPE FROM USER_DEPENDENCIES WHERE NAME = 'DEPT_SAL_MV'"),
        Rows({ { "EMP", "TABLE" } }));

    // The changing session sees its change at once, the others when it commits; a rollback takes it back.
    exec(*scott, "UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7839");
    EXPECT_EQ(rows(*scott, state), changed);
    EXPECT_EQ(rows(*admin, state), fresh);
    exec(*scott, "ROLLBACK");
    EXPECT_EQ(rows(*scott, state), fresh);
    exec(*scott, "UPDATE EMP SET SAL = SAL + 1 WHERE EMPNO = 7839");
    exec(*scott, "COMMIT");
    EXPECT_EQ(rows(*admin, state), changed);

    // Compiled it is valid and still stale; a refresh makes it fresh.
    exec(*scott, "ALTER MATERIALIZED VIEW DEPT_SAL_MV COMPILE");
    EXPECT_EQ(rows(*scott, state), Rows({ { "STALE", "VALID", "VALID", "SINCE" } }));
    exec(*scott, "UPDATE EMP SET SAL = SAL - 1 WHERE EMPNO = 7839");
    EXPECT_EQ(rows(*scott, state), changed);
    exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('DEPT_SAL_MV'); END;");
    EXPECT_EQ(rows(*admin, state), fresh);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM USER_MVIEWS WHERE LAST_REFRESH_DATE >= SYSDATE - 1 / 24"), "1");

    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER MATERIALIZED VIEW NO_SUCH_MV COMPILE"); }), 12003);
}

TEST_F(MaterializedViewTest, EveryKindOfChangeToAMasterMakesItsMaterializedViewsStale)
{
    exec(*scott, "CREATE TABLE BONUS_LOG(EMPNO NUMBER PRIMARY KEY, AMOUNT NUMBER)");
    exec(*scott, "INSERT INTO BONUS_LOG VALUES (7839, 100)");
    exec(*scott, "CREATE VIEW BIG_BONUS AS SELECT * FROM BONUS_LOG WHERE AMOUNT > 50");
    exec(*scott, "CREATE MATERIALIZED VIEW BONUS_MV AS SELECT * FROM BIG_BONUS");
    exec(*scott, "CREATE MATERIALIZED VIEW DEPT_MV AS SELECT * FROM DEPT");
    exec(*scott, "CREATE MATERIALIZED VIEW LATER_MV BUILD DEFERRED AS SELECT * FROM BONUS_LOG");
    exec(*scott, "COMMIT");
    const QString staleness = "SELECT MVIEW_NAME, STALENESS FROM USER_MVIEWS ORDER BY 1";
    struct Case
    {
        const char* statement;
        const char* bonusStaleness; // through the view
    };
    const Case cases[] = {
        { "INSERT INTO BONUS_LOG VALUES (7900, 10)", "NEEDS_COMPILE" },
        { "UPDATE BONUS_LOG SET AMOUNT = 200", "NEEDS_COMPILE" },
        { "UPDATE BONUS_LOG SET AMOUNT = 1 WHERE 1 = 0", "FRESH" },
        { "DELETE FROM BONUS_LOG WHERE EMPNO = 7839", "NEEDS_COMPILE" },
        { "MERGE INTO BONUS_LOG B USING DUAL ON (B.EMPNO = 7839) WHEN MATCHED THEN UPDATE SET AMOUNT = 5",
            "NEEDS_COMPILE" },
        { "BEGIN INSERT INTO BONUS_LOG VALUES (7901, 60); END;", "NEEDS_COMPILE" },
        { "TRUNCATE TABLE BONUS_LOG", "NEEDS_COMPILE" },
    };
    for (const Case& c : cases) {
        exec(*scott, c.statement);
        // A materialized view never built stays unusable; one on other tables stays fresh.
        EXPECT_EQ(rows(*scott, staleness),
            Rows({ { "BONUS_MV", c.bonusStaleness }, { "DEPT_MV", "FRESH" }, { "LATER_MV", "UNUSABLE" } }))
            << c.statement;
        exec(*scott, "ROLLBACK");
        exec(*scott, "BEGIN DBMS_MVIEW.REFRESH('BONUS_MV'); END;");
    }
}
