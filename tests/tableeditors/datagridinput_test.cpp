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
#include <QClipboard>
#include <QPointer>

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
        return editingGrid("NOTES");
    }

    // The editable grid of the data page of one of SCOTT's tables; null when the page did not open.
    TklDBGrid* editingGrid(const QString& table)
    {
        editor = openEditor<TfrmTable>(*scott(), 45, "SCOTT", table, omData);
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

// The main window's 編集 → コピー and 編集 → 削除 act on the records selected in the grid, as the grid's own keys do,
// also while the cell's editor has the focus.
TEST_F(DataGridInputTest, TheEditMenuCopiesAndDeletesTheSelectedRecords)
{
    TklDBGrid* editing = editingGrid();
    ASSERT_NE(editing, nullptr);
    TklDBGrid& grid = *editing;
    ASSERT_TRUE(testsupport::focusWidget(grid));
    grid.setCurrentIndex(cell(grid, 0, "TXT"));
    testsupport::pressKey(Qt::Key_F2);
    ASSERT_NE(grid.InplaceEditor(), nullptr);
    grid.InplaceEditor()->selectAll();
    testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(grid.SelectedRecords().Count(), 3);
    ASSERT_TRUE(grid.InplaceEditor()->hasFocus());

    QApplication::clipboard()->clear();
    testsupport::pressKey(Qt::Key_E, Qt::AltModifier);
    testsupport::pressKey(Qt::Key_C);
    const QString copied = QApplication::clipboard()->text();
    for (const char* text : { "first", "second", "third" })
        EXPECT_TRUE(copied.contains(text)) << copied.toStdString();

    ASSERT_EQ(grid.SelectedRecords().Count(), 3);
    testsupport::pressKey(Qt::Key_E, Qt::AltModifier);
    testsupport::pressKey(Qt::Key_D);
    EXPECT_EQ(grid.dataSet()->recordCount(), 0);
}

// In a value being edited, select all selects the value's text, not the records; a typed value not yet posted is
// asked about when the window closes: キャンセル keeps the window and the typed text, はい stores it.
TEST_F(DataGridInputTest, ATypedValueIsSelectedByCtrlAAndAskedAboutAtClose)
{
    TklDBGrid* editing = editingGrid();
    ASSERT_NE(editing, nullptr);
    TklDBGrid& grid = *editing;
    ASSERT_TRUE(testsupport::focusWidget(grid));
    grid.setCurrentIndex(cell(grid, 1, "TXT"));
    testsupport::pressKey(Qt::Key_F2);
    TDBGridInplaceEdit* cellEditor = grid.InplaceEditor();
    ASSERT_NE(cellEditor, nullptr);
    // F2 again: the caret goes to the end of the value, which the typing then extends
    testsupport::pressKey(Qt::Key_F2);
    testsupport::typeText("X");
    testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.SelectedRecords().Count(), 0);
    EXPECT_EQ(cellEditor->selectedText(), "secondX");

    QPointer<TfrmTable> window = editor;
    {
        testsupport::DialogScript dialogs;
        dialogs.message("編集中のデータは保存されていません。", IDCANCEL);
        window->FormFrame()->close();
        EXPECT_TRUE(dialogs.done());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(value(window->Connection().dbsMain, "SELECT TXT FROM NOTES WHERE ID = 2"), "second");

    testsupport::DialogScript dialogs;
    dialogs.message("編集中のデータは保存されていません。", IDYES);
    TfrmObject& connection = window->Connection();
    window->FormFrame()->close();
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(value(connection.dbsMain, "SELECT TXT FROM NOTES WHERE ID = 2"), "secondX");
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

// A value with a zone of its own shows the zone, however long its name, and a change of its seconds alone keeps
// the zone: the instant moves by one second, not by the zone's hours.
TEST_F(DataGridInputTest, ChangingTheSecondsOfAZonedValueKeepsItsZone)
{
    TfrmObject* window = scott();
    window->ExecuteSQL("CREATE TABLE ZONED (ID NUMBER(2) PRIMARY KEY, TS TIMESTAMP(6) WITH TIME ZONE)");
    window->ExecuteSQL(
        "INSERT INTO ZONED VALUES (1, TIMESTAMP '2026-01-02 10:20:30.123456 America/Argentina/Buenos_Aires')");
    window->ExecuteSQL("INSERT INTO ZONED VALUES (2, TIMESTAMP '2026-01-02 10:20:30.123456 +05:45')");
    window->ExecuteSQL("COMMIT");
    TklDBGrid* editing = editingGrid("ZONED");
    ASSERT_NE(editing, nullptr);
    TklDBGrid& grid = *editing;
    EXPECT_EQ(cell(grid, 1, "TS").data().toString(), "2026/01/02 10:20:30.123456 +05:45");
    const QString shown = "2026/01/02 10:20:30.123456 America/Argentina/Buenos_Aires";
    ASSERT_TRUE(testsupport::focusWidget(grid));
    grid.setCurrentIndex(cell(grid, 0, "TS"));
    testsupport::pressKey(Qt::Key_F2);
    TDBGridInplaceEdit* cellEditor = grid.InplaceEditor();
    ASSERT_NE(cellEditor, nullptr);
    EXPECT_EQ(cellEditor->text(), shown);
    // the second digit of the seconds becomes 1: F2 again puts the caret at the end of the text
    testsupport::pressKey(Qt::Key_F2);
    for (qsizetype i = shown.size(); i > 19; --i)
        testsupport::pressKey(Qt::Key_Left);
    testsupport::pressKey(Qt::Key_Backspace);
    testsupport::typeText("1");
    // moving to another record writes this one
    testsupport::pressKey(Qt::Key_Down);
    const auto stored = rows(
        *logon("SCOTT", "tiger"), "SELECT TO_CHAR(TS, 'YYYY-MM-DD HH24:MI:SS.FF6 TZR') FROM ZONED ORDER BY ID", {});
    EXPECT_EQ(stored,
        (QList<QStringList> { { "2026-01-02 10:20:31.123456 America/Argentina/Buenos_Aires" },
            { "2026-01-02 10:20:30.123456 +05:45" } }));
}

} // namespace
