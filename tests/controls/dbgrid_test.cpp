#include "controls/kldbgrid.h"
#include "dialogscript.h"
#include "embeddedfixture.h"
#include "realinput.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/editcommands.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

class DBGridTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        exec(*scott, "CREATE TABLE GT (A VARCHAR2(20), B VARCHAR2(40), C CLOB, D NUMBER(5))");
        exec(*scott, "INSERT INTO GT VALUES ('a1', 'he said \"hi\"', 'long', 1)");
        exec(*scott, "INSERT INTO GT VALUES ('a2', 'two' || CHR(13) || CHR(10) || 'lines', NULL, NULL)");
        exec(*scott, "INSERT INTO GT VALUES ('a3', 'b,3', 'x', 3)");
        scott->commit();
        data.query().setConnection(scott.get());
    }

    void open(const QString& sql)
    {
        data.query().setSql(sql);
        data.open();
        grid.setDataSet(&data);
        grid.setOptions(grid.Options() | dgMultiSelect);
    }

    void selectRecords(std::initializer_list<int> records)
    {
        for (int r : records) {
            data.moveTo(r);
            grid.SelectedRecords().SetCurrentRowSelected(true);
        }
    }

    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        grid.handleGridKey(&event);
    }

    std::unique_ptr<Connection> scott;
    DataSet data;
    TklDBGridV grid;
};

} // namespace

TEST_F(DBGridTest, CopiesTheBlockAsTabSeparatedLines)
{
    open("SELECT A, B, C, D FROM GT ORDER BY A");
    selectRecords({ 2, 0, 1 });
    EXPECT_EQ(grid.SelectedRecords().Items(0), data.bookmark(0));
    EXPECT_EQ(grid.SelectedRecords().Items(2), data.bookmark(2));

    grid.setFieldRange(1, 2);
    const QString middle = "\"he said \"\"hi\"\"\"\t\r\n\"two\nlines\"\t\r\nb,3\t\r\n";
    EXPECT_EQ(grid.blockText(), middle);
    grid.setFieldRange(2, 1);
    EXPECT_EQ(grid.blockText(), middle);
    grid.setFieldRange(3, 3);
    EXPECT_EQ(grid.blockText(), "1\r\n\r\n3\r\n");

    grid.SelectedRecords().Clear();
    selectRecords({ 2 });
    grid.setWholeRecords(true);
    EXPECT_EQ(grid.blockText(), "a3\tb,3\t\t3");

    // Without selected records the current cell's value goes alone, unquoted.
    grid.SelectedRecords().Clear();
    data.moveTo(0);
    grid.setSelectedIndex(1);
    grid.SelectedRecords().Clear();
    grid.CopyBlock();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "he said \"hi\"");
}

TEST_F(DBGridTest, DateColumnsAreWideEnoughForTheWholeValue)
{
    grid.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)); // every character as wide as a digit
    open("SELECT TO_DATE('2024/12/31 12:16:05', 'YYYY/MM/DD HH24:MI:SS') AS D, "
         "CAST(TO_DATE('2024/12/31 12:16:05', 'YYYY/MM/DD HH24:MI:SS') AS TIMESTAMP) AS T FROM DUAL");
    const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    for (int column : { 0, 1 }) {
        const QString text = data.displayText(0, column);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.endsWith(column == 0 ? "12:16:05" : "12:16:05.000000"));
        EXPECT_GE(grid.columnWidth(column), grid.fontMetrics().horizontalAdvance(text) + margin);
    }
}

