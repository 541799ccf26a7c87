#include "objecteditors/fsample.h"

#include "objecteditors/fsource.h"
#include "shell/files.h"
#include "shell/forms/klforms.h"
#include "shell/forms/klmessage.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

namespace fsamplemsg {
const QString Caption = QStringLiteral(" - サンプル");
const QString Exit = QStringLiteral("終了(&X)");
const QString NotFound = QStringLiteral("ファイルが見つかりません。");
} // namespace fsamplemsg

const QString kSettingsKey = QStringLiteral("SAMPLE");
const QString kShippedFolder = QStringLiteral(":/sample/");
constexpr int kSamplePicture = 99;
constexpr int kExitPicture = 42;

// WindowState values of the settings.
constexpr int kNormal = 0;
constexpr int kMaximized = 2;

} // namespace

TfrmSample::TfrmSample(TfrmSource* AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , FEditor(AOwner)
{
    setObjectName(QStringLiteral("frmSample"));
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi();
}

TfrmSample::~TfrmSample()
{
    SaveFormSettings();
    if (FEditor && FEditor->SampleWindow == this)
        FEditor->SampleWindow = nullptr;
}

void TfrmSample::setupUi()
{
    setWindowIcon(MainWindowPicture(kSamplePicture));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actExit = bar->addAction(MainWindowPicture(kExitPicture), fsamplemsg::Exit);
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    layout->addWidget(bar);
    txtSample = new TklMemo(this);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setReadOnly(true);
    layout->addWidget(txtSample, 1);
    resize(600, 420);
}

QString TfrmSample::SampleFolder()
{
    return DataDir() + QStringLiteral("sample/");
}

void TfrmSample::ShowWindow(TfrmSource* AOwner, int ObjectType)
{
    const TSourceKind* kind = SourceKindOf(ObjectType);
    if (!AOwner || !kind)
        return;
    if (!AOwner->SampleWindow) {
        auto* viewer = new TfrmSample(AOwner);
        viewer->setWindowTitle(kind->TypeName + fsamplemsg::Caption);
        viewer->LoadFormSettings();
        AOwner->SampleWindow = viewer;
    }
    TfrmSample* viewer = AOwner->SampleWindow;
    if (!viewer->LoadSample(ObjectType)) {
        ShowMessageBox(fsamplemsg::NotFound, MB_OK | MB_ICONWARNING);
        viewer->close();
        return;
    }
    viewer->show();
    viewer->raise();
}

bool TfrmSample::LoadSample(int ObjectType)
{
    const TSourceKind* kind = SourceKindOf(ObjectType);
    if (!kind || kind->SampleFile.isEmpty())
        return false;
    const std::optional<QString> text = ReadScriptFile(SampleFolder() + kind->SampleFile);
    if (!text)
        return false;
    txtSample->setText(*text);
    txtSample->ClearUndo();
    return true;
}

void TfrmSample::LoadFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(TklForm::FormSettingsKey(kSettingsKey), true))
        return;
    if (reg.GetInteger(QStringLiteral("WindowState"), kNormal) == kMaximized) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QPoint mouse = QCursor::pos();
    move(mouse.x() - caption, mouse.y() - caption);
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
}

void TfrmSample::SaveFormSettings() const
{
    TklRegistry reg;
    if (!reg.openKey(TklForm::FormSettingsKey(kSettingsKey), true))
        return;
    const Qt::WindowStates states = windowState();
    const int state = states.testFlag(Qt::WindowMinimized) ? 1 : states.testFlag(Qt::WindowMaximized) ? kMaximized : 0;
    reg.writeInteger(QStringLiteral("WindowState"), state);
    if (state != kNormal)
        return;
    reg.writeInteger(QStringLiteral("Left"), x());
    reg.writeInteger(QStringLiteral("Top"), y());
    reg.writeInteger(QStringLiteral("Width"), width());
    reg.writeInteger(QStringLiteral("Height"), height());
}

void InstallSampleFiles(const QString& dataDir)
{
    const QString folder = dataDir + QStringLiteral("sample/");
    QDir().mkpath(folder);
    for (const int code : SourceKindCodes()) {
        const QString name = SourceKindOf(code)->SampleFile;
        if (name.isEmpty() || QFile::exists(folder + name))
            continue;
        QFile shipped(kShippedFolder + name);
        QFile installed(folder + name);
        if (!shipped.open(QIODevice::ReadOnly) || !installed.open(QIODevice::WriteOnly))
            continue;
        // A byte order mark tells the reader the encoding, whatever the script encoding option says.
        installed.write("\xEF\xBB\xBF");
        installed.write(shipped.readAll());
    }
}
