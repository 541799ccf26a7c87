#include "platform/db/embedded/sql/rowid.h"

#include <gtest/gtest.h>

using namespace platform::db::embedded;

TEST(EmbeddedRowid, CarriesTheObjectAndTheRowAndRefusesOtherShapes)
{
    const QString rowid = encodeRowid(474, 123456789);
    EXPECT_EQ(rowid.size(), 18);
    EXPECT_EQ(rowid.left(6), "AAAAHa");
    EXPECT_EQ(rowidObject(rowid), 474);
    EXPECT_EQ(rowidRow(rowid), 123456789);
    for (const QString& bad :
        { QString(), QStringLiteral("AAAAHa"), rowid + u'A', QString(rowid).replace(3, 1, u'-') }) {
        EXPECT_FALSE(rowidObject(bad)) << bad.toStdString();
        EXPECT_FALSE(rowidRow(bad)) << bad.toStdString();
    }
}
