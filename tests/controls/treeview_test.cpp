#include "controls/klcomctrls.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(TreeNodeTest, FindNameAndFindDataSearchChildrenDepthFirst)
{
    int first = 1, grandchild = 2, second = 3, deep = 4;
    TklTreeView tree;
    auto& root = *new TklTreeNode(&tree, "ROOT");
    auto* firstChild = new TklTreeNode(&root, "Alpha");
    firstChild->SetData(&first);
    auto* nested = new TklTreeNode(firstChild, "Target");
    nested->SetData(&grandchild);
    auto* deeper = new TklTreeNode(nested, "Deep");
    deeper->SetData(&deep);
    auto* secondChild = new TklTreeNode(&root, "TARGET");
    secondChild->SetData(&second);
    auto* wide = new TklTreeNode(&root, "ＡＢＣ");

    struct Case
    {
        QString name;
        bool recurse;
        TklTreeNode* expected;
    };
    const Case byName[] = {
        { "target", true, nested }, // the first child's subtree comes before the second child
        { "target", false, secondChild },
        { "alpha", false, firstChild },
        { "deep", true, deeper },
        { "deep", false, nullptr },
        { "ＡＢＣ", false, wide },
        { "ａｂｃ", false, nullptr }, // only the letters A to Z ignore their case
        { "Targe", true, nullptr },
    };
    for (const Case& c : byName)
        EXPECT_EQ(root.FindName(c.name, c.recurse), c.expected) << c.name.toStdString() << " " << c.recurse;

    EXPECT_EQ(root.FindData(&grandchild, true), nested);
    EXPECT_EQ(root.FindData(&grandchild, false), nullptr);
    EXPECT_EQ(root.FindData(&second, false), secondChild);
    EXPECT_EQ(root.FindData(&deep, true), deeper);
    EXPECT_EQ(root.FindData(nullptr, false), wide);
}

TEST(TreeNodeTest, ColumnTextsAreTheSubItems)
{
    TklTreeView tree;
    auto* node = new TklTreeNode(&tree, "node");
    node->setText(2, "second");
    EXPECT_EQ(node->SubItems(), QStringList({ "", "second" }));
    node->SetSubItems({ "a", "b", "c" });
    EXPECT_EQ(node->text(0), "node");
    EXPECT_EQ(node->text(3), "c");
    EXPECT_EQ(node->text(4), "");
}

// A shown tree with the header sections name, a right-aligned number and a state.
class TreeViewTest : public ::testing::Test
{
protected:
    TreeViewTest()
    {
        tree.SetHeaderControl(new QHeaderView(Qt::Horizontal));
        SetColumns(tree, { { "Name", 120 }, { "Cost", 70, Qt::AlignRight }, { "State", 90 } });
        tree.resize(400, 200);
        tree.show();
    }

    struct Drawn
    {
        TklTreeNode* node;
        int index;
        QRect rect;
    };

    // Paints the tree and records every sub item drawn; the handler may take over the drawing.
    QList<Drawn> paint(bool defaultDraw = true)
    {
        QList<Drawn> drawn;
        tree.SetOnCustomDrawSubItem([&](TklTreeView* sender, TklTreeNode* node, int index, QStyle::State,
                                        const QRect& rect, bool& draw, QPainter&) {
            EXPECT_EQ(sender, &tree);
            drawn << Drawn { node, index, rect };
            draw = defaultDraw;
        });
        image = tree.viewport()->grab().toImage();
        return drawn;
    }

    TklTreeView tree;
    QImage image;
};

TEST_F(TreeViewTest, NodesDrawAsManySubItemsAsTheHeaderHasSectionsAfterTheFirst)
{
    auto* many = new TklTreeNode(&tree, "many");
    many->SetSubItems({ "10", "VALID", "extra", "more" });
    auto* one = new TklTreeNode(&tree, "one");
    one->SetSubItems({ "5" });
    new TklTreeNode(&tree, "none");

    QList<Drawn> drawn = paint();
    std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        return std::pair(a.node->text(0), a.index) < std::pair(b.node->text(0), b.index);
    });
    ASSERT_EQ(drawn.size(), 3);
    EXPECT_EQ(drawn[0].node, many);
    EXPECT_EQ(drawn[0].index, 0);
    EXPECT_EQ(drawn[1].node, many);
    EXPECT_EQ(drawn[1].index, 1);
    EXPECT_EQ(drawn[2].node, one);
    EXPECT_EQ(drawn[2].index, 0);

    QHeaderView* header = tree.HeaderControl();
    for (const Drawn& d : drawn) {
        EXPECT_EQ(d.rect.left(), header->sectionViewportPosition(d.index + 1));
        EXPECT_EQ(d.rect.width(), header->sectionSize(d.index + 1));
    }
}

