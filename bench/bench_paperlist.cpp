// The paper list at 500 and 50,000 papers, from the click to its painted
// window, against a plain QTableWidget of the same text rows (see
// listbench.h); prints the ratio (goal at 50,000: at most 3) and the
// memory each adds (goal: at most 150 MB above the empty list). A third
// of the papers are under way and one in seven is scored, so every kind of
// row is shown; each paper has four question rows.
//
// Usage: bench_paperlist [rounds | --quick]

#include "bench/listbench.h"

#include "mocktest/paperlist.h"

#include <QSqlQuery>

namespace {

bool fillPapers(const QString &path, int rows)
{
    return changeBenchBank(path, QStringLiteral("bench-pass"), [rows](QSqlQuery &q) {
        if (!q.exec(QStringLiteral("delete from Test")) || !q.exec(QStringLiteral("delete from TestContext")))
            return false;
        if (rows == 0)
            return true;
        q.prepare(QStringLiteral(
            "insert into Test (TestId, TestName, TestKind, Score, TestDate, Choice) "
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
            "select i, 'Mock test paper ' || i, '1', case when i % 7 = 0 then '650' else '' end, '', '1' "
            "from n"));
        q.addBindValue(rows);
        if (!q.exec())
            return false;
        // Row i is question i % 4 + 1 of paper i / 4 + 1; the essay first.
        q.prepare(QStringLiteral(
            "insert into TestContext (AnswerId, TestId, Q_number, QuestionKind, QuestionType, TrueAnswer, "
            "PersonalAnswer, Answered) "
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) "
            "select i + 1, i / 4 + 1, i % 4 + 1, case when i % 4 = 0 then 'Writing' else 'Math' end, "
            "case when i % 4 = 0 then 'WR' else 'PS' end, case when i % 4 = 0 then '' else 'B' end, "
            "case when (i / 4 + 1) % 3 = 0 and i % 4 in (1, 2) then (case when i % 2 = 0 then 'B' else 'A' end) "
            "else '' end, "
            "case when (i / 4 + 1) % 3 = 0 and i % 4 < 3 then '已做' else '' end "
            "from n"));
        q.addBindValue(rows * 4);
        return q.exec();
    });
}

} // namespace

int main(int argc, char **argv)
{
    const ListBench bench = {"paper list", fillPapers, [] { return new test_list(nullptr); }};
    return runListBench(argc, argv, bench);
}
