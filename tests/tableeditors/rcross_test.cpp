#include "editorfixture.h"

#include "controls/klcomctrls.h"
#include "platform/db/recorder.h"
#include "shell/settings/kloption.h"
#include "tableeditors/editor/rcross.h"

#include <QAction>
#include <QTabWidget>

namespace {

// An editor of one kind that has only what the cross-reference page needs.
template <int Code> class CrossPageEditor : public TObjectEditor
{
public:
    CrossPageEditor(QWidget* AOwner, const TOpenArgs& args)
        : TObjectEditor(AOwner, Kind(), args)
    {
        AddCrossPage();
    }
    static const TEditorKind& Kind()
    {
        static const TEditorKind kind { QString::number(Code), Code, QStringLiteral("CROSS%1").arg(Code), true };
        return kind;
    }

protected:
    bool ReadDefinition() override { return true; }
    QStringList BuildCreateScript() const override { return {}; }
    QStringList BuildDropScript() const override { return {}; }
};

// The tree as lines: two spaces a level, the node's text and its picture's kind code.
void collect(const QTreeWidgetItem* node, int level, QStringList& lines)
{
    lines.append(
        QString(level * 2, u' ') + node->text(0) + QStringLiteral(" (%1)").arg(node->data(0, Qt::UserRole).toInt()));
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), level + 1, lines);
}

QStringList treeLines(const TklTreeView& tree)
{
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        collect(tree.topLevelItem(i), 0, lines);
    return lines;
}

class CrossFrameTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        GlobalOption.CrossLevel = 3;
    }

    // A table with two indexes, a view on it, a procedure on the view and a package whose body reads the table.
    static TfrmObject* scottWithDependants()
    {
        TfrmObject* window = scott();
        for (const char* statement : { "CREATE TABLE CT (ID NUMBER PRIMARY KEY, NAME VARCHAR2(20))",
                 "CREATE INDEX CT_NAME ON CT (NAME)", "CREATE VIEW CT_V AS SELECT ID, NAME FROM CT",
                 "CREATE PROCEDURE CT_P IS n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM CT_V; END;",
                 "CREATE PACKAGE CT_PK IS PROCEDURE run; END;",
                 "CREATE PACKAGE BODY CT_PK IS PROCEDURE run IS n NUMBER; BEGIN SELECT COUNT(*) INTO n FROM CT; END; "
                 "END;" })
            window->ExecuteSQL(QString::fromUtf8(statement));
        return window;
    }
};

} // namespace

TEST_F(CrossFrameTest, ShowsTheReferencesAndTheDependantsOfATableToTheDepthOfTheOption)
{
    TfrmObject* window = scottWithDependants();
    platform::db::StatementLog log;
    auto* editor = TObjectEditor::Open<CrossPageEditor<45>>(*window, { 45, "SCOTT", "CT", omCross });
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->pagObject->currentWidget(), editor->tabCross);
    const TfraCross& frame = *editor->fraCross;
    const QStringList left = treeLines(*frame.lstTree1);
    ASSERT_EQ(left.size(), 3) << left.join(u'\n').toStdString();
    EXPECT_EQ(left[0], "SCOTT.CT (45)");
    EXPECT_TRUE(left[1].startsWith("  SCOTT.SYS_") || left[1] == "  SCOTT.CT_NAME (46)") << left[1].toStdString();
    EXPECT_TRUE(left.contains("  SCOTT.CT_NAME (46)"));
    EXPECT_EQ(treeLines(*frame.lstTree2),
        QStringList({ "SCOTT.CT (45)", "  SCOTT.CT_PK (54)", "  SCOTT.CT_V (47)", "    SCOTT.CT_P (51)" }));
    EXPECT_TRUE(frame.lstTree2->topLevelItem(0)->child(1)->isExpanded());
    // Without the DBA role the dictionary views are read.
    EXPECT_FALSE(log.texts().filter("ALL_DEPENDENCIES").isEmpty());
    EXPECT_TRUE(log.texts().filter("DEPENDENCY$").isEmpty());

    // Depth 1: the references stop at the table's own; the dependants go one level further.
    GlobalOption.CrossLevel = 1;
    editor->fraCross->btnTree1[1]->setChecked(false);
    editor->fraCross->ShowData("SCOTT", "CT");
    EXPECT_EQ(treeLines(*frame.lstTree1), QStringList({ "SCOTT.CT (45)" }));
    EXPECT_EQ(treeLines(*frame.lstTree2),
        QStringList({ "SCOTT.CT (45)", "  SCOTT.CT_PK (54)", "  SCOTT.CT_V (47)", "    SCOTT.CT_P (51)" }));
    GlobalOption.CrossLevel = 0;
    editor->fraCross->ShowData("SCOTT", "CT");
    EXPECT_EQ(treeLines(*frame.lstTree2), QStringList({ "SCOTT.CT (45)", "  SCOTT.CT_PK (54)", "  SCOTT.CT_V (47)" }));
}

TEST_F(CrossFrameTest, APackageBodyListsOtherPackagesWithTheirBodiesButNotItsOwnHead)
{
    TfrmObject* window = scottWithDependants();
    window->ExecuteSQL("CREATE PACKAGE CT_USER IS PROCEDURE go; END;");
    window->ExecuteSQL("CREATE PACKAGE BODY CT_USER IS PROCEDURE go IS BEGIN CT_PK.run; END; END;");
    auto* editor = TObjectEditor::Open<CrossPageEditor<54>>(*window, { 54, "SCOTT", "CT_USER", omCross });
    ASSERT_NE(editor, nullptr);
    // The body's own head is left out; the package it calls is followed by its body, down to the third level.
    EXPECT_EQ(treeLines(*editor->fraCross->lstTree1),
        QStringList({ "SCOTT.CT_USER (54)", "  SCOTT.CT_PK (53)", "    SCOTT.CT_PK (54)", "      SCOTT.CT (45)" }));
    // The package head has its own body and the body that calls it among its dependants.
    auto* head = TObjectEditor::Open<CrossPageEditor<53>>(*window, { 53, "SCOTT", "CT_PK", omCross });
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(treeLines(*head->fraCross->lstTree2),
        QStringList({ "SCOTT.CT_PK (53)", "  SCOTT.CT_PK (54)", "  SCOTT.CT_USER (54)" }));
}
