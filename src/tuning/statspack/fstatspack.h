#pragma once

#include "admin/ftoolwindow.h"
#include "platform/win/process.h"

#include <QStringList>

#include <functional>

class QGroupBox;
class QMenu;
class QSplitter;
class QToolButton;
class TklListView;
class TklMemo;
class TklStrEdit;

namespace platform::win {
class BackgroundProcess;
}

// The snapshots of the STATSPACK owner the window is logged on as: takes a snapshot at a chosen level, shows the
// STATSPACK report between two snapshots and deletes chosen snapshots or all of them. The report and the
// deletions run their SQL*Plus scripts in the background; the window stays usable meanwhile.
class TfrmStatsPack : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmStatsPack(QWidget* AOwner);
    ~TfrmStatsPack() override;

    static const TToolWindowKind& Kind();

    QAction* actExec = nullptr;
    QAction* actView = nullptr;
    QAction* actDelete = nullptr;
    QAction* actPurge = nullptr;
    QAction* actTruncate = nullptr;
    QMenu* popStatspack = nullptr;
    QSplitter* splMain = nullptr;
    QGroupBox* grpSnapshot = nullptr;
    QGroupBox* grpReport = nullptr;
    QGroupBox* grpDelete = nullptr;
    TklListView* lstSnapshot = nullptr;
    TklStrEdit* txtStatsPack = nullptr;
    TklStrEdit* txtReportFile = nullptr;
    TklStrEdit* txtPurge = nullptr;
    TklStrEdit* txtTruncate = nullptr;
    QToolButton* btnStatsPack = nullptr;
    QToolButton* btnReportFile = nullptr;
    QToolButton* btnPurge = nullptr;
    QToolButton* btnTruncate = nullptr;
    TklMemo* txtLog = nullptr;

    QStringList ValueList;
    QStringList DescList;

    // Whether the logon user owns the STATSPACK package and the table STATS$SNAPSHOT.
    bool IsStatspackUser();
    // Reads the snapshot list; false when it cannot be read.
    bool ListSnapshots();
    void actExecExecute();
    void actViewExecute();
    void actPurgeExecute();
    void actTruncateExecute();
    // Shows as the report's hint the description of the section title at the caret.
    void txtLogClick();
    // Whether a script run is going on.
    bool Running() const;

    void Reload(QObject* Sender) override;

signals:
    // A report, purge or truncate run has ended and its outcome has been shown.
    void runFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ConnectionChanged() override;
    void FormCreate() override;
    void ReadSettings(const TklRegistry& reg) override;
    void WriteSettings(TklRegistry& reg) override;

private:
    void setupUi();
    void setupCommands();
    QWidget* setupOptions();
    TklStrEdit* AddFileField(QGroupBox* group, const QString& caption, const char* name, QToolButton*& button);
    void UpdateActions();
    QList<int> SelectedIds() const;
    // The script field's checks: not empty and existing, and a question when its name is not the stock one.
    bool ScriptChecked(TklStrEdit* field, bool stockName, const QString& otherNameQuestion);
    void PickScript(TklStrEdit* field, const QString& title);
    void PickReportFile();
    // Runs the scripts one after the other in the background, then done with whether every run succeeded and
    // what SQL*Plus wrote.
    void RunScripts(QList<platform::win::ProcessRequest> runs, std::function<void(bool, const QStringList&)> done);
    void ScriptRunEnded(const platform::win::ProcessResult& result, const QStringList& output);
    QString SQLPlusProgram() const;
    void ShowOutput(const QStringList& output);

    bool FIsCreate = false;
    int FIndex = -1;
    QString FSQLPlus;
    platform::win::BackgroundProcess* FRunner = nullptr;
    QList<platform::win::ProcessRequest> FPendingRuns;
    bool FRunsSucceeded = true;
    QStringList FRunOutput;
    std::function<void(bool, const QStringList&)> FRunsDone;
};
