/*
 * Moves the program's options between the registry and one global record. For the root key, a
 * single table ties each stored name to a field of GlobalOption and its default, and the same
 * table drives both loading and saving; the subkeys are left to section objects that load and save
 * themselves. LoadSettings and SaveSettings run the root and then the sections as separate steps
 * on the shared GlobalRegistry accessor. InitializeSettingsUnit has to run before either, since it
 * creates that accessor and the folders some defaults are built from.
 */
#include "shell/settings/kloption.h"

#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kleditorsettings.h"
#include "shell/settings/klsettingsection.h"
#include "shell/settings/klshortcuts.h"

#include <algorithm>

// Starts with the initial values of the struct, which are not the defaults of the settings:
// ShowTable is false here and becomes true only when LoadSettings finds nothing stored for it.
TklOption GlobalOption;

namespace {

// Raising this number makes the next start of every existing installation drop its stored window
// layouts once.
constexpr qint32 kSettingsLayoutVersion = 80004;
const auto kDefaultGridFontName = QStringLiteral("ＭＳ ゴシック");

// One stored value feeds two fields. TimeOracle is derived while loading and is not stored, so
// code that changes TimeClient has to set TimeOracle again through OracleTimeFormat. An empty
// stored format counts as missing and gives "HH:mm:ss", hence "hh24:mi:ss" for the server.
TklSettingValue TimeFormatValue()
{
    const QString name = QStringLiteral("TimeFormat");
    return { name,
        [name](const TklRegistry& r) {
            GlobalOption.TimeClient = r.GetString(name, QStringLiteral("HH:mm:ss"));
            GlobalOption.TimeOracle = OracleTimeFormat(GlobalOption.TimeClient);
        },
        [name](TklRegistry& r) { r.writeString(name, GlobalOption.TimeClient); } };
}

// Code assist is always on: never read, always written as on.
TklSettingValue CodeAssistValue()
{
    const QString name = QStringLiteral("CodeAssist");
    return { name, [](const TklRegistry&) { GlobalOption.CodeAssist = true; },
        [name](TklRegistry& r) { r.writeBool(name, true); } };
}

// The values of the root key, in reading order.
TklSettingValues RootValues()
{
    // The table is built anew for each load and each save, so defaults made from DataDir or
    // DocumentDir use the folders known at that moment.
    auto& o = GlobalOption;
    const auto readOnly = TklPersist::ReadOnly;
    TklSettingValues values {
        IntValue("TreeSort", o.TreeSort, 0),
        BoolValue("ShowLevel0", o.ShowLevel0, true),
        BoolValue("ShowLevel1", o.ShowLevel1, true),
    };
    // The texts are the names in the registry and differ from the field names. Changing one
    // orphans what users have stored under it, and the kind is shown again because the default is
    // true.
    const std::pair<const char*, bool*> objectKinds[] = { { "TypeTable", &o.ShowTable }, { "TypeIndex", &o.ShowIndex },
        { "TypeView", &o.ShowView }, { "TypeJavaS", &o.ShowJavaS }, { "TypeJavaC", &o.ShowJavaC },
        { "TypeJavaR", &o.ShowJavaR }, { "TypeProc", &o.ShowProc }, { "TypeFunc", &o.ShowFunc },
        { "TypePack", &o.ShowPack }, { "TypePackB", &o.ShowPackB }, { "TypeType", &o.ShowType },
        { "TypeTypeB", &o.ShowTypeB }, { "TypeTrigger", &o.ShowTrigger }, { "TypeSeq", &o.ShowSeq },
        { "TypeCluster", &o.ShowCluster }, { "TypeSynonym", &o.ShowSynonym }, { "TypeMView", &o.ShowMView },
        { "TypeMViewlog", &o.ShowMViewlog }, { "TypeRefresh", &o.ShowRefresh }, { "TypeDBLink", &o.ShowDBLink },
        { "TypeLibrary", &o.ShowLibrary }, { "TypeConst", &o.ShowConst } };
    for (const auto& [name, field] : objectKinds)
        values.push_back(BoolValue(name, *field, true));

    // Here too the stored name counts, not the field name: "SaveBeforeSource" belongs to
    // SaveBeforeSrc, "DefaultDateFormat" to NLSDateFormat and "UserLowerName" to UseLowerName.
    // TreeDisp, DebugCompile and flgCallFromTbl have no entry, so they are neither loaded nor
    // saved here. A new option needs its field in TklOption and one entry in this table.
    const TklSettingValues rest {
        BoolValue("UserFirst", o.UserFirst, false),
        BoolValue("TreeData", o.TreeData, false),
        BoolValue("Progress", o.Progress, true),
        BoolValue("RowSelect", o.RowSelect, false),
        BoolValue("DelErr", o.DelErr, false),
        BoolValue("Find", o.Find, true),
        BoolValue("FindAuto", o.FindAuto, true),
        EnumValue("OpenMode", o.OpenMode, omDefine),
        BoolValue("DefaultAutoQuote", o.DefaultAutoQuote, false),
        BoolValue("ShowDDL", o.ShowDDL, false),
        BoolValue("CloseDDL", o.CloseDDL, true),
        BoolValue("BackupData", o.BackupData, true),
        BoolValue("PurgeTable", o.PurgeTable, false),
        BoolValue("ShowStorageSource", o.ShowStorageSource, true),
        BoolValue("ShowColumnSource", o.ShowColumnSource, true),
        BoolValue("SaveBeforeSource", o.SaveBeforeSrc, false),
        BoolValue("SaveBeforeSrcDialog", o.SaveBeforeSrcDialog, false),
        BoolValue("SaveBeforeSrcRenum", o.SaveBeforeSrcRenum, false),
        BoolValue("SaveBeforeSrcHead", o.SaveBeforeSrcHead, false),
        TextValue("SaveBeforeSrcDir", o.SaveBeforeSrcDir, DataDir()),
        BoolValue("SaveAfterSource", o.SaveAfterSrc, false),
        BoolValue("SaveAfterSrcDialog", o.SaveAfterSrcDialog, false),
        BoolValue("SaveAfterSrcRenum", o.SaveAfterSrcRenum, false),
        BoolValue("SaveAfterSrcHead", o.SaveAfterSrcHead, false),
        TextValue("SaveAfterSrcDir", o.SaveAfterSrcDir, DataDir()),
        BoolValue("ShowFragment", o.ShowFragment, false),
        BoolValue("ShowSqlBuilder", o.ShowSqlBuilder, false, readOnly),
        TextValue("DataFontName", o.DataFontName, kDefaultGridFontName),
        IntValue("DataFontSize", o.DataFontSize, 10),
        IntValue("DataShowMode", o.DataShowMode, 0),
        IntValue("DataColWidthV", o.DataColWidthV, 30),
        IntValue("DataColWidthH", o.DataColWidthH, 20),
        BoolValue("Draw100ColOver", o.Draw100ColOver, false),
        BoolValue("ShowWhereGrid", o.ShowWhereGrid, true),
        BoolValue("WhereAutoQuote", o.WhereAutoQuote, true),
        BoolValue("ShowNull", o.ShowNull, true),
        IntValue("DefTopRecord", o.DefTopRecord, 1000),
        TextValue("DateFormat", o.DateFormat, QStringLiteral("yyyy/MM/dd")),
        TimeFormatValue(),
        IntValue("DefaultDateFormat", o.NLSDateFormat, 0),
        IntValue("SQLBuf", o.SQLBuf, 32),
        BoolValue("AddStripe", o.AddStripe, true),
        BoolValue("UsePartial", o.UsePartial, true),
        TextValue("DiagramFontName", o.DiagramFontName, kDefaultGridFontName),
        IntValue("DiagramFontSize", o.DiagramFontSize, 9),
        TextValue("GridFontName", o.GridFontName, kDefaultGridFontName),
        IntValue("GridFontSize", o.GridFontSize, 9),
        EnumValue("PasteTitle", o.PasteTitle, tmColumnName),
        IntValue("PasteColumn", o.PasteColumn, 0),
        BoolValue("PasteDialog", o.PasteDialog, false),
        TextValue("FileDir", o.FileDir, DocumentDir()),
        TextValue("ExcelDir", o.ExcelDir, DocumentDir()),
        TextValue("ScrExecDir", o.ScrExecDir, {}),
        TextValue("ExcelSheet", o.ExcelSheet, {}),
        TextValue("ExcelForm", o.ExcelForm, {}),
        IntValue("ExcelTop", o.ExcelTop, 0),
        IntValue("ExcelLeft", o.ExcelLeft, 0),
        TextValue("ExcelFormMatrix", o.ExcelFormMatrix, DataDir() + "xlsdef/klmatrix.xls"),
        IntValue("ExcelMatrixRow", o.ExcelMatrixRow, 60),
        IntValue("ExcelMatrixCol", o.ExcelMatrixCol, 30),
        EnumValue("ExcelTitle", o.ExcelTitle, tmColumnName),
        IntValue("ExcelMode", o.ExcelMode, 0),
        BoolValue("ExcelRefresh", o.ExcelRefresh, false),
        BoolValue("ExcelDialog", o.ExcelDialog, false),
        BoolValue("UpdateToCommit", o.UpdateToCommit, true),
        BoolValue("UpdateMode", o.UpdateMode, true),
        BoolValue("ScriptCompDel", o.ScriptCompDel, false),
        BoolValue("ScriptErrStop", o.ScriptErrStop, false),
        IntValue("CrossLevel", o.CrossLevel, 3),
        IntValue("DataGenCommit", o.DataGenCommit, 500),
        IntValue("OutputBuf", o.OutputBuf, 65535),
        TextValue("PlanTable", o.PlanTable, QStringLiteral("PLAN_TABLE")),
        TextValue("PlanTableID", o.PlanTableID, QStringLiteral("ZKL")),
        TextValue("OracleHome", o.OracleHome, {}),
        TextValue("SQLPlus", o.SQLPlus, {}),
        TextValue("SQLPlusOP", o.SQLPlusOP, {}),
        BoolValue("UserLowerName", o.UseLowerName, false),
        BoolValue("DebugDialog", o.DebugDialog, true),
        CodeAssistValue(),
        TextValue("TempDir", o.TempDir, DefaultTempDir()),
        EnumValue("PerformMode", o.PerformMode, pmNone),
        IntValue("PerformDay", o.PerformDay, 30),
        BoolValue("PerformDialog", o.PerformDialog, true),
        TextValue("ExcelExt", o.ExcelExt, {}, readOnly),
        BoolValue("CLOB_TO_CHAR", o.CLOB_TO_CHAR, false, readOnly),
        IntValue("Encoding", o.Encoding, 2),
        ListValue("AlertLogPas", o.AlertLogPas),
        IntValue("IdxRebuild", o.IdxRebuild, 20),
        IntValue("SleepTime", o.SleepTime, 70),
        BoolValue("KeepAliveEnabled", o.KeepAliveEnabled, false),
        IntValue("KeepAliveInterval", o.KeepAliveInterval, 180),
        BoolValue("KeepAliveInvalidStandby", o.KeepAliveInvalidStandby, true),
        BoolValue("NotCheckInternet", o.NotCheckInternet, false),
        TextValue("KlInfoFileUrl", o.KlInfoFileUrl, QString()),
        TextValue("KlInfoPageUrl", o.KlInfoPageUrl, QString()),
        TextValue("NLS_LANG", o.NLS_LANG, {}),
    };
    values.insert(values.end(), rest.begin(), rest.end());
    return values;
}

// Settings written by an older layout lose the window layouts below "GUI".
void UpgradeSettingsLayout(TklRegistry& registry)
{
    // Needs the root key open. A missing version reads as 0, so a first start takes the upgrade
    // path as well; a stored 80003 does too, while 80004 or higher returns at once.
    if (registry.GetInteger("Version", 0) >= kSettingsLayoutVersion)
        return;
    // The version is written only after the deletion. If the deletion throws, the old number stays
    // and the next start tries again.
    registry.deleteKey("GUI");
    registry.writeInteger("Version", kSettingsLayoutVersion);
}

// The upgrade comes before the values are read, on the same open key. When something throws, the
// closing line is skipped and RunStep closes the key instead, so call this only through RunStep.
void LoadRootValues(TklRegistry& registry)
{
    OpenSettingsKey(registry, {});
    UpgradeSettingsLayout(registry);
    LoadValues(registry, RootValues());
    registry.closeKey();
}

// The layout version is not in the table, so saving leaves the number written by the upgrade as it
// is.
void SaveRootValues(TklRegistry& registry)
{
    OpenSettingsKey(registry, {});
    SaveValues(registry, RootValues());
    registry.closeKey();
}

// Runs one step of the load or save on its own: an error ends the step, leaves no key open and is
// recorded, and the next step runs.
void RunStep(TklRegistry& registry, const QString& what, const std::function<void()>& step, QStringList& errors)
{
    try {
        step();
    } catch (const std::exception& e) {
        // The text names the step first, either the root key or the key name of the section, so
        // that the caller can tell which part failed. Only exceptions derived from std::exception
        // are held back here; others pass through to the caller.
        errors << QStringLiteral("%1: %2").arg(what, QString::fromStdString(e.what()));
        registry.closeKey();
    }
}

} // namespace

