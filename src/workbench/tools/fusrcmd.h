#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QKeySequenceEdit;
class QListWidget;
class QToolBar;
class TklMemo;
class TklNumEdit;
class TklStrEdit;
struct TUserCommand;

// The editor of the user commands: the list of command files, and the name, number, shortcut, options and
// SQL of the command shown, saved as its file in the data folder. The main window's user-command menu is
// rebuilt when the dialog closes.
class TfrmUserCommand : public QDialog
{
    Q_OBJECT

public:
    // Shows the editor modally, then rebuilds the user-command menus (also after an error).
    static void ShowWindow();

    explicit TfrmUserCommand(QWidget* parent = nullptr);

    void LoadCommandList();
    void ShowCommand();
    // False when a field check refused the command (the user was told).
    bool SaveCommand();
    void SortCommandList();

    void actSaveExecute();
    void actAddExecute();
    void actDeleteExecute();
    void actRevertExecute();
    // Another list entry was chosen: asks about unsaved changes first.
    void lstCommandClick();
    // The command's number as the list keeps it.
    static int EntrySeq(const class QListWidgetItem* item);

    QToolBar* tolCmd = nullptr;
    QAction* actSave = nullptr;
    QAction* actAdd = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRevert = nullptr;
    QAction* actExit = nullptr;
    QListWidget* lstCommand = nullptr;
    TklStrEdit* txtName = nullptr;
    TklNumEdit* txtSeq = nullptr;
    QKeySequenceEdit* hotCommand = nullptr;
    QCheckBox* chkDialog = nullptr;
    QCheckBox* chkSqlWindow = nullptr;
    QCheckBox* chkError = nullptr;
    TklMemo* txtSQL = nullptr;

    int FBIndex = -1;
    bool FModified = false;

protected:
    void done(int result) override;

private:
    void setupUi();
    void UpdateActions();
    void SetModified();
    TUserCommand CommandOfFields() const;
    // Asks about unsaved changes; false when the user cancelled or the save was refused.
    bool ResolveChanges();
    bool FShowing = false;
};
