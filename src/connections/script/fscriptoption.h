#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmObject;

// The script output options: before a script output of a connection window ("スクリプト出力", with the
// output path and the database's script-name table), or on their own ("スクリプト出力オプション").
class TfrmScriptOption : public QDialog
{
    Q_OBJECT

public:
    // Before a script output: true on "開始"; ScriptPath and NameTable receive the output and the name table.
    static bool ShowWindow(TfrmObject* AOwner, QString& ScriptPath, QString& NameTable);
    // The options only: true on OK.
    static bool ShowWindow();

    QCheckBox* chkOneScript = nullptr;
    QCheckBox* chkDir = nullptr;
    QCheckBox* chkSameName = nullptr;
    QLineEdit* txtDir = nullptr;
    QPushButton* btnDir = nullptr;
    QLabel* lblNameTable = nullptr;
    QComboBox* cmbNameTable = nullptr;
    QPushButton* btnNameTable = nullptr;
    QButtonGroup* rdgOwner = nullptr;
    QCheckBox* chkIndex = nullptr;
    QCheckBox* chkInsert = nullptr;
    QGroupBox* grpInsertMode = nullptr;
    QButtonGroup* rdgInsertMode = nullptr;
    QCheckBox* chkPct = nullptr;
    QCheckBox* chkTrn = nullptr;
    QCheckBox* chkTBS = nullptr;
    QCheckBox* chkStorage = nullptr;
    QCheckBox* chkCacheLog = nullptr;
    QCheckBox* chkViewCol = nullptr;
    QCheckBox* chkViewForce = nullptr;
    QCheckBox* chkGrant = nullptr;
    QGroupBox* grpGrantMode = nullptr;
    QButtonGroup* rdgGrantMode = nullptr;
    QCheckBox* chkNullLine = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    void btnDirClick();
    void btnNameTableClick();
    // "開始"/OK: tests the name table and stores the controls; false keeps the dialog open.
    bool btnOKClick();
    // The enabling rules of the controls.
    void UpdateControls();

private:
    TfrmScriptOption(QWidget* parent, TfrmObject* owner);
    void setupUi();
    void ShowOptions();
    void StoreOptions();
    QString Database() const;

    TfrmObject* FOwner;
};
