#include "tuning/capture/fsqlcatch.h"

#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/dberror.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/settings/klregistry.h"
#include "sqleditor/memo/klmemo.h"
#include "tuning/adviser/findexadviser.h"
#include "tuning/capture/capturesql.h"
#include "tuning/capture/capturevalues.h"
#include "tuning/capture/tracefiles.h"
#include "tuning/trace/tracelist.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

namespace fsqlcatchmsg {
const QString Title = QStringLiteral("SQLキャッチ");
const QString Menu = QStringLiteral("SQLキャッチ(&O)");
const QString RefreshHint = QStringLiteral("トレース結果を表示します。|トレース結果を表示します。");
const QString UserHint = QStringLiteral("ユーザーセッションを表示.");
const QString BGHint = QStringLiteral("バックグラウンドセッションを表示");
const QString TraceMode = QStringLiteral(" 表示対象 ");
const QString AllSessions = QStringLiteral("全セッション");
const QString ChosenSessions = QStringLiteral("指定セッション ( アクティブなセッションのみ指定可能 )");
const QString Summary = QStringLiteral("同一SQLの結果をまとめる");
const QString NoPrivilege = QStringLiteral("権限が不足している為、セッション情報を表示する事が出来ません。");
const QString Interrupted = QStringLiteral("処理を中断します。");
const QString IndexAdviser = QStringLiteral("インデックスアドバイザ(&I)");
const QString IndexAdviserHint
    = QStringLiteral("インデックスアドバイザ|使用されているインデックスを調べ、最適なインデックスを作成します。");
} // namespace fsqlcatchmsg

const QStringList kCatchSessionColumns
    = { QStringLiteral("ｾｯｼｮﾝID"), QStringLiteral("ユーザー"), QStringLiteral("スキーマ"), QStringLiteral("OSユーザー"),
          QStringLiteral("マシン名"), QStringLiteral("実行プログラム"), QStringLiteral("ｼﾘｱﾙNo.") };
const int kCatchSessionWidths[] = { 100, 90, 90, 90, 100, 120, 70 };
const QStringList kCatchTraceColumns = { QStringLiteral("SID"), QStringLiteral("COUNT"), QStringLiteral("CPU"),
    QStringLiteral("ELAPSED"), QStringLiteral("DISK"), QStringLiteral("QUERY"), QStringLiteral("CURRENT"),
    QStringLiteral("ROWS"), QStringLiteral("SQL") };
const QStringList kCatchTraceHints = {
    QStringLiteral(
        "SID|SQLを発行したセッションのIDを表示します。複数のセッションから実行されたSQLは、* が表示されます。"),
    QStringLiteral("実行回数|SQL を実行した回数を表示します。"),
    QStringLiteral("CPU時間(秒)|SQLの解析、実行、フェッチに費やした CPU時間の平均を秒数で表示します。"),
    QStringLiteral("経過時間(秒)|SQLの解析、実行、フェッチに費やした 経過時間の平均を秒数で表示します。"),
    QStringLiteral("物理読込数|物理読込みを行ったデータブロック総の平均を表示します。"),
    QStringLiteral("一貫モード読込数|一貫モードで取り出されたバッファ数の平均を表示します。"),
    QStringLiteral("現行モード読込数|現行モードで取り出されたバッファ数の平均を表示します。"),
    QStringLiteral("行数|SQLによって処理されたデータ行数の平均を表示します。"),
    QStringLiteral("SQL文|SQL文を表示します。"),
};
constexpr int kCatchSerialColumn = 6;
constexpr int kCatchTraceFileRole = Qt::UserRole + 1;
constexpr int kCatchSQLCatchPicture = 105;
constexpr int kCatchUserPicture = 3;
constexpr int kCatchBGPicture = 5;
constexpr int kCatchReadPicture = 104;
constexpr int kCatchMinListHeight = 30;
constexpr int kCatchSettingsMargin = 6;
// How often the shown window looks whether the database's sessions changed.
constexpr int kCatchSessionWatchMs = 3000;

} // namespace

const TToolWindowKind& TfrmSQLCatch::Kind()
{
    static const TToolWindowKind kind { fsqlcatchmsg::Title, QStringLiteral("SQLCATCH"), kCatchSQLCatchPicture };
    return kind;
}

TfrmSQLCatch::TfrmSQLCatch(QWidget* AOwner)
    : TfrmCaptureWindow(AOwner, Kind(), fsqlcatchmsg::RefreshHint, QStringLiteral("SQLCATCH"))
{
    setObjectName(QStringLiteral("frmSQLCatch"));
    setupUi();
}

