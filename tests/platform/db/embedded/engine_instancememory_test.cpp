/*
 * Checks the instance's memory, cache, advice and redo log views against the ALTER SYSTEM and
 * ALTER DATABASE statements that change them. Sizes that were set and refused statements are
 * compared exactly; figures that depend on the run, such as hits, reads and pool use, are compared
 * before and after some work or by their order from row to row. Each test logs on as KLADMIN, and
 * some add a SCOTT session to do the work being counted or to try a statement without the
 * privilege. The redo log tests also look at files on disk, and there each switch starts from the
 * state the previous one left.
 */
#include "embeddedfixture.h"

#include <QFile>
#include <QFileInfo>

using namespace platform::db;

namespace {

// Gives the buffer cache's size in bytes, so a setting of 64M is expected as 64 * 1048576 =
// 67108864.
const char* const kDatabaseBuffers = "SELECT VALUE FROM V$SGA WHERE NAME = 'Database Buffers'";

} // namespace

// Adds nothing to EmbeddedTest; the separate name makes these tests a suite of their own, which a
// test filter can select.
class InstanceMemoryTest : public EmbeddedTest
{
};

TEST_F(InstanceMemoryTest, TheBufferCacheOfEverySessionFollowsDbCacheSize)
{
    auto admin = logon("KLADMIN", "kladmin");
    auto other = logon("SCOTT", "tiger");
    // SQLite's default page cache: 2000 KiB.
    EXPECT_EQ(value(*admin, kDatabaseBuffers), "2048000");
    exec(*admin, "ALTER SYSTEM SET DB_CACHE_SIZE = 64M");
    EXPECT_EQ(value(*admin, kDatabaseBuffers), "67108864");
    EXPECT_EQ(value(*admin, "SELECT BYTES FROM V$SGASTAT WHERE NAME = 'buffer_cache'"), "67108864");
    EXPECT_EQ(value(*admin, "SELECT VALUE FROM V$PARAMETER WHERE NAME = 'db_cache_size'"), "67108864");
    // Another session takes the size at its next call.
    value(*other, "SELECT 1 FROM DUAL");
    // Shows that the second session still reads its tables after the size changed. The size that
    // session uses is not itself compared.
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM EMP"), "14");
    // Zero does not mean a cache without memory: it brings back the default of 2000 * 1024 =
    // 2048000 bytes.
    exec(*admin, "ALTER SYSTEM SET DB_CACHE_SIZE = 0");
    EXPECT_EQ(value(*admin, kDatabaseBuffers), "2048000");
    // A session logging on later starts with the size in force.
    exec(*admin, "ALTER SYSTEM SET DB_CACHE_SIZE = 8M");
    auto later = logon("KLADMIN", "kladmin");
    EXPECT_EQ(value(*later, kDatabaseBuffers), "8388608");
}

TEST_F(InstanceMemoryTest, TheSharedPoolIsTheLibraryAndDictionaryCachesWithTheRestOfItsSetSizeFree)
{
    auto admin = logon("KLADMIN", "kladmin");
    // Returns the pool's size from V$SGA, the sum of its parts from V$SGASTAT and the free part.
    // One statement reads all three, since a second query could itself change what the pool holds.
    const auto pool = [&] {
        return rows(*admin,
            "SELECT (SELECT VALUE FROM V$SGA WHERE NAME = 'Variable Size'), SUM(BYTES), SUM(CASE NAME WHEN "
            "'free memory' THEN BYTES ELSE 0 END) FROM V$SGASTAT WHERE POOL = 'shared pool'")
            .value(0);
    };
    // Before a size is set the pool is just what is in use, so the parts add up to the whole and
    // nothing is free.
    const QStringList used = pool();
    EXPECT_GT(used.value(0).toLongLong(), 0);
    EXPECT_EQ(used.value(0), used.value(1));
    EXPECT_EQ(used.value(2), "0");
    exec(*admin, "ALTER SYSTEM SET SHARED_POOL_SIZE = 1G");
    const QStringList sized = pool();
    EXPECT_EQ(sized.value(0), "1073741824");
    EXPECT_EQ(sized.value(1), "1073741824");
    // 1G is 1073741824 bytes, so this holds as long as the caches use less than about 73 million
    // of them.
    EXPECT_GT(sized.value(2).toLongLong(), 1000000000);
    // The window's total of the four areas.
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$SGA WHERE VALUE >= 0"), "4");
}

