#pragma once

#include "platform/print/printer.h"
#include "shell/settings/klcompanionoptions.h"

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QPointF;

struct TSizeI
{
    qint32 Width = 0;
    qint32 Height = 0;
};

struct TSizeD
{
    double Width = 0;
    double Height = 0;
};

// The program's printer: the current printer's resolution, sheet and unprintable margins in dots and in
// millimetres, and what its driver does by itself. The values are those of the last Refresh.
class TklPrinter
{
public:
    TklPrinter();

    void Refresh();

    QStringList Printers() const;
    int PrinterIndex() const;
    // Selects another printer with its default settings.
    void SetPrinterIndex(int index);
    bool IsPdfOutput() const;
    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation orientation);
    // The driver's copies and collation, as far as it supports them.
    void SetCopies(int copies);
    void SetCollate(bool collate);

    TSizeI DPI() const { return FDPI; }
    TSizeI PrintableSize() const { return FPrintableSize; }
    TSizeI PaperSize() const { return FPaperSize; }
    int LeftMargin() const { return FLeftMargin; }
    int TopMargin() const { return FTopMargin; }
    int RightMargin() const { return FRightMargin; }
    int BottomMargin() const { return FBottomMargin; }
    TSizeD MMPaperSize() const { return FMMPaperSize; }
    double MMLeftMargin() const { return FMMLeftMargin; }
    double MMTopMargin() const { return FMMTopMargin; }
    double MMRightMargin() const { return FMMRightMargin; }
    double MMBottomMargin() const { return FMMBottomMargin; }
    bool SupportColor() const { return FSupportColor; }
    bool SupportCollate() const { return FSupportCollate; }
    bool SupportCopies() const { return FSupportCopies; }
    int MaxCopies() const { return FMaxCopies; }

    // Millimetres to dots, rounded to the nearest dot (halves to the even one), and back.
    int MMToDPIX(double mm) const;
    int MMToDPIY(double mm) const;
    double DPIXToMM(int dots) const;
    double DPIYToMM(int dots) const;

    // The width and height left for text between the margins; a margin narrower than the device's
    // unprintable one takes the device's.
    int GetPrintableWidth(int MMLeftMargin, int MMRightMargin) const;
    int GetPrintableHeight(int MMTopMargin, int MMBottomMargin) const;

    // The device a print job paints on (the PDF output writes to outputFile).
    QPrinter& Device(const QString& outputFile = QString());

private:
    platform::print::Printer FPrinter;
    TSizeI FDPI;
    TSizeI FPrintableSize;
    TSizeI FPaperSize;
    int FLeftMargin = 0;
    int FTopMargin = 0;
    int FRightMargin = 0;
    int FBottomMargin = 0;
    TSizeD FMMPrintableSize;
    TSizeD FMMPaperSize;
    double FMMLeftMargin = 0;
    double FMMTopMargin = 0;
    double FMMRightMargin = 0;
    double FMMBottomMargin = 0;
    bool FSupportColor = true;
    bool FSupportCollate = false;
    bool FSupportCopies = false;
    int FMaxCopies = 999;
};

// The program's one printer.
TklPrinter& PrinterObject();

// One recorded page, in the printer's dots. Drawing it ignores the painter's clip region.
class TMetafileEx : public platform::print::Metafile
{
public:
    void Draw(QPainter& painter, const QPointF& at) const;
};

// The page recorder's errors.
class TklPrintdataError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Records the pages of a print job, page by page, for the current printer; the pages of the last job stay
// until the next one starts.
class TklPrintdata
{
public:
    TklPrintdata();
    ~TklPrintdata();

    void BeginDoc();
    void NewPage();
    void EndDoc();

    bool Printing() const { return FPrinting; }
    int PageCount() const { return int(FPages.size()); }
    // The page being recorded.
    QPainter& Canvas() const;
    // A page of the last job, from 0.
    const TMetafileEx& GetPage(int index) const;

private:
    bool FPrinting = false;
    std::vector<std::unique_ptr<TMetafileEx>> FPages;
    std::unique_ptr<QPainter> FCanvas;
};

// The program's one page recorder.
TklPrintdata& prtData();
