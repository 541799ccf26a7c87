/*
 * Builds a schema whose object type has an attribute of each kind under test, stores one filled
 * row and one row of nulls, and reads both back in two ways. SetUp gives each test its own SCOTT
 * session and data. The first test takes the object apart through a Query and checks each
 * attribute as a value; the second goes through DataSet and checks the text and nulls that a grid
 * gets.
 */
#include "support/embeddedfixture.h"

#include "platform/db/records/compositevalue.h"
#include "platform/db/records/dataset.h"

using namespace platform::db;

// Objects and collections whose attributes and elements are of every kind of built-in type, read whole: through
// the client back end each kind comes in a form of its own (OCINumber, OCIDate, OCIString, LOB, timestamp and
// interval descriptors, embedded objects and collection pointers).
class ObjectValuesTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        c = logon("SCOTT", "tiger");
        // The types are created in order of dependency: PATH_T and SAMPLE_T name POINT_T, and
        // SAMPLE_T also names PATH_T, so none could be created before those it uses.
        exec(*c, "CREATE TYPE POINT_T AS OBJECT (X NUMBER, Y NUMBER)");
        exec(*c, "CREATE TYPE PATH_T AS VARRAY(5) OF POINT_T");
        exec(*c, "CREATE TYPE READINGS_T AS TABLE OF NUMBER");
        exec(*c,
            "CREATE TYPE SAMPLE_T AS OBJECT (LABEL VARCHAR2(20), NAME NVARCHAR2(10), AMOUNT NUMBER(12,2), "
            "RATIO BINARY_DOUBLE, TAKEN DATE, STAMPED TIMESTAMP, NOTE CLOB, ORIGIN POINT_T, ROUTE PATH_T, WAITED "
            "INTERVAL DAY TO SECOND)");
        exec(*c, "CREATE TABLE SAMPLES (ID NUMBER, S SAMPLE_T, R READINGS_T) NESTED TABLE R STORE AS SAMPLE_READINGS");
        exec(*c,
            "INSERT INTO SAMPLES VALUES (1, SAMPLE_T('it''s', N'日本語', -1234.5, 0.25, DATE '2024-02-29', "
            "TIMESTAMP '2024-03-01 10:20:30', 'long note', POINT_T(1, 2), "
            "PATH_T(POINT_T(3, 4), NULL, POINT_T(NULL, 5)), INTERVAL '1 02:03:04' DAY TO SECOND), READINGS_T(1.5, "
            "NULL, -7.125))");
        // The object in this row exists with ten null attributes, while the collection column R is
        // itself null. The tests need both, since a null attribute and a null whole value are
        // different results.
        exec(*c,
            "INSERT INTO SAMPLES VALUES (2, SAMPLE_T(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
            "NULL)");
    }
    std::unique_ptr<Connection> c;
};

TEST_F(ObjectValuesTest, AttributesOfEveryKindKeepTheirValues)
{
    Query q(c.get());
    q.setSql("SELECT S FROM SAMPLES ORDER BY ID");
    q.open();
    const CompositeValue* sample = compositeOf(q.field(0).value());
    ASSERT_TRUE(sample);
    ASSERT_EQ(sample->items.size(), 10);
    const QVariantList& items = sample->items;
    EXPECT_EQ(items[0].toString(), "it's");
    EXPECT_EQ(items[1].toString(), QString::fromUtf8("日本語"));
    EXPECT_DOUBLE_EQ(items[2].toDouble(), -1234.5);
    EXPECT_DOUBLE_EQ(items[3].toDouble(), 0.25);
    EXPECT_EQ(items[4].toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(items[5].toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    EXPECT_EQ(items[6].toString(), "long note");
    // The column's children describe the attributes in the same order as the items, so index 7 is
    // ORIGIN and 8 is ROUTE in both lists. compositeText takes description and value together.
    const auto& attributes = q.field(0).info().children;
    EXPECT_EQ(compositeText(attributes[7], items[7]), "POINT_T(1, 2)");
    EXPECT_EQ(compositeText(attributes[8], items[8]), "PATH_T(POINT_T(3, 4), NULL, POINT_T(NULL, 5))");
    EXPECT_EQ(items[9].toString(), "+01 02:03:04.000000");

    ASSERT_TRUE(q.next());
    // An object whose attributes are all null is not a null object, so a composite with its ten
    // items must still come back.
    const CompositeValue* empty = compositeOf(q.field(0).value());
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->items.size(), 10);
    for (const QVariant& item : empty->items)
        EXPECT_TRUE(item.isNull()) << item.toString().toStdString();
}

TEST_F(ObjectValuesTest, GridsShowNestedObjectsAndCollections)
{
    DataSet data;
    data.query().setConnection(c.get());
    // In S.S.ORIGIN the first S is the table alias and the second the column; Oracle reaches an
    // object's attributes in SQL only through an alias.
    data.query().setSql("SELECT S.S.ORIGIN, S.S.ROUTE, R FROM SAMPLES S ORDER BY ID");
    data.open();
    ASSERT_EQ(data.recordCount(), 2);
    EXPECT_EQ(data.displayText(0, 0), "POINT_T(1, 2)");
    EXPECT_EQ(data.displayText(0, 1), "PATH_T(POINT_T(3, 4), NULL, POINT_T(NULL, 5))");
    EXPECT_EQ(data.displayText(0, 2), "READINGS_T(1.5, NULL, -7.125)");
    EXPECT_TRUE(data.value(1, 0).isNull());
    EXPECT_TRUE(data.value(1, 1).isNull());
    EXPECT_TRUE(data.value(1, 2).isNull());
}
