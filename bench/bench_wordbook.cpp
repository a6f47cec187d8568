// The word book at 500 and 50,000 words, from the click to its painted
// window, against a plain QTableWidget of the same text rows (see
// listbench.h); prints the ratio (goal at 50,000: at most 3) and the memory
// each adds (goal: at most 150 MB above the empty book); the words as
// vocabularybench.h makes them.
//
// Usage: bench_wordbook [rounds | --quick]

#include "bench/listbench.h"
#include "bench/vocabularybench.h"

#include "vocabulary/wordbook.h"

#include <QSqlQuery>

namespace {

bool fillWords(const QString &path, int rows)
{
    return changeBenchBank(path, QStringLiteral("bench-pass"), [rows](QSqlQuery &q) {
        return q.exec(QStringLiteral("delete from Dictionary_Us")) && insertBenchWords(q, rows);
    });
}

} // namespace

int main(int argc, char **argv)
{
    const ListBench bench = {"word book", fillWords, [] { return new DanCiBen(nullptr); }};
    benchQuietChatter();
    return runListBench(argc, argv, bench);
}
