// The practice list at 500 and 50,000 reading sets, from the click to its
// painted window, against a plain QTableWidget of the same text rows (see
// listbench.h); prints the ratio (goal at 50,000: at most 3) and the
// memory each adds (goal: at most 150 MB above the empty list). A third of
// the sets are under way and one in five is finished; each set has three
// question rows with the texts of demo reading questions.
//
// Usage: bench_practice_list [rounds | --quick]

#include "bench/listbench.h"

#include "practice/practicelist.h"
#include "store/examsession.h"

#include <QSqlQuery>

namespace {

bool fillSets(const QString &path, int rows)
{
    return changeBenchBank(path, QStringLiteral("bench-pass"), [rows](QSqlQuery &q) {
        const int texts = keepBenchQuestionTexts(q, QStringLiteral("TestContext_R"));
        if (texts == 0 || !q.exec(QStringLiteral("delete from Practice_R"))
            || !q.exec(QStringLiteral("delete from TestContext_R")))
            return false;
        if (rows == 0)
            return true;
        q.prepare(QStringLiteral(
            "insert into Practice_R (TestId, TestName, Status) "
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
            "select i, 'Reading practice set ' || i, case when i % 5 = 0 then '完成' else '' end from n"));
        q.addBindValue(rows);
        if (!q.exec())
            return false;
        // Row i is question i % 3 + 1 of set i / 3 + 1, with the texts of a
        // demo reading question.
        q.prepare(
            QStringLiteral(
                "insert into TestContext_R (AnswerId, TestId, Q_number, %1, QuestionKind, QuestionType, "
                "TrueAnswer, PersonalAnswer, Answered) "
                "with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) "
                "select i + 1, i / 3 + 1, i % 3 + 1, %2, 'Reading', 'RC', 'C', "
                "case when (i / 3 + 1) % 3 = 0 and i % 3 < 2 then "
                "(case when i % 2 = 0 then 'C' else 'A' end) else '' end, "
                "case when (i / 3 + 1) % 3 = 0 and i % 3 < 2 then '已做' else '' end "
                "from n join bench_texts t on t.rowid = i % ? + 1")
                .arg(benchTextColumns(), benchTextValues()));
        q.addBindValue(rows * 3);
        q.addBindValue(texts);
        return q.exec();
    });
}

} // namespace

int main(int argc, char **argv)
{
    const ListBench bench = {"practice list", fillSets, [] {
                                 ExamSession::section = QStringLiteral("Reading");
                                 return new practice_list(nullptr);
                             }};
    return runListBench(argc, argv, bench);
}
