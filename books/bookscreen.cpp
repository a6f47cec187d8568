#include "books/bookscreen.h"

#include "store/examsession.h"
#include "store/paperstore.h"
#include "store/recorddatabase.h"
#include "store/sectionorder.h"
#include "ui/listrowmodel.h"
#include "ui/listtable.h"
#include "ui/listtableview.h"
#include "ui/messagebox.h"
#include "ui/navigation.h"
#include "ui/recordfailurebox.h"
#include "ui/settingmenu.h"
#include "ui/uistate.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

QString titleOf(BookKind kind)
{
    return kind == BookKind::Wrong ? QStringLiteral("错题本") : QStringLiteral("收藏本");
}

QString originOf(BookKind kind, bool practice)
{
    const QString book = kind == BookKind::Wrong ? QStringLiteral("Ctb") : QStringLiteral("Scb");
    return (practice ? QStringLiteral("practice_") : QStringLiteral("test_")) + book;
}

// Sets the session so that the runner opens question `qNumber` of paper
// `testId` at its place in the paper's order of its stored kind. A paper
// without a row, or of no known kind, leaves the order and the position as
// they were; a question missing from the order keeps the position. A paper
// that could not be read leaves the session as it was and fails.
RecordWrite prepareMockQuestion(const BookEntry &entry)
{
    const RecordRead<PaperRow> paper = PaperStore::loadPaper(entry.testId);
    if (paper.failed())
        return paper.failure;
    ExamSession::questionNumber = entry.qNumber;
    ExamSession::testId = entry.testId;
    if (paper) {
        ExamSession::testName = paper->testName;
        ExamSession::testKind = paper->testKind;
        ExamSession::choice = paper->choice;
        ExamSession::sectionOrders = parseSectionOrders(paper->choice);
    } else {
        ExamSession::testName = entry.setName;
    }
    const int kind = sectionOrderIndex(ExamSession::testKind);
    if (kind >= 0) {
        ExamSession::activeOrder = ExamSession::sectionOrders[size_t(kind)];
        for (int p = 1; p <= 80; ++p) {
            if (ExamSession::activeOrder[size_t(p)] == entry.qNumber)
                ExamSession::position = p;
        }
    }
    ExamSession::browseMode = 0;
    return RecordWrite::success();
}

} // namespace

BookScreen::BookScreen(QWidget *parent, BookKind kind, bool practice)
    : FullWindowScreen(parent)
    , kind(kind)
    , practice(practice)
{
    connectRecordDatabase();
    ExamSession::browseMode = 0;
    ExamSession::listOrigin = originOf(kind, practice);
    hasTable = !practice || practiceTableForSection(ExamSession::section, &questionTable);

    const int w = UiState::screenWidth;
    ListTable::setUpListScreen(this);

    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setGeometry(0, 0, w, 100);
    title->setText(tr("<font color = yellow>%1</font>").arg(titleOf(kind)));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(UiState::largeFont);

    QPushButton *back = ListTable::addBackButton(this);

    auto *clear = new QPushButton(QStringLiteral("  清空%1  ").arg(titleOf(kind)), this);
    clear->setObjectName(QStringLiteral("clearButton"));
    clear->setGeometry(w - 150, 30, 140, 40);
    ListTable::makeToolBarButton(clear);

    Date_Table();
    connect(back, &QPushButton::clicked, this, &BookScreen::fanhui_clicked);
    connect(clear, &QPushButton::clicked, this, &BookScreen::qingkong_clicked);
}

ListRow BookScreen::bookRow(const BookEntry &entry) const
{
    const bool wrongBook = kind == BookKind::Wrong;
    QVector<ListCell> cells(5);
    cells[0] = ListCell::number(Qt::AlignCenter);
    cells[1] = ListCell::plain(bookRowTitle(entry.setName, entry.qNumber));
    // The mock-test books name the section, the practice books the type.
    cells[2] = ListCell::plain(practice ? entry.questionType : entry.questionKind);
    if (wrongBook)
        cells[3] = ListCell::plain(entry.wrong);
    cells[wrongBook ? 4 : 3] = ListCell::button(QStringLiteral(":/image/djck.png"), View);
    if (!wrongBook)
        cells[4] = ListCell::button(QStringLiteral(":/image/qxsc.png"), Cancel);
    return {entry.answerId, cells};
}

