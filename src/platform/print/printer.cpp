/*
 * Offers the system's print queues and a PDF output through one QPrinter, records pages as
 * pictures in printer dots, and runs print jobs. Printer rebuilds its QPrinter whenever the
 * selection changes. PrintJob paints on the reference that Printer::Device returns, so the
 * selection must not change while a job runs.
 */
#include "platform/print/printer.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

namespace platform::print {

Printer::Printer()
{
    m_names = QPrinterInfo::availablePrinterNames();
    const int defaultIndex = m_names.indexOf(QPrinterInfo::defaultPrinterName());
    m_names.append(PdfOutputName());
    // Without a default queue the last entry is taken: with three queues the list has four names
    // and the PDF output is index 3.
    m_index = defaultIndex >= 0 ? defaultIndex : int(m_names.size()) - 1;
    Load();
}

Printer::~Printer() = default;

QString Printer::PdfOutputName()
{
    return QStringLiteral("PDF ファイル");
}

QStringList Printer::Names() const
{
    return m_names;
}

void Printer::SetIndex(int index)
{
    // Choosing the current printer again keeps its orientation and copy settings; another index
    // loses them, because Load makes a new QPrinter.
    if (index < 0 || index >= m_names.size() || index == m_index)
        return;
    m_index = index;
    Load();
}

bool Printer::IsPdfOutput() const
{
    return m_index == m_names.size() - 1;
}

void Printer::Load()
{
    if (IsPdfOutput()) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
    } else {
        m_printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(m_names[m_index]), QPrinter::HighResolution);
    }
}

QPageLayout::Orientation Printer::Orientation() const
{
    return m_printer->pageLayout().orientation();
}

void Printer::SetOrientation(QPageLayout::Orientation orientation)
{
    m_printer->setPageOrientation(orientation);
}

int Printer::DotsPerInch() const
{
    return m_printer->resolution();
}

QRect Printer::PaperRect() const
{
    return m_printer->pageLayout().fullRectPixels(DotsPerInch());
}

QRect Printer::PrintableRect() const
{
    return m_printer->pageLayout().paintRectPixels(DotsPerInch());
}

bool Printer::SupportsCopies() const
{
    return !IsPdfOutput() && m_printer->supportsMultipleCopies();
}

bool Printer::SupportsCollate() const
{
    return SupportsCopies();
}

void Printer::SetCopies(int copies)
{
    m_printer->setCopyCount(copies);
}

void Printer::SetCollate(bool collate)
{
    m_printer->setCollateCopies(collate);
}

QStringList Printer::FontFamilies()
{
    return QFontDatabase::families();
}

QPrinter& Printer::Device(const QString& outputFile)
{
    if (IsPdfOutput())
        m_printer->setOutputFileName(outputFile);
    return *m_printer;
}

void Metafile::SetReference(int dotsPerInch, const QSize& size)
{
    m_dpi = dotsPerInch;
    m_size = size;
}

void Metafile::Play(QPainter& painter, const QPointF& at) const
{
    painter.save();
    painter.translate(at);
    // Playing a picture scales it from the default resolution to the device's; the page is recorded in dots.
    const QPaintDevice& device = *painter.device();
    const QPicture plain;
    // drawPicture enlarges by device resolution over default resolution. With 96 and 600 that is
    // 6.25, and this scale of 0.16 cancels it, so one recorded dot is one device dot. The
    // translation comes first and is therefore not scaled.
    painter.scale(
        double(plain.logicalDpiX()) / device.logicalDpiX(), double(plain.logicalDpiY()) / device.logicalDpiY());
    painter.drawPicture(0, 0, *this);
    painter.restore();
}

int Metafile::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // The dots per inch must not be zero. With the initial values, 4961 * 25.4 / 600 rounds to
        // 210 mm and 7016 to 297 mm.
        return qRound(m_size.width() * 25.4 / m_dpi);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / m_dpi);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    default:
        return QPicture::metric(metric);
    }
}

PrintJob::PrintJob(QPrinter& device, const QString& title)
    : m_device(device)
{
    m_device.setDocName(title);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&m_device))
        throw std::runtime_error("プリンタで印刷を開始できません。");
}

PrintJob::~PrintJob()
{
    if (!m_ended && m_painter->isActive()) {
        // The abort comes before end, which would otherwise finish the job and send out the pages
        // painted so far.
        m_device.abort();
        m_painter->end();
    }
}

QPainter& PrintJob::Painter()
{
    return *m_painter;
}

void PrintJob::NewPage()
{
    if (!m_device.newPage())
        throw std::runtime_error("プリンタで次のページを開始できません。");
}

void PrintJob::End()
{
    // Set before the painter ends, so that a failure here is not followed by an abort in the
    // destructor.
    m_ended = true;
    if (!m_painter->end())
        throw std::runtime_error("プリンタで印刷を終了できません。");
}

} // namespace platform::print
