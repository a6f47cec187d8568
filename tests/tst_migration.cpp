// Carrying the candidate's records into a fresh copy of the shipped
// database, the shipped database's encryption slots, and the home screen's
// close.
#include "app/homescreen.h"
#include "mocktest/essayscreen.h"
#include "mocktest/paperlist.h"
#include "platform/instancelock.h"
#include "platform/recordfolderlock.h"
#include "platform/sqlitecipherdriver.h"
#include "store/appconfig.h"
#include "store/bookstore.h"
#include "store/paperstore.h"
#include "store/practicesection.h"
#include "store/practicesetstore.h"
#include "store/recorddatabase.h"
#include "store/recordmigration.h"
#include "store/recordpreparation.h"
#include "store/recordschema.h"
#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/filesizelimit.h"
#include "support/fixturebuilder.h"
#include "support/listviewdriver.h"
#include "support/paperdriver.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"
#include "ui/navigation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char kChildFlag[] = "--migration-child";
const char kProvisionFlag[] = "--provision-child";
const char kJournalFlag[] = "--journal-child";
const char kOwn[] = "自定义";

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct BankShape
{
    int papers = 2;         // ordinary papers, TestId 1..n
    bool highPaper = true;  // one more paper, moved to TestId 10042
    int extraPapers = 0;    // papers after those, as a newer bank adds them
    bool candidate = false; // with the candidate's records
    QString paperPrefix = QStringLiteral("Old");
    QStringList builtInWords = {QStringLiteral("apple"), QStringLiteral("banana")};
    // The drill's words; "abate" stands twice, as a name may.
    QStringList drillWords = {QStringLiteral("abandon"), QStringLiteral("abate"), QStringLiteral("abate"),
                              QStringLiteral("abbey"), QStringLiteral("obsolete")};
};

const int kHighTestId = 10042;

// A bank or record database. With `candidate` it holds answers, times,
// notes, marks, scores, orders, a finished set, own words with a gap and
// own sentences, and a built-in word the candidate deleted.
bool buildBank(const QString &path, const QString &passPhrase, const BankShape &shape)
{
    FixtureBuilder bank(path, passPhrase);
    QList<FixtureBuilder::Paper> papers;
    for (int i = 1; i <= shape.papers; ++i)
        papers << bank.addPaper(QStringLiteral("%1 paper %2").arg(shape.paperPrefix).arg(i));
    if (shape.highPaper) {
        const FixtureBuilder::Paper high = bank.addPaper(shape.paperPrefix + QStringLiteral(" high paper"));
        bank.exec("update Test set TestId = ? where TestId = ?", {kHighTestId, high.testId});
        bank.exec("update TestContext set TestId = ? where TestId = ?", {kHighTestId, high.testId});
        papers << high;
    }
    for (int i = 1; i <= shape.extraPapers; ++i)
        bank.addPaper(QStringLiteral("%1 extra paper %2").arg(shape.paperPrefix).arg(i));
    FixtureBuilder::PracticeOptions setOptions;
    setOptions.questionCount = 3;
    const auto reading = bank.addPracticeSet(FixtureBuilder::Practice::Reading, "R set", setOptions);
    const auto math = bank.addPracticeSet(FixtureBuilder::Practice::Math, "M set", setOptions);
    for (const QString &word : shape.builtInWords)
        bank.addBookWord(word, word + " meaning", "", "ZEP词汇");
    bank.addSentence("Built-in sentence.", "内置句子", "ZEP句子");
    for (const QString &word : shape.drillWords)
        bank.addDrillWord(word, word + " 释义");

    if (shape.candidate) {
        const FixtureBuilder::Paper &first = papers.at(0);
        bank.setQuestion(first.answerIds[1],
                         {{"PersonalAnswer", "My essay,\n'quoted'"}, {"Answered", "已做"}});
        bank.setQuestion(first.answerIds[14], {{"PersonalAnswer", "B"},
                                               {"Time", "75"},
                                               {"Wrong", "2"},
                                               {"Note", "check units"},
                                               {"Collect", "收藏"},
                                               {"Answered", "已做"},
                                               {"CostTime", "12"}});
        bank.setQuestion(first.answerIds[80],
                         {{"PersonalAnswer", "1/4"}, {"Time", "9"}, {"Answered", "已做"}});
        bank.exec("update Test set TestKind = '2', Score = '680', TestDate = '1234', Choice = '1' "
                  "where TestId = ?",
                  {first.testId});
        if (shape.highPaper) {
            const FixtureBuilder::Paper &high = papers.last();
            bank.setQuestion(high.answerIds[45], {{"PersonalAnswer", "D"}, {"Note", "high"}});
            bank.exec("update Test set TestKind = '3', TestDate = '77' where TestId = ?", {kHighTestId});
        }
        bank.exec("update Practice_R set Status = '完成' where TestId = ?", {reading.testId});
        bank.setPracticeQuestion(FixtureBuilder::Practice::Math, math.answerIds[2],
                                 {{"PersonalAnswer", "C"}, {"Wrong", "1"}, {"Time", "30"}});
        // Own words with a gap where one was deleted.
        bank.addBookWord("own*one", "第一", "/w1/", kOwn);
        bank.addBookWord("gone", "删掉", "", kOwn);
        bank.addBookWord("own three", "第三", "", kOwn);
        bank.exec("delete from Dictionary_Us where Name = 'gone'");
        bank.exec("update Dictionary_Us set Shanchu = '已删除' where Name = 'banana'");
        bank.addSentence("It's mine.", "我的句子", kOwn);
        // Mastered in the drill; "obsolete" is gone from newer banks.
        bank.exec("update Dictionary set Biaoji = '已掌握' where Name in ('abandon', 'abate', 'obsolete')");
    }
    return bank.ok();
}

QVariant valueIn(const QString &path, const QString &passPhrase, const QString &sql,
                 const QVariantList &values = {})
{
    FixtureBuilder db(path, passPhrase);
    return db.scalar(sql, values);
}

// A database as a program or bank builder made it before its indexes: none
// of those RecordSchema lists.
bool dropSchemaIndexes(const QString &path, const QString &passPhrase)
{
    FixtureBuilder db(path, passPhrase);
    for (const QString &index : RecordSchema::indexNames()) {
        if (!db.exec(QStringLiteral("drop index if exists %1").arg(index)))
            return false;
    }
    return db.ok();
}

// A database as a program or bank builder made it before the tables of the
// candidate's own records.
bool dropRecordTables(const QString &path, const QString &passPhrase)
{
    FixtureBuilder db(path, passPhrase);
    for (const QString &table : RecordSchema::recordTableNames()) {
        if (!db.exec(QStringLiteral("drop table if exists %1").arg(table)))
            return false;
    }
    return db.ok();
}

// The indexes of RecordSchema that the database at `path` lacks.
QStringList missingSchemaIndexes(const QString &path, const QString &passPhrase)
{
    FixtureBuilder db(path, passPhrase);
    QStringList missing;
    for (const QString &index : RecordSchema::indexNames()) {
        if (db.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ?"),
                      {index})
                .toInt()
            != 1)
            missing << index;
    }
    return missing;
}

