#include "shell/settings/klcompanionoptions.h"

#include "shell/settings/kloption.h"
#include "shell/settings/klsavedpassword.h"
#include "shell/settings/klsettingsection.h"
#include "shell/shellhooks.h"

#include <algorithm>

TklPrintOption GlobalPrintOption;
TScriptOption GlobalScriptOption;
TExpOption GlobalExpOption;
TImpOption GlobalImpOption;
TExpdpOption GlobalExpdpOption;
TImpdpOption GlobalImpdpOption;
TLoadOption GlobalLoadOption;
TStatsOption GlobalStatsOption;
TTrcOption GlobalTrcOption;
TDBTestOption GlobalDBTestOption;
TklCompOption CompOption;
TklFormatOption FormatOption;
QDateTime PerformLastAutoSave;

namespace {

constexpr auto kScrambled = TklOldPasswordForm::Scrambled;

TklSettingValues PrintValues()
{
    auto& o = GlobalPrintOption;
    return { EnumValue("Orientation", o.Orientation, poPortrait), IntValue("LeftMargin", o.MMLeftMargin, 20),
        IntValue("TopMargin", o.MMTopMargin, 20), IntValue("RightMargin", o.MMRightMargin, 20),
        IntValue("BottomMargin", o.MMBottomMargin, 20), TextValue("FontName", o.FontName, "ＭＳ ゴシック"),
        IntValue("FontSize", o.FontSize, 10) };
}

TklSettingValues ScriptValues()
{
    auto& o = GlobalScriptOption;
    return { BoolValue("OneScript", o.OneScript, false), BoolValue("SubDir", o.Dir, false),
        BoolValue("SameName", o.SameName, true), TextValue("Path", o.Path, DocumentDir()),
        ListValue("NameTable", o.NameTable), IntValue("Schema", o.Owner, 2), BoolValue("Index", o.Index, false),
        BoolValue("Insert", o.Insert, false), IntValue("InsertMode", o.InsertMode, 0), BoolValue("Pct", o.Pct, true),
        BoolValue("Trn", o.Trn, true), BoolValue("Tablespace", o.TBS, true), BoolValue("Storage", o.Storage, true),
        BoolValue("CacheLog", o.CacheLog, true), BoolValue("ViewCol", o.ViewCol, true),
        BoolValue("ViewForce", o.ViewForce, false), BoolValue("Grant", o.Grant, false),
        IntValue("GrantMode", o.GrantMode, 0), BoolValue("NullLine", o.NullLine, false) };
}

TklSettingValues ExpValues()
{
    auto& o = GlobalExpOption;
    return { TextValue("FileName", o.ExpFile, DocumentDir() + "EXPDAT.DMP"), TextValue("UserID", o.UserID, {}),
        PasswordValue("Pass", o.Pass, kScrambled), IntValue("BufSize", o.BufSize, 4096),
        IntValue("RecSize", o.RecSize, 1024), BoolValue("Grants", o.Grants, true),
        BoolValue("Indexes", o.Indexes, true), BoolValue("Rows", o.Rows, true),
        BoolValue("Constraints", o.Constraints, true), BoolValue("Compress", o.Compress, true),
        IntValue("IncType", o.IncType, 0), BoolValue("Record", o.Records, true),
        BoolValue("Consistent", o.Consistent, false), IntValue("Statics", o.Statics, 0),
        TextValue("ExpPgm", o.ExpPgm, {}), BoolValue("Background", o.Background, false),
        TextValue("LogFile", o.LogFile, DocumentDir() + "EXP.LOG") };
}

TklSettingValues ImpValues()
{
    auto& o = GlobalImpOption;
    return { TextValue("FileName", o.ImpFile, DocumentDir() + "EXPDAT.DMP"), TextValue("UserID", o.UserID, {}),
        PasswordValue("Pass", o.Pass, kScrambled), IntValue("BufSize", o.BufSize, 4096),
        IntValue("RecSize", o.RecSize, 1024), BoolValue("Grants", o.Grants, true),
        BoolValue("Indexes", o.Indexes, true), BoolValue("Rows", o.Rows, true),
        BoolValue("Constraints", o.Constraints, true), IntValue("IncType", o.IncType, 0),
        TextValue("IndexFile", o.IndexFile, {}), BoolValue("Ignore", o.Ignore, false),
        BoolValue("Commit", o.Commit, false), BoolValue("Destroy", o.Destroy, false), TextValue("ImpPgm", o.ImpPgm, {}),
        BoolValue("Background", o.Background, false), TextValue("LogFile", o.LogFile, DocumentDir() + "IMP.LOG"),
        TextValue("UserList", o.UserList, {}), TextValue("TableList", o.TableList, {}) };
}

TklSettingValues ExpdpValues()
{
    auto& o = GlobalExpdpOption;
    return { TextValue("ExpdpDirObj", o.ExpdpDirObj, {}), TextValue("FileName", o.ExpdpFile, "EXPDPDAT.DMP"),
        TextValue("UserID", o.UserID, {}), PasswordValue("Pass", o.Pass, kScrambled),
        BoolValue("Grants", o.Grants, true), BoolValue("Indexes", o.Indexes, true), BoolValue("Rows", o.Rows, true),
        BoolValue("Constraints", o.Constraints, true), TextValue("ExpPgm", o.ExpPgm, {}),
        BoolValue("Background", o.Background, false), TextValue("ExpdpLogDirObj", o.ExpdpLogDirObj, {}),
        TextValue("LogFile", o.LogFile, "EXPDP.LOG") };
}

TklSettingValues ImpdpValues()
{
    auto& o = GlobalImpdpOption;
    return { TextValue("ImpdpDirObj", o.ImpdpDirObj, {}), TextValue("FileName", o.ImpFile, "EXPDPDAT.DMP"),
        TextValue("UserID", o.UserID, {}), PasswordValue("Pass", o.Pass, kScrambled),
        BoolValue("Grants", o.Grants, true), BoolValue("Indexes", o.Indexes, true), BoolValue("Rows", o.Rows, true),
        BoolValue("Constraints", o.Constraints, true), TextValue("ImpdpInfoDirObj", o.ImpdpInfoDirObj, {}),
        TextValue("IndexFile", o.IndexFile, {}), BoolValue("Ignore", o.Ignore, false),
        IntValue("IgnoreItem", o.IgnoreItem, 0), BoolValue("Destroy", o.Destroy, false),
        TextValue("ImpPgm", o.ImpPgm, {}), BoolValue("Background", o.Background, false),
        TextValue("ImpdpLogDirObj", o.ImpdpLogDirObj, {}), TextValue("LogFile", o.LogFile, "IMPDP.LOG"),
        TextValue("UserList", o.UserList, {}), TextValue("TableList", o.TableList, {}) };
}

TklSettingValues LoaderValues()
{
    auto& o = GlobalLoadOption;
    return { TextValue("SaveDir", o.SaveDir, DocumentDir()), BoolValue("WriteCtlFile", o.WriteCtlFile, true),
        BoolValue("WriteDataFile", o.WriteDataFile, true), TextValue("ControlFile", o.ControlFile, {}),
        TextValue("DataFile", o.DataFile, {}), TextValue("LogFile", o.LogFile, {}), TextValue("BadFile", o.BadFile, {}),
        TextValue("DiscardFile", o.DiscardFile, {}), TextValue("UserID", o.UserID, {}),
        PasswordValue("Pass", o.Pass, kScrambled), IntValue("Discard", o.Discard, 0), IntValue("Skip", o.Skip, 0),
        IntValue("Load", o.Load, 0), IntValue("Errors", o.Errors, 50), IntValue("Rows", o.Rows, 64),
        IntValue("BindSize", o.BindSize, 65536), BoolValue("Direct", o.Direct, false),
        BoolValue("Background", o.Background, false), TextValue("Loader", o.Loader, {}) };
}

TklSettingValues StatsValues()
{
    auto& o = GlobalStatsOption;
    return { TextValue("STATSPACK", o.StatsPack, {}), TextValue("REPORT", o.Report, DocumentDir() + "REPORT.LST"),
        TextValue("PURGE", o.Purge, {}), TextValue("TRUNCATE", o.Truncate, {}) };
}

TklSettingValues TraceValues()
{
    auto& o = GlobalTrcOption;
    return { ListValue("Path", o.Path), BoolValue("TKPROF", o.TKProf, false), BoolValue("Explan", o.ExplainPlan, true),
        TextValue("PlanUser", o.PlanUserID, {}), PasswordValue("PlanPass", o.PlanPass, kScrambled),
        TextValue("PlanTable", o.PlanTable, {}), BoolValue("Aggregate", o.Aggregate, true),
        BoolValue("Sys", o.Sys, false), TextValue("Sort", o.Sort, {}), TextValue("Print", o.Print, {}),
        TextValue("TrcPgm", o.TrcPgm, MachineOracleHome + "/BIN/TKPROF.EXE") };
}

TklSettingValues CompValues()
{
    auto& o = CompOption;
    return { BoolValue("Equrl", o.Equrl, true), BoolValue("NotEqurl", o.NotEqurl, true),
        BoolValue("Only1", o.Only1, true), BoolValue("Only2", o.Only2, true) };
}

TklSettingValues PerformValues()
{
    return { DateTimeValue("LastAutoSave", PerformLastAutoSave, platform::registry::fromDayNumber(0)) };
}

TklSettingValues LockValues()
{
    return { ListValue("AlertPath", AlertPathList) };
}

TklSettingValues FormatValues()
{
    auto& o = FormatOption;
    return { IntValue("Indent", o.Indent, 4), IntValue("ItemReturn", o.ItemReturn, 0),
        IntValue("ReservePos", o.ReservePos, 0), IntValue("CommaPos", o.CommaPos, 0), IntValue("AndPos", o.AndPos, 0),
        IntValue("ReserveTrans", o.ReserveTrans, 0), IntValue("ItemTrans", o.ItemTrans, 0) };
}

TklSettingValues DBTestValues()
{
    auto& o = GlobalDBTestOption;
    return { IntValue("Session", o.Session, 10), IntValue("SpanTime", o.SpanTime, 0), TextValue("UserId", o.UserId, {}),
        PasswordValue("Password", o.Password, TklOldPasswordForm::Plain), BoolValue("Error", o.Error, true) };
}

// The reserved words are the value names of their key; the values hold nothing.
class ReserveWordsKey : public TklSettingsSection
{
public:
    QString KeyName() const override { return QStringLiteral("RESERVE"); }

