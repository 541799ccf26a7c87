#include "controls/klcomctrls.h"

#include "controls/klstdctl.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Numbers as a right-aligned column shows them: "," groups are ignored, a text that is no number counts as
// 0, and values closer than 0.005 are equal.
int CompareNumbers(QString a, QString b)
{
    const double left = TextToFloatDef(a.remove(u','), 0);
    const double right = TextToFloatDef(b.remove(u','), 0);
    const double hundredfold = std::nearbyint((left - right) * 100);
    return (hundredfold > 0) - (hundredfold < 0);
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Equal texts when only the case of the letters A to Z differs.
bool SameLatinText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y && !(IsAsciiLetter(x) && IsAsciiLetter(y) && (x | 0x20) == (y | 0x20)))
            return false;
    }
    return true;
}

// Depth-first search of the children of parent (each child's subtree right after the child with recurse).
TklTreeNode* FindChild(
    const QTreeWidgetItem& parent, const std::function<bool(const TklTreeNode&)>& matches, bool recurse)
{
    for (int i = 0; i < parent.childCount(); ++i) {
        QTreeWidgetItem* child = parent.child(i);
        TklTreeNode* node = TklTreeNode::From(child);
        if (node && matches(*node))
            return node;
        if (recurse) {
            if (TklTreeNode* found = FindChild(*child, matches, true))
                return found;
        }
    }
    return nullptr;
}

// Draws the cells of a report list in the alignment of their column unless an item sets its own.
class ColumnAlignmentDelegate : public QStyledItemDelegate
{
public:
    explicit ColumnAlignmentDelegate(QTreeWidget* view)
        : QStyledItemDelegate(view)
        , FView(view)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(Qt::TextAlignmentRole).isValid())
            option->displayAlignment = ColumnAlignment(*FView, index.column()) | Qt::AlignVCenter;
    }

private:
    QTreeWidget* FView;
};

// A list's column titles, measured in the list's own font. Qt's header measures every title in bold, which it
// draws only for highlighted sections (never in these lists): that loaded the bold faces of the fonts, the large
// Japanese one among them, for the first list on screen.
class PlainTitleHeader : public QHeaderView
{
public:
    explicit PlainTitleHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        // a tree view's own header settings
        setSectionsMovable(true);
        setStretchLastSection(true);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        if (highlightSections() || !model())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        ensurePolished();
        const auto data = [&](int role) { return model()->headerData(logicalIndex, orientation(), role); };
        if (const QVariant hint = data(Qt::SizeHintRole); hint.isValid())
            return hint.toSize();
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        const QVariant titleFont = data(Qt::FontRole);
        option.fontMetrics = QFontMetrics(titleFont.canConvert<QFont>() ? titleFont.value<QFont>() : font());
        option.text = data(Qt::DisplayRole).toString();
        const QVariant decoration = data(Qt::DecorationRole);
        option.icon = decoration.value<QIcon>();
        if (option.icon.isNull())
            option.icon = decoration.value<QPixmap>();
        if (isSortIndicatorShown())
            option.sortIndicator = QStyleOptionHeader::SortDown;
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

// Draws the sub items of a column tree's nodes in the header sections after the first.
class SubItemDelegate : public QStyledItemDelegate
{
public:
    explicit SubItemDelegate(TklTreeView* tree)
        : QStyledItemDelegate(tree)
        , FTree(tree)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.text.clear();
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

        TklTreeNode* node = TklTreeNode::From(FTree->itemFromIndex(index));
        const int subItem = index.column() - 1;
        if (!FTree->HeaderControl() || !node || subItem >= node->SubItems().size())
            return;
        painter->save();
        painter->setFont(cell.font);
        const bool selected = cell.state & QStyle::State_Selected;
        painter->setPen(cell.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        bool defaultDraw = true;
        if (FTree->OnCustomDrawSubItem())
            FTree->OnCustomDrawSubItem()(FTree, node, subItem, cell.state, cell.rect, defaultDraw, *painter);
        if (defaultDraw)
            drawSubItem(*painter, cell.rect, ColumnAlignment(*FTree, index.column()), node->SubItems().at(subItem));
        painter->restore();
    }

private:
    // One line, vertically centred, 5 pixels from both edges, cut with an ellipsis when it does not fit.
    static void drawSubItem(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text)
    {
        constexpr int Margin = 5;
        const QRect textRect = rect.adjusted(Margin, 0, -Margin, 0);
        const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
        painter.drawText(textRect, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }

    TklTreeView* FTree;
};

} // namespace

void SetColumns(QTreeWidget& view, const QList<TklColumn>& columns)
{
    view.setColumnCount(static_cast<int>(columns.size()));
    QTreeWidgetItem* titles = view.headerItem();
    for (int i = 0; i < columns.size(); ++i) {
        const TklColumn& column = columns.at(i);
        titles->setText(i, column.Caption);
        titles->setTextAlignment(i, column.Alignment | Qt::AlignVCenter);
        if (column.Width >= 0)
            view.header()->resizeSection(i, column.Width);
    }
}

void WidenSectionsToTitles(QHeaderView& header)
{
    for (int i = 0; i < header.count(); ++i)
        header.resizeSection(i, std::max(header.sectionSize(i), header.sectionSizeHint(i)));
}

Qt::Alignment ColumnAlignment(const QTreeWidget& view, int column)
{
    const Qt::Alignment horizontal = Qt::Alignment(view.headerItem()->textAlignment(column)) & Qt::AlignHorizontal_Mask;
    return horizontal ? horizontal : Qt::AlignLeft;
}

TklListView::TklListView(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setItemDelegate(new ColumnAlignmentDelegate(this));
    setHeader(new PlainTitleHeader(this));
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TklListView::ColumnClickSort);
}