// Gives the database at `path` the indexes an earlier version made, as it
// made them.
bool addRetiredIndexes(const QString &path, const QString &passPhrase)
{
    FixtureBuilder db(path, passPhrase);
    db.exec("create index idx_TestContext_Shown on TestContext (TestId, Answered)");
    db.exec("create index idx_TestContext_Answers on TestContext (TestId, PersonalAnswer, TrueAnswer, "
            "QuestionType) where PersonalAnswer <> ''");
    for (const char *table : {"TestContext", "TestContext_R", "TestContext_W", "TestContext_M"}) {
        db.exec(QStringLiteral("create index idx_%1_Wrong on %1 (Wrong)").arg(QLatin1String(table)));
        db.exec(QStringLiteral("create index idx_%1_Collect on %1 (Collect)").arg(QLatin1String(table)));
    }
    return db.ok();
}

// The names of the indexes the database at `path` has.
QStringList indexesIn(const QString &path, const QString &passPhrase)
{
    FixtureBuilder db(path, passPhrase);
    return db
        .scalar("select group_concat(name, ',') from (select name from sqlite_master where type = 'index' "
                "and name like 'idx_%' order by name)")
        .toString()
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// What the books and the lists' figures read from the record database, one
// line each.
QStringList listedRecords()
{
    QStringList lines;
    connectRecordDatabase();
    for (QuestionTable table : {QuestionTable::Mock, QuestionTable::PracticeMath}) {
        for (BookKind kind : {BookKind::Wrong, BookKind::Collect}) {
            QStringList ids;
            for (const BookEntry &entry : BookStore::listBook(table, kind).value)
                ids << QStringLiteral("%1 %2 %3").arg(entry.answerId).arg(entry.setName, entry.wrong);
            lines << ids.join(QLatin1Char(','));
        }
    }
    auto tallyLines = [&lines](const PaperTally &tally) {
        QList<int> ids = tally.keys();
        std::sort(ids.begin(), ids.end());
        for (int id : ids) {
            const PaperCounts counts = tally.value(id);
            lines << QStringLiteral("%1: %2 %3 %4")
                         .arg(id)
                         .arg(counts.total)
                         .arg(counts.answered)
                         .arg(counts.correct);
        }
    };
    tallyLines(*PaperStore::readPaperTally());
    tallyLines(*PracticeSetStore::tallySets(practiceTables(PracticeSection::Math)));
    closeRecordDatabase();
    return lines;
}

// The child: runs the migration and is killed at `step`.
int runMigrationChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerSqliteCipherDriver();
    if (argc < 5)
        return 2;
    const int stopAt = QByteArray(argv[2]).toInt();
    RecordMigration migration(QFile::decodeName(argv[3]), QFile::decodeName(argv[4]),
                              qEnvironmentVariable("ZELK_CHILD_PASSPHRASE"));
    migration.setStepHook([stopAt](RecordMigration::Step step) {
        if (int(step) == stopAt)
            ::kill(::getpid(), SIGKILL);
    });
    return migration.run() ? 0 : 1;
}

// What a migration of an earlier version left when it was killed inside
// its transaction: <new path> made from <shipped>, and a hot journal beside
// it.
int runJournalChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerSqliteCipherDriver();
    if (argc < 4)
        return 2;
    const QString path = QFile::decodeName(argv[2]);
    QFile::remove(path);
    if (!QFile::copy(QFile::decodeName(argv[3]), path))
        return 1;
    FixtureBuilder db(path, qEnvironmentVariable("ZELK_CHILD_PASSPHRASE"));
    db.database().transaction();
    for (int i = 0; i < 2500; ++i)
        db.addBookWord(QStringLiteral("spill %1").arg(i), QString(1500, QLatin1Char('m')), "", kOwn);
    ::kill(::getpid(), SIGKILL);
    return 1;
}

// The child of the simultaneous starts: provisions the records of
// <appdata> for the install folder <appdir> as the entry buttons do, once
// "go" arrives on its input, and prints the outcome.
int runProvisionChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerSqliteCipherDriver();
    if (argc < 4)
        return 2;
    AppConfig::appDataDir = QFile::decodeName(argv[2]);
    AppConfig::appDir = QFile::decodeName(argv[3]);
    AppConfig::dbPassPhrase = qEnvironmentVariable("ZELK_CHILD_PASSPHRASE");
    AppConfig::setDatabasePaths();
    // Both children say they are ready, then both are let go at once.
    std::printf("ready\n");
    std::fflush(stdout);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly) || input.readLine().trimmed() != "go")
        return 3;
    const ProvisionOutcome outcome = provisionRecordDatabase();
    std::printf("%d\n", int(outcome));
    return 0;
}

} // namespace

class tst_migration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void carriesRecords_data();
    void carriesRecords();
    void secondMigrationKeepsOwnWordsOnce();
    void olderFilesGetIndexes_data();
    void olderFilesGetIndexes();
    void retiredIndexesAreDropped_data();
    void retiredIndexesAreDropped();
    void failedIndexLeavesTheOthers();
    void preparationRunsOnItsOwnThread();
    void keptRowCountsFollowTheFile_data();
    void keptRowCountsFollowTheFile();
    void failureLeavesOldFile_data();
    void failureLeavesOldFile();
    void killAtEachStep_data();
    void killAtEachStep();
    void cleanUpKeepsCandidateFiles_data();
    void cleanUpKeepsCandidateFiles();
    void killedMigrationsJournalIsNotReplayed();
    void markerNotAVersionMigrates_data();
    void markerNotAVersionMigrates();
    void simultaneousMigrationsRunOnce();
    void busyRecordsAreTold();
    void everyListOutcomeHandsInAndRedoes_data();
    void everyListOutcomeHandsInAndRedoes();

    void encryptionSlotsRoundTrip();
    void homeCloseReleasesConnection();

private:
    QString pass() const { return env->passPhrase(); }
    void makeOldRecords();

    std::unique_ptr<TestEnvironment> env;
    int caseCount = 0;
};

void tst_migration::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    useScreenTestSettings(*env);
}

void tst_migration::init()
{
    const QString root = env->makeFolder(QStringLiteral("case%1").arg(++caseCount));
    AppConfig::appDir = root + "/install";
    AppConfig::appDataDir = root + "/appdata";
    QVERIFY(QDir().mkpath(AppConfig::appDir + "/resource"));
    QVERIFY(QDir().mkpath(AppConfig::recordFolder()));
    AppConfig::dbPassPhrase = pass();
    AppConfig::setDatabasePaths();
}

void tst_migration::cleanup()
{
    RecordFolderLock::setWaitOverrideMs(0);
    RecordPreparation::waitForEnd();
    QTRY_VERIFY(!RecordPreparation::isRunning());
    closeEveryScreen();
}

void tst_migration::makeOldRecords()
{
    BankShape old;
    old.candidate = true;
    QVERIFY(buildBank(AppConfig::recordDbPath, pass(), old));
    QVERIFY(FixtureBuilder::writeVersionMarker(AppConfig::recordFolder(), "102"));
}

void tst_migration::carriesRecords_data()
{
    QTest::addColumn<int>("papers");
    QTest::addColumn<bool>("highPaper");
    QTest::addColumn<int>("extraPapers");
    QTest::newRow("same papers") << 2 << true << 0;
    QTest::newRow("more papers") << 2 << true << 2;
    QTest::newRow("fewer papers") << 1 << false << 0;
}

