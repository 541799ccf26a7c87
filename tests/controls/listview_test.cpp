#include "controls/klcomctrls.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A shown list with the columns caption, a right-aligned number and a text.
class ListViewTest : public ::testing::Test
{
protected:
    ListViewTest()
    {
        SetColumns(list, { { "Name", 80 }, { "Size", 80, Qt::AlignRight }, { "Note", 80 } });
        list.resize(400, 300);
        list.show();
    }

    QTreeWidgetItem* add(const QStringList& texts) { return new QTreeWidgetItem(&list, texts); }

    QStringList captions() const
    {
        QStringList result;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            result << list.topLevelItem(row)->text(0);
        return result;
    }

    void clickColumn(int column)
    {
        QHeaderView* header = list.header();
        const QPoint at(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // The list's own comparison of a and b (negative, 0 or positive) in the column sorted by SortID.
    int compare(const QString& a, const QString& b)
    {
        list.clear();
        QTreeWidgetItem* first = add({ a, a, a });
        add({ b, b, b });
        int sign = 0;
        list.SetOnCompare([&](TklListView*, QTreeWidgetItem* item1, QTreeWidgetItem*, int& compare) {
            const int s = (compare > 0) - (compare < 0);
            sign = item1 == first ? s : -s;
        });
        list.CustomSort();
        list.SetOnCompare({});
        return sign;
    }

    TklListView list;
};

TEST_F(ListViewTest, ColumnClicksSortAndReverse)
{
    add({ "b", "900", "x" });
    add({ "c", "1,200", "y" });
    add({ "a", "abc", "z" });
    EXPECT_EQ(list.SortID(), 1);

    struct Click
    {
        int column;
        int sortID;
        QStringList order;
    };
    const Click clicks[] = {
        { 0, -1, { "c", "b", "a" } }, // the key starts ascending by the caption: the first click reverses it
        { 0, 1, { "a", "b", "c" } },
        { 1, 2, { "a", "b", "c" } }, // another column starts ascending; "abc" is 0 and 1,200 follows 900
        { 1, -2, { "c", "b", "a" } },
        { 2, 3, { "b", "c", "a" } },
        { 0, 1, { "a", "b", "c" } },
    };
    for (const Click& click : clicks) {
        clickColumn(click.column);
        EXPECT_EQ(list.SortID(), click.sortID) << "column " << click.column;
        EXPECT_EQ(captions(), click.order) << "column " << click.column;
    }
}

TEST_F(ListViewTest, RightAlignedColumnsCompareAsNumbers)
{
    clickColumn(1);
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        { "1,200", "900", 1 },
        { "900", "1,200", -1 },
        { "abc", "0", 0 },
        { "abc", "-1", 1 },
        { "", "0", 0 },
        { "1.004", "1.000", 0 },
        { "1.000", "1.004", 0 },
        { "1.006", "1.000", 1 },
        { "  12", "3", 1 },
        { "1,000,000.5", "999999", 1 },
        { "1e307", "-1e307", 1 },
        { "-1e307", "1e307", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(compare(c.a, c.b), c.sign) << c.a << " against " << c.b;
}

TEST_F(ListViewTest, TextColumnsCompareLocaleAwareWithCase)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const char* caption : { "b", "Banana", "B", "apple", "A", "a" })
        add({ caption });
    new QTreeWidgetItem(&list, QStringList { "" });
    clickColumn(2); // sorts by the note, which every item lacks: nothing moves
    EXPECT_EQ(captions(), QStringList({ "b", "Banana", "B", "apple", "A", "a", "" }));
    clickColumn(0);
    EXPECT_EQ(captions(), QStringList({ "", "a", "A", "apple", "b", "B", "Banana" }));
    QLocale::setDefault(previous);
}

TEST_F(ListViewTest, EqualItemsKeepTheirOrderInBothDirections)
{
    add({ "first", "5" });
    add({ "x", "1.000" });
    add({ "second", "5.004" });
    add({ "y", "0" });
    clickColumn(1);
    EXPECT_EQ(captions(), QStringList({ "y", "x", "first", "second" }));
    clickColumn(1);
    EXPECT_EQ(captions(), QStringList({ "first", "second", "x", "y" }));
}

TEST_F(ListViewTest, SortKeyBeyondTheColumnsComparesNothing)
{
    add({ "b", "1", "q" });
    add({ "a", "2", "p" });
    clickColumn(2);
    ASSERT_EQ(captions(), QStringList({ "a", "b" }));
    list.setColumnCount(2);
    list.topLevelItem(0)->setText(0, "z");
    QList<int> results;
    list.SetOnCompare([&](TklListView*, QTreeWidgetItem*, QTreeWidgetItem*, int& compare) { results << compare; });
    list.CustomSort();
    EXPECT_EQ(captions(), QStringList({ "z", "b" }));
    ASSERT_FALSE(results.isEmpty());
    EXPECT_EQ(results.count(0), results.size());
}

TEST_F(ListViewTest, EventsFollowTheListsOwnHandling)
{
    add({ "a" });
    add({ "b" });
    add({ "c" });
    QStringList seenAtClick;
    int clicked = -1;
    list.SetOnColumnClick([&](TklListView* sender, int column) {
        EXPECT_EQ(sender, &list);
        clicked = column;
        seenAtClick = captions();
    });
    clickColumn(0);
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(seenAtClick, QStringList({ "c", "b", "a" }));

    list.SetOnCompare([](TklListView*, QTreeWidgetItem*, QTreeWidgetItem*, int& compare) { compare = -compare; });
    clickColumn(0);
    EXPECT_EQ(list.SortID(), 1);
    EXPECT_EQ(captions(), QStringList({ "c", "b", "a" }));
}

TEST_F(ListViewTest, SortingKeepsSelectionCurrentItemAndScrollPosition)
{
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < 100; ++i)
        add({ QString::number(i), QString::number(i) });
    clickColumn(1);
    list.topLevelItem(10)->setSelected(true);
    list.topLevelItem(90)->setSelected(true);
    list.setCurrentItem(list.topLevelItem(90), 0, QItemSelectionModel::NoUpdate);
    list.verticalScrollBar()->setValue(30);
    QSignalSpy selectionChanges(&list, &QTreeWidget::itemSelectionChanged);
    QSignalSpy currentChanges(&list, &QTreeWidget::currentItemChanged);

