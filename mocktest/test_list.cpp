/*
 * Shows the stored mock papers as a table and starts the action chosen for a row. Date_Table()
 * joins each paper with its tally, and the resulting progress decides which buttons the row gets.
 * Each row button carries its paper's id; the slot behind it recovers that id, fills the static
 * ExamSession fields and opens the next screen, which makes ExamSession the hand-over point. Order
 * matters there: testId first, then lookUpPaper() and loadOrders(), then activate(), which needs
 * the results of both.
 */
#include "app/navigation.h"
#include "mocktest/test_list.h"

#include "app/appconfig.h"
#include "app/examsession.h"
#include "app/frmmessagebox.h"
#include "app/listtable.h"
#include "app/toolwindows.h"
#include "app/paperstore.h"
#include "app/questionstore.h"
#include "app/recorddatabase.h"
#include "app/recorddatabaseerror.h"
#include "app/sectionorder.h"
#include "app/uistate.h"
#include "books/test_ctb.h"
#include "books/test_scb.h"
#include "mocktest/screenswitch.h"
#include "mocktest/paperfigures.h"
#include "mocktest/redoorder.h"
#include "mocktest/test.h"
#include "mocktest/test_xiezuo.h"
#include "mocktest/test_xuanze.h"
#include "results/test_jiexi.h"
#include "results/test_pingfen.h"
#include "vocabulary/vocabularywindows.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>

namespace {

// Kept at file level because the static buildRedoOrder() and redoOrderText() share it without a
// test_list object. It holds the text of the latest build only.
QString g_redoOrderText;

} // namespace

// The record connection is taken before Date_Table() asks the stores for papers, and closeEvent()
// gives it back. The session fields cleared here would otherwise carry over from the previous
// screen.
test_list::test_list(QWidget *parent)
    : FullWindowScreen(parent)
{
    connectRecordDatabase();
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::postedSections.clear();

    ListTable::setUpListScreen(this);

    UiState::menuMode = 0;
    Ui_Layout();

    QPushButton *back = ListTable::addBackButton(this);
    connect(back, &QPushButton::clicked, this, &test_list::fanhui_clicked);

    Date_Table();
}

void test_list::Ui_Layout()
{
    ListTable::addToolBar(
        this, 100,
        {{QStringLiteral("  错题本  "), QStringLiteral("cuotibenButton"), [this] { cuotiben_clicked(); }},
         {QStringLiteral("  收藏本  "), QStringLiteral("shoucangbenButton"), [this] { shoucangben_clicked(); }},
         {QStringLiteral("  在线字典  "), QStringLiteral("zidianButton"), [this] { zidian_clicked(); }},
         {QStringLiteral("  生词本  "), QStringLiteral("shengcibenButton"), [this] { shengciben_clicked(); }},
         {QStringLiteral("  句子本  "), QStringLiteral("juzibenButton"), [this] { juziben_clicked(); }},
         {QStringLiteral("  检查更新  "), QStringLiteral("jcgxButton"), [this] { jcgx_clicked(); }}},
        10);
}

