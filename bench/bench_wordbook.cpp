// The word book and the sentence book, each opened (constructed, shown,
// laid out, polished and painted) at 500 and 50,000 entries against a plain
// QTableWidget of the same text rows built, shown and painted in the same
// process; rounds alternate. The resident memory a book adds is taken in
// processes of their own (this binary with --resident), so that nothing an
// earlier opening freed hides it. Then the word book's add, delete and
// letter switch (a letter, then "All"), each with its paint, at 200 and
// 20,000 words. Prints min/median/max and the ratios (goals: opening at
// 50,000 at most 3 times the plain table and at most 150 MB above the empty
// book; add, delete and switch at 20,000 at most 2 times the same at 200).
//
// Usage: bench_wordbook [rounds | --quick]

#include "bench/benchkit.h"

#include "app/appconfig.h"
#include "app/listtableview.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"
#include "vocabulary/danciben.h"
#include "vocabulary/entryadd.h"
#include "vocabulary/juziben_widget.h"
#include "vocabulary/vocabularystore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const char kPass[] = "bench-pass";
using Book = VocabularyStore::Book;

// `entries` rows in each book, over every initial letter; every fifth one
// the candidate's own, the rest built in.
bool fillBooks(QSqlQuery &q, int entries)
{
    if (entries <= 0)
        return true;
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    q.prepare(numbers
              + QStringLiteral("INSERT INTO Dictionary_Us (Id, Name, Phonetic, Paraphrasing, Fenlei, Biaoji, Shanchu) "
                               "SELECT i, char(97 + i % 26) || 'word' || i, '', 'n. the meaning of word ' || i, "
                               "CASE WHEN i % 5 = 0 THEN ? ELSE ? END, '', '' FROM n"));
    q.addBindValue(entries);
    q.addBindValue(QStringLiteral("自定义"));
    q.addBindValue(QStringLiteral("ZEP词汇"));
    if (!q.exec())
        return false;
    q.prepare(numbers
              + QStringLiteral("INSERT INTO Juziben (Id, Name, Phonetic, Paraphrasing, Fenlei) "
                               "SELECT i, char(65 + i % 26) || 'entence number ' || i || ' is a sentence.', '', "
                               "'the translation ' || i, CASE WHEN i % 5 = 0 THEN ? ELSE ? END FROM n"));
    q.addBindValue(entries);
    q.addBindValue(QStringLiteral("自定义"));
    q.addBindValue(QStringLiteral("ZEP句子"));
    return q.exec();
}

QString makeRecords(const QTemporaryDir &dir, int entries)
{
    const QString path = dir.filePath(QStringLiteral("books%1.db").arg(entries));
    return createBenchRecords(path, QString::fromLatin1(kPass), [entries](QSqlQuery &q) { return fillBooks(q, entries); })
               ? path
               : QString();
}

void useRecords(const QString &path)
{
    closeRecordDatabase();
    benchOpenRecords(path, QString::fromLatin1(kPass));
}

QStringList headersOf(Book book)
{
    if (book == Book::Words)
        return {QStringLiteral("NO."), QStringLiteral("单词"), QStringLiteral("释义"), QStringLiteral("分类"),
                QStringLiteral("删除")};
    return {QStringLiteral("NO."), QStringLiteral("句子"), QStringLiteral("删除")};
}

// The text rows a book shows, read before any clock starts.
QVector<QStringList> textRows(Book book)
{
    QVector<QStringList> rows;
    const QVector<VocabularyStore::BookEntry> entries = VocabularyStore::readBookList(book, QStringLiteral("All"));
    for (const VocabularyStore::BookEntry &entry : entries) {
        QStringList row{QString::number(rows.size() + 1), shownEntryForm(entry.name)};
        if (book == Book::Words)
            row << entry.paraphrasing << entry.fenlei;
        rows.append(row);
    }
    return rows;
}

QSize bookSize()
{
    return QSize(int(UiState::screenWidth / 1.5), int(UiState::screenHeight / 1.7));
}

