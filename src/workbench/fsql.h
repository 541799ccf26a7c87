#pragma once

#include "shell/forms/klforms.h"
#include "sqleditor/klparser.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class QTimer;

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolBar;
class TfraData;
class TfraExplan;
class TfraMemo;
class TfrmObject;
class TklMemo;
class TklQuery;
class TklSQLDesigner;
class TklStringGrid;
class QToolButton;
class TSqlWorker;
struct TSqlStatement;

namespace platform::db {
class ParamList;
}

// The SQL window: an editor bound to one connection window in which the user types SQL and runs it. A run
// splits the text into statements at lines holding only "/", runs them one after the other on the
// connection window's main connection off the GUI thread (the stop command cancels the running one), shows
// each SELECT in a result frame (the first in the window's own, each further one on a new tab), reports the
// row count of every other statement, shows what PL/SQL blocks wrote with DBMS_OUTPUT, binds parameters from
// a grid beside the editor and shows the total elapsed time. With the explain button down the run command
// shows the execution plan and the statistics of the first statement instead.
class TfrmSQL : public TklForm
{
    Q_OBJECT

public:
    // A new SQL window on a connection window (an open one is never reused).
    static TfrmSQL* Open(QWidget* connectionWindow);

    explicit TfrmSQL(QWidget* AOwner);
    ~TfrmSQL() override;

    // Commands.
    void actExecExecute();
    void actStopExecute();
    void actPrevExecute();
    void actNextExecute();
    void actLogExecute();
    void actOpenExecute();
    void actSaveExecute();
    void actSQLPlusExecute();
    void actHideResultExecute();
    void actInsTableExecute();
    void actDelTableExecute();
    // Shows or hides the SQL builder page above the editor; a shown page reads the editor's statement.
    void ShowBuilder(bool Visible);
    // The statement kind chosen from the kind menu of the builder.
    void popSQLTypeClick(TklSQLType kind);
    void btnInsColumnClick();
    void btnDelColumnClick();
    void btnUpColumnClick();
    void btnDownColumnClick();
    void SQLDesignConnectDblClick(int joinIndex);
    // Switches the result area between the result pages and the plan page.
    void btnExplanClick();
    void cmbDBNameSelect();
    void DBChange(QObject* Sender) override;

    // Layout helpers.
    void ShowResult(bool Visible);
    void ShowBindGrid(bool Visible);
    bool Running() const;

    // Files read in name order into the editor (opened or dropped onto the window); the message saying which
    // file could not be taken and why (the editor then stays as it was), else an empty text. A file holding
    // NUL characters is binary: the editor would cut it at the first one, and a save would then overwrite the
    // file with that stump, so it is not taken.
    QString LoadFiles(QStringList fileNames);
    // Whether the editor's text may give way to a file's: without asking when it is empty or unchanged since the
    // last run, open or save, else by the user's answer.
    bool MayReplaceText();
    // The error box for a file that was not taken; nothing for an empty message.
    static void ShowLoadFailure(const QString& message);

    QToolBar* tolCmd = nullptr;
    QToolBar* tolOption = nullptr;
    QAction* actExec = nullptr;
    QAction* actStop = nullptr;
    QAction* actPrev = nullptr;
    QAction* actNext = nullptr;
    QAction* actLog = nullptr;
    QAction* actOpen = nullptr;
    QAction* actSave = nullptr;
    QAction* actExit = nullptr;
    QAction* actSQLPlus = nullptr;
    QAction* actHideResult = nullptr;
    QAction* btnExplan = nullptr;
    QAction* btnShowDesign = nullptr;
    QAction* actInsTable = nullptr;
    QAction* actDelTable = nullptr;
    QWidget* pnlName = nullptr;
    QComboBox* cmbDBName = nullptr;
    QSplitter* pnlSQL = nullptr;
    TfraMemo* fraMemo = nullptr;
    TklMemo* txtSQL = nullptr;
    TklStringGrid* grdParam = nullptr;
    // The SQL builder page above the editor.
    QSplitter* splBuild = nullptr;
    QSplitter* pnlBuild = nullptr;
    QWidget* pnlDesign = nullptr;
    QToolBar* tolDesign = nullptr;
    QToolButton* btnSQLType = nullptr;
    QMenu* popSQLType = nullptr;
    // The window's menu "SQL実行(&O)".
    QMenu* mnuSQL = nullptr;
    TklSQLDesigner* SQLDesign = nullptr;
    QWidget* pnlColumn = nullptr;
    QToolBar* tolColumn = nullptr;
    QAction* btnInsColumn = nullptr;
    QAction* btnDelColumn = nullptr;
    QAction* btnUpColumn = nullptr;
    QAction* btnDownColumn = nullptr;
    TklStringGrid* grdColumn = nullptr;
    QSplitter* splResult = nullptr;
    QTabWidget* pagData = nullptr;
    QWidget* tabData = nullptr;
    TfraData* fraData = nullptr;
    QPlainTextEdit* txtOutput = nullptr;
    QTabWidget* pagExplan = nullptr;
    QWidget* tabExplan = nullptr;
    TfraExplan* fraExplan = nullptr;
    TklQuery* qrySQL = nullptr;

