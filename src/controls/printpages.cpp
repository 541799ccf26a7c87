#include "controls/printpages.h"
#include "shell/forms/sqlwaitcursor.h"

#include "controls/klprinter.h"
#include "platform/print/printer.h"
#include "shell/settings/klcompanionoptions.h"

#include <QGuiApplication>
#include <QScopeGuard>

bool TPageRange::Contains(int page) const
{
    if (All)
        return true;
    if (!Select)
        return false;
    return (From == 0 || page >= From) && (To == 0 || page <= To);
}

TPrintRepeats PrintRepeats(int copies, bool collate, bool driverCopies, bool driverCollates)
{
    if (driverCollates)
        return {};
    if (collate)
        return { copies, 1 };
    if (!driverCopies)
        return { 1, copies };
    return {};
}

QPointF RecordedPageOffset()
{
    const TklPrinter& printer = PrinterObject();
    return QPointF(std::max(0, printer.MMToDPIX(GlobalPrintOption.MMLeftMargin) - printer.LeftMargin()),
        std::max(0, printer.MMToDPIY(GlobalPrintOption.MMTopMargin) - printer.TopMargin()));
}

void PrintRecordedPages(const TPrintRequest& request)
{
    const TSqlWaitCursor cursor;
    TklPrinter& printer = PrinterObject();
    const TklPrintdata& data = prtData();
    const QPointF offset = RecordedPageOffset();
    const TPrintRepeats repeats
        = PrintRepeats(request.Copies, request.Collate, printer.SupportCopies(), printer.SupportCollate());

    platform::print::PrintJob job(printer.Device(request.OutputFile), QStringLiteral("KL13 - ") + request.Title);
    bool first = true;
    for (int j = 0; j < repeats.Job; ++j) {
        for (int i = 0; i < data.PageCount(); ++i) {
            if (!request.Range.Contains(i + 1))
                continue;
            for (int p = 0; p < repeats.Page; ++p) {
                if (!first)
                    job.NewPage();
                first = false;
                data.GetPage(i).Draw(job.Painter(), offset);
            }
        }
    }
    job.End();
}
