#include <QtTest>

#include "platform/appsettings.h"
#include "platform/boundedfile.h"
#include "platform/channelfolder.h"
#include "platform/desktoplauncher.h"
#include "platform/formencoding.h"
#include "platform/instancelock.h"
#include "platform/localpeer.h"
#include "platform/passphrase.h"
#include "platform/recordfolderlock.h"
#include "platform/recordlocation.h"
#include "platform/servicesettings.h"
#include "platform/usersowngroup.h"

#include "support/debugcapture.h"
#include "support/foldersnapshot.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(BoundedFile::Status)

namespace {

// Whether process `pid` has the file at `path` open.
bool hasOpen(qint64 pid, const QString &path)
{
    struct stat file = {};
    return ::stat(QFile::encodeName(path).constData(), &file) == 0
           && LocalPeer::hasFileOpen(pid, quint64(file.st_dev), quint64(file.st_ino));
}

// A socket file at `path` that nobody listens on, as an instance that
// ended leaves it: a second name keeps the file the server removes.
bool leaveStaleSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray kept = name + ".kept";
    {
        QLocalServer server;
        if (!server.listen(path) || ::link(name.constData(), kept.constData()) != 0)
            return false;
    }
    return ::rename(kept.constData(), name.constData()) == 0;
}

// The runtime folder the environment names: `folder`, while it lives.
class RuntimeFolderVariable
{
public:
    explicit RuntimeFolderVariable(const QString &folder)
        : before(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    ~RuntimeFolderVariable() { qputenv("XDG_RUNTIME_DIR", before); }
    RuntimeFolderVariable(const RuntimeFolderVariable &) = delete;
    RuntimeFolderVariable &operator=(const RuntimeFolderVariable &) = delete;

private:
    const QByteArray before;
};

// Set while this program runs again with an account database of its own
// (main's "--accounts"): /etc/passwd and /etc/group are the test's to write.
const char kOwnAccountsVariable[] = "ZELK_OWN_ACCOUNTS";

bool hasOwnAccounts()
{
    return qEnvironmentVariableIsSet(kOwnAccountsVariable);
}

bool writeBytes(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Writes `content` into the file at `path` in place (the name may be a
// mount of another file), dated `modified` seconds after the epoch.
bool rewriteInPlace(const QString &path, const QByteArray &content, time_t modified)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// The account database of a machine with `filler` more accounts, where
// this user's group is its own: named after it, listing no one, no other
// account's primary group.
QByteArray ownAccounts(int filler, const QByteArray &extra = QByteArray())
{
    QByteArray accounts = "zelk-self:x:" + QByteArray::number(::geteuid()) + ':'
                          + QByteArray::number(::getegid()) + "::/root:/bin/sh\n" + extra;
    for (int account = 0; account < filler; ++account) {
        const QByteArray id = QByteArray::number(50000 + account);
        accounts += "user" + id + ":x:" + id + ':' + id + "::/nonexistent:/usr/sbin/nologin\n";
    }
    return accounts;
}

// The clocks the group rule is given in place of the system's: an hour
// behind it (as after the clock was set back), or stopped at a moment.
timespec clockAnHourBehind()
{
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= 3600;
    return now;
}

timespec g_stoppedAt = {};

timespec stoppedClock()
{
    return g_stoppedAt;
}

// `time` moved by `nanoseconds`.
timespec shiftedBy(const timespec &time, qint64 nanoseconds)
{
    const qint64 total = qint64(time.tv_sec) * 1000000000 + time.tv_nsec + nanoseconds;
    return {time_t(total / 1000000000), long(total % 1000000000)};
}

// The latest change of /etc/passwd and /etc/group, as their times say.
timespec lastAccountsChange()
{
    timespec latest = {};
    for (const char *file : {"/etc/passwd", "/etc/group"}) {
        struct stat info = {};
        if (::stat(file, &info) == 0
            && (info.st_ctim.tv_sec > latest.tv_sec
                || (info.st_ctim.tv_sec == latest.tv_sec && info.st_ctim.tv_nsec > latest.tv_nsec)))
            latest = info.st_ctim;
    }
    return latest;
}

QByteArray ownGroups(const QByteArray &members = QByteArray(), const QByteArray &password = "x")
{
    return "zelk-self:" + password + ':' + QByteArray::number(::getegid()) + ':' + members
           + "\nother:x:4000:\n";
}

// A folder chain in `base` open to this user's group: a sticky folder, a
// folder in it and the private runtime folder; the runtime folder's name.
QString groupFolderChain(const QString &base)
{
    const QString sticky = base + "/group-sticky";
    const QString shared = sticky + "/group-shared";
    const QString runtime = shared + "/runtime";
    if (!QDir().mkpath(runtime) || ::chmod(QFile::encodeName(sticky).constData(), 01770) != 0
        || ::chmod(QFile::encodeName(shared).constData(), 0770) != 0
        || ::chmod(QFile::encodeName(runtime).constData(), 0700) != 0)
        return QString();
    for (const QString &folder : {sticky, shared}) {
        if (::chown(QFile::encodeName(folder).constData(), ::geteuid(), ::getegid()) != 0)
            return QString();
    }
    return runtime;
}

// A folder of the user's with what a folder could hold under the
// channel's names, and a file with two names.
bool makeUsersFolder(const QString &folder, int mode)
{
    bool made = QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), mode_t(mode)) == 0;
    for (const char *file : {"zelk", "zelk.lock", "essay.txt"}) {
        QFile content(folder + '/' + QLatin1String(file));
        made =
            made && content.open(QIODevice::WriteOnly) && content.write("the user's " + QByteArray(file)) > 0;
    }
    return made
           && ::link(QFile::encodeName(folder + "/essay.txt").constData(),
                     QFile::encodeName(folder + "/essay copy.txt").constData())
                  == 0;
}

} // namespace

class tst_platform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void recordFolderFollowsAppData_data();
    void recordFolderFollowsAppData();

    void settingsLiveInTheTemporaryConfigFolder();
    void secretSettingsAreUserOnly();

    void passPhraseMissingReadsEmpty();
    void passPhraseEnsureCreatesSixDigitsOnce();
    void passPhraseEnsureKeepsExistingValue();
    void passPhraseUnreadableStoreIsNotReplaced();
    void passPhraseNeverLogged();
    void passPhraseForNewBankKeepsRecordsReadable();

    void formEncoding_data();
    void formEncoding();
    void formBodyKeepsOrderAndRoundTrips();
    void queryValuesAreEncoded();

    void linkFilter_data();
    void linkFilter();
    void startProgramRejectsEmptyProgram();

    void serviceUrl_data();
    void serviceUrl();
    void unsetServiceFailsLikeNetworkError();

    void instanceLockIsExclusiveUntilReleased();
    void instanceLockOfKilledHolderIsFree();
    void instanceLockRefusesUnusablePaths_data();
    void instanceLockRefusesUnusablePaths();
    void instanceLockNamesItsHolder();
    void recordFolderLock();
    void channelFolderUsedThroughItsDescriptor_data();
    void channelFolderUsedThroughItsDescriptor();
    void channelFolderKeepsWhatItDidNotPut_data();
    void channelFolderKeepsWhatItDidNotPut();
    void channelLockFileTakenOnlyInItsOwnForm_data();
    void channelLockFileTakenOnlyInItsOwnForm();
    void channelFolderSwappedAfterItsMakingIsLeft_data();
    void channelFolderSwappedAfterItsMakingIsLeft();
    void anotherAccountsLinkIsNeverFollowed_data();
    void anotherAccountsLinkIsNeverFollowed();
    void groupRulesWithAccountDatabaseOfItsOwn();
    void groupVerdictFollowsAccountFiles_data();
    void groupVerdictFollowsAccountFiles();
    void groupVerdictNotKeptWithinItsChangesClockStep();
    void groupVerdictNotKeptFromWalkTheFilesChangedIn();
    void groupVerdictLetGoOutsideItsClockSpan_data();
    void groupVerdictLetGoOutsideItsClockSpan();
    void unreadableAccountsAreShared_data();
    void unreadableAccountsAreShared();

    void boundedFileReadsOnlySmallRegularFiles_data();
    void boundedFileReadsOnlySmallRegularFiles();

private:
    std::unique_ptr<TestEnvironment> env;
};

void tst_platform::initTestCase()
{
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
}

void tst_platform::init()
{
    // Each test starts from an empty settings store.
    QFile::remove(AppSettings::fileName());
    QDir(AppSettings::fileName()).removeRecursively();
}