    clickColumn(1);

    EXPECT_EQ(list.topLevelItem(0)->text(0), "99");
    QStringList selected;
    for (QTreeWidgetItem* item : list.selectedItems())
        selected << item->text(0);
    selected.sort();
    EXPECT_EQ(selected, QStringList({ "10", "90" }));
    EXPECT_EQ(list.currentItem()->text(0), "90");
    EXPECT_EQ(list.verticalScrollBar()->value(), 30);
    EXPECT_EQ(selectionChanges.count(), 0);
    EXPECT_EQ(currentChanges.count(), 0);
}

// The horizontal span of the pixels differing from the cell's background.
std::pair<int, int> InkSpan(const QImage& image, const QRect& cell)
{
    const QRgb background = image.pixel(cell.right() - 1, cell.top() + 1);
    int left = cell.right(), right = cell.left();
    for (int x = cell.left(); x <= cell.right(); ++x) {
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return { left, right };
}

TEST_F(ListViewTest, CellsTakeTheAlignmentOfTheirColumn)
{
    QTreeWidgetItem* item = add({ "a", "1", "x" });
    const QImage image = list.viewport()->grab().toImage();
    const QRect number = list.visualItemRect(item).intersected(QRect(80, 0, 80, list.viewport()->height()));
    const QRect note = list.visualItemRect(item).intersected(QRect(160, 0, 80, list.viewport()->height()));
    EXPECT_GT(InkSpan(image, number).first, number.center().x());
    EXPECT_LT(InkSpan(image, note).second, note.center().x());
}

TEST_F(ListViewTest, CopyPutsTheSelectedCaptionsInListOrder)
{
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const char* caption : { "a", "b", "c", "d" })
        add({ caption, "1", "note" });
    QClipboard* clipboard = QApplication::clipboard();

    clipboard->setText("kept");
    list.copy();
    EXPECT_EQ(clipboard->text(), "kept");

    for (int row : { 3, 0, 2 })
        list.topLevelItem(row)->setSelected(true);
    list.copy();
    EXPECT_EQ(clipboard->text(), "a\r\nc\r\nd");

    clipboard->setText("kept");
    list.setFocus();
    QTest::keySequence(&list, QKeySequence::Copy);
    EXPECT_EQ(clipboard->text(), "a\r\nc\r\nd");

    clipboard->setText("kept");
    QTreeWidgetItem* edited = list.topLevelItem(0);
    edited->setFlags(edited->flags() | Qt::ItemIsEditable);
    list.editItem(edited);
    ASSERT_NE(list.viewport()->findChild<QLineEdit*>(), nullptr);
    list.copy();
    EXPECT_EQ(clipboard->text(), "kept");
}

TEST_F(ListViewTest, SelectAllOnlyInMultiSelectListsAndNotWhileEditing)
{
    for (const char* caption : { "a", "b", "c" })
        add({ caption });
    list.topLevelItem(1)->setSelected(true);
    list.selectAll();
    EXPECT_EQ(list.selectedItems().size(), 1);

    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.selectAll();
    EXPECT_EQ(list.selectedItems().size(), 3);

    list.clearSelection();
    QTreeWidgetItem* edited = list.topLevelItem(0);
    edited->setFlags(edited->flags() | Qt::ItemIsEditable);
    list.editItem(edited);
    ASSERT_NE(list.viewport()->findChild<QLineEdit*>(), nullptr);
    list.selectAll();
    EXPECT_TRUE(list.selectedItems().isEmpty());
}

} // namespace