TEST_F(InstanceMemoryTest, StatisticsGiveTheBufferCacheHitRatioOfTheReadsCounted)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    // Joins the view to itself once per statistic. Each alias is fixed to one name, so the result
    // is a single row: gets added up, physical reads, session logical reads and retries, at
    // positions 0 to 3.
    const QString sql = "SELECT A.VALUE + B.VALUE, C.VALUE, D.VALUE, E.VALUE FROM V$SYSSTAT A, V$SYSSTAT B, V$SYSSTAT "
                        "C, V$SYSSTAT D, V$SYSSTAT E WHERE A.NAME = 'db block gets' AND B.NAME = 'consistent gets' AND "
                        "C.NAME = 'physical reads' AND D.NAME = 'session logical reads' AND E.NAME = 'redo buffer "
                        "allocation retries'";
    const QStringList before = rows(*admin, sql).value(0);
    exec(*scott, "UPDATE EMP SET SAL = SAL + 1");
    value(*scott, "SELECT COUNT(*) FROM EMP");
    const QStringList after = rows(*admin, sql).value(0);
    // The work was done by SCOTT and the figures are read by KLADMIN, so the growth shows that the
    // counters cover the other session too.
    EXPECT_GT(after.value(0).toLongLong(), before.value(0).toLongLong());
    EXPECT_EQ(after.value(0), after.value(2)) << "session logical reads are the block gets and consistent gets";
    // A block has to be asked for before it is read from disk, so the physical reads cannot exceed
    // the logical ones.
    EXPECT_LE(after.value(1).toLongLong(), after.value(0).toLongLong());
    EXPECT_EQ(after.value(3), "0");
}

TEST_F(InstanceMemoryTest, TheLibraryCacheCountsHitsMissesReloadsAndInvalidationsOfTranslations)
{
    auto admin = logon("KLADMIN", "kladmin");
    // The checks below use positions in this list: 0 gets, 1 get hits, 2 reloads, 3 invalidations,
    // 4 pins, 5 pin hits. They look at the first row of the view.
    const QString counts = "SELECT GETS, GETHITS, RELOADS, INVALIDATIONS, PINS, PINHITS FROM V$LIBRARYCACHE";
    const QStringList first = rows(*admin, counts).value(0);
    const QString query = "SELECT ENAME FROM SCOTT.EMP WHERE EMPNO = 7839";
    value(*admin, query);
    value(*admin, query);
    const QStringList hit = rows(*admin, counts).value(0);
    // The first run of the query may miss. The second must hit, and so must the count query, which
    // ran once already to fill first.
    EXPECT_GE(hit.value(1).toLongLong() - first.value(1).toLongLong(), 2) << "the second run and the count query";
    EXPECT_EQ(hit.value(0), hit.value(4));
    EXPECT_EQ(hit.value(1), hit.value(5));
    // The flush throws away the translations made so far, which counts as invalidations. Running
    // the same query again then has to translate it anew, which counts as a reload.
    exec(*admin, "ALTER SYSTEM FLUSH SHARED_POOL");
    value(*admin, query);
    const QStringList reloaded = rows(*admin, counts).value(0);
    EXPECT_GT(reloaded.value(2).toLongLong(), hit.value(2).toLongLong());
    EXPECT_GT(reloaded.value(3).toLongLong(), hit.value(3).toLongLong());
    // The window's hit ratio reads the pins and reloads summed.
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM (SELECT SUM(PINS), SUM(RELOADS) FROM V$LIBRARYCACHE)"), "1");
}

