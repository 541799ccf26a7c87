#pragma once

#include "platform/db/connection.h"
#include "shell/forms/klclosequery.h"
#include "shell/forms/klconnectionowner.h"
#include "shell/mainwindow/kltaskbutton.h"
#include "shell/settings/kloption.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <concepts>
#include <optional>

class QCloseEvent;
class QIODevice;
class QMdiSubWindow;
class QTimer;
class TklForm;
class TklQuery;
class TObjectMenu;
class TObjectPane;

namespace platform::db {
class Query;
}

// Where the Oracle client of the connections lives, when the "OracleHome" option names it.
struct TDriverLink
{
    QString VendorLib;
    QString VendorHome;
    QString TNSAdmin;
};

// The container type of the connected database.
enum TDBType { dbtNomal, dbtPDB, dbtCDB };

// The connection window: one per logon, an MDI child of the main window. It owns the logon's three
// connections (the main one, a background one and a SYSDBA one), shows the schema objects through its object
// pane, opens the editors of objects and serves SQL to every window bound to it. The windows it owns are
// destroyed with it.
class TfrmObject : public QWidget, public TklConnectionOwner, public TklCloseQuery
{
    Q_OBJECT

public:
    // Builds, connects and registers the window. Mode: 0 normal, 1 SYSDBA, 2 SYSOPER; p_nAcsPoint: 0 an
    // ordinary connection, 1 an Amazon RDS access point. Raises platform::db::DatabaseError when dbsMain cannot
    // connect; the window is then neither registered nor kept.
    static TfrmObject* Create(QWidget* AOwner, const QString& SID, const QString& UserID, const QString& Password,
        int Mode, const QString& i_sCharSet, int p_nAcsPoint);
    ~TfrmObject() override;

    // The logon's connections: dbsMain serves every bound window, dbsBG is opened by its first user,
    // dbsTrace (SYSDBA) only on demand.
    platform::db::Connection dbsMain;
    platform::db::Connection dbsBG;
    platform::db::Connection dbsTrace;

    TDriverLink FDcDriver;

    // The window's queries: qryExec is the shared query of ExecuteSQL and OpenSQL.
    TklQuery* qryExec = nullptr;
    TklQuery* qryExecBG = nullptr;
    TklQuery* qryExecTrace = nullptr;
    TklQuery* qryObject = nullptr;
    TklQuery* qrySQL1 = nullptr;
    TklQuery* qrySQL2 = nullptr;
    TklQuery* qryKeepAlive = nullptr;
    TklQuery* qryCodeAssist = nullptr;
    QTimer* tmrConnect = nullptr;

    // What the window read after connecting.
    bool DBAMODE = false;
    int MYSID = 0;
    int DBVer = 0;
    int DBVerEx = 0;
    TDBType G_wDBType = dbtNomal;
    // The object tree's user filter: 0 all users, 1 the login user, 2 the users of the schema filter.
    int Disp = 0;
    QString G_sCharSet;
    int G_nAcsPoint = 0;
    // The connection's tables-and-columns window, once it has been opened.
    QPointer<QWidget> FieldWindow;

    // SQL services, on dbsMain through qryExec. Database errors reach the caller unchanged.
    void ExecuteSQL(const QString& SQLText, const QStringList& ParamData);
    void ExecuteSQL(const QString& SQLText) override;
    // A script: statements end at lines holding only "/"; with IgnoreError failing statements are skipped. A
    // program unit stored with compilation errors counts as run.
    void ExecuteSQL(const QStringList& SQLText, bool IgnoreError);
    // The shared query, open; its result lasts until the next service call of this window.
    platform::db::Query& OpenSQL(const QString& SQLText, const QStringList& ParamData);
    platform::db::Query& OpenSQL(const QString& SQLText);
    // With p_blnBlobs, large values are left out of the fetched rows and read when a field asks for them. Only a
    // real bool chooses this form: a braced list of values goes to the form with parameters.
    template <class Flag>
    requires std::same_as<Flag, bool> platform::db::Query& OpenSQL(const QString& SQLText, Flag p_blnBlobs)
    {
        return OpenSQLDeferringLobs(SQLText, p_blnBlobs);
    }

