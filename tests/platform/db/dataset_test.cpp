/*
 * Checks how query results are fetched, held in memory, edited cell by cell and written back. The
 * dataset tests open a query on a SCOTT session, change records through setFieldText, post, insert
 * or deleteRecord, and then compare the dataset with what plain SQL on the same connection reads.
 * Queries that are meant to be editable also select ROWID, because the generated statements find
 * their row by it. The RecordStore and name-quoting tests need no database and run without the
 * fixture.
 */
#include "embeddedfixture.h"
#include "platform/db/dberror.h"
#include "platform/db/exactnumber.h"
#include "platform/db/recorder.h"
#include "platform/db/records/dataset.h"
#include "platform/db/records/recordwriter.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// Gives every dataset test its own SCOTT session and a short way to open a query on it.
class DataSetTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
    }

    // Connection and SQL are both set before open. It may be called again on a dataset that is
    // already open, as the test of refused writes does to swap a read-only query for an editable
    // one.
    void openOn(DataSet& data, const QString& sql)
    {
        data.query().setConnection(scott.get());
        data.query().setSql(sql);
        data.open();
    }

    // Owns the session. Datasets get just the bare pointer, so they have to go first; as locals of
    // a test body they are destroyed before the fixture is.
    std::unique_ptr<Connection> scott;
};

} // namespace

TEST_F(DataSetTest, FetchesTheFirstRecordsAtOpenAndTheRestOnDemand)
{
    exec(*scott, "CREATE TABLE MANY (N NUMBER(10), T VARCHAR2(20))");
    // Row n holds the number n and the text 'R' followed by n, so the record at index i must show
    // i + 1.
    exec(*scott, "INSERT INTO MANY SELECT LEVEL, 'R' || LEVEL FROM DUAL CONNECT BY LEVEL <= 3000");
    DataSet data;
    // Has to be set before the open, which fetches this many records: 50 of 3000, so 2950 are left
    // for later.
    data.setInitialFetch(50);
    openOn(data, "SELECT N, T FROM MANY ORDER BY N");
    EXPECT_EQ(data.recordCount(), 50);
    EXPECT_FALSE(data.allFetched());
    EXPECT_EQ(data.current(), 0);

    // A statement of the program on the same connection takes turns with the worker.
    data.fetchMore(2000);
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM MANY"), "3000");
    // The wait ends once 2000 records are there, but the fetch may have gone past that number, so
    // the count is checked as a lower bound.
    ASSERT_TRUE(data.fetchTo(2000));
    EXPECT_GE(data.recordCount(), 2000);

    // Stopping the wait stops the worker; asking again goes on where it stopped.
    EXPECT_FALSE(data.fetchAll([] { return false; }));
    // The callback is asked whether to keep waiting. Its false makes fetchAll return false, and no
    // fetch may be running afterwards.
    EXPECT_FALSE(data.fetching());
    ASSERT_TRUE(data.fetchAll());
    EXPECT_EQ(data.recordCount(), 3000);
    EXPECT_TRUE(data.allFetched());
    // Start, middle and end of the result, so that records that came with the open and records
    // fetched later are both read. Index 1499, for example, must hold 1500 and "R1500".
    for (int i : { 0, 1499, 2999 }) {
        EXPECT_EQ(data.value(i, 0).toLongLong(), i + 1);
        EXPECT_EQ(data.displayText(i, 1), QStringLiteral("R%1").arg(i + 1));
    }
    data.last();
    // eof is already true on the last record itself; no step past the end is needed.
    EXPECT_EQ(data.current(), 2999);
    EXPECT_TRUE(data.eof());
}

