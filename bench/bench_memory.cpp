// Resident memory of whole mock-test papers in one process: each paper runs
// from its first question through the instruction pages, the essay and the
// score report (order "2", every Integrated Reasoning layout), driven in a
// running event loop as a candidate would, with the program's own style
// sheet and fonts, so that the screens paint what the candidate sees. Prints
// the resident size after the first paper and every tenth, what each paper
// after the first adds (min, median and max) and the growth from paper 1 to
// the last (goal: at most 5 MB over 50 papers).
//
// Usage: bench_memory [papers | --quick]   (50 papers; 2 in quick mode)

#include "bench/benchkit.h"

#include "app/startup.h"
#include "mocktest/examrunner.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/paperstore.h"
#include "store/recorddatabase.h"
#include "store/sectionorder.h"
#include "support/fixturebuilder.h"
#include "support/paperdriver.h"
#include "support/testenvironment.h"
#include "ui/uistate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

// One whole paper; false when the driver could not finish it.
bool runPaper(int testId)
{
    ExamSession::testId = testId;
    ExamSession::testName = QStringLiteral("Paper");
    ExamSession::testKind = QStringLiteral("2");
    ExamSession::activeOrder = defaultSectionOrders[1];
    ExamSession::position = 1;
    ExamSession::questionNumber = ExamSession::activeOrder[1];
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::postedSections.clear();
    ExamSession::clockSeconds = 3899;
    ExamSession::browseMode = 0;

    PaperDriver::Result result;
    QTimer::singleShot(0, qApp, [&] {
        auto *runner = new test(nullptr);
        runner->show();
        result = PaperDriver::run(PaperDriver::Stop::AtScoreReport);
        // The score report ends the paper; what it leaves behind is freed
        // once the loop has had its turn.
        if (QWidget *report = PaperDriver::visibleScreen("test_pingfen"))
            report->close();
        QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(0); });
    });
    QApplication::exec();
    // A hidden screen goes once nothing needs it any more (its upload has
    // ended): what the paper leaves behind is read when its screens are gone.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QApplication::topLevelWidgets().isEmpty() || waited.elapsed() > 10000)
            break;
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
    }
    for (QWidget *left : QApplication::topLevelWidgets())
        std::fprintf(stderr, "left after the paper: %s\n", left->metaObject()->className());
    closeRecordDatabase();
    if (!result.failure.isEmpty())
        std::fprintf(stderr, "paper not finished: %s\n", qPrintable(result.failure));
    return result.failure.isEmpty() && result.reachedEnd;
}

} // namespace

int main(int argc, char **argv)
{
    benchUseOffscreen();
    QApplication app(argc, argv);
    benchQuietChatter();
    Q_INIT_RESOURCE(resources);
    // Closing the score report stands for the candidate leaving it; the
    // next paper starts in the same process.
    QApplication::setQuitOnLastWindowClosed(false);
    // A private data folder, settings and record database.
    TestEnvironment environment;
    if (!environment.isValid())
        return 1;
    const bool quick = benchQuickMode(argc, argv);
    const int papers = quick ? 2 : std::max(2, benchRounds(argc, argv, 50));
    UiState::screenWidth = 1366;
    UiState::screenHeight = 768;
    AppConfig::appDir = environment.workFolder();
    AppConfig::dbPassPhrase = environment.passPhrase();
    AppConfig::recordDbPath = environment.makeFolder(QStringLiteral("bank")) + QStringLiteral("/ZELK.db");
    // Dressed as the program dresses its screens: the style sheet decides
    // which pictures Qt makes to paint them.
    loadApplicationFonts();
    UiState::styleSheet = readFileLatin1(QStringLiteral(":/image/navy.css"));
    app.setStyleSheet(UiState::styleSheet);

    FixtureBuilder bank(AppConfig::recordDbPath, environment.passPhrase());
    const FixtureBuilder::Paper paper = bank.addPaper(QStringLiteral("Paper"));
    bank.close();
    if (!bank.ok()) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(bank.error()));
        return 1;
    }

    std::vector<double> resident;
    for (int n = 1; n <= papers; ++n) {
        if (!runPaper(paper.testId))
            return 1;
        resident.push_back(benchResidentMegabytes());
        if (n == 1 || n % 10 == 0 || n == papers)
            std::printf("after paper %d: %.1f MB resident\n", n, resident.back());
    }
    std::vector<double> added;
    for (size_t i = 1; i < resident.size(); ++i)
        added.push_back((resident[i] - resident[i - 1]) * 1024.0);
    const BenchFigures a = benchFiguresOf(added);
    std::printf("each paper after the first adds %.0f KB (min %.0f, max %.0f)\n", a.median, a.min, a.max);
    std::printf("growth from paper 1 to paper %d: %.1f MB (goal <= 5 MB over 50 papers)\n", papers,
                resident.back() - resident.front());
    return 0;
}
