/*
 * Collects and checks the settings for writing a result set to an Excel workbook, and supplies the
 * file name helpers around it. The dialog fills its controls from GlobalOption when it is built
 * and writes them back in btnOkClick only after every check has passed, so cancelling leaves the
 * options as they were. The save file name is not among those options; it stays in txtSaveFile.
 * AskExcelFileName works without this dialog: it proposes a name, runs the save dialog and returns
 * an empty string when there is nothing to write.
 */
#include "controls/fxlssql.h"

#include "controls/klstdctl.h"

#include "shell/files.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kloption.h"

#include "platform/excel/sheetgrid.h"
#include "platform/excel/showworkbook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fxlssqlmsg {
const QString Caption = QStringLiteral("EXCEL出力(SQL結果)");
const QString SaveTitle = QStringLiteral("名前を付けて保存");
const QString FormTitle = QStringLiteral("フォームファイルの選択");
// Label and pattern are separated by a bar, and ExcelDialogFilter joins this pair to the Excel
// filter with another bar.
const QString AllFiles = QStringLiteral("すべてのファイル(*.*)|*.*");
const QString NoFileName = QStringLiteral("ファイル名を入力して下さい。");
const QString BadRow = QStringLiteral("行は 1 ～ 65536 の範囲で指定して下さい。");
// Starts with a space, like Overwrite, because the file name is put directly in front of it.
const QString NotFound = QStringLiteral(" が存在しません。");
const QString Overwrite = QStringLiteral(" はすでに存在します。\r\n上書きしますか？");
} // namespace fxlssqlmsg

namespace {

// Strips all trailing separators of both kinds, so "out\/" becomes "out"; a name made only of
// separators ends up empty, which also ends the loop.
QString withoutTrailingSeparator(QString name)
{
    while (name.endsWith(u'\\') || name.endsWith(u'/'))
        name.chop(1);
    return name;
}

// Button ids are the positions in items, so checkedId and button(id) can be exchanged directly
// with the stored option numbers. Reordering the items changes the meaning of saved options.
QButtonGroup* radioGroup(QWidget* parent, QGroupBox* box, const QStringList& items, Qt::Orientation orientation)
{
    auto* group = new QButtonGroup(parent);
    QBoxLayout* layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                                                       : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return group;
}

} // namespace

QString WithExcelExtension(const QString& fileName)
{
    const QString name = withoutTrailingSeparator(fileName);
    const QString suffix = QFileInfo(name).suffix().trimmed().toUpper();
    // The comparison ignores case. "a.xls" is returned as it is, while "a.csv" keeps its suffix
    // and gets the extension after it. ExcelExt must bring its own dot, as none is added here.
    if (suffix == u"XLSX" || suffix == u"XLS")
        return name;
    return name + GlobalOption.ExcelExt.toLower();
}

QString ExcelDialogFilter()
{
    return ExcelFileFilter + u'|' + fxlssqlmsg::AllFiles;
}

