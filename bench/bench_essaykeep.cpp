// How long keeping the essay's draft holds the essay screen up while the
// candidate types (goal: never more than 100 ms): the longest gap between
// the ticks of a 10 ms timer on the GUI thread while keys are typed into
// the essay, one every 50 ms,
// - while another process holds the record file (longer than a keep waits
//   for it, so keeps wait and fail),
// - while keeps fail at once (a read-only record file),
// - while the essay is 68 KB long.
// Also counts the keys that did not land in the essay and the boxes that
// came over it (closed as they come). Prints min/median/max over the rounds
// and the worst stall's ratio to the goal.
//
// And what an essay left standing writes: the bytes the process hands to
// write() (the record file and its journal; "wchar" of /proc/self/io) a
// minute while nothing is typed and only the clock is kept, for a 2 KB and
// a 200 KB essay, and their ratio (goal: at most 1.5, the clock's cost
// whatever the essay's length).
//
// Usage: bench_essaykeep [rounds | --quick]
//        bench_essaykeep --hold <file> <pass phrase> <ms>   (the holding process)

#include "bench/benchkit.h"

#include "mocktest/essayscreen.h"
#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/essaydraftstore.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "store/sectionorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char kPass[] = "bench-pass";
const double goalMs = 100.0;

// The holding process: an exclusive lock on the file for `ms`.
int holdFile(const QString &path, const QString &passPhrase, int ms)
{
    registerSqliteCipherDriver();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(recordDriverName), QStringLiteral("hold"));
        db.setDatabaseName(path);
        db.setPassword(passPhrase);
        QSqlQuery query(db);
        if (!db.open() || !query.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            std::printf("failed\n");
            return 1;
        }
        std::printf("held\n");
        std::fflush(stdout);
        QThread::msleep(static_cast<unsigned long>(ms));
        query.exec(QStringLiteral("COMMIT"));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hold"));
    return 0;
}

struct Run
{
    double longestGapMs = 0;
    int keysTyped = 0;
    int keysLost = 0;
    int boxes = 0;
};

test_xiezuo *openEssay()
{
    ExamSession::testId = 1;
    ExamSession::testName = QStringLiteral("Paper");
    ExamSession::testKind = QStringLiteral("1");
    ExamSession::activeOrder = defaultSectionOrders[0];
    ExamSession::position = 1;
    ExamSession::questionNumber = 1;
    ExamSession::clockSeconds = 1799;
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::browseMode = 0;
    auto *screen = new test_xiezuo(nullptr);
    screen->show();
    return screen;
}

// Types a key every 50 ms into the essay for `ms` and watches the event
// loop meanwhile; boxes that come are closed and counted.
Run typeAndWatch(QTextEdit *editor, int ms)
{
    Run run;
    const int before = editor->toPlainText().size();
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        run.longestGapMs = std::max(run.longestGapMs, double(now - lastTick));
        lastTick = now;
    });
    QTimer keys;
    keys.setInterval(50);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            ++run.boxes;
            box->close();
            return;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor, &press);
        QApplication::sendEvent(editor, &release);
        ++run.keysTyped;
    });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    watch.start();
    keys.start();
    loop.exec();
    const qint64 now = clock.elapsed();
    run.longestGapMs = std::max(run.longestGapMs, double(now - lastTick));
    run.keysLost = run.keysTyped - (editor->toPlainText().size() - before);
    return run;
}

// Leaves the essay (OK to a question that it is not kept) and lets its
// last keep end.
void closeEssay(QPointer<test_xiezuo> screen)
{
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
                if (button->objectName() == QLatin1String("btnOk"))
                    button->click();
            }
        }
    });
    answer.start();
    QElapsedTimer waited;
    waited.start();
    // Closed, the screen is deleted later; it is done once it has gone
    // from the screen.
    while (screen && screen->isVisible() && !waited.hasExpired(15000)) {
        screen->close();
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    delete screen.data();
    QApplication::processEvents();
    closeRecordDatabase();
}

// Bytes this process has handed to write() so far, -1 when unknown.
qint64 bytesWrittenSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// Opens the records with no draft of the paper: a round types into an
// empty essay, whatever the round before left.
void openRecordsWithoutDraft(const QString &path)
{
    benchOpenRecords(path, QString::fromLatin1(kPass));
    EssayDraftKeeper::finish();
    EssayDraftKeeper::settle(1, 0, nullptr, {}); // nothing under way after finish()
    EssayDraftStore::dropDraft(1);
}

