#include "datamove/futility.h"

#include "connections/fobject.h"
#include "datamove/directoryobjects.h"
#include "datamove/toolwaitwatch.h"
#include "platform/win/backgroundprocess.h"
#include "platform/win/process.h"
#include "shell/files.h"
#include "shell/forms/filedialogtexts.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/settings/klappvalues.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klsavedpassword.h"
#include "tools/toolprograms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <limits>
#include <stdexcept>
#include <utility>
namespace {

namespace futilitymsg {
const QString Exec = QStringLiteral("実行(&E)");
const QString SelectPage = QStringLiteral("選択");
const QString OptionPage = QStringLiteral("オプション");
const QString LogPage = QStringLiteral("結果ログ");
const QString UserGroup = QStringLiteral(" 接続ユーザーID ");
const QString CurrentUser = QStringLiteral("現行ユーザーIDを使用");
const QString TypedUser = QStringLiteral("ユーザーIDを指定");
const QString UserLabel = QStringLiteral("(ユーザーID)");
const QString PassLabel = QStringLiteral("(パスワード)");
const QString Background = QStringLiteral("バッググラウンド実行");
const QString Log = QStringLiteral("ログ出力");
const QString LogFile = QStringLiteral("ログファイル");
const QString Program = QStringLiteral("使用ツール");
const QString NoLogFile = QStringLiteral("ログ出力ファイルを入力して下さい。");
const QString LogTitle = QStringLiteral("ログ出力の設定");
const QString LogFilter = QStringLiteral("ログファイル(*.LOG)|*.LOG|すべてのファイル(*.*)|*.*");
const QString ProgramTitle = QStringLiteral("使用ツールの選択");
const QString Failed = QStringLiteral(" の実行に失敗しました。");
const QString Grants = QStringLiteral("権限");
const QString Indexes = QStringLiteral("索引");
const QString Rows = QStringLiteral("データ行");
const QString Constraints = QStringLiteral("制約");
const QString NoFolder = QStringLiteral("フォルダ %1 が存在しません。");
} // namespace futilitymsg

constexpr int kExecPicture = 28;
constexpr int kButtonWidth = 78;

} // namespace

TfrmUtility::TfrmUtility(QWidget* AOwner, const TToolWindowKind& window, const TUtilityKind& kind)
    : TfrmToolWindow(AOwner, window)
    , FKind(kind)
{
    setupFrame();
}

