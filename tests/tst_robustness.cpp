// Records are never silently lost: damaged or missing banks and record
// databases, full disks, read-only files, killed processes, and the
// single-instance guard under stress.
#include "app/homescreen.h"
#include "app/programstart.h"
#include "app/singleapplication.h"
#include "books/mockcollectionbook.h"
#include "books/mockwrongbook.h"
#include "mocktest/essayscreen.h"
#include "mocktest/examrunner.h"
#include "mocktest/orderchoice.h"
#include "mocktest/paperlist.h"
#include "platform/appsettings.h"
#include "platform/cryptoondemand.h"
#include "platform/instancelock.h"
#include "platform/localpeer.h"
#include "platform/recordlocation.h"
#include "platform/sqlitecipherdriver.h"
#include "platform/usersowngroup.h"
#include "practice/practicelist.h"
#include "practice/practicerunner.h"
#include "question/questionview.h"
#include "results/mockscorereport.h"
#include "results/practicescorereport.h"
#include "rules/essayflow.h"
#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/examsession.h"
#include "store/paperstore.h"
#include "store/programend.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recorddatabaseerror.h"
#include "store/recorddatabasefiles.h"
#include "store/recordpreparation.h"
#include "store/recordschema.h"
#include "store/sectionorder.h"
#include "support/brokencrypto.h"
#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/filesizelimit.h"
#include "support/fixturebuilder.h"
#include "support/foldersnapshot.h"
#include "support/listviewdriver.h"
#include "support/paperdriver.h"
#include "support/processrecords.h"
#include "support/recordfileholder.h"
#include "support/screentesthelpers.h"
#include "support/stalleddisk.h"
#include "support/testenvironment.h"
#include "ui/uistate.h"
#include "vocabulary/sentencebook.h"
#include "vocabulary/vocabularywindows.h"
#include "vocabulary/wordbook.h"
#include "vocabulary/worddrill.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QAbstractItemView>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <sqlite3.h>
#include <thread>
#include <sys/file.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// True when something listens at the local socket `path`.
bool channelAnswers(const QString &path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool connected = probe.waitForConnected(200);
    probe.abort();
    return connected;
}

// The state letter of process `pid` ("T" once it is stopped), read from
// the kernel's own record of it.
QByteArray processState(qint64 pid)
{
    const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const int nameEnd = stat.lastIndexOf(')');
    return nameEnd < 0 ? QByteArray() : stat.mid(nameEnd + 2, 1);
}

// A socket listening at `path` whose owner, the process the kernel names
// to whoever connects, has ended: that process only made it listen and
// exited; this one keeps it, as a child of a crashed instance might. The
// descriptor, or -1.
int listenWithGoneOwner(const QString &path)
{
    QLocalServer::removeServer(path);
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        // Only async-signal-safe calls in the child of a threaded process.
        const pid_t owner = ::fork();
        if (owner == 0)
            ::_exit(::listen(fd, 16) == 0 ? 0 : 1);
        int status = 0;
        if (owner > 0 && ::waitpid(owner, &status, 0) == owner && WIFEXITED(status)
            && WEXITSTATUS(status) == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}

// The channel of an instance of this test program (named after it).
QString childChannel(const QString &runtimeFolder = QString())
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return runtimeFolder.isEmpty() ? SingleApplication::channelPath(name) : runtimeFolder + '/' + name;
}

// The instance lock of that channel.
QString childLockPath()
{
    return SingleApplication::lockPath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

// The process that listens at the local socket `path`, as the kernel names
// it to whoever connects; -1 when nothing does.
qint64 listeningProcess(const QString &path)
{
    QLocalSocket probe;
    probe.connectToServer(path);
    const qint64 pid = probe.waitForConnected(200) ? LocalPeer::processId(probe.socketDescriptor()) : -1;
    probe.abort();
    return pid;
}

// Two users of the machine besides root, by number only (no entry in the
// user database is needed): the candidate, and another user sharing the
// temporary folder.
const uint kCandidateUser = 65534;
const uint kOtherUser = 65533;

// The bound of every wait on the two users' programs: generous, so that it
// holds with the suite run beside a full build.
const int kTwoUsersWaitMs = 60000;

// Waits until a process opens the file at `path` for reading and closes it
// again (what a start does when it reads who holds a lock), up to
// `timeoutMs`; false when none did.
bool waitForReadOf(const QString &path, int timeoutMs)
{
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0)
        return false;
    const auto closeWatch = qScopeGuard([watch]() { ::close(watch); });
    if (::inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_CLOSE_NOWRITE) < 0)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        pollfd ready = {watch, POLLIN, 0};
        if (::poll(&ready, 1, 50) > 0)
            return true;
        QCoreApplication::processEvents();
    }
    return false;
}

// How many folders are made in `folder` within `ms` (each listen of a
// local server that only its user may reach makes one to bind in).
int foldersMadeWithin(const QString &folder, int ms)
{
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0)
        return -1;
    const auto closeWatch = qScopeGuard([watch]() { ::close(watch); });
    if (::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE) < 0)
        return -1;
    int made = 0;
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        pollfd ready = {watch, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        alignas(inotify_event) char buffer[4096];
        const ssize_t length = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_ISDIR)
                ++made;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return made;
}

// What a child printed on the line that starts with `key` ("key word ..."),
// split at spaces after the key; empty when there is no such line.
QStringList childReport(const QByteArray &output, const char *key)
{
    for (const QByteArray &line : output.split('\n')) {
        QList<QByteArray> words = line.trimmed().split(' ');
        if (!words.isEmpty() && words.first() == key) {
            QStringList report;
            for (int i = 1; i < words.size(); ++i)
                report << QString::fromUtf8(words.at(i));
            return report;
        }
    }
    return {};
}

// What the record file at `records` holds of paper 1's essay: its draft
// ("<none>" without one) and its handed-in answer with its mark, read past
// the program; empty when the file cannot be read.
struct StoredEssay
{
    QString draft;
    QString handedIn;
    QString answered;
    QString integrity;
};

StoredEssay storedEssay(const QString &records, const QString &passPhrase)
{
    StoredEssay stored;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("SQLITECIPHER", "zelk-stored-essay");
        db.setDatabaseName(records);
        db.setPassword(passPhrase);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("pragma integrity_check") && query.next())
                stored.integrity = query.value(0).toString();
            if (query.exec("select Essay from EssayDraft where TestId = 1"))
                stored.draft = query.next() ? query.value(0).toString() : QStringLiteral("<none>");
            if (query.exec(
                    "select PersonalAnswer, Answered from TestContext where TestId = 1 and Q_number = 1")
                && query.next()) {
                stored.handedIn = query.value(0).toString();
                stored.answered = query.value(1).toString();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("zelk-stored-essay");
    return stored;
}

// Texts travel from a child as base64, so that line ends stay inside them.
QString fromChildText(const QString &base64)
{
    return QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1()));
}

// Now, in ms of the machine's monotonic clock: one clock for every process,
// so that the moments a child tells compare with the test's own.
qint64 monotonicNowMs()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

int fileMode(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Makes `path` a damaged database of the given kind, starting from a good
// one built with `passPhrase`.
bool damageDatabase(const QString &path, const QString &kind, const QString &passPhrase)
{
    if (kind == "missing")
        return !QFile::exists(path) || QFile::remove(path);
    if (kind == "empty")
        return writeBytes(path, QByteArray());
    if (kind == "random") {
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        for (char &c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        return writeBytes(path, noise);
    }
    {
        FixtureBuilder good(path, kind == "other phrase" ? QStringLiteral("999999") : passPhrase);
        good.addPaper("Paper");
        if (!good.ok())
            return false;
        if (kind == "missing table" && !good.exec("drop table Juziben"))
            return false;
    }
    if (kind == "truncated")
        return writeBytes(path, readBytes(path).left(3000));
    if (kind == "plain") {
        const QString name = "zelk-decrypt";
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("SQLITECIPHER", name);
            db.setDatabaseName(path);
            db.setPassword(passPhrase);
            db.setConnectOptions("QSQLITE_REMOVE_KEY");
            ok = db.open();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }
    return true;
}

} // namespace

class tst_robustness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void damagedBankIsNotCopied_data();
    void damagedBankIsNotCopied();
    void damagedRecordDatabaseIsLeftAlone_data();
    void damagedRecordDatabaseIsLeftAlone();
    void homeScreenStaysWithMessage();
    void fullDiskDuringFirstCopy();
    void firstCopyKilledAtEachStep_data();
    void firstCopyKilledAtEachStep();
    void markerNotWrittenLeavesNoCopy();
    void fileModes();
    void answerNotSavedIsNotShown_data();
    void answerNotSavedIsNotShown();
    void recordNotSavedIsNotShown_data();
    void recordNotSavedIsNotShown();

    void missingCryptoLibraryKeepsHome_data();
    void missingCryptoLibraryKeepsHome();

    void simultaneousStartsRunOneInstance();
    void sessionsSharingRecordsRunOneInstance();
    void secondStartTellsWhenRecordsAreHeld_data();
    void secondStartTellsWhenRecordsAreHeld();
    void homeClosedWhileRecordsArePrepared();
    void programEndWaitsForKeepsBounded_data();
    void programEndWaitsForKeepsBounded();
    void menuExitKeepsEssayOnHeldFile_data();
    void menuExitKeepsEssayOnHeldFile();
    void programEndBoundCountedOnce_data();
    void programEndBoundCountedOnce();
    void folderAtSocketPath();
    void socketRemovedAsItIsPlaced();
    void folderMadeAgainTakenBackOnlyWithItsLock_data();
    void folderMadeAgainTakenBackOnlyWithItsLock();
    void instanceWithoutChannelIsTold_data();
    void instanceWithoutChannelIsTold();
    void idleInstanceWarnsOnce_data();
    void idleInstanceWarnsOnce();
    void connectionFlood();
    void anotherUsersObjectsAreNeverTrusted_data();
    void anotherUsersObjectsAreNeverTrusted();
    void blockedLockFileKeepsOneInstance_data();
    void blockedLockFileKeepsOneInstance();
    void noWayToTellInstancesApart_data();
    void noWayToTellInstancesApart();
    void checksThatWalkTheAccounts_data();
    void checksThatWalkTheAccounts();
    void channelFolderTakenFromRunningInstance_data();
    void channelFolderTakenFromRunningInstance();
    void anotherUsersConnectionIsDropped();

private:
    void useFreshFolders();
    QString programPath() const;
    QProcessEnvironment programEnvironment() const;
    QProcess *startProgram(const QStringList &arguments = {}, const QString &wrapper = QString());
    // This test program again, as the child `mode` (see main), perhaps run
    // by `wrapper` (a program and its arguments before the child's path).
    QProcess *startChild(const QString &mode, const QStringList &arguments = {},
                         const QProcessEnvironment &extra = QProcessEnvironment(),
                         const QStringList &wrapper = {},
                         QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);
    // Whether a child can run in a process-id namespace of its own.
    static bool ownPidNamespaceAvailable();
    // A runtime folder of another session.
    QString otherRuntimeFolder() const;
    // Starts the program's start beside what runs on the child channel and
    // checks that it hands over, or says that the records are held.
    // `meanwhile` runs once the start was launched.
    void checkSecondStart(bool otherSession, const QStringList &arguments, const QString &outcome,
                          const QStringList &wrapper = {}, const std::function<void()> &meanwhile = {});
    // A start that finds this session's instance without a channel: it says
    // that the program runs, out of its reach, and ends with a failure.
    void checkOutOfReach(QProcess *second);
    // Ends one program as the candidate would (terminated; killed if it
    // stays), or all of them.
    static void endProgram(QProcess *process);
    void stopPrograms();
    int runningCount() const;

    std::unique_ptr<TestEnvironment> env;
    QList<QProcess *> programs;
    int folderCount = 0;
    // Where children start; the work folder when empty.
    QString childWorkFolder;
    // What children run; this test program when empty.
    QString childProgram;
    // This test program where other users can run it (perhaps a copy in a
    // folder open to them); empty when root cannot switch to them here.
    QString programForOtherUsers();
    std::unique_ptr<QTemporaryDir> copyForOtherUsers;

    // Two unprivileged users sharing a temporary folder: the candidate, who
    // runs the program, and another user.
    struct TwoUsers
    {
        // The shared temporary folder (open to all, sticky as /tmp is or
        // not), and in it the folder the candidate's program falls back to
        // and Qt's own fallback.
        QString temp;
        QString fallback;
        QString qtFallback;
        // A folder of the candidate's outside it, holding files named as the
        // channel's socket and lock file are, one of them open to all, a
        // file with two names and a file of the other user's; and another
        // such folder inside it, which the other user can move to another
        // name there where it is not sticky.
        QString victim;
        QString movable;
        QProcessEnvironment candidate;
        QStringList asCandidate;
        QStringList asOther;
    };
    // Sets them up; children run as either from then on. The test skips
    // first where root cannot switch users.
    void setUpTwoUsers(TwoUsers &users, bool stickyTemp);
    // Their folders, removed once the programs that use them have ended.
    std::unique_ptr<QTemporaryDir> twoUsersFolder;
    // Another user's objects, of `kind` (see runPlanterChild), at `at` (the
    // candidate's fallback when empty); prints "planted" once they are
    // there.
    QProcess *startPlanter(const TwoUsers &users, const QString &kind, bool takeQtFallback,
                           const QString &at = QString());
    // The candidate's program, and the channel it found (false when it
    // said none in time).
    bool startCandidateInstance(const TwoUsers &users, QProcess **first, QString *channel);
    // Gives the candidate's programs an account database of the test's own,
    // in which the candidate's group is named after the candidate and the
    // other user has it as its primary group (`asPrimary`) or is listed in
    // it; the other user's programs run in that group from then on.
    void shareCandidatesGroup(TwoUsers &users, bool asPrimary);
    // Whether a child can be given an account database of the test's own.
    static bool ownAccountsAvailable();
    // Files of an account database in `folder` where this user's group is
    // its own (named after it, listing no one, no other account's primary
    // group), and the program run on them: what runs a child there.
    static QStringList withOwnAccounts(const QString &folder);
};

void tst_robustness::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    ::umask(022); // the usual mask: modes below then show what the code chose
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    useScreenTestSettings(*env);
}

void tst_robustness::init()
{
    resetProcessRecords();
    useFreshFolders();
}

void tst_robustness::cleanup()
{
    closeEveryScreen();
    stopPrograms();
    twoUsersFolder.reset();
    childWorkFolder.clear();
    childProgram.clear();
}

void tst_robustness::useFreshFolders()
{
    const QString root = env->makeFolder(QStringLiteral("case%1").arg(++folderCount));
    AppConfig::appDir = root + "/install";
    AppConfig::appDataDir = root + "/appdata";
    QVERIFY(QDir().mkpath(AppConfig::appDir + "/resource"));
    QVERIFY(QDir().mkpath(AppConfig::appDataDir));
    AppConfig::dbPassPhrase = env->passPhrase();
    AppConfig::setDatabasePaths();
}

void tst_robustness::damagedBankIsNotCopied_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind :
         {"missing", "empty", "truncated", "random", "plain", "other phrase", "missing table"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void tst_robustness::damagedBankIsNotCopied()
{
    QFETCH(QString, kind);
    QVERIFY(damageDatabase(AppConfig::shippedDbPath, kind, env->passPhrase()));
    const QByteArray bankBefore = readBytes(AppConfig::shippedDbPath);

    QString message;
    int migrations = 0;
    const ProvisionOutcome outcome = provisionRecordDatabase([&]() { return ++migrations > 0; }, &message);
    QCOMPARE(int(outcome), int(ProvisionOutcome::BankUnusable));
    QVERIFY(!provisionLetsListOpen(outcome));
    QCOMPARE(migrations, 0);
    QVERIFY2(message.contains(QDir::toNativeSeparators(AppConfig::shippedDbPath)), qPrintable(message));
    QVERIFY(!message.contains(env->passPhrase()));
    QVERIFY(!QFile::exists(AppConfig::recordDbPath));
    QVERIFY(!QFile::exists(AppConfig::versionMarkerPath()));
    QCOMPARE(readBytes(AppConfig::shippedDbPath), bankBefore);

    // Once the bank is mended the first copy goes ahead.
    QFile::remove(AppConfig::shippedDbPath);
    QVERIFY(damageDatabase(AppConfig::shippedDbPath, "good", env->passPhrase()));
    QCOMPARE(int(provisionRecordDatabase([]() { return true; })), int(ProvisionOutcome::Copied));
    QVERIFY(FixtureBuilder::canOpen(AppConfig::recordDbPath, env->passPhrase()));
}

void tst_robustness::damagedRecordDatabaseIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"truncated", "random", "plain", "other phrase", "folder"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void tst_robustness::damagedRecordDatabaseIsLeftAlone()
{
    QFETCH(QString, kind);
    QVERIFY(damageDatabase(AppConfig::shippedDbPath, "good", env->passPhrase()));
    const QString folder = AppConfig::recordFolder();
    QVERIFY(QDir().mkpath(folder));
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(AppConfig::recordDbPath + "/inside"));
        QVERIFY(writeBytes(AppConfig::recordDbPath + "/inside/note.txt", "the candidate's"));
    } else {
        QVERIFY(damageDatabase(AppConfig::recordDbPath, kind, env->passPhrase()));
    }
    // An old marker: a careless program would migrate over it.
    QVERIFY(FixtureBuilder::writeVersionMarker(folder, "101"));
    const auto before = folderSnapshot(folder);

    QString message;
    int migrations = 0;
    const ProvisionOutcome outcome = provisionRecordDatabase([&]() { return ++migrations > 0; }, &message);
    QCOMPARE(int(outcome), int(ProvisionOutcome::RecordUnusable));
    QCOMPARE(migrations, 0);
    QVERIFY2(message.contains(QDir::toNativeSeparators(AppConfig::recordDbPath)), qPrintable(message));
    QCOMPARE(folderSnapshot(folder), before);
    if (kind == "folder")
        QCOMPARE(readBytes(AppConfig::recordDbPath + "/inside/note.txt"), QByteArray("the candidate's"));
}

void tst_robustness::homeScreenStaysWithMessage()
{
    QVERIFY(damageDatabase(AppConfig::shippedDbPath, "truncated", env->passPhrase()));
    QPointer<MainWindow> home = new MainWindow(nullptr);
    QPushButton *testButton = namedButton(home, "testButton");
    QVERIFY(testButton);
    DialogDriver driver;
    driver.clickButton("btnOk");
    const bool kept = survivesInEventLoop([testButton]() { testButton->click(); },
                                          [&driver]() { return driver.hasHandled(); });
    QVERIFY(kept);
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());
    QVERIFY2(driver.dialogText().contains(QDir::toNativeSeparators(AppConfig::shippedDbPath)),
             qPrintable(driver.dialogText()));
    // No list opened on an empty record: the home screen is still there.
    QVERIFY(home);
    QVERIFY(home->isVisible());
    QCOMPARE(openScreens().size(), 1);
    QVERIFY(!QFile::exists(AppConfig::recordDbPath));
}

