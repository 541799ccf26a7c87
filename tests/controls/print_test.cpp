/*
 * Takes text from the page breaker up to whole recorded print jobs. The breaker is first driven
 * alone with an artificial measure, then the recorder's call order and the printer's unit
 * arithmetic are checked, and last the source printing is recorded and read back as drawn texts.
 * The later tests share the global recorder and the global printer, so a job has to be recorded
 * before its pages are read, and starting another job discards them. Title, page number and body
 * are told apart by vertical position alone, which ties the reading code to the margins set in the
 * fixture.
 */
#include "controls/fprint.h"
#include "controls/klprinter.h"
#include "controls/sourcepagebreaker.h"
#include "scopedoverride.h"
#include "shell/settings/klcompanionoptions.h"
#include "support/printtextcapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using testsupport::DrawnText;
using testsupport::ScopedOverride;
using testsupport::TextsOfPage;

namespace {

// A stand-in measure: every `width` characters of a line, and every line, take 10 units of height.
TSourcePageBreaker::Measure FixedWidthMeasure(int width)
{
    // The width is captured by value because the returned function outlives this call. With width
    // 4, "abcdefghij" gives (10 + 3) / 4 = 3 rows, so 30 units.
    return [width](const QString& text) {
        double height = 0;
        // An empty line would round to zero rows; the lower bound of one makes blank lines take up
        // height too.
        for (const QString& line : text.split(u'\n'))
            height += 10.0 * std::max<qsizetype>(1, (line.size() + width - 1) / width);
        return height;
    };
}

QStringList BreakPages(const QStringList& lines, int width, double pageHeight)
{
    QStringList pages;
    // The callback runs once for a finished page, so the order of the list is the order in which
    // the breaker gave the pages out.
    TSourcePageBreaker breaker(FixedWidthMeasure(width), pageHeight, [&](const QString& page) { pages << page; });
    for (const QString& line : lines)
        breaker.AddLine(line);
    // AddLine cannot know that a line is the last one, so the remaining text comes out here. With
    // no lines added, no page may come out.
    breaker.Finish();
    return pages;
}

} // namespace

TEST(SourcePageBreaker, CutsPagesWhereTheTextStopsFitting)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        int width;
        double pageHeight;
        QStringList pages;
    };
    // A height of 45 holds four rows of 10, and 40 holds exactly four as well, so text that just
    // fits stays on the page. In the wrapped case "x" uses 10 of 30, two rows of four characters
    // follow, and "ij" moves on. A height of 35 holds three rows, here blank, "a" and blank.
    const Case cases[] = {
        { "nothing", {}, 80, 45, {} },
        { "one page", { "a", "b" }, 80, 45, { "a\nb" } },
        { "whole lines per page", { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" }, 80, 45,
            { "1\n2\n3\n4", "5\n6\n7\n8", "9\n10" } },
        { "a page filled exactly", { "1", "2", "3", "4", "5" }, 80, 40, { "1\n2\n3\n4", "5" } },
        { "a wrapped line cut inside", { "x", "abcdefghij" }, 4, 30, { "x\nabcdefgh", "ij" } },
        { "a line longer than several pages", { "abcdefghijklmnopqrstuvwxyz" }, 5, 20,
            { "abcdefghij", "klmnopqrst", "uvwxyz" } },
        { "blank lines kept", { "", "a", "", "", "b" }, 80, 35, { "\na\n", "\nb" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BreakPages(c.lines, c.width, c.pageHeight), c.pages) << c.name;
}

TEST(SourcePageBreaker, LosesAndAddsNoCharacter)
{
    QStringList lines;
    // Lengths run from 0 to 54 in scattered order, and neighbouring lines use different letters,
    // so a lost or swapped piece shows in the comparison.
    for (int i = 0; i < 40; ++i)
        lines << QString(i * 7 % 55, QChar(u'a' + i % 26));
    const QStringList pages = BreakPages(lines, 9, 75);
    ASSERT_GT(pages.size(), 3);
    // Each cut either falls inside a line or takes the place of one line break.
    const QString all = lines.join(QString());
    EXPECT_EQ(pages.join(QString()).remove(u'\n'), all);
    // The 40 lines have 39 breaks between them. A cut inside a line removes none and a cut between
    // lines removes one, so the breaks left plus the number of cuts must reach at least 39.
    const qsizetype breaks = pages.join(QString()).count(u'\n');
    EXPECT_LE(breaks, lines.size() - 1);
    EXPECT_GE(breaks + pages.size() - 1, lines.size() - 1);
}

TEST(PrintData, RefusesCallsOutOfTurn)
{
    TklPrintdata data;
    EXPECT_THROW(data.NewPage(), TklPrintdataError);
    EXPECT_THROW(data.EndDoc(), TklPrintdataError);
    EXPECT_THROW(data.Canvas(), TklPrintdataError);
    data.BeginDoc();
    EXPECT_THROW(data.BeginDoc(), TklPrintdataError);
    // The message is compared as well as the type, hence the try block; reaching ADD_FAILURE means
    // nothing was thrown.
    try {
        data.GetPage(0);
        ADD_FAILURE() << "a page was given while recording";
    } catch (const TklPrintdataError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("印刷が完了していません。"));
    }
    data.NewPage();
    data.EndDoc();
    // BeginDoc opens the first page itself, so a single NewPage makes two.
    EXPECT_EQ(data.PageCount(), 2);
    EXPECT_NO_THROW(data.GetPage(1));
    try {
        // Page indexes count from zero, so 2 is the first index past two pages.
        data.GetPage(2);
        ADD_FAILURE() << "a page beyond the last was given";
    } catch (const std::out_of_range& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("リストのインデックスが範囲を超えています (2)"));
    }
    // A new job drops the pages of the last one.
    data.BeginDoc();
    data.EndDoc();
    EXPECT_EQ(data.PageCount(), 1);
}