void tst_platform::recordFolderFollowsAppData_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("appData");
    QTest::addColumn<QString>("expectedBase"); // "<data>" = the per-user data folder

    QTest::newRow("set") << true << QByteArray("/tmp/zelk-appdata-x") << "/tmp/zelk-appdata-x";
    QTest::newRow("trailing slash") << true << QByteArray("/tmp/zelk-appdata-x/") << "/tmp/zelk-appdata-x";
    QTest::newRow("empty") << true << QByteArray("") << "<data>";
    QTest::newRow("blank") << true << QByteArray("  ") << "<data>";
    QTest::newRow("unset") << false << QByteArray() << "<data>";
    // Relative to whatever folder the program starts in: counts as unset.
    QTest::newRow("relative") << true << QByteArray("appdata") << "<data>";
    QTest::newRow("dot") << true << QByteArray(".") << "<data>";
}

void tst_platform::recordFolderFollowsAppData()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, appData);
    QFETCH(QString, expectedBase);

    const QByteArray saved = qgetenv("APPDATA");
    if (set)
        qputenv("APPDATA", appData);
    else
        qunsetenv("APPDATA");

    const QString folder = RecordLocation::recordFolder();
    const QString database = RecordLocation::recordDatabasePath();
    const QString marker = RecordLocation::versionMarkerPath();
    qputenv("APPDATA", saved);

    const QString base = expectedBase == QLatin1String("<data>") ? env->dataFolder() : expectedBase;
    QCOMPARE(folder, base + "/ZELK_RECORD");
    QCOMPARE(database, base + "/ZELK_RECORD/ZELK.db");
    QCOMPARE(marker, base + "/ZELK_RECORD/Version.txt");
    QVERIFY(!database.startsWith("/ZELK_RECORD"));
}

void tst_platform::settingsLiveInTheTemporaryConfigFolder()
{
    QCOMPARE(AppSettings::fileName(), env->configFolder() + "/zelk/zelk.conf");
    QVERIFY(AppSettings::setValue("setfont/size", 16));
    bool ok = false;
    QCOMPARE(AppSettings::value("setfont/size", 0, &ok).toInt(), 16);
    QVERIFY(ok);
    // Another reader of the same store (the font dialog uses QSettings directly).
    QSettings direct("zelk", "zelk");
    QCOMPARE(direct.value("setfont/size").toInt(), 16);
    AppSettings::value("setfont/absent", 0, &ok);
    QVERIFY(!ok);
}

void tst_platform::secretSettingsAreUserOnly()
{
    const QFileDevice::Permissions userOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    QVERIFY(ServiceSettings::setDictionaryKey("0123456789ABCDEF0123456789ABCDEF"));
    QCOMPARE(QFile::permissions(AppSettings::fileName()), userOnly);

    // A file left readable by others is narrowed again by the next write.
    QVERIFY(QFile::setPermissions(AppSettings::fileName(),
                                  userOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(PassPhrase::store("123456"));
    QCOMPARE(QFile::permissions(AppSettings::fileName()), userOnly);

    // A plain QSettings write elsewhere in the program keeps the file private.
    {
        QSettings direct("zelk", "zelk");
        direct.setValue("setfont/style", "Arial");
    }
    QCOMPARE(QFile::permissions(AppSettings::fileName()), userOnly);
    QVERIFY(!AppSettings::restrictFileToUser(env->root() + "/no-such-file"));
}

void tst_platform::passPhraseMissingReadsEmpty()
{
    bool ok = true;
    QCOMPARE(PassPhrase::read(&ok), QString());
    QVERIFY(!ok);
    // Reading creates nothing.
    QVERIFY(!QFile::exists(AppSettings::fileName()));
}

void tst_platform::passPhraseEnsureCreatesSixDigitsOnce()
{
    bool ok = false;
    const QString created = PassPhrase::ensure(&ok);
    QVERIFY(ok);
    QVERIFY2(PassPhrase::isWellFormed(created), qPrintable(created));
    QCOMPARE(PassPhrase::read(&ok), created);
    QVERIFY(ok);
    // Stable: later calls (a rebuild of the bank) find the same one.
    QCOMPARE(PassPhrase::ensure(), created);
    QCOMPARE(PassPhrase::ensure(), created);
    QCOMPARE(QFile::permissions(AppSettings::fileName()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());

    // The generator gives six digits, leading zeros included, not a constant.
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString phrase = PassPhrase::generate();
        QVERIFY2(PassPhrase::isWellFormed(phrase), qPrintable(phrase));
        seen.insert(phrase);
    }
    QVERIFY(seen.size() > 40);
}

void tst_platform::passPhraseEnsureKeepsExistingValue()
{
    // Whatever is stored is what the databases were encrypted with.
    QVERIFY(PassPhrase::store("007007"));
    QCOMPARE(PassPhrase::ensure(), QString("007007"));
    QVERIFY(PassPhrase::store("not-six"));
    QCOMPARE(PassPhrase::read(), QString("not-six"));
    QCOMPARE(PassPhrase::ensure(), QString("not-six"));

    QVERIFY(PassPhrase::isWellFormed("000000"));
    QVERIFY(!PassPhrase::isWellFormed("12345"));
    QVERIFY(!PassPhrase::isWellFormed("1234567"));
    QVERIFY(!PassPhrase::isWellFormed("12345a"));
    QVERIFY(!PassPhrase::isWellFormed(QString::fromUtf8("１２３４５６")));
}

void tst_platform::passPhraseUnreadableStoreIsNotReplaced()
{
    // A store that cannot be read (here: a folder where the file should be).
    QVERIFY(QDir().mkpath(AppSettings::fileName()));
    bool ok = true;
    QCOMPARE(PassPhrase::read(&ok), QString());
    QVERIFY(!ok);
    QCOMPARE(PassPhrase::ensure(&ok), QString());
    QVERIFY(!ok);
    QVERIFY(QFileInfo(AppSettings::fileName()).isDir());
    QVERIFY(!PassPhrase::store("123456"));
}

void tst_platform::passPhraseNeverLogged()
{
    DebugCapture capture;
    const QString phrase = PassPhrase::ensure();
    PassPhrase::read();
    PassPhrase::store("864200");
    QVERIFY(!capture.containsAny({phrase, "864200"}));
}

void tst_platform::passPhraseForNewBankKeepsRecordsReadable()
{
    const QString folder = env->makeFolder("newbank");
    const QString record = folder + "/ZELK_RECORD/ZELK.db";

    // A stored pass phrase is used whatever exists.
    QVERIFY(PassPhrase::store("135790"));
    QVERIFY(QDir().mkpath(folder + "/ZELK_RECORD"));
    QFile existing(record);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("records");
    existing.close();
    QString refusal;
    QCOMPARE(PassPhrase::ensureForNewBank(record, &refusal), QStringLiteral("135790"));
    QVERIFY(refusal.isEmpty());

    // Lost pass phrase with records present: refused, and why.
    QVERIFY(AppSettings::remove(PassPhrase::settingKey()));
    QVERIFY(PassPhrase::ensureForNewBank(record, &refusal).isEmpty());
    QVERIFY2(refusal.contains(QDir::toNativeSeparators(record)), qPrintable(refusal));
    QVERIFY(refusal.contains(PassPhrase::settingKey()));
    QVERIFY(PassPhrase::read().isEmpty()); // nothing new was stored

    // No records yet: a new pass phrase is made and kept.
    QVERIFY(QFile::remove(record));
    refusal.clear();
    const QString created = PassPhrase::ensureForNewBank(record, &refusal);
    QVERIFY(PassPhrase::isWellFormed(created));
    QCOMPARE(PassPhrase::read(), created);
    QVERIFY(refusal.isEmpty());
}

void tst_platform::formEncoding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");

    QTest::newRow("plain") << "getanswers" << QByteArray("getanswers");
    QTest::newRow("plus") << "1+1" << QByteArray("1%2B1");
    QTest::newRow("ampersand") << "a&b" << QByteArray("a%26b");
    QTest::newRow("equals") << "x=y" << QByteArray("x%3Dy");
    QTest::newRow("hash") << "IR#3" << QByteArray("IR%233");
    QTest::newRow("space") << "a b" << QByteArray("a%20b");
    QTest::newRow("percent") << "100%" << QByteArray("100%25");
    QTest::newRow("unreserved") << "A-z_0.9~" << QByteArray("A-z_0.9~");
    QTest::newRow("chinese") << QString::fromUtf8("作文") << QByteArray("%E4%BD%9C%E6%96%87");
    QTest::newRow("newline") << "a\nb" << QByteArray("a%0Ab");
    QTest::newRow("empty") << "" << QByteArray("");
}

void tst_platform::formEncoding()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    QCOMPARE(FormEncoding::encodeComponent(value), encoded);
    QCOMPARE(FormEncoding::encode({{"content", value}}), "content=" + encoded);
}

