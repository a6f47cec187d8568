/*
 * Exercises the SQLITECIPHER driver for Qt SQL, and a reader for the first characters of stored
 * texts, against real database files in a temporary folder made anew for each test row. Most tests
 * let makeDatabase write a known Words table and drop its connection, then reopen the file through
 * connectTo and compare names, user_version, error texts or raw bytes. Both helpers share a single
 * connection name, so queries and QSqlDatabase copies have to be released before that connection
 * is removed. Two tests exchange files with the sqlcipher command-line shell and are skipped where
 * it is not installed.
 */
#include "platform/sqlitecipherdriver.h"
#include "platform/textstartreader.h"
#include "support/recordfileholder.h"
#include "support/testenvironment.h"

#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

const char kConn[] = "QBond";
const char kPass[] = "314159";

// A file that cannot be opened gives an empty array, just as an empty file does, so a byte
// comparison alone does not tell the two apart.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // A failed check returns from this helper only: the test is marked as failed, but its body
    // carries on after the call.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// Opens (or re-opens) the connection used by these tests.
QSqlDatabase connectTo(const QString &path, const QString &pass, const QString &options = QString())
{
    // The name may still be taken by an earlier call. The old connection is closed and removed
    // first, because Qt warns when a name is added twice; the false argument fetches it without
    // opening it.
    if (QSqlDatabase::contains(kConn)) {
        QSqlDatabase::database(kConn, false).close();
        QSqlDatabase::removeDatabase(kConn);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), kConn);
    db.setDatabaseName(path);
    // An empty pass phrase is how the tests ask for a plain, unencrypted file.
    db.setPassword(pass);
    db.setConnectOptions(options);
    // The result is not checked here, since many tests expect the open to fail; callers look at
    // isOpen and lastError on the returned object.
    db.open();
    return db;
}

void dropConnection()
{
    {
        // The copy lives in its own block so that it is gone before removeDatabase, which warns
        // while a connection is still in use. If the name is not registered, database() returns an
        // invalid object and both calls have no effect, so cleanup can run this after a test that
        // already dropped it.
        QSqlDatabase db = QSqlDatabase::database(kConn, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConn);
}

// A small database with one table of names and a user_version.
void makeDatabase(const QString &path, const QString &pass, int userVersion,
                  const QStringList &names = {QStringLiteral("甲"), QStringLiteral("乙")})
{
    {
        // The create option is what allows a new file: without it the driver refuses a missing
        // one, as missingFileIsNotCreated checks. The block ends the life of the query and the
        // connection object before the connection is dropped.
        QSqlDatabase db = connectTo(path, pass, QStringLiteral("SQLITECIPHER_CREATE"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral(
                     "CREATE TABLE Words (Id INTEGER PRIMARY KEY, Name TEXT NOT NULL, Data BLOB)")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO Words (Name, Data) VALUES (?, ?)")));
        // Prepared once and run for each name; after an exec, addBindValue starts again at the
        // first placeholder. The ids follow the list, so the first name gets Id 1, and Data holds
        // the name's UTF-8 bytes.
        for (const QString &n : names) {
            q.addBindValue(n);
            q.addBindValue(n.toUtf8());
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion)));
    }
    // Closes the file, so that callers may read, cut or replace its bytes.
    dropConnection();
}

// When the query fails the error text comes back as the only entry, so a failing comparison shows
// the reason and not just an empty list.
QStringList namesIn(QSqlDatabase db)
{
    QStringList names;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Name FROM Words ORDER BY rowid")))
        return {QStringLiteral("<query failed: %1>").arg(q.lastError().text())};
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Gives -1 when the version cannot be read, a value none of the tests stores.
int userVersionOf(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool isPlainSqlite(const QString &path)
{
    // The length 16 takes in the NUL that ends SQLite's file header; without a length the array
    // would stop before it. An encrypted file starts with its random salt instead of this text.
    return readAll(path).startsWith(QByteArray("SQLite format 3\0", 16));
}

} // namespace

class tst_driver : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registersOnce();
    void createsAndReadsBack_data();
    void createsAndReadsBack();
    void missingFileIsNotCreated_data();
    void missingFileIsNotCreated();
    void badFilesFailToOpen_data();
    void badFilesFailToOpen();
    void convertsBothWays_data();
    void convertsBothWays();
    void failedConversionLeavesFileAlone_data();
    void failedConversionLeavesFileAlone();
    void commandLineShellReadsOurFile();
    void driverReadsCommandLineShellFile();
    void reopenReusesDerivedKey();
    void heldFileKeepsCachedKey();
    void reopenAfterFileReplaced_data();
    void reopenAfterFileReplaced();
    void bindsAndReturnsValues_data();
    void bindsAndReturnsValues();
    void namedAndPositionalPlaceholders();
    void scrolling_data();
    void scrolling();
    void transactions_data();
    void transactions();
    void insertIdAndAffectedRows();
    void describesTables();
    void connectOptions_data();
    void connectOptions();
    void refusesSecondStatement();
    void closeWithLiveQuery();
    void stopCheckEndsStatements();
    void readsTheStartOfTexts();

private:
    // HOME and the XDG folders are private too: the shell reads ~/.sqliterc.
    std::unique_ptr<TestEnvironment> env;
    // Holds the files of one test row; path() may be called only between init and cleanup, while
    // this is set.
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void tst_driver::initTestCase()
{
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    // Has to come before the first connection, because addDatabase finds the driver by its
    // registered name.
    registerSqliteCipherDriver();
}

void tst_driver::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_driver::cleanup()
{
    // The connection goes first, so that the file is closed when the folder is deleted with its
    // contents.
    dropConnection();
    m_dir.reset();
}

void tst_driver::registersOnce()
{
    // With the call in initTestCase this makes three registrations, and the driver must still be
    // available and usable afterwards.
    registerSqliteCipherDriver();
    registerSqliteCipherDriver();
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("SQLITECIPHER")));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), kConn);
    QVERIFY(db.isValid());
    // Shows that the name leads to this driver class and not to some other one registered under
    // it.
    QVERIFY(qobject_cast<SqliteCipherDriver *>(db.driver()));
    // An in-memory database opens without the create option, as there is no file to be missing.
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    // Qt's own SQLite plug-in would bind to SQLCipher's symbols: it must not be loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    // This list of mapped files exists on Linux; where it cannot be opened the check is passed
    // over.
    if (maps.open(QIODevice::ReadOnly))
        QVERIFY(!maps.readAll().contains("libqsqlite"));
}

