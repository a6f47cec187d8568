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
#include <memory>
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
        QCOMPARE(InstanceLock::holderStatus(path), QByteArray());
        lock.setStatus("unreachable");
        QCOMPARE(InstanceLock::holderProcessId(path), QCoreApplication::applicationPid());
        QCOMPARE(InstanceLock::holderStatus(path), QByteArray("unreachable"));
        lock.setStatus(QByteArray());
        QCOMPARE(InstanceLock::holderStatus(path), QByteArray());
        QVERIFY(hasOpen(QCoreApplication::applicationPid(), path));

        // Another process named in the file has not got it open.
        QProcess other;
        other.start("sleep", {"30"});
        QVERIFY(other.waitForStarted());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::number(other.processId()) + "\nanything\n");
        file.close();
        QCOMPARE(InstanceLock::holderProcessId(path), other.processId());
        QVERIFY(!hasOpen(other.processId(), path));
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
    QCOMPARE(InstanceLock::holderStatus(foreign), QByteArray());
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
// name is not replaced, nor one at the lock file's name that holds anything
// but a lock file's lines. Only where the name is the user's alone do they
// count as left over by the program.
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
    QCOMPARE(folder.lock(lock),
             othersNames ? InstanceLock::Result::Unavailable : InstanceLock::Result::Taken);
    if (othersNames) {
        QCOMPARE(folderSnapshot(runtime, true), untouched);
    } else {
        QVERIFY(!QFileInfo::exists(runtime + "/zelk"));
        QCOMPARE(InstanceLock::holderProcessId(runtime + "/zelk.lock"), QCoreApplication::applicationPid());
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

QTEST_MAIN(tst_platform)
#include "tst_platform.moc"
