// Writes of the records hand back their own outcome: success, or the
// failure with its reason, with nothing left behind for a later write.

#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/essaydraftstore.h"
#include "store/paperstore.h"
#include "store/recorddatabase.h"
#include "store/recorddatabasefiles.h"
#include "store/recorddatabaseerror.h"
#include "store/recordfilestamp.h"
#include "store/recordstall.h"
#include "store/recordtransaction.h"
#include "support/debugcapture.h"
#include "support/fixturebuilder.h"
#include "support/readonlyfolder.h"
#include "support/recordfileholder.h"
#include "support/stalleddisk.h"
#include "support/testenvironment.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(RecordFailure)

class tst_recordwrites : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnvironment> environment;
    int paperId = 0;

    // Opens the shared connection as `access` says ("writable", "read-only",
    // "wrong pass phrase", "held": a short wait for a busy file).
    void connectAs(const QString &access);
    QString storedScore();
    // The draft of the paper as the file holds it, or nothing.
    std::optional<QString> storedDraft();
    // Keeps `essay` as the paper's draft on the keeper's thread and waits
    // for its outcome.
    RecordWrite keepOnKeeper(const QString &essay, int secondsLeft = 900);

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
    void draftKeepIsOwnWrite();
    void outsideCommitDuringOwnWrite_data();
    void outsideCommitDuringOwnWrite();
    void settledKeepWritesNothing_data();
    void settledKeepWritesNothing();
    void stuckKeepBoundsItsWaits();
    void twoKeepsOfOnePaper();
    void draftsWithoutTheirTable_data();
    void draftsWithoutTheirTable();
    void clockKeptWithoutItsText();
    void lookingAtTheFileKeepsItsLocks();
    void finishDeliversEveryOutcome();
    void heldFileWaitedForOncePerPress_data();
    void heldFileWaitedForOncePerPress();
};

void tst_recordwrites::connectAs(const QString &access)
{
    AppConfig::dbPassPhrase = access == QLatin1String("wrong pass phrase")
                                  ? QStringLiteral("not the pass phrase")
                                  : environment->passPhrase();
    connectRecordDatabase();
    if (access == QLatin1String("read-only"))
        AppConfig::database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (access == QLatin1String("held"))
        AppConfig::database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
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
    AppConfig::dbPassPhrase = environment->passPhrase();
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
    // SQLite tells only that it could not open its journal.
    QTest::newRow("read-only folder") << "read-only folder"
                                      << "Score" << RecordFailure::ReadOnly << "650";
    QTest::newRow("held by another program") << "held"
                                             << "Score" << RecordFailure::Busy << "650";
}

void tst_recordwrites::writeCarriesItsFailure()
{
    QFETCH(QString, access);
    QFETCH(QString, column);
    QFETCH(RecordFailure, failure);
    std::unique_ptr<ReadOnlyFolder> folder;
    if (access == QLatin1String("read-only folder")) {
        folder = std::make_unique<ReadOnlyFolder>(QFileInfo(AppConfig::recordDbPath).absolutePath());
        if (!folder->isActive())
            QSKIP("this process can write into a read-only folder");
    }
    std::unique_ptr<RecordFileHolder> holder;
    if (access == QLatin1String("held")) {
        holder =
            std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, environment->passPhrase(), 30000);
        QVERIFY(holder->isHolding());
    }
    connectAs(access);
    const RecordWrite write = PaperStore::updatePaper(paperId, {{column, QStringLiteral("700")}});
    holder.reset();
    folder.reset();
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
    QTest::newRow("both would fail: the later is not tried")
        << RecordFailure::DiskFull << RecordFailure::ReadOnly << RecordFailure::DiskFull;
}

