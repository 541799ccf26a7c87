#include "sqleditor/palette/objecttreepalette.h"

#include "connections/fobject.h"
#include "platform/db/query.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/klobjtype.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kloption.h"
#include "sqleditor/palette/palettesql.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace {

constexpr int kPictureRole = Qt::UserRole;
constexpr int kDatabasePicture = 1;
constexpr int kOtherUserPicture = 2;
constexpr int kLoginUserPicture = 3;
constexpr int kTablePicture = 45;
constexpr int kViewPicture = 47;
constexpr int kMaterializedViewPicture = 61;
constexpr int kFirstKindPicture = 45;
constexpr int kLastKindPicture = 66;
constexpr int kColumnPicture = 138;
constexpr int kObjectLevel = 3;
constexpr int kColumnLevel = 4;
const int kKindFolders[] = { 45, 47, 61, 60, 51, 52 };
const QString Dummy = QStringLiteral("dummy");

bool HasColumns(int picture)
{
    return picture == kTablePicture || picture == kViewPicture || picture == kMaterializedViewPicture;
}

// The SQL-wait cursor and suspended tree updates for a longer step.
class TreeWork
{
public:
    explicit TreeWork(QTreeWidget& tree)
        : m_tree(tree)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_tree.setUpdatesEnabled(false);
    }
    ~TreeWork()
    {
        m_tree.setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    TreeWork(const TreeWork&) = delete;
    TreeWork& operator=(const TreeWork&) = delete;

private:
    QTreeWidget& m_tree;
};

void SetExpandedDeep(QTreeWidgetItem* node, bool expanded)
{
    node->setExpanded(expanded);
    for (int i = 0; i < node->childCount(); ++i)
        SetExpandedDeep(node->child(i), expanded);
}

} // namespace

TObjectTreePalette::TObjectTreePalette(TklMemo& editor, QWidget* parent)
    : TPaletteCategory(editor, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cmbTree = NewUserBox();
    cmbTree->setObjectName(QStringLiteral("cmbTree"));
    layout->addWidget(cmbTree);
    popTree = NewPopup([this](QMenu* popup) {
        actSelectColumns
            = popup->addAction(QStringLiteral("列をすべて選択"), this, &TObjectTreePalette::SelectAllColumns);
        actExpandAll = popup->addAction(QStringLiteral("ノードをすべて開く"), this, &TObjectTreePalette::ExpandAll);
        actCollapseAll
            = popup->addAction(QStringLiteral("ノードをすべて閉じる"), this, &TObjectTreePalette::CollapseAll);
        actRefresh = popup->addAction(
            QStringLiteral("ツリーを最新の状態にする(&R)"), this, &TObjectTreePalette::BuildObjectTree);
        popup->addSeparator();
    });
    trvObject = NewList(QStringLiteral("trvObject"), popTree);
    trvObject->setHeaderHidden(true);
    layout->addWidget(trvObject);

    connect(trvObject, &QTreeWidget::itemExpanded, this, &TObjectTreePalette::LoadChildren);
}

int TObjectTreePalette::Level(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        ++level;
    return level;
}

int TObjectTreePalette::Picture(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kPictureRole).toInt() : -1;
}

QTreeWidgetItem* TObjectTreePalette::AddNode(QTreeWidgetItem* parent, const QString& text, int picture) const
{
    auto* node = parent ? new QTreeWidgetItem(parent, { text }) : new QTreeWidgetItem(trvObject, { text });
    node->setData(0, kPictureRole, picture);
    node->setIcon(0, MainWindowPicture(picture));
    return node;
}

void TObjectTreePalette::AddDummy(QTreeWidgetItem* node) const
{
    new QTreeWidgetItem(node, { Dummy });
}

bool TObjectTreePalette::HasOnlyDummy(const QTreeWidgetItem* node) const
{
    return node->childCount() == 1 && node->child(0)->text(0) == Dummy;
}

void TObjectTreePalette::BuildObjectTree()
{
    TfrmObject* connection = Connection();
    trvObject->setUpdatesEnabled(false);
    trvObject->clear();
    if (!connection) {
        trvObject->setUpdatesEnabled(true);
        return;
    }
    RunCommand([&] {
        QTreeWidgetItem* root = AddNode(nullptr, connection->dbsMain.params().database(), kDatabasePicture);
        QStringList users = Users(cmbTree->currentIndex());
        const QString login = LoginUser();
        if (GlobalOption.UserFirst && users.size() >= 2 && users.contains(login)) {
            users.removeOne(login);
            users.prepend(login);
        }
        QTreeWidgetItem* loginNode = nullptr;
        for (const QString& user : users) {
            QTreeWidgetItem* userNode = AddNode(root, user, user == login ? kLoginUserPicture : kOtherUserPicture);
            for (const int kind : kKindFolders)
                AddNode(userNode, ObjectTypeName(kind), kind);
            if (user == login && !loginNode)
                loginNode = userNode;
        }
        root->setExpanded(true);
        if (loginNode) {
            loginNode->setExpanded(true);
            trvObject->setCurrentItem(loginNode);
            trvObject->scrollToItem(loginNode, QAbstractItemView::PositionAtTop);
        }
    });
    trvObject->setUpdatesEnabled(true);
}

QStringList TObjectTreePalette::LoadNames(const QString& sql, const QList<std::pair<QString, QString>>& binds) const
{
    platform::db::Query query(&Connection()->dbsMain);
    query.setSql(sql);
    for (const auto& [name, value] : binds)
        query.paramByName(name).setAsWideString(value);
    query.open();
    QStringList names;
    for (; !query.eof(); query.next())
        names << query.field(0).asString();
    query.close();
    return names;
}

