#pragma once

#include <QtGlobal>

// What the kernel knows about the other end of a connected local socket,
// and about a process: whether it can still take anything, and what it
// holds open. Linux only; elsewhere every answer is "cannot tell".
class LocalPeer
{
public:
    // The process that listens at the other end of `socketDescriptor`, or
    // -1 when it cannot be told.
    static qint64 processId(qintptr socketDescriptor);

    // The user id of the process at the other end of `socketDescriptor`
    // (for a connecting end: of the one that made the listening socket; for
    // an accepted one: of the one that connected), or -1 when it cannot be
    // told.
    static qint64 userId(qintptr socketDescriptor);

    // True only when the other end of `socketDescriptor` is known to be a
    // process of this user (the effective user id): what a start must know
    // before it tells anything to, or takes anything from, a socket.
    static bool isOwnUser(qintptr socketDescriptor);

    // True when process `pid` is stopped (SIGSTOP, or held by a debugger):
    // it keeps its sockets and locks but runs nothing. False when it runs,
    // or when it cannot be told.
    static bool isStopped(qint64 pid);

    // True when process `pid` has the file `inode` on `device` open: what a
    // process id written into a lock file is worth checking by, since the
    // one who wrote it may count process ids in another namespace (or be
    // anyone). False when it has not, or when it cannot be told.
    static bool hasFileOpen(qint64 pid, quint64 device, quint64 inode);
};
