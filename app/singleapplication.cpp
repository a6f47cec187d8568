#include "app/singleapplication.h"

#include "platform/instancelock.h"
#include "platform/localpeer.h"
#include "platform/recordfolderlock.h"
#include "platform/recordlocation.h"
#include "store/recorddatabasefiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long a start that finds the lock held keeps trying to reach its
// holder, which may still be on its way to listening (the channel opens
// with the event loop, seconds after the lock on a slow or busy machine),
// may have dropped the connection at its limit, or may be ending.
const int kHandOverRetryMs = 10000;
// How long a running instance has to answer a start once connected. It
// answers from its event loop, so a hung or stopped instance, or a socket
// whose owner is gone, never does.
const int kAnswerWaitMs = 5000;
// How long a start that finds the records held, but not the lock, tries to
// reach this session's instance: a few of its checks (kListenCheckMs).
const int kRecordsHolderWaitMs = 3000;
// Connections held at once; a new one beyond them makes the oldest go.
const int kMaxOpenConnections = 16;
// How often the first instance checks that its server still listens at
// its path and that it still holds its lock file.
const int kListenCheckMs = 1000;
// How often a start waiting for an answer looks whether the channel's path
// still names the socket it connected to.
const int kPathLookMs = 100;
// What an instance that holds its lock but has no channel says of itself in
// its lock file.
const char kUnreachableStatus[] = "unreachable";
// The first pause before the instance tries again to take back a channel
// path it could not listen at, doubled at each failure up to the longest.
const int kFirstListenPauseMs = 1000;
const int kLongestListenPauseMs = 60000;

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

// Whether `folder` is a folder of this user's that no one else may enter or
// write to. With `noLink`, the path itself must be the folder, not a link
// to one (a link in a shared folder is anyone's to make or change).
bool isPrivateFolder(const QString &folder, bool noLink)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(folder);
    const int found = noLink ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info);
    return found == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// <temp>/<serverName>-<user id>: a folder of this user's own where no
// runtime folder can be used, made private (0700) when it is missing. Empty
// when that name is taken by anything else: another user's folder, file or
// socket, or a link, whoever made it. Looked at again on every use: a
// clean-up of the temporary folder may take it, and it is then made again.
QString privateFallbackFolder(const QString &serverName)
{
    QString temp = QDir::tempPath();
    if (!QDir::isAbsolutePath(temp))
        temp = QStringLiteral("/tmp");
    const QString folder = QDir::cleanPath(temp) + QLatin1Char('/') + serverName + QLatin1Char('-')
                           + QString::number(::geteuid());
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // Judged on what is opened, never through a link, so that what is
    // checked is what is made private.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    struct stat info = {};
    bool own = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    // Ours, but open to others (made so by hand): closed again. What others
    // left in it meanwhile is judged by its owner like anything else.
    if (own && (info.st_mode & 077) != 0)
        own = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &info) == 0 && (info.st_mode & 077) == 0;
    ::close(fd);
    return own ? folder : QString();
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
        const bool inSharedTemp = variable.isEmpty();
        if (!QDir::isAbsolutePath(folder) || !isPrivateFolder(folder, inSharedTemp))
            folder.clear();
        else
            folder = QDir::cleanPath(folder); // a socket's address has little room
        decided = true;
        decidedFor = variable;
    }
    return folder;
}

// Which file a path names (not following a last link); zeros for none.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &other) const
    {
        return device == other.device && inode == other.inode;
    }
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

FileIdentity identityAt(const QString &path, bool *isSocket = nullptr)
{
    struct stat info = {};
    FileIdentity identity;
    const bool there = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    if (there) {
        identity.device = quint64(info.st_dev);
        identity.inode = quint64(info.st_ino);
    }
    if (isSocket)
        *isSocket = there && S_ISSOCK(info.st_mode);
    return identity;
}

// Whether a local socket can be made at `path` at all: its address holds a
// bounded number of bytes.
bool fitsSocketAddress(const QString &path)
{
    return size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

} // namespace

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    serverName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    connectToRunningInstance();
}

SingleApplication::~SingleApplication() = default;

bool SingleApplication::instanceAlreadyRunning() const
{
    return alreadyRunning;
}

bool SingleApplication::handOverRefused() const
{
    return refused;
}

bool SingleApplication::instanceUnreachable() const
{
    return unreachable;
}

void SingleApplication::refuseStart(bool cannotReach)
{
    alreadyRunning = true;
    refused = true;
    unreachable = cannotReach;
}

