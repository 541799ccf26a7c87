#pragma once

#include "admin/statistics/analyzesql.h"

#include <QDialog>

class QPushButton;
class TfrmObject;
class TklCheckBox;
class TklDBGridV;
class TklNumEdit;
class TklRadioButton;

namespace platform::db {
class DataSet;
}

// Gathers or deletes the optimizer statistics of the tables, indexes and clusters selected in a connection window's
// object list, checks their structure or lists the chained rows of clusters. Each object done is deselected.
class TfrmAnalyze : public QDialog
{
    Q_OBJECT

public:
    TfrmAnalyze(TfrmObject& owner, QWidget* parent);
    ~TfrmAnalyze() override;

    // The dialog on a connection window's selection, modal; it goes when it closes.
    static void ShowWindow(TfrmObject& owner);

    TklRadioButton* rdoComp = nullptr;
    TklRadioButton* rdoEst = nullptr;
    TklRadioButton* rdoDel = nullptr;
    TklRadioButton* rdoCheck = nullptr;
    TklRadioButton* rdoChain = nullptr;
    TklNumEdit* txtSample = nullptr;
    TklCheckBox* chkCascade = nullptr;
    TklDBGridV* grdChain = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    analyzesql::TAnalyzeChoice Choice() const;
    void rdoClick();
    void btnOkClick();
    // The chained rows listed into CHAINED_ROWS, shown once a run included a cluster.
    platform::db::DataSet& qryChain() { return *FChain; }

private:
    void setupUi();

    TfrmObject& FOwner;
    platform::db::DataSet* FChain = nullptr;
};