QString OracleTimeFormat(const QString& clientFormat)
{
    // Case is ignored, so "HH:mm:ss" becomes "hh24:mm:ss" and then "hh24:mi:ss", while the single
    // hour letter in "H:mm" stays. Use it on time formats only, since the "MM" of a month would
    // turn into "mi" too, and only once, since "hh24" would become "hh2424".
    return QString(clientFormat)
        .replace(QStringLiteral("hh"), QStringLiteral("hh24"), Qt::CaseInsensitive)
        .replace(QStringLiteral("mm"), QStringLiteral("mi"), Qt::CaseInsensitive);
}

QString DefaultTempDir()
{
    // DataDir already ends in a slash, so the name is simply appended. The folder is not created
    // here.
    return DataDir() + "temp/";
}

// The subkey sections in the order SaveSettings writes them ("RESERVE" is deleted and written anew, so it
// comes last). LoadSettings reads them in the same order, except that a section whose LoadsLast() is true
// (the editor settings, which take the reserved words) is read after all the others.
const std::vector<TklSettingsSection*>& SettingsSections()
{
    // Holds plain pointers and does not own the sections. The list is built on the first call and
    // shared by all later ones, so a caller who needs another order has to work on a copy.
    static const std::vector<TklSettingsSection*> sections {
        &PrintOptionSection(),
        &GlobalShortcutKeys(),
        &ScriptOptionSection(),
        &ExpOptionSection(),
        &ImpOptionSection(),
        &ExpdpOptionSection(),
        &ImpdpOptionSection(),
        &LoadOptionSection(),
        &StatsOptionSection(),
        &TrcOptionSection(),
        &CompOptionSection(),
        &PerformSection(),
        &LockSection(),
        &FormatOptionSection(),
        &DBTestOptionSection(),
        &EditorSettingsSection(),
        &ReserveWordsSection(),
    };
    return sections;
}