// Runs the event loop for `ms`.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The bytes written a minute while `essay` stands on the screen for
// `idleMs` and nothing is typed, once it is kept; -1 when it was not kept.
double idleBytesPerMinute(const QString &path, const QString &essay, int idleMs)
{
    openRecordsWithoutDraft(path);
    QPointer<test_xiezuo> screen = openEssay();
    auto *editor = screen->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
    editor->setPlainText(essay);
    editor->moveCursor(QTextCursor::End);
    QElapsedTimer waited;
    waited.start();
    bool kept = false;
    while (!kept && !waited.hasExpired(15000)) {
        runFor(200);
        EssayDraftKeeper::finish();
        const EssayDraftRead read = EssayDraftStore::readDraft(1);
        kept = read.found() && read->essay == essay;
    }
    double perMinute = -1;
    if (kept) {
        const qint64 before = bytesWrittenSoFar();
        runFor(idleMs);
        EssayDraftKeeper::finish();
        const qint64 after = bytesWrittenSoFar();
        if (before >= 0 && after >= before)
            perMinute = double(after - before) * 60000.0 / idleMs;
    }
    closeEssay(screen);
    return perMinute;
}

void printIdle(const std::vector<double> &small, const std::vector<double> &large)
{
    const BenchFigures s = benchFiguresOf(small);
    const BenchFigures l = benchFiguresOf(large);
    std::printf("idle essay, bytes written a minute:          2 KB min %.0f, median %.0f, max %.0f; "
                "200 KB min %.0f, median %.0f, max %.0f; ratio %.2f (goal <= 1.5)\n",
                s.min, s.median, s.max, l.min, l.median, l.max, s.median > 0 ? l.median / s.median : -1.0);
}

void print(const char *what, const std::vector<Run> &runs)
{
    std::vector<double> gaps;
    int lost = 0;
    int boxes = 0;
    int typed = 0;
    for (const Run &run : runs) {
        gaps.push_back(run.longestGapMs);
        lost += run.keysLost;
        boxes += run.boxes;
        typed += run.keysTyped;
    }
    const BenchFigures figures = benchFiguresOf(gaps);
    std::printf(
        "%-44s longest stall min %.0f ms, median %.0f ms, max %.0f ms; ratio %.2f to the %.0f ms goal "
        "(goal <= 1); keys lost %d of %d, boxes %d\n",
        what, figures.min, figures.median, figures.max, figures.max / goalMs, goalMs, lost, typed, boxes);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        return holdFile(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    benchUseOffscreen();
    QApplication app(argc, argv);
    benchQuietChatter();
    benchPrepareProgram();
    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 3);
    // Longer than a keep waits for a held file (5 s), so keeps also fail.
    const int holdMs = quick ? 1500 : 6500;
    const int typeMs = quick ? 1000 : 4000;

    QTemporaryDir dir;
    const QString path =
        buildBenchBank(dir.filePath(QStringLiteral("bank")), {1, 0}, QString::fromLatin1(kPass));
    if (path.isEmpty())
        return 1;

    // Longer than one keep of the clock alone (every 5 s of the clock).
    const int idleMs = quick ? 6000 : 30000;
    const auto essayOf = [](int bytes) {
        return QString(bytes, QLatin1Char('x'))
            .replace(QStringLiteral("xxxxxxxx"), QStringLiteral("A word. "));
    };
    const QString essay2k = essayOf(2 * 1024);
    const QString essay200k = essayOf(200 * 1024);

    std::vector<Run> held, failing, large;
    std::vector<double> idleSmall, idleLarge;
    for (int round = 0; round < rounds; ++round) {
        // Nothing typed: only the clock is kept.
        idleSmall.push_back(idleBytesPerMinute(path, essay2k, idleMs));
        idleLarge.push_back(idleBytesPerMinute(path, essay200k, idleMs));
        // Held by another process while the candidate types.
        {
            openRecordsWithoutDraft(path);
            QPointer<test_xiezuo> screen = openEssay();
            auto *editor = screen->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
            QProcess holder;
            holder.start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--hold"), path, QString::fromLatin1(kPass),
                          QString::number(holdMs)});
            if (!holder.waitForReadyRead(10000) || !holder.readAllStandardOutput().startsWith("held")) {
                std::fprintf(stderr, "the record file could not be held\n");
                return 1;
            }
            held.push_back(typeAndWatch(editor, holdMs + 500));
            holder.waitForFinished(10000);
            closeEssay(screen);
        }
        // Every keep refused at once.
        {
            openRecordsWithoutDraft(path);
            AppConfig::database.close();
            AppConfig::database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QPointer<test_xiezuo> screen = openEssay();
            auto *editor = screen->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
            failing.push_back(typeAndWatch(editor, typeMs));
            closeEssay(screen);
        }
        // A 68 KB essay kept as it grows.
        {
            openRecordsWithoutDraft(path);
            QPointer<test_xiezuo> screen = openEssay();
            auto *editor = screen->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
            editor->setPlainText(essayOf(68 * 1024));
            editor->moveCursor(QTextCursor::End);
            large.push_back(typeAndWatch(editor, typeMs));
            closeEssay(screen);
        }
    }
    print("keeps wait on a record file another holds:", held);
    print("keeps refused (read-only record file):", failing);
    print("keeps of a 68 KB essay:", large);
    printIdle(idleSmall, idleLarge);
    return 0;
}