void tst_platform::formBodyKeepsOrderAndRoundTrips()
{
    const FormEncoding::Fields fields = {{"method", "getanswers"},
                                         {"moudle", "zelk"},
                                         {"content", QString::fromUtf8("A;B&C=D+E #作文")},
                                         {"partNumber", "2"},
                                         {"softVersion", "103"},
                                         {"type", ""}};
    const QByteArray body = FormEncoding::encode(fields);
    QCOMPARE(body,
             QByteArray("method=getanswers&moudle=zelk&content=A%3BB%26C%3DD%2BE%20%23%E4%BD%9C%E6%96%87"
                        "&partNumber=2&softVersion=103&type="));
    QCOMPARE(FormEncoding::decode(body), fields);
    QCOMPARE(FormEncoding::encode({}), QByteArray());
}

void tst_platform::queryValuesAreEncoded()
{
    const QUrl url = FormEncoding::withQuery(QUrl("http://127.0.0.1:8080/api/dictionary.php"),
                                             {{"w", "rock&roll #1+2"}, {"key", "K"}});
    QVERIFY(url.isValid());
    QCOMPARE(url.toEncoded(),
             QByteArray("http://127.0.0.1:8080/api/dictionary.php?w=rock%26roll%20%231%2B2&key=K"));
    QVERIFY(FormEncoding::withQuery(QUrl(), {{"w", "x"}}).isEmpty());
}

void tst_platform::linkFilter_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("openable");

    QTest::newRow("http") << "http://example.invalid/notice" << true;
    QTest::newRow("https") << "https://example.invalid/zelk.exe" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://example.invalid/" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://example.invalid/x" << false;
    QTest::newRow("mailto") << "mailto:a@example.invalid" << false;
    QTest::newRow("relative") << "download.exe" << false;
    QTest::newRow("no host") << "http:///path" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("custom") << "zelk-update://run" << false;
}

void tst_platform::linkFilter()
{
    QFETCH(QString, link);
    QFETCH(bool, openable);
    QCOMPARE(DesktopLauncher::isOpenableLink(QUrl(link)), openable);
}

void tst_platform::startProgramRejectsEmptyProgram()
{
    QVERIFY(!DesktopLauncher::startProgram(QString()));
    QVERIFY(!DesktopLauncher::startProgram(env->root() + "/no-such-program", {"a; rm -rf /"}));

    // Arguments reach the program as they are: no shell splits or expands them.
    const QString out = env->root() + "/args.txt";
    const QString tricky = "a b;$HOME `x` 'q'";
    QVERIFY(
        DesktopLauncher::startProgram("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out}));
    auto written = [&out] {
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_COMPARE(written(), tricky);
}

void tst_platform::serviceUrl_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // empty = invalid URL

    QTest::newRow("unset") << ""
                           << "/zep/softcheck"
                           << "";
    QTest::newRow("blank") << "   "
                           << "/zep/softcheck"
                           << "";
    QTest::newRow("full") << "http://127.0.0.1:8080"
                          << "/zep/softcheck"
                          << "http://127.0.0.1:8080/zep/softcheck";
    QTest::newRow("trailing slash") << "http://127.0.0.1:8080/"
                                    << "/zep/getanswers"
                                    << "http://127.0.0.1:8080/zep/getanswers";
    QTest::newRow("host only") << "127.0.0.1:9"
                               << "/zep/submitmessage"
                               << "http://127.0.0.1:9/zep/submitmessage";
    QTest::newRow("prefix") << "https://svc.example.invalid/base"
                            << "/zep/softcheck"
                            << "https://svc.example.invalid/base/zep/softcheck";
    QTest::newRow("other scheme") << "ftp://127.0.0.1"
                                  << "/zep/softcheck"
                                  << "";
    QTest::newRow("no host") << "http://"
                             << "/zep/softcheck"
                             << "";
    QTest::newRow("with query") << "http://127.0.0.1/?a=1"
                                << "/zep/softcheck"
                                << "";
}

void tst_platform::serviceUrl()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    QVERIFY(ServiceSettings::setMakerServiceBase(base));
    QCOMPARE(ServiceSettings::makerServiceBase(), base.trimmed());
    const QUrl url = ServiceSettings::makerServiceUrl(path);
    if (expected.isEmpty()) {
        QVERIFY(url.isEmpty());
        QVERIFY(!url.isValid());
    } else {
        QVERIFY(url.isValid());
        QCOMPARE(url.toString(), expected);
    }
}

void tst_platform::unsetServiceFailsLikeNetworkError()
{
    // Defaults are empty.
    QCOMPARE(ServiceSettings::makerServiceBase(), QString());
    QCOMPARE(ServiceSettings::dictionaryHost(), QString());
    QCOMPARE(ServiceSettings::dictionaryKey(), QString());
    QVERIFY(ServiceSettings::dictionaryServiceUrl("/api/dictionary.php").isEmpty());

    QNetworkAccessManager manager;
    QNetworkRequest request(ServiceSettings::makerServiceUrl("/zep/softcheck"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    std::unique_ptr<QNetworkReply> reply(manager.post(request, QByteArray("method=check")));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(5000) || reply->isFinished());
    QVERIFY(reply->error() != QNetworkReply::NoError);

    QVERIFY(ServiceSettings::setDictionaryHost("127.0.0.1:7"));
    QCOMPARE(ServiceSettings::dictionaryServiceUrl("/api/dictionary.php").toString(),
             QString("http://127.0.0.1:7/api/dictionary.php"));
}

void tst_platform::instanceLockIsExclusiveUntilReleased()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zelk.lock");
    InstanceLock first;
    QCOMPARE(first.tryLock(path), InstanceLock::Result::Taken);
    QVERIFY(first.isLocked());
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // A second holder is refused whether it comes from this process or not.
    InstanceLock second;
    QCOMPARE(second.tryLock(path), InstanceLock::Result::HeldByOther);
    QVERIFY(!second.isLocked());
    QCOMPARE(QProcess::execute("flock", {"-n", path, "true"}), 1);

    first.unlock();
    QCOMPARE(second.tryLock(path), InstanceLock::Result::Taken);
    QCOMPARE(first.tryLock(path), InstanceLock::Result::HeldByOther);
}

void tst_platform::instanceLockOfKilledHolderIsFree()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zelk.lock");
    QProcess holder;
    // The shell takes the lock on a descriptor and becomes `sleep`, which
    // keeps holding it.
    holder.start("bash", {"-c", "exec 9>\"$0\" && flock -n 9 && echo locked && exec sleep 60", path});
    QVERIFY(holder.waitForStarted());
    QVERIFY2(holder.waitForReadyRead(10000), holder.readAllStandardError().constData());
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
    InstanceLock lock;
    QCOMPARE(lock.tryLock(path), InstanceLock::Result::HeldByOther);
    // Killed without any chance to clean up: the file stays, the lock goes.
    holder.kill();
    QVERIFY(holder.waitForFinished());
    QVERIFY(QFile::exists(path));
    QTRY_COMPARE(lock.tryLock(path), InstanceLock::Result::Taken);
}

void tst_platform::instanceLockRefusesUnusablePaths_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("folder at the path") << "folder";
    // What is written into the lock would overwrite what the file holds
    // under its other name.
    QTest::newRow("second link to a file") << "second link";
}

void tst_platform::instanceLockRefusesUnusablePaths()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("zelk.lock");
    const QString target = dir.filePath("elsewhere");
    if (kind == "missing")
        path = dir.filePath("no/such/folder/zelk.lock");
    else if (kind == "link")
        QVERIFY(QFile::link(target, path));
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    const QByteArray held = "what the file holds\n";
    if (kind == "second link") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(held) == held.size());
        file.close();
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    }
    InstanceLock lock;
    QCOMPARE(lock.tryLock(path), InstanceLock::Result::Unavailable);
    QVERIFY(!lock.isLocked());
    if (kind == "second link") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), held);
    } else {
        QVERIFY(!QFile::exists(target));
    }
}