// A number without a precision is wider than its field's width; cut, it would show only its last digits.
TEST_F(DBGridTest, NumberColumnsAreWideEnoughForTheirValues)
{
    const auto expectWholeValues = [&] {
        const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
        for (int column : { 0, 1, 2 }) {
            const QString text = grid.model()->index(0, column).data().toString();
            SCOPED_TRACE(text.toStdString());
            EXPECT_GE(text.size(), 12);
            EXPECT_GE(grid.columnWidth(column), grid.fontMetrics().horizontalAdvance(text) + margin);
        }
    };
    // the rows are there when the grid gets the dataset
    open("SELECT STDDEV(SAL) S, 1/3 T, 123456789012345 U FROM SCOTT.EMP");
    expectWholeValues();
    // the grid shows the dataset before its rows come
    data.close();
    data.open();
    expectWholeValues();
}

TEST_F(DBGridTest, PastesTabSeparatedLinesAsNewRecords)
{
    exec(*scott, "CREATE TABLE PT (X VARCHAR2(20), Y NUMBER(5))");
    GlobalOption.UpdateToCommit = true;
    open("SELECT P.*, ROWID FROM PT P");
    // A quoted value with a doubled quote, and a line with more values than the table has fields.
    QGuiApplication::clipboard()->setText("p1\t1\r\n\"q\"\"2\"\t2\t99");
    grid.PasteRecords();
    // The last line end leaves a new, empty record open; it is never written.
    EXPECT_EQ(data.state(), DataSetState::Insert);
    EXPECT_FALSE(data.modified());
    auto other = logon("SCOTT", "tiger");
    EXPECT_EQ(
        rows(*other, "SELECT X, Y FROM PT ORDER BY X DESC"), (QList<QStringList> { { "q\"2", "2" }, { "p1", "1" } }));
    data.cancel();
}

TEST_F(DBGridTest, ShiftArrowsExtendTheRecordsFromTheAnchorAndShrinkBackTowardIt)
{
    exec(*scott, "CREATE TABLE MANY (N NUMBER(5))");
    exec(*scott, "INSERT INTO MANY SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 12");
    open("SELECT N FROM MANY ORDER BY N");
    data.moveTo(5);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down, Qt::ShiftModifier);
    auto selected = [this] {
        QList<int> records;
        for (int i = 0; i < grid.SelectedRecords().Count(); ++i)
            records << data.indexOf(grid.SelectedRecords().Items(i));
        return records;
    };
    EXPECT_EQ(selected(), (QList<int> { 5, 6, 7, 8 }));
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QList<int> { 5, 6, 7 }));
    EXPECT_EQ(data.current(), 7);
    key(Qt::Key_Down);
    EXPECT_TRUE(selected().isEmpty());

    // Right at the last column keeps it, resets the range to it and selects the current record.
    key(Qt::Key_Right);
    EXPECT_EQ(grid.FieldStart(), 0);
    EXPECT_EQ(selected(), QList<int> { 8 });
}

TEST_F(DBGridTest, EditsPostWhenTheUserLeavesTheRecordAndCommitAsTheOptionSays)
{
    exec(*scott, "CREATE TABLE ET (X VARCHAR2(20))");
    exec(*scott, "INSERT INTO ET VALUES ('one')");
    exec(*scott, "INSERT INTO ET VALUES ('two')");
    scott->commit();
    for (const bool commit : { true, false }) {
        GlobalOption.UpdateToCommit = commit;
        open("SELECT E.*, ROWID FROM ET E ORDER BY X");
        data.setFieldText(0, commit ? "uno" : "eins");
        key(Qt::Key_Down);
        EXPECT_EQ(data.state(), DataSetState::Browse);
        EXPECT_FALSE(scott->autoCommit());
        auto other = logon("SCOTT", "tiger");
        EXPECT_EQ(value(*other, QStringLiteral("SELECT COUNT(*) FROM ET WHERE X = '%1'").arg(commit ? "uno" : "eins")),
            commit ? "1" : "0");
        scott->rollback();
    }
}

