/*
 * Gathers optimizer statistics on tables of known content and checks the histograms stored and the
 * row counts EXPLAIN PLAN derives from them. The fixture fills the tables anew for each test and
 * leaves them without statistics. Inside a test, each gathering replaces what the one before left,
 * so the checks belong to the latest call and cannot be reordered. The expected numbers can be
 * worked out by hand from the data.
 */
#include "embeddedfixture.h"

using namespace platform::db;

// Histograms and the plan's estimates on a table whose figures are known: 2000 rows, STATUS 'RARE' in 30 of them
// and 'COMMON' in the rest, N with 400 values of 5 rows each, K 1 in 1995 rows and 2 to 6 in one row each, and a
// small table of the keys of N's first values.
class EstimatesTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE EST_T (ID NUMBER PRIMARY KEY, STATUS VARCHAR2(10), N NUMBER, K NUMBER)");
        // The 30 multiples of 66 up to 1980 become 'RARE'. MOD(LEVEL, 400) gives 0 to 399 five
        // times over, and levels 1996 to 2000 less 1994 give K its single values 2 to 6.
        exec(*scott,
            "INSERT INTO EST_T SELECT LEVEL, CASE WHEN MOD(LEVEL, 66) = 0 AND LEVEL <= 1980 THEN 'RARE' ELSE 'COMMON' "
            "END, MOD(LEVEL, 400), CASE WHEN LEVEL > 1995 THEN LEVEL - 1994 ELSE 1 END FROM DUAL CONNECT BY LEVEL <= "
            "2000");
        exec(*scott, "CREATE TABLE EST_KEYS (N NUMBER PRIMARY KEY, NAME VARCHAR2(10))");
        // The keys are 0 to 39, each with 5 rows in EST_T, so a join on N finds 40 * 5 = 200 rows.
        exec(*scott, "INSERT INTO EST_KEYS SELECT LEVEL - 1, 'K' || LEVEL FROM DUAL CONNECT BY LEVEL <= 40");
        exec(*scott, "COMMIT");
    }

    // The estimated rows of the plan's top row source below the statement.
    qint64 estimate(const QString& query)
    {
        // Clearing the table first leaves one plan under the ID 'E', so the query below finds a
        // single row. ID 0 is the statement itself and ID 1 the row source below it. The query is
        // explained and not run, so a bind variable in it needs no value.
        exec(*scott, "DELETE FROM PLAN_TABLE");
        exec(*scott, "EXPLAIN PLAN SET STATEMENT_ID = 'E' FOR " + query);
        return value(*scott, "SELECT CARDINALITY FROM PLAN_TABLE WHERE STATEMENT_ID = 'E' AND ID = 1").toLongLong();
    }

    // Both arguments are pasted into the block's text: percent as a bare expression, where NULL
    // reads all the rows in these tests, and methodOpt between quotes, so it must not contain a
    // quote itself.
    void gather(const QString& methodOpt, const QString& percent = "NULL")
    {
        exec(*scott,
            "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'EST_T', estimate_percent => " + percent + ", method_opt => '"
                + methodOpt + "'); END;");
    }

    // The session that owns the tables and runs the statements of the tests.
    std::unique_ptr<Connection> scott;
};