TEST_F(DataSetTest, PostsEditsInsertsAndDeletesByRowIdWithBinds)
{
    // The mixed-case name exists only in quotes, so each generated statement has to quote it to
    // find the table.
    exec(*scott, "CREATE TABLE \"Mixed\" (ID NUMBER(5), NAME VARCHAR2(20), HIRED DATE)");
    exec(*scott, "INSERT INTO \"Mixed\" VALUES (1, 'one', NULL)");
    exec(*scott, "INSERT INTO \"Mixed\" VALUES (2, 'two', NULL)");
    DataSet data;
    openOn(data, "SELECT T.*, ROWID FROM \"Mixed\" T ORDER BY ID");
    ASSERT_TRUE(data.canModify());
    // Created after the open, so that the entries counted below come from the posts alone.
    StatementLog log;

    // Typing into a field starts the edit by itself; no separate call is needed to reach the Edit
    // state.
    data.setFieldText(1, QStringLiteral("一"));
    EXPECT_EQ(data.state(), DataSetState::Edit);
    data.setFieldText(2, QStringLiteral("2024/02/29 10:30:00"));
    data.post();
    // the row as stored is read back for the columns whose stored value may differ from the text typed
    ASSERT_EQ(log.entries().size(), 2);
    // Only the two changed columns are set and ID is left out. The owner is added to the table
    // name, and the values travel as binds.
    EXPECT_EQ(log.entries()[0].sql, "UPDATE SCOTT.\"Mixed\" SET NAME = :P1, HIRED = :P2 WHERE ROWID = :RID");
    EXPECT_EQ(log.entries()[0].params[0].second.toString(), QStringLiteral("一"));
    EXPECT_EQ(log.entries()[1].sql, "SELECT HIRED FROM SCOTT.\"Mixed\" WHERE ROWID = :RID");
    EXPECT_EQ(rows(*scott, "SELECT NAME, TO_CHAR(HIRED, 'YYYY-MM-DD HH24:MI') FROM \"Mixed\" WHERE ID = 1"),
        (QList<QStringList> { { QStringLiteral("一"), "2024-02-29 10:30" } }));
    EXPECT_EQ(data.displayText(0, 2), "2024/02/29 10:30:00");

    log.clear();
    data.moveTo(1);
    data.insert();
    // The new record takes the place of the current one and pushes it down, so the order by ID is
    // now 1, 3, 2.
    EXPECT_EQ(data.current(), 1);
    EXPECT_EQ(data.recordCount(), 3);
    data.setFieldText(0, "3");
    data.setFieldText(1, "three");
    data.post();
    // Columns left empty are not in the INSERT. The row's ROWID is then looked up by the values
    // just written; ROWNUM <= 2 is enough to tell a single match from several. The last statement
    // reads back the number as stored.
    EXPECT_EQ(log.texts(),
        (QStringList { "INSERT INTO SCOTT.\"Mixed\" (ID, NAME) VALUES (:P1, :P2)",
            "SELECT ROWID FROM SCOTT.\"Mixed\" WHERE ID = :P1 AND NAME = :P2 AND ROWNUM <= 2",
            "SELECT ID FROM SCOTT.\"Mixed\" WHERE ROWID = :RID" }));
    EXPECT_EQ(value(*scott, "SELECT NAME FROM \"Mixed\" WHERE ID = 3"), "three");

    // The new record is found again by its ROWID: editing it once more updates that row.
    data.setFieldText(1, QStringLiteral("三"));
    data.post();
    EXPECT_EQ(rows(*scott, "SELECT ID, NAME FROM \"Mixed\" ORDER BY ID"),
        (QList<QStringList> { { "1", QStringLiteral("一") }, { "2", "two" }, { "3", QStringLiteral("三") } }));

    // An untouched new record is dropped, never written.
    log.clear();
    data.insert();
    data.post();
    EXPECT_EQ(data.recordCount(), 3);
    EXPECT_TRUE(log.texts().isEmpty());

    // Index 2 is the row with ID 2, because the record with ID 3 was inserted in front of it.
    data.moveTo(2);
    data.deleteRecord();
    EXPECT_EQ(log.texts(), QStringList { "DELETE FROM SCOTT.\"Mixed\" WHERE ROWID = :RID" });
    EXPECT_EQ(rows(*scott, "SELECT ID FROM \"Mixed\" ORDER BY ID"), (QList<QStringList> { { "1" }, { "3" } }));
    EXPECT_EQ(data.recordCount(), 2);
}

TEST_F(DataSetTest, NeverWritesANewRecordThroughAnotherRowsRowId)
{
    exec(*scott, "CREATE TABLE TWINS (ID NUMBER(5), NAME VARCHAR2(20))");
    // The same values as the record inserted below. Without a key, the lookup after the post
    // matches both rows and cannot tell which one is new.
    exec(*scott, "INSERT INTO TWINS VALUES (2, 'two')");
    DataSet data;
    openOn(data, "SELECT T.*, ROWID FROM TWINS T");
    data.insert();
    data.setFieldText(0, "2");
    data.setFieldText(1, "two");
    data.post();
    data.setFieldText(1, "twice");
    // With no certain ROWID the second post must fail; an update through a guessed one could
    // change the older row. The count of 2 below shows that neither row was touched.
    EXPECT_THROW(data.post(), DatabaseError);
    data.cancel();
    EXPECT_EQ(value(*scott, "SELECT COUNT(*) FROM TWINS WHERE NAME = 'two'"), "2");
}