void TfrmSQLCatch::setupUi()
{
    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    setupSessionPanel();
    setupResultList();
    spl1->setStretchFactor(0, 0);
    spl1->setStretchFactor(1, 1);
    layout()->addWidget(spl1);
    qrySession = new TklQuery(this);
    qrySession->setObjectName(QStringLiteral("qrySession"));
    auto* sessionWatch = new QTimer(this);
    connect(sessionWatch, &QTimer::timeout, this, [this] { FollowSessions(); });
    sessionWatch->start(kCatchSessionWatchMs);
    resize(820, 560);
    UpdateActions();
}

void TfrmSQLCatch::setupSessionPanel()
{
    pnlSession = new QWidget(spl1);
    pnlSession->setObjectName(QStringLiteral("pnlSession"));
    auto* row = new QHBoxLayout(pnlSession);
    row->setContentsMargins(0, 0, 0, 0);
    lstSession = new TklListView(pnlSession);
    lstSession->setObjectName(QStringLiteral("lstSession"));
    lstSession->setRootIsDecorated(false);
    lstSession->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstSession->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSession->setHeaderLabels(kCatchSessionColumns);
    for (int c = 0; c < kCatchSessionColumns.size(); ++c)
        lstSession->setColumnWidth(c, kCatchSessionWidths[c]);
    lstSession->headerItem()->setTextAlignment(kCatchSerialColumn, Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(lstSession, 1);

    auto* toggles = new QToolBar(pnlSession);
    toggles->setOrientation(Qt::Vertical);
    const auto toggle = [&](const char* name, const QString& hint, int picture, bool down) {
        auto* button = new QToolButton(toggles);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setChecked(down);
        button->setToolTip(hint);
        button->setIcon(MainWindowPicture(picture));
        toggles->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] { RunCommand([&] { btnUserClick(button); }); });
        return button;
    };
    btnUser = toggle("btnUser", fsqlcatchmsg::UserHint, kCatchUserPicture, true);
    btnBG = toggle("btnBG", fsqlcatchmsg::BGHint, kCatchBGPicture, false);
    row->addWidget(toggles);

    auto* settings = new QVBoxLayout;
    // the settings keep off the window's right edge, as the session list keeps off its left one
    settings->setContentsMargins(0, 0, kCatchSettingsMargin, 0);
    settings->addWidget(NewFromTimeStrip(pnlSession));
    auto* mode = new QGroupBox(fsqlcatchmsg::TraceMode, pnlSession);
    auto* modeLayout = new QVBoxLayout(mode);
    rdoTraceMode = new QButtonGroup(this);
    for (const QString& caption : { fsqlcatchmsg::AllSessions, fsqlcatchmsg::ChosenSessions }) {
        auto* radio = new QRadioButton(caption, mode);
        rdoTraceMode->addButton(radio, int(rdoTraceMode->buttons().size()));
        modeLayout->addWidget(radio);
    }
    rdoTraceMode->button(0)->setChecked(true);
    connect(rdoTraceMode, &QButtonGroup::idClicked, this, [this] { rdoTraceModeClick(); });
    settings->addWidget(mode);
    chkSummary = new QCheckBox(fsqlcatchmsg::Summary, pnlSession);
    chkSummary->setObjectName(QStringLiteral("chkSummary"));
    chkSummary->setChecked(true);
    settings->addWidget(chkSummary);
    settings->addStretch(1);
    row->addLayout(settings);
    pnlSession->setMinimumHeight(kCatchMinListHeight);
}

