/*
 * Shows the mock-test question that ExamSession::testId and questionNumber select, with its
 * answers and solution. The constructor resets the per-question state, opens the record
 * connection, builds the widgets and ends with showQuestion(). Next moves ExamSession::position
 * along activeOrder and calls showQuestion() again, or leaves for the essay screen. Closing
 * releases the connection.
 */
#include "app/navigation.h"
#include "results/test_jiexi.h"

#include "app/examsession.h"
#include "app/questionstore.h"
#include "app/recorddatabase.h"
#include "app/uistate.h"
#include "mocktest/screenswitch.h"
#include "mocktest/test_list.h"
#include "mocktest/test_xiezuo.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

test_jiexi::test_jiexi(QWidget *parent)
    : FullWindowScreen(parent)
{
    ExamSession::currentScreen = QStringLiteral("test_Jiexi");
    UiState::menuMode = 1;
    ExamSession::questionSeconds = 0;
    ExamSession::answerChosen = 0;
    ExamSession::answerConfirmed = 0;
    connectRecordDatabase();

    setWindowTitle(UiState::windowTitle);
    setWindowState(UiState::fullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized);
    setAttribute(Qt::WA_DeleteOnClose);

    view = new QTextBrowser(this);
    view->setFont(UiState::readingFont);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("backButton"));
    auto *next = new QPushButton(QStringLiteral("Next"), this);
    next->setObjectName(QStringLiteral("nextButton"));
    connect(back, &QPushButton::clicked, this, &test_jiexi::fanhui_clicked);
    connect(next, &QPushButton::clicked, this, &test_jiexi::next_clicked);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(next);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addLayout(buttons);
    // Comes last because it writes into view, which has to exist by then.
    showQuestion();
}

void test_jiexi::showQuestion()
{
    const std::optional<QuestionRecord> row =
        QuestionStore::loadQuestion(QuestionTable::Mock, ExamSession::testId,
                                    ExamSession::questionNumber);
    // A question that cannot be loaded blanks the view and leaves currentQuestion unchanged.
    if (!row) {
        view->clear();
        return;
    }
    currentQuestion = *row;
    QString trueAnswer = row->trueAnswer;
    // Alternatives are stored with '@' between them, so "3@4" is shown as "3 or 4".
    trueAnswer.replace(QLatin1Char('@'), QStringLiteral(" or "));
    // The question and solution go in as HTML, while both answers are escaped and appear
    // literally. arg() applies to the middle literal alone, so a percent sign in the question or
    // solution stays as it is.
    view->setHtml(row->question
                  + QStringLiteral("<p>Your answer: %1</p><p>Correct answer: %2</p>")
                        .arg(row->personalAnswer.toHtmlEscaped(), trueAnswer.toHtmlEscaped())
                  + row->solution);
}

void test_jiexi::next_clicked()
{
    // Tested before the step: 79 still advances to 80, and 80 stays. activeOrder must therefore
    // have an entry at index 80.
    if (ExamSession::position >= 80)
        return;
    ExamSession::position += 1;
    ExamSession::questionNumber = ExamSession::activeOrder[ExamSession::position];
    if (ExamSession::questionNumber == 1)
        openScreen(Screen::Essay, this);
    else
        showQuestion();
}

void test_jiexi::fanhui_clicked()
{
    if (ExamSession::listOrigin == QLatin1String("test_List"))
        openScreen(Screen::PaperList, this);
}

void test_jiexi::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