TEST(Printer, MarginsAndMillimetres)
{
    TklPrinter& printer = PrinterObject();
    printer.Refresh();
    ASSERT_GT(printer.DPI().Width, 0);
    // 25.4 mm is one inch, which must convert to exactly the resolution.
    EXPECT_EQ(printer.MMToDPIX(25.4), printer.DPI().Width);
    EXPECT_NEAR(printer.DPIYToMM(printer.MMToDPIY(20)), 20, 0.1);
    // The larger of the wanted and the device's margin counts, decided for the left and the right
    // side separately.
    EXPECT_EQ(printer.GetPrintableWidth(20, 10),
        printer.PaperSize().Width - std::max(printer.LeftMargin(), printer.MMToDPIX(20))
            - std::max(printer.RightMargin(), printer.MMToDPIX(10)));
    // Margins narrower than the device's unprintable ones take the device's.
    EXPECT_EQ(printer.GetPrintableWidth(-5, -5), printer.PrintableSize().Width);
    EXPECT_EQ(printer.GetPrintableHeight(-5, -5), printer.PrintableSize().Height);
}

namespace {

// Title and number are joined strings, so a stray second text in either strip spoils the
// comparison; the body keeps one entry per drawn text, in drawing order.
struct RecordedPage
{
    QString title;
    QString number;
    QStringList body;
};

class PrintSourceTest : public ::testing::Test
{
protected:
    // The options are replaced in the initialiser list, so they are in place before the body
    // refreshes the printer.
    PrintSourceTest()
        : m_options(GlobalPrintOption, TklPrintOption { poPortrait, 20, 20, 20, 20, "DejaVu Sans Mono", 10 })
    {
        PrinterObject().Refresh();
    }

    // The pages of the last job: the text above the page, below it and on it.
    static QList<RecordedPage> Pages()
    {
        const TklPrinter& printer = PrinterObject();
        // These margins repeat the fixture's 20 mm at top and bottom. If they differed, the page
        // number could be sorted into the body.
        const double height = printer.GetPrintableHeight(20, 20);
        QList<RecordedPage> pages;
        for (int i = 0; i < prtData().PageCount(); ++i) {
            RecordedPage page;
            for (const DrawnText& text : TextsOfPage(prtData().GetPage(i))) {
                if (text.at.y() < 0)
                    page.title += text.text;
                else if (text.at.y() > height)
                    page.number += text.text;
                else
                    page.body << text.text;
            }
            pages << page;
        }
        return pages;
    }

    static QStringList Lines(int count, const QString& prefix)
    {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << prefix + QString::number(i);
        return lines;
    }

    ScopedOverride<TklPrintOption> m_options;
};

} // namespace

