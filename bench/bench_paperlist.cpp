// The paper list on a bank of 1000 papers made by the bank builder, against
// a bare QTableWidget filled with the same rows and the same kinds of cell
// widgets from figures read beforehand. Both are built, shown and painted
// once per round; rounds alternate. Prints the medians and their ratio
// (goal: at most 1.5).
//
// Usage: bench_paperlist [rounds | --quick]

#include "bench/benchkit.h"

#include "app/appconfig.h"
#include "app/paperstore.h"
#include "app/recorddatabase.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "mocktest/paperfigures.h"
#include "mocktest/test_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char kPass[] = "bench-pass";

// Builds the bank and gives a third of the papers answers and a few a score,
// so every kind of row and button is drawn; the database's path.
QString buildBank(const QString &installDir, int papers)
{
    const QString path = buildBenchBank(installDir, {papers, 0}, QString::fromLatin1(kPass));
    const bool marked = !path.isEmpty() && changeBenchBank(path, QString::fromLatin1(kPass), [](QSqlQuery &q) {
        return q.exec(QStringLiteral("update TestContext set Answered = '已做', PersonalAnswer = "
                                     "case when Q_number % 2 = 0 then TrueAnswer else 'A' end "
                                     "where TestId % 3 = 0 and Q_number <= 40"))
               && q.exec(QStringLiteral("update Test set Score = '650' where TestId % 7 = 0"));
    });
    return marked ? path : QString();
}

struct ShownRow
{
    QString name;
    QString rate;
    QString score;
    int bar = 0;
    PaperButtons buttons = PaperButtons::StartOnly;
};

QVector<ShownRow> readRows()
{
    QVector<ShownRow> rows;
    connectRecordDatabase();
    const PaperTally tally = PaperStore::readPaperTally();
    for (const PaperRow &paper : PaperStore::listPapers()) {
        const PaperCounts counts = tally.value(paper.testId);
        const int score = paperScore(paper.score);
        const double progress = paperProgress(counts, score);
        rows.push_back({paper.testName, correctRateText(counts) + QLatin1Char('%'),
                        QString::number(score), int(progress), paperButtonsFor(progress)});
    }
    closeRecordDatabase();
    return rows;
}

QWidget *button(const QString &icon)
{
    auto *b = new QPushButton;
    b->setFlat(true);
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(111, 33));
    return b;
}

QLabel *label(const QString &text)
{
    auto *l = new QLabel(text);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The baseline: the same table, rows and cell widgets, nothing read.
QTableWidget *bareTable(const QVector<ShownRow> &rows)
{
    auto *table = new QTableWidget(rows.size(), 8);
    table->setGeometry(0, 100, UiState::screenWidth, UiState::screenHeight - 170);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->verticalHeader()->setDefaultSectionSize(40);
    for (int k = 0; k < rows.size(); ++k) {
        const ShownRow &row = rows[k];
        table->setItem(k, 0, new QTableWidgetItem(QString::number(k + 1)));
        table->setItem(k, 1, new QTableWidgetItem(row.name));
        table->setCellWidget(k, 4, label(row.rate));
        table->setCellWidget(k, 5, label(row.score));
        auto *bar = new QProgressBar;
        bar->setValue(row.bar);
        auto *cell = new QWidget;
        (new QGridLayout(cell))->addWidget(bar);
        table->setCellWidget(k, 3, cell);
        switch (row.buttons) {
        case PaperButtons::StartOnly:
            table->setCellWidget(k, 6, button(QStringLiteral(":/image/KSKS.png")));
            break;
        case PaperButtons::ContinueAndRedo:
            table->setCellWidget(k, 6, button(QStringLiteral(":/image/JXKS.png")));
            table->setCellWidget(k, 7, button(QStringLiteral(":/image/redo.png")));
            break;
        case PaperButtons::BrowseRedoReport:
            table->setCellWidget(k, 6, button(QStringLiteral(":/image/liulanshijuan.png")));
            table->setCellWidget(k, 7, button(QStringLiteral(":/image/redo.png")));
            table->setCellWidget(k, 2, button(QStringLiteral(":/image/REPORT.png")));
            break;
        }
    }
    return table;
}

// Builds, shows and paints a window; milliseconds.
template <typename Make>
double timeShown(Make make)
{
    QElapsedTimer clock;
    clock.start();
    QWidget *window = make();
    window->show();
    window->repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    window->close();
    delete window;
    QApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    benchUseOffscreen();
    const bool quick = benchQuickMode(argc, argv);
    const int rounds = benchRounds(argc, argv, 7);
    const int papers = quick ? 30 : 1000;
    QApplication app(argc, argv);
    benchPrepareProgram(728);
    // The program's style sheet, as at start-up: both tables are drawn with it.
    UiState::styleSheet = readFileLatin1(QStringLiteral(":/image/navy.css"));
    applyStyleSheetFile(QStringLiteral(":/image/navy.css"));

    QTemporaryDir dir;
    AppConfig::recordDbPath = buildBank(dir.path(), papers);
    if (AppConfig::recordDbPath.isEmpty())
        return 1;
    AppConfig::dbPassPhrase = QString::fromLatin1(kPass);
    const QVector<ShownRow> rows = readRows();
    if (rows.size() != papers) {
        std::fprintf(stderr, "expected %d papers, read %d\n", papers, int(rows.size()));
        return 1;
    }

    std::vector<double> list, bare;
    for (int r = 0; r < rounds + 1; ++r) {
        const double b = timeShown([&rows] { return bareTable(rows); });
        const double l = timeShown([] { return new test_list(nullptr); });
        if (r == 0)
            continue; // warm-up: caches, fonts, pictures
        bare.push_back(b);
        list.push_back(l);
    }
    const double ml = benchMedian(list), mb = benchMedian(bare);
    std::vector<double> ratios; // per round: both tables built back to back
    for (size_t i = 0; i < list.size(); ++i)
        ratios.push_back(list[i] / bare[i]);
    std::printf("paper list of %d papers, median of %d: list %.1f ms (min %.1f, max %.1f), bare table %.1f ms "
                "(min %.1f, max %.1f), ratio %.2f (goal <= 1.5)\n",
                papers, rounds, ml, *std::min_element(list.begin(), list.end()),
                *std::max_element(list.begin(), list.end()), mb, *std::min_element(bare.begin(), bare.end()),
                *std::max_element(bare.begin(), bare.end()), mb > 0 ? ml / mb : 0.0);
    std::printf("per-round ratio: median %.2f (min %.2f, max %.2f) (goal <= 1.5)\n", benchMedian(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
