#include "platform/db/oci/updatetarget.h"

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

TEST(OciUpdateTarget, RowIdColumnIsTheFirstOfItsType)
{
    std::vector<ColumnInfo> columns(3);
    columns[0].type = FieldType::String;
    columns[1].type = FieldType::RowId;
    columns[2].type = FieldType::RowId;
    EXPECT_EQ(updateTargetOf("SELECT A, ROWID, ROWID FROM T", columns).rowIdColumn, 1);
    EXPECT_EQ(updateTargetOf("SELECT A FROM T", { columns[0] }).rowIdColumn, -1);
}
