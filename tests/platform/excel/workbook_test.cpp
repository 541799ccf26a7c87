/*
 * Writes workbooks through NewWorkbook or Workbook, saves them into a temporary folder and reads
 * them back with testsupport::ReadWorkbook, so that the file itself is judged and not the object
 * that made it. The result is a JSON tree: sheetOf picks a sheet by position, SheetCell a cell by
 * sheet name and cell name. Writes count rows and columns from zero, so write(1, 0) is looked up
 * as A2. A book must be saved before it is read back, and sheet positions must be looked up again
 * after a copy or removal.
 */
#include "platform/excel/newworkbook.h"
#include "platform/excel/sheetgrid.h"
#include "platform/excel/workbook.h"
#include "xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::excel;
using testsupport::ReadWorkbook;
using testsupport::SheetCell;

namespace {

// An index past the last sheet gives an empty object, so a missing sheet fails the comparison that
// follows instead of crashing.
QJsonObject sheetOf(const QJsonObject& book, int index)
{
    return book.value("sheets").toArray().at(index).toObject();
}

// A template made by the independent writer: a styled title, a shared text, a formula, a column width and
// a second sheet.
void makeTemplate(const QString& fileName)
{
    // The lines stay at the left margin because Python takes indentation as syntax. The target
    // path arrives as sys.argv[1].
    const char* script = R"PY(
import sys, openpyxl
from openpyxl.styles import Font, Border, Side
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "表紙"
ws["A1"] = "定義書"
ws["A1"].font = Font(bold=True)
ws["B2"] = "=1+1"
ws["A3"] = "項目"
ws["A3"].border = Border(bottom=Side(style="thin"))
ws["B3"] = 10
ws.column_dimensions["A"].width = 30
ws2 = wb.create_sheet("Data")
ws2["A1"] = "other"
wb.save(sys.argv[1])
)PY";
    QString error;
    // A failed ASSERT leaves only this function; the calling test runs on and then fails at
    // opening the file.
    ASSERT_TRUE(testsupport::RunOpenpyxl(script, { fileName }, nullptr, &error)) << error.toStdString();
}

} // namespace