void TfrmSQLCatch::setupResultList()
{
    auto* panel = new QWidget(spl1);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* commands = new QToolBar(panel);
    commands->setObjectName(QStringLiteral("tolTrace"));
    commands->setOrientation(Qt::Vertical);
    commands->setIconSize(QSize(16, 16));
    commands->addActions({ actExplan, actSQLCopy });
    commands->widgetForAction(actExplan)->setObjectName(QStringLiteral("btnExPlan"));
    commands->widgetForAction(actSQLCopy)->setObjectName(QStringLiteral("btnSQLCopy"));
    row->addWidget(commands);
    lstTrace = new TklListView(panel);
    row->addWidget(lstTrace, 1);
    lstTrace->setObjectName(QStringLiteral("lstTrace"));
    lstTrace->setRootIsDecorated(false);
    lstTrace->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstTrace->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTrace->setHeaderLabels(kCatchTraceColumns);
    lstTrace->setColumnWidth(0, 40);
    for (int c = 1; c < kCatchTraceColumns.size(); ++c) {
        if (c < kCatchTraceColumns.size() - 1) {
            lstTrace->setColumnWidth(c, 70);
            lstTrace->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        lstTrace->headerItem()->setToolTip(c, kCatchTraceHints[c]);
    }
    lstTrace->headerItem()->setToolTip(0, kCatchTraceHints[0]);
    actIndexAdviser = NewCommand("actIndexAdviser", fsqlcatchmsg::IndexAdviser, fsqlcatchmsg::IndexAdviserHint, -1,
        [this] { actIndexAdviserExecute(); });
    SetResultList(lstTrace, int(kCatchTraceColumns.size()) - 1)->addAction(actIndexAdviser);
    mnuSQLCatch = AddWindowMenu(fsqlcatchmsg::Menu, { actSQLCopy });
}

void TfrmSQLCatch::FormCreate()
{
    TfrmCaptureWindow::FormCreate();
    // the splitter shares out the sizes by weight: with its real height known, the list gets exactly its height,
    // and a later change of the window's height goes to the lower pane
    layout()->activate();
    const int list = FListHeight > 0 ? FListHeight : spl1->height() / 2;
    spl1->setSizes({ list, std::max(1, spl1->height() - spl1->handleWidth() - list) });
}

void TfrmSQLCatch::ReadSettings(const TklRegistry& reg)
{
    FListHeight = std::max(kCatchMinListHeight, reg.GetInteger(QStringLiteral("ListHeight"), height() / 2));
}

void TfrmSQLCatch::WriteSettings(TklRegistry& reg)
{
    reg.writeInteger(QStringLiteral("ListHeight"), pnlSession->height());
}

void TfrmSQLCatch::ConnectionChanged()
{
    qrySession->setConnection(&Connection().MainConnection());
}

void TfrmSQLCatch::DBChange(QObject* Sender)
{
    TfrmCaptureWindow::DBChange(Sender);
    // a window of this program logged on or off: its sessions come or go (a user who may not read the sessions is
    // told so by the refresh, not at every logon)
    if (cmbDBName->currentIndex() >= 0 && FSessionsReadable)
        LoadSessionList();
}

QString TfrmSQLCatch::SessionKey(const QTreeWidgetItem* row)
{
    return row->text(0).trimmed() + u'.' + row->text(kCatchSerialColumn);
}

QSet<QString> TfrmSQLCatch::ListedSessions() const
{
    QSet<QString> keys;
    for (int i = 0; i < lstSession->topLevelItemCount(); ++i)
        keys.insert(SessionKey(lstSession->topLevelItem(i)));
    return keys;
}

void TfrmSQLCatch::FollowSessions()
{
    if (!isVisible() || cmbDBName->currentIndex() < 0 || !FSessionsReadable || qrySession->isOpen())
        return;
    QSet<QString> sessions;
    try {
        const auto done = qScopeGuard([this] { qrySession->close(); });
        qrySession->setSql(capturesql::Sessions(btnUser->isChecked(), btnBG->isChecked()));
        for (qrySession->open(); !qrySession->eof(); qrySession->next())
            sessions.insert(qrySession->field(0).asString().trimmed() + u'.' + qrySession->field(7).asString());
    } catch (const platform::db::DatabaseError&) {
        return; // told at the next refresh, which reads the same
    }
    if (sessions != ListedSessions())
        LoadSessionList();
}

void TfrmSQLCatch::Reload(QObject* Sender)
{
    TfrmCaptureWindow::Reload(Sender);
    LoadSessionList();
    // A change of connection reads the sessions only; the trace files wait for the refresh.
    if (Sender == this || Sender == static_cast<QObject*>(cmbDBName))
        return;
    const TSqlWaitCursor wait;
    CollectTraceFiles();
}

void TfrmSQLCatch::btnUserClick(QToolButton* Sender)
{
    if (!btnUser->isChecked() && !btnBG->isChecked())
        Sender->setChecked(true);
    Reload(Sender);
}

void TfrmSQLCatch::rdoTraceModeClick()
{
    const bool chosen = rdoTraceMode->checkedId() == 1;
    for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lstSession->topLevelItem(i);
        if (chosen)
            row->setCheckState(0, Qt::Unchecked);
        else
            row->setData(0, Qt::CheckStateRole, QVariant());
    }
}