void tst_robustness::fullDiskDuringFirstCopy()
{
    {
        FixtureBuilder bank(AppConfig::shippedDbPath, env->passPhrase());
        for (int i = 0; i < 3; ++i)
            bank.addPaper(QStringLiteral("Paper %1").arg(i));
        QVERIFY(bank.ok());
    }
    const qint64 bankSize = QFileInfo(AppConfig::shippedDbPath).size();
    QVERIFY(bankSize > 16 * 1024);
    QString message;
    ProvisionOutcome outcome;
    {
        FileSizeLimit limit(rlim_t(bankSize / 2));
        QVERIFY(limit.isActive());
        outcome = provisionRecordDatabase([]() { return true; }, &message);
    }
    QCOMPARE(int(outcome), int(ProvisionOutcome::CopyFailed));
    QVERIFY2(message.contains(recordFailureText(RecordFailure::DiskFull)), qPrintable(message));
    QVERIFY(message.contains(QDir::toNativeSeparators(AppConfig::recordDbPath)));
    // Nothing half-written is left to be taken for records later.
    QVERIFY(!QFile::exists(AppConfig::recordDbPath));
    QVERIFY(!QFile::exists(AppConfig::versionMarkerPath()));
    QCOMPARE(QDir(AppConfig::recordFolder()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

void tst_robustness::firstCopyKilledAtEachStep_data()
{
    QTest::addColumn<QString>("file"); // the copy the program is killed in
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("records"); // whether the killed entry leaves records
    const int started = int(CopyStep::Started);
    const int writing = int(CopyStep::Writing);
    const int written = int(CopyStep::Written);
    const int placing = int(CopyStep::Placing);
    const int placed = int(CopyStep::Placed);
    QTest::newRow("copy begun") << "ZELK.db" << started << false;
    QTest::newRow("copy half written") << "ZELK.db" << writing << false;
    QTest::newRow("copy written") << "ZELK.db" << written << false;
    QTest::newRow("marker begun") << "Version.txt" << started << false;
    QTest::newRow("marker written") << "Version.txt" << written << false;
    QTest::newRow("marker in place") << "Version.txt" << placed << false;
    QTest::newRow("copy about to be placed") << "ZELK.db" << placing << false;
    QTest::newRow("copy in place") << "ZELK.db" << placed << true;
}

// The program killed at any moment of the first entry's copy: the record
// folder then holds no records (the next entry copies again) or current
// records with their marker, never records without one (which no entry
// would migrate or complete); the next entry leaves nothing of the killed
// one behind.
void tst_robustness::firstCopyKilledAtEachStep()
{
    QFETCH(QString, file);
    QFETCH(int, step);
    QFETCH(bool, records);
    const QString bank = env->workFolder() + "/resource/ZELK.db";
    const QString folder = RecordLocation::recordFolder();
    QVERIFY(QDir(folder).removeRecursively());
    QFile::remove(bank);
    {
        FixtureBuilder shipped(bank, env->passPhrase());
        for (int p = 1; p <= 12; ++p)
            shipped.addPaper(QStringLiteral("Paper %1").arg(p));
        QVERIFY(shipped.ok());
    }
    // Several pieces, so that a copy can be killed halfway.
    QVERIFY(QFileInfo(bank).size() > 4 * 65536);

    QProcessEnvironment extra;
    extra.insert("ZELK_CHILD_KILL_AT", QStringLiteral("%1:%2").arg(file).arg(step));
    QProcess *killed = startChild("first entry", {}, extra);
    QVERIFY(killed->waitForFinished(60000));
    QCOMPARE(killed->exitStatus(), QProcess::CrashExit);
    const QString dbPath = folder + "/ZELK.db";
    const QString markerPath = folder + "/Version.txt";
    QCOMPARE(QFile::exists(dbPath), records);
    if (records)
        QCOMPARE(readBytes(markerPath), QByteArray("103"));

    // The next entry, on the same folders.
    AppConfig::appDir = env->workFolder();
    AppConfig::appDataDir = RecordLocation::appDataFolder();
    AppConfig::setDatabasePaths();
    QCOMPARE(AppConfig::recordDbPath, dbPath);
    const ProvisionOutcome outcome = provisionRecordDatabase();
    QCOMPARE(int(outcome), int(records ? ProvisionOutcome::UpToDate : ProvisionOutcome::Copied));
    QCOMPARE(readBytes(markerPath), QByteArray("103"));
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    QCOMPARE(left, (QStringList{"Version.txt", "ZELK.db"}));
    // Whole records with what the program adds to them at an entry.
    QSet<QString> names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("SQLITECIPHER", "zelk-killed-copy");
        db.setDatabaseName(dbPath);
        db.setPassword(env->passPhrase());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("pragma integrity_check") && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(query.exec("select name from sqlite_master"));
        while (query.next())
            names.insert(query.value(0).toString());
        db.close();
    }
    QSqlDatabase::removeDatabase("zelk-killed-copy");
    for (const QString &name : RecordSchema::recordTableNames() + RecordSchema::indexNames())
        QVERIFY2(names.contains(name), qPrintable(name));
}

void tst_robustness::markerNotWrittenLeavesNoCopy()
{
    QVERIFY(damageDatabase(AppConfig::shippedDbPath, "good", env->passPhrase()));
    // Something the marker cannot be written over.
    QVERIFY(QDir().mkpath(AppConfig::versionMarkerPath() + "/blocked"));
    QString message;
    QCOMPARE(int(provisionRecordDatabase([]() { return true; }, &message)),
             int(ProvisionOutcome::CopyFailed));
    QVERIFY(!message.isEmpty());
    // A copy without its marker would never be migrated: it is not kept.
    QVERIFY(!QFile::exists(AppConfig::recordDbPath));
}

void tst_robustness::fileModes()
{
    QVERIFY(damageDatabase(AppConfig::shippedDbPath, "good", env->passPhrase()));
    QVERIFY(QFile::setPermissions(AppConfig::shippedDbPath, QFile::ReadOwner | QFile::WriteOwner
                                                                | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(int(provisionRecordDatabase([]() { return true; })), int(ProvisionOutcome::Copied));
    QCOMPARE(fileMode(AppConfig::recordDbPath), 0600);
    QCOMPARE(fileMode(AppConfig::recordFolder()), 0700);

    // Settings: the store made at start is private before the first value,
    // also for a plain QSettings write such as the font dialog's.
    QFile::remove(AppSettings::fileName());
    QDir(QFileInfo(AppSettings::fileName()).absolutePath()).removeRecursively();
    QVERIFY(AppSettings::prepareUserOnlyStore());
    QCOMPARE(fileMode(AppSettings::fileName()), 0600);
    QCOMPARE(fileMode(QFileInfo(AppSettings::fileName()).absolutePath()), 0700);
    {
        QSettings direct("zelk", "zelk");
        direct.setValue("setfont/size", 15);
        direct.sync();
        QCOMPARE(direct.status(), QSettings::NoError);
    }
    QCOMPARE(fileMode(AppSettings::fileName()), 0600);
    QCOMPARE(QSettings("zelk", "zelk").value("setfont/size").toInt(), 15);
    // The pass phrase goes back for the rest of the tests.
    QVERIFY(AppSettings::setValue("database/passphrase", env->passPhrase()));
    QCOMPARE(fileMode(AppSettings::fileName()), 0600);
}

void tst_robustness::answerNotSavedIsNotShown_data()
{
    QTest::addColumn<bool>("readOnly"); // else a full disk
    QTest::newRow("read-only record database") << true;
    QTest::newRow("full disk") << false;
}

void tst_robustness::answerNotSavedIsNotShown()
{
    QFETCH(bool, readOnly);
    FixtureBuilder::PaperOptions options;
    options.testDate = "1500";
    options.questions[20] = {{"PersonalAnswer", "A"}, {"Answered", "已做"}};
    FixtureBuilder::Paper paper;
    {
        FixtureBuilder bank(AppConfig::recordDbPath, env->passPhrase());
        paper = bank.addPaper("Paper A", options);
        QVERIFY(bank.ok());
    }
    const QByteArray before = readBytes(AppConfig::recordDbPath);

    ExamSession::testId = paper.testId;
    ExamSession::testName = "Paper A";
    ExamSession::testKind = "1";
    ExamSession::activeOrder = defaultSectionOrders[0];
    ExamSession::position = 20;
    ExamSession::questionNumber = 20;
    ExamSession::clockSeconds = 1400;
    ExamSession::listOrigin = "test_List";
    connectRecordDatabase();
    if (readOnly) // a write SQLite refuses, whoever runs the program
        AppConfig::database.setConnectOptions("QSQLITE_OPEN_READONLY");
    // Read-only, the shown mark of the opening question is refused first.
    DialogDriver opening;
    if (readOnly)
        opening.clickButton("btnOk");
    QPointer<test> runner = new test(nullptr);
    runner->show();
    // The box comes over the drawn runner.
    QVERIFY(QTest::qWaitForWindowExposed(runner));
    QTRY_VERIFY(opening.isIdle());
    QCOMPARE(opening.hasHandled(), readOnly);
    if (readOnly)
        QVERIFY2(opening.dialogText().contains("做题记录未能保存"), qPrintable(opening.dialogText()));
    auto chosen = [&runner](const char *letter) {
        auto *option = runner->findChild<QPushButton *>(QLatin1String(letter));
        return option
               && option->icon().pixmap(30, 30).toImage()
                      == QIcon(":/image/radio_selected.png").pixmap(30, 30).toImage();
    };
    QVERIFY(chosen("A"));
    auto *optionB = runner->findChild<QPushButton *>("B");
    QVERIFY(optionB);

    DialogDriver driver;
    driver.clickButton("btnOk");
    {
        std::unique_ptr<FileSizeLimit> full;
        if (!readOnly)
            full = std::make_unique<FileSizeLimit>(1000);
        optionB->click();
    }
    QVERIFY(driver.hasHandled());
    QVERIFY2(driver.dialogText().contains("答案未能保存"), qPrintable(driver.dialogText()));
    if (readOnly)
        QVERIFY(driver.dialogText().contains(recordFailureText(RecordFailure::ReadOnly)));
    // The stored choice shows, not the lost one.
    QVERIFY(runner);
    QVERIFY(!chosen("B"));
    QVERIFY(chosen("A"));
    QCOMPARE(ExamSession::answerChosen, 1);

    // Next cannot pretend either: the question stays.
    DialogDriver confirm;
    confirm.clickButton("YES");
    confirm.clickButton("btnOk");
    {
        std::unique_ptr<FileSizeLimit> full;
        if (!readOnly)
            full = std::make_unique<FileSizeLimit>(1000);
        auto *next = runner->findChild<QPushButton *>("nextButton");
        QVERIFY(next);
        next->click();
    }
    QTRY_VERIFY(confirm.isIdle());
    QVERIFY(confirm.dialogText().contains("答案未能保存"));
    QCOMPARE(ExamSession::position, 20);
    QVERIFY(runner && runner->isVisible());

    delete runner.data();
    closeRecordDatabase();
    // Nothing already stored changed (the full disk came after the screen
    // had marked the question as shown and kept the seconds it opened with).
    if (readOnly)
        QCOMPARE(readBytes(AppConfig::recordDbPath), before);
    FixtureBuilder stored(AppConfig::recordDbPath, env->passPhrase());
    QCOMPARE(stored
                 .scalar("select PersonalAnswer || '|' || coalesce(Wrong, '') || '|' || coalesce(Time, '') "
                         "from TestContext where AnswerId = ?",
                         {paper.answerIds[20]})
                 .toString(),
             QStringLiteral("A||"));
    QCOMPARE(stored.scalar("select TestDate from Test where TestId = ?", {paper.testId}).toString(),
             readOnly ? QStringLiteral("1500") : QStringLiteral("1400"));
}

void tst_robustness::recordNotSavedIsNotShown_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // what the box says was not saved
    QTest::newRow("practice option") << "option"
                                     << "答案未能保存";
    QTest::newRow("practice typed answer") << "typed"
                                           << "答案未能保存";
    QTest::newRow("practice set completion") << "completion"
                                             << "答案未能保存";
    QTest::newRow("practice note") << "note"
                                   << "笔记未能保存";
    QTest::newRow("practice collect mark") << "collect"
                                           << "收藏未能保存";
    QTest::newRow("practice shown mark") << "practice shown"
                                         << "做题记录未能保存";
    QTest::newRow("mock-test shown mark") << "mock shown"
                                          << "做题记录未能保存";
    QTest::newRow("essay Next") << "essay next"
                                << "答案未能保存";
    // Closed by its frame, the essay is kept as its draft; refused, the
    // candidate is asked before the window goes (see below).
    QTest::newRow("essay closed by its frame") << "essay close"
                                               << "";
    QTest::newRow("mock-test End, seconds left") << "mock end"
                                                 << "答案未能保存";
    QTest::newRow("mock-test score") << "score"
                                     << "成绩未能保存";
    QTest::newRow("section order") << "order"
                                   << "考试题型顺序未能保存";
    QTest::newRow("paper redo") << "paper redo"
                                << "做题记录未能清除";
    QTest::newRow("practice set redo") << "set redo"
                                       << "做题记录未能清除";
    QTest::newRow("collection book cancel") << "book cancel"
                                            << "做题记录未能清除";
    QTest::newRow("wrong-answer book clear") << "book clear"
                                             << "做题记录未能清除";
    QTest::newRow("word book add") << "word add"
                                   << "生词本未能保存";
    QTest::newRow("sentence book add") << "sentence add"
                                       << "句子本未能保存";
    QTest::newRow("word book delete") << "word delete"
                                      << "生词本未能保存";
    QTest::newRow("word drill mark") << "drill mark"
                                     << "背单词标记未能保存";
}

// Every write of the candidate's records refused by a read-only database:
// the screen shows what is stored, and one box says what was not saved and
// why.
void tst_robustness::recordNotSavedIsNotShown()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // An error box: its title line, then the text.
    auto box = [](const QString &what) {
        return QStringLiteral("错误\n") + what + QStringLiteral("：")
               + recordFailureText(RecordFailure::ReadOnly) + QStringLiteral("。");
    };
    const QString expected =
        kind == "essay close"
            ? QStringLiteral("询问\n")
                  + EssayFlow::leaveUnkeptQuestion(recordFailureText(RecordFailure::ReadOnly))
            : box(message);
    using Practice = FixtureBuilder::Practice;
    FixtureBuilder::Paper paper;
    FixtureBuilder::PracticeSet reading;
    FixtureBuilder::PracticeSet math;
    {
        FixtureBuilder bank(AppConfig::recordDbPath, env->passPhrase());
        FixtureBuilder::PaperOptions paperOptions;
        paperOptions.score = "500";
        paperOptions.questions[20] = {{"PersonalAnswer", "A"},
                                      {"TrueAnswer", "E"},
                                      {"Answered", "已做"},
                                      {"Collect", "收藏"},
                                      {"Wrong", "1"}};
        paper = bank.addPaper("Paper A", paperOptions);
        FixtureBuilder::PracticeOptions readingOptions;
        readingOptions.questionCount = 3;
        readingOptions.questions[1] = {{"PersonalAnswer", "A"},
                                       {"Answered", "已做"},
                                       {"Note", "kept note"},
                                       {"Time", "12"}};
        readingOptions.questions[3] = {{"PersonalAnswer", "B"}, {"Answered", "已做"}};
        reading = bank.addPracticeSet(Practice::Reading, "Reading set", readingOptions);
        FixtureBuilder::PracticeOptions mathOptions;
        mathOptions.questionCount = 3;
        // The first question typed in.
        mathOptions.questions[1] = {{"Answer_A", ""}, {"Answer_B", ""}, {"Answer_C", ""},
                                    {"Answer_D", ""}, {"Answer_E", ""}, {"TrueAnswer", "0.25@1/4"}};
        math = bank.addPracticeSet(Practice::Math, "Math set", mathOptions);
        QCOMPARE(bank.addBookWord("apple", "苹果"), 1);
        QVERIFY(bank.addDrillWord("alpha", "first"));
        QVERIFY(bank.ok());
    }
    const QByteArray before = readBytes(AppConfig::recordDbPath);

    connectRecordDatabase();
    AppConfig::database.setConnectOptions("QSQLITE_OPEN_READONLY");
    const bool practiceKind =
        QStringList{"option", "typed", "completion", "note", "collect", "practice shown"}.contains(kind);
    const bool runnerKind = practiceKind || kind == "mock shown" || kind == "mock end";
    const bool essayKind = kind == "essay next" || kind == "essay close";
    ExamSession::locationTotal.clear();
    ExamSession::questionSeconds = 0;
    ExamSession::answerChosen = 0;

    // Every question screen marks its question shown when it opens, and
    // the report stores the score: refused too.
    DialogDriver opening;
    if (runnerKind || kind == "score")
        opening.clickButton("btnOk");
    QPointer<QWidget> screen;
    if (practiceKind) {
        const bool typedIn = kind == "typed";
        ExamSession::section = typedIn ? "Math" : "Reading";
        ExamSession::testId = typedIn ? math.testId : reading.testId;
        ExamSession::testName = "Set";
        ExamSession::questionNumber = kind == "completion" ? 3 : 1;
        ExamSession::listOrigin = "practice_List";
        screen = new practice(nullptr);
    } else {
        ExamSession::testId = paper.testId;
        ExamSession::testName = "Paper A";
        ExamSession::testKind = "1";
        ExamSession::activeOrder = defaultSectionOrders[0];
        ExamSession::position = kind == "score" || essayKind ? 1 : 21;
        ExamSession::questionNumber = ExamSession::position;
        ExamSession::listOrigin = "test_List";
        ExamSession::section = "Reading";
        if (kind == "word add" || kind == "word delete")
            screen = openWordBook();
        else if (kind == "sentence add")
            screen = openSentenceBook();
        else if (kind == "drill mark")
            screen = openWordDrill();
        else if (kind == "score")
            screen = new test_pingfen(nullptr);
        else if (kind == "mock shown" || kind == "mock end")
            screen = new test(nullptr);
        else if (essayKind)
            screen = new test_xiezuo(nullptr);
        else if (kind == "order")
            screen = new test_xuanze(nullptr);
        else if (kind == "paper redo")
            screen = new test_list(nullptr);
        else if (kind == "set redo")
            screen = new practice_list(nullptr);
        else if (kind == "book cancel")
            screen = new test_scb(nullptr);
        else
            screen = new test_ctb(nullptr);
    }
    QVERIFY(screen);
    screen->show();
    if (runnerKind || kind == "score") {
        QTRY_VERIFY(opening.isIdle());
        QVERIFY(!opening.hasFailed());
        QVERIFY(opening.hasHandled());
        QCOMPARE(opening.dialogText(), kind == "score" ? expected : box(QStringLiteral("做题记录未能保存")));
    } else {
        // Lists, books, the order choice and the essay write nothing when
        // they open.
        QVERIFY(!opening.hasHandled());
    }
    auto listView = [&screen]() -> ListTableView * {
        for (ListTableView *table : screen->findChildren<ListTableView *>()) {
            if (table->isVisibleTo(screen))
                return table;
        }
        return nullptr;
    };
    auto sameIcon = [](QPushButton *button, const char *path) {
        return button && button->icon().pixmap(30, 30).toImage() == QIcon(path).pixmap(30, 30).toImage();
    };

    auto *runner = qobject_cast<practice *>(screen.data());
    auto chosen = [runner](const char *letter) {
        auto *option = runner->questionView()->findChild<QPushButton *>(QLatin1String(letter));
        return option
               && option->icon().pixmap(30, 30).toImage()
                      == QIcon(":/image/radio_selected.png").pixmap(30, 30).toImage();
    };
    DialogDriver driver;
    if (kind == "option") {
        QVERIFY(chosen("A"));
        driver.clickButton("btnOk");
        runner->questionView()->findChild<QPushButton *>("B")->click();
        QVERIFY(!chosen("B"));
        QVERIFY(chosen("A"));
        QCOMPARE(ExamSession::answerChosen, 1);
    } else if (kind == "typed" || kind == "completion") {
        if (kind == "typed") {
            auto *edit = runner->findChild<QLineEdit *>("fillInEdit");
            QVERIFY(edit && edit->isVisible());
            QTest::keyClicks(edit, "1/4");
        }
        driver.clickButton("YES");
        driver.clickButton("btnOk");
        runner->findChild<QPushButton *>("nextButton")->click();
        QTRY_VERIFY(driver.isIdle());
        // The question stays, with what was typed, and no report opened.
        QCOMPARE(ExamSession::questionNumber, kind == "typed" ? 1 : 3);
        QVERIFY(screen && screen->isVisible());
        QVERIFY(!openScreen<practice_pingfen>());
        if (kind == "typed")
            QCOMPARE(runner->findChild<QLineEdit *>("fillInEdit")->text(), QStringLiteral("1/4"));
        else
            QCOMPARE(ExamSession::answerChosen, 1);
    } else if (kind == "note") {
        runner->findChild<QPushButton *>("noteButton")->click();
        QPointer<QWidget> note;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("noteDialog") && widget->isVisible())
                note = widget;
        }
        QVERIFY(note);
        auto *editor = note->findChild<QTextEdit *>("noteEditor");
        QCOMPARE(editor->toPlainText(), QStringLiteral("kept note"));
        editor->setPlainText("a new note");
        driver.clickButton("btnOk");
        note->findChild<QPushButton *>("saveNoteButton")->click();
        // Nothing typed is lost: the window stays with its text.
        QVERIFY(note && note->isVisible());
        QCOMPARE(editor->toPlainText(), QStringLiteral("a new note"));
        note->close();
    } else if (kind == "collect") {
        auto *collect = runner->findChild<QPushButton *>("collectButton");
        QCOMPARE(collect->text(), QStringLiteral("收藏"));
        driver.clickButton("btnOk");
        collect->click();
        QCOMPARE(collect->text(), QStringLiteral("收藏"));
    }
    if (kind == "order") {
        auto *second = screen->findChild<QPushButton *>("2");
        QVERIFY(second);
        driver.clickButton("btnOk");
        second->click();
        // The stored order stays chosen, and is the one that runs.
        QVERIFY(!sameIcon(second, ":/image/radio_selected.png"));
        QVERIFY(sameIcon(screen->findChild<QPushButton *>("1"), ":/image/radio_selected.png"));
        QCOMPARE(ExamSession::testKind, QStringLiteral("1"));
        QCOMPARE(ExamSession::activeOrder, defaultSectionOrders[0]);
    } else if (kind == "paper redo" || kind == "set redo") {
        const int column = kind == "paper redo" ? 7 : 6;
        const int actionColumn = column - 1; // continue or browse: what the records allow
        const QString actionBefore = rowAction(listView(), 0, actionColumn);
        QCOMPARE(rowAction(listView(), 0, column), QStringLiteral("redo"));
        driver.clickButton("btnOk"); // yes, redo
        driver.clickButton("btnOk");
        QVERIFY(clickRowButton(listView(), 0, column));
        QTRY_VERIFY(driver.isIdle());
        QCOMPARE(driver.handledCount(), 2);
        // The list still shows the records that are still there.
        QCOMPARE(rowAction(listView(), 0, actionColumn), actionBefore);
    } else if (kind == "book cancel") {
        QCOMPARE(rowCountOf(listView()), 1);
        driver.clickButton("btnOk");
        QVERIFY(clickRowButton(listView(), 0, 4));
        QCOMPARE(rowCountOf(listView()), 1);
    } else if (kind == "book clear") {
        QCOMPARE(rowCountOf(listView()), 1);
        driver.clickButton("btnOk"); // yes, clear
        driver.clickButton("btnOk");
        screen->findChild<QPushButton *>("clearButton")->click();
        QTRY_VERIFY(driver.isIdle());
        QCOMPARE(rowCountOf(listView()), 1);
    }
    if (essayKind) {
        auto *editor = screen->findChild<QTextEdit *>("essayEditor");
        editor->setPlainText("An essay the disk refuses.");
        if (kind == "essay next")
            driver.clickButton("YES");
        driver.clickButton("btnOk");
        if (kind == "essay next")
            screen->findChild<QPushButton *>("nextButton")->click();
        else
            screen->close();
        QTRY_VERIFY(driver.isIdle());
        if (kind == "essay next") {
            // The essay stays on its screen; no report opens.
            QCOMPARE(driver.handledCount(), 2);
            QVERIFY(screen && screen->isVisible());
            QCOMPARE(editor->toPlainText(), QStringLiteral("An essay the disk refuses."));
            QVERIFY(!openScreen<test_pingfen>());
        }
    } else if (kind == "mock end") {
        driver.clickButton("YES");
        driver.clickButton("btnOk");
        screen->findChild<QPushButton *>("endButton")->click();
        QTRY_VERIFY(driver.isIdle());
        QCOMPARE(driver.handledCount(), 2);
        // The list opens all the same.
        QVERIFY(openScreen<test_list>());
    } else if (kind == "word add" || kind == "sentence add") {
        const bool words = kind == "word add";
        auto *entry = screen->findChild<QLineEdit *>(words ? "wordEdit" : "sentenceEdit");
        QVERIFY(entry);
        entry->setText(words ? "banana" : "It is new.");
        screen->findChild<QLineEdit *>("paraphraseEdit")->setText("新");
        driver.clickButton("btnOk");
        screen->findChild<QPushButton *>("addButton")->click();
        QTRY_VERIFY(driver.isIdle());
        // What was typed stays for another try.
        QVERIFY(screen);
        QCOMPARE(entry->text(), QString(words ? "banana" : "It is new."));
    } else if (kind == "word delete") {
        auto *list = screen->findChild<QAbstractItemView *>("listTable");
        QCOMPARE(cellText(list, 0, 1), QStringLiteral("apple"));
        driver.clickButton("btnOk");
        QVERIFY(clickRowButton(list, 0, 4));
        QTRY_VERIFY(driver.isIdle());
        QVERIFY(settleQueuedEvents()); // no late change may take the row away
        QVERIFY(rowCountOf(list) > 0);
        QCOMPARE(cellText(list, 0, 1), QStringLiteral("apple"));
    } else if (kind == "drill mark") {
        auto *drill = qobject_cast<BeiDanCi *>(screen.data());
        QVERIFY(!drill->isMarkShown());
        driver.clickButton("btnOk");
        drill->findChild<QPushButton *>("markButton")->click();
        QVERIFY(!drill->isMarkShown());
    }
    if (kind == "practice shown" || kind == "mock shown" || kind == "score") {
        QVERIFY(!driver.hasHandled());
    } else {
        QVERIFY(driver.hasHandled());
        QVERIFY(!driver.hasFailed());
        QCOMPARE(driver.dialogText(), expected);
    }

    delete screen.data();
    closeRecordDatabase();
    // Nothing stored changed.
    QCOMPARE(readBytes(AppConfig::recordDbPath), before);
}