void tst_migration::carriesRecords()
{
    QFETCH(int, papers);
    QFETCH(bool, highPaper);
    QFETCH(int, extraPapers);
    makeOldRecords();
    {
        // Essays being written, with and without their clock; the clock
        // kept on its own since the text was is the one that counts.
        FixtureBuilder old(AppConfig::recordDbPath, pass());
        QVERIFY(old.exec("insert into EssayDraft (TestId, Essay, SecondsLeft) values (?, ?, ?)",
                         {1, QStringLiteral("Half a draft,\n'quoted'"), 1600}));
        QVERIFY(old.exec("insert into EssayDraftClock (TestId, SecondsLeft) values (?, ?)", {1, 1500}));
        QVERIFY(old.exec("insert into EssayDraft (TestId, Essay, SecondsLeft) values (?, ?, NULL)",
                         {2, QStringLiteral("Left by End")}));
    }
    BankShape shipped;
    shipped.papers = papers;
    shipped.highPaper = highPaper;
    shipped.extraPapers = extraPapers;
    shipped.paperPrefix = "New";
    shipped.builtInWords << "cherry";
    shipped.drillWords.removeAll("obsolete");
    shipped.drillWords << "abide";
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));

    DebugCapture capture;
    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::Migrated));
    QVERIFY(!capture.contains(pass()));
    QCOMPARE(readBytes(AppConfig::versionMarkerPath()), QByteArray("103"));
    QVERIFY(!QFile::exists(RecordMigration::newFilePath(AppConfig::recordDbPath)));
    QVERIFY(QFile::exists(RecordMigration::backupFilePath(AppConfig::recordDbPath)));

    FixtureBuilder db(AppConfig::recordDbPath, pass());
    auto q = [&db](const QString &sql, const QVariantList &values = {}) { return db.scalar(sql, values); };
    // Content comes from the new bank.
    QCOMPARE(q("select TestName from Test where TestId = 1").toString(), QStringLiteral("New paper 1"));
    QCOMPARE(q("select count(*) from Test").toInt(), papers + (highPaper ? 1 : 0) + extraPapers);
    // Answer state by AnswerId, exactly as stored.
    const int first14 = q("select AnswerId from TestContext where TestId = 1 and Q_number = 14").toInt();
    QCOMPARE(q("select PersonalAnswer || '|' || Time || '|' || Wrong || '|' || Note || '|' || Collect || '|' "
               "|| Answered || '|' || CostTime from TestContext where AnswerId = ?",
               {first14})
                 .toString(),
             QStringLiteral("B|75|2|check units|收藏|已做|12"));
    QCOMPARE(q("select PersonalAnswer from TestContext where TestId = 1 and Q_number = 1").toString(),
             QStringLiteral("My essay,\n'quoted'"));
    QCOMPARE(q("select PersonalAnswer from TestContext where TestId = 1 and Q_number = 80").toString(),
             QStringLiteral("1/4"));
    QCOMPARE(
        q("select TestKind || '|' || Score || '|' || TestDate || '|' || Choice from Test where TestId = 1")
            .toString(),
        QStringLiteral("2|680|1234|1"));
    // A paper left without score or clock keeps them empty (0 would mean
    // "time is out").
    if (papers >= 2)
        QCOMPARE(q("select coalesce(Score, '') || '|' || coalesce(TestDate, '') from Test where TestId = 2")
                     .toString(),
                 QStringLiteral("|"));
    if (highPaper) {
        QCOMPARE(q("select TestKind || '|' || TestDate from Test where TestId = ?", {kHighTestId}).toString(),
                 QStringLiteral("3|77"));
        QCOMPARE(q("select Note from TestContext where TestId = ? and Q_number = 45", {kHighTestId})
                     .toString(),
                 QStringLiteral("high"));
    }
    if (extraPapers > 0) { // rows the old database lacked keep their shipped values
        QCOMPARE(q("select count(*) from TestContext where TestId = ?", {kHighTestId + 1}).toInt(), 80);
        QCOMPARE(q("select count(*) from TestContext where TestId = ? and PersonalAnswer <> ''",
                   {kHighTestId + 1})
                     .toInt(),
                 0);
    }
    QCOMPARE(q("select group_concat(TestId || '=' || Essay || '=' || coalesce(SecondsLeft, 'NULL'), '|') "
               "from (select * from EssayDraft order by TestId)")
                 .toString(),
             QStringLiteral("1=Half a draft,\n'quoted'=1500|2=Left by End=NULL"));
    QCOMPARE(q("select Status from Practice_R where TestId = 1").toString(), QStringLiteral("完成"));
    QCOMPARE(q("select PersonalAnswer || Wrong || Time from TestContext_M where TestId = 1 and Q_number = 2")
                 .toString(),
             QStringLiteral("C130"));
    // Books: own rows once, with their ids; built-in rows as shipped, with
    // the candidate's deletion mark.
    QCOMPARE(q("select count(*) from Dictionary_Us where Fenlei = ?", {kOwn}).toInt(), 2);
    QCOMPARE(q("select Id from Dictionary_Us where Name = 'own three'").toInt(), 5);
    QCOMPARE(q("select Phonetic from Dictionary_Us where Name = 'own*one'").toString(),
             QStringLiteral("/w1/"));
    QCOMPARE(q("select count(*) from Dictionary_Us where Name = 'apple'").toInt(), 1);
    QCOMPARE(q("select Shanchu from Dictionary_Us where Name = 'banana'").toString(),
             QStringLiteral("已删除"));
    QCOMPARE(q("select count(*) from Dictionary_Us where Name = 'cherry'").toInt(), 1);
    QCOMPARE(q("select count(*) from Juziben").toInt(), 2);
    QCOMPARE(q("select Name from Juziben where Fenlei = ?", {kOwn}).toString(), QStringLiteral("It's mine."));
    // The drill's marks by name (both rows of a name); a word the new bank
    // lacks is dropped, a new word starts unmarked.
    QCOMPARE(q("select group_concat(Name || '=' || coalesce(Biaoji, ''), ',') from "
               "(select Name, Biaoji from Dictionary order by rowid)")
                 .toString(),
             QStringLiteral("abandon=已掌握,abate=已掌握,abate=已掌握,abbey=,abide="));
}

void tst_migration::secondMigrationKeepsOwnWordsOnce()
{
    makeOldRecords();
    BankShape shipped;
    shipped.paperPrefix = "New";
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    QVERIFY(MainWindow::migrateRecordDatabase());
    const QByteArray once = fileHash(AppConfig::recordDbPath);
    QVERIFY(MainWindow::migrateRecordDatabase());
    QVERIFY(fileHash(AppConfig::recordDbPath) != once); // a new file really was made
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select count(*) from Dictionary_Us where Fenlei = ?",
                     {kOwn})
                 .toInt(),
             2);
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select count(*) from Juziben").toInt(), 2);
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(),
                     "select Note from TestContext where TestId = 1 and Q_number = 14")
                 .toString(),
             QStringLiteral("check units"));
}

