#include "platform/channelfolder.h"

#include "platform/localpeer.h"
#include "platform/usersowngroup.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QtMessageHandler g_outerHandler = nullptr;
Qt::HANDLE g_lookingThread = nullptr;

// Qt has said what is wrong with the runtime folder once already, when the
// application object was made; the same look-up says it again.
void withoutRuntimeFolderWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (QThread::currentThreadId() == g_lookingThread && text.startsWith(QLatin1String("QStandardPaths:")))
        return;
    g_outerHandler(type, context, text);
}

// Whether `folder` is, by its name, a folder of this user's that no one else
// may enter or write to; a link to one is not. Only what decides where to
// look: the folder is checked again on what is opened.
bool looksPrivate(const QString &folder)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The per-user runtime folder, decided once: Qt warns on every look-up of
// one it cannot use, and the running instance may look again. Decided
// again only if the variable changes (never in the program). Empty when
// none can be used: Qt hands a relative or missing folder on as it is.
QString runtimeFolder()
{
    static QBasicMutex mutex;
    static bool decided = false;
    static QByteArray decidedFor;
    static QString folder;
    const QMutexLocker locker(&mutex);
    const QByteArray variable = qgetenv("XDG_RUNTIME_DIR");
    if (!decided || variable != decidedFor) {
        g_lookingThread = QThread::currentThreadId();
        g_outerHandler = qInstallMessageHandler(withoutRuntimeFolderWarnings);
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        qInstallMessageHandler(g_outerHandler);
        g_lookingThread = nullptr;
        if (!QDir::isAbsolutePath(folder) || !looksPrivate(folder))
            folder.clear();
        else
            folder = QDir::cleanPath(folder); // a socket's address has little room
        decided = true;
        decidedFor = variable;
    }
    return folder;
}

// A descriptor closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : value(fd)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept
        : value(other.release())
    {
    }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return value; }
    bool isOpen() const { return value >= 0; }
    int release()
    {
        const int fd = value;
        value = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (value >= 0)
            ::close(value);
        value = fd;
    }

private:
    int value;
};

// Whether a user other than this one (and root, who can do anything
// anyway) may add, remove or rename names in the folder open as `fd`. The
// sticky bit does not help: a name it keeps for whoever made it may have
// been made by anyone. Where access lists give the group bits their
// meaning, the group is not the user's own.
bool othersMayWrite(int fd, bool *sticky = nullptr)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return true;
    if (sticky)
        *sticky = info.st_mode & S_ISVTX;
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return true;
    if (info.st_mode & S_IWOTH)
        return true;
    if (!(info.st_mode & S_IWGRP))
        return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t acl = ::getxattr(self.constData(), "system.posix_acl_access", nullptr, 0);
    if (acl >= 0 || (errno != ENODATA && errno != ENOTSUP))
        return true;
    return !UsersOwnGroup::contains(info.st_gid);
}

bool noNamesLeft(const QList<QByteArray> &names)
{
    for (const QByteArray &name : names) {
        if (!name.isEmpty() && name != ".")
            return false;
    }
    return true;
}

// Where a path leads, looked up one name at a time from the root.
struct Reached
{
    Descriptor folder; // the folder at the path (O_PATH), when it is one
    Descriptor holder; // the folder holding its last name, once reached
    QByteArray lastName;
    // A name on the way, the last one too, is in a folder others may write
    // in.
    bool throughOthersNames = false;
    int error = 0;
};

// Whether the folder at a name on the way, open as `fd`, is one that no one
// else could have put at its name in a sticky folder: the user's or root's,
// which no one else may write in (another user can move a folder into a
// folder of its own only where it may write in the folder moved).
bool keptBySticky(int fd)
{
    struct stat info = {};
    return ::fstat(fd, &info) == 0 && (info.st_uid == 0 || info.st_uid == ::geteuid()) && !othersMayWrite(fd);
}