TEST_F(PrintSourceTest, PagesCarryTitleNumberAndTheLinesInOrder)
{
    const QStringList lines = Lines(200, "SELECT COLUMN_");
    RecordPrintJob([&] { TfrmPrint::PrintSource("SCOTT.EMP", lines, true); });
    const QList<RecordedPage> pages = Pages();
    // Three pages are the least for which the loop over the middle pages below checks anything.
    ASSERT_GE(pages.size(), 3);
    QStringList printed;
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].title, "SCOTT.EMP");
        EXPECT_EQ(pages[i].number, QString::number(i + 1));
        printed += pages[i].body;
    }
    EXPECT_EQ(printed, lines);
    // Every page but the last is full: each holds as many lines as the first.
    for (int i = 1; i + 1 < pages.size(); ++i)
        EXPECT_EQ(pages[i].body.size(), pages[0].body.size());

    // The title is centred above the page.
    const QList<DrawnText> first = TextsOfPage(prtData().GetPage(0));
    const auto title = std::find_if(first.begin(), first.end(), [](const DrawnText& t) { return t.at.y() < 0; });
    ASSERT_NE(title, first.end());
    const double width = PrinterObject().GetPrintableWidth(20, 20);
    // A short centred title starts somewhat left of the middle, so its left edge lies between a
    // third and a half of the width.
    EXPECT_GT(title->at.x(), width / 3);
    EXPECT_LT(title->at.x(), width / 2);
}

TEST_F(PrintSourceTest, SeveralDocumentsNumberFromOneOrRunOn)
{
    for (const bool reset : { true, false }) {
        RecordPrintJob([&] {
            TfrmPrint::PrintSource("A", Lines(150, "a"), reset);
            TfrmPrint::PrintSource("B", Lines(150, "b"), reset);
        });
        const QList<RecordedPage> pages = Pages();
        // Both documents have 150 lines and so take equally many pages, which puts the first page
        // of B at index half. With half = 3, the last number is 3 when numbering restarts and 6
        // when it runs on.
        ASSERT_EQ(pages.size() % 2, 0);
        const int half = int(pages.size()) / 2;
        ASSERT_GE(half, 2);
        EXPECT_EQ(pages[half].title, "B");
        EXPECT_EQ(pages[half].number, QString::number(reset ? 1 : half + 1)) << reset;
        EXPECT_EQ(pages.last().number, QString::number(reset ? half : 2 * half)) << reset;
    }
}

TEST_F(PrintSourceTest, LongLinesWrapAndBreakOverPagesWhole)
{
    QString longLine;
    // The words are numbered so that a piece dropped or repeated at a wrap or page break changes
    // the joined text.
    for (int i = 0; i < 2500; ++i)
        longLine += QStringLiteral("w%1 ").arg(i);
    RecordPrintJob([&] { TfrmPrint::PrintSource("T", { "first", longLine, "last" }, true); });
    const QList<RecordedPage> pages = Pages();
    ASSERT_GE(pages.size(), 2);
    QString printed;
    for (const RecordedPage& page : pages)
        printed += page.body.join(QString());
    QString expected = "first" + longLine + "last";
    // Spaces are taken out of both strings, so the comparison does not depend on whether a space
    // at a wrap point is drawn.
    EXPECT_EQ(printed.remove(u' '), expected.remove(u' '));
}

TEST_F(PrintSourceTest, AnEmptySourceAddsNoPage)
{
    RecordPrintJob([] {
        TfrmPrint::PrintSource("T", {}, true);
        TfrmPrint::PrintSource("U", { "x" }, true);
    });
    const QList<RecordedPage> pages = Pages();
    ASSERT_EQ(pages.size(), 1);
    // The title shows that the single page belongs to the second document and that the empty one
    // left nothing behind.
    EXPECT_EQ(pages[0].title, "U");
    EXPECT_EQ(pages[0].body, QStringList { "x" });
}

TEST_F(PrintSourceTest, AFailingProcedureStillEndsTheRecording)
{
    EXPECT_THROW(RecordPrintJob([] { throw std::runtime_error("failed"); }), std::runtime_error);
    // If the recording stayed open after the exception, the next BeginDoc would throw.
    EXPECT_FALSE(prtData().Printing());
}
