#pragma once

#include "connections/objectlisting.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <functional>

class QComboBox;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeWidgetItem;
class TfrmObject;
class TklListView;
class TklTreeView;

// The object tree and the object list of one connection window: the tree of users and object kinds on the
// left, the list of the selected node's objects on the right with the find bar above it. The list is read
// through the window's query qryObject on its main connection.
class TObjectPane : public QWidget
{
    Q_OBJECT

public:
    explicit TObjectPane(TfrmObject& owner, QWidget* parent = nullptr);
    ~TObjectPane() override;

    // Rebuilds the tree from the users of the database, the user filter (the window's Disp and the chosen
    // users of the schema filter), the tree order and the kinds the options show. The list follows the node
    // selected at the end.
    void ShowTree();
    // Refills the list for the selected node. IsGrep lists without the find box's name filter and leaves its
    // history alone. A failing statement raises its database error after the list is usable again; the items
    // read so far stay.
    void ShowObject(bool IsGrep);

    // The window's creation: the tree order buttons by the option TreeSort, the user-filter combo at the
    // window's Disp, the tree built.
    void InitTree();
    // The window's creation: level buttons, the list's style (report or plain list by the main window's view
    // menu), the find bar, whole-row selection, the fragmentation button and the find box's history.
    void InitList();

    // The widths of the list's columns under "GUI\OBJECT", named by the layout and the column index.
    void SaveColumnWidths();

    // The selected items of the list in list order, each with its kind code, owner and name.
    struct TSelectedObject
    {
        QTreeWidgetItem* Item;
        int Kind;
        QString Owner;
        QString Name;
    };
    QList<TSelectedObject> SelectedObjects() const;

    int ObjectCount() const;
    // The list's change event (OnObjectChange) detached while a batch command runs.
    void SetObjectChangeAttached(bool attached) { FObjectChangeAttached = attached; }
    int SelectedObjectCount() const;
    // The list with its columns (report) or as plain captions.
    void SetObjectListReport(bool report);

    // The login user as the tree shows it: the "User_Name" parameter, taken out of its double quotes.
    QString LoginUser() const;
    // The picture of a tree node or list item (for a list item and a kind node the object kind code), -1 for none.
    static int ItemKind(const QTreeWidgetItem* item);

    // Raised 50 ms after the selected tree node changed (not while the tree is built); lists the node's
    // objects unless set otherwise.
    std::function<void()> OnTreeChange;
    // Raised when the list has been listed anew (with nothing selected), also when the listing failed.
    std::function<void()> OnListed;
    // Raised when the list's items or selection change (not while it is filled).
    std::function<void()> OnObjectChange;
    // Raised by a double click on an item of the list.
    std::function<void()> OnOpen;
    // The schema filter dialog, run when the user filter "設定" is chosen; false when it was cancelled.
    // Without it the users chosen before are taken.
    std::function<bool()> ChooseUsers;
    TklTreeView* lstTree = nullptr;
    TklListView* lstObject = nullptr;
    QComboBox* cmbTree = nullptr;
    QComboBox* cmbFind = nullptr;
    QWidget* pnlFind = nullptr;
    QWidget* pnlTree = nullptr;
    QSplitter* spl1 = nullptr;
    QToolButton* btnTree1 = nullptr;
    QToolButton* btnTree2 = nullptr;
    QToolButton* btnLevel0 = nullptr;
    QToolButton* btnLevel1 = nullptr;
    QToolButton* btnShowFragment = nullptr;
    QToolButton* btnWhere = nullptr;
    QToolButton* btnGrep = nullptr;
    // The name of the list's current layout (TABLE, INDEX, ..., SOURCE).
    QString FViewType;

private:
    void setupUi();
    // The tree order buttons and the user filter rebuild the tree; the find button and Enter in the find box
    // list again.
    void btnTreeClick();
    void cmbTreeChange();
    void FindObjects();
    void lstTreeChanged();
    void lstObjectChanged();
    void AddKindNodes(QTreeWidgetItem* parent, const QList<int>& kinds) const;
    void SelectLoginNode(QTreeWidgetItem* node);
    // The listing parameters of the selected node; false when the list stays empty.
    bool NodeListing(QTreeWidgetItem* node, TObjectListingParams& params) const;
    void UpdateFindHistory();
    void ShowColumns(const TObjectListing& listing);
    // Reads the list's query into the list: one item per row, added in bulk.
    void Fill(const TObjectListing& listing);
    QTreeWidgetItem* NewItem(const TObjectListing& listing, QHash<int, QIcon>& pictures) const;

    TfrmObject& FOwner;
    QTimer* FTreeChangeTimer = nullptr;
    // After a listing refused because a statement of another window holds the connection, watches for the
    // connection to come free and then lists the node.
    QTimer* FBusyRetryTimer = nullptr;
    bool FTreeChangeAttached = true;
    bool FObjectChangeAttached = true;
    bool FFilling = false;
    bool FReport = true;
};

// The key of a database's object tree settings: the user filter "Disp" and the chosen users "Schema".
QString ObjectTreeKey(const QString& database);
// The users chosen in the user filter of a database's object tree, one a line of "Schema"; none when the key
// is missing.
QStringList ChosenTreeUsers(const QString& database);
