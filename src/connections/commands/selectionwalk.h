#pragma once

#include <functional>

class QTreeWidgetItem;
class TObjectPane;

// The run of a batch command over the selected objects of a connection window's list: the wait cursor, the
// list's change event detached, and at the end (also after an error) the object count back in the status
// panel and the change event attached again.
class TSelectionWalk
{
public:
    explicit TSelectionWalk(TObjectPane& pane);
    ~TSelectionWalk();
    TSelectionWalk(const TSelectionWalk&) = delete;
    TSelectionWalk& operator=(const TSelectionWalk&) = delete;

    // Each selected item in list order: progress shown, scrolled into view when asked, the work done, the item
    // deselected. Esc stops before the next item; the items not come to stay selected. False when Esc stopped it.
    bool Run(bool scroll, const std::function<void(QTreeWidgetItem*)>& work);
    // The same, where the work tells whether its item is deselected (false keeps it selected).
    bool RunSelecting(bool scroll, const std::function<bool(QTreeWidgetItem*)>& work);

    // The first selected item at or after the given row, or none.
    QTreeWidgetItem* NextSelected(int fromRow) const;
    // How many items are selected now.
    int SelectedCount() const;

private:
    TObjectPane& FPane;
};