// The lock file names its holder and what it says of itself; the id counts
// only for a process that has the file open. Another user's file is never
// this user's lock.
void tst_platform::instanceLockNamesItsHolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("zelk.lock");
    {
        InstanceLock lock;
        QCOMPARE(lock.tryLock(path), InstanceLock::Result::Taken);
        QCOMPARE(InstanceLock::holderProcessId(path), QCoreApplication::applicationPid());
        QVERIFY(!InstanceLock::holderIsUnreachable(path));
        lock.setUnreachable(true);
        QCOMPARE(InstanceLock::holderProcessId(path), QCoreApplication::applicationPid());
        QVERIFY(InstanceLock::holderIsUnreachable(path));
        lock.setUnreachable(false);
        QVERIFY(!InstanceLock::holderIsUnreachable(path));
        QVERIFY(hasOpen(QCoreApplication::applicationPid(), path));

        // Another process named in the file has not got it open.
        QProcess other;
        other.start("sleep", {"30"});
        QVERIFY(other.waitForStarted());
        const auto rewrite = [&path](const QByteArray &content) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                   && file.write(content) == content.size();
        };
        QVERIFY(rewrite(QByteArray::number(other.processId()) + '\n'));
        QCOMPARE(InstanceLock::holderProcessId(path), other.processId());
        QVERIFY(!hasOpen(other.processId(), path));
        // A text a holder does not write names no holder and says nothing,
        // however it starts.
        QVERIFY(rewrite(QByteArray::number(other.processId()) + "\nunreachable\nmore\n"));
        QCOMPARE(InstanceLock::holderProcessId(path), qint64(-1));
        QVERIFY(!InstanceLock::holderIsUnreachable(path));
        QVERIFY(rewrite(QByteArray::number(other.processId()) + "\nanything\n"));
        QCOMPARE(InstanceLock::holderProcessId(path), qint64(-1));
        other.kill();
        other.waitForFinished();
    }
    QVERIFY(!hasOpen(QCoreApplication::applicationPid(), path));

    if (::geteuid() != 0)
        QSKIP("only the superuser can give a file to another user");
    const QString foreign = dir.filePath("foreign.lock");
    {
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nunreachable\n") > 0);
    }
    QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    InstanceLock lock;
    QCOMPARE(lock.tryLock(foreign), InstanceLock::Result::Unavailable);
    // Nor does what it says count.
    QCOMPARE(InstanceLock::holderProcessId(foreign), qint64(-1));
    QVERIFY(!InstanceLock::holderIsUnreachable(foreign));
}

void tst_platform::channelFolderUsedThroughItsDescriptor_data()
{
    // The mode of the folder that holds the runtime folder: the user's
    // alone, or open to all as a temporary folder is, sticky or not; and of
    // the folder that holds that one, if it is to be one of the test's own.
    QTest::addColumn<int>("outerMode");
    QTest::addColumn<int>("holderMode");
    // Whether others could have taken a name on the way.
    QTest::addColumn<bool>("othersNames");
    QTest::newRow("in a folder of the user's") << 0 << 0700 << false;
    QTest::newRow("in a temporary folder") << 0 << 01777 << true;
    QTest::newRow("in a temporary folder without the sticky bit") << 0 << 0777 << true;
    // Only the user could have put the middle folder there, or moved it.
    QTest::newRow("in a folder of the user's in a temporary folder") << 01777 << 0700 << false;
    QTest::newRow("in a folder of the user's in a temporary folder without the sticky bit")
        << 0777 << 0700 << true;
}

// Checked once, the channel's folder is used only through its descriptor:
// renamed away after the check, with a link to a folder of the user's put
// at its name, it is still the folder whose lock is taken, whose stale
// socket is cleared and where a socket is made and reached at its address;
// the link's target keeps its mode, entries, links and bytes. Looked for
// again where anyone could have put the link, the name gives no folder
// until one is made there, or one that a first start would use is: a
// folder of the user's moved there with the user's files at the channel's
// names is not used, nor one open to others.
void tst_platform::channelFolderUsedThroughItsDescriptor()
{
    QFETCH(int, outerMode);
    QFETCH(int, holderMode);
    QFETCH(bool, othersNames);
    const QString row = QStringLiteral("%1-%2").arg(outerMode, 0, 8).arg(holderMode, 0, 8);
    QString holder = env->makeFolder("channel-holder-" + row);
    if (outerMode) {
        QCOMPARE(::chmod(QFile::encodeName(holder).constData(), mode_t(outerMode)), 0);
        holder += "/middle";
        QVERIFY(QDir().mkpath(holder));
    }
    QCOMPARE(::chmod(QFile::encodeName(holder).constData(), mode_t(holderMode)), 0);
    const QString runtime = holder + "/runtime";
    QVERIFY(QDir().mkpath(runtime));
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    QVERIFY(leaveStaleSocket(runtime + "/zelk"));
    const QString victim = env->makeFolder("channel-victim-" + row);
    QVERIFY(makeUsersFolder(victim, 0755));
    const auto untouched = folderSnapshot(victim, true);
    const RuntimeFolderVariable runtimeVariable(runtime);

    ChannelFolder folder(QStringLiteral("zelk"));
    QVERIFY(folder.isValid());
    QCOMPARE(folder.channelPath(), runtime + "/zelk");
    QCOMPARE(folder.isReachedThroughOthersNames(), othersNames);
    QVERIFY(folder.isAtItsName());
    const QString moved = runtime + "-moved";
    QVERIFY(QFile::rename(runtime, moved));
    QVERIFY(QFile::link(victim, runtime));
    QVERIFY(!folder.isAtItsName());

    InstanceLock lock;
    QCOMPARE(folder.lock(lock), InstanceLock::Result::Taken);
    QVERIFY(folder.holdsLockFile(lock));
    QCOMPARE(InstanceLock::holderProcessId(moved + "/zelk.lock"), QCoreApplication::applicationPid());
    QCOMPARE(folder.lockHolder(), QCoreApplication::applicationPid());
    QVERIFY(folder.socketEntry().exists);
    folder.clearSocketName();
    QVERIFY(!folder.socketEntry().exists);
    QVERIFY(!QFileInfo::exists(moved + "/zelk"));
    QVERIFY(folder.socketNameIsFree());
    QLocalServer server;
    QVERIFY(server.listen(folder.socketAddress()));
    QVERIFY(folder.socketEntry().ownSocket);
    struct stat made = {};
    QCOMPARE(::lstat(QFile::encodeName(moved + "/zelk").constData(), &made), 0);
    QVERIFY(S_ISSOCK(made.st_mode));
    QLocalSocket start;
    start.connectToServer(folder.socketAddress());
    QVERIFY(start.waitForConnected(5000));
    start.abort();
    server.close();
    QCOMPARE(folderSnapshot(victim, true), untouched);
    lock.unlock();
    if (!othersNames)
        return; // a link only the user could have put there leads where the user meant

    QVERIFY(!ChannelFolder::foundAgain(QStringLiteral("zelk"), runtime)->isValid());
    QCOMPARE(folderSnapshot(victim, true), untouched);
    // Once the name is free: a folder made there and then, private.
    QVERIFY(QFile::remove(runtime));
    const auto again = ChannelFolder::foundAgain(QStringLiteral("zelk"), runtime);
    QVERIFY(again->isValid());
    QVERIFY(again->isAtItsName());
    QCOMPARE(::lstat(QFile::encodeName(runtime).constData(), &made), 0);
    QVERIFY(S_ISDIR(made.st_mode));
    QCOMPARE(int(made.st_mode & 07777), 0700);
    // A private folder of the user's renamed to it is left as it is.
    QVERIFY(QFile::rename(runtime, runtime + "-made"));
    const QString own = holder + "/notes";
    QVERIFY(makeUsersFolder(own, 0700));
    QVERIFY(QFile::rename(own, runtime));
    const auto privateOne = folderSnapshot(runtime, true);
    QVERIFY(!ChannelFolder::foundAgain(QStringLiteral("zelk"), runtime)->isValid());
    QCOMPARE(folderSnapshot(runtime, true), privateOne);
    // One made there again as a first start would use it (private, nothing
    // at the channel's names but what the program puts there: here a
    // stale socket) is used again, and the rest of it is left as it is.
    QVERIFY(QFile::rename(runtime, own));
    QVERIFY(QDir().mkdir(runtime));
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    QVERIFY(QDir().mkdir(runtime + "/another program"));
    QVERIFY(leaveStaleSocket(runtime + "/zelk"));
    const auto anotherProgram = folderSnapshot(runtime + "/another program", true);
    {
        const auto usedAgain = ChannelFolder::foundAgain(QStringLiteral("zelk"), runtime);
        QVERIFY(usedAgain->isValid());
        QVERIFY(usedAgain->isAtItsName());
        QVERIFY(usedAgain->socketNameIsFree());
        usedAgain->clearSocketName();
        QVERIFY(!usedAgain->socketEntry().exists);
        QCOMPARE(usedAgain->lock(lock), InstanceLock::Result::Taken);
        QCOMPARE(InstanceLock::holderProcessId(runtime + "/zelk.lock"), QCoreApplication::applicationPid());
        lock.unlock();
    }
    QCOMPARE(folderSnapshot(runtime + "/another program", true), anotherProgram);
    // Open to others, it is left as it is, as a first start leaves it.
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
    const auto openOne = folderSnapshot(runtime, true);
    QVERIFY(!ChannelFolder::foundAgain(QStringLiteral("zelk"), runtime)->isValid());
    QCOMPARE(folderSnapshot(runtime, true), openOne);
}

