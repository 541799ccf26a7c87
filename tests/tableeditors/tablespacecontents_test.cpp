#include "support/embeddedfixture.h"

#include "tableeditors/indexspace/tablespacecontents.h"

TEST(TablespaceContents, PicturesOptionsAndStatements)
{
    EXPECT_EQ(SegmentPicture("TABLE"), 45);
    EXPECT_EQ(SegmentPicture("MATERIALIZED VIEW"), 61);
    EXPECT_EQ(SegmentPicture("ROLLBACK"), 70);
    EXPECT_EQ(SegmentPicture("LOBSEGMENT"), -1);

    struct Offer
    {
        QList<int> pictures;
        int version;
        bool including, cascade, purge;
    };
    for (const Offer& o : { Offer { { 46, 46 }, 190000, false, false, false },
             Offer { { 45, 59 }, 190000, true, true, true }, Offer { { 45 }, 90200, false, true, false } }) {
        const TSegmentDropOptions offer = SegmentDropOffer(o.pictures, o.version);
        EXPECT_EQ(offer.IncludingTables, o.including);
        EXPECT_EQ(offer.CascadeConstraints, o.cascade);
        EXPECT_EQ(offer.Purge, o.purge);
    }

    const TSegmentDropOptions all { true, true, true };
    const TSegmentDropOptions cascadeOnly { false, true, false };
    struct Statement
    {
        int picture;
        TSegmentDropOptions options;
        QString text;
    };
    for (const Statement& s : { Statement { 45, all, "DROP TABLE SCOTT.\"emp\" CASCADE CONSTRAINTS PURGE" },
             Statement { 59, all, "DROP CLUSTER SCOTT.\"emp\" INCLUDING TABLES CASCADE CONSTRAINTS" },
             Statement { 59, cascadeOnly, "DROP CLUSTER SCOTT.\"emp\"" },
             Statement { 46, all, "DROP INDEX SCOTT.\"emp\"" },
             Statement { 61, all, "DROP MATERIALIZED VIEW SCOTT.\"emp\"" },
             Statement { 70, all, "DROP ROLLBACK SEGMENT \"emp\"" }, Statement { -1, all, "" },
             Statement { 73, all, "" } })
        EXPECT_EQ(SegmentDropStatement(s.picture, "SCOTT", "emp", s.options), s.text) << s.picture;

    EXPECT_TRUE(ErrorMeansObjectGone("ORA-00942: table or view does not exist"));
    EXPECT_FALSE(ErrorMeansObjectGone("ORA-02449: unique/primary keys in table referenced by foreign keys"));
}