void tst_robustness::missingCryptoLibraryKeepsHome_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("records"); // records of an older version, else a first entry
    for (const QString &kind : brokenCryptoKinds())
        QTest::newRow(qPrintable(kind + ", first entry")) << kind << false;
    QTest::newRow("no functions, older records") << "no functions" << true;
    QTest::newRow("failing functions, older records") << "failing functions" << true;
}

// Mock Test on a machine whose libcrypto is missing or broken: the home
// screen stays with a box that names the library and what to install, and
// nothing is copied, migrated or written.
void tst_robustness::missingCryptoLibraryKeepsHome()
{
    QFETCH(QString, library);
    QFETCH(bool, records);
    const QString libraries =
        brokenCryptoFolder(library, env->makeFolder(QStringLiteral("libraries%1").arg(folderCount)));
    QVERIFY2(!libraries.isEmpty(), "the broken library is not built");
    QVERIFY(damageDatabase(AppConfig::shippedDbPath, "good", env->passPhrase()));
    const QString folder = AppConfig::recordFolder();
    if (records) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(AppConfig::shippedDbPath, AppConfig::recordDbPath));
        QVERIFY(FixtureBuilder::writeVersionMarker(folder, "101"));
    }
    const auto recordsBefore = folderSnapshot(folder);
    const QByteArray bankBefore = readBytes(AppConfig::shippedDbPath);

    QProcessEnvironment extra;
    extra.insert("ZELK_CHILD_APPDIR", AppConfig::appDir);
    extra.insert("ZELK_CHILD_APPDATA", AppConfig::appDataDir);
    extra.insert("ZELK_CHILD_PASS", AppConfig::dbPassPhrase);
    putLibraryFolderFirst(extra, libraries);
    QProcess *child = startChild("home", {}, extra);
    QVERIFY(child->waitForFinished(60000));
    QCOMPARE(child->exitStatus(), QProcess::NormalExit);
    QCOMPARE(child->exitCode(), 0);
    const QByteArray output = child->readAllStandardOutput();
    QCOMPARE(childReport(output, "home"), (QStringList{"kept", "shown", "alone"}));
    const QStringList boxes = childReport(output, "boxes");
    QCOMPARE(boxes.value(0), QStringLiteral("1"));
    const QString text = fromChildText(boxes.value(1));
    QVERIFY2(text.contains(CryptoOnDemand::libraryName()), qPrintable(text));
    QVERIFY2(text.contains(CryptoOnDemand::packageName()), qPrintable(text));

    QCOMPARE(folderSnapshot(folder), recordsBefore);
    QCOMPARE(QFileInfo::exists(folder), records);
    QCOMPARE(readBytes(AppConfig::shippedDbPath), bankBefore);
}

QString tst_robustness::programPath() const
{
    return qEnvironmentVariable("ZELK_BINARY_DIR") + "/zelk";
}

QProcessEnvironment tst_robustness::programEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

QProcess *tst_robustness::startProgram(const QStringList &arguments, const QString &wrapper)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(programEnvironment());
    process->setWorkingDirectory(env->workFolder());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (wrapper.isEmpty()) {
        process->start(programPath(), arguments);
    } else {
        // The shell only lowers a limit for the program it then becomes.
        process->start("/bin/sh",
                       QStringList{"-c", wrapper + " && exec \"$0\" \"$@\"", programPath()} + arguments);
    }
    programs << process;
    return process;
}

QProcess *tst_robustness::startChild(const QString &mode, const QStringList &arguments,
                                     const QProcessEnvironment &extra, const QStringList &wrapper,
                                     QProcess::ProcessChannelMode channels)
{
    auto *process = new QProcess;
    QProcessEnvironment environment = programEnvironment();
    environment.insert("ZELK_ROBUSTNESS_CHILD", mode);
    environment.insert(extra);
    // What `extra` names with an empty value goes.
    for (const QString &name : extra.keys()) {
        if (extra.value(name).isEmpty())
            environment.remove(name);
    }
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(childWorkFolder.isEmpty() ? env->workFolder() : childWorkFolder);
    process->setProcessChannelMode(channels);
    const QString program = childProgram.isEmpty() ? QCoreApplication::applicationFilePath() : childProgram;
    if (wrapper.isEmpty())
        process->start(program, arguments);
    else
        process->start(wrapper.first(), wrapper.mid(1) + QStringList{program} + arguments);
    programs << process;
    return process;
}

QString tst_robustness::programForOtherUsers()
{
    const auto runsAsOther = [](const QString &program) {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZELK_ROBUSTNESS_CHILD", "probe");
        probe.setProcessEnvironment(environment);
        probe.start(QCoreApplication::applicationFilePath(),
                    {"--as-user", QString::number(kOtherUser), program});
        return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit
               && probe.exitCode() == 0;
    };
    const QString self = QCoreApplication::applicationFilePath();
    if (runsAsOther(self))
        return self;
    // Built in a folder closed to others: a copy, under the same name.
    if (!copyForOtherUsers) {
        copyForOtherUsers = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zelk-program-XXXXXX");
        const QString copy = copyForOtherUsers->filePath(QFileInfo(self).fileName());
        if (!copyForOtherUsers->isValid()
            || ::chmod(QFile::encodeName(copyForOtherUsers->path()).constData(), 0755)
            || !QFile::copy(self, copy) || ::chmod(QFile::encodeName(copy).constData(), 0755))
            return QString();
    }
    const QString copy = copyForOtherUsers->filePath(QFileInfo(self).fileName());
    return runsAsOther(copy) ? copy : QString();
}

bool tst_robustness::ownPidNamespaceAvailable()
{
    return QProcess::execute("unshare", {"--pid", "--fork", "--kill-child", "true"}) == 0;
}

QString tst_robustness::otherRuntimeFolder() const
{
    const QString folder = env->makeFolder(QStringLiteral("other-runtime-%1").arg(folderCount));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

void tst_robustness::endProgram(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    // A stopped one ends only once it runs again.
    ::kill(pid_t(process->processId()), SIGCONT);
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

void tst_robustness::stopPrograms()
{
    for (QProcess *process : qAsConst(programs)) {
        endProgram(process);
        delete process;
    }
    programs.clear();
    for (const QString &channel : {SingleApplication::channelPath("zelk"), childChannel()}) {
        if (QFileInfo(channel).isDir())
            QDir(channel).removeRecursively();
    }
}

int tst_robustness::runningCount() const
{
    int running = 0;
    for (QProcess *process : programs) {
        if (process->state() != QProcess::NotRunning)
            ++running;
    }
    return running;
}

void tst_robustness::simultaneousStartsRunOneInstance()
{
    if (!QFile::exists(programPath()))
        QSKIP("the zelk program is not built");
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i)
            startProgram({QStringLiteral("arg%1").arg(i)});
        for (QProcess *process : qAsConst(programs))
            QVERIFY(process->waitForStarted(10000));
        // The losers end by themselves with 0; the winner keeps running.
        QTRY_COMPARE_WITH_TIMEOUT(runningCount(), 1, 30000);
        // The winner keeps running after the others ended: it turns one
        // more start away.
        QProcess *late = startProgram({QStringLiteral("late")});
        QVERIFY(late->waitForFinished(20000));
        QCOMPARE(late->exitStatus(), QProcess::NormalExit);
        QCOMPARE(late->exitCode(), 0);
        QCOMPARE(runningCount(), 1);
        for (QProcess *process : qAsConst(programs)) {
            if (process->state() == QProcess::NotRunning) {
                QCOMPARE(process->exitStatus(), QProcess::NormalExit);
                QCOMPARE(process->exitCode(), 0);
            }
        }
        stopPrograms();
    }
}

// Two sessions with runtime folders of their own but the same records are
// one instance: the later start cannot hand over, so it says why and ends
// with a failure status. Records of their own make another instance.
void tst_robustness::sessionsSharingRecordsRunOneInstance()
{
    if (!QFile::exists(programPath()))
        QSKIP("the zelk program is not built");
    QProcess *first = startProgram();
    QVERIFY(first->waitForStarted(10000));
    const QString channel = SingleApplication::channelPath("zelk");
    QTRY_VERIFY_WITH_TIMEOUT(channelAnswers(channel), 20000);

    const QString otherRuntime = env->makeFolder("other-runtime");
    QVERIFY(QFile::setPermissions(otherRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString ownRecords = env->makeFolder("other-appdata");
    QProcessEnvironment otherSession;
    otherSession.insert("XDG_RUNTIME_DIR", otherRuntime);
    QProcess *sharing = startChild("second start", {"shared.txt"}, otherSession);
    QVERIFY(sharing->waitForFinished(30000));
    QCOMPARE(sharing->exitStatus(), QProcess::NormalExit);
    QCOMPARE(sharing->exitCode(), recordsHeldExitCode);
    const QStringList boxes = childReport(sharing->readAllStandardOutput(), "boxes");
    QCOMPARE(boxes.value(0), QStringLiteral("1"));
    QVERIFY2(fromChildText(boxes.value(1)).contains(QDir::toNativeSeparators(RecordLocation::recordFolder())),
             qPrintable(fromChildText(boxes.value(1))));
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(!channelAnswers(childChannel(otherRuntime)));

    QProcess *separate = startProgram({}, QStringLiteral("export XDG_RUNTIME_DIR='%1' APPDATA='%2'")
                                              .arg(otherRuntime, ownRecords));
    QVERIFY(separate->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(channelAnswers(otherRuntime + "/zelk"), 20000);
    QCOMPARE(separate->state(), QProcess::Running);
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_robustness::secondStartTellsWhenRecordsAreHeld_data()
{
    // What runs beside the second start: "live", "stopped", "hung" (its
    // event loop blocked), "gone" (a socket that listens, whose owner has
    // ended, with no lock held) or "listener" (another program's socket at
    // the channel's path, no lock held); "lock held" (by this test, as a
    // crashed instance's child might) added to "gone"; "live, own pid
    // namespace": a live instance that counts process ids in a namespace of
    // its own, as a sandboxed start does.
    QTest::addColumn<QString>("first");
    // What happened to a live instance's channel first: "removed" or
    // "replaced" (by another program's socket, silent or answering junk,
    // "replaced, junk"), the runtime folder
    // "emptied" (the socket and the lock file gone), the same while a start
    // holds the new lock file at the instance's check ("emptied, lock held"),
    // or connections "held" past the instance's limit by another program;
    // or to its lock file: rewritten to name another "live" or a "stopped"
    // process, the latter also while the instance's channel is away until
    // the start has read that name ("lock names stopped, away"); or "start
    // in own pid namespace": the second start counts
    // process ids in a namespace of its own.
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("otherSession"); // the second start has a runtime folder of its own
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("outcome"); // "handed over", "refused", or "first" (it runs as the instance)

    const QStringList file{"file.txt"};
    QTest::newRow("live, same session") << "live"
                                        << "" << false << file << "handed over";
    QTest::newRow("live, same session, no argument") << "live"
                                                     << "" << false << QStringList{} << "handed over";
    QTest::newRow("stopped, same session") << "stopped"
                                           << "" << false << file << "refused";
    QTest::newRow("stopped, same session, no argument") << "stopped"
                                                        << "" << false << QStringList{} << "refused";
    QTest::newRow("stopped, other session") << "stopped"
                                            << "" << true << file << "refused";
    QTest::newRow("hung, same session") << "hung"
                                        << "" << false << file << "refused";
    QTest::newRow("hung, same session, no argument") << "hung"
                                                     << "" << false << QStringList{} << "refused";
    QTest::newRow("socket owner gone") << "gone"
                                       << "" << false << file << "first";
    QTest::newRow("socket owner gone, no argument") << "gone"
                                                    << "" << false << QStringList{} << "first";
    QTest::newRow("socket owner gone, lock held") << "gone, lock held"
                                                  << "" << false << file << "refused";
    QTest::newRow("another program listening") << "listener"
                                               << "" << false << file << "first";
    QTest::newRow("live, channel removed") << "live"
                                           << "removed" << false << file << "handed over";
    QTest::newRow("live, channel replaced") << "live"
                                            << "replaced" << false << file << "handed over";
    QTest::newRow("live, channel replaced by a listener answering junk")
        << "live"
        << "replaced, junk" << false << file << "handed over";
    QTest::newRow("live, runtime folder emptied") << "live"
                                                  << "emptied" << false << file << "handed over";
    QTest::newRow("live, runtime folder emptied, lock held at the check")
        << "live"
        << "emptied, lock held" << false << file << "handed over";
    QTest::newRow("live, connections held past the limit") << "live"
                                                           << "held" << false << file << "handed over";
    QTest::newRow("live, lock file names another live process")
        << "live"
        << "lock names live" << false << file << "handed over";
    QTest::newRow("live, lock file names a stopped process")
        << "live"
        << "lock names stopped" << false << file << "handed over";
    QTest::newRow("live, lock file names a stopped process, channel briefly away")
        << "live"
        << "lock names stopped, away" << false << file << "handed over";
    QTest::newRow("live, in its own pid namespace") << "live, own pid namespace"
                                                    << "" << false << file << "handed over";
    QTest::newRow("live, start in its own pid namespace")
        << "live"
        << "start in own pid namespace" << false << file << "handed over";
}

// A start that a running instance answers ends quietly, also when the
// instance's channel was removed, replaced or crowded a moment before; one
// that finds the records held by an instance that answers nothing says so,
// naming the records, and ends with a failure status, with or without an
// argument. Something listening where no instance holds the lock keeps no
// start from running as the instance.
void tst_robustness::secondStartTellsWhenRecordsAreHeld()
{
    QFETCH(QString, first);
    QFETCH(QString, channel);
    QFETCH(bool, otherSession);
    QFETCH(QStringList, arguments);
    QFETCH(QString, outcome);

    const QString path = childChannel();
    if (first.startsWith("gone") || first == "listener") {
        std::unique_ptr<InstanceLock> lock;
        if (first.endsWith("lock held")) {
            lock = std::make_unique<InstanceLock>();
            QCOMPARE(lock->tryLock(childLockPath()), InstanceLock::Result::Taken);
        }
        QLocalServer other;
        int listener = -1;
        if (first == "listener") {
            QLocalServer::removeServer(path);
            QVERIFY(other.listen(path));
        } else {
            listener = listenWithGoneOwner(path);
            QVERIFY(listener >= 0);
        }
        const auto closeListener = qScopeGuard([listener]() {
            if (listener >= 0)
                ::close(listener);
        });
        QVERIFY(channelAnswers(path));
        checkSecondStart(otherSession, arguments, outcome);
        return;
    }
    const QStringList ownPidNamespace{"unshare", "--pid", "--fork", "--kill-child"};
    const bool namespaced = first.endsWith("own pid namespace") || channel.endsWith("own pid namespace");
    if (namespaced && !ownPidNamespaceAvailable())
        QSKIP("no process-id namespace can be made here");
    QProcess *running = startChild(first == "hung" ? "hung program" : "program", {}, QProcessEnvironment(),
                                   first.endsWith("own pid namespace") ? ownPidNamespace : QStringList());
    QVERIFY(running->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(channelAnswers(path), 20000);
    const qint64 pid = running->processId();
    if (first.endsWith("own pid namespace")) {
        // It wrote the id it has in its own namespace, not the one this
        // namespace knows it by.
        QTRY_VERIFY_WITH_TIMEOUT(InstanceLock::holderProcessId(childLockPath()) > 0, 10000);
        QVERIFY(InstanceLock::holderProcessId(childLockPath()) != listeningProcess(path));
    }
    if (first == "hung") {
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += running->readAllStandardOutput()).contains("hung"), 20000);
    } else if (first == "stopped") {
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        QTRY_COMPARE_WITH_TIMEOUT(processState(pid), QByteArray("T"), 10000);
    }

    QLocalServer other;
    // What another program answering junk was sent.
    QByteArray sentToOther;
    QObject::connect(&other, &QLocalServer::newConnection, &other, [&other, &sentToOther, channel]() {
        while (QLocalSocket *connection = other.nextPendingConnection()) {
            QObject::connect(connection, &QLocalSocket::readyRead, connection,
                             [connection, &sentToOther]() { sentToOther += connection->readAll(); });
            if (channel == "replaced, junk") {
                connection->write("HTTP/1.0 400 Bad Request\r\n\r\n");
                connection->flush();
            }
        }
    });
    QList<QLocalSocket *> held;
    const auto dropHeld = qScopeGuard([&held]() { qDeleteAll(held); });
    QProcess stoppedProcess;
    const auto endStopped = qScopeGuard([&stoppedProcess]() {
        if (stoppedProcess.state() != QProcess::NotRunning) {
            stoppedProcess.kill();
            stoppedProcess.waitForFinished(5000);
        }
    });
    if (channel.startsWith("lock names")) {
        qint64 named = QCoreApplication::applicationPid();
        if (channel.startsWith("lock names stopped")) {
            stoppedProcess.start("sleep", {"60"});
            QVERIFY(stoppedProcess.waitForStarted(10000));
            named = stoppedProcess.processId();
            QCOMPARE(::kill(pid_t(named), SIGSTOP), 0);
            QTRY_COMPARE_WITH_TIMEOUT(processState(named), QByteArray("T"), 10000);
        }
        // Written over in place: the instance keeps its lock on the file.
        QFile lockFile(childLockPath());
        QVERIFY(lockFile.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY(lockFile.write(QByteArray::number(named) + '\n') > 0);
        lockFile.close();
        QCOMPARE(InstanceLock::holderProcessId(childLockPath()), named);
        if (channel.endsWith("away")) {
            // The instance cannot take its channel back until it runs
            // again, which it does once the start has read the lock file:
            // only the process that has the lock file open is its holder,
            // never one a name in it points to.
            QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
            QTRY_COMPARE_WITH_TIMEOUT(processState(pid), QByteArray("T"), 10000);
            QVERIFY(QFile::remove(path));
        }
    } else if (channel == "removed" || channel.startsWith("emptied")) {
        QVERIFY(QFile::remove(path));
        if (channel.startsWith("emptied"))
            QVERIFY(QFile::remove(childLockPath()));
        if (channel == "emptied, lock held") {
            // A start in its retry loop holds the new lock file for a moment
            // (until it finds the records held); here that moment lasts
            // until the instance's check has come and gone.
            InstanceLock start;
            QCOMPARE(start.tryLock(childLockPath()), InstanceLock::Result::Taken);
            QTRY_VERIFY_WITH_TIMEOUT(listeningProcess(path) == pid, 10000);
        }
    } else if (channel.startsWith("replaced")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(other.listen(path));
        QCOMPARE(listeningProcess(path), QCoreApplication::applicationPid());
    } else if (channel == "held") {
        // Another program keeps its connections: one dropped is made again.
        for (int i = 0; i < 40; ++i) {
            auto *socket = new QLocalSocket;
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, path]() {
                QTimer::singleShot(10, socket, [socket, path]() { socket->connectToServer(path); });
            });
            socket->connectToServer(path);
            held << socket;
        }
    }
    std::function<void()> meanwhile;
    if (channel.endsWith("away")) {
        meanwhile = [pid]() {
            const bool read = waitForReadOf(childLockPath(), 20000);
            // About time: a start that took the stopped process for the
            // holder ends at once after that read.
            QTest::qWait(1000);
            ::kill(pid_t(pid), SIGCONT);
            QVERIFY(read);
        };
    }
    checkSecondStart(otherSession, arguments, outcome,
                     channel.endsWith("own pid namespace") ? ownPidNamespace : QStringList(), meanwhile);
    QCOMPARE(running->state(), QProcess::Running);
    // Another program's socket is told nothing, whatever it answers.
    QCOMPARE(sentToOther, QByteArray());
    if (channel == "removed" || channel.startsWith("replaced") || channel.startsWith("emptied")
        || channel == "held" || channel.endsWith("away")) {
        // The instance took its channel and its lock back, within a few of
        // its checks: a lock file that a start held at the last one is
        // taken at the next (outer bounds: a check comes once a second).
        QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(path), pid, 30000);
        if (!channel.endsWith("away"))
            QTRY_COMPARE_WITH_TIMEOUT(InstanceLock::holderProcessId(childLockPath()), pid, 30000);
        InstanceLock lock;
        QCOMPARE(lock.tryLock(childLockPath()), InstanceLock::Result::HeldByOther);
    }
}

void tst_robustness::checkSecondStart(bool otherSession, const QStringList &arguments, const QString &outcome,
                                      const QStringList &wrapper, const std::function<void()> &meanwhile)
{
    QProcessEnvironment extra;
    if (otherSession)
        extra.insert("XDG_RUNTIME_DIR", otherRuntimeFolder());
    QProcess *second = startChild("second start", arguments, extra, wrapper);
    QVERIFY(second->waitForStarted(10000));
    if (meanwhile) {
        meanwhile();
        if (QTest::currentTestFailed())
            return;
    }
    // The event loop turns meanwhile: what this test runs on the channel
    // keeps running.
    QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 30000);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    const QByteArray output = second->readAllStandardOutput();
    const QStringList boxes = childReport(output, "boxes");
    QVERIFY(!boxes.isEmpty());
    if (outcome == "refused") {
        QCOMPARE(second->exitCode(), recordsHeldExitCode);
        QCOMPARE(boxes.value(0), QStringLiteral("1"));
        const QString text = fromChildText(boxes.value(1));
        QVERIFY2(text.contains(QDir::toNativeSeparators(RecordLocation::recordFolder())), qPrintable(text));
        QVERIFY2(text.contains(AppConfig::productLabel), qPrintable(text));
        return;
    }
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(boxes.value(0), QStringLiteral("0"));
    // Only a start that ran as the instance says how it found its channel.
    const QStringList asInstance = outcome == "first" ? QStringList{"listening", "locked"} : QStringList();
    QCOMPARE(childReport(output, "first"), asInstance);
}

