// Cost of Next in the practice runner (store the answer, confirm, load and
// render the next question) in a bank with every practice set once against
// one with 100 copies of every set, both made by the bank builder from the
// demo sources (--scale-copies 1 and 100). A question load reads only its
// own rows, so the ratio should stay near 1. Prints min, median and max per
// bank and the ratio of the medians (goal: <= 1.2).
//
// Usage: bench_practice_runner [rounds | --quick]

#include "bench/benchkit.h"
#include "practice/practicerunner.h"
#include "question/questionview.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "ui/uistate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char kPass[] = "bench-pass";

// One round: a runner on the first reading set, then Next through it up to
// its last question (the completion is not part of the measure).
void measureRound(const QString &path, int testId, std::vector<double> *samples)
{
    ExamSession::section = QStringLiteral("Reading");
    ExamSession::testId = testId;
    ExamSession::testName = QStringLiteral("Set");
    ExamSession::questionNumber = 1;
    ExamSession::listOrigin = QStringLiteral("practice_List");
    benchOpenRecords(path, QString::fromLatin1(kPass));
    auto *runner = new practice(nullptr);
    runner->show();
    const int total = ExamSession::locationTotal.toInt();
    QElapsedTimer clock;
    for (int n = 1; n < total; ++n) {
        clock.start();
        runner->questionView()->findChild<QPushButton *>(QStringLiteral("B"))->click();
        runner->findChild<QPushButton *>(QStringLiteral("nextButton"))->click();
        samples->push_back(clock.nsecsElapsed() / 1e6);
    }
    delete runner;
    closeRecordDatabase();
}

} // namespace

int main(int argc, char **argv)
{
    benchUseOffscreen();
    QApplication app(argc, argv);
    benchPrepareProgram();
    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 15);

    QTemporaryDir dir;
    const QString one =
        buildBenchBank(dir.filePath(QStringLiteral("one")), {0, 1}, QString::fromLatin1(kPass));
    // Quick mode only checks that the benchmark still runs.
    const int copies = quick ? 5 : 100;
    const QString hundred =
        buildBenchBank(dir.filePath(QStringLiteral("hundred")), {0, copies}, QString::fromLatin1(kPass));
    if (one.isEmpty() || hundred.isEmpty())
        return 1;
    const BenchYesClicker confirmer;

    // The last set of the large bank sits behind all the copies. Rounds
    // alternate, so a busy machine weighs on both alike.
    std::vector<double> warmUp, small, large;
    measureRound(one, 1, &warmUp);
    const int lastSet = 2 * copies;
    measureRound(hundred, lastSet, &warmUp);
    for (int r = 0; r < rounds; ++r) {
        measureRound(one, 1, &small);
        measureRound(hundred, lastSet, &large);
    }
    const BenchFigures s = benchFiguresOf(small);
    const BenchFigures l = benchFiguresOf(large);
    std::printf("Next, every set once:   min %.2f ms, median %.2f ms, max %.2f ms\n", s.min, s.median, s.max);
    std::printf("Next, 100 copies:       min %.2f ms, median %.2f ms, max %.2f ms\n", l.min, l.median, l.max);
    std::printf("ratio of the medians %.2f (goal <= 1.2)\n", l.median / s.median);
    return 0;
}
