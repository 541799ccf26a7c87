#include "tools/toolconsole.h"

#include "platform/win/hiddeninput.h"

#include <QFile>

ToolConsole::ToolConsole(QIODevice& input, QIODevice& output, QIODevice& error)
    : m_input(input)
    , m_output(output)
    , m_error(error)
{
}

bool ToolConsole::readLine(QString& line)
{
    QByteArray bytes = m_input.readLine();
    if (bytes.isEmpty())
        return false;
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromUtf8(bytes);
    return true;
}

bool ToolConsole::readHiddenLine(QString& line)
{
    const auto* file = qobject_cast<QFile*>(&m_input);
    const platform::win::HiddenInput hidden(file ? file->handle() : -1);
    return readLine(line);
}

void ToolConsole::write(const QString& text)
{
    m_output.write(text.toUtf8());
}

void ToolConsole::writeError(const QString& text)
{
    m_error.write(text.toUtf8());
}
