/*
 * Walks through the analysis of a practice set, with ExamSession::questionNumber as the position.
 * The constructor reads the set's total and shows the current question; Next and Back move the
 * number and call showQuestion(). That loads the row, lets its kind replace the section, and then
 * refreshes title, location and calculator. Moving past the last question leaves through
 * returnToOrigin(), as the return button does.
 */
#include "results/practiceanalysisviewer.h"

#include "rules/practicerun.h"
#include "store/examsession.h"
#include "store/practicesection.h"
#include "ui/messagebox.h"

#include <QDebug>

namespace {

// Questions beyond this number are never loaded.
constexpr int kLastLoadableQuestion = 154;

// Without tables for the section the viewer falls back to the reading table, so the base class
// still gets a valid kind; showQuestion() then loads nothing.
AnalysisViewer::Kind practiceViewerKind(const std::optional<PracticeTables> &tables)
{
    AnalysisViewer::Kind kind;
    kind.table = tables ? tables->questionTable : QuestionTable::PracticeReading;
    kind.reportHost = ErrorReport::Host::PracticeAnalysis;
    kind.reviewScreen = Screen::PracticeReview;
    return kind;
}

} // namespace

// The kind comes straight from ExamSession::section: AnalysisViewer is the first base, so nothing
// of HandedOverPracticeSet exists yet when this argument is evaluated.
practice_jiexi::practice_jiexi(QWidget *parent)
    : AnalysisViewer(practiceViewerKind(practiceTablesFor(ExamSession::section)), parent)
{
    // The review list compares this exact spelling to find its way back to this viewer.
    ExamSession::currentScreen = QStringLiteral("practice_Jiexi");
    setCalculatorShown(isMathSection(section));
    // The first read that fails ends the opening's reads: a held file holds
    // the screen up once.
    const RecordRead<QString> total = PracticeRun::locationTotal(section, setId, ExamSession::locationTotal);
    if (total.failed()) {
        showRow(RecordRead<QuestionRecord>::unreadable(total.failure));
        return;
    }
    ExamSession::locationTotal = *total;
    showQuestion();
}

void practice_jiexi::showQuestion()
{
    RecordRead<QuestionRecord> row;
    if (tables)
        row = QuestionStore::loadQuestion(tables->questionTable, setId, ExamSession::questionNumber);
    if (!showRow(row)) {
        // An empty question, and nothing written for it.
        qDebug() << "sql_query.lastError"
                 << "no question" << setId << ExamSession::questionNumber;
        return;
    }
    // The row's kind names its section ("Math _Calculator", ...); a kind
    // that would lead to another table is not taken. The screens that
    // follow go by it.
    if (sharesQuestionTable(section, row->questionKind)) {
        // The member and the session change together, and before the title and calculator below
        // are set from the section.
        section = row->questionKind;
        ExamSession::section = section;
    }

    const bool reading = section == QLatin1String("Reading");
    setTitle((reading ? tr("<font color = white>%1</font>") : tr("<font color = yellow>%1</font>"))
                 .arg(setName.toHtmlEscaped()));
    // Must precede renderQuestionText(), which builds its text from it: question 3 with a total of
    // "52" reads "3 of 52".
    ExamSession::location = QString::number(ExamSession::questionNumber);
    setCalculatorShown(isMathSection(section));
    renderQuestionText();
}

void practice_jiexi::renderQuestionText()
{
    setLocationText(ExamSession::location + QStringLiteral(" of ") + ExamSession::locationTotal);
}

void practice_jiexi::next_clicked()
{
    ++ExamSession::questionNumber;
    // With a total of "52", Next on question 52 makes the number 53, which equals 52 + 1 and
    // leaves the viewer without loading.
    if (ExamSession::questionNumber == ExamSession::locationTotal.toInt() + 1) {
        returnToOrigin();
        return;
    }
    if (ExamSession::questionNumber <= kLastLoadableQuestion)
        showQuestion();
}

void practice_jiexi::back_clicked()
{
    --ExamSession::questionNumber;
    // Back on question 1 gives 0; the number is put back to 1 and the question on screen stays
    // without a reload.
    if (ExamSession::questionNumber <= 0) {
        ExamSession::questionNumber = 1;
        showMessageBoxOfKind(QStringLiteral("已处于第一题，无法返回上一题。"), 2);
        return;
    }
    showQuestion();
}

void practice_jiexi::fanhui_clicked()
{
    returnToOrigin();
}

// An origin other than these two opens nothing, and the viewer stays.
void practice_jiexi::returnToOrigin()
{
    if (origin == QLatin1String("practice_List"))
        openScreen(Screen::PracticeList, this);
    else if (origin == QLatin1String("practice_Pingfen"))
        openScreen(Screen::PracticeReport, this);
}
