// The first entry after an update on a long history: 50,000 mock-test
// questions, every one answered wrongly and carrying a 4 KB explanation,
// in a record file made before the books' and the figures' indexes (and
// still holding those of an earlier version). Mock Test is clicked on the
// home screen, once with a current marker (the indexes are built) and once
// with an older one (the migration runs), and the paper list is waited for
// until it is painted. Prints, as min/median/max:
// - the longest stall of the GUI thread's event loop (a 10 ms timer's
//   longest gap) while the records are prepared, and its ratio to the goal
//   (at most 100 ms), beside the longest stall up to the painted list (the
//   list's own build included);
// - the whole wait, from the click to the painted list;
// - the work itself, the program's provisioning on its thread from its
//   start to its end delivered;
// - for the index path, the same work done by the sqlcipher shell on a
//   copy of the same file (the same statements, committed as the program
//   commits them, the key derived as the program derives it) and
//   "work vs shell ratio: median X (min A, max B)" (goal: at most 1.3).
//
// Usage: bench_firstentry [rounds | --quick]

#include "bench/benchkit.h"

#include "app/homescreen.h"
#include "mocktest/paperlist.h"
#include "store/recorddatabasefiles.h"
#include "store/recordmigration.h"
#include "store/recordpreparation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace {

const char kPass[] = "bench-pass";
const double kGoalMs = 100;
const double kShellRatioGoal = 1.3;

// The event loop's longest stall: the longest gap between the ticks of a
// 10 ms timer, the one still open included, and how long it was before
// mark() (the work's part, before the list is built).
class GapMeter : public QObject
{
public:
    GapMeter()
    {
        clock.start();
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - lastTick);
            lastTick = now;
        });
        timer.start();
    }
    qint64 longestMs() const { return std::max(longest, clock.elapsed() - lastTick); }
    // The longest closed gap so far.
    void mark() { marked = longest; }
    qint64 markedMs() const { return marked; }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    qint64 marked = -1;
};

// Done once the first paper list shown and all its visible children have
// been painted.
class ListPaintWatch : public QObject
{
public:
    bool painted() const { return done; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (done || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && !list && qobject_cast<test_list *>(widget)) {
            list = widget;
            if (gaps)
                gaps->mark();
        }
        if (event->type() != QEvent::Paint || !list || widget->window() != list)
            return false;
        paintedWidgets.insert(widget);
        if (!paintedWidgets.contains(list))
            return false;
        for (QWidget *child : list->findChildren<QWidget *>()) {
            if (child->isVisible() && !child->visibleRegion().isEmpty() && child != widget
                && !paintedWidgets.contains(child))
                return false;
        }
        done = true;
        return false;
    }

    QWidget *list = nullptr;
    GapMeter *gaps = nullptr; // marked when the list shows

private:
    QSet<QWidget *> paintedWidgets;
    bool done = false;
};

// The older record file: every question answered wrongly, one in five
// collected, the explanations 4 KB long; the indexes of the books, the
// figures and the word and sentence lists not there yet, those of the
// version before them still there.
bool makeOlderRecords(const QString &path)
{
    return changeBenchBank(path, QLatin1String(kPass), [](QSqlQuery &q) {
        for (const QString &index : RecordSchema::indexNames()) {
            if ((index.endsWith(QLatin1String("_Progress")) || index.endsWith(QLatin1String("_WrongBook"))
                 || index.endsWith(QLatin1String("_CollectBook")) || index.endsWith(QLatin1String("_Listed")))
                && !q.exec(QStringLiteral("drop index %1").arg(index)))
                return false;
        }
        if (!q.exec(
                QStringLiteral("update TestContext set Answered = '已做', PersonalAnswer = 'Z', Wrong = '1', "
                               "Collect = case when Q_number % 5 = 0 then '收藏' else '' end, "
                               "Solution = substr(coalesce(Solution, '') || printf('%4096s', ''), 1, 4096)")))
            return false;
        if (!q.exec(QStringLiteral("create index idx_TestContext_Shown on TestContext (TestId, Answered)"))
            || !q.exec(
                QStringLiteral("create index idx_TestContext_Answers on TestContext (TestId, "
                               "PersonalAnswer, TrueAnswer, QuestionType) where PersonalAnswer <> ''")))
            return false;
        for (const char *table : {"TestContext", "TestContext_R", "TestContext_W", "TestContext_M"}) {
            if (!q.exec(QStringLiteral("create index idx_%1_Wrong on %1 (Wrong)").arg(QLatin1String(table)))
                || !q.exec(
                    QStringLiteral("create index idx_%1_Collect on %1 (Collect)").arg(QLatin1String(table))))
                return false;
        }
        return true;
    });
}

struct Entry
{
    double preparingStallMs = -1; // longest gap from the click to the end of the work
                                  // (up to the last tick before the list was built)
    double wholeStallMs = -1;     // longest gap from the click to the painted list
    double paintedMs = -1;        // from the click to the painted list
};

