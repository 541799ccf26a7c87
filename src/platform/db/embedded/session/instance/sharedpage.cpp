#include "platform/db/embedded/session/instance/sharedpage.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::db::embedded {

SharedPage::SharedPage(const QString& path, size_t size)
    : m_size(size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Growing the file to its size keeps what another process wrote into it already.
    if (::ftruncate(fd, off_t(size)) == 0) {
        void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED)
            m_data = mapped;
    }
    ::close(fd);
}

SharedPage::~SharedPage()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

} // namespace platform::db::embedded
