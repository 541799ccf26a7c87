#pragma once

#include "controls/printpages.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TklCheckBox;
class TklNumEdit;
class TklRadioButton;

// The print dialog, and the recording entry points of the windows' print procedures: a procedure records its
// document between BeginPrint and EndPrint (EndPrint also after an error), mostly through PrintSource.
class TfrmPrint : public QDialog
{
    Q_OBJECT

public:
    // Lets the user choose printer, pages, copies, orientation, margins and font, then print or preview.
    // PrintProc records the document; it runs again for every preview and every print.
    static void ShowWindow(const QString& Title, const std::function<void()>& PrintProc);

    // Starts and ends recording a job into the program's page recorder.
    static void BeginPrint();
    static void EndPrint();
    // Lays the lines out into pages of the printable height between the margin settings, each page with the
    // title centred above and its number centred below. ResetPageNumber: this document's pages are numbered
    // from 1 again; otherwise numbers run on through the job.
    static void PrintSource(const QString& Title, const QStringList& Source, bool ResetPageNumber);

    // What the dialog does next when it closes with OK.
    enum class TNextStep { Done, Print, Preview };

    explicit TfrmPrint(const QString& title, QWidget* owner = nullptr);

    QComboBox* cmbPrinterName = nullptr;
    QPushButton* btnProperty = nullptr;
    TklRadioButton* rdoRangeAll = nullptr;
    TklRadioButton* rdoRangeSelect = nullptr;
    TklNumEdit* txtRangeFrom = nullptr;
    TklNumEdit* txtRangeTo = nullptr;
    QSpinBox* txtCopies = nullptr;
    TklCheckBox* chkCollate = nullptr;
    QRadioButton* rdoPortrait = nullptr;
    QRadioButton* rdoLandscape = nullptr;
    QSpinBox* txtTopMargin = nullptr;
    QSpinBox* txtBottomMargin = nullptr;
    QSpinBox* txtLeftMargin = nullptr;
    QSpinBox* txtRightMargin = nullptr;
    QListWidget* lstFontName = nullptr;
    TklNumEdit* txtFontSize = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    TNextStep NextStep() const { return FNextStep; }
    // The choices of the dialog for printing the recorded pages.
    TPrintRequest Request() const;

    void SelectPrinter();
    void LoadOptions();
    void ApplyPrinterSettings();
    void StoreOptions();
    void btnOkClick();
    void btnPreviewClick();
    void btnPropertyClick();

private:
    void setupUi();
    QGroupBox* setupPrinterGroup();
    QGroupBox* setupRangeGroup();
    QGroupBox* setupCopiesGroup();
    QGroupBox* setupOrientationGroup();
    QGroupBox* setupMarginGroup();
    QGroupBox* setupFontGroup();
    void UpdateControls();
    void OrientationChanged();

    QString FTitle;
    TNextStep FNextStep = TNextStep::Done;
};

// Records a print procedure's document, ending the recording also when the procedure fails.
void RecordPrintJob(const std::function<void()>& record);