TEST_F(DataSetTest, RefusesToWriteWhatItCannotFindOrConvert)
{
    DataSet data;
    // Without ROWID in the select list there is nothing to address a row by, so typing is already
    // refused, before any post.
    openOn(data, "SELECT GRADE, LOSAL FROM SALGRADE");
    EXPECT_FALSE(data.canModify());
    EXPECT_THROW(data.setFieldText(1, "X"), DatabaseError);

    openOn(data, "SELECT S.*, ROWID FROM SALGRADE S ORDER BY GRADE");
    // The first text is a digit one followed by the letter O. Text that is not a number is refused
    // when it is typed, not left for the database to reject at the post.
    const struct
    {
        int field;
        const char* text;
    } refused[] = { { 0, "1O" }, { 0, "abc" } };
    for (const auto& c : refused)
        EXPECT_THROW(data.setFieldText(c.field, c.text), DatabaseError) << c.text;
    data.cancel();

    // A record deleted behind the dataset's back is reported, not silently "saved".
    exec(*scott, "DELETE FROM SALGRADE WHERE GRADE = 1");
    data.setFieldText(1, "999");
    // The dataset still holds the ROWID of the deleted row, so its update finds nothing to change.
    // The record stays in Edit, which keeps the typed text until cancel drops it.
    EXPECT_THROW(data.post(), DatabaseError);
    EXPECT_EQ(data.state(), DataSetState::Edit);
    data.cancel();
}

TEST_F(DataSetTest, BookmarksStayWithTheirRecords)
{
    DataSet data;
    openOn(data, "SELECT S.*, ROWID FROM SALGRADE S ORDER BY GRADE");
    // Both bookmarks are taken before any change, so the checks below show them following their
    // records and not their positions.
    const Bookmark second = data.bookmark(1);
    const Bookmark fourth = data.bookmark(3);
    data.moveTo(1);
    data.insert();
    // The new record sits at index 1 and moves the bookmarked one from 1 to 2; cancelling the
    // insert moves it back to 1.
    EXPECT_EQ(data.indexOf(second), 2);
    EXPECT_LT(data.compareBookmarks(data.currentBookmark(), second), 0);
    data.cancel();
    EXPECT_EQ(data.indexOf(second), 1);
    data.moveTo(1);
    data.deleteRecord();
    // A bookmark dies with its record, while the one for index 3 survives and now leads to index
    // 2.
    EXPECT_FALSE(data.bookmarkValid(second));
    EXPECT_TRUE(data.gotoBookmark(fourth));
    EXPECT_EQ(data.current(), 2);
    scott->rollback();
}

TEST(RecordStore, KeepsEveryKindOfValue)
{
    RecordStore store(10);
    const QDateTime when(QDate(2024, 1, 31), QTime(23, 59, 58));
    const QDateTime utc(QDate(2024, 1, 31), QTime(23, 59, 58), Qt::UTC);
    // Covers NULL, a negative number, a fraction, bytes with a zero inside, local and UTC times
    // and an integer wider than 32 bits. The last text pairs U+00FF, the highest Latin-1
    // character, with U+0100, the first one beyond it.
    const std::vector<QVariant> record { QVariant(), qint64(-42), 2.5, QStringLiteral("日本語"),
        QByteArray("\0\xff", 2), when, utc, qint64(-1) << 40, QStringLiteral("Grüße ÿ"), QStringLiteral("ÿĀ") };
    store.append(record);
    // One value for a store of ten fields: the fields not given must read as null, as field 5
    // shows below. The full record moves to index 1, where replace writes it again.
    store.insert(0, { QStringLiteral("first") });
    store.replace(1, record);
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.value(0, 0).toString(), "first");
    EXPECT_TRUE(store.value(0, 5).isNull());
    const std::vector<QVariant> back = store.record(1);
    EXPECT_TRUE(back[0].isNull());
    for (size_t i = 1; i < record.size(); ++i)
        EXPECT_EQ(back[i], record[i]) << i;
    // QDateTime's equality compares moments, so the clock time is checked separately to show that
    // the value was not shifted to another zone.
    EXPECT_EQ(back[6].toDateTime().time(), utc.time());
    store.remove(0);
    EXPECT_EQ(store.value(0, 3).toString(), QStringLiteral("日本語"));
}

