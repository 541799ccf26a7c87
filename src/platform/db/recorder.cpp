#include "platform/db/recorder.h"

#include <QMutex>
#include <QRegularExpression>

#include <atomic>
#include <map>

namespace platform::db {

namespace {
QMutex g_mutex;
std::map<int, StatementObserver> g_observers;
// Read without the lock by every statement of every session, which need not wait for each other while none listens.
std::atomic<size_t> g_observerCount { 0 };
int g_nextId = 1;
} // namespace

int addStatementObserver(StatementObserver observer)
{
    QMutexLocker lock(&g_mutex);
    const int id = g_nextId++;
    g_observers.emplace(id, std::move(observer));
    g_observerCount = g_observers.size();
    return id;
}

void removeStatementObserver(int id)
{
    QMutexLocker lock(&g_mutex);
    g_observers.erase(id);
    g_observerCount = g_observers.size();
}

QString maskPasswords(const QString& sql)
{
    // The new password, and the old one a user changing his own gives after REPLACE.
    static const QRegularExpression identifiedBy(
        QStringLiteral(R"((IDENTIFIED\s+BY\s+)(?:"[^"]*"?|\S+)(?:(\s+REPLACE\s+)(?:"[^"]*"?|\S+))?)"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked;
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator it = identifiedBy.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        masked += QStringView(sql).mid(copied, match.capturedStart() - copied);
        masked += match.captured(1) + QStringLiteral("*****");
        if (match.hasCaptured(2))
            masked += match.captured(2) + QStringLiteral("*****");
        copied = match.capturedEnd();
    }
    masked += QStringView(sql).mid(copied);
    return masked;
}

void recordStatement(const std::function<RecordedStatement()>& describe)
{
    if (g_observerCount.load() == 0)
        return;
    std::map<int, StatementObserver> observers;
    {
        QMutexLocker lock(&g_mutex);
        if (g_observers.empty())
            return;
        observers = g_observers;
    }
    RecordedStatement statement = describe();
    statement.sql = maskPasswords(statement.sql);
    for (auto& [id, observer] : observers)
        observer(statement);
}

StatementLog::StatementLog()
    : m_id(addStatementObserver([this](const RecordedStatement& s) { m_entries.append(s); }))
{
}

StatementLog::~StatementLog()
{
    removeStatementObserver(m_id);
}

QStringList StatementLog::texts() const
{
    QStringList list;
    for (const RecordedStatement& s : m_entries)
        list.append(s.sql);
    return list;
}

} // namespace platform::db
