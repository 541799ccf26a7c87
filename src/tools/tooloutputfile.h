#pragma once

#include "tools/toolfileopen.h"

#include <QByteArray>
#include <QString>

// A file a tool writes (a dump, a log): private to its owner, written through a buffer of its own, and every write
// and the close checked. After a failure the file takes no more bytes and errorText() says what the system said.
class ToolOutputFile
{
public:
    ToolOutputFile() = default;
    ToolOutputFile(const ToolOutputFile&) = delete;
    ToolOutputFile& operator=(const ToolOutputFile&) = delete;
    ~ToolOutputFile();

    // Creates or empties the file; false when it cannot be opened.
    bool open(const QString& path, ToolFilePlace place = ToolFilePlace::Anywhere);
    bool isOpen() const { return m_descriptor >= 0; }
    const QString& path() const { return m_path; }

    // Adds bytes; they reach the file when the buffer is full, at flush() and at close(). False once a write failed.
    bool write(QByteArrayView bytes);
    bool flush();
    // Writes what is left and closes the file; false when a write or the close failed.
    bool close();

    bool failed() const { return m_errno != 0; }
    int errorCode() const { return m_errno; }
    static qsizetype bufferSize();
    // The system's error of the failure, as "Linux-x86_64 Error: 28: No space left on device".
    QString errorText() const;
    // The number of bytes the file took.
    qint64 written() const { return m_written; }

private:
    bool fail(int error);

    QString m_path;
    int m_descriptor = -1;
    int m_errno = 0;
    QString m_errorText; // the reason of a refused open
    qint64 m_written = 0;
    QByteArray m_buffer;
};
