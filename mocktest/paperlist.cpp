#include "mocktest/paperlist.h"

#include "rules/redoorder.h"
#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/essaydraftstore.h"
#include "store/examsession.h"
#include "store/paperfigures.h"
#include "store/paperstore.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordreadtransaction.h"
#include "store/recordtransaction.h"
#include "store/sectionorder.h"
#include "ui/listrowmodel.h"
#include "ui/messagebox.h"
#include "ui/navigation.h"
#include "ui/paperrowbuttons.h"
#include "ui/recordfailurebox.h"
#include "ui/screennotice.h"
#include "ui/screenswitch.h"
#include "ui/uistate.h"

#include <QDebug>
#include <QLabel>
#include <QRandomGenerator>

namespace {

QString g_redoOrderText;

// The longest a redo waits on the screen's thread for a keep of the paper's
// essay to end; a longer one is waited for with the list running.
const int redoWaitMs = 100;

} // namespace

test_list::test_list(QWidget *parent)
    : RowListScreen({Screen::WrongBook, Screen::CollectBook},
                    {{QStringLiteral("NO."), QStringLiteral("TITLE"), QStringLiteral("REPORT"),
                      QStringLiteral("STATUS"), QStringLiteral("CORRECT"), QStringLiteral("SCORE"),
                      QStringLiteral("ACTION"), QStringLiteral("REDO")},
                     {50, 0, 150, 150, 150, 100, 150, 150},
                     QStringLiteral("paperTable")},
                    parent)
{
    connectRecordDatabase();
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::postedSections.clear();

    UiState::menuMode = 0;
    Ui_Layout();
    Date_Table();
}

void test_list::Ui_Layout()
{
    buildListFrame({}, [this] { fanhui_clicked(); });
}

ListRow test_list::paperRow(const PaperRow &paper, const PaperCounts &counts)
{
    const int score = paperScore(paper.score);
    const double progress = paperProgress(counts, score);
    QVector<ListCell> cells(8);
    cells[0] = ListCell::number(Qt::AlignHCenter | Qt::AlignVCenter);
    cells[1] = ListCell::plain(paper.testName);
    cells[3] = ListCell::progress(int(progress));
    cells[4] = ListCell::label(correctRateText(counts) + QLatin1Char('%'));
    cells[5] = ListCell::label(QString::number(score));
    placePaperRowButtons(cells, progress, {2, 6, 7});
    return {paper.testId, cells};
}

void test_list::Date_Table()
{
    // The papers, their names and their figures are read as one: another
    // program that takes the file meanwhile waits for them, and a file held
    // already costs the first read's wait and ends the opening. The
    // candidate is told then: an empty list would pass for no papers. Held
    // by the program's own save, the list reads again once it has ended.
    RecordRead<QVector<PaperRow>> stored;
    RecordRead<PaperTally> tally;
    const RecordWrite read = readRecordsTogether([&stored, &tally] {
        stored = PaperStore::listPapers();
        if (stored.failed())
            return stored.failure;
        tally = PaperStore::readPaperTally();
        return tally.failure;
    });
    if (!read) {
        showRows({});
        if (!readNotice.waitFor(read, [this] { Date_Table(); }))
            whenDrawn([read] { showRecordWriteFailure(read, RecordItem::Read); });
        return;
    }
    readNotice.clear();
    QVector<ListRow> rows;
    rows.reserve(stored->size());
    for (const PaperRow &paper : stored.value)
        rows.append(paperRow(paper, tally->value(paper.testId)));
    showRows(rows);
}

ListTableView *test_list::table() const
{
    return rowTable();
}

RecordWrite test_list::refreshPaper(int testId)
{
    ListRowModel *papers = rowModel();
    const int row = papers ? papers->rowOf(testId) : -1;
    if (row < 0)
        return RecordWrite::success();
    RecordRead<PaperRow> paper;
    RecordRead<PaperCounts> counts;
    const RecordWrite read = readRecordsTogether([testId, &paper, &counts] {
        paper = PaperStore::loadPaper(testId);
        if (paper.failed())
            return paper.failure;
        counts = PaperStore::readPaperCounts(testId);
        return counts.failure;
    });
    if (read && paper)
        papers->setListRow(row, paperRow(*paper, *counts));
    return read;
}

