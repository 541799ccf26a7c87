#pragma once

#include "datamove/futility.h"
#include "datamove/import/impparameters.h"

class TImportSelection;

// The import window: a dump file of exp, the users or tables to import from it with their target users, and
// the imp options; a run writes "Imp.PRM" and starts imp. The users and tables the dump holds are read from the
// file itself and offered in a pick list.
class TfrmImp : public TfrmUtility
{
    Q_OBJECT

public:
    explicit TfrmImp(QWidget* AOwner);
    static const TToolWindowKind& Kind();

    static TfrmImp* ShowWindow(TfrmObject& AOwner);

    TImportSelection* Selection = nullptr;
    QLineEdit* txtImpFile = nullptr;
    QPushButton* btnImpFile = nullptr;
    QLineEdit* txtBufSize = nullptr;
    QLineEdit* txtRecSize = nullptr;
    QButtonGroup* rdoIncType = nullptr;
    QLineEdit* txtIndexFile = nullptr;
    QPushButton* btnIndexFile = nullptr;
    QCheckBox* chkIgnore = nullptr;
    QCheckBox* chkCommit = nullptr;
    QCheckBox* chkDestroy = nullptr;
    // The file name of the last scan.
    QString FImpBack;

    // Scans the dump file named in the window for its users and tables.
    void ReadData();
    // Scans when the file is not the one scanned last, then shows the pick list.
    void btnListClick();
    void btnImpFileClick();
    void btnIndexFileClick();

    TImpParameters Parameters() const;

protected:
    bool CheckFields() override;
    void StoreOptions() override;
    TklSettingsSection& OptionSection() const override;
    QStringList ParameterLines() const override;
    void ConnectionChanged() override;

private:
    void setupUi();
    void ShowOptions();
};
