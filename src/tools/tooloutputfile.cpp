#include "tools/tooloutputfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr qsizetype kBufferSize = 1 << 20;
}

qsizetype ToolOutputFile::bufferSize()
{
    return kBufferSize;
}

ToolOutputFile::~ToolOutputFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool ToolOutputFile::open(const QString& path, ToolFilePlace place)
{
    m_path = path;
    m_errno = 0;
    m_errorText.clear();
    m_written = 0;
    m_buffer.clear();
    const ToolFileOpening opened = OpenToolFile(path, O_WRONLY | O_CREAT | O_TRUNC, place);
    m_descriptor = opened.descriptor;
    if (m_descriptor < 0) {
        m_errorText = opened.errorText;
        return fail(opened.error);
    }
    m_buffer.reserve(kBufferSize);
    return true;
}

bool ToolOutputFile::fail(int error)
{
    m_errno = error == 0 ? EIO : error;
    m_buffer.clear();
    return false;
}

bool ToolOutputFile::write(QByteArrayView bytes)
{
    if (m_descriptor < 0 || failed())
        return false;
    m_buffer.append(bytes);
    return m_buffer.size() < kBufferSize || flush();
}

bool ToolOutputFile::flush()
{
    if (m_descriptor < 0 || failed())
        return false;
    const char* data = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t done = ::write(m_descriptor, data, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return fail(done < 0 ? errno : ENOSPC);
        data += done;
        left -= done;
        m_written += done;
    }
    m_buffer.clear();
    return true;
}

bool ToolOutputFile::close()
{
    if (m_descriptor < 0)
        return !failed();
    const bool flushed = flush();
    const int closed = ::close(m_descriptor);
    m_descriptor = -1;
    if (flushed && closed != 0)
        return fail(errno);
    return flushed;
}

QString ToolOutputFile::errorText() const
{
    return m_errorText.isEmpty() ? ToolFileErrorText(m_errno) : m_errorText;
}
