#include "tuning/trace/ftraceexec.h"

#include "admin/sessions/commandnames.h"
#include "admin/sessions/sessionsql.h"
#include "connections/flogon.h"
#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/dberror.h"
#include "shell/forms/klabort.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klmodal.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/help/klhhelp.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace ftraceexecmsg {
const QString Caption = QStringLiteral("トレース実行");
const QString TraceAll = QStringLiteral("データベース全体に対してトレース");
const QString TraceSession = QStringLiteral("個別のセッション毎にトレース");
const QString UserHint = QStringLiteral("ユーザーセッションを表示.");
const QString BackgroundHint = QStringLiteral("バックグラウンドセッションを表示");
const QString Start = QStringLiteral("開始(&S)");
const QString Stop = QStringLiteral("停止(&E)");
const QString Cancel = QStringLiteral("キャンセル");
const QString Help = QStringLiteral("ヘルプ");
const QString NeedSysdba = QStringLiteral("トレース操作を行うには、SYSDBA で接続する必要があります。");
const QString NoPrivilege = QStringLiteral("権限が不足している為、情報を表示する事が出来ません。");
const QString ChooseSession = QStringLiteral("トレース操作を行うセッションを選択して下さい。");
const QString Started = QStringLiteral("トレースを開始しました。");
const QString Stopped = QStringLiteral("トレースを停止しました。");
} // namespace ftraceexecmsg

namespace traceexecsql {
const QString SqlTraceParameter = QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'");
QString SystemTrace(bool on)
{
    return QStringLiteral("ALTER SYSTEM SET SQL_TRACE = %1").arg(on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}
} // namespace traceexecsql

constexpr int kHelpContext = 51400;
constexpr int kUserPicture = 3;
constexpr int kBackgroundPicture = 5;
constexpr int kFirstVersion10 = 99999;
constexpr int kSerialColumn = 6;
const QColor kOwnSessionColor(0, 0, 255);
const QStringList kColumns
    = { QStringLiteral("ｾｯｼｮﾝID"), QStringLiteral("ユーザー"), QStringLiteral("スキーマ"), QStringLiteral("OSユーザー"),
          QStringLiteral("マシン名"), QStringLiteral("実行プログラム"), QStringLiteral("ｼﾘｱﾙNo.") };
const int kWidths[] = { 100, 90, 90, 90, 100, 120, 70 };

} // namespace

TfrmTraceExec::TfrmTraceExec(TfrmObject& owner, TExecMode mode, QWidget* parent)
    : QDialog(parent)
    , FOwner(owner)
    , ExecMode(mode)
    , qrySession(new TklQuery(this, &owner.dbsTrace))
{
    setObjectName(QStringLiteral("frmTraceExec"));
    setupUi();
}

TfrmTraceExec::~TfrmTraceExec() = default;

