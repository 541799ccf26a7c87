// The data page's grid worked with real keys and clicks, through the window system to the active main window,
// so that the main window's shortcuts, the grid and its cell editor each take their part.
#include "editorfixture.h"

#include "controls/kldbgrid.h"
#include "controls/rdata.h"
#include "support/dialogscript.h"
#include "support/realinput.h"
#include "tableeditors/editor/dataconditions.h"

#include <QAbstractItemModel>
#include <QAction>

namespace {

class DataGridInputTest : public EditorTest
{
protected:
    // The grid of the data page of a table with a text and a LOB column, editable; null when the page did not open.
    TklDBGrid* editingGrid()
    {
        TfrmObject* window = scott();
        window->ExecuteSQL("CREATE TABLE NOTES (ID NUMBER(4) PRIMARY KEY, TXT VARCHAR2(40), DOC CLOB)");
        window->ExecuteSQL("INSERT INTO NOTES VALUES (1, 'first', 'first document')");
        window->ExecuteSQL("INSERT INTO NOTES VALUES (2, 'second', 'second document')");
        window->ExecuteSQL("INSERT INTO NOTES VALUES (3, 'third', NULL)");
        window->ExecuteSQL("COMMIT");
        editor = openEditor<TfrmTable>(*window, 45, "SCOTT", "NOTES", omData);
        if (!editor)
            return nullptr;
        if (!editor->fraData->btnUpdate->isChecked())
            editor->fraData->btnUpdate->trigger();
        EXPECT_TRUE(editor->fraData->btnUpdate->isChecked());
        return &editor->fraData->visibleGrid();
    }

    // The grid's cell of a record's column, found by the column's title.
    static QModelIndex cell(const TklDBGrid& grid, int record, const QString& column)
    {
        const QAbstractItemModel& model = *grid.model();
        for (int c = 0; c < model.columnCount(); ++c) {
            if (model.headerData(c, Qt::Horizontal).toString() == column)
                return model.index(record, c);
        }
        ADD_FAILURE() << "no column " << column.toStdString();
        return {};
    }

    TfrmTable* editor = nullptr;
};

// Select all in a cell whose whole text is selected marks every record.
TEST_F(DataGridInputTest, SelectAllInACellWhoseTextIsWhollySelectedMarksTheRecords)
{
    TklDBGrid* editing = editingGrid();
    ASSERT_NE(editing, nullptr);
    TklDBGrid& grid = *editing;
    ASSERT_EQ(grid.dataSet()->recordCount(), 3);
    ASSERT_TRUE(testsupport::focusWidget(grid));
    grid.setCurrentIndex(cell(grid, 1, "TXT"));
    testsupport::pressKey(Qt::Key_F2);
    TDBGridInplaceEdit* cellEditor = grid.InplaceEditor();
    ASSERT_NE(cellEditor, nullptr);
    ASSERT_TRUE(cellEditor->hasFocus());
    cellEditor->selectAll();

    testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRecords().Count(), 3);
    EXPECT_EQ(grid.dataSet()->displayText(1, 1), "second") << "the value is untouched";
}

// A double click on a text cell opens the text editor, on a LOB cell the LOB editor, whether the cell's editor
// already covers the cell or not.
TEST_F(DataGridInputTest, ADoubleClickOnATextOrLobCellOpensItsEditor)
{
    TklDBGrid* editing = editingGrid();
    ASSERT_NE(editing, nullptr);
    TklDBGrid& grid = *editing;
    const struct
    {
        const char* column;
        bool cellEditorFirst;
        const char* dialog;
    } cases[] = {
        { "TXT", false, "TfrmMemo" },
        { "TXT", true, "TfrmMemo" },
        { "DOC", false, "TfrmLob" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << (c.cellEditorFirst ? " under its cell editor" : ""));
        ASSERT_TRUE(testsupport::focusWidget(grid));
        const QModelIndex index = cell(grid, 0, c.column);
        grid.setCurrentIndex(index);
        if (c.cellEditorFirst) {
            testsupport::pressKey(Qt::Key_F2);
            ASSERT_NE(grid.InplaceEditor(), nullptr);
            ASSERT_TRUE(grid.InplaceEditor()->isVisible());
        }
        QStringList opened;
        {
            testsupport::RealDialogs dialogs([&opened](QWidget& dialog) {
                opened << dialog.metaObject()->className();
                testsupport::pressKey(Qt::Key_Escape);
            });
            testsupport::doubleClick(*grid.viewport(), grid.visualRect(index).center());
            EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 60000));
        }
        EXPECT_EQ(opened, QStringList { c.dialog });
    }
}

} // namespace
