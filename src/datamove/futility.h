#pragma once

#include "admin/ftoolwindow.h"
#include "datamove/utilityrun.h"

class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QPlainTextEdit;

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

    void rdoUserIDClick();
    virtual void chkLogClick();
    void btnPgmClick();
    void btnLogFileClick();
    // The result-log page shows the log file named in the window.
    void pagChange();
    // The checks, the confirmation, the options stored, the run.
    void btnExecClick();

    // The parameter file of the window's kind in the "TempDir" folder.
    QString ParameterFilePath() const;

protected:
    TfrmUtility(QWidget* AOwner, const TToolWindowKind& window, const TUtilityKind& kind);

    // The window's own checks; false after the warning. Then its checks after the confirmation.
    virtual bool CheckFields() = 0;
    virtual bool CheckAfterConfirmation() { return true; }
    // The fields into the window's option record.
    virtual void StoreOptions() = 0;
    virtual QStringList ParameterLines() const = 0;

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
    // The rows of the option page's common part, for the window to add its own rows to.
    QFormLayout* OptionRows() const { return FOptionRows; }

private:
    void setupFrame();
    void Run();
    void RunDetached(const TUtilityRun& run, const QString& nlsLang);
    void RunCaptured(const TUtilityRun& run, const QString& nlsLang);
    void LoadLogFile();

    TUtilityKind FKind;
    QFormLayout* FOptionRows = nullptr;
};