void tst_recordwrites::combinedWrites()
{
    QFETCH(RecordFailure, earlier);
    QFETCH(RecordFailure, later);
    QFETCH(RecordFailure, combined);
    auto writeOf = [](RecordFailure failure) {
        return failure == RecordFailure::None ? RecordWrite::success() : RecordWrite::failed(failure);
    };
    int laterTried = 0;
    const RecordWrite write = combinedRecordWrite(writeOf(earlier), [&] {
        ++laterTried;
        return writeOf(later);
    });
    QCOMPARE(bool(write), combined == RecordFailure::None);
    QCOMPARE(write.failure, combined);
    // What follows a failed write of a group is not run.
    QCOMPARE(laterTried, earlier == RecordFailure::None ? 1 : 0);
}

std::optional<QString> tst_recordwrites::storedDraft()
{
    closeRecordDatabase();
    FixtureBuilder stored(AppConfig::recordDbPath, environment->passPhrase());
    const QVariant essay =
        stored.scalar(QStringLiteral("select Essay from EssayDraft where TestId = ?"), {paperId});
    if (!essay.isValid())
        return std::nullopt;
    return essay.toString();
}

RecordWrite tst_recordwrites::keepOnKeeper(const QString &essay, int secondsLeft)
{
    std::optional<RecordWrite> outcome;
    QObject receiver;
    EssayDraftKeeper::keep(paperId, {essay, secondsLeft}, &receiver,
                           [&outcome](const EssayDraftKeeper::KeepEnd &ended) { outcome = ended.outcome; });
    [&] { QTRY_VERIFY(outcome.has_value()); }();
    return outcome.value_or(RecordWrite::failed(RecordFailure::Other));
}

// A draft kept on the keeper's thread is one of the program's own writes:
// the record of changes names it and nothing counts it as a change from
// outside, which would make the paper list read every answered row again.
void tst_recordwrites::draftKeepIsOwnWrite()
{
    const quint64 outside = RecordFileChanges::outsideChanges(AppConfig::recordDbPath);
    const quint64 own = RecordFileChanges::ownChangeCount();
    QVERIFY(keepOnKeeper(QStringLiteral("Kept off the GUI thread.")));
    QCOMPARE(RecordFileChanges::outsideChanges(AppConfig::recordDbPath), outside);
    QVector<OwnRecordChange> changes;
    QVERIFY(RecordFileChanges::ownChangesSince(own, &changes));
    QVERIFY(!changes.isEmpty());
    for (const OwnRecordChange &change : changes) {
        QVERIFY(change.table.startsWith(QStringLiteral("EssayDraft")));
        QCOMPARE(change.keyColumn, QStringLiteral("TestId"));
        QCOMPARE(change.key.toInt(), paperId);
    }
    QVERIFY(std::any_of(changes.begin(), changes.end(), [](const OwnRecordChange &change) {
        return change.table == QLatin1String("EssayDraft") && change.columns.isEmpty();
    }));
    QCOMPARE(storedDraft().value_or(QString()), QStringLiteral("Kept off the GUI thread."));

    // What another connection writes is a change from outside.
    {
        FixtureBuilder other(AppConfig::recordDbPath, environment->passPhrase());
        QVERIFY(other.exec(QStringLiteral("update EssayDraft set Essay = 'from outside'")));
    }
    QVERIFY(RecordFileChanges::outsideChanges(AppConfig::recordDbPath) != outside);
}

void tst_recordwrites::outsideCommitDuringOwnWrite_data()
{
    QTest::addColumn<QString>("write"); // the program's own write that waits
    QTest::newRow("a score on the shared connection") << "score";
    QTest::newRow("a group in one transaction") << "group";
    // The keeper reads the file and tries its write again and again while
    // the other program, whose write holds the file only to other writes,
    // commits.
    QTest::newRow("a draft kept on the keeper's thread") << "draft";
}