void TObjectTreePalette::LoadChildren(QTreeWidgetItem* node)
{
    const int picture = Picture(node);
    if (picture == kOtherUserPicture || picture == kLoginUserPicture) {
        for (int i = 0; i < node->childCount(); ++i) {
            if (node->child(i)->childCount() == 0)
                AddDummy(node->child(i));
        }
        return;
    }
    if (!HasOnlyDummy(node) || !Connection() || picture < kFirstKindPicture || picture > kLastKindPicture)
        return;
    TfrmObject& connection = *Connection();
    const bool objectNode = HasColumns(picture) && Picture(node->parent()) == picture;
    trvObject->setUpdatesEnabled(false);
    delete node->takeChild(0);
    try {
        if (objectNode) {
            const QString owner = node->parent()->parent()->text(0);
            for (const QString& column : LoadNames(
                     palettesql::ColumnNames(connection.DBVer), { { "OWNER", owner }, { "TABLENAME", node->text(0) } }))
                AddNode(node, column, kColumnPicture);
        } else {
            const auto blankAsAll = [](const QString& text) { return text.isEmpty() ? QStringLiteral("%") : text; };
            const QString typeName = ObjectTypeName(picture);
            const QString sql = palettesql::ObjectNames(typeName == u"TABLE", connection.DBVer, connection.DBAMODE);
            for (const QString& name : LoadNames(
                     sql, { { "OWNER", blankAsAll(node->parent()->text(0)) }, { "TYPENAME", blankAsAll(typeName) } })) {
                QTreeWidgetItem* object = AddNode(node, name, picture);
                if (HasColumns(picture))
                    AddDummy(object);
            }
        }
    } catch (const std::exception& error) {
        ShowException(error);
    }
    trvObject->setUpdatesEnabled(true);
}

QList<TNodeSelInfo> TObjectTreePalette::SelectedNodes() const
{
    QList<TNodeSelInfo> nodes;
    for (QTreeWidgetItem* node : trvObject->selectedItems()) {
        TNodeSelInfo info;
        info.sText = node->text(0);
        info.nObjType = Picture(node);
        info.nLevel = Level(node);
        QTreeWidgetItem* parent = node->parent();
        info.nIndex = parent ? parent->indexOfChild(node) : trvObject->indexOfTopLevelItem(node);
        if (parent) {
            QTreeWidgetItem* grand = parent->parent();
            info.nParentIndex = grand ? grand->indexOfChild(parent) : trvObject->indexOfTopLevelItem(parent);
            info.bParentExpanded = parent->isExpanded();
        }
        if (info.nLevel == kObjectLevel && Picture(parent->parent()) == kOtherUserPicture)
            info.sSchema = parent->parent()->text(0);
        nodes << info;
    }
    return nodes;
}

QString TObjectTreePalette::InsertText() const
{
    return TreeInsertText(SelectedNodes());
}

void TObjectTreePalette::SelectAllColumns()
{
    const QList<QTreeWidgetItem*> selected = trvObject->selectedItems();
    if (selected.size() != 1)
        return;
    QTreeWidgetItem* node = selected.first();
    const TreeWork work(*trvObject);
    QTreeWidgetItem* table = node;
    if (Picture(node) == kColumnPicture) {
        table = node->parent();
    } else {
        node->setExpanded(true);
        node->setSelected(false);
    }
    for (int i = 0; i < table->childCount(); ++i) {
        if (Picture(table->child(i)) == kColumnPicture)
            table->child(i)->setSelected(true);
    }
}

void TObjectTreePalette::ExpandAll()
{
    QTreeWidgetItem* node = trvObject->currentItem();
    if (!node
        || ShowMessageBox(
               QStringLiteral("情報を取得するのに時間がかかる可能性があります。\nノードをすべて開きますか？"),
               MB_YESNO | MB_ICONWARNING)
            != IDYES)
        return;
    const TreeWork work(*trvObject);
    SetExpandedDeep(node, true);
}

void TObjectTreePalette::CollapseAll()
{
    if (QTreeWidgetItem* node = trvObject->currentItem())
        SetExpandedDeep(node, false);
}

void TObjectTreePalette::OpenSelectedDefinition()
{
    const QList<QTreeWidgetItem*> selected = trvObject->selectedItems();
    if (selected.size() != 1)
        return;
    const QTreeWidgetItem* node = selected.first();
    if (Level(node) == kColumnLevel)
        node = node->parent();
    if (Level(node) == kObjectLevel)
        OpenDefinition(Picture(node), node->parent()->parent()->text(0), node->text(0));
}

void TObjectTreePalette::UpdateActions()
{
    const QList<QTreeWidgetItem*> selected = trvObject->selectedItems();
    const QTreeWidgetItem* one = selected.size() == 1 ? selected.first() : nullptr;
    const int level = one ? Level(one) : -1;
    const int picture = Picture(one);
    actInsert->setEnabled(!selected.isEmpty());
    actSelectColumns->setEnabled(
        (level == kObjectLevel || level == kColumnLevel) && (HasColumns(picture) || picture == kColumnPicture));
    actExpandAll->setEnabled(one && one->childCount() > 0);
    actCollapseAll->setEnabled(one && one->isExpanded());
    actOpenDefinition->setEnabled(level == kObjectLevel || level == kColumnLevel);
}

bool TObjectTreePalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != trvObject)
        return TPaletteCategory::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleEditorKeys(trvObject, key))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            L_bObjRtnKey = true;
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool pressedHere = L_bObjRtnKey;
        if (!key->isAutoRepeat())
            L_bObjRtnKey = false;
        if (enter && pressedHere && !key->isAutoRepeat()) {
            InsertIntoEditor();
            return true;
        }
    }
    return TPaletteCategory::eventFilter(watched, event);
}