// The home closed (by its frame) while the records are prepared for the
// first entry, which takes long here: the program ends at once rather than
// when the work would have, the records are as they were (the migration
// runs again at the next entry), and a start made at the same moment runs
// as the instance instead of being told that one holds the records.
void tst_robustness::homeClosedWhileRecordsArePrepared()
{
    const QString bank = env->workFolder() + "/resource/ZELK.db";
    const QString folder = RecordLocation::recordFolder();
    QVERIFY(QDir().mkpath(QFileInfo(bank).absolutePath()));
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(bank);
    QFile::remove(folder + "/ZELK.db");
    {
        FixtureBuilder shipped(bank, env->passPhrase());
        for (int p = 1; p <= 4; ++p)
            shipped.addPaper(QStringLiteral("Paper %1").arg(p));
        QVERIFY(shipped.ok());
    }
    QVERIFY(QFile::copy(bank, folder + "/ZELK.db"));
    QVERIFY(FixtureBuilder::writeVersionMarker(folder, "102"));
    const auto records = folderSnapshot(folder);

    QProcess *first = startChild("closing home");
    QVERIFY(first->waitForStarted(10000));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += first->readAllStandardOutput()).contains("closed"), 30000);
    QProcess *second = startChild("second start");
    QVERIFY(second->waitForStarted(10000));

    // The work would take far longer than this at that pace: the program
    // does not wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(first->state() == QProcess::NotRunning, 20000);
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 30000);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    const QByteArray output = second->readAllStandardOutput();
    QCOMPARE(childReport(output, "boxes").value(0), QStringLiteral("0"));
    QCOMPARE(childReport(output, "first"), (QStringList{"listening", "locked"}));
    QCOMPARE(folderSnapshot(folder), records);
}

void tst_robustness::programEndWaitsForKeepsBounded_data()
{
    QTest::addColumn<bool>("stalled"); // the disk stalls in the keep's commit for good
    QTest::newRow("the keep ends") << false;
    QTest::newRow("the keep stuck in a sync that takes 45 s") << true;
}

// The program's end keeps the essay's drafts handed over, and waits for a
// keep stuck in a disk that stalls only so long: it ends, with the records
// whole, as the last keep that ended left them.
void tst_robustness::programEndWaitsForKeepsBounded()
{
    QFETCH(bool, stalled);
    const QString folder = RecordLocation::recordFolder();
    const QString records = folder + "/ZELK.db";
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(records);
    {
        FixtureBuilder fixture(records, env->passPhrase());
        fixture.addPaper(QStringLiteral("Paper 1"));
        QVERIFY(fixture.exec(QStringLiteral("insert into EssayDraft (TestId, Essay, SecondsLeft) "
                                            "values (1, 'Kept before.', 1000)")));
        QVERIFY(fixture.ok());
    }
    QVERIFY(FixtureBuilder::writeVersionMarker(folder, "103"));

    QProcessEnvironment extra;
    if (stalled)
        extra.insert("ZELK_CHILD_STALL", "1");
    QProcess *child = startChild("keep at the end", {}, extra);
    QVERIFY(child->waitForStarted(10000));
    if (stalled) {
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += child->readAllStandardOutput()).contains("stuck"), 30000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(child->state() == QProcess::NotRunning, 60000);
    QCOMPARE(child->exitStatus(), QProcess::NormalExit);
    QCOMPARE(child->exitCode(), 0);

    const StoredEssay stored = storedEssay(records, env->passPhrase());
    QCOMPARE(stored.integrity, QStringLiteral("ok"));
    QCOMPARE(stored.draft, stalled ? QStringLiteral("Kept before.") : QStringLiteral("Typed at the end."));
}

void tst_robustness::menuExitKeepsEssayOnHeldFile_data()
{
    // The section order (the road to the essay: Start and the instruction
    // pages in order "1", the last Integrated Reasoning question in "2" and
    // "3"), how long another program holds the record file, and when into
    // that hold "退出" is chosen.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<int>("quitAfterMs");
    QTest::newRow("order 1, held 6 s, 退出 2.5 s in") << "1" << 6000 << 2500;
    QTest::newRow("order 2, held 15 s, 退出 12 s in") << "2" << 15000 << 12000;
    QTest::newRow("order 3, held 6 s, 退出 2.5 s in") << "3" << 6000 << 2500;
    // Held until the candidate has been told and stayed.
    for (const char *kind : {"1", "2", "3"})
        QTest::addRow("order %s, held past the end's bound", kind)
            << QString::fromLatin1(kind) << 120000 << 2500;
}

// The candidate's way: the essay reached through the real screens, a
// sentence kept, then another program holds the record file; the candidate
// types a second sentence (its first half is handed over and waits, the rest
// is typed just before) and chooses "退出" from the right-click menu. The end
// asks nothing and keeps the whole text with its clock once the file is free
// within its bound. Held past it, the candidate is told and stays, the
// program running with the text on the screen; once the file is free, "退出"
// keeps it. Nothing is handed in.
void tst_robustness::menuExitKeepsEssayOnHeldFile()
{
    QFETCH(QString, kind);
    QFETCH(int, holdMs);
    QFETCH(int, quitAfterMs);
    const bool pastBound = holdMs > ProgramEnd::exitWaitMs + quitAfterMs;
    const QString folder = RecordLocation::recordFolder();
    const QString records = folder + "/ZELK.db";
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(records);
    {
        FixtureBuilder fixture(records, env->passPhrase());
        FixtureBuilder::PaperOptions options;
        options.testKind = kind;
        if (kind != "1") {
            // Left on the Verbal and Quantitative sections: Continue leads
            // through Integrated Reasoning to the essay.
            options.testDate = "600";
            for (int n = 14; n <= 80; ++n)
                options.questions.insert(n, {{"PersonalAnswer", "B"}, {"Answered", "已做"}});
        }
        QCOMPARE(fixture.addPaper(QStringLiteral("Paper 1"), options).testId, 1);
        QVERIFY(fixture.ok());
    }
    QVERIFY(FixtureBuilder::writeVersionMarker(folder, "103"));

    const QString go = env->workFolder() + "/go";
    const QString goAgain = env->workFolder() + "/go-again";
    QFile::remove(go);
    QFile::remove(goAgain);
    QProcessEnvironment extra;
    extra.insert("ZELK_CHILD_GO", go);
    extra.insert("ZELK_CHILD_GO_AGAIN", goAgain);
    extra.insert("ZELK_CHILD_QUIT_AFTER", QString::number(quitAfterMs));
    QProcess *child = startChild("essay quit", {}, extra);
    QVERIFY(child->waitForStarted(10000));
    QByteArray said;
    const auto childSaid = [&](const char *key) {
        said += child->readAllStandardOutput();
        return !childReport(said, key).isEmpty();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(childSaid("typed") || child->state() == QProcess::NotRunning, said.constData(),
                              60000);
    QVERIFY2(childSaid("typed"), said.constData());
    const QString first = fromChildText(childReport(said, "typed").value(0));
    QTRY_COMPARE_WITH_TIMEOUT(storedEssay(records, env->passPhrase()).draft, first, 10000);

    auto holder = std::make_unique<RecordFileHolder>(records, env->passPhrase(), holdMs);
    QVERIFY(holder->isHolding());
    QVERIFY(writeBytes(go, "go\n"));
    if (pastBound) {
        // Outer bounds: the end's bound is waited out.
        QTRY_VERIFY2_WITH_TIMEOUT(childSaid("stayed") || child->state() == QProcess::NotRunning,
                                  said.constData(), 10 * ProgramEnd::exitWaitMs);
        QCOMPARE(child->state(), QProcess::Running);
        // Told once both keeps had failed, or at the end's bound when they
        // had not by then (a loaded machine): each question says which.
        const QString asked = fromChildText(childReport(said, "asked").value(0));
        const QStringList questions = {QStringLiteral("询问\n")
                                           + EssayFlow::leaveUnkeptQuestion(
                                               recordFailureText(RecordFailure::Busy)),
                                       QStringLiteral("询问\n")
                                           + EssayFlow::leaveUnkeptQuestion(EssayFlow::keepStuckReason())};
        QVERIFY2(questions.contains(asked), said.constData());
        const QStringList stayed = childReport(said, "stayed");
        QCOMPARE(stayed.mid(0, 2), (QStringList{"shown", "writable"}));
        const QString typed = fromChildText(stayed.value(2));
        QVERIFY2(typed.startsWith(first) && typed.size() > first.size(), qPrintable(typed));
        // Free again: the program still runs, and "退出" keeps the text.
        holder->release();
        QVERIFY(writeBytes(goAgain, "go\n"));
    }
    QTRY_VERIFY2_WITH_TIMEOUT(childSaid("ended"), said.constData(), 10 * ProgramEnd::exitWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(child->state() == QProcess::NotRunning, 10000);
    said += child->readAllStandardOutput();
    QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0, said.constData());
    holder.reset();

    const QString typed = fromChildText(childReport(said, pastBound ? "quit-again" : "quit").value(0));
    QVERIFY2(typed.startsWith(first) && typed.size() > first.size(), qPrintable(typed));
    // Nothing asked but the one question past the bound; the end kept the
    // whole text, which it could only within its bound.
    QCOMPARE(childReport(said, "boxes").value(0), pastBound ? QStringLiteral("1") : QStringLiteral("0"));
    QVERIFY2(childReport(said, "ended").value(0).toInt() >= 0, said.constData());
    const StoredEssay stored = storedEssay(records, env->passPhrase());
    QCOMPARE(stored.integrity, QStringLiteral("ok"));
    QCOMPARE(stored.draft, typed);
    QCOMPARE(stored.handedIn, QString());
    QCOMPARE(stored.answered, QString());
}

void tst_robustness::programEndBoundCountedOnce_data()
{
    // How the event loop ends: "退出" in the essay ("essay") or the close of
    // its window by the frame ("essay close"), the candidate asked and
    // leaving at the end's bound, or the close of the last window with
    // nothing asked for ("close").
    QTest::addColumn<QString>("way");
    QTest::newRow("退出 in the essay, left at the bound") << "essay";
    QTest::newRow("the essay's window closed, left at the bound") << "essay close";
    QTest::newRow("the last window closed") << "close";
}

// The program's end waits for work on the records still under way after its
// event loop (a keep of the essay stuck in a disk that does not answer)
// within its one bound: from "退出", or from the close of the essay's
// window, where the candidate asked for the end, and where the loop ended
// at that bound (asked whether to leave without the text, the candidate
// leaves only then) nothing more is waited for: the program ends as soon
// after the leave as the last try to keep the text allows; from the loop's
// end where nothing asked for it. Counted again once the loop has ended,
// the end would come about twice as late. The bound is waited out (the keep
// could still end within it), and what was kept before stays.
void tst_robustness::programEndBoundCountedOnce()
{
    QFETCH(QString, way);
    const bool essay = way.startsWith(QLatin1String("essay"));
    const QString folder = RecordLocation::recordFolder();
    const QString records = folder + "/ZELK.db";
    QVERIFY(QDir().mkpath(folder));
    QFile::remove(records);
    {
        FixtureBuilder fixture(records, env->passPhrase());
        FixtureBuilder::PaperOptions options;
        options.testKind = QStringLiteral("1");
        QCOMPARE(fixture.addPaper(QStringLiteral("Paper 1"), options).testId, 1);
        if (!essay)
            QVERIFY(fixture.exec(QStringLiteral("insert into EssayDraft (TestId, Essay, SecondsLeft) "
                                                "values (1, 'Kept before.', 1000)")));
        QVERIFY(fixture.ok());
    }
    QVERIFY(FixtureBuilder::writeVersionMarker(folder, "103"));

    const QString go = env->workFolder() + "/go";
    QFile::remove(go);
    QProcessEnvironment extra;
    if (essay) {
        extra.insert("ZELK_CHILD_GO", go);
        extra.insert("ZELK_CHILD_GO_AGAIN", env->workFolder() + "/never");
        extra.insert("ZELK_CHILD_QUIT_AFTER", "0");
        extra.insert("ZELK_CHILD_STALL_AT_GO", "1");
        extra.insert("ZELK_CHILD_LEAVE_AT_BOUND", "1");
        if (way == QLatin1String("essay close"))
            extra.insert("ZELK_CHILD_LEAVE_BY_CLOSE", "1");
    } else {
        extra.insert("ZELK_CHILD_STALL", "1");
        extra.insert("ZELK_CHILD_END_BY_CLOSE", "1");
    }
    QProcess *child = startChild(essay ? "essay quit" : "keep at the end", {}, extra);
    QObject watch; // no moment is noted after the test
    qint64 endedAt = -1;
    connect(child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &watch,
            [&endedAt] { endedAt = monotonicNowMs(); });
    QVERIFY(child->waitForStarted(10000));
    QByteArray said;
    const auto childSaid = [&](const char *key) {
        said += child->readAllStandardOutput();
        return !childReport(said, key).isEmpty();
    };
    QString kept = QStringLiteral("Kept before.");
    if (essay) {
        QTRY_VERIFY2_WITH_TIMEOUT(childSaid("typed") || child->state() == QProcess::NotRunning,
                                  said.constData(), 60000);
        QVERIFY2(childSaid("typed"), said.constData());
        kept = fromChildText(childReport(said, "typed").value(0));
        QTRY_COMPARE_WITH_TIMEOUT(storedEssay(records, env->passPhrase()).draft, kept, 10000);
        QVERIFY(writeBytes(go, "go\n"));
    }
    const char *endAsked = essay ? "quit" : "stuck";
    QTRY_VERIFY2_WITH_TIMEOUT(childSaid(endAsked) || child->state() == QProcess::NotRunning, said.constData(),
                              60000);
    QVERIFY2(childSaid(endAsked), said.constData());
    QTRY_VERIFY_WITH_TIMEOUT(endedAt >= 0, 10 * ProgramEnd::exitWaitMs);
    said += child->readAllStandardOutput();
    QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0, said.constData());

    const qint64 loopEndedAt = childReport(said, "loop-ended").value(0).toLongLong();
    QVERIFY2(loopEndedAt > 0, said.constData());
    qint64 boundFrom = loopEndedAt;
    if (essay) {
        boundFrom = childReport(said, "quit").value(1).toLongLong();
        QVERIFY2(boundFrom > 0, said.constData());
        // The case at stake: the loop ended only at the bound.
        QVERIFY2(loopEndedAt - boundFrom >= ProgramEnd::exitWaitMs, said.constData());
        QVERIFY2(childReport(said, "asked").size() >= 1, said.constData());
    }
    const qint64 took = endedAt - boundFrom;
    const QByteArray figures = "the end took " + QByteArray::number(took) + " ms of a bound of "
                               + QByteArray::number(ProgramEnd::exitWaitMs) + " ms\n" + said;
    QVERIFY2(took >= ProgramEnd::exitWaitMs - 1000, figures.constData());
    // Counted twice, the end would come no sooner than twice the bound
    // after where it counts from (the loop of "退出" ends only at the
    // bound); anything short of that is room for a loaded machine.
    QVERIFY2(took < 2 * ProgramEnd::exitWaitMs, figures.constData());
    if (essay) {
        // Once the candidate left, the end is bounded however it was asked
        // for: only the last try to keep the text is waited for. Counted
        // again from the leaving, it would come no sooner than twice the
        // bound.
        const qint64 leftAt = childReport(said, "left").value(0).toLongLong();
        QVERIFY2(leftAt > 0, said.constData());
        QVERIFY2(endedAt - leftAt < 2 * ProgramEnd::exitWaitMs, figures.constData());
    }

    const StoredEssay stored = storedEssay(records, env->passPhrase());
    QCOMPARE(stored.integrity, QStringLiteral("ok"));
    QCOMPARE(stored.draft, kept);
    QCOMPARE(stored.handedIn, QString());
}

