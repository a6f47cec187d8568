#include "platform/sqlitecipherdriver.h"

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

namespace {

const char kConn[] = "QBond";
const char kPass[] = "314159";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// Opens (or re-opens) the connection used by these tests.
QSqlDatabase connectTo(const QString &path, const QString &pass, const QString &options = QString())
{
    if (QSqlDatabase::contains(kConn)) {
        QSqlDatabase::database(kConn, false).close();
        QSqlDatabase::removeDatabase(kConn);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), kConn);
    db.setDatabaseName(path);
    db.setPassword(pass);
    db.setConnectOptions(options);
    db.open();
    return db;
}

void dropConnection()
{
    {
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
        QSqlDatabase db = connectTo(path, pass, QStringLiteral("SQLITECIPHER_CREATE"));
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("CREATE TABLE Words (Id INTEGER PRIMARY KEY, Name TEXT NOT NULL, Data BLOB)")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO Words (Name, Data) VALUES (?, ?)")));
        for (const QString &n : names) {
            q.addBindValue(n);
            q.addBindValue(n.toUtf8());
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(userVersion)));
    }
    dropConnection();
}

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

int userVersionOf(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool isPlainSqlite(const QString &path)
{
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

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void tst_driver::initTestCase()
{
    registerSqliteCipherDriver();
}

void tst_driver::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void tst_driver::cleanup()
{
    dropConnection();
    m_dir.reset();
}

void tst_driver::registersOnce()
{
    registerSqliteCipherDriver();
    registerSqliteCipherDriver();
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("SQLITECIPHER")));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), kConn);
    QVERIFY(db.isValid());
    QVERIFY(qobject_cast<SqliteCipherDriver *>(db.driver()));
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
    QVERIFY2(db.lastError().text().contains(QLatin1String("does not exist")), qPrintable(db.lastError().text()));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_driver::badFilesFailToOpen_data()
{
    QTest::addColumn<QString>("kind");      // how the file is made
    QTest::addColumn<QString>("pass");      // pass phrase given on open
    QTest::addColumn<QString>("expected");  // part of the error text

    const QString pass = QString::fromLatin1(kPass);
    QTest::newRow("wrong pass phrase") << "encrypted" << "999999" << "Wrong pass phrase";
    QTest::newRow("no pass phrase") << "encrypted" << "" << "needs a pass phrase";
    QTest::newRow("plain with pass phrase") << "plain" << pass << "not encrypted";
    QTest::newRow("random bytes with pass phrase") << "random" << pass << "not an encrypted database";
    QTest::newRow("random bytes without") << "random" << "" << "not a database";
    QTest::newRow("encrypted cut inside first page") << "encrypted-cut-500" << pass << "Wrong pass phrase";
    QTest::newRow("encrypted cut after first page") << "encrypted-cut-half" << pass << "truncated";
    QTest::newRow("plain cut after first page") << "plain-cut-half" << "" << "truncated";
    QTest::newRow("plain cut inside header") << "plain-cut-50" << "" << "damaged";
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
        for (int i = 0; i < 400; ++i)
            many << QStringLiteral("名字 %1 ").arg(i).repeated(4);
        makeDatabase(file, kind.startsWith(QLatin1String("encrypted")) ? QString::fromLatin1(kPass) : QString(),
                     1, many);
        QByteArray bytes = readAll(file);
        QVERIFY(bytes.size() > 8192);
        if (kind.endsWith(QLatin1String("cut-500")))
            writeAll(file, bytes.left(500));
        else if (kind.endsWith(QLatin1String("cut-50")))
            writeAll(file, bytes.left(50));
        else if (kind.endsWith(QLatin1String("cut-half")))
            writeAll(file, bytes.left(bytes.size() / 2 / 1024 * 1024));
    } else if (kind == QLatin1String("random")) {
        QByteArray bytes(8192, '\0');
        QRandomGenerator gen(42);
        for (char &c : bytes)
            c = char(gen.bounded(256));
        writeAll(file, bytes);
    } else if (kind == QLatin1String("empty")) {
        writeAll(file, QByteArray());
    }
    const QByteArray before = readAll(file);

    QSqlDatabase db = connectTo(file, pass);
    QVERIFY(!db.isOpen());
    QVERIFY(db.isOpenError());
    QVERIFY2(db.lastError().text().contains(expected, Qt::CaseInsensitive), qPrintable(db.lastError().text()));
    QVERIFY(!db.driver()->isOpen());
    QCOMPARE(readAll(file), before);
}

QTEST_GUILESS_MAIN(tst_driver)
#include "tst_driver.moc"
