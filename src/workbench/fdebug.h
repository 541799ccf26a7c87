#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <vector>

class QAction;
class QLabel;
class QSplitter;
class QTimer;
class QToolBar;
class TfrmObject;
class TklMemo;
class TklQuery;
class TklStringGrid;

// The runtime information of the last CONTINUE.
struct TRInfo
{
    int Line = 0;
    int Terminated = 0;
    int Breakpoint = 0;
    int StackDepth = 0;
    int InterpreterDepth = 0;
    int Reason = 0;
    int PRG_Namespace = 0;
    QString PRG_Name;
    QString PRG_Owner;
    QString PRG_DBLink;
};

// One entry of the server's breakpoint listing.
struct TBreakpoint
{
    int nBreakpointNo = -1;
    QString sProgramName;
    int nLine = -1; // 0-based source line
};
using TBreakpoints = std::vector<TBreakpoint>;

// One frame of the call stack as the debugger knows it.
struct TDepthItem
{
    int FNameSpace = 1;
    QString FSchema;
    QString FObjectName;
};
using TDepthList = std::vector<TDepthItem>;

// Splits the server's breakpoint listing into entries (see DBMS_DEBUG.SHOW_BREAKPOINTS).
TBreakpoints ParseBreakpointListing(const QString& Listing);

// The PL/SQL debugger: the debug session of a debug run. It attaches to the target session by its debug session
// id, drives the program with DBMS_DEBUG on the connection window's background connection, and shows the unit
// being run with its current line and breakpoints, the call stack and the variables, whose values can be changed.
class TfrmDebug : public QWidget
{
    Q_OBJECT

public:
    // Opens dbsBG when needed; raises TklAbort after a warning when it cannot be opened. ProbeVersion is the
    // runner's DBMS_DEBUG version (major + minor / 10).
    TfrmDebug(QWidget* AOwner, const QString& SessionId, TfrmObject* Connection, double ProbeVersion);
    ~TfrmDebug() override;

    // Attaches to the target and steps into the called program; the runner calls it right after creation.
    void Attach();
    // One CONTINUE with a break flag and the display refresh.
    void ContinueProgram(int BreakFlag);
    int GetVariableValue(const QString& Frame, const QString& Name, QString& Text);
    int SetVariableValue(const QString& Frame, const QString& Name, const QString& Value);
    void ListFrameVariables();
    void LoadUnitSource(const QString& Owner, const QString& Name);
    void ReadServerBreakpoints();
    void ShowBreakpointMarks();
    void DeleteProgramBreakpoints();
    // The runner closes the window at the end of the run: the debug session detaches.
    void CloseByRunner();

    // Marks the end state of the run when the user aborts; set by the runner.
    std::function<void()> OnAbort;

    const TRInfo& RInfo() const { return FRInfo; }

    QToolBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actNextLine = nullptr;
    QAction* actAnyCall = nullptr;
    QAction* actAnyReturn = nullptr;
    QAction* actAbort = nullptr;
    QAction* actSetBreakPoint = nullptr;
    QAction* actDeleteBreakPoint = nullptr;
    TklMemo* txtSource = nullptr;
    TklStringGrid* grdVariable = nullptr;
    TklMemo* txtLog = nullptr;
    QLabel* lblValueNote = nullptr;
    QTimer* tmrKeepAlive = nullptr;

    void actSetBreakPointExecute();
    void actDeleteBreakPointExecute();
    void actAbortExecute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupUi();
    void LoadFormSettings();
    void SaveFormSettings();
    void ExecDebug(const QString& SQLText);
    TRInfo RunContinue(int Flag);
    void BringStackToDepth();
    void ShowLog();
    void RefreshVariables();
    void grdVariableEdited(int row, int col);
    // The package bodies on the call stack, as the frame column offers them for package variables.
    QStringList PackageFrames() const;
    void tmrKeepAliveTimer();
    QString BreakKey(int Line) const;

    QString FSerial;
    TfrmObject* FOwner = nullptr;
    double FProbeVersion = 0;
    TRInfo FRInfo;
    QHash<QString, int> FBreak; // key of a line -> breakpoint number
    TDepthList FDepth;
    TBreakpoints L_wBreakpoints;
    bool FCloseByRunner = false;
    bool FUpdatingGrid = false;

    TklQuery* qrySynchronize = nullptr;
    TklQuery* qryContinue = nullptr;
    TklQuery* qrySetBreakPoint = nullptr;
    TklQuery* qryDelBreakPoint = nullptr;
    TklQuery* qryGetValue1 = nullptr;
    TklQuery* qryGetValue2 = nullptr;
    TklQuery* qrySetValue1 = nullptr;
    TklQuery* qrySetValue2 = nullptr;
    TklQuery* qryDebug = nullptr;
    TklQuery* qrySource = nullptr;
    TklQuery* qryVar = nullptr;
    TklQuery* qryKeepAlive = nullptr;
    TklQuery* qryBreakpoints = nullptr;
};