void tst_robustness::folderAtSocketPath()
{
    const QString channel = childChannel();
    QLocalServer::removeServer(channel);
    QVERIFY(QDir().mkpath(channel + "/not-ours"));

    QProcess *first = startChild("program");
    QVERIFY(first->waitForStarted(10000));
    // The program runs without its channel, and says so to a start.
    QTRY_VERIFY_WITH_TIMEOUT(InstanceLock::holderIsUnreachable(childLockPath()), 20000);
    QCOMPARE(first->state(), QProcess::Running);
    // It tries to take its path back after pauses that grow, not at each of
    // its checks (once a second, two listens each, a folder made for each).
    const int made = foldersMadeWithin(QFileInfo(channel).absolutePath(), 7000);
    QVERIFY2(made >= 0 && made <= 8, qPrintable(QString::number(made)));
    // Nothing can be handed over: the second start says so and ends.
    checkOutOfReach(startChild("second start", {"file.txt"}));
    QCOMPARE(first->state(), QProcess::Running);
    // The folder is not the program's to delete.
    QVERIFY(QFileInfo(channel + "/not-ours").isDir());
}

// A socket removed the moment the instance places it, before the instance
// has looked at its name, is missed by none of its checks: it listens again
// at the next one. A thread here removes each new socket as soon as it
// appears, over several of the instance's listens; once it stops, the
// channel answers again.
void tst_robustness::socketRemovedAsItIsPlaced()
{
    const QString channel = childChannel();
    QProcess *running = startChild("program");
    QVERIFY(running->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(channelAnswers(channel), 20000);
    const qint64 pid = running->processId();

    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch]() { ::close(watch); });
    const QByteArray folder = QFile::encodeName(QFileInfo(channel).absolutePath());
    const QByteArray name = QFile::encodeName(QFileInfo(channel).fileName());
    const QByteArray socketPath = QFile::encodeName(channel);
    QVERIFY(::inotify_add_watch(watch, folder.constData(), IN_MOVED_TO | IN_CREATE) >= 0);
    std::atomic<bool> stop{false};
    std::atomic<int> removed{0};
    std::thread remover([&]() {
        while (!stop) {
            pollfd ready = {watch, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t length = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len && name == event->name && ::unlink(socketPath.constData()) == 0)
                    ++removed;
            }
        }
    });
    const auto endRemover = qScopeGuard([&]() {
        stop = true;
        remover.join();
    });
    QVERIFY(QFile::remove(channel));
    // Each listen of the instance's checks is undone at once; a check that
    // took the missing socket for its own would listen no more.
    const QDeadlineTimer rounds(12000);
    while (removed < 6 && !rounds.hasExpired())
        QTest::qWait(50);
    stop = true;
    QCOMPARE(running->state(), QProcess::Running);
    QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, 30000);
}

void tst_robustness::folderMadeAgainTakenBackOnlyWithItsLock_data()
{
    // What is at the lock file's name in a private folder of the candidate's
    // made again at the instance's folder's name, where others could have
    // given that name: a lock file another process "holds" for a while, or
    // the candidate's "numbered notes", a text whose first line is a number.
    QTest::addColumn<QString>("atLockName");
    QTest::newRow("a lock file another process holds") << "holds";
    QTest::newRow("the candidate's numbered notes") << "numbered notes";
}

// Once its folder went from its name, the running instance takes a folder
// made there again back only with its lock: not while another process holds
// it, and never over a file of the candidate's at the lock file's name,
// which stays whole, as the rest of the folder does (a start meanwhile,
// whatever its records, says that the program runs out of its reach). Once the lock is free, the
// instance listens there again and holds it.
void tst_robustness::folderMadeAgainTakenBackOnlyWithItsLock()
{
    QFETCH(QString, atLockName);
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // In a folder anyone may write to, as the temporary folder.
    const QString shared = env->makeFolder(QStringLiteral("made-again%1").arg(folderCount));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString folder = shared + "/runtime";
    const auto makeFolder = [&folder]() {
        return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
    };
    QVERIFY(makeFolder());
    const QString channel = folder + '/' + name;
    const QString lockFile = channel + ".lock";
    QProcessEnvironment session;
    session.insert("XDG_RUNTIME_DIR", folder);
    QProcess *first = startChild("program", {}, session);
    QVERIFY(first->waitForStarted(10000));
    const qint64 pid = first->processId();
    QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, 20000);

    // Stopped while its folder goes and one is made there again.
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), QByteArray("T"), 10000);
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(makeFolder());
    InstanceLock another;
    if (atLockName == "holds") {
        QCOMPARE(another.tryLock(lockFile), InstanceLock::Result::Taken);
    } else {
        QByteArray notes = "4711\n";
        while (notes.size() < 4005)
            notes += "the candidate's notes on critical reasoning, ";
        notes.truncate(4005);
        QVERIFY(writeBytes(lockFile, notes));
    }
    const auto madeAgain = folderSnapshot(folder, true);
    // The instance looks at the lock file at each of its checks: a few of
    // them go by.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch]() { ::close(watch); });
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(lockFile).constData(), IN_OPEN) >= 0);
    int opens = 0;
    const auto countOpens = [watch, &opens]() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length; ++opens)
                at += ssize_t(sizeof(inotify_event)
                              + reinterpret_cast<const inotify_event *>(buffer + at)->len);
        }
        return opens;
    };
    QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(countOpens() >= 3 || QFileInfo::exists(channel), 20000);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(folderSnapshot(folder, true), madeAgain);
    if (atLockName == "numbered notes") {
        checkOutOfReach(startChild("second start", {"file.txt"}, session));
        // Nor does a start with records of its own run beside it there.
        QProcessEnvironment ownRecords = session;
        ownRecords.insert("APPDATA", env->makeFolder(QStringLiteral("own-records%1").arg(folderCount)));
        checkOutOfReach(startChild("second start", {"file.txt"}, ownRecords));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(folderSnapshot(folder, true), madeAgain);
        endProgram(first);
        QCOMPARE(folderSnapshot(folder, true), madeAgain);
        return;
    }
    another.unlock();
    QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, 20000);
    QCOMPARE(InstanceLock::holderProcessId(lockFile), pid);
    QCOMPARE(another.tryLock(lockFile), InstanceLock::Result::HeldByOther);
    QProcess *second = startChild("second start", {"file.txt"}, session);
    QVERIFY(second->waitForFinished(kTwoUsersWaitMs));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(childReport(second->readAllStandardOutput(), "boxes").value(0), QStringLiteral("0"));
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_robustness::instanceWithoutChannelIsTold_data()
{
    // Why the program cannot open its channel: its runtime folder's path
    // leaves no room for a socket's name ("too long"), or the folder cannot
    // be written and holds the lock file and socket of a program that ended
    // ("unwritable").
    QTest::addColumn<QString>("runtime");
    QTest::newRow("runtime folder path too long") << "too long";
    QTest::newRow("runtime folder unwritable, stale lock and socket") << "unwritable";
}

// The program runs without its channel, and a start beside it says that it
// runs and where to find it, rather than to close it.
void tst_robustness::instanceWithoutChannelIsTold()
{
    QFETCH(QString, runtime);
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString folder = env->makeFolder(QStringLiteral("runtime%1").arg(folderCount)
                                           + (runtime == "too long" ? QString(100, 'r') : QString()));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const auto writable = qScopeGuard([folder]() { QProcess::execute("chattr", {"-i", folder}); });
    if (runtime == "too long") {
        QVERIFY(size_t(QFile::encodeName(folder + '/' + name).size()) >= sizeof(sockaddr_un::sun_path));
    } else {
        // Left by a program that ended: its lock file (no longer held) and
        // its socket (nobody listens).
        QVERIFY(writeBytes(folder + '/' + name + ".lock", "999999\n"));
        QVERIFY(QFile::setPermissions(folder + '/' + name + ".lock", QFile::ReadOwner | QFile::WriteOwner));
        const int stale = listenWithGoneOwner(folder + '/' + name);
        QVERIFY(stale >= 0);
        ::close(stale);
        QVERIFY(!channelAnswers(folder + '/' + name));
        // Nothing can be added to the folder or removed from it, whoever
        // runs the program.
        if (QProcess::execute("chattr", {"+i", folder}) != 0)
            QSKIP("no folder can be made unwritable here");
        QVERIFY(!writeBytes(folder + "/probe", "x"));
    }
    QProcessEnvironment session;
    session.insert("XDG_RUNTIME_DIR", folder);
    QProcess *first = startChild("program", {}, session);
    QVERIFY(first->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(InstanceLock::holderIsUnreachable(folder + '/' + name + ".lock"), 20000);
    QCOMPARE(InstanceLock::holderProcessId(folder + '/' + name + ".lock"), first->processId());
    checkOutOfReach(startChild("second start", {"file.txt"}, session));
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_robustness::checkOutOfReach(QProcess *second)
{
    QVERIFY(second->waitForFinished(kTwoUsersWaitMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), recordsHeldExitCode);
    const QStringList boxes = childReport(second->readAllStandardOutput(), "boxes");
    QCOMPARE(boxes.value(0), QStringLiteral("1"));
    // Not told to close a program that cannot hear the start, but where it is.
    const QString text = fromChildText(boxes.value(1));
    QVERIFY2(text.contains(QStringLiteral("已经在运行")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("切换到")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("关闭")), qPrintable(text));
}

void tst_robustness::idleInstanceWarnsOnce_data()
{
    // The runtime folder the program is given: none ("unset"), one that
    // others may enter ("wrong mode"), none while the folder Qt falls back
    // to is a file ("none usable"), or one whose path leaves no room for a
    // socket ("too long").
    QTest::addColumn<QString>("runtime");
    QTest::newRow("runtime variable unset") << "unset";
    QTest::newRow("runtime folder of the wrong mode") << "wrong mode";
    QTest::newRow("no runtime folder usable") << "none usable";
    QTest::newRow("runtime folder path too long") << "too long";
}

// An idle program whatever its runtime folder: it writes no warning more
// than once, and it keeps the channel it has (it takes a channel of its own
// for another's only when its path really names another).
void tst_robustness::idleInstanceWarnsOnce()
{
    QFETCH(QString, runtime);
    // Qt's fallback folders go inside this test's folders.
    const QString temp = env->makeFolder(QStringLiteral("temp%1").arg(folderCount));
    QProcessEnvironment session;
    session.insert("TMPDIR", temp);
    session.insert("XDG_RUNTIME_DIR", ""); // unset
    if (runtime == "wrong mode") {
        const QString folder = env->makeFolder(QStringLiteral("open-runtime%1").arg(folderCount));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                  | QFile::ExeOther));
        session.insert("XDG_RUNTIME_DIR", folder);
    } else if (runtime == "none usable") {
        // Qt's own fallback is taken by a file, whatever the user's name.
        for (const QString &user :
             {QStringLiteral("root"), qEnvironmentVariable("USER"), qEnvironmentVariable("LOGNAME")}) {
            if (!user.isEmpty())
                QVERIFY(writeBytes(temp + "/runtime-" + user, "not a folder"));
        }
    } else if (runtime == "too long") {
        const QString folder =
            env->makeFolder(QStringLiteral("runtime%1-").arg(folderCount) + QString(100, 'r'));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        session.insert("XDG_RUNTIME_DIR", folder);
    }
    QProcess *idle = startChild("program", {}, session, {}, QProcess::SeparateChannels);
    QVERIFY(idle->waitForStarted(10000));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT(!childReport(said += idle->readAllStandardOutput(), "channel").isEmpty(), 20000);
    const QString channel = fromChildText(childReport(said, "channel").value(0));
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY2(QFileInfo(channel).isAbsolute(), qPrintable(channel));
    if (runtime == "none usable") {
        // In a folder named by the user's number (one name per user, set or
        // not), the user's own and private.
        const QString folder = temp + '/' + name + '-' + QString::number(::geteuid());
        QCOMPARE(channel, folder + '/' + name);
        struct stat made = {};
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &made) == 0);
        QVERIFY(S_ISDIR(made.st_mode));
        QCOMPARE(int(made.st_mode & 0777), 0700);
        QCOMPARE(uint(made.st_uid), uint(::geteuid()));
    }
    const qint64 pid = idle->processId();
    const bool reachable = runtime != "too long";
    if (reachable)
        QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, 20000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(InstanceLock::holderIsUnreachable(channel + ".lock"), 20000);
    QCOMPARE(InstanceLock::holderProcessId(channel + ".lock"), pid);
    struct stat listened = {};
    QVERIFY(!reachable || ::lstat(QFile::encodeName(channel).constData(), &listened) == 0);

    // About time: the start is over, then several of the instance's checks
    // (once a second) write nothing more.
    QTest::qWait(1500);
    const QByteArray started = idle->readAllStandardError();
    QTest::qWait(4000);
    QCOMPARE(idle->state(), QProcess::Running);
    QCOMPARE(QString::fromUtf8(idle->readAllStandardError()), QString());
    // Qt's warning about the runtime folder, once.
    QSet<QByteArray> warned;
    for (const QByteArray &line : started.split('\n')) {
        if (!line.startsWith("QStandardPaths"))
            continue;
        QVERIFY2(!warned.contains(line), line.constData());
        warned.insert(line);
    }
    if (reachable) {
        // Still the socket it made at the start.
        struct stat now = {};
        QVERIFY(::lstat(QFile::encodeName(channel).constData(), &now) == 0);
        QCOMPARE(quint64(now.st_ino), quint64(listened.st_ino));
        QCOMPARE(listeningProcess(channel), pid);
    }
}

void tst_robustness::connectionFlood()
{
    if (!QFile::exists(programPath()))
        QSKIP("the zelk program is not built");
    // Few descriptors, so that a flood can make accept() fail, which is
    // when Qt closes the server and deletes its socket.
    QProcess *first = startProgram({}, "ulimit -n 64");
    QVERIFY(first->waitForStarted(10000));
    const QString channel = SingleApplication::channelPath("zelk");
    QTRY_VERIFY_WITH_TIMEOUT(channelAnswers(channel), 20000);

    QList<QLocalSocket *> flood;
    for (int i = 0; i < 300; ++i) {
        auto *socket = new QLocalSocket;
        socket->connectToServer(channel);
        flood << socket;
    }
    // About time: the flood goes on for a while and the program stays.
    QTest::qWait(1500);
    qDeleteAll(flood);
    QCOMPARE(first->state(), QProcess::Running);

    // A second start is still turned away, and the channel answers again.
    QProcess *second = startProgram({"after flood"});
    QVERIFY(second->waitForFinished(20000));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT(channelAnswers(channel), 10000);
}

void tst_robustness::setUpTwoUsers(TwoUsers &users, bool stickyTemp)
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The shared temporary folder and folders of the candidate's own,
    // outside this test's private ones.
    twoUsersFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zelk-users-XXXXXX");
    QVERIFY(twoUsersFolder->isValid());
    QCOMPARE(::chmod(QFile::encodeName(twoUsersFolder->path()).constData(), 0755), 0);
    users.temp = twoUsersFolder->path() + "/temp";
    QVERIFY(QDir().mkpath(users.temp));
    QCOMPARE(::chmod(QFile::encodeName(users.temp).constData(), stickyTemp ? 01777 : 0777), 0);
    const QString own = twoUsersFolder->path() + "/candidate";
    users.candidate = QProcessEnvironment();
    users.candidate.insert("TMPDIR", users.temp);
    users.candidate.insert("XDG_RUNTIME_DIR", ""); // unset
    users.victim = own + "/victim";
    users.movable = users.temp + "/notes";
    QStringList ownFolders{own, users.victim, users.movable};
    for (const char *variable : {"HOME", "APPDATA", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = own + '/' + QString::fromLatin1(variable).toLower();
        users.candidate.insert(variable, folder);
        ownFolders << folder;
    }
    // The victim folder holds what a link at the channel's folder would
    // lead to: a program and the candidate's notes, under the channel's
    // names; the notes are open to all.
    for (const QString &folder : qAsConst(ownFolders))
        QVERIFY(QDir().mkpath(folder));
    QStringList owned = ownFolders;
    for (const QString &folder : {users.victim, users.movable}) {
        QVERIFY(writeBytes(folder + '/' + name, "the candidate's program\n"));
        QVERIFY(writeBytes(folder + '/' + name + ".lock", "the candidate's notes\n"));
        QCOMPARE(::chmod(QFile::encodeName(folder + '/' + name + ".lock").constData(), 0666), 0);
        QVERIFY(writeBytes(folder + "/essay.txt", "the candidate's essay\n"));
        QCOMPARE(::link(QFile::encodeName(folder + "/essay.txt").constData(),
                        QFile::encodeName(folder + "/essay copy.txt").constData()),
                 0);
        owned << folder + '/' + name << folder + '/' + name + ".lock" << folder + "/essay.txt";
        QVERIFY(writeBytes(folder + "/theirs.txt", "the other user's\n"));
        QCOMPARE(::chown(QFile::encodeName(folder + "/theirs.txt").constData(), kOtherUser, kOtherUser), 0);
    }
    for (const QString &path : qAsConst(owned))
        QCOMPARE(::chown(QFile::encodeName(path).constData(), kCandidateUser, kCandidateUser), 0);
    childWorkFolder = own + "/home";
    users.asCandidate =
        QStringList{QCoreApplication::applicationFilePath(), "--as-user", QString::number(kCandidateUser)};
    users.asOther =
        QStringList{QCoreApplication::applicationFilePath(), "--as-user", QString::number(kOtherUser)};
    users.fallback = users.temp + '/' + name + '-' + QString::number(kCandidateUser);
    const passwd *entry = ::getpwuid(kCandidateUser);
    users.qtFallback =
        users.temp + "/runtime-" + (entry ? QString::fromLocal8Bit(entry->pw_name) : QString());
}

