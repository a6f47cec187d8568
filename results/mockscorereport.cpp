#include "results/mockscorereport.h"

#include "rules/paperscoring.h"
#include "rules/reporttexts.h"
#include "rules/scoretally.h"
#include "store/examsession.h"
#include "store/paperstore.h"
#include "ui/listtableview.h"
#include "ui/navigation.h"
#include "ui/recordfailurebox.h"
#include "ui/uistate.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using ReportTexts::ReportSection;

test_pingfen::test_pingfen(QWidget *parent)
    : ScoreReportScreen(QStringLiteral("test_Pingfen"), parent)
    , testId(ExamSession::testId)
    , activeOrder(ExamSession::activeOrder)
    , testKind(ExamSession::testKind)
{
    scoreTally = ScoreTally();
    computeScores();
    buildSummary();
}

void test_pingfen::computeScores()
{
    PaperScoring scoring = scoreAndStorePaper(testId);
    paperRows = std::move(scoring.rows);
    scoreTally = scoring.tally;
    scoreWrite = scoring.scoreWrite;
    rowsRead = scoring.readFailure;
    // The paper's section order decides the tab order; an unknown paper
    // keeps the order handed over.
    if (scoring.paper) {
        testKind = scoring.paper->testKind;
        ExamSession::testKind = testKind; // the analysis viewers go by it
    }

    const int minimumHeight = UiState::screenHeight - 440;
    writingTable = buildQuestionTable(minimumHeight, 1);
    irTable = buildQuestionTable(minimumHeight, 12);
    quantTable = buildQuestionTable(minimumHeight, 31);
    verbalTable = buildQuestionTable(minimumHeight, 36);
    writingTable->setObjectName(QStringLiteral("writingTable"));
    irTable->setObjectName(QStringLiteral("irTable"));
    quantTable->setObjectName(QStringLiteral("quantTable"));
    verbalTable->setObjectName(QStringLiteral("verbalTable"));
    fillSectionTables();
}

void test_pingfen::fillSectionTables()
{
    // Questions are found by Q_number, never by their place in the table;
    // the first row in stored order wins.
    QHash<int, int> rowOfQuestion;
    for (int i = 0; i < paperRows.size(); ++i) {
        if (!rowOfQuestion.contains(paperRows.at(i).rowQNumber))
            rowOfQuestion.insert(paperRows.at(i).rowQNumber, i);
    }
    ListTableView *const tables[] = {writingTable, irTable, quantTable, verbalTable};
    int nextRow[4] = {0, 0, 0, 0};
    for (int p = 1; p <= 80; ++p) {
        const auto found = rowOfQuestion.constFind(activeOrder[p]);
        if (found == rowOfQuestion.constEnd())
            continue;
        const QuestionRecord &q = paperRows.at(found.value());
        const ReportSection section = ReportTexts::reportSectionOf(q.questionType);
        if (section == ReportSection::None)
            continue;
        const int t = int(section);
        ReportQuestionRow row = questionRowOf(q, section == ReportSection::IR);
        row.number = QString::number(nextRow[t] + 1);
        row.key = p;
        setQuestionRow(tables[t], nextRow[t]++, row, true);
    }
}