TEST_F(DBGridTest, CtrlDeleteAsksAndDeletesTheSelectedRecords)
{
    exec(*scott, "CREATE TABLE DT (X NUMBER(5))");
    exec(*scott, "INSERT INTO DT SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 4");
    open("SELECT T.*, ROWID FROM DT T ORDER BY X");
    selectRecords({ 1, 3 });
    testsupport::DialogScript script;
    const QString question = QStringLiteral("選択されたレコードをすべて削除してよいですか？");
    script.message(question, IDCANCEL).message(question, IDOK);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(data.recordCount(), 4);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows(*scott, "SELECT X FROM DT ORDER BY X"), (QList<QStringList> { { "1" }, { "3" } }));
    EXPECT_EQ(grid.SelectedRecords().Count(), 0);
}

TEST_F(DBGridTest, TheRowsInsideACollectionOpenInAGridOfTheirOwn)
{
    exec(*scott, "CREATE TYPE ADDR_T AS OBJECT (STREET VARCHAR2(30), ZIP NUMBER(5))");
    exec(*scott, "CREATE TYPE ADDRS_T AS TABLE OF ADDR_T");
    exec(*scott, "CREATE TYPE PHONES_T AS VARRAY(3) OF VARCHAR2(20)");
    exec(*scott,
        "CREATE TABLE HOMES (ID NUMBER, ADDRS ADDRS_T, PHONES PHONES_T) NESTED TABLE ADDRS STORE AS HOMES_ADDRS");
    exec(*scott,
        "INSERT INTO HOMES VALUES (1, ADDRS_T(ADDR_T('Main St', 12345), NULL, ADDR_T('通り', NULL)), "
        "PHONES_T('555-1234', NULL))");
    exec(*scott, "INSERT INTO HOMES VALUES (2, NULL, PHONES_T())");
    open("SELECT ID, ADDRS, PHONES FROM HOMES ORDER BY ID");
    grid.show();
    auto rowsOf = [](DataSet& rows) {
        QList<QStringList> texts;
        for (int r = 0; r < rows.recordCount(); ++r) {
            QStringList record;
            for (int f = 0; f < rows.fieldCount(); ++f)
                record.append(rows.isNull(r, f) ? "<null>" : rows.displayText(r, f));
            texts.append(record);
        }
        return texts;
    };

    EXPECT_FALSE(grid.ShowPopupEditor(0));
    EXPECT_TRUE(grid.NestedGrids().isEmpty());
    ASSERT_TRUE(grid.ShowPopupEditor(1));
    ASSERT_EQ(grid.NestedGrids().size(), 1);
    DataSet& addrs = *grid.NestedGrids()[0]->dataSet();
    EXPECT_EQ(addrs.field(0).column.name, "STREET");
    EXPECT_EQ(addrs.field(1).column.name, "ZIP");
    EXPECT_EQ(
        rowsOf(addrs), (QList<QStringList> { { "Main St", "12345" }, { "<null>", "<null>" }, { "通り", "<null>" } }));
    EXPECT_FALSE(addrs.canModify());
    EXPECT_TRUE(grid.NestedGrids()[0]->window()->isVisible());

    EXPECT_TRUE(grid.ShowPopupEditor(1));
    EXPECT_EQ(grid.NestedGrids().size(), 1) << "the grid already showing the rows is brought up";

    // Without an EditButtonClick handler the edit button opens the rows of the current cell.
    grid.setSelectedIndex(2);
    grid.editButtonClicked();
    ASSERT_EQ(grid.NestedGrids().size(), 2);
    DataSet& phones = *grid.NestedGrids()[1]->dataSet();
    EXPECT_EQ(phones.field(0).column.name, "COLUMN_VALUE");
    EXPECT_EQ(rowsOf(phones), (QList<QStringList> { { "555-1234" }, { "<null>" } }));

    data.moveTo(1);
    ASSERT_TRUE(grid.ShowPopupEditor(1));
    ASSERT_TRUE(grid.ShowPopupEditor(2));
    ASSERT_EQ(grid.NestedGrids().size(), 4);
    EXPECT_EQ(grid.NestedGrids()[2]->dataSet()->recordCount(), 0) << "a null nested table has no rows";
    EXPECT_EQ(grid.NestedGrids()[3]->dataSet()->recordCount(), 0);

    data.close();
    EXPECT_TRUE(grid.NestedGrids().isEmpty()) << "closing the owner's rows frees its nested grids";
}

