#include "sqleditor/palette/palettecategory.h"

#include "connections/fobject.h"
#include "connections/fproject.h"
#include "connections/objectpane.h"
#include "shell/forms/klabort.h"
#include "sqleditor/memo/klmemo.h"
#include "sqleditor/palette/paletteinsert.h"

#include <QComboBox>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace {

const QStringList UserChoices { QStringLiteral("すべてのユーザー"), QStringLiteral("ログインユーザー"),
    QStringLiteral("設定") };

} // namespace

TPaletteTree::TPaletteTree(QWidget* parent)
    : QTreeWidget(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void TPaletteTree::startDrag(Qt::DropActions)
{
    const QString text = dragText ? dragText() : QString();
    if (text.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kPaletteMimeType), text.toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

TPaletteCategory::TPaletteCategory(TklMemo& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
{
}

QString TPaletteCategory::LoginUser() const
{
    return m_connection ? m_connection->dbsMain.params().userName() : QString();
}

QStringList TPaletteCategory::Users(int choice) const
{
    if (!m_connection)
        return {};
    QStringList users;
    switch (choice) {
    case ucAllUsers:
        m_connection->GetUser(users, true);
        break;
    case ucLoginUser:
        users << LoginUser();
        break;
    case ucChosenUsers:
        users = ChosenTreeUsers(m_connection->dbsMain.params().database());
        break;
    default:
        break;
    }
    return users;
}

bool TPaletteCategory::ChooseUsers()
{
    return m_connection && TfrmProject::ShowWindow(*m_connection);
}

void TPaletteCategory::InsertIntoEditor()
{
    RunCommand([&] {
        const QString text = InsertText();
        if (!text.isEmpty())
            InsertAtCaret(m_editor, text);
    });
}

QComboBox* TPaletteCategory::NewUserBox()
{
    auto* box = new QComboBox(this);
    box->addItems(UserChoices);
    return box;
}

QMenu* TPaletteCategory::NewPopup(const std::function<void(QMenu*)>& ownEntries)
{
    auto* popup = new QMenu(this);
    actInsert = popup->addAction(QStringLiteral("エディタへ挿入する(&A)"), this, &TPaletteCategory::InsertIntoEditor);
    popup->addSeparator();
    ownEntries(popup);
    actOpenDefinition
        = popup->addAction(QStringLiteral("定義情報を開く(&O)"), this, &TPaletteCategory::OpenSelectedDefinition);
    return popup;
}

TPaletteTree* TPaletteCategory::NewList(const QString& name, QMenu* popup)
{
    auto* list = new TPaletteTree(this);
    list->setObjectName(name);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->installEventFilter(this);
    list->dragText = [this] { return InsertText(); };
    connect(list, &QWidget::customContextMenuRequested, this, [this, list, popup](const QPoint& point) {
        if (QTreeWidgetItem* row = list->itemAt(point); row && !row->isSelected()) {
            list->clearSelection();
            list->setCurrentItem(row);
        }
        UpdateActions();
        popup->popup(list->viewport()->mapToGlobal(point));
    });
    return list;
}

void TPaletteCategory::OpenDefinition(int kind, const QString& schema, const QString& name) const
{
    if (m_connection)
        m_connection->OpenObject(kind, schema, name, omDefine, false, 0);
}

bool TPaletteCategory::HandleEditorKeys(QTreeWidget* list, QKeyEvent* event)
{
    if (event->modifiers() != Qt::ControlModifier || (event->key() != Qt::Key_Z && event->key() != Qt::Key_Y))
        return false;
    const bool undo = event->key() == Qt::Key_Z;
    if (list->selectedItems().isEmpty())
        return true;
    if (undo ? m_editor.isUndoAvailable() : m_editor.isRedoAvailable()) {
        m_editor.setFocus();
        if (undo)
            m_editor.Undo();
        else
            m_editor.Redo();
        list->setFocus();
    }
    return true;
}
