#pragma once

#include "admin/ftoolwindow.h"
#include "datamove/utilityrun.h"

#include <QCheckBox>
#include <QDateTime>

#include <functional>

class QButtonGroup;
class TklSettingsSection;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QPlainTextEdit;
class QShortcut;
class TToolWaitWatch;

namespace platform::win {
class BackgroundProcess;
struct ProcessResult;
} // namespace platform::win

// What sets one utility window apart: its tool's program names, its parameter file and its messages.
struct TUtilityKind
{
    QStringList ProgramNames; // "exp", "exp80", "exp73": the client's programs, the first one naming the tool
    QString ParameterFile; // "EXP.PRM"
    QString Confirmation;
    QString Started;
    QString Completed;
    bool HasLogCheck = true;
    bool HasNlsLang = true;
    bool TrimTypedUser = false; // the typed user ID trimmed on the logon (the export windows take it as typed)
    bool FilesInDirectory = false; // the tool's files lie in directory objects: pickers keep the bare name
    bool LogFileAfterRun = false; // a captured run shows the log file in place of the output when it can
    int WarningExitCode = 5; // the tool's exit code for a run that ended with warnings (rows rejected)
};

// The frame of the export, import and loader windows: the logon to use, the run in the background or with its
// console output in the result log, the tool's program and its log file. A run writes the window's parameter
// file into the "TempDir" folder and starts the tool with the logon as its first argument and the password on
// its standard input.
class TfrmUtility : public TfrmToolWindow
{
    Q_OBJECT

public:
    QAction* actExec = nullptr;
    QTabWidget* pagMain = nullptr;
    QWidget* tabSelect = nullptr;
    QWidget* tabOption = nullptr;
    QWidget* tabLog = nullptr;
    QPlainTextEdit* txtLog = nullptr;
    QButtonGroup* rdoUserID = nullptr;
    QLineEdit* txtUserID = nullptr;
    QLineEdit* txtPass = nullptr;
    QLabel* lblUserID = nullptr;
    QLabel* lblPass = nullptr;
    QCheckBox* chkBackground = nullptr;
    QCheckBox* chkLog = nullptr;
    QLineEdit* txtLogFile = nullptr;
    QPushButton* btnLogFile = nullptr;
    QLineEdit* txtPgm = nullptr;
    QPushButton* btnPgm = nullptr;
    QLineEdit* txtNLSLANG = nullptr;
    // The object kinds that go with the data (the export and import windows).
    QCheckBox* chkGrants = nullptr;
    QCheckBox* chkIndexes = nullptr;
    QCheckBox* chkRows = nullptr;
    QCheckBox* chkConstraints = nullptr;

    void rdoUserIDClick();
    virtual void chkLogClick();
    void btnPgmClick();
    void btnLogFileClick();
    // The result-log page shows the log file named in the window.
    void pagChange();
    // The checks, the confirmation, the options stored, the run.
    virtual void btnExecClick();

    // The parameter file of the window's kind in the "TempDir" folder.
    QString ParameterFilePath() const;
    // A captured run has started and not yet ended.
    bool IsRunning() const;

signals:
    // A captured run has ended and its result has been told.
    void RunEnded();

protected:
    TfrmUtility(QWidget* AOwner, const TToolWindowKind& window, const TUtilityKind& kind);

    // The window's own checks; false after the warning. Then its checks after the confirmation.
    virtual bool CheckFields() = 0;
    virtual bool CheckAfterConfirmation() { return true; }
    // The fields into the window's option record, and the settings section the record is saved in.
    virtual void StoreOptions() = 0;
    virtual TklSettingsSection& OptionSection() const = 0;
    virtual QStringList ParameterLines() const = 0;
    // The directory object of the log file, for a tool whose files lie in directory objects.
    virtual QString LogDirectoryObject() const { return {}; }

    // The object kinds from and into an option record or parameters (fields Grants, Indexes, Rows, Constraints).
    template <class Record> void ShowObjectKinds(const Record& r)
    {
        chkGrants->setChecked(r.Grants);
        chkIndexes->setChecked(r.Indexes);
        chkRows->setChecked(r.Rows);
        chkConstraints->setChecked(r.Constraints);
    }
    template <class Record> void StoreObjectKinds(Record& r) const
    {
        r.Grants = chkGrants->isChecked();
        r.Indexes = chkIndexes->isChecked();
        r.Rows = chkRows->isChecked();
        r.Constraints = chkConstraints->isChecked();
    }
    // The common fields into the option record: the typed logon, the program, the background run and the log
    // file (trimmed).
    void StoreCommonOptions(
        QString& userID, QString& password, QString& program, bool& background, QString& logFile) const;
    // The common fields from the option record: logon, log file, program, background run.
    void ShowCommonOptions(const QString& userID, const QString& password, const QString& logFile,
        const QString& program, bool background);
    // The program field gets the tool's program when it names no file.
    void FindProgram();
    // The save picker of a file field: a name without a known extension gets the extension.
    void PickSaveFile(QLineEdit& field, const QString& title, const QString& filter, const QString& extension);
    // Shows a page without the page change's log reload.
    void ShowPage(QWidget* page);
    // A warning that shows the page of a field and focuses it; always false.
    bool Warn(const QString& text, QWidget* page, QWidget* field);
    // False after a warning naming the folder when the file the field names lies in a folder that does not exist.
    bool CheckFileFolder(QLineEdit* field, QWidget* page);
    // The group of chkGrants, chkIndexes, chkRows and chkConstraints on the option page.
    QGroupBox* NewObjectGroup(const QString& title);
    // A group of radio buttons numbered from 0.
    static QGroupBox* NewRadioGroup(
        QWidget* parent, const QString& title, const QStringList& items, QButtonGroup*& group, const char* name);
    // A field of the option page that takes a whole number, empty for none.
    QLineEdit* NewNumberField(const char* name);
    QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption);
    // A file field with its picker button "...", in a row of their own.
    static QHBoxLayout* NewFileRow(QWidget* parent, QLineEdit*& edit, QPushButton*& button, const char* name);
    // The logon typed under "ユーザーIDを指定", empty with "現行ユーザーIDを使用".
    QString TypedUserID() const;
    QString TypedPassword() const;
    // The rows of the option page's common part, for the window to add its own rows to.
    QFormLayout* OptionRows() const { return FOptionRows; }

    // The tool runs on while the window goes on: the log page shows its lines as they come, one run at a time, and
    // ended runs at its end (on the window's thread; never once the window is gone). With escapeStops Esc in the
    // window ends the tool (the result says stopped).
    using TCapturedEnd = std::function<void(const platform::win::ProcessResult& result, const QStringList& output)>;
    void RunCaptured(const TUtilityRun& run, const QString& nlsLang, TCapturedEnd ended, bool escapeStops = false);
    // One run at a time: the commands that start one are off while a run goes, the run command and those a window
    // adds.
    virtual void EnableRunCommands(bool enabled);

private:
    void setupFrame();
    void Run();
    void RunDetached(const TUtilityRun& run, const QString& nlsLang);
    // Tells the result of a run of the window's tool.
    void CapturedRunEnded(const platform::win::ProcessResult& result, const QStringList& output);
    void LoadLogFile();

    TUtilityKind FKind;
    platform::win::BackgroundProcess* FCapture = nullptr;
    TCapturedEnd FCapturedEnd;
    QShortcut* FCaptureStop = nullptr;
    TToolWaitWatch* FWaitWatch = nullptr;
    QString FCapturedProgram;
    // When the window last started its tool: a log file older than that belongs to an earlier run.
    QDateTime FRunStarted;
    QFormLayout* FOptionRows = nullptr;
};
