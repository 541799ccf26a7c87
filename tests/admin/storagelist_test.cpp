#include "admin/storagelist.h"
#include "admin/storagesql.h"
#include "shell/settings/klcompanionoptions.h"

#include <gtest/gtest.h>

namespace {

const TSizeUnit& unit(const QString& name)
{
    for (const TSizeUnit& u : StorageSizeUnits()) {
        if (u.Name == name)
            return u;
    }
    return StorageSizeUnits().front();
}

} // namespace

TEST(StorageListSQL, StatementsFollowTheDatabaseVersion)
{
    const QString current = TablespaceListSQL(190000, 19000000);
    EXPECT_TRUE(current.startsWith(" SELECT D.TABLESPACE_NAME,       NVL(U.BYTES, 0),       NVL(U.MAXBYTES, 0),"))
        << current.toStdString();
    EXPECT_TRUE(current.contains(",       D.DEF_INMEMORY FROM   DBA_TABLESPACES     D LEFT JOIN (    SELECT  "
                                 "TABLESPACE_NAME,           SUM(BYTES)          BYTES,           SUM(MAXBYTES)       "
                                 "MAXBYTES    FROM    DBA_DATA_FILES"))
        << current.toStdString();
    EXPECT_TRUE(current.contains(" UNION ALL SELECT D.TABLESPACE_NAME"));
    EXPECT_TRUE(current.contains(",       NVL(U.BYTES, 0) - NVL(F.BYTES, 0),"));
    EXPECT_TRUE(current.endsWith(" WHERE  D.EXTENT_MANAGEMENT =   'LOCAL' AND    D.CONTENTS          =   'TEMPORARY'"));

    const struct
    {
        int dbVer;
        int dbVerEx;
        QStringList present;
        QStringList absent;
    } cases[] = {
        { 120100, 12010001, { "       NULL                          DEF_INMEMORY" }, { "D.DEF_INMEMORY" } },
        { 80000, 8000000,
            { "NULL                          EXTENT_MANAGEMENT", "NULL                          BLOCK_SIZE",
                "SUM(MAXBYTES)" },
            { "UNION ALL", "WHERE" } },
        { 70300, 7030000, { ",       0,       NVL(F.BYTES, 0)" }, { "MAXBYTES", "UNION ALL" } },
    };
    for (const auto& c : cases) {
        const QString sql = TablespaceListSQL(c.dbVer, c.dbVerEx);
        for (const QString& text : c.present)
            EXPECT_TRUE(sql.contains(text)) << c.dbVer << ": " << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(sql.contains(text)) << c.dbVer << ": " << text.toStdString();
    }

    EXPECT_TRUE(DataFileListSQL(190000).contains(" UNION ALL SELECT\tD.FILE_NAME"));
    EXPECT_TRUE(DataFileListSQL(190000).endsWith("D.MAXBYTES "));
    EXPECT_TRUE(
        DataFileListSQL(80000).endsWith("GROUP BY D.FILE_NAME, D.TABLESPACE_NAME, T.STATUS, D.BYTES, D.MAXBYTES"));
    EXPECT_TRUE(DataFileListSQL(70300).contains("V$DATAFILE V"));
}

TEST(StorageListRows, SizesInTheUnitAndTheUsageRatio)
{
    // name, size, max size, free, status, contents, block size, ..., the In-Memory default last.
    QStringList tablespace(19);
    tablespace[0] = "USERS";
    tablespace[1] = "1048576";
    tablespace[2] = "0";
    tablespace[3] = "262144";
    tablespace[4] = "ONLINE";
    tablespace[5] = "PERMANENT";
    tablespace[18] = "DISABLED";
    QStringList texts = StorageRowTexts(TStoragePage::Tablespace, tablespace, unit("KB"));
    ASSERT_EQ(texts.size(), DefaultStorageColumns(TStoragePage::Tablespace).size());
    EXPECT_EQ(texts.mid(0, 9),
        (QStringList {
            "USERS", "  1,024.0", "  1,024.0", "    768.0", "0.75", "    256.0", "DISABLED", "ONLINE", "PERMANENT" }));
    EXPECT_EQ(StorageRowTexts(TStoragePage::Tablespace, tablespace, unit("B")).value(1), "1,048,576");
    EXPECT_EQ(StorageRowTexts(TStoragePage::Tablespace, tablespace, unit("TB")).value(1), "      0.0");

    // More free than size: no use to show; an empty file: an empty bar; a text that is no number counts as 0.
    tablespace[3] = "2097152";
    texts = StorageRowTexts(TStoragePage::Tablespace, tablespace, unit("KB"));
    EXPECT_EQ(texts.value(3), "N/A");
    EXPECT_EQ(texts.value(4), "0");
    EXPECT_EQ(StorageRowTexts(TStoragePage::DataFile, { "/u01/x.dbf", "USERS", "", "", "", "ONLINE" }, unit("KB")),
        (QStringList { "/u01/x.dbf", "USERS", "      0.0", "      0.0", "      0.0", "0", "      0.0", "ONLINE" }));

    // A rollback segment above its size is full.
    const QStringList rollback { "RBS1", "SYS", "SYSTEM", "1024", "4096", "7", "1", "ONLINE" };
    texts = StorageRowTexts(TStoragePage::RollbackSegment, rollback, unit("B"));
    EXPECT_EQ(texts.mid(3, 6), (QStringList { "    1,024", "    4,096", "1", "7", "1", "ONLINE" }));
}

TEST(StorageListTest, ScriptFilesFollowTheScriptOptions)
{
    struct Case
    {
        const char* what;
        bool oneScript;
        bool dir;
        int grantMode;
        TStorageScriptFiles files;
    };
    const Case cases[] = {
        { "one script for everything", true, true, 2, { "/out/", {}, false } },
        { "a file per object", false, false, 0, { "/out/USERS.SQL", {}, false } },
        { "in the kind's folder", false, true, 0, { "/out/TABLESPACE/USERS.SQL", {}, false } },
        { "grants in a file per object", false, true, 1,
            { "/out/TABLESPACE/USERS.SQL", "/out/GRANT/USERS.SQL", false } },
        { "grants gathered in one file", false, false, 2, { "/out/USERS.SQL", "/out/_GRANT.SQL", true } },
        { "grants gathered in the kind's folder", false, true, 2,
            { "/out/TABLESPACE/USERS.SQL", "/out/TABLESPACE/_GRANT.SQL", true } },
    };
    for (const Case& c : cases) {
        TScriptOption options;
        options.OneScript = c.oneScript;
        options.Dir = c.dir;
        options.GrantMode = c.grantMode;
        EXPECT_EQ(StorageScriptFiles("/out/", options, "TABLESPACE", "USERS"), c.files) << c.what;
    }
    TScriptOption plain;
    EXPECT_EQ(StorageScriptFiles("/out/", plain, "DIRECTORY", "../etc/x").Script, "/out/..etcx.SQL")
        << "a name cannot lead the file out of the folder";
}
