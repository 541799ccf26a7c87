#pragma once

#include <QDialog>

class QAction;
class QLineEdit;
class QMenu;
class QTabBar;
class QToolBar;
class QTreeWidgetItem;
class TklListView;
class TklMemo;

// The list of the SQL history and the favourites: the user browses both, previews an entry, chooses one,
// deletes, reorders and renames entries and turns history entries into favourites.
class TfrmSQLLog : public QDialog
{
    Q_OBJECT

public:
    // Shows the list modally for the owner window; "H" (history) or "F" (favourites) for the tab active at the
    // end, followed by the chosen row's index, -1 when nothing was chosen.
    static QString ShowWindow(QWidget* AOwner);

    explicit TfrmSQLLog(QWidget* AOwner);

    // The list of the active tab.
    bool HistoryShown() const;
    QStringList& ShownList() const;

    void FillList();
    void ShowPreview();
    void btnSelectClick();
    void btnRegistClick();
    void btnDelClick();
    void btnUpClick();
    void btnDownClick();
    void btnFindClick();
    void RenameSelected(const QString& title);
    int SelectedRow() const;

    QToolBar* tolCmd = nullptr;
    QAction* btnSelect = nullptr;
    QAction* btnRegist = nullptr;
    QAction* btnDel = nullptr;
    QAction* btnExit = nullptr;
    QAction* btnUp = nullptr;
    QAction* btnDown = nullptr;
    QAction* btnFind = nullptr;
    QAction* mnuRename = nullptr;
    QLineEdit* txtFind = nullptr;
    QTabBar* pagSQLList = nullptr;
    TklListView* lstSQL = nullptr;
    TklMemo* txtSQL = nullptr;
    bool FIsSelect = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupUi();
    void UpdateButtons();
    void Move(int by);
    QString EntryFile(int row) const;

    int L_nChosen = -1;
    bool L_bFilling = false;
};
