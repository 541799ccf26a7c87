#include "admin/locks/flock.h"

#include "admin/adminhooks.h"
#include "admin/alertlogs.h"
#include "admin/locks/locksql.h"
#include "admin/sessions/commandnames.h"
#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/dberror.h"
#include "shell/forms/klescape.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/mainwindow/mainwindowaccess.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

namespace {

namespace flockmsg {
const QString Title = QStringLiteral("ロック情報");
const QString UserHint = QStringLiteral("ユーザーセッションを表示");
const QString BackgroundHint = QStringLiteral("バックグラウンドセッションを表示");
const QString DeadLockHint = QStringLiteral("デッドロック履歴を表示");
const QString Menu = QStringLiteral("ロック情報(&O)");
const QString TraceView = QStringLiteral("トレース表示(&V)");
const QString TraceViewHint = QStringLiteral("トレースの表示|選択したセッションのトレース結果を表示します。");
const QString SelectFolder = QStringLiteral("アラートログフォルダ選択(&Z)");
const QString SelectFolderHint
    = QStringLiteral("アラートログフォルダ選択|アラートログファイルが格納されているフォルダを選択します。");
const QString Interrupted = QStringLiteral("処理を中断します。");
} // namespace flockmsg

constexpr int kLockWindowPicture = 6;
constexpr int kLockUserPicture = 3;
constexpr int kLockBackgroundPicture = 5;
constexpr int kLockDeadLockPicture = 114;
constexpr int kDeadLockPanelHeight = 179;
const QStringList kDeadLockColumns = { QStringLiteral("デッドロック発生日時"), QStringLiteral("トレースファイル") };
const int kDeadLockWidths[] = { 200, 800 };
const QColor kLockOwnSessionColor(0, 0, 255);
const QColor kLockAlertColor(255, 0, 0);

const QStringList kLockColumns = { QStringLiteral("ｾｯｼｮﾝID"), QStringLiteral("状態"), QStringLiteral("ｲﾝｽﾀﾝｽ名"),
    QStringLiteral("ユーザー"), QStringLiteral("OSユーザー"), QStringLiteral("実行プログラム"),
    QStringLiteral("実行コマンド"), QStringLiteral("オブジェクト名"), QStringLiteral("所有者"),
    QStringLiteral("タイプ"), QStringLiteral("保持ﾛｯｸ"), QStringLiteral("要求ﾛｯｸ"), QStringLiteral("経過時間") };
const int kLockWidths[] = { 70, 70, 90, 85, 110, 120, 110, 150, 87, 66, 72, 69, 90 };
constexpr int kLockTypeColumn = 9;
constexpr int kLockHeldColumn = 10;
constexpr int kLockTimeColumn = 12;

} // namespace

const TToolWindowKind& TfrmLock::Kind()
{
    static const TToolWindowKind kind { flockmsg::Title, QStringLiteral("LOCK"), kLockWindowPicture };
    return kind;
}

TfrmLock::TfrmLock(QWidget* AOwner)
    : TfrmToolWindow(AOwner, Kind())
{
    setObjectName(QStringLiteral("frmLock"));
    setupUi();
}

QToolButton* TfrmLock::AddToggle(const char* name, const QString& hint, int picture, bool pressed)
{
    QToolButton* button = AddNameToggle(name, hint, picture, pressed);
    connect(
        button, &QToolButton::clicked, this, [this, button] { RunCommand([this, button] { btnUserClick(button); }); });
    return button;
}

void TfrmLock::setupUi()
{
    tolCmd->addActions({ actRefresh, actExit });
    tolCmd->addSeparator();
    btnUser = AddToggle("btnUser", flockmsg::UserHint, kLockUserPicture, true);
    btnBG = AddToggle("btnBG", flockmsg::BackgroundHint, kLockBackgroundPicture, false);

    btnDeadLock = AddNameToggle("btnDeadLock", flockmsg::DeadLockHint, kLockDeadLockPicture, false);
    connect(btnDeadLock, &QToolButton::clicked, this, [this] { RunCommand([this] { btnDeadLockClick(); }); });

    splLock = new QSplitter(Qt::Vertical, this);
    splLock->setObjectName(QStringLiteral("splLock"));
    splLock->setChildrenCollapsible(false);
    lstLock = new TklListView(splLock);
    lstLock->setObjectName(QStringLiteral("lstLock"));
    lstLock->setRootIsDecorated(false);
    lstLock->setSelectionMode(QAbstractItemView::SingleSelection);
    lstLock->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstLock->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstLock->setHeaderLabels(kLockColumns);
    for (int c = 0; c < kLockColumns.size(); ++c)
        lstLock->setColumnWidth(c, kLockWidths[c]);
    lstLock->headerItem()->setTextAlignment(kLockTimeColumn, Qt::AlignRight | Qt::AlignVCenter);
    setupDeadLockPanel();
    layout()->addWidget(splLock);
    qryLock = new TklQuery(this);
    qryLock->setObjectName(QStringLiteral("qryLock"));
    resize(1000, 420);
}

