// Opening the mock-test wrong-answer book with 5000 listed questions against
// 500, on the same bank of 100 papers (8000 questions) made by the bank
// builder. The book is built, shown and painted once per round; rounds
// alternate. Prints the medians and their ratio (goal: at most 12, that is
// linear in the listed rows or better).
//
// Usage: bench_books [rounds | --quick]

#include "bench/benchkit.h"

#include "app/appconfig.h"
#include "app/listtableview.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "bank/questionbankbuilder.h"
#include "books/test_ctb.h"
#include "platform/sqlitecipherdriver.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char kPass[] = "bench-pass";

// Marks the first `listed` questions (in stored order) answered wrongly
// and every other one clean.
bool markWrong(const QString &path, int listed)
{
    return changeBenchBank(path, QString::fromLatin1(kPass), [listed](QSqlQuery &q) {
        if (!q.exec(QStringLiteral("update TestContext set Wrong = '', PersonalAnswer = ''")))
            return false;
        q.prepare(QStringLiteral("update TestContext set Wrong = '1', PersonalAnswer = 'wrong' "
                                 "where rowid in (select rowid from TestContext order by rowid limit ?)"));
        q.addBindValue(listed);
        return q.exec();
    });
}

// Builds, shows and paints the book; milliseconds. Checks the row count.
double timeBook(int expectedRows, bool *rowsOk)
{
    QElapsedTimer clock;
    clock.start();
    auto *book = new test_ctb(nullptr);
    book->show();
    book->repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    const ListTableView *table = book->table();
    *rowsOk = *rowsOk && table && table->model()->rowCount() == expectedRows;
    book->close();
    QApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    benchUseOffscreen();
    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 5);
    const int papers = quick ? 10 : 100;
    const int small = quick ? 50 : 500;
    const int large = quick ? 500 : 5000;
    QApplication app(argc, argv);
    benchPrepareProgram(728);
    UiState::styleSheet = readFileLatin1(QStringLiteral(":/image/navy.css"));
    applyStyleSheetFile(QStringLiteral(":/image/navy.css"));

    QTemporaryDir dirs[2];
    const int listed[2] = {small, large};
    QString banks[2];
    for (int i = 0; i < 2; ++i) {
        banks[i] = buildBenchBank(dirs[i].path(), {papers, 0}, QString::fromLatin1(kPass));
        if (banks[i].isEmpty() || !markWrong(banks[i], listed[i]))
            return 1;
    }
    AppConfig::dbPassPhrase = QString::fromLatin1(kPass);

    std::vector<double> times[2];
    bool rowsOk = true;
    for (int r = 0; r < rounds + 1; ++r) {
        for (int i = 0; i < 2; ++i) {
            AppConfig::recordDbPath = banks[i];
            const double ms = timeBook(listed[i], &rowsOk);
            if (r > 0) // the first round warms caches, fonts and pictures
                times[i].push_back(ms);
        }
    }
    if (!rowsOk) {
        std::fprintf(stderr, "the book did not list the marked questions\n");
        return 1;
    }
    const double m0 = benchMedian(times[0]), m1 = benchMedian(times[1]);
    std::printf("wrong-answer book of %d papers, median of %d: %d rows %.1f ms (min %.1f, max %.1f), "
                "%d rows %.1f ms (min %.1f, max %.1f), ratio %.2f (goal <= 12)\n",
                papers, rounds, small, m0, *std::min_element(times[0].begin(), times[0].end()),
                *std::max_element(times[0].begin(), times[0].end()), large, m1,
                *std::min_element(times[1].begin(), times[1].end()),
                *std::max_element(times[1].begin(), times[1].end()), m0 > 0 ? m1 / m0 : 0.0);
    return 0;
}