void tst_migration::olderFilesGetIndexes_data()
{
    QTest::addColumn<QByteArray>("marker"); // "-": no record database yet
    QTest::addColumn<bool>("olderRecords"); // the record database lacks the indexes and drafts
    QTest::addColumn<bool>("olderBank");    // so does the shipped database
    QTest::addColumn<int>("outcome");
    QTest::newRow("first copy of an older bank")
        << QByteArray("-") << false << true << int(ProvisionOutcome::Copied);
    QTest::newRow("current records of an older program")
        << QByteArray("103") << true << false << int(ProvisionOutcome::UpToDate);
    QTest::newRow("older records into an older bank")
        << QByteArray("102") << true << true << int(ProvisionOutcome::Migrated);
    QTest::newRow("older records into a current bank")
        << QByteArray("102") << true << false << int(ProvisionOutcome::Migrated);
}

// Records made before the indexes of the books and the lists' figures read
// the same without them, and get them when the list is entered, whether
// copied, kept or migrated, as they get the table of the essays being
// written; the shipped database is never written.
void tst_migration::olderFilesGetIndexes()
{
    QFETCH(QByteArray, marker);
    QFETCH(bool, olderRecords);
    QFETCH(bool, olderBank);
    QFETCH(int, outcome);

    BankShape shipped;
    shipped.candidate = marker == "-"; // a first copy has something to list
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    if (olderBank) {
        QVERIFY(dropSchemaIndexes(AppConfig::shippedDbPath, pass()));
        QVERIFY(dropRecordTables(AppConfig::shippedDbPath, pass()));
    }
    const QByteArray shippedHash = fileHash(AppConfig::shippedDbPath);
    QStringList before;
    if (marker != "-") {
        makeOldRecords();
        QVERIFY(FixtureBuilder::writeVersionMarker(AppConfig::recordFolder(), QString::fromLatin1(marker)));
        const QStringList current = listedRecords();
        if (olderRecords) {
            QVERIFY(dropSchemaIndexes(AppConfig::recordDbPath, pass()));
            QVERIFY(dropRecordTables(AppConfig::recordDbPath, pass()));
            QCOMPARE(missingSchemaIndexes(AppConfig::recordDbPath, pass()), RecordSchema::indexNames());
        }
        before = listedRecords();
        QCOMPARE(before, current);
        QVERIFY(before.join(QString()).contains(QStringLiteral("Old paper 1")));
    }

    QCOMPARE(int(provisionRecordDatabase()), outcome);
    QCOMPARE(missingSchemaIndexes(AppConfig::recordDbPath, pass()), QStringList());
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(),
                     "select count(*) from sqlite_master where type = 'table' and name = 'EssayDraft'")
                 .toInt(),
             1);
    QCOMPARE(fileHash(AppConfig::shippedDbPath), shippedHash);
    const QStringList after = listedRecords();
    QVERIFY(!after.isEmpty());
    if (outcome == int(ProvisionOutcome::UpToDate))
        QCOMPARE(after, before);
    if (marker == "-")
        QVERIFY(after.join(QString()).contains(QStringLiteral("Old paper 1")));
}

void tst_migration::retiredIndexesAreDropped_data()
{
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<int>("outcome");
    QTest::newRow("current records") << QByteArray("103") << int(ProvisionOutcome::UpToDate);
    QTest::newRow("older records into an older bank") << QByteArray("102") << int(ProvisionOutcome::Migrated);
}

// Indexes an earlier version made and this one no longer reads go, from the
// records kept and from a fresh copy of a bank that still has them; the
// shipped database is never written.
void tst_migration::retiredIndexesAreDropped()
{
    QFETCH(QByteArray, marker);
    QFETCH(int, outcome);
    BankShape shipped;
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    QVERIFY(addRetiredIndexes(AppConfig::shippedDbPath, pass()));
    const QByteArray shippedHash = fileHash(AppConfig::shippedDbPath);
    makeOldRecords();
    QVERIFY(FixtureBuilder::writeVersionMarker(AppConfig::recordFolder(), QString::fromLatin1(marker)));
    QVERIFY(addRetiredIndexes(AppConfig::recordDbPath, pass()));
    const QStringList retired = RecordSchema::retiredIndexNames();
    QCOMPARE(retired.size(), 10);
    for (const QString &index : retired) {
        QVERIFY2(indexesIn(AppConfig::recordDbPath, pass()).contains(index), qPrintable(index));
        QVERIFY2(!RecordSchema::indexNames().contains(index), qPrintable(index));
    }

    QCOMPARE(int(provisionRecordDatabase()), outcome);
    QStringList expected = RecordSchema::indexNames();
    expected.sort();
    QCOMPARE(indexesIn(AppConfig::recordDbPath, pass()), expected);
    QCOMPARE(fileHash(AppConfig::shippedDbPath), shippedHash);
    QVERIFY(!listedRecords().join(QString()).isEmpty());
}

// An index that cannot be made (here a table of an odd shape) is said, and
// every other one is made all the same; the records open as before.
void tst_migration::failedIndexLeavesTheOthers()
{
    BankShape shipped;
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    makeOldRecords();
    QVERIFY(FixtureBuilder::writeVersionMarker(AppConfig::recordFolder(), "103"));
    QVERIFY(dropSchemaIndexes(AppConfig::recordDbPath, pass()));
    {
        // A writing table without the collection mark.
        QStringList columns = RecordSchema::columnNames("TestContext_W");
        columns.removeAll("Collect");
        FixtureBuilder db(AppConfig::recordDbPath, pass());
        QVERIFY(db.exec("drop table TestContext_W"));
        QVERIFY(db.exec(QStringLiteral("create table TestContext_W (%1)").arg(columns.join(", "))));
    }

    DebugCapture capture;
    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::UpToDate));
    QCOMPARE(missingSchemaIndexes(AppConfig::recordDbPath, pass()),
             QStringList{QStringLiteral("idx_TestContext_W_CollectBook")});
    QVERIFY(capture.contains("idx_TestContext_W_CollectBook"));
    QVERIFY(!capture.contains(pass()));
    QVERIFY(listedRecords().join(QString()).contains(QStringLiteral("Old paper 1")));
}

// The program's provisioning on a thread of its own: the outcome comes back
// on this thread, the screens' connection is left to it, and a second start
// is refused while the first runs.
void tst_migration::preparationRunsOnItsOwnThread()
{
    makeOldRecords();
    BankShape shipped;
    shipped.paperPrefix = "New";
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());

    RecordFolderLock::setWaitOverrideMs(120000);
    auto other = std::make_unique<InstanceLock>();
    QCOMPARE(other->tryLockFolder(AppConfig::recordFolder()), InstanceLock::Result::Taken);
    QObject receiver;
    QList<int> outcomes;
    QThread *deliveredOn = nullptr;
    auto done = [&](ProvisionOutcome outcome, const QString &) {
        outcomes << int(outcome);
        deliveredOn = QThread::currentThread();
    };
    QVERIFY(RecordPreparation::start(&receiver, done));
    QVERIFY(RecordPreparation::isRunning());
    QVERIFY(!RecordPreparation::start(&receiver, done));
    other.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!outcomes.isEmpty(), 30000);
    QCOMPARE(outcomes, QList<int>{int(ProvisionOutcome::Migrated)});
    QCOMPARE(deliveredOn, QThread::currentThread());
    QVERIFY(!RecordPreparation::isRunning());
    // Only this thread's own hands touch "QBond".
    QVERIFY(QSqlDatabase::contains("QBond"));
    QVERIFY(AppConfig::database.isOpen());
    closeRecordDatabase();
    QCOMPARE(readBytes(AppConfig::versionMarkerPath()), QByteArray("103"));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select TestName from Test where TestId = 1")
                 .toString(),
             QStringLiteral("New paper 1"));
}

