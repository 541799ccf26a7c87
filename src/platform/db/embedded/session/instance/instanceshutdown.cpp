// SHUTDOWN and STARTUP of the instance, for every program on the database.
#include "platform/db/embedded/oraerror.h"
#include "platform/db/embedded/session/database.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform::db::embedded {

namespace {

QString processId()
{
    return QString::number(QCoreApplication::applicationPid());
}

} // namespace

void Database::shutdown(int bySid, ShutdownMode mode, const std::function<bool()>& cancelled)
{
    if (!m_instanceState.beginClosing())
        raiseInstanceNotOpen(m_instanceState.mode(), false);
    static const char* const kModes[] = { "normal", "transactional", "immediate", "abort" };
    const QString modeName = QLatin1String(kModes[int(mode)]);
    m_diagnostics->writeAlert({ QStringLiteral("Shutting down instance (%1) (OS id: %2)").arg(modeName, processId()),
        QStringLiteral("Shutting down instance: further logons disabled") });
    const auto waitUntil = [&](const std::function<bool()>& done) {
        while (!done()) {
            if (cancelled()) {
                m_instanceState.cancelClosing();
                m_diagnostics->writeAlert(
                    { QStringLiteral("Shutdown (%1) cancelled: further logons enabled").arg(modeName) });
                raise(ora::kUserRequestedCancel);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    if (mode == ShutdownMode::Normal)
        waitUntil([&] { return !othersLoggedOn(bySid); });
    else if (mode == ShutdownMode::Transactional)
        waitUntil([&] { return !transactionHolder(bySid); });
    {
        // The session shutting down stays logged on, to the instance it leaves down.
        QMutexLocker lock(&m_mutex);
        if (const auto it = m_sessions.find(bySid); it != m_sessions.end())
            it->second.incarnation = m_instanceState.incarnation() + 1;
    }
    m_instanceState.close(mode == ShutdownMode::Abort ? ora::kEndOfFileOnChannel : ora::kImmediateShutdownInProgress);
    endOtherSessions(bySid);
    if (mode == ShutdownMode::Abort) {
        m_diagnostics->writeAlert({ QStringLiteral("USER (ospid: %1): terminating the instance").arg(processId()),
            QStringLiteral("Instance terminated by USER, pid = %1").arg(processId()) });
        return;
    }
    m_diagnostics->writeAlert(
        { QStringLiteral("ALTER DATABASE CLOSE NORMAL"), QStringLiteral("Completed: ALTER DATABASE CLOSE NORMAL"),
            QStringLiteral("ALTER DATABASE DISMOUNT"), QStringLiteral("Completed: ALTER DATABASE DISMOUNT"),
            QStringLiteral("Instance shutdown complete (OS id: %1)").arg(processId()) });
}

void Database::startup()
{
    if (!m_instanceState.open())
        raise(ora::kCannotStartRunningOracle);
    writeStartAlert();
}

int Database::shutdownErrorOf(int sid) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(sid);
    return it != m_sessions.end() && it->second.incarnation != m_instanceState.incarnation()
        ? m_instanceState.closedError()
        : 0;
}

bool Database::othersLoggedOn(int bySid) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto& [sid, session] : m_sessions) {
        if (sid != bySid && !session.killed)
            return true;
    }
    for (const QByteArray& other : m_directory.others()) {
        if (!QJsonDocument::fromJson(other).object().value("killed").toBool())
            return true;
    }
    return false;
}

void Database::endOtherSessions(int bySid)
{
    std::vector<std::pair<int, int>> own;
    std::vector<std::pair<int, int>> others;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& [sid, session] : m_sessions) {
            if (sid != bySid && !session.killed)
                own.emplace_back(sid, session.serial);
        }
        for (const QByteArray& text : m_directory.others()) {
            const QJsonObject other = QJsonDocument::fromJson(text).object();
            if (other.value("killed").toBool())
                continue;
            others.emplace_back(other.value("sid").toInt(), other.value("serial").toInt());
            m_directory.requestKill(others.back().first, others.back().second);
        }
    }
    for (const auto& [sid, serial] : own)
        killOwnSession(sid, serial, bySid);
    otherProcessAnswered([&] {
        return std::none_of(others.begin(), others.end(),
            [&](const std::pair<int, int>& session) { return liveInOtherProcess(session.first, session.second); });
    });
}

} // namespace platform::db::embedded
