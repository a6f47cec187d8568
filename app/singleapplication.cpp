#include "app/singleapplication.h"

#include "platform/channelfolder.h"
#include "platform/instancelock.h"
#include "platform/localpeer.h"
#include "platform/recordfolderlock.h"
#include "platform/recordlocation.h"
#include "platform/usersowngroup.h"
#include "store/recorddatabasefiles.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cstring>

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
// The first pause before the instance tries again to take back a channel
// path it could not listen at, doubled at each failure up to the longest.
const int kFirstListenPauseMs = 1000;
const int kLongestListenPauseMs = 60000;

} // namespace

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    serverName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    connectToRunningInstance();
}

SingleApplication::~SingleApplication()
{
    // Before the folder goes: the server removes its socket through it.
    stopListening();
}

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

QString SingleApplication::channelBlockedBy() const
{
    return blockedBy;
}

void SingleApplication::refuseStart(bool cannotReach, const QString &inTheWay)
{
    alreadyRunning = true;
    refused = true;
    unreachable = cannotReach;
    blockedBy = inTheWay;
    folderLock.reset();
}

QString SingleApplication::channelPath(const QString &serverName)
{
    return ChannelFolder(serverName).channelPath();
}

QString SingleApplication::lockPath(const QString &serverName)
{
    return ChannelFolder(serverName).lockPath();
}

