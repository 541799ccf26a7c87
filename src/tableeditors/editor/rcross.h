#pragma once

#include <QWidget>

#include <array>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidgetItem;
class TfrmObject;
class TklTreeView;

// The cross-reference page of an editor: on the left the objects the editor's object references, on the right
// the objects that reference it, each followed to the depth of the CrossLevel option. The kind buttons filter
// both trees at their next fill; a double click opens the editor of the chosen object.
class TfraCross : public QWidget
{
    Q_OBJECT

public:
    explicit TfraCross(QWidget* AOwner);

    // The kind buttons, in their order on the tool bar.
    static constexpr int kKindButtons = 12;
    QWidget* pnlTop = nullptr;
    QToolBar* pnlTree1Obj = nullptr;
    std::array<QAction*, kKindButtons> btnTree1 {};
    QSplitter* splTree = nullptr;
    QWidget* pnlTree1 = nullptr;
    QWidget* pnlTree2 = nullptr;
    TklTreeView* lstTree1 = nullptr;
    TklTreeView* lstTree2 = nullptr;
    QMenu* popTree = nullptr;
    QAction* mnuOpenObject = nullptr;

    // Fills both trees for an object of the holding editor's kind. Nothing happens outside an editor window.
    // Raises the database's errors. The text of the last node added to the right-hand tree (empty when none).
    QString ShowData(const QString& Schema, const QString& ObjName);
    // The same for an object of a kind on a connection, also outside an editor window.
    QString ShowData(TfrmObject& connection, int objType, const QString& Schema, const QString& ObjName);
    // The text of a tree: one line per node in tree order, each level of depth as a full-width space in front,
    // the lines joined by line feeds.
    static QString TreeText(const TklTreeView& tree);

    // The pop-up menu's commands on the selected node of the active tree.
    void OpenSelectedObject();
    // Expands or collapses the selected node, one level or every level below it.
    void ExpandSelected(bool expanded, bool allLevels);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupUi();
    void SplitWidth();
    TklTreeView* ActiveTree() const;
    bool KindShown(int code) const;
    // Whether SYS.USER$ can be read on the connection.
    bool ProbeDbaTables() const;
    void AddReferences(QTreeWidgetItem* node, int level, const QString& owner, const QString& name, int code);
    void AddReferencingObjects(
        QTreeWidgetItem* node, int level, const QString& owner, const QString& name, int code, QString& last);

    TfrmObject* FOwnerForm = nullptr;
    int FObjType = 0;
    bool L_bAccessDbaTable = false;
};