TEST_F(InstanceMemoryTest, TheDictionaryCacheCountsTheCatalogReadsByTable)
{
    auto scott = logon("SCOTT", "tiger");
    auto admin = logon("KLADMIN", "kladmin");
    value(*scott, "SELECT COUNT(*) FROM EMP");
    const QList<QStringList> cache = rows(*admin, "SELECT PARAMETER, GETS, GETMISSES FROM V$ROWCACHE");
    // An empty view would pass the loop below without a single check, so the test stops here.
    ASSERT_FALSE(cache.isEmpty());
    bool objects = false;
    for (const QStringList& row : cache) {
        // A miss is also a get, so the misses of a row cannot be more than its gets.
        EXPECT_LE(row.value(2).toLongLong(), row.value(1).toLongLong()) << row.join(u' ').toStdString();
        objects = objects || row.value(0) == u"dc_objects";
    }
    EXPECT_TRUE(objects);
}

// A new database has two redo log groups, the write-ahead log's and a second one beside the database's file: a switch
// moves from the one to the other, which neither can be dropped while the instance needs it, nor leave the other alone.
TEST_F(InstanceMemoryTest, ANewDatabaseHasTwoRedoLogGroupsAndASwitchMovesToTheOther)
{
    auto admin = logon("KLADMIN", "kladmin");
    const QList<QStringList> log = rows(*admin,
        "SELECT A.GROUP#, A.MEMBER, B.BYTES, B.THREAD#, B.STATUS FROM V$LOGFILE A, V$LOG B WHERE A.GROUP# = B.GROUP# "
        "ORDER BY A.GROUP#, A.MEMBER");
    // The rows are reached by index from here on, so a different count has to end the test.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].value(0), "1");
    EXPECT_TRUE(log[0].value(1).endsWith("-wal")) << log[0].value(1).toStdString();
    EXPECT_EQ(log[0].value(4), "CURRENT");
    EXPECT_EQ(log[1],
        (QStringList { "2", QFileInfo(demoFile()).absolutePath() + "/KLDEMO_redo02.log", "52428800", "1", "UNUSED" }));
    // This has to come before the first switch. Group 2 is still UNUSED here, so the refusal comes
    // from the rule that two groups must remain; after the switch the same statement fails with
    // 1623 because the group is CURRENT.
    EXPECT_EQ(oraCode([&] { exec(*admin, "ALTER DATABASE DROP LOGFILE GROUP 2"); }), 1567);
    // The starting sequence is read, not assumed, and the expected states are built from it: if it
    // is 5, the switch leaves group 1 at 5 and group 2 at 6.
    const int sequence = value(*admin, "SELECT SEQUENCE# FROM V$LOG WHERE GROUP# = 1").toInt();
    const QString state = "SELECT GROUP# || ':' || SEQUENCE# || ':' || STATUS FROM V$LOG ORDER BY GROUP#";
    exec(*admin, "ALTER SYSTEM SWITCH LOGFILE");
    EXPECT_EQ(rows(*admin, state),
        (QList<QStringList> {
            { QStringLiteral("1:%1:ACTIVE").arg(sequence) }, { QStringLiteral("2:%1:CURRENT").arg(sequence + 1) } }));

    const QString member = log[0].value(1);
    struct Case
    {
        QString sql;
        int ora;
    };
    // Group 2 is CURRENT (1623) and group 1 ACTIVE (1624) at this point, while group 3 does not
    // exist (359). The write-ahead log is the sole member of its group (361), and a path that
    // belongs to no group gives 1516.
    const Case cases[] = {
        { "ALTER DATABASE DROP LOGFILE GROUP 2", 1623 },
        { "ALTER DATABASE DROP LOGFILE GROUP 1", 1624 },
        { "ALTER DATABASE DROP LOGFILE GROUP 3", 359 },
        { "ALTER DATABASE DROP LOGFILE MEMBER '" + member + "'", 361 },
        { "ALTER DATABASE DROP LOGFILE MEMBER '/tmp/none.log'", 1516 },
        { "ALTER DATABASE ADD LOGFILE MEMBER '/tmp/redo1b.log' TO GROUP 3", 359 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(oraCode([&] { exec(*admin, c.sql); }), c.ora) << c.sql.toStdString();
    // With two groups the second switch comes back to group 1, which takes a new sequence number
    // instead of resuming its old one.
    exec(*admin, "ALTER SYSTEM SWITCH LOGFILE");
    EXPECT_EQ(rows(*admin, state),
        (QList<QStringList> { { QStringLiteral("1:%1:CURRENT").arg(sequence + 2) },
            { QStringLiteral("2:%1:ACTIVE").arg(sequence + 1) } }));
    auto scott = logon("SCOTT", "tiger");
    // Group 1 is CURRENT, which by itself would refuse the drop with another number. ORA-01031
    // shows that the privilege is checked first.
    EXPECT_EQ(oraCode([&] { exec(*scott, "ALTER DATABASE DROP LOGFILE GROUP 1"); }), 1031);
}

TEST_F(InstanceMemoryTest, TheBufferCacheAdviceEstimatesFromTheReadsCountedAtTheCurrentSize)
{
    auto admin = logon("KLADMIN", "kladmin");
    value(*admin, "SELECT COUNT(*) FROM SCOTT.EMP");
    const QList<QStringList> advice = rows(*admin,
        "SELECT SIZE_FACTOR, ESTD_PHYSICAL_READ_FACTOR, ESTD_PHYSICAL_READS, BUFFERS_FOR_ESTIMATE FROM "
        "V$DB_CACHE_ADVICE ORDER BY SIZE_FOR_ESTIMATE");
    ASSERT_EQ(advice.size(), 20);
    // Starts at the largest value so that the first row passes; each later row is then held
    // against the one before it.
    qint64 previous = std::numeric_limits<qint64>::max();
    for (const QStringList& row : advice) {
        const qint64 reads = row.value(2).toLongLong();
        EXPECT_LE(reads, previous) << "a larger cache never reads more";
        previous = reads;
        // Factor 1 marks the row for the current size, and the estimate there has to equal the
        // reads counted, a read factor of 1.
        if (row.value(0) == u"1")
            EXPECT_EQ(row.value(1), "1");
    }
    // With the advice switched off the view is empty instead of keeping its last estimates.
    exec(*admin, "ALTER SYSTEM SET DB_CACHE_ADVICE = OFF");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$DB_CACHE_ADVICE"), "0");
}

TEST_F(InstanceMemoryTest, TheSharedPoolAdviceKeepsTheHitsOfTheWorkingSetAPoolHolds)
{
    auto admin = logon("KLADMIN", "kladmin");
    // Repeats one statement so that the library cache has hits for the advice to work from.
    for (int i = 0; i < 3; ++i)
        value(*admin, "SELECT COUNT(*) FROM SCOTT.EMP WHERE DEPTNO = 10");
    // The pool's size and its working set as the advice's own statement sees them.
    const QList<QStringList> advice = rows(*admin,
        "SELECT SHARED_POOL_SIZE_FOR_ESTIMATE, SHARED_POOL_SIZE_FACTOR, ESTD_LC_TIME_SAVED_FACTOR, "
        "ESTD_LC_MEMORY_OBJECTS, (SELECT CEIL(VALUE / 1048576) FROM V$SGA WHERE NAME = 'Variable Size'), (SELECT "
        "SUM(BYTES) FROM V$SGASTAT WHERE POOL = 'shared pool' AND NAME <> 'free memory') FROM V$SHARED_POOL_ADVICE "
        "ORDER BY SHARED_POOL_SIZE_FOR_ESTIMATE");
    ASSERT_GE(advice.size(), 2);
    int current = 0;
    double previousFactor = 0;
    qint64 previousSize = 0;
    for (const QStringList& row : advice) {
        const qint64 sizeMb = row.value(0).toLongLong();
        const double timeFactor = row.value(2).toDouble();
        EXPECT_GT(sizeMb, previousSize) << "one row per size";
        EXPECT_GE(timeFactor, previousFactor) << "a larger pool never saves less";
        // Column 5 is the working set in bytes. A size that holds all of it keeps the full saving,
        // a factor of exactly 1, and a smaller one must show less. The comparison runs both ways,
        // so a factor of 1 on too small a pool fails as well.
        EXPECT_EQ(timeFactor == 1, sizeMb * 1048576 >= row.value(5).toLongLong()) << sizeMb;
        if (row.value(1) == u"1") {
            ++current;
            // The row with factor 1 has to be the pool's own size, rounded up to whole megabytes
            // as the CEIL in the query does.
            EXPECT_EQ(row.value(0), row.value(4));
            EXPECT_GT(row.value(3).toLongLong(), 0) << "the translations made";
        }
        previousSize = sizeMb;
        previousFactor = timeFactor;
    }
    // Exactly one row may stand for the current size; rounding small sizes to megabytes must not
    // produce a second.
    EXPECT_EQ(current, 1);
    const qint64 poolMb = advice.first().value(4).toLongLong();
    // The smallest size is half the pool rounded up, and at least 1 MB: a pool of 5 MB starts at 3
    // and a pool of 1 MB at 1. The largest is twice the pool, 10 MB for the first of these.
    EXPECT_EQ(advice.first().value(0).toLongLong(), std::max<qint64>(1, (poolMb + 1) / 2));
    EXPECT_EQ(advice.last().value(0).toLongLong(), poolMb * 2);

    // At the BASIC level no advice is gathered, which empties the shared pool view and the PGA
    // view alike.
    exec(*admin, "ALTER SYSTEM SET STATISTICS_LEVEL = BASIC");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$SHARED_POOL_ADVICE"), "0");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$PGA_TARGET_ADVICE"), "0");
}