void LoadSettings()
{
    TklRegistry& registry = GlobalRegistry();
    platform::registry::WriteBatch batch; // the keys a first start creates reach the file once
    QStringList ignored; // reading never fails: what could not be read keeps its default
    RunStep(
        registry, QString::fromLatin1(SettingsRootKey), [&] { LoadRootValues(registry); }, ignored);

    // The partition works on a copy because saving relies on the order of the shared list. It is
    // stable, so the sections on either side keep their order: with the editor settings as the one
    // that loads last, the reading ends with the reserved words and then the editor settings.
    std::vector<TklSettingsSection*> order = SettingsSections();
    std::stable_partition(order.begin(), order.end(), [](const TklSettingsSection* s) { return !s->LoadsLast(); });
    for (TklSettingsSection* section : order)
        RunStep(
            registry, section->KeyName(), [&] { section->Load(registry); }, ignored);
}

// Uses an accessor of its own, so the key GlobalRegistry may have open at that moment is not
// changed.
void ReadSavedPasswords(TklSettingsSection& section)
{
    TklRegistry registry;
    section.ReadDeferredPasswords(registry);
}

// The root values are written whatever sections are passed, even for an empty list.
bool SaveSettings(const std::vector<TklSettingsSection*>& sections, QStringList* errors)
{
    // A password whose reading was deferred is an empty field, and saving an empty password
    // removes the stored one. The reading therefore has to be finished before the first section is
    // saved.
    for (TklSettingsSection* section : sections)
        ReadSavedPasswords(*section); // a password not read yet is not saved over
    TklRegistry& registry = GlobalRegistry();
    platform::registry::WriteBatch batch; // every key is written to the file once, at the end
    QStringList failures;
    RunStep(
        registry, QString::fromLatin1(SettingsRootKey), [&] { SaveRootValues(registry); }, failures);
    for (TklSettingsSection* section : sections)
        RunStep(
            registry, section->KeyName(), [&] { section->Save(registry); }, failures);
    // The commit is made even after failed steps, so what the other steps wrote is kept. With one
    // failed section and a written file, the result is false and failures holds one text.
    const bool written = batch.commit();
    // Replaces what the caller's list held, and clears it when no step failed.
    if (errors)
        *errors = failures;
    return written && failures.isEmpty();
}

bool SaveSettings(QStringList* errors)
{
    return SaveSettings(SettingsSections(), errors);
}

void ReleaseOptionRecords()
{
    // Call this after the last save. The blank record would otherwise be written over the user's
    // stored options.
    GlobalOption = TklOption {};
    ReleaseCompanionOptions();
}
