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
        writeHolderText(false);
    return result;
}

InstanceLock::Result InstanceLock::tryLock(const QString &path)
{
    return tryLockIn(AT_FDCWD, QFile::encodeName(path));
}

namespace {

// The one word a holder says of itself, on the line after its process id.
const char kUnreachableWord[] = "unreachable";
// More than any text a holder writes.
const int kHolderTextMax = 64;

// The text a holder with process id `pid` writes into its lock file, the
// only texts taken for one: the id and a line end, then, where nothing can
// reach it, that word and a line end.
QByteArray holderText(qint64 pid, bool unreachable)
{
    QByteArray text = QByteArray::number(pid) + '\n';
    if (unreachable)
        text += QByteArray(kUnreachableWord) + '\n';
    return text;
}

// What a holder said in `content`, which is a holder's text to the byte
// (empty: made, not yet written); false for anything else, whatever it
// starts with.
struct HolderText
{
    qint64 pid = -1;
    bool unreachable = false;
};

bool readHolderText(const QByteArray &content, HolderText *said)
{
    if (content.isEmpty())
        return true;
    const int lineEnd = content.indexOf('\n');
    bool ok = false;
    const qint64 pid = lineEnd > 0 ? content.left(lineEnd).toLongLong(&ok) : -1;
    if (!ok || pid <= 0)
        return false;
    for (const bool unreachable : {false, true}) {
        if (content == holderText(pid, unreachable)) {
            said->pid = pid;
            said->unreachable = unreachable;
            return true;
        }
    }
    return false;
}

// The lock file `name` in `folder`, read whole, when it is a regular file
// of this user's (another user's file says nothing of this user's
// instance) and a holder's text; false otherwise.
bool readHolderFile(int folder, const QByteArray &name, HolderText *said)
{
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info = {};
    char buffer[kHolderTextMax + 1];
    ssize_t length = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && info.st_size <= kHolderTextMax)
        length = ::pread(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    // Read to its end: a file that grew meanwhile is not what was looked at.
    return length >= 0 && length <= kHolderTextMax && readHolderText(QByteArray(buffer, int(length)), said);
}

} // namespace

void InstanceLock::setUnreachable(bool unreachable)
{
    if (m_fd >= 0 && unreachable != m_unreachable)
        writeHolderText(unreachable);
}

void InstanceLock::writeHolderText(bool unreachable)
{
    m_unreachable = unreachable;
    // Who holds it and whether a start can reach it, for a start that
    // cannot. Nothing waits for the disk.
    const QByteArray text = holderText(qint64(::getpid()), unreachable);
    if (::ftruncate(m_fd, 0) == 0) {
        const ssize_t written = ::pwrite(m_fd, text.constData(), size_t(text.size()), 0);
        Q_UNUSED(written)
    }
}

bool InstanceLock::holdsOnlyHolderText(int folder, const QByteArray &name)
{
    HolderText said;
    return readHolderFile(folder, name, &said);
}

qint64 InstanceLock::holderProcessId(int folder, const QByteArray &name)
{
    HolderText said;
    return readHolderFile(folder, name, &said) ? said.pid : -1;
}

qint64 InstanceLock::holderProcessId(const QString &path)
{
    return holderProcessId(AT_FDCWD, QFile::encodeName(path));
}

bool InstanceLock::holderIsUnreachable(int folder, const QByteArray &name)
{
    HolderText said;
    return readHolderFile(folder, name, &said) && said.unreachable;
}

bool InstanceLock::holderIsUnreachable(const QString &path)
{
    return holderIsUnreachable(AT_FDCWD, QFile::encodeName(path));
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

InstanceLock::Result InstanceLock::tryLockOpenFolder(int folder)
{
    unlock();
    return lockDescriptor(folder < 0 ? -1 : ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
    m_unreachable = false;
}