void tst_driver::createsAndReadsBack_data()
{
    QTest::addColumn<QString>("pass");
    QTest::newRow("encrypted") << QString::fromLatin1(kPass);
    QTest::newRow("plain") << QString();
}

void tst_driver::createsAndReadsBack()
{
    QFETCH(QString, pass);
    const QString file = path(QStringLiteral("a.db"));
    makeDatabase(file, pass, 3, {QStringLiteral("中文 text"), QStringLiteral("second")});
    QCOMPARE(isPlainSqlite(file), pass.isEmpty());
    // The UTF-8 bytes of the text can be found in a plain file and must not be found in an
    // encrypted one. Together with the header check this looks at the file itself, not at what the
    // driver says about it.
    QCOMPARE(readAll(file).contains(QStringLiteral("中文").toUtf8()), pass.isEmpty());

    QSqlDatabase db = connectTo(file, pass);
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QCOMPARE(namesIn(db), QStringList({QStringLiteral("中文 text"), QStringLiteral("second")}));
    QCOMPARE(userVersionOf(db), 3);
}

void tst_driver::missingFileIsNotCreated_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("options");
    QTest::newRow("plain") << QString() << QString();
    QTest::newRow("pass phrase") << QString::fromLatin1(kPass) << QString();
    // The two key options convert an existing file; with nothing to convert they must fail like a
    // normal open and not start a new database.
    QTest::newRow("create key") << QString::fromLatin1(kPass) << QStringLiteral("QSQLITE_CREATE_KEY");
    QTest::newRow("remove key") << QString::fromLatin1(kPass) << QStringLiteral("QSQLITE_REMOVE_KEY");
    QTest::newRow("read only") << QString() << QStringLiteral("QSQLITE_OPEN_READONLY");
}

