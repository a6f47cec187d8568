// The sentence book at 500 and 50,000 sentences, from the click to its
// painted window, against a plain QTableWidget of the same text rows (see
// listbench.h); prints the ratio (goal at 50,000: at most 3) and the memory
// each adds (goal: at most 150 MB above the empty book). Every initial
// letter, one sentence in five the candidate's own, the rest built in.
//
// Usage: bench_sentencebook [rounds | --quick]

#include "bench/listbench.h"

#include "vocabulary/juziben_widget.h"

#include <QSqlQuery>

namespace {

bool fillSentences(const QString &path, int rows)
{
    return changeBenchBank(path, QStringLiteral("bench-pass"), [rows](QSqlQuery &q) {
        if (!q.exec(QStringLiteral("delete from Juziben")))
            return false;
        if (rows == 0)
            return true;
        q.prepare(QStringLiteral(
            "insert into Juziben (Id, Name, Phonetic, Paraphrasing, Fenlei) "
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
            "select i, char(65 + i % 26) || 'entence number ' || i || ' is a sentence.', '', "
            "'the translation ' || i, case when i % 5 = 0 then ? else ? end from n"));
        q.addBindValue(rows);
        q.addBindValue(QStringLiteral("自定义"));
        q.addBindValue(QStringLiteral("ZEP句子"));
        return q.exec();
    });
}

} // namespace

int main(int argc, char **argv)
{
    const ListBench bench = {"sentence book", fillSentences, [] { return new JuZiBen_Widget(nullptr); }};
    benchQuietChatter();
    return runListBench(argc, argv, bench);
}
