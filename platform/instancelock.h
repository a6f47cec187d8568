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
    // Once taken: whether nothing can reach the holder, said in the file on
    // the line after its process id (the word "unreachable") until it
    // changes.
    void setUnreachable(bool unreachable);
    // What a holder wrote into the lock file `name` in `folder` (or at the
    // path `path`), where the file is one a holder writes (see
    // holdsOnlyHolderText): its process id, -1 for none; whether it said
    // nothing can reach it. Only hints: the id may be that of a holder that
    // has ended, one in another process-id namespace, or anything someone
    // wrote there in that form.
    static qint64 holderProcessId(int folder, const QByteArray &name);
    static qint64 holderProcessId(const QString &path);
    static bool holderIsUnreachable(int folder, const QByteArray &name);
    static bool holderIsUnreachable(const QString &path);
    // Whether the file `name` in `folder` is, to the byte, one a holder
    // leaves: empty (made, not yet written), or exactly what it writes, its
    // process id and a line end, perhaps followed by "unreachable" and a
    // line end. One rule for every reader. Anything else there (another
    // word, more lines, more bytes, no line end, another user's file) is
    // not a lock file, whatever its first line says.
    static bool holdsOnlyHolderText(int folder, const QByteArray &name);
    // Whether the file locked is still the one named `name` in `folder`
    // (not removed, nor replaced by another).
    bool holdsFileIn(int folder, const QByteArray &name) const;
    // The same on a folder itself (links to it are followed): nothing is
    // created in it. Unavailable when it is missing or not a folder.
    Result tryLockFolder(const QString &folder);
    // The same on the folder open as `folder`, through an open file of its
    // own (so that it holds however that descriptor is used or closed).
    Result tryLockOpenFolder(int folder);
    bool isLocked() const { return m_fd >= 0; }
    void unlock();

private:
    Result lockDescriptor(int fd);
    void writeHolderText(bool unreachable);

    int m_fd = -1;
    bool m_unreachable = false;
};