// Records packed elsewhere (as a fetching thread does) keep their values, dates keep their offset from UTC, and
// values kept aside (dates in a named zone) still belong to their own records once taken over.
TEST(RecordStore, TakesOverAnotherStoresRecords)
{
    const QDateTime tokyo(QDate(2024, 1, 31), QTime(9, 0), Qt::OffsetFromUTC, 9 * 3600);
    const QDateTime paris(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone("Europe/Paris"));
    RecordStore store(3);
    // The store already holds a named-zone date of its own, one day off from the batch's, so a
    // mix-up between its kept-aside values and those taken over would show.
    store.append({ QStringLiteral("here"), paris.addDays(1), qint64(1) });
    RecordStore batch(3, 64);
    for (int i = 0; i < 10; ++i)
        batch.append({ QStringLiteral("行 %1").arg(i), i % 2 ? QVariant(paris.addSecs(i)) : QVariant(tokyo), i });
    store.append(batch);
    ASSERT_EQ(store.count(), 11);
    EXPECT_EQ(store.value(0, 1).toDateTime(), paris.addDays(1));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(store.value(i + 1, 0).toString(), QStringLiteral("行 %1").arg(i));
        const QDateTime when = store.value(i + 1, 1).toDateTime();
        // Odd i are Paris times, even i the fixed +09:00 one. Equality alone would accept the same
        // moment in another zone, so offset and clock time are checked too. For i = 3, record 4
        // must read 04:05:09 at 3600 seconds.
        EXPECT_EQ(when, i % 2 ? paris.addSecs(i) : tokyo) << i;
        EXPECT_EQ(when.offsetFromUtc(), i % 2 ? 3600 : 9 * 3600) << i;
        EXPECT_EQ(when.time(), i % 2 ? paris.addSecs(i).time() : QTime(9, 0)) << i;
        EXPECT_EQ(store.value(i + 1, 2).toInt(), i);
    }
}

// Batches handed over by moving their blocks: two batches in a row, then records packed after them, all read
// back in their order, and the emptied batch can be filled again.
TEST(RecordStore, TakesOverMovedBatchesAndKeepsAppending)
{
    RecordStore store(2);
    store.append({ QStringLiteral("before"), qint64(0) });
    RecordStore batch(2, 256);
    // Runs on through both rounds, 1 to 40, and so equals the index each record gets in the store
    // behind "before".
    int next = 1;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20; ++i, ++next)
            batch.append({ QStringLiteral("行 %1").arg(next), qint64(next) });
        store.append(std::move(batch));
        // The batch is used again after the move: it has to be empty and ready for the next round.
        EXPECT_EQ(batch.count(), 0);
    }
    store.append({ QStringLiteral("after"), qint64(next) });
    // Changes a record inside the first batch taken over; its neighbours are checked below to be
    // unharmed.
    store.replace(3, { QStringLiteral("replaced"), qint64(-3) });
    // One record before, two batches of 20 and one after.
    ASSERT_EQ(store.count(), 42);
    EXPECT_EQ(store.value(0, 0).toString(), "before");
    for (int i = 1; i <= 40; ++i) {
        if (i == 3)
            continue;
        EXPECT_EQ(store.value(i, 0).toString(), QStringLiteral("行 %1").arg(i)) << i;
        EXPECT_EQ(store.value(i, 1).toLongLong(), i) << i;
    }
    EXPECT_EQ(store.value(3, 0).toString(), "replaced");
    EXPECT_EQ(store.value(41, 0).toString(), "after");
}

TEST(RecordWriter, QuotesOnlyNamesThatNeedIt)
{
    EXPECT_EQ(sqlName("EMP_1$#"), "EMP_1$#");
    // Oracle folds unquoted names to upper case, so a lower-case name keeps its case only in
    // quotes. A quote inside a name is doubled, and a leading digit needs quotes as well.
    EXPECT_EQ(sqlName("emp"), "\"emp\"");
    EXPECT_EQ(sqlName("A\"B"), "\"A\"\"B\"");
    EXPECT_EQ(sqlName("1A"), "\"1A\"");
}