TEST_F(EstimatesTest, SizeBuildsTheHistogramTheValuesCallFor)
{
    // The later clause overrides the first for K. STATUS has 2 values and fits its buckets. K has
    // 6 values for 3 buckets, but the top three cover 1997 of 2000 rows, enough for a
    // top-frequency histogram. The 254 most frequent of N's 400 values cover just 1270 rows, so N
    // becomes hybrid.
    gather("FOR ALL COLUMNS SIZE 254 FOR COLUMNS K SIZE 3");
    EXPECT_EQ(rows(*scott,
                  "SELECT COLUMN_NAME, HISTOGRAM, NUM_BUCKETS, SAMPLE_SIZE FROM USER_TAB_COL_STATISTICS WHERE "
                  "TABLE_NAME = 'EST_T' ORDER BY COLUMN_NAME"),
        (QList<QStringList> { { "ID", "HYBRID", "254", "2000" }, { "K", "TOP-FREQUENCY", "3", "2000" },
            { "N", "HYBRID", "254", "2000" }, { "STATUS", "FREQUENCY", "2", "2000" } }));
    // Endpoint numbers are running totals: 1970 rows of COMMON, then 30 of RARE make 2000.
    EXPECT_EQ(rows(*scott,
                  "SELECT ENDPOINT_NUMBER, ENDPOINT_ACTUAL_VALUE FROM USER_TAB_HISTOGRAMS WHERE TABLE_NAME = 'EST_T' "
                  "AND COLUMN_NAME = 'STATUS' ORDER BY 1"),
        (QList<QStringList> { { "1970", "COMMON" }, { "2000", "RARE" } }));
    // The top values keep the lowest and the highest: 1 for 1995 rows, and 6.
    EXPECT_EQ(rows(*scott,
                  "SELECT ENDPOINT_NUMBER, ENDPOINT_VALUE FROM USER_TAB_HISTOGRAMS WHERE TABLE_NAME = 'EST_T' AND "
                  "COLUMN_NAME = 'K' ORDER BY 1"),
        (QList<QStringList> { { "1995", "1" }, { "1996", "2" }, { "1997", "6" } }));
    // A hybrid histogram never splits a value: each endpoint holds its 5 rows.
    EXPECT_EQ(value(*scott,
                  "SELECT COUNT(*) || '/' || MIN(ENDPOINT_REPEAT_COUNT) || '/' || MAX(ENDPOINT_REPEAT_COUNT) || '/' || "
                  "MAX(ENDPOINT_NUMBER) FROM USER_TAB_HISTOGRAMS WHERE TABLE_NAME = 'EST_T' AND COLUMN_NAME = 'N'"),
        "254/5/5/2000");
    EXPECT_EQ(value(*scott, "SELECT HISTOGRAM FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EST_T' AND COLUMN_NAME = 'N'"),
        "HYBRID");
    EXPECT_EQ(
        rows(*scott, "SELECT NUM_ROWS, SAMPLE_SIZE, STALE_STATS FROM USER_TAB_STATISTICS WHERE TABLE_NAME = 'EST_T'"),
        (QList<QStringList> { { "2000", "2000", "NO" } }));
    EXPECT_EQ(value(*scott, "SELECT SAMPLE_SIZE FROM USER_TABLES WHERE TABLE_NAME = 'EST_T'"), "2000");

    // A sample size asked for: height-balanced, a popular value ending several buckets kept once.
    gather("FOR COLUMNS K SIZE 4", "50");
    // Endpoint 0 holds the lowest value. Buckets 1 to 3 all end in the value 1 and are kept as the
    // single endpoint 3, and bucket 4 ends in the highest value, 6.
    EXPECT_EQ(rows(*scott,
                  "SELECT ENDPOINT_NUMBER, ENDPOINT_VALUE FROM USER_TAB_HISTOGRAMS WHERE TABLE_NAME = 'EST_T' AND "
                  "COLUMN_NAME = 'K' ORDER BY 1"),
        (QList<QStringList> { { "0", "1" }, { "3", "1" }, { "4", "6" } }));
    EXPECT_EQ(value(*scott, "SELECT HISTOGRAM FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EST_T' AND COLUMN_NAME = 'K'"),
        "HEIGHT BALANCED");

    // SIZE REPEAT keeps the buckets, SIZE 1 (and the default, with no column use recorded) none: low and high.
    gather("FOR ALL COLUMNS SIZE REPEAT");
    EXPECT_EQ(value(*scott, "SELECT HISTOGRAM FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'EST_T' AND COLUMN_NAME = 'K'"),
        "TOP-FREQUENCY")
        << "four buckets again, from all the rows";
    gather("FOR ALL COLUMNS SIZE 1");
    // Without a histogram two endpoints remain, 0 for the lowest value and 1 for the highest.
    EXPECT_EQ(rows(*scott,
                  "SELECT ENDPOINT_NUMBER, ENDPOINT_VALUE, HISTOGRAM FROM USER_TAB_HISTOGRAMS H JOIN "
                  "USER_TAB_COLUMNS C USING (TABLE_NAME, COLUMN_NAME) WHERE TABLE_NAME = 'EST_T' AND COLUMN_NAME = "
                  "'ID' ORDER BY 1"),
        (QList<QStringList> { { "0", "1", "NONE" }, { "1", "2000", "NONE" } }));

    // 300 new rows on 2000 are 15 %, beyond the 10 % of changes at which Oracle by default calls
    // statistics stale.
    exec(*scott, "INSERT INTO EST_T SELECT 2000 + LEVEL, 'NEW', 0, 0 FROM DUAL CONNECT BY LEVEL <= 300");
    EXPECT_EQ(value(*scott, "SELECT STALE_STATS FROM USER_TAB_STATISTICS WHERE TABLE_NAME = 'EST_T'"), "YES");
    // Both a bucket count beyond the limit and a clause that does not parse must be refused.
    EXPECT_EQ(oraCode([&] { gather("FOR ALL COLUMNS SIZE 5000"); }), 20001);
    EXPECT_EQ(oraCode([&] { gather("FOR SOME COLUMNS"); }), 20001);
}

