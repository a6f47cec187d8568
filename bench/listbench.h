#pragma once

// What the list benchmarks share: a list screen timed from the click that
// opens it to its painted window (construction, reads, show, layout,
// polish and paint of the window and every visible child), weighed against
// a plain QTableWidget of the same text rows in a window of the same size,
// shown and painted in the same way; and the resident memory each adds.
//
// Every measurement runs in a fresh child process of the benchmark (this
// same binary, run with "--case"), warmed by one opening first, so what one
// measurement leaves in the heap or the caches does not flatter the next.
//
//     int main(int argc, char **argv)
//     {
//         ListBench bench = {"wrong-answer book", fillBank, openBook};
//         return runListBench(argc, argv, bench);
//     }

#include "bench/benchkit.h"

#include "app/startup.h"
#include "store/appconfig.h"
#include "store/recorddatabase.h"
#include "ui/listrowmodel.h"
#include "ui/listtableview.h"
#include "ui/uistate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

struct ListBench
{
    const char *title;
    // Gives the bank at `path` (a bench bank, see `papers`) exactly `rows`
    // rows of this list, on its own connection.
    std::function<bool(const QString &path, int rows)> fill;
    // Opens the list screen as its button does; it shows itself.
    std::function<QWidget *()> open;
    // Rows measured (0 first: the empty list the memory is weighed
    // against), and in quick mode.
    std::vector<int> sizes = {0, 500, 50000};
    std::vector<int> quickSizes = {0, 20, 200};
    // Papers of the bank the rows are made in, as the bank builder makes
    // them (0: those of the demo sources); in quick mode the largest quick
    // size when more than 0.
    int papers = 0;
};

// Done once a window and all its visible children were painted.
class WindowPaintWatch : public QObject
{
public:
    void watch(QWidget *window) { m_window = window; }
    bool painted() const { return m_done; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_done || event->type() != QEvent::Paint || !watched->isWidgetType() || !m_window)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() != m_window)
            return false;
        m_painted.insert(widget);
        if (!m_painted.contains(m_window))
            return false;
        for (QWidget *child : m_window->findChildren<QWidget *>()) {
            if (child->isVisible() && !child->visibleRegion().isEmpty() && child != widget
                && !m_painted.contains(child))
                return false;
        }
        m_done = true;
        return false;
    }

private:
    QWidget *m_window = nullptr;
    QSet<QWidget *> m_painted;
    bool m_done = false;
};

// Opens a window with `open`, shows it and processes events until it is
// painted whole; milliseconds from before `open` (-1 when it never was).
inline double benchOpenToPainted(const std::function<QWidget *()> &open, QWidget **opened)
{
    WindowPaintWatch watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    QWidget *window = open();
    watch.watch(window);
    window->show();
    while (!watch.painted() && clock.elapsed() < 120000)
        QCoreApplication::processEvents();
    const double ms = watch.painted() ? clock.nsecsElapsed() / 1e6 : -1;
    qApp->removeEventFilter(&watch);
    *opened = window;
    return ms;
}

inline void benchCloseWindow(QWidget *window)
{
    window->close();
    if (!window->testAttribute(Qt::WA_DeleteOnClose))
        window->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (QSqlDatabase::contains(QLatin1String(recordConnectionName)))
        closeRecordDatabase();
}

// The texts a list shows, row by row: its words, a bar's value ("98%") and
// a button's picture name ("KSKS").
struct ShownTexts
{
    QStringList headers;
    QVector<QStringList> rows;
};

inline ShownTexts benchShownTexts(QWidget *screen)
{
    ShownTexts texts;
    auto *view = screen->findChild<ListTableView *>();
    if (!view || !view->model())
        return texts;
    const QAbstractItemModel *model = view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        texts.headers << model->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            const QVariant progress = index.data(ListRowModel::ProgressRole);
            const QString picture = index.data(ListRowModel::PictureRole).toString();
            if (progress.isValid())
                row << QString::number(progress.toInt()) + QLatin1Char('%');
            else if (!picture.isEmpty())
                row << picture.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
            else
                row << index.data().toString();
        }
        texts.rows << row;
    }
    return texts;
}