    void Load(TklRegistry& registry) override
    {
        OpenSettingsKey(registry, KeyName());
        ReserveWords = registry.getValueNames();
        registry.closeKey();
        if (const auto& builtIn = shellHooks().builtInReservedWords; ReserveWords.isEmpty() && builtIn)
            builtIn(ReserveWords);
        std::stable_sort(ReserveWords.begin(), ReserveWords.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }

    // The key is written anew, so that removed words go.
    void Save(TklRegistry& registry) override
    {
        registry.deleteKey(QString::fromLatin1(SettingsRootKey) + u'\\' + KeyName());
        OpenSettingsKey(registry, KeyName());
        for (const QString& word : ReserveWords)
            registry.writeString(word, {});
        registry.closeKey();
    }
};

// One section object per table, living as long as the program.
template <TklSettingValues (*Values)()> TklSettingsSection& tableSection(const char* key)
{
    static TklTableSection section(QString::fromLatin1(key), Values);
    return section;
}

} // namespace

// clang-format off
TklSettingsSection& PrintOptionSection() { return tableSection<PrintValues>("PRINTOPTION"); }
TklSettingsSection& ScriptOptionSection() { return tableSection<ScriptValues>("TEXTOUT"); }
TklSettingsSection& ExpOptionSection() { return tableSection<ExpValues>("EXPORT"); }
TklSettingsSection& ImpOptionSection() { return tableSection<ImpValues>("IMPORT"); }
TklSettingsSection& ExpdpOptionSection() { return tableSection<ExpdpValues>("EXPORT_DP"); }
TklSettingsSection& ImpdpOptionSection() { return tableSection<ImpdpValues>("IMPORT_DP"); }
TklSettingsSection& LoadOptionSection() { return tableSection<LoaderValues>("LOADER"); }
TklSettingsSection& StatsOptionSection() { return tableSection<StatsValues>("STATSPACK"); }
TklSettingsSection& TrcOptionSection() { return tableSection<TraceValues>("TRACE"); }
TklSettingsSection& CompOptionSection() { return tableSection<CompValues>("COMP"); }
TklSettingsSection& PerformSection() { return tableSection<PerformValues>("PERFORM"); }
TklSettingsSection& LockSection() { return tableSection<LockValues>("LOCK"); }
TklSettingsSection& FormatOptionSection() { return tableSection<FormatValues>("FORMAT"); }
TklSettingsSection& DBTestOptionSection() { return tableSection<DBTestValues>("DBTEST"); }
// clang-format on

TklSettingsSection& ReserveWordsSection()
{
    static ReserveWordsKey section;
    return section;
}

void ReleaseCompanionOptions()
{
    GlobalPrintOption = {};
    GlobalScriptOption = {};
    GlobalExpOption = {};
    GlobalImpOption = {};
    GlobalExpdpOption = {};
    GlobalImpdpOption = {};
    GlobalLoadOption = {};
    GlobalStatsOption = {};
    GlobalTrcOption = {};
    GlobalDBTestOption = {};
    CompOption = {};
    FormatOption = {};
    PerformLastAutoSave = {};
}
