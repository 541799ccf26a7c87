#include "tuning/loadtest/fdbtest.h"

#include "connections/fobject.h"
#include "controls/fxlssql.h"
#include "controls/klstdctl.h"
#include "platform/charts/linechart.h"
#include "platform/db/dberror.h"
#include "platform/excel/newworkbook.h"
#include "shell/files.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/klcompanionoptions.h"
#include "shell/settings/kloption.h"
#include "tuning/loadtest/loadcommands.h"
#include "tuning/loadtest/loadtestsql.h"
#include "tuning/loadtest/loadworker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

namespace fdbtestmsg {
const QString Title = QStringLiteral("DB負荷テスト");
const QString Exec = QStringLiteral("実行(&E)");
const QString ExecHint = QStringLiteral("実行|負荷テストを実行します。");
const QString Output = QStringLiteral("出力(&O)");
const QString OutputScript = QStringLiteral("実行コマンドのスクリプト出力(&S)");
const QString OutputExcel = QStringLiteral("実行結果のEXCEL出力(&R)");
const QString Setting = QStringLiteral("設定");
const QString Result = QStringLiteral("結果");
const QString Sessions = QStringLiteral("同時接続数");
const QString Interval = QStringLiteral("接続間隔");
const QString Seconds = QStringLiteral("秒");
const QString UserGroup = QStringLiteral(" 接続ユーザーID ");
const QString CurrentUser = QStringLiteral("現行ユーザーIDを使用");
const QString OtherUser = QStringLiteral("ユーザーIDを指定");
const QString UserLabel = QStringLiteral("(ユーザーID)");
const QString PasswordLabel = QStringLiteral("(パスワード)");
const QString IgnoreErrors = QStringLiteral("エラーを無視する");
const QString InsertHint = QStringLiteral("行の追加");
const QString DeleteHint = QStringLiteral("行の削除");
const QString TraceHint = QStringLiteral("スクリプト読み込み");
const QString ClearHint = QStringLiteral("すべての行を削除");
const QString Cancel = QStringLiteral("中止(&A)");
const QString Elapsed = QStringLiteral("経過時間");
const QString Finished = QStringLiteral("処理完了数");
const QString Locks = QStringLiteral("ロック発生");
const QString StatColumns[] = { QStringLiteral("統計情報"), QStringLiteral("値"), QStringLiteral("説明") };
const QString BadSessions = QStringLiteral("接続数は1以上の整数で入力してください。");
const QString AskClear = QStringLiteral("コマンドをすべて削除します。よろしいですか？");
const QString OpenTitle = QStringLiteral("ファイルを開く");
const QString OpenFilter
    = QStringLiteral("SQLファイル(*.sql)|*.sql|トレースファイル(*.TRC)|*.TRC|すべてのファイル(*.*)|*.*");
const QString SaveTitle = QStringLiteral("名前を付けて保存");
const QString SaveFilter = QStringLiteral("SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*");
const QString ScriptWritten = QStringLiteral("スクリプトに出力しました。");
const QString Written = QStringLiteral("ファイルに出力しました。");
const QString Creating = QStringLiteral("セッション作成中…");
const QString Running = QStringLiteral("負荷テスト実行中...");
const QString Done = QStringLiteral("負荷テストが完了しました。");
const QString Stopped = QStringLiteral("負荷テストを中断しました。");
const QString Rule = QStringLiteral("----------------------------");
const QString ConnectFailed = QStringLiteral("接続できませんでした。\r\n");
} // namespace fdbtestmsg

const std::pair<const char*, const char*> kDBTestStatDescriptions[] = {
    { "CPUSPEED", "作業負荷がない場合の1秒当たりのCPU平均サイクル数" },
    { "CPUSPEEDNW", "作業負荷がある場合の1秒当たりのCPU平均サイクル数" },
    { "IOSEEKTIM", "シーク時間、待機時間およびOS オーバーヘッド時間" },
    { "IOTFRSPEED", "1要求あたりの読込み速度" },
    { "MAXTHR", "最大I/Oスループット" },
    { "SREADTIM", "単一ブロック平均読込み時間" },
};
constexpr int kDBTestWindowPicture = 1;
constexpr int kDBTestExecPicture = 28;
constexpr int kDBTestOutputPicture = 36;
constexpr int kDBTestInsertPicture = 39;
constexpr int kDBTestDeletePicture = 40;
constexpr int kDBTestClearPicture = 41;
constexpr int kDBTestTracePicture = 72;
constexpr int kDBTestScriptPicture = 18;
constexpr int kDBTestExcelPicture = 44;
constexpr int kDBTestMinStatsVersion = 100000;

