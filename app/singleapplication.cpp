#include "app/singleapplication.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    serverName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    connectToRunningInstance();
}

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

void SingleApplication::connectToRunningInstance()
{
    alreadyRunning = false;
    QLocalSocket socket;
    socket.connectToServer(channelPath(serverName), QIODevice::ReadWrite);
    if (!socket.waitForConnected(500)) {
        startInstanceServer();
        return;
    }
    alreadyRunning = true;
    const QStringList args = QCoreApplication::arguments();
    QTextStream stream(&socket);
    stream.setCodec("UTF-8");
    stream << (args.size() >= 2 ? args.last() : QString());
    stream.flush();
    if (socket.bytesToWrite() > 0)
        socket.waitForBytesWritten(30000);
    socket.disconnectFromServer();
}

void SingleApplication::startInstanceServer()
{
    const QString path = channelPath(serverName);
    localServer = new QLocalServer(this);
    localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(localServer, &QLocalServer::newConnection, this, &SingleApplication::newLocalConnection);
    if (!localServer->listen(path)
        && localServer->serverError() == QAbstractSocket::AddressInUseError) {
        // Left behind by an instance that crashed: nobody answered on it.
        QLocalServer::removeServer(path);
        localServer->listen(path);
    }
}

void SingleApplication::newLocalConnection()
{
    QLocalSocket *connection = localServer->nextPendingConnection();
    if (!connection)
        return;
    // Nothing received is used: the connection is dropped once the peer is
    // done or after a second, without reading and without blocking.
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    QTimer::singleShot(1000, connection, &QObject::deleteLater);
}