// The baseline: a plain table of the same texts, the book window's size.
QWidget *plainTable(Book book, const QVector<QStringList> &rows)
{
    const QStringList headers = headersOf(book);
    auto *table = new QTableWidget(rows.size(), headers.size());
    table->resize(bookSize());
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->verticalHeader()->setDefaultSectionSize(40);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (int c = 0; c < row.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(row.at(c)));
    }
    return table;
}

QWidget *openBook(Book book)
{
    if (book == Book::Words)
        return new DanCiBen(nullptr);
    return new JuZiBen_Widget(nullptr);
}

// Child: the resident memory one window adds once painted, in MB.
int printResident(const char *what, const QString &path)
{
    useRecords(path);
    const bool words = std::strstr(what, "words") != nullptr;
    const Book book = words ? Book::Words : Book::Sentences;
    const QVector<QStringList> rows = std::strncmp(what, "plain", 5) == 0 ? textRows(book) : QVector<QStringList>();
    const double before = benchResidentMegabytes();
    QWidget *window = std::strncmp(what, "plain", 5) == 0 ? plainTable(book, rows) : openBook(book);
    window->show();
    window->repaint();
    QApplication::processEvents();
    std::printf("%.1f\n", benchResidentMegabytes() - before);
    return 0;
}

double residentOf(const QString &what, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--resident"), what, path});
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}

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
// word book; false when the list did not follow.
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

void printSeries(const char *what, const std::vector<double> &small, const std::vector<double> &large, int smallSize,
                 int largeSize, const char *goal)
{
    const BenchFigures s = benchFiguresOf(small), l = benchFiguresOf(large);
    std::printf("  %s: %d %.2f ms (min %.2f, max %.2f), %d %.2f ms (min %.2f, max %.2f), ratio %.2f (%s)\n", what,
                smallSize, s.median, s.min, s.max, largeSize, l.median, l.min, l.max,
                s.median > 0 ? l.median / s.median : 0.0, goal);
}

} // namespace