void TklListView::ColumnClickSort(int column)
{
    FSortID = column + 1 == std::abs(FSortID) ? -FSortID : column + 1;
    CustomSort();
    if (FOnColumnClick)
        FOnColumnClick(this, column);
}

int TklListView::CompareItems(QTreeWidgetItem* Item1, QTreeWidgetItem* Item2)
{
    int Compare = 0;
    const int column = std::abs(FSortID) - 1;
    if (FSortID != 0 && column < columnCount()) {
        const bool ascending = FSortID > 0;
        const QString A = (ascending ? Item1 : Item2)->text(column);
        const QString B = (ascending ? Item2 : Item1)->text(column);
        Compare = ColumnAlignment(*this, column) & Qt::AlignRight ? CompareNumbers(A, B) : FCollator.compare(A, B);
    }
    if (FOnCompare)
        FOnCompare(this, Item1, Item2, Compare);
    return Compare;
}

void TklListView::CustomSort()
{
    const int count = topLevelItemCount();
    FCollator = QCollator(QLocale());
    std::vector<QTreeWidgetItem*> items;
    items.reserve(count);
    for (int row = 0; row < count; ++row)
        items.push_back(topLevelItem(row));
    std::vector<QTreeWidgetItem*> sorted = SortedItems(items);
    if (sorted == items)
        return;

    const std::vector<bool> selectedRows = SelectedRows();
    QSet<QTreeWidgetItem*> selected;
    for (int row = 0; row < count; ++row) {
        if (selectedRows[row])
            selected.insert(items[row]);
    }
    QTreeWidgetItem* current = currentItem();

    const QSignalBlocker blocker(selectionModel());
    invisibleRootItem()->takeChildren();
    insertTopLevelItems(0, QList<QTreeWidgetItem*>(sorted.begin(), sorted.end()));
    QItemSelection selection;
    const int lastColumn = columnCount() - 1;
    for (int row = 0; row < count; ++row) {
        if (selected.contains(sorted[row]))
            selection.select(model()->index(row, 0), model()->index(row, lastColumn));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (current)
        selectionModel()->setCurrentIndex(indexFromItem(current), QItemSelectionModel::NoUpdate);
    viewport()->update();
}

std::vector<QTreeWidgetItem*> TklListView::SortedItems(const std::vector<QTreeWidgetItem*>& items)
{
    const int column = std::abs(FSortID) - 1;
    std::vector<QTreeWidgetItem*> sorted = items;
    if (FOnCompare || FSortID == 0 || column >= columnCount() || ColumnAlignment(*this, column) & Qt::AlignRight) {
        std::stable_sort(sorted.begin(), sorted.end(),
            [this](QTreeWidgetItem* a, QTreeWidgetItem* b) { return CompareItems(a, b) < 0; });
        return sorted;
    }
    // Texts alone: the collator's sort keys, made once per item, order them as its comparison does.
    struct Keyed
    {
        QCollatorSortKey key;
        QTreeWidgetItem* item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (QTreeWidgetItem* item : items)
        keyed.push_back({ FCollator.sortKey(item->text(column)), item });
    const bool ascending = FSortID > 0;
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
        return (ascending ? a.key.compare(b.key) : b.key.compare(a.key)) < 0;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        sorted[i] = keyed[i].item;
    return sorted;
}

std::vector<bool> TklListView::SelectedRows() const
{
    std::vector<bool> rows(topLevelItemCount(), false);
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent().isValid())
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows[row] = true;
    }
    return rows;
}

