/*
 * Exercises the option groups kept beside the main settings, along with the reserved words and the
 * work space list, from defaults through saving to reloading. LoadSettings fills global structures
 * from the registry and SaveSettings writes them back, each group under its own key. The tests
 * check both ends: the globals after a load and the raw stored values after a save. Dropping the
 * hives or restarting in between forces the data to come from storage instead of memory. The order
 * matters throughout, since hooks and stored values have to be in place before the load that uses
 * them.
 */
#include "shell/settingsfixture.h"

#include "shell/mainwindow/klworkspace.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "shell/shellhooks.h"
#include "support/scopedoverride.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using platform::registry::ValueType;

const QString kCompanionRoot = QStringLiteral("\\Software\\Zentravik\\KL13");

// Adds empty shell hooks to the settings fixture, so a test sees built-in reserved words only if
// it registers them itself.
class CompanionOptionsTest : public SettingsFixture
{
protected:
    static QStringList sorted(QStringList names)
    {
        // Registry names come in an order of their own, so both sides of a comparison are sorted,
        // ignoring case.
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    testsupport::ScopedOverride<ShellHooks> hooks { shellHooks(), {} };
};

TEST_F(CompanionOptionsTest, EmptyRegistryGivesTheDefaults)
{
    LoadSettings();
    EXPECT_EQ(GlobalPrintOption.Orientation, poPortrait);
    EXPECT_EQ(GlobalPrintOption.MMBottomMargin, 20);
    EXPECT_EQ(GlobalPrintOption.FontName, "ＭＳ ゴシック");
    EXPECT_EQ(GlobalPrintOption.FontSize, 10);
    EXPECT_TRUE(GlobalScriptOption.SameName);
    EXPECT_EQ(GlobalScriptOption.Path, DocumentDir());
    EXPECT_EQ(GlobalScriptOption.Owner, 2);
    EXPECT_TRUE(GlobalScriptOption.TBS);
    EXPECT_FALSE(GlobalScriptOption.ViewForce);
    // The file name is appended directly, so DocumentDir() has to end with a separator.
    EXPECT_EQ(GlobalExpOption.ExpFile, DocumentDir() + "EXPDAT.DMP");
    EXPECT_EQ(GlobalExpOption.LogFile, DocumentDir() + "EXP.LOG");
    EXPECT_EQ(GlobalExpOption.BufSize, 4096);
    EXPECT_TRUE(GlobalExpOption.Records);
    EXPECT_TRUE(GlobalExpOption.Compress);
    EXPECT_FALSE(GlobalExpOption.Consistent);
    EXPECT_EQ(GlobalImpOption.LogFile, DocumentDir() + "IMP.LOG");
    EXPECT_TRUE(GlobalImpOption.Constraints);
    // The data pump files have bare names, unlike those of EXPORT and IMPORT above, which start in
    // the document folder.
    EXPECT_EQ(GlobalExpdpOption.ExpdpFile, "EXPDPDAT.DMP");
    EXPECT_EQ(GlobalExpdpOption.LogFile, "EXPDP.LOG");
    EXPECT_EQ(GlobalImpdpOption.LogFile, "IMPDP.LOG");
    EXPECT_EQ(GlobalLoadOption.SaveDir, DocumentDir());
    EXPECT_EQ(GlobalLoadOption.Errors, 50);
    EXPECT_EQ(GlobalLoadOption.Rows, 64);
    EXPECT_EQ(GlobalLoadOption.BindSize, 65536);
    EXPECT_EQ(GlobalStatsOption.Report, DocumentDir() + "REPORT.LST");
    EXPECT_TRUE(GlobalTrcOption.ExplainPlan);
    EXPECT_TRUE(GlobalTrcOption.Aggregate);
    // The default is the machine's Oracle home followed by "/BIN/TKPROF.EXE"; here the home is
    // empty and only the suffix remains.
    EXPECT_EQ(GlobalTrcOption.TrcPgm, "/BIN/TKPROF.EXE");
    EXPECT_TRUE(CompOption.Equrl && CompOption.NotEqurl && CompOption.Only1 && CompOption.Only2);
    // Day zero of the OLE date format, which stands for an automatic save that has not happened
    // yet.
    EXPECT_EQ(PerformLastAutoSave, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(FormatOption.Indent, 4);
    EXPECT_EQ(FormatOption.ItemTrans, 0);
    EXPECT_EQ(GlobalDBTestOption.Session, 10);
    EXPECT_TRUE(GlobalDBTestOption.Error);
    EXPECT_TRUE(AlertPathList.isEmpty());
    EXPECT_TRUE(ReserveWords.isEmpty()) << "no built-in words were registered";
}

TEST_F(CompanionOptionsTest, TracerDefaultFollowsTheMachineOracleHome)
{
    // The home is read while the defaults are built, so it has to be set before LoadSettings.
    MachineOracleHome = "/opt/oracle/client";
    LoadSettings();
    EXPECT_EQ(GlobalTrcOption.TrcPgm, "/opt/oracle/client/BIN/TKPROF.EXE");
}

TEST_F(CompanionOptionsTest, SaveWritesEachKeyWithItsValueNames)
{
    LoadSettings();
    ASSERT_TRUE(SaveSettings());
    // Forgets the hives held in memory, so the names below are read from what was really written.
    platform::registry::dropHives();

    // Each list is the complete set of values of its key. A value that is added, dropped or
    // renamed fails the comparison, which protects the names that existing settings are stored
    // under.
    const std::pair<const char*, QStringList> keys[] = {
        { "PRINTOPTION",
            { "Orientation", "LeftMargin", "TopMargin", "RightMargin", "BottomMargin", "FontName", "FontSize" } },
        { "TEXTOUT",
            { "OneScript", "SubDir", "SameName", "Path", "NameTable", "Schema", "Index", "Insert", "InsertMode", "Pct",
                "Trn", "Tablespace", "Storage", "CacheLog", "ViewCol", "ViewForce", "Grant", "GrantMode",
                "NullLine" } },
        { "EXPORT",
            { "FileName", "UserID", "BufSize", "RecSize", "Grants", "Indexes", "Rows", "Constraints", "Compress",
                "IncType", "Record", "Consistent", "Statics", "ExpPgm", "Background", "LogFile" } },
        { "IMPORT",
            { "FileName", "UserID", "BufSize", "RecSize", "Grants", "Indexes", "Rows", "Constraints", "IncType",
                "IndexFile", "Ignore", "Commit", "Destroy", "ImpPgm", "Background", "LogFile", "UserList",
                "TableList" } },
        { "EXPORT_DP",
            { "ExpdpDirObj", "FileName", "UserID", "Grants", "Indexes", "Rows", "Constraints", "ExpPgm", "Background",
                "ExpdpLogDirObj", "LogFile" } },
        { "IMPORT_DP",
            { "ImpdpDirObj", "FileName", "UserID", "Grants", "Indexes", "Rows", "Constraints", "ImpdpInfoDirObj",
                "IndexFile", "Ignore", "IgnoreItem", "Destroy", "ImpPgm", "Background", "ImpdpLogDirObj", "LogFile",
                "UserList", "TableList" } },
        { "LOADER",
            { "SaveDir", "WriteCtlFile", "WriteDataFile", "ControlFile", "DataFile", "LogFile", "BadFile",
                "DiscardFile", "UserID", "Discard", "Skip", "Load", "Errors", "Rows", "BindSize", "Direct",
                "Background", "Loader" } },
        { "STATSPACK", { "STATSPACK", "REPORT", "PURGE", "TRUNCATE" } },
        { "TRACE",
            { "Path", "TKPROF", "Explan", "PlanUser", "PlanTable", "Aggregate", "Sys", "Sort", "Print", "TrcPgm" } },
        { "COMP", { "Equrl", "NotEqurl", "Only1", "Only2" } },
        { "PERFORM", { "LastAutoSave" } },
        { "LOCK", { "AlertPath" } },
        { "FORMAT", { "Indent", "ItemReturn", "ReservePos", "CommaPos", "AndPos", "ReserveTrans", "ItemTrans" } },
        { "DBTEST", { "Session", "SpanTime", "UserId", "Error" } },
    };
    for (const auto& [key, names] : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(sorted(storedValueNames(kCompanionRoot + "\\" + key)), sorted(names));
    }
    // Beyond the names, one value of each form is checked: text outside ASCII, a number, and the
    // date, which is stored as eight raw bytes.
    EXPECT_EQ(storedValue(kCompanionRoot + "\\PRINTOPTION", "FontName")->text, "ＭＳ ゴシック");
    EXPECT_EQ(storedValue(kCompanionRoot + "\\EXPORT", "BufSize")->number, 4096u);
    EXPECT_EQ(storedValue(kCompanionRoot + "\\PERFORM", "LastAutoSave")->type, int(ValueType::Binary));
    EXPECT_EQ(storedValue(kCompanionRoot + "\\PERFORM", "LastAutoSave")->bytes.size(), 8);
}

TEST_F(CompanionOptionsTest, ChangedOptionsComeBackAfterARestart)
{
    LoadSettings();
    // The new values differ from the defaults wherever those are checked above, such as Owner 3
    // instead of 2 and Only2 false instead of true, so a group that was never saved would show up
    // after the restart.
    GlobalPrintOption.Orientation = poLandscape;
    // The entries contain "=" and have to come back as two separate strings in the same order.
    GlobalScriptOption.NameTable = QStringList { "EMP=emp.sql", "DEPT=dept.sql" };
    GlobalScriptOption.Owner = 3;
    GlobalExpOption.Statics = 2;
    GlobalExpOption.IncType = 1;
    GlobalLoadOption.Loader = "/opt/oracle/bin/sqlldr";
    GlobalTrcOption.Path = QStringList { "/u01/trace" };
    GlobalImpOption.Constraints = false;
    GlobalImpdpOption.Constraints = false;
    CompOption.Only2 = false;
    FormatOption.CommaPos = 1;
    // The seconds are set on purpose: the date has to survive its binary form to the full second.
    PerformLastAutoSave = QDateTime(QDate(2024, 5, 17), QTime(13, 45, 30));
    AlertPathList = QStringList { "/u01/alert", "/u02/alert" };
    GlobalDBTestOption.UserId = "scott";
    ASSERT_TRUE(SaveSettings());

    // The globals are checked directly afterwards, so restart() has to include loading the
    // settings again.
    restart();
    EXPECT_EQ(GlobalPrintOption.Orientation, poLandscape);
    EXPECT_EQ(GlobalScriptOption.NameTable, (QStringList { "EMP=emp.sql", "DEPT=dept.sql" }));
    EXPECT_EQ(GlobalScriptOption.Owner, 3);
    EXPECT_EQ(GlobalExpOption.Statics, 2);
    EXPECT_EQ(GlobalExpOption.IncType, 1);
    EXPECT_EQ(GlobalLoadOption.Loader, "/opt/oracle/bin/sqlldr");
    EXPECT_EQ(GlobalTrcOption.Path, QStringList { "/u01/trace" });
    EXPECT_FALSE(GlobalImpOption.Constraints) << "the import's constraint switch is kept like the others";
    EXPECT_FALSE(GlobalImpdpOption.Constraints);
    EXPECT_FALSE(CompOption.Only2);
    EXPECT_EQ(FormatOption.CommaPos, 1);
    EXPECT_EQ(PerformLastAutoSave, QDateTime(QDate(2024, 5, 17), QTime(13, 45, 30)));
    EXPECT_EQ(AlertPathList, (QStringList { "/u01/alert", "/u02/alert" }));
    EXPECT_EQ(GlobalDBTestOption.UserId, "scott");
}

TEST_F(CompanionOptionsTest, StoredReservedWordsReplaceTheBuiltInOnes)
{
    // Supplies words that must not appear in the result: as soon as the key holds words of its
    // own, the built-in ones are not mixed in.
    shellHooks().builtInReservedWords = [](QStringList& words) {
        words << "WHERE"
              << "from"
              << "AND";
    };
    // A reserved word is the name of a value; its data plays no part in loading, as "abs" shows.
    writeString(kCompanionRoot + "\\RESERVE", "SELECT", "");
    writeString(kCompanionRoot + "\\RESERVE", "abs", "ignored data");
    LoadSettings();
    // Sorted without regard to case; by character code the capital S would come before the small
    // a.
    EXPECT_EQ(ReserveWords, (QStringList { "abs", "SELECT" }));

    ReserveWords.removeAll("SELECT");
    ReserveWords << "MERGE";
    ASSERT_TRUE(SaveSettings());
    // Saving replaces the content of the key: the value of the removed SELECT is gone and is not
    // merely left out of the new list.
    EXPECT_EQ(sorted(storedValueNames(kCompanionRoot + "\\RESERVE")), (QStringList { "abs", "MERGE" }));
    // The word is written afresh with empty data, so the text stored before does not survive.
    EXPECT_EQ(storedValue(kCompanionRoot + "\\RESERVE", "abs")->text, "");
}

TEST_F(CompanionOptionsTest, EmptyReservedWordKeyLoadsTheBuiltInWordsSorted)
{
    shellHooks().builtInReservedWords = [](QStringList& words) {
        words << "WHERE"
              << "from"
              << "AND";
    };
    LoadSettings();
    // "from" lands between the capitalised words because case is ignored; by character code it
    // would come last.
    EXPECT_EQ(ReserveWords, (QStringList { "AND", "from", "WHERE" }));
}

TEST_F(CompanionOptionsTest, ReservedWordsCutOffInTheFileFallBackToTheBuiltInWordsAndAreSavedWhole)
{
    shellHooks().builtInReservedWords = [](QStringList& words) {
        words << "SELECT"
              << "FROM"
              << "WHERE";
    };
    // A small but complete registry file with four words. It contains ABS, which the built-in list
    // lacks, so the result tells where the words came from.
    const QByteArray whole = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Zentravik\\KL13\\RESERVE]\r\n"
                             "\"ABS\"=\"\"\r\n\"FROM\"=\"\"\r\n\"SELECT\"=\"\"\r\n\"WHERE\"=\"\"\r\n\r\n";
    // The first cut ends inside the SELECT line, after its quote and two letters. The second ends
    // cleanly after the FROM line, so the rest is well formed and yet incomplete. Both times ABS
    // and FROM are readable, but a partial list must not be taken for the user's own.
    for (const qsizetype cut : { whole.indexOf("\"SELECT") + 3, whole.indexOf("\"SELECT") }) {
        SCOPED_TRACE(cut);
        // The settings unit is shut down before the registry is exchanged under it and started
        // again once the cut file is in place, so it keeps nothing from the earlier pass.
        FinalizeSettingsUnit();
        testsupport::resetRegistry();
        QFile file(testsupport::testFolders().currentUserHive);
        // The folder of the hive file may not exist after the reset, and opening a file does not
        // create it.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(whole.left(cut));
        // Closing flushes the bytes, which must happen before the hives are dropped and read
        // again.
        file.close();
        platform::registry::dropHives();
        InitializeSettingsUnit();
        LoadSettings();
        EXPECT_EQ(ReserveWords, (QStringList { "FROM", "SELECT", "WHERE" }));
        // After this save the fallback words are stored as a complete list, so the restart has to
        // read the same three words from an intact key.
        SaveSettings();
        restart();
        EXPECT_EQ(ReserveWords, (QStringList { "FROM", "SELECT", "WHERE" })) << "saved whole";
        // Collects the hive notices of this pass so that they do not carry over into the next one.
        platform::registry::takeHiveNotices();
    }
}

class WorkSpaceTest : public SettingsFixture
{
};

TEST_F(WorkSpaceTest, EntriesComeBackInTheRegistryOrder)
{
    LoadWorkSpace();
    EXPECT_TRUE(WorkSpaceList.isEmpty());

    // Twelve entries are the point here: only with subkeys of two digits do text order and number
    // order differ.
    for (int i = 0; i < 12; ++i)
        WorkSpaceList.append({ i, QString("T%1").arg(i), "SCOTT", QString("OBJ%1").arg(i), "scott @ KLDEMO" });
    SaveWorkSpace();
    // The subkey is named after the position in the list, counted from 0.
    EXPECT_EQ(storedValue(kCompanionRoot + "\\WORKSPACE\\11", "Title")->text, "T11");

    WorkSpaceList.clear();
    LoadWorkSpace();
    ASSERT_EQ(WorkSpaceList.size(), 12);
    QStringList titles;
    for (const auto& entry : WorkSpaceList)
        titles << entry.Title;
    // Subkeys are read in text order, where "10" and "11" come before "2". A list of more than ten
    // entries therefore returns in another order than it was saved in, and index 2 holds T10.
    EXPECT_EQ(titles, (QStringList { "T0", "T1", "T10", "T11", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9" }));
    EXPECT_EQ(WorkSpaceList[2].ObjectType, 10);
    EXPECT_EQ(WorkSpaceList[2].Connect, "scott @ KLDEMO");
}

TEST_F(WorkSpaceTest, SaveReplacesTheStoredList)
{
    WorkSpaceList = { { 1, "A", "S", "A", "c" }, { 2, "B", "S", "B", "c" }, { 3, "C", "S", "C", "c" } };
    SaveWorkSpace();
    // B and C move up to the subkeys 0 and 1. If the old subkey 2 stayed behind, C would be loaded
    // twice.
    WorkSpaceList.removeFirst();
    SaveWorkSpace();

    LoadWorkSpace();
    ASSERT_EQ(WorkSpaceList.size(), 2);
    EXPECT_EQ(WorkSpaceList[0].Title, "B");
    EXPECT_EQ(WorkSpaceList[1].Title, "C");
    EXPECT_FALSE(storedValue(kCompanionRoot + "\\WORKSPACE\\2", "Title").has_value());
}

TEST_F(WorkSpaceTest, MissingValuesTakeTheirDefaults)
{
    // The subkeys need not start at 0 or be consecutive; an entry is read from whatever subkey
    // exists, and its absent values are filled in, such as 45 for the type.
    writeString(kCompanionRoot + "\\WORKSPACE\\7", "Title", "only a title");
    LoadWorkSpace();
    ASSERT_EQ(WorkSpaceList.size(), 1);
    EXPECT_EQ(WorkSpaceList[0].ObjectType, 45);
    EXPECT_EQ(WorkSpaceList[0].Title, "only a title");
    EXPECT_EQ(WorkSpaceList[0].Schema, "");
}

} // namespace
