#include "results/practicereviewlist.h"

#include "store/examsession.h"
#include "store/practicesection.h"
#include "ui/recordfailurebox.h"

practice_review::practice_review(QWidget *parent)
    : ReviewListScreen(parent)
{
    set = readPracticeSetRows(ExamSession::section, ExamSession::testId);
    buildTable({QStringLiteral("No."), QStringLiteral("Kind"), QStringLiteral("Type"),
                QStringLiteral("Title"), QStringLiteral("You Answer"), QStringLiteral("Correct Answer"),
                QStringLiteral("Status")},
               {50, 1, 150, 0, 150, 150, 150}, set.rows.size());
    for (int r = 0; r < set.rows.size(); ++r)
        setQuestionRow(r, r + 1, set.rows.at(r), true);
    // An empty list would pass for a set without questions.
    if (!set.failure) {
        const RecordWrite failure = set.failure;
        whenDrawn([failure] { showRecordWriteFailure(failure, RecordItem::Read); });
    }
}

bool practice_review::reopenQuestionScreen()
{
    if (ExamSession::currentScreen == QLatin1String("practice"))
        return leaveTo(Screen::PracticeRunner);
    if (ExamSession::currentScreen == QLatin1String("practice_Jiexi"))
        return leaveTo(Screen::PracticeViewer);
    return false;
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
    if (kind == ExamSession::section) {
        reopenQuestionScreen();
        return;
    }
    // Another math section of the same set; a kind naming another table
    // would look for the question where it is not.
    if (!sharesQuestionTable(ExamSession::section, kind))
        return;
    ExamSession::location = QString::number(qNumber);
    ExamSession::section = kind;
    reopenQuestionScreen();
}