QString ExcelFolder()
{
    const QString& folder = GlobalOption.ExcelDir;
    // An empty folder stays empty; adding a slash would turn a relative name into one at the root.
    return folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

QString AskExcelFileName(const QString& name)
{
    // The name is made unique together with its folder, but the dialog receives the folder and the
    // bare file name separately.
    const QString proposed = UniqueFileName(ExcelFolder() + SanitizeFileName(name) + GlobalOption.ExcelExt.toLower());
    TFileDialogOptions options;
    options.title = fxlssqlmsg::SaveTitle;
    options.folder = GlobalOption.ExcelDir;
    options.fileName = QFileInfo(proposed).fileName();
    options.filter = ExcelDialogFilter();
    options.overwritePrompt = true;
    const TFileChoice choice = SaveFileDialog(options);
    if (!choice.accepted())
        return {};
    // Another known extension chosen by the user is kept here, unlike in btnSaveFileClick, which
    // passes each accepted name through WithExcelExtension.
    const QString file = IsKnownFileExtension(choice.file()) ? choice.file() : WithExcelExtension(choice.file());
    // Catches names that consist of an extension only: the base of ".xlsx" is empty. The result is
    // then the same empty string as after a cancel.
    if (QFileInfo(file).completeBaseName().trimmed().isEmpty()) {
        ShowMessageBox(fxlssqlmsg::NoFileName, MB_OK | MB_ICONWARNING);
        return {};
    }
    return file;
}

void ShowWrittenWorkbook(QString message, const QString& fileName)
{
    if (!platform::excel::ShowWorkbook(fileName))
        message += QStringLiteral("\r\n") + QDir::toNativeSeparators(fileName);
    ShowMessageBox(message, MB_OK | MB_ICONINFORMATION);
}

TfrmXlsSQL::TfrmXlsSQL(QWidget* owner)
    : QDialog(owner)
{
    // Must come first: the control pointers are null until setupUi has created them.
    setupUi();
    txtSheet->setText(GlobalOption.ExcelSheet);
    txtFormFile->setText(GlobalOption.ExcelForm);
    if (QAbstractButton* b = rdoExcel->button(GlobalOption.ExcelMode == 1 ? 1 : 0))
        b->setChecked(true);
    // A stored title mode without a matching button yields null here and leaves the group with
    // nothing checked.
    if (QAbstractButton* b = rdoExcelTitle->button(int(GlobalOption.ExcelTitle)))
        b->setChecked(true);
    chkRefresh->setChecked(GlobalOption.ExcelRefresh);
    // ExcelTop counts from 0 and the box from 1: a stored 4 is shown as 5, and btnOkClick stores 5
    // - 1 = 4 again.
    txtRow->SetValueInt(GlobalOption.ExcelTop + 1);
    // Pulls a stored column outside the list to its nearest end: with 256 entries, 300 selects
    // index 255 and -1 selects 0.
    cmbColumn->setCurrentIndex(std::clamp(int(GlobalOption.ExcelLeft), 0, cmbColumn->count() - 1));
}

void TfrmXlsSQL::setupUi()
{
    setWindowTitle(fxlssqlmsg::Caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setObjectName(QStringLiteral("TfrmXlsSQL"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Takes the member pointers by reference, so one call both creates the edit with its button
    // and assigns them to the dialog's fields.
    auto fileRow = [this](TklStrEdit*& edit, QPushButton*& button) {
        auto* row = new QHBoxLayout;
        edit = new TklStrEdit(this);
        button = new QPushButton(QStringLiteral("..."), this);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
        row->addWidget(edit, 1);
        row->addWidget(button);
        return row;
    };
    form->addRow(QStringLiteral("保存ファイル名"), fileRow(txtSaveFile, btnSaveFile));
    txtSheet = new TklStrEdit(this);
    form->addRow(QStringLiteral("シート名"), txtSheet);
    form->addRow(QStringLiteral("フォームファイル"), fileRow(txtFormFile, btnFormFile));
    layout->addLayout(form);

    auto* start = new QGroupBox(QStringLiteral("開始位置"), this);
    auto* startLayout = new QHBoxLayout(start);
    cmbColumn = new QComboBox(start);
    for (int c = 0; c < 256; ++c)
        cmbColumn->addItem(platform::excel::ColumnName(c));
    txtRow = new TklNumEdit(start);
    startLayout->addWidget(new QLabel(QStringLiteral("桁"), start));
    startLayout->addWidget(cmbColumn);
    startLayout->addWidget(new QLabel(QStringLiteral("行"), start));
    startLayout->addWidget(txtRow);
    layout->addWidget(start);

    auto* direction = new QGroupBox(QStringLiteral("出力方向"), this);
    rdoExcel = radioGroup(this, direction, { QStringLiteral("縦方向"), QStringLiteral("横方向") }, Qt::Horizontal);
    layout->addWidget(direction);
    auto* titles = new QGroupBox(QStringLiteral(" 列タイトル出力 "), this);
    rdoExcelTitle = radioGroup(this, titles,
        { QStringLiteral("項目名を使用"), QStringLiteral("コメントを使用"), QStringLiteral("出力しない") },
        Qt::Horizontal);
    layout->addWidget(titles);
    chkRefresh = new QCheckBox(QStringLiteral("最新のデータを読み直してから出力する"), this);
    layout->addWidget(chkRefresh);

    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("開始"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    btnOk->setDefault(true);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnSaveFile, &QPushButton::clicked, this, &TfrmXlsSQL::btnSaveFileClick);
    connect(btnFormFile, &QPushButton::clicked, this, &TfrmXlsSQL::btnFormFileClick);
    // OK is connected to btnOkClick and not to accept, so the dialog stays open while a check
    // fails.
    connect(btnOk, &QPushButton::clicked, this, &TfrmXlsSQL::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmXlsSQL::ColumnIndex() const
{
    return cmbColumn->currentIndex();
}

int TfrmXlsSQL::RowNumber() const
{
    return txtRow->ValueInt();
}

void TfrmXlsSQL::btnSaveFileClick()
{
    txtSaveFile->setText(withoutTrailingSeparator(txtSaveFile->text()));
    TFileDialogOptions options;
    options.title = fxlssqlmsg::SaveTitle;
    options.fileName = txtSaveFile->text();
    options.filter = ExcelDialogFilter();
    options.overwritePrompt = true;
    const TFileChoice choice = SaveFileDialog(options);
    // After a cancel the edit keeps its former name, apart from the separators removed above.
    if (choice.accepted())
        txtSaveFile->setText(WithExcelExtension(choice.file()));
}

void TfrmXlsSQL::btnFormFileClick()
{
    txtFormFile->setText(withoutTrailingSeparator(txtFormFile->text()));
    TFileDialogOptions options;
    options.title = fxlssqlmsg::FormTitle;
    options.fileName = txtFormFile->text();
    options.filter = ExcelDialogFilter();
    const TFileChoice choice = OpenFileDialog(options);
    if (choice.accepted())
        txtFormFile->setText(choice.file());
}

// Checks run in the order file name, row, form file, overwrite. Each failure returns with the
// dialog still open, and the first three also put the focus on the field to correct.
void TfrmXlsSQL::btnOkClick()
{
    const QString file = txtSaveFile->text();
    if (QFileInfo(file).completeBaseName().trimmed().isEmpty()) {
        ShowMessageBox(fxlssqlmsg::NoFileName, MB_OK | MB_ICONWARNING);
        txtSaveFile->setFocus();
        return;
    }
    const int row = RowNumber();
    // Blank text is tested separately, so the result does not depend on what ValueInt gives for
    // it. Rows 1 to 65536 become 0 to 65535 in ExcelTop.
    if (txtRow->text().trimmed().isEmpty() || row < 1 || row > 65536) {
        ShowMessageBox(fxlssqlmsg::BadRow, MB_OK | MB_ICONWARNING);
        txtRow->setFocus();
        return;
    }
    const QString form = txtFormFile->text();
    // The form file is optional, but a name that is given must be an existing file; a folder is
    // refused too.
    if (!form.isEmpty() && !QFileInfo(form).isFile()) {
        ShowMessageBox(form + fxlssqlmsg::NotFound, MB_OK | MB_ICONWARNING);
        txtFormFile->setFocus();
        return;
    }
    // Asked last, so the user confirms only once the other entries are valid. "No" is the default
    // button, so a stray Enter does not agree to overwriting.
    if (QFileInfo::exists(file)
        && ShowMessageBox(file + fxlssqlmsg::Overwrite, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    GlobalOption.ExcelSheet = txtSheet->text();
    GlobalOption.ExcelForm = form;
    GlobalOption.ExcelMode = rdoExcel->checkedId() == 1 ? 1 : 0;
    // checkedId is -1 when no title button is checked; max turns that into 0, the first choice.
    GlobalOption.ExcelTitle = TTitleMode(std::max(0, rdoExcelTitle->checkedId()));
    GlobalOption.ExcelRefresh = chkRefresh->isChecked();
    GlobalOption.ExcelTop = row - 1;
    GlobalOption.ExcelLeft = ColumnIndex();
    accept();
}
