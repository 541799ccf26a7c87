#include "shell/mainwindow/workspacelist.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

enum Column { colTitle, colObjectName, colSchema, colConnect, colCount };

// The title the row had when it was filled or last renamed, and the entry's kind.
constexpr int kStoredTitleRole = Qt::UserRole;
constexpr int kObjectTypeRole = Qt::UserRole + 1;

const QString kHint
    = QStringLiteral("頻繁に利用するオブジェクトを登録する事で、すばやくオブジェクト情報を参照できます。");

} // namespace

TklWorkSpaceView::TklWorkSpaceView(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(colCount);
    setHeaderLabels({ QStringLiteral("タイトル"), QStringLiteral("オブジェクト名"), QStringLiteral("スキーマ"),
        QStringLiteral("データベース") });
    const int widths[colCount] = { 200, 160, 160, 160 };
    for (int column = 0; column < colCount; ++column)
        setColumnWidth(column, widths[column]);
    setRootIsDecorated(false);
    setToolTip(kHint);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTreeWidget::itemChanged, this, &TklWorkSpaceView::TitleChanged);
    SetViewStyle(1);
}

void TklWorkSpaceView::SetViewStyle(int style)
{
    const bool details = style == 3;
    setHeaderHidden(!details);
    for (int column = colObjectName; column < colCount; ++column)
        setColumnHidden(column, !details);
    setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
}

void TklWorkSpaceView::Fill(const QList<TklWorkSpace>& entries, const std::function<QIcon(int)>& picture)
{
    FFilling = true;
    clear();
    for (const TklWorkSpace& entry : entries) {
        auto* item = new QTreeWidgetItem(this, { entry.Title, entry.ObjectName, entry.Schema, entry.Connect });
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setIcon(colTitle, picture(entry.ObjectType));
        item->setData(colTitle, kStoredTitleRole, entry.Title);
        item->setData(colTitle, kObjectTypeRole, entry.ObjectType);
    }
    FFilling = false;
}

TklWorkSpace TklWorkSpaceView::EntryOf(const QTreeWidgetItem* item)
{
    TklWorkSpace entry;
    entry.ObjectType = item->data(colTitle, kObjectTypeRole).toInt();
    entry.Title = item->data(colTitle, kStoredTitleRole).toString();
    entry.ObjectName = item->text(colObjectName);
    entry.Schema = item->text(colSchema);
    entry.Connect = item->text(colConnect);
    return entry;
}

QList<TklWorkSpace> TklWorkSpaceView::SelectedEntries() const
{
    QList<TklWorkSpace> entries;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (const QTreeWidgetItem* item = topLevelItem(row); item->isSelected())
            entries.append(EntryOf(item));
    }
    return entries;
}

void TklWorkSpaceView::dragEnterEvent(QDragEnterEvent* event)
{
    event->setAccepted(CanDrop && CanDrop(event->source()));
}

void TklWorkSpaceView::dragMoveEvent(QDragMoveEvent* event)
{
    event->setAccepted(CanDrop && CanDrop(event->source()));
}

void TklWorkSpaceView::dropEvent(QDropEvent* event)
{
    const QObject* source = event->source();
    if (!CanDrop || !CanDrop(source)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (OnDrop)
        OnDrop(source);
}

void TklWorkSpaceView::keyPressEvent(QKeyEvent* event)
{
    if (!IsEditing()) {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OnOpen) {
            OnOpen();
            return;
        }
        if (key == Qt::Key_Delete && OnDelete) {
            OnDelete();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void TklWorkSpaceView::TitleChanged(QTreeWidgetItem* item, int column)
{
    if (FFilling || column != colTitle)
        return;
    const TklWorkSpace before = EntryOf(item);
    const QString title = item->text(colTitle);
    if (title == before.Title)
        return;
    item->setData(colTitle, kStoredTitleRole, title);
    if (OnRename)
        OnRename(before, title);
}
