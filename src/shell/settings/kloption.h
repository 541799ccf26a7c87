#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TklSettingsSection;

enum TOpenMode : qint32 { omDefine = 0, omSource = 1, omData = 2, omCross = 3, omGrant = 4 };
enum TTitleMode : qint32 { tmColumnName = 0, tmComment = 1, tmNone = 2 };
enum TPerformMode : qint32 { pmSave = 0, pmNone = 1 };

// The main option record. LoadSettings fills it at start-up, SaveSettings writes it back at exit; between
// the two the program works on this record only.
struct TklOption
{
    qint32 TreeSort = 0;
    qint32 TreeDisp = 0;
    bool ShowLevel0 = false;
    bool ShowLevel1 = false;
    bool ShowTable = false;
    bool ShowIndex = false;
    bool ShowView = false;
    bool ShowJavaS = false;
    bool ShowJavaC = false;
    bool ShowJavaR = false;
    bool ShowProc = false;
    bool ShowFunc = false;
    bool ShowPack = false;
    bool ShowPackB = false;
    bool ShowType = false;
    bool ShowTypeB = false;
    bool ShowTrigger = false;
    bool ShowSeq = false;
    bool ShowCluster = false;
    bool ShowSynonym = false;
    bool ShowMView = false;
    bool ShowMViewlog = false;
    bool ShowRefresh = false;
    bool ShowDBLink = false;
    bool ShowLibrary = false;
    bool ShowConst = false;
    TOpenMode OpenMode = omDefine;
    bool UserFirst = false;
    bool TreeData = false;
    bool Progress = false;
    bool RowSelect = false;
    bool DelErr = false;
    bool Find = false;
    bool FindAuto = false;
    bool DefaultAutoQuote = false;
    bool ShowDDL = false;
    bool CloseDDL = false;
    bool BackupData = false;
    bool PurgeTable = false;
    bool ShowStorageSource = false;
    bool ShowColumnSource = false;
    bool SaveBeforeSrc = false;
    bool SaveBeforeSrcDialog = false;
    bool SaveBeforeSrcRenum = false;
    bool SaveBeforeSrcHead = false;
    QString SaveBeforeSrcDir;
    bool SaveAfterSrc = false;
    bool SaveAfterSrcDialog = false;
    bool SaveAfterSrcRenum = false;
    bool SaveAfterSrcHead = false;
    QString SaveAfterSrcDir;
    bool ShowFragment = false;
    bool ShowSqlBuilder = false;
    qint32 DataFontSize = 0;
    QString DataFontName;
    qint32 DataShowMode = 0;
    qint32 DataColWidthV = 0;
    qint32 DataColWidthH = 0;
    bool Draw100ColOver = false;
    bool ShowWhereGrid = false;
    bool WhereAutoQuote = false;
    bool ShowNull = false;
    qint32 DefTopRecord = 0;
    QString DateFormat;
    QString TimeClient;
    QString TimeOracle;
    qint32 NLSDateFormat = 0;
    bool AddStripe = false;
    qint32 SQLBuf = 0;
    bool UsePartial = false;
    qint32 DiagramFontSize = 0;
    QString DiagramFontName;
    qint32 GridFontSize = 0;
    QString GridFontName;
    TTitleMode PasteTitle = tmColumnName;
    qint32 PasteColumn = 0;
    bool PasteDialog = false;
    QString FileDir;
    QString ExcelDir;
    QString ScrExecDir;
    QString ExcelSheet;
    QString ExcelForm;
    qint32 ExcelTop = 0;
    qint32 ExcelLeft = 0;
    QString ExcelFormMatrix;
    qint32 ExcelMatrixRow = 0;
    qint32 ExcelMatrixCol = 0;
    TTitleMode ExcelTitle = tmColumnName;
    qint32 ExcelMode = 0;
    bool ExcelRefresh = false;
    bool ExcelDialog = false;
    qint32 CrossLevel = 0;
    qint32 DataGenCommit = 0;
    qint32 OutputBuf = 0;
    QString PlanTable;
    QString PlanTableID;
    QString OracleHome;
    QString SQLPlus;
    QString SQLPlusOP;
    bool UpdateToCommit = false;
    bool UpdateMode = false;
    bool ScriptErrStop = false;
    bool ScriptCompDel = false;
    bool UseLowerName = false;
    bool DebugDialog = false;
    bool DebugCompile = false;
    bool CodeAssist = false;
    QString TempDir;
    TPerformMode PerformMode = pmSave;
    qint32 PerformDay = 0;
    bool PerformDialog = false;
    QString ExcelExt;
    bool CLOB_TO_CHAR = false;
    qint32 Encoding = 0;
    bool flgCallFromTbl = false;
    QString NLS_LANG;
    QStringList AlertLogPas;
    qint32 IdxRebuild = 0;
    qint32 SleepTime = 0;
    bool KeepAliveEnabled = false;
    qint32 KeepAliveInterval = 0;
    bool KeepAliveInvalidStandby = false;
    bool NotCheckInternet = false;
    QString KlInfoFileUrl;
    QString KlInfoPageUrl;
};

extern TklOption GlobalOption;

// The registry key below HKEY_CURRENT_USER that holds every setting of the program.
inline constexpr auto SettingsRootKey = "\\Software\\Zentravik\\KL13";

// The time format the server understands, made from the client's: hours as "hh24", minutes as "mi".
QString OracleTimeFormat(const QString& clientFormat);

// The work folder the option TempDir stands for when it is not set: "temp/" in the data folder.
QString DefaultTempDir();

// Reads every setting once at start-up: the root values into GlobalOption, then the subkey sections.
// Reading never fails; anything missing or unreadable takes its default.
void LoadSettings();

// Writes the settings back at exit. Each step is done on its own: a step that fails does not keep the
// others from being written. Returns false when a step failed or the settings file could not be written;
// errors (when given) receives one text per failed step (a file that cannot be written is told through the
// registry's notices, once).
bool SaveSettings(QStringList* errors = nullptr);
bool SaveSettings(const std::vector<TklSettingsSection*>& sections, QStringList* errors);

// Reads the passwords of a section that its load at start-up left unread; a window that shows them calls it first.
void ReadSavedPasswords(TklSettingsSection& section);

// The subkey sections of the settings in writing order (the order is described in kloption.cpp).
const std::vector<TklSettingsSection*>& SettingsSections();

// Zero-fills GlobalOption and the companion records (the program's end).
void ReleaseOptionRecords();
