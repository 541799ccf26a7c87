#pragma once

#include "shell/forms/klforms.h"

class QAction;
class QComboBox;
class QFileSystemModel;
class QListWidget;
class QSplitter;
class QToolBar;
class QTreeView;
class TklMemo;
class TklQuery;

// The batch script runner: a list of script files run one after the other on a chosen connection, each
// split into blocks at lines holding only "/", with a log of every script, success and failure and a
// summary of the errors.
class TfrmExecScript : public TklForm
{
    Q_OBJECT

public:
    // A new runner for the connection window.
    static TfrmExecScript* ShowWindow(QWidget* AOwner);

    explicit TfrmExecScript(QWidget* AOwner);

    void actExecExecute();
    void actSelectExecute();
    void actUpExecute();
    void actDownExecute();
    void actDeleteExecute();
    void cmbDBNameChange();
    void DBChange(QObject* Sender) override;
    // Appends files to the run list, in name order.
    void AddScripts(QStringList fileNames);
    // Opens the selected scripts in SQL windows of the program.
    void OpenSelectedScripts();
    // Whether a run-list entry's last run went without error.
    bool EntryMarked(int row) const;

    QToolBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actExit = nullptr;
    QAction* actUp = nullptr;
    QAction* actDown = nullptr;
    QAction* actDelete = nullptr;
    QAction* actSelect = nullptr;
    QComboBox* cmbDBName = nullptr;
    QSplitter* pnlHeader = nullptr;
    QListWidget* lstScript = nullptr;
    QComboBox* cmbFolder = nullptr;
    QTreeView* lstFile = nullptr;
    QFileSystemModel* L_FileModel = nullptr;
    TklMemo* txtLog = nullptr;
    TklQuery* qryExec = nullptr;

protected:
    void FormCreate() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setupUi();
    void SetFolder(const QString& folder);
    void AppendLog(const QString& line, int style);
    void UpdateCommands();
    void MoveEntry(int by);
    void UpdateExtent();

    QSplitter* splLog = nullptr;
};
