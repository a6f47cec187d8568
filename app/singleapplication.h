#pragma once

#include <QApplication>

#include <memory>

class QLocalServer;
class QLocalSocket;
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
// A second start either hands over to a running instance, which answers
// once its event loop has handled the message, or finds the records held
// by an instance that answers nothing within 5 s: one in another session,
// a stopped or hung one, or a socket whose owner is gone. The program
// tells the candidate about the latter instead of ending silently.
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

    // The hand-over on the channel: a start writes its last argument
    // (UTF-8, perhaps empty) and `endOfHandOver`; the running instance
    // answers `handOverTaken` once its event loop has handled it.
    static constexpr char endOfHandOver = '\0';
    static constexpr char handOverTaken = '\x06';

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
        Taken,    // a running instance answered
        NotTaken, // something listens but gave no answer (stopped, hung, gone)
    };
    // Connects to the running instance within `waitMs`, writes the last
    // argument and waits up to 5 s for the instance's answer.
    HandOver handOverToRunningInstance(int waitMs);
    // Answers a start whose whole message has come in.
    static void answerStart(QLocalSocket *connection);
    void refuseStart();

    QString serverName;
    bool alreadyRunning = false;
    bool refused = false;
    QLocalServer *localServer = nullptr;
    std::unique_ptr<InstanceLock> instanceLock;
    std::unique_ptr<RecordFolderLock> recordsLock;
    int openConnections = 0;
};