// The plain side: a full-window dialog with a QTableWidget of text items
// where the list has its table, 40-pixel rows, the same headers.
inline QWidget *benchPlainTextTable(const ShownTexts &texts)
{
    auto *window = new QDialog;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setMinimumSize(800, 600);
    window->showMaximized();
    auto *table = new QTableWidget(texts.rows.size(), texts.headers.size(), window);
    table->setGeometry(0, 100, UiState::screenWidth, UiState::screenHeight - 170);
    table->setHorizontalHeaderLabels(texts.headers);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(40);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->setFont(UiState::uiFont);
    for (int r = 0; r < texts.rows.size(); ++r) {
        const QStringList &row = texts.rows.at(r);
        for (int c = 0; c < row.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(row.at(c)));
    }
    table->show();
    return window;
}

// The child: opens the list once to warm up (and to learn its texts), then
// measures one opening of `side` ("list" or "plain") and prints
// "<ms> <MB added> <rows>".
inline int runListBenchCase(const ListBench &bench, const QString &side, const QString &bank)
{
    AppConfig::recordDbPath = bank;
    AppConfig::dbPassPhrase = QStringLiteral("bench-pass");
    QWidget *warm = nullptr;
    if (benchOpenToPainted(bench.open, &warm) < 0)
        return 2;
    const ShownTexts texts = benchShownTexts(warm);
    benchCloseWindow(warm);
    if (side == QLatin1String("plain")) {
        QWidget *plain = nullptr;
        benchOpenToPainted([&texts] { return benchPlainTextTable(texts); }, &plain);
        benchCloseWindow(plain);
    }
    malloc_trim(0);
    const double before = benchResidentMegabytes();
    QWidget *shown = nullptr;
    const double ms = side == QLatin1String("plain")
                          ? benchOpenToPainted([&texts] { return benchPlainTextTable(texts); }, &shown)
                          : benchOpenToPainted(bench.open, &shown);
    const double added = benchResidentMegabytes() - before;
    if (ms < 0)
        return 2;
    std::printf("%.2f %.2f %d\n", ms, added, int(texts.rows.size()));
    std::fflush(stdout);
    std::_Exit(0); // tearing down is not measured
}

struct ListBenchRun
{
    double ms = -1;
    double megabytes = 0;
    int rows = -1;
};

// Fonts and style sheet as the program sets them: they decide how rows and
// headers are laid out and painted.
inline void benchDressAsProgram()
{
    loadApplicationFonts();
    UiState::styleSheet = readFileLatin1(QStringLiteral(":/image/navy.css"));
    applyStyleSheetFile(QStringLiteral(":/image/navy.css"));
}

// Runs one case of a bench in a child process of its own and returns the
// figures it printed on one line, separated by blanks; none when it failed.
inline QList<QByteArray> benchChildFields(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    return child.readAllStandardOutput().trimmed().split(' ');
}

inline ListBenchRun runListBenchChild(const QString &program, const QString &side, const QString &bank,
                                      int benchIndex)
{
    ListBenchRun run;
    const QList<QByteArray> fields =
        benchChildFields(program, {QStringLiteral("--case"), side, bank, QString::number(benchIndex)});
    if (fields.size() == 3) {
        run.ms = fields.at(0).toDouble();
        run.megabytes = fields.at(1).toDouble();
        run.rows = fields.at(2).toInt();
    }
    return run;
}

// What one list measured at one size, for a bench that sets several lists
// side by side.
struct ListBenchResult
{
    size_t bench = 0; // index into the benches given
    int rows = 0;
    BenchFigures list, plain, ratio;
};

