#include "platform/channelfolder.h"

#include "platform/localpeer.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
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
// may enter or write to. With `noLink`, the path itself must be the folder,
// not a link to one. Only what decides where to look: the folder is checked
// again on what is opened.
bool looksPrivate(const QString &folder, bool noLink)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(folder);
    const int found = noLink ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info);
    return found == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The per-user runtime folder, decided once: Qt warns on every look-up of
// one it cannot use, and the running instance looks every second. Decided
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
        // Without the variable Qt falls back to <temp>/runtime-<user>, a
        // name anyone can take first, also by a link to a folder of this
        // user's: only a real folder of this user's own counts there.
        if (!QDir::isAbsolutePath(folder) || !looksPrivate(folder, variable.isEmpty()))
            folder.clear();
        else
            folder = QDir::cleanPath(folder); // a socket's address has little room
        decided = true;
        decidedFor = variable;
    }
    return folder;
}

// Entries made while the folder was open to others: another user's, and a
// second name of a file (whoever made it, what the file holds belongs to
// its other name too). Removed; a folder of theirs that cannot be emptied is
// set aside under a name the channel never uses. Removing a name loses
// nothing of the user's.
void removeOthersEntries(int fd)
{
    QList<QByteArray> names;
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(entries);
    for (const QByteArray &name : qAsConst(names)) {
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
// what others made in it meanwhile goes.
bool makePrivate(int fd)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) == 0)
        return true;
    // Closed first: nothing new comes in while it is emptied.
    if (::fchmod(fd, 0700) != 0 || ::fstat(fd, &info) != 0 || (info.st_mode & 077) != 0)
        return false;
    removeOthersEntries(fd);
    return true;
}

bool fitsSocketAddress(const QString &path)
{
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

} // namespace

ChannelFolder::ChannelFolder(const QString &serverName)
    : socketName(QFile::encodeName(serverName))
    , lockName(socketName + ".lock")
{
    // Qt makes the runtime folder with mode 0700 when it is missing, and
    // does not use one that others can enter.
    folder = runtimeFolder();
    inSharedTemp = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR");
    // None usable: a folder of this user's own in the temporary folder,
    // never a name there that anyone could take first.
    if (folder.isEmpty()) {
        QString temp = QDir::tempPath();
        if (!QDir::isAbsolutePath(temp))
            temp = QStringLiteral("/tmp");
        folder = QDir::cleanPath(temp) + QLatin1Char('/') + serverName + QLatin1Char('-')
                 + QString::number(::geteuid());
        inSharedTemp = true;
    }
    const QByteArray name = QFile::encodeName(folder);
    // A clean-up of the temporary folder may take it: it is made again. What
    // is at the name is judged on what is opened.
    if (inSharedTemp)
        ::mkdir(name.constData(), 0700);
    fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (inSharedTemp ? O_NOFOLLOW : 0));
    if (fd >= 0 && !makePrivate(fd)) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
        folder.clear();
}

ChannelFolder::~ChannelFolder()
{
    if (fd >= 0)
        ::close(fd);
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
    struct stat held = {};
    struct stat named = {};
    const QByteArray name = QFile::encodeName(folder);
    const int found = inSharedTemp ? ::lstat(name.constData(), &named) : ::stat(name.constData(), &named);
    return found == 0 && ::fstat(fd, &held) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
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

void ChannelFolder::clearSocketName() const
{
    struct stat info = {};
    if (fd >= 0 && ::fstatat(fd, socketName.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        ::unlinkat(fd, socketName.constData(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0);
}

InstanceLock::Result ChannelFolder::lock(InstanceLock &lock) const
{
    if (fd < 0) {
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

QByteArray ChannelFolder::lockHolderStatus() const
{
    return fd < 0 ? QByteArray() : InstanceLock::holderStatus(fd, lockName);
}