void BookScreen::Date_Table()
{
    UiState::menuMode = 0;
    const RecordRead<QVector<BookEntry>> read =
        hasTable ? BookStore::listBook(questionTable, kind) : RecordRead<QVector<BookEntry>>::of({});
    listed = read.value;
    listUnread = read.failed();
    if (listUnread) {
        const RecordWrite failure = read.failure;
        if (!readNotice.waitFor(failure, [this] { Date_Table(); }))
            whenDrawn([failure] { showRecordWriteFailure(failure, RecordItem::Read); });
    } else {
        readNotice.clear();
    }
    QVector<ListRow> shown;
    shown.reserve(listed.size());
    for (const BookEntry &entry : qAsConst(listed))
        shown.append(bookRow(entry));

    const bool wrongBook = kind == BookKind::Wrong;
    if (!rows) {
        rows = new ListRowModel(
            wrongBook
                ? QStringList{QStringLiteral("序号"),
                              QStringLiteral("题号（错题本中的题点击<点击查看>按钮后更正错误后自动去除）"),
                              QStringLiteral("题型"), QStringLiteral("错误次数"), QStringLiteral("查看题目")}
                : QStringList{QStringLiteral("序号"), QStringLiteral("题号"), QStringLiteral("题型"),
                              QStringLiteral("查看题目"), QStringLiteral("取消收藏")},
            this);
    }
    rows->setRows(shown);
    if (bookTable)
        return;
    ListTableView *view = ListTable::createView(this, rows, {50, 0, wrongBook ? 280 : 260, 150, 150});
    bookTable = view;
    view->setObjectName(QStringLiteral("bookTable"));
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The pictures drawn at 90 x 35, the button filling its cell.
    const RowButtonLook look(QSize(90, 35), QSize(), QStringLiteral("background-color: transparent;"));
    view->setButtonLook(3, look);
    view->setButtonLook(4, look);
    // Titles share their set's or paper's name and differ in the question
    // number at their end: a title cut for a narrow screen keeps both.
    view->rowDelegate()->setTextElideMode(1, Qt::ElideMiddle);
    connect(view, &ListTableView::buttonClicked, this, &BookScreen::rowButtonClicked);
    connect(view, &QWidget::customContextMenuRequested, this, &BookScreen::show_menu);
    view->show();
}

ListTableView *BookScreen::table() const
{
    return bookTable;
}

void BookScreen::rowButtonClicked(const QVariant &answerId, int action)
{
    const int row = rows->rowOf(answerId);
    if (row < 0 || row >= listed.size())
        return;
    if (action == View)
        view(listed.at(row));
    else if (action == Cancel)
        cancelCollection(listed.at(row).answerId);
}

void BookScreen::view(const BookEntry &entry)
{
    // What could not be read opens nothing: the candidate is told and may
    // try again.
    if (practice) {
        // The runner shows and reports the whole name; the row kept its start.
        const RecordRead<QString> name = BookStore::loadSetName(questionTable, entry.testId);
        if (name.failed()) {
            showRecordWriteFailure(name.failure, RecordItem::Read);
            return;
        }
        ExamSession::questionNumber = entry.qNumber;
        ExamSession::testId = entry.testId;
        ExamSession::testName = name.value;
        openScreen(Screen::PracticeRunner, this);
        return;
    }
    const RecordWrite prepared = prepareMockQuestion(entry);
    if (!prepared) {
        showRecordWriteFailure(prepared, RecordItem::Read);
        return;
    }
    openScreen(Screen::Runner, this);
}

void BookScreen::cancelCollection(int answerId)
{
    // Without a question; the row goes and the rest are numbered afresh.
    const RecordWrite cleared = BookStore::clearMarks(questionTable, BookKind::Collect, {answerId});
    if (!cleared) {
        // Still stored, still listed.
        showRecordWriteFailure(cleared, RecordItem::Reset);
        return;
    }
    const int row = rows->rowOf(answerId);
    if (row < 0)
        return;
    listed.remove(row);
    rows->removeListRow(row);
}

void BookScreen::qingkong_clicked()
{
    // An empty list read from a held file is not an empty book.
    if (listUnread) {
        Date_Table();
        if (listUnread)
            return;
    }
    if (!confirmDestructiveMessageBox(kind == BookKind::Wrong ? QStringLiteral("是否清空错题本中所有题目？")
                                                              : QStringLiteral("是否清空收藏本中所有题目？")))
        return;
    QVector<int> answerIds;
    answerIds.reserve(listed.size());
    for (const BookEntry &entry : qAsConst(listed))
        answerIds << entry.answerId;
    // All rows or none: after a failure the book shows what is still stored.
    if (answerIds.isEmpty())
        return;
    const RecordWrite cleared = BookStore::clearMarks(questionTable, kind, answerIds);
    if (!cleared) {
        showRecordWriteFailure(cleared, RecordItem::Reset);
        return;
    }
    listed.clear();
    rows->setRows({});
}

void BookScreen::fanhui_clicked()
{
    openScreen(practice ? Screen::PracticeList : Screen::PaperList, this);
}

void BookScreen::show_menu()
{
    SettingMenu::popUp(nullptr);
}

void BookScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        show_menu();
}

void BookScreen::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
