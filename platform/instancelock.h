#pragma once

#include <QString>

// An advisory lock on a file that only one process can hold at a time. The
// kernel lets go of it when the holder ends in any way (also when killed),
// so a lock is never left behind by a dead process and nothing has to be
// written or synced to the disk to take it.
class InstanceLock
{
public:
    enum class Result { Taken, HeldByOther, Unavailable };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Tries once, without waiting. Unavailable: the file cannot be opened
    // or locked here (a missing or foreign folder, a symbolic link).
    Result tryLock(const QString &path);
    // The same on a folder itself (links to it are followed): nothing is
    // created in it. Unavailable when it is missing or not a folder.
    Result tryLockFolder(const QString &folder);
    bool isLocked() const { return m_fd >= 0; }
    void unlock();

private:
    Result lockDescriptor(int fd);

    int m_fd = -1;
};