// Turns the event loop until `done` or `ms` have passed, asleep between
// events as the program's own loop is. (processEvents() with a time limit
// never sleeps: it drops WaitForMoreEvents and spins, taking a core from
// the work waited for; the GUI-thread version never turned the loop while
// it worked.)
bool turnLoopUntil(const std::function<bool()> &done, qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // so that the time limit is seen without other events
    wake.start(50);
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// A fresh copy of `older` in the program's place, marked with `marker`,
// on the disk as a candidate's records are: the copy's writing does not
// fall to the first sync of the work timed next.
bool freshRecords(const QString &older, const QString &marker)
{
    QFile::remove(AppConfig::recordDbPath);
    QFile::remove(RecordMigration::backupFilePath(AppConfig::recordDbPath));
    return QFile::copy(older, AppConfig::recordDbPath) && syncFile(AppConfig::recordDbPath)
           && writeVersionMarker(AppConfig::versionMarkerPath(), marker);
}

// One entry on a fresh copy of `older` with `marker`.
Entry enterOnce(const QString &older, const QString &marker)
{
    Entry entry;
    if (!freshRecords(older, marker))
        return entry;

    auto *home = new MainWindow(nullptr);
    QElapsedTimer shown;
    shown.start();
    turnLoopUntil([home] { return home->windowHandle() && home->windowHandle()->isExposed(); }, 20000);
    // The first paint and what it starts (the notice's request) are over.
    turnLoopUntil([&shown] { return shown.elapsed() >= 300; }, 300);
    ListPaintWatch paint;
    qApp->installEventFilter(&paint);
    GapMeter gaps;
    paint.gaps = &gaps;
    QElapsedTimer clock;
    clock.start();
    home->findChild<QPushButton *>(QStringLiteral("testButton"))->click();
    turnLoopUntil([&paint] { return paint.painted(); }, 600000);
    if (paint.painted()) {
        entry.paintedMs = clock.nsecsElapsed() / 1e6;
        entry.preparingStallMs = double(gaps.markedMs());
        entry.wholeStallMs = double(gaps.longestMs());
    }
    qApp->removeEventFilter(&paint);
    if (paint.list) {
        paint.list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    closeRecordDatabase();
    return entry;
}

// The program's provisioning of a fresh copy on its thread, from its start
// to its end delivered, in ms; -1 when it failed.
double workOnce(const QString &older, const QString &marker)
{
    if (!freshRecords(older, marker))
        return -1;
    QObject receiver;
    bool ended = false;
    bool listOpens = false;
    double ms = -1;
    QElapsedTimer clock;
    clock.start();
    RecordPreparation::start(&receiver, [&](ProvisionOutcome outcome, const QString &) {
        ms = clock.nsecsElapsed() / 1e6;
        ended = true;
        listOpens = provisionLetsListOpen(outcome);
    });
    turnLoopUntil([&ended] { return ended; }, 600000);
    return listOpens ? ms : -1;
}

// What the program's provisioning does to the indexes of `older`: drop the
// retired ones it has, then make those of RecordSchema it lacks, with the
// statements the bank builder made them with (the bank has them all), each
// group committed once as the program does. As a script for the shell.
QByteArray indexScript(const QString &bank, const QString &older)
{
    QSet<QString> present;
    QHash<QString, QString> made;
    const auto readIndexes = [](const QString &path, const std::function<void(QSqlQuery &)> &row) {
        return changeBenchBank(path, QLatin1String(kPass), [&row](QSqlQuery &q) {
            if (!q.exec(QStringLiteral("select name, sql from sqlite_master where type = 'index'")))
                return false;
            while (q.next())
                row(q);
            return true;
        });
    };
    if (!readIndexes(older, [&present](QSqlQuery &q) { present.insert(q.value(0).toString()); })
        || !readIndexes(bank,
                        [&made](QSqlQuery &q) { made.insert(q.value(0).toString(), q.value(1).toString()); }))
        return QByteArray();
    QString script = QStringLiteral("PRAGMA key = '%1';\nBEGIN;\n").arg(QLatin1String(kPass));
    for (const QString &index : RecordSchema::retiredIndexNames()) {
        if (present.contains(index))
            script += QStringLiteral("DROP INDEX IF EXISTS %1;\n").arg(index);
    }
    script += QStringLiteral("COMMIT;\nBEGIN;\n");
    for (const QString &index : RecordSchema::indexNames()) {
        if (!present.contains(index) && made.contains(index))
            script += made.value(index) + QStringLiteral(";\n");
    }
    script += QStringLiteral("COMMIT;\n");
    return script.toUtf8();
}

// The shell's run of `script` on a fresh copy of `older`, in ms; -1 when it
// failed.
double shellOnce(const QString &older, const QByteArray &script)
{
    if (!freshRecords(older, QString()))
        return -1;
    QProcess shell;
    QElapsedTimer clock;
    clock.start();
    shell.start(QStringLiteral("sqlcipher"), {QStringLiteral("-bail"), AppConfig::recordDbPath});
    if (!shell.waitForStarted(10000))
        return -1;
    shell.write(script);
    shell.closeWriteChannel();
    if (!shell.waitForFinished(600000) || shell.exitStatus() != QProcess::NormalExit
        || shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlcipher: %s\n", shell.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

QString figuresText(const std::vector<double> &values, int decimals = 0)
{
    const BenchFigures f = benchFiguresOf(values);
    return QStringLiteral("min %1 median %2 max %3")
        .arg(f.min, 0, 'f', decimals)
        .arg(f.median, 0, 'f', decimals)
        .arg(f.max, 0, 'f', decimals);
}

} // namespace

int main(int argc, char **argv)
{
    benchUseOffscreen();
    QApplication app(argc, argv);
    benchPrepareProgram();
    benchQuietChatter();
    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 3);
    const int papers = quick ? 5 : 625; // 80 questions each

    QTemporaryDir dir;
    QTextStream out(stdout);
    AppConfig::appDir = dir.filePath(QStringLiteral("install"));
    AppConfig::appDataDir = dir.filePath(QStringLiteral("appdata"));
    AppConfig::dbPassPhrase = QLatin1String(kPass);
    const QString bank = buildBenchBank(AppConfig::appDir, {papers, 0}, QLatin1String(kPass));
    if (bank.isEmpty())
        return 1;
    AppConfig::setDatabasePaths();
    if (QDir::cleanPath(bank) != QDir::cleanPath(AppConfig::shippedDbPath)) {
        std::fprintf(stderr, "the bench bank is not where the program looks for it\n");
        return 1;
    }
    QDir().mkpath(AppConfig::recordFolder());
    const QString older = dir.filePath(QStringLiteral("older.db"));
    if (!QFile::copy(bank, older) || !makeOlderRecords(older))
        return 1;
    out << "older record file: " << QFileInfo(older).size() / (1024 * 1024) << " MB, " << papers * 80
        << " answered questions\n";
    out.flush();

    const QString current = versionDigits(AppConfig::softVersion);
    const bool shellThere = !QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty();
    const QByteArray script = indexScript(bank, older);
    if (script.isEmpty())
        return 1;
    struct Case
    {
        const char *title;
        QString marker;
        bool againstShell;
    };
    for (const Case &c : {Case{"indexes (current marker)", current, true},
                          Case{"migration (older marker)", QStringLiteral("100"), false}}) {
        std::vector<double> preparing;
        std::vector<double> whole;
        std::vector<double> painted;
        std::vector<double> work;
        std::vector<double> shell;
        std::vector<double> ratios;
        for (int i = 0; i < rounds; ++i) {
            const Entry entry = enterOnce(older, c.marker);
            if (entry.paintedMs < 0) {
                std::fprintf(stderr, "%s: the paper list did not open\n", c.title);
                return 1;
            }
            preparing.push_back(entry.preparingStallMs);
            whole.push_back(entry.wholeStallMs);
            painted.push_back(entry.paintedMs);
            const double ms = workOnce(older, c.marker);
            if (ms < 0) {
                std::fprintf(stderr, "%s: the records were not prepared\n", c.title);
                return 1;
            }
            work.push_back(ms);
            if (c.againstShell && shellThere) {
                const double bare = shellOnce(older, script);
                if (bare <= 0)
                    return 1;
                shell.push_back(bare);
                ratios.push_back(ms / bare);
            }
        }
        const BenchFigures p = benchFiguresOf(preparing);
        const BenchFigures w = benchFiguresOf(whole);
        out << c.title << ":\n";
        out << QStringLiteral("  longest stall while preparing ms: %1 (ratio to the %2 ms goal: %3)\n")
                   .arg(figuresText(preparing))
                   .arg(kGoalMs, 0, 'f', 0)
                   .arg(p.median / kGoalMs, 0, 'f', 2);
        out << QStringLiteral("  longest stall up to the painted list ms: %1 (ratio %2)\n")
                   .arg(figuresText(whole))
                   .arg(w.median / kGoalMs, 0, 'f', 2);
        out << QStringLiteral("  click to painted list ms: %1\n").arg(figuresText(painted));
        out << QStringLiteral("  work ms: %1\n").arg(figuresText(work));
        if (c.againstShell && !shellThere)
            out << "  the sqlcipher shell is not installed: no comparison\n";
        if (!ratios.empty()) {
            const BenchFigures r = benchFiguresOf(ratios);
            out << QStringLiteral("  sqlcipher shell, the same index work ms: %1\n").arg(figuresText(shell));
            out << QStringLiteral("  work vs shell ratio: median %1 (min %2, max %3) (goal at most %4)\n")
                       .arg(r.median, 0, 'f', 2)
                       .arg(r.min, 0, 'f', 2)
                       .arg(r.max, 0, 'f', 2)
                       .arg(kShellRatioGoal, 0, 'f', 1);
        }
        out.flush();
    }
    return 0;
}
