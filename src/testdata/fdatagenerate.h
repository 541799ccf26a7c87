#pragma once

#include "testdata/columnrule.h"
#include "testdata/datagendictionary.h"
#include "testdata/datagenrun.h"

#include <QDialog>
#include <QElapsedTimer>

class QDateEdit;
class QGroupBox;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QTreeWidgetItem;
class TfraData;
class TfrmObject;
class TklCheckBox;
class TklComboBox;
class TklListView;
class TklMemo;
class TklNumEdit;
class TklRadioButton;
class TklStrEdit;
class TklStringGrid;
struct TDataGenSettings;

// The test-data generator: fills a table or view with generated rows, rows under each row of a parent table,
// or overwrites columns of existing rows, each column by its generation rule. A run works on the table; a test
// works on a temporary copy and shows what a run would generate. The settings of the last run or test of an
// object name are kept in a definition document and offered when the generator opens again.
class TfrmDataGenerate : public QDialog, private TRunFeedback
{
    Q_OBJECT

public:
    TfrmDataGenerate(TfrmObject& owner, const QString& schema, const QString& objectName, QWidget* parent);
    ~TfrmDataGenerate() override;

    // The generator for an object of a connection window, modal; it goes when it closes.
    static void ShowWindow(TfrmObject& owner, const QString& schema, const QString& objectName);

    // Which mode button is checked: 0 normal, 1 parent table, 2 update.
    int Mode() const;
    const QList<TColParams>& ColumnRules() const { return FColumns; }
    // The generator's random numbers; the program's own unless a test gives one.
    void SetRandomSource(TRandomSource& random) { FRandom = &random; }

    // Handlers.
    void FormActivate();
    void rdoNormalClick();
    void cmbMasterTableSelect();
    void lstColumnSelectItem();
    void cmbSetTypeSelect();
    void OnChange();
    void btnExecClick();
    void btnTestClick();

    // The check before every run and test; false after it told the user what is missing.
    bool InputCheck();
    void ShowRule();
    void ApplyRuleEditors();
    void WriteDefinition();
    void ReadDefinition();

    QToolBar* tolCmd = nullptr;
    QAction* btnExec = nullptr;
    QAction* btnTest = nullptr;
    QAction* btnExit = nullptr;
    TklComboBox* cmbSchema = nullptr;
    TklStrEdit* txtName = nullptr;
    QTabWidget* pagGenerate = nullptr;
    QWidget* tabOption = nullptr;
    QWidget* tabLog = nullptr;
    QGroupBox* grpOption = nullptr;
    TklRadioButton* rdoNormal = nullptr;
    TklRadioButton* rdoMaster = nullptr;
    TklRadioButton* rdoUpdate = nullptr;
    QLabel* lblCount = nullptr;
    TklNumEdit* txtCount = nullptr;
    QLabel* lblMaster = nullptr;
    TklComboBox* cmbMasterSchema = nullptr;
    TklComboBox* cmbMasterTable = nullptr;
    QLabel* lblMasterCount = nullptr;
    TklNumEdit* txtCountFrom = nullptr;
    QLabel* lblCountTo = nullptr;
    TklNumEdit* txtCountTo = nullptr;
    TklMemo* txtWhere = nullptr;
    TklListView* lstColumn = nullptr;
    QLabel* lblSetType = nullptr;
    TklComboBox* cmbSetType = nullptr;
    QLabel* lblNull = nullptr;
    QSpinBox* updNull = nullptr;
    QStackedWidget* pagSetType = nullptr;
    QWidget* tabNone = nullptr;
    QWidget* tabNumber = nullptr;
    TklNumEdit* txtNumFrom = nullptr;
    TklNumEdit* txtNumTo = nullptr;
    QLabel* lblMarume = nullptr;
    TklNumEdit* txtMarume = nullptr;
    TklCheckBox* chkZeros = nullptr;
    TklCheckBox* chkPrefix = nullptr;
    TklStrEdit* txtPrefix = nullptr;
    QWidget* tabVariable = nullptr;
    TklMemo* txtVariable = nullptr;
    QWidget* tabMasterColumn = nullptr;
    TklComboBox* cmbColumn = nullptr;
    QWidget* tabStr = nullptr;
    TklComboBox* cmbStrType = nullptr;
    TklCheckBox* chkStrFull = nullptr;
    QLabel* lblStrDigit = nullptr;
    TklNumEdit* txtStrDigit = nullptr;
    QWidget* tabDate = nullptr;
    QDateEdit* dtpDateFrom = nullptr;
    QDateEdit* dtpDateTo = nullptr;
    TklComboBox* cmbDateType = nullptr;
    QWidget* tabTemplate = nullptr;
    TklComboBox* cmbTemplate1 = nullptr;
    TklComboBox* cmbTemplate2 = nullptr;
    TklStrEdit* txtTemplateSep = nullptr;
    QWidget* tabIn = nullptr;
    TklStringGrid* grdIn = nullptr;
    QWidget* tabLinkColumn = nullptr;
    TklComboBox* cmbLinkOwner = nullptr;
    TklComboBox* cmbLinkTable = nullptr;
    TklComboBox* cmbLinkColumn = nullptr;
    TfraData* fraData = nullptr;
    TklMemo* txtLog = nullptr;
    QStatusBar* stsDatagen = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // Esc stops a run; it does not close the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupUi();
    QWidget* setupOptionGroup();
    QWidget* setupRulePanel();
    void connectEditors();
    void LoadColumns();
    void SetDefaultRules();
    TRuleContext RuleContext() const;
    int SelectedColumn() const;
    void SelectColumn(int index);
    void RefreshColumns();
    TDataGenSettings Settings() const;
    void ApplySettings(const TDataGenSettings& settings);
    // A failed check: the message, the options page and the control's focus.
    bool Refuse(const QString& message, QWidget* focus);
    bool CheckColumns();
    TRunTarget Target(const QString& statementTarget) const;
    void RunGeneration();
    void RunTest();
    void ShowTestResult(const QString& table);

    // TRunFeedback
    void Log(const QString& text) override;
    bool AskContinue(const QString& question) override;
    void ShowError(const QString& message) override;
    bool EscapePressed() override;

    TfrmObject& FOwner;
    TDataGenDictionary FDictionary;
    QList<TColParams> FColumns;
    QStringList FTypeTexts;
    TTableKeys FKeys;
    QStringList FMasterColumns;
    bool FChanging = false;
    bool IsSJIS = false;
    bool FActivated = false;
    bool FIgnoreErrors = false;
    // When the window's input was last looked at for an Esc during a run.
    QElapsedTimer FEscapeLooked;
    TRandomSource* FRandom;
};