// NUMBER values beyond a double's digits come in, show, order and go back with every digit; binary doubles stay
// doubles.
TEST_F(DataSetTest, NumbersKeepEveryDigitBothWays)
{
    // 38 digits, the full width of the BIG column and far more than a double can hold; the amount
    // below likewise fills all 20 digits of NUMBER(20,4).
    const QString big = QStringLiteral("12345678901234567890123456789012345678");
    const QString amount = QStringLiteral("1234567890123456.1234");
    exec(*scott, "CREATE TABLE EXN (ID NUMBER(2), BIG NUMBER(38), AMT NUMBER(20,4), F FLOAT, B BINARY_DOUBLE)");
    exec(*scott, "INSERT INTO EXN VALUES (1, " + big + ", " + amount + ", 0.1, 0.1)");
    // Only the last digits differ: BIG ends in 7 instead of 8 and AMT in 5 instead of 4. Record 0
    // is therefore greater in BIG and less in AMT, which a comparison through doubles would miss.
    exec(*scott, "INSERT INTO EXN VALUES (2, " + big.chopped(1) + "7, " + amount.chopped(1) + "5, 2, 2)");
    DataSet data;
    openOn(data, "SELECT T.*, ROWID FROM EXN T ORDER BY ID");
    ASSERT_EQ(data.recordCount(), 2);
    EXPECT_EQ(data.value(0, 1), QVariant(big));
    EXPECT_EQ(data.displayText(0, 1), big);
    EXPECT_EQ(data.displayText(0, 2), amount);
    // A number short enough for a double arrives as one; only the long ones above arrive as text.
    EXPECT_EQ(data.value(0, 3), QVariant(0.1));
    EXPECT_EQ(data.value(0, 4).typeId(), QMetaType::Double);
    // the values of the two records are one apart in their last digit
    EXPECT_GT(compareNumbers(data.value(0, 1), data.value(1, 1)), 0);
    EXPECT_LT(compareNumbers(data.value(0, 2), data.value(1, 2)), 0);

    data.first();
    // The blanks around the number are accepted and do not reach the database.
    data.setFieldText(1, QStringLiteral(" -98765432109876543210987654321098765432 "));
    data.setFieldText(2, QStringLiteral("9999999999999999.9999"));
    data.post();
    EXPECT_EQ(rows(*scott, "SELECT BIG, AMT FROM EXN WHERE ID = 1"),
        (QList<QStringList> { { "-98765432109876543210987654321098765432", "9999999999999999.9999" } }));
    // The digits are bound as text and must match the second row exactly.
    EXPECT_EQ(value(*scott, "SELECT ID FROM EXN WHERE BIG = :B", { big.chopped(1) + "7" }), "2");
    EXPECT_THROW(data.setFieldText(2, QStringLiteral("12,5")), DatabaseError);
}

TEST_F(DataSetTest, TimestampsShowTheirColumnsDigitsAndKeepEveryDigitWhenPosted)
{
    exec(*scott,
        "CREATE TABLE STAMPED (ID NUMBER(2), T9 TIMESTAMP(9), T3 TIMESTAMP(3), T0 TIMESTAMP(0), "
        "TZ TIMESTAMP(9) WITH TIME ZONE)");
    exec(*scott,
        "INSERT INTO STAMPED VALUES (1, TIMESTAMP '2024-01-01 10:00:00.123456789', TIMESTAMP '2024-01-01 "
        "10:00:00.5', TIMESTAMP '2024-01-01 10:00:00', TIMESTAMP '2024-07-01 12:00:00.987654321 Europe/Paris')");
    DataSet data;
    openOn(data, "SELECT S.*, ROWID FROM STAMPED S ORDER BY ID");
    ASSERT_EQ(data.recordCount(), 1);
    EXPECT_EQ(data.displayText(0, 1), "2024/01/01 10:00:00.123456789");
    EXPECT_EQ(data.displayText(0, 2), "2024/01/01 10:00:00.500");
    EXPECT_EQ(data.displayText(0, 3), "2024/01/01 10:00:00");
    EXPECT_EQ(data.displayText(0, 4), "2024/07/01 12:00:00.987654321 Europe/Paris");
    // Only the length counts here: the sample text used for the column width must have room for
    // all nine fraction digits.
    EXPECT_EQ(data.widestText(1).size(), QStringLiteral("2000/12/28 23:59:59.123456789").size());
    // a consumer that asks for a date-time gets one, to the millisecond
    EXPECT_EQ(data.value(0, 1).toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(10, 0, 0, 123)));
    // The full fraction is still in the value, although the conversion to QDateTime above cut it
    // to 123 milliseconds.
    const std::optional<TimestampValue> stamp = timestampOf(data.value(0, 1));
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->nanos, 123456789);

    // typed into a cell and posted, every digit is written; the zone of a zoned value stays
    data.first();
    data.setFieldText(1, QStringLiteral("2024/03/04 05:06:07.000000001"));
    // No zone is typed, so Europe/Paris has to come from the value being replaced. The seven
    // digits are padded on the right to .765432100.
    data.setFieldText(4, QStringLiteral("2024/03/04 05:06:07.7654321"));
    data.post();
    const QString format = "'YYYY-MM-DD HH24:MI:SS.FF9'";
    EXPECT_EQ(rows(*scott, "SELECT TO_CHAR(T9, " + format + "), TO_CHAR(TZ, " + format + " || ' TZR') FROM STAMPED"),
        (QList<QStringList> { { "2024-03-04 05:06:07.000000001", "2024-03-04 05:06:07.765432100 Europe/Paris" } }));
    EXPECT_EQ(data.displayText(0, 1), "2024/03/04 05:06:07.000000001");
    // Ten fraction digits are one more than a timestamp can hold, so the text is refused and not
    // rounded.
    EXPECT_THROW(data.setFieldText(1, QStringLiteral("2024/03/04 05:06:07.1234567890")), DatabaseError);
    data.cancel();

    // a new record is found again by every digit of its timestamps, so that it can be edited once more
    data.insert();
    data.setFieldText(0, "2");
    data.setFieldText(1, "2025/01/02 03:04:05.123456789");
    data.post();
    // This second post works only if the row was found after the insert; a lookup with the
    // fraction cut to milliseconds would have missed it.
    data.setFieldText(2, "2025/01/02 03:04:05.25");
    data.post();
    EXPECT_EQ(rows(*scott, "SELECT TO_CHAR(T9, " + format + "), TO_CHAR(T3, 'SS.FF9') FROM STAMPED WHERE ID = 2"),
        (QList<QStringList> { { "2025-01-02 03:04:05.123456789", "05.250000000" } }));
}