// Another program marks ten questions shown in a transaction of its own and
// commits while one of the program's own writes waits for the file: that
// write succeeds, and the paper list's figures follow what the file holds,
// not only what the program wrote.
void tst_recordwrites::outsideCommitDuringOwnWrite()
{
    QFETCH(QString, write);
    // Read and kept on the shared connection, which stays open.
    connectRecordDatabase();
    const RecordRead<PaperTally> before = PaperStore::readPaperTally();
    QVERIFY(before);
    QCOMPARE(before->value(paperId).answered, 0);
    QCOMPARE(before->value(paperId).total, 80);

    QElapsedTimer waited;
    {
        RecordFileHolder other(AppConfig::recordDbPath, environment->passPhrase(), 1500,
                               write == QLatin1String("draft") ? RecordFileHolder::Hold::WritersOnly
                                                               : RecordFileHolder::Hold::Writing,
                               QStringLiteral("update TestContext set Answered = '已做' "
                                              "where TestId = ? and Q_number between 2 and 11"),
                               {paperId});
        QVERIFY(other.isHolding());
        QVERIFY(other.hasWritten());
        waited.start();
        if (write == QLatin1String("score")) {
            QVERIFY(PaperStore::updatePaper(paperId, {{QStringLiteral("Score"), QStringLiteral("700")}}));
        } else if (write == QLatin1String("group")) {
            QVERIFY(runInRecordTransaction([this] {
                const RecordWrite score =
                    PaperStore::updatePaper(paperId, {{QStringLiteral("Score"), QStringLiteral("700")}});
                return score ? PaperStore::updatePaper(paperId,
                                                       {{QStringLiteral("TestDate"), QStringLiteral("60")}})
                             : score;
            }));
        } else {
            QVERIFY(keepOnKeeper(QStringLiteral("Kept while the file was held.")));
        }
    }
    // The write waited for the other program's commit.
    QVERIFY2(waited.elapsed() >= 1000, qPrintable(QString::number(waited.elapsed())));

    const RecordRead<PaperTally> after = PaperStore::readPaperTally();
    QVERIFY(after);
    QCOMPARE(after->value(paperId).answered, 10);
    QCOMPARE(after->value(paperId).total, 80);
}

void tst_recordwrites::settledKeepWritesNothing_data()
{
    QTest::addColumn<bool>("drop"); // then the draft dropped (a hand-in, a redo), else only settled
    QTest::newRow("settled") << false;
    QTest::newRow("settled and dropped") << true;
}

// A keep still under way (the file held by another program) is ended by a
// settle, which a hand-in and a redo make before they drop the draft: once
// the file is free, no late keep brings the draft back, and its outcome is
// not delivered.
void tst_recordwrites::settledKeepWritesNothing()
{
    QFETCH(bool, drop);
    auto holder =
        std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, environment->passPhrase(), 1500);
    QVERIFY(holder->isHolding());
    bool delivered = false;
    QObject receiver;
    EssayDraftKeeper::keep(paperId, {QStringLiteral("A late keep."), 900}, &receiver,
                           [&delivered](const EssayDraftKeeper::KeepEnd &) { delivered = true; });
    QVERIFY(!EssayDraftKeeper::waitFor(paperId, 200)); // waiting for the file
    QVERIFY(EssayDraftKeeper::isKeeping(paperId));
    // Ended at its next step of the wait.
    QVERIFY(EssayDraftKeeper::settle(paperId, 1000, nullptr, {}));
    QVERIFY(!EssayDraftKeeper::isKeeping(paperId));
    if (drop) {
        connectRecordDatabase();
        QVERIFY(EssayDraftStore::dropDraft(paperId)); // waits for the file itself
    }
    holder.reset();
    EssayDraftKeeper::finish();
    QCoreApplication::processEvents();
    QVERIFY(!delivered);
    QVERIFY(!storedDraft());
}

