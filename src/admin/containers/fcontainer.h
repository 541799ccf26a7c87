#pragma once

#include "admin/containers/pdbstatement.h"
#include "admin/ftoolwindow.h"

class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TklListView;
class TklQuery;

// The pluggable databases of the container database a connection is logged on to: a tree of the root and its
// PDBs, their details and their data and temporary files, and the PDB life-cycle commands (open, close, mode
// change, unplug, drop, and through the creation window new, clone and plug-in). The window stays on the
// connection it was opened for.
class TfrmContainer : public TfrmToolWindow
{
    Q_OBJECT

public:
    explicit TfrmContainer(QWidget* AOwner);

    static const TToolWindowKind& Kind();

    QTreeWidget* lstDbTree = nullptr;
    QMenu* popDbTree = nullptr;
    QSplitter* splContainer = nullptr;
    QTabWidget* pagContainer = nullptr;
    QWidget* tabDB = nullptr;
    QWidget* tabDataFile = nullptr;
    TklListView* lstDbInfo = nullptr;
    TklListView* lstDataFile = nullptr;
    QWidget* pnlFind = nullptr;
    QLabel* lblSize = nullptr;
    QComboBox* cmbSize = nullptr;
    QLineEdit* txtFind = nullptr;
    QToolButton* btnFind = nullptr;
    TklQuery* qryContainer = nullptr;
    TklQuery* qrySub = nullptr;
    QAction* actChangePdbMode = nullptr;
    QAction* actOpenPdb = nullptr;
    QAction* actClosePdb = nullptr;
    QAction* actPlugInPdb = nullptr;
    QAction* actUnPlugPdb = nullptr;
    QAction* actCreatePdb = nullptr;
    QAction* actDeletePdb = nullptr;
    QAction* actClonePdb = nullptr;

    // Tree load, then the view of the selection.
    void Reload(QObject* Sender) override;
    // The view of the tree's selection on the active page.
    void ShowSelection();
    // The picture of the selection (a PDB row of the container view, else the tree node; -1 without one) and the
    // PDB it names.
    int SelectionState() const;
    QString SelectedPdb() const;
    void UpdateActions();

    void actOpenPdbExecute();
    void actClosePdbExecute();
    void actChangePdbModeExecute();
    void actUnPlugPdbExecute();
    void actDeletePdbExecute();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUi();
    void LoadTree();
    void ShowContainerView();
    void ShowPdbView(const QString& name);
    void ShowDataFileView(const QTreeWidgetItem& node);
    // Whether a command still fits the selection when it runs (a key or a menu may outlive the state it was shown in).
    bool StillApplies(const QAction& command);
    // Runs a command's statements in order, then its message and the reload; a failure ends the command.
    void RunStatements(const QStringList& statements, const QString& message);
    void OpenPdbWindow(TPdbProcMode mode, const QString& source);
    void FormResize();

    QString L_sLastSelPdb;
    QTimer* FTreeChangeDelay = nullptr;
};