TEST_F(InstanceMemoryTest, ThePgaAdviceEstimatesFromTheTargetAndTheReadsOfThePrivateCaches)
{
    auto admin = logon("KLADMIN", "kladmin");
    value(*admin, "SELECT COUNT(*) FROM SCOTT.EMP E, SCOTT.DEPT D WHERE E.DEPTNO = D.DEPTNO");
    // The subquery repeats the total PGA allocated on each row, so that a row's target can be
    // compared with the total seen by the same statement. It is called once for the target at
    // creation and once for a reduced one.
    const auto advice = [&] {
        return rows(*admin,
            "SELECT PGA_TARGET_FOR_ESTIMATE, PGA_TARGET_FACTOR, ESTD_PGA_CACHE_HIT_PERCENTAGE, ESTD_OVERALLOC_COUNT, "
            "BYTES_PROCESSED, (SELECT VALUE FROM V$PGASTAT WHERE NAME = 'total PGA allocated') FROM "
            "V$PGA_TARGET_ADVICE ORDER BY PGA_TARGET_FOR_ESTIMATE");
    };
    const QList<QStringList> created = advice();
    ASSERT_EQ(created.size(), 14);
    // The rows are sorted by target and the current one is the fifth. 268435456 is 256 * 1048576,
    // or 256 MB.
    EXPECT_EQ(created.value(4).value(0), "268435456") << "the target the database was created with";
    EXPECT_EQ(created.value(4).value(1), "1");
    EXPECT_GT(created.value(4).value(4).toLongLong(), 0) << "the bytes the caches read";

    // A target below what the caches hold: the smaller targets over-allocate and read more.
    const qint64 allocated = created.value(0).value(5).toLongLong();
    // Half of this figure becomes the new target, and a target of 0 would switch the advice off,
    // as the end of the test shows.
    ASSERT_GT(allocated, 0);
    exec(*admin, QStringLiteral("ALTER SYSTEM SET PGA_AGGREGATE_TARGET = %1").arg(allocated / 2));
    const QList<QStringList> small = advice();
    ASSERT_EQ(small.size(), 14);
    double previousHits = 0;
    // Hits may only rise and over-allocations only fall as the target grows, so one bound starts
    // at zero and the other at the largest value.
    qint64 previousOver = std::numeric_limits<qint64>::max();
    for (const QStringList& row : small) {
        const qint64 target = row.value(0).toLongLong();
        const double hits = row.value(2).toDouble();
        const qint64 over = row.value(3).toLongLong();
        EXPECT_GE(hits, previousHits) << target;
        EXPECT_LE(hits, 100) << target;
        EXPECT_LE(over, previousOver) << target;
        // Over-allocation is reported exactly for the targets below the allocated total; a target
        // equal to it counts as enough.
        EXPECT_EQ(over > 0, target < row.value(5).toLongLong()) << target;
        previousHits = hits;
        previousOver = over;
    }
    EXPECT_GT(small.first().value(3).toLongLong(), 0);

    exec(*admin, "ALTER SYSTEM SET PGA_AGGREGATE_TARGET = 0");
    EXPECT_EQ(value(*admin, "SELECT COUNT(*) FROM V$PGA_TARGET_ADVICE"), "0") << "no target, no advice";
}

