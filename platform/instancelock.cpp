#include "platform/instancelock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    const Result result = lockDescriptor(fd);
    if (result == Result::Taken) {
        // Who holds it, for a start that finds something else listening on
        // the holder's channel. Nothing waits for the disk.
        const QByteArray id = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(m_fd, 0) == 0) {
            const ssize_t written = ::pwrite(m_fd, id.constData(), size_t(id.size()), 0);
            Q_UNUSED(written)
        }
    }
    return result;
}

qint64 InstanceLock::holderProcessId(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info = {};
    char buffer[32];
    ssize_t length = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        length = ::pread(fd, buffer, sizeof buffer - 1, 0);
    ::close(fd);
    if (length <= 0)
        return -1;
    bool ok = false;
    const qint64 id = QByteArray(buffer, int(length)).trimmed().toLongLong(&ok);
    return ok && id > 0 ? id : -1;
}

bool InstanceLock::holdsFileAt(const QString &path) const
{
    if (m_fd < 0)
        return false;
    struct stat held = {};
    struct stat there = {};
    return ::fstat(m_fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &there) == 0
           && held.st_dev == there.st_dev && held.st_ino == there.st_ino;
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