    // The session user, empty when it cannot be read.
    QString GetMyUserName();
    // Lists for drop-downs: cleared and filled with the first column of the dictionary's rows.
    void GetUser(QStringList& ListData, bool AddPublic);
    void GetObject(QStringList& ListData, const QString& Schema, const QString& ObjectType);
    void GetDBLink(QStringList& ListData);
    void GetTBS(QStringList& ListData);
    void GetRBS(QStringList& ListData);
    void GetProfile(QStringList& ListData);
    // The directory objects the user sees; for reading or writing a file only those he may use so: READ or WRITE on
    // them granted to him, PUBLIC or an enabled role (SYS uses every one).
    enum class TDirectoryUse { Any, Read, Write };
    void GetDirectory(QStringList& ListData, TDirectoryUse Use = TDirectoryUse::Any);
    void GetRole(QStringList& ListData);
    // The data types offered for a column of an object of kind ObjType (45 a table, 55 an object type).
    void GetDataType(QStringList& ListData, int ObjType);
    // Whether the directories can be read through the DBA view.
    bool chkDirObjGrant();
    // S1 when the database is at least Version (six digits or fewer: against DBVer, else DBVerEx), else S2.
    QString VerStr(int Version, const QString& S1, const QString& S2) const;
    // The full path of the server trace file of a session.
    QString GetTraceFileName(int SID, int Serial);
    // The database's own trace folder, where this machine sees it (the embedded database, or a server on this host
    // or a shared mount), with its separator; empty otherwise, also for a user who may not read it.
    QString ServerTraceFolderSeenHere();

    // Script output. OutputScript appends the DDL of one object to Stream: a QBuffer gets UTF-16
    // little-endian, any other stream the script encoding, never with a byte order mark. A kind without a
    // generator writes nothing; a generator's error reaches the caller. NewSchema and NewObjectName make a
    // table's or view's DDL create a copy under that schema and name; a table's DDL leaves out the constraints
    // named in LaterConstraints.
    void OutputScript(int ObjectType, const QString& Schema, const QString& ObjectName, QIODevice& Stream,
        const QString& NewSchema = {}, const QString& NewObjectName = {}, const QStringList& LaterConstraints = {});
    // The object's GRANT statements, on the whole object and on columns, each followed by a line "/"; the object's
    // schema is written by the script option Owner. The name "%" stands for every object of the schema. OutputGrant
    // writes them in the script encoding, WriteScriptLines any lines so.
    QStringList GrantScript(const QString& Schema, const QString& ObjectName);
    void OutputGrant(const QString& Schema, const QString& ObjectName, QIODevice& Stream);
    static void WriteScriptLines(const QStringList& lines, QIODevice& Stream);
    // The object's DDL saved to a file before and after an editor applies a change, when the options say so.
    // Database and file errors reach the caller.
    void SaveBeforeSource(const QString& Schema, const QString& ObjectName, int ObjectType);
    void SaveAfterSource(const QString& Schema, const QString& ObjectName, int ObjectType);
    // The login user as the dictionary names it (the "User_Name" parameter without its double quotes).
    QString LoginUserName() const;

    // The object tree and list of the window.
    TObjectPane* ObjectPane() const { return FObjectPane; }
    // The object menu "オブジェクトリスト(&O)" with its commands.
    TObjectMenu* ObjectMenu() const { return FObjectMenu; }
    void ShowTree();
    void ShowObject(bool IsGrep);

    // Opens the editor of an object kind (an empty name: a new object). Never raises; the window opened, or
    // none when nothing was opened (also when the editor was already open and came to the front).
    QWidget* OpenObject(int ObjectType, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
        bool ShowRefObject, int DefTopRecord);

    // The object list's open command: the editor of each selected object, in the open mode of the options.
    void actOpenExecute();
    // The new-object command: the editor of a kind for a new object in the login user's schema.
    void actNewExecute(int ObjectType);

    // The keep-alive: with the option KeepAliveEnabled, "SELECT 1 FROM DUAL" runs on dbsMain every
    // KeepAliveInterval seconds while it is connected; errors are ignored.
    void SetOptionKeepAlive();
    void tmrConnectTimer();

    // Life cycle.
    void FormActivate();
    bool FormCloseQuery();
    // The program's end asks this once every other window has agreed to close: the open transaction's question,
    // whose answer is kept and acted on only when the window closes, so that a later キャンセル leaves the work as
    // it was.
    bool CloseQuery() override;
    void CloseCancelled() override { L_nEndAnswer.reset(); }
    // With work not yet committed on dbsMain, asks whether to commit it or roll it back (or takes the answer the
    // program's end kept); false when the user cancels (or the commit or rollback fails, which is shown), so the
    // window stays open.
    bool AskOpenTransaction();
    void FormClose();
    // After an automatic reconnect of dbsMain.
    void dbsMainRestored();
    // Every query of the window passes its text to the server as written.
    void InitDBControls();
    // The window's layout in "GUI\OBJECT".
    void LoadFormSettings();
    void SaveFormSettings();

