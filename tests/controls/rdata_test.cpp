/*
 * Exercises the query result frame, first through its static functions that rewrite SQL text and
 * then live on a SCOTT connection. Live tests pass a statement through the fixture, which
 * prepares, binds and opens it, then act on the frame or type into its grid and read the tables
 * back with separate queries. A statement log shows what was sent and sees only what runs after
 * its creation, so its place in a test matters. Scripted answers take care of message boxes. Two
 * tests in between cover the LOB dialog, which needs no connection.
 */
#include "controls/flob.h"
#include "controls/rdata.h"
#include "dialogscript.h"
#include "embeddedfixture.h"
#include "platform/db/recorder.h"
#include "printtextcapture.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/kloption.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::db;

TEST(ResultFrameText, CommentsGoOnlyOutsideLiteralsAndNames)
{
    // A line comment ends before its line break and a break inside a block comment survives, so
    // the text keeps its line count. In the last case the doubled quote does not end the literal,
    // which is why the first -- stays and the second goes.
    const struct
    {
        const char* sql;
        const char* stripped;
    } cases[] = {
        { "SELECT A -- note\nFROM T", "SELECT A \nFROM T" },
        { "SELECT '--x', \"/*y*/\" FROM T", "SELECT '--x', \"/*y*/\" FROM T" },
        { "SELECT /* a\nb */ A FROM T", "SELECT \n A FROM T" },
        { "SELECT 'it''s -- here' FROM T -- gone", "SELECT 'it''s -- here' FROM T " },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfraData::StripComments(QString::fromUtf8(c.sql)), QString::fromUtf8(c.stripped)) << c.sql;
}

TEST(ResultFrameText, SortReplacesOnlyTheTopLevelOrderBy)
{
    // The closing semicolon has to go, since the new clause is appended at the end. An ORDER BY
    // within parentheses or a literal is left alone, while a top-level one is found in lower case
    // and across a line break too.
    const struct
    {
        const char* text;
        bool desc;
        const char* sorted;
    } cases[] = {
        { "SELECT * FROM ORDERS ORDER BY ID;", false, "SELECT * FROM ORDERS ORDER BY 2" },
        { "SELECT RANK() OVER (ORDER BY SAL) R FROM EMP", true,
            "SELECT RANK() OVER (ORDER BY SAL) R FROM EMP ORDER BY 2 DESC" },
        { "SELECT 'ORDER BY' X FROM DUAL\norder\n by X", false, "SELECT 'ORDER BY' X FROM DUAL ORDER BY 2" },
        { "SELECT ';' FROM DUAL", false, "SELECT ';' FROM DUAL ORDER BY 2" },
        { "SELECT A FROM (SELECT A FROM T ORDER BY A)", false,
            "SELECT A FROM (SELECT A FROM T ORDER BY A) ORDER BY 2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfraData::SortedText(QString::fromUtf8(c.text), "2", c.desc), QString::fromUtf8(c.sorted)) << c.text;
}

TEST(ResultFrameText, RowLimitIsAWholeNumber)
{
    // The wrapped form applies ROWNUM to the finished inner result; surrounding spaces are trimmed
    // from the number.
    EXPECT_EQ(
        TfraData::RowLimitedText("SELECT * FROM EMP;", " 50 "), "SELECT * FROM (SELECT * FROM EMP) WHERE ROWNUM <= 50");
    // The limit is put into the statement as text, so anything that is not purely a whole number
    // must be refused before it gets there.
    for (const char* bad : { "5 OR 1=1", "1.5", "", "-3" })
        EXPECT_THROW(TfraData::RowLimitedText("SELECT 1 FROM DUAL", bad), DatabaseError) << bad;
}

namespace {

class ResultFrameTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        // The options are global and one test lowers DataColWidthV, so they are set anew for each
        // test, before the frame is created.
        GlobalOption.UpdateMode = true;
        GlobalOption.ShowNull = true;
        GlobalOption.PasteDialog = false;
        GlobalOption.PasteColumn = 0;
        GlobalOption.PasteTitle = tmColumnName;
        GlobalOption.DataColWidthV = 30;
        GlobalOption.TempDir = m_dir->path() + "/temp/";
        frame = std::make_unique<TfraData>();
        frame->setConnection(scott.get());
    }

    void run(const QString& sql)
    {
        frame->setSQL(sql);
        frame->Prepare();
        // Values can be set only once Prepare has made the parameters known, and must be there
        // before Open. They go by position; a missing entry in binds counts as 0.
        for (int i = 0; i < frame->query().params().count(); ++i)
            frame->query().params()[i].setAsInteger(binds.value(i));
        frame->Open();
    }

    // The frame as a table editor's data page on the table, with editing on, showing the query's rows.
    void editTable(const QString& table, const QString& sql)
    {
        // Owner kind, table name and edit button come first so that Prepare and Open already find
        // them.
        frame->setOwnerKind(TDataOwnerKind::TableEditor);
        frame->TableName = table;
        frame->btnUpdate->setChecked(true);
        run(sql);
    }

    // The frame shown in a window of its own, active, and its vertical grid.
    TklDBGrid& shownGrid(int width)
    {
        frame->resize(width, 400);
        frame->show();
        // A widget gets keyboard focus only in an active window, and the typing tests find the
        // cell editor through the application's focus widget.
        QApplication::setActiveWindow(frame.get());
        return *frame->grdData1;
    }

    // Members are destroyed in reverse order, so the frame, which was given a plain pointer to the
    // connection, goes before it.
    std::unique_ptr<Connection> scott;
    std::unique_ptr<TfraData> frame;
    QList<int> binds;
};

} // namespace