// The id given to rowButton() is what senderTestId() later reads back, so a slot passed here needs
// no argument to know its paper.
QWidget *test_list::paperButton(int testId, const QString &icon, void (test_list::*slot)())
{
    QPushButton *button = ListTable::rowButton(this, testId, icon);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

void test_list::Date_Table()
{
    const QVector<PaperRow> papers = PaperStore::listPapers();
    // One tally covers the whole list and is looked up by testId for each row, which avoids a read
    // per paper inside the loop.
    const PaperTally tally = PaperStore::readPaperTally();

    // The old table may hold the button that asked for this rebuild.
    if (paperTable) {
        // Deletion waits for the event loop, so the old table is hidden at once to keep it from
        // showing along with its replacement.
        paperTable->hide();
        paperTable->deleteLater();
    }
    // Titles and widths are matched by position, and the column numbers used below are indexes
    // into these lists: 2 is REPORT, 6 is ACTION, 7 is REDO. Moving a column means changing all of
    // them.
    QTableWidget *table = ListTable::create(
        this,
        {QStringLiteral("NO."), QStringLiteral("TITLE"), QStringLiteral("REPORT"), QStringLiteral("STATUS"),
         QStringLiteral("CORRECT"), QStringLiteral("SCORE"), QStringLiteral("ACTION"), QStringLiteral("REDO")},
        {50, 0, 150, 150, 150, 100, 150, 150});
    paperTable = table;
    table->setRowCount(papers.size());

    for (int k = 0; k < papers.size(); ++k) {
        const PaperRow &paper = papers[k];
        const int score = paperScore(paper.score);
        const PaperCounts counts = tally.value(paper.testId);
        const double progress = paperProgress(counts, score);

        // The number shown is the row's place in the list, not the testId.
        auto *number = new QTableWidgetItem(QString::number(k + 1));
        number->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        table->setItem(k, 0, number);
        table->setItem(k, 1, new QTableWidgetItem(paper.testName));
        table->setCellWidget(k, 4, ListTable::centredLabel(correctRateText(counts) + QLatin1Char('%')));
        table->setCellWidget(k, 5, ListTable::centredLabel(QString::number(score)));

        // The cast drops the fraction, while the button choice below uses the full value: a
        // progress of 99.6 is drawn as 99 but is passed on as 99.6.
        table->setCellWidget(k, 3, ListTable::progressCell(int(progress)));

        // Cells without a button stay empty: a paper not yet started has no REDO or REPORT, and
        // one in progress has no REPORT.
        switch (paperButtonsFor(progress)) {
        case PaperButtons::StartOnly:
            table->setCellWidget(k, 6, paperButton(paper.testId, QStringLiteral(":/image/KSKS.png"),
                                                   &test_list::onButtonClicked));
            break;
        case PaperButtons::ContinueAndRedo:
            table->setCellWidget(k, 6, paperButton(paper.testId, QStringLiteral(":/image/JXKS.png"),
                                                   &test_list::onButton_jxksClicked));
            table->setCellWidget(k, 7, paperButton(paper.testId, QStringLiteral(":/image/redo.png"),
                                                   &test_list::onButton_cxcsClicked));
            break;
        case PaperButtons::BrowseRedoReport:
            table->setCellWidget(k, 6, paperButton(paper.testId,
                                                   QStringLiteral(":/image/liulanshijuan.png"),
                                                   &test_list::onButton_llsjClicked));
            table->setCellWidget(k, 7, paperButton(paper.testId, QStringLiteral(":/image/redo.png"),
                                                   &test_list::onButton_cxcsClicked));
            table->setCellWidget(k, 2, paperButton(paper.testId, QStringLiteral(":/image/REPORT.png"),
                                                   &test_list::button_print_Clicked));
            break;
        }
    }
    table->show();
    // The connection goes away with its table, so each rebuild has to make it again.
    connect(table, &QTableWidget::customContextMenuRequested, this, &test_list::show_menu);
}

// sender() is set only while a slot runs in answer to a signal, so this must be called from a row
// button's slot and not from ordinary code.
int test_list::senderTestId() const
{
    return ListTable::rowButtonId(sender());
}

// A paper that is not found leaves the session as it was.
void test_list::lookUpPaper()
{
    if (const std::optional<PaperRow> paper = PaperStore::loadPaper(ExamSession::testId)) {
        ExamSession::testName = paper->testName;
        ExamSession::testKind = paper->testKind;
    }
}

void test_list::loadOrders()
{
    if (const std::optional<PaperRow> paper = PaperStore::loadPaper(ExamSession::testId)) {
        ExamSession::choice = paper->choice;
        ExamSession::sectionOrders = parseSectionOrders(paper->choice);
    }
}

// Needs testKind, sectionOrders and position to be set already. A kind that sectionOrderIndex()
// does not know gives a negative index and falls back to the first order. Position counts from 1,
// so position 1 reads activeOrder[1], not element 0.
void test_list::activate()
{
    const int kind = sectionOrderIndex(ExamSession::testKind);
    ExamSession::activeOrder = ExamSession::sectionOrders[kind < 0 ? 0 : kind];
    ExamSession::questionNumber = ExamSession::activeOrder[ExamSession::position];
}

// No orders are loaded here, unlike in the other row actions, since the paper goes to the order
// choice screen first.
void test_list::onButtonClicked()
{
    ExamSession::testId = senderTestId();
    lookUpPaper();
    ExamSession::clockSeconds = 3899;
    ExamSession::position = 1;
    ExamSession::browseMode = 0;
    openScreen(Screen::OrderChoice, this);
}

void test_list::onButton_jxksClicked()
{
    ExamSession::testId = senderTestId();
    if (const std::optional<PaperRow> paper = PaperStore::loadPaper(ExamSession::testId)) {
        ExamSession::testName = paper->testName;
        ExamSession::testKind = paper->testKind;
        // The testDate field supplies the clock value here, turned into a number by the same
        // helper that Date_Table() uses for the score.
        ExamSession::clockSeconds = paperScore(paper->testDate);
    }
    // Shown marks by question number, so rows stored out of order or
    // missing cannot shift them.
    QHash<int, QString> shown;
    for (const QuestionRecord &row : QuestionStore::listQuestions(QuestionTable::Mock,
                                                                  ExamSession::testId)) {
        // The first row for a question number wins: if question 7 is stored twice, the second mark
        // is ignored.
        if (!shown.contains(row.rowQNumber))
            shown.insert(row.rowQNumber, row.answered);
    }
    // Must precede the use of sectionOrders below, which would otherwise still belong to the paper
    // opened before.
    loadOrders();

    const int kind = sectionOrderIndex(ExamSession::testKind);
    const SectionOrder &order = ExamSession::sectionOrders[kind < 0 ? 0 : kind];
    ExamSession::activeOrder = order;
    // There is no break, so the last marked place in the order wins. With order[1] = 5, order[2] =
    // 9, order[3] = 2 and questions 5 and 9 marked, the loop ends with position 2 and question 9.
    // A number without a stored row yields an empty string and never matches.
    for (int p = 1; p <= 80; ++p) {
        if (shown.value(order[p]) == QStringLiteral("已做")) {
            ExamSession::position = p;
            ExamSession::questionNumber = order[p];
        }
    }
    ExamSession::browseMode = 0;
    openScreen(Screen::Runner, this);
}

void test_list::onButton_llsjClicked()
{
    ExamSession::testId = senderTestId();
    // Position is set before activate(), which uses it to pick the question number; that number
    // then decides between the essay screen and the analysis viewer.
    ExamSession::position = 1;
    lookUpPaper();
    loadOrders();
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
    lookUpPaper();
    loadOrders();
    activate();
    openScreen(Screen::ScoreReport, this);
}

void test_list::onButton_cxcsClicked()
{
    // The id waits in a local variable until the user agrees, so cancelling leaves the session
    // untouched.
    const int testId = senderTestId();
    if (!confirmMessageBox(QStringLiteral("确定删除此套题目的做题记录重新做题？")))
        return;

    ExamSession::testId = testId;
    lookUpPaper();
    // Reads ExamSession::testId and leaves its result in g_redoOrderText, so it has to run after
    // the id is set and before the reset that stores the text.
    buildRedoOrder();
    const bool reset = PaperStore::resetPaperForRedo(ExamSession::testId, g_redoOrderText);
    if (!reset)
        qDebug() << "sql_query.lastError2";
    // The list shows what is stored, the paper's records included.
    Date_Table();
    // Reported after the rebuild, so the table behind the message already shows what is stored.
    if (!reset)
        showRecordWriteFailure(RecordItem::Reset);
}

void test_list::buildRedoOrder()
{
    // Emptied first, so no text of an earlier paper remains while the new one is built.
    g_redoOrderText.clear();
    QVector<RedoRow> rows;
    for (const QuestionRecord &q : QuestionStore::listQuestions(QuestionTable::Mock,
                                                                ExamSession::testId))
        rows.append({q.rowQNumber, q.questionRefId});
    g_redoOrderText = buildRedoOrderText(rows, *QRandomGenerator::global());
    qDebug() << g_redoOrderText;
}

// Empty until buildRedoOrder() has run once.
QString test_list::redoOrderText()
{
    return g_redoOrderText;
}

void test_list::cuotiben_clicked()
{
    openScreen(Screen::WrongBook, this);
}

void test_list::shoucangben_clicked()
{
    openScreen(Screen::CollectBook, this);
}

void test_list::zidian_clicked()
{
    openDictionary(this);
}

void test_list::shengciben_clicked()
{
    openWordBook();
}

void test_list::juziben_clicked()
{
    openSentenceBook();
}

void test_list::jcgx_clicked()
{
    ToolWindows::runUpdateCheck();
}

void test_list::fanhui_clicked()
{
    openHomeScreen(this);
}

void test_list::show_menu()
{
    popUpSettingMenu();
}

// Covers right clicks that reach the screen itself; those on the table come through
// customContextMenuRequested to the same show_menu().
void test_list::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        show_menu();
}

void test_list::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (paperTable)
        paperTable->deleteLater();
    // Cleared by hand because deleteLater() has not destroyed the table yet, so the QPointer would
    // still point to it.
    paperTable = nullptr;
    closeRecordDatabase();
}
