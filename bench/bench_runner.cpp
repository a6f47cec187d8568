// Cost of the mock-test runner's question work in a bank of 1 paper and in
// one of 100 papers (both made by the bank builder from the demo sources):
// opening the runner on a question (load and render) and the Next hand-over
// (store the answer, confirm, load and render the next question). Prints the
// 100/1 ratios (goal: <= 1.2).
//
// Usage: bench_runner [rounds | --quick]

#include "bench/benchkit.h"

#include "mocktest/examrunner.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "ui/uistate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const char kPass[] = "bench-pass";

void pointAt(int testId, int position)
{
    ExamSession::testId = testId;
    ExamSession::testName = QStringLiteral("Paper");
    ExamSession::testKind = QStringLiteral("1");
    ExamSession::activeOrder = defaultSectionOrders[0];
    ExamSession::position = position;
    ExamSession::questionNumber = position;
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::clockSeconds = 3000;
}

struct Samples
{
    std::vector<double> open; // construct the runner on a question (load and render)
    std::vector<double> next; // store an answer, confirm Next, load and render the next question
};

// One round: open a runner on question 50 and move on 20 times.
void measureRound(const QString &path, int testId, Samples *samples)
{
    QElapsedTimer clock;
    pointAt(testId, 50);
    benchOpenRecords(path, QString::fromLatin1(kPass));
    clock.start();
    auto *runner = new test(nullptr);
    samples->open.push_back(clock.nsecsElapsed() / 1e6);
    runner->show();
    for (int step = 0; step < 20; ++step) {
        clock.start();
        runner->findChild<QPushButton *>(QStringLiteral("B"))->click();
        runner->findChild<QPushButton *>(QStringLiteral("nextButton"))->click();
        samples->next.push_back(clock.nsecsElapsed() / 1e6);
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
    const int rounds = benchRounds(argc, argv, 15);

    QTemporaryDir dir;
    const QString small =
        buildBenchBank(dir.filePath(QStringLiteral("one")), {1, 0}, QString::fromLatin1(kPass));
    const QString large =
        buildBenchBank(dir.filePath(QStringLiteral("hundred")), {100, 0}, QString::fromLatin1(kPass));
    if (small.isEmpty() || large.isEmpty())
        return 1;
    const BenchYesClicker confirmer;

    // Rounds alternate between the two banks, so a busy machine weighs on
    // both alike.
    Samples warmUp, one, hundred;
    measureRound(small, 1, &warmUp);
    measureRound(large, 57, &warmUp);
    for (int r = 0; r < rounds; ++r) {
        measureRound(small, 1, &one);
        measureRound(large, 57, &hundred);
    }
    const double openOne = benchMedian(one.open), openHundred = benchMedian(hundred.open);
    const double nextOne = benchMedian(one.next), nextHundred = benchMedian(hundred.next);
    std::printf("open on a question: 1 paper %.2f ms, 100 papers %.2f ms, ratio %.2f (goal <= 1.2)\n",
                openOne, openHundred, openHundred / openOne);
    std::printf("Next hand-over:     1 paper %.2f ms, 100 papers %.2f ms, ratio %.2f (goal <= 1.2)\n",
                nextOne, nextHundred, nextHundred / nextOne);
    return 0;
}