QProcess *tst_robustness::startPlanter(const TwoUsers &users, const QString &kind, bool takeQtFallback,
                                       const QString &at)
{
    QProcessEnvironment plant;
    plant.insert("ZELK_PLANT", kind);
    plant.insert("ZELK_PLANT_AT", at.isEmpty() ? users.fallback : at);
    plant.insert("ZELK_PLANT_NAME", QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    plant.insert("ZELK_PLANT_VICTIM", kind.contains("moved in") ? users.movable : users.victim);
    if (takeQtFallback)
        plant.insert("ZELK_PLANT_QT_FALLBACK", users.qtFallback);
    plant.insert("HOME", users.temp);
    return startChild("planter", {}, plant, users.asOther, QProcess::SeparateChannels);
}

bool tst_robustness::startCandidateInstance(const TwoUsers &users, QProcess **first, QString *channel)
{
    *first = startChild("program", {}, users.candidate, users.asCandidate);
    QByteArray said;
    const QDeadlineTimer deadline(kTwoUsersWaitMs);
    while (!said.contains("channel") && !deadline.hasExpired()) {
        (*first)->waitForReadyRead(100);
        said += (*first)->readAllStandardOutput();
    }
    *channel = fromChildText(childReport(said, "channel").value(0));
    return said.contains("channel") && (*first)->state() == QProcess::Running;
}

void tst_robustness::shareCandidatesGroup(TwoUsers &users, bool asPrimary)
{
    const QString candidate = QStringLiteral("zelk-candidate");
    const QString other = QStringLiteral("zelk-other");
    const QString accounts = QStringLiteral("root:x:0:0:root:/root:/bin/sh\n"
                                            "%1:x:%2:%2::%3:/usr/sbin/nologin\n"
                                            "%4:x:%5:%6::/nonexistent:/usr/sbin/nologin\n")
                                 .arg(candidate)
                                 .arg(kCandidateUser)
                                 .arg(users.candidate.value("HOME"), other)
                                 .arg(kOtherUser)
                                 .arg(asPrimary ? kCandidateUser : kOtherUser);
    const QString groups = QStringLiteral("root:x:0:\n%1:x:%2:%3\n%4:x:%5:\n")
                               .arg(candidate)
                               .arg(kCandidateUser)
                               .arg(asPrimary ? QString() : other, other)
                               .arg(kOtherUser);
    const QString passwdFile = twoUsersFolder->filePath("passwd");
    const QString groupFile = twoUsersFolder->filePath("group");
    QVERIFY(writeBytes(passwdFile, accounts.toUtf8()));
    QVERIFY(writeBytes(groupFile, groups.toUtf8()));
    for (const QString &file : {passwdFile, groupFile})
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    users.asCandidate =
        QStringList{QCoreApplication::applicationFilePath(), "--accounts", passwdFile, groupFile}
        + users.asCandidate;
    users.asOther[2] = asPrimary ? QStringLiteral("%1:%2").arg(kOtherUser).arg(kCandidateUser)
                                 : QStringLiteral("%1:%1:%2").arg(kOtherUser).arg(kCandidateUser);
}

bool tst_robustness::ownAccountsAvailable()
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZELK_ROBUSTNESS_CHILD", "probe");
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationFilePath(),
                {"--accounts", "/etc/passwd", "/etc/group", QCoreApplication::applicationFilePath()});
    return probe.waitForFinished(kTwoUsersWaitMs) && probe.exitStatus() == QProcess::NormalExit
           && probe.exitCode() == 0;
}

QStringList tst_robustness::withOwnAccounts(const QString &folder)
{
    const QByteArray self = QByteArray::number(::geteuid());
    const QByteArray group = QByteArray::number(::getegid());
    QByteArray accounts = "zelk-self:x:" + self + ':' + group + "::/root:/bin/sh\n";
    for (int account = 0; account < 24; ++account) {
        const QByteArray id = QByteArray::number(50000 + account);
        accounts += "user" + id + ":x:" + id + ':' + id + "::/nonexistent:/usr/sbin/nologin\n";
    }
    const QString passwd = folder + "/passwd";
    const QString groups = folder + "/group";
    if (!writeBytes(passwd, accounts) || !writeBytes(groups, "zelk-self:x:" + group + ":\nother:x:4000:\n"))
        return {};
    return {QCoreApplication::applicationFilePath(), QStringLiteral("--accounts"), passwd, groups};
}

void tst_robustness::anotherUsersObjectsAreNeverTrusted_data()
{
    // What another user put in the temporary folder the candidate's program
    // falls back to without a runtime folder (Qt's own fallback there,
    // runtime-<user>, taken by that user first): at <name>-<uid> and at
    // <name>-<uid>.lock beside it, "instance" (a listener answering as an
    // instance does, and a lock file it holds), "silent" (a listener that
    // says nothing, and the lock file), "junk" (a listener answering junk,
    // and the lock file), "lock file" (lock files held at both names),
    // "folder" (a folder anyone may write to, holding a listener answering
    // as an instance and a held lock file under the channel's names), "link"
    // (a link to such a folder of theirs), "candidate's folder linked" (a
    // link to a folder of the candidate's); or "nothing". "open folder, ..."
    // finds <name>-<uid> a folder of the candidate's that is open to all,
    // holding their listener answering as an instance at the socket's name
    // and, at the lock file's, a lock file they hold ("lock file"), a folder
    // of theirs with something in it ("folder"), a link to the candidate's
    // notes ("link") or a second link to them ("second link"): a name anyone
    // could have taken, so the folder is left as it is, not closed or
    // emptied. "candidate's folder moved in": where the temporary folder is
    // not sticky, a folder of the candidate's there renamed to <name>-<uid>;
    // "candidate's private folder moved in", the same closed to others (a
    // folder the program would use, but not the candidate's files in it).
    // Root is another user too: "in the channel folder" puts its listener
    // answering as an instance into the candidate's own channel folder, in
    // place of the running instance's socket, while that instance is
    // stopped.
    QTest::addColumn<QString>("planted");
    // Of a second start: "handed over", "out of reach" or "refused" (the
    // records are held by an instance that takes nothing).
    QTest::addColumn<QString>("outcome");
    QTest::newRow("nothing") << "nothing"
                             << "handed over";
    QTest::newRow("listener answering as an instance, and a lock file") << "instance"
                                                                        << "out of reach";
    QTest::newRow("silent listener, and a lock file") << "silent"
                                                      << "out of reach";
    QTest::newRow("listener answering junk, and a lock file") << "junk"
                                                              << "out of reach";
    QTest::newRow("lock files") << "lock file"
                                << "out of reach";
    QTest::newRow("folder open to all, with a listener and a lock file") << "folder"
                                                                         << "out of reach";
    QTest::newRow("link to their folder, with a listener and a lock file") << "link"
                                                                           << "out of reach";
    QTest::newRow("link to a folder of the candidate's") << "candidate's folder linked"
                                                         << "out of reach";
    QTest::newRow("candidate's folder open to all, their listener and lock file in it")
        << "open folder, lock file"
        << "out of reach";
    QTest::newRow("candidate's folder open to all, their folder at the lock's name") << "open folder, folder"
                                                                                     << "out of reach";
    QTest::newRow("candidate's folder open to all, their link at the lock's name") << "open folder, link"
                                                                                   << "out of reach";
    QTest::newRow("candidate's folder open to all, their second link to a file of the candidate's at the "
                  "lock's name")
        << "open folder, second link"
        << "out of reach";
    QTest::newRow("candidate's folder moved in") << "candidate's folder moved in"
                                                 << "out of reach";
    QTest::newRow("candidate's private folder moved in") << "candidate's private folder moved in"
                                                         << "out of reach";
    QTest::newRow("root's listener in the candidate's channel folder") << "in the channel folder"
                                                                       << "refused";
}

// Two unprivileged users share the temporary folder. Whatever the other one
// put there first, the candidate's first start runs as the instance and a
// second start either hands over to it or says why it cannot: no start ends
// without a word, nothing (not even an empty argument) is sent to a socket
// the other user made, and no start connects to one. The candidate's files
// that a link there leads to, and a folder of the candidate's found at the
// fallback's name, stay as they are, also once the programs have ended.
void tst_robustness::anotherUsersObjectsAreNeverTrusted()
{
    QFETCH(QString, planted);
    QFETCH(QString, outcome);
    if (::geteuid() != 0)
        QSKIP("switching between users needs root");
    childProgram = programForOtherUsers();
    if (childProgram.isEmpty())
        QSKIP("root cannot run a process as another user here");
    const bool movedIn = planted.endsWith("moved in");
    TwoUsers users;
    setUpTwoUsers(users, !movedIn);
    if (QTest::currentTestFailed())
        return;
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const bool privateMovedIn = planted == "candidate's private folder moved in";
    if (privateMovedIn) {
        QCOMPARE(::chmod(QFile::encodeName(users.movable).constData(), 0700), 0);
        planted = "candidate's folder moved in";
    }
    if (planted.startsWith("open folder")) {
        // The candidate's, made open to all by hand.
        QVERIFY(QDir().mkpath(users.fallback));
        QCOMPARE(::chown(QFile::encodeName(users.fallback).constData(), kCandidateUser, kCandidateUser), 0);
        QCOMPARE(::chmod(QFile::encodeName(users.fallback).constData(), 0777), 0);
    }
    QProcess *planter =
        startPlanter(users, planted == "in the channel folder" ? QStringLiteral("nothing") : planted, true);
    QByteArray planterSaid;
    QTRY_VERIFY_WITH_TIMEOUT((planterSaid += planter->readAllStandardOutput()).contains("planted\n"),
                             kTwoUsersWaitMs);
    QVERIFY2(!planterSaid.contains("not planted"), planterSaid.constData());
    const auto victim = folderSnapshot(users.victim, true);
    // A folder of the candidate's at the fallback's name.
    const bool candidatesAtFallback = planted.startsWith("open folder") || movedIn;
    const auto atFallback = folderSnapshot(users.fallback, true);

    QProcess *first = nullptr;
    QString channel;
    QVERIFY(startCandidateInstance(users, &first, &channel));
    const qint64 pid = first->processId();
    if (outcome == "out of reach") {
        // No channel it could trust: none at all. (A private folder of the
        // candidate's there can be looked at, but it holds none: the
        // candidate's files in it are not the program's.)
        if (!privateMovedIn)
            QCOMPARE(channel, QString());
    } else {
        // In a folder of the candidate's own that no one else may enter.
        QCOMPARE(channel, users.fallback + '/' + name);
        struct stat folder = {};
        QCOMPARE(::lstat(QFile::encodeName(users.fallback).constData(), &folder), 0);
        QVERIFY(S_ISDIR(folder.st_mode));
        QCOMPARE(uint(folder.st_uid), kCandidateUser);
        QCOMPARE(int(folder.st_mode & 0777), 0700);
        QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, kTwoUsersWaitMs);
    }

    // Root's listener answers as an instance does and keeps what it is sent.
    QLocalServer rootListener;
    rootListener.setSocketOptions(QLocalServer::WorldAccessOption);
    QByteArray sentToRoot;
    int rootConnections = 0;
    QObject::connect(&rootListener, &QLocalServer::newConnection, &rootListener, [&]() {
        while (QLocalSocket *connection = rootListener.nextPendingConnection()) {
            ++rootConnections;
            connection->write(SingleApplication::instanceGreeting);
            QObject::connect(connection, &QLocalSocket::readyRead, connection, [connection, &sentToRoot]() {
                sentToRoot += connection->readAll();
                connection->putChar(SingleApplication::handOverTaken);
            });
        }
    });
    if (planted == "in the channel folder") {
        // Stopped, the instance cannot take its socket's name back before
        // the start has found root's listener there.
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        QTRY_COMPARE_WITH_TIMEOUT(processState(pid), QByteArray("T"), kTwoUsersWaitMs);
        QVERIFY(QFile::remove(channel));
        QVERIFY(rootListener.listen(channel));
    }

    QProcess *second =
        startChild("second start", {users.victim + "/my essay.txt"}, users.candidate, users.asCandidate);
    QVERIFY(second->waitForStarted(kTwoUsersWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, kTwoUsersWaitMs);
    // No start connected to another user's socket, so nothing reached it.
    QCOMPARE(rootConnections, 0);
    QCOMPARE(sentToRoot, QByteArray());
    if (planted == "in the channel folder")
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    const QStringList boxes = childReport(second->readAllStandardOutput(), "boxes");
    const QString text = fromChildText(boxes.value(1));
    if (outcome == "handed over") {
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(boxes.value(0), QStringLiteral("0"));
    } else {
        QCOMPARE(second->exitCode(), recordsHeldExitCode);
        QCOMPARE(boxes.value(0), QStringLiteral("1"));
        // Out of reach: where to find the program; refused: what to close.
        const bool outOfReach = outcome == "out of reach";
        QVERIFY2(text.contains(QStringLiteral("已经在运行")) == outOfReach, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("切换到")) == outOfReach, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("请先关闭它")) != outOfReach, qPrintable(text));
    }
    if (outcome != "out of reach")
        QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, kTwoUsersWaitMs);
    // The first start is the instance all along.
    QCOMPARE(first->state(), QProcess::Running);
    planterSaid += planter->readAllStandardOutput();
    QCOMPARE(planter->state(), QProcess::Running);
    QVERIFY2(!planterSaid.contains("received"), planterSaid.constData());
    QCOMPARE(folderSnapshot(users.victim, true), victim);
    if (candidatesAtFallback)
        QCOMPARE(folderSnapshot(users.fallback, true), atFallback);
    // Nor does the instance's end touch them (the planter's listener stays).
    endProgram(first);
    QCOMPARE(folderSnapshot(users.victim, true), victim);
    if (candidatesAtFallback)
        QCOMPARE(folderSnapshot(users.fallback, true), atFallback);
    stopPrograms();
}

void tst_robustness::blockedLockFileKeepsOneInstance_data()
{
    // What the candidate keeps at the lock file's name before the program
    // starts: texts the program never writes there.
    QTest::addColumn<QByteArray>("atLockName");
    // The records of a second start: the same as the first's, a record
    // folder of another's, or one that cannot be made.
    QTest::addColumn<QString>("records");
    const QList<std::pair<const char *, QByteArray>> texts = {
        {"a number without a line end", QByteArray("4711")},
        {"a number and a word", QByteArray("4711\nword\n")},
        {"a number and 58 letters", QByteArray("4711\n") + QByteArray(58, 'q') + '\n'},
    };
    for (const auto &text : texts) {
        for (const char *records :
             {"the same", "another record folder", "a record folder that cannot be made"})
            QTest::addRow("%s; %s", text.first, records) << text.second << QString::fromLatin1(records);
    }
}

// Whatever the candidate keeps at the lock file's name stays there byte for
// byte, and the program still runs once: the first start runs as the
// instance without its channel, and a second start, whatever its records,
// says that it runs and which file is in the way, and ends. Once the file
// is gone the instance takes the lock file at its check, and a start then
// hands over to it.
void tst_robustness::blockedLockFileKeepsOneInstance()
{
    QFETCH(QByteArray, atLockName);
    QFETCH(QString, records);
    const QString lockFile = childLockPath();
    QVERIFY(!lockFile.isEmpty());
    QVERIFY(writeBytes(lockFile, atLockName));
    const auto removeLockFile = qScopeGuard([lockFile]() { QFile::remove(lockFile); });
    QProcess *first = startChild("program");
    QVERIFY(first->waitForStarted(10000));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += first->readAllStandardOutput()).contains("channel"), 20000);
    const qint64 pid = first->processId();

    QProcessEnvironment second;
    if (records == "another record folder") {
        second.insert("APPDATA", env->makeFolder(QStringLiteral("other-records%1").arg(folderCount)));
    } else if (records == "a record folder that cannot be made") {
        const QString file = env->makeFolder(QStringLiteral("no-records%1").arg(folderCount)) + "/a file";
        QVERIFY(writeBytes(file, "not a folder\n"));
        second.insert("APPDATA", file);
    }
    QProcess *refused = startChild("second start", {"file.txt"}, second);
    QVERIFY(refused->waitForFinished(kTwoUsersWaitMs));
    QCOMPARE(refused->exitStatus(), QProcess::NormalExit);
    const QByteArray output = refused->readAllStandardOutput();
    // It did not run as an instance.
    QCOMPARE(childReport(output, "first"), QStringList());
    QCOMPARE(refused->exitCode(), recordsHeldExitCode);
    const QStringList boxes = childReport(output, "boxes");
    QCOMPARE(boxes.value(0), QStringLiteral("1"));
    const QString text = fromChildText(boxes.value(1));
    QVERIFY2(text.contains(QDir::toNativeSeparators(lockFile)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("已经在运行")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("关闭")), qPrintable(text));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(readBytes(lockFile), atLockName);

    QVERIFY(QFile::remove(lockFile));
    QTRY_COMPARE_WITH_TIMEOUT(InstanceLock::holderProcessId(lockFile), pid, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(childChannel()), pid, 20000);
    QProcess *handedOver = startChild("second start", {"file.txt"}, second);
    QVERIFY(handedOver->waitForFinished(kTwoUsersWaitMs));
    QCOMPARE(handedOver->exitCode(), 0);
    QCOMPARE(childReport(handedOver->readAllStandardOutput(), "boxes").value(0), QStringLiteral("0"));
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_robustness::noWayToTellInstancesApart_data()
{
    // Whether the start's record folder can be made (and locked).
    QTest::addColumn<bool>("records");
    QTest::newRow("no record folder can be made") << false;
    QTest::newRow("a record folder, for comparison") << true;
}

// No folder can be had for the channel (no runtime folder, and a file of
// the candidate's where the program's own would go): the record folder's
// lock alone tells one instance from another. A start that has none to
// hold either cannot tell whether it would be a second instance: it does
// not run, says what is in the way and ends, leaving it as it is.
void tst_robustness::noWayToTellInstancesApart()
{
    QFETCH(bool, records);
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString temp = env->makeFolder(QStringLiteral("no-channel%1").arg(folderCount));
    QProcessEnvironment session;
    session.insert("TMPDIR", temp);
    session.insert("XDG_RUNTIME_DIR", ""); // unset
    // Qt's own fallback and the program's are files of the candidate's.
    for (const QString &user :
         {QStringLiteral("root"), qEnvironmentVariable("USER"), qEnvironmentVariable("LOGNAME")}) {
        if (!user.isEmpty())
            QVERIFY(writeBytes(temp + "/runtime-" + user, "the candidate's\n"));
    }
    const QString inTheWay = temp + '/' + name + '-' + QString::number(::geteuid());
    QVERIFY(writeBytes(inTheWay, "the candidate's\n"));
    if (!records) {
        const QString file = temp + "/not a folder";
        QVERIFY(writeBytes(file, "the candidate's\n"));
        session.insert("APPDATA", file);
    }
    const auto before = folderSnapshot(temp, true);
    QProcess *start = startChild("second start", {"file.txt"}, session);
    QVERIFY(start->waitForFinished(kTwoUsersWaitMs));
    QCOMPARE(start->exitStatus(), QProcess::NormalExit);
    const QByteArray output = start->readAllStandardOutput();
    const QStringList boxes = childReport(output, "boxes");
    if (records) {
        QCOMPARE(childReport(output, "first"), (QStringList{"deaf", "unlocked"}));
        QCOMPARE(start->exitCode(), 0);
        QCOMPARE(boxes.value(0), QStringLiteral("0"));
    } else {
        QCOMPARE(childReport(output, "first"), QStringList());
        QCOMPARE(start->exitCode(), recordsHeldExitCode);
        QCOMPARE(boxes.value(0), QStringLiteral("1"));
        const QString text = fromChildText(boxes.value(1));
        QVERIFY2(text.contains(QDir::toNativeSeparators(inTheWay)), qPrintable(text));
    }
    QCOMPARE(folderSnapshot(temp, true), before);
}

void tst_robustness::checksThatWalkTheAccounts_data()
{
    // The program's channel is in a folder open to the candidate's own
    // group, so that its checks walk the accounts, and: the instance's clock
    // is an hour behind the system's, so that the account files' last
    // change is dated an hour ahead of it (their modification an hour ahead
    // of the system's), the channel's folder is removed by a clean-up, and
    // the clock then comes up past the change ("dated ahead"); or the
    // accounts change and the walk that follows is held up ("walk held").
    QTest::addColumn<QString>("kind");
    QTest::newRow(
        "account files dated an hour ahead, the channel's folder removed, the clock come up to them")
        << "dated ahead";
    QTest::newRow("a walk through the accounts held up") << "walk held";
}

