#pragma once

#include "datamove/futility.h"
#include "datamove/loader/loadparameters.h"

class TObjectLists;

// The loader window: its page "ファイル→DB" loads a data file with sqlldr from "LOAD.PRM"; its page
// "DB→ファイル" writes chosen tables into a control file and a data file each, which the first page loads again.
class TfrmLoader : public TfrmUtility
{
    Q_OBJECT

public:
    explicit TfrmLoader(QWidget* AOwner);
    static const TToolWindowKind& Kind();

    // Opens the window for a connection window with the tables already chosen, one a line (owner "." table).
    static TfrmLoader* ShowWindow(TfrmObject& AOwner, const QString& Item);

    QWidget* tabLoad = nullptr;
    QWidget* tabUnload = nullptr;
    QLineEdit* txtControlFile = nullptr;
    QPushButton* btnLoadFile = nullptr;
    QLineEdit* txtDataFile = nullptr;
    QPushButton* btnDataFile = nullptr;
    QLineEdit* txtBadFile = nullptr;
    QLineEdit* txtDiscardFile = nullptr;
    QLineEdit* txtDiscard = nullptr;
    QLineEdit* txtSkip = nullptr;
    QLineEdit* txtLoad = nullptr;
    QLineEdit* txtErrors = nullptr;
    QLineEdit* txtRows = nullptr;
    QLineEdit* txtBindSize = nullptr;
    QCheckBox* chkDirect = nullptr;
    TObjectLists* Lists = nullptr;
    QLineEdit* txtSaveDir = nullptr;
    QPushButton* btnExpFile = nullptr;
    QCheckBox* chkCtlFile = nullptr;
    QCheckBox* chkDataFile = nullptr;

    // The page shown: the unload, the load, or nothing on the result log.
    void btnExecClick() override;
    // A control file fills the data file (same folder, ".DAT") and the log file (".LOG").
    void txtControlFileExit();
    void btnLoadFileClick();
    void btnDataFileClick();
    void btnExpFileClick();
    // The tables of the connection as the available ones; nothing chosen.
    void LoadTableList();
    // Writes the loader files of the chosen tables into the "保存先" folder.
    void WriteUnloadFiles();

    TLoadParameters Parameters() const;

protected:
    bool CheckFields() override;
    void StoreOptions() override;
    TklSettingsSection& OptionSection() const override;
    QStringList ParameterLines() const override;
    void ConnectionChanged() override;

private:
    void setupUi();
    void setupUnloadPage();
    void ShowOptions();
    void Unload();
    void UnloadTable(const QString& owner, const QString& table, const QString& folder);
};
