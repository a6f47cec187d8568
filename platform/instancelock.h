#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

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

    // Tries once, without waiting, on the file `name` in the folder open as
    // `folder` (AT_FDCWD: `name` is a path). Unavailable: the file cannot be
    // opened or locked there (a missing or foreign folder, a symbolic link,
    // anything but a regular file of this user's with no second link, whose
    // content would belong to another name too). Once taken, the file holds
    // the holder's process id.
    Result tryLockIn(int folder, const QByteArray &name);
    Result tryLock(const QString &path);
    // Once taken: a word the holder says of itself on the line after its
    // process id (empty for none), kept in the file until it changes.
    void setStatus(const QByteArray &status);
    // The process id a holder of the lock file `name` in `folder` (or at
    // the path `path`) wrote into it; -1 when there is none to read (also
    // when the file is another user's). Only a hint: it may be the id of a
    // holder that has ended, one in another process-id namespace, or
    // anything someone wrote there.
    static qint64 holderProcessId(int folder, const QByteArray &name);
    static qint64 holderProcessId(const QString &path);
    // Whether the file `name` in `folder` is, to the byte, one a holder
    // leaves: empty (made, not yet written) or its process id and a line
    // end, perhaps with the word it said of itself on a line of its own.
    // Anything else there (more lines, more bytes, another user's file) is
    // not a lock file, whatever its first line says.
    static bool holdsOnlyHolderLines(int folder, const QByteArray &name);
    // What that holder said of itself (setStatus), or empty; a hint too.
    static QByteArray holderStatus(int folder, const QByteArray &name);
    static QByteArray holderStatus(const QString &path);
    // Whether the file locked is still the one named `name` in `folder`
    // (not removed, nor replaced by another).
    bool holdsFileIn(int folder, const QByteArray &name) const;
    // The same on a folder itself (links to it are followed): nothing is
    // created in it. Unavailable when it is missing or not a folder.
    Result tryLockFolder(const QString &folder);
    bool isLocked() const { return m_fd >= 0; }
    void unlock();

private:
    Result lockDescriptor(int fd);
    void writeHolderLines(const QByteArray &status);

    int m_fd = -1;
    QByteArray m_status;
};
