#include "app/singleapplication.h"

#include "platform/instancelock.h"
#include "platform/localpeer.h"
#include "platform/recordfolderlock.h"
#include "platform/recordlocation.h"
#include "store/recorddatabasefiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace {

// How long a start that lost the lock race keeps trying to reach the
// winner, which may still be on its way to listening (the channel opens
// with the event loop, seconds after the lock on a slow or busy machine).
const int kHandOverRetryMs = 10000;
// How long a running instance has to answer a start once connected. It
// answers from its event loop, so a hung or stopped instance, or a socket
// whose owner is gone, never does.
const int kAnswerWaitMs = 5000;
// Connections held at once; more are dropped at once, so that a flood
// cannot use up the descriptors (Qt closes the server when accept fails).
const int kMaxOpenConnections = 16;
// How often the first instance checks that its server still listens.
const int kListenCheckMs = 1000;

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

void SingleApplication::refuseStart()
{
    alreadyRunning = true;
    refused = true;
}

QString SingleApplication::channelPath(const QString &serverName)
{
    // Qt creates the runtime folder with mode 0700 when it is missing and
    // refuses one that others can enter.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return serverName;
    return folder + QLatin1Char('/') + serverName;
}

QString SingleApplication::lockPath(const QString &serverName)
{
    const QString channel = channelPath(serverName);
    if (QFileInfo(channel).isAbsolute())
        return channel + QLatin1String(".lock");
    return QDir::tempPath() + QLatin1Char('/') + channel + QLatin1Char('-') + qEnvironmentVariable("USER")
           + QLatin1String(".lock");
}

void SingleApplication::connectToRunningInstance()
{
    alreadyRunning = false;
    refused = false;
    const HandOver probe = handOverToRunningInstance(500);
    if (probe == HandOver::Taken) {
        alreadyRunning = true;
        return;
    }
    if (probe == HandOver::NotTaken) {
        // This session's instance listens but takes nothing (stopped or
        // hung): it still holds the records.
        refuseStart();
        return;
    }
    // Nobody answered on the socket. The lock decides who is first: a dead
    // process holds no lock, a live holder means an instance runs (perhaps
    // still starting, or without its socket).
    instanceLock = std::make_unique<InstanceLock>();
    const InstanceLock::Result result = instanceLock->tryLock(lockPath(serverName));
    if (result != InstanceLock::Result::HeldByOther && !holdRecordFolder()) {
        // Another session (its own runtime folder) works on these records:
        // nothing can be handed over to it.
        instanceLock.reset();
        refuseStart();
        return;
    }
    if (result == InstanceLock::Result::Taken) {
        // The lock already makes this the one instance, and a second start
        // keeps trying to reach it for a while: the channel opens once the
        // event loop runs, off the way to the first screen.
        QTimer::singleShot(0, this, &SingleApplication::startInstanceServer);
        return;
    }
    const bool heldByOther = result == InstanceLock::Result::HeldByOther;
    instanceLock.reset();
    if (!heldByOther) {
        // No lock can be made here (runtime folder unusable): the socket
        // alone guards, as best it can.
        startInstanceServer();
        return;
    }
    const QDeadlineTimer deadline(kHandOverRetryMs);
    for (;;) {
        const HandOver attempt = handOverToRunningInstance(100);
        if (attempt == HandOver::Taken) {
            alreadyRunning = true;
            return;
        }
        if (attempt == HandOver::NotTaken || deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    // The holder never listened, or took nothing.
    refuseStart();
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
    QLocalSocket socket;
    socket.connectToServer(channelPath(serverName), QIODevice::ReadWrite);
    if (!socket.waitForConnected(waitMs))
        return HandOver::NoAnswer;
    // The kernel takes a connection and its bytes for a stopped listener
    // too, which will never answer: no need to wait for it.
    if (LocalPeer::isStopped(LocalPeer::processId(socket.socketDescriptor()))) {
        socket.abort();
        return HandOver::NotTaken;
    }
    const QStringList args = QCoreApplication::arguments();
    const QString text = args.size() >= 2 ? args.last() : QString();
    const QDeadlineTimer deadline(kAnswerWaitMs);
    socket.write(text.toUtf8() + endOfHandOver);
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            break;
    }
    // Only an answer counts: a connection the kernel accepted, or one
    // dropped unanswered, says nothing about an instance that runs.
    while (socket.bytesAvailable() == 0 && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    char answer = 0;
    const bool taken = socket.getChar(&answer) && answer == handOverTaken;
    socket.abort();
    return taken ? HandOver::Taken : HandOver::NotTaken;
}

void SingleApplication::startInstanceServer()
{
    localServer = new QLocalServer(this);
    localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(localServer, &QLocalServer::newConnection, this, &SingleApplication::newLocalConnection);
    listenOnChannel();
    auto *watch = new QTimer(this);
    watch->setInterval(kListenCheckMs);
    connect(watch, &QTimer::timeout, this, &SingleApplication::keepListening);
    watch->start();
}

bool SingleApplication::listenOnChannel()
{
    const QString path = channelPath(serverName);
    if (localServer->listen(path))
        return true;
    if (!instanceLock) {
        if (localServer->serverError() != QAbstractSocket::AddressInUseError)
            return false;
        // Left behind by an instance that crashed: nobody answered on it.
        QLocalServer::removeServer(path);
        return localServer->listen(path);
    }
    // This instance holds the lock, so whatever sits at the path is left
    // over: a stale socket, a file, or an empty folder.
    const QFileInfo there(path);
    if (there.isDir() && !there.isSymLink())
        QDir().rmdir(path);
    else
        QLocalServer::removeServer(path);
    return localServer->listen(path);
}

void SingleApplication::keepListening()
{
    if (localServer && !localServer->isListening())
        listenOnChannel();
}

void SingleApplication::newLocalConnection()
{
    while (QLocalSocket *connection = localServer->nextPendingConnection()) {
        if (openConnections >= kMaxOpenConnections) {
            connection->abort();
            connection->deleteLater();
            continue;
        }
        // The text itself is not used: the start is answered once its
        // message is in, and the connection goes when the peer is done or
        // after a second, without blocking.
        ++openConnections;
        connect(connection, &QObject::destroyed, this, [this]() { --openConnections; });
        connect(connection, &QLocalSocket::readyRead, this, [connection]() { answerStart(connection); });
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        QTimer::singleShot(1000, connection, &QObject::deleteLater);
        // What came before the signals were connected.
        answerStart(connection);
    }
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
    // Closes once the answer is written.
    connection->disconnectFromServer();
}
