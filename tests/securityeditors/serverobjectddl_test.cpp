/*
 * Checks the functions that build DDL for directories, libraries, rollback segments and Java
 * objects as plain text, with no database or window. The script builders return a list of lines in
 * which a slash closes a statement, while the two DropStatement functions return a single string
 * without one. The rollback tests also cover how a byte count is split into number and unit, and
 * when a change needs the segment rebuilt.
 */
#include "securityeditors/directory/directoryddl.h"
#include "securityeditors/java/javaddl.h"
#include "securityeditors/library/libraryddl.h"
#include "securityeditors/rollback/rollbackddl.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

TEST(DirectoryDdl, NormalConnectionsWriteThePathAndRdsTakesTheNameAsALiteral)
{
    EXPECT_EQ(DirectoryCreateScript("KL_DIR", "/data/o'neil", false, TDirectoryRoute::Statement),
        QStringList({ "CREATE DIRECTORY KL_DIR", "AS '/data/o''neil'", "/" }));
    EXPECT_EQ(DirectoryCreateScript("KL_DIR", "/data", true, TDirectoryRoute::Statement),
        QStringList({ "CREATE OR REPLACE DIRECTORY KL_DIR", "AS '/data'", "/" }));
    // the package gets the name as a value, so a quote in it cannot end the literal
    EXPECT_EQ(DirectoryCreateScript("x');DROP", "ignored", true, TDirectoryRoute::RdsPackage),
        QStringList({ "BEGIN", "  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('x'');DROP');", "END;", "/" }));
    // A name with lower case or a space has to be quoted, or the server would not find it.
    EXPECT_EQ(DirectoryDropScript("data dir"), QStringList({ "DROP DIRECTORY \"data dir\"", "/" }));
}

TEST(LibraryDdl, TheFileIsALiteralAndTheSchemaPrefixIsOptional)
{
    EXPECT_EQ(LibraryCreateScript("", "MATHLIB", "/lib/o'brien.so", false),
        QStringList({ "CREATE LIBRARY MATHLIB", "AS '/lib/o''brien.so'", "/" }));
    // The create function takes the schema with its dot and the drop function below takes it
    // without. Lower-case mathlib is quoted, while MATHLIB goes bare.
    EXPECT_EQ(LibraryCreateScript("SCOTT.", "mathlib", "/lib/m.so", true),
        QStringList({ "CREATE OR REPLACE LIBRARY SCOTT.\"mathlib\"", "AS '/lib/m.so'", "/" }));
    EXPECT_EQ(LibraryDropStatement("SCOTT", "MATHLIB"), "DROP LIBRARY SCOTT.MATHLIB");
}

TEST(RollbackDdl, SizesShowInTheLargestUnitThatDividesThem)
{
    struct Case
    {
        const char* bytes;
        const char* value;
        int unit;
    };
    // 1048576 is 1024 * 1024, so it becomes 1 with unit 2 (M); 65536 is 64 * 1024, so 64 with unit
    // 3 (K); 1000 is no multiple of 1024 and stays in bytes, unit 4. Zero and empty text both give
    // an empty value and -1.
    for (const Case& c : { Case { "1048576", "1", 2 }, Case { "1000", "1000", 4 }, Case { "65536", "64", 3 },
             Case { "0", "", -1 }, Case { "", "", -1 } }) {
        QString value;
        int unit = 0;
        SplitRollbackSize(c.bytes, value, unit);
        EXPECT_EQ(value, c.value) << c.bytes;
        EXPECT_EQ(unit, c.unit) << c.bytes;
    }
}

TEST(RollbackDdl, CreateWritesTheGivenClausesAndTheOnlineStatement)
{
    TRollbackSegment segment;
    segment.Public = true;
    segment.Tablespace = "USERS";
    segment.Initial = "64";
    segment.InitialUnit = 3;
    segment.Next = "1000";
    segment.NextUnit = 4;
    segment.MaxExtents = "100";
    segment.Optimal = "1";
    segment.OptimalUnit = 2;
    segment.Online = true;
    // Unit 4 adds no suffix, hence NEXT 1000. ONLINE is no clause of CREATE, so it follows as a
    // second statement.
    EXPECT_EQ(RollbackCreateScript("RB1", segment, {}),
        QStringList({ "CREATE PUBLIC ROLLBACK SEGMENT RB1", "TABLESPACE USERS",
            "STORAGE(INITIAL 64K NEXT 1000 MAXEXTENTS 100 OPTIMAL 1M)", "/", "ALTER ROLLBACK SEGMENT RB1 ONLINE",
            "/" }));
    // script output without the tablespace and storage options; an OPTIMAL of 0 is not written
    segment.Online = false;
    EXPECT_EQ(RollbackCreateScript("RB1", segment, { false, false }),
        QStringList({ "CREATE PUBLIC ROLLBACK SEGMENT RB1", "/" }));
    TRollbackSegment plain;
    plain.Optimal = "0";
    plain.Next = "8";
    plain.NextUnit = 3;
    // The space after the bracket stands where INITIAL would be, and the comparison is exact.
    EXPECT_EQ(RollbackCreateScript("rb", plain, {}),
        QStringList({ "CREATE ROLLBACK SEGMENT \"rb\"", "STORAGE( NEXT 8K)", "/" }));
}