void TfrmTraceExec::setupUi()
{
    setWindowTitle(ftraceexecmsg::Caption);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    rdoTraceAll = new QRadioButton(ftraceexecmsg::TraceAll, this);
    rdoTraceAll->setObjectName(QStringLiteral("rdoTraceAll"));
    rdoTraceSession = new QRadioButton(ftraceexecmsg::TraceSession, this);
    rdoTraceSession->setObjectName(QStringLiteral("rdoTraceSession"));
    rdoTraceSession->setChecked(true);
    group->addButton(rdoTraceAll);
    group->addButton(rdoTraceSession);
    top->addWidget(rdoTraceAll);
    top->addWidget(rdoTraceSession);
    top->addStretch(1);
    const auto toggle = [&](const char* name, const QString& hint, int picture, bool pressed) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setChecked(pressed);
        button->setToolTip(hint);
        button->setIcon(MainWindowPicture(picture));
        button->setAutoRaise(true);
        top->addWidget(button);
        connect(button, &QToolButton::clicked, this,
            [this, button] { RunCommand([this, button] { btnUserClick(button); }); });
        return button;
    };
    btnUser = toggle("btnUser", ftraceexecmsg::UserHint, kUserPicture, true);
    btnBG = toggle("btnBG", ftraceexecmsg::BackgroundHint, kBackgroundPicture, false);
    layout->addLayout(top);

    lstSession = new TklListView(this);
    lstSession->setObjectName(QStringLiteral("lstSession"));
    lstSession->setRootIsDecorated(false);
    lstSession->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSession->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstSession->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSession->setHeaderLabels(kColumns);
    lstSession->headerItem()->setTextAlignment(kSerialColumn, Qt::AlignRight | Qt::AlignVCenter);
    for (int c = 0; c < kColumns.size(); ++c)
        lstSession->setColumnWidth(c, kWidths[c]);
    lstSession->setTextElideMode(Qt::ElideRight);
    layout->addWidget(lstSession, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(ExecMode == emStart ? ftraceexecmsg::Start : ftraceexecmsg::Stop, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(ftraceexecmsg::Cancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(ftraceexecmsg::Help, this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    for (QPushButton* button : { btnOk, btnCancel, btnHelp })
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { RunCommand([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    resize(700, 360);
}

void TfrmTraceExec::ShowWindow(TfrmObject& AOwner, TExecMode ExecMode)
{
    platform::db::Connection& trace = AOwner.dbsTrace;
    const auto closer = qScopeGuard([&trace] { trace.close(); });
    if (!trace.isOpen()) {
        const bool sysdba = trace.params().value(QStringLiteral("AuthMode")).toUpper() == u"SYSDBA";
        if (!sysdba)
            ShowMessageBox(ftraceexecmsg::NeedSysdba, MB_OK | MB_ICONWARNING);
        if (!TfrmLogon::ShowWindow(trace, sysdba, AOwner.G_nAcsPoint))
            return;
    }
    TfrmTraceExec dialog(AOwner, ExecMode, MainWindowWidget());
    dialog.LoadSessionList();
    ExecModal(dialog);
}

bool TfrmTraceExec::InstanceChoiceAllowed()
{
    TklQuery query(nullptr, &FOwner.dbsTrace);
    try {
        query.setSql(traceexecsql::SqlTraceParameter);
        query.open();
        const bool tracing = !query.eof() && query.field(0).asString().toUpper() == u"TRUE";
        query.close();
        return ExecMode == emStart ? !tracing : tracing;
    } catch (const platform::db::DatabaseError&) {
        return false;
    }
}

void TfrmTraceExec::LoadSessionList()
{
    const TSqlWaitCursor cursor;
    rdoTraceAll->setEnabled(InstanceChoiceAllowed());
    if (!rdoTraceAll->isEnabled() && rdoTraceAll->isChecked())
        rdoTraceSession->setChecked(true);
    lstSession->setUpdatesEnabled(false);
    const auto finish = qScopeGuard([this] {
        qrySession->close();
        lstSession->CustomSort();
        lstSession->setUpdatesEnabled(true);
    });
    lstSession->clear();
    const int ownSid = FOwner.MYSID;
    try {
        qrySession->setSql(sessionsql::SessionList(btnUser->isChecked(), btnBG->isChecked()));
        for (qrySession->open(); !qrySession->eof(); qrySession->next()) {
            const int sid = qrySession->field(0).asString().toInt();
            auto* row = new QTreeWidgetItem(lstSession,
                { QString::asprintf("%8d", sid), qrySession->field(2).asString(), qrySession->field(3).asString(),
                    qrySession->field(4).asString(), qrySession->field(5).asString(),
                    ProgramWithoutFolder(qrySession->field(6).asString()), qrySession->field(7).asString() });
            row->setTextAlignment(kSerialColumn, Qt::AlignRight | Qt::AlignVCenter);
            if (sid == ownSid) {
                for (int c = 0; c < kColumns.size(); ++c)
                    row->setForeground(c, kOwnSessionColor);
            }
        }
    } catch (const platform::db::DatabaseError&) {
        ShowMessageBox(ftraceexecmsg::NoPrivilege, MB_OK | MB_ICONWARNING);
    }
}

void TfrmTraceExec::btnUserClick(QToolButton* Sender)
{
    if (!btnUser->isChecked() && !btnBG->isChecked())
        Sender->setChecked(true);
    LoadSessionList();
}

void TfrmTraceExec::SwitchSelectedSessions()
{
    TklQuery& exec = *FOwner.qryExecTrace;
    exec.close();
    // The connection window's queries pass their texts as written; this one block takes the session as binds.
    exec.setParamCreation(true);
    const auto plain = qScopeGuard([&exec] { exec.setParamCreation(false); });
    exec.setSql(sessionsql::SqlTrace(ExecMode == emStart));
    for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lstSession->topLevelItem(i);
        if (!row->isSelected())
            continue;
        exec.close();
        exec.paramByName(QStringLiteral("SID")).setAsString(row->text(0));
        exec.paramByName(QStringLiteral("SERIAL")).setAsString(row->text(kSerialColumn));
        exec.execSql();
    }
}

void TfrmTraceExec::btnOkClick()
{
    if (rdoTraceAll->isChecked()) {
        if (FOwner.DBVer > kFirstVersion10) {
            TklQuery& exec = *FOwner.qryExecTrace;
            exec.close();
            exec.setSql(traceexecsql::SystemTrace(ExecMode == emStart));
            exec.execSql();
        }
    } else {
        if (lstSession->selectedItems().isEmpty()) {
            ShowMessageBox(ftraceexecmsg::ChooseSession, MB_OK | MB_ICONWARNING);
            return;
        }
        SwitchSelectedSessions();
    }
    ShowMessageBox(ExecMode == emStart ? ftraceexecmsg::Started : ftraceexecmsg::Stopped, MB_OK | MB_ICONINFORMATION);
    accept();
}