void TfrmLock::setupDeadLockPanel()
{
    actTraceView = new QAction(flockmsg::TraceView, this);
    actTraceView->setObjectName(QStringLiteral("actTraceView"));
    SetHint(*actTraceView, flockmsg::TraceViewHint);
    actSelectFolder = new QAction(flockmsg::SelectFolder, this);
    actSelectFolder->setObjectName(QStringLiteral("actSelectFolder"));
    SetHint(*actSelectFolder, flockmsg::SelectFolderHint);
    connect(actTraceView, &QAction::triggered, this, [this] { RunCommand([this] { actTraceViewExecute(); }); });
    connect(actSelectFolder, &QAction::triggered, this, [this] { RunCommand([this] { actSelectFolderExecute(); }); });
    auto* menuBar = new QMenuBar(this);
    QMenu* own = menuBar->addMenu(flockmsg::Menu);
    own->addAction(actTraceView);
    own->addSeparator();
    own->addAction(actSelectFolder);
    layout()->setMenuBar(menuBar);

    lstDeadLock = new TklListView(splLock);
    lstDeadLock->setObjectName(QStringLiteral("lstDeadLock"));
    lstDeadLock->setRootIsDecorated(false);
    lstDeadLock->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstDeadLock->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstDeadLock->setMinimumHeight(30);
    lstDeadLock->setHeaderLabels(kDeadLockColumns);
    for (int c = 0; c < kDeadLockColumns.size(); ++c)
        lstDeadLock->setColumnWidth(c, kDeadLockWidths[c]);
    lstDeadLock->setContextMenuPolicy(Qt::ActionsContextMenu);
    lstDeadLock->addAction(actTraceView);
    lstDeadLock->hide();
    splLock->setSizes({ 400, kDeadLockPanelHeight });
    connect(
        lstDeadLock, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand([this] { actTraceViewExecute(); }); });
    const auto followSelection
        = [this] { actTraceView->setEnabled(lstDeadLock->currentItem() && lstDeadLock->currentItem()->isSelected()); };
    connect(lstDeadLock, &QTreeWidget::itemSelectionChanged, this, followSelection);
    followSelection();
}

QString TfrmLock::DatabaseName() const
{
    return Connection().MainConnection().params().database();
}

void TfrmLock::btnDeadLockClick()
{
    lstDeadLock->setVisible(btnDeadLock->isChecked());
    if (btnDeadLock->isChecked())
        FillDeadLocks();
}

void TfrmLock::FillDeadLocks()
{
    const QString database = DatabaseName();
    QString folder = AlertFolder(database);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = AskAlertFolder(database);
        if (folder.isEmpty())
            return;
    }
    while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    SetAlertFolder(database, folder + u'/');
    TMainWindowAccess* main = MainWindow();
    if (main)
        main->SetLoopMessage(0, 0);
    const auto restore = qScopeGuard([main] {
        if (main)
            main->SetDefMessage();
    });
    lstDeadLock->clear();
    QList<TDeadLockEntry> deadLocks;
    for (const QString& name : QDir(folder).entryList(
             { QStringLiteral("*.log") }, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        if (EscapePressed()) {
            ShowMessageBox(flockmsg::Interrupted, MB_OK | MB_ICONWARNING);
            return;
        }
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            deadLocks.append(DeadLocksOfAlertLog(DecodeAlertLogText(file.readAll())));
    }
    for (const TDeadLockEntry& deadLock : std::as_const(deadLocks)) {
        if (EscapePressed()) {
            ShowMessageBox(flockmsg::Interrupted, MB_OK | MB_ICONWARNING);
            return;
        }
        new QTreeWidgetItem(lstDeadLock, { deadLock.Date, deadLock.Path });
    }
}

void TfrmLock::actTraceViewExecute()
{
    const QTreeWidgetItem* row = lstDeadLock->currentItem();
    if (row && row->isSelected() && adminHooks().showTraceFile)
        adminHooks().showTraceFile(Connection(), row->text(1));
}

void TfrmLock::actSelectFolderExecute()
{
    const QString folder = AskAlertFolder(DatabaseName());
    if (folder.isEmpty())
        return;
    SetAlertFolder(DatabaseName(), QDir::fromNativeSeparators(folder).endsWith(u'/') ? folder : folder + u'/');
}

void TfrmLock::btnUserClick(QToolButton* Sender)
{
    if (!btnUser->isChecked() && !btnBG->isChecked())
        Sender->setChecked(true);
    Reload(Sender);
}

void TfrmLock::Reload(QObject* Sender)
{
    TfrmToolWindow::Reload(Sender);
    const TSqlWaitCursor cursor;
    const int ownSid = Connection().MYSID;
    lstLock->clear();
    const auto closer = qScopeGuard([this] { qryLock->close(); });
    try {
        QString instance;
        {
            platform::db::Query& query = Connection().OpenSQL(QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE"));
            instance = query.eof() ? QString() : query.field(0).asString();
            query.close();
        }
        qryLock->setSql(locksql::LockList(btnUser->isChecked(), btnBG->isChecked()));
        for (qryLock->open(); !qryLock->eof(); qryLock->next()) {
            const int sid = qryLock->field(0).asString().toInt();
            const QString block = qryLock->field(12).asString();
            const QString request = qryLock->field(10).asString();
            auto* row = new QTreeWidgetItem(lstLock,
                { QString::asprintf("%8d", sid), qryLock->field(1).asString(), instance, qryLock->field(2).asString(),
                    qryLock->field(3).asString(), qryLock->field(4).asString(),
                    SessionCommandName(qryLock->field(5).asString().toInt()), qryLock->field(6).asString(),
                    qryLock->field(7).asString(), qryLock->field(8).asString(), qryLock->field(9).asString(), request,
                    qryLock->field(11).asString(), block });
            row->setTextAlignment(kLockTimeColumn, Qt::AlignRight | Qt::AlignVCenter);
            if (sid == ownSid) {
                for (int c = 0; c < kLockColumns.size(); ++c)
                    row->setForeground(c, kLockOwnSessionColor);
            }
            if (block == u"1")
                row->setForeground(kLockTypeColumn, kLockAlertColor);
            if (!request.isEmpty())
                row->setForeground(kLockHeldColumn, kLockAlertColor);
        }
    } catch (const platform::db::DatabaseError&) {
        ShowPrivilegeWarning();
    }
    lstLock->CustomSort();
    if (lstDeadLock->isVisibleTo(this))
        FillDeadLocks();
}
