#pragma once

#include "shell/forms/klforms.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TfrmObject;
class TklMemo;
class TklNumEdit;

// One server trace file as text and, on demand, its tkprof report, with the tkprof settings of the trace
// options. Owned by its connection window; one window per session or file.
class TfrmTrace : public TklForm
{
    Q_OBJECT

public:
    explicit TfrmTrace(QWidget* AOwner);

    // The viewer for a session's trace file, and for a named trace file; an open one comes to the front.
    static void ShowWindow(TfrmObject& AOwner, int SID, int Serial);
    static void ShowWindow(TfrmObject& AOwner, const QString& FileName);

    QToolBar* tolCmd = nullptr;
    QAction* btnRollback = nullptr;
    QAction* btnExit = nullptr;
    QLineEdit* txtTraceFile = nullptr;
    QToolButton* btnTraceFile = nullptr;
    QTabWidget* pagTrace = nullptr;
    QWidget* tabLog = nullptr;
    QWidget* tabTKPROF = nullptr;
    QWidget* tabOption = nullptr;
    TklMemo* txtLog = nullptr;
    TklMemo* txtTKPROF = nullptr;
    QGroupBox* grpOption = nullptr;
    QLabel* lblTracePgm = nullptr;
    QLineEdit* txtTracePgm = nullptr;
    QToolButton* btnTracePgm = nullptr;
    QCheckBox* chkTKPROF = nullptr;
    QCheckBox* chkPlan = nullptr;
    QRadioButton* rdoCurrentUser = nullptr;
    QRadioButton* rdoSelectUser = nullptr;
    QLabel* lblUserID = nullptr;
    QLineEdit* txtUserID = nullptr;
    QLabel* lblPass = nullptr;
    QLineEdit* txtPass = nullptr;
    QLabel* lblPlanTable = nullptr;
    QLineEdit* txtPlanTable = nullptr;
    QCheckBox* chkAggregate = nullptr;
    QCheckBox* chkSys = nullptr;
    QListWidget* lstAll = nullptr;
    QListWidget* lstSelect = nullptr;
    QToolButton* btnIns = nullptr;
    QToolButton* btnDel = nullptr;
    QLabel* lblPrint1 = nullptr;
    TklNumEdit* txtPrint = nullptr;
    QLabel* lblPrint2 = nullptr;

    void Reload(QObject* Sender) override;
    void pagTraceChange();
    void btnTraceFileClick();
    void btnTracePgmClick();
    void chkTKPROFClick();
    void chkPlanClick();
    void rdoCurrentUserClick();
    void rdoSelectUserClick();
    void btnInsClick();
    void btnDelClick();
    // Puts the first existing tkprof into the settings when the one named there does not exist.
    void FindToolProgram();

    void LoadFormSettings() override;
    void SaveFormSettings() override;

protected:
    void FormCreate() override;

private:
    void setupUi();
    QWidget* setupOptionPage();
    static TfrmTrace* Open(TfrmObject& AOwner, const QString& caption, const QString& taskCaption);
    void ShowOptions();
    void StoreOptions();
    // Loads a text file into an editor by its byte order mark, else the system's code page; false when it cannot
    // be read.
    static bool LoadText(TklMemo& editor, const QString& fileName);
    void ShowTraceText();
    void RunTkprof();
    void WarnNoTraceFile();
    static void MoveItems(QListWidget& from, QListWidget& to);
    TfrmObject& Connection() const;
};