void tst_driver::missingFileIsNotCreated()
{
    QFETCH(QString, pass);
    QFETCH(QString, options);
    const QString file = path(QStringLiteral("missing.db"));
    QSqlDatabase db = connectTo(file, pass, options);
    QVERIFY(!db.isOpen());
    QVERIFY(db.isOpenError());
    QVERIFY2(db.lastError().text().contains(QLatin1String("does not exist")),
             qPrintable(db.lastError().text()));
    QVERIFY(!QFile::exists(file));
    // Hidden files are listed too, so a journal or a half-made conversion file would also fail the
    // row.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_driver::badFilesFailToOpen_data()
{
    QTest::addColumn<QString>("kind");     // how the file is made
    QTest::addColumn<QString>("pass");     // pass phrase given on open
    QTest::addColumn<QString>("expected"); // part of the error text

    const QString pass = QString::fromLatin1(kPass);
    QTest::newRow("wrong pass phrase") << "encrypted"
                                       << "999999"
                                       << "Wrong pass phrase";
    QTest::newRow("no pass phrase") << "encrypted"
                                    << ""
                                    << "needs a pass phrase";
    QTest::newRow("plain with pass phrase") << "plain" << pass << "not encrypted";
    QTest::newRow("random bytes with pass phrase") << "random" << pass << "not an encrypted database";
    QTest::newRow("random bytes without") << "random"
                                          << ""
                                          << "not a database";
    // The first two cuts differ in what is left: 500 bytes do not hold a whole first page, so the
    // key cannot be confirmed and the error blames the pass phrase. Half a file keeps the first
    // page, the key fits, and the missing rest is reported as truncation.
    QTest::newRow("encrypted cut inside first page") << "encrypted-cut-500" << pass << "Wrong pass phrase";
    QTest::newRow("encrypted cut after first page") << "encrypted-cut-half" << pass << "truncated";
    QTest::newRow("plain cut after first page") << "plain-cut-half"
                                                << ""
                                                << "truncated";
    QTest::newRow("plain cut inside header") << "plain-cut-50"
                                             << ""
                                             << "damaged";
    QTest::newRow("empty file") << "empty" << pass << "empty";
}

void tst_driver::badFilesFailToOpen()
{
    QFETCH(QString, kind);
    QFETCH(QString, pass);
    QFETCH(QString, expected);

    const QString file = path(QStringLiteral("bad.db"));
    if (kind.startsWith(QLatin1String("encrypted")) || kind.startsWith(QLatin1String("plain"))) {
        QStringList many;
        // Four hundred long names push the file past 8192 bytes, so that half of it still holds at
        // least 4096.
        for (int i = 0; i < 400; ++i)
            many << QStringLiteral("名字 %1 ").arg(i).repeated(4);
        makeDatabase(file,
                     kind.startsWith(QLatin1String("encrypted")) ? QString::fromLatin1(kPass) : QString(), 1,
                     many);
        QByteArray bytes = readAll(file);
        QVERIFY(bytes.size() > 8192);
        // Only the ending of the kind is compared, so "cut-500" does not match "cut-50", and a
        // bare "encrypted" or "plain" stays whole. The half is rounded down to a multiple of 1024:
        // 9216 bytes would be cut to 4096.
        if (kind.endsWith(QLatin1String("cut-500")))
            writeAll(file, bytes.left(500));
        else if (kind.endsWith(QLatin1String("cut-50")))
            writeAll(file, bytes.left(50));
        else if (kind.endsWith(QLatin1String("cut-half")))
            writeAll(file, bytes.left(bytes.size() / 2 / 1024 * 1024));
    } else if (kind == QLatin1String("random")) {
        QByteArray bytes(8192, '\0');
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator gen(42);
        for (char &c : bytes)
            c = char(gen.bounded(256));
        writeAll(file, bytes);
    } else if (kind == QLatin1String("empty")) {
        writeAll(file, QByteArray());
    }
    // Kept for the last check: a refused open must not change a single byte of the file.
    const QByteArray before = readAll(file);

    QSqlDatabase db = connectTo(file, pass);
    QVERIFY(!db.isOpen());
    QVERIFY(db.isOpenError());
    // Case is ignored because a fragment may open the sentence in one message and stand inside it
    // in another.
    QVERIFY2(db.lastError().text().contains(expected, Qt::CaseInsensitive),
             qPrintable(db.lastError().text()));
    // The driver behind the connection must report itself closed too, not only the QSqlDatabase
    // object.
    QVERIFY(!db.driver()->isOpen());
    QCOMPARE(readAll(file), before);
}

namespace {

QStringList leftovers(const QString &dir, const QString &keep)
{
    // Lists hidden files as well and leaves subfolders out; an empty result means that only the
    // file named by keep is there.
    QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(keep);
    return files;
}

QString cliPath()
{
    return QStringLiteral("/usr/bin/sqlcipher");
}

// Runs SQL through the command-line shell; returns its standard output.
QString runShell(const QString &file, const QString &sql, int *exitCode)
{
    QProcess p;
    p.start(cliPath(), {QStringLiteral("-batch"), file});
    // A shell that does not start, or that crashes, gives -1, so comparing the code with 0 covers
    // these cases as well as an error exit.
    if (!p.waitForStarted()) {
        *exitCode = -1;
        return QString();
    }
    p.write(sql.toUtf8());
    // The end of its input is what makes the shell quit; with the channel left open it would wait
    // for more SQL until the 30 seconds ran out.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Standard error is added after standard output, so an error message becomes part of the
    // result. One test searches for such a message; the exact comparisons fail if one turns up.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

} // namespace

void tst_driver::convertsBothWays_data()
{
    QTest::addColumn<bool>("toEncrypted");
    QTest::newRow("encrypt") << true;
    QTest::newRow("decrypt") << false;
}

void tst_driver::convertsBothWays()
{
    QFETCH(bool, toEncrypted);
    const QString pass = QString::fromLatin1(kPass);
    const QString file = path(QStringLiteral("ZELK.db"));
    makeDatabase(file, toEncrypted ? QString() : pass, 103);
    // Narrows the rights to reading and writing by the owner, so that a conversion which puts a
    // new file in place has something particular to carry over.
    QVERIFY(QFile::setPermissions(file,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
    // Read back from the file and not taken from the list above, because the system decides which
    // flags it reports.
    const QFile::Permissions permissions = QFile::permissions(file);

    QSqlDatabase db =
        connectTo(file, pass,
                  toEncrypted ? QStringLiteral("QSQLITE_CREATE_KEY") : QStringLiteral("QSQLITE_REMOVE_KEY"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    // The connection is open on the converted file.
    QCOMPARE(namesIn(db), QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
    QCOMPARE(userVersionOf(db), 103);
    // This copy must let go of the connection before it is removed.
    db = QSqlDatabase();
    dropConnection();

    // From here on the file is examined without a connection: its header shows the new form, its
    // rights are the old ones, and no helper file is left beside it.
    QCOMPARE(isPlainSqlite(file), !toEncrypted);
    QCOMPARE(QFile::permissions(file), permissions);
    QCOMPARE(leftovers(m_dir->path(), QStringLiteral("ZELK.db")), QStringList());

    // Opened without a conversion option, so this shows that the new form is in the file and not
    // just in the connection that converted it.
    db = connectTo(file, toEncrypted ? pass : QString());
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QCOMPARE(namesIn(db), QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
    QCOMPARE(userVersionOf(db), 103);
    db = QSqlDatabase();
    // And the other way back.
    db = connectTo(file, pass,
                   toEncrypted ? QStringLiteral("QSQLITE_REMOVE_KEY") : QStringLiteral("QSQLITE_CREATE_KEY"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QCOMPARE(userVersionOf(db), 103);
    // Back in the form it started in: a row that began with a plain file ends with one.
    QCOMPARE(isPlainSqlite(file), toEncrypted);
}

void tst_driver::failedConversionLeavesFileAlone_data()
{
    // These rows cover a wrong or missing pass phrase, a file already in the wanted form,
    // unreadable bytes and contradictory options.
    QTest::addColumn<QString>("kind"); // encrypted, plain or random
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");

    const QString pass = QString::fromLatin1(kPass);
    QTest::newRow("decrypt, wrong pass phrase") << "encrypted"
                                                << "000000"
                                                << "QSQLITE_REMOVE_KEY"
                                                << "Wrong pass phrase";
    QTest::newRow("decrypt, no pass phrase") << "encrypted"
                                             << ""
                                             << "QSQLITE_REMOVE_KEY"
                                             << "needs a pass phrase";
    QTest::newRow("decrypt, already plain") << "plain" << pass << "QSQLITE_REMOVE_KEY"
                                            << "not encrypted";
    QTest::newRow("encrypt, already encrypted") << "encrypted" << pass << "QSQLITE_CREATE_KEY"
                                                << "already encrypted";
    // The file is encrypted in this row and the one before. The pass phrase decides the message:
    // one that opens the file gives "already encrypted", any other is reported as not being the
    // file's.
    QTest::newRow("encrypt, other pass phrase") << "encrypted"
                                                << "000000"
                                                << "QSQLITE_CREATE_KEY"
                                                << "another pass phrase";
    QTest::newRow("encrypt, no pass phrase") << "plain"
                                             << ""
                                             << "QSQLITE_CREATE_KEY"
                                             << "needs a pass phrase";
    // Random bytes have no plain header, so the driver cannot tell an encrypted file from a broken
    // one, and the expected text leaves both open. When decrypting, the same bytes look like a
    // wrong pass phrase.
    QTest::newRow("encrypt, random bytes") << "random" << pass << "QSQLITE_CREATE_KEY"
                                           << "or damaged";
    QTest::newRow("decrypt, random bytes") << "random" << pass << "QSQLITE_REMOVE_KEY"
                                           << "Wrong pass phrase";
    QTest::newRow("both options") << "plain" << pass << "QSQLITE_CREATE_KEY;QSQLITE_REMOVE_KEY"
                                  << "exclude each other";
}

void tst_driver::failedConversionLeavesFileAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, pass);
    QFETCH(QString, option);
    QFETCH(QString, expected);

    const QString file = path(QStringLiteral("ZELK.db"));
    if (kind == QLatin1String("random")) {
        QByteArray bytes(4096, '\0');
        QRandomGenerator gen(7);
        for (char &c : bytes)
            c = char(gen.bounded(256));
        writeAll(file, bytes);
    } else {
        makeDatabase(file, kind == QLatin1String("encrypted") ? QString::fromLatin1(kPass) : QString(), 5);
    }
    const QByteArray before = readAll(file);

    QSqlDatabase db = connectTo(file, pass, option);
    QVERIFY(!db.isOpen());
    QVERIFY2(db.lastError().text().contains(expected), qPrintable(db.lastError().text()));
    // Both are needed: the first shows that the original is untouched, the second that no partly
    // converted copy stays beside it.
    QCOMPARE(readAll(file), before);
    QCOMPARE(leftovers(m_dir->path(), QStringLiteral("ZELK.db")), QStringList());
}

void tst_driver::commandLineShellReadsOurFile()
{
    if (!QFile::exists(cliPath()))
        QSKIP("the sqlcipher command-line shell is not installed");
    const QString file = path(QStringLiteral("ours.db"));
    // Starts without a pass phrase, so the first row is written plain and has to survive the
    // conversion; the second row is added afterwards through the connection that converted the
    // file.
    makeDatabase(file, QString(), 9, {QStringLiteral("plain first")});
    // Encrypted by conversion, as the maintenance buttons do it.
    {
        QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass), QStringLiteral("QSQLITE_CREATE_KEY"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO Words (Name) VALUES (?)")));
        q.addBindValue(QStringLiteral("加密后"));
        QVERIFY(q.exec());
    }
    dropConnection();

    int code = 0;
    // The key must come first, before anything reads the file. The expected output is the two
    // names in insertion order and then the version, one per line.
    const QString out = runShell(file,
                                 QStringLiteral("PRAGMA key = '%1';\nSELECT Name FROM Words ORDER BY rowid;\n"
                                                "PRAGMA user_version;\n")
                                     .arg(QLatin1String(kPass)),
                                 &code);
    QCOMPARE(code, 0);
    QCOMPARE(out, QStringLiteral("plain first\n加密后\n9"));

    // SQLCipher does not test a key when it is set but when a page is first read, so a SELECT is
    // needed to bring out the error.
    const QString wrong =
        runShell(file, QStringLiteral("PRAGMA key = '1';\nSELECT count(*) FROM Words;\n"), &code);
    QVERIFY2(wrong.contains(QLatin1String("not a database")), qPrintable(wrong));
}

void tst_driver::driverReadsCommandLineShellFile()
{
    if (!QFile::exists(cliPath()))
        QSKIP("the sqlcipher command-line shell is not installed");
    const QString file = path(QStringLiteral("theirs.db"));
    int code = 0;
    runShell(file,
             QStringLiteral(
                 "PRAGMA key = '%1';\nCREATE TABLE Words (Id INTEGER PRIMARY KEY, Name TEXT, Data BLOB);\n"
                 "INSERT INTO Words (Name) VALUES ('外部');\nPRAGMA user_version = 4;\n")
                 .arg(QLatin1String(kPass)),
             &code);
    QCOMPARE(code, 0);
    // Makes sure the shell really encrypted the file; otherwise opening it would say nothing about
    // reading SQLCipher's format.
    QVERIFY(!isPlainSqlite(file));

    QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QCOMPARE(namesIn(db), QStringList({QStringLiteral("外部")}));
    QCOMPARE(userVersionOf(db), 4);
    db = QSqlDatabase();

    // Decrypted by the driver, still readable by the shell without a key.
    db = connectTo(file, QString::fromLatin1(kPass), QStringLiteral("QSQLITE_REMOVE_KEY"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    db = QSqlDatabase();
    dropConnection();
    // No key is given this time, so the shell can read the names only if the driver left an
    // ordinary SQLite file.
    const QString out =
        runShell(file, QStringLiteral("SELECT Name FROM Words;\nPRAGMA user_version;\n"), &code);
    QCOMPARE(code, 0);
    QCOMPARE(out, QStringLiteral("外部\n4"));
}

void tst_driver::reopenReusesDerivedKey()
{
    const QString file = path(QStringLiteral("ZELK.db"));
    makeDatabase(file, QString::fromLatin1(kPass), 1);

    QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass));
    QVERIFY(db.isOpen());
    db = QSqlDatabase();
    // Sampled after the first open, so that derivations made while creating and first opening the
    // file do not count. The five opens that follow must leave the number as it is.
    const int afterFirst = SqliteCipherDriver::keyDerivationCount();
    for (int i = 0; i < 5; ++i) {
        db = connectTo(file, QString::fromLatin1(kPass));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QCOMPARE(namesIn(db).size(), 2);
        db = QSqlDatabase();
    }
    QCOMPARE(SqliteCipherDriver::keyDerivationCount(), afterFirst);

    // Through another name for the same file as well, and for a copy of it
    // (a first copy of the bank, a migration's new file once renamed): the
    // key follows from the pass phrase and the file's salt.
    db = connectTo(m_dir->path() + QStringLiteral("/./ZELK.db"), QString::fromLatin1(kPass));
    QVERIFY(db.isOpen());
    QCOMPARE(SqliteCipherDriver::keyDerivationCount(), afterFirst);
    db = QSqlDatabase();
    dropConnection();
    // A copy has the same first 16 bytes, where SQLCipher keeps the salt, so the same pass phrase
    // leads to the same key and nothing new is derived.
    const QString copy = path(QStringLiteral("copy.db"));
    QVERIFY(QFile::copy(file, copy));
    db = connectTo(copy, QString::fromLatin1(kPass));
    QVERIFY(db.isOpen());
    QCOMPARE(namesIn(db).size(), 2);
    QCOMPARE(SqliteCipherDriver::keyDerivationCount(), afterFirst);
    db = QSqlDatabase();

    // A wrong pass phrase does not get in through the cache.
    db = connectTo(file, QStringLiteral("271828"));
    QVERIFY(!db.isOpen());
    db = QSqlDatabase();
    // The failed attempt just before must not have replaced or spoiled the entry for the right
    // pass phrase.
    db = connectTo(file, QString::fromLatin1(kPass));
    QVERIFY(db.isOpen());
}

void tst_driver::heldFileKeepsCachedKey()
{
    const QString file = path(QStringLiteral("ZELK.db"));
    makeDatabase(file, QString::fromLatin1(kPass), 1);
    QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass));
    QVERIFY(db.isOpen());
    db = QSqlDatabase();
    dropConnection();
    // The file has been opened by now, so its key is known; this number must hold through all the
    // failures below.
    const int derived = SqliteCipherDriver::keyDerivationCount();

    // Another connection holds the file: an open fails once its wait is
    // over, as held, and the key it tried stays the file's key.
    {
        // Lives only in this block; at its end the holder is destroyed, before the file is opened
        // again.
        RecordFileHolder holder(file, QString::fromLatin1(kPass), 30000);
        QVERIFY(holder.isHolding());
        for (int i = 0; i < 3; ++i) {
            // A wait of 200 milliseconds keeps the three failing opens short. The error must say
            // locked: a busy file must not be mistaken for a wrong pass phrase, which would throw
            // away a good key.
            db = connectTo(file, QString::fromLatin1(kPass), QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
            QVERIFY(!db.isOpen());
            QVERIFY2(db.lastError().text().contains(QStringLiteral("locked")),
                     qPrintable(db.lastError().text()));
            db = QSqlDatabase();
            dropConnection();
        }
        QCOMPARE(SqliteCipherDriver::keyDerivationCount(), derived);
    }

    // Free again, the file opens with the key kept.
    db = connectTo(file, QString::fromLatin1(kPass));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QCOMPARE(namesIn(db).size(), 2);
    QCOMPARE(SqliteCipherDriver::keyDerivationCount(), derived);
}

void tst_driver::reopenAfterFileReplaced_data()
{
    QTest::addColumn<QString>("replacementPass");
    QTest::addColumn<bool>("opens");
    QTest::newRow("same pass phrase") << QString::fromLatin1(kPass) << true;
    QTest::newRow("other pass phrase") << QStringLiteral("161803") << false;
    QTest::newRow("plain file") << QString() << false;
}

void tst_driver::reopenAfterFileReplaced()
{
    QFETCH(QString, replacementPass);
    QFETCH(bool, opens);
    const QString file = path(QStringLiteral("ZELK.db"));
    const QString other = path(QStringLiteral("other.db"));
    makeDatabase(file, QString::fromLatin1(kPass), 1, {QStringLiteral("old")});
    makeDatabase(other, replacementPass, 2, {QStringLiteral("new")});

    // This open matters for the key it leaves cached: the replacement below sits at the same path
    // but has a salt of its own, or none if it is plain. A cache that went by the path alone would
    // try the old key on it.
    QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass));
    QVERIFY(db.isOpen());
    QCOMPARE(namesIn(db), QStringList({QStringLiteral("old")}));
    db = QSqlDatabase();
    dropConnection();

    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(other, file));
    db = connectTo(file, QString::fromLatin1(kPass));
    // With the same pass phrase the new file must open and show its own content; in the other rows
    // the open must fail and give a reason.
    QCOMPARE(db.isOpen(), opens);
    if (opens) {
        QCOMPARE(namesIn(db), QStringList({QStringLiteral("new")}));
        QCOMPARE(userVersionOf(db), 2);
    } else {
        QVERIFY(!db.lastError().text().isEmpty());
    }
}

void tst_driver::bindsAndReturnsValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expectedType");
    QTest::addColumn<QVariant>("expected");

    // For a null only isNull is compared, so the expected type of this row is not looked at.
    QTest::newRow("null") << QVariant(QVariant::String) << int(QVariant::String) << QVariant();
    QTest::newRow("int") << QVariant(-42) << int(QVariant::LongLong) << QVariant(qint64(-42));
    // 1 << 53 is 9007199254740992, far beyond 32 bits, so a value squeezed through an int would be
    // noticed.
    QTest::newRow("int64") << QVariant(qint64(1) << 53) << int(QVariant::LongLong)
                           << QVariant(qint64(1) << 53);
    QTest::newRow("double") << QVariant(2.5) << int(QVariant::Double) << QVariant(2.5);
    QTest::newRow("chinese text") << QVariant(QStringLiteral("阅读理解：第一篇")) << int(QVariant::String)
                                  << QVariant(QStringLiteral("阅读理解：第一篇"));
    // Must come back as an empty text and not as null; SQLite keeps the two apart.
    QTest::newRow("empty text") << QVariant(QStringLiteral("")) << int(QVariant::String)
                                << QVariant(QStringLiteral(""));
    // The length 9 takes in the literal's closing NUL: three escaped bytes, a space, four letters
    // and the NUL. The blob thus has a zero byte at both ends, and code that stops at a NUL would
    // lose data.
    QTest::newRow("blob") << QVariant(QByteArray("\x00\x01\xff zero", 9)) << int(QVariant::ByteArray)
                          << QVariant(QByteArray("\x00\x01\xff zero", 9));
    // SQLite has no boolean type, so true is stored as the integer 1 and read back as a 64-bit
    // number.
    QTest::newRow("bool") << QVariant(true) << int(QVariant::LongLong) << QVariant(qint64(1));
}

void tst_driver::bindsAndReturnsValues()
{
    QFETCH(QVariant, value);
    QFETCH(int, expectedType);
    QFETCH(QVariant, expected);

    QSqlDatabase db = connectTo(path(QStringLiteral("v.db")), QString::fromLatin1(kPass),
                                QStringLiteral("SQLITECIPHER_CREATE"));
    QVERIFY(db.isOpen());
    QSqlQuery q(db);
    // The column has no declared type, so SQLite applies no conversion and the value keeps the
    // type it was bound with.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE V (x)")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO V (x) VALUES (?)")));
    q.addBindValue(value);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // Both handles are released before the connection is dropped. The value is then read through a
    // new connection, so it comes from the file.
    db = QSqlDatabase();
    q = QSqlQuery();
    dropConnection();

    db = connectTo(path(QStringLiteral("v.db")), QString::fromLatin1(kPass));
    QSqlQuery r(db);
    QVERIFY(r.exec(QStringLiteral("SELECT x FROM V")));
    QVERIFY(r.next());
    QCOMPARE(r.isNull(0), expected.isNull());
    if (!expected.isNull()) {
        QCOMPARE(int(r.value(0).type()), expectedType);
        QCOMPARE(r.value(0), expected);
    }
    QVERIFY(!r.next());
}

void tst_driver::namedAndPositionalPlaceholders()
{
    QSqlDatabase db =
        connectTo(path(QStringLiteral("p.db")), QString(), QStringLiteral("SQLITECIPHER_CREATE"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE T (a, b, c)")));

    // The name :first appears twice but is bound once; that single value has to reach both a and
    // c.
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO T (a, b, c) VALUES (:first, :second, :first)")));
    q.bindValue(QStringLiteral(":second"), QStringLiteral("二"));
    q.bindValue(QStringLiteral(":first"), 1);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

    QVERIFY(q.prepare(QStringLiteral("INSERT INTO T (a, b, c) VALUES (?, ?, ?)")));
    // Bound by position and out of order; the index counts from 0 and decides the column, not the
    // order of the calls.
    q.bindValue(2, QStringLiteral("third"));
    q.bindValue(0, 2);
    q.bindValue(1, QStringLiteral("':not a name'"));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

    // Quoted text that looks like a placeholder stays text.
    QVERIFY(q.prepare(QStringLiteral("SELECT a, b, c, ':x' FROM T WHERE a >= :min ORDER BY rowid")));
    q.bindValue(QStringLiteral(":min"), 1);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("二"));
    QCOMPARE(q.value(2).toInt(), 1);
    QCOMPARE(q.value(3).toString(), QStringLiteral(":x"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("':not a name'"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("third"));

    // A prepared statement runs again with new values.
    QVERIFY(q.prepare(QStringLiteral("SELECT count(*) FROM T WHERE a = ?")));
    // The rows so far have a = 1 and a = 2, so the counts are 1, 1 and 0. Each exec takes the one
    // value added since the last, so addBindValue starts over in each pass.
    for (int a : {1, 2, 3}) {
        q.addBindValue(a);
        QVERIFY(q.exec());
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), a < 3 ? 1 : 0);
    }

    // Batches run the statement once per row of values.
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO T (a, b) VALUES (:a, :b)")));
    // One list per placeholder, paired by index: (10, 甲), (11, null), (12, 丙). Hence count(*)
    // gives 3 below, while count(b) skips the null and gives 2.
    q.bindValue(QStringLiteral(":a"), QVariantList({10, 11, 12}));
    q.bindValue(QStringLiteral(":b"),
                QVariantList({QStringLiteral("甲"), QVariant(QVariant::String), QStringLiteral("丙")}));
    QVERIFY2(q.execBatch(), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("SELECT count(*), count(b) FROM T WHERE a >= 10")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
    QCOMPARE(q.value(1).toInt(), 2);

    QVERIFY(q.prepare(QStringLiteral("SELECT ? + ?")));
    // One value for two placeholders: the statement must be refused with an error, not run with
    // the second value left null.
    q.addBindValue(1);
    QVERIFY(!q.exec());
    QVERIFY(q.lastError().text().contains(QLatin1String("Parameter count")));
}

void tst_driver::scrolling_data()
{
    QTest::addColumn<bool>("forwardOnly");
    QTest::newRow("scrollable") << false;
    QTest::newRow("forward only") << true;
}

void tst_driver::scrolling()
{
    QFETCH(bool, forwardOnly);
    const QString file = path(QStringLiteral("s.db"));
    makeDatabase(file, QString::fromLatin1(kPass), 0,
                 {QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")});
    QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass));
    QSqlQuery q(db);
    // Has to be set before exec, as it decides whether rows already passed are kept.
    q.setForwardOnly(forwardOnly);
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM Words ORDER BY rowid")));
    // SQLite does not know the number of rows before stepping through them, so the driver reports
    // the size as unknown.
    QCOMPARE(q.size(), -1);
    QVERIFY(q.seek(2));
    QCOMPARE(q.value(0).toString(), QStringLiteral("r2"));
    QCOMPARE(q.at(), 2);
    // The expected warning must be announced before the call that prints it; the test also fails
    // if the warning does not come.
    if (forwardOnly)
        QTest::ignoreMessage(QtWarningMsg, "QSqlQuery::seek: cannot seek backwards in a forward only query");
    QCOMPARE(q.previous(), !forwardOnly);
    if (!forwardOnly) {
        QCOMPARE(q.value(0).toString(), QStringLiteral("r1"));
        QVERIFY(q.first());
        QCOMPARE(q.value(0).toString(), QStringLiteral("r0"));
    }
    // Also works when only moving forward, since the current row is not past the last one.
    QVERIFY(q.last());
    QCOMPARE(q.at(), 3);
    QCOMPARE(q.value(0).toString(), QStringLiteral("r3"));
    QVERIFY(!q.next());
    QCOMPARE(q.at(), int(QSql::AfterLastRow));
    // Coming back from behind the last row needs the stored rows. The second seek is relative, 1 +
    // 1 = 2, so it lands on r2, and row 9 does not exist among four.
    if (!forwardOnly) {
        QVERIFY(q.seek(1));
        QCOMPARE(q.value(0).toString(), QStringLiteral("r1"));
        QVERIFY(q.seek(1, true));
        QCOMPARE(q.value(0).toString(), QStringLiteral("r2"));
        QVERIFY(!q.seek(9));
    }
    // Empty result.
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM Words WHERE 0")));
    QVERIFY(!q.next());
    QVERIFY(!q.last());
    // The column names are known even when no row was found.
    QCOMPARE(q.record().fieldName(0), QStringLiteral("Name"));
}

void tst_driver::transactions_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("commit") << true;
    QTest::newRow("rollback") << false;
}

void tst_driver::transactions()
{
    QFETCH(bool, commit);
    const QString file = path(QStringLiteral("t.db"));
    makeDatabase(file, QString::fromLatin1(kPass), 0, {QStringLiteral("kept")});
    QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass));
    QVERIFY(db.driver()->hasFeature(QSqlDriver::Transactions));
    QVERIFY(db.transaction());
    QSqlQuery q(db);
    // The insert and the delete are judged together: a commit leaves only "added", a rollback only
    // "kept", so a half-applied transaction matches neither list.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Words (Name) VALUES ('added')")));
    QVERIFY(q.exec(QStringLiteral("DELETE FROM Words WHERE Name = 'kept'")));
    QVERIFY(commit ? db.commit() : db.rollback());
    db = QSqlDatabase();
    q = QSqlQuery();
    db = connectTo(file, QString::fromLatin1(kPass));
    QCOMPARE(namesIn(db),
             commit ? QStringList({QStringLiteral("added")}) : QStringList({QStringLiteral("kept")}));
    // A commit without a transaction reports the failure.
    QVERIFY(!db.commit());
    QVERIFY(!db.lastError().text().isEmpty());
}

namespace {
// At namespace scope because the driver is handed a plain function, which has no other way to
// reach a test's state.
bool g_stopAsked = false;
bool stopAsked()
{
    return g_stopAsked;
}
} // namespace

// A connection told to stop ends its statement as interrupted, and SQLite
// rolls back the transaction a write was part of; once the stop is no
// longer asked the connection works as before.
void tst_driver::stopCheckEndsStatements()
{
    const QString file = path(QStringLiteral("s.db"));
    makeDatabase(file, QString::fromLatin1(kPass), 0, {QStringLiteral("kept")});
    QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass));
    auto *driver = qobject_cast<SqliteCipherDriver *>(db.driver());
    QVERIFY(driver);
    driver->setStopCheck(&stopAsked);
    // Counting up to 200000 keeps a statement running long enough for the stop check to be asked
    // while it works.
    const QString manyRows = QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                            "WHERE x < 200000) ");
    g_stopAsked = false;
    QSqlQuery q(db);
    // With the flag off the same long statement must finish, so the check alone does not disturb a
    // query.
    QVERIFY2(q.exec(manyRows + QStringLiteral("SELECT count(*) FROM n")), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 200000);
    q.finish();

    QVERIFY(db.transaction());
    // Written before the stop and inside the same transaction; it must be missing afterwards as
    // well, which shows that the whole transaction was undone and not just the interrupted
    // statement.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Words (Name) VALUES ('half')")));
    g_stopAsked = true;
    QVERIFY(!q.exec(manyRows + QStringLiteral("INSERT INTO Words (Name) SELECT 'row' || x FROM n")));
    QVERIFY2(q.lastError().text().contains(QLatin1String("interrupt")), qPrintable(q.lastError().text()));
    // Reset before anything else runs, or the statements that follow would be interrupted too.
    g_stopAsked = false;
    // The result is ignored, because the interrupted write has already ended the transaction.
    db.rollback(); // nothing left to roll back
    QCOMPARE(namesIn(db), QStringList{QStringLiteral("kept")});
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Words (Name) VALUES ('after')")));
    QCOMPARE(namesIn(db), (QStringList{QStringLiteral("kept"), QStringLiteral("after")}));
}

