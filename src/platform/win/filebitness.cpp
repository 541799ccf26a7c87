#include "platform/win/filebitness.h"

#include <QFile>

namespace platform::win {

int ExecutableBits(const QString& fileName)
{
    // e_ident: the magic number 7F 'E' 'L' 'F', then the class: 1 for 32-bit, 2 for 64-bit objects
    if (fileName.isEmpty())
        return 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray ident = file.read(5);
    if (ident.size() < 5
        || !ident.startsWith("\x7F"
                             "ELF"))
        return 0;
    switch (ident.at(4)) {
    case 1:
        return 32;
    case 2:
        return 64;
    default:
        return 0;
    }
}

} // namespace platform::win