// A keep stuck in a slow write (a disk that stalls in its sync): a settle
// waits for it only briefly and tells its caller once it has ended, never
// with the keep's own outcome; the program's end waits for it only so long.
// The keep itself ends whole once the disk answers.
void tst_recordwrites::stuckKeepBoundsItsWaits()
{
    QVERIFY(keepOnKeeper(QStringLiteral("Kept before the disk stalls.")));
    StalledDisk stall;
    bool delivered = false;
    QObject receiver;
    EssayDraftKeeper::keep(paperId, {QStringLiteral("Typed as the disk stalls."), 800}, &receiver,
                           [&delivered](const EssayDraftKeeper::KeepEnd &) { delivered = true; });
    QTRY_VERIFY(stall.heldCount() > 0); // in its commit

    QVERIFY(!EssayDraftKeeper::finishWithin(200));
    bool settled = false;
    QVERIFY(!EssayDraftKeeper::settle(paperId, 200, &receiver, [&settled] { settled = true; }));
    // Back while the keep still waits for the disk.
    QCOMPARE(stall.heldCount(), 1);
    QVERIFY(EssayDraftKeeper::isKeeping(paperId));
    QCoreApplication::processEvents();
    QVERIFY(!settled);

    stall.release();
    QTRY_VERIFY(settled);
    QVERIFY(EssayDraftKeeper::finishWithin(1000));
    QVERIFY(EssayDraftKeeper::settle(paperId, 0, nullptr, {}));
    QCoreApplication::processEvents();
    QVERIFY(!delivered);
    QCOMPARE(storedDraft().value_or(QString()), QStringLiteral("Typed as the disk stalls."));
}

// Two keeps of one paper at once (keys typed while a keep waits for a disk
// that stalls): never written side by side nor out of turn. The same draft
// again goes with the keep under way, which tells the newer caller; a newer
// draft takes the place of the one not begun, whose outcome never comes;
// the file holds the newest.
void tst_recordwrites::twoKeepsOfOnePaper()
{
    QVERIFY(keepOnKeeper(QStringLiteral("Kept before.")));
    QStringList told;
    QObject receiver;
    const auto keepAs = [&](const QString &who, const QString &essay, int seconds) {
        EssayDraftKeeper::keep(paperId, {essay, seconds}, &receiver,
                               [&told, who](const EssayDraftKeeper::KeepEnd &ended) {
                                   told << QStringLiteral("%1: %2 %3")
                                               .arg(who, ended.draft.essay,
                                                    ended.outcome ? QStringLiteral("kept")
                                                                  : QStringLiteral("failed"));
                               });
    };
    {
        StalledDisk stall;
        keepAs(QStringLiteral("a"), QStringLiteral("First."), 900);
        QTRY_VERIFY(stall.heldCount() > 0);
        keepAs(QStringLiteral("a again"), QStringLiteral("First."), 900);
        keepAs(QStringLiteral("b"), QStringLiteral("Second."), 890);
        keepAs(QStringLiteral("c"), QStringLiteral("Third."), 880);
        QTest::qWait(200);
        // One under way, the next one waiting for it.
        QCOMPARE(stall.heldCount(), 1);
        QVERIFY(told.isEmpty());
    }
    EssayDraftKeeper::finish();
    QCOMPARE(told, (QStringList{QStringLiteral("a again: First. kept"), QStringLiteral("c: Third. kept")}));
    QCOMPARE(storedDraft().value_or(QString()), QStringLiteral("Third."));
}

void tst_recordwrites::draftsWithoutTheirTable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("kept"); // the keep makes the table and keeps
    QTest::newRow("an earlier version's file") << "no table" << true;
    QTest::newRow("a file that takes no such table") << "a view in its place" << false;
}