void tst_driver::insertIdAndAffectedRows()
{
    QSqlDatabase db = connectTo(path(QStringLiteral("i.db")), QString::fromLatin1(kPass),
                                QStringLiteral("SQLITECIPHER_CREATE"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, v)")));
    // The explicit id 41 makes the next one predictable: SQLite gives a row without an id the
    // largest one plus 1, so 42.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO T (Id, v) VALUES (41, 'a')")));
    QCOMPARE(q.lastInsertId().toLongLong(), 41LL);
    QCOMPARE(q.numRowsAffected(), 1);
    QVERIFY(q.exec(QStringLiteral("INSERT INTO T (v) VALUES ('b')")));
    QCOMPARE(q.lastInsertId().toLongLong(), 42LL);
    QVERIFY(q.exec(QStringLiteral("UPDATE T SET v = 'c'")));
    QCOMPARE(q.numRowsAffected(), 2);
    QVERIFY(q.exec(QStringLiteral("DELETE FROM T WHERE Id = 0")));
    // 0 means that a write matched no row, while -1 below means that the statement was not a
    // write.
    QCOMPARE(q.numRowsAffected(), 0);
    QVERIFY(q.exec(QStringLiteral("SELECT * FROM T")));
    QCOMPARE(q.numRowsAffected(), -1);
    QVERIFY(!q.exec(QStringLiteral("SELECT * FROM NoSuchTable")));
    QVERIFY(q.lastError().text().contains(QLatin1String("no such table")));
}

void tst_driver::describesTables()
{
    const QString file = path(QStringLiteral("d.db"));
    makeDatabase(file, QString::fromLatin1(kPass), 0);
    QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("CREATE VIEW Names AS SELECT Name FROM Words")));
    // The name contains a quote, doubled inside the SQL, and the key lists j before k although the
    // columns are declared the other way round. The index must follow the key's order, as checked
    // below.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE \"odd \"\"name\" (k TEXT, j INTEGER, PRIMARY KEY (j, k))")));

    QCOMPARE(db.tables(), QStringList({QStringLiteral("Words"), QStringLiteral("odd \"name")}));
    QCOMPARE(db.tables(QSql::Views), QStringList({QStringLiteral("Names")}));
    QVERIFY(db.tables(QSql::SystemTables).contains(QLatin1String("sqlite_master")));

    const QSqlRecord rec = db.record(QStringLiteral("Words"));
    QCOMPARE(rec.count(), 3);
    QCOMPARE(rec.fieldName(1), QStringLiteral("Name"));
    // Name is declared NOT NULL, and the record must pass this on.
    QCOMPARE(rec.field(1).requiredStatus(), QSqlField::Required);
    QCOMPARE(rec.field(2).type(), QVariant::ByteArray);
    QCOMPARE(db.primaryIndex(QStringLiteral("Words")).fieldName(0), QStringLiteral("Id"));

    const QSqlIndex odd = db.primaryIndex(QStringLiteral("odd \"name"));
    QCOMPARE(odd.count(), 2);
    QCOMPARE(odd.fieldName(0), QStringLiteral("j"));
    QCOMPARE(odd.fieldName(1), QStringLiteral("k"));
    QCOMPARE(db.record(QStringLiteral("NoSuchTable")).count(), 0);

    // A quote inside the name is doubled and the whole is wrapped; a name that already has its
    // quotes, as in the next check, is left alone and not quoted twice.
    QCOMPARE(db.driver()->escapeIdentifier(QStringLiteral("a\"b"), QSqlDriver::TableName),
             QStringLiteral("\"a\"\"b\""));
    QCOMPARE(db.driver()->escapeIdentifier(QStringLiteral("\"done\""), QSqlDriver::FieldName),
             QStringLiteral("\"done\""));

    QVERIFY(q.exec(QStringLiteral("SELECT Id, Name AS Label, length(Name) FROM Words")));
    const QSqlRecord result = q.record();
    QCOMPARE(result.count(), 3);
    // An alias replaces the column's name, and an expression without one is named by its own text.
    QCOMPARE(result.fieldName(1), QStringLiteral("Label"));
    QCOMPARE(result.fieldName(2), QStringLiteral("length(Name)"));
}

