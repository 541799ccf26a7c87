#include "admin/sessions/fsession.h"

#include "admin/adminhooks.h"
#include "admin/sessions/commandnames.h"
#include "admin/sessions/sessionsql.h"
#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/dberror.h"
#include "shell/forms/klmessage.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"
#include "shell/klobjtype.h"
#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace fsessionmsg {
const QString Title = QStringLiteral("セッション情報");
const QString Menu = QStringLiteral("セッション情報(&O)");
const QString Kill = QStringLiteral("切断(&D)");
const QString KillHint = QStringLiteral(
    "選択中のセッションをデータベースより切断します。|選択中のセッションをデータベースより切断します。");
const QString TraceOn = QStringLiteral("トレース開始(&S)");
const QString TraceOnHint = QStringLiteral("トレース開始|選択中のセッションにトレースを行います。");
const QString TraceOff = QStringLiteral("トレース終了(&E)");
const QString TraceOffHint = QStringLiteral("トレース終了|選択したセッションのトレースを終了します。");
const QString TraceView = QStringLiteral("トレースの表示(&V)");
const QString TraceViewHint = QStringLiteral("トレースの表示|選択したセッションのトレース結果を表示します。");
const QString UserHint = QStringLiteral("ユーザーセッションを表示");
const QString BackgroundHint = QStringLiteral("バックグラウンドセッションを表示");
const QString LockHint = QStringLiteral("表ロック状態を表示する");
const QString SysHint = QStringLiteral("使用中オブジェクトにSYSオブジェクトも表示する");
const QString PublicHint = QStringLiteral("使用中オブジェクトにPUBLICオブジェクトも表示する");
const QString FindHint = QStringLiteral("検索");
const QString StatPage = QStringLiteral("統計情報");
const QString CursorPage = QStringLiteral("カーソル");
const QString AccessPage = QStringLiteral("オブジェクト");
const QString Open = QStringLiteral("開く(&O)");
const QString Copy = QStringLiteral("コピー(&C)");
const QString ConfirmKill = QStringLiteral("指定したセッションを切断しますか？");
const QString TraceStarted = QStringLiteral("トレースを開始しました。");
const QString TraceEnded = QStringLiteral("トレースを終了しました。");
const QString RdsHint = QStringLiteral(
    "ログイン時の[接続先]コンボボックスの選択が「AMAZON RDS への接続」で接続されている可能性があります。");
} // namespace fsessionmsg

constexpr int kSessionPicture = 5;
constexpr int kSessionKillPicture = 41;
constexpr int kSessionUserPicture = 3;
constexpr int kSessionLockPicture = 6;
constexpr int kSessionSysPicture = 77;
constexpr int kSessionPublicPicture = 78;
constexpr int kSessionFindPicture = 23;
constexpr int kSessionOpenPicture = 17;
constexpr int kSessionCopyPicture = 21;
constexpr int kSessionMinimumListHeight = 30;
constexpr int kSessionInsufficientPrivileges = 1031;
const QColor kSessionOwnSessionColor(0, 0, 255);
const QColor kSessionActiveColor(255, 0, 0);

const QStringList kSessionColumns = { QStringLiteral("ｾｯｼｮﾝID"), QStringLiteral("状態"), QStringLiteral("ｲﾝｽﾀﾝｽ名"),
    QStringLiteral("ユーザー"), QStringLiteral("スキーマ"), QStringLiteral("OSユーザー"), QStringLiteral("マシン名"),
    QStringLiteral("実行プログラム"), QStringLiteral("ｼﾘｱﾙNo."), QStringLiteral("実行コマンド") };
const int kSessionWidths[] = { 70, 70, 90, 90, 90, 90, 100, 120, 70, 200 };
constexpr int kSerialColumn = 8;

int SessionNumberOf(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : 0;
}

} // namespace

const TToolWindowKind& TfrmSession::Kind()
{
    static const TToolWindowKind kind { fsessionmsg::Title, QStringLiteral("SESSION"), kSessionPicture };
    return kind;
}

TfrmSession::TfrmSession(QWidget* AOwner)
    : TfrmToolWindow(AOwner, Kind())
{
    setObjectName(QStringLiteral("frmSession"));
    setupUi();
}

TklListView* TfrmSession::AddPageList(QWidget* page, const char* name, const QStringList& captions)
{
    auto* list = new TklListView(page);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(captions);
    page->layout()->addWidget(list);
    return list;
}

