#include "platform/instancelock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::~InstanceLock()
{
    unlock();
}

InstanceLock::Result InstanceLock::tryLock(const QString &path)
{
    unlock();
    const QByteArray name = QFile::encodeName(path);
    // Never through a link: the lock file is ours and private.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    return lockDescriptor(fd);
}

InstanceLock::Result InstanceLock::tryLockFolder(const QString &folder)
{
    unlock();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return lockDescriptor(fd);
}

InstanceLock::Result InstanceLock::lockDescriptor(int fd)
{
    if (fd < 0)
        return Result::Unavailable;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        m_fd = fd;
        return Result::Taken;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Result::HeldByOther : Result::Unavailable;
}

void InstanceLock::unlock()
{
    if (m_fd < 0)
        return;
    // The file stays: removing it could let a third start lock a new file
    // while a second one still holds the old one.
    ::close(m_fd);
    m_fd = -1;
}
