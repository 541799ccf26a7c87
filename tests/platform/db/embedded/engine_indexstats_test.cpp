// ANALYZE INDEX ... VALIDATE STRUCTURE with INDEX_STATS, index usage monitoring in DBA_OBJECT_USAGE, and the
// recompile of an invalid unit.
#include "support/embeddedfixture.h"

namespace {

TEST_F(EmbeddedTest, ValidatedIndexStructureShowsInIndexStatsOfTheSessionOnly)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "CREATE TABLE IS_T (A NUMBER, B VARCHAR2(10))");
    exec(*scott, "CREATE INDEX IS_IX ON IS_T (A, B)");
    // An empty QVariant binds null. The third row still gets a leaf entry because A is set, so
    // there are 3 entries, 2 distinct keys, and the key (1, x) occurs twice.
    for (const QVariantList& row : QList<QVariantList> { { 1, "x" }, { 1, "x" }, { 2, {} }, { {}, {} } })
        exec(*scott, "INSERT INTO IS_T VALUES (:A, :B)", row);
    // INDEX_STATS has no row until this session has analyzed an index.
    EXPECT_TRUE(rows(*scott, "SELECT NAME FROM INDEX_STATS").isEmpty());
    exec(*scott, "ANALYZE INDEX SCOTT.IS_IX VALIDATE STRUCTURE");
    // the row with a wholly null key has no leaf entry
    EXPECT_EQ(rows(*scott, "SELECT NAME, LF_ROWS, DEL_LF_ROWS, DISTINCT_KEYS, MOST_REPEATED_KEY FROM INDEX_STATS"),
        QList<QStringList>({ { "IS_IX", "3", "0", "2", "2" } }));
    auto other = logon("SCOTT", "tiger");
    EXPECT_TRUE(rows(*other, "SELECT NAME FROM INDEX_STATS").isEmpty()) << "each session sees its own";
    EXPECT_EQ(oraCode([&] { exec(*scott, "ANALYZE INDEX SCOTT.NO_SUCH VALIDATE STRUCTURE"); }), 1418);
    auto sales = logon("SALES", "sales");
    // SALES may not analyze SCOTT's index. Any error satisfies this check, as the number is not
    // compared.
    EXPECT_NE(oraCode([&] { exec(*sales, "ANALYZE INDEX SCOTT.IS_IX VALIDATE STRUCTURE"); }), 0);
}

TEST_F(EmbeddedTest, MonitoredIndexesOfEveryOwnerInDbaObjectUsage)
{
    auto scott = logon("SCOTT", "tiger");
    exec(*scott, "ALTER INDEX SCOTT.PK_EMP MONITORING USAGE");
    auto admin = logon("KLADMIN", "kladmin");
    // KLADMIN does not own the index, so this row shows that the DBA view reaches across owners.
    EXPECT_EQ(rows(*admin, "SELECT OWNER, INDEX_NAME, TABLE_NAME, MONITORING FROM DBA_OBJECT_USAGE"),
        QList<QStringList>({ { "SCOTT", "PK_EMP", "EMP", "YES" } }));
    EXPECT_TRUE(rows(*admin, "SELECT INDEX_NAME FROM V$OBJECT_USAGE").isEmpty()) << "V$OBJECT_USAGE is the user's own";
    exec(*scott, "ALTER INDEX SCOTT.PK_EMP NOMONITORING USAGE");
    // Ending the monitoring keeps the row and turns its flag to NO instead of removing it.
    EXPECT_EQ(value(*admin, "SELECT MONITORING FROM DBA_OBJECT_USAGE WHERE INDEX_NAME = 'PK_EMP'"), "NO");
}

} // namespace