qint64 TickCount()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

const TToolWindowKind& TfrmDBTest::Kind()
{
    static const TToolWindowKind kind { fdbtestmsg::Title, QStringLiteral("DBTEST"), kDBTestWindowPicture };
    return kind;
}

TfrmDBTest::TfrmDBTest(QWidget* AOwner)
    : TfrmToolWindow(AOwner, Kind())
{
    setObjectName(QStringLiteral("frmDBTest"));
    setupUi();
}

TfrmDBTest::~TfrmDBTest() = default;

void TfrmDBTest::setupUi()
{
    actExec = NewCommand(
        "actExec", fdbtestmsg::Exec, fdbtestmsg::ExecHint, kDBTestExecPicture, [this] { actExecExecute(); });
    actOutput = NewCommand("actOutput", fdbtestmsg::Output, {}, kDBTestOutputPicture, [] {});
    mnuOutputScript = NewCommand(
        "mnuOutputScript", fdbtestmsg::OutputScript, {}, kDBTestScriptPicture, [this] { mnuOutputScriptClick(); });
    mnuOutputExcel = NewCommand(
        "mnuOutputExcel", fdbtestmsg::OutputExcel, {}, kDBTestExcelPicture, [this] { mnuOutputExcelClick(); });
    auto* popOutput = new QMenu(this);
    popOutput->addActions({ mnuOutputScript, mnuOutputExcel });
    actOutput->setMenu(popOutput);
    tolCmd->addActions({ actExec, actOutput, actExit });
    if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput)))
        button->setPopupMode(QToolButton::InstantPopup);

    pagDBTest = new QTabWidget(this);
    pagDBTest->setObjectName(QStringLiteral("pagDBTest"));
    pagDBTest->addTab(setupSettings(), fdbtestmsg::Setting);
    pagDBTest->addTab(setupResult(), fdbtestmsg::Result);
    layout()->addWidget(pagDBTest);

    TimerSession = new QTimer(this);
    TimerStat = new QTimer(this);
    TimerStat->setInterval(1000);
    connect(TimerSession, &QTimer::timeout, this, [this] { RunCommand([this] { TimerSessionTimer(); }); });
    connect(TimerStat, &QTimer::timeout, this, [this] { RunCommand([this] { TimerStatTimer(); }); });
    qryStat = new TklQuery(this);
    qryStat->setObjectName(QStringLiteral("qryStat"));
    resize(820, 600);
}