void tst_migration::keptRowCountsFollowTheFile_data()
{
    QTest::addColumn<bool>("firstCopy"); // else a migration
    QTest::newRow("first copy") << true;
    QTest::newRow("migration") << false;
}

// The paper list keeps each paper's row count from its first read; records
// that are another file afterwards (a first copy, a migration) are counted
// afresh.
void tst_migration::keptRowCountsFollowTheFile()
{
    QFETCH(bool, firstCopy);
    makeOldRecords();
    BankShape shipped;
    shipped.papers = 1;
    shipped.highPaper = false;
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    {
        // The new bank's first paper has 75 questions.
        FixtureBuilder bank(AppConfig::shippedDbPath, pass());
        QVERIFY(bank.exec("delete from TestContext where TestId = 1 and Q_number > 75"));
    }
    connectRecordDatabase();
    const PaperTally old = *PaperStore::readPaperTally();
    closeRecordDatabase();
    QCOMPARE(old.value(1).total, 80);
    QCOMPARE(old.value(2).total, 80);

    if (firstCopy) {
        QVERIFY(QFile::remove(AppConfig::recordDbPath));
        QVERIFY(QFile::remove(AppConfig::versionMarkerPath()));
        QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::Copied));
    } else {
        QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::Migrated));
    }
    connectRecordDatabase();
    const PaperTally now = *PaperStore::readPaperTally();
    closeRecordDatabase();
    QCOMPARE(now.value(1).total, 75);
    QVERIFY(!now.contains(2));
}

void tst_migration::failureLeavesOldFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("no shipped database") << "no shipped";
    QTest::newRow("shipped database damaged") << "shipped damaged";
    QTest::newRow("shipped database lacks a table") << "shipped table";
    QTest::newRow("record table unreadable") << "record table";
    QTest::newRow("disk full while writing") << "disk full";
}

void tst_migration::failureLeavesOldFile()
{
    QFETCH(QString, failure);
    makeOldRecords();
    if (failure == "disk full") {
        // Many own words: the new file must grow past the limit.
        FixtureBuilder db(AppConfig::recordDbPath, pass());
        db.database().transaction();
        for (int i = 0; i < 3000; ++i)
            db.addBookWord(QStringLiteral("word %1 with a long enough meaning").arg(i),
                           QString(200, QLatin1Char('x')), "", kOwn);
        db.database().commit();
        QVERIFY(db.ok());
    }
    if (failure == "record table") {
        FixtureBuilder db(AppConfig::recordDbPath, pass());
        QVERIFY(db.exec("drop table Practice_W"));
    }
    if (failure != "no shipped") {
        BankShape shipped;
        QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
        if (failure == "shipped damaged")
            QVERIFY(QFile::resize(AppConfig::shippedDbPath, 5000));
        if (failure == "shipped table") {
            FixtureBuilder db(AppConfig::shippedDbPath, pass());
            QVERIFY(db.exec("drop table Juziben"));
        }
    }
    const QByteArray before = fileHash(AppConfig::recordDbPath);
    ProvisionOutcome outcome;
    if (failure == "disk full") {
        FileSizeLimit limit(rlim_t(QFileInfo(AppConfig::shippedDbPath).size() + 8192));
        QVERIFY(limit.isActive());
        outcome = provisionRecordDatabase();
    } else {
        outcome = provisionRecordDatabase();
    }
    QCOMPARE(int(outcome), int(ProvisionOutcome::MigrationFailed));
    QCOMPARE(fileHash(AppConfig::recordDbPath), before);
    QCOMPARE(readBytes(AppConfig::versionMarkerPath()), QByteArray("102"));
    QVERIFY(!QFile::exists(RecordMigration::newFilePath(AppConfig::recordDbPath)));
    QVERIFY(FixtureBuilder::canOpen(AppConfig::recordDbPath, pass()));
}

void tst_migration::killAtEachStep_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("after reading") << int(RecordMigration::Step::Read);
    QTest::newRow("after copying") << int(RecordMigration::Step::Copied);
    QTest::newRow("while writing") << int(RecordMigration::Step::Writing);
    QTest::newRow("after writing") << int(RecordMigration::Step::Written);
    QTest::newRow("after checking") << int(RecordMigration::Step::Checked);
    QTest::newRow("after the backup") << int(RecordMigration::Step::BackedUp);
    QTest::newRow("after replacing") << int(RecordMigration::Step::Replaced);
}

void tst_migration::killAtEachStep()
{
    QFETCH(int, step);
    makeOldRecords();
    BankShape shipped;
    shipped.paperPrefix = "New";
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    const QByteArray before = fileHash(AppConfig::recordDbPath);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZELK_CHILD_PASSPHRASE", pass());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {kChildFlag, QString::number(step), AppConfig::recordDbPath, AppConfig::shippedDbPath});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // Either the old file or the new one, complete.
    const QString name =
        valueIn(AppConfig::recordDbPath, pass(), "select TestName from Test where TestId = 1").toString();
    if (step < int(RecordMigration::Step::Replaced)) {
        QCOMPARE(fileHash(AppConfig::recordDbPath), before);
        QCOMPARE(name, QStringLiteral("Old paper 1"));
    } else {
        QCOMPARE(name, QStringLiteral("New paper 1"));
    }
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(),
                     "select Note from TestContext where TestId = 1 and Q_number = 14")
                 .toString(),
             QStringLiteral("check units"));

    // The next start carries the records over and moves the marker on.
    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::Migrated));
    QCOMPARE(readBytes(AppConfig::versionMarkerPath()), QByteArray("103"));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select TestName from Test where TestId = 1")
                 .toString(),
             QStringLiteral("New paper 1"));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select count(*) from Dictionary_Us where Fenlei = ?",
                     {kOwn})
                 .toInt(),
             2);
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select TestDate from Test where TestId = 1")
                 .toString(),
             QStringLiteral("1234"));
    // Nothing left beside the records and their backup, also after the
    // next entry: not the new file, a copy's temporary file, nor a second
    // link to the backup.
    const QStringList expected{"Version.txt", "ZELK.db", "ZELK.db.bak"};
    const QDir folder(AppConfig::recordFolder());
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QCOMPARE(folder.entryList(everything, QDir::Name), expected);
    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::UpToDate));
    QCOMPARE(folder.entryList(everything, QDir::Name), expected);
    QCOMPARE(valueIn(RecordMigration::backupFilePath(AppConfig::recordDbPath), pass(),
                     "select Note from TestContext where TestId = 1 and Q_number = 14")
                 .toString(),
             QStringLiteral("check units"));
}

