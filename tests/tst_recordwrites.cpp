// Writes of the records hand back their own outcome: success, or the
// failure with its reason, with nothing left behind for a later write.

#include "store/appconfig.h"
#include "store/paperstore.h"
#include "store/recorddatabase.h"
#include "store/recorddatabaseerror.h"
#include "store/recordtransaction.h"
#include "support/fixturebuilder.h"
#include "support/testenvironment.h"

#include <QSqlDatabase>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(RecordFailure)

class tst_recordwrites : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> environment;
    int paperId = 0;

    // Opens the shared connection as `access` says ("writable", "read-only",
    // "wrong pass phrase").
    void connectAs(const QString &access);
    QString storedScore();

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void writeCarriesItsFailure_data();
    void writeCarriesItsFailure();
    void transactionCarriesInnerFailure();
    void noFailureOutlivesItsWrite();
    void combinedWrites_data();
    void combinedWrites();
};

void tst_recordwrites::connectAs(const QString &access)
{
    AppConfig::dbPassPhrase = access == QLatin1String("wrong pass phrase")
                                  ? QStringLiteral("not the pass phrase")
                                  : environment->passPhrase();
    connectRecordDatabase();
    if (access == QLatin1String("read-only"))
        AppConfig::database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
}

QString tst_recordwrites::storedScore()
{
    closeRecordDatabase();
    FixtureBuilder stored(AppConfig::recordDbPath, environment->passPhrase());
    return stored.scalar(QStringLiteral("select Score from Test where TestId = ?"), {paperId}).toString();
}

void tst_recordwrites::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    AppConfig::recordDbPath = environment->recordDatabasePath();
}

void tst_recordwrites::init()
{
    closeRecordDatabase();
    QFile::remove(AppConfig::recordDbPath);
    FixtureBuilder bank(AppConfig::recordDbPath, environment->passPhrase());
    FixtureBuilder::PaperOptions options;
    options.score = QStringLiteral("650");
    paperId = bank.addPaper(QStringLiteral("Paper A"), options).testId;
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
}

void tst_recordwrites::cleanup()
{
    closeRecordDatabase();
    AppConfig::dbPassPhrase = environment->passPhrase();
}

void tst_recordwrites::writeCarriesItsFailure_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("column");
    QTest::addColumn<RecordFailure>("failure");
    QTest::addColumn<QString>("stored");
    QTest::newRow("written") << "writable"
                             << "Score" << RecordFailure::None << "700";
    QTest::newRow("read-only file") << "read-only"
                                    << "Score" << RecordFailure::ReadOnly << "650";
    QTest::newRow("wrong pass phrase") << "wrong pass phrase"
                                       << "Score" << RecordFailure::Damaged << "650";
    QTest::newRow("column not writable") << "writable"
                                         << "TestName" << RecordFailure::Other << "650";
}

void tst_recordwrites::writeCarriesItsFailure()
{
    QFETCH(QString, access);
    QFETCH(QString, column);
    QFETCH(RecordFailure, failure);
    connectAs(access);
    const RecordWrite write = PaperStore::updatePaper(paperId, {{column, QStringLiteral("700")}});
    QCOMPARE(bool(write), failure == RecordFailure::None);
    QCOMPARE(write.failure, failure);
    QCOMPARE(write.reason, recordFailureText(failure));
    QTEST(storedScore(), "stored");
}

void tst_recordwrites::transactionCarriesInnerFailure()
{
    // The first write fails: the transaction gives its reason and keeps
    // nothing of the writes around it.
    connectAs(QStringLiteral("writable"));
    const RecordWrite refused = runInRecordTransaction([&] {
        const RecordWrite score =
            PaperStore::updatePaper(paperId, {{QStringLiteral("Score"), QStringLiteral("700")}});
        if (!score)
            return score;
        return PaperStore::updatePaper(paperId, {{QStringLiteral("TestName"), QStringLiteral("renamed")}});
    });
    QVERIFY(!refused);
    QCOMPARE(refused.failure, RecordFailure::Other);
    QCOMPARE(storedScore(), QStringLiteral("650"));

    connectAs(QStringLiteral("read-only"));
    const RecordWrite readOnly = runInRecordTransaction([&] {
        return PaperStore::updatePaper(paperId, {{QStringLiteral("Score"), QStringLiteral("700")}});
    });
    QVERIFY(!readOnly);
    QCOMPARE(readOnly.failure, RecordFailure::ReadOnly);
    QCOMPARE(storedScore(), QStringLiteral("650"));
}

void tst_recordwrites::noFailureOutlivesItsWrite()
{
    // A read-only failure, then a refused column: the second says its own
    // reason, not the first one's.
    connectAs(QStringLiteral("read-only"));
    QCOMPARE(PaperStore::updatePaper(paperId, {{QStringLiteral("Score"), QStringLiteral("700")}}).failure,
             RecordFailure::ReadOnly);
    const RecordWrite refused =
        PaperStore::updatePaper(paperId, {{QStringLiteral("TestName"), QStringLiteral("x")}});
    QCOMPARE(refused.failure, RecordFailure::Other);
    QCOMPARE(recordWriteFailureMessage(refused, RecordItem::Score),
             QStringLiteral("成绩未能保存：") + recordFailureText(RecordFailure::Other)
                 + QStringLiteral("。"));
    closeRecordDatabase();

    connectAs(QStringLiteral("writable"));
    QVERIFY(PaperStore::updatePaper(paperId, {{QStringLiteral("Score"), QStringLiteral("710")}}));
    QCOMPARE(storedScore(), QStringLiteral("710"));
}

void tst_recordwrites::combinedWrites_data()
{
    QTest::addColumn<RecordFailure>("earlier");
    QTest::addColumn<RecordFailure>("later");
    QTest::addColumn<RecordFailure>("combined");
    QTest::newRow("both kept") << RecordFailure::None << RecordFailure::None << RecordFailure::None;
    QTest::newRow("earlier failed") << RecordFailure::DiskFull << RecordFailure::None
                                    << RecordFailure::DiskFull;
    QTest::newRow("later failed") << RecordFailure::None << RecordFailure::ReadOnly
                                  << RecordFailure::ReadOnly;
    QTest::newRow("both failed: the later reason")
        << RecordFailure::DiskFull << RecordFailure::ReadOnly << RecordFailure::ReadOnly;
}

void tst_recordwrites::combinedWrites()
{
    QFETCH(RecordFailure, earlier);
    QFETCH(RecordFailure, later);
    QFETCH(RecordFailure, combined);
    auto writeOf = [](RecordFailure failure) {
        return failure == RecordFailure::None ? RecordWrite::success() : RecordWrite::failed(failure);
    };
    const RecordWrite write = combinedRecordWrite(writeOf(earlier), writeOf(later));
    QCOMPARE(bool(write), combined == RecordFailure::None);
    QCOMPARE(write.failure, combined);
}

QTEST_MAIN(tst_recordwrites)
#include "tst_recordwrites.moc"
