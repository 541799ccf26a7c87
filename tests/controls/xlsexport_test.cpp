#include "controls/fxlssql.h"
#include "controls/klstdctl.h"
#include "controls/rdata.h"
#include "dialogscript.h"
#include "embeddedfixture.h"
#include "shell/forms/klmessage.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kloption.h"
#include "xlsxreader.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace platform::db;
using testsupport::ReadWorkbook;
using testsupport::SheetCell;

namespace {

// What the user types into the export dialog.
struct ExportChoice
{
    QString file;
    QString sheet;
    QString form;
    int column = 0;
    QString row = "1";
    int direction = 0;
    int titles = 0;
};

// A cell of a workbook as it should be read back: its type ("s", "n", "d") and value.
struct ExpectedCell
{
    const char* cell;
    const char* type;
    QJsonValue value;
};

void expectCells(const QJsonObject& book, std::initializer_list<ExpectedCell> cells)
{
    for (const ExpectedCell& cell : cells) {
        const QJsonObject read = SheetCell(book, "Sheet1", cell.cell);
        EXPECT_EQ(read.value("type").toString(), cell.type) << cell.cell;
        EXPECT_EQ(read.value("value"), cell.value) << cell.cell;
    }
}

class ExcelExportTest : public EmbeddedTest
{
protected:
    void SetUp() override
    {
        EmbeddedTest::SetUp();
        scott = logon("SCOTT", "tiger");
        GlobalOption.ExcelExt = ".XLSX";
        ExcelFileFilter = QStringLiteral("Excelファイル(*.xlsx)|*.xlsx");
        GlobalOption.ExcelDir = m_dir->path() + "/out/";
        GlobalOption.ExcelDialog = false;
        GlobalOption.ExcelRefresh = false;
        GlobalOption.ExcelSheet.clear();
        GlobalOption.ExcelForm.clear();
        frame = std::make_unique<TfraData>();
        frame->setConnection(scott.get());
        frame->TableName = "SQL";
        exec(*scott,
            "CREATE TABLE XT (ID NUMBER(4), NAME VARCHAR2(30), AMOUNT NUMBER(10,2), BIG NUMBER(20), "
            "BORN DATE, CODE RAW(4), NOTE CLOB)");
        exec(*scott,
            "INSERT INTO XT VALUES (1, '=1+1', 12.5, 12345678901234567, "
            "TO_DATE('2024-02-29 13:45:10', 'YYYY-MM-DD HH24:MI:SS'), HEXTORAW('0AFF'), 'long text')");
        exec(*scott,
            "INSERT INTO XT VALUES (2, '日本語\n二行', -3, NULL, TO_DATE('2001-01-01', 'YYYY-MM-DD'), NULL, NULL)");
    }

    void run(const QString& sql)
    {
        frame->setSQL(sql);
        frame->Prepare();
        frame->Open();
    }

    // Answers the export dialog with the choice and presses its start button.
    static std::function<int(QDialog&)> choose(const ExportChoice& c)
    {
        return [c](QDialog& dialog) {
            auto& x = static_cast<TfrmXlsSQL&>(dialog);
            if (!c.file.isNull())
                x.txtSaveFile->setText(c.file);
            x.txtSheet->setText(c.sheet);
            x.txtFormFile->setText(c.form);
            x.cmbColumn->setCurrentIndex(c.column);
            x.txtRow->setText(c.row);
            x.rdoExcel->button(c.direction)->setChecked(true);
            x.rdoExcelTitle->button(c.titles)->setChecked(true);
            x.btnOk->click();
            return x.result();
        };
    }

    QJsonObject exportWith(const ExportChoice& choice, const QString& message = "ファイルに出力しました。")
    {
        testsupport::DialogScript script;
        script.window("TfrmXlsSQL", choose(choice));
        script.message(message, IDOK);
        frame->btnExcelClick();
        QString error;
        const QJsonObject book = ReadWorkbook(choice.file, &error);
        EXPECT_FALSE(book.isEmpty()) << error.toStdString();
        return book;
    }

    QString file(const QString& name) const { return m_dir->path() + "/out/" + name; }

    std::unique_ptr<Connection> scott;
    std::unique_ptr<TfraData> frame;
};

} // namespace