void tst_migration::cleanUpKeepsCandidateFiles_data()
{
    // A file beside the records when an entry migrates them, and whether
    // the clean-up takes it: only the names the program makes (an
    // interrupted copy's ".<target>.copy-" and six letters or digits, the
    // migration's new file and its pending backup link), never the
    // candidate's files whose names merely look alike.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    QTest::newRow("first copy's leftover") << ".ZELK.db.copy-Ab3xY9" << true;
    QTest::newRow("marker copy's leftover") << ".Version.txt.copy-q1W2e3" << true;
    QTest::newRow("migration copy's leftover") << ".ZELK.db.new.copy-a1b2c3" << true;
    QTest::newRow("migration's new file") << "ZELK.db.new" << true;
    QTest::newRow("pending backup") << "ZELK.db.bak.new" << true;
    QTest::newRow("other case") << ".zelk.db.copy-notes" << false;
    QTest::newRow("upper case") << ".ZELK.DB.COPY-mine" << false;
    QTest::newRow("long name") << ".ZELK.db.copy-my backup of 2024.db" << false;
    QTest::newRow("five characters") << ".ZELK.db.copy-abc12" << false;
    QTest::newRow("seven characters") << ".ZELK.db.copy-abc1234" << false;
    QTest::newRow("six, not letters or digits") << ".ZELK.db.copy-ab.d_f" << false;
    QTest::newRow("six, prefix in other case") << ".zelk.db.copy-Ab3xY9" << false;
    QTest::newRow("marker look-alike") << ".Version.txt.copy-notes" << false;
    QTest::newRow("pending backup look-alike") << ".ZELK.db.bak.new.copy-mine" << false;
}

void tst_migration::cleanUpKeepsCandidateFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    makeOldRecords();
    BankShape shipped;
    shipped.paperPrefix = "New";
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    const QString path = AppConfig::recordFolder() + '/' + name;
    const QByteArray bytes = "the candidate's own notes\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::Migrated));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select TestName from Test where TestId = 1")
                 .toString(),
             QStringLiteral("New paper 1"));
    QCOMPARE(QFileInfo::exists(path), !removed);
    if (!removed)
        QCOMPARE(readBytes(path), bytes);
    // Nor at the next entry.
    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::UpToDate));
    QCOMPARE(QFileInfo::exists(path), !removed);
}

// A migration killed inside its transaction leaves the new file (its
// writes need no journal: the file is thrown away unless whole); one of an
// earlier version, which wrote the new file with a journal, left the
// journal beside it as well. When the shipped bank has changed since, the
// next migration must play neither into its fresh copy.
void tst_migration::killedMigrationsJournalIsNotReplayed()
{
    makeOldRecords();
    {
        FixtureBuilder db(AppConfig::recordDbPath, pass());
        db.database().transaction();
        for (int i = 0; i < 2500; ++i)
            db.addBookWord(QStringLiteral("spill %1").arg(i), QString(1500, QLatin1Char('m')), "", kOwn);
        db.database().commit();
        QVERIFY(db.ok());
    }
    BankShape shipped;
    shipped.paperPrefix = "New";
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZELK_CHILD_PASSPHRASE", pass());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {kChildFlag, QString::number(int(RecordMigration::Step::Writing)), AppConfig::recordDbPath,
                 AppConfig::shippedDbPath});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QString newPath = RecordMigration::newFilePath(AppConfig::recordDbPath);
    QVERIFY(QFile::exists(newPath));

    // The earlier version's: more words than SQLite's page cache holds, so
    // that the killed transaction has spilled pages and its journal is one
    // to play back.
    QProcess earlier;
    earlier.setProcessEnvironment(environment);
    earlier.start(QCoreApplication::applicationFilePath(), {kJournalFlag, newPath, AppConfig::shippedDbPath});
    QVERIFY(earlier.waitForFinished(60000));
    QCOMPARE(earlier.exitStatus(), QProcess::CrashExit);
    // A journal whose header counts page records (a synced one).
    const QByteArray journal = readBytes(newPath + "-journal");
    QVERIFY(journal.size() > 12);
    QVERIFY(qFromBigEndian<quint32>(journal.constData() + 8) > 0);

    // A newer bank arrives before the next start.
    QVERIFY(QFile::remove(AppConfig::shippedDbPath));
    shipped.paperPrefix = "Newer";
    shipped.extraPapers = 1;
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));

    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::Migrated));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "pragma integrity_check").toString(),
             QStringLiteral("ok"));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select TestName from Test where TestId = 1")
                 .toString(),
             QStringLiteral("Newer paper 1"));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select count(*) from Test").toInt(), 4);
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select count(*) from Dictionary_Us where Fenlei = ?",
                     {kOwn})
                 .toInt(),
             2502);
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(),
                     "select Note from TestContext where TestId = 1 and Q_number = 14")
                 .toString(),
             QStringLiteral("check units"));
    QVERIFY(!QFile::exists(newPath));
    QVERIFY(!QFile::exists(newPath + "-journal"));
}

void tst_migration::markerNotAVersionMigrates_data()
{
    QTest::addColumn<QByteArray>("marker");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("tag") << QByteArray("</ver");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3);
    QTest::newRow("10 kB of digits") << QByteArray(10 * 1024, '9');
}

// A marker that is not a version counts as older than every version: the
// records are migrated once, safely, and the marker is current again.
void tst_migration::markerNotAVersionMigrates()
{
    QFETCH(QByteArray, marker);
    makeOldRecords();
    {
        QFile file(AppConfig::versionMarkerPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(marker), qint64(marker.size()));
    }
    BankShape shipped;
    shipped.paperPrefix = "New";
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));

    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::Migrated));
    QCOMPARE(readBytes(AppConfig::versionMarkerPath()), QByteArray("103"));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select TestName from Test where TestId = 1")
                 .toString(),
             QStringLiteral("New paper 1"));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(),
                     "select TestKind || '|' || Score || '|' || TestDate from Test where TestId = 1")
                 .toString(),
             QStringLiteral("2|680|1234"));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select count(*) from Dictionary_Us where Fenlei = ?",
                     {kOwn})
                 .toInt(),
             2);
    // The old records stay as the backup.
    QCOMPARE(valueIn(RecordMigration::backupFilePath(AppConfig::recordDbPath), pass(),
                     "select TestName from Test where TestId = 1")
                 .toString(),
             QStringLiteral("Old paper 1"));
    // Once: the next start finds the records current.
    const QByteArray migrated = fileHash(AppConfig::recordDbPath);
    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::UpToDate));
    QCOMPARE(fileHash(AppConfig::recordDbPath), migrated);
}

