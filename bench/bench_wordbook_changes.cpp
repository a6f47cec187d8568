// The word book's changes, each with its paint, in a book of 200 words and
// in one of 20,000: adding one word (its meaning typed), deleting it again
// by a click on its drawn button, a letter and then "All". Prints
// min/median/max and the ratios (goal: 20,000 at most 2 times 200).
//
// Usage: bench_wordbook_changes [rounds | --quick]

#include "bench/benchkit.h"
#include "bench/vocabularybench.h"

#include "store/appconfig.h"
#include "store/recorddatabase.h"
#include "ui/listtableview.h"
#include "vocabulary/wordbook.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

const char kPass[] = "bench-pass";

// A click on the delete button drawn in `row`, as the mouse makes it.
void clickDelete(ListTableView *view, int row)
{
    const QPoint at = view->buttonRect(row, 4).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &release);
}

void closeToasts()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowFlags().testFlag(Qt::FramelessWindowHint))
            window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Changes
{
    std::vector<double> add, remove, letter, all;
};

// One add, one delete of the word added, one letter and "All" in an open
// word book, each timed with its paint; false when the list did not follow.
bool timeChanges(DanCiBen *book, int round, Changes *changes)
{
    auto *view = book->findChild<ListTableView *>(QStringLiteral("listTable"));
    auto *word = book->findChild<QLineEdit *>(QStringLiteral("wordEdit"));
    auto *meaning = book->findChild<QLineEdit *>(QStringLiteral("paraphraseEdit"));
    auto *add = book->findChild<QPushButton *>(QStringLiteral("addButton"));
    auto *letter = book->findChild<QPushButton *>(QStringLiteral("B"));
    auto *all = book->findChild<QPushButton *>(QStringLiteral("All"));
    const int rows = view->model()->rowCount();
    const QString added = QStringLiteral("benchword%1").arg(round);
    QElapsedTimer clock;

    word->setText(added);
    meaning->setText(QStringLiteral("x"));
    clock.start();
    add->click();
    book->repaint();
    changes->add.push_back(clock.nsecsElapsed() / 1e6);
    closeToasts();
    if (view->model()->rowCount() != rows + 1 || view->model()->index(0, 1).data().toString() != added)
        return false;

    clock.start();
    clickDelete(view, 0);
    book->repaint();
    changes->remove.push_back(clock.nsecsElapsed() / 1e6);
    if (view->model()->rowCount() != rows)
        return false;

    clock.start();
    letter->click();
    book->repaint();
    changes->letter.push_back(clock.nsecsElapsed() / 1e6);
    clock.start();
    all->click();
    book->repaint();
    changes->all.push_back(clock.nsecsElapsed() / 1e6);
    return view->model()->rowCount() == rows;
}

void printSeries(const char *what, const std::vector<double> &small, const std::vector<double> &large,
                 const int sizes[2])
{
    const BenchFigures s = benchFiguresOf(small), l = benchFiguresOf(large);
    std::printf(
        "  %s: %d words %.2f ms (min %.2f, max %.2f), %d words %.2f ms (min %.2f, max %.2f), ratio %.2f "
        "(goal <= 2)\n",
        what, sizes[0], s.median, s.min, s.max, sizes[1], l.median, l.min, l.max,
        s.median > 0 ? l.median / s.median : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    benchUseOffscreen();
    benchQuietChatter();
    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 15);
    const int sizes[2] = {quick ? 20 : 200, quick ? 1000 : 20000};
    QApplication app(argc, argv);
    benchPrepareProgram();

    // Every add and delete commits, and the disk's sync time, the same for
    // any list and on a shared machine anything from 1 to 30 ms, would bury
    // what the list costs: the books live in memory-backed files where there
    // are some.
    const bool memoryFiles = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir dir((memoryFiles ? QStringLiteral("/dev/shm") : QDir::tempPath())
                      + QStringLiteral("/bench_wordbook_changes-XXXXXX"));
    Changes changes[2];
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath(QStringLiteral("words%1.db").arg(sizes[i]));
        if (!createBenchRecords(path, QString::fromLatin1(kPass),
                                [&](QSqlQuery &q) { return insertBenchWords(q, sizes[i]); }))
            return 1;
        closeRecordDatabase();
        benchOpenRecords(path, QString::fromLatin1(kPass));
        auto *book = new DanCiBen(nullptr);
        book->show();
        QApplication::processEvents();
        Changes measured;
        for (int r = 0; r < rounds + 1; ++r) {
            if (!timeChanges(book, r, &measured)) {
                std::fprintf(stderr, "the word book of %d words did not follow its changes\n", sizes[i]);
                return 1;
            }
        }
        // The first round warms caches, fonts and pictures.
        changes[i].add.assign(measured.add.begin() + 1, measured.add.end());
        changes[i].remove.assign(measured.remove.begin() + 1, measured.remove.end());
        changes[i].letter.assign(measured.letter.begin() + 1, measured.letter.end());
        changes[i].all.assign(measured.all.begin() + 1, measured.all.end());
        book->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("word book changes with their paint, median of %d (records %s):\n", rounds,
                memoryFiles ? "in memory-backed files" : "on disk");
    printSeries("add one word", changes[0].add, changes[1].add, sizes);
    printSeries("delete one word", changes[0].remove, changes[1].remove, sizes);
    printSeries("letter B", changes[0].letter, changes[1].letter, sizes);
    printSeries("back to All", changes[0].all, changes[1].all, sizes);
    return 0;
}
