#include "admin/jobs/fjob.h"

#include "admin/boundstatement.h"
#include "admin/jobs/jobsql.h"
#include "connections/fobject.h"
#include "controls/klstdctl.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/mainwindowaccess.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

namespace fjobmsg {
const QString Compile = QStringLiteral("作成(&C)");
const QString CompileHint = QStringLiteral("現在の設定値を元にオブジェクトを作成・修正します。");
const QString Run = QStringLiteral("実行(&R)");
const QString RunHint = QStringLiteral("ジョブを実行します。");
const QString Delete = QStringLiteral("削除(&D)");
const QString DeleteHint = QStringLiteral("オブジェクトを削除します。");
const QString Refresh = QStringLiteral("戻す(&R)");
const QString RefreshHint = QStringLiteral("表示中の情報を変更前の状態に戻します。");
const QString Exit = QStringLiteral("終了(&X)");
const QString ExitHint = QStringLiteral("画面を閉じます。");
const QString Menu = QStringLiteral("JOB(&O)");
const QString JobId = QStringLiteral("　JOB ID");
const QString Define = QStringLiteral("定義情報");
const QString NextDate = QStringLiteral("次回起動日");
const QString Interval = QStringLiteral("　実行間隔");
const QString Broken = QStringLiteral("BROKEN状態にする");
const QString Parse = QStringLiteral("ジョブ作成時にコード解析を行う");
const QString What = QStringLiteral("実行コード");
const QString NewCaption = QStringLiteral("JOB - 新規");
const QString NewTask = QStringLiteral("新規");
const QString NotLoaded = QStringLiteral("定義情報を読み込めませんでした。");
const QString ConfirmUndo = QStringLiteral("全ての変更を取り消しますか？");
const QString ConfirmRun = QStringLiteral("実行しますか？");
const QString ConfirmDelete = QStringLiteral("ジョブを削除しますか？");
const QString Deleted = QStringLiteral("ジョブが削除されました。");
const QString Compiled = QStringLiteral("コンパイルが終了しました。");
const QStringList IntervalProposals = { QStringLiteral("SYSDATE + 1 / 24 /* 一時間後 */"),
    QStringLiteral("SYSDATE + 1 /* 翌日 */"), QStringLiteral("SYSDATE + 7 /* 翌週 */") };
} // namespace fjobmsg

constexpr int kJobEditorKind = 97;
constexpr int kJobCompilePicture = 15;
constexpr int kJobRunPicture = 28;
constexpr int kJobRefreshPicture = 16;
constexpr int kJobExitPicture = 42;

QString JobWindowCaption(const QString& job, const QString& database)
{
    return QStringLiteral("JOB - ") + job + QStringLiteral(" @ ") + database;
}

} // namespace

TfrmJob* TfrmJob::Create(TfrmObject& owner, const QString& jobId)
{
    const QString job = jobId.trimmed();
    if (!job.isEmpty() && BringChildToFront<TfrmJob>(JobWindowCaption(job, owner.dbsMain.params().database())))
        Abort();
    return TklForm::Create<TfrmJob>(&owner, job);
}

TfrmJob::TfrmJob(QWidget* AOwner, const QString& jobId)
    : TklForm(AOwner)
{
    setObjectName(QStringLiteral("frmJob"));
    setupUi();
    txtJob->setText(jobId);
}