void tst_driver::connectOptions_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("opens");
    QTest::newRow("busy timeout") << "QSQLITE_BUSY_TIMEOUT=250" << true;
    // Blanks around names and values are dropped and empty parts between semicolons are skipped.
    QTest::newRow("spaces and empty parts") << " QSQLITE_BUSY_TIMEOUT = 10 ;; " << true;
    // A value that is no number makes the open fail instead of falling back to a default.
    QTest::newRow("bad busy timeout") << "QSQLITE_BUSY_TIMEOUT=soon" << false;
    QTest::newRow("unknown option") << "QSQLITE_NO_SUCH_THING" << false;
    QTest::newRow("read only") << "QSQLITE_OPEN_READONLY" << true;
}

void tst_driver::connectOptions()
{
    QFETCH(QString, options);
    QFETCH(bool, opens);
    const QString file = path(QStringLiteral("o.db"));
    makeDatabase(file, QString::fromLatin1(kPass), 0);
    QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass), options);
    QCOMPARE(db.isOpen(), opens);
    if (!opens) {
        QVERIFY(db.lastError().text().contains(QLatin1String("option")));
        // Nothing more can be asked of a connection that did not open.
        return;
    }
    QSqlQuery q(db);
    const bool readOnly = options.contains(QLatin1String("READONLY"));
    // A read-only connection opens normally and shows itself only by refusing the write.
    QCOMPARE(q.exec(QStringLiteral("INSERT INTO Words (Name) VALUES ('x')")), !readOnly);
}

