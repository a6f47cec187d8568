#pragma once

#include <QApplication>

class QLocalServer;

// The application object; makes sure that only one instance runs. A second
// start finds the first over a local socket in the per-user runtime folder,
// hands over its last argument and reports instanceAlreadyRunning().
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(int &argc, char **argv);

    bool instanceAlreadyRunning() const;

    // The channel's socket path: the executable's file name inside the
    // per-user runtime folder (which only the user can enter).
    static QString channelPath(const QString &serverName);

private slots:
    void newLocalConnection();

private:
    void connectToRunningInstance();
    void startInstanceServer();

    QString serverName;
    bool alreadyRunning = false;
    QLocalServer *localServer = nullptr;
};