TEST(SheetNames, AreCleanedCutAndMadeUnique)
{
    // Forbidden characters are dropped, not replaced, and so are quotes at the ends. The last name
    // is cut to its first 31 characters.
    const struct
    {
        const char* name;
        const char* clean;
    } cases[] = {
        { "TABLE.SCOTT", "TABLE.SCOTT" },
        { "a[b]c:d*e?f/g\\h", "abcdefgh" },
        { "'quoted'", "quoted" },
        { "", "Sheet1" },
        { "PACKAGE BODY.A_VERY_LONG_OWNER_NAME_INDEED", "PACKAGE BODY.A_VERY_LONG_OWNER_" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanSheetName(QString::fromUtf8(c.name)), QString::fromUtf8(c.clean)) << c.name;
    const QString longName = QStringLiteral("PACKAGE BODY.A_VERY_LONG_OWNER_NAME");
    const QString first = UniqueSheetName(longName, {});
    // Both names are the same once cut to 31 characters, so the suffix has to fit inside the
    // limit: 28 characters kept plus the 3 of "(2)".
    const QString second = UniqueSheetName(longName + "2", { first });
    EXPECT_EQ(first.size(), 31);
    EXPECT_EQ(second, first.left(28) + "(2)");
    // Taken names are compared without regard to case, so 1 and 2 are both used up; the result
    // keeps the spelling asked for.
    EXPECT_EQ(UniqueSheetName("sheet1", { "Sheet1", "SHEET1(2)" }), "sheet1(3)");
}

// Column letters count in 26s without a zero digit: AD is 1 * 26 + 4 = 30, which is index 29. XFD
// is the last column, so XFE must be refused, and A0 too because written rows start at 1.
TEST(SheetNames, CellNamesRoundTrip)
{
    EXPECT_EQ(ColumnName(0), "A");
    EXPECT_EQ(ColumnName(29), "AD");
    EXPECT_EQ(ColumnName(255), "IV");
    EXPECT_EQ(ColumnName(MaxColumns - 1), "XFD");
    int row = 0;
    int column = 0;
    ASSERT_TRUE(ParseCellName("AD17", row, column));
    EXPECT_EQ(row, 16);
    EXPECT_EQ(column, 29);
    EXPECT_FALSE(ParseCellName("XFE1", row, column));
    EXPECT_FALSE(ParseCellName("A0", row, column));
}

class WorkbookFiles : public testing::Test
{
protected:
    // Each test gets its own fixture object, hence its own folder, which is deleted together with
    // its files when the test ends.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(WorkbookFiles, NewWorkbookKeepsEveryValueItsType)
{
    // The folder "out" does not exist yet; the test relies on the workbook creating it.
    const QString file = path("out/new.xlsx");
    {
        NewWorkbook book(file, "結果", true);
        book.setColumnTextFormat(1);
        book.setColumnWidth(1, 25);
        // Texts that a spreadsheet could take for a formula by their first character. They must
        // come back with type "s" and unchanged.
        const QString formulaLike[] = { "=SUM(A1:A2)", "+1", "-2", "@A1" };
        book.write(0, 0, CellValue::ofNumber(1.5));
        book.write(0, 1, CellValue::ofText("日本語テキスト"));
        book.write(0, 2, CellValue::ofBoolean(true));
        book.write(0, 3, CellValue::ofDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))));
        book.write(0, 4, CellValue::ofDateTime(QDateTime(QDate(1999, 12, 31), QTime(0, 0))));
        for (int i = 0; i < 4; ++i)
            book.write(1, i, CellValue::ofText(formulaLike[i]));
        book.write(2, 0, CellValue::empty());
        // MaxRows and MaxColumns are the first indexes out of range. The refused writes must leave
        // the book fit for the save below.
        EXPECT_THROW(book.write(MaxRows, 0, CellValue::ofNumber(1)), WorkbookError);
        EXPECT_THROW(book.write(0, MaxColumns, CellValue::ofNumber(1)), WorkbookError);
        EXPECT_FALSE(QFile::exists(file)) << "nothing is in place before the save";
        book.save();
    }
    QString error;
    const QJsonObject read = ReadWorkbook(file, &error);
    ASSERT_FALSE(read.isEmpty()) << error.toStdString();
    EXPECT_EQ(sheetOf(read, 0).value("name").toString(), "結果");
    const struct
    {
        const char* cell;
        const char* type;
        // Kept as a JSON value so that the comparison covers the type too: the text "1.5" would
        // not equal the number 1.5.
        QJsonValue value;
    } cells[] = {
        { "A1", "n", 1.5 },
        { "B1", "s", QStringLiteral("日本語テキスト") },
        { "C1", "b", true },
        { "D1", "d", "2024-02-29T13:45:10" },
        { "E1", "d", "1999-12-31T00:00:00" },
        { "A2", "s", "=SUM(A1:A2)" },
        { "B2", "s", "+1" },
        { "C2", "s", "-2" },
        { "D2", "s", "@A1" },
    };
    for (const auto& c : cells) {
        const QJsonObject cell = SheetCell(read, "結果", c.cell);
        EXPECT_EQ(cell.value("type").toString(), c.type) << c.cell;
        EXPECT_EQ(cell.value("value"), c.value) << c.cell;
    }
    // Writing an empty value leaves no cell at all in the file, not a cell with an empty text.
    EXPECT_TRUE(SheetCell(read, "結果", "A3").isEmpty());
    EXPECT_EQ(sheetOf(read, 0).value("formats").toObject().value("B1").toString(), "@");
    EXPECT_NEAR(sheetOf(read, 0).value("widths").toObject().value("B").toDouble(), 25.71, 0.01)
        << "the width as the file keeps it, with the cell padding";
}

