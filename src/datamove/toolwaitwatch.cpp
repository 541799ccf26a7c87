#include "datamove/toolwaitwatch.h"

#include "connections/fobject.h"
#include "platform/db/dberror.h"
#include "platform/db/query.h"
#include "shell/forms/klconnectionowner.h"

namespace {

namespace toolwaitwatchsql {
// The sessions that wait for the calling session: the tool's among them.
const QString WaitingForUs = QStringLiteral(
    "SELECT SID, PROGRAM, EVENT FROM V$SESSION WHERE BLOCKING_SESSION = SYS_CONTEXT('USERENV', 'SID') ORDER BY SID");
} // namespace toolwaitwatchsql

namespace toolwaitwatchmsg {
const QString SessionWaits
    = QStringLiteral("セッション %1 (%2) は、このウィンドウの接続 %3 のコミットされていない変更を待っています (%4)。"
                     "コミットまたはロールバックすると続行します。");
const QString MayWait = QStringLiteral("このウィンドウの接続 %1 にはコミットされていない変更があります。"
                                       "ツールはその変更のコミットまたはロールバックを待っている可能性があります。");
} // namespace toolwaitwatchmsg

constexpr int kCheckIntervalMs = 1000;
// How long a tool stays silent before a wait that cannot be seen is told as possible.
constexpr qint64 kSilenceMs = 3000;

} // namespace

TToolWaitWatch::TToolWaitWatch(QObject* parent, TReport report)
    : QObject(parent)
    , m_report(std::move(report))
{
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TToolWaitWatch::Check);
}

void TToolWaitWatch::Start(TfrmObject& connection)
{
    m_connection = &connection;
    m_told = false;
    m_silent.start();
    m_timer.start();
}

void TToolWaitWatch::ToolWrote()
{
    m_silent.restart();
}

void TToolWaitWatch::Stop()
{
    m_timer.stop();
    m_connection = nullptr;
}

void TToolWaitWatch::Check()
{
    if (m_told || !m_connection || !m_connection->dbsMain.inTransaction())
        return;
    const QString connection = ConnectionText(m_connection->dbsMain.params());
    QStringList waits;
    try {
        platform::db::Query query(&m_connection->dbsMain);
        query.setSql(toolwaitwatchsql::WaitingForUs);
        query.open();
        for (; !query.eof(); query.next()) {
            waits.append(toolwaitwatchmsg::SessionWaits.arg(
                query.field(0).asString(), query.field(1).asString(), connection, query.field(2).asString()));
        }
    } catch (const platform::db::DatabaseError&) {
        // V$SESSION is not for every user: what the window knows of its own connection is told instead.
        if (m_silent.elapsed() >= kSilenceMs)
            waits.append(toolwaitwatchmsg::MayWait.arg(connection));
    }
    if (waits.isEmpty())
        return;
    m_told = true;
    for (const QString& line : std::as_const(waits))
        m_report(line);
}
