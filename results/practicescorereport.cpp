#include "results/practicescorereport.h"

#include "rules/scoretally.h"
#include "store/examsession.h"
#include "store/practicesection.h"
#include "ui/listtableview.h"
#include "ui/navigation.h"
#include "ui/recordfailurebox.h"
#include "ui/uistate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

practice_pingfen::practice_pingfen(QWidget *parent)
    : ScoreReportScreen(QStringLiteral("practice_Pingfen"), parent)
{
    // The score fields belong to the mock-test report.
    scoreTally.rateText = {};
    scoreTally.notAnswered = {};
    scoreTally.wrongCount = {};
    scoreTally.correctCount = {};
    scoreTally.totalCount = {};
    computeScores();
    buildSummary();
}

void practice_pingfen::computeScores()
{
    set = readPracticeSetRows(ExamSession::section, ExamSession::testId);
    // Questions that could not be read are counted nowhere: no figure is
    // made from none. (An unknown section read nothing and failed nothing:
    // its empty set has zeros.)
    const bool nothingFailed = bool(set.failure);
    if (nothingFailed) {
        const ScoreTally tally = tallyQuestionTypes(set.rows, ExamSession::testId);
        scoreTally.rateText = tally.rateText;
        scoreTally.notAnswered = tally.notAnswered;
        scoreTally.wrongCount = tally.wrongCount;
        scoreTally.correctCount = tally.correctCount;
        scoreTally.totalCount = tally.totalCount;
    }

    questionTable = buildQuestionTable(UiState::screenHeight - 380, set.rows.size(),
                                       {50, 150, 0, 150, 150, 150, 150, 150});
    questionTable->setObjectName(QStringLiteral("questionTable"));
    for (int r = 0; r < set.rows.size(); ++r) {
        ReportQuestionRow row = questionRowOf(set.rows.at(r));
        row.number = QString::number(r + 1);
        row.key = r + 1;
        setQuestionRow(questionTable, r, row, false);
    }
}

void practice_pingfen::buildSummary()
{
    buildFrame(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    const bool nothingFailed = bool(set.failure);
    QTableWidget *typeTable =
        buildTypeTable(nothingFailed ? &scoreTally : nullptr, {300, 180, 160, 160, 180, 180});

    auto *column = new QVBoxLayout(panel());
    column->addSpacing(65);
    auto *summaryRow = new QHBoxLayout;
    summaryRow->addStretch();
    summaryRow->addWidget(typeTable);
    summaryRow->addStretch();
    column->addLayout(summaryRow);
    // On a narrow screen the summary keeps inside the window and scrolls
    // sideways, taller by its scroll bar so that every row still shows.
    const QMargins margins = column->contentsMargins();
    const int room = UiState::screenWidth - margins.left() - margins.right();
    if (typeTable->minimumWidth() > room) {
        typeTable->setMinimumSize(room, typeTable->minimumHeight()
                                            + typeTable->horizontalScrollBar()->sizeHint().height());
    }
    // The table takes the height the summary leaves.
    column->addWidget(questionTable, 1);
    column->addStretch();
    connect(backButton(), &QPushButton::clicked, this, &practice_pingfen::fanhui_clicked);
    // A report of questions that could not be read is no report: it shows
    // no figure, and the candidate is told why.
    if (!nothingFailed) {
        const RecordWrite failure = set.failure;
        whenDrawn([failure] { showRecordWriteFailure(failure, RecordItem::Read); });
    }
}

void practice_pingfen::fanhui_clicked()
{
    openScreen(Screen::PracticeList, this);
}

void practice_pingfen::onButtonClicked()
{
    // The row's own question, found by its Q_number, not by its place.
    const int qNumber = set.questionNumberOf(clickedKey());
    if (qNumber == 0)
        return;
    ExamSession::questionNumber = qNumber;
    // The set's last row names the section; a kind that would lead to
    // another table is not taken.
    const QString kind = set.rows.constLast().questionKind;
    if (sharesQuestionTable(ExamSession::section, kind))
        ExamSession::section = kind;
    openScreen(Screen::PracticeViewer, this);
}
