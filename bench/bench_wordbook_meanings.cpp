// The word book with 100 meanings of 1 MB each (an old or edited record
// file can hold them; half are one long line, half many lines) against the
// same book with short meanings: from the click to the painted window, and
// scrolled row by row to the end with a paint at every step. Prints
// min/median/max of each and the ratios (goal: at most 2).
//
// Every measurement runs in a fresh child process (this binary, run with
// "--case"), warmed by one opening first, as the list benchmarks do.
//
// Usage: bench_wordbook_meanings [rounds | --quick]

#include "bench/benchmode.h"
#include "bench/listbench.h"

#include "store/vocabularystore.h"
#include "vocabulary/wordbook.h"

#include <QScrollBar>
#include <QSqlQuery>

namespace {

const char kPass[] = "bench-pass";

// `rows` words with short meanings, or with meanings of `longChars`
// characters: one line in even rows, lines of 22 characters in odd ones.
bool fillMeanings(const QString &path, int rows, int longChars)
{
    return changeBenchBank(path, QLatin1String(kPass), [rows, longChars](QSqlQuery &q) {
        if (!q.exec(QStringLiteral("delete from Dictionary_Us")))
            return false;
        // zeroblob(k) gives k "00" pairs in hex, each replaced by a piece of
        // at least 8 characters, then cut.
        const QString meaning =
            longChars > 0 ? QStringLiteral("substr('n. ' || i || ' ' || replace(hex(zeroblob(%1)), '00', "
                                           "case when i % 2 = 0 then 'meaning ' else 'a meaning of the word' "
                                           "|| char(10) end), 1, %2)")
                                .arg(longChars / 8 + 1)
                                .arg(longChars)
                          : QStringLiteral("'n. the meaning of word ' || i");
        q.prepare(
            QStringLiteral("insert into Dictionary_Us (Id, Name, Phonetic, Paraphrasing, Fenlei, Biaoji, "
                           "Shanchu) with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < ?) select i, char(97 + i % 26) || 'word' || i, '', ")
            + meaning + QStringLiteral(", case when i % 5 = 0 then ? else ? end, '', '' from n"));
        q.addBindValue(rows);
        q.addBindValue(QStringLiteral("自定义"));
        q.addBindValue(QStringLiteral("ZEP词汇"));
        return q.exec();
    });
}

// The child: one opening to warm up, then one opening, one scroll to the
// end and one read of the list as the book reads it (what the opening
// spends in the database); prints "<open ms> <scroll ms> <read ms> <rows>".
int runCase(const QString &bank)
{
    AppConfig::recordDbPath = bank;
    AppConfig::dbPassPhrase = QLatin1String(kPass);
    const auto open = [] { return new DanCiBen(nullptr); };
    QWidget *warm = nullptr;
    if (benchOpenToPainted(open, &warm) < 0)
        return 2;
    benchCloseWindow(warm);

    QWidget *book = nullptr;
    const double openMs = benchOpenToPainted(open, &book);
    auto *view = book->findChild<ListTableView *>(QStringLiteral("listTable"));
    if (openMs < 0 || !view)
        return 2;
    QScrollBar *bar = view->verticalScrollBar();
    QElapsedTimer clock;
    clock.start();
    for (int value = bar->minimum() + 1; value <= bar->maximum(); ++value) {
        bar->setValue(value);
        view->viewport()->repaint();
    }
    const double scrollMs = clock.nsecsElapsed() / 1e6;
    clock.restart();
    const int read =
        VocabularyStore::readBookList(VocabularyStore::Book::Words, QStringLiteral("All")).size();
    const double readMs = clock.nsecsElapsed() / 1e6;
    if (read != view->model()->rowCount())
        return 2;
    std::printf("%.2f %.2f %.2f %d\n", openMs, scrollMs, readMs, read);
    std::fflush(stdout);
    std::_Exit(0); // tearing down is not measured
}

struct Run
{
    double openMs = -1;
    double scrollMs = -1;
    double readMs = -1;
    int rows = -1;
};

Run runChild(const QString &program, const QString &bank)
{
    Run run;
    const QList<QByteArray> fields = benchChildFields(program, {QStringLiteral("--case"), bank});
    if (fields.size() == 4) {
        run.openMs = fields.at(0).toDouble();
        run.scrollMs = fields.at(1).toDouble();
        run.readMs = fields.at(2).toDouble();
        run.rows = fields.at(3).toInt();
    }
    return run;
}

void printFigures(const char *what, const std::vector<double> &longMs, const std::vector<double> &shortMs,
                  const char *goal)
{
    const BenchFigures l = benchFiguresOf(longMs), s = benchFiguresOf(shortMs);
    std::printf("%s: long meanings min %.1f, median %.1f, max %.1f ms; short meanings min %.1f, median %.1f, "
                "max %.1f ms; ratio %.2f%s\n",
                what, l.min, l.median, l.max, s.min, s.median, s.max,
                s.median > 0 ? l.median / s.median : 0.0, goal);
}

} // namespace

int main(int argc, char **argv)
{
    benchQuietChatter();
    benchUseOffscreen();
    QApplication app(argc, argv);
    benchPrepareProgram(728);
    benchDressAsProgram();
    if (argc == 3 && std::strcmp(argv[1], "--case") == 0)
        return runCase(QString::fromLocal8Bit(argv[2]));

    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 3);
    const int rows = quick ? 10 : 100;
    const int longChars = quick ? 64 * 1024 : 1024 * 1024;
    QTemporaryDir dir;
    const QString base = buildBenchBank(dir.filePath(QStringLiteral("base")), {1, 0}, QLatin1String(kPass));
    if (base.isEmpty())
        return 1;
    const QString longBank = dir.filePath(QStringLiteral("long.db"));
    const QString shortBank = dir.filePath(QStringLiteral("short.db"));
    if (!QFile::copy(base, longBank) || !QFile::copy(base, shortBank)
        || !fillMeanings(longBank, rows, longChars) || !fillMeanings(shortBank, rows, 0)) {
        std::fprintf(stderr, "cannot fill the books\n");
        return 1;
    }

    const QString program = QCoreApplication::applicationFilePath();
    std::vector<double> longOpen, shortOpen, longScroll, shortScroll, longRead, shortRead;
    bool ok = true;
    for (int r = 0; r < rounds; ++r) {
        for (const bool isLong : {false, true}) {
            const Run run = runChild(program, isLong ? longBank : shortBank);
            if (run.openMs < 0 || run.rows != rows) {
                std::fprintf(stderr, "%s meanings: failed (%d rows shown)\n", isLong ? "long" : "short",
                             run.rows);
                ok = false;
                continue;
            }
            (isLong ? longOpen : shortOpen).push_back(run.openMs);
            (isLong ? longScroll : shortScroll).push_back(run.scrollMs);
            (isLong ? longRead : shortRead).push_back(run.readMs);
        }
    }
    if (longOpen.empty() || shortOpen.empty())
        return 1;
    std::printf("word book, %d rows, meanings of %d characters against short ones, %d rounds\n", rows,
                longChars, rounds);
    printFigures("open to painted", longOpen, shortOpen, " (goal <= 2)");
    // Every page of a long row is read and decrypted to reach the columns
    // stored after its meaning: the opening's floor.
    printFigures("of that, the list's read", longRead, shortRead, "");
    printFigures("scroll row by row to the end", longScroll, shortScroll, " (goal <= 2)");
    return ok ? 0 : 1;
}