TEST_F(WorkbookFiles, AWorkbookNeverSavedLeavesNoFile)
{
    const QString file = path("dropped.xlsx");
    {
        NewWorkbook book(file, "Sheet1", true);
        book.write(0, 0, CellValue::ofNumber(1));
    }
    EXPECT_FALSE(QFile::exists(file));
    // Hidden files are listed as well, so a temporary file with a leading dot would also be
    // noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(WorkbookFiles, TemplateIsFilledKeepingWhatItHolds)
{
    const QString form = path("form.xlsx");
    makeTemplate(form);
    std::unique_ptr<Workbook> book = Workbook::open(form);
    ASSERT_EQ(book->sheetNames(), QStringList({ "表紙", "Data" }));
    Worksheet& sheet = book->sheet(0);
    EXPECT_EQ(sheet.value(0, 0).text, "定義書") << "shared texts are read";
    EXPECT_EQ(sheet.value(2, 1).number, 10);
    sheet.write(3, 0, CellValue::ofText("=HYPERLINK(\"x\")"));
    sheet.write(3, 1, CellValue::ofNumber(42));
    sheet.write(3, 2, CellValue::ofBoolean(false));
    sheet.write(3, 3, CellValue::ofDateTime(QDateTime(QDate(2020, 1, 2), QTime(0, 0))));
    // The block of row 3 (title and border) repeated below.
    sheet.copyRows(2, 1, 5, 3);
    // The copy goes in at position 0, which moves the original to 1 and "Data" to 2; that is why
    // "Data" is looked up by name before its removal. Since the copy is made after the writes and
    // copyRows, it starts out with the filled cells.
    const int copy = book->copySheet(0, 0, "表紙");
    book->renameSheet(copy, "TABLE.SCOTT");
    book->sheet(copy).write(0, 0, CellValue::ofText("コピー"));
    book->removeSheet(book->sheetIndex("Data"));
    book->setActiveSheet(copy);
    const QString out = path("filled.xlsx");
    book->save(out);

    QString error;
    const QJsonObject read = ReadWorkbook(out, &error);
    ASSERT_FALSE(read.isEmpty()) << error.toStdString();
    ASSERT_EQ(read.value("sheets").toArray().size(), 2);
    EXPECT_EQ(sheetOf(read, 0).value("name").toString(), "TABLE.SCOTT");
    EXPECT_TRUE(sheetOf(read, 0).value("active").toBool());
    EXPECT_EQ(sheetOf(read, 1).value("name").toString(), "表紙");
    // A1 was overwritten in the copy only. The original must keep its text even though both sheets
    // began with the same one.
    EXPECT_EQ(SheetCell(read, "表紙", "A1").value("value").toString(), "定義書");
    EXPECT_EQ(SheetCell(read, "表紙", "B2").value("type").toString(), "f") << "the template's formula stays";
    EXPECT_EQ(SheetCell(read, "表紙", "A4").value("type").toString(), "s");
    EXPECT_EQ(SheetCell(read, "表紙", "A4").value("value").toString(), "=HYPERLINK(\"x\")");
    EXPECT_EQ(SheetCell(read, "表紙", "B4").value("value").toDouble(), 42);
    // Compared as a whole value, because toBool() would also give false for a missing cell.
    EXPECT_EQ(SheetCell(read, "表紙", "C4").value("value"), QJsonValue(false));
    EXPECT_EQ(SheetCell(read, "表紙", "D4").value("value").toString(), "2020-01-02T00:00:00");
    EXPECT_EQ(SheetCell(read, "表紙", "A6").value("value").toString(), "項目");
    EXPECT_EQ(SheetCell(read, "表紙", "B6").value("value").toDouble(), 10);
    EXPECT_EQ(SheetCell(read, "TABLE.SCOTT", "A1").value("value").toString(), "コピー");
    EXPECT_EQ(SheetCell(read, "TABLE.SCOTT", "A3").value("value").toString(), "項目");
    EXPECT_DOUBLE_EQ(sheetOf(read, 1).value("widths").toObject().value("A").toDouble(), 30);
}

TEST_F(WorkbookFiles, ABlankWorkbookIsAWorkbook)
{
    std::unique_ptr<Workbook> book = Workbook::blank();
    book->sheet(0).write(0, 0, CellValue::ofText("x"));
    // XML readers turn a plain CR or CRLF into LF, so these line ends survive only if the writer
    // escapes them. Both the independent reader and Workbook::open must return them unchanged.
    book->sheet(0).write(1, 0, CellValue::ofText("line 1\r\nline 2\r"));
    book->renameSheet(0, "a/b");
    book->save(path("blank.xlsx"));
    const QJsonObject read = ReadWorkbook(path("blank.xlsx"));
    EXPECT_EQ(SheetCell(read, "ab", "A1").value("value").toString(), "x");
    EXPECT_EQ(SheetCell(read, "ab", "A2").value("value").toString(), "line 1\r\nline 2\r");
    EXPECT_EQ(Workbook::open(path("blank.xlsx"))->sheet(0).value(1, 0).text, "line 1\r\nline 2\r");
    // A workbook has to keep at least one sheet, so removing the last one throws.
    EXPECT_THROW(book->removeSheet(0), WorkbookError);
}

TEST_F(WorkbookFiles, WhatIsNoWorkbookIsRefused)
{
    QFile text(path("not.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // Starts with the two letters that open a zip file, so a check of those alone would let it
    // through.
    text.write("PK not really");
    text.close();
    EXPECT_THROW(Workbook::open(text.fileName()), WorkbookError);
    EXPECT_THROW(Workbook::open(path("missing.xlsx")), WorkbookError);
}
