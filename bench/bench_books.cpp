// The mock-test wrong-answer book with 500 and 50,000 listed questions
// (papers of 80 questions, as many as they take), from the click to its
// painted window, against a plain QTableWidget of the same text rows (see
// listbench.h); prints the ratio (goal at 50,000: at most 3) and the
// memory each adds (goal: at most 150 MB above the empty book).
//
// Usage: bench_books [rounds | --quick]

#include "bench/listbench.h"

#include "books/mockwrongbook.h"

#include <QSqlQuery>

namespace {

bool fillWrongAnswers(const QString &path, int rows)
{
    return changeBenchBank(path, QStringLiteral("bench-pass"), [rows](QSqlQuery &q) {
        if (!q.exec(QStringLiteral("delete from Test")) || !q.exec(QStringLiteral("delete from TestContext")))
            return false;
        const int papers = qMax(1, (rows + 79) / 80);
        q.prepare(
            QStringLiteral("insert into Test (TestId, TestName, TestKind, Score, TestDate, Choice) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                           "select i, 'Mock test paper ' || i, '1', '', '', '1' from n"));
        q.addBindValue(papers);
        if (!q.exec())
            return false;
        // Row i is question i % 80 + 1 of paper i / 80 + 1; the first
        // `rows` answered wrongly.
        q.prepare(QStringLiteral(
            "insert into TestContext (AnswerId, TestId, Q_number, QuestionKind, QuestionType, TrueAnswer, "
            "PersonalAnswer, Answered, Wrong) "
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) "
            "select i + 1, i / 80 + 1, i % 80 + 1, case when i % 80 < 44 then 'Math' else 'Reading' end, "
            "'PS', 'B', 'A', '已做', case when i < ? then '1' else '' end from n"));
        q.addBindValue(papers * 80);
        q.addBindValue(rows);
        return q.exec();
    });
}

} // namespace

int main(int argc, char **argv)
{
    const ListBench bench = {"wrong-answer book", fillWrongAnswers, [] { return new test_ctb(nullptr); }};
    return runListBench(argc, argv, bench);
}
