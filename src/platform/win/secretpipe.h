#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QTemporaryDir;

namespace platform::win {

// Hands a secret to another program through a named pipe of mode 0600 in a private folder, so that it never
// stands on a command line or in a file on disk: the text is written once the other program opens the pipe
// for reading, then the pipe and its folder are removed. When nobody opens it within the time allowed, they are
// removed all the same. The object deletes itself when done.
class SecretPipe : public QObject
{
    Q_OBJECT
public:
    // The pipe's file name within its folder gets the given name (e.g. "logon.sql"); null when the pipe cannot be
    // made.
    static SecretPipe* create(const QString& fileName, const QByteArray& secret, int waitMilliseconds = 60000);
    ~SecretPipe() override;

    QString path() const { return m_path; }

signals:
    // The secret was written (true) or the wait ended without a reader (false).
    void finished(bool delivered);

private:
    SecretPipe(std::unique_ptr<QTemporaryDir> folder, const QString& path, const QByteArray& secret, int wait);
    void tryWrite();
    void finish(bool delivered);

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
    QByteArray m_secret;
    QTimer m_poll;
    int m_remaining;
};

} // namespace platform::win
