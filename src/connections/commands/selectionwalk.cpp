#include "connections/commands/selectionwalk.h"

#include "connections/objectpane.h"
#include "controls/klcomctrls.h"
#include "shell/forms/klescape.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QApplication>

TSelectionWalk::TSelectionWalk(TObjectPane& pane)
    : FPane(pane)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FPane.SetObjectChangeAttached(false);
}

TSelectionWalk::~TSelectionWalk()
{
    if (TMainWindowAccess* main = MainWindow())
        main->SetDefMessage();
    FPane.SetObjectChangeAttached(true);
    QApplication::restoreOverrideCursor();
}

QTreeWidgetItem* TSelectionWalk::NextSelected(int fromRow) const
{
    TklListView& list = *FPane.lstObject;
    for (int i = std::max(fromRow, 0); i < list.topLevelItemCount(); ++i) {
        if (list.topLevelItem(i)->isSelected())
            return list.topLevelItem(i);
    }
    return nullptr;
}

int TSelectionWalk::SelectedCount() const
{
    return FPane.SelectedObjectCount();
}

bool TSelectionWalk::Run(bool scroll, const std::function<void(QTreeWidgetItem*)>& work)
{
    return RunSelecting(scroll, [&work](QTreeWidgetItem* item) {
        work(item);
        return true;
    });
}

bool TSelectionWalk::RunSelecting(bool scroll, const std::function<bool(QTreeWidgetItem*)>& work)
{
    TklListView& list = *FPane.lstObject;
    const int total = SelectedCount();
    int count = 0;
    for (QTreeWidgetItem* item = NextSelected(0); item;) {
        if (EscapePressed())
            return false;
        if (TMainWindowAccess* main = MainWindow())
            main->SetLoopMessage(++count, total);
        if (scroll)
            list.scrollToItem(item);
        const bool deselect = work(item);
        const int row = list.indexOfTopLevelItem(item);
        if (deselect)
            item->setSelected(false);
        item = NextSelected(row + 1);
    }
    return true;
}
