// One step of the word drill (Next: the list brought up to date, the next
// word and its meaning shown and painted) on a built-in list of 20,000
// words against one of 200. Rounds alternate between the two lists; each
// round opens a drill and times a run of steps. Prints min/median/max of
// the steps' medians and their ratio (goal: at most 1.5).
//
// Usage: bench_drill [rounds | --quick]

#include "bench/benchkit.h"

#include "rules/drillstate.h"
#include "store/appconfig.h"
#include "store/recorddatabase.h"
#include "ui/uistate.h"
#include "vocabulary/worddrill.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const char kPass[] = "bench-pass";

bool fillDrill(QSqlQuery &query, int words)
{
    query.prepare(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO Dictionary (Name, Paraphrasing, Biaoji, Shanchu) "
                       "SELECT 'word' || i, 'n. the meaning of word ' || i, '', '' FROM n"));
    query.addBindValue(words);
    return query.exec();
}

// The median of `steps` Next clicks in a freshly opened drill; -1 when the
// drill did not move as it should.
double timeSteps(int steps)
{
    DrillState::position = 0;
    auto *drill = new BeiDanCi(nullptr);
    drill->show();
    QApplication::processEvents();
    auto *next = drill->findChild<QPushButton *>(QStringLiteral("nextButton"));
    std::vector<double> samples;
    QElapsedTimer clock;
    for (int i = 0; i < steps; ++i) {
        clock.start();
        next->click();
        drill->repaint();
        samples.push_back(clock.nsecsElapsed() / 1e6);
    }
    const bool moved =
        DrillState::position == steps && drill->wordText() == QStringLiteral("word%1").arg(steps + 1);
    drill->close();
    QApplication::processEvents();
    return moved ? benchMedian(samples) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    benchUseOffscreen();
    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 5);
    const int sizes[2] = {200, quick ? 2000 : 20000};
    const int steps = quick ? 10 : 100;
    QApplication app(argc, argv);
    benchPrepareProgram();

    QTemporaryDir dir;
    QString paths[2];
    for (int i = 0; i < 2; ++i) {
        paths[i] = dir.filePath(QStringLiteral("drill%1.db").arg(sizes[i]));
        if (!createBenchRecords(paths[i], QString::fromLatin1(kPass),
                                [&](QSqlQuery &q) { return fillDrill(q, sizes[i]); }))
            return 1;
    }

    std::vector<double> times[2];
    for (int r = 0; r < rounds + 1; ++r) {
        for (int i = 0; i < 2; ++i) {
            closeRecordDatabase();
            benchOpenRecords(paths[i], QString::fromLatin1(kPass));
            const double ms = timeSteps(steps);
            if (ms < 0) {
                std::fprintf(stderr, "the drill did not step through its list\n");
                return 1;
            }
            if (r > 0) // the first round warms caches and fonts
                times[i].push_back(ms);
        }
    }
    const BenchFigures s = benchFiguresOf(times[0]), l = benchFiguresOf(times[1]);
    std::printf(
        "word drill, one Next (median of %d steps), %d rounds: %d words %.3f ms (min %.3f, max %.3f), "
        "%d words %.3f ms (min %.3f, max %.3f), ratio %.2f (goal <= 1.5)\n",
        steps, rounds, sizes[0], s.median, s.min, s.max, sizes[1], l.median, l.min, l.max,
        s.median > 0 ? l.median / s.median : 0.0);
    return 0;
}