void TfrmUtility::setupFrame()
{
    actExec = new QAction(MainWindowPicture(kExecPicture), futilitymsg::Exec, this);
    actExec->setObjectName(QStringLiteral("actExec"));
    tolCmd->insertAction(actRefresh, actExec);
    tolCmd->removeAction(actRefresh);
    if (!tolCmd->actions().contains(actExit))
        tolCmd->addAction(actExit);
    for (QAction* action : tolCmd->actions()) {
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setMinimumWidth(kButtonWidth);
    }

    pagMain = new QTabWidget(this);
    pagMain->setObjectName(QStringLiteral("pagMain"));
    const auto page = [this](const char* name, const QString& caption) {
        auto* tab = new QWidget(pagMain);
        tab->setObjectName(QLatin1String(name));
        pagMain->addTab(tab, caption);
        return tab;
    };
    tabSelect = page("tabSelect", futilitymsg::SelectPage);
    tabOption = page("tabOption", futilitymsg::OptionPage);
    tabLog = page("tabLog", futilitymsg::LogPage);
    layout()->addWidget(pagMain);

    txtLog = new QPlainTextEdit(tabLog);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* logLayout = new QVBoxLayout(tabLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(txtLog);

    FOptionRows = new QFormLayout(tabOption);
    auto* userBox = new QWidget(tabOption);
    auto* userLayout = new QHBoxLayout(userBox);
    userLayout->setContentsMargins(0, 0, 0, 0);
    rdoUserID = new QButtonGroup(this);
    rdoUserID->setObjectName(QStringLiteral("rdoUserID"));
    for (const QString& caption : { futilitymsg::CurrentUser, futilitymsg::TypedUser }) {
        auto* button = new QRadioButton(caption, userBox);
        rdoUserID->addButton(button, rdoUserID->buttons().size());
        userLayout->addWidget(button);
    }
    lblUserID = new QLabel(futilitymsg::UserLabel, userBox);
    txtUserID = new QLineEdit(userBox);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    lblPass = new QLabel(futilitymsg::PassLabel, userBox);
    txtPass = new QLineEdit(userBox);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    for (QWidget* w : std::initializer_list<QWidget*> { lblUserID, txtUserID, lblPass, txtPass })
        userLayout->addWidget(w);
    FOptionRows->addRow(futilitymsg::UserGroup, userBox);

    chkBackground = new QCheckBox(futilitymsg::Background, tabOption);
    chkBackground->setObjectName(QStringLiteral("chkBackground"));
    FOptionRows->addRow(chkBackground);

    const auto fileRow = [this](QLineEdit*& edit, QPushButton*& button, const char* name) {
        auto* box = new QWidget(tabOption);
        QHBoxLayout* row = NewFileRow(box, edit, button, name);
        row->setContentsMargins(0, 0, 0, 0);
        box->setLayout(row);
        return box;
    };
    chkLog = new QCheckBox(futilitymsg::Log, tabOption);
    chkLog->setObjectName(QStringLiteral("chkLog"));
    if (FKind.HasLogCheck) {
        FOptionRows->addRow(chkLog, fileRow(txtLogFile, btnLogFile, "txtLogFile"));
    } else {
        FOptionRows->addRow(futilitymsg::LogFile, fileRow(txtLogFile, btnLogFile, "txtLogFile"));
        chkLog->hide();
        btnLogFile->hide();
    }
    FOptionRows->addRow(futilitymsg::Program, fileRow(txtPgm, btnPgm, "txtPgm"));
    txtNLSLANG = new QLineEdit(tabOption);
    txtNLSLANG->setObjectName(QStringLiteral("txtNLSLANG"));
    if (FKind.HasNlsLang)
        FOptionRows->addRow(QStringLiteral("NLS_LANG"), txtNLSLANG);
    else
        txtNLSLANG->hide();

    connect(actExec, &QAction::triggered, this, [this] { RunCommand([this] { btnExecClick(); }); });
    connect(rdoUserID, &QButtonGroup::idClicked, this, [this] { rdoUserIDClick(); });
    connect(chkLog, &QCheckBox::clicked, this, [this] { chkLogClick(); });
    connect(btnPgm, &QPushButton::clicked, this, [this] { RunCommand([this] { btnPgmClick(); }); });
    connect(btnLogFile, &QPushButton::clicked, this, [this] { RunCommand([this] { btnLogFileClick(); }); });
    connect(pagMain, &QTabWidget::currentChanged, this, [this] { pagChange(); });
}

QGroupBox* TfrmUtility::NewObjectGroup(const QString& title)
{
    auto* group = new QGroupBox(title, tabOption);
    auto* row = new QHBoxLayout(group);
    chkGrants = NewCheck(group, "chkGrants", futilitymsg::Grants);
    chkIndexes = NewCheck(group, "chkIndexes", futilitymsg::Indexes);
    chkRows = NewCheck(group, "chkRows", futilitymsg::Rows);
    chkConstraints = NewCheck(group, "chkConstraints", futilitymsg::Constraints);
    for (QCheckBox* box : { chkGrants, chkIndexes, chkRows, chkConstraints })
        row->addWidget(box);
    return group;
}

QGroupBox* TfrmUtility::NewRadioGroup(
    QWidget* parent, const QString& title, const QStringList& items, QButtonGroup*& group, const char* name)
{
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    group = new QButtonGroup(box);
    group->setObjectName(QLatin1String(name));
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, box);
        group->addButton(button, group->buttons().size());
        row->addWidget(button);
    }
    return box;
}

QLineEdit* TfrmUtility::NewNumberField(const char* name)
{
    auto* edit = new QLineEdit(tabOption);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), edit));
    return edit;
}

