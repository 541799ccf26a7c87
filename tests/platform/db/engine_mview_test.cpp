#include "embeddedfixture.h"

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
        "START WITH SYSDATE NEXT SYSDATE + 1 AS SELECT DEPTNO, SUM(SAL) TOTAL FROM EMP GROUP BY DEPTNO");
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
