#pragma once

#include "admin/ftoolwindow.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;
class TLoadRun;
class TklNumEdit;
class TklQuery;
class TklStrEdit;

namespace platform::charts {
class LineChart;
}

// A list of SQL commands run at once by many sessions of their own against one database: sessions start one after
// another at a fixed interval; the window draws once a second how many have finished and how long they waited for
// locks, and lists the system statistics gathered during the run.
class TfrmDBTest : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmDBTest(QWidget* AOwner);
    ~TfrmDBTest() override;

    static const TToolWindowKind& Kind();

    QAction* actExec = nullptr;
    QAction* actOutput = nullptr;
    QAction* mnuOutputScript = nullptr;
    QAction* mnuOutputExcel = nullptr;
    QTabWidget* pagDBTest = nullptr;
    TklNumEdit* txtSesCount = nullptr;
    QSpinBox* spnTime = nullptr;
    QButtonGroup* rdoUserID = nullptr;
    TklStrEdit* txtUserID = nullptr;
    TklStrEdit* txtPassword = nullptr;
    QCheckBox* chkError = nullptr;
    QTableWidget* grdCommand = nullptr;
    QWidget* pnlExec = nullptr;
    QPlainTextEdit* txtLog = nullptr;
    QPushButton* btnCancel = nullptr;
    QProgressBar* pgsProc = nullptr;
    // The lines of the chart: the sessions finished, and the time waited for locks.
    static constexpr int kFinishedLine = 0;
    static constexpr int kLocksLine = 1;
    std::unique_ptr<platform::charts::LineChart> chtPerform;
    QWidget* pnlStat = nullptr;
    QTreeWidget* lstStat = nullptr;
    QTimer* TimerSession = nullptr;
    QTimer* TimerStat = nullptr;
    TklQuery* qryStat = nullptr;

    void actExecExecute();
    void btnCancelClick();
    void TimerSessionTimer();
    void TimerStatTimer();
    // The commands of the grid, in order (blank ones left out).
    QStringList Commands() const;
    void SetCommands(const QStringList& commands);
    void ImportFile(const QString& fileName);
    void mnuOutputScriptClick();
    void mnuOutputExcelClick();
    // The time the sessions waited for locks so far, in microseconds (0 without the DBA role).
    qint64 GetTotalWait();
    bool Ended() const { return FEnded; }
    bool Cancelled() const { return FCancelled; }
    TLoadRun* Run() const { return FRun.get(); }

protected:
    void ReadSettings(const TklRegistry& reg) override;
    void ConnectionChanged() override;
    void FormCreate() override;
    bool FormCloseQuery() override;

private:
    void setupUi();
    QWidget* setupSettings();
    QWidget* setupResult();
    void Renumber();
    void GridChanged(int row, int column);
    bool StatisticsShown() const;
    void ShowTestProgress();
    void ShowSystemStats();
    void EndRun(bool cancelled);
    void SetRunning(bool running);
    int SessionCount() const;
    int StartedSessions() const;
    qint64 ElapsedSeconds() const;

    std::unique_ptr<TLoadRun> FRun;
    qint64 FStartTick = 0;
    qint64 FEndTick = 0;
    qint64 FLockBaseline = 0;
    qint64 FLockGrowth = 0;
    bool FEnded = false;
    bool FCancelled = false;
    bool FGathering = false;
};
