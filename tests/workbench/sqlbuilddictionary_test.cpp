#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/recorder.h"
#include "support/embeddedfixture.h"
#include "workbench/sqlbuilddictionary.h"

#include <gtest/gtest.h>

namespace {

class SqlBuildDictionaryTest : public EmbeddedTest
{
};

TEST_F(SqlBuildDictionaryTest, TableBoxesReadColumnsAndKeyFollowingSynonyms)
{
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "CREATE PUBLIC SYNONYM PDEPT FOR SCOTT.DEPT");
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE SYNONYM STAFF FOR EMP");
    TSqlBuildDictionary dictionary(*scott);

    QStringList columns, keys;
    dictionary.ReadTable("SCOTT", "STAFF", columns, keys);
    EXPECT_EQ(columns, (QStringList { "EMPNO", "ENAME", "JOB", "MGR", "HIREDATE", "SAL", "COMM", "DEPTNO" }));
    EXPECT_EQ(keys, QStringList { "EMPNO" });

    // A name the user does not own falls back to the public synonym.
    platform::db::StatementLog sent;
    dictionary.ReadTable("SCOTT", "PDEPT", columns, keys);
    EXPECT_EQ(columns, (QStringList { "DEPTNO", "DNAME", "LOC" }));
    EXPECT_EQ(keys, QStringList { "DEPTNO" });
    // Every name goes to the server as a bind.
    ASSERT_FALSE(sent.texts().isEmpty());
    for (const QString& text : sent.texts())
        EXPECT_FALSE(text.contains("PDEPT")) << text.toStdString();

    // A lower-case name is no table: the box stays without columns.
    dictionary.ReadTable("SCOTT", "emp", columns, keys);
    EXPECT_TRUE(columns.isEmpty());
}

TEST_F(SqlBuildDictionaryTest, InlineViewsGiveTheirResultColumnsAndErrorsNone)
{
    auto scott = logon("SCOTT", "tiger");
    TSqlBuildDictionary dictionary(*scott);
    EXPECT_EQ(
        dictionary.ReadQueryColumns("SELECT ENAME, SAL * 12 YEARLY FROM EMP"), (QStringList { "ENAME", "YEARLY" }));
    EXPECT_TRUE(dictionary.ReadQueryColumns("SELECT NOPE FROM EMP").isEmpty());
}

TEST_F(SqlBuildDictionaryTest, ObjectListFiltersKindsAndTheRecycleBin)
{
    const TSqlBuildDictionary::TObjectKinds views { false, true, false };
    EXPECT_EQ(TSqlBuildDictionary::ObjectListSQL(views, 99999, true),
        "SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN ('VIEW') AND OWNER = :OWNER");
    EXPECT_TRUE(TSqlBuildDictionary::ObjectListSQL({}, 100000, true).endsWith("FROM DBA_RECYCLEBIN)"));
    EXPECT_TRUE(TSqlBuildDictionary::ObjectListSQL({}, 100000, false).endsWith("FROM USER_RECYCLEBIN)"));

    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE GONE (ID NUMBER)");
    exec(*scott, "DROP TABLE GONE");
    TSqlBuildDictionary dictionary(*scott);
    QStringList tables;
    for (const auto& entry : dictionary.ReadObjects("SCOTT", { true, false, false }, 190000, false)) {
        EXPECT_EQ(entry.Type, "TABLE");
        tables << entry.Name;
    }
    EXPECT_TRUE(tables.contains("EMP"));
    EXPECT_TRUE(tables.contains("DEPT"));
    EXPECT_FALSE(tables.contains("GONE"));
}

} // namespace
