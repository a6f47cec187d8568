/*
 * Lists the questions of one practice set in a table and leads from a double-clicked row back to
 * that question. The constructor reads the set once and keeps it in set, so that a click can later
 * turn a row's number into the stored question number. The choice travels through ExamSession,
 * which must be filled in before the question screen opens. ExamSession::currentScreen decides
 * which of the two question screens that is.
 */
#include "results/practice_review.h"

#include "app/appconfig.h"
#include "app/examsession.h"
#include "practice/practicesection.h"
#include "results/reporttexts.h"

#include <QPushButton>
#include <QTableWidget>

practice_review::practice_review(QWidget *parent)
    : ReviewListScreen(parent)
{
    set = readPracticeSetRows(ExamSession::section, ExamSession::testId);
    // Creates the table that the loop below fills. The kind must stay in column 1, though it is 1
    // px wide, because review_double_clicked() reads it back from there.
    buildTable({QStringLiteral("No."), QStringLiteral("Kind"), QStringLiteral("Type"), QStringLiteral("Title"),
                QStringLiteral("You Answer"), QStringLiteral("Correct Answer"), QStringLiteral("Status")},
               {50, 1, 150, 0, 150, 150, 150}, set.rows.size());
    for (int r = 0; r < set.rows.size(); ++r) {
        const QuestionRecord &q = set.rows.at(r);
        const QString status = ReportTexts::reviewStatus(q.answered);
        // Numbers start at 1, so row 0 shows "1" and 0 stays free to mean that there is no
        // question.
        auto *number = new QTableWidgetItem(QString::number(r + 1));
        number->setTextAlignment(Qt::AlignCenter);
        table_review->setItem(r, 0, number);
        table_review->setItem(r, 1, new QTableWidgetItem(q.questionKind));
        table_review->setItem(r, 2, new QTableWidgetItem(q.questionType));
        table_review->setItem(r, 3, new QTableWidgetItem(
                                        ReportTexts::questionPlainText(q.question, AppConfig::appDir)));
        table_review->setItem(r, 4, new QTableWidgetItem(q.personalAnswer));
        table_review->setItem(r, 5, new QTableWidgetItem(ReportTexts::reviewCorrectAnswer(
                                        status, q.personalAnswer, q.trueAnswer)));
        table_review->setItem(r, 6, new QTableWidgetItem(status));
    }
    connect(table_review, &QTableWidget::cellDoubleClicked, this, &practice_review::review_double_clicked);
    connect(backButton(), &QPushButton::clicked, this, &practice_review::review_fanhui_clicked);
}

// Returns false with the list still open when currentScreen names neither screen, and also when
// leaveTo() fails.
bool practice_review::reopenQuestionScreen()
{
    if (ExamSession::currentScreen == QLatin1String("practice"))
        return leaveTo(Screen::PracticeRunner);
    if (ExamSession::currentScreen == QLatin1String("practice_Jiexi"))
        return leaveTo(Screen::PracticeViewer);
    return false;
}

void practice_review::review_fanhui_clicked()
{
    reopenQuestionScreen();
}

void practice_review::review_double_clicked(int row, int column)
{
    Q_UNUSED(column)
    // The row's own question, found by its Q_number, not by its place.
    const int qNumber = set.questionNumberOf(numberOfRow(row));
    if (qNumber == 0)
        return;
    ExamSession::questionNumber = qNumber;
    const QString kind = cellText(row, 1);
    // The question belongs to the section in hand, so the session's section and location can stay
    // as they are.
    if (kind == ExamSession::section) {
        reopenQuestionScreen();
        return;
    }
    const std::optional<PracticeTables> handed = practiceTablesFor(ExamSession::section);
    const std::optional<PracticeTables> ofKind = practiceTablesFor(kind);
    // Another math section of the same set; a kind naming another table
    // would look for the question where it is not.
    if (!handed || !ofKind || handed->questionTable != ofKind->questionTable)
        return;
    ExamSession::location = QString::number(qNumber);
    // Stored before reopening, because the analysis viewer picks its tables from
    // ExamSession::section while it is being constructed.
    ExamSession::section = kind;
    reopenQuestionScreen();
}