TEST_F(ExcelExportTest, DownFromC3KeepsTypesAndFormulaLookingTexts)
{
    run("SELECT ID, NAME, AMOUNT, BIG, BORN, CODE, NOTE FROM XT ORDER BY ID");
    ExportChoice c;
    c.file = file("down.xlsx");
    c.column = 2;
    c.row = "3";
    const QJsonObject book = exportWith(c);
    const QJsonObject sheet = book.value("sheets").toArray().at(0).toObject();
    expectCells(book,
        {
            { "C3", "s", "ID" },
            { "D3", "s", "NAME" },
            { "I3", "s", "NOTE" },
            { "C4", "n", 1 },
            { "D4", "s", "=1+1" },
            { "E4", "n", 12.5 },
            { "F4", "s", "12345678901234567" },
            { "G4", "d", "2024-02-29T13:45:10" },
            { "H4", "s", "0AFF" },
            { "D5", "s", QStringLiteral("日本語\n二行") },
            { "E5", "n", -3 },
            { "G5", "d", "2001-01-01T00:00:00" },
        });
    EXPECT_TRUE(SheetCell(book, "Sheet1", "I4").isEmpty()) << "LOB values stay empty";
    EXPECT_TRUE(SheetCell(book, "Sheet1", "F5").isEmpty());
    EXPECT_TRUE(SheetCell(book, "Sheet1", "B4").isEmpty());
    EXPECT_EQ(sheet.value("formats").toObject().value("D4").toString(), "@");
    EXPECT_EQ(GlobalOption.ExcelTop, 2);
    EXPECT_EQ(GlobalOption.ExcelLeft, 2);
}

// A number a cell's double shows in full is a number; a longer one is its exact text.
TEST_F(ExcelExportTest, NumbersBeyondACellsDigitsGoAsTheirExactText)
{
    exec(*scott, "CREATE TABLE XN (BIG NUMBER(38), AMT NUMBER(20,4), SMALL NUMBER(20,4), F BINARY_DOUBLE)");
    exec(*scott,
        "INSERT INTO XN VALUES (-12345678901234567890123456789012345678, 1234567890123456.1234, 12345.0001, 0.1)");
    run("SELECT * FROM XN");
    ExportChoice c;
    c.file = file("numbers.xlsx");
    const QJsonObject book = exportWith(c);
    expectCells(book,
        {
            { "A2", "s", "-12345678901234567890123456789012345678" },
            { "B2", "s", "1234567890123456.1234" },
            { "C2", "n", 12345.0001 },
            { "D2", "n", 0.1 },
        });
}

// Each column has one kind of cell: a column the sheet cannot hold every value of exactly (a zone, a fraction
// finer than a millisecond, a double of more digits than a cell keeps) goes wholly as the values' exact texts.
TEST_F(ExcelExportTest, AColumnTheSheetCannotHoldGoesWhollyAsExactText)
{
    exec(*scott,
        "CREATE TABLE XZ (ID NUMBER(2), Z TIMESTAMP(6) WITH TIME ZONE, T9 TIMESTAMP(9), T3 TIMESTAMP(3), "
        "D BINARY_DOUBLE, F BINARY_FLOAT, H BINARY_DOUBLE)");
    exec(*scott,
        "INSERT INTO XZ VALUES (1, TIMESTAMP '2026-01-02 10:20:30.5 Asia/Tokyo', "
        "TIMESTAMP '2026-01-02 10:20:30.123', TIMESTAMP '2026-01-02 10:20:30.123', "
        "TO_BINARY_DOUBLE(0.1) + TO_BINARY_DOUBLE(0.2), TO_BINARY_FLOAT(0.1), 0.5)");
    exec(*scott,
        "INSERT INTO XZ VALUES (2, TIMESTAMP '2026-01-02 10:20:30 +05:45', "
        "TIMESTAMP '2026-01-02 10:20:30.123456789', TIMESTAMP '2026-01-02 10:20:31', 0.5, 0.5, 0.25)");
    run("SELECT * FROM XZ ORDER BY ID");
    ExportChoice c;
    c.file = file("kinds.xlsx");
    const QJsonObject book = exportWith(c);
    expectCells(book,
        {
            { "B2", "s", "2026/01/02 10:20:30.500000 Asia/Tokyo" },
            { "B3", "s", "2026/01/02 10:20:30.000000 +05:45" },
            { "C2", "s", "2026/01/02 10:20:30.123000000" },
            { "C3", "s", "2026/01/02 10:20:30.123456789" },
            { "D2", "d", "2026-01-02T10:20:30.123000" },
            { "D3", "d", "2026-01-02T10:20:31" },
            { "E2", "s", "0.30000000000000004" },
            { "E3", "s", "0.5" },
            { "F2", "n", 0.100000001 },
            { "F3", "n", 0.5 },
            { "G2", "n", 0.5 },
            { "G3", "n", 0.25 },
        });
}

