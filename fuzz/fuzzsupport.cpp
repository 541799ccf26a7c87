#include "fuzzsupport.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "property failed: %s\n%s\n", what, qPrintable(detail.left(2000)));
    std::abort();
}

const QString& scratchFolder()
{
    static const QString memoryFolder = QStringLiteral("/dev/shm");
    static QTemporaryDir folder(
        (QDir(memoryFolder).exists() ? memoryFolder : QDir::tempPath()) + QStringLiteral("/kl-fuzz-XXXXXX"));
    static const QString path = folder.path();
    return path;
}

quint32 choice(const QString& text)
{
    return quint32(qHash(text, 0x5eed));
}

} // namespace fuzz