QWidget* TfrmDBTest::setupSettings()
{
    auto* page = new QWidget(pagDBTest);
    page->setObjectName(QStringLiteral("tabSetting"));
    auto* layout = new QVBoxLayout(page);
    auto* settings = new QHBoxLayout;
    settings->addWidget(new QLabel(fdbtestmsg::Sessions, page));
    txtSesCount = new TklNumEdit(page);
    txtSesCount->setObjectName(QStringLiteral("txtSesCount"));
    txtSesCount->setFixedWidth(50);
    settings->addWidget(txtSesCount);
    settings->addWidget(new QLabel(fdbtestmsg::Interval, page));
    spnTime = new QSpinBox(page);
    spnTime->setObjectName(QStringLiteral("spnTime"));
    spnTime->setRange(0, 1000);
    settings->addWidget(spnTime);
    settings->addWidget(new QLabel(fdbtestmsg::Seconds, page));
    auto* users = new QGroupBox(fdbtestmsg::UserGroup, page);
    auto* usersLayout = new QGridLayout(users);
    rdoUserID = new QButtonGroup(this);
    auto* current = new QRadioButton(fdbtestmsg::CurrentUser, users);
    auto* other = new QRadioButton(fdbtestmsg::OtherUser, users);
    rdoUserID->addButton(current, 0);
    rdoUserID->addButton(other, 1);
    current->setChecked(true);
    txtUserID = new TklStrEdit(users);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtPassword = new TklStrEdit(users);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    usersLayout->addWidget(current, 0, 0);
    usersLayout->addWidget(other, 1, 0);
    usersLayout->addWidget(new QLabel(fdbtestmsg::UserLabel, users), 0, 1);
    usersLayout->addWidget(txtUserID, 0, 2);
    usersLayout->addWidget(new QLabel(fdbtestmsg::PasswordLabel, users), 1, 1);
    usersLayout->addWidget(txtPassword, 1, 2);
    const auto userRule = [this] {
        const bool other = rdoUserID->checkedId() == 1;
        txtUserID->setEnabled(other);
        txtPassword->setEnabled(other);
        if (!other) {
            txtUserID->clear();
            txtPassword->clear();
        }
    };
    connect(rdoUserID, &QButtonGroup::idClicked, this, userRule);
    userRule();
    settings->addWidget(users);
    settings->addStretch(1);
    layout->addLayout(settings);

    auto* split = new QSplitter(Qt::Vertical, page);
    auto* commands = new QWidget(split);
    auto* commandsLayout = new QVBoxLayout(commands);
    commandsLayout->setContentsMargins(0, 0, 0, 0);
    auto* gridBar = new QHBoxLayout;
    auto* tools = new QToolBar(commands);
    const auto tool = [&](const QString& hint, int picture, std::function<void()> handler) {
        QAction* action = tools->addAction(MainWindowPicture(picture), QString());
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, [handler = std::move(handler)] { RunCommand(handler); });
    };
    tool(fdbtestmsg::InsertHint, kDBTestInsertPicture, [this] {
        grdCommand->insertRow(std::max(0, grdCommand->currentRow()));
        Renumber();
    });
    tool(fdbtestmsg::DeleteHint, kDBTestDeletePicture, [this] {
        const int row = grdCommand->currentRow();
        if (row >= 0 && row < grdCommand->rowCount() - 1)
            grdCommand->removeRow(row);
        Renumber();
    });
    tool(fdbtestmsg::TraceHint, kDBTestTracePicture, [this] {
        const TFileChoice choice = OpenFileDialog({ fdbtestmsg::OpenTitle, {}, {}, fdbtestmsg::OpenFilter });
        if (!choice.files.isEmpty())
            ImportFile(choice.files.front());
    });
    tool(fdbtestmsg::ClearHint, kDBTestClearPicture, [this] {
        if (ShowMessageBox(fdbtestmsg::AskClear, MB_YESNO | MB_ICONQUESTION) != IDNO)
            SetCommands({});
    });
    gridBar->addWidget(tools);
    gridBar->addStretch(1);
    chkError = new QCheckBox(fdbtestmsg::IgnoreErrors, commands);
    chkError->setObjectName(QStringLiteral("chkError"));
    gridBar->addWidget(chkError);
    commandsLayout->addLayout(gridBar);
    grdCommand = new QTableWidget(1, 2, commands);
    grdCommand->setObjectName(QStringLiteral("grdCommand"));
    grdCommand->setHorizontalHeaderLabels({ QStringLiteral("NO"), QStringLiteral("コマンド") });
    grdCommand->verticalHeader()->hide();
    grdCommand->setColumnWidth(0, 38);
    grdCommand->horizontalHeader()->setStretchLastSection(true);
    connect(grdCommand, &QTableWidget::cellChanged, this, &TfrmDBTest::GridChanged);
    commandsLayout->addWidget(grdCommand, 1);
    Renumber();

    pnlExec = new QWidget(split);
    pnlExec->setObjectName(QStringLiteral("pnlExec"));
    auto* exec = new QVBoxLayout(pnlExec);
    exec->setContentsMargins(0, 0, 0, 0);
    txtLog = new QPlainTextEdit(pnlExec);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    exec->addWidget(txtLog, 1);
    auto* cancelRow = new QHBoxLayout;
    btnCancel = new QPushButton(fdbtestmsg::Cancel, pnlExec);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunCommand([this] { btnCancelClick(); }); });
    pgsProc = new QProgressBar(pnlExec);
    pgsProc->setObjectName(QStringLiteral("pgsProc"));
    cancelRow->addWidget(btnCancel);
    cancelRow->addWidget(pgsProc, 1);
    exec->addLayout(cancelRow);
    pnlExec->hide();
    layout->addWidget(split, 1);
    return page;
}

