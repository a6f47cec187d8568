// The sentence book at 500 and 50,000 sentences, from the click to its
// painted window, against a plain QTableWidget of the same text rows (see
// listbench.h); prints the ratio (goal at 50,000: at most 3) and the memory
// each adds (goal: at most 150 MB above the empty book); the sentences as
// vocabularybench.h makes them.
//
// Usage: bench_sentencebook [rounds | --quick]

#include "bench/listbench.h"
#include "bench/vocabularybench.h"

#include "vocabulary/sentencebook.h"

#include <QSqlQuery>

namespace {

bool fillSentences(const QString &path, int rows)
{
    return changeBenchBank(path, QStringLiteral("bench-pass"), [rows](QSqlQuery &q) {
        return q.exec(QStringLiteral("delete from Juziben")) && insertBenchSentences(q, rows);
    });
}

} // namespace

int main(int argc, char **argv)
{
    const ListBench bench = {"sentence book", fillSentences, [] { return new JuZiBen_Widget(nullptr); }};
    benchQuietChatter();
    return runListBench(argc, argv, bench);
}
