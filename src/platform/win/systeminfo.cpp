#include "platform/win/systeminfo.h"

#include <QFile>

#include <unistd.h>

namespace platform::win {

qint64 PhysicalMemoryMB()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemTotal:"))
            return qRound64(line.mid(9).trimmed().split(' ').value(0).toDouble() / 1024.0);
    }
    return 0;
}

QString UserGroupName()
{
    return geteuid() == 0 ? QStringLiteral("Administrator") : QStringLiteral("Users");
}

} // namespace platform::win
