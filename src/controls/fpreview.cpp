/*
 * Paints pages that were recorded beforehand in prtData(), so the recording must be complete
 * before ShowWindow is called. Page and zoom changes only alter FPage or FRate and then call
 * DrawPage, which rebuilds the whole picture and finally lets UpdateActions enable the commands
 * that still apply. Nothing is printed here: the print command merely accepts the dialog, and the
 * caller acts on the result.
 */
#include "controls/fpreview.h"

#include "controls/klprinter.h"
#include "shell/forms/klmodal.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace fpreviewmsg {
const QString Caption = QStringLiteral("印刷プレビュー");
const QString Print = QStringLiteral("印刷(&P)");
const QString PrevPage = QStringLiteral("前頁(&R)");
const QString NextPage = QStringLiteral("次頁(&N)");
const QString ZoomUp = QStringLiteral("拡大(&U)");
const QString ZoomDown = QStringLiteral("縮小(&D)");
const QString Exit = QStringLiteral("終了(&X)");
} // namespace fpreviewmsg

constexpr int kIconPicture = 99;
constexpr int kButtonWidth = 78;
// Quarter steps give seven levels from 0.5 to 2.0. All are exact in binary, so the comparisons
// with the limits need no tolerance.
constexpr double kZoomStep = 0.25;
constexpr double kZoomMin = 0.5;
constexpr double kZoomMax = 2.0;
// The sheet on its background, in the printer's dots.
constexpr int kSheetBorder = 150;
// The paper starts at 50 and its shadow at 100, so the shadow shows for 50 dots at the right and
// bottom. The border of 150 leaves another 50 dots of background beyond it.
constexpr int kSheetAt = 50;
constexpr int kShadowAt = 100;

} // namespace

bool TfrmPreview::ShowWindow()
{
    QWidget* main = MainWindowWidget();
    TfrmPreview preview(main);
    if (main) {
        // Position and state are taken over before the main window is hidden, so the preview
        // appears in its place. Without a main window the preview keeps its own size.
        preview.setGeometry(main->geometry());
        preview.setWindowState(main->windowState());
        main->hide();
    }
    const int result = ExecModal(preview);
    if (main)
        main->show();
    return result == QDialog::Accepted;
}

// Draws at once, so the first page is visible, and the commands are set, before the dialog is
// shown.
TfrmPreview::TfrmPreview(QWidget* owner)
    : QDialog(owner)
{
    setupUi();
    DrawPage();
}

void TfrmPreview::setupUi()
{
    setWindowTitle(fpreviewmsg::Caption);
    setWindowIcon(MainWindowPicture(kIconPicture));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tolPreview = new QToolBar(this);
    tolPreview->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto make = [this](const QString& caption, int picture) {
        auto* action = tolPreview->addAction(MainWindowPicture(picture), caption);
        if (QWidget* button = tolPreview->widgetForAction(action))
            button->setMinimumWidth(kButtonWidth);
        return action;
    };
    actPrint = make(fpreviewmsg::Print, 98);
    actPrevPage = make(fpreviewmsg::PrevPage, 32);
    actNextPage = make(fpreviewmsg::NextPage, 33);
    actZoomUp = make(fpreviewmsg::ZoomUp, 100);
    actZoomDown = make(fpreviewmsg::ZoomDown, 101);
    actExit = make(fpreviewmsg::Exit, 42);
    layout->addWidget(tolPreview);
    scrPreview = new QScrollArea(this);
    scrPreview->setAlignment(Qt::AlignCenter);
    imgPreview = new QLabel(scrPreview);
    scrPreview->setWidget(imgPreview);
    layout->addWidget(scrPreview, 1);
    resize(900, 700);

    connect(actPrint, &QAction::triggered, this, &QDialog::accept);
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    connect(actPrevPage, &QAction::triggered, this, &TfrmPreview::actPrevPageExecute);
    connect(actNextPage, &QAction::triggered, this, &TfrmPreview::actNextPageExecute);
    connect(actZoomUp, &QAction::triggered, this, &TfrmPreview::actZoomUpExecute);
    connect(actZoomDown, &QAction::triggered, this, &TfrmPreview::actZoomDownExecute);
}

void TfrmPreview::actPrevPageExecute()
{
    // The limits are checked here as well as in UpdateActions, since these methods are public and
    // can be called without the toolbar.
    if (FPage > 1) {
        --FPage;
        DrawPage();
    }
}

void TfrmPreview::actNextPageExecute()
{
    if (FPage < prtData().PageCount()) {
        ++FPage;
        DrawPage();
    }
}

void TfrmPreview::actZoomUpExecute()
{
    if (FRate < kZoomMax) {
        FRate += kZoomStep;
        DrawPage();
    }
}

void TfrmPreview::actZoomDownExecute()
{
    if (FRate > kZoomMin) {
        FRate -= kZoomStep;
        DrawPage();
    }
}

// The conditions mirror the guards in the four execute methods and must change together with them.
// With no recorded page both page commands are off.
void TfrmPreview::UpdateActions()
{
    actPrevPage->setEnabled(FPage > 1);
    actNextPage->setEnabled(FPage < prtData().PageCount());
    actZoomUp->setEnabled(FRate < kZoomMax);
    actZoomDown->setEnabled(FRate > kZoomMin);
}

void TfrmPreview::DrawPage()
{
    TklPrinter& printer = PrinterObject();
    printer.Refresh();
    // The larger of the printer's own margin and the chosen one, converted from millimetres to
    // dots, places the page content.
    const int left = std::max(printer.LeftMargin(), printer.MMToDPIX(GlobalPrintOption.MMLeftMargin));
    const int top = std::max(printer.TopMargin(), printer.MMToDPIY(GlobalPrintOption.MMTopMargin));
    const QSize paper(printer.PaperSize().Width, printer.PaperSize().Height);
    // At zoom 1 the sheet shows at its printed size.
    const double scale = FRate * logicalDpiX() / printer.DPI().Width;
    const QSize sheet = paper + QSize(kSheetBorder, kSheetBorder);
    // For 600 dpi paper 4960 dots wide on a 96 dpi screen at zoom 1, the scale is 0.16 and the
    // picture (4960 + 150) * 0.16, rounded to 818 pixels.
    QPixmap picture(qRound(sheet.width() * scale), qRound(sheet.height() * scale));
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        painter.fillRect(QRect(QPoint(0, 0), sheet), QColor(Qt::lightGray));
        painter.fillRect(QRect(QPoint(kShadowAt, kShadowAt), paper), QColor(Qt::gray));
        // Width 0 is a cosmetic pen: the outline stays one pixel wide at every zoom.
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::white);
        painter.drawRect(QRect(QPoint(kSheetAt, kSheetAt), paper));
        // FPage counts from 1, GetPage from 0. With nothing recorded the sheet stays blank.
        if (FPage >= 1 && FPage <= prtData().PageCount())
            prtData().GetPage(FPage - 1).Draw(painter, QPointF(left + kSheetAt, top + kSheetAt));
    }
    imgPreview->setPixmap(picture);
    // The scroll area does not resize its widget, so the label must take the new size for the
    // scroll bars to follow the zoom.
    imgPreview->resize(picture.size());
    UpdateActions();
}