void TfrmSession::setupUi()
{
    actKill = new QAction(MainWindowPicture(kSessionKillPicture), fsessionmsg::Kill, this);
    actKill->setObjectName(QStringLiteral("actKill"));
    SetHint(*actKill, fsessionmsg::KillHint);
    actTraceOn = new QAction(fsessionmsg::TraceOn, this);
    actTraceOn->setObjectName(QStringLiteral("actTraceOn"));
    SetHint(*actTraceOn, fsessionmsg::TraceOnHint);
    actTraceOff = new QAction(fsessionmsg::TraceOff, this);
    actTraceOff->setObjectName(QStringLiteral("actTraceOff"));
    SetHint(*actTraceOff, fsessionmsg::TraceOffHint);
    actTraceView = new QAction(fsessionmsg::TraceView, this);
    actTraceView->setObjectName(QStringLiteral("actTraceView"));
    SetHint(*actTraceView, fsessionmsg::TraceViewHint);
    SetHint(
        *actRefresh, QStringLiteral("リストの内容を最新の状態に変更します。|リストの内容を最新の状態に変更します。"));
    tolCmd->addActions({ actKill, actRefresh, actExit });
    tolCmd->addSeparator();
    connect(actKill, &QAction::triggered, this, [this] { RunCommand([this] { actKillExecute(); }); });
    connect(actTraceOn, &QAction::triggered, this, [this] { RunCommand([this] { actTraceOnExecute(); }); });
    connect(actTraceOff, &QAction::triggered, this, [this] { RunCommand([this] { actTraceOffExecute(); }); });
    connect(actTraceView, &QAction::triggered, this, [this] { RunCommand([this] { actTraceViewExecute(); }); });

    btnUser = AddNameToggle("btnUser", fsessionmsg::UserHint, kSessionUserPicture, true);
    btnBG = AddNameToggle("btnBG", fsessionmsg::BackgroundHint, kSessionPicture, false);
    btnLock = AddNameToggle("btnLock", fsessionmsg::LockHint, kSessionLockPicture, false);
    btnSys = AddNameToggle("btnSys", fsessionmsg::SysHint, kSessionSysPicture, false);
    btnPublic = AddNameToggle("btnPublic", fsessionmsg::PublicHint, kSessionPublicPicture, false);
    for (QToolButton* button : { btnUser, btnBG })
        connect(button, &QToolButton::clicked, this,
            [this, button] { RunCommand([this, button] { btnUserClick(button); }); });
    for (QToolButton* button : { btnLock, btnSys, btnPublic }) {
        connect(button, &QToolButton::clicked, this, [this] {
            RunCommand([this] {
                if (SelectedSession() && pagSession->currentWidget() == tabAccess)
                    RefreshPage();
            });
        });
    }

    popSession = new QMenu(this);
    popSession->addActions({ actKill });
    popSession->addSeparator();
    popSession->addActions({ actTraceOn, actTraceOff, actTraceView });
    auto* menuBar = new QMenuBar(this);
    QMenu* own = menuBar->addMenu(fsessionmsg::Menu);
    own->addActions(popSession->actions());
    layout()->setMenuBar(menuBar);

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(false);
    lstSession = new TklListView(spl1);
    lstSession->setObjectName(QStringLiteral("lstSession"));
    lstSession->setRootIsDecorated(false);
    lstSession->setSelectionMode(QAbstractItemView::SingleSelection);
    lstSession->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstSession->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSession->setMinimumHeight(kSessionMinimumListHeight);
    lstSession->setContextMenuPolicy(Qt::CustomContextMenu);
    lstSession->setHeaderLabels(kSessionColumns);
    for (int c = 0; c < kSessionColumns.size(); ++c)
        lstSession->setColumnWidth(c, kSessionWidths[c]);
    lstSession->headerItem()->setTextAlignment(kSerialColumn, Qt::AlignRight | Qt::AlignVCenter);
    lstSession->installEventFilter(this);
    connect(lstSession, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { popSession->popup(lstSession->viewport()->mapToGlobal(at)); });
    connect(lstSession, &QTreeWidget::itemSelectionChanged, this, [this] {
        UpdateActions();
        if (SelectedSession())
            RunCommand([this] { RefreshPage(); });
    });

    pagSession = new QTabWidget(spl1);
    pagSession->setObjectName(QStringLiteral("pagSession"));
    const auto page = [this](const char* name, const QString& caption) {
        auto* tab = new QWidget(pagSession);
        tab->setObjectName(QLatin1String(name));
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        tabLayout->setSpacing(0);
        pagSession->addTab(tab, caption);
        return tab;
    };
    tabStat = page("tabStat", fsessionmsg::StatPage);
    tabCursor = page("tabCursor", fsessionmsg::CursorPage);
    tabAccess = page("tabAccess", fsessionmsg::AccessPage);

    auto* pnlFind = new QWidget(tabStat);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* findLayout = new QHBoxLayout(pnlFind);
    findLayout->setContentsMargins(2, 2, 2, 2);
    txtFind = new QLineEdit(pnlFind);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    auto* btnFind = new QToolButton(pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setIcon(MainWindowPicture(kSessionFindPicture));
    btnFind->setToolTip(fsessionmsg::FindHint);
    findLayout->addWidget(txtFind);
    findLayout->addWidget(btnFind);
    tabStat->layout()->addWidget(pnlFind);
    connect(btnFind, &QToolButton::clicked, this, [this] { RunCommand([this] { Reload(txtFind); }); });
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { RunCommand([this] { Reload(txtFind); }); });

    lstStat = AddPageList(tabStat, "lstStat",
        { QStringLiteral("No."), QStringLiteral("CLASS"), QStringLiteral("項目名"), QStringLiteral("現在値"),
            QStringLiteral("増分値") });
    lstStat->setColumnWidth(2, 320);
    lstStat->setColumnWidth(3, 100);
    lstStat->setColumnWidth(4, 100);
    for (int c : { 1, 3, 4 })
        lstStat->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    lstCursor = AddPageList(tabCursor, "lstCursor", { QStringLiteral("現在オープン中のカーソル") });
    lstCursor->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstCursor->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popCursor = new QMenu(lstCursor);
    QAction* mnuCopy = popCursor->addAction(MainWindowPicture(kSessionCopyPicture), fsessionmsg::Copy);
    connect(mnuCopy, &QAction::triggered, lstCursor, &TklListView::copy);
    connect(lstCursor, &QWidget::customContextMenuRequested, this,
        [this, popCursor](const QPoint& at) { popCursor->popup(lstCursor->viewport()->mapToGlobal(at)); });
    lstAccess = AddPageList(tabAccess, "lstAccess",
        { QStringLiteral("現在使用中のオブジェクト"), QStringLiteral("所有者"), QStringLiteral("OBJECT_ID") });
    lstAccess->setColumnWidth(0, 180);
    lstAccess->setColumnHidden(2, true);
    lstAccess->setContextMenuPolicy(Qt::CustomContextMenu);
    lstAccess->installEventFilter(this);
    auto* popAccess = new QMenu(lstAccess);
    mnuOpen = popAccess->addAction(MainWindowPicture(kSessionOpenPicture), fsessionmsg::Open);
    connect(mnuOpen, &QAction::triggered, this, [this] { RunCommand([this] { mnuOpenClick(); }); });
    connect(lstAccess, &QWidget::customContextMenuRequested, this, [this, popAccess](const QPoint& at) {
        mnuOpen->setVisible(!lstAccess->selectedItems().isEmpty());
        popAccess->popup(lstAccess->viewport()->mapToGlobal(at));
    });
    connect(lstAccess, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand([this] { mnuOpenClick(); }); });
    connect(pagSession, &QTabWidget::currentChanged, this, [this] { RunCommand([this] { RefreshPage(); }); });
    layout()->addWidget(spl1);

    qrySession = new TklQuery(this);
    qrySession->setObjectName(QStringLiteral("qrySession"));
    qryStat = new TklQuery(this);
    qryStat->setObjectName(QStringLiteral("qryStat"));
    qryCursor = new TklQuery(this);
    qryCursor->setObjectName(QStringLiteral("qryCursor"));
    qryAccess = new TklQuery(this);
    qryAccess->setObjectName(QStringLiteral("qryAccess"));
    resize(900, 560);
    UpdateActions();
}