    QMdiSubWindow* SubWindow() const;
    TklTaskButton* TaskButton() const { return FTaskButton; }

    // What the main window and the window base see of the connection window.
    platform::db::Connection& MainConnection() override { return dbsMain; }
    TServerTraits ServerTraits() const override { return { DBVer, DBVerEx, G_wDBType == dbtCDB, G_nAcsPoint == 1 }; }
    int ObjectCount() const override;
    int SelectedObjectCount() const override;
    void SetObjectListReport(bool report) override;

signals:
    // An editor of the window applied a change to an object of a kind: created, changed or dropped it.
    void ObjectApplied(int ObjectType);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit TfrmObject(QWidget* AOwner);
    void setupUi();
    // IDYES (commit) or IDNO (roll back), asked about the open transaction; empty when cancelled.
    std::optional<int> AskTransactionEnd();
    void Connect(const QString& SID, const QString& UserID, const QString& Password, int Mode,
        const QString& i_sCharSet, int p_nAcsPoint);
    void ReadInstance();
    void ReadVersion();
    void ReadDBAMode();
    void ReadMySID();
    void SetSessionDateFormat();
    QString FixLogonUser(const QString& UserID);
    void CheckDBType();
    // The selector item's text the connection got.
    QString RegisterConnection(const QString& text);
    void SetupTree();
    void CreateTaskButton(const QString& UserID, const QString& SID);
    void SetTreeWidth(int width);
    bool IsRegistered() const;
    void UnregisterConnection();
    // The windows created by this window, which close with it.
    QList<QPointer<TklForm>> OwnedWindows() const;
    void CloseOwnedWindows();
    struct TSourceSave;
    void SaveSource(const TSourceSave& save, const QString& Schema, const QString& ObjectName, int ObjectType);
    void FillList(QStringList& ListData, const QString& SQLText, const QStringList& ParamData = {});

    // the program's end: the answer about the open transaction, kept until the window closes
    std::optional<int> L_nEndAnswer;
    platform::db::Query& OpenSQLDeferringLobs(const QString& SQLText, bool p_blnBlobs);
    void PrepareExec(const QString& SQLText, bool withParams, const QStringList& ParamData);

    TObjectPane* FObjectPane = nullptr;
    TObjectMenu* FObjectMenu = nullptr;
    QPointer<TklTaskButton> FTaskButton;
};

// The "AuthMode" line of a connect mode (0 NORMAL, 1 SYSDBA, 2 SYSOPER).
QString AuthModeLine(int Mode);
// The lines every connection of a logon gets: logon, database and client character set.
void AddLogonLines(platform::db::ConnectionParams& params, const QString& SID, const QString& UserID,
    const QString& Password, const QString& authLine, const QString& i_sCharSet);

// SetOptionKeepAlive of every open connection window.
void ApplyKeepAliveToConnectionWindows();
// The open connection window whose object list is source (where a drag comes from), or none.
TfrmObject* ConnectionWindowOfObjectList(const QObject* source);

// The version numbers of a version text such as "11.2.0.4.0": DBVer (major * 10000 + minor * 100 + third)
// and DBVerEx (major * 1000000 + minor * 10000 + third * 100 + fourth). The numbers that stand first are
// taken, parts that are missing count as 0 ("10.2.0.4" and "10.2" work); none when not even the first part
// is a number.
struct TDBVersion
{
    int DBVer = 0;
    int DBVerEx = 0;
};
std::optional<TDBVersion> ParseDBVersion(const QString& versionText);

// Whether the main connection hands character LOBs to the program as wide long text: on servers before 9i and
// from 11g, unless the client character set is "UTF8".
bool NeedsWideMemoMapping(int DBVer, const QString& characterSet);

// The caption of the connection window's task button: user "@" database, cut to its first 10 characters and
// "…" when longer than 12.
QString ConnectionTaskCaption(const QString& UserID, const QString& SID);

// The trace file name of a server process for a database version: "<db>_ora_<spid>" from 9.0, else "ora" and
// five digits of the SPID (hexadecimal below 8.1, decimal from 8.1; 0 when it is no such number).
QString TraceFileBaseName(int DBVer, const QString& dbName, const QString& spid);
// The trace folder of a database in the trace option's list ("<db>=<folder>" lines), empty when not listed.
QString TraceFolderOf(const QStringList& pathLines, const QString& database);
