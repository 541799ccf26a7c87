#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class TklComboBox;
class TklSQLDesigner;

// The join dialog: edits the two columns of one join line of the SQL builder, its comparison and which side
// keeps all its rows, or deletes the join.
class TfrmSQLBldConnect : public QDialog
{
    Q_OBJECT
public:
    // Edits join joinIndex of the designer; true when the dialog closed with OK (also after a delete), so the
    // caller repaints and regenerates the text.
    static bool ShowWindow(TklSQLDesigner& designer, int joinIndex);

    TfrmSQLBldConnect(TklSQLDesigner& designer, int joinIndex, QWidget* parent);

    QGroupBox* grpTable1 = nullptr;
    TklComboBox* cmbColumn1 = nullptr;
    QCheckBox* chkLeftFull = nullptr;
    QGroupBox* grpTable2 = nullptr;
    TklComboBox* cmbColumn2 = nullptr;
    QCheckBox* chkRightFull = nullptr;
    QGroupBox* rdoConnectType = nullptr;
    QButtonGroup* rdoConnectTypeItems = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnHelp = nullptr;

private:
    void setupUi();
    void FillFromJoin();
    void WriteBack();
    void btnDeleteClick();

    TklSQLDesigner& m_designer;
    // The join being edited; -1 after a delete.
    int FConnect;
};