QWidget* TfrmDBTest::setupResult()
{
    auto* page = new QSplitter(Qt::Vertical, pagDBTest);
    page->setObjectName(QStringLiteral("tabResult"));
    chtPerform = std::make_unique<platform::charts::LineChart>(fdbtestmsg::Elapsed,
        QList<platform::charts::LineStyle> { { fdbtestmsg::Finished, Qt::black }, { fdbtestmsg::Locks, {} } }, page);
    chtPerform->widget()->setObjectName(QStringLiteral("chtPerform"));
    pnlStat = new QWidget(page);
    pnlStat->setObjectName(QStringLiteral("pnlStat"));
    auto* statLayout = new QVBoxLayout(pnlStat);
    statLayout->setContentsMargins(0, 0, 0, 0);
    lstStat = new QTreeWidget(pnlStat);
    lstStat->setObjectName(QStringLiteral("lstStat"));
    lstStat->setRootIsDecorated(false);
    lstStat->setHeaderLabels({ fdbtestmsg::StatColumns[0], fdbtestmsg::StatColumns[1], fdbtestmsg::StatColumns[2] });
    lstStat->setColumnWidth(0, 240);
    lstStat->setColumnWidth(1, 100);
    statLayout->addWidget(lstStat);
    return page;
}

void TfrmDBTest::ReadSettings(const TklRegistry&)
{
    ReadSavedPasswords(DBTestOptionSection());
    txtSesCount->SetValueInt(GlobalDBTestOption.Session);
    spnTime->setValue(GlobalDBTestOption.SpanTime);
    chkError->setChecked(GlobalDBTestOption.Error);
    const bool other = !GlobalDBTestOption.UserId.trimmed().isEmpty();
    rdoUserID->button(other ? 1 : 0)->click();
    if (other) {
        txtUserID->setText(GlobalDBTestOption.UserId);
        txtPassword->setText(GlobalDBTestOption.Password);
    }
}

void TfrmDBTest::ConnectionChanged()
{
    qryStat->setConnection(&Connection().MainConnection());
}

void TfrmDBTest::FormCreate()
{
    TfrmToolWindow::FormCreate();
    if (!StatisticsShown()) {
        pnlStat->hide();
        chtPerform->setLineVisible(kLocksLine, false);
    }
}

bool TfrmDBTest::FormCloseQuery()
{
    // The workers end before the window goes.
    if (FRun) {
        TimerSession->stop();
        TimerStat->stop();
        FRun->Stop();
        FRun->Wait();
    }
    return true;
}

bool TfrmDBTest::StatisticsShown() const
{
    return Connection().DBVer >= kDBTestMinStatsVersion && Connection().DBAMODE;
}

void TfrmDBTest::Renumber()
{
    const QSignalBlocker blocker(grdCommand);
    const int rows = grdCommand->rowCount();
    if (rows == 0 || (grdCommand->item(rows - 1, 1) && !grdCommand->item(rows - 1, 1)->text().isEmpty()))
        grdCommand->insertRow(grdCommand->rowCount());
    for (int row = 0; row < grdCommand->rowCount(); ++row) {
        const bool last = row == grdCommand->rowCount() - 1;
        auto* number = new QTableWidgetItem(last ? QString() : QString::number(row + 1));
        number->setFlags(Qt::ItemIsEnabled);
        grdCommand->setItem(row, 0, number);
    }
}

void TfrmDBTest::GridChanged(int, int column)
{
    if (column == 1)
        Renumber();
}

QStringList TfrmDBTest::Commands() const
{
    QStringList commands;
    for (int row = 0; row < grdCommand->rowCount(); ++row) {
        const QTableWidgetItem* cell = grdCommand->item(row, 1);
        if (cell && !cell->text().trimmed().isEmpty())
            commands.append(cell->text());
    }
    return commands;
}

void TfrmDBTest::SetCommands(const QStringList& commands)
{
    const QSignalBlocker blocker(grdCommand);
    grdCommand->setRowCount(0);
    for (const QString& command : commands) {
        const int row = grdCommand->rowCount();
        grdCommand->insertRow(row);
        grdCommand->setItem(row, 1, new QTableWidgetItem(command));
    }
    grdCommand->insertRow(grdCommand->rowCount());
    Renumber();
}

