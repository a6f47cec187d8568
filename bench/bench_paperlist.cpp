// The paper list of a bank of 1000 papers as the bank builder makes them
// (80 questions each, with the texts of the demo sources), from the click to
// its painted window, against a plain QTableWidget of the same text rows
// (see listbench.h); prints the ratio and the memory each adds (goal: at
// most 150 MB above the empty list). The same list is measured with none,
// 25 and 50 of each paper's questions answered (0, 25,000 and 50,000 rows),
// and the ratios are set side by side at the end: the goal is at most 2 and
// flat in the answered rows. Every seventh paper is scored, so every kind
// of row is shown, and every other answer is right.
//
// Usage: bench_paperlist [rounds | --quick]

#include "bench/listbench.h"

#include "mocktest/paperlist.h"

#include <QSqlQuery>

namespace {

bool fillPapers(const QString &path, int rows, int answeredPerPaper)
{
    return changeBenchBank(path, QStringLiteral("bench-pass"), [rows, answeredPerPaper](QSqlQuery &q) {
        // The bank's papers run 1, 2, ... in stored order: keep the first
        // `rows`.
        for (const char *table : {"TestContext", "Test"}) {
            q.prepare(QStringLiteral("delete from %1 where TestId > ?").arg(QLatin1String(table)));
            q.addBindValue(rows);
            if (!q.exec())
                return false;
        }
        if (!q.exec(QStringLiteral("update Test set Score = '650' where TestId % 7 = 0")))
            return false;
        q.prepare(QStringLiteral("update TestContext set Answered = '已做', "
                                 "PersonalAnswer = case when Q_number % 2 = 0 then TrueAnswer else 'A' end "
                                 "where Q_number <= ?"));
        q.addBindValue(answeredPerPaper);
        return q.exec();
    });
}

ListBench paperListBench(const char *title, int answeredPerPaper)
{
    ListBench bench = {title,
                       [answeredPerPaper](const QString &path, int rows) {
                           return fillPapers(path, rows, answeredPerPaper);
                       },
                       [] { return new test_list(nullptr); }};
    bench.sizes = {0, 1000};
    bench.quickSizes = {0, 20};
    bench.papers = 1000;
    return bench;
}

} // namespace

int main(int argc, char **argv)
{
    const int answered[] = {0, 25, 50};
    const std::vector<ListBench> benches = {
        paperListBench("paper list, none answered", answered[0]),
        paperListBench("paper list, 25 of 80 answered", answered[1]),
        paperListBench("paper list, 50 of 80 answered", answered[2]),
    };
    std::vector<ListBenchResult> results;
    const int status = runListBenches(argc, argv, benches, &results);
    if (results.empty())
        return status;
    std::printf("paper list against the plain table, by answered rows (goal: ratio <= 2, flat):\n");
    for (const ListBenchResult &result : results) {
        std::printf(
            "  %d papers, %6d answered rows: list median %.1f ms, plain median %.1f ms; ratio min %.2f, "
            "median %.2f, max %.2f\n",
            result.rows, result.rows * answered[result.bench], result.list.median, result.plain.median,
            result.ratio.min, result.ratio.median, result.ratio.max);
    }
    return status;
}
