#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TklSettingsSection;

enum TPrinterOrientation : qint32 { poPortrait = 0, poLandscape = 1 };

struct TklPrintOption
{
    TPrinterOrientation Orientation = poPortrait;
    qint32 MMLeftMargin = 0;
    qint32 MMTopMargin = 0;
    qint32 MMRightMargin = 0;
    qint32 MMBottomMargin = 0;
    QString FontName;
    qint32 FontSize = 0;
};

// Script output options. Owner: 0 always prefix the schema, 1 not for the login user, 2 not for the
// object's own schema, 3 never.
struct TScriptOption
{
    bool OneScript = false;
    bool Dir = false;
    bool SameName = false;
    QString Path;
    QStringList NameTable;
    qint32 Owner = 0;
    bool Index = false;
    bool Insert = false;
    qint32 InsertMode = 0;
    bool Pct = false;
    bool Trn = false;
    bool TBS = false;
    bool Storage = false;
    bool CacheLog = false;
    bool ViewCol = false;
    bool ViewForce = false;
    bool Grant = false;
    qint32 GrantMode = 0;
    bool NullLine = false;
};

struct TExpOption
{
    QString ExpFile;
    QString UserID;
    QString Pass;
    qint32 BufSize = 0;
    qint32 RecSize = 0;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    bool Compress = false;
    qint32 IncType = 0;
    bool Records = false;
    bool Consistent = false;
    qint32 Statics = 0;
    QString ExpPgm;
    bool Background = false;
    QString LogFile;
};

struct TImpOption
{
    QString ImpFile;
    QString UserID;
    QString Pass;
    qint32 BufSize = 0;
    qint32 RecSize = 0;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    qint32 IncType = 0;
    QString IndexFile;
    bool Ignore = false;
    bool Commit = false;
    bool Destroy = false;
    QString ImpPgm;
    bool Background = false;
    QString LogFile;
    QString UserList;
    QString TableList;
};

struct TExpdpOption
{
    QString ExpdpDirObj;
    QString ExpdpFile;
    QString UserID;
    QString Pass;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    QString ExpPgm;
    bool Background = false;
    QString ExpdpLogDirObj;
    QString LogFile;
};

struct TImpdpOption
{
    QString ImpdpDirObj;
    QString ImpFile;
    QString UserID;
    QString Pass;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    QString ImpdpInfoDirObj;
    QString IndexFile;
    bool Ignore = false;
    qint32 IgnoreItem = 0;
    bool Destroy = false;
    QString ImpPgm;
    bool Background = false;
    QString ImpdpLogDirObj;
    QString LogFile;
    QString UserList;
    QString TableList;
};

struct TLoadOption
{
    QString SaveDir;
    bool WriteCtlFile = false;
    bool WriteDataFile = false;
    QString ControlFile;
    QString DataFile;
    QString LogFile;
    QString BadFile;
    QString DiscardFile;
    QString UserID;
    QString Pass;
    qint32 Discard = 0;
    qint32 Skip = 0;
    qint32 Load = 0;
    qint32 Errors = 0;
    qint32 Rows = 0;
    qint32 BindSize = 0;
    bool Direct = false;
    bool Background = false;
    QString Loader;
};

struct TStatsOption
{
    QString StatsPack;
    QString Report;
    QString Purge;
    QString Truncate;
};

struct TTrcOption
{
    QStringList Path;
    bool TKProf = false;
    bool ExplainPlan = false;
    QString PlanUserID;
    QString PlanPass;
    QString PlanTable;
    bool Aggregate = false;
    bool Sys = false;
    QString Sort;
    QString Print;
    QString TrcPgm;
};

struct TDBTestOption
{
    qint32 Session = 0;
    qint32 SpanTime = 0;
    QString UserId;
    QString Password;
    bool Error = false;
};

// The schema comparison's display filters.
struct TklCompOption
{
    bool Equrl = false;
    bool NotEqurl = false;
    bool Only1 = false;
    bool Only2 = false;
};

// The SQL formatter's options.
struct TklFormatOption
{
    qint32 Indent = 0;
    qint32 ItemReturn = 0;
    qint32 ReservePos = 0;
    qint32 CommaPos = 0;
    qint32 AndPos = 0;
    qint32 ReserveTrans = 0;
    qint32 ItemTrans = 0;
};

extern TklPrintOption GlobalPrintOption;
extern TScriptOption GlobalScriptOption;
extern TExpOption GlobalExpOption;
extern TImpOption GlobalImpOption;
extern TExpdpOption GlobalExpdpOption;
extern TImpdpOption GlobalImpdpOption;
extern TLoadOption GlobalLoadOption;
extern TStatsOption GlobalStatsOption;
extern TTrcOption GlobalTrcOption;
extern TDBTestOption GlobalDBTestOption;
extern TklCompOption CompOption;
extern TklFormatOption FormatOption;
// When the performance statistics were last saved automatically.
extern QDateTime PerformLastAutoSave;

// The subkey sections of the companion records (their order is kept by the settings store).
TklSettingsSection& PrintOptionSection(); // "PRINTOPTION"
TklSettingsSection& ScriptOptionSection(); // "TEXTOUT"
TklSettingsSection& ExpOptionSection(); // "EXPORT"
TklSettingsSection& ImpOptionSection(); // "IMPORT"
TklSettingsSection& ExpdpOptionSection(); // "EXPORT_DP"
TklSettingsSection& ImpdpOptionSection(); // "IMPORT_DP"
TklSettingsSection& LoadOptionSection(); // "LOADER"
TklSettingsSection& StatsOptionSection(); // "STATSPACK"
TklSettingsSection& TrcOptionSection(); // "TRACE"
TklSettingsSection& CompOptionSection(); // "COMP"
TklSettingsSection& PerformSection(); // "PERFORM"
TklSettingsSection& LockSection(); // "LOCK"
TklSettingsSection& FormatOptionSection(); // "FORMAT"
TklSettingsSection& DBTestOptionSection(); // "DBTEST"
TklSettingsSection& ReserveWordsSection(); // "RESERVE"

// Zero-fills the companion records (the program's end).
void ReleaseCompanionOptions();