TEST_F(ResultFrameTest, SortKeepsTheBindsAndTogglesTheDirection)
{
    binds = { 20 };
    run("SELECT EMPNO, ENAME FROM EMP WHERE DEPTNO = :D ORDER BY EMPNO; -- emps");
    // Created after the first run, so that the log holds just the statements sent by sorting.
    StatementLog log;
    // Columns count from zero here but from one in ORDER BY, so column 1 becomes ORDER BY 2. The
    // second call on the same column turns the direction round.
    frame->SortByColumn(1);
    frame->SortByColumn(1);
    ASSERT_EQ(log.entries().size(), 2);
    EXPECT_EQ(log.entries()[0].sql, "SELECT EMPNO, ENAME FROM EMP WHERE DEPTNO = :D ORDER BY 2");
    EXPECT_EQ(log.entries()[1].sql, "SELECT EMPNO, ENAME FROM EMP WHERE DEPTNO = :D ORDER BY 2 DESC");
    EXPECT_EQ(log.entries()[1].params[0].second.toInt(), 20);
    // Of the names in department 20, SMITH is last in the alphabet and so comes first in
    // descending order.
    EXPECT_EQ(frame->dataSet().displayText(0, 1), "SMITH");
    // Changing to another column starts ascending again.
    frame->SortByColumn(0);
    EXPECT_EQ(log.entries().last().sql, "SELECT EMPNO, ENAME FROM EMP WHERE DEPTNO = :D ORDER BY 1");
}

TEST_F(ResultFrameTest, TableEditorsLimitTheRowsAndAggregatesKeepTheBinds)
{
    frame->setOwnerKind(TDataOwnerKind::TableEditor);
    frame->setRowLimitText("3");
    frame->TableName = "SCOTT.EMP";
    binds = { 1000 };
    StatementLog log;
    run("SELECT T.*, ROWID FROM EMP T WHERE SAL > :S");
    EXPECT_EQ(log.texts().first(), "SELECT * FROM (SELECT T.*, ROWID FROM EMP T WHERE SAL > :S) WHERE ROWNUM <= 3");
    EXPECT_EQ(frame->dataSet().recordCount(), 3);

    testsupport::DialogScript script;
    script.message(QStringLiteral("\"SAL\"列の件数 = "), IDOK);
    log.clear();
    // Index 5 is SAL, counting the columns of EMP from zero.
    frame->ShowAggregate(TfraData::TAggregate::Count, 5);
    ASSERT_FALSE(log.entries().isEmpty());
    // The aggregate is built on the statement without the row limit, so it covers all matching
    // rows and not just the three fetched. The bind is still in the text and must be sent again.
    EXPECT_EQ(log.entries()[0].sql, "SELECT COUNT(SAL) FROM (SELECT T.*, ROWID FROM EMP T WHERE SAL > :S)");
    EXPECT_EQ(log.entries()[0].params[0].second.toInt(), 1000);
    EXPECT_TRUE(script.asked()[0].text.endsWith(value(*scott, "SELECT COUNT(SAL) FROM EMP WHERE SAL > 1000")));
}