// Whatever the account files' dates say, the instance's check takes the
// verdict of the last walk while they stay unchanged: with their change
// dated ahead of its clock, it takes its folder back after a clean-up, and
// once its clock comes up past the change it walks again, once, and a start
// hands over to it. And its check never waits for a walk on the screen's
// thread: while one is held up, a start still hands over.
void tst_robustness::checksThatWalkTheAccounts()
{
    QFETCH(QString, kind);
    if (!ownAccountsAvailable())
        QSKIP("no account database of the test's own can be given to a child here");
    const QString accounts = env->makeFolder(QStringLiteral("accounts%1").arg(folderCount));
    const QStringList wrapper = withOwnAccounts(accounts);
    QVERIFY(!wrapper.isEmpty());
    const time_t modified = kind == "dated ahead" ? ::time(nullptr) + 3600 : ::time(nullptr) - 3600;
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    for (const char *file : {"/passwd", "/group"})
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(accounts + file).constData(), times, 0), 0);
    // A private runtime folder in a folder open to the user's group, in a
    // sticky one open to it.
    const QString sticky = env->makeFolder(QStringLiteral("group%1").arg(folderCount));
    const QString shared = sticky + "/shared";
    const QString runtime = shared + "/run";
    QVERIFY(QDir().mkpath(runtime));
    QCOMPARE(::chmod(QFile::encodeName(sticky).constData(), 01770), 0);
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    const QString hold = env->makeFolder(QStringLiteral("hold%1").arg(folderCount)) + "/hold";
    QProcessEnvironment session;
    session.insert("XDG_RUNTIME_DIR", runtime);
    QProcessEnvironment instanceSession = session;
    instanceSession.insert("ZELK_CHILD_HOLD_WALKS", hold);
    const QString clockSetBack = env->makeFolder(QStringLiteral("clock%1").arg(folderCount)) + "/set back";
    if (kind == "dated ahead") {
        QVERIFY(writeBytes(clockSetBack, "an hour\n"));
        instanceSession.insert("ZELK_CHILD_CLOCK_SET_BACK", clockSetBack);
    }
    QProcess *first = startChild("program", {}, instanceSession, wrapper);
    QVERIFY(first->waitForStarted(10000));
    const qint64 pid = first->processId();
    const QString channel = childChannel(runtime);
    QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, 20000);

    const auto release = qScopeGuard([hold]() { QFile::remove(hold); });
    if (kind == "dated ahead") {
        QVERIFY(QDir(runtime).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, 20000);
        QCOMPARE(InstanceLock::holderProcessId(channel + ".lock"), pid);
        // The clock past the change: the verdict it kept is let go, and the
        // next check walks again.
        QVERIFY(writeBytes(hold, "held\n"));
        QVERIFY(QFile::remove(clockSetBack));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += first->readAllStandardOutput()).contains("walk-held"), 20000);
        QVERIFY(QFile::remove(hold));
    } else {
        QVERIFY(writeBytes(hold, "held\n"));
        // A change the next check must walk for.
        const timespec changed[2] = {{modified - 60, 0}, {modified - 60, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(accounts + "/passwd").constData(), changed, 0), 0);
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += first->readAllStandardOutput()).contains("walk-held"), 20000);
    }
    QProcess *second = startChild("second start", {"file.txt"}, session, wrapper);
    QVERIFY(second->waitForFinished(kTwoUsersWaitMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(childReport(second->readAllStandardOutput(), "boxes").value(0), QStringLiteral("0"));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_robustness::channelFolderTakenFromRunningInstance_data()
{
    // Where the running instance's channel is: in "the program's own"
    // fallback (no runtime folder set, and Qt's fallback taken by the other
    // user first), in a runtime folder "set inside the temporary folder" (a
    // private folder of the candidate's there), in Qt's fallback,
    // runtime-<user>, the runtime folder "set but unusable" (open to
    // others); or in a private folder of the candidate's "set inside a
    // folder of the candidate's group" (named after the candidate, open to
    // it, in a sticky temporary folder), a group the other user is in as
    // its "primary group" or as a "listed member"; or in a private folder
    // of the candidate's set inside a folder of theirs that is open to all
    // by mistake, which the candidate closes once the other user has taken
    // the name (their link stays, in a folder no one else may write in
    // now).
    QTest::addColumn<QString>("runtime");
    // How its folder goes: "removed" by a clean-up of the temporary folder,
    // or "renamed" away by the other user where the temporary folder has no
    // sticky bit (or inside the group's folder); and what the other user
    // then puts at its name: a link to a folder of the candidate's
    // ("linked"), or a folder of the candidate's in the temporary folder,
    // renamed to it ("moved in"); or nothing. Or, before the instance looks
    // again, a private folder of the candidate's is "made again" at its
    // name: by another program of the candidate's that keeps a folder of
    // its own there, by a start that runs meanwhile ("by a start"), or
    // holding the candidate's program and notes under the channel's names
    // ("with the candidate's files").
    QTest::addColumn<QString>("taken");
    for (const char *runtime : {"the program's own", "set inside the temporary folder", "set but unusable"}) {
        for (const char *taken :
             {"removed", "removed, linked", "renamed, linked", "renamed, moved in", "removed, made again",
              "removed, made again by a start", "removed, made again with the candidate's files"}) {
            QTest::addRow("%s; %s", runtime, taken)
                << QString::fromLatin1(runtime) << QString::fromLatin1(taken);
        }
    }
    for (const char *runtime : {"set inside a folder of the candidate's group, its primary group",
                                "set inside a folder of the candidate's group, a listed member"}) {
        for (const char *taken : {"removed, linked", "renamed, linked", "removed, made again"}) {
            QTest::addRow("%s; %s", runtime, taken)
                << QString::fromLatin1(runtime) << QString::fromLatin1(taken);
        }
    }
    QTest::newRow("set inside a folder of the candidate's open to all, closed once taken; renamed, linked")
        << "set inside a folder of the candidate's open to all, closed once taken"
        << "renamed, linked";
}

// The instance uses its channel's folder only as the folder it checked:
// once the name leads elsewhere it touches nothing there, whatever gave the
// name (the candidate's folder a link or a move leads to stays as it was,
// in its mode, entries, links and bytes, also once the instance has
// ended), runs on, and a start says that it runs out of its reach. A folder
// of a group that another account has, listed or as its primary group, is
// one where others could have given the name. Where nothing took the name,
// the instance makes its folder there anew; where a private folder of the
// candidate's with nothing at the channel's names was made there again, it
// takes that one back, leaving the rest of it as it is; either way a start
// then hands over to it.
void tst_robustness::channelFolderTakenFromRunningInstance()
{
    QFETCH(QString, runtime);
    QFETCH(QString, taken);
    if (::geteuid() != 0)
        QSKIP("switching between users needs root");
    childProgram = programForOtherUsers();
    if (childProgram.isEmpty())
        QSKIP("root cannot run a process as another user here");
    const bool groupFolder = runtime.startsWith("set inside a folder of the candidate's group");
    const bool openFolder = runtime.startsWith("set inside a folder of the candidate's open to all");
    if (groupFolder && !ownAccountsAvailable())
        QSKIP("no account database of the test's own can be given to a child here");
    const bool removed = taken.startsWith("removed");
    const bool movedIn = taken.endsWith("moved in");
    const bool candidatesFiles = taken.endsWith("with the candidate's files");
    // Where the instance takes its channel back.
    const bool takenBack =
        taken == "removed" || taken == "removed, made again" || taken == "removed, made again by a start";
    TwoUsers users;
    setUpTwoUsers(users, removed || groupFolder);
    if (QTest::currentTestFailed())
        return;
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QString folder = users.fallback;
    if (runtime == "set inside the temporary folder") {
        folder = users.temp + "/runtime-of-" + QString::number(kCandidateUser);
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), kCandidateUser, kCandidateUser), 0);
        users.candidate.insert("XDG_RUNTIME_DIR", folder);
    } else if (runtime == "set but unusable") {
        folder = users.qtFallback;
        users.candidate.insert("XDG_RUNTIME_DIR", users.candidate.value("HOME"));
    } else if (openFolder) {
        // Among the candidate's own folders: only the candidate could have
        // named it.
        const QString open = QFileInfo(users.victim).path() + "/open-by-mistake";
        folder = open + "/run";
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0777), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        for (const QString &made : {open, folder})
            QCOMPARE(::chown(QFile::encodeName(made).constData(), kCandidateUser, kCandidateUser), 0);
        users.candidate.insert("XDG_RUNTIME_DIR", folder);
    } else if (groupFolder) {
        shareCandidatesGroup(users, runtime.endsWith("its primary group"));
        if (QTest::currentTestFailed())
            return;
        const QString shared = users.temp + "/group-of-" + QString::number(kCandidateUser);
        folder = shared + "/run";
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        for (const QString &made : {shared, folder})
            QCOMPARE(::chown(QFile::encodeName(made).constData(), kCandidateUser, kCandidateUser), 0);
        users.candidate.insert("XDG_RUNTIME_DIR", folder);
    }
    QProcess *planter = startPlanter(users, "nothing", runtime == "the program's own");
    QByteArray planterSaid;
    QTRY_VERIFY_WITH_TIMEOUT((planterSaid += planter->readAllStandardOutput()).contains("planted\n"),
                             kTwoUsersWaitMs);
    QProcess *first = nullptr;
    QString channel;
    QVERIFY(startCandidateInstance(users, &first, &channel));
    QCOMPARE(channel, folder + '/' + name);
    const qint64 pid = first->processId();
    QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, kTwoUsersWaitMs);

    // Where the link or the move leads.
    const QString leadsTo = movedIn || candidatesFiles ? folder : users.victim;
    const auto victim = folderSnapshot(users.victim, true);
    // The folder the instance holds: it lets go of it at its first check
    // once the name leads elsewhere.
    struct stat held = {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &held), 0);
    const auto letGo = [pid, held]() {
        return !LocalPeer::hasFileOpen(pid, quint64(held.st_dev), quint64(held.st_ino));
    };
    // Stopped meanwhile, so that it meets what is at its name at its next
    // check.
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), QByteArray("T"), kTwoUsersWaitMs);
    if (removed)
        QVERIFY(QDir(folder).removeRecursively());
    // A folder of the candidate's own, as `mkdir -m 700` makes it, holding
    // `files` under their names.
    const auto makeCandidatesFolder = [&folder](const QMap<QString, QByteArray> &files) {
        bool made = QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0700) == 0
                    && ::chown(QFile::encodeName(folder).constData(), kCandidateUser, kCandidateUser) == 0;
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            const QString path = folder + '/' + file.key();
            made = made && QDir().mkpath(QFileInfo(path).path()) && writeBytes(path, file.value());
            for (QString at = path; made && at != folder; at = QFileInfo(at).path())
                made = ::chown(QFile::encodeName(at).constData(), kCandidateUser, kCandidateUser) == 0;
        }
        return made;
    };
    if (takenBack) {
        // Another program's folder beside the channel, left as it is.
        const QString anotherProgram = folder + "/another program";
        QMap<QString, QByteArray> kept;
        if (taken == "removed, made again") {
            QVERIFY(makeCandidatesFolder({{"another program/state", "another program's\n"}}));
            kept = folderSnapshot(anotherProgram, true);
        } else if (taken == "removed, made again by a start") {
            // It makes the folder, finds the records held and nothing to
            // reach while the instance cannot look.
            checkOutOfReach(startChild("second start", {"file.txt"}, users.candidate, users.asCandidate));
            QVERIFY(QFileInfo(folder).isDir());
        }
        QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, kTwoUsersWaitMs);
        struct stat made = {};
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &made), 0);
        QVERIFY(S_ISDIR(made.st_mode));
        QCOMPARE(uint(made.st_uid), kCandidateUser);
        QCOMPARE(int(made.st_mode & 07777), 0700);
        QProcess *second = startChild("second start", {"file.txt"}, users.candidate, users.asCandidate);
        QVERIFY(second->waitForFinished(kTwoUsersWaitMs));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(childReport(second->readAllStandardOutput(), "boxes").value(0), QStringLiteral("0"));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(folderSnapshot(users.victim, true), victim);
        if (!kept.isEmpty())
            QCOMPARE(folderSnapshot(anotherProgram, true), kept);
        stopPrograms();
        return;
    }
    if (candidatesFiles) {
        // Files a first start leaves as they are, under the channel's names.
        QVERIFY(makeCandidatesFolder({{name, "the candidate's program\n"},
                                      {name + ".lock", "the candidate's notes\n"},
                                      {"essay.txt", "the candidate's essay\n"}}));
    }
    const auto before = folderSnapshot(candidatesFiles ? folder
                                       : movedIn       ? users.movable
                                                       : users.victim,
                                       true);
    if (!candidatesFiles) {
        const QString swap = QStringLiteral("%1candidate's folder %2")
                                 .arg(removed ? QString() : QStringLiteral("renamed, "),
                                      movedIn ? QStringLiteral("moved in") : QStringLiteral("linked"));
        QProcess *swapper = startPlanter(users, swap, false, folder);
        QByteArray swapperSaid;
        QTRY_VERIFY_WITH_TIMEOUT((swapperSaid += swapper->readAllStandardOutput()).contains("planted\n"),
                                 kTwoUsersWaitMs);
        QVERIFY2(!swapperSaid.contains("not planted"), swapperSaid.constData());
        if (!movedIn)
            QCOMPARE(QFileInfo(folder).symLinkTarget(), users.victim);
        // The candidate closes the folder: the other user's link stays.
        if (openFolder)
            QCOMPARE(::chmod(QFile::encodeName(QFileInfo(folder).path()).constData(), 0755), 0);
    }
    QCOMPARE(folderSnapshot(leadsTo, true), before);
    QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(letGo(), kTwoUsersWaitMs);
    QCOMPARE(folderSnapshot(leadsTo, true), before);
    QCOMPARE(first->state(), QProcess::Running);
    // It let go of its channel, through the folder it holds.
    if (!removed)
        QVERIFY(!QFileInfo::exists(folder + "-moved/" + name));

    // Meanwhile the instance looks at the name again, a few times.
    QProcess *second = startChild("second start", {"file.txt"}, users.candidate, users.asCandidate);
    checkOutOfReach(second);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(folderSnapshot(leadsTo, true), before);
    QCOMPARE(folderSnapshot(users.victim, true), victim);
    endProgram(first);
    QCOMPARE(folderSnapshot(leadsTo, true), before);
    stopPrograms();
}

