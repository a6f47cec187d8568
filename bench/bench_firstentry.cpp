// The first entry after an update on a long history: 50,000 mock-test
// questions, every one answered wrongly and carrying a 4 KB explanation,
// in a record file made before the books' and the figures' indexes (and
// still holding those of an earlier version). Mock Test is clicked on the
// home screen and the longest stall of the GUI thread's event loop (a 10 ms
// timer's longest gap) is taken until the paper list is painted: once with
// a current marker (the indexes are built) and once with an older one (the
// migration runs). Prints min/median/max of the longest stall while the
// records are prepared and the ratio of its median to the goal (at most
// 100 ms), beside the longest stall up to the painted list (the list's own
// build included) and the length of the work.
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
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QWindow>
#include <QTextStream>

#include <algorithm>
#include <QTimer>

namespace {

const char kPass[] = "bench-pass";
const double kGoalMs = 100;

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
    double workMs = -1;           // from the click to the end of the work (and the list's build)
};

// One entry on a fresh copy of `older` with `marker`.
Entry enterOnce(const QString &older, const QString &marker)
{
    Entry entry;
    QFile::remove(AppConfig::recordDbPath);
    QFile::remove(RecordMigration::backupFilePath(AppConfig::recordDbPath));
    if (!QFile::copy(older, AppConfig::recordDbPath)
        || !writeVersionMarker(AppConfig::versionMarkerPath(), marker))
        return entry;

    auto *home = new MainWindow(nullptr);
    QElapsedTimer shown;
    shown.start();
    while (!(home->windowHandle() && home->windowHandle()->isExposed()) && shown.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The first paint and what it starts (the notice's request) are over.
    while (shown.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ListPaintWatch paint;
    qApp->installEventFilter(&paint);
    GapMeter gaps;
    paint.gaps = &gaps;
    QElapsedTimer clock;
    clock.start();
    home->findChild<QPushButton *>(QStringLiteral("testButton"))->click();
    while (RecordPreparation::isRunning() && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    entry.workMs = clock.nsecsElapsed() / 1e6;
    while (!paint.painted() && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (paint.painted()) {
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
    struct Case
    {
        const char *title;
        QString marker;
    };
    for (const Case &c :
         {Case{"indexes (current marker)", current}, Case{"migration (older marker)", "100"}}) {
        std::vector<double> preparing;
        std::vector<double> whole;
        std::vector<double> work;
        for (int i = 0; i < rounds; ++i) {
            const Entry entry = enterOnce(older, c.marker);
            if (entry.wholeStallMs < 0) {
                std::fprintf(stderr, "%s: the paper list did not open\n", c.title);
                return 1;
            }
            preparing.push_back(entry.preparingStallMs);
            whole.push_back(entry.wholeStallMs);
            work.push_back(entry.workMs);
        }
        const BenchFigures p = benchFiguresOf(preparing);
        const BenchFigures w = benchFiguresOf(whole);
        const BenchFigures k = benchFiguresOf(work);
        out << c.title << ":\n";
        out << QStringLiteral("  longest stall while preparing ms: min %1 median %2 max %3 (ratio to the "
                              "%4 ms goal: %5)\n")
                   .arg(p.min, 0, 'f', 0)
                   .arg(p.median, 0, 'f', 0)
                   .arg(p.max, 0, 'f', 0)
                   .arg(kGoalMs, 0, 'f', 0)
                   .arg(p.median / kGoalMs, 0, 'f', 2);
        out << QStringLiteral(
                   "  longest stall up to the painted list ms: min %1 median %2 max %3 (ratio %4)\n")
                   .arg(w.min, 0, 'f', 0)
                   .arg(w.median, 0, 'f', 0)
                   .arg(w.max, 0, 'f', 0)
                   .arg(w.median / kGoalMs, 0, 'f', 2);
        out << QStringLiteral("  work ms: min %1 median %2 max %3\n")
                   .arg(k.min, 0, 'f', 0)
                   .arg(k.median, 0, 'f', 0)
                   .arg(k.max, 0, 'f', 0);
        out.flush();
    }
    return 0;
}