TEST_F(ResultFrameTest, CopiesEveryRecordWithTitlesAndQuotedValues)
{
    exec(*scott, "CREATE TABLE CT (A VARCHAR2(20), B NUMBER(5,2))");
    exec(*scott, "INSERT INTO CT VALUES ('x\"y', 0.5)");
    exec(*scott, "INSERT INTO CT VALUES ('a,b', NULL)");
    run("SELECT * FROM CT ORDER BY A");
    QString text;
    int records = 0;
    ASSERT_TRUE(frame->ClipboardText(true, u'\t', text, records));
    // A value containing a quote is enclosed and its quotes doubled, so x"y becomes "x""y". The
    // comma in a,b needs no quoting because the separator is a tab, and a null gives an empty
    // field. The record count leaves out the title line.
    EXPECT_EQ(text, "A\tB\r\na,b\t\r\n\"x\"\"y\"\t0.5\r\n");
    EXPECT_EQ(records, 2);

    testsupport::DialogScript script;
    script.message(QStringLiteral("クリップボードに出力しました。"), IDOK);
    // The button has to produce the same text as the direct call with titles and a tab.
    frame->btnCopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

TEST_F(ResultFrameTest, EditsAreWrittenAndColumnWidthsKeptPerTable)
{
    exec(*scott, "CREATE TABLE WT (ID NUMBER(5), NAME VARCHAR2(30))");
    exec(*scott, "INSERT INTO WT VALUES (1, 'one')");
    frame->setOwnerKind(TDataOwnerKind::TableEditor);
    frame->TableName = "SCOTT.WT";
    run("SELECT T.*, ROWID FROM WT T");
    EXPECT_EQ(frame->grdData1->dataLink().fieldCount(), 2); // the ROWID is hidden
    // The text goes into the current record's buffer and reaches the table with post; characters
    // outside ASCII also test the conversion both ways.
    frame->dataSet().setFieldText(1, QStringLiteral("日本語"));
    frame->dataSet().post();
    EXPECT_EQ(value(*scott, "SELECT NAME FROM WT"), QStringLiteral("日本語"));

    frame->grdData1->setColumnWidth(1, 123);
    // Prepare saves the widths of the columns still on show, so the file can be read before the
    // query is opened again. Open then restores them, which the last check reads from the grid.
    frame->Prepare();
    QFile file(frame->ColumnWidthFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << frame->ColumnWidthFile().toStdString();
    EXPECT_TRUE(file.readAll().contains("NAME=123"));
    frame->Open();
    EXPECT_EQ(frame->grdData1->columnWidth(1), 123);
}

// A table editor's data page limits its rows by wrapping its statement; the rows stay editable, keys typed into a
// cell replace the cell's text and moving to another record writes the record.
TEST_F(ResultFrameTest, TableEditorRowsLimitedStayEditableFromTheKeyboard)
{
    exec(*scott, "CREATE TABLE KT (ID NUMBER(5), NAME VARCHAR2(30))");
    exec(*scott, "INSERT INTO KT VALUES (1, 'one')");
    exec(*scott, "INSERT INTO KT VALUES (2, 'second')");
    // The limit is far above the two rows, so it changes the form of the statement without hiding
    // a record.
    frame->setRowLimitText("1000");
    editTable("SCOTT.KT", R"(SELECT "ID", "NAME", ROWID FROM "SCOTT"."KT" ORDER BY 1)");
    ASSERT_TRUE(frame->dataSet().canModify());
    TklDBGrid& grid = shownGrid(600);
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 1));
    // F2 opens the cell's editor and moves the focus to it. The check below stops the test if the
    // focus stayed on the grid, since the keys would then go to the wrong widget.
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, &grid);
    QTest::keyClicks(editor, "two");
    // Down leaves the cell for the next record, and that move is what posts the change.
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(value(*scott, "SELECT NAME FROM KT WHERE ID = 1"), "two");
}

