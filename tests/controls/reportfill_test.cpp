/*
 * Checks the path from typed text to a finished report workbook: ReportInput turns text into a
 * typed cell value, FillReportSheet places header and body values by a layout, and the file name
 * helpers choose the template to open and the name to save under. Layout rows and columns count
 * from 1, while the sheet calls and record numbers count from 0, so expected positions are shifted
 * by one. One test saves a report and reads the file back.
 */
#include "controls/reports/xlsdef.h"
#include "controls/reports/xlsreport.h"
#include "platform/excel/workbook.h"
#include "xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::excel::CellValue;
using platform::excel::Workbook;
using testsupport::ReadWorkbook;
using testsupport::SheetCell;

namespace {

class ReportFillTest : public ::testing::Test
{
protected:
    // Template lookup searches the definition folder, so a form file left there would break the
    // lookups that expect no template.
    void SetUp() override { QDir(ReportDefinitionFolder()).removeRecursively(); }
    void TearDown() override { QDir(ReportDefinitionFolder()).removeRecursively(); }

    // Fills a sheet with records numbered from 1 in the first body cell of each record.
    static void fillNumbered(Workbook& book, const TReportLayout& layout, int records, bool headerLast,
        const std::function<std::optional<CellValue>(TklRepData)>& header)
    {
        TReportFill fill;
        fill.Records = records;
        fill.HeaderLast = headerLast;
        fill.HeaderValue = header;
        // The lambda refers to locals of this function, which works because FillReportSheet runs
        // before they go out of scope. Every cell in layout.Body gets the number, so with two
        // cells per record both show k + 1.
        fill.FillBody = [&](TReportBody& body) {
            for (int k = 0; k < records; ++k)
                for (const TColRec& cell : layout.Body)
                    body.Set(k, cell, CellValue::ofNumber(k + 1));
        };
        FillReportSheet(book.sheet(0), layout, fill);
    }