int main(int argc, char **argv)
{
    benchUseOffscreen();
    // The books' debug lines ("success" on every delete) and the offscreen
    // platform's word on every toast are not figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && !message.contains(QLatin1String("does not support raise()")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    if (argc > 3 && std::strcmp(argv[1], "--resident") == 0) {
        QApplication app(argc, argv);
        benchPrepareProgram();
        return printResident(argv[2], QString::fromLocal8Bit(argv[3]));
    }
    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 5);
    const int changeRounds = quick ? 1 : rounds * 3; // a change is quick: more of them
    const int openSizes[2] = {quick ? 50 : 500, quick ? 2000 : 50000};
    const int changeSizes[2] = {quick ? 20 : 200, quick ? 1000 : 20000};
    QApplication app(argc, argv);
    benchPrepareProgram();

    QTemporaryDir dir;
    // Every add and delete commits, and the disk's sync time, the same for
    // any list and on a shared machine anything from 1 to 30 ms, would bury
    // what the list costs: the books that change live in memory-backed
    // files where there are some.
    const bool memoryFiles = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir changeDir((memoryFiles ? QStringLiteral("/dev/shm") : QDir::tempPath())
                            + QStringLiteral("/bench_wordbook-XXXXXX"));
    const QString empty = makeRecords(dir, 0);
    QString openPaths[2], changePaths[2];
    for (int i = 0; i < 2; ++i) {
        openPaths[i] = makeRecords(dir, openSizes[i]);
        changePaths[i] = makeRecords(changeDir, changeSizes[i]);
        if (openPaths[i].isEmpty() || changePaths[i].isEmpty() || empty.isEmpty())
            return 1;
    }

    for (const Book book : {Book::Words, Book::Sentences}) {
        const char *name = book == Book::Words ? "word book" : "sentence book";
        std::vector<double> opened[2], plain[2], ratios[2];
        for (int i = 0; i < 2; ++i) {
            useRecords(openPaths[i]);
            const QVector<QStringList> rows = textRows(book);
            for (int r = 0; r < rounds + 1; ++r) {
                int shownRows = -1;
                const double p = benchTimeShown([&] { return plainTable(book, rows); });
                const double b = benchTimeShown([book, &shownRows] {
                    QWidget *window = openBook(book);
                    auto *view = window->findChild<QAbstractItemView *>();
                    shownRows = view && view->model() ? view->model()->rowCount() : -1;
                    return window;
                });
                if (shownRows != rows.size()) {
                    std::fprintf(stderr, "the %s listed %d of %d entries\n", name, shownRows, int(rows.size()));
                    return 1;
                }
                if (r == 0)
                    continue; // warm-up: caches, fonts, pictures
                opened[i].push_back(b);
                plain[i].push_back(p);
                ratios[i].push_back(b / p);
            }
        }
        std::printf("%s opened (built, shown, painted), median of %d:\n", name, rounds);
        for (int i = 0; i < 2; ++i) {
            const BenchFigures b = benchFiguresOf(opened[i]), p = benchFiguresOf(plain[i]),
                               q = benchFiguresOf(ratios[i]);
            std::printf("  %d entries: book %.1f ms (min %.1f, max %.1f), plain table %.1f ms (min %.1f, max %.1f), "
                        "ratio %.2f, per round %.2f (min %.2f, max %.2f)%s\n",
                        openSizes[i], b.median, b.min, b.max, p.median, p.min, p.max,
                        p.median > 0 ? b.median / p.median : 0.0, q.median, q.min, q.max,
                        i == 1 ? " (goal <= 3)" : "");
        }
        const QString kind = QLatin1String(book == Book::Words ? "words" : "sentences");
        const double emptyBook = residentOf(kind, empty);
        const double largeBook = residentOf(kind, openPaths[1]);
        const double largePlain = residentOf(QStringLiteral("plain-") + kind, openPaths[1]);
        if (emptyBook < 0 || largeBook < 0 || largePlain < 0) {
            std::fprintf(stderr, "a resident-memory child failed\n");
            return 1;
        }
        std::printf("  resident memory added (own processes): empty book %.1f MB, %d entries %.1f MB, "
                    "%.1f MB above the empty book (goal <= 150); plain table of %d rows %.1f MB\n",
                    emptyBook, openSizes[1], largeBook, largeBook - emptyBook, openSizes[1], largePlain);
    }

    Changes changes[2];
    for (int i = 0; i < 2; ++i) {
        useRecords(changePaths[i]);
        auto *book = new DanCiBen(nullptr);
        book->show();
        QApplication::processEvents();
        Changes all;
        for (int r = 0; r < changeRounds + 1; ++r) {
            if (!timeChanges(book, r, &all)) {
                std::fprintf(stderr, "the word book of %d words did not follow its changes\n", changeSizes[i]);
                return 1;
            }
        }
        // The first round warms caches, fonts and pictures.
        changes[i].add.assign(all.add.begin() + 1, all.add.end());
        changes[i].remove.assign(all.remove.begin() + 1, all.remove.end());
        changes[i].letter.assign(all.letter.begin() + 1, all.letter.end());
        changes[i].all.assign(all.all.begin() + 1, all.all.end());
        book->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("word book changes with their paint, median of %d, words (records %s):\n", changeRounds,
                memoryFiles ? "in memory-backed files" : "on disk");
    printSeries("add one word", changes[0].add, changes[1].add, changeSizes[0], changeSizes[1], "goal <= 2");
    printSeries("delete one word", changes[0].remove, changes[1].remove, changeSizes[0], changeSizes[1], "goal <= 2");
    printSeries("letter B", changes[0].letter, changes[1].letter, changeSizes[0], changeSizes[1], "goal <= 2");
    printSeries("back to All", changes[0].all, changes[1].all, changeSizes[0], changeSizes[1], "goal <= 2");
    return 0;
}
