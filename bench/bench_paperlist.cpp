// The paper list of a bank of 1000 papers as the bank builder makes them
// (80 questions each, with the texts of the demo sources), from the click to
// its painted window, against a plain QTableWidget of the same text rows
// (see listbench.h); prints the ratio (goal: at most 3) and the memory each
// adds (goal: at most 150 MB above the empty list). A third of the papers
// are under way and one in seven is done and scored, so every kind of row
// is shown and the figures have answers to judge.
//
// Usage: bench_paperlist [rounds | --quick]

#include "bench/listbench.h"

#include "mocktest/paperlist.h"

#include <QSqlQuery>

namespace {

bool fillPapers(const QString &path, int rows)
{
    return changeBenchBank(path, QStringLiteral("bench-pass"), [rows](QSqlQuery &q) {
        // The bank's papers run 1, 2, ... in stored order: keep the first
        // `rows`.
        for (const char *table : {"TestContext", "Test"}) {
            q.prepare(QStringLiteral("delete from %1 where TestId > ?").arg(QLatin1String(table)));
            q.addBindValue(rows);
            if (!q.exec())
                return false;
        }
        // Under way: the first 40 questions shown, every other one answered
        // right and the rest wrongly. Scored: every question shown and
        // answered so.
        return q.exec(QStringLiteral("update Test set Score = '650' where TestId % 7 = 0"))
               && q.exec(
                   QStringLiteral("update TestContext set Answered = '已做', "
                                  "PersonalAnswer = case when Q_number % 2 = 0 then TrueAnswer else 'A' end "
                                  "where TestId % 7 = 0 or (TestId % 3 = 0 and Q_number <= 40)"));
    });
}

} // namespace

int main(int argc, char **argv)
{
    ListBench bench = {"paper list", fillPapers, [] { return new test_list(nullptr); }};
    bench.sizes = {0, 1000};
    bench.quickSizes = {0, 20};
    bench.papers = 1000;
    return runListBench(argc, argv, bench);
}
