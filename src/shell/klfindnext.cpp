#include "shell/klfindnext.h"

#include "shell/forms/klmessage.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include <functional>

namespace {

QString latinUpper(QString text)
{
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return text;
}

// The index of the next hit among count items after current (-1: none), or -1 when nothing matches.
int nextHit(int count, int current, const std::function<bool(int)>& matches)
{
    for (int i = current + 1; i < count; ++i) {
        if (matches(i))
            return i;
    }
    if (current >= 0) {
        for (int i = 0; i <= current && i < count; ++i) {
            if (matches(i))
                return i;
        }
    }
    return -1;
}

} // namespace

bool FindNextMatches(const QString& itemText, const QString& searchText)
{
    return latinUpper(itemText).contains(latinUpper(searchText));
}

void FindNextNotFound()
{
    ShowMessageBox(QStringLiteral("検索対象が見つかりませんでした。"), MB_OK | MB_ICONWARNING);
}

void FindNextInListBox(QLineEdit& search, QListWidget& list)
{
    search.setFocus();
    const QString text = search.text();
    if (text.isEmpty())
        return;
    const int hit
        = nextHit(list.count(), list.currentRow(), [&](int i) { return FindNextMatches(list.item(i)->text(), text); });
    if (hit < 0) {
        FindNextNotFound();
        return;
    }
    list.clearSelection();
    list.setCurrentRow(hit);
    list.item(hit)->setSelected(true);
    list.scrollToItem(list.item(hit), QAbstractItemView::PositionAtTop);
}

void FindNextInListView(QLineEdit& search, QTreeWidget& list)
{
    search.setFocus();
    const QString text = search.text();
    if (text.isEmpty())
        return;
    const int current = list.currentItem() ? list.indexOfTopLevelItem(list.currentItem()) : -1;
    const int hit = nextHit(list.topLevelItemCount(), current, [&](int i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        return FindNextMatches(item->text(0), text)
            || (item->columnCount() > 1 && FindNextMatches(item->text(1), text));
    });
    if (hit < 0) {
        FindNextNotFound();
        return;
    }
    list.clearSelection();
    QTreeWidgetItem* item = list.topLevelItem(hit);
    list.setCurrentItem(item);
    item->setSelected(true);
    list.scrollToItem(item, QAbstractItemView::PositionAtTop);
}
