// The mock-test wrong-answer and collection books with 500 and 50,000
// listed questions (papers of 80 questions, as many as they take, each with
// the question, option and solution texts of a demo question), from the
// click to the painted window, against a plain QTableWidget of the same
// text rows (see listbench.h); prints the ratio (goal at 50,000: at most 3)
// and the memory each adds (goal: at most 150 MB above the empty book).
// The wrong-answer book is measured again with a name of a megabyte for
// the first paper (an old or edited record file): its rows should cost
// about what the others do.
//
// Usage: bench_books [rounds | --quick]

#include "bench/listbench.h"

#include "books/mockcollectionbook.h"
#include "books/mockwrongbook.h"

#include <QSqlQuery>

namespace {

// Papers of 80 questions; the first `rows` questions answered wrongly
// (`wrong`) or collected; with `longName`, the first paper's name is
// 1,000,000 characters long.
bool fillMarked(const QString &path, int rows, bool wrong, bool longName = false)
{
    return changeBenchBank(path, QStringLiteral("bench-pass"), [rows, wrong, longName](QSqlQuery &q) {
        const int texts = keepBenchQuestionTexts(q, QStringLiteral("TestContext"));
        if (texts == 0 || !q.exec(QStringLiteral("delete from Test"))
            || !q.exec(QStringLiteral("delete from TestContext")))
            return false;
        const int papers = qMax(1, (rows + 79) / 80);
        const QString wrongMark = wrong ? QStringLiteral("1") : QStringLiteral("");
        const QString collectMark = wrong ? QStringLiteral("") : QStringLiteral("收藏");
        q.prepare(
            QStringLiteral("insert into Test (TestId, TestName, TestKind, Score, TestDate, Choice) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                           "select i, 'Mock test paper ' || i, '1', '', '', '1' from n"));
        q.addBindValue(papers);
        if (!q.exec())
            return false;
        // Row i is question i % 80 + 1 of paper i / 80 + 1, with the texts
        // of a demo question.
        q.prepare(QStringLiteral(
                      "insert into TestContext (AnswerId, TestId, Q_number, %1, QuestionKind, QuestionType, "
                      "TrueAnswer, PersonalAnswer, Answered, Wrong, Collect) "
                      "with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) "
                      "select i + 1, i / 80 + 1, i % 80 + 1, %2, "
                      "case when i % 80 < 44 then 'Math' else 'Reading' end, "
                      "'PS', 'B', 'A', '已做', case when i < ? then ? else '' end, "
                      "case when i < ? then ? else '' end "
                      "from n join bench_texts t on t.rowid = i % ? + 1")
                      .arg(benchTextColumns(), benchTextValues()));
        q.addBindValue(papers * 80);
        q.addBindValue(rows);
        q.addBindValue(wrongMark);
        q.addBindValue(rows);
        q.addBindValue(collectMark);
        q.addBindValue(texts);
        if (!q.exec())
            return false;
        return !longName
               || q.exec(QStringLiteral("update Test set TestName = TestName || ' ' || "
                                        "replace(hex(zeroblob(500000)), '00', 'ab') where TestId = 1"));
    });
}

} // namespace

int main(int argc, char **argv)
{
    const ListBench wrongBook = {"wrong-answer book",
                                 [](const QString &path, int rows) { return fillMarked(path, rows, true); },
                                 [] { return new test_ctb(nullptr); }};
    const ListBench collectionBook = {"collection book",
                                      [](const QString &path, int rows) {
                                          return fillMarked(path, rows, false);
                                      },
                                      [] { return new test_scb(nullptr); }};
    ListBench longNamed = {"wrong-answer book, first paper's name of 1 MB",
                           [](const QString &path, int rows) { return fillMarked(path, rows, true, true); },
                           [] { return new test_ctb(nullptr); }};
    return runListBenches(argc, argv, {wrongBook, collectionBook, longNamed});
}
