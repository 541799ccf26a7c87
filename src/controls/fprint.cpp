#include "controls/fprint.h"

#include "controls/klprinter.h"
#include "controls/sourcepagebreaker.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kleditorsettings.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <limits>

namespace {

// BeginPrint started a page that the first page of PrintSource takes.
bool FirstPagePending = false;

// The band above and below the page that holds the title and the page number, in lines of "0".
constexpr double kBandLines = 2.0;

QTextOption SourceTextFormat(const QFont& font, const QPaintDevice* device)
{
    QTextOption format(Qt::AlignLeft | Qt::AlignTop);
    // Lines wrap at words; a word wider than the page is broken so that nothing is lost at the right edge.
    format.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    format.setTabStopDistance(GlobalEditorProp().caret.tabSpaceCount * QFontMetricsF(font, device).averageCharWidth());
    return format;
}

} // namespace

void TfrmPrint::BeginPrint()
{
    prtData().BeginDoc();
    FirstPagePending = true;
}

void TfrmPrint::EndPrint()
{
    prtData().EndDoc();
}

void TfrmPrint::PrintSource(const QString& Title, const QStringList& Source, bool ResetPageNumber)
{
    TklPrintdata& data = prtData();
    const TklPrinter& printer = PrinterObject();
    const int offset = !ResetPageNumber || FirstPagePending ? 0 : data.PageCount();
    const QRectF page(0, 0, printer.GetPrintableWidth(GlobalPrintOption.MMLeftMargin, GlobalPrintOption.MMRightMargin),
        printer.GetPrintableHeight(GlobalPrintOption.MMTopMargin, GlobalPrintOption.MMBottomMargin));
    QFont font(GlobalPrintOption.FontName);
    font.setPointSize(std::max(1, GlobalPrintOption.FontSize));
    data.Canvas().setFont(font);
    const QTextOption format = SourceTextFormat(font, data.Canvas().device());

    const auto measure = [&](const QString& text) {
        const QRectF bounds(0, 0, page.width(), std::numeric_limits<int>::max() / 4);
        return data.Canvas().boundingRect(bounds, text, format).height();
    };
    const auto emitPage = [&](const QString& text) {
        if (FirstPagePending)
            FirstPagePending = false;
        else
            data.NewPage();
        QPainter& canvas = data.Canvas();
        const double band = QFontMetricsF(canvas.font(), canvas.device()).height() * kBandLines;
        const int centred = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
        canvas.drawText(QRectF(0, -band, page.width(), band), centred, Title);
        canvas.drawText(
            QRectF(0, page.bottom(), page.width(), band), centred, QString::number(data.PageCount() - offset));
        canvas.drawText(page, text, format);
    };

    TSourcePageBreaker breaker(measure, page.height(), emitPage);
    for (const QString& line : Source)
        breaker.AddLine(line);
    breaker.Finish();
}

void RecordPrintJob(const std::function<void()>& record)
{
    TfrmPrint::BeginPrint();
    try {
        record();
    } catch (...) {
        TfrmPrint::EndPrint();
        throw;
    }
    TfrmPrint::EndPrint();
}
