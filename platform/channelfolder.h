#pragma once

#include "platform/instancelock.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The folder of the single-instance channel: its socket, named after the
// executable, and the instance lock beside it (<name>.lock). It is the
// per-user runtime folder or, where none can be used, <temporary
// folder>/<name>-<user id>, a folder of the user's own made private (by
// number: the user's name is often not in the environment).
//
// The folder is checked once, on a descriptor, and used through that
// descriptor alone from then on: its entries are looked at, made and
// removed relative to it, and the socket is made and reached at a path
// through it (/proc/self/fd/<n>/<name>). Its name is looked up again only
// to tell whether it still leads to this folder; once it does not (a
// clean-up took the folder, or a link or another folder took its name),
// nothing at the name is touched: a new folder is found the same way, or
// there is none.
//
// Nothing another user made is used. Only a folder of the user's own that
// no one else may enter counts, never one reached through a link in the
// temporary folder (anyone may make one there, also to a folder of the
// user's). One of the user's that was open to others is closed and emptied
// of their entries first. The lock file is a regular file of the user's
// with no second link, and a start connects only to a socket of the user's.
class ChannelFolder
{
public:
    // Finds the folder for the channel `serverName` and checks it.
    explicit ChannelFolder(const QString &serverName);
    ~ChannelFolder();
    ChannelFolder(const ChannelFolder &) = delete;
    ChannelFolder &operator=(const ChannelFolder &) = delete;

    // False when no folder can be had (its name taken by another user or by
    // a link, or it cannot be opened): there is then no channel.
    bool isValid() const { return fd >= 0; }
    // Where the socket and the lock file were found, to be shown; empty
    // without a folder.
    QString channelPath() const;
    QString lockPath() const;
    // What a local server listens at and a start connects to: a path through
    // the descriptor, valid while this object lives. Empty without a folder,
    // or where the socket could not be reached by its own path either
    // (channelPath() too long for a socket's address).
    QString socketAddress() const;
    // Whether the folder's name still leads to this folder.
    bool isAtItsName() const;

    // What is at the socket's name: which file (none when nothing), and
    // whether it is a socket of this user's.
    struct Entry
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        bool ownSocket = false;
        bool operator==(const Entry &other) const
        {
            return exists == other.exists && device == other.device && inode == other.inode;
        }
        bool operator!=(const Entry &other) const { return !(*this == other); }
    };
    Entry socketEntry() const;
    // Removes what keeps a socket from being made at its name: a file or a
    // socket, or an empty folder.
    void clearSocketName() const;

    // The instance lock on the lock file, made when it is missing.
    InstanceLock::Result lock(InstanceLock &lock) const;
    // Whether `lock` still holds the file at the lock file's name.
    bool holdsLockFile(const InstanceLock &lock) const;
    // The process that holds the lock file, as it wrote: only a process
    // that has that file open counts (the number may count process ids in
    // another namespace, or be anything); -1 for none.
    qint64 lockHolder() const;
    // What the holder said of itself (InstanceLock::setStatus).
    QByteArray lockHolderStatus() const;

private:
    int fd = -1;
    QString folder;
    QByteArray socketName;
    QByteArray lockName;
    // Found in the shared temporary folder: its name must be the folder
    // itself, never a link.
    bool inSharedTemp = false;
};
