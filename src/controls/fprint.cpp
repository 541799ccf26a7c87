/*
 * Asks for print settings, records a job's pages and sends them to the preview or the printer.
 * ShowWindow drives this: the dialog's choices go into PrinterObject() and GlobalPrintOption
 * first, then the caller's procedure records, because PrintSource lays out with those settings.
 * RecordPrintJob brackets a recording with BeginPrint and EndPrint; in between, PrintSource can
 * run several times to append sources to one job. FirstPagePending links these calls, so that the
 * page opened by BeginPrint is used before a new one is added.
 */
#include "controls/fprint.h"

#include "controls/fpreview.h"
#include "controls/klprinter.h"
#include "controls/klstdctl.h"
#include "controls/sourcepagebreaker.h"
#include "shell/files.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmodal.h"
#include "shell/help/klhhelp.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kleditorsettings.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextOption>
#include <QVBoxLayout>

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
    // The width is measured with the font on the target device, so tab stops scale with its
    // resolution: 4 spaces at 50 dots per character put a stop every 200 dots.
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

// Appends one source to the open job, starting on a fresh page, so it has to run between
// BeginPrint and EndPrint. The title and page number are repeated on each of its pages.
void TfrmPrint::PrintSource(const QString& Title, const QStringList& Source, bool ResetPageNumber)
{
    TklPrintdata& data = prtData();
    const TklPrinter& printer = PrinterObject();
    // Pages recorded before this source, taken before any of its own are added. After 3 earlier
    // pages its first page is the fourth and prints 4 - 3 = 1. A page still pending belongs to
    // this source and must not be subtracted.
    const int offset = !ResetPageNumber || FirstPagePending ? 0 : data.PageCount();
    // The origin is the top left corner of the printable area, not of the paper; the margins are
    // added when the page is drawn, as the preview does.
    const QRectF page(0, 0, printer.GetPrintableWidth(GlobalPrintOption.MMLeftMargin, GlobalPrintOption.MMRightMargin),
        printer.GetPrintableHeight(GlobalPrintOption.MMTopMargin, GlobalPrintOption.MMBottomMargin));
    QFont font(GlobalPrintOption.FontName);
    // Sources are laid out for a fixed-pitch font: a font that is not installed gives way to one.
    font.setStyleHint(QFont::Monospace);
    // QFont accepts only sizes above zero, so a stored size of 0 becomes 1.
    font.setPointSize(std::max(1, GlobalPrintOption.FontSize));
    // Set before anything is measured, as the text heights and the bands are taken from the canvas
    // font.
    data.Canvas().setFont(font);
    const QTextOption format = SourceTextFormat(font, data.Canvas().device());

    // Measures with the same width and wrapping as the final drawing, so the breaks fit what is
    // drawn. The rectangle is far taller than any page, so long text reports its full height, and
    // a quarter of the integer range leaves room against overflow.
    const auto measure = [&](const QString& text) {
        const QRectF bounds(0, 0, page.width(), std::numeric_limits<int>::max() / 4);
        return data.Canvas().boundingRect(bounds, text, format).height();
    };
    const auto emitPage = [&](const QString& text) {
        // The first source of a job fills the page BeginPrint opened; calling NewPage there too
        // would leave a blank sheet in front.
        if (FirstPagePending)
            FirstPagePending = false;
        else
            data.NewPage();
        QPainter& canvas = data.Canvas();
        // The bands lie outside the text area, the title above its top edge and the number below
        // its bottom, so they take no lines from the source but need room in the margins.
        const double band = QFontMetricsF(canvas.font(), canvas.device()).height() * kBandLines;
        const int centred = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;
        canvas.drawText(QRectF(0, -band, page.width(), band), centred, Title);
        canvas.drawText(
            QRectF(0, page.bottom(), page.width(), band), centred, QString::number(data.PageCount() - offset));
        canvas.drawText(page, text, format);
    };

    // The breaker works from the measured heights and the page height and calls emitPage for the
    // text of each page. Both lambdas refer to local variables, so it must not outlive this call.
    TSourcePageBreaker breaker(measure, page.height(), emitPage);
    for (const QString& line : Source)
        breaker.AddLine(line);
    // Has to follow the last line, so that the final, partly filled page is emitted too.
    breaker.Finish();
}

// Closes the recording even when the callback throws, then passes the exception on. The normal
// EndPrint stands outside the try block, so an exception from it cannot lead to a second call.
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

