/*
 * Follows a print request from its arithmetic to the finished PDF. Page ranges and copy repeats
 * are checked as plain functions first; then recorded pages are written to files and counted, and
 * last the dialog is run with its preview and cancel paths. The fixture selects the last printer
 * in the list, which has to be the PDF output, and fixes the global print options. Scripted
 * answers stand in for the user, so the windows must open in the order in which the script names
 * them.
 */
#include "controls/fpreview.h"
#include "controls/fprint.h"
#include "controls/klprinter.h"
#include "controls/klstdctl.h"
#include "controls/printpages.h"
#include "dialogscript.h"
#include "scopedoverride.h"
#include "shell/settings/klcompanionoptions.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::DialogScript;
using testsupport::ScopedOverride;

TEST(PrintRange, ChoosesThePagesToPrint)
{
    struct Case
    {
        TPageRange range;
        QList<int> pages; // of 1 to 5
    };
    // With the first flag set the bounds are ignored. With the second, a bound of 0 leaves that
    // end open and crossed bounds such as 4 to 2 choose nothing; with neither flag no page is
    // chosen.
    const Case cases[] = {
        { { true, false, 2, 3 }, { 1, 2, 3, 4, 5 } },
        { { false, true, 2, 0 }, { 2, 3, 4, 5 } },
        { { false, true, 0, 3 }, { 1, 2, 3 } },
        { { false, true, 2, 4 }, { 2, 3, 4 } },
        { { false, true, 4, 2 }, {} },
        { { false, false, 0, 0 }, {} },
    };
    for (const Case& c : cases) {
        QList<int> chosen;
        for (int page = 1; page <= 5; ++page)
            if (c.range.Contains(page))
                chosen << page;
        EXPECT_EQ(chosen, c.pages) << c.range.From << "-" << c.range.To;
    }
}

TEST(PrintRange, RepeatsWhatTheDriverCannotDo)
{
    struct Case
    {
        bool collate, driverCopies, driverCollates;
        int job, page;
    };
    // Three copies are asked for throughout. Job times Page is 3 where the program does the
    // repeating and 1 where the driver does.
    const Case cases[] = {
        { false, false, false, 1, 3 }, // each page three times in a row
        { true, false, false, 3, 1 }, // the whole job three times
        { true, true, false, 3, 1 }, // the driver makes one copy, the program the sets
        { false, true, false, 1, 1 }, // the driver makes the copies
        { true, true, true, 1, 1 }, // the driver collates
        { false, true, true, 1, 1 },
    };
    for (const Case& c : cases) {
        const TPrintRepeats repeats = PrintRepeats(3, c.collate, c.driverCopies, c.driverCollates);
        EXPECT_EQ(repeats.Job, c.job) << c.collate << c.driverCopies << c.driverCollates;
        EXPECT_EQ(repeats.Page, c.page) << c.collate << c.driverCopies << c.driverCollates;
    }
}

