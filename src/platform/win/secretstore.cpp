#include "platform/win/secretstore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>

namespace platform::win {

namespace {

// A job that deletes itself once it has finished: at once when its answer came in time, else when its
// late answer comes (which is then ignored).
struct JobDeleter
{
    bool answered = false;
    void operator()(QKeychain::Job* job) const
    {
        if (answered)
            job->deleteLater();
        else
            job->setAutoDelete(true);
    }
};
template <typename JobType> using JobPtr = std::unique_ptr<JobType, JobDeleter>;

template <typename JobType> JobPtr<JobType> newJob(const QString& service, const QString& key)
{
    JobPtr<JobType> job(new JobType(service));
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

SecretStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    default:
        return SecretStore::Status::Failed;
    }
}

// Starts the job and waits for its answer in a local event loop, at most the given time when there is one.
template <typename JobType>
SecretStore::Status runJob(JobPtr<JobType>& job, std::optional<std::chrono::milliseconds> timeout, QString& lastError)
{
    bool& answered = job.get_deleter().answered;
    QEventLoop loop;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        answered = true;
        loop.quit();
    });
    if (timeout)
        QTimer::singleShot(*timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!answered) {
        lastError = QStringLiteral("the secret store did not answer in time");
        return SecretStore::Status::Failed;
    }
    const auto status = statusOf(job->error());
    lastError = status == SecretStore::Status::Failed ? job->errorString() : QString();
    return status;
}

} // namespace

SecretStore::SecretStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service))
    , m_timeout(timeout)
{
}

SecretStore::Secret SecretStore::read(const QString& key) const
{
    auto job = newJob<QKeychain::ReadPasswordJob>(m_service, key);
    const Status status = runJob(job, m_timeout, m_lastError);
    return { status, status == Status::Ok ? job->textData() : QString() };
}

SecretStore::Status SecretStore::write(const QString& key, const QString& text) const
{
    auto job = newJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(text);
    return runJob(job, std::nullopt, m_lastError);
}

SecretStore::Status SecretStore::remove(const QString& key) const
{
    auto job = newJob<QKeychain::DeletePasswordJob>(m_service, key);
    return runJob(job, std::nullopt, m_lastError);
}

} // namespace platform::win