// A record file of an earlier version has no drafts' table: it reads as no
// draft, a drop (hand-in, redo) is no failure, and a keep makes the table
// first. A file that cannot take the table still reads and drops; only its
// keep fails, with a reason.
void tst_recordwrites::draftsWithoutTheirTable()
{
    QFETCH(QString, file);
    QFETCH(bool, kept);
    {
        FixtureBuilder db(AppConfig::recordDbPath, environment->passPhrase());
        QVERIFY(db.exec(QStringLiteral("drop table EssayDraft")));
        if (file == QLatin1String("a view in its place"))
            QVERIFY(db.exec(QStringLiteral("create view EssayDraft as select 1 as TestId")));
    }
    connectAs(QStringLiteral("writable"));
    QCOMPARE(int(EssayDraftStore::readDraft(paperId).state), int(RecordReadState::Missing));
    QVERIFY(EssayDraftStore::dropDraft(paperId));
    closeRecordDatabase();

    const RecordWrite keep = keepOnKeeper(QStringLiteral("Kept all the same."));
    QCOMPARE(bool(keep), kept);
    if (kept) {
        QCOMPARE(storedDraft().value_or(QString()), QStringLiteral("Kept all the same."));
    } else {
        QVERIFY(!keep.reason.isEmpty());
        connectAs(QStringLiteral("writable"));
        QCOMPARE(int(EssayDraftStore::readDraft(paperId).state), int(RecordReadState::Missing));
    }
}

// A keep of the text kept already writes only its clock's row: the row
// of a long text is not written again every few seconds. The draft reads
// with the latest seconds all the same, and a new text is kept whole.
void tst_recordwrites::clockKeptWithoutItsText()
{
    const QString essay = QStringLiteral("A text that stands still. ").repeated(200);
    QVERIFY(keepOnKeeper(essay, 900));
    const auto textRowSeconds = [this] {
        closeRecordDatabase();
        FixtureBuilder stored(AppConfig::recordDbPath, environment->passPhrase());
        return stored.scalar(QStringLiteral("select SecondsLeft from EssayDraft where TestId = ?"), {paperId})
            .toInt();
    };
    QCOMPARE(textRowSeconds(), 900);
    QVERIFY(keepOnKeeper(essay, 880));
    QCOMPARE(textRowSeconds(), 900);
    connectRecordDatabase();
    EssayDraftRead read = EssayDraftStore::readDraft(paperId);
    QCOMPARE(int(read.state), int(RecordReadState::Found));
    QCOMPARE(read->essay, essay);
    QCOMPARE(read->secondsLeft, std::optional<int>(880));

    QVERIFY(keepOnKeeper(essay + QStringLiteral("More."), 870));
    QCOMPARE(textRowSeconds(), 870);
    connectRecordDatabase();
    read = EssayDraftStore::readDraft(paperId);
    QCOMPARE(read->essay, essay + QStringLiteral("More."));
    QCOMPARE(read->secondsLeft, std::optional<int>(870));

    // Gone (a hand-in, a redo), the text is kept whole again by the next keep.
    QVERIFY(EssayDraftStore::dropDraft(paperId));
    QCOMPARE(int(EssayDraftStore::readDraft(paperId).state), int(RecordReadState::Missing));
    QVERIFY(keepOnKeeper(essay, 860));
    connectRecordDatabase();
    read = EssayDraftStore::readDraft(paperId);
    QCOMPARE(read->essay, essay);
    QCOMPARE(read->secondsLeft, std::optional<int>(860));
}

namespace {

// Whether SQLite's lock on the file at `fd` is seen as held: asked with a
// lock of the open file description's own, which meets the process's own
// record locks as another process would.
bool sqliteLockSeen(int fd)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000000; // SQLite's lock bytes
    probe.l_len = 512;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return false;
    return probe.l_type != F_UNLCK;
}

} // namespace