namespace {

namespace fprintmsg {
const QString Caption = QStringLiteral("印刷");
const QString PrinterGroup = QStringLiteral(" プリンタ ");
const QString PrinterName = QStringLiteral("プリンタ名(&N)");
const QString Property = QStringLiteral("プロパティ(&P)...");
const QString RangeGroup = QStringLiteral(" 印刷範囲 ");
const QString RangeAll = QStringLiteral("すべて(&A)");
const QString RangeSelect = QStringLiteral("ページ指定(&G)");
const QString RangeDash = QStringLiteral("～");
const QString CopiesGroup = QStringLiteral(" 部数 ");
const QString Copies = QStringLiteral("部数(&C)");
const QString Collate = QStringLiteral("部単位で印刷");
const QString OrientationGroup = QStringLiteral(" 用紙方向 ");
const QString Portrait = QStringLiteral("縦");
const QString Landscape = QStringLiteral("横");
const QString MarginGroup = QStringLiteral(" 余白(mm) ");
const QString Top = QStringLiteral("上");
const QString Bottom = QStringLiteral("下");
const QString Left = QStringLiteral("左");
const QString Right = QStringLiteral("右");
const QString FontGroup = QStringLiteral(" フォント ");
const QString FontSize = QStringLiteral("サイズ");
const QString Points = QStringLiteral("pt.");
const QString Print = QStringLiteral("印刷");
const QString Preview = QStringLiteral("プレビュー");
const QString Cancel = QStringLiteral("キャンセル");
const QString Help = QStringLiteral("ヘルプ");
const QString PdfTitle = QStringLiteral("PDF ファイルに出力");
const QString PdfFilter = QStringLiteral("PDFファイル(*.pdf)|*.pdf");
} // namespace fprintmsg

constexpr int kMaxMargin = 999;
constexpr int kFontSizeDigits = 3;

QSpinBox* MarginEdit(QWidget* parent)
{
    auto* edit = new QSpinBox(parent);
    // Negative margins can be entered too; the preview uses the larger of this value and the
    // printer's own margin.
    edit->setRange(-kMaxMargin, kMaxMargin);
    return edit;
}

// The PDF file the PDF output writes; empty when the user cancels.
QString AskPdfFile(const QString& title)
{
    TFileDialogOptions options;
    options.title = fprintmsg::PdfTitle;
    // The job title is offered as the file name.
    options.fileName = SanitizeFileName(title) + QStringLiteral(".pdf");
    options.filter = fprintmsg::PdfFilter;
    options.overwritePrompt = true;
    QString file = SaveFileDialog(options).file();
    // A typed "report" becomes "report.pdf", while "REPORT.PDF" is kept. A cancelled dialog stays
    // an empty string, which the caller checks for.
    if (!file.isEmpty() && !file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    return file;
}

} // namespace

// Alternates between dialog and preview until the user prints or cancels. Choosing print in the
// preview does not print directly but returns to the dialog, where the printer, range and copies
// are confirmed; leaving the preview otherwise ends the whole run. Without a procedure there is
// nothing to record and no dialog appears.
void TfrmPrint::ShowWindow(const QString& Title, const std::function<void()>& PrintProc)
{
    if (!PrintProc)
        return;
    enum class TLoop { Dialog, Preview, Done };
    TLoop loop = TLoop::Dialog;
    while (loop != TLoop::Done) {
        if (loop == TLoop::Preview) {
            // Recorded anew for every preview, so the pages reflect the settings stored by the
            // dialog just before.
            PrintProc();
            loop = TfrmPreview::ShowWindow() ? TLoop::Dialog : TLoop::Done;
            continue;
        }
        // Each pass builds a new dialog that reloads the stored options. Margins, font and
        // orientation thus survive a preview, while range, copies and collating start from their
        // defaults.
        TfrmPrint dialog(Title, MainWindowWidget());
        // Set in advance, so that cancelling, giving up the PDF name and finishing the print all
        // end the loop; only the preview branch overrides it.
        loop = TLoop::Done;
        if (ExecModal(dialog) != QDialog::Accepted)
            continue;
        // Must precede PrintProc on both paths, because the printable area, and with it the page
        // breaks, depends on the printer and orientation.
        dialog.ApplyPrinterSettings();
        dialog.StoreOptions();
        if (dialog.NextStep() == TNextStep::Preview) {
            loop = TLoop::Preview;
            continue;
        }
        TPrintRequest request = dialog.Request();
        if (PrinterObject().IsPdfOutput()) {
            request.OutputFile = AskPdfFile(Title);
            if (request.OutputFile.isEmpty())
                continue;
        }
        // Recording waits until the output file is known, so a cancelled file dialog costs no
        // layout work.
        PrintProc();
        PrintRecordedPages(request);
    }
}

TfrmPrint::TfrmPrint(const QString& title, QWidget* owner)
    : QDialog(owner)
    , FTitle(title)
{
    setupUi();
    QStringList fonts = platform::print::Printer::FontFamilies();
    fonts.sort(Qt::CaseInsensitive);
    lstFontName->addItems(fonts);
    cmbPrinterName->addItems(PrinterObject().Printers());
    // Setting the index in code does not emit activated, so SelectPrinter is called explicitly
    // below to set the copy limit. LoadOptions comes after it and may turn the printer to
    // landscape through the radio button's signal.
    cmbPrinterName->setCurrentIndex(PrinterObject().PrinterIndex());
    SelectPrinter();
    LoadOptions();
    UpdateControls();
}

void TfrmPrint::setupUi()
{
    setWindowTitle(fprintmsg::Caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QGridLayout(this);
    layout->addWidget(setupPrinterGroup(), 0, 0, 1, 2);
    layout->addWidget(setupRangeGroup(), 1, 0);
    layout->addWidget(setupCopiesGroup(), 1, 1);
    layout->addWidget(setupOrientationGroup(), 2, 0);
    layout->addWidget(setupMarginGroup(), 2, 1);
    layout->addWidget(setupFontGroup(), 3, 0, 1, 2);

    btnOk = new QPushButton(fprintmsg::Print, this);
    btnOk->setDefault(true);
    btnPreview = new QPushButton(fprintmsg::Preview, this);
    btnCancel = new QPushButton(fprintmsg::Cancel, this);
    btnHelp = new QPushButton(fprintmsg::Help, this);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpContext(HelpContextOf(this)); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : { btnOk, btnPreview, btnCancel, btnHelp })
        buttons->addWidget(button);
    layout->addLayout(buttons, 4, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, [this] { RunCommand([this] { btnOkClick(); }); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QGroupBox* TfrmPrint::setupPrinterGroup()
{
    auto* group = new QGroupBox(fprintmsg::PrinterGroup, this);
    auto* layout = new QHBoxLayout(group);
    auto* label = new QLabel(fprintmsg::PrinterName, group);
    cmbPrinterName = new QComboBox(group);
    cmbPrinterName->setMaxVisibleItems(20);
    cmbPrinterName->setMinimumWidth(260);
    label->setBuddy(cmbPrinterName);
    btnProperty = new QPushButton(fprintmsg::Property, group);
    layout->addWidget(label);
    layout->addWidget(cmbPrinterName, 1);
    layout->addWidget(btnProperty);
    // The activated signal comes only from the user's choice, so SelectPrinter can correct the
    // box's index without calling itself again.
    connect(cmbPrinterName, &QComboBox::activated, this, [this] { RunCommand([this] { SelectPrinter(); }); });
    connect(btnProperty, &QPushButton::clicked, this, [this] { RunCommand([this] { btnPropertyClick(); }); });
    return group;
}

QGroupBox* TfrmPrint::setupRangeGroup()
{
    auto* group = new QGroupBox(fprintmsg::RangeGroup, this);
    auto* layout = new QGridLayout(group);
    rdoRangeAll = new TklRadioButton(fprintmsg::RangeAll, group);
    rdoRangeAll->setChecked(true);
    rdoRangeSelect = new TklRadioButton(fprintmsg::RangeSelect, group);
    txtRangeFrom = new TklNumEdit(group);
    txtRangeTo = new TklNumEdit(group);
    layout->addWidget(rdoRangeAll, 0, 0, 1, 4);
    layout->addWidget(rdoRangeSelect, 1, 0);
    layout->addWidget(txtRangeFrom, 1, 1);
    layout->addWidget(new QLabel(fprintmsg::RangeDash, group), 1, 2);
    layout->addWidget(txtRangeTo, 1, 3);
    // The two range buttons exclude each other, so watching one of them catches a change in either
    // direction.
    connect(rdoRangeSelect, &QRadioButton::toggled, this, &TfrmPrint::UpdateControls);
    return group;
}

QGroupBox* TfrmPrint::setupCopiesGroup()
{
    auto* group = new QGroupBox(fprintmsg::CopiesGroup, this);
    auto* layout = new QGridLayout(group);
    auto* label = new QLabel(fprintmsg::Copies, group);
    txtCopies = new QSpinBox(group);
    txtCopies->setRange(1, 999);
    txtCopies->setValue(1);
    label->setBuddy(txtCopies);
    chkCollate = new TklCheckBox(fprintmsg::Collate, group);
    layout->addWidget(label, 0, 0);
    layout->addWidget(txtCopies, 0, 1);
    layout->addWidget(chkCollate, 1, 0, 1, 2);
    connect(txtCopies, &QSpinBox::valueChanged, this, &TfrmPrint::UpdateControls);
    return group;
}

QGroupBox* TfrmPrint::setupOrientationGroup()
{
    auto* group = new QGroupBox(fprintmsg::OrientationGroup, this);
    auto* layout = new QVBoxLayout(group);
    rdoPortrait = new QRadioButton(fprintmsg::Portrait, group);
    rdoLandscape = new QRadioButton(fprintmsg::Landscape, group);
    rdoPortrait->setChecked(true);
    layout->addWidget(rdoPortrait);
    layout->addWidget(rdoLandscape);
    // One connection serves both directions, since choosing portrait also toggles this button off.
    // Portrait is checked before connecting, so building the group does not touch the printer.
    connect(rdoLandscape, &QRadioButton::toggled, this, [this] { RunCommand([this] { OrientationChanged(); }); });
    return group;
}

QGroupBox* TfrmPrint::setupMarginGroup()
{
    auto* group = new QGroupBox(fprintmsg::MarginGroup, this);
    auto* layout = new QGridLayout(group);
    txtTopMargin = MarginEdit(group);
    txtBottomMargin = MarginEdit(group);
    txtLeftMargin = MarginEdit(group);
    txtRightMargin = MarginEdit(group);
    const auto place = [&](const QString& caption, QSpinBox* edit, int row, int column) {
        auto* label = new QLabel(caption, group);
        label->setBuddy(edit);
        layout->addWidget(label, row, column);
        layout->addWidget(edit, row, column + 1);
    };
    place(fprintmsg::Top, txtTopMargin, 0, 0);
    place(fprintmsg::Bottom, txtBottomMargin, 0, 2);
    place(fprintmsg::Left, txtLeftMargin, 1, 0);
    place(fprintmsg::Right, txtRightMargin, 1, 2);
    return group;
}

QGroupBox* TfrmPrint::setupFontGroup()
{
    auto* group = new QGroupBox(fprintmsg::FontGroup, this);
    auto* layout = new QHBoxLayout(group);
    lstFontName = new QListWidget(group);
    lstFontName->setSortingEnabled(true);
    lstFontName->setMinimumHeight(120);
    txtFontSize = new TklNumEdit(group);
    txtFontSize->setMaxLength(kFontSizeDigits);
    txtFontSize->setMaximumWidth(60);
    auto* label = new QLabel(fprintmsg::FontSize, group);
    label->setBuddy(txtFontSize);
    layout->addWidget(lstFontName, 1);
    layout->addWidget(label, 0, Qt::AlignTop);
    layout->addWidget(txtFontSize, 0, Qt::AlignTop);
    layout->addWidget(new QLabel(fprintmsg::Points, group), 0, Qt::AlignTop);
    return group;
}

// Page numbers can be typed only for a page range, and collating needs more than one copy.
// Disabling the box does not clear its check, so the choice returns when the count rises again.
void TfrmPrint::UpdateControls()
{
    txtRangeFrom->setEnabled(rdoRangeSelect->isChecked());
    txtRangeTo->setEnabled(rdoRangeSelect->isChecked());
    chkCollate->setEnabled(txtCopies->value() > 1);
}

void TfrmPrint::OrientationChanged()
{
    TklPrinter& printer = PrinterObject();
    // Goes to the shared printer at once, not only on OK, and so stays in effect there even when
    // the dialog is cancelled.
    printer.SetOrientation(rdoLandscape->isChecked() ? poLandscape : poPortrait);
    printer.Refresh();
}

void TfrmPrint::SelectPrinter()
{
    TklPrinter& printer = PrinterObject();
    printer.SetPrinterIndex(cmbPrinterName->currentIndex());
    printer.Refresh();
    // The box follows the index the printer reports, in case it differs from the one requested.
    cmbPrinterName->setCurrentIndex(printer.PrinterIndex());
    // The spin box pulls its value into the new range: 20 copies become 9 on a printer that allows
    // 9. That change also updates the collate box.
    txtCopies->setRange(1, printer.MaxCopies());
}

void TfrmPrint::LoadOptions()
{
    (GlobalPrintOption.Orientation == poLandscape ? rdoLandscape : rdoPortrait)->setChecked(true);
    txtTopMargin->setValue(GlobalPrintOption.MMTopMargin);
    txtBottomMargin->setValue(GlobalPrintOption.MMBottomMargin);
    txtLeftMargin->setValue(GlobalPrintOption.MMLeftMargin);
    txtRightMargin->setValue(GlobalPrintOption.MMRightMargin);
    // With the selection cleared first, a stored font that is not in the list leaves nothing
    // selected, and StoreOptions then keeps its name instead of replacing it with another font.
    lstFontName->clearSelection();
    lstFontName->setCurrentItem(nullptr);
    for (int i = 0; i < lstFontName->count(); ++i) {
        if (lstFontName->item(i)->text().compare(GlobalPrintOption.FontName, Qt::CaseInsensitive) == 0) {
            lstFontName->setCurrentRow(i);
            lstFontName->scrollToItem(lstFontName->item(i));
            break;
        }
    }
    txtFontSize->SetValueInt(GlobalPrintOption.FontSize);
}

void TfrmPrint::ApplyPrinterSettings()
{
    // Selects the printer again first, so that the orientation, collating and copies below go to
    // the one shown in the box.
    SelectPrinter();
    TklPrinter& printer = PrinterObject();
    printer.SetOrientation(rdoLandscape->isChecked() ? poLandscape : poPortrait);
    const bool collate = chkCollate->isChecked();
    if (printer.SupportCollate())
        printer.SetCollate(collate);
    // A printer that cannot collate is set to a single copy when collating is wanted, as it would
    // otherwise repeat each page. For 3 collated copies it gets 1, while the request from
    // Request() still carries 3 and the collate flag to PrintRecordedPages.
    if (printer.SupportCopies())
        printer.SetCopies(collate && !printer.SupportCollate() ? 1 : txtCopies->value());
    printer.Refresh();
}

// Writes the shared options that PrintSource, the preview and the next dialog read. Range, copies
// and collating are not among them and travel only in the print request.
void TfrmPrint::StoreOptions()
{
    GlobalPrintOption.Orientation = rdoLandscape->isChecked() ? poLandscape : poPortrait;
    GlobalPrintOption.MMTopMargin = txtTopMargin->value();
    GlobalPrintOption.MMBottomMargin = txtBottomMargin->value();
    GlobalPrintOption.MMLeftMargin = txtLeftMargin->value();
    GlobalPrintOption.MMRightMargin = txtRightMargin->value();
    // Without a selected font the stored name stays, which keeps a font that is not installed
    // here.
    if (const QListWidgetItem* font = lstFontName->currentItem(); font && font->isSelected())
        GlobalPrintOption.FontName = font->text();
    GlobalPrintOption.FontSize = txtFontSize->ValueInt();
}

TPrintRequest TfrmPrint::Request() const
{
    TPrintRequest request;
    request.Title = FTitle;
    // The page numbers are passed as entered, without checking their order or limits, and also
    // when all pages are chosen; the two flags tell which case applies.
    request.Range
        = { rdoRangeAll->isChecked(), rdoRangeSelect->isChecked(), txtRangeFrom->ValueInt(), txtRangeTo->ValueInt() };
    request.Copies = txtCopies->value();
    request.Collate = chkCollate->isChecked();
    return request;
}

void TfrmPrint::btnOkClick()
{
    // Set before accept, because both buttons end with the same dialog result and ShowWindow tells
    // them apart only by this value.
    FNextStep = TNextStep::Print;
    accept();
}

void TfrmPrint::btnPreviewClick()
{
    FNextStep = TNextStep::Preview;
    accept();
}

void TfrmPrint::btnPropertyClick()
{
    // The page setup dialog edits the shared printer device directly, so the printer and
    // orientation chosen here are applied to it first.
    SelectPrinter();
    TklPrinter& printer = PrinterObject();
    printer.SetOrientation(rdoLandscape->isChecked() ? poLandscape : poPortrait);
    QPageSetupDialog setup(&printer.Device(), this);
    if (ExecModal(setup) == QDialog::Accepted) {
        // After acceptance the radio buttons take over the orientation set there. If that toggles
        // them, OrientationChanged writes the same value back to the printer.
        printer.Refresh();
        (printer.Orientation() == poLandscape ? rdoLandscape : rdoPortrait)->setChecked(true);
    }
}
