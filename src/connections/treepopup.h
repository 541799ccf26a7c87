#pragma once

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QTreeWidgetItem;
class TfrmObject;
class TObjectPane;

// The popup menu of a connection window's object tree: a logon as the user of a user node, a new object of a kind
// node's kind and the tool windows of the database on the root. What it offers follows the node under the mouse.
class TTreePopup : public QObject
{
    Q_OBJECT

public:
    TTreePopup(TfrmObject& owner, TObjectPane& pane);

    QMenu* popTree = nullptr;
    QAction* actLogon = nullptr;
    QAction* actNew = nullptr;
    QAction* mnuTB1 = nullptr;
    QAction* actUser = nullptr;
    QAction* actStorage = nullptr;
    QAction* actSession = nullptr;
    QAction* actLock = nullptr;
    QAction* actJob = nullptr;
    QAction* actDatabase = nullptr;
    QAction* actDBExport = nullptr;
    QAction* actDBExportdp = nullptr;

    // Takes the selected tree node as the popup's node and shows the commands that apply to it.
    void popTreePopup();

    void actLogonExecute();
    void actNewExecute();
    // The database's tool windows and exports, through the windows the main window's commands open.
    void RunToolWindow(const QString& opener);
    void actDBExportExecute(const QString& opener);

private:
    // What the commands need of the node the popup was last opened for; the tree may be rebuilt meanwhile.
    struct TPopupNode
    {
        bool Valid = false;
        QString Text;
        int Picture = -1;
        // The kind a new object gets here: a kind node's own or, in the kind-first order, that of the kind node
        // above a user; -1 for the root and, in the user-first order, for users.
        int Kind = -1;
    };
    void setupUi();
    TPopupNode NodeOf(const QTreeWidgetItem* node) const;

    TfrmObject& FOwner;
    TObjectPane& FPane;
    TPopupNode FRSelected;
};