void SingleApplication::connectToRunningInstance()
{
    alreadyRunning = false;
    refused = false;
    unreachable = false;
    blockedBy.clear();
    // The lock decides who is first: a dead process holds no lock, a live
    // holder means an instance runs (perhaps still starting, or on its way
    // out, or without its socket for a moment).
    const QDeadlineTimer deadline(kHandOverRetryMs);
    QDeadlineTimer recordsHolderDeadline(QDeadlineTimer::Forever);
    bool recordsHolderUnreached = false;
    bool folderHeldElsewhere = false;
    for (;;) {
        // Found again once its name leads elsewhere: an instance makes a
        // folder that a clean-up took anew.
        if (!channelFolder || !channelFolder->isAtItsName())
            channelFolder = std::make_unique<ChannelFolder>(serverName);
        if (!channelFolder->isValid()) {
            const QString lookedAt = channelFolder->lookedAt();
            channelFolder.reset();
            runByRecordsLockAlone(lookedAt);
            return;
        }
        auto candidate = std::make_unique<InstanceLock>();
        const InstanceLock::Result result = channelFolder->lock(*candidate);
        qint64 holder = -1;
        folderHeldElsewhere = false;
        if (result == InstanceLock::Result::Taken) {
            // The folder's own lock too: an instance that runs here without
            // the lock file (its name was taken by something else when it
            // started) holds it, and takes the lock file at its next check.
            auto folderCandidate = std::make_unique<InstanceLock>();
            const InstanceLock::Result folderResult = channelFolder->lockFolder(*folderCandidate);
            folderHeldElsewhere = folderResult == InstanceLock::Result::HeldByOther;
            if (!folderHeldElsewhere && holdRecordFolder() != RecordsHold::HeldByOther) {
                instanceLock = std::move(candidate);
                if (folderResult == InstanceLock::Result::Taken)
                    folderLock = std::move(folderCandidate);
                channelFolderName = channelFolder->folderPath();
                // The lock already makes this the one instance, and a second
                // start keeps trying to reach it for a while: the channel
                // opens once the event loop runs, off the way to the first
                // screen. Whatever listens at its path now is not an instance.
                QTimer::singleShot(0, this, &SingleApplication::startInstanceServer);
                return;
            }
            // Another process holds the records or the folder: another
            // session's instance, which nothing can reach, or this session's,
            // whose lock file a clean-up of the runtime folder took (or whose
            // lock file's name was taken) and which locks a new one within
            // its check. The lock goes back to it meanwhile.
            candidate.reset();
            if (recordsHolderDeadline.isForever())
                recordsHolderDeadline.setRemainingTime(kRecordsHolderWaitMs);
        } else if (result == InstanceLock::Result::Unavailable) {
            runBesideBlockedLockFile();
            return;
        } else {
            // No socket can be made at the channel's path: the instance that
            // holds the lock runs, and nothing will ever reach it there.
            if (channelFolder->socketAddress().isEmpty()) {
                refuseStart(true);
                return;
            }
            holder = channelFolder->lockHolder();
            recordsHolderDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
        }
        recordsHolderUnreached = result == InstanceLock::Result::Taken;
        const HandOver attempt = handOverToRunningInstance(100);
        if (attempt == HandOver::Taken) {
            alreadyRunning = true;
            return;
        }
        // The holder says it could not open its channel: no need to wait
        // for one.
        if (attempt == HandOver::NoAnswer && result == InstanceLock::Result::HeldByOther
            && channelFolder->lockHolderIsUnreachable()) {
            refuseStart(true);
            return;
        }
        // A stopped holder takes nothing, whatever listens for it.
        if (attempt == HandOver::NotTaken || LocalPeer::isStopped(holder) || deadline.hasExpired()
            || recordsHolderDeadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    // The records' holder took no lock here. Where others could have taken
    // this folder's name, it is likely this session's instance, whose folder
    // went from that name and which found none there it could use: nothing
    // reaches it. Elsewhere it runs in another session. One that holds this
    // folder runs here, out of reach.
    refuseStart(folderHeldElsewhere
                || (recordsHolderUnreached && channelFolder->isReachedThroughOthersNames()));
}

void SingleApplication::runBesideBlockedLockFile()
{
    // The lock file's name is taken by something the program did not put
    // there (a text of the candidate's, a link, another user's file, a file
    // with a second name): it is left as it is, and what is beside it is
    // not trusted. The folder's own lock tells whether an instance runs
    // here, whatever record folder it uses.
    auto folderCandidate = std::make_unique<InstanceLock>();
    switch (channelFolder->lockFolder(*folderCandidate)) {
    case InstanceLock::Result::HeldByOther:
        // One runs: nothing reaches it past what is in the way.
        refuseStart(true, channelFolder->lockPath());
        return;
    case InstanceLock::Result::Taken:
        if (holdRecordFolder() == RecordsHold::HeldByOther) {
            refuseStart(true);
            return;
        }
        // The instance, without a channel until the name is free: its check
        // takes the lock file then.
        folderLock = std::move(folderCandidate);
        channelFolderName = channelFolder->folderPath();
        QTimer::singleShot(0, this, &SingleApplication::startInstanceServer);
        return;
    case InstanceLock::Result::Unavailable: runByRecordsLockAlone(channelFolder->lockPath()); return;
    }
}

void SingleApplication::runByRecordsLockAlone(const QString &inTheWay)
{
    // No channel can be made safe: nothing at its path is told anything or
    // believed. The record folder's lock alone makes this the one instance,
    // which runs without a channel; a start that finds the records held
    // then says that the program runs out of its reach. Without a record
    // folder to lock nothing could tell a second instance from the first:
    // the start says what is in the way, and ends.
    switch (holdRecordFolder()) {
    case RecordsHold::Held: return;
    case RecordsHold::HeldByOther: refuseStart(true); return;
    case RecordsHold::NoLock: refuseStart(false, inTheWay); return;
    }
}

SingleApplication::RecordsHold SingleApplication::holdRecordFolder()
{
    // The folder is made here when it is missing: a lock needs something
    // to hold, and both sessions must meet on the same folder.
    const QString folder = RecordLocation::recordFolder();
    if (folder.isEmpty() || !makeUserOnlyFolder(folder))
        return RecordsHold::NoLock;
    recordsLock = std::make_unique<RecordFolderLock>(folder, 0);
    const RecordFolderLock::Outcome outcome = recordsLock->outcome();
    if (outcome == RecordFolderLock::Outcome::Held)
        return RecordsHold::Held;
    recordsLock.reset();
    return outcome == RecordFolderLock::Outcome::Busy ? RecordsHold::HeldByOther : RecordsHold::NoLock;
}

SingleApplication::HandOver SingleApplication::handOverToRunningInstance(int waitMs)
{
    // Whose socket it is, known before connecting: another user's listener
    // is never connected to, so it does not even learn that a start ran.
    const QString address = channelFolder->socketAddress();
    const ChannelFolder::Entry connectedTo = channelFolder->socketEntry();
    if (address.isEmpty() || !connectedTo.ownSocket)
        return HandOver::NoAnswer;
    // A listener that is not an instance (another program's socket) loses
    // the socket's name to the instance that holds the lock within its
    // check, and is left then.
    const ChannelFolder *folder = channelFolder.get();
    auto pathMoved = [folder, connectedTo]() { return folder->socketEntry() != connectedTo; };
    QLocalSocket socket;
    socket.connectToServer(address, QIODevice::ReadWrite);
    if (!socket.waitForConnected(waitMs))
        return HandOver::NoAnswer;
    // The kernel's word on who listens, all the same: a socket another user
    // made is told nothing and nothing it says is taken; it is waited out
    // like any listener that is not the instance.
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
    // Making the socket replaces what is at its name.
    const QString address =
        channelFolder && channelFolder->socketNameIsFree() ? channelFolder->socketAddress() : QString();
    bool listening = !address.isEmpty() && localServer->listen(address);
    if (!listening && !address.isEmpty() && instanceLock) {
        // This instance holds the lock, so whatever sits at the socket's
        // name is left over or not an instance's: a stale socket, another
        // program's socket, a file, or an empty folder.
        channelFolder->clearSocketName();
        listening = localServer->listen(address);
    }
    if (listening) {
        // Looked at after the listen: what another user put at the name
        // meanwhile is not the server's socket, and the next check makes it
        // again.
        channelSocket = channelFolder->socketEntry();
        if (!channelSocket.ownSocket)
            channelSocket = ChannelFolder::Entry();
        listenFailures = 0;
        nextListenTry = QDeadlineTimer();
    } else {
        // Tried again after a pause that grows with each failure: a name
        // that stays taken costs next to nothing.
        const int pause = kFirstListenPauseMs << qMin(listenFailures, 6);
        nextListenTry.setRemainingTime(qMin(pause, kLongestListenPauseMs));
        ++listenFailures;
    }
    return listening;
}

void SingleApplication::tellReachability()
{
    // A start that finds the lock held but nothing to connect to learns
    // here whether to wait for the channel or to say at once that the
    // program runs out of its reach.
    if (instanceLock)
        instanceLock->setUnreachable(!localServer || !localServer->isListening());
}

void SingleApplication::keepListening()
{
    // The folder's name leads elsewhere now (a clean-up took the folder, or
    // something else took its name): nothing at the name is this instance's
    // to touch. The channel goes with the folder it was in; a folder at the
    // same name takes its place where a first start would use it (made
    // anew, or made again by a start or another program of the user's), or
    // there is none until one does.
    // The screen's thread never waits for a walk through the accounts:
    // a look that needed one is made again at a later check.
    const UsersOwnGroup::NoWaiting noWaiting;
    if (channelFolder && !channelFolder->isAtItsName()) {
        if (noWaiting.wasDeferred())
            return;
        leaveChannelFolder();
    }
    if (!channelFolder) {
        auto found = ChannelFolder::foundAgain(serverName, channelFolderName);
        if (noWaiting.wasDeferred())
            return;
        // Taken with its locks, so that a start meets this instance there;
        // a start that holds one for a moment leaves it at the next check.
        // What held a folder at the name until now goes first: it may be
        // the folder found.
        unusedFolderLock.reset();
        auto renewedFolder = std::make_unique<InstanceLock>();
        const InstanceLock::Result folderResult = found->lockFolder(*renewedFolder);
        if (folderResult == InstanceLock::Result::HeldByOther)
            return;
        if (!found->isValid()) {
            // Not one to use, but one a start would use: held, untouched,
            // so that a start there meets this instance.
            if (folderResult == InstanceLock::Result::Taken)
                unusedFolderLock = std::move(renewedFolder);
            return;
        }
        // Where something else has the lock file's name, the folder is
        // taken without it, as a first start takes it.
        auto renewed = std::make_unique<InstanceLock>();
        const InstanceLock::Result result = found->lock(*renewed);
        if (result == InstanceLock::Result::HeldByOther)
            return;
        channelFolder = std::move(found);
        instanceLock = result == InstanceLock::Result::Taken ? std::move(renewed) : nullptr;
        folderLock = folderResult == InstanceLock::Result::Taken ? std::move(renewedFolder) : nullptr;
        nextListenTry = QDeadlineTimer();
    }
    // A clean-up of the folder may take the lock file: a new one is locked
    // in its place, so that the next start still finds a holder.
    if (!instanceLock || !channelFolder->holdsLockFile(*instanceLock)) {
        auto renewed = std::make_unique<InstanceLock>();
        if (channelFolder->lock(*renewed) == InstanceLock::Result::Taken)
            instanceLock = std::move(renewed);
    }
    if (!localServer->isListening()) {
        if (nextListenTry.hasExpired())
            listenOnChannel();
    } else {
        const ChannelFolder::Entry there = channelFolder->socketEntry();
        // The socket removed, or its name taken by something else: nothing
        // would reach this instance any more. Without the lock only a
        // missing socket is certainly not another's. Closing removes
        // whatever is at the name in the folder, which is this user's alone.
        // A missing socket counts whatever was seen at the last listen: it
        // may have gone between the listen and the look at its name.
        if ((!there.exists || there != channelSocket) && (instanceLock || !there.exists)) {
            localServer->close();
            listenOnChannel();
        }
    }
    tellReachability();
}

void SingleApplication::leaveChannelFolder()
{
    // Closed while the folder is held: the server removes its socket
    // through the folder, never at its name.
    if (localServer)
        localServer->close();
    channelSocket = ChannelFolder::Entry();
    instanceLock.reset();
    folderLock.reset();
    channelFolder.reset();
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
