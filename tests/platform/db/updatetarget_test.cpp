#include "embeddedfixture.h"
#include "platform/db/oci/updatetarget.h"
#include "platform/db/records/rowidselect.h"

#include <gtest/gtest.h>

using namespace platform::db;
using namespace platform::db::oci;

TEST(OciUpdateTarget, OnlyPlainSingleTableQueriesAreUpdatable)
{
    const struct
    {
        const char* sql;
        const char* owner;
        const char* table;
    } cases[] = {
        { "SELECT T.*, ROWID FROM SCOTT.EMP T WHERE DEPTNO = :D ORDER BY 1", "SCOTT", "EMP" },
        { "select a, rowid from emp", "", "EMP" },
        { "SELECT A FROM \"Mixed Case\" x FOR UPDATE NOWAIT", "", "Mixed Case" },
        { "SELECT (SELECT MAX(B) FROM OTHER) M, A FROM T /* FROM X, Y */ WHERE A IN (SELECT C FROM U)", "", "T" },
        { "SELECT A FROM T, U", "", "" },
        { "SELECT A FROM T JOIN U ON T.A = U.A", "", "" },
        { "SELECT DISTINCT A FROM T", "", "" },
        { "SELECT A, COUNT(*) FROM T GROUP BY A", "", "" },
        { "SELECT A FROM T UNION SELECT A FROM U", "", "" },
        { "SELECT A FROM (SELECT A FROM T)", "", "" },
        { "SELECT * FROM (SELECT A, ROWID FROM S.T WHERE A > 1) WHERE ROWNUM <= 50", "S", "T" },
        { "SELECT * FROM (SELECT * FROM (SELECT A FROM T) V) W", "", "T" },
        { "SELECT * FROM (SELECT A FROM T, U) WHERE ROWNUM <= 5", "", "" },
        { "SELECT * FROM (SELECT A FROM T) X, U", "", "" },
        { "SELECT * FROM (SELECT DISTINCT A FROM T)", "", "" },
        { "SELECT * FROM (SELECT A FROM T", "", "" },
        { "SELECT A FROM T@REMOTE", "", "" },
        { "WITH W AS (SELECT 1 A FROM DUAL) SELECT A FROM W", "", "" },
        { "UPDATE T SET A = 1", "", "" },
        { "SELECT 'unclosed FROM T", "", "" },
    };
    for (const auto& c : cases) {
        const UpdateTarget target = updateTargetOf(QString::fromUtf8(c.sql), {});
        EXPECT_EQ(target.owner.toStdString(), c.owner) << c.sql;
        EXPECT_EQ(target.table.toStdString(), c.table) << c.sql;
    }
}

TEST(RowIdSelect, OnlyAQueryOfAllColumnsOfOneTableGetsTheRowId)
{
    const struct
    {
        const char* sql;
        const char* withRowId;
    } cases[] = {
        { "SELECT * FROM EMP", "SELECT EMP.*, ROWID FROM EMP" },
        { "select * from scott.emp e where sal > 1000 order by 1",
            "select e.*, ROWID from scott.emp e where sal > 1000 order by 1" },
        { "SELECT * FROM \"Mixed Case\"\nFOR UPDATE",
            "SELECT \"Mixed Case\".*, ROWID FROM \"Mixed Case\"\nFOR UPDATE" },
        { "SELECT * FROM EMP WHERE DEPTNO IN (SELECT DEPTNO FROM DEPT GROUP BY DEPTNO)",
            "SELECT EMP.*, ROWID FROM EMP WHERE DEPTNO IN (SELECT DEPTNO FROM DEPT GROUP BY DEPTNO)" },
        { "SELECT /* all */ * FROM EMP", "SELECT /* all */ EMP.*, ROWID FROM EMP" },
        { "SELECT EMPNO FROM EMP", "" },
        { "SELECT * FROM EMP, DEPT", "" },
        { "SELECT * FROM EMP E JOIN DEPT D ON E.DEPTNO = D.DEPTNO", "" },
        { "SELECT * FROM EMP NATURAL JOIN DEPT", "" },
        { "SELECT DISTINCT * FROM EMP", "" },
        { "SELECT * FROM EMP UNION SELECT * FROM EMP", "" },
        { "SELECT * FROM (SELECT * FROM EMP)", "" },
        { "SELECT * FROM EMP@REMOTE", "" },
        { "WITH W AS (SELECT 1 A FROM DUAL) SELECT * FROM W", "" },
        { "SELECT * FROM 'unclosed", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectWithRowId(QString::fromUtf8(c.sql)).toStdString(), c.withRowId) << c.sql;
}

TEST(OciUpdateTarget, RowIdColumnIsTheFirstOfItsType)
{
    std::vector<ColumnInfo> columns(3);
    columns[0].type = FieldType::String;
    columns[1].type = FieldType::RowId;
    columns[2].type = FieldType::RowId;
    EXPECT_EQ(updateTargetOf("SELECT A, ROWID, ROWID FROM T", columns).rowIdColumn, 1);
    EXPECT_EQ(updateTargetOf("SELECT A FROM T", { columns[0] }).rowIdColumn, -1);
}

TEST_F(EmbeddedTest, UpdateTargetFollowsPrivateAndPublicSynonymsAsTheServerDoes)
{
    auto system = logon("SYSTEM", "kldemo");
    exec(*system, "CREATE PUBLIC SYNONYM DEPT FOR SALES.PRODUCTS");
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE SYNONYM CHAIN FOR EMPLOYEES_OF_SCOTT");
    const DictionaryQuery dictionary = [&](const QString& sql, const std::vector<BindValue>& binds) {
        return scott->session().execute(sql, binds, {});
    };
    const struct
    {
        const char* sql;
        const char* owner;
        const char* table;
    } cases[] = {
        { "SELECT ENAME, ROWID FROM EMP", "SCOTT", "EMP" },
        { "SELECT E.*, ROWID FROM EMPLOYEES_OF_SCOTT E", "SCOTT", "EMP" },
        { "SELECT ENAME, ROWID FROM SCOTT.EMPLOYEES_OF_SCOTT", "SCOTT", "EMP" },
        { "SELECT ENAME, ROWID FROM CHAIN", "SCOTT", "EMP" },
        { "SELECT P.*, ROWID FROM SALES_PRODUCTS P", "SALES", "PRODUCTS" },
        { "SELECT DNAME, ROWID FROM DEPT", "SCOTT", "DEPT" },
        { "SELECT * FROM (SELECT ENAME, ROWID FROM EMPLOYEES_OF_SCOTT) WHERE ROWNUM <= 5", "SCOTT", "EMP" },
    };
    for (const auto& c : cases) {
        Query query(scott.get());
        query.setSql(QString::fromUtf8(c.sql));
        query.open();
        const UpdateTarget resolved = resolveUpdateTarget(updateTargetOf(query.sql(), {}), dictionary);
        EXPECT_EQ(resolved.owner.toStdString(), c.owner) << c.sql;
        EXPECT_EQ(resolved.table.toStdString(), c.table) << c.sql;
        EXPECT_EQ(query.updateTarget().owner, resolved.owner) << "as the embedded database resolves it: " << c.sql;
        EXPECT_EQ(query.updateTarget().table, resolved.table) << c.sql;
    }
    EXPECT_FALSE(resolveUpdateTarget(updateTargetOf("SELECT A FROM T, U", {}), dictionary).isValid());

    Query limited(scott.get());
    limited.setSql("SELECT * FROM (SELECT ENAME, ROWID FROM EMP) WHERE ROWNUM <= 5");
    limited.open();
    EXPECT_EQ(limited.updateTarget().rowIdColumn, 1);
}