TEST_F(TreeViewTest, SubItemRectsFollowTheSections)
{
    (new TklTreeNode(&tree, "node"))->SetSubItems({ "1", "ok" });
    tree.HeaderControl()->resizeSection(1, 150);
    const QList<Drawn> drawn = paint();
    ASSERT_FALSE(drawn.isEmpty());
    for (const Drawn& d : drawn) {
        if (d.index == 0)
            EXPECT_EQ(d.rect.width(), 150);
        else
            EXPECT_EQ(d.rect.left(), 270);
    }
}

TEST_F(TreeViewTest, HandlerCanTakeOverTheDrawing)
{
    (new TklTreeNode(&tree, "node"))->SetSubItems({ "123456", "VALID" });
    const QList<Drawn> drawn = paint(true);
    ASSERT_FALSE(drawn.isEmpty());
    const QRect sections = drawn.first().rect.united(drawn.last().rect);
    const QImage withText = image.copy(sections);
    paint(false);
    const QImage withoutText = image.copy(sections);
    EXPECT_NE(withText, withoutText);
    QImage blank(withoutText.size(), withoutText.format());
    blank.fill(withoutText.pixel(0, 0));
    EXPECT_EQ(withoutText, blank);
}

TEST_F(TreeViewTest, WithoutHeaderControlOnlyNodeTextsShow)
{
    (new TklTreeNode(&tree, "node"))->SetSubItems({ "1", "ok" });
    tree.SetHeaderControl(nullptr);
    EXPECT_EQ(tree.HeaderControl(), nullptr);
    EXPECT_TRUE(paint().isEmpty());
    auto* header = new QHeaderView(Qt::Horizontal);
    tree.SetHeaderControl(header);
    EXPECT_EQ(tree.HeaderControl(), header);
    EXPECT_EQ(header->count(), 3);
}

TEST_F(TreeViewTest, PressSelectsTheNodeInTheRowOrNothing)
{
    auto* top = new TklTreeNode(&tree, "top");
    auto* child = new TklTreeNode(top, "child");
    top->setExpanded(true);
    const QRect childRow = tree.visualItemRect(child);

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, childRow.center().y()));
    EXPECT_EQ(tree.Selected(), child);

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, childRow.bottom() + 40));
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_TRUE(tree.selectedItems().isEmpty());
}

TEST_F(TreeViewTest, ScrollEventFollowsEveryScroll)
{
    tree.HeaderControl()->setStretchLastSection(false);
    tree.HeaderControl()->resizeSection(2, 600);
    for (int i = 0; i < 50; ++i)
        new TklTreeNode(&tree, QString::number(i));
    int scrolls = 0;
    tree.SetOnScroll([&](TklTreeView* sender) {
        EXPECT_EQ(sender, &tree);
        ++scrolls;
    });
    QCoreApplication::processEvents(); // lets the delayed layout set the scroll ranges
    tree.verticalScrollBar()->setValue(10);
    EXPECT_EQ(scrolls, 1);
    tree.horizontalScrollBar()->setValue(20);
    EXPECT_EQ(scrolls, 2);
}

} // namespace

TEST(ColumnTitles, SectionsWidenToTheirTitlesAndWiderOnesStay)
{
    QTreeWidget tree;
    SetColumns(tree, { { "制約名", 10 }, { "X", 150 } });
    WidenSectionsToTitles(*tree.header());
    EXPECT_GT(tree.header()->sectionSize(0), tree.header()->fontMetrics().horizontalAdvance("制約名"));
    EXPECT_EQ(tree.header()->sectionSize(1), 150);
}