// The view makes a pressed indicator cell current before the grid hears of the press; Shift+click still selects
// from the record that was current before.
TEST_F(DBGridTest, ShiftClickOnTheIndicatorSelectsTheRangeOfRecords)
{
    open("SELECT A, B, C, D FROM GT ORDER BY A");
    grid.resize(400, 300);
    grid.show();
    QHeaderView* indicator = grid.verticalHeader();
    const auto click = [&](int record, Qt::KeyboardModifiers modifiers) {
        const QPoint at(
            indicator->width() / 2, indicator->sectionViewportPosition(record) + indicator->sectionSize(record) / 2);
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, modifiers, at);
    };
    click(0, Qt::NoModifier);
    click(2, Qt::ShiftModifier);
    ASSERT_EQ(grid.SelectedRecords().Count(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(grid.SelectedRecords().Contains(data.bookmark(r))) << r;
    EXPECT_EQ(data.current(), 2);
    EXPECT_TRUE(grid.wholeRecords());
}

// A right click in a cell being edited shows the program's own commands, not the toolkit's.
TEST_F(DBGridTest, TheCellEditorsPopupMenuIsTheProgramsOwn)
{
    open("SELECT A, B, C, D FROM GT ORDER BY A");
    grid.resize(400, 300);
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 0));
    QTest::keyClick(&grid, Qt::Key_F2);
    TDBGridInplaceEdit* editor = grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    QStringList items;
    QTimer::singleShot(0, [&items] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                items.append(action->text());
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), editor->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(editor, &event);
    EXPECT_EQ(items,
        (QStringList { "元に戻す(&U)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "削除(&D)", "すべて選択(&L)" }));
}

TEST_F(DBGridTest, SelectAllInACellEditorTakesItsTextFirstThenMarksEveryRecord)
{
    open("SELECT A, B, C, D FROM GT ORDER BY A");
    QMainWindow main;
    TklEditCommands commands(&main);
    grid.resize(400, 300);
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 1));
    QTest::keyClick(&grid, Qt::Key_F2);
    TDBGridInplaceEdit* editor = grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    editor->setSelection(0, 1);

    commands.actEditSelectAllExecute();
    EXPECT_EQ(editor->selectedText(), editor->text()) << "a partial selection grows to the whole value";
    EXPECT_EQ(grid.SelectedRecords().Count(), 0);

    commands.actEditSelectAllExecute();
    EXPECT_EQ(grid.SelectedRecords().Count(), 3) << "the second select all marks every record";
}

// A column title dragged to another place takes its column there, and the column stays there when the query is
// opened again.
TEST_F(DBGridTest, ADraggedColumnStaysWhereItWasPutAfterTheQueryIsReopened)
{
    open("SELECT A, B, D FROM GT ORDER BY A");
    grid.resize(600, 200);
    ASSERT_TRUE(testsupport::activateWindow(grid));
    const auto titles = [this] {
        QStringList list;
        for (int column = 0; column < grid.model()->columnCount(); ++column)
            list << grid.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        return list;
    };
    QHeaderView* header = grid.horizontalHeader();
    const int y = header->height() / 2;
    const QPoint from(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, y);
    const QPoint to(header->sectionViewportPosition(2) + header->sectionSize(2) - 3, y);
    testsupport::drag(*header->viewport(), from, to);
    EXPECT_EQ(titles(), (QStringList { "B", "D", "A" }));
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 2), Qt::DisplayRole).toString(), "a1")
        << "the values moved too";
    data.close();
    data.open();
    EXPECT_EQ(titles(), (QStringList { "B", "D", "A" }));
}