void TfrmDBTest::ImportFile(const QString& fileName)
{
    const TLoopMessage progress;
    progress.Show(0, 0);
    if (EscapePressed())
        return;
    QStringList imported;
    if (QFileInfo(fileName).suffix().toUpper() == QStringLiteral("TRC")) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QStringDecoder decode(QStringDecoder::System);
        imported = loadcommands::FromTrace(QString(decode(file.readAll())).remove(u'\r').split(u'\n'));
    } else {
        const std::optional<QString> text = ReadScriptFile(fileName);
        if (!text)
            return;
        imported = loadcommands::FromScript(*text);
    }
    // Imported commands go before the current row, in file order.
    QStringList commands = Commands();
    int at = std::clamp(grdCommand->currentRow(), 0, int(commands.size()));
    if (grdCommand->currentRow() < 0)
        at = int(commands.size());
    for (const QString& command : std::as_const(imported))
        commands.insert(at++, command);
    SetCommands(commands);
}

void TfrmDBTest::mnuOutputScriptClick()
{
    const QString proposed = QFileInfo(UniqueFileName(GlobalOption.FileDir + QStringLiteral("DBTEST.sql"))).fileName();
    QString file = SaveFileName(
        { fdbtestmsg::SaveTitle, GlobalOption.FileDir, proposed, fdbtestmsg::SaveFilter }, { QStringLiteral(".sql") });
    if (file.isEmpty())
        return;
    {
        const TSqlWaitCursor wait;
        WriteScriptFile(file, loadcommands::ToScript(Commands()));
    }
    ShowMessageBox(fdbtestmsg::ScriptWritten, MB_OK | MB_ICONINFORMATION);
}

qint64 TfrmDBTest::GetTotalWait()
{
    if (!Connection().DBAMODE)
        return 0;
    qryStat->setSql(loadtestsql::TotalLockWait());
    qryStat->open();
    const qint64 total = qryStat->eof() ? 0 : qryStat->field(0).asString().toLongLong();
    qryStat->close();
    return total;
}

int TfrmDBTest::SessionCount() const
{
    return txtSesCount->ValueInt();
}

qint64 TfrmDBTest::ElapsedSeconds() const
{
    return FStartTick == 0 ? 0 : (FEndTick - FStartTick) / 1000;
}

int TfrmDBTest::StartedSessions() const
{
    return FRun ? FRun->WorkerCount() : 0;
}

void TfrmDBTest::SetRunning(bool running)
{
    for (QWidget* control : { static_cast<QWidget*>(tolCmd), static_cast<QWidget*>(pnlName) })
        control->setEnabled(!running);
    const QList<QWidget*> settings = pagDBTest->widget(0)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : settings) {
        if (child != pnlExec && !child->isAncestorOf(pnlExec))
            child->setEnabled(!running);
    }
    grdCommand->setEnabled(!running);
    txtSesCount->setEnabled(!running);
    spnTime->setEnabled(!running);
    chkError->setEnabled(!running);
    for (QAbstractButton* button : rdoUserID->buttons())
        button->setEnabled(!running);
    txtUserID->setEnabled(!running && rdoUserID->checkedId() == 1);
    txtPassword->setEnabled(!running && rdoUserID->checkedId() == 1);
    btnCancel->setEnabled(running);
    mnuOutputExcel->setEnabled(!running && FEnded);
}