TEST_F(InstanceMemoryTest, MemoryParametersAreKeptForTheNextStartWithScopeSpfile)
{
    auto admin = logon("KLADMIN", "kladmin");
    // With SCOPE = SPFILE the value is stored for the next start, so it is looked up in
    // V$SPPARAMETER, in bytes: 2G is 2147483648.
    exec(*admin, "ALTER SYSTEM SET MEMORY_MAX_TARGET = 2G SCOPE = SPFILE");
    exec(*admin, "ALTER SYSTEM SET MEMORY_TARGET = 1G SCOPE = SPFILE");
    EXPECT_EQ(rows(*admin,
                  "SELECT NAME, VALUE FROM V$SPPARAMETER WHERE NAME IN ('memory_max_target', 'memory_target') "
                  "ORDER BY NAME"),
        (QList<QStringList> { { "memory_max_target", "2147483648" }, { "memory_target", "1073741824" } }));
    // Without the scope the statement would have to change the running instance, which this
    // parameter does not allow.
    EXPECT_EQ(oraCode([&] { exec(*admin, "ALTER SYSTEM SET MEMORY_MAX_TARGET = 2G"); }), 2095);
    // A unit without digits is not a size.
    EXPECT_EQ(oraCode([&] { exec(*admin, "ALTER SYSTEM SET SGA_TARGET = M"); }), 2017);
}

