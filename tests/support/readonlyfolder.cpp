/*
 * Takes write access to a folder away in up to two stages, tries after the first whether a file
 * can still be made, and later puts back what was changed. The constructor notes the old mode and
 * whether the flag was set, and reset() relies on both. reset() also empties the path, so a second
 * call, or the destructor after it, does nothing.
 */
#include "support/readonlyfolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether a new file can be made in `folder` now.
bool canMakeFileIn(const QString &folder)
{
    // mkstemp() writes the name it chose over the six X's, so this array must be writable and is
    // the one unlink() reads.
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.probe-XXXXXX"));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(name.constData());
    return true;
}

// Sets or clears the immutable flag of `folder`; false when the file
// system or the process cannot.
bool setImmutable(const QString &folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString &folder)
    : folder(folder)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return;
    savedMode = info.st_mode & 07777;
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    if (canMakeFileIn(folder))
        immutable = setImmutable(folder, true);
    active = !canMakeFileIn(folder);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    reset();
}

void ReadOnlyFolder::reset()
{
    if (folder.isEmpty())
        return;
    // The flag has to go first: the kernel refuses a mode change on an immutable folder.
    if (immutable)
        setImmutable(folder, false);
    ::chmod(QFile::encodeName(folder).constData(), savedMode);
    immutable = false;
    active = false;
    folder.clear();
}
