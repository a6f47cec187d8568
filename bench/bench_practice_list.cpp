// Cost of opening the practice list on a section of 1000 sets against one
// of 100 sets, both banks made by the bank builder from the demo sources
// with --scale-copies (500 and 50 copies of the two reading sets). The list
// reads its figures with grouped queries, so the cost should follow the
// sets shown and stay within ten times and a little. Prints min, median and
// max per bank and the ratio of the medians (goal: <= 12).
//
// Usage: bench_practice_list [rounds | --quick]

#include "app/appconfig.h"
#include "app/listtableview.h"
#include "app/examsession.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"
#include "bench/benchkit.h"
#include "practice/practice_list.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char kPass[] = "bench-pass";

// Milliseconds to build the list on the reading section, rows and all.
double openList(const QString &path, int *rows)
{
    ExamSession::section = QStringLiteral("Reading");
    benchOpenRecords(path, QString::fromLatin1(kPass));
    QElapsedTimer clock;
    clock.start();
    auto *list = new practice_list(nullptr);
    const double ms = clock.nsecsElapsed() / 1e6;
    *rows = list->currentTable()->model()->rowCount();
    delete list;
    closeRecordDatabase();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    benchUseOffscreen();
    QApplication app(argc, argv);
    benchPrepareProgram();
    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 7);

    QTemporaryDir dir;
    // Quick mode only checks that the benchmark still runs.
    const QString hundred = buildBenchBank(dir.filePath(QStringLiteral("hundred")), {0, quick ? 5 : 50},
                                           QString::fromLatin1(kPass));
    const QString thousand = buildBenchBank(dir.filePath(QStringLiteral("thousand")), {0, quick ? 50 : 500},
                                            QString::fromLatin1(kPass));
    if (hundred.isEmpty() || thousand.isEmpty())
        return 1;

    int rowsSmall = 0;
    int rowsLarge = 0;
    openList(hundred, &rowsSmall);
    openList(thousand, &rowsLarge);
    std::vector<double> small, large;
    // Alternating, so a busy machine weighs on both alike.
    for (int r = 0; r < rounds; ++r) {
        small.push_back(openList(hundred, &rowsSmall));
        large.push_back(openList(thousand, &rowsLarge));
    }
    const BenchFigures s = benchFiguresOf(small);
    const BenchFigures l = benchFiguresOf(large);
    std::printf("practice list, %d sets: min %.1f ms, median %.1f ms, max %.1f ms\n", rowsSmall, s.min, s.median,
                s.max);
    std::printf("practice list, %d sets: min %.1f ms, median %.1f ms, max %.1f ms\n", rowsLarge, l.min, l.median,
                l.max);
    std::printf("ratio of the medians %.2f (goal <= 12)\n", l.median / s.median);
    return 0;
}
