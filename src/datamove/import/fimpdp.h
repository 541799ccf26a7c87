#pragma once

#include "datamove/futility.h"
#include "datamove/import/dumpcontents.h"
#include "datamove/import/impparameters.h"

class QComboBox;
class TImportSelection;

// The Data Pump import window: a dump in a directory object of the server, the users (remapped) or tables to
// import and the impdp options; a run writes "IMPDP.PRM" and starts impdp. The users and tables the dump holds
// come from a first run of impdp that writes the dump's DDL into an SQL file beside the dump.
class TfrmImpdp : public TfrmUtility
{
    Q_OBJECT

public:
    explicit TfrmImpdp(QWidget* AOwner);
    static const TToolWindowKind& Kind();

    static TfrmImpdp* ShowWindow(TfrmObject& AOwner);

    TImportSelection* Selection = nullptr;
    QComboBox* cmbImpdpDirObj = nullptr;
    QLineEdit* txtImpdpFile = nullptr;
    QPushButton* btnImpdpFile = nullptr;
    QCheckBox* chkInfo = nullptr;
    QComboBox* cmbImpdpInfoDirObj = nullptr;
    QLineEdit* txtIndexFile = nullptr;
    QPushButton* btnIndexFile = nullptr;
    QCheckBox* chkIgnore = nullptr;
    QButtonGroup* rdoIgnore = nullptr;
    QCheckBox* chkDestroy = nullptr;
    QComboBox* cmbImpdpLogDirObj = nullptr;
    // The server folder of the dump's directory object, and that folder with the dump's name at the last read.
    QString ImpdpFilePath;
    QString FImpdpBack;

    // The server folder of the dump's directory object into ImpdpFilePath; empty when the dictionary has none.
    void GetImportFilePath();
    // Starts a run of impdp that writes the dump's DDL into an SQL file beside the dump; once it has ended the users
    // and tables of the dump are read from that file and the pick list shows them. Esc stops the run.
    void ReadData();
    // The name of that SQL file: the dump's name up to its first "." and ".SQL".
    QString SqlFileName() const;

    void btnListClick();
    void chkIgnoreClick();
    void chkInfoClick();
    void chkLogClick() override;
    void btnImpdpFileClick();
    void btnIndexFileClick();
    void rdoModeClick();

    TImpdpParameters Parameters() const;

protected:
    bool CheckFields() override;
    void StoreOptions() override;
    TklSettingsSection& OptionSection() const override;
    QStringList ParameterLines() const override;
    QString LogDirectoryObject() const override;
    void ConnectionChanged() override;

    // The list button too: reading the dump is a run of its own.
    void EnableRunCommands(bool enabled) override;

private:
    void setupUi();
    void ShowOptions();
    // Reads the users and tables from the SQL file the run wrote; throws when there is none, EAbort when Esc stopped
    // the run.
    void SqlFileWritten(const QString& program, const QString& sqlPath, const platform::win::ProcessResult& result);
    void ShowList();
    TDumpContents ReadLocalSqlFile(const QString& sqlPath);
    TDumpContents ReadRdsSqlFile();
};
