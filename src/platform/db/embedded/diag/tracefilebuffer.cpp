#include "platform/db/embedded/diag/tracefilebuffer.h"
#include "platform/win/knownfolders.h"

#include <QFileInfo>

namespace platform::db::embedded {

TraceFileBuffer::TraceFileBuffer(const QString& path, Failure failed)
    : m_failed(std::move(failed))
    , m_file(path)
{
    platform::win::makeFolder(QFileInfo(path).absolutePath(), true);
    m_wasEmpty = QFileInfo(path).size() == 0;
    // Bytes are gathered here, so the file itself needs no buffer of its own. Traces hold bind values: the user's
    // alone.
    m_open = m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!m_open)
        fail();
}

TraceFileBuffer::~TraceFileBuffer()
{
    if (!m_open)
        return;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        fail();
}

void TraceFileBuffer::fail()
{
    m_open = false;
    if (m_failed)
        m_failed(m_file.fileName(), m_file.errorString());
}

void TraceFileBuffer::append(QByteArrayView bytes)
{
    const std::lock_guard lock(m_pendingMutex);
    m_pending.append(bytes);
}

bool TraceFileBuffer::hasPending()
{
    const std::lock_guard lock(m_pendingMutex);
    return !m_pending.isEmpty();
}

bool TraceFileBuffer::writeOut()
{
    const std::lock_guard writing(m_writeMutex);
    {
        const std::lock_guard lock(m_pendingMutex);
        // Both buffers keep their room, so appending and writing allocate nothing once they have grown.
        m_writing.swap(m_pending);
    }
    if (m_writing.isEmpty())
        return false;
    if (m_open && m_file.write(m_writing) != m_writing.size())
        fail();
    m_writing.resize(0);
    return true;
}

} // namespace platform::db::embedded