void test_list::rowAction(int action)
{
    const PaperRowSlots<test_list> targets = {&test_list::onButtonClicked, &test_list::onButton_jxksClicked,
                                              &test_list::onButton_llsjClicked,
                                              &test_list::onButton_cxcsClicked,
                                              &test_list::button_print_Clicked};
    runPaperRowAction(this, action, targets);
}

int test_list::senderTestId() const
{
    return clickedTestId;
}

namespace {

// Takes what the list's actions need of a paper into the session.
void takePaper(const PaperRow &paper, bool withOrders)
{
    ExamSession::testName = paper.testName;
    ExamSession::testKind = paper.testKind;
    if (withOrders) {
        ExamSession::choice = paper.choice;
        ExamSession::sectionOrders = parseSectionOrders(paper.choice);
    }
}

// One read of the paper; a failed one is told and opens nothing.
bool readPaperIntoSession(bool withOrders)
{
    const RecordRead<PaperRow> paper = PaperStore::loadPaper(ExamSession::testId);
    if (paper.failed()) {
        showRecordWriteFailure(paper.failure, RecordItem::Read);
        return false;
    }
    if (paper)
        takePaper(*paper, withOrders);
    return true;
}

} // namespace

bool test_list::lookUpPaper()
{
    return readPaperIntoSession(false);
}

bool test_list::lookUpPaperAndOrders()
{
    return readPaperIntoSession(true);
}

void test_list::activate()
{
    const int kind = sectionOrderIndex(ExamSession::testKind);
    ExamSession::activeOrder = ExamSession::sectionOrders[kind < 0 ? 0 : kind];
    ExamSession::questionNumber = ExamSession::activeOrder[ExamSession::position];
}

void test_list::onButtonClicked()
{
    ExamSession::testId = senderTestId();
    if (!lookUpPaper())
        return;
    ExamSession::clockSeconds = 3899;
    ExamSession::position = 1;
    ExamSession::browseMode = 0;
    openScreen(Screen::OrderChoice, this);
}

void test_list::onButton_jxksClicked()
{
    const int testId = senderTestId();
    // Where the paper resumes and its clock come from the paper and its
    // shown marks: when either cannot be read nothing opens (a fresh clock
    // at the first question would pass for the paper's), and the first
    // read that fails ends it.
    const RecordRead<PaperRow> paper = PaperStore::loadPaper(testId);
    RecordRead<QVector<QuestionRecord>> rows;
    if (!paper.failed())
        rows = QuestionStore::listQuestions(QuestionTable::Mock, testId);
    if (paper.failed() || rows.failed()) {
        showRecordWriteFailure(paper.failed() ? paper.failure : rows.failure, RecordItem::Read);
        return;
    }
    ExamSession::testId = testId;
    if (paper) {
        takePaper(*paper, true);
        ExamSession::clockSeconds = paperScore(paper->testDate);
    }
    // Shown marks by question number, so rows stored out of order or
    // missing cannot shift them.
    QHash<int, QString> shown;
    for (const QuestionRecord &row : rows.value) {
        if (!shown.contains(row.rowQNumber))
            shown.insert(row.rowQNumber, row.answered);
    }

    const int kind = sectionOrderIndex(ExamSession::testKind);
    const SectionOrder &order = ExamSession::sectionOrders[kind < 0 ? 0 : kind];
    ExamSession::activeOrder = order;
    for (int p = 1; p <= 80; ++p) {
        if (shown.value(order[p]) == QStringLiteral("已做")) {
            ExamSession::position = p;
            ExamSession::questionNumber = order[p];
        }
    }
    ExamSession::browseMode = 0;
    // The essay is written on its own screen; the runner cannot show it.
    openScreen(ExamSession::questionNumber == 1 ? Screen::Essay : Screen::Runner, this);
}

