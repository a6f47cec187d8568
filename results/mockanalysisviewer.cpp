/*
 * Walks through the answered questions of one mock paper, with the place kept in ExamSession and
 * not in the object. The Next and Back handlers change the position, showPosition() turns it into
 * a question number through activeOrder, and loadQuestion() reads and shows that question and then
 * marks it as seen. The session must therefore hold the paper, its order and the question number
 * before the viewer is constructed.
 */
#include "results/mockanalysisviewer.h"

#include "question/questionview.h"
#include "rules/sectionflow.h"
#include "store/examsession.h"
#include "store/questionstore.h"
#include "ui/messagebox.h"
#include "ui/navigation.h"

#include <QDebug>
#include <QPushButton>

namespace {

const QString seenMark = QStringLiteral("已做");
// Valid positions run from 1 to this value; one more stands for having gone past the end.
constexpr int lastPosition = 80;

AnalysisViewer::Kind mockKind()
{
    AnalysisViewer::Kind kind;
    kind.table = QuestionTable::Mock;
    kind.reportHost = ErrorReport::Host::MockAnalysis;
    kind.reviewScreen = Screen::Review;
    kind.helpButton = true;
    return kind;
}

// A failed write is only logged, so the candidate can go on reading.
void markSeen(int answerId)
{
    if (!QuestionStore::updateQuestion(QuestionTable::Mock, answerId,
                                       {{QStringLiteral("Answered"), seenMark}}))
        qDebug() << "sql_query2.lastError";
}

} // namespace

test_jiexi::test_jiexi(QWidget *parent)
    : AnalysisViewer(mockKind(), parent)
{
    ExamSession::answerChosen = 0;
    ExamSession::answerConfirmed = 0;
    ExamSession::questionSeconds = 0;
    // The review list compares this name to decide which screen a double click reopens, so both
    // places must use the same text.
    ExamSession::currentScreen = QStringLiteral("test_Jiexi");
    setUpSoftKeyboard();
    loadQuestion();
}

void test_jiexi::loadQuestion()
{
    const RecordRead<QuestionRecord> row =
        QuestionStore::loadQuestion(QuestionTable::Mock, ExamSession::testId, ExamSession::questionNumber);
    if (!showRow(row)) {
        qDebug() << "no question" << ExamSession::testId << ExamSession::questionNumber;
        ExamSession::optionRowsDetached = 0;
        return;
    }
    // Must be set before the call below, which works out the place from it.
    ExamSession::section = row->questionKind;
    const SectionFlow::SectionPlace place =
        SectionFlow::sectionPlace(ExamSession::testKind, ExamSession::section, ExamSession::position);
    // For an unknown place the title, the calculator and the session's location keep their earlier
    // values.
    if (place.known) {
        setTitle(tr("<font color = white>%1%2</font>")
                     .arg(ExamSession::testName.toHtmlEscaped(), place.headerSuffix));
        ExamSession::locationTotal = place.locationTotal;
        ExamSession::location = place.location;
        setCalculatorShown(place.calculatorShown);
    }
    setLocationText(SectionFlow::locationText(ExamSession::location, ExamSession::locationTotal));
    ExamSession::optionRowsDetached = questionView()->optionRowsInColumn() ? 0 : 1;
    markSeen(row->answerId);
}

void test_jiexi::next_clicked()
{
    // At position 80, Next stores 81 and leaves, while questionNumber is not touched.
    if (ExamSession::position >= lastPosition) {
        // Past the last question: the number of the last one stays.
        ExamSession::position = lastPosition + 1;
        leaveToOrigin();
        return;
    }
    // A negative position counts as 0, so the first step leads to 1.
    ExamSession::position = qMax(ExamSession::position, 0) + 1;
    showPosition();
}

void test_jiexi::back_clicked()
{
    if (ExamSession::position <= 1) {
        ExamSession::position = 1;
        showMessageBox(QStringLiteral("已处于第一题，无法返回上一题。"));
        return;
    }
    // The upper limit brings a position that is too large back into the paper: 95 becomes 81, then
    // 80.
    ExamSession::position = qMin(ExamSession::position, lastPosition + 1) - 1;
    showPosition();
}

void test_jiexi::showPosition()
{
    // Both callers pass on a position from 1 to 80, which keeps this index in range.
    ExamSession::questionNumber = ExamSession::activeOrder[size_t(ExamSession::position)];
    if (ExamSession::questionNumber == 1) {
        handOverToEssay();
        return;
    }
    loadQuestion();
}

// The essay screen opens even when its row cannot be read; only the seen mark is then left out.
void test_jiexi::handOverToEssay()
{
    // The essay is read on its own screen; reaching it counts as seeing it.
    if (const RecordRead<QuestionRecord> essay =
            QuestionStore::loadQuestion(QuestionTable::Mock, ExamSession::testId, 1))
        markSeen(essay->answerId);
    openScreen(Screen::Essay, this);
}

// Unlike fanhui_clicked(), this keeps the chosen paper in the session on both ways out.
void test_jiexi::leaveToOrigin()
{
    if (ExamSession::listOrigin == QLatin1String("test_Pingfen"))
        openScreen(Screen::ScoreReport, this);
    else
        openScreen(Screen::PaperList, this);
}

void test_jiexi::fanhui_clicked()
{
    if (ExamSession::listOrigin == QLatin1String("test_Pingfen")) {
        // The report is rebuilt for the same paper.
        openScreen(Screen::ScoreReport, this);
        return;
    }
    // Going back to the paper list drops the choice of paper. The score report branch above must
    // not do so, because the report takes its paper from testId.
    ExamSession::testId = 0;
    ExamSession::testName.clear();
    ExamSession::questionNumber = 0;
    ExamSession::location.clear();
    ExamSession::locationTotal.clear();
    openScreen(Screen::PaperList, this);
}