void tst_driver::refusesSecondStatement()
{
    QSqlDatabase db =
        connectTo(path(QStringLiteral("m.db")), QString(), QStringLiteral("SQLITECIPHER_CREATE"));
    QSqlQuery q(db);
    QVERIFY(!q.exec(QStringLiteral("CREATE TABLE A (x); CREATE TABLE B (y)")));
    QVERIFY(q.lastError().text().contains(QLatin1String("one statement")));
    // The text is refused as a whole, so not even table A was made, and it can be created below.
    QVERIFY(db.tables().isEmpty());
    // A trailing semicolon, blank or comment is fine.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE A (x);  -- done\n")));
    QCOMPARE(db.tables(), QStringList({QStringLiteral("A")}));
}

void tst_driver::closeWithLiveQuery()
{
    const QString file = path(QStringLiteral("c.db"));
    makeDatabase(file, QString::fromLatin1(kPass), 0);
    QSqlDatabase db = connectTo(file, QString::fromLatin1(kPass));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM Words")));
    QVERIFY(q.next());
    // Closes while the query still stands on a row. The driver has to end the open statement
    // itself, and the query must then turn inactive instead of stepping a statement that is gone.
    db.close();
    QVERIFY(!q.isActive());
    QVERIFY(!q.next());
    // The same object opens again with the path and pass phrase it was given before.
    QVERIFY(db.open());
    QCOMPARE(namesIn(db).size(), 2);
}