// The whole benchmark: in the child, one measurement; in the parent, for
// each list in turn, banks of each size (by default 0, 500 and 50,000 rows;
// 0, 20 and 200 in quick mode), three rounds each (one in quick mode) of
// the plain table and the list, alternating, with the list's figures, the
// ratios of the rounds and the memory each adds, and the list's above its
// empty list; each size above 0 also into `results` when given.
inline int runListBenches(int argc, char **argv, const std::vector<ListBench> &benches,
                          std::vector<ListBenchResult> *results = nullptr)
{
    benchUseOffscreen();
    QApplication app(argc, argv);
    benchPrepareProgram(728);
    benchDressAsProgram();
    if (argc == 5 && std::strcmp(argv[1], "--case") == 0) {
        const size_t index = size_t(std::atoi(argv[4]));
        if (index >= benches.size())
            return 2;
        return runListBenchCase(benches.at(index), QString::fromLocal8Bit(argv[2]),
                                QString::fromLocal8Bit(argv[3]));
    }

    const bool quick = benchQuickMode(argc, argv);
    const int rounds = quick ? 1 : benchRounds(argc, argv, 3);
    const QString pass = QStringLiteral("bench-pass");
    const QString program = QCoreApplication::applicationFilePath();
    bool ok = true;
    for (size_t b = 0; b < benches.size(); ++b) {
        const ListBench &bench = benches.at(b);
        const std::vector<int> &sizes = quick ? bench.quickSizes : bench.sizes;
        const int papers = quick && bench.papers > 0 ? sizes.back() : bench.papers;
        QTemporaryDir dir;
        const QString base = buildBenchBank(dir.filePath(QStringLiteral("base")), {papers, 0}, pass);
        if (base.isEmpty())
            return 1;

        double emptyList = 0;
        for (int rows : sizes) {
            const QString bank = dir.filePath(QStringLiteral("bank-%1.db").arg(rows));
            if (!QFile::copy(base, bank) || !bench.fill(bank, rows)) {
                std::fprintf(stderr, "cannot fill a bank of %d rows\n", rows);
                return 1;
            }
            std::vector<double> listMs, plainMs, listMb, plainMb, ratios;
            for (int r = 0; r < rounds; ++r) {
                double plainOfRound = -1;
                for (const char *side : {"plain", "list"}) {
                    const ListBenchRun run = runListBenchChild(program, QLatin1String(side), bank, int(b));
                    if (run.ms < 0 || run.rows != rows) {
                        std::fprintf(stderr, "%s, %d rows, %s: failed (%d rows shown)\n", bench.title, rows,
                                     side, run.rows);
                        ok = false;
                        continue;
                    }
                    const bool list = std::strcmp(side, "list") == 0;
                    (list ? listMs : plainMs).push_back(run.ms);
                    (list ? listMb : plainMb).push_back(run.megabytes);
                    if (!list)
                        plainOfRound = run.ms;
                    else if (plainOfRound > 0)
                        ratios.push_back(run.ms / plainOfRound);
                }
            }
            if (listMs.empty() || plainMs.empty())
                continue;
            const BenchFigures l = benchFiguresOf(listMs), p = benchFiguresOf(plainMs),
                               ratio = benchFiguresOf(ratios);
            const double listAdds = benchMedian(listMb), plainAdds = benchMedian(plainMb);
            if (rows > 0 && results)
                results->push_back({b, rows, l, p, ratio});
            if (rows == 0) {
                emptyList = listAdds;
                std::printf("%s, empty: list %.1f ms, adds %.1f MB; plain table %.1f ms, adds %.1f MB\n",
                            bench.title, l.median, listAdds, p.median, plainAdds);
                continue;
            }
            std::printf(
                "%s, %d rows, %d rounds: list min %.1f, median %.1f, max %.1f ms; plain table min %.1f, "
                "median %.1f, max %.1f ms; ratio of a round min %.2f, median %.2f, max %.2f (goal <= 3)\n",
                bench.title, rows, rounds, l.min, l.median, l.max, p.min, p.median, p.max, ratio.min,
                ratio.median, ratio.max);
            std::printf("%s, %d rows: list adds %.1f MB (%.1f MB above the empty list, goal <= 150), plain "
                        "table adds %.1f MB\n",
                        bench.title, rows, listAdds, listAdds - emptyList, plainAdds);
        }
    }
    return ok ? 0 : 1;
}

inline int runListBench(int argc, char **argv, const ListBench &bench)
{
    return runListBenches(argc, argv, {bench});
}
