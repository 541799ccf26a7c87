#include "controls/klprinter.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

namespace {

namespace klprintermsg {
const QString AlreadyPrinting = QStringLiteral("既に印刷が開始されています。");
const QString NotPrinting = QStringLiteral("印刷が開始されていません。");
const QString NotFinished = QStringLiteral("印刷が完了していません。");
const QString ListIndex = QStringLiteral("リストのインデックスが範囲を超えています (%1)");
} // namespace klprintermsg

constexpr double kMMPerInch = 25.4;
constexpr int kCanvasPointSize = 9;

[[noreturn]] void Fail(const QString& message)
{
    throw TklPrintdataError(message.toStdString());
}

} // namespace

TklPrinter::TklPrinter()
{
    Refresh();
}

void TklPrinter::Refresh()
{
    const int dpi = FPrinter.DotsPerInch();
    FDPI = { dpi, dpi };
    const QRect paper = FPrinter.PaperRect();
    const QRect printable = FPrinter.PrintableRect();
    FPaperSize = { paper.width(), paper.height() };
    FPrintableSize = { printable.width(), printable.height() };
    FLeftMargin = printable.left() - paper.left();
    FTopMargin = printable.top() - paper.top();
    FRightMargin = FPaperSize.Width - FPrintableSize.Width - FLeftMargin;
    FBottomMargin = FPaperSize.Height - FPrintableSize.Height - FTopMargin;
    FMMPaperSize = { DPIXToMM(FPaperSize.Width), DPIYToMM(FPaperSize.Height) };
    FMMPrintableSize = { DPIXToMM(FPrintableSize.Width), DPIYToMM(FPrintableSize.Height) };
    FMMLeftMargin = DPIXToMM(FLeftMargin);
    FMMTopMargin = DPIYToMM(FTopMargin);
    FMMRightMargin = DPIXToMM(FRightMargin);
    FMMBottomMargin = DPIYToMM(FBottomMargin);
    FSupportCopies = FPrinter.SupportsCopies();
    FSupportCollate = FPrinter.SupportsCollate();
    FMaxCopies = 999;
}

QStringList TklPrinter::Printers() const
{
    return FPrinter.Names();
}

int TklPrinter::PrinterIndex() const
{
    return FPrinter.Index();
}

void TklPrinter::SetPrinterIndex(int index)
{
    FPrinter.SetIndex(index);
}

bool TklPrinter::IsPdfOutput() const
{
    return FPrinter.IsPdfOutput();
}

TPrinterOrientation TklPrinter::Orientation() const
{
    return FPrinter.Orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

void TklPrinter::SetOrientation(TPrinterOrientation orientation)
{
    FPrinter.SetOrientation(orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TklPrinter::SetCopies(int copies)
{
    FPrinter.SetCopies(copies);
}

void TklPrinter::SetCollate(bool collate)
{
    FPrinter.SetCollate(collate);
}

int TklPrinter::MMToDPIX(double mm) const
{
    return int(std::nearbyint(FDPI.Width * mm / kMMPerInch));
}

int TklPrinter::MMToDPIY(double mm) const
{
    return int(std::nearbyint(FDPI.Height * mm / kMMPerInch));
}

double TklPrinter::DPIXToMM(int dots) const
{
    return double(dots) / FDPI.Width * kMMPerInch;
}

double TklPrinter::DPIYToMM(int dots) const
{
    return double(dots) / FDPI.Height * kMMPerInch;
}

int TklPrinter::GetPrintableWidth(int MMLeftMargin, int MMRightMargin) const
{
    return FPaperSize.Width - std::max(FLeftMargin, MMToDPIX(MMLeftMargin))
        - std::max(FRightMargin, MMToDPIX(MMRightMargin));
}

int TklPrinter::GetPrintableHeight(int MMTopMargin, int MMBottomMargin) const
{
    return FPaperSize.Height - std::max(FTopMargin, MMToDPIY(MMTopMargin))
        - std::max(FBottomMargin, MMToDPIY(MMBottomMargin));
}

QPrinter& TklPrinter::Device(const QString& outputFile)
{
    return FPrinter.Device(outputFile);
}

namespace {

// The printer and the recorder hold painting resources that must go while the application still exists.
template <class T> T& ApplicationSingleton()
{
    static T* instance = nullptr;
    if (!instance) {
        instance = new T;
        qAddPostRoutine([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

} // namespace

TklPrinter& PrinterObject()
{
    return ApplicationSingleton<TklPrinter>();
}

void TMetafileEx::Draw(QPainter& painter, const QPointF& at) const
{
    painter.save();
    painter.setClipping(false);
    Play(painter, at);
    painter.restore();
}

TklPrintdata::TklPrintdata() = default;

TklPrintdata::~TklPrintdata()
{
    if (FCanvas)
        FCanvas->end();
}

void TklPrintdata::BeginDoc()
{
    if (FPrinting)
        Fail(klprintermsg::AlreadyPrinting);
    FPages.clear();
    FPrinting = true;
    NewPage();
}

void TklPrintdata::NewPage()
{
    if (!FPrinting)
        Fail(klprintermsg::NotPrinting);
    const TklPrinter& printer = PrinterObject();
    auto page = std::make_unique<TMetafileEx>();
    page->SetReference(printer.DPI().Height, QSize(printer.PaperSize().Width, printer.PaperSize().Height));
    auto canvas = std::make_unique<QPainter>(page.get());
    if (FCanvas) {
        canvas->setFont(FCanvas->font());
        canvas->setPen(FCanvas->pen());
        canvas->setBrush(FCanvas->brush());
        canvas->setCompositionMode(FCanvas->compositionMode());
        FCanvas->end();
    } else {
        QFont font = canvas->font();
        font.setPointSize(kCanvasPointSize);
        canvas->setFont(font);
    }
    FPages.push_back(std::move(page));
    FCanvas = std::move(canvas);
}

void TklPrintdata::EndDoc()
{
    if (!FPrinting)
        Fail(klprintermsg::NotPrinting);
    FCanvas->end();
    FCanvas.reset();
    FPrinting = false;
}

QPainter& TklPrintdata::Canvas() const
{
    if (!FPrinting)
        Fail(klprintermsg::NotPrinting);
    return *FCanvas;
}

const TMetafileEx& TklPrintdata::GetPage(int index) const
{
    if (FPrinting)
        Fail(klprintermsg::NotFinished);
    if (index < 0 || index >= PageCount())
        throw std::out_of_range(klprintermsg::ListIndex.arg(index).toStdString());
    return *FPages[std::size_t(index)];
}

TklPrintdata& prtData()
{
    return ApplicationSingleton<TklPrintdata>();
}
