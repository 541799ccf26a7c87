#pragma once

#include "connections/matrix/dependencymatrix.h"
#include "shell/forms/klforms.h"

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class TfrmObject;
class TklQuery;
class TklStringGrid;

// The dependency matrix of the objects selected in a connection window's list: what each refers to, what
// refers to it, or the columns of each table and index, one page each; written to a workbook or the clipboard.
// The owner is the connection window; every page change and refresh rebuilds from its current selection.
class TfrmMatrix : public TklForm
{
    Q_OBJECT

public:
    explicit TfrmMatrix(QWidget* AOwner);

    QTabWidget* pagMatrix = nullptr;
    QWidget* tabObject2 = nullptr;
    QWidget* tabObject1 = nullptr;
    QWidget* tabField = nullptr;
    TklStringGrid* grdMatrix = nullptr;
    QToolBar* tolCmd = nullptr;
    QToolButton* btnOutput = nullptr;
    QMenu* mnuObject = nullptr;
    QMenu* popOutput = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QAction* actExit = nullptr;
    TklQuery* qryLenSem = nullptr;

    // Whether every schema's dependencies could be read when the window was made.
    bool L_bAccessDbaTable = false;

    // Builds the active page's matrix from the owner's selection (Esc stops; what was built stays).
    void Reload(QObject* Sender) override;
    void pagMatrixChange();
    void actExcelExecute();
    void actCopyExecute();

    const TDependencyMatrix& Matrix() const { return FMatrix; }
    // The title of the active page, which the workbook's first cell gets.
    QString PageTitle() const;

    void LoadFormSettings() override;
    void SaveFormSettings() override;

protected:
    void FormCreate() override;

private:
    void setupUi();
    TfrmObject& Connection() const;
    bool CheckDbaTableAccess();
    void AddRelated(int row, const QString& owner, const QString& name, const QString& kindName, bool references);
    void AddFields(int col, const QString& owner, const QString& name, int kind, const QString& semantics);
    void ShowMatrix();

    TDependencyMatrix FMatrix;
};
