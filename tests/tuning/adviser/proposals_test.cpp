#include "tuning/adviser/advisersql.h"
#include "tuning/adviser/proposals.h"

#include <gtest/gtest.h>

using namespace proposals;

TEST(IndexProposals, ConditionGroupsGiveCyclicColumnListsPerTable)
{
    // SELECT * FROM EMP E WHERE E.DEPTNO = 10 AND E.JOB = 'X' OR E.SAL > 1
    QList<TConditionWord> words
        = ConditionWords({ "E.DEPTNO", "=", "10", "AND", "E.JOB", "=", "'X'", "OR", "E.SAL", ">", "1" });
    ASSERT_EQ(GroupCount(words), 2);
    const auto none = [](const QString&) { return false; };
    const QStringList group0 = GroupColumns(words, 0, "EMP", "E", none);
    EXPECT_EQ(group0, (QStringList { "DEPTNO", "JOB" }));
    EXPECT_EQ(ColumnLists(group0, 2), (QList<QStringList> { { "DEPTNO", "JOB" }, { "JOB", "DEPTNO" } }));
    EXPECT_EQ(GroupColumns(words, 1, "EMP", "E", none), QStringList { "SAL" });
    EXPECT_EQ(ColumnLists({ "A", "B", "C" }, 2), (QList<QStringList> { { "A", "B" }, { "B", "C" }, { "C", "A" } }));
    EXPECT_EQ(ColumnLists({ "A", "B" }, 1), (QList<QStringList> { { "A" }, { "B" } }));
    EXPECT_TRUE(ColumnLists({}, 2).isEmpty());
}

TEST(IndexProposals, AnUnqualifiedColumnGoesToTheFirstTableThatHasIt)
{
    QList<TConditionWord> words = ConditionWords({ "DNAME", "=", "'X'", "AND", "\"Loc\"", "=", "'Y'" });
    EXPECT_EQ(words[4].Column, "Loc") << "a quoted name keeps its case";
    const auto empHas = [](const QString& column) { return column == "DNAME"; };
    const auto deptHas = [](const QString& column) { return column == "DNAME" || column == "Loc"; };
    EXPECT_EQ(GroupColumns(words, 0, "EMP", "", empHas), QStringList { "DNAME" });
    EXPECT_EQ(GroupColumns(words, 0, "DEPT", "", deptHas), QStringList { "Loc" });
}

TEST(IndexProposals, TheStatementsQuoteEveryNameOnce)
{
    EXPECT_EQ(advisersql::CreateIndex("IDX_T", "", "T", { "A", "b c" }), "CREATE INDEX IDX_T ON T(A,\"b c\")");
    EXPECT_EQ(advisersql::CreateIndex("IDX_T", "SCOTT", "T", { "A" }), "CREATE INDEX SCOTT.IDX_T ON SCOTT.T(A)");
    EXPECT_EQ(advisersql::DropIndex("SCOTT", "my index"), "DROP INDEX SCOTT.\"my index\"");
}