// Numbers of 38 digits and NUMBER(20,4) values are shown, sorted, copied and typed into cells with every digit.
TEST_F(ResultFrameTest, NumbersKeepEveryDigitShownSortedCopiedAndTyped)
{
    exec(*scott, "CREATE TABLE NT (ID NUMBER(2), BIG NUMBER(38), AMT NUMBER(20,4))");
    // The first two rows differ only in the last digit of BIG and of AMT. A double holds about 16
    // digits and would treat them as equal, so the sort order below depends on exact comparison.
    exec(*scott, "INSERT INTO NT VALUES (1, 12345678901234567890123456789012345678, 1234567890123456.1235)");
    exec(*scott, "INSERT INTO NT VALUES (2, 12345678901234567890123456789012345677, 1234567890123456.1234)");
    exec(*scott, "INSERT INTO NT VALUES (3, -99999999999999999999999999999999999999, 0.0001)");
    editTable("SCOTT.NT", R"(SELECT "ID", "BIG", "AMT", ROWID FROM "SCOTT"."NT" ORDER BY 1)");
    const DataSet& data = frame->dataSet();
    const auto ids = [&] {
        QStringList shown;
        for (int r = 0; r < data.recordCount(); ++r)
            shown.append(data.displayText(r, 0));
        return shown.join(u',');
    };
    frame->SortByColumn(1);
    EXPECT_EQ(ids(), "3,2,1");
    frame->SortByColumn(2);
    EXPECT_EQ(ids(), "3,2,1");
    // Besides checking the descending order 1,2,3, this puts record 1 in the first grid row, where
    // the edits below expect it.
    frame->SortByColumn(2);
    EXPECT_EQ(ids(), "1,2,3");

    QString text;
    int records = 0;
    ASSERT_TRUE(frame->ClipboardText(false, u',', text, records));
    EXPECT_EQ(text,
        "1,12345678901234567890123456789012345678,1234567890123456.1235\r\n"
        "2,12345678901234567890123456789012345677,1234567890123456.1234\r\n"
        "3,-99999999999999999999999999999999999999,0.0001\r\n");

    TklDBGrid& grid = shownGrid(900);
    grid.setFocus();
    const struct
    {
        int column;
        const char* typed;
    } edits[] = {
        { 1, "98765432109876543210987654321098765432" },
        { 2, "9999999999999999.9999" },
    };
    // Each round goes back to row 0, because the Down key of the round before moved to the next
    // record.
    for (const auto& edit : edits) {
        grid.setCurrentIndex(grid.model()->index(0, edit.column));
        QTest::keyClick(&grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, &grid);
        QTest::keyClicks(editor, edit.typed);
        QTest::keyClick(editor, Qt::Key_Down);
    }
    EXPECT_EQ(rows(*scott, "SELECT BIG, AMT FROM NT WHERE ID = 1"),
        (QList<QStringList> { { "98765432109876543210987654321098765432", "9999999999999999.9999" } }));
}

// A posted record shows what the server stored, not the text typed: a number rounded to its column's scale, a CHAR
// padded; a BINARY_FLOAT shows the digits of its own precision.
TEST_F(ResultFrameTest, APostedRecordShowsWhatTheServerStored)
{
    exec(*scott, "CREATE TABLE PT (ID NUMBER(2), AMT NUMBER(20,4), CODE CHAR(4), F BINARY_FLOAT)");
    exec(*scott, "INSERT INTO PT VALUES (1, 1, 'a', 1/3)");
    exec(*scott, "INSERT INTO PT VALUES (2, 2, 'b', 0.1)");
    editTable("SCOTT.PT", R"(SELECT "ID", "AMT", "CODE", "F", ROWID FROM "SCOTT"."PT" ORDER BY 1)");
    TklDBGrid& grid = shownGrid(900);
    // Nine significant digits are enough to tell any two single-precision numbers apart, so 1/3
    // appears as 0.333333343 and 0.1 as 0.100000001.
    EXPECT_EQ(grid.model()->index(0, 3).data().toString(), "0.333333343");
    EXPECT_EQ(grid.model()->index(1, 3).data().toString(), "0.100000001");
    grid.setFocus();
    const struct
    {
        int column;
        const char* typed;
        const char* shown;
    } edits[] = {
        { 1, "1.23456789", "1.2346" },
        { 2, "ab", "ab  " },
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.typed);
        grid.setCurrentIndex(grid.model()->index(0, edit.column));
        QTest::keyClick(&grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, &grid);
        QTest::keyClicks(editor, edit.typed);
        QTest::keyClick(editor, Qt::Key_Down);
        // Down has moved on by now, so the cell is read after its record was posted. 1.23456789
        // must have become 1.2346 at scale 4, and "ab" must be filled up to four characters.
        EXPECT_EQ(grid.model()->index(0, edit.column).data().toString(), edit.shown);
    }
    EXPECT_EQ(rows(*scott, "SELECT AMT, CODE FROM PT WHERE ID = 1"), (QList<QStringList> { { "1.2346", "ab  " } }));
}

