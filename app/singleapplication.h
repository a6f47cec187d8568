#pragma once

#include <QApplication>

#include <memory>

class QLocalServer;
class InstanceLock;
class RecordFolderLock;

// The application object; makes sure that only one instance runs. The first
// instance holds a lock file in the per-user runtime folder for as long as
// it lives and listens on a local socket beside it. A second start hands
// its last argument over on the socket when it can and reports
// instanceAlreadyRunning(); the lock, not the socket, decides, so a socket
// that is missing, flooded or blocked by a folder never lets a second
// instance run. The instance also holds the record folder's lock, so two
// sessions with their own runtime folders but the same records are one
// instance too: the later one ends as a second start.
//
// A second start either hands over to a running instance, which takes the
// text, or finds the records held by an instance that takes nothing: one in
// another session, a stopped one, or one that leaves the text unread. The
// program tells the candidate about the latter instead of ending silently.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    SingleApplication(int &argc, char **argv);
    ~SingleApplication() override;

    // True for every second start, handed over or not.
    bool instanceAlreadyRunning() const;
    // True when another instance holds the records (or this session's
    // instance lock) but took no hand-over.
    bool handOverRefused() const;

    // The channel's socket path: the executable's file name inside the
    // per-user runtime folder (which only the user can enter).
    static QString channelPath(const QString &serverName);
    // The instance lock beside it: <channel path>.lock.
    static QString lockPath(const QString &serverName);

private slots:
    void newLocalConnection();
    void keepListening();

private:
    void connectToRunningInstance();
    void startInstanceServer();
    bool listenOnChannel();
    // Takes the record folder's lock for the instance's life; false when
    // another process holds it.
    bool holdRecordFolder();
    enum class HandOver {
        NoAnswer, // nobody listens on the channel (yet)
        Taken,    // a running instance has the text
        NotTaken, // an instance listens but is stopped or left the text unread
    };
    // Connects to the running instance within `waitMs`, writes the last
    // argument and waits a little for the instance to take it.
    HandOver handOverToRunningInstance(int waitMs);
    void refuseStart();

    QString serverName;
    bool alreadyRunning = false;
    bool refused = false;
    QLocalServer *localServer = nullptr;
    std::unique_ptr<InstanceLock> instanceLock;
    std::unique_ptr<RecordFolderLock> recordsLock;
    int openConnections = 0;
};
