#pragma once

#include <QPageLayout>
#include <QPicture>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QPrinter;

namespace platform::print {

// The printers a user can print on: the system's print queues, then, always last, output to a PDF file,
// so that a machine without printers can still print. Sizes are in the printer's dots.
class Printer
{
public:
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The text of the PDF file output in the printer list.
    static QString PdfOutputName();

    // The printer names; the last one is the PDF file output.
    QStringList Names() const;
    // The printer in use (the system's default one at the start, the PDF output without one).
    int Index() const { return m_index; }
    // Selects a printer with its default settings; an index outside the list is ignored.
    void SetIndex(int index);
    bool IsPdfOutput() const;

    QPageLayout::Orientation Orientation() const;
    void SetOrientation(QPageLayout::Orientation orientation);

    int DotsPerInch() const;
    // The whole sheet, and the part of it the device prints on, in the sheet's coordinates.
    QRect PaperRect() const;
    QRect PrintableRect() const;

    // Whether the device makes and collates copies itself.
    bool SupportsCopies() const;
    bool SupportsCollate() const;
    void SetCopies(int copies);
    void SetCollate(bool collate);

    // The fonts a page can use.
    static QStringList FontFamilies();

    // The device a print job paints on; the PDF output writes to outputFile.
    QPrinter& Device(const QString& outputFile = QString());

private:
    void Load();

    QStringList m_names;
    int m_index = 0;
    std::unique_ptr<QPrinter> m_printer;
};

// A page recorded for a printer: a picture that measures like the printer (its dots per inch and sheet
// size), so that fonts and text take their printed sizes while the page is recorded.
class Metafile : public QPicture
{
public:
    void SetReference(int dotsPerInch, const QSize& size);
    int DotsPerInch() const { return m_dpi; }
    // Plays the page at a point, in the painter's coordinates taken as the page's dots.
    void Play(QPainter& painter, const QPointF& at) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_dpi = 600;
    QSize m_size { 4961, 7016 };
};

// One print job: painting on the device, page by page. A job that is not ended is aborted.
class PrintJob
{
public:
    // Starts the job under the title; throws std::runtime_error when the device cannot start it.
    PrintJob(QPrinter& device, const QString& title);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    QPainter& Painter();
    void NewPage();
    void End();

private:
    QPrinter& m_device;
    std::unique_ptr<QPainter> m_painter;
    bool m_ended = false;
};

} // namespace platform::print