// The transposed grid's narrow record column cuts a date, a timestamp and a zone with an ellipsis, so that the cut
// value does not read as another.
TEST_F(ResultFrameTest, TheTransposedGridCutsDatesAndTimesWithAnEllipsis)
{
    exec(*scott, "CREATE TABLE CT (D DATE, TS TIMESTAMP(9) WITH TIME ZONE, TXT VARCHAR2(40))");
    exec(*scott,
        "INSERT INTO CT VALUES (TIMESTAMP '2026-01-02 10:20:30', TIMESTAMP '2026-01-02 10:20:30.123456789 Asia/Tokyo', "
        "'a rather long text that does not fit')");
    run("SELECT D, TS, TXT FROM CT");
    frame->btnGridType->trigger();
    TklDBGrid& grid = frame->visibleGrid();
    ASSERT_EQ(&grid, static_cast<TklDBGrid*>(frame->grdData2));
    frame->resize(600, 300);
    frame->show();
    // The sample text is as long as a date with the first digit of its hour, so none of the three
    // values fits the column.
    frame->grdData2->setDefaultRecordWidth(QFontMetrics(grid.font()).horizontalAdvance("2026/01/02 1"));
    QStringList drawn;
    // One record with three fields is on show, so three drawn texts are expected, in field order.
    for (const testsupport::DrawnText& text : testsupport::TextsOfWidget(*grid.viewport()))
        drawn << text.text;
    ASSERT_EQ(drawn.size(), 3) << drawn.join(" | ").toStdString();
    EXPECT_TRUE(drawn[0].endsWith(u'…')) << drawn[0].toStdString();
    EXPECT_TRUE(drawn[1].startsWith("2026/01/") && drawn[1].endsWith(u'…')) << drawn[1].toStdString();
    EXPECT_FALSE(drawn[2].endsWith(u'…')) << "a text is cut as it is";
}

// A timestamp's fraction is shown and copied to its column's precision and typed into a cell with every digit.
TEST_F(ResultFrameTest, TimestampsShowCopyAndTakeTheirColumnsDigits)
{
    exec(*scott, "CREATE TABLE TST (ID NUMBER(2), T9 TIMESTAMP(9), T3 TIMESTAMP(3))");
    // Both columns get the same nine-digit fraction; the one declared with three digits keeps
    // .123.
    exec(*scott,
        "INSERT INTO TST VALUES (1, TIMESTAMP '2024-01-01 10:00:00.123456789', TIMESTAMP '2024-01-01 "
        "10:00:00.123456789')");
    editTable("SCOTT.TST", R"(SELECT "ID", "T9", "T3", ROWID FROM "SCOTT"."TST" ORDER BY 1)");
    QString text;
    int records = 0;
    ASSERT_TRUE(frame->ClipboardText(false, u',', text, records));
    EXPECT_TRUE(text.startsWith("1,2024/01/01 10:00:00.123456789,2024/01/01 10:00:00.123\r\n")) << text.toStdString();

    TklDBGrid& grid = shownGrid(900);
    EXPECT_EQ(grid.model()->index(0, 1).data().toString(), "2024/01/01 10:00:00.123456789");
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 1));
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, &grid);
    // Selecting everything first makes the typed timestamp replace the old one completely.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "2025/02/03 04:05:06.987654321");
    // The table has a single record, so the edit must be written even though no record follows.
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(value(*scott, "SELECT TO_CHAR(T9, 'YYYY-MM-DD HH24:MI:SS.FF9') FROM TST WHERE ID = 1"),
        "2025-02-03 04:05:06.987654321");
}