// Two starts that share the records enter at the same moment, round after
// round: the records are migrated by exactly one of them and stay whole.
void tst_migration::simultaneousMigrationsRunOnce()
{
    BankShape shipped;
    shipped.paperPrefix = "New";
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    const QString templatePath = AppConfig::appDir + "/old-records.db";
    BankShape old;
    old.candidate = true;
    QVERIFY(buildBank(templatePath, pass(), old));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZELK_CHILD_PASSPHRASE", pass());

    const int rounds = 16;
    for (int round = 0; round < rounds; ++round) {
        const QString appData = env->makeFolder(QStringLiteral("shared%1-%2").arg(caseCount).arg(round));
        const QString folder = appData + "/ZELK_RECORD";
        const QString record = folder + "/ZELK.db";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(templatePath, record));
        QVERIFY(FixtureBuilder::writeVersionMarker(folder, "102"));

        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < 2; ++i) {
            auto child = std::make_unique<QProcess>();
            child->setProcessEnvironment(environment);
            child->setProcessChannelMode(QProcess::SeparateChannels);
            child->start(QCoreApplication::applicationFilePath(),
                         {kProvisionFlag, appData, AppConfig::appDir});
            QVERIFY(child->waitForStarted(10000));
            children.push_back(std::move(child));
        }
        for (auto &child : children) {
            QVERIFY(child->canReadLine() || child->waitForReadyRead(10000));
            QCOMPARE(child->readLine().trimmed(), QByteArray("ready"));
        }
        for (auto &child : children)
            child->write("go\n");
        for (auto &child : children)
            QVERIFY(child->bytesToWrite() == 0 || child->waitForBytesWritten(10000));
        QList<int> outcomes;
        for (auto &child : children) {
            QVERIFY(child->waitForFinished(60000));
            QCOMPARE(child->exitStatus(), QProcess::NormalExit);
            QCOMPARE(child->exitCode(), 0);
            outcomes << child->readAllStandardOutput().trimmed().toInt();
        }
        std::sort(outcomes.begin(), outcomes.end());
        QList<int> once = {int(ProvisionOutcome::UpToDate), int(ProvisionOutcome::Migrated)};
        std::sort(once.begin(), once.end());
        QVERIFY2(outcomes == once, qPrintable(QStringLiteral("round %1: outcomes %2, %3")
                                                  .arg(round)
                                                  .arg(outcomes.value(0))
                                                  .arg(outcomes.value(1))));

        QCOMPARE(readBytes(folder + "/Version.txt"), QByteArray("103"));
        QCOMPARE(valueIn(record, pass(), "pragma integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(valueIn(record, pass(), "select TestName from Test where TestId = 1").toString(),
                 QStringLiteral("New paper 1"));
        QCOMPARE(valueIn(record, pass(), "select Note from TestContext where TestId = 1 and Q_number = 14")
                     .toString(),
                 QStringLiteral("check units"));
        QCOMPARE(valueIn(record, pass(), "select count(*) from Dictionary_Us where Fenlei = ?", {kOwn})
                     .toInt(),
                 2);
        // The backup holds the records as they were before, not a blank bank.
        QCOMPARE(valueIn(RecordMigration::backupFilePath(record), pass(),
                         "select Note from TestContext where TestId = 1 and Q_number = 14")
                     .toString(),
                 QStringLiteral("check units"));
        QVERIFY(!QFile::exists(RecordMigration::newFilePath(record)));
    }
}

// Records another process holds for longer than the wait are not touched:
// the candidate is told, and a migration on its own refuses too.
void tst_migration::busyRecordsAreTold()
{
    makeOldRecords();
    BankShape shipped;
    shipped.paperPrefix = "New";
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    const QByteArray before = fileHash(AppConfig::recordDbPath);
    RecordFolderLock::setWaitOverrideMs(200);
    {
        // Another open of the folder stands for another process.
        InstanceLock other;
        QCOMPARE(other.tryLockFolder(AppConfig::recordFolder()), InstanceLock::Result::Taken);
        QString message;
        const ProvisionOutcome outcome = provisionRecordDatabase(&message);
        QCOMPARE(int(outcome), int(ProvisionOutcome::RecordsBusy));
        QVERIFY(!provisionLetsListOpen(outcome));
        QVERIFY2(message.contains(QDir::toNativeSeparators(AppConfig::recordFolder())), qPrintable(message));
        RecordMigration migration(AppConfig::recordDbPath, AppConfig::shippedDbPath, pass());
        QVERIFY(!migration.run());
        QVERIFY(migration.errorString().contains("another process"));
        QCOMPARE(fileHash(AppConfig::recordDbPath), before);
        QCOMPARE(readBytes(AppConfig::versionMarkerPath()), QByteArray("102"));
    }
    QCOMPARE(int(provisionRecordDatabase()), int(ProvisionOutcome::Migrated));
}

void tst_migration::everyListOutcomeHandsInAndRedoes_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("drafts"); // the file takes the drafts' table
    QTest::newRow("first copy of an older bank") << "copy" << int(ProvisionOutcome::Copied) << true;
    QTest::newRow("current records of an older program")
        << "current" << int(ProvisionOutcome::UpToDate) << true;
    QTest::newRow("older records migrated") << "migrate" << int(ProvisionOutcome::Migrated) << true;
    QTest::newRow("migration failed, older records kept")
        << "migration fails" << int(ProvisionOutcome::MigrationFailed) << true;
    QTest::newRow("no Version.txt") << "no marker" << int(ProvisionOutcome::MarkerUnreadable) << true;
    QTest::newRow("migrated, marker not written")
        << "marker not written" << int(ProvisionOutcome::MarkerNotWritten) << true;
    QTest::newRow("a file that takes no drafts' table")
        << "no table" << int(ProvisionOutcome::UpToDate) << false;
}

