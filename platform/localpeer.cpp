#include "platform/localpeer.h"

#include <QByteArray>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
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
    do {
        length = ::read(fd, buffer, sizeof(buffer));
    } while (length < 0 && errno == EINTR);
    ::close(fd);
    if (length <= 0)
        return false;
    const QByteArray line(buffer, int(length));
    const int nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= line.size())
        return false;
    const char state = line.at(nameEnd + 2);
    return state == 'T' || state == 't';
#else
    Q_UNUSED(pid)
    return false;
#endif
}