void TfrmJob::setupUi()
{
    const auto action = [this](const char* name, const QString& caption, const QString& hint, int picture) {
        auto* a = new QAction(picture >= 0 ? MainWindowPicture(picture) : QIcon(), caption, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    actCompile = action("actCompile", fjobmsg::Compile, fjobmsg::CompileHint, kJobCompilePicture);
    actRun = action("actRun", fjobmsg::Run, fjobmsg::RunHint, kJobRunPicture);
    actDelete = action("actDelete", fjobmsg::Delete, fjobmsg::DeleteHint, -1);
    actRefresh = action("actRefresh", fjobmsg::Refresh, fjobmsg::RefreshHint, kJobRefreshPicture);
    actExit = action("actExit", fjobmsg::Exit, fjobmsg::ExitHint, kJobExitPicture);
    connect(actCompile, &QAction::triggered, this, [this] { RunCommand([this] { Compile(actCompile); }); });
    connect(actRun, &QAction::triggered, this, [this] { RunCommand([this] { actRunExecute(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { RunCommand([this] { actDeleteExecute(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand([this] { Reload(actRefresh); }); });
    connect(actExit, &QAction::triggered, this, [this] { FormFrame()->close(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menuBar = new QMenuBar(this);
    menuBar->addMenu(fjobmsg::Menu)->addActions({ actCompile, actRun, actDelete });
    layout->setMenuBar(menuBar);
    auto* bar = new QHBoxLayout;
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->setIconSize(QSize(16, 16));
    tolCmd->addActions({ actCompile, actRun, actDelete, actRefresh, actExit });
    tolCmd->addSeparator();
    bar->addWidget(tolCmd);
    pnlName = new QWidget(this);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    auto* nameLayout = new QHBoxLayout(pnlName);
    nameLayout->setContentsMargins(4, 0, 4, 0);
    nameLayout->addWidget(new QLabel(fjobmsg::JobId, pnlName));
    txtJob = new TklNumEdit(pnlName);
    txtJob->setObjectName(QStringLiteral("txtJob"));
    nameLayout->addWidget(txtJob);
    pnlName->setEnabled(false);
    bar->addWidget(pnlName);
    bar->addStretch(1);
    layout->addLayout(bar);

    pagObject = new QTabWidget(this);
    pagObject->setObjectName(QStringLiteral("pagObject"));
    tabDefine = new QWidget(pagObject);
    tabDefine->setObjectName(QStringLiteral("tabDefine"));
    pagObject->addTab(tabDefine, fjobmsg::Define);
    auto* page = new QVBoxLayout(tabDefine);
    auto* when = new QHBoxLayout;
    txtNextDate = new TklStrEdit(tabDefine);
    txtNextDate->setObjectName(QStringLiteral("txtNextDate"));
    cmbInterval = new TklComboBox(tabDefine);
    cmbInterval->setObjectName(QStringLiteral("cmbInterval"));
    cmbInterval->setEditable(true);
    cmbInterval->addItems(fjobmsg::IntervalProposals);
    cmbInterval->setCurrentIndex(-1);
    when->addWidget(new QLabel(fjobmsg::NextDate, tabDefine));
    when->addWidget(txtNextDate, 1);
    when->addWidget(new QLabel(fjobmsg::Interval, tabDefine));
    when->addWidget(cmbInterval, 2);
    page->addLayout(when);
    auto* checks = new QHBoxLayout;
    chkBroken = new TklCheckBox(fjobmsg::Broken, tabDefine);
    chkBroken->setObjectName(QStringLiteral("chkBroken"));
    chkNoparse = new TklCheckBox(fjobmsg::Parse, tabDefine);
    chkNoparse->setObjectName(QStringLiteral("chkNoparse"));
    checks->addWidget(chkBroken);
    checks->addWidget(chkNoparse);
    checks->addStretch(1);
    page->addLayout(checks);
    page->addWidget(new QLabel(fjobmsg::What, tabDefine));
    txtWhat = new TklMemo(tabDefine);
    txtWhat->setObjectName(QStringLiteral("txtWhat"));
    page->addWidget(txtWhat, 1);
    layout->addWidget(pagObject, 1);
    qryJob = new TklQuery(this);
    qryJob->setObjectName(QStringLiteral("qryJob"));

    const auto changed = [this] {
        SetModified(true);
        UpdateActions();
    };
    connect(txtJob, &QLineEdit::textChanged, this, changed);
    connect(txtNextDate, &QLineEdit::textChanged, this, changed);
    connect(cmbInterval, &QComboBox::currentTextChanged, this, changed);
    connect(chkBroken, &QCheckBox::stateChanged, this, changed);
    connect(chkNoparse, &QCheckBox::stateChanged, this, changed);
    connect(txtWhat, &QsciScintilla::textChanged, this, changed);
    resize(563, 266 + tolCmd->sizeHint().height());
}

TfrmObject& TfrmJob::Connection() const
{
    return *qobject_cast<TfrmObject*>(OwnerForm());
}

QString TfrmJob::Database() const
{
    return Connection().dbsMain.params().database();
}

qint64 TfrmJob::JobNumber() const
{
    return txtJob->text().trimmed().toLongLong();
}

void TfrmJob::FormCreate()
{
    // The base bound the query to the connection without parameters; this one takes the job number.
    qryJob->setParamCreation(true);
    qryJob->setSql(jobsql::Job);
    CreateTaskButton();
    SetObjType(kJobEditorKind);
    SetIsNew(txtJob->text().isEmpty());
    LoadJob();
}

void TfrmJob::ChangedIsNew()
{
    if (IsNew()) {
        setWindowTitle(fjobmsg::NewCaption);
        SetTaskCaption(fjobmsg::NewTask);
    } else {
        setWindowTitle(JobWindowCaption(txtJob->text(), Database()));
        SetTaskCaption(txtJob->text());
    }
    chkBroken->setEnabled(!IsNew());
    chkNoparse->setEnabled(IsNew());
    UpdateActions();
}

void TfrmJob::UpdateActions()
{
    actCompile->setEnabled(Modified());
    actRun->setEnabled(!Modified() && !IsNew());
    actDelete->setEnabled(!IsNew());
}

void TfrmJob::LoadJob()
{
    const TSqlWaitCursor cursor;
    if (!IsNew()) {
        const auto closer = qScopeGuard([this] { qryJob->close(); });
        qryJob->paramByName(QStringLiteral("JOB")).setAsInteger(JobNumber());
        qryJob->open();
        if (qryJob->eof()) {
            ShowMessageBox(fjobmsg::NotLoaded, MB_OK | MB_ICONERROR);
            Abort();
        }
        const QDateTime next = qryJob->field(0).asDateTime();
        txtNextDate->setText(next.isValid() ? next.toString(jobsql::DisplayDateFormat) : QString());
        cmbInterval->setCurrentText(qryJob->field(1).asString());
        chkBroken->setChecked(qryJob->field(2).asString() == u"Y");
        chkNoparse->setChecked(false);
        txtWhat->setText(qryJob->field(3).asString());
        txtWhat->setModified(false);
    }
    txtNextDate->Save();
    cmbInterval->Save();
    chkBroken->Save();
    chkNoparse->Save();
    SetModified(false);
    UpdateActions();
}

void TfrmJob::Reload(QObject*)
{
    if (Modified() && ShowMessageBox(fjobmsg::ConfirmUndo, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    LoadJob();
}

QString TfrmJob::WhatText() const
{
    QString what = txtWhat->text();
    while (!what.isEmpty() && what.back().isSpace())
        what.chop(1);
    if (!what.endsWith(u';'))
        what += u';';
    return what;
}

void TfrmJob::Compile(QObject*)
{
    if (!IsNew())
        Connection().SaveBeforeSource(QString(), txtJob->text(), kJobEditorKind);
    TfrmObject& connection = Connection();
    if (IsNew()) {
        const QString next = txtNextDate->text().trimmed();
        const QString interval = cmbInterval->currentText().trimmed();
        QVariantMap binds { { QStringLiteral("JOB"), QVariant::fromValue<qint64>(0) },
            { QStringLiteral("WHAT"), WhatText() } };
        if (!next.isEmpty())
            binds.insert(QStringLiteral("NEXT_DATE"), next);
        if (!interval.isEmpty())
            binds.insert(QStringLiteral("INTERVAL"), interval);
        // The box asks for the code to be parsed at submission: no_parse is its opposite.
        const QVariant job = RunJobCall(
            connection, jobsql::Submit(!next.isEmpty(), !interval.isEmpty(), !chkNoparse->isChecked()), binds);
        txtJob->setText(QString::number(job.toLongLong()));
    } else {
        const QVariant job = QVariant::fromValue<qint64>(JobNumber());
        if (chkBroken->IsChanged())
            RunJobCall(connection, jobsql::Broken(chkBroken->isChecked()), { { QStringLiteral("JOB"), job } });
        if (txtNextDate->IsChanged())
            RunJobCall(connection, jobsql::NextDate(),
                { { QStringLiteral("JOB"), job }, { QStringLiteral("NEXT_DATE"), txtNextDate->text().trimmed() } });
        if (cmbInterval->IsChanged())
            RunJobCall(connection, jobsql::Interval(),
                { { QStringLiteral("JOB"), job }, { QStringLiteral("INTERVAL"), cmbInterval->currentText() } });
        if (txtWhat->isModified())
            RunJobCall(
                connection, jobsql::What(), { { QStringLiteral("JOB"), job }, { QStringLiteral("WHAT"), WhatText() } });
    }
    ShowMessageBox(fjobmsg::Compiled, MB_OK | MB_ICONINFORMATION);
    connection.SaveAfterSource(QString(), txtJob->text(), kJobEditorKind);
    SetIsNew(false);
    LoadJob();
}

void TfrmJob::actRunExecute()
{
    if (IsNew() || ShowMessageBox(fjobmsg::ConfirmRun, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RunJobCall(Connection(), jobsql::Run, { { QStringLiteral("JOB"), QVariant::fromValue<qint64>(JobNumber()) } });
}

void TfrmJob::actDeleteExecute()
{
    if (IsNew() || ShowMessageBox(fjobmsg::ConfirmDelete, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    {
        const TSqlWaitCursor cursor;
        RunJobCall(
            Connection(), jobsql::Remove, { { QStringLiteral("JOB"), QVariant::fromValue<qint64>(JobNumber()) } });
    }
    ShowMessageBox(fjobmsg::Deleted, MB_OK | MB_ICONINFORMATION);
    SetModified(false);
    FormFrame()->close();
}

void TfrmJob::LoadFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FormSettingsKey(QStringLiteral("JOB")), true))
        return;
    ReadFormSize(reg);
}

void TfrmJob::SaveFormSettings()
{
    TklRegistry reg;
    if (!reg.openKey(FormSettingsKey(QStringLiteral("JOB")), true))
        return;
    WriteFormSize(reg);
}
