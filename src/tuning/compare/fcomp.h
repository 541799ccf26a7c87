#pragma once

#include "shell/forms/klforms.h"
#include "tuning/compare/comparerun.h"

#include <QPointer>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;
class TfrmObject;
class TklComboBox;
class TklListView;

// The objects of two places (a connection and a schema, or all schemas, each) side by side: pairs of the same kind
// and name compared by their generated scripts, and the objects found on one side only.
class TfrmComp : public TklForm
{
    Q_OBJECT

public:
    explicit TfrmComp(QWidget* AOwner);

    QCheckBox* chkOnly1 = nullptr;
    QCheckBox* chkOnly2 = nullptr;
    QCheckBox* chkNotEqurl = nullptr;
    QCheckBox* chkEqurl = nullptr;
    QComboBox* cmbDBName1 = nullptr;
    QComboBox* cmbDBName2 = nullptr;
    TklComboBox* cmbSchema1 = nullptr;
    TklComboBox* cmbSchema2 = nullptr;
    QToolBar* pnlNewObj = nullptr;
    QList<QToolButton*> KindButtons;
    TklListView* lstComp = nullptr;
    QToolBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QAction* actExit = nullptr;
    QMenu* popObject = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuOpen1 = nullptr;
    QAction* mnuOpen2 = nullptr;

    void btnExecClick();
    void cmbDBNameChange(int side);
    void DBChange(QObject* Sender) override;
    // Opens the selected rows' objects of side 1, side 2 or both (0).
    void OpenObjects(int side);
    // The text of the result of a row.
    static QString ResultText(TCompResult result);

    void LoadFormSettings() override;
    void SaveFormSettings() override;

protected:
    void FormCreate() override;

private:
    void setupUi();
    void setupSides(QWidget* panel);
    void setupKinds();
    void UpdateActions();
    void CompareObjects();
    // Fills the list with the comparison of the two sides; whether an object shown on one side only may just be
    // hidden from the other side's user, none when Esc stopped the run.
    std::optional<bool> RunComparison(TfrmObject& connection1, TfrmObject& connection2);
    QList<TCompEntry> LoadCompareList(TfrmObject& connection, const QString& schemaText);
    // The owner counts unless both sides name a schema and the two places differ.
    bool OwnerCounts() const;
    TfrmObject* SideConnection(int side) const;
    QString SchemaOf(int side) const;

    QPointer<QWidget> OwnerForm2;
};
