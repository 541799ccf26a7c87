#pragma once

#include "controls/reports/klxls.h"

#include <QDialog>

class QAction;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QTabBar;
class QToolBar;
class TklComboBox;
class TklNumEdit;
class TklStrEdit;
class TklStringGrid;

// The report-definition editor: one tab per definition of the data folder, showing its kind, name, template
// workbook, body position and size, output type and the three cell maps (header, first and second body
// part), whose item column offers only the items the kind allows. When it closes the report menus are
// rebuilt.
class TfrmXLSSetup : public QDialog
{
    Q_OBJECT

public:
    // The only entry point: shows the window modally, then rebuilds the report menus.
    static void ShowWindow();

    explicit TfrmXLSSetup(QWidget* owner = nullptr);

    QToolBar* tolCmd = nullptr;
    QAction* actOk = nullptr;
    QAction* actAdd = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;
    QTabBar* tabReport = nullptr;
    TklComboBox* cmbDataType = nullptr;
    TklStrEdit* txtName = nullptr;
    TklStrEdit* txtXlsFile = nullptr;
    QPushButton* btnXLSFile = nullptr;
    TklNumEdit* txtBodyTop = nullptr;
    TklNumEdit* txtBodyCount = nullptr;
    QGroupBox* grpOutputType = nullptr;
    QButtonGroup* rdoOutputType = nullptr;
    TklStringGrid* grdHeaderCol = nullptr;
    TklStringGrid* grdBodyCol1 = nullptr;
    TklStringGrid* grdBodyCol2 = nullptr;

    // One grid's commands: add, delete, up and down.
    struct TGridActions
    {
        QAction* Add = nullptr;
        QAction* Delete = nullptr;
        QAction* Up = nullptr;
        QAction* Down = nullptr;
    };
    TGridActions actHeader;
    TGridActions actBody1;
    TGridActions actBody2;

    bool Changed() const { return FChanged; }

    // The window's place, size and grid column widths in "GUI\XLSSETUP".
    void LoadWindowSettings();
    void SaveWindowSettings() const;

    void ListReportDefinitions();
    void LoadReportDefinition();
    // Validates and writes the shown definition; false (after telling the user) when nothing was written.
    bool SaveReportDefinition();
    bool ValidateReportDefinition();
    void cmbDataTypeSelect();
    void btnXLSFileClick();
    void actOkExecute();
    void actAddExecute();
    void actDeleteExecute();
    void actRefreshExecute();
    void UpdateActions();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The close guard: asks whether unsaved edits are saved first.
    void reject() override;

private:
    void setupUi();
    QWidget* gridGroup(const QString& title, TklStringGrid*& grid, TGridActions& actions, QWidget* parent);
    void OnChange();
    TklRepData ShownKind() const;
    TReportPart PartOf(const TklStringGrid* grid) const;
    void ResetFields();
    void ClearGrid(TklStringGrid* grid);
    void tabReportChange(int index);
    bool AskSaveChanges();
    void GridAdd(TklStringGrid* grid);
    void GridDelete(TklStringGrid* grid);
    void GridMove(TklStringGrid* grid, int step);
    bool ValidateGrid(TklStringGrid* grid);
    QList<TklStringGrid*> Grids() const;

    bool FChanged = false;
    bool FLoading = false;
    int FShownTab = -1;
    // The kind and name as last loaded or saved.
    QString FSavedKind;
    QString FSavedName;
};
