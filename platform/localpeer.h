#pragma once

#include <QtGlobal>

// What the kernel knows about the other end of a connected local socket:
// whether the process that listens there can still take anything. Linux
// only; elsewhere every answer is "cannot tell".
class LocalPeer
{
public:
    // The process that listens at the other end of `socketDescriptor`, or
    // -1 when it cannot be told.
    static qint64 processId(qintptr socketDescriptor);

    // True when process `pid` is stopped (SIGSTOP, or held by a debugger):
    // it keeps its sockets and locks but runs nothing. False when it runs,
    // or when it cannot be told.
    static bool isStopped(qint64 pid);
};