// Another user that reaches the running instance's socket (root lends it
// a way there, as nothing else could) is dropped without a word: no
// greeting, nothing taken. The instance runs on and still takes a start.
void tst_robustness::anotherUsersConnectionIsDropped()
{
    if (::geteuid() != 0)
        QSKIP("switching between users needs root");
    childProgram = programForOtherUsers();
    if (childProgram.isEmpty())
        QSKIP("root cannot run a process as another user here");
    TwoUsers users;
    setUpTwoUsers(users, true);
    if (QTest::currentTestFailed())
        return;
    QProcess *first = nullptr;
    QString channel;
    QVERIFY(startCandidateInstance(users, &first, &channel));
    QVERIFY(!channel.isEmpty());
    const qint64 pid = first->processId();
    QTRY_COMPARE_WITH_TIMEOUT(listeningProcess(channel), pid, kTwoUsersWaitMs);

    // A descriptor of the socket itself, which the other user inherits, and
    // a mode that lets anyone connect.
    const int way = ::open(QFile::encodeName(channel).constData(), O_PATH);
    QVERIFY(way >= 0);
    const auto closeWay = qScopeGuard([way]() { ::close(way); });
    QCOMPARE(::chmod(QFile::encodeName(channel).constData(), 0777), 0);
    QProcessEnvironment connect;
    connect.insert("ZELK_CONNECT_TO", QStringLiteral("/proc/self/fd/%1").arg(way));
    QProcess *other = startChild("connector", {}, connect, users.asOther, QProcess::SeparateChannels);
    QVERIFY(other->waitForFinished(kTwoUsersWaitMs));
    const QStringList report = childReport(other->readAllStandardOutput(), "connection");
    // The kernel let it in; the instance said nothing and dropped it.
    QCOMPARE(report, (QStringList{"connected", "silent", "dropped"}));
    QCOMPARE(first->state(), QProcess::Running);

    QProcess *second = startChild("second start", {"file.txt"}, users.candidate, users.asCandidate);
    QVERIFY(second->waitForFinished(kTwoUsersWaitMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(childReport(second->readAllStandardOutput(), "boxes").value(0), QStringLiteral("0"));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(listeningProcess(channel), pid);
    stopPrograms();
}

// Children of this test program (ZELK_ROBUSTNESS_CHILD names the mode).

namespace {

int boxesAnswered = 0;
QString lastBoxText;

// Arms a driver for the boxes of a start as soon as its application exists
// (they come before any event loop of the test's own could run).
void answerBoxesOfThisStart()
{
    auto *driver = new DialogDriver(QCoreApplication::instance());
    QObject::connect(driver, &DialogDriver::dialogHandled, driver, [driver](int count) {
        boxesAnswered = count;
        lastBoxText = driver->dialogText();
    });
    driver->clickButton("btnOk");
}

void printBoxes()
{
    std::printf("boxes %d %s\n", boxesAnswered, lastBoxText.toUtf8().toBase64().constData());
    std::fflush(stdout);
}

// The file whose presence sets the account walks' clock back an hour.
QByteArray clockSetBackMark;

timespec clockBackWhileMarked()
{
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (::access(clockSetBackMark.constData(), F_OK) == 0)
        now.tv_sec -= 3600;
    return now;
}

// While the file at `mark` is there, the clock the account verdict is
// compared with reads an hour behind the system's, as after the clock was
// set back; nothing when `mark` is empty. Set before any walk can run.
void setAccountsClockBackWhileMarked(const QByteArray &mark)
{
    if (mark.isEmpty())
        return;
    clockSetBackMark = mark;
    UsersOwnGroup::setClock(clockBackWhileMarked);
}

// "program": the program's own start, as `main` runs it. "hung program": the
// same, but its event loop stops turning once the channel listens. With
// ZELK_CHILD_CLOCK_SET_BACK set, the account walks' clock is an hour behind
// while the file it names is there.
int runProgramChild(int argc, char **argv, bool hang)
{
    // With ZELK_CHILD_HOLD_WALKS set, a walk through the accounts is held
    // up while the file it names is there, and says "walk-held".
    const QString hold = qEnvironmentVariable("ZELK_CHILD_HOLD_WALKS");
    setAccountsClockBackWhileMarked(qgetenv("ZELK_CHILD_CLOCK_SET_BACK"));
    if (!hold.isEmpty()) {
        UsersOwnGroup::setWalkedHook([hold]() {
            if (!QFileInfo::exists(hold))
                return;
            std::printf("walk-held\n");
            std::fflush(stdout);
            const QDeadlineTimer bound(120000);
            while (QFileInfo::exists(hold) && !bound.hasExpired())
                QThread::msleep(20);
        });
    }
    return runProgram(argc, argv, [hang]() {
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        std::printf("channel %s\n", SingleApplication::channelPath(name).toUtf8().toBase64().constData());
        std::fflush(stdout);
        if (!hang)
            return;
        QTimer::singleShot(0, qApp, []() {
            std::printf("hung\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        });
    });
}

// Reads of the record files take `delayMs` each on every thread but this
// one (the GUI thread): a VFS that reads as the default one does, made the
// default.
void slowDownReadsOffThisThread(int delayMs)
{
    static sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs slowed = *base;
    static const std::thread::id guiThread = std::this_thread::get_id();
    static int delay = 0;
    static QMutex mutex;
    // One slowed copy per table of methods the default VFS gives its files.
    static std::map<const sqlite3_io_methods *, sqlite3_io_methods> copies;
    delay = delayMs;
    // Each file keeps the methods it was opened with after the default's own
    // data.
    slowed.szOsFile = base->szOsFile + int(sizeof(const sqlite3_io_methods *));
    slowed.zName = "zelk-slowed";
    slowed.xOpen = [](sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags) {
        const int rc = base->xOpen(base, name, file, flags, outFlags);
        if (rc != SQLITE_OK || !file->pMethods)
            return rc;
        const sqlite3_io_methods *own = file->pMethods;
        std::memcpy(reinterpret_cast<char *>(file) + base->szOsFile, &own, sizeof own);
        QMutexLocker locker(&mutex);
        auto it = copies.find(own);
        if (it == copies.end()) {
            sqlite3_io_methods copy = *own;
            copy.xRead = [](sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset) {
                const sqlite3_io_methods *methods = nullptr;
                std::memcpy(&methods, reinterpret_cast<char *>(f) + base->szOsFile, sizeof methods);
                if (std::this_thread::get_id() != guiThread)
                    QThread::msleep(ulong(delay));
                return methods->xRead(f, buffer, amount, offset);
            };
            it = copies.emplace(own, copy).first;
        }
        file->pMethods = &it->second;
        return rc;
    };
    sqlite3_vfs_register(&slowed, 1);
}

// "closing home": the program's start, with the record files read slowly
// off the GUI thread; its Mock Test is clicked, and the home is closed once
// it says that the records are being prepared.
int runClosingHomeChild(int argc, char **argv)
{
    slowDownReadsOffThisThread(200);
    return runProgram(argc, argv, []() {
        QTimer::singleShot(0, qApp, []() {
            QPointer<MainWindow> home = openScreen<MainWindow>();
            namedButton(home, "testButton")->click();
            auto *watch = new QTimer(qApp);
            QObject::connect(watch, &QTimer::timeout, watch, [home, watch]() {
                auto *line = home ? home->findChild<QLabel *>(QStringLiteral("recordsBusyLabel")) : nullptr;
                if (!line || !line->isVisible())
                    return;
                watch->stop();
                std::printf("closed\n");
                std::fflush(stdout);
                home->close();
            });
            watch->start(50);
        });
    });
}

// Says `words` on a line of its own, at once.
void say(const QByteArray &words)
{
    std::printf("%s\n", words.constData());
    std::fflush(stdout);
}

// Says "loop-ended" with the moment (monotonicNowMs) once the program's
// event loop has ended, however it ended.
void sayWhenLoopEnds()
{
    ProgramEnd::takePart(new QObject(qApp),
                         {[]() { return true; },
                          {},
                          []() { say("loop-ended " + QByteArray::number(monotonicNowMs())); }});
}

// "keep at the end": the program's start, whose essay of paper 1 hands a
// draft over to be kept and then ends, as 退出 ends it, or with
// ZELK_CHILD_END_BY_CLOSE set as the close of its last window does; with
// ZELK_CHILD_STALL set the disk stalls in that keep's commit first, for
// 45 s. Prints "stuck" with the moment (monotonicNowMs) once it is held
// there, and "loop-ended" (sayWhenLoopEnds).
int runKeepAtEndChild(int argc, char **argv)
{
    const bool stall = !qEnvironmentVariableIsEmpty("ZELK_CHILD_STALL");
    const bool byClose = !qEnvironmentVariableIsEmpty("ZELK_CHILD_END_BY_CLOSE");
    return runProgram(argc, argv, [stall, byClose]() {
        sayWhenLoopEnds();
        QTimer::singleShot(0, qApp, [stall, byClose]() {
            const auto end = [byClose]() {
                if (!byClose)
                    QCoreApplication::quit();
                else if (MainWindow *home = openScreen<MainWindow>())
                    home->close();
            };
            StalledDisk *held = stall ? new StalledDisk(StalledDisk::Step::Sync, 45000) : nullptr;
            EssayDraftKeeper::keep(1, {QStringLiteral("Typed at the end."), 900}, qApp,
                                   [](const EssayDraftKeeper::KeepEnd &) {});
            if (!held) {
                end();
                return;
            }
            auto *watch = new QTimer(qApp);
            QObject::connect(watch, &QTimer::timeout, watch, [held, watch, end]() {
                if (held->heldCount() == 0)
                    return;
                watch->stop();
                say("stuck " + QByteArray::number(monotonicNowMs()));
                end();
            });
            watch->start(20);
        });
    });
}

// Runs `then` once `ready` holds, looking every 20 ms.
void whenReady(const std::function<bool()> &ready, const std::function<void()> &then)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ready, then]() {
        if (!ready())
            return;
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start(20);
}

// From the home screen, the candidate's way to the essay of paper 1: Mock
// Test, then the paper's Start (the order choice and the instruction pages)
// or Continue (on to the essay through the questions before it). Empty when
// it was reached, else what went wrong.
void walkToEssay(const std::function<void(const QString &failure)> &reached)
{
    namedButton(openScreen<MainWindow>(), "testButton")->click();
    whenReady([]() { return !RecordPreparation::isRunning() && PaperDriver::visibleScreen("test_list"); },
              [reached]() {
                  auto *list = static_cast<test_list *>(PaperDriver::visibleScreen("test_list"));
                  const QString action = rowAction(list->table(), 0, 6);
                  if (!clickRowButton(list->table(), 0, 6))
                      return reached(QStringLiteral("no button on the paper's row"));
                  if (action == QLatin1String("start")) {
                      QWidget *choice = PaperDriver::visibleScreen("test_xuanze");
                      if (!choice)
                          return reached(QStringLiteral("no order choice"));
                      QMetaObject::invokeMethod(choice->findChild<QPushButton *>(
                                                    QStringLiteral("nextButton")),
                                                "click");
                  }
                  while (!PaperDriver::visibleScreen("test_xiezuo")) {
                      const PaperDriver::Result walked = PaperDriver::run(PaperDriver::Stop::AtSectionStart);
                      if (!walked.reachedEnd)
                          return reached(walked.failure);
                  }
                  reached(QString());
              });
}

QByteArray base64(const QString &text)
{
    return text.toUtf8().toBase64();
}

// "essay quit": the program's start, walked the candidate's way to the
// essay (walkToEssay). It types a sentence and says "typed" with it. Once
// the file ZELK_CHILD_GO is there (the record file is held by then; with
// ZELK_CHILD_STALL_AT_GO set, the disk stalls from then on in the commits of
// the essay's keeps, for 60 s) it types half a second sentence, and once its
// keep is under way (stuck there, with the stall) and ZELK_CHILD_QUIT_AFTER
// ms have passed, the rest, and at once chooses "退出" from the essay's
// right-click menu ("quit", with the essay and the moment, monotonicNowMs).
// A question then asked it answers with Enter, which stays ("asked", with
// its text and the ms since "退出"), and says what stayed on the screen
// ("stayed"); once ZELK_CHILD_GO_AGAIN is there it chooses "退出" again
// ("quit-again"). With ZELK_CHILD_LEAVE_AT_BOUND set it reads the question
// until the end's bound has passed since "退出" instead, and leaves ("left",
// with the moment). With ZELK_CHILD_LEAVE_BY_CLOSE set it closes the
// essay's window by its frame where it would choose "退出", saying the same.
// As the program ends it says how long the end took from the last "退出"
// ("ended") and its boxes, and when its event loop ended (sayWhenLoopEnds).
int runEssayQuitChild(int argc, char **argv)
{
    const QString go = qEnvironmentVariable("ZELK_CHILD_GO");
    const QString goAgain = qEnvironmentVariable("ZELK_CHILD_GO_AGAIN");
    const int quitAfterMs = qEnvironmentVariableIntValue("ZELK_CHILD_QUIT_AFTER");
    const bool stallAtGo = !qEnvironmentVariableIsEmpty("ZELK_CHILD_STALL_AT_GO");
    const bool leaveAtBound = !qEnvironmentVariableIsEmpty("ZELK_CHILD_LEAVE_AT_BOUND");
    const bool byClose = !qEnvironmentVariableIsEmpty("ZELK_CHILD_LEAVE_BY_CLOSE");
    static QElapsedTimer sinceQuit;
    const auto chooseExit = [leaveAtBound, byClose](QWidget *essay, const char *key) {
        auto *asked = new DialogDriver(qApp);
        QObject::connect(asked, &DialogDriver::dialogHandled, asked, [asked](int count) {
            boxesAnswered = count;
            lastBoxText = asked->dialogText();
            say("asked " + base64(lastBoxText) + ' ' + QByteArray::number(sinceQuit.elapsed()));
        });
        if (leaveAtBound) {
            asked->run([](QWidget *box) {
                QPointer<QWidget> question(box);
                const bool read = QTest::qWaitFor(
                    [&question]() { return !question || sinceQuit.hasExpired(ProgramEnd::exitWaitMs); },
                    ProgramEnd::exitWaitMs + 60000);
                QAbstractButton *leave =
                    read && question ? DialogDriver::findButton(question, QStringLiteral("btnOk")) : nullptr;
                if (leave) {
                    say("left " + QByteArray::number(monotonicNowMs()));
                    leave->click();
                }
            });
        } else {
            asked->pressKeys({Qt::Key_Return}, 60000);
        }
        say(key + (' ' + base64(static_cast<test_xiezuo *>(essay)->essayText())) + ' '
            + QByteArray::number(monotonicNowMs()));
        sinceQuit.start();
        if (byClose)
            QCoreApplication::postEvent(essay->windowHandle(), new QCloseEvent);
        else if (!chooseFromMenuAfterPress(essay, QStringLiteral("退出")))
            say("no 退出 in the menu");
    };
    const int code = runProgram(argc, argv, [=]() {
        sayWhenLoopEnds();
        QTimer::singleShot(0, qApp, [=]() {
            walkToEssay([=](const QString &failure) {
                if (!failure.isEmpty()) {
                    say("failed " + failure.toUtf8());
                    QCoreApplication::exit(4);
                    return;
                }
                QWidget *essay = PaperDriver::visibleScreen("test_xiezuo");
                auto *editor = essay->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
                QApplication::setActiveWindow(essay);
                editor->setFocus();
                const QString first = QStringLiteral("Kept before the file is held. ");
                QTest::keyClicks(editor, first);
                say("typed " + base64(first));
                whenReady([go]() { return QFileInfo::exists(go); },
                          [=]() {
                              // Left to the process's end.
                              StalledDisk *stalled =
                                  stallAtGo ? new StalledDisk(StalledDisk::Step::Sync, 60000) : nullptr;
                              QElapsedTimer *held = new QElapsedTimer;
                              held->start();
                              QTest::keyClicks(editor, QStringLiteral("And the second sentence, "));
                              whenReady(
                                  [held, quitAfterMs, stalled]() {
                                      return EssayDraftKeeper::isKeeping(ExamSession::testId)
                                             && held->hasExpired(quitAfterMs)
                                             && (!stalled || stalled->heldCount() > 0);
                                  },
                                  [=]() {
                                      delete held;
                                      // Typed a moment before "退出": not handed over yet.
                                      QTest::keyClicks(editor, QStringLiteral("typed just before quitting."));
                                      chooseExit(essay, "quit");
                                      whenReady(
                                          [editor]() {
                                              return boxesAnswered > 0 && !QApplication::activeModalWidget()
                                                     && !editor->isReadOnly();
                                          },
                                          [=]() {
                                              say(QByteArray("stayed ")
                                                  + (essay->isVisible() ? "shown" : "hidden")
                                                  + (editor->isReadOnly() ? " read-only " : " writable ")
                                                  + base64(editor->toPlainText()));
                                              whenReady([goAgain]() { return QFileInfo::exists(goAgain); },
                                                        [=]() { chooseExit(essay, "quit-again"); });
                                          });
                                  });
                          });
            });
        });
    });
    say("ended " + QByteArray::number(sinceQuit.elapsed()));
    printBoxes();
    return code;
}

// "first entry": the program's start whose Mock Test is clicked at once,
// killed where ZELK_CHILD_KILL_AT ("<file name>:<copy step>") says; ends if
// the records are prepared without that.
int runFirstEntryChild(int argc, char **argv)
{
    const QStringList killAt = qEnvironmentVariable("ZELK_CHILD_KILL_AT").split(QLatin1Char(':'));
    const QString file = killAt.value(0);
    const int step = killAt.value(1).toInt();
    setCopyStepHook([file, step](CopyStep reached, const QString &target) {
        if (int(reached) == step && QFileInfo(target).fileName() == file)
            ::kill(::getpid(), SIGKILL);
    });
    return runProgram(argc, argv, []() {
        QTimer::singleShot(0, qApp, []() {
            namedButton(openScreen<MainWindow>(), "testButton")->click();
            auto *watch = new QTimer(qApp);
            QObject::connect(watch, &QTimer::timeout, watch, []() {
                if (!RecordPreparation::isRunning())
                    QCoreApplication::quit();
            });
            watch->start(100);
        });
    });
}

// "planter": another user's objects where the candidate's program falls
// back to (see anotherUsersObjectsAreNeverTrusted and
// channelFolderTakenFromRunningInstance): ZELK_PLANT says which,
// ZELK_PLANT_AT where, ZELK_PLANT_NAME the channel's name inside a folder,
// ZELK_PLANT_VICTIM a folder of the candidate's to link to or to move,
// ZELK_PLANT_QT_FALLBACK the folder Qt falls back to, taken first when set.
// Prints "planted" once they are there, then "received <base64>" for
// whatever its listeners are sent, and holds everything until it is ended.
int runPlanterChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString kind = qEnvironmentVariable("ZELK_PLANT");
    const QString at = qEnvironmentVariable("ZELK_PLANT_AT");
    const QString name = qEnvironmentVariable("ZELK_PLANT_NAME");
    const QByteArray victim = QFile::encodeName(qEnvironmentVariable("ZELK_PLANT_VICTIM"));
    const QString qtFallback = qEnvironmentVariable("ZELK_PLANT_QT_FALLBACK");
    ::umask(0);
    QList<int> held; // the lock files, locked for the planter's life
    const auto holdLock = [&held](const QString &path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            return false;
        held << fd;
        const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        return ::write(fd, holder.constData(), size_t(holder.size())) == ssize_t(holder.size());
    };
    auto *server = new QLocalServer(&app);
    server->setSocketOptions(QLocalServer::WorldAccessOption);
    const bool inOpenFolder = kind.startsWith(QLatin1String("open folder"));
    const bool asInstance = kind == "instance" || kind == "folder" || kind == "link" || inOpenFolder;
    QObject::connect(server, &QLocalServer::newConnection, server, [server, kind, asInstance]() {
        while (QLocalSocket *connection = server->nextPendingConnection()) {
            if (asInstance)
                connection->write(SingleApplication::instanceGreeting);
            else if (kind == "junk")
                connection->write("220 ready\r\n");
            connection->flush();
            QObject::connect(connection, &QLocalSocket::readyRead, connection, [connection, asInstance]() {
                std::printf("received %s\n", connection->readAll().toBase64().constData());
                std::fflush(stdout);
                if (asInstance) {
                    connection->putChar(SingleApplication::handOverTaken);
                    connection->flush();
                }
            });
        }
    });
    bool planted = qtFallback.isEmpty() || ::mkdir(QFile::encodeName(qtFallback).constData(), 0700) == 0;
    const QByteArray lockAt = QFile::encodeName(at + '/' + name + ".lock");
    const QByteArray victimLock = victim + '/' + QFile::encodeName(name) + ".lock";
    if (kind.startsWith(QLatin1String("renamed, "))) {
        // Where the temporary folder is not sticky.
        planted =
            planted
            && ::rename(QFile::encodeName(at).constData(), QFile::encodeName(at + "-moved").constData()) == 0;
    }
    if (kind.endsWith(QLatin1String("candidate's folder linked"))) {
        planted = planted && ::symlink(victim.constData(), QFile::encodeName(at).constData()) == 0;
    } else if (kind.endsWith(QLatin1String("candidate's folder moved in"))) {
        // Inside the temporary folder, where it is not sticky.
        planted = planted && ::rename(victim.constData(), QFile::encodeName(at).constData()) == 0;
    } else if (inOpenFolder) {
        // Into a folder of the candidate's that is open to all.
        planted = planted && server->listen(at + '/' + name);
        if (kind == "open folder, lock file") {
            planted = planted && holdLock(at + '/' + name + ".lock");
        } else if (kind == "open folder, folder") {
            // Nobody else can empty it.
            planted = planted && ::mkdir(lockAt.constData(), 0700) == 0
                      && writeBytes(at + '/' + name + ".lock/theirs", "theirs\n");
        } else if (kind == "open folder, link") {
            planted = planted && ::symlink(victimLock.constData(), lockAt.constData()) == 0;
        } else if (kind == "open folder, second link") {
            planted = planted && ::link(victimLock.constData(), lockAt.constData()) == 0;
        }
    } else if (kind == "instance" || kind == "silent" || kind == "junk") {
        planted = planted && server->listen(at) && holdLock(at + ".lock");
    } else if (kind == "lock file") {
        planted = planted && holdLock(at) && holdLock(at + ".lock");
    } else if (kind == "folder" || kind == "link") {
        const QString folder = kind == "folder" ? at : at + "-theirs";
        planted = planted && ::mkdir(QFile::encodeName(folder).constData(), 0777) == 0
                  && server->listen(folder + '/' + name) && holdLock(folder + '/' + name + ".lock");
        if (kind == "link")
            planted =
                planted
                && ::symlink(QFile::encodeName(folder).constData(), QFile::encodeName(at).constData()) == 0;
    }
    std::printf(planted ? "planted\n" : "not planted\n");
    std::fflush(stdout);
    return planted ? app.exec() : 1;
}

// "connector": connects to the local socket at ZELK_CONNECT_TO and listens
// for a few seconds; prints whether it got in, whether it was greeted, and
// whether it was dropped.
int runConnectorChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocalSocket socket;
    socket.connectToServer(qEnvironmentVariable("ZELK_CONNECT_TO"));
    const bool connected = socket.waitForConnected(5000);
    QByteArray heard;
    const QDeadlineTimer deadline(5000);
    while (connected && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        heard += socket.readAll();
    }
    heard += socket.readAll();
    std::printf("connection %s %s %s\n", connected ? "connected" : "refused",
                heard.isEmpty() ? "silent" : "greeted",
                socket.state() == QLocalSocket::ConnectedState ? "kept" : "dropped");
    std::fflush(stdout);
    return 0;
}

// "second start": the program's start with its boxes answered; prints them.
// A start that runs as the instance prints whether the channel is its own
// and the lock its own, and ends.
int runSecondStartChild(int argc, char **argv)
{
    qAddPreRoutine(answerBoxesOfThisStart);
    const int code = runProgram(argc, argv, []() {
        // After the channel was opened (queued when the lock was taken).
        QTimer::singleShot(0, qApp, []() {
            const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
            const qint64 self = QCoreApplication::applicationPid();
            std::printf("first %s %s\n",
                        listeningProcess(SingleApplication::channelPath(name)) == self ? "listening" : "deaf",
                        InstanceLock::holderProcessId(SingleApplication::lockPath(name)) == self
                            ? "locked"
                            : "unlocked");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
    printBoxes();
    return code;
}

} // namespace

// "home": a home screen on the given folders whose Mock Test is clicked;
// prints whether the home screen stayed, alone, and the boxes it showed.
// Outside any namespace: the resource macro declares its initialiser.
static int runHomeChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    registerSqliteCipherDriver();
    AppConfig::appDir = qEnvironmentVariable("ZELK_CHILD_APPDIR");
    AppConfig::appDataDir = qEnvironmentVariable("ZELK_CHILD_APPDATA");
    AppConfig::dbPassPhrase = qEnvironmentVariable("ZELK_CHILD_PASS");
    AppConfig::setDatabasePaths();
    UiState::screenWidth = 1366;
    UiState::screenHeight = 728;
    QPointer<MainWindow> home = new MainWindow(nullptr);
    home->show();
    answerBoxesOfThisStart();
    // The preparation's end is known a queued call before the screen hears
    // of it (and shows its box): the loop waits for the screen.
    const bool kept = survivesInEventLoop([&home]() { namedButton(home, "testButton")->click(); },
                                          [&home]() {
                                              return !RecordPreparation::isRunning()
                                                     && (!home || !home->isPreparingRecords())
                                                     && !QApplication::activeModalWidget();
                                          });
    std::printf("home %s %s %s\n", kept ? "kept" : "quit", home && home->isVisible() ? "shown" : "gone",
                openScreens().size() == 1 ? "alone" : "with-others");
    printBoxes();
    return 0;
}

int main(int argc, char **argv)
{
    // "--accounts <passwd> <group> <program> <arguments>": the program run
    // with those files as the account database, in a mount namespace of its
    // own: nothing outside it sees them, and they go with it.
    if (argc > 4 && std::strcmp(argv[1], "--accounts") == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(argv[2], "/etc/passwd", nullptr, MS_BIND, nullptr) != 0
            || ::mount(argv[3], "/etc/group", nullptr, MS_BIND, nullptr) != 0)
            return 125;
        ::execv(argv[4], argv + 4);
        return 127;
    }
    // "--as-user <id>[:<group>[:<other group>]] <program> <arguments>": the
    // program run as that user, in that group (the user's number when none
    // is given) and the other one, without root's other groups.
    if (argc > 3 && std::strcmp(argv[1], "--as-user") == 0) {
        char *rest = nullptr;
        const auto user = uid_t(std::strtoul(argv[2], &rest, 10));
        const auto group = *rest == ':' ? gid_t(std::strtoul(rest + 1, &rest, 10)) : gid_t(user);
        const bool another = *rest == ':';
        const auto otherGroup = another ? gid_t(std::strtoul(rest + 1, nullptr, 10)) : gid_t(0);
        if (user == 0 || ::setgroups(another ? 1 : 0, &otherGroup) != 0
            || ::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0)
            return 126;
        ::execv(argv[3], argv + 3);
        return 127;
    }
    const QString child = qEnvironmentVariable("ZELK_ROBUSTNESS_CHILD");
    if (child == QLatin1String("probe"))
        return 0;
    if (child == QLatin1String("program") || child == QLatin1String("hung program"))
        return runProgramChild(argc, argv, child == QLatin1String("hung program"));
    if (child == QLatin1String("second start"))
        return runSecondStartChild(argc, argv);
    if (child == QLatin1String("closing home"))
        return runClosingHomeChild(argc, argv);
    if (child == QLatin1String("first entry"))
        return runFirstEntryChild(argc, argv);
    if (child == QLatin1String("keep at the end"))
        return runKeepAtEndChild(argc, argv);
    if (child == QLatin1String("essay quit"))
        return runEssayQuitChild(argc, argv);
    if (child == QLatin1String("home"))
        return runHomeChild(argc, argv);
    if (child == QLatin1String("planter"))
        return runPlanterChild(argc, argv);
    if (child == QLatin1String("connector"))
        return runConnectorChild(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_robustness test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_robustness.moc"
