#pragma once

#include <QString>

#include <chrono>

namespace platform::win {

// The desktop's secret store (the keyring behind the freedesktop secret service), reached synchronously. A read
// waits for the store's answer at most the given time; a write or removal waits for the answer however long it
// takes, since the store may first ask the user (to create or unlock the keyring) and only answers then.
class SecretStore
{
public:
    enum class Status { Ok, NotFound, Failed };

    struct Secret
    {
        Status status = Status::Failed;
        QString text;
    };

    explicit SecretStore(QString service, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    Secret read(const QString& key) const;
    Status write(const QString& key, const QString& text) const;
    // Removing a secret that is not there gives NotFound.
    Status remove(const QString& key) const;

    // Why the last call failed (no store reachable, access refused, no answer in time).
    QString lastError() const { return m_lastError; }

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
    mutable QString m_lastError;
};

} // namespace platform::win