// The column-width cap keeps long texts narrow, but a date or time shows whole, with its fraction and zone.
TEST_F(ResultFrameTest, DateAndTimeColumnsAreNotCutByTheWidthCap)
{
    // The timestamp's text has 36 characters and S has 60, so both exceed the cap and the
    // different treatment comes from the column type.
    GlobalOption.DataColWidthV = 10;
    run("SELECT TIMESTAMP '2024-01-01 10:00:00.123456789 +09:00' T, RPAD('x', 60, 'x') S FROM DUAL");
    const TklDBGrid& grid = *frame->grdData1;
    const QFontMetrics metrics(grid.font());
    const QString stamp = grid.model()->index(0, 0).data().toString();
    EXPECT_TRUE(stamp.endsWith("+09:00")) << stamp.toStdString();
    // The widths are measured with the grid's own font, which makes the comparison independent of
    // the font in use.
    EXPECT_GE(grid.columnWidth(0), metrics.horizontalAdvance(stamp));
    EXPECT_LT(grid.columnWidth(1), metrics.horizontalAdvance(grid.model()->index(0, 1).data().toString()));
}

// The date picker sets a cell's date and time to the second: a timestamp keeps its fraction and a zoned one its zone,
// which the grid shows and takes typed after the time.
TEST_F(ResultFrameTest, DatePickerAndZonesKeepTheValuesFractionAndZone)
{
    exec(*scott, "CREATE TABLE PT (ID NUMBER(2), T9 TIMESTAMP(9), TZ TIMESTAMP(6) WITH TIME ZONE, D DATE)");
    // The first row has a named zone and the second an offset, to show that each form is kept as
    // it was stored.
    exec(*scott,
        "INSERT INTO PT VALUES (1, TIMESTAMP '2024-01-01 10:00:00.123456789', TIMESTAMP '2024-01-01 10:00:00.5 "
        "Asia/Tokyo', DATE '2024-01-01')");
    exec(*scott, "INSERT INTO PT VALUES (2, NULL, TIMESTAMP '2024-06-01 08:00:00 -03:30', NULL)");
    editTable("SCOTT.PT", R"(SELECT "ID", "T9", "TZ", "D", ROWID FROM "SCOTT"."PT" ORDER BY 1)");
    TklDBGrid& grid = shownGrid(1200);
    EXPECT_EQ(grid.model()->index(0, 2).data().toString(), "2024/01/01 10:00:00.500000 Asia/Tokyo");
    EXPECT_EQ(grid.model()->index(1, 2).data().toString(), "2024/06/01 08:00:00.000000 -03:30");
    grid.setFocus();
    // The columns cover a timestamp with nine digits, one with a zone and a plain date. All three
    // take the same way through the picker.
    for (const int column : { 1, 2, 3 }) {
        SCOPED_TRACE(column);
        grid.setCurrentIndex(grid.model()->index(0, column));
        QTest::keyClick(&grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, &grid);
        // The button sits inside the cell editor, so it can be looked up only after F2 has opened
        // the editor.
        auto* ellipsis = editor->findChild<QToolButton*>();
        ASSERT_NE(ellipsis, nullptr);
        QTest::mouseClick(ellipsis, Qt::LeftButton);
        ASSERT_TRUE(frame->dtpInputDate->hasFocus());
        // a year on
        QTest::keyClick(frame->dtpInputDate, Qt::Key_Home);
        // Up steps the section under the cursor, which Home has placed on the year, so 2024
        // becomes 2025 and the rest stays.
        QTest::keyClick(frame->dtpInputDate, Qt::Key_Up);
        // Return hands the picked value to the cell, and the Down key sent to the grid afterwards
        // posts the record.
        QTest::keyClick(frame->dtpInputDate, Qt::Key_Return);
        QTest::keyClick(&grid, Qt::Key_Down);
    }
    grid.setCurrentIndex(grid.model()->index(1, 2));
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, &grid);
    // The typed fraction .25 is stored as .250000 in a column of six digits, and the new offset
    // replaces the old one.
    QTest::keyClicks(editor, "2024/06/02 09:15:00.25 +05:30");
    // This is the last record, so the move that posts it goes upwards.
    QTest::keyClick(editor, Qt::Key_Up);
    // The picker leaves fraction and zone as they were. The nulls of the second record stay null,
    // because only its TZ was edited.
    EXPECT_EQ(rows(*scott,
                  "SELECT TO_CHAR(T9, 'YYYY-MM-DD HH24:MI:SS.FF9'), TO_CHAR(TZ, 'YYYY-MM-DD HH24:MI:SS.FF6 TZR'), "
                  "TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS') FROM PT ORDER BY ID"),
        (QList<QStringList> {
            { "2025-01-01 10:00:00.123456789", "2025-01-01 10:00:00.500000 Asia/Tokyo", "2025-01-01 00:00:00" },
            { "<null>", "2024-06-02 09:15:00.250000 +05:30", "<null>" } }));
}