// Follows `path` without following a link at a name that others could
// have put there, nor a link of another account's anywhere; any other link
// is followed (a system's own, or the user's). On the way to the folder, a name in a sticky folder
// counts as others' only when what is at it may not be kept by the sticky
// bit; the folder's own name counts wherever others may write.
Reached lookUp(const QByteArray &path)
{
    Reached reached;
    QList<QByteArray> names = path.split('/');
    Descriptor current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    int links = 0;
    while (current.isOpen()) {
        if (noNamesLeft(names)) {
            reached.folder = std::move(current); // the root itself
            return reached;
        }
        const QByteArray name = names.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            current.reset(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            continue;
        }
        bool sticky = false;
        const bool takeable = othersMayWrite(current.get(), &sticky);
        const bool last = noNamesLeft(names);
        Descriptor next(::openat(current.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info = {};
        if (!next.isOpen() || ::fstat(next.get(), &info) != 0) {
            reached.error = errno;
            if (last) {
                reached.throughOthersNames = reached.throughOthersNames || takeable;
                reached.holder = std::move(current);
                reached.lastName = name;
            }
            return reached;
        }
        if (S_ISLNK(info.st_mode)) {
            // Only the system's links and the user's are followed: another
            // account's was put there while the folder was open to it,
            // whatever its mode is now.
            const bool othersLink = info.st_uid != 0 && info.st_uid != ::geteuid();
            if (takeable || othersLink || ++links > 40) {
                reached.error = ELOOP;
                return reached;
            }
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(current.get(), name.constData(), target, sizeof target);
            if (length <= 0 || size_t(length) >= sizeof target) {
                reached.error = ENAMETOOLONG;
                return reached;
            }
            if (target[0] == '/')
                current.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            names = QByteArray(target, int(length)).split('/') + names;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            reached.error = ENOTDIR;
            return reached;
        }
        if (last) {
            reached.throughOthersNames = reached.throughOthersNames || takeable;
            reached.holder = std::move(current);
            reached.lastName = name;
            reached.folder = std::move(next);
            return reached;
        }
        reached.throughOthersNames =
            reached.throughOthersNames || (takeable && (!sticky || !keptBySticky(next.get())));
        current = std::move(next);
    }
    reached.error = errno;
    return reached;
}

// The names in the folder open as `fd`; empty when it cannot be read.
QList<QByteArray> entryNames(int fd)
{
    QList<QByteArray> names;
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(entries);
    return names;
}

// Entries made while the folder was open to others: another user's, and a
// second name of a file (whoever made it, what the file holds belongs to
// its other name too). Removed; a folder of theirs that cannot be emptied is
// set aside under a name the channel never uses. Removing a name loses
// nothing of the user's.
void removeOthersEntries(int fd)
{
    const QList<QByteArray> names = entryNames(fd);
    for (const QByteArray &name : names) {
        struct stat info = {};
        if (::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isFolder = S_ISDIR(info.st_mode);
        if (info.st_uid == ::geteuid() && (isFolder || info.st_nlink <= 1))
            continue;
        if (::unlinkat(fd, name.constData(), isFolder ? AT_REMOVEDIR : 0) == 0 || !isFolder)
            continue;
        const QByteArray aside =
            ".set-aside-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        ::renameat2(fd, name.constData(), fd, aside.constData(), RENAME_NOREPLACE);
    }
}

// Whether the folder open as `fd` is this user's own and closed to everyone
// else; one of the user's that was open (made so by hand) is closed, and
// what others made in it meanwhile goes, where `mayClose`.
bool makePrivate(int fd, bool mayClose)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) == 0)
        return true;
    if (!mayClose)
        return false;
    // Closed first: nothing new comes in while it is emptied.
    if (::fchmod(fd, 0700) != 0 || ::fstat(fd, &info) != 0 || (info.st_mode & 077) != 0)
        return false;
    removeOthersEntries(fd);
    return true;
}

std::function<void(const QString &)> g_madeHook;

// `folder`, or where none is usable, a folder of this user's own in the
// temporary folder.
QString orFallback(const QString &folder, const QString &serverName)
{
    if (!folder.isEmpty())
        return folder;
    QString temp = QDir::tempPath();
    if (!QDir::isAbsolutePath(temp))
        temp = QStringLiteral("/tmp");
    return QDir::cleanPath(temp) + QLatin1Char('/') + serverName + QLatin1Char('-')
           + QString::number(::geteuid());
}

bool fitsSocketAddress(const QString &path)
{
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

} // namespace

ChannelFolder::ChannelFolder(const QString &serverName)
    : ChannelFolder(serverName, runtimeFolder(), Look::First)
{
}

ChannelFolder::ChannelFolder(const QString &serverName, const QString &folderName, Look look)
    : folder(orFallback(folderName, serverName))
    , looked(folder)
    , socketName(QFile::encodeName(serverName))
    , lockName(socketName + ".lock")
{
    open(look);
    if (fd < 0)
        folder.clear();
}

void ChannelFolder::lookAhead(const QString &serverName)
{
    lookUp(QFile::encodeName(orFallback(runtimeFolder(), serverName)));
}

void ChannelFolder::setMadeHook(std::function<void(const QString &)> hook)
{
    g_madeHook = std::move(hook);
}

std::unique_ptr<ChannelFolder> ChannelFolder::foundAgain(const QString &serverName, const QString &folder)
{
    return std::unique_ptr<ChannelFolder>(new ChannelFolder(serverName, folder, Look::Again));
}

