/*
 * Shows the marked mock-test questions that a subclass selects and reopens a chosen one in the
 * runner. The constructor connects the record database and lays out the heading row; the subclass
 * then calls buildTable(), which puts each marked question to lists(). A click on a row's button
 * leads to view(), which hands the question over through the static ExamSession fields before it
 * switches screens. Closing the window closes the database.
 */
#include "app/navigation.h"
#include "books/mockbookscreen.h"

#include "app/examsession.h"
#include "app/paperstore.h"
#include "app/questionstore.h"
#include "app/recorddatabase.h"
#include "app/sectionorder.h"
#include "app/uistate.h"
#include "mocktest/screenswitch.h"
#include "mocktest/test.h"
#include "mocktest/test_list.h"

#include <QCloseEvent>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The table is not built here: while this constructor runs, lists() is still pure virtual and no
// subclass version can be reached.
MockBookScreen::MockBookScreen(QWidget *parent, const QString &origin, const QString &title)
    : FullWindowScreen(parent)
{
    connectRecordDatabase();
    ExamSession::browseMode = 0;
    ExamSession::listOrigin = origin;
    UiState::menuMode = 0;

    setUpFullWindowScreen(this);

    auto *layout = new QVBoxLayout(this);
    auto *back = new QPushButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setFlat(true);
    back->setIcon(QIcon(QStringLiteral(":/image/fanhui.png")));
    back->setIconSize(QSize(146, 60));
    back->setStyleSheet(QStringLiteral("background-color: rgb(0 , 107 , 169);"));
    connect(back, &QPushButton::clicked, this, [this] { openScreen(Screen::PaperList, this); });
    auto *heading = new QLabel(title, this);
    heading->setFont(UiState::largeFont);
    auto *top = new QHBoxLayout;
    top->addWidget(back);
    top->addWidget(heading);
    top->addStretch();
    layout->addLayout(top);
}

// Appends to the layout the constructor made, so a second call would add a second table below the
// first.
void MockBookScreen::buildTable()
{
    // A question whose paper is not in this map gets an empty name, so question 5 would be titled
    // " - Q5".
    QHash<int, QString> paperNames;
    for (const PaperRow &paper : PaperStore::listPapers())
        paperNames.insert(paper.testId, paper.testName);

    // Filtering comes first because the table needs its row count up front; the NO. column then
    // runs from 1 without gaps.
    QVector<QuestionRecord> rows;
    for (const QuestionRecord &row : QuestionStore::listMarkedQuestions(QuestionTable::Mock)) {
        if (lists(row))
            rows << row;
    }

    auto *table = new QTableWidget(rows.size(), 5, this);
    table->setObjectName(QStringLiteral("bookTable"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->setHorizontalHeaderLabels({QStringLiteral("NO."), QStringLiteral("TITLE"),
                                      QStringLiteral("ANSWER"), QStringLiteral("TRUE"),
                                      QStringLiteral("VIEW")});
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->setStyleSheet(UiState::styleSheet);
    for (int i = 0; i < rows.size(); ++i) {
        const QuestionRecord &row = rows[i];
        table->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        table->setItem(i, 1, new QTableWidgetItem(QStringLiteral("%1 - Q%2")
                                                      .arg(paperNames.value(row.rowTestId))
                                                      .arg(row.rowQNumber)));
        table->setItem(i, 2, new QTableWidgetItem(row.personalAnswer));
        table->setItem(i, 3, new QTableWidgetItem(row.trueAnswer));
        auto *viewButton = new QPushButton(QStringLiteral("View"));
        // Copied by value for the lambda, since rows is gone by the time the button is clicked.
        const int testId = row.rowTestId;
        const int qNumber = row.rowQNumber;
        connect(viewButton, &QPushButton::clicked, this,
                [this, testId, qNumber] { view(testId, qNumber); });
        table->setCellWidget(i, 4, viewButton);
    }
    layout()->addWidget(table);
}

void MockBookScreen::view(int testId, int qNumber)
{
    ExamSession::testId = testId;
    ExamSession::questionNumber = qNumber;
    if (const std::optional<PaperRow> paper = PaperStore::loadPaper(testId)) {
        ExamSession::testName = paper->testName;
        ExamSession::testKind = paper->testKind;
        ExamSession::choice = paper->choice;
        ExamSession::sectionOrders = parseSectionOrders(paper->choice);
    }
    // A negative index, for a kind without an order of its own, falls back to order 0.
    const int kind = sectionOrderIndex(ExamSession::testKind);
    ExamSession::activeOrder = ExamSession::sectionOrders[kind < 0 ? 0 : kind];
    // activeOrder leads from a position, counted from 1, to a question number, so the position is
    // found by searching: if activeOrder[3] is 17, question 17 gets position 3.
    for (int p = 1; p <= 80; ++p) {
        if (ExamSession::activeOrder[p] == qNumber)
            ExamSession::position = p;
    }
    ExamSession::browseMode = 0;
    openScreen(Screen::Runner, this);
}

void MockBookScreen::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
