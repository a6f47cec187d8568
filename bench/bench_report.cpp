// Cost of opening the mock-test score report of one paper in a bank of 1
// paper and in one of 100 papers (made by the bank builder from the demo
// sources, every third question answered), from the click to its painted
// window: scoring, the four question tables, the summary, the score store,
// show, layout and paint. Prints the 100/1 ratio (goal: <= 1.2).
//
// Usage: bench_report [rounds | --quick]

#include "bench/listbench.h"

#include "results/mockscorereport.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "ui/uistate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const QString kPass = QStringLiteral("bench-pass");

// A bank of `papers` papers with every third question answered and timed.
QString buildBank(const QString &installDir, int papers)
{
    const QString path = buildBenchBank(installDir, {papers, 0}, kPass);
    const bool answered = !path.isEmpty() && changeBenchBank(path, kPass, [](QSqlQuery &query) {
        return query.exec(QStringLiteral("update TestContext set PersonalAnswer = 'B', Time = Q_number "
                                         "where Q_number % 3 = 2"));
    });
    return answered ? path : QString();
}

// Opens and closes the report of `testId` once; the time to build it.
double measureOpen(const QString &path, int testId)
{
    ExamSession::testId = testId;
    ExamSession::testKind = QStringLiteral("1");
    ExamSession::activeOrder = defaultSectionOrders[0];
    benchOpenRecords(path, kPass);
    QWidget *report = nullptr;
    const double ms = benchOpenToPainted([] { return new test_pingfen(nullptr); }, &report);
    benchCloseWindow(report);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    benchUseOffscreen();
    QApplication app(argc, argv);
    benchPrepareProgram();
    const int rounds = benchRounds(argc, argv, 15);
    const int bankSize = benchQuickMode(argc, argv) ? 2 : 100;

    QTemporaryDir dir;
    const QString small = buildBank(dir.filePath(QStringLiteral("one")), 1);
    const QString large = buildBank(dir.filePath(QStringLiteral("hundred")), bankSize);
    if (small.isEmpty() || large.isEmpty())
        return 1;

    // Rounds alternate between the two banks, so a busy machine weighs on
    // both alike.
    measureOpen(small, 1);
    const int middlePaper = bankSize / 2 + 1;
    measureOpen(large, middlePaper);
    std::vector<double> one, hundred;
    for (int r = 0; r < rounds; ++r) {
        one.push_back(measureOpen(small, 1));
        hundred.push_back(measureOpen(large, middlePaper));
    }
    const double openOne = benchMedian(one), openHundred = benchMedian(hundred);
    std::printf("score report: 1 paper %.2f ms, %d papers %.2f ms, ratio %.2f (goal <= 1.2)\n", openOne,
                bankSize, openHundred, openHundred / openOne);
    return 0;
}