    // The history entry shown in the editor: -1 none, 0 the newest.
    int FLog = -1;
    // The frames of the current run's statements: entry 0 is always fraData.
    QList<QPointer<TfraData>> fraDatas;
    int FSQLCount = 0;
    bool FIsSelect = false;
    int FTab = 0;

protected:
    bool event(QEvent* event) override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* event) override;
    void FormCreate() override;
    bool FormCloseQuery() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    void WMCodeAssist(int x, int y) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The state of one run command.
    struct TRunState
    {
        QStringList RunLines;
        int LineOffset = 0; // the editor row of run line 0
        qint64 ElapsedMs = 0;
        bool NoMoreResultDialogs = false;
        bool ContinueAfterError = false;
        QStringList Output;
        // The statement being run (or next to run), and how many ran to their end.
        qsizetype Current = 0;
        qsizetype Completed = 0;
    };

    void setupUi();
    void setupBuilder();
    void setupCommands();
    void setupBuilderCommands();
    // Rebuilds the design from the editor's text when the builder page is shown.
    void ReadBackDesign();
    void SwapColumnRows(int row, int other);
    // The tables and views dragged from the connection window's object list, as owner.name.
    QStringList DroppedTables(const QObject* source) const;
    // The window's command whose key was pressed (run or stop), or none.
    QAction* CommandOfKey(const QKeyEvent& key) const;
    TfrmObject* Connection() const;
    QString UserName() const;
    void DropRunFrames();
    // Tells where a stopped run ended: the statements run, the caret on the first one not run, the work not
    // committed.
    void ReportStop(const TRunState& run, const QList<TSqlStatement>& statements);
    TfraData* NewResultFrame();
    void FillDBNames();
    bool ExecOneSQL(TRunState& run, const TSqlStatement& statement);
    // The plan and statistics of the run's first statement.
    void ExplainFirstStatement(TRunState& run);
    // Selects the culprit of an error in the editor, between the first and the last run line given.
    void LocateError(const TRunState& run, int firstLine, int lastLine, const QString& message);
    // Runs the plain statements from statements[from] on as one piece of worker work; the statement the run
    // goes on with, or none when it stops.
    std::optional<qsizetype> ExecPlainStatements(
        TRunState& run, const QList<TSqlStatement>& statements, qsizetype from);
    // Reports a statement's error; true when the run stops there.
    bool StopsAtError(TRunState& run, const TSqlStatement& statement, const QString& message);
    // Binds parameters from the grid; false (after asking for values) when the run must stop.
    bool SetBindParams(platform::db::ParamList& Params);
    void WriteBackParams(const platform::db::ParamList& Params);
    void OpenSelect(TfraData& frame);
    void ShowElapsed(qint64 ms);
    // While a single statement runs: its running time and how to stop it, in the main window's status bar.
    void ShowRunningTime();
    void ShowOutput(const QStringList& lines);
    void ReportError(TRunState& run, const TSqlStatement& statement, const QString& message, bool following);
    // The compilation errors of the units a statement created, as the source editor lists them, with editor rows;
    // the caret goes to the first.
    QString ListCompileErrors(const TRunState& run, const TSqlStatement& statement);
    void LoadEntry(const QString& fileName);
    void UpdateCommands();
    // The editor's text counts as kept once it has been opened, run or saved; text typed since then is the
    // user's unsaved work, which is not given away without asking.
    void KeepText();
    bool HasUnsavedText() const;

    TSqlWorker* L_Worker = nullptr;
    QTimer* tmrRunning = nullptr;
    QElapsedTimer L_RunClock;
    int L_nResultTabHeight = 0;
    QWidget* tabOutput = nullptr;
    bool L_bCloseAfterRun = false;
    bool L_bExitAfterRun = false; // the program's end was asked for while the run was stopping
    QString L_sKeptText;
};
