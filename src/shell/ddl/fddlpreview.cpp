#include "shell/ddl/fddlpreview.h"

#include "shell/ddl/ddllogeditor.h"
#include "shell/ddl/ddltexts.h"
#include "shell/files.h"
#include "shell/forms/filedialogtexts.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klwindowbounds.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/kleditorapply.h"
#include "shell/settings/kloption.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString previewSettingsKey()
{
    return QString::fromLatin1(SettingsRootKey) + QStringLiteral("\\GUI\\SQLPREVIEW");
}

} // namespace

TfrmDDLPreview::TfrmDDLPreview(QWidget* owner)
    : QDialog(owner)
{
    setupUi();
}

void TfrmDDLPreview::setupUi()
{
    setObjectName(QStringLiteral("frmDDLPreview"));
    auto* layout = new QVBoxLayout(this);
    txtLog = NewDDLLogEditor(this);
    layout->addWidget(txtLog, 1);
    auto* buttons = new QHBoxLayout;
    chkModifySource = new QCheckBox(ddltexts::ModifySource, this);
    btnSave = new QPushButton(ddltexts::PreviewSave, this);
    btnOK = new QPushButton(ddltexts::PreviewStart, this);
    btnCancel = new QPushButton(ddltexts::PreviewCancel, this);
    btnOK->setDefault(true);
    buttons->addWidget(chkModifySource);
    buttons->addWidget(btnSave);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, [this] { RunCommand([&] { btnSaveClick(); }); });
    connect(chkModifySource, &QCheckBox::toggled, txtLog, [this](bool on) { txtLog->setReadOnly(!on); });
    resize(592, 366);
}

QString TfrmDDLPreview::CaptionFor(const QString& Schema, const QString& ObjName)
{
    if (ObjName == ddltexts::Defragment)
        return ObjName + ddltexts::RunSuffix;
    return (Schema.isEmpty() ? ObjName : Schema + u'.' + ObjName) + ddltexts::CompileSuffix;
}

QString TfrmDDLPreview::DefaultFileName(const QString& Schema, const QString& ObjName)
{
    const QString name = ObjName == ddltexts::Defragment ? QStringLiteral("script") : ObjName;
    return (Schema.isEmpty() ? name : Schema + u'.' + name) + QStringLiteral(".sql");
}

void TfrmDDLPreview::btnSaveClick()
{
    TFileDialogOptions options;
    options.title = filedialogtexts::SaveTitle;
    options.fileName = SanitizeFileName(DefaultFileName(FSchema, FObjName));
    options.filter = filedialogtexts::SqlFilter;
    options.overwritePrompt = true;
    const QString fileName = SaveFileName(options, { QStringLiteral(".sql") });
    if (fileName.isEmpty())
        return;
    WriteScriptFile(fileName, txtLog->toPlainText().split(u'\n'));
    ShowMessageBox(ddltexts::Saved, MB_OK | MB_ICONINFORMATION);
}

bool TfrmDDLPreview::ShowWindow(QStringList& Script, const QString& Schema, const QString& ObjName)
{
    if (!GlobalOption.ShowDDL)
        return true;
    TfrmDDLPreview dialog(MainWindowWidget());
    dialog.chkModifySource->hide();
    dialog.FSchema = Schema;
    dialog.FObjName = ObjName;
    dialog.setWindowIcon(MainWindowPicture(kProgramPicture));
    dialog.setWindowTitle(CaptionFor(Schema, ObjName));
    LoadWindowBounds(previewSettingsKey(), dialog);
    ApplyEditorOptions(dialog.txtLog);
    // Passwords are shown masked; the script keeps them unless the user rewrote the text.
    const QString shown = MaskedLines(Script).join(u'\n');
    dialog.txtLog->setPlainText(shown);
    const bool ok = ExecModal(dialog) == QDialog::Accepted;
    if (ok && dialog.txtLog->toPlainText() != shown)
        Script = dialog.txtLog->toPlainText().split(u'\n');
    SaveWindowBounds(previewSettingsKey(), dialog);
    return ok;
}
