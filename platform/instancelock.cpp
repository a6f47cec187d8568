#include "platform/instancelock.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

InstanceLock::~InstanceLock()
{
    unlock();
}

InstanceLock::Result InstanceLock::tryLockIn(int folder, const QByteArray &name)
{
    unlock();
    // Never through a link: the lock file is ours and private.
    int fd = ::openat(folder, name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    // Another user's file is not this user's lock: whoever made it could
    // hold it for ever. Nor is a file with a second name: what is written
    // here would overwrite what that name holds.
    struct stat info = {};
    if (fd >= 0
        && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
            || info.st_nlink > 1)) {
        ::close(fd);
        fd = -1;
    }
    const Result result = lockDescriptor(fd);
    if (result == Result::Taken)
        writeHolderLines(QByteArray());
    return result;
}

InstanceLock::Result InstanceLock::tryLock(const QString &path)
{
    return tryLockIn(AT_FDCWD, QFile::encodeName(path));
}

void InstanceLock::setStatus(const QByteArray &status)
{
    if (m_fd >= 0 && status != m_status)
        writeHolderLines(status);
}

void InstanceLock::writeHolderLines(const QByteArray &status)
{
    m_status = status;
    // Who holds it and what it says of itself, for a start that cannot
    // reach it. Nothing waits for the disk.
    QByteArray lines = QByteArray::number(qint64(::getpid())) + '\n';
    if (!status.isEmpty())
        lines += status + '\n';
    if (::ftruncate(m_fd, 0) == 0) {
        const ssize_t written = ::pwrite(m_fd, lines.constData(), size_t(lines.size()), 0);
        Q_UNUSED(written)
    }
}

namespace {

// The most a holder writes: a process id, a word and their line ends.
const int kHolderLinesMax = 64;

// The first two lines of the lock file `name` in `folder`; empty when there
// is no regular file of this user's to read (another user's file says
// nothing of this user's instance). A holder writes a few bytes: more is not
// its own.
QList<QByteArray> holderLines(int folder, const QByteArray &name)
{
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat info = {};
    char buffer[kHolderLinesMax];
    ssize_t length = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        length = ::pread(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    if (length <= 0)
        return {};
    return QByteArray(buffer, int(length)).split('\n').mid(0, 2);
}

// The holder's lines as writeHolderLines writes them.
bool areHolderLines(const QByteArray &content)
{
    if (content.isEmpty())
        return true;
    if (!content.endsWith('\n'))
        return false;
    const QList<QByteArray> lines = content.left(content.size() - 1).split('\n');
    if (lines.size() > 2)
        return false;
    const QByteArray &id = lines.at(0);
    if (id.isEmpty() || id.size() > 19 || id.at(0) < '1' || id.at(0) > '9')
        return false;
    for (const char digit : id) {
        if (digit < '0' || digit > '9')
            return false;
    }
    if (lines.size() == 1)
        return true;
    const QByteArray &status = lines.at(1);
    if (status.isEmpty())
        return false;
    for (const char letter : status) {
        if (letter < 'a' || letter > 'z')
            return false;
    }
    return true;
}

} // namespace

bool InstanceLock::holdsOnlyHolderLines(int folder, const QByteArray &name)
{
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info = {};
    char buffer[kHolderLinesMax + 1];
    ssize_t length = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && info.st_size <= kHolderLinesMax)
        length = ::pread(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    // Read to its end: a file that grew meanwhile is not what was looked at.
    return length >= 0 && length <= kHolderLinesMax && areHolderLines(QByteArray(buffer, int(length)));
}

qint64 InstanceLock::holderProcessId(int folder, const QByteArray &name)
{
    bool ok = false;
    const qint64 id = holderLines(folder, name).value(0).trimmed().toLongLong(&ok);
    return ok && id > 0 ? id : -1;
}

qint64 InstanceLock::holderProcessId(const QString &path)
{
    return holderProcessId(AT_FDCWD, QFile::encodeName(path));
}

QByteArray InstanceLock::holderStatus(int folder, const QByteArray &name)
{
    return holderLines(folder, name).value(1).trimmed();
}

QByteArray InstanceLock::holderStatus(const QString &path)
{
    return holderStatus(AT_FDCWD, QFile::encodeName(path));
}

bool InstanceLock::holdsFileIn(int folder, const QByteArray &name) const
{
    if (m_fd < 0)
        return false;
    struct stat held = {};
    struct stat there = {};
    return ::fstat(m_fd, &held) == 0 && ::fstatat(folder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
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
    m_status.clear();
}