void tst_platform::channelFolderKeepsWhatItDidNotPut_data()
{
    // The mode of the folder that holds the runtime folder, and whether
    // others could have put a private folder of the user's at its name.
    QTest::addColumn<int>("holderMode");
    QTest::addColumn<bool>("othersNames");
    QTest::newRow("in a folder of the user's") << 0700 << false;
    QTest::newRow("in a temporary folder") << 01777 << true;
    QTest::newRow("in a temporary folder without the sticky bit") << 0777 << true;
}

// A private folder of the user's found at a name others could have given
// it may be any of the user's folders: a file of the user's at the socket's
// name is not replaced. Only where the name is the user's alone does that
// one count as left over by the program. A file at the lock file's name
// that holds anything but a lock file's lines is the user's wherever it is.
void tst_platform::channelFolderKeepsWhatItDidNotPut()
{
    QFETCH(int, holderMode);
    QFETCH(bool, othersNames);
    const QString holder = env->makeFolder(QStringLiteral("kept-holder-%1").arg(holderMode, 0, 8));
    QCOMPARE(::chmod(QFile::encodeName(holder).constData(), mode_t(holderMode)), 0);
    const QString runtime = holder + "/runtime";
    QVERIFY(makeUsersFolder(runtime, 0700));
    const auto untouched = folderSnapshot(runtime, true);
    const RuntimeFolderVariable runtimeVariable(runtime);

    ChannelFolder folder(QStringLiteral("zelk"));
    QVERIFY(folder.isValid());
    QCOMPARE(folder.isReachedThroughOthersNames(), othersNames);
    QCOMPARE(folder.socketNameIsFree(), !othersNames);
    folder.clearSocketName();
    InstanceLock lock;
    QCOMPARE(folder.lock(lock), InstanceLock::Result::Unavailable);
    if (othersNames) {
        QCOMPARE(folderSnapshot(runtime, true), untouched);
    } else {
        QVERIFY(!QFileInfo::exists(runtime + "/zelk"));
        QFile kept(runtime + "/zelk.lock");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's zelk.lock"));
    }
    // What the program itself leaves there is its own to use again.
    lock.unlock();
    QFile::remove(runtime + "/zelk");
    QVERIFY(leaveStaleSocket(runtime + "/zelk"));
    {
        QFile left(runtime + "/zelk.lock");
        QVERIFY(left.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(left.write("4242\nunreachable\n") > 0);
    }
    QVERIFY(folder.socketNameIsFree());
    folder.clearSocketName();
    QVERIFY(!folder.socketEntry().exists);
    QCOMPARE(folder.lock(lock), InstanceLock::Result::Taken);
}

// Shared inside one process, exclusive between processes, and waited for.
void tst_platform::channelLockFileTakenOnlyInItsOwnForm_data()
{
    // What is at the lock file's name in a private folder of the user's, and
    // whether it is a lock file the program would write.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("lockFile");
    // Whether the folder is reached through a name others could have given
    // (a folder open to all, sticky) or through the user's own names only.
    QTest::addColumn<bool>("othersNames");
    QByteArray notes = "4711\n";
    while (notes.size() < 4005)
        notes += "the candidate's notes on sentence correction, ";
    notes.truncate(4005);
    const QList<std::pair<const char *, std::pair<QByteArray, bool>>> contents = {
        {"empty, made but not yet written", {QByteArray(), true}},
        {"a holder's id", {QByteArray("4711\n"), true}},
        {"a holder's id and what it says", {QByteArray("4711\nunreachable\n"), true}},
        {"a numbered text", {notes, false}},
        {"a number without a line end", {QByteArray("4711"), false}},
        {"a number and two lines more", {QByteArray("4711\nunreachable\nmore\n"), false}},
        {"a number and a sentence", {QByteArray("4711\nthe candidate's notes\n"), false}},
        {"a number and a word", {QByteArray("4711\nword\n"), false}},
        {"a number and 58 letters, 64 bytes", {QByteArray("4711\n") + QByteArray(58, 'q') + '\n', false}},
        {"a holder's id and its word without its line end", {QByteArray("4711\nunreachable"), false}},
        {"a holder's id with a leading zero", {QByteArray("04711\n"), false}},
        {"a negative number", {QByteArray("-4711\n"), false}},
        {"the candidate's notes", {QByteArray("the candidate's notes\n"), false}},
    };
    for (const bool othersNames : {true, false}) {
        for (const auto &content : contents)
            QTest::addRow("%s, %s", othersNames ? "others' names" : "own names", content.first)
                << content.second.first << content.second.second << othersNames;
    }
}

// A file at the lock file's name is taken, by a first start and by a look
// again, only where it is one the program writes, whoever could have given
// the folder its name; anything else there, a numbered text of the
// candidate's too, is left whole and no lock is had there.
void tst_platform::channelLockFileTakenOnlyInItsOwnForm()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, lockFile);
    QFETCH(bool, othersNames);
    // Short: the channel's address has little room.
    const QString holder =
        env->makeFolder(QStringLiteral("lock-form-%1").arg(qHash(QByteArray(QTest::currentDataTag()))));
    QCOMPARE(::chmod(QFile::encodeName(holder).constData(), othersNames ? 01777 : 0700), 0);
    const QString runtime = holder + "/runtime";
    QVERIFY(QDir().mkpath(runtime));
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    QVERIFY(writeBytes(runtime + "/zelk.lock", content));
    const auto untouched = folderSnapshot(runtime, true);
    const RuntimeFolderVariable runtimeVariable(runtime);

    InstanceLock lock;
    {
        ChannelFolder first(QStringLiteral("zelk"));
        QVERIFY(first.isValid());
        QCOMPARE(first.isReachedThroughOthersNames(), othersNames);
        QCOMPARE(first.lock(lock),
                 lockFile ? InstanceLock::Result::Taken : InstanceLock::Result::Unavailable);
        if (!lockFile)
            QCOMPARE(folderSnapshot(runtime, true), untouched);
        lock.unlock();
    }
    QVERIFY(writeBytes(runtime + "/zelk.lock", content));
    const auto again = ChannelFolder::foundAgain(QStringLiteral("zelk"), runtime);
    // Where others could have named it, a folder holding anything foreign
    // is not used at all; in the user's own, its lock is not had.
    QCOMPARE(again->isValid(), lockFile || !othersNames);
    QCOMPARE(again->isValid() ? again->lock(lock) : InstanceLock::Result::Unavailable,
             lockFile ? InstanceLock::Result::Taken : InstanceLock::Result::Unavailable);
    if (!lockFile)
        QCOMPARE(folderSnapshot(runtime, true), untouched);
}

void tst_platform::channelFolderSwappedAfterItsMakingIsLeft_data()
{
    // Whether a first start makes the folder, or a look again.
    QTest::addColumn<bool>("firstLook");
    QTest::newRow("first start") << true;
    QTest::newRow("looked at again") << false;
}

// Made where anyone may rename names (a folder open to all without the
// sticky bit), the folder may be swapped for a folder of the user's before
// it is opened: that one holds the user's files, is not the one made and is
// left as it is, as is what is in it.
void tst_platform::channelFolderSwappedAfterItsMakingIsLeft()
{
    QFETCH(bool, firstLook);
    const QString holder = env->makeFolder(QStringLiteral("swapped-%1").arg(firstLook));
    QCOMPARE(::chmod(QFile::encodeName(holder).constData(), 0777), 0);
    // A first start makes the folder where no runtime folder can be used:
    // <temporary folder>/<name>-<user id>.
    const QString runtime = holder + "/zelk-" + QString::number(::geteuid());
    const QByteArray temp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(holder));
    const auto tempBack = qScopeGuard([temp]() {
        if (temp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temp);
    });
    const QString own = holder + "/notes";
    QVERIFY(makeUsersFolder(own, 0700));
    const auto untouched = folderSnapshot(own, true);
    int swaps = 0;
    ChannelFolder::setMadeHook([&](const QString &made) {
        if (made == runtime && QFile::rename(runtime, runtime + "-made") && QFile::rename(own, runtime))
            ++swaps;
    });
    const auto noHook = qScopeGuard([]() { ChannelFolder::setMadeHook(nullptr); });
    // No runtime folder to use: the environment names a file, and so does
    // Qt's fallback, runtime-<user>.
    QVERIFY(writeBytes(holder + "/not a folder", "x"));
    const passwd *user = ::getpwuid(::geteuid());
    QVERIFY(user);
    QVERIFY(writeBytes(holder + "/runtime-" + QString::fromLocal8Bit(user->pw_name), "x"));
    const RuntimeFolderVariable runtimeVariable(holder + "/not a folder");

    std::unique_ptr<ChannelFolder> folder = firstLook
                                                ? std::make_unique<ChannelFolder>(QStringLiteral("zelk"))
                                                : ChannelFolder::foundAgain(QStringLiteral("zelk"), runtime);
    QCOMPARE(swaps, 1);
    if (folder->isValid()) {
        InstanceLock lock;
        folder->lock(lock);
        folder->clearSocketName();
    }
    QVERIFY(!folder->isValid());
    QCOMPARE(folderSnapshot(runtime, true), untouched);
}

