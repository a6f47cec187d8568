#pragma once

#include "platform/instancelock.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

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
// nothing at the name is touched.
//
// Whether a name could be taken by someone else is judged by the folder
// that holds it, whoever gave the name (the environment, Qt's fallback or
// this program): a folder that another user may write in, sticky or not
// (the temporary folder, a folder open to a group of others: a group counts
// as the user's alone only where no other account has it, listed or as its
// primary group, and where the accounts can be looked through). Such a name
// is never followed as a link, nor is another account's link anywhere (the
// folder holding it was open to that account when it was put there, and
// may have been closed since), and what is found at such a name is used as
// it is:
// a folder of the user's that others may enter is neither closed nor
// emptied there, only where every name on the way was the user's or
// root's to give. (On the way, a sticky folder keeps a name for a folder
// of the user's or root's that no one else may write in: no one else can
// have put it there.) Nothing another user made is used, and a start
// connects only to a socket of the user's. The lock file is a regular file
// of the user's with no second link.
class ChannelFolder
{
public:
    // Finds the folder for the channel `serverName` and checks it: a
    // start's look, or the instance's first.
    explicit ChannelFolder(const QString &serverName);
    // The running instance's look at `folder`, the name its folder had,
    // once that folder has gone from it: a folder there is used where a
    // first start would use it, or one is made there. Where others could
    // have taken the name, that is a private folder of the user's with
    // nothing at the socket's or the lock file's name but what the program
    // puts there (whoever made it: a start, another program of the user's,
    // the user by hand); whatever else is there (a link, another user's folder, a
    // folder of the user's open to others or holding other files at those
    // names) is left as it is, and there is no folder.
    static std::unique_ptr<ChannelFolder> foundAgain(const QString &serverName, const QString &folder);
    // Looks along the way to the folder of `serverName` as a start's look
    // does, making and opening nothing: run on a thread of its own while the
    // application object is made, so that a walk through the accounts that
    // the start's look needs is done or under way by then.
    static void lookAhead(const QString &serverName);
    ~ChannelFolder();
    ChannelFolder(const ChannelFolder &) = delete;
    ChannelFolder &operator=(const ChannelFolder &) = delete;

    // False when no folder can be had (its name taken by another user or by
    // a link, or it cannot be opened): there is then no channel.
    bool isValid() const { return fd >= 0; }
    // The folder's name, as found; empty without a folder.
    QString folderPath() const { return folder; }
    // The name looked at, also where no folder could be had there.
    QString lookedAt() const { return looked; }
    // Where the socket and the lock file were found, to be shown; empty
    // without a folder.
    QString channelPath() const;
    QString lockPath() const;
    // What a local server listens at and a start connects to: a path through
    // the descriptor, valid while this object lives. Empty without a folder,
    // or where the socket could not be reached by its own path either
    // (channelPath() too long for a socket's address).
    QString socketAddress() const;
    // Whether the folder's name still leads to this folder, looked up as it
    // was found.
    bool isAtItsName() const;
    // Whether a name on the way to the folder could have been taken by
    // someone else: an instance whose folder went from it cannot use
    // another found there, so a start cannot tell whether it runs.
    bool isReachedThroughOthersNames() const { return throughOthersNames; }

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
    // socket, or an empty folder. In a folder reached through others' names
    // and not made here, only a socket: whatever else has that name was not
    // put there by the program.
    void clearSocketName() const;
    // Whether a socket may be made at its name, which replaces what is
    // there: anything where the folder is the program's alone, else only
    // a socket.
    bool socketNameIsFree() const;

    // The instance lock on the lock file, made when it is missing. In a
    // folder reached through others' names and not made here, a file at
    // that name is used only when it holds what a lock file holds.
    InstanceLock::Result lock(InstanceLock &lock) const;
    // Whether `lock` still holds the file at the lock file's name.
    bool holdsLockFile(const InstanceLock &lock) const;
    // The process that holds the lock file, as it wrote: only a process
    // that has that file open counts (the number may count process ids in
    // another namespace, or be anything); -1 for none.
    qint64 lockHolder() const;
    // Whether the holder said nothing can reach it
    // (InstanceLock::setUnreachable).
    bool lockHolderIsUnreachable() const;
    // A lock on the folder itself, which the instance holds for as long as
    // it uses the folder: where the lock file's name is taken by something
    // else, it alone tells that an instance runs here. Nothing in the folder
    // is made or changed for it. A folder found again that is not used
    // (see foundAgain), but that a start would use, is locked all the same.
    InstanceLock::Result lockFolder(InstanceLock &lock) const;

    // For tests: called with the folder's name once a look has made the
    // folder there, before it opens what is at that name.
    static void setMadeHook(std::function<void(const QString &folder)> hook);

private:
    enum class Look { First, Again };
    ChannelFolder(const QString &serverName, const QString &folder, Look look);
    void open(Look look);
    // Whether what is at the socket's or the lock file's name may be
    // replaced or written to: anything where the folder is the program's
    // alone, else only what the program puts there.
    bool socketNameIsProgramsOwn() const;
    bool lockNameIsProgramsOwn() const;

    int fd = -1;
    // A folder found again that a start would use but the instance does
    // not: open only to be locked.
    int unusedFd = -1;
    QString folder;
    QString looked;
    QByteArray socketName;
    QByteArray lockName;
    bool throughOthersNames = false;
    // Made by this look: nothing in it is anyone else's.
    bool madeHere = false;
};