void TklListView::copy()
{
    if (state() == EditingState)
        return;
    const std::vector<bool> selected = SelectedRows();
    QStringList captions;
    for (int row = 0; row < static_cast<int>(selected.size()); ++row) {
        if (selected[row])
            captions << topLevelItem(row)->text(0);
    }
    if (!captions.isEmpty())
        QApplication::clipboard()->setText(captions.join(LineBreak));
}

void TklListView::selectAll()
{
    const bool multiSelect = selectionMode() == MultiSelection || selectionMode() == ExtendedSelection
        || selectionMode() == ContiguousSelection;
    if (!multiSelect || state() == EditingState)
        return;
    setUpdatesEnabled(false);
    QTreeWidget::selectAll();
    setUpdatesEnabled(true);
}

void TklListView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TklListView::startDrag(Qt::DropActions supportedActions)
{
    QModelIndexList dragged;
    const QModelIndexList indexes = selectedIndexes();
    std::copy_if(indexes.begin(), indexes.end(), std::back_inserter(dragged),
        [this](const QModelIndex& index) { return model()->flags(index) & Qt::ItemIsDragEnabled; });
    if (dragged.isEmpty())
        return;
    QMimeData* data = model()->mimeData(dragged);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction fallback = defaultDropAction() != Qt::IgnoreAction ? defaultDropAction() : Qt::CopyAction;
    drag->exec(supportedActions, fallback);
}

TklTreeNode::TklTreeNode(QTreeWidget* view, const QString& text)
    : QTreeWidgetItem(view, NodeType)
{
    setText(0, text);
}

TklTreeNode::TklTreeNode(QTreeWidgetItem* parent, const QString& text)
    : QTreeWidgetItem(parent, NodeType)
{
    setText(0, text);
}

TklTreeNode* TklTreeNode::From(QTreeWidgetItem* item)
{
    return item && item->type() == NodeType ? static_cast<TklTreeNode*>(item) : nullptr;
}

void TklTreeNode::SetSubItems(const QStringList& value)
{
    FSubItems = value;
    Repaint();
}

void TklTreeNode::AddSubItem(const QString& text)
{
    FSubItems << text;
    Repaint();
}

void TklTreeNode::SetSubItem(int index, const QString& text)
{
    while (FSubItems.size() <= index)
        FSubItems << QString();
    FSubItems[index] = text;
    Repaint();
}

TklTreeNode* TklTreeNode::FindName(const QString& S, bool ARecurse) const
{
    return FindChild(
        *this, [&S](const TklTreeNode& node) { return SameLatinText(node.text(0), S); }, ARecurse);
}

TklTreeNode* TklTreeNode::FindData(const void* P, bool ARecurse) const
{
    return FindChild(
        *this, [P](const TklTreeNode& node) { return node.Data() == P; }, ARecurse);
}

QVariant TklTreeNode::data(int column, int role) const
{
    if (column >= 1 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return column - 1 < FSubItems.size() ? QVariant(FSubItems.at(column - 1)) : QVariant();
    return QTreeWidgetItem::data(column, role);
}

void TklTreeNode::setData(int column, int role, const QVariant& value)
{
    if (column >= 1 && (role == Qt::DisplayRole || role == Qt::EditRole))
        SetSubItem(column - 1, value.toString());
    else
        QTreeWidgetItem::setData(column, role, value);
}

void TklTreeNode::Repaint() const
{
    if (QTreeWidget* tree = treeWidget())
        tree->viewport()->update();
}

TklTreeView::TklTreeView(QWidget* parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setItemDelegate(new SubItemDelegate(this));
}

QHeaderView* TklTreeView::HeaderControl() const
{
    return isHeaderHidden() ? nullptr : header();
}

void TklTreeView::SetHeaderControl(QHeaderView* value)
{
    if (value == HeaderControl())
        return;
    if (value)
        setHeader(value);
    setHeaderHidden(!value);
    viewport()->update();
}

TklTreeNode* TklTreeView::Selected() const
{
    QTreeWidgetItem* item = currentItem();
    return item && item->isSelected() ? TklTreeNode::From(item) : nullptr;
}

void TklTreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (itemAt(at)) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // Beside the sections the row still counts; below the last row there is none.
    const int left = -header()->offset();
    const int right = left + header()->length() - 1;
    QTreeWidgetItem* row = right >= left ? itemAt(QPoint(std::clamp(at.x(), left, right), at.y())) : nullptr;
    if (row)
        setCurrentItem(row);
    else
        selectionModel()->clear();
    event->accept();
}

void TklTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeWidget::scrollContentsBy(dx, dy);
    if (FOnScroll)
        FOnScroll(this);
}