void tst_platform::anotherAccountsLinkIsNeverFollowed_data()
{
    // The mode the folder holding the runtime folder's name had when the
    // other account put its link there, and the mode it has now.
    QTest::addColumn<int>("modeThen");
    QTest::addColumn<int>("modeNow");
    QTest::newRow("open to all, closed since") << 0777 << 0755;
    QTest::newRow("open to all, private since") << 0777 << 0700;
    QTest::newRow("open to all still") << 0777 << 0777;
}

// A link of another account's on the way to the runtime folder is never
// followed, whatever the mode of the folder that holds it now: it was put
// there while that folder was open to that account. Neither a first start
// (its runtime folder inside the link) nor the instance's look again at the
// link's own name uses a folder there; the user's folder it leads to keeps
// its mode, entries, links and bytes.
void tst_platform::anotherAccountsLinkIsNeverFollowed()
{
    QFETCH(int, modeThen);
    QFETCH(int, modeNow);
    if (::geteuid() != 0)
        QSKIP("only the superuser can give a link to another user");
    const QString holder = env->makeFolder(QStringLiteral("their-link-%1").arg(modeNow, 0, 8));
    QCOMPARE(::chmod(QFile::encodeName(holder).constData(), mode_t(modeThen)), 0);
    const QString runtime = holder + "/run";
    const QString victim = env->makeFolder(QStringLiteral("their-link-victim-%1").arg(modeNow, 0, 8));
    QVERIFY(makeUsersFolder(victim, 0755));
    // What a start is given as its runtime folder: one inside the link.
    QVERIFY(QDir().mkdir(victim + "/inner"));
    QCOMPARE(::chmod(QFile::encodeName(victim + "/inner").constData(), 0700), 0);
    {
        QFile theirs(victim + "/theirs.txt");
        QVERIFY(theirs.open(QIODevice::WriteOnly) && theirs.write("another account's\n") > 0);
    }
    QCOMPARE(::chown(QFile::encodeName(victim + "/theirs.txt").constData(), 65534, 65534), 0);
    QVERIFY(QFile::link(victim, runtime));
    QCOMPARE(::lchown(QFile::encodeName(runtime).constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(QFile::encodeName(holder).constData(), mode_t(modeNow)), 0);
    const auto untouched = folderSnapshot(victim, true);
    const RuntimeFolderVariable runtimeVariable(runtime + "/inner");

    {
        ChannelFolder first(QStringLiteral("zelk"));
        QVERIFY(!first.isValid());
        InstanceLock lock;
        QCOMPARE(first.lock(lock), InstanceLock::Result::Unavailable);
        QCOMPARE(first.lockFolder(lock), InstanceLock::Result::Unavailable);
    }
    QCOMPARE(folderSnapshot(victim, true), untouched);
    {
        const auto again = ChannelFolder::foundAgain(QStringLiteral("zelk"), runtime);
        QVERIFY(!again->isValid());
        InstanceLock lock;
        QCOMPARE(again->lockFolder(lock), InstanceLock::Result::Unavailable);
    }
    QCOMPARE(folderSnapshot(victim, true), untouched);
}

// Runs the account rules' tests again with an account database of their
// own: this program in a mount namespace where /etc/passwd and /etc/group
// are files of the test's.
void tst_platform::groupRulesWithAccountDatabaseOfItsOwn()
{
    if (hasOwnAccounts())
        QSKIP("run from the run on the machine's own accounts only");
    const QString accounts = env->makeFolder(QStringLiteral("accounts"));
    QVERIFY(writeBytes(accounts + "/passwd", ownAccounts(24)));
    QVERIFY(writeBytes(accounts + "/group", ownGroups()));
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--accounts"), accounts + "/passwd", accounts + "/group",
                 QStringLiteral("groupVerdictFollowsAccountFiles"),
                 QStringLiteral("groupVerdictNotKeptWithinItsChangesClockStep"),
                 QStringLiteral("groupVerdictNotKeptFromWalkTheFilesChangedIn"),
                 QStringLiteral("groupVerdictLetGoOutsideItsClockSpan"),
                 QStringLiteral("unreadableAccountsAreShared")});
    QVERIFY(child.waitForFinished(240000));
    const QByteArray output = child.readAll();
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 125)
        QSKIP("no account database of the test's own can be given to a child here");
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("Totals: ") && !output.contains("SKIP   :"), output.constData());
}

void tst_platform::groupVerdictFollowsAccountFiles_data()
{
    // What changes in the account database once its verdict is had, and
    // whether the user's group is then still its own; and how the files
    // are dated against the clock: an hour before it, an hour ahead of it
    // (their modification times), or both their times an hour ahead of it
    // (the clock set back an hour since).
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("ownAfter");
    QTest::addColumn<QString>("dated");
    const QList<std::pair<const char *, std::pair<const char *, bool>>> changes = {
        {"nothing", {"nothing", true}},
        {"another account's primary group, same size, another time", {"primary, same size", false}},
        {"another file of the same size and modification time at /etc/passwd", {"another file", false}},
        {"another member listed", {"listed", false}},
        {"the group renamed in place, same size and modification time", {"renamed in place", false}},
    };
    for (const char *dated : {"an hour ago", "an hour ahead", "clock set back an hour"}) {
        for (const auto &change : changes) {
            QTest::addRow("%s; dated %s", change.first, dated)
                << QString::fromLatin1(change.second.first) << change.second.second
                << QString::fromLatin1(dated);
        }
    }
}

// The group rule walks the accounts at most once for a look, however many
// folders on the way are open to the group, and its verdict is taken again
// while /etc/passwd and /etc/group stay as they were: the same file, size
// and times, whatever their dates say against the clock. Once either
// changes the accounts are walked again, once; a look that may not wait
// (the screen's) does not wait for that walk, counts the group as shared
// meanwhile and says it must look again.
void tst_platform::groupVerdictFollowsAccountFiles()
{
    QFETCH(QString, change);
    QFETCH(bool, ownAfter);
    QFETCH(QString, dated);
    if (!hasOwnAccounts())
        QSKIP("run from groupRulesWithAccountDatabaseOfItsOwn only");
    const time_t now = ::time(nullptr);
    const time_t base = dated == "an hour ago" ? now - 3600 : dated == "an hour ahead" ? now + 3600 : now;
    if (dated == "clock set back an hour")
        UsersOwnGroup::setClock(clockAnHourBehind);
    const auto systemClock = qScopeGuard([]() { UsersOwnGroup::setClock(nullptr); });
    const QByteArray otherPrimary = "other:x:4000:4000::/:/bin/false\n";
    QVERIFY(rewriteInPlace("/etc/passwd", ownAccounts(24, otherPrimary), base));
    QVERIFY(rewriteInPlace("/etc/group", ownGroups(), base));
    const QString runtime =
        groupFolderChain(env->makeFolder(QStringLiteral("verdict-%1").arg(qHash(QTest::currentDataTag()))));
    QVERIFY(!runtime.isEmpty());
    const RuntimeFolderVariable runtimeVariable(runtime);

    int walks = UsersOwnGroup::walks();
    {
        ChannelFolder first(QStringLiteral("zelk"));
        QVERIFY(first.isValid());
        QVERIFY(!first.isReachedThroughOthersNames());
        QVERIFY(first.isAtItsName());
    }
    QCOMPARE(UsersOwnGroup::walks(), walks + 1);
    for (int check = 0; check < 3; ++check) {
        UsersOwnGroup::NoWaiting screen;
        ChannelFolder again(QStringLiteral("zelk"));
        QVERIFY(!again.isReachedThroughOthersNames());
        QVERIFY(!screen.wasDeferred());
    }
    QCOMPARE(UsersOwnGroup::walks(), walks + 1);

    if (change == "primary, same size") {
        // The other account's primary group becomes the user's.
        const QByteArray primary =
            "other:x:4000:" + QByteArray::number(::getegid()).rightJustified(4, '0') + "::/:/bin/false\n";
        QCOMPARE(primary.size(), otherPrimary.size());
        QVERIFY(rewriteInPlace("/etc/passwd", ownAccounts(24, primary), base + 60));
    } else if (change == "another file") {
        const QByteArray primary =
            "other:x:4000:" + QByteArray::number(::getegid()).rightJustified(4, '0') + "::/:/bin/false\n";
        const QString replacement =
            env->makeFolder(QStringLiteral("verdict-replacement-%1").arg(qHash(QTest::currentDataTag())))
            + "/passwd";
        QVERIFY(rewriteInPlace(replacement, ownAccounts(24, primary), base));
        QCOMPARE(::mount(QFile::encodeName(replacement).constData(), "/etc/passwd", nullptr, MS_BIND,
                         nullptr),
                 0);
    } else if (change == "listed") {
        QVERIFY(rewriteInPlace("/etc/group", ownGroups("other"), base + 60));
    } else if (change == "renamed in place") {
        QByteArray groups = ownGroups();
        groups.replace("zelk-self:", "zelk-selg:");
        QVERIFY(rewriteInPlace("/etc/group", groups, base));
    }
    const auto unmount = qScopeGuard([change]() {
        if (change == "another file")
            ::umount("/etc/passwd");
    });
    {
        UsersOwnGroup::NoWaiting screen;
        ChannelFolder looked(QStringLiteral("zelk"));
        QCOMPARE(screen.wasDeferred(), change != "nothing");
        // Meanwhile the group counts as shared.
        QCOMPARE(looked.isReachedThroughOthersNames(), change != "nothing");
    }
    UsersOwnGroup::waitForWalks();
    walks = change == "nothing" ? walks + 1 : walks + 2;
    QCOMPARE(UsersOwnGroup::walks(), walks);
    for (int check = 0; check < 3; ++check) {
        UsersOwnGroup::NoWaiting screen;
        ChannelFolder looked(QStringLiteral("zelk"));
        QVERIFY(!screen.wasDeferred());
        QCOMPARE(looked.isReachedThroughOthersNames(), !ownAfter);
    }
    QCOMPARE(UsersOwnGroup::walks(), walks);
}