TEST_F(DataSetTest, ZonedTimestampsAtOffsetZeroShowAndKeepTheirOffset)
{
    exec(*scott, "CREATE TABLE UTC_STAMPS (ID NUMBER(2), TZ TIMESTAMP WITH TIME ZONE)");
    exec(*scott, "INSERT INTO UTC_STAMPS VALUES (1, TIMESTAMP '2024-01-01 10:00:00 +00:00')");
    DataSet data;
    openOn(data, "SELECT U.*, ROWID FROM UTC_STAMPS U");
    // Without a stated precision the column has six fraction digits, and a zero offset is written
    // out instead of being left off.
    EXPECT_EQ(data.displayText(0, 1), "2024/01/01 10:00:00.000000 +00:00");
    data.first();
    data.setFieldText(1, QStringLiteral("2024/03/04 05:06:07"));
    data.post();
    // DUMP begins with the type code of the stored value, and 181 is Oracle's for TIMESTAMP WITH
    // TIME ZONE. The check thus covers the type as well as the clock time and the offset.
    EXPECT_EQ(value(*scott, "SELECT SUBSTR(DUMP(TZ), 1, 7) || TO_CHAR(TZ, ' HH24:MI TZR') FROM UTC_STAMPS"),
        "Typ=181 05:06 +00:00");
}

TEST_F(DataSetTest, NumbersShowInFixedNotationAsToCharWritesThem)
{
    // Each literal with its expected text. 1.5E-30 is still written out, with 31 decimals, while
    // 1E-50 and -1.5E+60 switch to an exponent, where a whole mantissa keeps its ".0".
    const QList<QPair<QString, QString>> cases = {
        { "0.0001", "0.0001" },
        { "-0.000012", "-0.000012" },
        { "1E22", "10000000000000000000000" },
        { "1.5E-30", "0.0000000000000000000000000000015" },
        { "1E-50", "1.0E-50" },
        { "-1.5E+60", "-1.5E+60" },
        { "123.45", "123.45" },
    };
    QStringList columns;
    for (const auto& [literal, shown] : cases)
        columns << literal;
    DataSet data;
    // All literals go into one row, so column i belongs to case i.
    openOn(data, "SELECT " + columns.join(", ") + " FROM DUAL");
    for (int i = 0; i < int(cases.size()); ++i) {
        EXPECT_EQ(data.displayText(0, i), cases[i].second) << cases[i].first.toStdString();
        // The same literal read by a plain query must give the same text, so that the two ways of
        // showing a number cannot drift apart.
        EXPECT_EQ(value(*scott, "SELECT " + cases[i].first + " FROM DUAL"), cases[i].second);
    }
}
