#pragma once

#include "datamove/export/exportselection.h"
#include "datamove/export/expparameters.h"
#include "datamove/futility.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// The export window: what to export (the whole database, users, tables or tablespaces), the dump file and the
// exp options; a run writes "EXP.PRM" and starts exp.
class TfrmExp : public TfrmUtility
{
    Q_OBJECT

public:
    explicit TfrmExp(QWidget* AOwner);
    static const TToolWindowKind& Kind();

    // Opens the window for a connection window in a mode (0 to 3) with the objects already chosen, one a line
    // (users, or owner "." table).
    static TfrmExp* ShowWindow(TfrmObject& AOwner, int Mode, const QString& Item);

    TExportSelection* Selection = nullptr;
    QLineEdit* txtExpFile = nullptr;
    QPushButton* btnExpFile = nullptr;
    QLineEdit* txtBufSize = nullptr;
    QLineEdit* txtRecSize = nullptr;
    QCheckBox* chkCompress = nullptr;
    QButtonGroup* rdoIncType = nullptr;
    QCheckBox* chkRecord = nullptr;
    QCheckBox* chkConsistent = nullptr;
    QButtonGroup* rdoStatics = nullptr;

    void btnExpFileClick();

    // The chosen objects as the parameter file lists them.
    TExpParameters Parameters() const;

protected:
    bool CheckFields() override;
    bool CheckAfterConfirmation() override;
    void StoreOptions() override;
    TklSettingsSection& OptionSection() const override;
    QStringList ParameterLines() const override;
    void ConnectionChanged() override;

private:
    void setupUi();
    void ShowOptions();
};