// A verdict taken while the clock has not yet passed the step in which the
// files last changed is not kept: a change in that same step could leave
// them with the same size and times. Each look walks again until the clock
// has passed it; then one walk is kept.
void tst_platform::groupVerdictNotKeptWithinItsChangesClockStep()
{
    if (!hasOwnAccounts())
        QSKIP("run from groupRulesWithAccountDatabaseOfItsOwn only");
    const time_t anHourAgo = ::time(nullptr) - 3600;
    QVERIFY(rewriteInPlace("/etc/passwd", ownAccounts(24), anHourAgo));
    QVERIFY(rewriteInPlace("/etc/group", ownGroups(), anHourAgo));
    const QString runtime = groupFolderChain(env->makeFolder(QStringLiteral("verdict-step")));
    QVERIFY(!runtime.isEmpty());
    const RuntimeFolderVariable runtimeVariable(runtime);
    g_stoppedAt = lastAccountsChange();
    UsersOwnGroup::setClock(stoppedClock);
    const auto systemClock = qScopeGuard([]() { UsersOwnGroup::setClock(nullptr); });

    // Each look walks again (once for each folder on the way that is open
    // to the group: no verdict is there to take again).
    int walks = UsersOwnGroup::walks();
    for (int look = 0; look < 3; ++look) {
        ChannelFolder folder(QStringLiteral("zelk"));
        QVERIFY(folder.isValid());
        QVERIFY(!folder.isReachedThroughOthersNames());
        QVERIFY(UsersOwnGroup::walks() > walks);
        walks = UsersOwnGroup::walks();
    }
    {
        UsersOwnGroup::NoWaiting screen;
        ChannelFolder looked(QStringLiteral("zelk"));
        QVERIFY(screen.wasDeferred());
    }
    UsersOwnGroup::waitForWalks();
    QVERIFY(UsersOwnGroup::walks() > walks);
    walks = UsersOwnGroup::walks();

    // The clock a second past the change: the next walk is kept.
    g_stoppedAt.tv_sec += 1;
    for (int look = 0; look < 3; ++look) {
        UsersOwnGroup::NoWaiting screen;
        ChannelFolder looked(QStringLiteral("zelk"));
        QCOMPARE(screen.wasDeferred(), look == 0);
        if (look > 0)
            QVERIFY(!looked.isReachedThroughOthersNames());
        UsersOwnGroup::waitForWalks();
    }
    QCOMPARE(UsersOwnGroup::walks(), walks + 1);
}

// The files changed while they were walked: what the walk read may be a
// mix of the two databases, so its verdict is neither given nor kept; the
// accounts are walked again at once, and that verdict (the group now
// another account's primary group) is the one given and kept.
void tst_platform::groupVerdictNotKeptFromWalkTheFilesChangedIn()
{
    if (!hasOwnAccounts())
        QSKIP("run from groupRulesWithAccountDatabaseOfItsOwn only");
    const time_t anHourAgo = ::time(nullptr) - 3600;
    const QByteArray otherPrimary = "other:x:4000:4000::/:/bin/false\n";
    QVERIFY(rewriteInPlace("/etc/passwd", ownAccounts(24, otherPrimary), anHourAgo));
    QVERIFY(rewriteInPlace("/etc/group", ownGroups(), anHourAgo));
    // One folder on the way open to the group: one look, one verdict.
    const QString shared = env->makeFolder(QStringLiteral("verdict-during"));
    const QString runtime = shared + "/runtime";
    QVERIFY(QDir().mkdir(runtime));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    const RuntimeFolderVariable runtimeVariable(runtime);
    const QByteArray primary =
        "other:x:4000:" + QByteArray::number(::getegid()).rightJustified(4, '0') + "::/:/bin/false\n";
    QCOMPARE(primary.size(), otherPrimary.size());
    int changes = 0;
    UsersOwnGroup::setWalkedHook([&changes, &primary, anHourAgo]() {
        // Once, right after the first walk read the accounts.
        if (changes++ == 0)
            rewriteInPlace("/etc/passwd", ownAccounts(24, primary), anHourAgo);
    });
    const auto noHook = qScopeGuard([]() { UsersOwnGroup::setWalkedHook(nullptr); });

    const int walks = UsersOwnGroup::walks();
    {
        ChannelFolder folder(QStringLiteral("zelk"));
        QVERIFY(folder.isValid());
        QVERIFY(folder.isReachedThroughOthersNames());
    }
    QCOMPARE(changes, 2);
    QCOMPARE(UsersOwnGroup::walks(), walks + 2);
    {
        UsersOwnGroup::NoWaiting screen;
        ChannelFolder looked(QStringLiteral("zelk"));
        QVERIFY(!screen.wasDeferred());
        QVERIFY(looked.isReachedThroughOthersNames());
    }
    QCOMPARE(UsersOwnGroup::walks(), walks + 2);
}

void tst_platform::groupVerdictLetGoOutsideItsClockSpan_data()
{
    // Where the clock stands at each look, against the files' last change,
    // and whether that look walks the accounts. The first look always walks
    // (the files were just written); the first look past it is had from a
    // verdict past the change ("past the change") or from one with the
    // change dated ahead of the clock ("dated ahead", the clock set back).
    QTest::addColumn<QList<qint64>>("clockAt");
    QTest::addColumn<QList<bool>>("walks");
    const qint64 second = 1000000000;
    const qint64 hour = 3600 * second;
    QTest::newRow("past the change, then later still")
        << QList<qint64>{10 * second, hour} << QList<bool>{true, false};
    QTest::newRow("past the change, then set back an hour")
        << QList<qint64>{10 * second, -hour} << QList<bool>{true, true};
    QTest::newRow("past the change, then set back to just before it")
        << QList<qint64>{10 * second, -1} << QList<bool>{true, true};
    QTest::newRow("past the change, then set back to it and past it again")
        << QList<qint64>{10 * second, 0, 10 * second} << QList<bool>{true, true, true};
    QTest::newRow("dated ahead, then the clock still before it")
        << QList<qint64>{-hour, -10 * second} << QList<bool>{true, false};
    QTest::newRow("dated ahead, then the clock up to it")
        << QList<qint64>{-hour, 0} << QList<bool>{true, true};
    QTest::newRow("dated ahead, then the clock past it")
        << QList<qint64>{-hour, 10 * second} << QList<bool>{true, true};
    QTest::newRow("dated ahead, then the clock up to it and back")
        << QList<qint64>{-hour, 0, -hour} << QList<bool>{true, true, true};
}

