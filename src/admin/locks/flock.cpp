#include "admin/locks/flock.h"

#include "admin/locks/locksql.h"
#include "admin/sessions/commandnames.h"
#include "connections/fobject.h"
#include "controls/klcomctrls.h"
#include "platform/db/dberror.h"
#include "shell/forms/klquery.h"
#include "shell/forms/sqlwaitcursor.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

namespace {

namespace flockmsg {
const QString Title = QStringLiteral("ロック情報");
const QString UserHint = QStringLiteral("ユーザーセッションを表示");
const QString BackgroundHint = QStringLiteral("バックグラウンドセッションを表示");
} // namespace flockmsg

constexpr int kLockWindowPicture = 6;
constexpr int kLockUserPicture = 3;
constexpr int kLockBackgroundPicture = 5;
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

    lstLock = new TklListView(this);
    lstLock->setObjectName(QStringLiteral("lstLock"));
    lstLock->setRootIsDecorated(false);
    lstLock->setSelectionMode(QAbstractItemView::SingleSelection);
    lstLock->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstLock->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstLock->setHeaderLabels(kLockColumns);
    for (int c = 0; c < kLockColumns.size(); ++c)
        lstLock->setColumnWidth(c, kLockWidths[c]);
    lstLock->headerItem()->setTextAlignment(kLockTimeColumn, Qt::AlignRight | Qt::AlignVCenter);
    layout()->addWidget(lstLock);
    qryLock = new TklQuery(this);
    qryLock->setObjectName(QStringLiteral("qryLock"));
    resize(1000, 420);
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
}