void TfrmDBTest::actExecExecute()
{
    if (SessionCount() < 1) {
        ShowMessageBox(fdbtestmsg::BadSessions, MB_OK | MB_ICONWARNING);
        pagDBTest->setCurrentIndex(0);
        txtSesCount->setFocus();
        return;
    }
    const QStringList commands = Commands();
    if (commands.isEmpty())
        return;
    const auto saveSettings = [this] {
        GlobalDBTestOption.Session = txtSesCount->ValueInt();
        GlobalDBTestOption.SpanTime = spnTime->value();
        GlobalDBTestOption.UserId = rdoUserID->checkedId() == 1 ? txtUserID->text() : QString();
        GlobalDBTestOption.Password = rdoUserID->checkedId() == 1 ? txtPassword->text() : QString();
        GlobalDBTestOption.Error = chkError->isChecked();
    };
    try {
        const TSqlWaitCursor wait;
        if (FRun) {
            FRun->Stop();
            FRun->Wait();
        }
        chtPerform->clear();
        FGathering = false;
        if (StatisticsShown()) {
            try {
                Connection().ExecuteSQL(loadtestsql::GatherSystemStats(true));
                FGathering = true;
            } catch (const platform::db::DatabaseError&) {
                pnlStat->hide();
            }
        }
        FLockBaseline = GetTotalWait();
        FLockGrowth = 0;
        FEnded = false;
        FCancelled = false;
        FStartTick = 0;
        FEndTick = 0;
        // The workers get what they need now: they never read the window's controls.
        platform::db::ConnectionParams params = Connection().MainConnection().params();
        if (rdoUserID->checkedId() == 1) {
            params.setValue(QStringLiteral("User_Name"), txtUserID->text());
            params.setValue(QStringLiteral("Password"), txtPassword->text());
        }
        if (params.value(QStringLiteral("Password")).isEmpty())
            params.setValue(QStringLiteral("User_Name"), QString());
        QList<TLoadRun::TCommand> numbered;
        for (int row = 0; row < grdCommand->rowCount(); ++row) {
            const QTableWidgetItem* cell = grdCommand->item(row, 1);
            if (cell && !cell->text().trimmed().isEmpty())
                numbered.append({ row + 1, cell->text() });
        }
        FRun = std::make_unique<TLoadRun>(params.lines(), numbered, chkError->isChecked());
        connect(FRun.get(), &TLoadRun::ErrorRecorded, this, [this](const QString& text) {
            if (!FEnded) {
                ShowMessageBox(text, MB_OK);
                btnCancelClick();
            }
        });
        connect(FRun.get(), &TLoadRun::ConnectFailed, this, [this](const QString& text) {
            if (!FEnded && !chkError->isChecked()) {
                ShowMessageBox(fdbtestmsg::ConnectFailed + text, MB_OK | MB_ICONWARNING);
                btnCancelClick();
            }
        });
        pnlExec->show();
        ShowTestProgress();
        SetRunning(true);
        chtPerform->append(kFinishedLine, { 0, 0 });
        chtPerform->append(kLocksLine, { 0, 0 });
        TimerSession->setInterval(std::max(1, spnTime->value() * 1000));
        TimerSession->start();
    } catch (...) {
        saveSettings();
        throw;
    }
    saveSettings();
}

void TfrmDBTest::TimerSessionTimer()
{
    if (!FRun || FEnded)
        return;
    if (FRun->WorkerCount() < SessionCount()) {
        FRun->StartWorker();
        if (TimerSession->interval() > 1 && FStartTick == 0 && FRun->WorkerCount() == 1) {
            FStartTick = TickCount();
            TimerStat->start();
        }
        return;
    }
    if (FStartTick == 0)
        FStartTick = TickCount();
    if (!TimerStat->isActive())
        TimerStat->start();
    TimerSession->stop();
}

void TfrmDBTest::TimerStatTimer()
{
    if (!FEnded && !FCancelled)
        FEndTick = TickCount();
    const qint64 elapsed = ElapsedSeconds();
    // The point drawn and the end of the run follow the same count.
    const int finished = FRun ? FRun->FinishedCount() : 0;
    chtPerform->append(kFinishedLine, { double(elapsed), double(finished) });
    chtPerform->append(kLocksLine, { double(elapsed), double(FLockGrowth / 1000) });
    chtPerform->fitAxes(double(elapsed), std::max<double>(double(SessionCount()), double(FLockGrowth / 1000)));
    FLockGrowth = GetTotalWait() - FLockBaseline;
    ShowTestProgress();
    // The run ends once every session was started and every worker has ended.
    if (FRun && FRun->WorkerCount() >= SessionCount() && finished >= SessionCount())
        EndRun(false);
}

void TfrmDBTest::EndRun(bool cancelled)
{
    TimerSession->stop();
    TimerStat->stop();
    FEnded = true;
    FCancelled = cancelled;
    if (FRun && cancelled)
        FRun->Stop();
    SetRunning(false);
    ShowTestProgress();
    ShowSystemStats();
}