// Whatever the first entry found, a list that opens opens on records that
// hand the essay in and redo a paper, as before the drafts' table: the
// table is added to a file of an earlier version on every such outcome,
// and a file that cannot take it hands in and redoes without drafts (only
// leaving an essay that cannot be kept asks first). The candidate walks
// paper 2 from the list to its essay, writes, closes the window, comes
// back, hands the essay in, and redoes the paper.
void tst_migration::everyListOutcomeHandsInAndRedoes()
{
    QFETCH(QString, records);
    QFETCH(int, outcome);
    QFETCH(bool, drafts);
    if (records != QLatin1String("migration fails")) {
        BankShape shipped;
        QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
        QVERIFY(dropRecordTables(AppConfig::shippedDbPath, pass()));
    }
    const QString marker = AppConfig::versionMarkerPath();
    if (records != QLatin1String("copy")) {
        makeOldRecords();
        QVERIFY(dropRecordTables(AppConfig::recordDbPath, pass()));
        if (records == QLatin1String("current") || records == QLatin1String("no table"))
            QVERIFY(FixtureBuilder::writeVersionMarker(AppConfig::recordFolder(), "103"));
        if (records == QLatin1String("no marker"))
            QVERIFY(QFile::remove(marker));
        if (records == QLatin1String("no table")) {
            FixtureBuilder db(AppConfig::recordDbPath, pass());
            QVERIFY(db.exec("create view EssayDraft as select 1 as TestId"));
        }
    }
    const ProvisionOutcome provisioned = provisionRecordDatabase([&records, &marker] {
        const bool migrated = migrateRecordDatabase();
        if (records == QLatin1String("marker not written")) {
            // Nothing can take the marker's place now.
            QFile::remove(marker);
            QDir().mkpath(marker);
        }
        return migrated;
    });
    QCOMPARE(int(provisioned), outcome);
    QVERIFY(provisionLetsListOpen(provisioned));
    QCOMPARE(valueIn(AppConfig::recordDbPath, pass(),
                     "select count(*) from sqlite_master where type = 'table' and name = 'EssayDraft'")
                 .toInt(),
             drafts ? 1 : 0);

    const int paper = 2;
    auto openList = [] {
        auto *list = static_cast<test_list *>(createScreen(Screen::PaperList));
        list->show();
        return list;
    };
    auto rowOfPaper = [paper](test_list *list) {
        for (int row = 0; row < rowCountOf(list->table()); ++row) {
            if (rowIdOf(list->table(), row).toInt() == paper)
                return row;
        }
        return -1;
    };
    // Start, the order choice and the instruction pages, to the essay.
    auto walkToEssay = [&]() -> test_xiezuo * {
        test_list *list = openList();
        const int row = rowOfPaper(list);
        if (row < 0 || rowAction(list->table(), row, 6) != QLatin1String("start"))
            return nullptr;
        PaperDriver::Result walked;
        runInEventLoop([&] {
            if (!clickRowButton(list->table(), row, 6))
                return;
            if (QWidget *choice = PaperDriver::visibleScreen("test_xuanze"))
                QMetaObject::invokeMethod(choice->findChild<QPushButton *>(QStringLiteral("nextButton")),
                                          "click");
            walked = PaperDriver::run(PaperDriver::Stop::AtSectionStart);
        });
        return static_cast<test_xiezuo *>(PaperDriver::visibleScreen("test_xiezuo"));
    };
    auto essayRow = [this, paper] {
        return valueIn(
                   AppConfig::recordDbPath, pass(),
                   "select coalesce(Answered, '') || '|' || coalesce(PersonalAnswer, '') from TestContext "
                   "where TestId = ? and Q_number = 1",
                   {paper})
            .toString();
    };

    // Written, then the window closed: kept where the file takes drafts;
    // where it cannot, the candidate is asked before the text goes.
    QPointer<test_xiezuo> essay = walkToEssay();
    QVERIFY(essay);
    QApplication::setActiveWindow(essay);
    auto *editor = essay->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
    editor->setFocus();
    const QString typed = QStringLiteral("Written on this record file.");
    QTest::keyClicks(editor, typed);
    DialogDriver leave;
    leave.clickButton(QStringLiteral("btnOk"));
    QCoreApplication::postEvent(essay->windowHandle(), new QCloseEvent);
    QTRY_VERIFY(!essay);
    QTRY_VERIFY(drafts || leave.isIdle());
    QCOMPARE(leave.hasHandled(), !drafts);
    leave.dropPendingSteps();
    QCOMPARE(essayRow(), QStringLiteral("|"));
    closeEveryScreen();

    // Back to the essay, and handed in: stored, marked, no box.
    essay = walkToEssay();
    QVERIFY(essay);
    QCOMPARE(essay->essayText(), drafts ? typed : QString());
    DialogDriver handIn;
    handIn.clickButton(QStringLiteral("YES"));
    handIn.clickButton(QStringLiteral("btnOk")); // a failure box would come here
    QVERIFY(survivesInEventLoop([&] { namedButton(essay, "nextButton")->click(); }));
    QTRY_VERIFY(handIn.isIdle() || handIn.handledCount() == 1);
    QCOMPARE(handIn.handledCount(), 1);
    handIn.dropPendingSteps();
    QVERIFY(PaperDriver::visibleScreen("test"));
    const QString handedIn = drafts ? typed : QString();
    QCOMPARE(essayRow(), QStringLiteral("已做|") + handedIn);
    if (drafts)
        QCOMPARE(valueIn(AppConfig::recordDbPath, pass(), "select count(*) from EssayDraft where TestId = ?",
                         {paper})
                     .toInt(),
                 0);
    closeEveryScreen();

    // Redone from the list: the answers go, no box.
    test_list *list = openList();
    const int row = rowOfPaper(list);
    QVERIFY(row >= 0);
    QCOMPARE(rowAction(list->table(), row, 7), QStringLiteral("redo"));
    DialogDriver redo;
    redo.clickButton(QStringLiteral("btnOk")); // yes, redo
    redo.clickButton(QStringLiteral("btnOk"));
    QVERIFY(clickRowButton(list->table(), row, 7));
    QTRY_VERIFY(redo.isIdle() || redo.handledCount() == 1);
    QCOMPARE(redo.handledCount(), 1);
    redo.dropPendingSteps();
    QCOMPARE(essayRow(), QStringLiteral("|"));
    QCOMPARE(rowAction(list->table(), row, 6), QStringLiteral("start"));
    closeEveryScreen();
}

void tst_migration::encryptionSlotsRoundTrip()
{
    BankShape shipped;
    QVERIFY(buildBank(AppConfig::shippedDbPath, pass(), shipped));
    // The screens' connection exists, on the record database.
    QVERIFY(buildBank(AppConfig::recordDbPath, pass(), shipped));
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());

    auto shell = [](const QString &path, const QString &key) {
        QProcess sqlcipher;
        sqlcipher.start("sqlcipher", {path});
        if (!sqlcipher.waitForStarted(10000))
            return QString("<no shell>");
        if (!key.isEmpty())
            sqlcipher.write(QStringLiteral("PRAGMA key = '%1';\n").arg(key).toUtf8());
        sqlcipher.write("select TestName from Test where TestId = 1;\n");
        sqlcipher.closeWriteChannel();
        sqlcipher.waitForFinished(10000);
        return QString::fromUtf8(sqlcipher.readAllStandardOutput()).trimmed();
    };
    if (shell(AppConfig::shippedDbPath, pass()) == "<no shell>")
        QSKIP("the sqlcipher shell is not installed");
    QCOMPARE(shell(AppConfig::shippedDbPath, pass()), QStringLiteral("Old paper 1"));

    auto home = new MainWindow(nullptr);
    {
        DebugCapture capture;
        home->jiemi_clicked();
        QVERIFY(capture.contains("数据库解密完成"));
        QVERIFY(!capture.contains(pass()));
    }
    QCOMPARE(shell(AppConfig::shippedDbPath, QString()), QStringLiteral("Old paper 1"));
    {
        DebugCapture capture;
        home->jiemi_clicked();
        QVERIFY(capture.contains("数据库已解密"));
    }
    {
        DebugCapture capture;
        home->jiami_clicked();
        QVERIFY(capture.contains("数据库加密完成"));
    }
    QCOMPARE(shell(AppConfig::shippedDbPath, pass()), QStringLiteral("Old paper 1"));
    QVERIFY(shell(AppConfig::shippedDbPath, QString()) != QStringLiteral("Old paper 1"));
    {
        DebugCapture capture;
        home->jiami_clicked();
        QVERIFY(capture.contains("数据库已加密"));
    }
    // "QBond" is untouched: still on the record database, without options.
    QVERIFY(QSqlDatabase::contains("QBond"));
    QCOMPARE(QSqlDatabase::database("QBond", false).connectOptions(), QString());
    QCOMPARE(QSqlDatabase::database("QBond", false).databaseName(), AppConfig::recordDbPath);
    QCOMPARE(QSqlDatabase::connectionNames().filter("shipped").size(), 0);
    home->close();
}

void tst_migration::homeCloseReleasesConnection()
{
    BankShape shipped;
    QVERIFY(buildBank(AppConfig::recordDbPath, pass(), shipped));
    QPointer<MainWindow> home = new MainWindow(nullptr);
    QPointer<QWidget> dateEdit = home->findChild<QWidget *>("examDateEdit");
    QVERIFY(dateEdit);
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());
    home->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!home);
    QVERIFY(!dateEdit);
    QVERIFY(!QSqlDatabase::contains("QBond"));
    QVERIFY(!AppConfig::database.isOpen());

    // Closing without any connection does nothing else.
    QPointer<MainWindow> second = new MainWindow(nullptr);
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!second);
    QVERIFY(!QSqlDatabase::contains("QBond"));
}

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], kChildFlag) == 0)
        return runMigrationChild(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], kProvisionFlag) == 0)
        return runProvisionChild(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], kJournalFlag) == 0)
        return runJournalChild(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_migration test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_migration.moc"
