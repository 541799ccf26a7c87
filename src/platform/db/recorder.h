#pragma once

#include <QStringList>
#include <QVariant>

#include <functional>

namespace platform::db {

class Connection;

// What the layer sent: a statement with its parameter values, or a COMMIT/ROLLBACK of the connection.
struct RecordedStatement
{
    const Connection* connection = nullptr;
    QString connectionText; // "User_Name@Database"
    QString sql; // passwords after IDENTIFIED BY are masked
    QList<QPair<QString, QVariant>> params;
};

using StatementObserver = std::function<void(const RecordedStatement&)>;

// Observers see every statement sent through any connection; the id removes the observer again.
int addStatementObserver(StatementObserver observer);
void removeStatementObserver(int id);

// Collects recorded statements for its lifetime.
class StatementLog
{
public:
    StatementLog();
    ~StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    const QList<RecordedStatement>& entries() const { return m_entries; }
    QStringList texts() const;
    void clear() { m_entries.clear(); }

private:
    int m_id;
    QList<RecordedStatement> m_entries;
};

// Called by the layer for each statement it sends; describe is called only while an observer looks on.
void recordStatement(const std::function<RecordedStatement()>& describe);

// The statement text with any password after IDENTIFIED BY replaced.
QString maskPasswords(const QString& sql);

} // namespace platform::db
