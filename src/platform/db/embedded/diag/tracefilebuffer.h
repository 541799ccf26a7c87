#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <mutex>

namespace platform::db::embedded {

// A trace file opened for appending and the bytes handed over for it that are not written yet. The session's thread
// appends; whoever writes out (the trace flusher, a reader wanting the file complete, the file's close) takes all
// that waits and writes it in one call, in the order it was appended. A file that cannot be opened, written or
// closed (a full disk) is told of once through `failed`, with the system's reason, and is written no more.
class TraceFileBuffer
{
public:
    using Failure = std::function<void(const QString& path, const QString& reason)>;

    TraceFileBuffer(const QString& path, Failure failed);
    ~TraceFileBuffer();
    TraceFileBuffer(const TraceFileBuffer&) = delete;
    TraceFileBuffer& operator=(const TraceFileBuffer&) = delete;

    bool isOpen() const { return m_open; }
    // The file held nothing when it was opened.
    bool wasEmpty() const { return m_wasEmpty; }
    void append(QByteArrayView bytes);
    bool hasPending();
    // Whether there was anything to write.
    bool writeOut();

private:
    void fail();

    Failure m_failed;
    std::mutex m_writeMutex; // taken first: one writer at a time, so the file gets the bytes in order
    QFile m_file;
    QByteArray m_writing;
    std::mutex m_pendingMutex;
    QByteArray m_pending;
    bool m_wasEmpty = false;
    bool m_open = false;
};

} // namespace platform::db::embedded