TEST_F(InstanceMemoryTest, LogGroupsAndMembersAddedBesideTheWriteAheadLogShowInTheLogViews)
{
    auto admin = logon("KLADMIN", "kladmin");
    // The path of the write-ahead log is kept to leave it out of the member list below and to try
    // adding it a second time.
    const QString wal = value(*admin, "SELECT MEMBER FROM V$LOGFILE WHERE GROUP# = 1");
    // Names given without a folder end up in this directory, so the expected paths are put
    // together from it.
    const QString dir = m_dir->path() + "/";
    exec(*admin, "ALTER DATABASE ADD LOGFILE GROUP 3 ('redo3a.log', 'redo3b.log') SIZE 50M");
    // No group is named here, so the file becomes group 4, the number after the highest in use.
    // 100K is 102400 bytes.
    exec(*admin, "ALTER DATABASE ADD LOGFILE '" + dir + "redo4.log' SIZE 100K REUSE");
    // One statement may add members to several groups. Both files join groups that already exist
    // and are listed as INVALID, unlike redo3a.log and redo3b.log, which were made together with
    // their group.
    exec(*admin, "ALTER DATABASE ADD LOGFILE MEMBER 'redo1b.log' TO GROUP 1, 'redo4b.log' TO GROUP 4");
    EXPECT_EQ(rows(*admin, "SELECT GROUP#, BYTES, MEMBERS, STATUS FROM V$LOG WHERE GROUP# > 2 ORDER BY 1"),
        (QList<QStringList> { { "3", "52428800", "2", "UNUSED" }, { "4", "102400", "2", "UNUSED" } }));
    EXPECT_EQ(value(*admin, "SELECT MEMBERS || STATUS FROM V$LOG WHERE GROUP# = 1"), "2CURRENT");
    // The status of a usable member is null, which NVL turns into a dash so that it can be
    // compared.
    EXPECT_EQ(
        rows(*admin,
            "SELECT GROUP#, MEMBER, NVL(STATUS, '-') FROM V$LOGFILE WHERE MEMBER <> :W AND GROUP# <> 2 ORDER BY 1, "
            "2",
            { wal }),
        (QList<QStringList> { { "1", dir + "redo1b.log", "INVALID" }, { "3", dir + "redo3a.log", "-" },
            { "3", dir + "redo3b.log", "-" }, { "4", dir + "redo4.log", "-" },
            { "4", dir + "redo4b.log", "INVALID" } }));
    // Each member's file is made at its group's size.
    for (const auto& [file, bytes] : { std::pair { "redo3b.log", 52428800 }, { "redo4b.log", 102400 } })
        EXPECT_EQ(QFileInfo(dir + file).size(), bytes) << file;

    struct Case
    {
        QString sql;
        int ora;
    };
    // A group number that is taken gives 1184, a file that already belongs to a group 1577, the
    // write-ahead log included. A folder that does not exist gives 301. redo1b.log cannot go
    // because its group is CURRENT (1609).
    const Case refused[] = {
        { "ALTER DATABASE ADD LOGFILE GROUP 3 ('other.log') SIZE 1M", 1184 },
        { "ALTER DATABASE ADD LOGFILE GROUP 5 ('redo3a.log') SIZE 1M", 1577 },
        { "ALTER DATABASE ADD LOGFILE MEMBER '" + wal + "' TO GROUP 3", 1577 },
        { "ALTER DATABASE ADD LOGFILE MEMBER 'x.log' TO GROUP 9", 359 },
        { "ALTER DATABASE ADD LOGFILE GROUP 6 ('/nonexistent/folder/redo6.log') SIZE 1M", 301 },
        { "ALTER DATABASE DROP LOGFILE MEMBER 'redo1b.log'", 1609 },
        { "ALTER DATABASE DROP LOGFILE MEMBER 'none.log'", 1516 },
    };
    for (const Case& c : refused)
        EXPECT_EQ(oraCode([&] { exec(*admin, c.sql); }), c.ora) << c.sql.toStdString();
    // redo3b.log can go because redo3a.log remains. After that redo3a.log is the group's last
    // member and is refused.
    exec(*admin, "ALTER DATABASE DROP LOGFILE MEMBER 'redo3b.log'");
    EXPECT_EQ(oraCode([&] { exec(*admin, "ALTER DATABASE DROP LOGFILE MEMBER 'redo3a.log'"); }), 361);
    exec(*admin, "ALTER DATABASE DROP LOGFILE GROUP 4");
    // The refused statements left no trace: group 1 has the write-ahead log and redo1b.log, and
    // groups 2 and 3 have one member each.
    EXPECT_EQ(rows(*admin, "SELECT GROUP#, MEMBERS FROM V$LOG ORDER BY 1"),
        (QList<QStringList> { { "1", "2" }, { "2", "1" }, { "3", "1" } }));
}