void TfrmSession::ConnectionChanged()
{
    FPlain = sessionsql::PlainVariant(Connection().DBVer);
    // The connection change bound the queries to the new connection without parameters; these take the SID.
    for (TklQuery* query : { qryStat, qryCursor, qryAccess })
        query->setParamCreation(true);
    qryStat->setSql(sessionsql::Statistics(FPlain));
    qryCursor->setSql(sessionsql::Cursors(FPlain));
}

void TfrmSession::ReadSettings(const TklRegistry& reg)
{
    FListHeight = std::max(kSessionMinimumListHeight, reg.GetInteger(QStringLiteral("ListHeight"), height() / 2));
    spl1->setSizes({ FListHeight, std::max(kSessionMinimumListHeight, height() - FListHeight) });
}

void TfrmSession::WriteSettings(TklRegistry& reg)
{
    reg.writeInteger(QStringLiteral("ListHeight"), lstSession->height());
}

QTreeWidgetItem* TfrmSession::SelectedSession() const
{
    const QList<QTreeWidgetItem*> selected = lstSession->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

int TfrmSession::SelectedSid() const
{
    const QTreeWidgetItem* row = SelectedSession();
    return row ? SessionNumberOf(row->text(0)) : 0;
}

int TfrmSession::SelectedSerial() const
{
    const QTreeWidgetItem* row = SelectedSession();
    return row ? SessionNumberOf(row->text(kSerialColumn)) : 0;
}

void TfrmSession::UpdateActions()
{
    const bool selected = SelectedSession() != nullptr;
    for (QAction* action : { actKill, actTraceOn, actTraceOff })
        action->setEnabled(selected);
    actTraceView->setEnabled(selected && adminHooks().showSessionTrace);
}

void TfrmSession::btnUserClick(QToolButton* Sender)
{
    if (!btnUser->isChecked() && !btnBG->isChecked())
        Sender->setChecked(true);
    Reload(Sender);
}

void TfrmSession::Reload(QObject* Sender)
{
    TfrmToolWindow::Reload(Sender);
    const TSqlWaitCursor cursor;
    const QString selected = SelectedSession() ? SelectedSession()->text(0) : QString();
    const int ownSid = Connection().MYSID;
    {
        const QSignalBlocker blocker(lstSession);
        lstSession->clear();
        const auto closer = qScopeGuard([this] { qrySession->close(); });
        try {
            QString instance;
            {
                platform::db::Query& query = Connection().OpenSQL(sessionsql::Instance);
                instance = query.eof() ? QString() : query.field(0).asString();
                query.close();
            }
            qrySession->setSql(sessionsql::SessionList(btnUser->isChecked(), btnBG->isChecked()));
            for (qrySession->open(); !qrySession->eof(); qrySession->next()) {
                const int sid = qrySession->field(0).asString().toInt();
                const QString status = qrySession->field(1).asString();
                auto* row = new QTreeWidgetItem(lstSession,
                    { QString::asprintf("%8d", sid), status, instance, qrySession->field(2).asString(),
                        qrySession->field(3).asString(), qrySession->field(4).asString(),
                        qrySession->field(5).asString(), ProgramWithoutFolder(qrySession->field(6).asString()),
                        qrySession->field(7).asString(), SessionCommandName(qrySession->field(8).asString().toInt()) });
                row->setTextAlignment(kSerialColumn, Qt::AlignRight | Qt::AlignVCenter);
                if (sid == ownSid) {
                    for (int c = 0; c < kSessionColumns.size(); ++c)
                        row->setForeground(c, kSessionOwnSessionColor);
                } else if (status == u"ACTIVE") {
                    row->setForeground(1, kSessionActiveColor);
                }
            }
        } catch (const platform::db::DatabaseError&) {
            ShowPrivilegeWarning();
            // a list that could not be read at all leaves nothing to show: the window goes with the warning
            if (lstSession->topLevelItemCount() == 0) {
                QTimer::singleShot(0, this, [window = QPointer<TfrmSession>(this)] {
                    if (window && window->FormFrame())
                        window->FormFrame()->close();
                });
                return;
            }
        }
        lstSession->CustomSort();
        if (!selected.isEmpty()) {
            const QList<QTreeWidgetItem*> found = lstSession->findItems(selected, Qt::MatchExactly, 0);
            if (!found.isEmpty())
                found.front()->setSelected(true);
        }
    }
    UpdateActions();
    RefreshPage();
}

void TfrmSession::RefreshPage()
{
    if (pagSession->currentWidget() == tabStat)
        RefreshStatistics();
    else if (pagSession->currentWidget() == tabCursor)
        RefreshCursors();
    else
        RefreshObjects();
}

void TfrmSession::RefreshStatistics()
{
    if (!SelectedSession())
        return;
    const TSqlWaitCursor cursor;
    const int sid = SelectedSid();
    const QString find = txtFind->text();
    if (find != FLastFind || sid != FLastStatSid) {
        lstStat->clear();
        FLastFind = find;
        FLastStatSid = sid;
    }
    const auto closer = qScopeGuard([this] { qryStat->close(); });
    try {
        qryStat->paramByName(QStringLiteral("SID")).setAsInteger(sid);
        for (qryStat->open(); !qryStat->eof(); qryStat->next()) {
            const int number = qryStat->field(0).asString().toInt();
            QString statClass;
            QString name;
            QString value;
            if (FPlain) {
                value = qryStat->field(1).asString();
                platform::db::Query& names
                    = Connection().OpenSQL(sessionsql::StatisticName, { QString::number(number) });
                if (!names.eof()) {
                    statClass = names.field(0).asString();
                    name = names.field(1).asString();
                }
                names.close();
            } else {
                statClass = qryStat->field(1).asString();
                name = qryStat->field(2).asString();
                value = qryStat->field(3).asString();
            }
            if (!find.isEmpty() && !name.toUpper().contains(find.toUpper()))
                continue;
            const QString key = QString::asprintf("%4d", number);
            const QList<QTreeWidgetItem*> found = lstStat->findItems(key, Qt::MatchExactly, 0);
            if (!found.isEmpty()) {
                QTreeWidgetItem* row = found.front();
                row->setText(4, QString::number(value.toLongLong() - row->text(3).toLongLong()));
                row->setText(3, value);
                continue;
            }
            auto* row = new QTreeWidgetItem(lstStat, { key, statClass, name, value, value });
            for (int c : { 1, 3, 4 })
                row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
    } catch (const platform::db::DatabaseError&) {
        ShowPrivilegeWarning();
    }
    lstStat->CustomSort();
}

void TfrmSession::RefreshCursors()
{
    lstCursor->clear();
    if (!SelectedSession())
        return;
    const TSqlWaitCursor cursor;
    QString lastPair;
    QTreeWidgetItem* current = nullptr;
    const auto addPiece = [&](const QString& pair, const QString& text) {
        if (!current || pair != lastPair) {
            current = new QTreeWidgetItem(lstCursor, { text });
            lastPair = pair;
        } else {
            current->setText(0, current->text(0) + text);
        }
    };
    const auto closer = qScopeGuard([this] { qryCursor->close(); });
    try {
        qryCursor->paramByName(QStringLiteral("SID")).setAsInteger(SelectedSid());
        for (qryCursor->open(); !qryCursor->eof(); qryCursor->next()) {
            const QString pair = qryCursor->field(0).asString() + u'/' + qryCursor->field(1).asString();
            if (!FPlain) {
                addPiece(pair, qryCursor->field(2).asString());
                continue;
            }
            platform::db::Query& pieces
                = Connection().OpenSQL(sessionsql::CursorText, { qryCursor->field(1).asString() });
            for (; !pieces.eof(); pieces.next())
                addPiece(pair, pieces.field(0).asString());
            pieces.close();
        }
    } catch (const platform::db::DatabaseError&) {
        ShowPrivilegeWarning();
    }
}

void TfrmSession::RefreshObjects()
{
    lstAccess->clear();
    if (!SelectedSession())
        return;
    const TSqlWaitCursor cursor;
    const int sid = SelectedSid();
    const auto closer = qScopeGuard([this] { qryAccess->close(); });
    try {
        qryAccess->setSql(sessionsql::Objects(FPlain, Connection().DBVer, btnPublic->isChecked(), btnSys->isChecked()));
        qryAccess->paramByName(QStringLiteral("SID")).setAsInteger(sid);
        for (qryAccess->open(); !qryAccess->eof(); qryAccess->next()) {
            const QString object = qryAccess->field(0).asString();
            const QString owner = qryAccess->field(1).asString();
            const QString type = qryAccess->field(FPlain ? 3 : 2).asString();
            QString objectId;
            if (FPlain) {
                platform::db::Query& id = Connection().OpenSQL(sessionsql::ObjectId, { owner, object, type });
                const bool found = !id.eof();
                objectId = found ? id.field(0).asString() : QString();
                id.close();
                if (!found)
                    continue;
            } else {
                objectId = qryAccess->field(3).asString();
            }
            auto* row = new QTreeWidgetItem(lstAccess, { object, owner, objectId });
            const int kind = ObjectTypeCode(type);
            row->setData(0, Qt::UserRole, kind);
            if (kind >= 0)
                row->setIcon(0, MainWindowPicture(kind));
        }
        if (btnLock->isChecked())
            MarkLockedTables(sid);
    } catch (const platform::db::DatabaseError&) {
        ShowPrivilegeWarning();
    }
}

void TfrmSession::MarkLockedTables(int sid)
{
    TklQuery locks(nullptr, &Connection().dbsMain);
    locks.setParamCreation(true);
    locks.setSql(sessionsql::TableLocks);
    locks.paramByName(QStringLiteral("SID")).setAsInteger(sid);
    QStringList locked;
    for (locks.open(); !locks.eof(); locks.next())
        locked.append(locks.field(0).asString().trimmed());
    locks.close();
    for (int i = 0; i < lstAccess->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lstAccess->topLevelItem(i);
        if (locked.contains(row->text(2).trimmed()))
            row->setIcon(1, MainWindowPicture(kSessionLockPicture));
    }
}

void TfrmSession::mnuOpenClick()
{
    const QList<QTreeWidgetItem*> selected = lstAccess->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem* row = selected.front();
    Connection().OpenObject(
        row->data(0, Qt::UserRole).toInt(), row->text(1), row->text(0), GlobalOption.OpenMode, false, 0);
}

void TfrmSession::RunForSession(const QString& sql, int sid, int serial, bool binds)
{
    const auto run = [&](platform::db::Connection& connection) {
        TklQuery query(nullptr, &connection);
        query.setParamCreation(binds);
        query.setSql(sql);
        if (binds) {
            query.paramByName(QStringLiteral("SID")).setAsInteger(sid);
            query.paramByName(QStringLiteral("SERIAL")).setAsInteger(serial);
        }
        query.execSql();
    };
    try {
        run(Connection().dbsMain);
    } catch (const platform::db::DatabaseError& error) {
        if (error.code() != kSessionInsufficientPrivileges)
            throw;
        platform::db::Connection& sysdba = Connection().dbsTrace;
        sysdba.open();
        const auto closer = qScopeGuard([&sysdba] { sysdba.close(); });
        run(sysdba);
    }
}

void TfrmSession::actKillExecute()
{
    if (!SelectedSession())
        return;
    if (ShowMessageBox(fsessionmsg::ConfirmKill, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int sid = SelectedSid();
    const int serial = SelectedSerial();
    TfrmObject& connection = Connection();
    if (connection.G_nAcsPoint != 0) {
        try {
            RunForSession(sessionsql::RdsKillSession, sid, serial, true);
        } catch (const platform::db::DatabaseError& error) {
            QString text = error.message();
            if (text.contains(QStringLiteral("ORA-06550")) && text.contains(QStringLiteral("RDSADMIN")))
                text += QStringLiteral("\n\n") + fsessionmsg::RdsHint;
            ShowMessageBox(text, MB_OK | MB_ICONERROR);
            return;
        }
    } else {
        RunForSession(sessionsql::KillSession(sid, serial, connection.DBVer), sid, serial, false);
    }
    Reload(actKill);
}

void TfrmSession::actTraceViewExecute()
{
    if (SelectedSession() && adminHooks().showSessionTrace)
        adminHooks().showSessionTrace(Connection(), SelectedSid(), SelectedSerial());
}

void TfrmSession::SwitchTrace(bool on)
{
    if (!SelectedSession())
        return;
    RunForSession(sessionsql::SqlTrace(on), SelectedSid(), SelectedSerial(), true);
    ShowMessageBox(on ? fsessionmsg::TraceStarted : fsessionmsg::TraceEnded, MB_OK | MB_ICONINFORMATION);
}

bool TfrmSession::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == lstSession && key == Qt::Key_Delete) {
            RunCommand([this] { actKillExecute(); });
            return true;
        }
        if (watched == lstAccess && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            RunCommand([this] { mnuOpenClick(); });
            return true;
        }
    }
    return TfrmToolWindow::eventFilter(watched, event);
}