    QTemporaryDir dir;
};

TEST_F(ReportFillTest, TemplateBlockIsRepeatedAsOftenAsTheRecordsNeed)
{
    auto book = Workbook::blank();
    auto& sheet = book->sheet(0);
    // Rows 5 to 14 are the template block, and these two marks sit on its first and last row in
    // column J. That is beyond the layout's width of 8, so clearing the body spares them and their
    // copies show where each block landed.
    sheet.write(4, 9, CellValue::ofText("block top"));
    sheet.write(13, 9, CellValue::ofText("block end"));
    sheet.write(6, 1, CellValue::ofText("template text"));
    TReportLayout layout;
    layout.BodyTop = 5;
    layout.BodyCount = 10;
    layout.Body = { { 1, 1, rtSeq } };
    layout.Header = { { 1, 8, rtSchema } };
    // 25 records of one row need three blocks of 10, so the body area grows to rows 5 to 34: block
    // tops land on index 4, 14 and 24, and the last end mark on 33.
    fillNumbered(*book, layout, 25, false, [](TklRepData) { return CellValue::ofText("H"); });

    EXPECT_EQ(layout.RecordHeight(), 1);
    // Header cells count towards the width too: the body uses only column 1, the header cell lies
    // in column 8.
    EXPECT_EQ(layout.Width(), 8);
    EXPECT_EQ(sheet.value(14, 9).text, "block top");
    EXPECT_EQ(sheet.value(24, 9).text, "block top");
    EXPECT_EQ(sheet.value(33, 9).text, "block end");
    EXPECT_EQ(sheet.value(34, 9).kind, CellValue::Kind::Empty);
    // rows 5 to 29 are the body: numbered in column A, the other columns up to H emptied
    EXPECT_EQ(sheet.value(4, 0).number, 1);
    EXPECT_EQ(sheet.value(28, 0).number, 25);
    EXPECT_EQ(sheet.value(29, 0).kind, CellValue::Kind::Empty);
    EXPECT_EQ(sheet.value(6, 1).kind, CellValue::Kind::Empty);
    EXPECT_EQ(sheet.value(0, 7).text, "H");
}

TEST_F(ReportFillTest, RecordsTakeAsManyRowsAsTheirHighestCell)
{
    auto book = Workbook::blank();
    TReportLayout layout;
    layout.BodyTop = 3;
    // The second cell lies in row 2, so each record is two rows high: record 3 begins at row 3 + 3
    // * 2 = 9, which is index 8.
    layout.Body = { { 1, 1, rtSeq }, { 2, 2, rtSeq } };
    fillNumbered(*book, layout, 4, false, [](TklRepData) { return std::nullopt; });
    auto& sheet = book->sheet(0);
    // record 3 (from 0) starts at BODYTOP + 6
    EXPECT_EQ(sheet.value(2 + 6, 0).number, 4);
    EXPECT_EQ(sheet.value(2 + 7, 1).number, 4);
}

TEST_F(ReportFillTest, HeaderInsideTheBodyIsOverwrittenUnlessWrittenLast)
{
    TReportLayout layout;
    layout.BodyTop = 2;
    layout.Body = { { 1, 1, rtSeq } };
    // Header row 2 and the first body row at BODYTOP 2 are the same cell, A2, so whichever is
    // written last remains.
    layout.Header = { { 2, 1, rtSchema } };
    for (const bool last : { false, true }) {
        auto book = Workbook::blank();
        fillNumbered(*book, layout, 1, last, [](TklRepData) { return CellValue::ofText("HEAD"); });
        const CellValue value = book->sheet(0).value(1, 0);
        if (last)
            EXPECT_EQ(value.text, "HEAD");
        else
            EXPECT_EQ(value.number, 1);
    }
}

TEST_F(ReportFillTest, TypedInputBecomesNumbersAndDatesButNeverFormulas)
{
    struct Case
    {
        QString text;
        CellValue::Kind kind;
        // Compared only when the kind is Text; numbers, dates and empty cells are checked by kind
        // alone.
        QString shown;
    };
    // A date must exist in the calendar, so 2024-02-30 stays text. A leading apostrophe is dropped
    // and forces text, even for digits: '12 becomes the text 12. A leading minus makes a number
    // only if the rest is one, as in -3.5 against -abc.
    const Case cases[] = {
        { "12", CellValue::Kind::Number, {} },
        { "-3.5", CellValue::Kind::Number, {} },
        { "123456789012345", CellValue::Kind::Number, {} },
        // more digits than a cell's number shows: kept as text, every digit
        { "12345678901234567890123456789012345678", CellValue::Kind::Text, "12345678901234567890123456789012345678" },
        { "-1234567890123456.1234", CellValue::Kind::Text, "-1234567890123456.1234" },
        { "2024-01-05", CellValue::Kind::DateTime, {} },
        { "2024-02-30", CellValue::Kind::Text, "2024-02-30" },
        { "=1+1", CellValue::Kind::Text, "=1+1" },
        { "+A1", CellValue::Kind::Text, "+A1" },
        { "-abc", CellValue::Kind::Text, "-abc" },
        { "@SUM(A1)", CellValue::Kind::Text, "@SUM(A1)" },
        { "'=kept", CellValue::Kind::Text, "=kept" },
        { "'12", CellValue::Kind::Text, "12" },
        { "", CellValue::Kind::Empty, {} },
    };
    for (const Case& c : cases) {
        const CellValue value = ReportInput(c.text);
        EXPECT_EQ(value.kind, c.kind) << c.text.toStdString();
        if (c.kind == CellValue::Kind::Text)
            EXPECT_EQ(value.text, c.shown);
    }
}

TEST_F(ReportFillTest, TemplateWithTheTargetsExtensionIsPreferred)
{
    const QString folder = ReportDefinitionFolder();
    QDir().mkpath(folder);
    const auto touch = [](const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    EXPECT_EQ(ReportTemplateFile("form.XLS", dir.path() + "/out.XLSX"), QString());
    EXPECT_EQ(ReportTemplateFile(QString(), dir.path() + "/out.XLSX"), QString());
    // The order of creation matters: with only form.XLS present the name is used as given, and
    // once form.XLSX exists the target's extension wins.
    touch(folder + "form.XLS");
    EXPECT_EQ(ReportTemplateFile("form.XLS", dir.path() + "/out.XLSX"), folder + "form.XLS");
    touch(folder + "form.XLSX");
    EXPECT_EQ(ReportTemplateFile("form.XLS", dir.path() + "/out.XLSX"), folder + "form.XLSX");
    // a path with a folder is used as it stands, apart from the extension
    touch(dir.path() + "/own.xlsx");
    EXPECT_EQ(ReportTemplateFile(dir.path() + "/own.xls", dir.path() + "/out.xlsx"), dir.path() + "/own.xlsx");
}

TEST_F(ReportFillTest, OldFormatNamesGetTheWorkbookExtensionAndANote)
{
    QString note;
    EXPECT_EQ(ReportWorkbookFile("/a/r.xlsx", note), "/a/r.xlsx");
    EXPECT_EQ(ReportWorkbookFile(QString(), note), QString());
    // The same string is passed to each call, so this has to be checked before the old-format name
    // fills it.
    EXPECT_TRUE(note.isEmpty());
    // The new extension keeps the capitals of the old one.
    EXPECT_EQ(ReportWorkbookFile("/a/r.XLS", note), "/a/r.XLSX");
    EXPECT_TRUE(note.contains(".xlsx"));
}

TEST_F(ReportFillTest, SavedReportReadsBackWithItsTypesAndReplacesTheOldFile)
{
    const QString target = dir.path() + "/new/folder/report.xlsx";
    QDir().mkpath(dir.path() + "/new/folder");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // These bytes are no workbook, so the file can only read back properly if saving replaced
        // them.
        old.write("old");
    }
    auto book = OpenReportWorkbook(QString(), target);
    TReportLayout layout;
    layout.BodyTop = 2;
    layout.Body = { { 1, 1, rtSeq }, { 1, 2, rtComment }, { 1, 3, rtCreateDate } };
    TReportFill fill;
    fill.Records = 2;
    fill.HeaderValue = [](TklRepData) { return CellValue::ofBoolean(true); };
    layout.Header = { { 1, 1, rtLogging } };
    fill.FillBody = [&](TReportBody& body) {
        body.Set(0, layout.Body[0], ReportInput("1"));
        body.Set(0, layout.Body[1], ReportInput("=HYPERLINK(\"x\")"));
        body.Set(0, layout.Body[2], ReportInput("2023-04-01"));
        body.Set(1, layout.Body[1], ReportInput("日本語"));
    };
    FillReportSheet(book->sheet(0), layout, fill);
    SaveReportWorkbook(*book, target);

    QString error;
    // Types are taken from the saved file, not from the book in memory, so a value that changed
    // type while being saved is noticed. Record 0 sits in row 2 and record 1 in row 3.
    const QJsonObject read = ReadWorkbook(target, &error);
    ASSERT_FALSE(read.isEmpty()) << error.toStdString();
    const QString sheet = read["sheets"].toArray().at(0).toObject().value("name").toString();
    EXPECT_EQ(SheetCell(read, sheet, "A1").value("type").toString(), "b");
    EXPECT_EQ(SheetCell(read, sheet, "A2").value("type").toString(), "n");
    EXPECT_EQ(SheetCell(read, sheet, "B2").value("type").toString(), "s");
    EXPECT_EQ(SheetCell(read, sheet, "B2").value("value").toString(), "=HYPERLINK(\"x\")");
    EXPECT_EQ(SheetCell(read, sheet, "C2").value("type").toString(), "d");
    EXPECT_EQ(SheetCell(read, sheet, "B3").value("value").toString(), "日本語");
}

} // namespace
