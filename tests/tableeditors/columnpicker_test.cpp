// The table and column choice that the index and constraint editors share: the table box's drop-down, the search
// above the table's columns and the buttons that move columns between the two lists.
#include "editorfixture.h"

#include "controls/klstdctl.h"
#include "shell/forms/klmessage.h"
#include "support/dialogscript.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

QStringList itemTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}

// Drops the box down as a click on its arrow does, and closes it again.
QStringList droppedItems(TklComboBox& combo)
{
    // The items are read after the popup was opened, so entries that a box loads only on dropping
    // down are counted too.
    combo.showPopup();
    combo.hidePopup();
    return itemTexts(combo);
}

// Matches the exact caption and gives null when no button has it. The search stays inside one
// editor window, because both editors have a 追加 and a 削除 button.
QPushButton* buttonOf(QWidget& window, const QString& caption)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

// Measured in the window's coordinates: a list and a button may have different parents, and then
// their own x() values could not be compared.
int leftEdge(const QWidget& widget, const QWidget& window)
{
    return widget.mapTo(&window, QPoint(0, 0)).x();
}

} // namespace

class ColumnPickerTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The base SetUp registers only a script generator for kind 66, not an editor, so the
        // constraint editor is added here before a test opens one.
        connectionsHooks().editors[66]
            = { [](TfrmObject& owner, const TOpenArgs& args) { return TfrmConst::Create(owner, args); }, {} };
        window = scott();
        // Gives the cluster case a known entry to find in the table box.
        window->ExecuteSQL("CREATE CLUSTER SCOTT.C_DEPT (DEPTNO NUMBER(2))");
    }

    // The empty object name opens the editor for a new object; a stored one is opened by its name,
    // as with IX_EMP_ENAME below.
    TfrmIndex* newIndex() { return openEditor<TfrmIndex>(*window, 46, "SCOTT", ""); }
    TfrmConst* newConstraint() { return openEditor<TfrmConst>(*window, 66, "SCOTT", ""); }

    TfrmObject* window = nullptr;
};

TEST_F(ColumnPickerTest, TheTableBoxDropsDownTheOwnersTablesOrClusters)
{
    const QStringList tables { "BONUS", "DEPT", "EMP", "SALGRADE" };
    TfrmIndex* index = newIndex();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(droppedItems(*index->cmbTableName), tables);
    // setCurrentIndex does not emit activated, the signal of a user's own choice, so the handler
    // for a selection is called by hand. The same box must then list clusters in place of tables.
    index->cmbIndexType->setCurrentIndex(ikCluster);
    index->cmbIndexTypeSelect();
    EXPECT_EQ(droppedItems(*index->cmbTableName), QStringList({ "C_DEPT" }));

    // An editor opened on a stored index must offer the full table list too, with the index's own
    // table already chosen.
    TfrmIndex* stored = openEditor<TfrmIndex>(*window, 46, "SCOTT", "IX_EMP_ENAME");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(droppedItems(*stored->cmbTableName), tables);
    EXPECT_EQ(stored->cmbTableName->currentText(), "EMP");

    TfrmConst* constraint = newConstraint();
    ASSERT_NE(constraint, nullptr);
    EXPECT_EQ(droppedItems(*constraint->cmbTableName), tables);
}

TEST_F(ColumnPickerTest, EnterInTheSearchFieldOrItsButtonSelectsTheNextMatchingColumn)
{
    TfrmIndex* index = newIndex();
    ASSERT_NE(index, nullptr);
    TfrmConst* constraint = newConstraint();
    ASSERT_NE(constraint, nullptr);
    struct Case
    {
        TObjectEditor* editor;
        TklComboBox* table;
        QLineEdit* find;
        QToolButton* button;
        QListWidget* columns;
    };
    // Both editors go through the same steps, so a difference between their searches shows up as a
    // failure traced to the window title.
    for (const Case& c : { Case { index, index->cmbTableName, index->txtTFind, index->btnTFind, index->lstTabCol },
             Case { constraint, constraint->cmbTableName, constraint->txtTFind, constraint->btnTFind,
                 constraint->lstTabCol } }) {
        SCOPED_TRACE(c.editor->windowTitle().toStdString());
        // Setting the text moves no focus, so the exit handler is called directly. The two editors
        // name it differently, hence the cast; the column list must be filled before the search
        // can find anything.
        c.table->setCurrentText("EMP");
        if (auto* indexEditor = dynamic_cast<TfrmIndex*>(c.editor))
            indexEditor->TableNameExit();
        else
            dynamic_cast<TfrmConst*>(c.editor)->cmbTableNameExit();
        ASSERT_GT(c.columns->count(), 0);
        EXPECT_TRUE(c.find->isVisibleTo(c.editor));
        // Lower case on purpose: "sal" has to find SAL, so the search ignores case.
        c.find->setText("sal");
        QTest::keyClick(c.find, Qt::Key_Return);
        EXPECT_EQ(c.columns->currentItem()->text(), "SAL");
        // In the usual EMP table EMPNO contains NO as well but stands before SAL. Landing on
        // DEPTNO shows that the search goes on from the current row instead of starting at the
        // top.
        c.find->setText("NO");
        c.button->click();
        EXPECT_EQ(c.columns->currentItem()->text(), "DEPTNO");
        // The answer is set up before the key press, because a modal message would hold up that
        // call until it is closed. After the failed search the current row must still be DEPTNO.
        testsupport::DialogScript script;
        script.message("検索対象が見つかりませんでした。", IDOK);
        c.find->setText("xyz");
        QTest::keyClick(c.find, Qt::Key_Return);
        EXPECT_EQ(c.columns->currentItem()->text(), "DEPTNO");
    }
}

TEST_F(ColumnPickerTest, EachMoveButtonsArrowPointsToTheListItFills)
{
    TfrmIndex* index = newIndex();
    ASSERT_NE(index, nullptr);
    TfrmConst* constraint = newConstraint();
    ASSERT_NE(constraint, nullptr);
    struct Case
    {
        TObjectEditor* editor;
        QString caption;
        QListWidget* filled;
    };
    // Adding fills the editor's own column list and removing fills the table's column list; the
    // constraint editor has buttons for all columns as well.
    const Case cases[] { { index, "追加", index->lstIdxCol }, { index, "削除", index->lstTabCol },
        { constraint, "全て追加", constraint->lstIdxCol }, { constraint, "追加", constraint->lstIdxCol },
        { constraint, "削除", constraint->lstTabCol }, { constraint, "全て削除", constraint->lstTabCol } };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.editor->windowTitle() + " " + c.caption).toStdString());
        // The window is shown and its events are processed first, since widgets have their final
        // positions only after the layout has run.
        frmMain->ShowChildWindow(c.editor);
        QCoreApplication::processEvents();
        QPushButton* button = buttonOf(*c.editor, c.caption);
        ASSERT_NE(button, nullptr);
        const QString arrow = button->icon().name();
        // The expected direction comes from the real layout, not from a fixed side: with the list
        // at x 10 and the button at x 200 the icon's name must start with "arrow-left".
        const bool filledOnTheLeft = leftEdge(*c.filled, *c.editor) < leftEdge(*button, *c.editor);
        EXPECT_TRUE(arrow.startsWith(filledOnTheLeft ? "arrow-left" : "arrow-right")) << arrow.toStdString();
    }
}