// Switches go through the groups in the order of their numbers: the group of the new sequence is CURRENT, the one
// before ACTIVE and neither may be dropped; each ended sequence is a row of V$LOG_HISTORY. The members of the group
// whose sequence ends take its redo, the write-ahead log's header and committed frames, in their files of the group's
// size; a member added to a group is INVALID until then.
TEST_F(InstanceMemoryTest, LogSwitchesRotateThroughTheGroups)
{
    const QString group2 = QStringLiteral("KLDEMO_redo02.log");
    auto admin = logon("KLADMIN", "kladmin");
    exec(*admin, "ALTER DATABASE ADD LOGFILE GROUP 3 ('redo3.log') SIZE 1M");
    exec(*admin, "ALTER DATABASE ADD LOGFILE MEMBER 'redo3b.log' TO GROUP 3");
    exec(*admin, "CREATE TABLE LOGGED (N NUMBER)");
    const int first = value(*admin, "SELECT SEQUENCE# FROM V$LOG WHERE GROUP# = 1").toInt();
    const QString state = "SELECT GROUP# || ':' || SEQUENCE# || ':' || STATUS FROM V$LOG ORDER BY GROUP#";
    // Gives the sequence number n switches after the first as text: with first at 5, at(2) is "7".
    const auto at = [first](int n) { return QString::number(first + n); };
    // A file that begins as the write-ahead log does, with a frame of its generation, and keeps its group's size (the
    // new database's group 2 50 MB, those added 1 MB).
    const auto holdsRedo = [this, group2](const QString& name) {
        QFile file(m_dir->path() + "/" + name);
        // A file of the wrong size counts as holding no redo, so one that grew or shrank when it
        // was written fails the check.
        if (!file.open(QIODevice::ReadOnly) || file.size() != (name == group2 ? 52428800 : 1048576))
            return false;
        // A SQLite write-ahead log starts with a 32-byte header, and a 24-byte frame header
        // follows, 56 bytes together. The header's two salts are at byte 16 and the frame repeats
        // them at its own byte 8, which is 32 + 8 = 40 in the file. Equal salts mean that the
        // frame belongs to this log and is not left over from an earlier one.
        const QByteArray head = file.read(56);
        return (head.startsWith("\x37\x7f\x06\x82") || head.startsWith("\x37\x7f\x06\x83"))
            && head.mid(16, 8) == head.mid(40, 8);
    };
    // One entry per switch, in order. The first ends group 1, whose member is the write-ahead log
    // itself, so no other file is written. The second ends group 2 and fills its file. The third
    // ends group 3, fills both its members and clears the INVALID status of the added one. The
    // written lists grow because earlier files keep their redo.
    const struct
    {
        QList<QStringList> groups;
        QStringList written; // the members that hold redo after the switch
        QString added; // the status of the added member
    } switches[] = {
        { { { "1:" + at(0) + ":ACTIVE" }, { "2:" + at(1) + ":CURRENT" }, { "3:0:UNUSED" } }, {}, "INVALID" },
        { { { "1:" + at(0) + ":INACTIVE" }, { "2:" + at(1) + ":ACTIVE" }, { "3:" + at(2) + ":CURRENT" } }, { group2 },
            "INVALID" },
        { { { "1:" + at(3) + ":CURRENT" }, { "2:" + at(1) + ":INACTIVE" }, { "3:" + at(2) + ":ACTIVE" } },
            { group2, "redo3.log", "redo3b.log" }, "-" },
    };
    for (const auto& [groups, written, added] : switches) {
        // Gives each sequence a committed change, so that there are frames to copy when the switch
        // ends it.
        exec(*admin, "INSERT INTO LOGGED VALUES (1)");
        admin->commit();
        exec(*admin, "ALTER SYSTEM SWITCH LOGFILE");
        EXPECT_EQ(rows(*admin, state), groups);
        for (const QString& file : { group2, QStringLiteral("redo3.log"), QStringLiteral("redo3b.log") })
            EXPECT_EQ(holdsRedo(file), written.contains(file)) << file.toStdString();
        EXPECT_EQ(value(*admin, "SELECT NVL(STATUS, '-') FROM V$LOGFILE WHERE MEMBER LIKE '%redo3b.log'"), added);
    }
    // Each of the three switches ended one sequence. The current one, at(3), is not history yet.
    EXPECT_EQ(rows(*admin, "SELECT SEQUENCE# FROM V$LOG_HISTORY ORDER BY 1"),
        (QList<QStringList> { { at(0) }, { at(1) }, { at(2) } }));
    EXPECT_EQ(
        value(*admin, "SELECT COUNT(*) FROM V$LOG_HISTORY WHERE SEQUENCE# > :1 AND FIRST_TIME IS NOT NULL", { first }),
        "2");
    // After the third switch group 1 is CURRENT and group 3 ACTIVE, so group 2 is the one that may
    // go, and two groups still remain.
    EXPECT_EQ(oraCode([&] { exec(*admin, "ALTER DATABASE DROP LOGFILE GROUP 1"); }), 1623);
    EXPECT_EQ(oraCode([&] { exec(*admin, "ALTER DATABASE DROP LOGFILE GROUP 3"); }), 1624);
    exec(*admin, "ALTER DATABASE DROP LOGFILE GROUP 2");
    // From group 1 the switch now goes straight to group 3, so the rotation has to pass over the
    // missing number.
    exec(*admin, "ALTER SYSTEM SWITCH LOGFILE");
    EXPECT_EQ(value(*admin, "SELECT GROUP# FROM V$LOG WHERE STATUS = 'CURRENT'"), "3");
}
