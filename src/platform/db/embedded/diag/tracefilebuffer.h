#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <mutex>

namespace platform::db::embedded {

// A trace file opened for appending and the bytes handed over for it that are not written yet. The session's thread
// appends; whoever writes out (the trace flusher, a reader wanting the file complete, the file's close) takes all
// that waits and writes it in one call, in the order it was appended.
class TraceFileBuffer
{
public:
    explicit TraceFileBuffer(const QString& path);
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
    std::mutex m_writeMutex; // taken first: one writer at a time, so the file gets the bytes in order
    QFile m_file;
    QByteArray m_writing;
    std::mutex m_pendingMutex;
    QByteArray m_pending;
    bool m_wasEmpty = false;
    bool m_open = false;
};

} // namespace platform::db::embedded