TEST_F(EstimatesTest, RowEstimatesFollowTheStatisticsAndTheConditions)
{
    struct Case
    {
        const char* query;
        // Equality counts as 1 % of 2000 rows, so 20, and an open range or LIKE as 5 %, so 100.
        // Three values in an IN list give 60, and BETWEEN multiplies two ranges: 2000 * 0.05 *
        // 0.05 = 5. An estimate below one row is shown as 1.
        qint64 unanalysed; // the fixed guesses over the table's rows
        // Rows are spread evenly over the distinct values: 2000 / 2 for STATUS, 2000 / 6 = 333 for
        // K. Ranges use the low and high value: N < 100 is 100 / 399 of the rows, 501. BETWEEN
        // takes 99 / 399 and adds 1 / 400 for each end, 506.
        qint64 withoutHistograms;
        // The counted rows of a value replace the average, so 'RARE' gives 30. The bind variable
        // keeps 1000, since its value is unknown when the plan is made. Two conditions multiply:
        // 30 * 1995 / 2000 rounds to 30.
        qint64 withHistograms;
    };
    const Case cases[] = {
        { "SELECT * FROM EST_T WHERE STATUS = 'RARE'", 20, 1000, 30 },
        { "SELECT * FROM EST_T WHERE STATUS = 'COMMON'", 20, 1000, 1970 },
        { "SELECT * FROM EST_T WHERE STATUS = :S", 20, 1000, 1000 },
        { "SELECT * FROM EST_T WHERE K = 1", 20, 333, 1995 },
        { "SELECT * FROM EST_T WHERE K = 4", 20, 333, 1 },
        { "SELECT * FROM EST_T WHERE N = 7", 20, 5, 5 },
        { "SELECT * FROM EST_T WHERE N IN (1, 2, 3)", 60, 15, 15 },
        { "SELECT * FROM EST_T T WHERE T.N < 100", 100, 501, 500 },
        { "SELECT * FROM EST_T WHERE N BETWEEN 100 AND 199", 5, 506, 500 },
        { "SELECT * FROM EST_T WHERE STATUS LIKE 'RA%'", 100, 1000, 30 },
        { "SELECT * FROM EST_T WHERE STATUS = 'RARE' AND K = 1", 1, 167, 30 },
        { "SELECT * FROM EST_T WHERE ID = 7", 1, 1, 1 },
        { "SELECT * FROM EST_T E, EST_KEYS K WHERE E.N = K.N", 2000, 200, 200 },
    };
    // The pointer to member selects the column of expected values, so the same queries are
    // explained again at each stage.
    const auto check = [&](const char* stage, qint64 Case::*expected) {
        for (const Case& c : cases)
            EXPECT_EQ(estimate(c.query), c.*expected) << stage << ": " << c.query;
    };
    check("without statistics", &Case::unanalysed);
    // The small table needs statistics as well, because the join's estimate depends on both sides.
    exec(*scott, "BEGIN DBMS_STATS.GATHER_TABLE_STATS(USER, 'EST_KEYS'); END;");
    gather("FOR ALL COLUMNS SIZE 1");
    check("without histograms", &Case::withoutHistograms);
    gather("FOR ALL COLUMNS SIZE 254");
    check("with histograms", &Case::withHistograms);
}