void test_list::onButton_llsjClicked()
{
    ExamSession::testId = senderTestId();
    ExamSession::position = 1;
    if (!lookUpPaperAndOrders())
        return;
    activate();
    ExamSession::browseMode = 1;
    if (ExamSession::questionNumber == 1)
        openScreen(Screen::Essay, this);
    else
        openScreen(Screen::AnalysisViewer, this);
}

void test_list::button_print_Clicked()
{
    ExamSession::testId = senderTestId();
    ExamSession::position = 1;
    if (!lookUpPaperAndOrders())
        return;
    activate();
    openScreen(Screen::ScoreReport, this);
}

void test_list::onButton_cxcsClicked()
{
    const int testId = senderTestId();
    if (!confirmDestructiveMessageBox(QStringLiteral("确定删除此套题目的做题记录重新做题？")))
        return;

    ExamSession::testId = testId;
    if (!lookUpPaper())
        return;
    // An order built from questions that could not be read is no order:
    // nothing is cleared.
    const RecordWrite ordered = buildRedoOrder();
    if (!ordered) {
        showRecordWriteFailure(ordered, RecordItem::Reset);
        return;
    }
    redoPaper(testId, g_redoOrderText);
}

void test_list::redoPaper(int testId, const QString &order)
{
    // The essay being written goes with every other answer, after every
    // keep of it: none may bring it back. One held up by a slow disk is
    // waited for with the list running, and the redo goes on once it has
    // ended (unless the list was left meanwhile: then nothing was cleared).
    if (!EssayDraftKeeper::settle(testId, redoWaitMs, this,
                                  [this, testId, order] { redoPaper(testId, order); })) {
        showRedoNotice(QStringLiteral("正在等待此套题作文上一次的保存完成（磁盘响应较慢），"
                                      "完成后即清除做题记录，请稍候……"));
        return;
    }
    showRedoNotice(QString());
    const RecordWrite reset = runInRecordTransaction([&] {
        const RecordWrite paper = PaperStore::resetPaperForRedo(testId, order);
        return paper ? EssayDraftStore::dropDraft(testId) : paper;
    });
    if (!reset)
        qDebug() << "sql_query.lastError2";
    if (!reset) {
        // The row shows what it showed: that is what is stored.
        showRecordWriteFailure(reset, RecordItem::Reset);
        return;
    }
    // The paper's row shows what is stored now; when that cannot be read,
    // the row is not taken for it without a word.
    const RecordWrite refreshed = refreshPaper(testId);
    if (!refreshed)
        showRecordWriteFailure(refreshed, RecordItem::Read);
}

void test_list::showRedoNotice(const QString &text)
{
    if (!redoNotice) {
        if (text.isEmpty())
            return;
        // Below the table, where the candidate looks after a Redo; never a
        // box.
        redoNotice = createScreenNotice(this, QStringLiteral("redoNoticeLabel"));
        redoNotice->setGeometry(0, UiState::screenHeight - 70, UiState::screenWidth, 60);
    }
    redoNotice->setText(text);
    redoNotice->setVisible(!text.isEmpty());
}

RecordWrite test_list::buildRedoOrder()
{
    g_redoOrderText.clear();
    const RecordRead<QVector<QuestionRecord>> questions =
        QuestionStore::listQuestions(QuestionTable::Mock, ExamSession::testId);
    if (questions.failed())
        return questions.failure;
    QVector<RedoRow> rows;
    for (const QuestionRecord &q : questions.value)
        rows.append({q.rowQNumber, q.questionRefId});
    g_redoOrderText = buildRedoOrderText(rows, *QRandomGenerator::global());
    qDebug() << g_redoOrderText;
    return RecordWrite::success();
}

QString test_list::redoOrderText()
{
    return g_redoOrderText;
}

void test_list::fanhui_clicked()
{
    openHomeScreen(this);
}