void TfrmDBTest::btnCancelClick()
{
    if (!FEnded)
        EndRun(true);
}

void TfrmDBTest::ShowTestProgress()
{
    const int sessions = std::max(1, SessionCount());
    const int finished = FRun ? FRun->FinishedCount() : 0;
    pgsProc->setValue(finished * 100 / sessions);
    QStringList lines;
    if (FEnded) {
        lines << (FCancelled ? fdbtestmsg::Stopped : fdbtestmsg::Done);
    } else if (!TimerStat->isActive()) {
        txtLog->setPlainText(fdbtestmsg::Creating);
        return;
    } else {
        lines << fdbtestmsg::Running;
    }
    lines << fdbtestmsg::Rule
          << QStringLiteral("経過時間         : ") + QString::number(ElapsedSeconds()) + fdbtestmsg::Seconds
          << QStringLiteral("接続セッション数 : ") + QString::number(StartedSessions())
          << QStringLiteral("  うち処理完了数 : ") + QString::number(finished);
    if (Connection().DBAMODE)
        lines << QStringLiteral("ロック待ち時間 : ") + QString::number(FLockGrowth / 1000) + QStringLiteral("ミリ秒");
    lines << fdbtestmsg::Rule;
    txtLog->setPlainText(lines.join(u'\n'));
}

void TfrmDBTest::ShowSystemStats()
{
    if (!FGathering)
        return;
    FGathering = false;
    try {
        Connection().ExecuteSQL(loadtestsql::GatherSystemStats(false));
        if (FCancelled)
            return;
        lstStat->clear();
        qryStat->setSql(loadtestsql::SystemStats());
        for (qryStat->open(); !qryStat->eof(); qryStat->next()) {
            const QString name = qryStat->field(0).asString();
            for (const auto& [statName, description] : kDBTestStatDescriptions) {
                if (name != QLatin1String(statName))
                    continue;
                QString value = qryStat->field(1).asString();
                if (!value.isEmpty() && name == QStringLiteral("CPUSPEEDNW"))
                    value = QString::number(qRound64(value.toDouble()));
                if (value.isEmpty())
                    value = qryStat->field(2).asString();
                auto* item = new QTreeWidgetItem(lstStat, { name, value, QString::fromUtf8(description) });
                item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        qryStat->close();
    } catch (const platform::db::DatabaseError&) {
        qryStat->close();
    }
}

void TfrmDBTest::mnuOutputExcelClick()
{
    if (!FEnded)
        return;
    const QString file = AskExcelFileName(QStringLiteral("DBTEST"));
    if (file.isEmpty())
        return;
    {
        const TSqlWaitCursor wait;
        const bool dba = Connection().DBAMODE;
        platform::excel::NewWorkbook book(file, QStringLiteral("Sheet1"), true);
        book.setColumnWidth(3, 100);
        const auto text = [](const QString& value) { return platform::excel::CellValue::ofText(value); };
        book.write(0, 0, text(QStringLiteral("時間")));
        book.write(0, 1, text(QStringLiteral("処理数")));
        if (dba)
            book.write(0, 2, text(fdbtestmsg::Locks));
        const QList<QPointF>& finished = chtPerform->points(kFinishedLine);
        const QList<QPointF>& locks = chtPerform->points(kLocksLine);
        for (int i = 0; i < finished.size(); ++i) {
            book.write(i + 1, 0, text(QString::number(finished[i].x())));
            book.write(i + 1, 1, text(QString::number(finished[i].y())));
            if (dba && i < locks.size())
                book.write(i + 1, 2, text(QString::number(locks[i].y())));
        }
        if (lstStat->topLevelItemCount() > 0) {
            const int first = int(finished.size()) + 2;
            for (int c = 0; c < 3; ++c)
                book.write(first, c, text(lstStat->headerItem()->text(c)));
            for (int k = 0; k < lstStat->topLevelItemCount(); ++k) {
                for (int c = 0; c < 3; ++c)
                    book.write(first + 1 + k, c, text(lstStat->topLevelItem(k)->text(c).replace(u'\n', u' ')));
            }
        }
        book.save();
    }
    GlobalOption.ExcelDir = QFileInfo(file).absolutePath() + u'/';
    ShowWrittenWorkbook(fdbtestmsg::Written, file);
}