namespace {

int PdfPageCount(const QString& file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    // The lookahead keeps the /Pages tree nodes out of the count. This relies on the page
    // dictionaries standing uncompressed in the file. A file that cannot be opened gives -1, which
    // matches no expected count.
    return int(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

QStringList Lines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines;
}

class PrintDialogTest : public ::testing::Test
{
protected:
    PrintDialogTest()
        : m_options(GlobalPrintOption, TklPrintOption { poPortrait, 20, 20, 20, 20, "DejaVu Sans", 10 })
    {
        TklPrinter& printer = PrinterObject();
        // The PDF output is expected at the end of the list; the first test using the fixture
        // asserts this before it prints.
        printer.SetPrinterIndex(int(printer.Printers().size()) - 1);
        printer.Refresh();
    }

    QString PdfFile(const QString& name) const { return m_dir.filePath(name); }

    // The directory is deleted together with the PDFs in it when the fixture goes.
    QTemporaryDir m_dir;
    ScopedOverride<TklPrintOption> m_options;
};

} // namespace

TEST_F(PrintDialogTest, PrintsTheChosenPagesAndCopiesToPdf)
{
    ASSERT_TRUE(PrinterObject().IsPdfOutput());
    RecordPrintJob([] { TfrmPrint::PrintSource("T", Lines(300), true); });
    const int pages = prtData().PageCount();
    // Four pages make sure that the ranges below lie inside the job and leave part of it out.
    ASSERT_GE(pages, 4);

    struct Case
    {
        TPageRange range;
        int copies;
        bool collate;
        int printed;
    };
    // An open range from page 2 drops one page, pages 1 to 3 printed twice make 6, and pages 2 to
    // 3 printed three times also make 6.
    const Case cases[] = {
        { {}, 1, false, pages },
        { { false, true, 2, 0 }, 1, false, pages - 1 },
        { { false, true, 0, 3 }, 2, false, 6 },
        { { false, true, 2, 3 }, 3, true, 6 },
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new name per case keeps the output of an earlier case from being counted.
        const QString file = PdfFile(QStringLiteral("out%1.pdf").arg(++n));
        PrintRecordedPages({ "T", c.range, c.copies, c.collate, file });
        EXPECT_EQ(PdfPageCount(file), c.printed) << n;
    }
}

TEST_F(PrintDialogTest, ControlsFollowTheChoices)
{
    TfrmPrint dialog("T");
    EXPECT_EQ(dialog.cmbPrinterName->count(), PrinterObject().Printers().size());
    EXPECT_FALSE(dialog.txtRangeFrom->isEnabled());
    dialog.rdoRangeSelect->setChecked(true);
    EXPECT_TRUE(dialog.txtRangeFrom->isEnabled());
    EXPECT_TRUE(dialog.txtRangeTo->isEnabled());
    EXPECT_FALSE(dialog.chkCollate->isEnabled());
    // Collating means something only from two copies on, so the box becomes available with this
    // change.
    dialog.txtCopies->setValue(2);
    EXPECT_TRUE(dialog.chkCollate->isEnabled());
    EXPECT_EQ(dialog.txtTopMargin->value(), 20);

    dialog.txtRangeFrom->SetValueInt(2);
    // A negative margin is stored as typed.
    dialog.txtLeftMargin->setValue(-5);
    // Margins go to the global options here, while range and copies travel in the request read
    // below.
    dialog.StoreOptions();
    EXPECT_EQ(GlobalPrintOption.MMLeftMargin, -5);
    const TPrintRequest request = dialog.Request();
    EXPECT_TRUE(request.Range.Select);
    EXPECT_EQ(request.Range.From, 2);
    EXPECT_EQ(request.Copies, 2);
}

TEST_F(PrintDialogTest, PreviewLeadsBackToTheDialogAndPrintingRecordsAgain)
{
    int recorded = 0;
    // Counting the calls shows when the dialog asks for a recording: once for the preview and once
    // more for printing.
    const auto record = [&] {
        ++recorded;
        RecordPrintJob([] { TfrmPrint::PrintSource("T", Lines(150), true); });
    };
    const QString file = PdfFile("job.pdf");
    DialogScript script;
    // The handlers are used up in this order: dialog, preview, dialog again, then the file name.
    // The casts rely on the window name matching the class.
    script.window("TfrmPrint", [](QDialog& dialog) {
        static_cast<TfrmPrint&>(dialog).btnPreviewClick();
        return int(QDialog::Accepted);
    });
    script.window("TfrmPreview", [&](QDialog& dialog) {
        auto& preview = static_cast<TfrmPreview&>(dialog);
        EXPECT_EQ(recorded, 1);
        EXPECT_FALSE(preview.actPrevPage->isEnabled());
        preview.actNextPageExecute();
        EXPECT_EQ(preview.Page(), 2);
        // Ten steps are more than the zoom range has, so the rate must stop at its limit and the
        // action switch itself off.
        for (int i = 0; i < 10; ++i)
            preview.actZoomUpExecute();
        EXPECT_DOUBLE_EQ(preview.Rate(), 2.0);
        EXPECT_FALSE(preview.actZoomUp->isEnabled());
        for (int i = 0; i < 10; ++i)
            preview.actZoomDownExecute();
        EXPECT_DOUBLE_EQ(preview.Rate(), 0.5);
        EXPECT_FALSE(preview.actZoomDown->isEnabled());
        EXPECT_FALSE(preview.imgPreview->pixmap().isNull());
        return int(QDialog::Accepted);
    });
    script.window("TfrmPrint", [](QDialog& dialog) {
        static_cast<TfrmPrint&>(dialog).btnOkClick();
        return int(QDialog::Accepted);
    });
    script.saveFile("PDF", file);
    TfrmPrint::ShowWindow("T", record);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(recorded, 2);
    EXPECT_EQ(PdfPageCount(file), prtData().PageCount());
}

TEST_F(PrintDialogTest, CancelPrintsNothing)
{
    int recorded = 0;
    DialogScript script;
    script.window("TfrmPrint", [](QDialog&) { return int(QDialog::Rejected); });
    // Recording is left to the callback, so a count of zero means that a cancelled dialog never
    // started a job.
    TfrmPrint::ShowWindow("T", [&] { ++recorded; });
    EXPECT_EQ(recorded, 0);
}
