#pragma once

#include "datamove/export/exportselection.h"
#include "datamove/export/expparameters.h"
#include "datamove/futility.h"

class QComboBox;

// The Data Pump export window: the selection of the export window, the dump and log files in directory objects of
// the server and the expdp options; a run writes "EXPDP.PRM" and starts expdp.
class TfrmExpdp : public TfrmUtility
{
    Q_OBJECT

public:
    explicit TfrmExpdp(QWidget* AOwner);
    static const TToolWindowKind& Kind();

    // Opens the window as the export window's ShowWindow does.
    static TfrmExpdp* ShowWindow(TfrmObject& AOwner, int Mode, const QString& Item);

    TExportSelection* Selection = nullptr;
    QComboBox* cmbExpdpDirObj = nullptr;
    QLineEdit* txtExpdpFile = nullptr;
    QPushButton* btnExpdpFile = nullptr;
    QComboBox* cmbExpdpLogDirObj = nullptr;

    void chkLogClick() override;
    void btnExpdpFileClick();
    // The directory objects of the database, by name.
    void GetExpdpDirectoryObject(QComboBox& list);

    TExpdpParameters Parameters() const;

protected:
    bool CheckFields() override;
    bool CheckAfterConfirmation() override;
    void StoreOptions() override;
    TklSettingsSection& OptionSection() const override;
    QStringList ParameterLines() const override;
    QString LogDirectoryObject() const override;
    void ConnectionChanged() override;

private:
    void setupUi();
    void ShowOptions();
};