// Looking at the record file (its stamp, the cause of a refused write)
// while the process holds a lock on it leaves that lock in place: a plain
// close() of the file would drop it, and another program could write into
// a transaction under way.
void tst_recordwrites::lookingAtTheFileKeepsItsLocks()
{
    RecordFileHolder holder(AppConfig::recordDbPath, environment->passPhrase(), 30000);
    QVERIFY(holder.isHolding());
    // Closed only once the holder has let go: its close would drop the lock.
    const int fd = ::open(QFile::encodeName(AppConfig::recordDbPath).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const bool before = sqliteLockSeen(fd);
    RecordFileStamp::of(AppConfig::recordDbPath);
    RecordFileChanges::outsideChanges(AppConfig::recordDbPath);
    recordFileWriteProblem(AppConfig::recordDbPath);
    const bool after = sqliteLockSeen(fd);
    holder.release();
    ::close(fd);
    QVERIFY(before);
    QVERIFY(after);
}

// finish() has every keep's outcome delivered before it returns: closing
// the screens and resetting between tests count on it, and nothing comes
// later a second time.
void tst_recordwrites::finishDeliversEveryOutcome()
{
    QObject receiver;
    for (int run = 0; run < 200; ++run) {
        int delivered = 0;
        EssayDraftKeeper::keep(paperId, {QStringLiteral("Run %1.").arg(run), 1500 - run}, &receiver,
                               [&delivered](const EssayDraftKeeper::KeepEnd &ended) {
                                   QVERIFY(ended.outcome);
                                   ++delivered;
                               });
        EssayDraftKeeper::finish();
        QVERIFY2(delivered == 1, qPrintable(QStringLiteral("run %1: %2 outcomes").arg(run).arg(delivered)));
        QVERIFY(!EssayDraftKeeper::isKeeping(paperId));
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 1);
    }
}

void tst_recordwrites::heldFileWaitedForOncePerPress_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<RecordFailure>("failure");
    QTest::newRow("another program") << "another program" << RecordFailure::Busy;
    QTest::newRow("the program's own save, stuck in a stalled disk")
        << "own save" << RecordFailure::OwnSaveUnfinished;
}

// A press on the GUI thread whose first read finds the record file held,
// by another program or by the program's own save that a disk holds up,
// waits for it once: its next reads fail at once, for the same reason.
void tst_recordwrites::heldFileWaitedForOncePerPress()
{
    QFETCH(QString, holder);
    QFETCH(RecordFailure, failure);
    connectAs(QStringLiteral("held"));
    std::unique_ptr<RecordFileHolder> other;
    std::unique_ptr<StalledDisk> stall;
    QObject receiver;
    if (holder == QLatin1String("another program")) {
        other = std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, environment->passPhrase(), 60000);
        QVERIFY(other->isHolding());
    } else {
        QVERIFY(keepOnKeeper(QStringLiteral("Kept before the disk stalls.")));
        stall = std::make_unique<StalledDisk>();
        EssayDraftKeeper::keep(paperId, {QStringLiteral("Typed as the disk stalls."), 800}, &receiver,
                               [](const EssayDraftKeeper::KeepEnd &) {});
        QTRY_VERIFY(stall->heldCount() > 0); // in its commit, holding the file whole
    }

    QList<RecordWrite> reads;
    DebugCapture capture;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        for (int read = 0; read < 3; ++read) {
            reads << readRecordRows(QStringLiteral("select TestName from Test where TestId = ?"), {paperId},
                                    [](const QSqlQuery &) {});
        }
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, [&loop] { loop.exit(1); }); // against a hang only
    const int ended = loop.exec();
    const int heldFailures = capture.count(QStringLiteral("database is locked"));
    const int notWaited = capture.count(QStringLiteral("database is locked (not waited for)"));
    if (stall)
        stall->release();
    other.reset();
    EssayDraftKeeper::finish();

    QCOMPARE(ended, 0);
    QCOMPARE(reads.size(), 3);
    for (const RecordWrite &read : reads) {
        QVERIFY(!read);
        QCOMPARE(read.failure, failure);
    }
    QCOMPARE(heldFailures, 3);
    QCOMPARE(notWaited, 2);
    // The press is over once control is back in its loop.
    QTRY_VERIFY(!RecordStall::active());
}

QTEST_MAIN(tst_recordwrites)
#include "tst_recordwrites.moc"