void ChannelFolder::open(Look look)
{
    const QByteArray name = QFile::encodeName(folder);
    // A start made at the same moment may make the folder first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Reached reached = lookUp(name);
        throughOthersNames = reached.throughOthersNames;
        Descriptor found;
        if (reached.folder.isOpen()) {
            found.reset(::openat(reached.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        } else if (reached.error == ENOENT && reached.holder.isOpen()) {
            // A clean-up may have taken it: made anew, private.
            if (::mkdirat(reached.holder.get(), reached.lastName.constData(), 0700) != 0) {
                if (errno == EEXIST && look == Look::First)
                    continue;
                return;
            }
            if (g_madeHook)
                g_madeHook(folder);
            found.reset(::openat(reached.holder.get(), reached.lastName.constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // Still the one made: another can take its place between the
            // make and the open where others may write in its folder, but
            // not as an empty private folder of this user's.
            struct stat info = {};
            madeHere = found.isOpen() && ::fstat(found.get(), &info) == 0 && S_ISDIR(info.st_mode)
                       && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0
                       && entryNames(found.get()).isEmpty();
            if (!madeHere)
                return;
        } else {
            return;
        }
        // A folder of the user's open to others is closed and emptied only
        // where no one else could have put it at its name.
        if (!found.isOpen() || !makePrivate(found.get(), !throughOthersNames))
            return;
        fd = found.release();
        // Found again where others could have put it there, it is any folder
        // of the user's, perhaps another program's: used as a first start
        // would use it, and only when nothing at the channel's names is
        // anything but what the program puts there; else left as it is.
        if (look == Look::Again && throughOthersNames && !madeHere
            && (!socketNameIsProgramsOwn() || !lockNameIsProgramsOwn())) {
            // Kept only to be locked, untouched: a start would use it.
            unusedFd = fd;
            fd = -1;
        }
        return;
    }
}

ChannelFolder::~ChannelFolder()
{
    if (fd >= 0)
        ::close(fd);
    if (unusedFd >= 0)
        ::close(unusedFd);
}

QString ChannelFolder::channelPath() const
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QFile::decodeName(socketName);
}

QString ChannelFolder::lockPath() const
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QFile::decodeName(lockName);
}

QString ChannelFolder::socketAddress() const
{
    if (fd < 0 || !fitsSocketAddress(channelPath()))
        return QString();
    // The kernel follows the descriptor's entry to the folder itself,
    // wherever its name now leads.
    const QString address = QStringLiteral("/proc/self/fd/%1/").arg(fd) + QFile::decodeName(socketName);
    return fitsSocketAddress(address) ? address : QString();
}

bool ChannelFolder::isAtItsName() const
{
    if (fd < 0)
        return false;
    const Reached reached = lookUp(QFile::encodeName(folder));
    struct stat held = {};
    struct stat named = {};
    return reached.folder.isOpen() && ::fstat(reached.folder.get(), &named) == 0 && ::fstat(fd, &held) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

ChannelFolder::Entry ChannelFolder::socketEntry() const
{
    Entry entry;
    struct stat info = {};
    if (fd >= 0 && ::fstatat(fd, socketName.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.exists = true;
        entry.device = quint64(info.st_dev);
        entry.inode = quint64(info.st_ino);
        entry.ownSocket = S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
    }
    return entry;
}

bool ChannelFolder::socketNameIsProgramsOwn() const
{
    if (!throughOthersNames || madeHere)
        return true;
    struct stat info = {};
    return ::fstatat(fd, socketName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISSOCK(info.st_mode);
}

bool ChannelFolder::lockNameIsProgramsOwn() const
{
    // Even in a folder only the user could have named, a file there may be
    // the candidate's own: only a lock file as the program writes it is
    // taken, never a text that merely starts with a number.
    if (madeHere)
        return true;
    struct stat info = {};
    if (::fstatat(fd, lockName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return true;
    return InstanceLock::holdsOnlyHolderText(fd, lockName);
}

void ChannelFolder::clearSocketName() const
{
    struct stat info = {};
    if (fd >= 0 && socketNameIsProgramsOwn()
        && ::fstatat(fd, socketName.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        ::unlinkat(fd, socketName.constData(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0);
}

bool ChannelFolder::socketNameIsFree() const
{
    return fd >= 0 && socketNameIsProgramsOwn();
}

InstanceLock::Result ChannelFolder::lock(InstanceLock &lock) const
{
    if (fd < 0 || !lockNameIsProgramsOwn()) {
        lock.unlock();
        return InstanceLock::Result::Unavailable;
    }
    return lock.tryLockIn(fd, lockName);
}

bool ChannelFolder::holdsLockFile(const InstanceLock &lock) const
{
    return fd >= 0 && lock.holdsFileIn(fd, lockName);
}

qint64 ChannelFolder::lockHolder() const
{
    if (fd < 0)
        return -1;
    const qint64 pid = InstanceLock::holderProcessId(fd, lockName);
    struct stat info = {};
    if (pid <= 0 || ::fstatat(fd, lockName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    return LocalPeer::hasFileOpen(pid, quint64(info.st_dev), quint64(info.st_ino)) ? pid : -1;
}

bool ChannelFolder::lockHolderIsUnreachable() const
{
    return fd >= 0 && InstanceLock::holderIsUnreachable(fd, lockName);
}

InstanceLock::Result ChannelFolder::lockFolder(InstanceLock &lock) const
{
    const int folderFd = fd >= 0 ? fd : unusedFd;
    if (folderFd < 0) {
        lock.unlock();
        return InstanceLock::Result::Unavailable;
    }
    return lock.tryLockOpenFolder(folderFd);
}