TEST(RollbackDdl, AlterWritesOnlyTheChangesThatKeepTheSegment)
{
    TRollbackSegment loaded;
    loaded.Tablespace = "USERS";
    loaded.Initial = "64";
    loaded.InitialUnit = 3;
    loaded.MinExtents = "2";
    loaded.Online = true;

    TRollbackSegment optimal = loaded;
    optimal.Optimal = "2";
    optimal.OptimalUnit = 2;
    EXPECT_FALSE(RollbackNeedsRebuild(optimal, loaded));
    EXPECT_EQ(RollbackAlterScript("RB1", optimal, loaded),
        QStringList({ "ALTER ROLLBACK SEGMENT RB1", "STORAGE( OPTIMAL 2M)", "/" }));
    // The arguments are the wanted state and then the loaded one. Swapped, they describe an
    // optimal size being removed, which is written as NULL.
    EXPECT_EQ(RollbackAlterScript("RB1", loaded, optimal),
        QStringList({ "ALTER ROLLBACK SEGMENT RB1", "STORAGE( OPTIMAL NULL)", "/" }));

    // a unit alone: ALTER with INITIAL, no re-creation; the optimal unit alone changes nothing
    TRollbackSegment unit = loaded;
    unit.InitialUnit = 2;
    unit.OptimalUnit = 1;
    EXPECT_FALSE(RollbackNeedsRebuild(unit, loaded));
    EXPECT_EQ(RollbackAlterScript("RB1", unit, loaded),
        QStringList({ "ALTER ROLLBACK SEGMENT RB1", "STORAGE(INITIAL 64M)", "/" }));

    TRollbackSegment offline = loaded;
    offline.Online = false;
    EXPECT_EQ(RollbackAlterScript("RB1", offline, loaded), QStringList({ "ALTER ROLLBACK SEGMENT RB1 OFFLINE", "/" }));
    EXPECT_TRUE(RollbackAlterScript("RB1", loaded, loaded).isEmpty());

    // The unary plus turns the lambdas into plain function pointers; lambdas of different types
    // could not share one list.
    for (auto change :
        { +[](TRollbackSegment& s) { s.Public = true; }, +[](TRollbackSegment& s) { s.Tablespace = "X"; },
            +[](TRollbackSegment& s) { s.Initial = "128"; }, +[](TRollbackSegment& s) { s.MinExtents = "3"; } }) {
        // A fresh copy per change, so that a rebuild is put down to that one field.
        TRollbackSegment changed = loaded;
        change(changed);
        EXPECT_TRUE(RollbackNeedsRebuild(changed, loaded));
    }
    // Oracle refuses to drop a rollback segment that is online, so OFFLINE comes first.
    EXPECT_EQ(RollbackDropScript("RB1"),
        QStringList({ "ALTER ROLLBACK SEGMENT RB1 OFFLINE", "/", "DROP ROLLBACK SEGMENT RB1", "/" }));
}

TEST(JavaDdl, ClassesTakeTheirNameFromTheFileAndResourcesAreNamed)
{
    // The class statement has no place for a name, just a schema, passed here without a dot; the
    // resource function takes "SCOTT." with one.
    EXPECT_EQ(JavaClassCreateScript("SCOTT", "KL_DIR", "Hello.class", false, true),
        QStringList({ "CREATE AND COMPILE JAVA CLASS SCHEMA SCOTT", "USING BFILE (KL_DIR, 'Hello.class')", "/" }));
    EXPECT_EQ(JavaClassCreateScript("", "KL_DIR", "o'k.class", true, false),
        QStringList({ "CREATE OR REPLACE JAVA CLASS ", "USING BFILE (KL_DIR, 'o''k.class')", "/" }));
    EXPECT_EQ(JavaResourceCreateScript("SCOTT.", "app.properties", "KL_DIR", "app.properties", false),
        QStringList(
            { "CREATE JAVA RESOURCE NAMED SCOTT.\"app.properties\"", "USING BFILE (KL_DIR, 'app.properties')", "/" }));
    EXPECT_EQ(
        JavaDropStatement("JAVA RESOURCE", "SCOTT", "app.properties"), "DROP JAVA RESOURCE SCOTT.\"app.properties\"");
}
