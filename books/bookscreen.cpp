#include "books/bookscreen.h"

#include "app/examsession.h"
#include "app/frmmessagebox.h"
#include "app/listtable.h"
#include "app/navigation.h"
#include "app/paperstore.h"
#include "app/recorddatabase.h"
#include "app/recorddatabaseerror.h"
#include "app/sectionorder.h"
#include "app/settingmenu.h"
#include "app/uistate.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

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
// they were; a question missing from the order keeps the position.
void prepareMockQuestion(const BookEntry &entry)
{
    ExamSession::questionNumber = entry.qNumber;
    ExamSession::testId = entry.testId;
    if (const std::optional<PaperRow> paper = PaperStore::loadPaper(entry.testId)) {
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
}

QPushButton *rowButton(const QString &objectName, const QString &icon)
{
    auto *button = new QPushButton;
    button->setObjectName(objectName);
    button->resize(90, 35);
    button->setFlat(true);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(90, 35));
    button->setProperty("pictureButton", true);
    button->setStyleSheet(QStringLiteral("background-color: transparent;"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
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
    hasTable = !practice || practiceTableForSection(ExamSession::section, &table);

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

void BookScreen::Date_Table()
{
    UiState::menuMode = 0;
    listed = hasTable ? BookStore::listBook(table, kind) : QVector<BookEntry>();

    // The old table may hold the button that asked for this rebuild.
    if (bookTable) {
        bookTable->hide();
        bookTable->deleteLater();
    }
    auto *view = new QTableWidget(int(listed.size()), 5, this);
    bookTable = view;
    view->setObjectName(QStringLiteral("bookTable"));
    view->setGeometry(0, 100, UiState::screenWidth, UiState::screenHeight - 170);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setAlternatingRowColors(true);
    view->setFont(UiState::uiFont);
    view->setStyleSheet(UiState::styleSheet);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(40);
    QHeaderView *header = view->horizontalHeader();
    header->setFixedHeight(40);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    header->setFont(UiState::uiFont);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    const bool wrongBook = kind == BookKind::Wrong;
    view->setColumnWidth(0, 50);
    view->setColumnWidth(2, wrongBook ? 280 : 260);
    view->setColumnWidth(3, 150);
    view->setColumnWidth(4, 150);
    view->setHorizontalHeaderLabels(
        wrongBook ? QStringList{QStringLiteral("序号"),
                                QStringLiteral("题号（错题本中的题点击<点击查看>按钮后更正错误后自动去除）"),
                                QStringLiteral("题型"), QStringLiteral("错误次数"), QStringLiteral("查看题目")}
                  : QStringList{QStringLiteral("序号"), QStringLiteral("题号"), QStringLiteral("题型"),
                                QStringLiteral("查看题目"), QStringLiteral("取消收藏")});

    for (int r = 0; r < listed.size(); ++r) {
        const BookEntry &entry = listed.at(r);
        auto *number = new QTableWidgetItem(QString::number(r + 1));
        number->setTextAlignment(Qt::AlignCenter);
        view->setItem(r, 0, number);
        view->setItem(r, 1, new QTableWidgetItem(bookRowTitle(entry.setName, entry.qNumber)));
        // The mock-test books name the section, the practice books the type.
        view->setItem(r, 2, new QTableWidgetItem(practice ? entry.questionType : entry.questionKind));
        if (wrongBook)
            view->setItem(r, 3, new QTableWidgetItem(entry.wrong));
        addRowButtons(r, entry);
    }
    connect(view, &QTableWidget::customContextMenuRequested, this, &BookScreen::show_menu);
    view->show();
}

void BookScreen::addRowButtons(int row, const BookEntry &entry)
{
    QPushButton *viewButton = rowButton(QStringLiteral("viewButton"), QStringLiteral(":/image/djck.png"));
    connect(viewButton, &QPushButton::clicked, this, [this, entry] { view(entry); });
    bookTable->setCellWidget(row, kind == BookKind::Wrong ? 4 : 3, viewButton);
    if (kind == BookKind::Collect) {
        QPushButton *cancel = rowButton(QStringLiteral("cancelButton"), QStringLiteral(":/image/qxsc.png"));
        const int answerId = entry.answerId;
        connect(cancel, &QPushButton::clicked, this, [this, answerId] { cancelCollection(answerId); });
        bookTable->setCellWidget(row, 4, cancel);
    }
}

void BookScreen::view(const BookEntry &entry)
{
    if (practice) {
        ExamSession::questionNumber = entry.qNumber;
        ExamSession::testId = entry.testId;
        ExamSession::testName = entry.setName;
        openScreen(Screen::PracticeRunner, this);
        return;
    }
    prepareMockQuestion(entry);
    openScreen(Screen::Runner, this);
}

void BookScreen::cancelCollection(int answerId)
{
    // Without a question; the row goes and the rest are numbered afresh.
    const bool cleared = BookStore::clearMarks(table, BookKind::Collect, {answerId});
    Date_Table();
    if (!cleared)
        showRecordWriteFailure(RecordItem::Reset);
}

void BookScreen::qingkong_clicked()
{
    if (!confirmMessageBox(kind == BookKind::Wrong ? QStringLiteral("是否清空错题本中所有题目？")
                                                   : QStringLiteral("是否清空收藏本中所有题目？")))
        return;
    QVector<int> answerIds;
    answerIds.reserve(listed.size());
    for (const BookEntry &entry : qAsConst(listed))
        answerIds << entry.answerId;
    // All rows or none: after a failure the book shows what is still stored.
    if (answerIds.isEmpty())
        return;
    if (!BookStore::clearMarks(table, kind, answerIds)) {
        showRecordWriteFailure(RecordItem::Reset);
        return;
    }
    listed.clear();
    bookTable->setRowCount(0);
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