// A verdict is taken again only while the clock stays in the span in which
// no change of the files could keep their stamp: past the step of their
// last change, or before a change dated ahead of it. A clock set back below
// the change, or come up to one dated ahead, lets the verdict go: the next
// look walks again, and a verdict let go is not taken again once the clock
// is back in its span (a change meanwhile could have kept the stamp).
void tst_platform::groupVerdictLetGoOutsideItsClockSpan()
{
    QFETCH(QList<qint64>, clockAt);
    QFETCH(QList<bool>, walks);
    if (!hasOwnAccounts())
        QSKIP("run from groupRulesWithAccountDatabaseOfItsOwn only");
    QCOMPARE(clockAt.size(), walks.size());
    const time_t anHourAgo = ::time(nullptr) - 3600;
    QVERIFY(rewriteInPlace("/etc/passwd", ownAccounts(24), anHourAgo));
    QVERIFY(rewriteInPlace("/etc/group", ownGroups(), anHourAgo));
    const timespec changed = lastAccountsChange();
    UsersOwnGroup::setClock(stoppedClock);
    const auto systemClock = qScopeGuard([]() { UsersOwnGroup::setClock(nullptr); });

    for (int look = 0; look < clockAt.size(); ++look) {
        g_stoppedAt = shiftedBy(changed, clockAt.at(look));
        const int before = UsersOwnGroup::walks();
        QVERIFY(UsersOwnGroup::contains(::getegid()));
        QVERIFY2(UsersOwnGroup::walks() == before + (walks.at(look) ? 1 : 0),
                 qPrintable(
                     QStringLiteral("look %1: %2 walks").arg(look).arg(UsersOwnGroup::walks() - before)));
    }
}

void tst_platform::unreadableAccountsAreShared_data()
{
    QTest::addColumn<QByteArray>("accounts");
    QTest::addColumn<QByteArray>("groups");
    // An entry longer than any read of the database takes.
    const QByteArray tooLong(17 << 20, 'x');
    QTest::newRow("another account's entry cannot be read")
        << ownAccounts(2, "long:x:4001:4001:" + tooLong + ":/:/bin/false\n") << ownGroups();
    QTest::newRow("the group's entry cannot be read") << ownAccounts(2) << ownGroups(QByteArray(), tooLong);
    QTest::newRow("readable, for comparison") << ownAccounts(2) << ownGroups();
}

// A read of the account database that fails never counts the group as the
// user's own.
void tst_platform::unreadableAccountsAreShared()
{
    QFETCH(QByteArray, accounts);
    QFETCH(QByteArray, groups);
    if (!hasOwnAccounts())
        QSKIP("run from groupRulesWithAccountDatabaseOfItsOwn only");
    const time_t anHourAgo = ::time(nullptr) - 3600;
    QVERIFY(rewriteInPlace("/etc/passwd", accounts, anHourAgo));
    QVERIFY(rewriteInPlace("/etc/group", groups, anHourAgo));
    const QString runtime =
        groupFolderChain(env->makeFolder(QStringLiteral("unreadable-%1").arg(QTest::currentDataTag())));
    QVERIFY(!runtime.isEmpty());
    const RuntimeFolderVariable runtimeVariable(runtime);
    const bool readable = accounts.size() < (1 << 20) && groups.size() < (1 << 20);
    ChannelFolder folder(QStringLiteral("zelk"));
    QVERIFY(folder.isValid());
    QCOMPARE(folder.isReachedThroughOthersNames(), !readable);
}

void tst_platform::recordFolderLock()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("ZELK_RECORD");
    QVERIFY(QDir().mkpath(folder));
    {
        RecordFolderLock outer(folder, 0);
        QCOMPARE(outer.outcome(), RecordFolderLock::Outcome::Held);
        {
            // The same folder by another spelling, in the same process.
            RecordFolderLock inner(dir.filePath("ZELK_RECORD/../ZELK_RECORD/"), 0);
            QCOMPARE(inner.outcome(), RecordFolderLock::Outcome::Held);
        }
        // Still held after the inner one let go: another process is refused.
        QCOMPARE(QProcess::execute("flock", {"-n", folder, "true"}), 1);
        QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
    QCOMPARE(QProcess::execute("flock", {"-n", folder, "true"}), 0);

    // Held by another process: waited for, then busy.
    QProcess holder;
    holder.start("bash", {"-c", "exec 9<\"$0\" && flock -n 9 && echo locked && exec sleep 60", folder});
    QVERIFY(holder.waitForStarted());
    QVERIFY2(holder.waitForReadyRead(10000), holder.readAllStandardError().constData());
    QElapsedTimer waited;
    waited.start();
    {
        RecordFolderLock busy(folder, 300);
        QCOMPARE(busy.outcome(), RecordFolderLock::Outcome::Busy);
        QVERIFY(waited.elapsed() >= 250);
    }
    holder.kill();
    QVERIFY(holder.waitForFinished());
    QTRY_COMPARE(RecordFolderLock(folder, 0).outcome(), RecordFolderLock::Outcome::Held);

    QCOMPARE(RecordFolderLock(dir.filePath("missing"), 0).outcome(), RecordFolderLock::Outcome::Unavailable);
    QCOMPARE(RecordFolderLock(QString(), 0).outcome(), RecordFolderLock::Outcome::Unavailable);
}

void tst_platform::boundedFileReadsOnlySmallRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<BoundedFile::Status>("status");
    QTest::addColumn<QByteArray>("bytes");
    using S = BoundedFile::Status;
    QTest::newRow("missing") << "missing" << S::Missing << QByteArray();
    QTest::newRow("empty") << "empty" << S::Read << QByteArray();
    QTest::newRow("small") << "small" << S::Read << QByteArray("2027-03-15");
    QTest::newRow("exactly the bound") << "bound" << S::Read << QByteArray(64, 'x');
    QTest::newRow("one byte over") << "over" << S::TooLarge << QByteArray();
    QTest::newRow("100 MB sparse file") << "huge" << S::TooLarge << QByteArray();
    QTest::newRow("folder") << "folder" << S::NotRegular << QByteArray();
    QTest::newRow("link to /dev/zero") << "zero" << S::NotRegular << QByteArray();
    QTest::newRow("named pipe") << "fifo" << S::NotRegular << QByteArray();
    QTest::newRow("link to a small file") << "link" << S::Read << QByteArray("2027-03-15");
    QTest::newRow("resource") << "resource" << S::Read << QByteArray();
}

void tst_platform::boundedFileReadsOnlySmallRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(BoundedFile::Status, status);
    QFETCH(QByteArray, bytes);
    const qint64 bound = 64;
    QTemporaryDir dir;
    QString path = dir.filePath("file.txt");
    auto write = [](const QString &at, const QByteArray &content) {
        QFile file(at);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    if (kind == "empty")
        QVERIFY(write(path, QByteArray()));
    else if (kind == "small")
        QVERIFY(write(path, bytes));
    else if (kind == "bound")
        QVERIFY(write(path, bytes));
    else if (kind == "over")
        QVERIFY(write(path, QByteArray(bound + 1, 'x')));
    else if (kind == "huge") {
        QVERIFY(write(path, QByteArray()));
        QVERIFY(QFile::resize(path, 100 * 1024 * 1024));
    } else if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "link") {
        QVERIFY(write(dir.filePath("real.txt"), bytes));
        QVERIFY(QFile::link(dir.filePath("real.txt"), path));
    } else if (kind == "resource") {
        Q_INIT_RESOURCE(resources);
        path = QStringLiteral(":/image/navy.css");
    }
    // A pipe without a writer must not hold the read up.
    const BoundedFile::Result result = BoundedFile::read(path, kind == "resource" ? 1 << 20 : bound);
    QCOMPARE(result.status, status);
    if (kind == "resource") {
        QVERIFY(result.bytes.contains("QPushButton"));
        QCOMPARE(BoundedFile::read(path, 16).status, BoundedFile::Status::TooLarge);
    } else {
        QCOMPARE(result.bytes, bytes);
    }
    // Only what a plain open may write into without waiting or reaching a device.
    const bool writable = kind != "folder" && kind != "zero" && kind != "fifo" && kind != "resource";
    if (kind != "resource")
        QCOMPARE(BoundedFile::isWritableTarget(path), writable);
}

int main(int argc, char **argv)
{
    // "--accounts <passwd> <group> <test arguments>": this program again,
    // with those files as the account database, in a mount namespace of its
    // own: nothing outside it sees them, and they go with it.
    if (argc > 3 && std::strcmp(argv[1], "--accounts") == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(argv[2], "/etc/passwd", nullptr, MS_BIND, nullptr) != 0
            || ::mount(argv[3], "/etc/group", nullptr, MS_BIND, nullptr) != 0)
            return 125;
        qputenv(kOwnAccountsVariable, "1");
        argv[3] = argv[0];
        ::execv("/proc/self/exe", argv + 3);
        return 127;
    }
    QCoreApplication app(argc, argv);
    tst_platform test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
