#pragma once

#include "shell/mainwindow/klworkspace.h"

#include <QTreeWidget>

#include <functional>

// The workspace list: one row per favourite object, the title with the object's picture, then its name,
// schema and connection. The four view styles of the main window show the titles alone (large or small
// pictures, or a plain list) or every column under its heading. Drops are taken only where CanDrop allows.
class TklWorkSpaceView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TklWorkSpaceView(QWidget* parent = nullptr);

    // 0 large pictures, 1 small pictures, 2 list, 3 details.
    void SetViewStyle(int style);

    // The rows of the entries, in the given order; the item's picture is its kind's.
    void Fill(const QList<TklWorkSpace>& entries, const std::function<QIcon(int)>& picture);
    // The entry a row shows (its title as the row shows it).
    static TklWorkSpace EntryOf(const QTreeWidgetItem* item);
    QList<TklWorkSpace> SelectedEntries() const;
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

    std::function<bool(const QObject* source)> CanDrop;
    std::function<void(const QObject* source)> OnDrop;
    // Enter or Delete while no title is being edited.
    std::function<void()> OnOpen;
    std::function<void()> OnDelete;
    // A title edited by the user, with the entry as it was before the edit.
    std::function<void(const TklWorkSpace& before, const QString& title)> OnRename;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TitleChanged(QTreeWidgetItem* item, int column);

    bool FFilling = false;
};
