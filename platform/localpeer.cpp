/*
 * Answers come from two kernel sources: the peer credentials of a socket, and the /proc entries of
 * a process id. The methods share no state and turn each failure into -1 or false, so a caller
 * cannot tell "no" from "unknown". isOwnUser rests on userId, while isStopped and hasFileOpen take
 * a process id and hold only for the moment of the call, since the process may end or change right
 * after.
 */
#include "platform/localpeer.h"

#include <QByteArray>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

#ifdef Q_OS_LINUX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

qint64 LocalPeer::processId(qintptr socketDescriptor)
{
#ifdef Q_OS_LINUX
    // For the connecting end: the process that made the listening socket.
    struct ucred credentials = {};
    socklen_t size = sizeof(credentials);
    if (socketDescriptor < 0
        || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
        || credentials.pid <= 0)
        return -1;
    return credentials.pid;
#else
    Q_UNUSED(socketDescriptor)
    return -1;
#endif
}

qint64 LocalPeer::userId(qintptr socketDescriptor)
{
#if defined(Q_OS_LINUX)
    struct ucred credentials = {};
    socklen_t size = sizeof(credentials);
    if (socketDescriptor < 0
        || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    // User id 0 (root) is a valid answer, so only -1 stands for failure.
    return qint64(credentials.uid);
#elif defined(Q_OS_UNIX)
    uid_t user = 0;
    gid_t group = 0;
    if (socketDescriptor < 0 || ::getpeereid(int(socketDescriptor), &user, &group) != 0)
        return -1;
    return qint64(user);
#else
    Q_UNUSED(socketDescriptor)
    return -1;
#endif
}

bool LocalPeer::isOwnUser(qintptr socketDescriptor)
{
#ifdef Q_OS_UNIX
    const qint64 user = userId(socketDescriptor);
    // The unknown answer -1 is ruled out first, so a failed query never counts as a match.
    return user >= 0 && user == qint64(::geteuid());
#else
    Q_UNUSED(socketDescriptor)
    return false;
#endif
}

bool LocalPeer::isStopped(qint64 pid)
{
#ifdef Q_OS_LINUX
    if (pid <= 0)
        return false;
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // "pid (name) state ...": the name may hold anything, so the state is
    // the first field after the last ")". The line is far shorter than this.
    char buffer[1024];
    ssize_t length;
    // A signal can interrupt the read before any data arrives; only that error is worth another
    // try.
    do {
        length = ::read(fd, buffer, sizeof(buffer));
    } while (length < 0 && errno == EINTR);
    ::close(fd);
    if (length <= 0)
        return false;
    const QByteArray line(buffer, int(length));
    const int nameEnd = line.lastIndexOf(')');
    // Without this bound a line cut short after the name would be read past its end. In "42 (a) b)
    // T 1" the last ")" is at 8, so the state is the "T" at 10.
    if (nameEnd < 0 || nameEnd + 2 >= line.size())
        return false;
    const char state = line.at(nameEnd + 2);
    return state == 'T' || state == 't';
#else
    Q_UNUSED(pid)
    return false;
#endif
}

bool LocalPeer::hasFileOpen(qint64 pid, quint64 device, quint64 inode)
{
#ifdef Q_OS_LINUX
    if (pid <= 0)
        return false;
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR *descriptors = ::opendir(folder.constData());
    if (!descriptors)
        return false;
    bool found = false;
    // Each entry leads to what the descriptor has open; stat follows it.
    while (const dirent *entry = ::readdir(descriptors)) {
        struct stat open = {};
        // Names with a leading dot are the folder's own entries, not descriptors. A descriptor
        // closed since it was listed fails the stat and is passed over. Inode numbers repeat
        // across devices, so both must match.
        if (entry->d_name[0] != '.' && ::fstatat(::dirfd(descriptors), entry->d_name, &open, 0) == 0
            && quint64(open.st_dev) == device && quint64(open.st_ino) == inode) {
            found = true;
            break;
        }
    }
    ::closedir(descriptors);
    return found;
#else
    Q_UNUSED(pid)
    Q_UNUSED(device)
    Q_UNUSED(inode)
    return false;
#endif
}
