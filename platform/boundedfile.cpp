/*
 * Reads a whole file into memory under a size bound and reports the outcome as a Status, with
 * bytes filled only for Read. Resource paths go through Qt. For other paths, the Unix version
 * opens first and checks the descriptor, while the other version checks the path before opening. A
 * Result starts as Missing, so an early return that sets no status means nothing was found.
 */
#include "platform/boundedfile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool isResourcePath(const QString &path)
{
    return path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"));
}

// Resources are compiled in; only the bound matters.
BoundedFile::Result readResource(const QString &path, qint64 maxBytes)
{
    BoundedFile::Result result;
    // QFile knows resources by the ":/" form: "qrc:/a.qss" without its first three characters is
    // ":/a.qss".
    QFile file(path.startsWith(QLatin1String("qrc:")) ? path.mid(3) : path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = BoundedFile::Status::Unreadable;
        return result;
    }
    if (file.size() > maxBytes) {
        result.status = BoundedFile::Status::TooLarge;
        return result;
    }
    result.bytes = file.read(maxBytes);
    result.status = BoundedFile::Status::Read;
    return result;
}

} // namespace

#ifdef Q_OS_UNIX

BoundedFile::Result BoundedFile::read(const QString &path, qint64 maxBytes)
{
    if (isResourcePath(path))
        return readResource(path, maxBytes);
    Result result;
    if (path.isEmpty())
        return result;
    // Non-blocking: a pipe or a terminal opens at once and is then refused
    // by the type check below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Any error but ENOENT, such as a denied permission, counts as there but unreadable.
        result.status = errno == ENOENT ? Status::Missing : Status::Unreadable;
        return result;
    }
    struct stat info;
    // Asked of the descriptor, not the path, so the file checked is the file read even if the name
    // is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        result.status = Status::Unreadable;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = Status::NotRegular;
        return result;
    }
    if (info.st_size > maxBytes) {
        ::close(fd);
        result.status = Status::TooLarge;
        return result;
    }
    // One byte more than the bound tells a file that grew since fstat.
    QByteArray bytes(int(qMin<qint64>(maxBytes, info.st_size) + 1), Qt::Uninitialized);
    qint64 got = 0;
    bool failed = false;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        got += n;
        // A full buffer means the file outgrew its reported size. With a bound of 100 and a
        // reported 10, the buffer goes 11, 22, 44, 88, 101; at 101 bytes read the loop ends and
        // the file is too large.
        if (got == bytes.size() && got <= maxBytes)
            bytes.resize(int(qMin<qint64>(maxBytes + 1, qint64(bytes.size()) * 2)));
    }
    ::close(fd);
    if (failed) {
        result.status = Status::Unreadable;
        return result;
    }
    if (got > maxBytes) {
        result.status = Status::TooLarge;
        return result;
    }
    // Cuts off the spare byte, and more if the file shrank since fstat.
    bytes.resize(int(got));
    result.bytes = bytes;
    result.status = Status::Read;
    return result;
}

// Looks without opening, so a pipe cannot block it. A link to a missing target gives ENOENT and
// counts as missing; any other error gives false.
bool BoundedFile::isWritableTarget(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

#else

BoundedFile::Result BoundedFile::read(const QString &path, qint64 maxBytes)
{
    if (isResourcePath(path))
        return readResource(path, maxBytes);
    Result result;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    if (!info.isFile()) {
        result.status = Status::NotRegular;
        return result;
    }
    if (info.size() > maxBytes) {
        result.status = Status::TooLarge;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = Status::Unreadable;
        return result;
    }
    // The extra byte shows a file that grew past the bound after the size check above.
    result.bytes = file.read(maxBytes + 1);
    if (result.bytes.size() > maxBytes) {
        result.bytes.clear();
        result.status = Status::TooLarge;
        return result;
    }
    result.status = Status::Read;
    return result;
}

bool BoundedFile::isWritableTarget(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

#endif
