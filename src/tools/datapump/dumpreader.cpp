#include "tools/datapump/dumpreader.h"

#include <QIODevice>

namespace dumpreadermsg {
const QString CutLine = QStringLiteral("the line is cut: the file ends inside it");
const QString TheExit = QStringLiteral("its EXIT line");
const QString EndedEarly = QStringLiteral("the file ends before %1");
} // namespace dumpreadermsg

namespace {
constexpr qint64 kReadSize = 1 << 20;
}

DumpReader::DumpReader(QIODevice& device)
    : m_device(device)
{
}

void DumpReader::checkWhole()
{
    qint64 lines = 0;
    QByteArray block(kReadSize, Qt::Uninitialized);
    QByteArray tail;
    while (true) {
        const qint64 read = m_device.read(block.data(), kReadSize);
        if (read <= 0)
            break;
        const QByteArrayView chunk = QByteArrayView(block).first(read);
        lines += chunk.count('\n');
        tail = (tail + chunk.last(std::min<qint64>(read, 6)).toByteArray()).right(6);
    }
    m_device.seek(0);
    if (!tail.isEmpty() && !tail.endsWith('\n')) {
        m_number = lines + 1;
        damaged(dumpreadermsg::CutLine);
    }
    if (tail != "\nEXIT\n") {
        m_number = lines;
        endedEarly(dumpreadermsg::TheExit);
    }
}

bool DumpReader::next()
{
    while (true) {
        const qsizetype feed = m_buffer.indexOf('\n', m_next);
        if (feed >= 0) {
            m_start = m_next;
            m_end = feed;
            m_next = feed + 1;
            ++m_number;
            return true;
        }
        if (m_atEnd) {
            if (m_next >= m_buffer.size())
                return false;
            m_start = m_next;
            m_end = m_buffer.size();
            m_next = m_end;
            ++m_number;
            damaged(dumpreadermsg::CutLine);
        }
        m_buffer.remove(0, m_next);
        m_next = 0;
        const qsizetype kept = m_buffer.size();
        m_buffer.resize(kept + kReadSize);
        const qint64 read = m_device.read(m_buffer.data() + kept, kReadSize);
        m_buffer.resize(kept + std::max<qint64>(read, 0));
        m_atEnd = read <= 0;
    }
}

void DumpReader::damaged(const QString& reason) const
{
    throw DumpDamage { m_number, reason };
}

void DumpReader::endedEarly(const QString& awaited) const
{
    throw DumpDamage { m_number + 1, dumpreadermsg::EndedEarly.arg(awaited) };
}
