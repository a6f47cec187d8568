// Cost of opening the mock-test score report of one paper in a bank of 1
// paper and in one of 100 papers (built with the test kit's fixture
// builder, encrypted): scoring, the four question tables, the summary and
// the score store. Prints the 100/1 ratio (goal: <= 1.2).
//
// Usage: bench_report [rounds | --quick]

#include "bench/benchmode.h"
#include "support/fixturebuilder.h"

#include "app/appconfig.h"
#include "app/examsession.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"
#include "platform/sqlitecipherdriver.h"
#include "results/test_pingfen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kPass = QStringLiteral("bench-pass");

bool buildBank(const QString &path, int papers)
{
    FixtureBuilder bank(path, kPass);
    for (int t = 1; bank.ok() && t <= papers; ++t) {
        FixtureBuilder::PaperOptions options;
        for (int n = 2; n <= 80; n += 3)
            options.questions.insert(n, {{QStringLiteral("PersonalAnswer"), QStringLiteral("B")},
                                         {QStringLiteral("Time"), QString::number(n)}});
        bank.addPaper(QString(), options);
    }
    if (!bank.ok())
        std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(path), qPrintable(bank.error()));
    return bank.ok();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Opens and closes the report of `testId` once; the time to build it.
double measureOpen(const QString &path, int testId)
{
    AppConfig::recordDbPath = path;
    AppConfig::dbPassPhrase = kPass;
    ExamSession::testId = testId;
    ExamSession::testKind = QStringLiteral("1");
    ExamSession::activeOrder = defaultSectionOrders[0];
    // The connection is opened before the clock starts: its cost is the
    // driver's, measured by bench_reopen.
    connectRecordDatabase();
    openRecordDatabase();
    QElapsedTimer clock;
    clock.start();
    auto *report = new test_pingfen(nullptr);
    const double ms = clock.nsecsElapsed() / 1e6;
    delete report;
    closeRecordDatabase();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    registerSqliteCipherDriver();
    const int rounds = benchRounds(argc, argv, 15);
    const int bankSize = benchQuickMode(argc, argv) ? 2 : 100;
    UiState::screenWidth = 1366;
    UiState::screenHeight = 768;

    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("one.db"));
    const QString large = dir.filePath(QStringLiteral("hundred.db"));
    if (!buildBank(small, 1) || !buildBank(large, bankSize))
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
    const double openOne = median(one), openHundred = median(hundred);
    std::printf("score report: 1 paper %.2f ms, %d papers %.2f ms, ratio %.2f (goal <= 1.2)\n",
                openOne, bankSize, openHundred, openHundred / openOne);
    return 0;
}
