// The word book at 500 and 50,000 words, from the click to its painted
// window, against a plain QTableWidget of the same text rows (see
// listbench.h); prints the ratio (goal at 50,000: at most 3) and the memory
// each adds (goal: at most 150 MB above the empty book). Every initial
// letter, one word in five the candidate's own, the rest built in.
//
// Usage: bench_wordbook [rounds | --quick]

#include "bench/listbench.h"

#include "vocabulary/danciben.h"

#include <QSqlQuery>

namespace {

bool fillWords(const QString &path, int rows)
{
    return changeBenchBank(path, QStringLiteral("bench-pass"), [rows](QSqlQuery &q) {
        if (!q.exec(QStringLiteral("delete from Dictionary_Us")))
            return false;
        if (rows == 0)
            return true;
        q.prepare(QStringLiteral(
            "insert into Dictionary_Us (Id, Name, Phonetic, Paraphrasing, Fenlei, Biaoji, Shanchu) "
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
            "select i, char(97 + i % 26) || 'word' || i, '', 'n. the meaning of word ' || i, "
            "case when i % 5 = 0 then ? else ? end, '', '' from n"));
        q.addBindValue(rows);
        q.addBindValue(QStringLiteral("自定义"));
        q.addBindValue(QStringLiteral("ZEP词汇"));
        return q.exec();
    });
}

} // namespace

int main(int argc, char **argv)
{
    const ListBench bench = {"word book", fillWords, [] { return new DanCiBen(nullptr); }};
    benchQuietChatter();
    return runListBench(argc, argv, bench);
}
