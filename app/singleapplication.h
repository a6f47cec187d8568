#pragma once

#include "platform/channelfolder.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;
class RecordFolderLock;

// The application object; makes sure that only one instance runs. The first
// instance holds a lock file in the per-user runtime folder for as long as
// it lives and listens on a local socket beside it. A second start hands
// its last argument over on the socket when it can and reports
// instanceAlreadyRunning(); the lock, not the socket, decides, so a socket
// that is missing, flooded, replaced or blocked by a folder never lets a
// second instance run, and something else listening at the socket's path
// while nobody holds the lock never keeps the first one from running. The
// instance also holds the record folder's lock, so two sessions with their
// own runtime folders but the same records are one instance too: the later
// one ends as a second start.
//
// A second start either hands over to a running instance, which answers
// once its event loop has handled the message, or finds the records held
// by an instance that takes nothing: one in another session, a stopped or
// hung one (no answer within 5 s), or one it could not reach within 10 s.
// A connection dropped unanswered (the instance's limit of connections, an
// instance on its way out) or one to a listener that loses the channel's
// path meanwhile is tried again within that time. Who listens is judged by
// the answer alone, never by process ids, which the lock file only hints
// at. An instance that holds the lock but could not open its channel (its
// path too long for a socket, a runtime folder it cannot write) says so in
// its lock file, tries again after growing pauses, and a start then tells
// at once that the program runs out of its reach. The program tells the
// candidate about a refused start instead of ending silently.
//
// Nothing another user made is trusted: the channel and the lock live only
// in a folder of the user's own that no one else may enter, used only as
// the folder that was checked (ChannelFolder); a start connects only to a
// socket of its own user's, talks only to one that greets it as the
// instance does, and reads only lock files of its own user's. A listener
// that is not the instance, whatever it says, is waited out as a silent
// one. Where no such folder can be had, the record folder's lock alone
// makes one instance, which runs without a channel, and a later start says
// that it runs out of reach (a start with no record folder to lock either
// says what is in the way and ends: nothing could tell it from a second
// one). So does a start whose folder's name others
// could have taken, when the records' holder takes no lock there: an
// instance whose folder went from such a name runs on without a channel
// until a folder there is one a first start would use (ChannelFolder::
// foundAgain), which it takes back within its check.
//
// Where the lock file's name is taken by something the program did not
// put there, that is left whole: the instance runs without its channel,
// holding the folder's own lock, which every instance holds with its
// folder, so that a later start, whatever its records, says which file is
// in the way and ends; once the name is free, the instance takes the lock
// file at its check.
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
    // True when the refused start found this session's instance running
    // without a channel it could reach.
    bool instanceUnreachable() const;
    // What stood in the channel's way when that refused the start: the
    // lock file's name, taken by something the program did not put there,
    // beside an instance that runs (instanceUnreachable()); or, where no
    // start could tell whether an instance runs (no folder for the channel
    // and no record folder to lock), the channel's folder looked for.
    // Empty otherwise.
    QString channelBlockedBy() const;

    // The hand-over on the channel: the running instance greets every
    // connection of its user's with `instanceGreeting`; only then does a
    // start, having checked that the socket is its user's, write its last
    // argument (UTF-8, perhaps empty) and `endOfHandOver`; the instance
    // answers `handOverTaken` once its event loop has handled it.
    static constexpr char instanceGreeting[] = "zelk instance\n";
    static constexpr char endOfHandOver = '\0';
    static constexpr char handOverTaken = '\x06';

    // Where a start now finds the channel's socket (see ChannelFolder):
    // the executable's file name inside the per-user runtime folder, or
    // inside <temporary folder>/<name>-<user id>. Empty when no folder can
    // be had: there is then no channel.
    static QString channelPath(const QString &serverName);
    // The instance lock beside it: <channel path>.lock; empty without one.
    static QString lockPath(const QString &serverName);

    // The end of the event loop: the channel closes, so that a start from
    // now on waits for the lock instead of for an answer.
    void stopListening();

private slots:
    void newLocalConnection();
    void keepListening();

private:
    void connectToRunningInstance();
    void startInstanceServer();
    bool listenOnChannel();
    // Lets go of the channel's folder, once its name leads elsewhere.
    void leaveChannelFolder();
    // Writes into the lock file whether a start can reach this instance.
    void tellReachability();
    // Takes the record folder's lock for the instance's life: held, held by
    // another process, or none to hold (no record folder can be made or
    // locked).
    enum class RecordsHold { Held, HeldByOther, NoLock };
    RecordsHold holdRecordFolder();
    // Where the lock file's name is taken by something else: the folder's
    // own lock decides, and a start that finds it held says what is in the
    // way.
    void runBesideBlockedLockFile();
    // Where no channel and lock can be made safe: the record folder's lock
    // alone decides; a start that finds it held is refused as out of reach,
    // and one that finds none to hold says that `inTheWay` is.
    void runByRecordsLockAlone(const QString &inTheWay);
    enum class HandOver {
        NoAnswer, // nobody to reach: nothing listens, something that is not
                  // the lock's holder listens, or the connection was dropped
        Taken,    // a running instance answered
        NotTaken, // the instance took the message but gave no answer
                  // (stopped, hung, or a socket whose owner is gone)
    };
    // Connects within `waitMs`, writes the last argument and waits up to 5 s
    // for the instance's answer.
    HandOver handOverToRunningInstance(int waitMs);
    // Answers a start whose whole message has come in.
    static void answerStart(QLocalSocket *connection);
    void dropConnection(QLocalSocket *connection);
    void refuseStart(bool cannotReach, const QString &inTheWay = QString());

    QString serverName;
    bool alreadyRunning = false;
    bool refused = false;
    bool unreachable = false;
    QString blockedBy;
    QLocalServer *localServer = nullptr;
    QTimer *listenWatch = nullptr;
    // The folder the lock and the channel are in; none when no folder
    // can be had. The server listens through it, so it goes after the
    // server.
    std::unique_ptr<ChannelFolder> channelFolder;
    // The name of the instance's folder: the only one it looks at again.
    QString channelFolderName;
    // Which file the socket's name named when the server began to listen;
    // none when that was not a socket of the user's.
    ChannelFolder::Entry channelSocket;
    // Failed listens in a row, and when the next may be tried.
    int listenFailures = 0;
    QDeadlineTimer nextListenTry;
    std::unique_ptr<InstanceLock> instanceLock;
    // The lock on the channel's folder itself, held with it (see
    // ChannelFolder::lockFolder); and, while the instance has no folder,
    // the one on a folder at its name that a start would use.
    std::unique_ptr<InstanceLock> folderLock;
    std::unique_ptr<InstanceLock> unusedFolderLock;
    std::unique_ptr<RecordFolderLock> recordsLock;
    // Open connections, oldest first.
    QList<QLocalSocket *> openConnections;
};
