#pragma once

#include <QCollator>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include <functional>
#include <vector>

class QPainter;

// One column of a report list, or one section of a column tree's header.
struct TklColumn
{
    QString Caption;
    int Width = -1; // -1 keeps the header's default width
    Qt::Alignment Alignment = Qt::AlignLeft;
};

// Replaces the columns of a list or tree with the given ones, in order.
void SetColumns(QTreeWidget& view, const QList<TklColumn>& columns);
// Widens each section of the header that would cut its title.
void WidenSectionsToTitles(QHeaderView& header);
// The horizontal alignment of a column; its cells are drawn in it.
Qt::Alignment ColumnAlignment(const QTreeWidget& view, int column);

// A report list: column 0 holds an item's caption, column n + 1 its sub item n (an item may keep more sub
// items than there are columns). A click on a column title sorts the list by that column, a second click on
// the same title reverses the order; right-aligned columns sort as numbers. copy() puts the selected captions
// on the clipboard, selectAll() selects every item of a multi-select list.
class TklListView : public QTreeWidget
{
    Q_OBJECT
public:
    using TLVColumnClickEvent = std::function<void(TklListView* Sender, int Column)>;
    // Compare comes in as the list's own result (negative: Item1 first) and may be changed.
    using TLVCompareEvent
        = std::function<void(TklListView* Sender, QTreeWidgetItem* Item1, QTreeWidgetItem* Item2, int& Compare)>;

    explicit TklListView(QWidget* parent = nullptr);

    // The sort key: its magnitude is the column counted from 1 (1 the caption), its sign the direction
    // (positive ascending). 1 for a new list.
    int SortID() const { return FSortID; }

    // Sorts the items by the sort key. Items comparing equal keep their order; the selection, the current
    // item and the scroll position stay, and no selection signal is emitted.
    void CustomSort();

    // Whether a caption is being edited in place.
    bool IsEditing() const { return state() == EditingState; }

    // Raised after the list has sorted itself for a click on a column title.
    const TLVColumnClickEvent& OnColumnClick() const { return FOnColumnClick; }
    void SetOnColumnClick(TLVColumnClickEvent value) { FOnColumnClick = std::move(value); }
    // Raised after each comparison of the list's sorting.
    const TLVCompareEvent& OnCompare() const { return FOnCompare; }
    void SetOnCompare(TLVCompareEvent value) { FOnCompare = std::move(value); }

public Q_SLOTS:
    // The captions of the selected items in list order, one per line (CR LF between them), as plain text on
    // the clipboard. Nothing happens while a caption is being edited or when no item is selected.
    void copy();
    // Selects every item when several may be selected and no caption is being edited; otherwise nothing.
    void selectAll() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Dragging items shows no drag image.
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void ColumnClickSort(int column);
    int CompareItems(QTreeWidgetItem* Item1, QTreeWidgetItem* Item2);
    // The items in the order of the sort key; items comparing equal keep their order.
    std::vector<QTreeWidgetItem*> SortedItems(const std::vector<QTreeWidgetItem*>& items);
    // Whether each top-level row is selected, by row.
    std::vector<bool> SelectedRows() const;

    int FSortID = 1;
    TLVColumnClickEvent FOnColumnClick;
    TLVCompareEvent FOnCompare;
    QCollator FCollator;
};

class TklTreeView;

// A node of a column tree: besides its text (column 0) it holds the sub items shown in the header's further
// sections (sub item i under section i + 1) and three untyped data pointers. The texts of columns 1 and up
// are its sub items. Any change of the sub items repaints the whole tree.
class TklTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;

    explicit TklTreeNode(QTreeWidget* view, const QString& text = {});
    explicit TklTreeNode(QTreeWidgetItem* parent, const QString& text = {});

    // The item as a node; none for another kind of item or none at all.
    static TklTreeNode* From(QTreeWidgetItem* item);

    const QStringList& SubItems() const { return FSubItems; }
    void SetSubItems(const QStringList& value);
    void AddSubItem(const QString& text);
    // Sets sub item index, adding empty ones before it when the list is shorter.
    void SetSubItem(int index, const QString& text);

    void* Data() const { return FData; }
    void SetData(void* value) { FData = value; }
    void* Data2() const { return FData2; }
    void SetData2(void* value) { FData2 = value; }
    void* Data3() const { return FData3; }
    void SetData3(void* value) { FData3 = value; }

    // The first child whose text equals S ignoring the case of the letters A to Z; with ARecurse each child's
    // subtree is searched right after the child and before its next sibling. None when nothing matches.
    TklTreeNode* FindName(const QString& S, bool ARecurse) const;
    // The same search for the child whose Data is P.
    TklTreeNode* FindData(const void* P, bool ARecurse) const;

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    void Repaint() const;

    QStringList FSubItems;
    void* FData = nullptr;
    void* FData2 = nullptr;
    void* FData3 = nullptr;
};

// A tree of TklTreeNodes whose nodes show their sub items in the sections of the header control beside the
// node text: a node shows as many sub items as the header has sections after the first. Without a header
// control only the node texts show.
class TklTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    // Raised before a sub item is drawn; Canvas is the painter it is drawn with (its font and pen may be
    // changed), Rect spans the section. Setting DefaultDraw to false leaves the drawing to the handler.
    using TTVCustomDrawSubItemEvent = std::function<void(TklTreeView* Sender, TklTreeNode* Node, int Index,
        QStyle::State State, const QRect& Rect, bool& DefaultDraw, QPainter& Canvas)>;
    using TTVScrollEvent = std::function<void(TklTreeView* Sender)>;

    explicit TklTreeView(QWidget* parent = nullptr);

    // The header whose sections are the tree's columns (set with SetColumns); none at creation. The tree
    // takes ownership of the header it is given and frees it with itself or with the next header; none
    // hides the header again.
    QHeaderView* HeaderControl() const;
    void SetHeaderControl(QHeaderView* value);

    // The selected node; none when no node is selected.
    TklTreeNode* Selected() const;

    const TTVCustomDrawSubItemEvent& OnCustomDrawSubItem() const { return FOnCustomDrawSubItem; }
    void SetOnCustomDrawSubItem(TTVCustomDrawSubItemEvent value) { FOnCustomDrawSubItem = std::move(value); }
    // Raised after every vertical and horizontal scroll.
    const TTVScrollEvent& OnScroll() const { return FOnScroll; }
    void SetOnScroll(TTVScrollEvent value) { FOnScroll = std::move(value); }

protected:
    // A press selects the node in the row under the pointer; below the last row nothing stays selected.
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TTVCustomDrawSubItemEvent FOnCustomDrawSubItem;
    TTVScrollEvent FOnScroll;
};
