#include "app/singleapplication.h"

#include "platform/instancelock.h"
#include "platform/recordfolderlock.h"
#include "platform/recordlocation.h"
#include "store/recorddatabasefiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>
#include <QTimer>

namespace {

// How long a start that lost the lock race keeps trying to reach the
// winner, which may still be on its way to listening.
const int kHandOverRetryMs = 3000;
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
    if (handOverToRunningInstance(500)) {
        alreadyRunning = true;
        return;
    }
    // Nobody answered on the socket. The lock decides who is first: a dead
    // process holds no lock, a live holder means an instance runs (perhaps
    // still starting, or without its socket).
    instanceLock = std::make_unique<InstanceLock>();
    const InstanceLock::Result result = instanceLock->tryLock(lockPath(serverName));
    if (result != InstanceLock::Result::HeldByOther && !holdRecordFolder()) {
        // Another session (its own runtime folder) works on these records.
        instanceLock.reset();
        alreadyRunning = true;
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
    alreadyRunning = true;
    const QDeadlineTimer deadline(kHandOverRetryMs);
    while (!handOverToRunningInstance(100) && !deadline.hasExpired())
        QThread::msleep(50);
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

bool SingleApplication::handOverToRunningInstance(int waitMs)
{
    QLocalSocket socket;
    socket.connectToServer(channelPath(serverName), QIODevice::ReadWrite);
    if (!socket.waitForConnected(waitMs))
        return false;
    const QStringList args = QCoreApplication::arguments();
    QTextStream stream(&socket);
    stream.setCodec("UTF-8");
    stream << (args.size() >= 2 ? args.last() : QString());
    stream.flush();
    if (socket.bytesToWrite() > 0)
        socket.waitForBytesWritten(30000);
    socket.disconnectFromServer();
    return true;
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
        // Nothing received is used: the connection is dropped once the peer
        // is done or after a second, without reading and without blocking.
        ++openConnections;
        connect(connection, &QObject::destroyed, this, [this]() { --openConnections; });
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        QTimer::singleShot(1000, connection, &QObject::deleteLater);
    }
}
