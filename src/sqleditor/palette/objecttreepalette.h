#pragma once

#include "sqleditor/palette/palettecategory.h"
#include "sqleditor/palette/paletteinsert.h"

class QAction;
class QMenu;
class QTreeWidgetItem;

// The palette's object tree: the chosen users' tables, views, materialized views, synonyms, procedures and
// functions down to the columns, read a level at a time as nodes expand. Selected names go into the editor.
class TObjectTreePalette : public TPaletteCategory
{
    Q_OBJECT

public:
    TObjectTreePalette(TklMemo& editor, QWidget* parent);

    QComboBox* cmbTree = nullptr;
    TPaletteTree* trvObject = nullptr;
    QMenu* popTree = nullptr;
    QAction* actSelectColumns = nullptr;
    QAction* actExpandAll = nullptr;
    QAction* actCollapseAll = nullptr;
    QAction* actRefresh = nullptr;

    // Rebuilds the tree for the users of the user box; the login user's node comes expanded and selected.
    void BuildObjectTree();
    // The selected nodes as they take part in the insertion text.
    QList<TNodeSelInfo> SelectedNodes() const;
    QString InsertText() const override;
    // Adds the columns of the selected table (or the siblings of the selected column) to the selection.
    void SelectAllColumns();
    void ExpandAll();
    void CollapseAll();
    void OpenSelectedDefinition() override;
    // A node's level: 0 the database, 1 a user, 2 a kind folder, 3 an object, 4 a column.
    static int Level(const QTreeWidgetItem* node);
    static int Picture(const QTreeWidgetItem* node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateActions() override;

private:
    void LoadChildren(QTreeWidgetItem* node);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text, int picture) const;
    void AddDummy(QTreeWidgetItem* node) const;
    bool HasOnlyDummy(const QTreeWidgetItem* node) const;
    QStringList LoadNames(const QString& sql, const QList<std::pair<QString, QString>>& binds) const;

    bool L_bObjRtnKey = false;
};