QString SingleApplication::channelPath(const QString &serverName)
{
    // Qt makes the runtime folder with mode 0700 when it is missing, and
    // does not use one that others can enter.
    QString folder = runtimeFolder();
    // None usable: a folder of this user's own in the temporary folder (by
    // number: the user's name is often not in the environment), never a
    // name there that anyone could take first.
    if (folder.isEmpty())
        folder = privateFallbackFolder(serverName);
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + serverName;
}

QString SingleApplication::lockPath(const QString &serverName)
{
    const QString channel = channelPath(serverName);
    return channel.isEmpty() ? QString() : channel + QLatin1String(".lock");
}

void SingleApplication::connectToRunningInstance()
{
    alreadyRunning = false;
    refused = false;
    unreachable = false;
    const QString lock = lockPath(serverName);
    if (lock.isEmpty()) {
        runByRecordsLockAlone();
        return;
    }
    // The lock decides who is first: a dead process holds no lock, a live
    // holder means an instance runs (perhaps still starting, or on its way
    // out, or without its socket for a moment).
    const QDeadlineTimer deadline(kHandOverRetryMs);
    QDeadlineTimer recordsHolderDeadline(QDeadlineTimer::Forever);
    for (;;) {
        auto candidate = std::make_unique<InstanceLock>();
        const InstanceLock::Result result = candidate->tryLock(lock);
        qint64 holder = -1;
        if (result == InstanceLock::Result::Taken) {
            if (holdRecordFolder()) {
                instanceLock = std::move(candidate);
                // The lock already makes this the one instance, and a second
                // start keeps trying to reach it for a while: the channel
                // opens once the event loop runs, off the way to the first
                // screen. Whatever listens at its path now is not an instance.
                QTimer::singleShot(0, this, &SingleApplication::startInstanceServer);
                return;
            }
            // Another process holds the records: another session's instance,
            // which nothing can reach, or this session's, whose lock file a
            // clean-up of the runtime folder took and which locks a new one
            // within its check. The lock goes back to it meanwhile.
            candidate.reset();
            if (recordsHolderDeadline.isForever())
                recordsHolderDeadline.setRemainingTime(kRecordsHolderWaitMs);
        } else if (result == InstanceLock::Result::Unavailable) {
            // No lock can be made in the folder (a link or another user's
            // file at its path): what is beside it is not to be trusted
            // either.
            runByRecordsLockAlone();
            return;
        } else {
            // No socket can be made at the channel's path: the instance that
            // holds the lock runs, and nothing will ever reach it there.
            if (!fitsSocketAddress(channelPath(serverName))) {
                refuseStart(true);
                return;
            }
            // The id is only a hint (a holder in another process-id
            // namespace writes another number, and anyone may write there):
            // it counts only for the process that has the file open.
            holder = InstanceLock::holderProcessId(lock);
            if (!LocalPeer::hasFileOpen(holder, lock))
                holder = -1;
            recordsHolderDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
        }
        const HandOver attempt = handOverToRunningInstance(100);
        if (attempt == HandOver::Taken) {
            alreadyRunning = true;
            return;
        }
        // The holder says it could not open its channel: no need to wait
        // for one.
        if (attempt == HandOver::NoAnswer && result == InstanceLock::Result::HeldByOther
            && InstanceLock::holderStatus(lock) == kUnreachableStatus) {
            refuseStart(true);
            return;
        }
        // A stopped holder takes nothing, whatever listens for it.
        if (attempt == HandOver::NotTaken || LocalPeer::isStopped(holder) || deadline.hasExpired()
            || recordsHolderDeadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    refuseStart(false);
}

void SingleApplication::runByRecordsLockAlone()
{
    // No channel can be made safe: nothing at its path is told anything or
    // believed. The record folder's lock alone makes this the one instance,
    // which runs without a channel; a start that finds the records held
    // then says that the program runs out of its reach.
    if (!holdRecordFolder())
        refuseStart(true);
}

bool SingleApplication::holdRecordFolder()
{
    // The folder is made here when it is missing: a lock needs something
    // to hold, and both sessions must meet on the same folder.
    const QString folder = RecordLocation::recordFolder();
    if (folder.isEmpty() || !makeUserOnlyFolder(folder))
        return true; // nothing to share: the runtime lock alone guards
    recordsLock = std::make_unique<RecordFolderLock>(folder, 0);
    if (recordsLock->outcome() != RecordFolderLock::Outcome::Busy)
        return true;
    recordsLock.reset();
    return false;
}

SingleApplication::HandOver SingleApplication::handOverToRunningInstance(int waitMs)
{
    const QString path = channelPath(serverName);
    if (path.isEmpty())
        return HandOver::NoAnswer;
    // What the path names before connecting: a listener that is not an
    // instance (another program's socket) loses the path to the instance
    // that holds the lock within its check, and is left then.
    const FileIdentity connectedTo = identityAt(path);
    auto pathMoved = [&path, connectedTo]() { return identityAt(path) != connectedTo; };
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::ReadWrite);
    if (!socket.waitForConnected(waitMs))
        return HandOver::NoAnswer;
    // A socket another user made is told nothing, not even that a start
    // ran, and nothing it says is taken: it is waited out like any listener
    // that is not the instance.
    bool notInstance = !LocalPeer::isOwnUser(socket.socketDescriptor());
    // The kernel takes a connection and its bytes for a stopped listener
    // too, which will never answer: no need to wait for it.
    if (!notInstance && LocalPeer::isStopped(LocalPeer::processId(socket.socketDescriptor()))) {
        socket.abort();
        return HandOver::NotTaken;
    }
    if (notInstance)
        socket.abort();
    const QStringList args = QCoreApplication::arguments();
    const QString text = args.size() >= 2 ? args.last() : QString();
    const QDeadlineTimer deadline(kAnswerWaitMs);
    auto nextLook = [&deadline]() { return int(qMin<qint64>(deadline.remainingTime(), kPathLookMs)); };
    const QByteArray greeting(instanceGreeting);
    QByteArray heard;
    bool greeted = false;
    // Only the instance's answers count, first its greeting, then, once the
    // argument went, its taking it: a connection the kernel accepted says
    // nothing about an instance that runs.
    for (;;) {
        if (pathMoved()) {
            // Not the instance's channel any more: try again.
            socket.abort();
            return HandOver::NoAnswer;
        }
        if (deadline.hasExpired())
            break;
        if (notInstance) {
            QThread::msleep(ulong(qMax(1, nextLook())));
            continue;
        }
        if (socket.bytesAvailable() > 0) {
            if (!greeted) {
                heard += socket.read(greeting.size() - heard.size());
                if (!greeting.startsWith(heard)) {
                    // Something that is not the instance: it gets nothing.
                    notInstance = true;
                    socket.abort();
                } else if (heard.size() == greeting.size()) {
                    greeted = true;
                    socket.write(text.toUtf8() + endOfHandOver);
                }
                continue;
            }
            char answer = 0;
            if (socket.getChar(&answer) && answer == handOverTaken) {
                socket.abort();
                return HandOver::Taken;
            }
            notInstance = true;
            socket.abort();
            continue;
        }
        // Dropped unanswered (the instance's limit of connections, or its
        // end): try again.
        if (socket.state() != QLocalSocket::ConnectedState)
            return HandOver::NoAnswer;
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(nextLook());
        else
            socket.waitForReadyRead(nextLook());
    }
    socket.abort();
    // Nothing answered as the instance while the path stayed: the lock's
    // holder takes nothing (stopped, hung, or a socket whose owner is gone).
    return HandOver::NotTaken;
}

void SingleApplication::startInstanceServer()
{
    localServer = new QLocalServer(this);
    localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(localServer, &QLocalServer::newConnection, this, &SingleApplication::newLocalConnection);
    listenOnChannel();
    tellReachability();
    listenWatch = new QTimer(this);
    listenWatch->setInterval(kListenCheckMs);
    connect(listenWatch, &QTimer::timeout, this, &SingleApplication::keepListening);
    listenWatch->start();
}

bool SingleApplication::listenOnChannel()
{
    const QString path = channelPath(serverName);
    if (path.isEmpty() || !fitsSocketAddress(path))
        return false;
    bool listening = localServer->listen(path);
    if (!listening && !instanceLock) {
        if (localServer->serverError() != QAbstractSocket::AddressInUseError)
            return false;
        // Left behind by an instance that crashed: nobody answered on it.
        QLocalServer::removeServer(path);
        listening = localServer->listen(path);
    } else if (!listening) {
        // This instance holds the lock, so whatever sits at the path is left
        // over or not an instance's: a stale socket, another program's
        // socket, a file, or an empty folder.
        const QFileInfo there(path);
        if (there.isDir() && !there.isSymLink())
            QDir().rmdir(path);
        else
            QLocalServer::removeServer(path);
        listening = localServer->listen(path);
    }
    if (listening) {
        const FileIdentity made = identityAt(path);
        channelDevice = made.device;
        channelInode = made.inode;
        listenFailures = 0;
        nextListenTry = QDeadlineTimer();
    } else {
        // Tried again after a pause that grows with each failure: a path
        // that stays taken costs next to nothing.
        const int pause = kFirstListenPauseMs << qMin(listenFailures, 6);
        nextListenTry.setRemainingTime(qMin(pause, kLongestListenPauseMs));
        ++listenFailures;
    }
    return listening;
}

bool SingleApplication::channelPathIsOurs() const
{
    bool isSocket = false;
    const FileIdentity there = identityAt(channelPath(serverName), &isSocket);
    return isSocket && there.device == channelDevice && there.inode == channelInode;
}

void SingleApplication::tellReachability()
{
    // A start that finds the lock held but nothing to connect to learns
    // here whether to wait for the channel or to say at once that the
    // program runs out of its reach.
    if (instanceLock)
        instanceLock->setStatus(localServer && localServer->isListening() ? QByteArray()
                                                                          : QByteArray(kUnreachableStatus));
}

void SingleApplication::keepListening()
{
    // A clean-up of the runtime folder may take the lock file: a new one is
    // locked in its place, so that the next start still finds a holder.
    const QString lock = lockPath(serverName);
    if (instanceLock && !instanceLock->holdsFileAt(lock)) {
        auto renewed = std::make_unique<InstanceLock>();
        if (renewed->tryLock(lock) == InstanceLock::Result::Taken)
            instanceLock = std::move(renewed);
    }
    if (!localServer)
        return;
    if (!localServer->isListening()) {
        if (nextListenTry.hasExpired())
            listenOnChannel();
    } else if (!channelPathIsOurs() && (instanceLock || !QFileInfo::exists(channelPath(serverName)))) {
        // The path removed, or taken by something else: nothing would reach
        // this instance any more. Without the lock only a missing path is
        // certainly not another's. Closing removes whatever is at the path
        // now; it is this instance's.
        localServer->close();
        listenOnChannel();
    }
    tellReachability();
}

void SingleApplication::stopListening()
{
    delete listenWatch;
    listenWatch = nullptr;
    // The open connections go with the server: their starts see them
    // dropped and try again.
    delete localServer;
    localServer = nullptr;
    openConnections.clear();
}

void SingleApplication::newLocalConnection()
{
    while (QLocalSocket *connection = localServer->nextPendingConnection()) {
        // Only a start of this user's is greeted; anyone else's connection
        // (only the user can enter the channel's folder, but the kernel's
        // word is checked all the same) goes at once.
        if (!LocalPeer::isOwnUser(connection->socketDescriptor())) {
            connection->abort();
            connection->deleteLater();
            continue;
        }
        // A bounded number at once, so that a flood cannot use up the
        // descriptors (Qt closes the server when accept fails). The oldest
        // goes: a start writes its message as soon as it is greeted and is
        // answered at once, so what waits longest is a connection that says
        // nothing.
        if (openConnections.size() >= kMaxOpenConnections)
            dropConnection(openConnections.first());
        // The text itself is not used: the start is answered once its
        // message is in, and the connection goes when the peer is done or
        // after a second, without blocking.
        openConnections.append(connection);
        connect(connection, &QObject::destroyed, this,
                [this, connection]() { openConnections.removeOne(connection); });
        connect(connection, &QLocalSocket::readyRead, this, [connection]() { answerStart(connection); });
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        QTimer::singleShot(1000, connection, &QObject::deleteLater);
        // Said first, so that a start knows whom it reached before it
        // sends anything.
        connection->write(instanceGreeting, qint64(sizeof instanceGreeting - 1));
        connection->flush();
        // What came before the signals were connected.
        answerStart(connection);
    }
}

void SingleApplication::dropConnection(QLocalSocket *connection)
{
    openConnections.removeOne(connection);
    connection->abort();
    connection->deleteLater();
}

void SingleApplication::answerStart(QLocalSocket *connection)
{
    if (connection->state() != QLocalSocket::ConnectedState)
        return;
    // Read in pieces and kept nowhere: a peer cannot make it grow.
    char buffer[4096];
    bool ended = false;
    for (;;) {
        const qint64 length = connection->read(buffer, sizeof buffer);
        if (length <= 0)
            break;
        if (std::memchr(buffer, endOfHandOver, size_t(length)))
            ended = true;
    }
    if (!ended)
        return;
    connection->putChar(handOverTaken);
    // Written now, not at the next turn of the loop: a connection dropped
    // meanwhile would lose the answer.
    connection->flush();
    // Closes once the answer is written.
    connection->disconnectFromServer();
}