void test_pingfen::buildSummary()
{
    buildFrame(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    auto *scoreLabel = new QLabel(panel());
    scoreLabel->setObjectName(QStringLiteral("scoreLabel"));
    scoreLabel->setStyleSheet(
        QStringLiteral("QLabel{border-width: 1px;border-style: solid;border-color: rgb(255, 255, 255);"
                       "background-color:rgba(0,0,0,0%);color:rgb(255,255,255);}"));
    scoreLabel->setFont(UiState::uiFont);
    if (rowsRead) {
        const QString unitBreak = QStringLiteral("分&nbsp;&nbsp;<br><br>");
        scoreLabel->setText(
            tr("%1 <font color = white>%2</font>%3%4<font color = white>%5</font>%6%7"
               "<font color = white>%8</font>%9%10<font color = white>%11</font>%12")
                .arg(QStringLiteral("&nbsp;&nbsp;IR:") + QStringLiteral("&nbsp;").repeated(16))
                .arg(scoreTally.irScoreText)
                .arg(unitBreak)
                .arg(QStringLiteral("&nbsp;&nbsp;Quantitative:&nbsp;&nbsp;"))
                .arg(scoreTally.quantScoreText)
                .arg(unitBreak)
                .arg(QStringLiteral("&nbsp;&nbsp;Verbal:") + QStringLiteral("&nbsp;").repeated(10))
                .arg(scoreTally.verbalScoreText)
                .arg(unitBreak)
                .arg(QStringLiteral("&nbsp;&nbsp;Total:") + QStringLiteral("&nbsp;").repeated(10))
                .arg(scoreTally.totalScoreText)
                .arg(QStringLiteral("分&nbsp;&nbsp;")));
    } else {
        // Questions that could not be read have no score, not one made from
        // no answers: the box says why.
        scoreLabel->hide();
    }

    QTableWidget *typeTable = buildTypeTable(rowsRead ? &scoreTally : nullptr, {});

    auto *tabs = new QTabWidget(panel());
    tabs->setObjectName(QStringLiteral("sectionTabs"));
    tabs->setCursor(Qt::PointingHandCursor);
    tabs->setMinimumSize(700, UiState::screenHeight - 520);
    ListTableView *const tables[] = {writingTable, irTable, quantTable, verbalTable};
    const char *const titles[] = {"Writing", "IR", "Quant", "Verbal"};
    for (ListTableView *table : tables)
        table->hide();
    for (const ReportSection section : ReportTexts::reportTabOrder(testKind)) {
        const int t = int(section);
        auto *page = new QWidget;
        page->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
        auto *pageLayout = new QHBoxLayout(page);
        pageLayout->addWidget(tables[t]);
        tables[t]->show();
        tabs->addTab(page, tr(titles[t]));
    }
    if (tabs->count() > 0)
        tabs->setCurrentIndex(0);

    auto *column = new QVBoxLayout(panel());
    column->addSpacing(65);
    auto *summaryRow = new QHBoxLayout;
    summaryRow->addSpacing(5);
    summaryRow->addWidget(scoreLabel);
    summaryRow->addSpacing(5);
    summaryRow->addWidget(typeTable);
    summaryRow->addSpacing(5);
    column->addLayout(summaryRow);
    // On a narrow screen the per-type table gives up width rather than
    // reaching past the window's right edge beside the scores.
    const QMargins margins = column->contentsMargins();
    const int besideScores = UiState::screenWidth - margins.left() - margins.right() - 15
                             - (scoreLabel->isHidden() ? 0 : scoreLabel->sizeHint().width());
    typeTable->setMinimumWidth(qMax(0, qMin(typeTable->minimumWidth(), besideScores)));
    // The tables take the height the summary leaves.
    column->addWidget(tabs, 1);
    column->addStretch();
    connect(backButton(), &QPushButton::clicked, this, &test_pingfen::fanhui_clicked);
    // A report of questions that could not be read is no report: it shows
    // no figure, and the candidate is told why.
    if (!rowsRead) {
        const RecordWrite failure = rowsRead;
        whenDrawn([failure] { showRecordWriteFailure(failure, RecordItem::Read); });
    }
    // The report shows the score; the paper list would still show the old
    // one, so the candidate is told over the finished report.
    if (!scoreWrite) {
        const RecordWrite failure = scoreWrite;
        whenDrawn([failure] { showRecordWriteFailure(failure, RecordItem::Score); });
    }
}

void test_pingfen::fanhui_clicked()
{
    scoreTally.clearScores();
    openScreen(Screen::PaperList, this);
}

void test_pingfen::onButtonClicked()
{
    const int p = clickedKey();
    if (p < 1 || p > 80)
        return;
    ExamSession::position = p;
    ExamSession::questionNumber = activeOrder[p];
    openScreen(activeOrder[p] == 1 ? Screen::Essay : Screen::AnalysisViewer, this);
}