TEST_F(ResultFrameTest, ReadOnlyResultTurnsEditModeOffWithAWarning)
{
    run("SELECT DEPTNO, COUNT(*) N FROM EMP GROUP BY DEPTNO");
    testsupport::DialogScript script;
    script.message(QStringLiteral("この結果セットには書き込み出来ません。"), IDOK);
    frame->btnUpdate->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to act as a user's click
    // would.
    frame->btnUpdateClick();
    EXPECT_FALSE(frame->btnUpdate->isChecked());
    EXPECT_FALSE(frame->btnIns->isEnabled());
}

TEST(LobDialog, DumpsSixteenBytesALine)
{
    EXPECT_EQ(TfrmLob::HexDump({}), "");
    EXPECT_EQ(TfrmLob::HexDump(QByteArray("\x01\xab", 2)), "01 AB");
    // A full line of 16 bytes ends with a line break, so 32 bytes give two, whereas the two-byte
    // dump above has none.
    const QString two = TfrmLob::HexDump(QByteArray(32, '\x10'));
    EXPECT_EQ(two.count(u'\n'), 2);
    EXPECT_TRUE(two.endsWith(u'\n'));
    EXPECT_EQ(TfrmLob::StreamText(TfrmLob::TextStream(QStringLiteral("日本"), true), true), QStringLiteral("日本"));
    // Without the flag a character takes two bytes, low byte first. The explicit length keeps the
    // zero byte in the expected array.
    EXPECT_EQ(TfrmLob::TextStream("A", false), QByteArray("A\0", 2));
}

TEST(LobDialog, PicksThePageByTheValue)
{
    // For a binary field the leading bytes decide: BM selects the bitmap page, FF D8 the JPEG page
    // and other bytes the binary page. An empty value opens the text page even there.
    const struct
    {
        QByteArray value;
        bool binaryField;
        bool textField;
        const char* page;
    } cases[] = {
        { "BM\x01", true, false, "BMPイメージ" },
        { "\xFF\xD8\x01", true, false, "JPEGイメージ" },
        { "\x01\x02", true, false, "バイナリ値" },
        { "", true, false, "文字列" },
        { "a\0", false, true, "文字列" },
    };
    for (auto c : cases) {
        TfrmLob dialog(c.value, c.binaryField, c.textField, false);
        dialog.ChoosePage();
        EXPECT_EQ(dialog.pagData->tabText(dialog.pagData->currentIndex()), QString::fromUtf8(c.page));
        // The tab for other contents is offered for binary fields only, whichever page was chosen.
        EXPECT_EQ(dialog.pagData->isTabVisible(dialog.pagData->indexOf(dialog.tabOther)), c.binaryField);
    }
}

TEST_F(ResultFrameTest, TheEditButtonOfACollectionColumnOpensItsRows)
{
    exec(*scott, "CREATE TYPE TAGS_T AS TABLE OF VARCHAR2(10)");
    exec(*scott, "CREATE TABLE TAGGED (ID NUMBER, TAGS TAGS_T) NESTED TABLE TAGS STORE AS TAGGED_TAGS");
    exec(*scott, "INSERT INTO TAGGED VALUES (1, TAGS_T('red', 'blue'))");
    frame->setOwnerKind(TDataOwnerKind::TableEditor);
    frame->TableName = "SCOTT.TAGGED";
    run("SELECT T.*, ROWID FROM TAGGED T");
    TklDBGrid& grid = frame->visibleGrid();
    EXPECT_EQ(grid.Columns()[1].ButtonStyle, cbsEllipsis);
    // EditCell works on the selected column, so TAGS has to be selected first; its rows then
    // appear in a nested grid.
    grid.setSelectedIndex(1);
    frame->EditCell();
    ASSERT_EQ(grid.NestedGrids().size(), 1);
    const DataSet& tags = *grid.NestedGrids()[0]->dataSet();
    ASSERT_EQ(tags.recordCount(), 2);
    EXPECT_EQ(tags.displayText(1, 0), "blue");
}

