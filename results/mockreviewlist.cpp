/*
 * Lists the questions of the current paper in the order of activeOrder and turns a double click
 * into a jump. The constructor reads the rows once and fills the table; review_double_clicked()
 * then writes the chosen place into ExamSession before it leaves, since the screen that opens
 * reads it from there.
 */
#include "results/mockreviewlist.h"

#include "store/examsession.h"
#include "store/questionstore.h"
#include "ui/recordfailurebox.h"

#include <QHash>

test_review::test_review(QWidget *parent)
    : ReviewListScreen(parent)
{
    const RecordRead<QVector<QuestionRecord>> read =
        QuestionStore::listQuestions(QuestionTable::Mock, ExamSession::testId);
    const QVector<QuestionRecord> &rows = read.value;
    // Matched by Q_number; the first row in stored order wins.
    QHash<int, int> rowOfQuestion;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rowOfQuestion.contains(rows.at(i).rowQNumber))
            rowOfQuestion.insert(rows.at(i).rowQNumber, i);
    }
    // Positions without a stored row are skipped, so a table row and a position can differ: if
    // only position 3 is missing, the third table row holds position 4. That is why the position
    // is handed to setQuestionRow() along with the row.
    QVector<int> positions;
    for (int p = 1; p <= 80; ++p) {
        if (rowOfQuestion.contains(ExamSession::activeOrder[p]))
            positions << p;
    }

    buildTable({QStringLiteral("No."), QStringLiteral("Type"), QStringLiteral("Title"),
                QStringLiteral("You Answer"), QStringLiteral("Correct Answer"), QStringLiteral("Status")},
               {50, 150, 0, 150, 150, 150}, positions.size());
    for (int r = 0; r < positions.size(); ++r) {
        const int p = positions.at(r);
        setQuestionRow(r, p, rows.at(rowOfQuestion.value(ExamSession::activeOrder[p])), false);
    }
    // An empty list would pass for a paper without questions.
    if (read.failed()) {
        // Copied because read is local to the constructor and the lambda may run after it has
        // ended.
        const RecordWrite failure = read.failure;
        whenDrawn([failure] { showRecordWriteFailure(failure, RecordItem::Read); });
    }
}

// Returns false and opens nothing when the list was opened from neither of these screens.
bool test_review::reopenQuestionScreen()
{
    if (ExamSession::currentScreen == QLatin1String("test"))
        return leaveTo(Screen::Runner);
    if (ExamSession::currentScreen == QLatin1String("test_Jiexi"))
        return leaveTo(Screen::AnalysisViewer);
    return false;
}

void test_review::review_double_clicked(int row, int column)
{
    Q_UNUSED(column)
    const int position = numberOfRow(row);
    // Keeps the index into activeOrder below within the paper's positions.
    if (position < 1 || position > 80)
        return;
    ExamSession::position = position;
    ExamSession::questionNumber = ExamSession::activeOrder[position];
    const QString kind = cellText(row, 1);
    // Within the same section the clock is left alone, so a jump does not give time back.
    if (kind == ExamSession::section) {
        reopenQuestionScreen();
        return;
    }
    struct Section
    {
        const char *kind;
        int clock;
        const char *total;
        int firstNumber;
    };
    // firstNumber is the question number at which a section begins, and the location counts from
    // it: Math question 20 gives 20 - 14 + 1 = 7 out of 31. Reading question 80 gives 36 out of
    // 36.
    static const Section sections[] = {
        {"IR", 1799, "12", 2},
        {"Math", 3719, "31", 14},
        {"Reading", 3899, "36", 45},
    };
    for (const Section &section : sections) {
        if (kind != QLatin1String(section.kind))
            continue;
        // Another section starts on its full clock.
        ExamSession::clockSeconds = section.clock;
        ExamSession::locationTotal = QLatin1String(section.total);
        ExamSession::location = QString::number(ExamSession::questionNumber - section.firstNumber + 1);
        ExamSession::section = kind;
        reopenQuestionScreen();
        return;
    }
    // Writing has no entry in the table, so neither clock nor location is changed for it.
    if (kind.contains(QLatin1String("Writing")))
        leaveTo(Screen::Essay);
}
