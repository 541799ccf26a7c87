#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TklConnectionOwner;

// Runs a DDL script statement by statement on a connection window's main connection and logs each
// statement with its outcome. A line that is exactly "/" ends a statement. The run pauses at a failing
// statement while "stop on error" is checked; "継続(&U)" resumes it with the statement after. While the window
// is open every other window of the program is unusable.
class TfrmDDLExec : public QWidget
{
    Q_OBJECT

public:
    // Opens the window and runs the script; returns when that first run has ended or paused. A pause at an
    // error leaves with a silent abort (EAbort). The window stays open until it is closed (by the user, or by
    // itself at an error-free end while the option CloseDDL is on).
    static void ShowWindow(TklConnectionOwner& AOwner, const QStringList& Script);
    // Returns once no execution window is open any more, processing window messages meanwhile.
    static void WaitProc();
    // True while an execution window is open.
    static bool WindowOpen();

    // The failed statements of the current run; opening a window resets it to 0.
    static int ExecErrorCount;
    // Whether the current run went through to the end of its script (false while it runs, after a stop).
    static bool ExecCompleted;

    // The next statement taken from the front of a script: its lines up to a line that is exactly "/" (that
    // line is taken too). Empty statements are passed over; an empty list when the script is used up.
    static QStringList TakeStatement(QStringList& script);

    QPlainTextEdit* txtLog = nullptr;
    QCheckBox* chkErrorStop = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Runs the rest of the script; raises EAbort when it pauses at an error.
    void RunScript();
    // True when the window may close now; asks while the run has not ended.
    bool FormCloseQuery();
    bool Ended() const { return FEndProc; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TfrmDDLExec(QWidget* owner, TklConnectionOwner& AOwner, const QStringList& Script);
    void setupUi();
    void AddLogLines(const QStringList& lines);
    void FinishRun();

    TklConnectionOwner& FOwner;
    QStringList FSQL;
    bool FEndProc = false;
    bool FRunning = false;
    bool FCloseAfterRun = false;
};