// The SQL window's query of a whole table is editable by ROWID as the table editor's data page is; the ROWID
// stays hidden. A result that cannot be written releases the edit button and the grids stop editing.
TEST_F(ResultFrameTest, TheEditButtonFollowsWhetherTheResultCanBeWritten)
{
    frame->setOwnerKind(TDataOwnerKind::SqlWindow);
    frame->btnUpdate->setChecked(true);
    StatementLog log;
    run("SELECT * FROM EMP WHERE EMPNO = 7369;");
    // Oracle does not accept a bare star next to another column, so the star is qualified with the
    // table name before ROWID is added. The closing semicolon is dropped.
    EXPECT_EQ(log.texts().first(), "SELECT EMP.*, ROWID FROM EMP WHERE EMPNO = 7369");
    ASSERT_TRUE(frame->dataSet().canModify());
    EXPECT_TRUE(frame->btnUpdate->isChecked());
    EXPECT_TRUE(frame->grdData1->Options() & dgEditing);
    // EMP has eight columns; a ninth would mean that the added ROWID had become visible.
    EXPECT_EQ(frame->grdData1->dataLink().fieldCount(), 8);
    frame->dataSet().setFieldText(frame->dataSet().fieldIndex("ENAME"), "SMYTHE");
    frame->dataSet().post();
    EXPECT_EQ(value(*scott, "SELECT ENAME FROM EMP WHERE EMPNO = 7369"), "SMYTHE");

    exec(*scott, "CREATE VIEW EMP_DEPT AS SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO");
    for (const char* sql : { "SELECT DEPTNO, COUNT(*) N FROM EMP GROUP BY DEPTNO", "SELECT * FROM EMP_DEPT" }) {
        SCOPED_TRACE(sql);
        // The run before released the button, so it is pressed again for each statement.
        frame->btnUpdate->setChecked(true);
        run(sql);
        // Being read-only must not keep the result from opening; just the editing is withdrawn.
        ASSERT_TRUE(frame->dataSet().isActive());
        EXPECT_FALSE(frame->btnUpdate->isChecked());
        EXPECT_FALSE(frame->grdData1->Options() & dgEditing);
        EXPECT_FALSE(frame->btnIns->isEnabled());
    }

    // A statement that fails with the ROWID runs again as written, and that error is the one shown.
    frame->btnUpdate->setChecked(true);
    log.clear();
    testsupport::DialogScript script;
    script.message(QStringLiteral("ORA-00942"), IDOK);
    EXPECT_THROW(run("SELECT * FROM NO_SUCH_TABLE"), EAbort);
    EXPECT_EQ(log.texts(),
        (QStringList { "SELECT NO_SUCH_TABLE.*, ROWID FROM NO_SUCH_TABLE", "SELECT * FROM NO_SUCH_TABLE" }));
    // Two statements failed but only one message may appear. After it the failure goes on as
    // EAbort, which is why run throws.
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_TRUE(script.asked()[0].text.contains("ORA-00942"));
}

// The titles carry the column menu (sorting by the column under the pointer), the indicator the record menu.
TEST_F(ResultFrameTest, TitlesAndIndicatorOpenTheirPopupMenus)
{
    run("SELECT EMPNO, ENAME FROM EMP");
    frame->resize(500, 300);
    frame->show();
    // The event is sent to the header's viewport, because a scroll area gets its pointer events
    // there and the section positions use the same coordinates.
    const auto rightClick = [](QHeaderView* header, const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &event);
    };
    QHeaderView* titles = frame->grdData1->horizontalHeader();
    // Three pixels past the section's start lies safely inside the title of the second column.
    rightClick(titles, QPoint(titles->sectionViewportPosition(1) + 3, 3));
    ASSERT_TRUE(frame->popColumn->isVisible());
    frame->popColumn->close();
    StatementLog log;
    // The menu is already closed, so the column must have been remembered when it opened; ORDER BY
    // 2 stands for ENAME, the title that was clicked.
    frame->popColumn->actions().first()->trigger();
    ASSERT_FALSE(log.texts().isEmpty());
    EXPECT_EQ(log.texts().first(), "SELECT EMPNO, ENAME FROM EMP ORDER BY 2");

    QHeaderView* indicator = frame->grdData1->verticalHeader();
    rightClick(indicator, QPoint(3, indicator->sectionViewportPosition(0) + 3));
    EXPECT_TRUE(frame->popRecord->isVisible());
    frame->popRecord->close();
}