QHBoxLayout* TfrmUtility::NewFileRow(QWidget* parent, QLineEdit*& edit, QPushButton*& button, const char* name)
{
    auto* row = new QHBoxLayout;
    edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    button = new QPushButton(QStringLiteral("..."), parent);
    button->setFixedWidth(28);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

QString TfrmUtility::TypedUserID() const
{
    return rdoUserID->checkedId() == 1 ? txtUserID->text() : QString();
}

QString TfrmUtility::TypedPassword() const
{
    return rdoUserID->checkedId() == 1 ? txtPass->text() : QString();
}

QCheckBox* TfrmUtility::NewCheck(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

void TfrmUtility::ShowCommonOptions(
    const QString& userID, const QString& password, const QString& logFile, const QString& program, bool background)
{
    const bool typed = !userID.trimmed().isEmpty();
    rdoUserID->button(typed ? 1 : 0)->setChecked(true);
    txtUserID->setText(typed ? userID : QString());
    txtPass->setText(typed ? password : QString());
    rdoUserIDClick();
    chkLog->setChecked(!logFile.isEmpty() || !FKind.HasLogCheck);
    txtLogFile->setText(logFile);
    chkLogClick();
    txtNLSLANG->setText(GlobalOption.NLS_LANG);
    txtPgm->setText(program);
    chkBackground->setChecked(background);
}

void TfrmUtility::FindProgram()
{
    if (QFileInfo(txtPgm->text()).isFile())
        return;
    const QString found
        = FindToolProgram(Connection().dbsMain.params().database(), OracleClientHome, FKind.ProgramNames);
    if (!found.isEmpty())
        txtPgm->setText(found);
}

void TfrmUtility::StoreCommonOptions(
    QString& userID, QString& password, QString& program, bool& background, QString& logFile) const
{
    userID = TypedUserID();
    password = TypedPassword();
    program = txtPgm->text();
    background = chkBackground->isChecked();
    logFile = txtLogFile->text().trimmed();
}

void TfrmUtility::rdoUserIDClick()
{
    const bool typed = rdoUserID->checkedId() == 1;
    for (QWidget* w : std::initializer_list<QWidget*> { txtUserID, txtPass, lblUserID, lblPass })
        w->setEnabled(typed);
    if (!typed) {
        txtUserID->clear();
        txtPass->clear();
    }
}

void TfrmUtility::chkLogClick()
{
    txtLogFile->setEnabled(chkLog->isChecked());
    btnLogFile->setEnabled(chkLog->isChecked());
    if (!chkLog->isChecked())
        txtLogFile->clear();
}

void TfrmUtility::btnPgmClick()
{
    TFileDialogOptions options;
    options.title = futilitymsg::ProgramTitle;
    options.fileName = txtPgm->text();
    options.filter = filedialogtexts::ProgramFilter;
    options.filterIndex = 2;
    const TFileChoice choice = OpenFileDialog(options);
    if (choice.accepted())
        txtPgm->setText(choice.file());
}

void TfrmUtility::PickSaveFile(QLineEdit& field, const QString& title, const QString& filter, const QString& extension)
{
    TFileDialogOptions options;
    options.title = title;
    options.fileName = field.text();
    options.filter = filter;
    options.overwritePrompt = true;
    const QString file = SaveFileName(options, { extension, extension });
    if (!file.isEmpty())
        field.setText(FKind.FilesInDirectory ? QFileInfo(file).fileName() : file);
}

void TfrmUtility::btnLogFileClick()
{
    PickSaveFile(*txtLogFile, futilitymsg::LogTitle, futilitymsg::LogFilter, QStringLiteral(".LOG"));
}

void TfrmUtility::ShowPage(QWidget* page)
{
    // a page shown by the window itself does not reload the log
    const QSignalBlocker quiet(pagMain);
    pagMain->setCurrentWidget(page);
}

bool TfrmUtility::CheckFileFolder(QLineEdit* field, QWidget* page)
{
    const QString folder = QFileInfo(field->text().trimmed()).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    return Warn(futilitymsg::NoFolder.arg(QDir::toNativeSeparators(folder)), page, field);
}

bool TfrmUtility::Warn(const QString& text, QWidget* page, QWidget* field)
{
    ShowMessageBox(text, MB_OK | MB_ICONWARNING);
    ShowPage(page);
    field->setFocus();
    return false;
}

QString TfrmUtility::ParameterFilePath() const
{
    return QDir(GlobalOption.TempDir).filePath(FKind.ParameterFile);
}

void TfrmUtility::btnExecClick()
{
    if (!CheckFields())
        return;
    if (FKind.HasLogCheck && chkLog->isChecked() && txtLogFile->text().trimmed().isEmpty()) {
        Warn(futilitymsg::NoLogFile, tabOption, txtLogFile);
        return;
    }
    try {
        // A value the parameter file cannot carry, or not in the tool's character set, is refused before the run
        // is asked for.
        ParameterFileBytes(
            ParameterFilePath(), ParameterLines(), FKind.HasNlsLang ? txtNLSLANG->text().trimmed() : QString());
    } catch (const std::runtime_error& refused) {
        ShowMessageBox(QString::fromStdString(refused.what()), MB_OK | MB_ICONWARNING);
        return;
    }
    if (ShowMessageBox(FKind.Confirmation, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!CheckAfterConfirmation())
        return;
    StoreOptions();
    // The run saves the options, its password included, as the user chose them: the desktop's keyring asks now,
    // not when the program ends.
    SaveSettings({ &OptionSection() }, nullptr);
    ShowPasswordNotices();
    if (FKind.HasNlsLang)
        GlobalOption.NLS_LANG = txtNLSLANG->text().trimmed();
    Run();
}

void TfrmUtility::Run()
{
    const QString nlsLang = FKind.HasNlsLang ? txtNLSLANG->text().trimmed() : QString();
    WriteParameterFile(ParameterFilePath(), ParameterLines(), nlsLang);
    const bool typed = rdoUserID->checkedId() == 1;
    const TUtilityRun run = UtilityRun(txtPgm->text(), Connection().dbsMain.params(),
        typed ? (FKind.TrimTypedUser ? txtUserID->text().trimmed() : txtUserID->text()) : QString(),
        typed ? txtPass->text().trimmed() : QString(), ParameterFilePath());
    txtLog->clear();
    FRunStarted = QDateTime::currentDateTime();
    if (chkBackground->isChecked()) {
        RunDetached(run, nlsLang);
        return;
    }
    FCapturedProgram = run.Program;
    RunCaptured(run, nlsLang, [this](const platform::win::ProcessResult& result, const QStringList& output) {
        CapturedRunEnded(result, output);
    });
}

void TfrmUtility::RunDetached(const TUtilityRun& run, const QString& nlsLang)
{
    platform::win::ProcessRequest request { run.Program, run.Arguments, {}, run.Input, {} };
    if (!nlsLang.isEmpty())
        request.environment.insert(QStringLiteral("NLS_LANG"), nlsLang);
    if (!platform::win::startInBackground(request)) {
        ShowMessageBox(run.Program + futilitymsg::Failed, MB_OK | MB_ICONWARNING);
        return;
    }
    ShowMessageBox(FKind.Started, MB_OK | MB_ICONINFORMATION);
}

void TfrmUtility::RunCaptured(const TUtilityRun& run, const QString& nlsLang, TCapturedEnd ended, bool escapeStops)
{
    ShowPage(tabLog);
    platform::win::ProcessRequest request { run.Program, run.Arguments, {}, run.Input, {} };
    if (!nlsLang.isEmpty())
        request.environment.insert(QStringLiteral("NLS_LANG"), nlsLang);
    if (!FCapture) {
        FCapture = new platform::win::BackgroundProcess(this);
        FWaitWatch = new TToolWaitWatch(this, [this](const QString& line) { txtLog->appendPlainText(line); });
        connect(FCapture, &platform::win::BackgroundProcess::line, this,
            [this](platform::win::OutputStream, const QString& line) {
                FWaitWatch->ToolWrote();
                txtLog->appendPlainText(line);
            });
        connect(FCapture, &platform::win::BackgroundProcess::finished, this,
            [this](const platform::win::ProcessResult& result, const QStringList& output) {
                FWaitWatch->Stop();
                delete std::exchange(FCaptureStop, nullptr);
                EnableRunCommands(true);
                RunCommand([&result, &output, end = std::exchange(FCapturedEnd, {})] { end(result, output); });
            });
    }
    FCapturedEnd = std::move(ended);
    EnableRunCommands(false);
    if (escapeStops) {
        FCaptureStop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        FCaptureStop->setContext(Qt::WidgetWithChildrenShortcut);
        connect(FCaptureStop, &QShortcut::activated, FCapture, &platform::win::BackgroundProcess::stop);
    }
    if (FCapture->start(request))
        FWaitWatch->Start(Connection());
}

void TfrmUtility::EnableRunCommands(bool enabled)
{
    actExec->setEnabled(enabled);
}

bool TfrmUtility::IsRunning() const
{
    return FCapture && FCapture->isRunning();
}

void TfrmUtility::CapturedRunEnded(const platform::win::ProcessResult& result, const QStringList& output)
{
    const QString message = UtilityOutcomeMessage(
        { FCapturedProgram, FKind.Completed, FKind.WarningExitCode }, result, ToolOutcomeLines(output));
    ShowMessageBox(message,
        result.started && !result.crashed && result.exitCode == 0 ? MB_OK | MB_ICONINFORMATION
                                                                  : MB_OK | MB_ICONWARNING);
    if (txtLog->toPlainText().trimmed().isEmpty() || (FKind.LogFileAfterRun && result.started))
        LoadLogFile();
    emit RunEnded();
}

void TfrmUtility::pagChange()
{
    if (pagMain->currentWidget() == tabLog && isEnabled())
        LoadLogFile();
}

void TfrmUtility::LoadLogFile()
{
    QString fileName = txtLogFile->text().trimmed();
    if (fileName.isEmpty())
        return;
    if (FKind.FilesInDirectory) {
        // the log lies in its directory object: read where the server folder is seen from here, if anywhere
        const QString folder = DirectoryObjectPath(Connection(), LogDirectoryObject());
        if (folder.isEmpty())
            return;
        fileName = folder + fileName;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)
        || (FRunStarted.isValid() && file.fileTime(QFileDevice::FileModificationTime) < FRunStarted))
        return;
    txtLog->setPlainText(ToolLogText(file.readAll(), FKind.HasNlsLang ? txtNLSLANG->text() : QString()));
}