TEST_F(ExcelExportTest, AcrossPutsEachRecordInAColumnAndTitlesOffStartAtTheStartCell)
{
    run("SELECT ID, NAME FROM XT ORDER BY ID");
    ExportChoice c;
    c.file = file("across.xlsx");
    c.sheet = "横";
    c.column = 1;
    c.row = "2";
    c.direction = 1;
    QJsonObject book = exportWith(c);
    EXPECT_EQ(SheetCell(book, "横", "B2").value("value").toString(), "ID");
    EXPECT_EQ(SheetCell(book, "横", "B3").value("value").toString(), "NAME");
    EXPECT_EQ(SheetCell(book, "横", "C2").value("value").toDouble(), 1);
    EXPECT_EQ(SheetCell(book, "横", "D3").value("value").toString(), QStringLiteral("日本語\n二行"));
    EXPECT_NEAR(
        book.value("sheets").toArray().at(0).toObject().value("widths").toObject().value("A").toDouble(), 20.71, 0.01)
        << "the sheet's first column, whatever the start column";

    c.file = file("notitles.xlsx");
    c.direction = 0;
    c.titles = 2;
    book = exportWith(c);
    EXPECT_EQ(SheetCell(book, "横", "B2").value("value").toDouble(), 1);
    EXPECT_EQ(SheetCell(book, "横", "C3").value("value").toString(), QStringLiteral("日本語\n二行"));
}

TEST_F(ExcelExportTest, DialogRefusesWhatCannotBeWritten)
{
    run("SELECT ID FROM XT");
    QFile existing(file("exists.xlsx"));
    QDir().mkpath(m_dir->path() + "/out");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    testsupport::DialogScript script;
    script.window("TfrmXlsSQL", [&](QDialog& dialog) {
        auto& x = static_cast<TfrmXlsSQL&>(dialog);
        EXPECT_EQ(x.txtSaveFile->text(), file("SQL.xlsx")) << "the proposed file";
        EXPECT_EQ(x.cmbColumn->count(), 256);
        EXPECT_EQ(x.cmbColumn->itemText(29), "AD");
        x.txtSaveFile->setText(m_dir->path() + "/out/  .xlsx");
        x.btnOk->click();
        x.txtSaveFile->setText(file("exists.xlsx"));
        x.txtRow->setText("65537");
        x.btnOk->click();
        x.txtRow->setText("1");
        x.txtFormFile->setText(file("nothere.xlsx"));
        x.btnOk->click();
        x.txtFormFile->clear();
        x.btnOk->click();
        return x.result();
    });
    script.message("ファイル名を入力して下さい。", IDOK);
    script.message("行は 1 ～ 65536 の範囲で指定して下さい。", IDOK);
    script.message(file("nothere.xlsx") + " が存在しません。", IDOK);
    script.message(file("exists.xlsx") + " はすでに存在します。\r\n上書きしますか？", IDNO);
    frame->btnExcelClick();
    EXPECT_EQ(QFile(file("exists.xlsx")).size(), 0) << "No leaves the file alone";
}

TEST_F(ExcelExportTest, ColumnsBeyondTheSheetAreRefusedFromTheStartCell)
{
    run("SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 16200");
    ExportChoice c;
    c.file = file("wide.xlsx");
    c.column = 255;
    c.direction = 1;
    testsupport::DialogScript script;
    script.window("TfrmXlsSQL", choose(c));
    script.message("Excelの最大列数を超えているため、出力できません。", IDOK);
    frame->btnExcelClick();
    EXPECT_FALSE(QFile::exists(c.file));
}

TEST_F(ExcelExportTest, ATemplateGetsANewSheetOfTheGivenName)
{
    const QString form = m_dir->path() + "/form.xlsx";
    QString error;
    ASSERT_TRUE(testsupport::RunOpenpyxl(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.title = "表紙"
wb.active["A1"] = "報告書"
wb.save(sys.argv[1])
)PY",
        { form }, nullptr, &error))
        << error.toStdString();
    run("SELECT ID, NAME FROM XT ORDER BY ID");
    ExportChoice c;
    c.file = file("form-out.xlsx");
    c.sheet = "明細";
    c.form = form;
    const QJsonObject book = exportWith(c);
    EXPECT_EQ(SheetCell(book, "表紙", "A1").value("value").toString(), "報告書");
    EXPECT_EQ(SheetCell(book, "明細", "B3").value("value").toString(), QStringLiteral("日本語\n二行"));
    EXPECT_EQ(GlobalOption.ExcelForm, form);
}

TEST_F(ExcelExportTest, AClosedResultThatStaysClosedSaysSo)
{
    frame->setSQL("SELECT ID FROM XT");
    ExportChoice c;
    c.file = file("closed.xlsx");
    testsupport::DialogScript script;
    script.window("TfrmXlsSQL", [&](QDialog& dialog) {
        EXPECT_FALSE(static_cast<TfrmXlsSQL&>(dialog).chkRefresh->isEnabled());
        return choose(c)(dialog);
    });
    script.message("SQL が結果を返しませんでした。", IDOK);
    frame->btnExcelClick();
    EXPECT_FALSE(QFile::exists(c.file));
}