void TfrmSQLCatch::LoadSessionList()
{
    const TSqlWaitCursor wait;
    // a session that took the SID of a checked one that ended is another session: it is not checked
    QStringList checked;
    for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
        if (lstSession->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked.append(SessionKey(lstSession->topLevelItem(i)));
    }
    lstSession->setUpdatesEnabled(false);
    lstSession->clear();
    const auto done = qScopeGuard([this] {
        qrySession->close();
        lstSession->setUpdatesEnabled(true);
    });
    const bool chosen = rdoTraceMode->checkedId() == 1;
    const int mySid = Connection().MYSID;
    try {
        qrySession->setSql(capturesql::Sessions(btnUser->isChecked(), btnBG->isChecked()));
        for (qrySession->open(); !qrySession->eof(); qrySession->next()) {
            const int sid = int(qrySession->field(0).asString().toLongLong());
            const QStringList texts { QString::asprintf("%8d", sid), qrySession->field(2).asString(),
                qrySession->field(3).asString(), qrySession->field(4).asString(), qrySession->field(5).asString(),
                QFileInfo(qrySession->field(6).asString()).fileName(), qrySession->field(7).asString() };
            auto* row = new QTreeWidgetItem(lstSession, texts);
            row->setTextAlignment(kCatchSerialColumn, Qt::AlignRight | Qt::AlignVCenter);
            if (sid == mySid) {
                for (int c = 0; c < texts.size(); ++c)
                    row->setForeground(c, Qt::blue);
            }
            if (chosen)
                row->setCheckState(0, checked.contains(SessionKey(row)) ? Qt::Checked : Qt::Unchecked);
        }
        FSessionsReadable = true;
    } catch (const platform::db::DatabaseError&) {
        FSessionsReadable = false;
        ShowMessageBox(fsqlcatchmsg::NoPrivilege, MB_OK | MB_ICONWARNING);
    }
    lstSession->CustomSort();
}

void TfrmSQLCatch::CollectTraceFiles()
{
    TTraceList list;
    const QString folder
        = tracefiles::ChooseFolder(DatabaseName(), [this] { return Connection().ServerTraceFolderSeenHere(); });
    if (folder.isEmpty())
        return;
    for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lstSession->topLevelItem(i);
        row->setData(0, kCatchTraceFileRole,
            Connection().GetTraceFileName(row->text(0).trimmed().toInt(), row->text(kCatchSerialColumn).toInt()));
        row->setIcon(0, QIcon());
    }
    const TSqlWaitCursor wait;
    const TLoopMessage progress;
    progress.Show(0, 0);
    lstTrace->setUpdatesEnabled(false);
    lstTrace->clear();
    const auto done = qScopeGuard([this] {
        lstTrace->setUpdatesEnabled(true);
        UpdateActions();
    });
    const TTraceFileOptions options { FromTime(), chkSummary->isChecked() };
    const auto markRead = [this](const QString& file) {
        for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = lstSession->topLevelItem(i);
            if (row->data(0, kCatchTraceFileRole).toString() == file) {
                row->setIcon(0, MainWindowPicture(kCatchReadPicture));
                return;
            }
        }
    };
    QStringList files;
    // a chosen session's file is read for that session only: a file name the server gives again may still hold
    // what an earlier session wrote
    QHash<QString, QString> sessionOfFile;
    if (rdoTraceMode->checkedId() == 1) {
        for (int i = 0; i < lstSession->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = lstSession->topLevelItem(i);
            const QString file = row->data(0, kCatchTraceFileRole).toString();
            if (row->checkState(0) == Qt::Checked && tracefiles::WrittenSince(file, options.FromTime)) {
                files.append(file);
                sessionOfFile.insert(file, SessionKey(row));
            }
        }
    } else {
        files = tracefiles::FilesSince(folder, options.FromTime);
    }
    const auto read = [&](const QString& file, const std::function<bool()>& goOn) {
        TTraceFileOptions fileOptions = options;
        fileOptions.Session = sessionOfFile.value(file);
        if (!ParseTraceFile(file, list, fileOptions, goOn))
            return false;
        markRead(file);
        return true;
    };
    if (!tracefiles::ReadEachFile(files, read)) {
        ShowMessageBox(fsqlcatchmsg::Interrupted, MB_OK | MB_ICONWARNING);
        return;
    }
    for (int i = 0; i < list.Count(); ++i) {
        if (EscapePressed()) {
            ShowMessageBox(fsqlcatchmsg::Interrupted, MB_OK | MB_ICONWARNING);
            return;
        }
        auto* row = new QTreeWidgetItem(lstTrace, CaptureRowTexts(list.Item(i)));
        row->setData(kCatchTraceColumns.size() - 1, kParsingUserRole, list.Item(i).FUserId);
        for (int c = 1; c < kCatchTraceColumns.size() - 1; ++c)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        for (int c = 0; c < kCatchTraceColumns.size(); ++c)
            row->setToolTip(c, kCatchTraceHints[c]);
    }
}

void TfrmSQLCatch::actIndexAdviserExecute()
{
    const QString sql = SelectedSQL();
    if (sql.isEmpty())
        return;
    TfrmIndexAdviser* adviser = TfrmIndexAdviser::Create(Connection());
    adviser->txtSQL->setText(sql);
    adviser->actExecExecute();
}
