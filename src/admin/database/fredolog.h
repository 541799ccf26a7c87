#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TfrmObject;

// "REDOログファイル追加": adds a redo log group, or a member to a group, with ALTER DATABASE ADD LOGFILE (on an Amazon
// RDS access point a group of a size through RDSADMIN).
class TfrmRedoLog : public QDialog
{
    Q_OBJECT

public:
    // The add-group dialog; true when the statement ran.
    static bool ShowWindow(TfrmObject& ConnectionWindow);
    // The add-member dialog for a group; true when the statement ran.
    static bool ShowWindow(TfrmObject& ConnectionWindow, int Group);

    TfrmRedoLog(TfrmObject& owner, int mode);

    QLineEdit* txtGroup = nullptr;
    QLineEdit* txtThread = nullptr;
    QLineEdit* txtFileName = nullptr;
    QLineEdit* txtSize = nullptr;
    QComboBox* cmbSize = nullptr;
    QCheckBox* chkReuse = nullptr;
    QPushButton* btnOk = nullptr;

    // The statement of the fields; empty after a warning about a missing field.
    QString Statement();
    void btnOkClick();

private:
    void setupUi();

    TfrmObject& FOwner;
    int FMode;
};