// The start of each value, never half a character; what is no text gets no
// answer, and a failed row does not stop the next one.
void tst_driver::readsTheStartOfTexts()
{
    // One character of four UTF-8 bytes, which takes two QChars in a QString.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 1048576 letters after a six-character start, so only a small part of the value is asked for.
    const QString megabyte = QStringLiteral("start ") + QString(1 << 20, QLatin1Char('x'));
    struct Case
    {
        const char *name;
        QVariant value;
        int maxChars;
        // No value means that the reader must give no answer, which is different from an empty
        // string.
        std::optional<QString> expected;
    };
    // The order matters: the text after the number shows that a refused row does not block the
    // next read. In the four-byte case a limit of 3 would split the second character, so only the
    // first, two QChars long, is expected.
    const QList<Case> cases = {
        {"short text", QStringLiteral("hello"), 10, QStringLiteral("hello")},
        {"cut text", QStringLiteral("abcdefghij"), 4, QStringLiteral("abcd")},
        {"cut Chinese", QStringLiteral("中文字符中文字符"), 3, QStringLiteral("中文字")},
        {"cut through a four-byte character", smile + smile + smile, 3, smile},
        {"four-byte character after the limit", QStringLiteral("ab") + smile, 2, QStringLiteral("ab")},
        {"a megabyte", megabyte, 6, QStringLiteral("start ")},
        {"empty text", QStringLiteral(""), 5, QString()},
        {"NULL", QVariant(QVariant::String), 5, std::nullopt},
        {"number", 42, 5, std::nullopt},
        {"text after a number", QStringLiteral("again"), 5, QStringLiteral("again")},
        {"NUL inside", QString::fromUtf8("ab\0cd", 5), 10, QString::fromUtf8("ab\0cd", 5)},
        {"NUL inside, cut", QString::fromUtf8("ab\0cd", 5), 4, QString::fromUtf8("ab\0c", 4)},
    };

    QSqlDatabase db = connectTo(path(QStringLiteral("t.db")), QString::fromLatin1(kPass),
                                QStringLiteral("SQLITECIPHER_CREATE"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QSqlQuery q(db);
    // Name has no declared type here, unlike in makeDatabase; as TEXT it would turn the number 42
    // into a text.
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE Words (Id INTEGER PRIMARY KEY, Name)")));
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO Words (Id, Name) VALUES (?, ?)")));
    for (int i = 0; i < cases.size(); ++i) {
        q.addBindValue(i + 1);
        q.addBindValue(cases.at(i).value);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // A single reader serves all the reads below, so whatever it keeps from one row to the next is
    // tested as well.
    TextStartReader reader(db, "Words", "Name");
    for (int round = 0; round < 2; ++round) {
        // Along the table, then across it.
        for (int k = 0; k < cases.size(); ++k) {
            // The second round runs backwards: with twelve cases k = 0 gives i = 11, the row with
            // Id 12, and the ids then go down to 1.
            const int i = round == 0 ? k : cases.size() - 1 - k;
            const Case &c = cases.at(i);
            const std::optional<QString> start = reader.read(i + 1, c.maxChars);
            QVERIFY2(start.has_value() == c.expected.has_value(), c.name);
            if (c.expected)
                QVERIFY2(*start == *c.expected,
                         qPrintable(QStringLiteral("%1: %2").arg(c.name, start->left(20))));
        }
    }
    // A whole text reads as the plain read gives it.
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        // Only texts that fit their limit are compared: a cut one differs from the stored value by
        // design, and NULL and the number have no expected text.
        if (!c.expected || c.value.toString().size() > c.maxChars)
            continue;
        QVERIFY(q.prepare(QStringLiteral("SELECT Name FROM Words WHERE Id = ?")));
        q.addBindValue(i + 1);
        QVERIFY2(q.exec() && q.next(), c.name);
        QVERIFY2(q.value(0).toString() == *c.expected, c.name);
    }
    // The ids end at cases.size(), so the next one has no row. The reader must still work after
    // that, and a text exactly as long as the limit comes back whole.
    QVERIFY(!reader.read(cases.size() + 1, 5)); // no such row
    QCOMPARE(reader.read(1, 5), std::optional<QString>(QStringLiteral("hello")));
}

QTEST_GUILESS_MAIN(tst_driver)
#include "tst_driver.moc"
