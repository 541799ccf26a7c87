#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;
class QToolButton;
class TfrmObject;
class TklListView;
class TklQuery;

// Switches the server's SQL trace on or off for the whole instance or for chosen sessions, on the connection
// window's SYSDBA connection, so that the capture and access-matrix windows find trace files to read.
class TfrmTraceExec : public QDialog
{
    Q_OBJECT

public:
    enum TExecMode { emStart = 1, emStop = 2 };

    TfrmTraceExec(TfrmObject& owner, TExecMode mode, QWidget* parent);
    ~TfrmTraceExec() override;

    // Logs the SYSDBA connection on, shows the dialog modally and logs the connection off again. Nothing is shown
    // when the logon is cancelled.
    static void ShowWindow(TfrmObject& AOwner, TExecMode ExecMode);

    QRadioButton* rdoTraceAll = nullptr;
    QRadioButton* rdoTraceSession = nullptr;
    QToolButton* btnUser = nullptr;
    QToolButton* btnBG = nullptr;
    TklListView* lstSession = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    void LoadSessionList();
    void btnUserClick(QToolButton* Sender);
    void btnOkClick();

private:
    void setupUi();
    // Whether the instance's sql_trace parameter allows switching the whole instance in this mode; false when the
    // parameter cannot be read.
    bool InstanceChoiceAllowed();
    void SwitchSelectedSessions();

    TfrmObject& FOwner;
    const TExecMode ExecMode;
    TklQuery* qrySession = nullptr;
};
