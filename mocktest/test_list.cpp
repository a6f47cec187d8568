#include "app/navigation.h"
#include "mocktest/test_list.h"

#include "app/appconfig.h"
#include "app/examsession.h"
#include "app/frmmessagebox.h"
#include "app/paperstore.h"
#include "app/questionstore.h"
#include "app/recorddatabase.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString g_redoOrderText;

const char *const kToolButtonStyle =
    "QPushButton{ color:white;background-color: transparent;border: 1.2px solid rgb(255 , 255 , 255);"
    "border-radius:8px;}QPushButton:hover{ color:rgb(255,255,255); background-color:rgba(14 , 150 , 254 , 20%); "
    "border: 1.2px solid rgba(14 , 150 , 254 , 20%); border-radius:8px;}";

QLabel *centredLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(UiState::uiFont);
    label->setStyleSheet(QStringLiteral("color:black;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

test_list::test_list(QWidget *parent)
    : FullWindowScreen(parent)
{
    connectRecordDatabase();
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::postedSections.clear();

    const int w = UiState::screenWidth;
    setUpFullWindowScreen(this);

    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, QColor(240, 248, 251));
    setPalette(pal);
    setAutoFillBackground(true);

    auto *banner = new QLabel(this);
    banner->setGeometry(0, 0, w, 100);
    banner->setStyleSheet(QStringLiteral("border-image: url(:/image/zhutu.png)"));

    UiState::menuMode = 0;
    Ui_Layout();

    auto *back = new QPushButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setGeometry(0, 0, 146, 60);
    back->setFlat(true);
    back->setIcon(QIcon(QStringLiteral(":/image/fanhui.png")));
    back->setIconSize(QSize(146, 60));
    back->setFocusPolicy(Qt::NoFocus);
    back->setProperty("pictureButton", true);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, &test_list::fanhui_clicked);

    Date_Table();
}

void test_list::Ui_Layout()
{
    struct Tool { const char *text; const char *name; void (test_list::*slot)(); };
    static const Tool tools[] = {
        {"  错题本  ", "cuotibenButton", &test_list::cuotiben_clicked},
        {"  收藏本  ", "shoucangbenButton", &test_list::shoucangben_clicked},
        {"  在线字典  ", "zidianButton", &test_list::zidian_clicked},
        {"  生词本  ", "shengcibenButton", &test_list::shengciben_clicked},
        {"  句子本  ", "juzibenButton", &test_list::juziben_clicked},
    };

    auto *bar = new QWidget(this);
    bar->setGeometry(0, 0, UiState::screenWidth, 100);
    auto *row = new QHBoxLayout;
    row->addStretch();
    const int count = int(sizeof tools / sizeof tools[0]);
    for (int i = 0; i < count; ++i) {
        auto *button = new QPushButton(QString::fromUtf8(tools[i].text), bar);
        button->setObjectName(QString::fromLatin1(tools[i].name));
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(UiState::uiFont);
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        button->setStyleSheet(QString::fromLatin1(kToolButtonStyle));
        row->addWidget(button);
        row->addSpacing(i + 1 < count ? 5 : 15);
        connect(button, &QPushButton::clicked, this, tools[i].slot);
    }
    auto *column = new QVBoxLayout(bar);
    column->setSpacing(5);
    column->addStretch();
    column->addLayout(row);
    column->addStretch();
}

QWidget *test_list::paperButton(int testId, const QString &icon, void (test_list::*slot)())
{
    auto *button = new QPushButton(this);
    button->resize(290, 40);
    button->setFlat(true);
    button->setObjectName(QString::number(testId));
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(111, 33));
    button->setProperty("pictureButton", true);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, slot);
    return button;
}

void test_list::Date_Table()
{
    const QVector<PaperRow> papers = PaperStore::listPapers();
    const PaperTally tally = PaperStore::readPaperTally();

    // The old table may hold the button that asked for this rebuild.
    if (paperTable) {
        paperTable->hide();
        paperTable->deleteLater();
    }
    auto *table = new QTableWidget(this);
    paperTable = table;
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->verticalHeader()->setVisible(false);
    table->setColumnCount(8);
    table->setRowCount(papers.size());
    table->setGeometry(0, 100, UiState::screenWidth, UiState::screenHeight - 170);
    table->setHorizontalHeaderLabels({QStringLiteral("NO."), QStringLiteral("TITLE"),
                                      QStringLiteral("REPORT"), QStringLiteral("STATUS"),
                                      QStringLiteral("CORRECT"), QStringLiteral("SCORE"),
                                      QStringLiteral("ACTION"), QStringLiteral("REDO")});
    QHeaderView *header = table->horizontalHeader();
    const int widths[8] = {50, 0, 150, 150, 150, header->defaultSectionSize(), 150, 150};
    for (int c = 0; c < 8; ++c) {
        if (c == 1) {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            table->setColumnWidth(c, widths[c]);
        }
    }
    table->setFont(UiState::uiFont);
    header->setFixedHeight(40);
    header->setFont(UiState::uiFont);
    header->setHighlightSections(false);
    table->verticalHeader()->setDefaultSectionSize(40);
    table->setStyleSheet(UiState::styleSheet);
    table->setAlternatingRowColors(true);

    for (int k = 0; k < papers.size(); ++k) {
        const PaperRow &paper = papers[k];
        const int score = paperScore(paper.score);
        const PaperCounts counts = tally.value(paper.testId);
        const double progress = paperProgress(counts, score);

        auto *number = new QTableWidgetItem(QString::number(k + 1));
        number->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        table->setItem(k, 0, number);
        table->setItem(k, 1, new QTableWidgetItem(paper.testName));
        table->setCellWidget(k, 4, centredLabel(correctRateText(counts) + QLatin1Char('%')));
        table->setCellWidget(k, 5, centredLabel(QString::number(score)));

        auto *bar = new QProgressBar;
        bar->setRange(0, 100);
        bar->setValue(int(progress));
        bar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *barCell = new QWidget;
        auto *grid = new QGridLayout(barCell);
        grid->setContentsMargins(5, 5, 5, 5);
        grid->addWidget(bar);
        table->setCellWidget(k, 3, barCell);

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
    connect(table, &QTableWidget::customContextMenuRequested, this, &test_list::show_menu);
}

int test_list::senderTestId() const
{
    const auto *button = qobject_cast<const QPushButton *>(sender());
    return button ? button->objectName().toInt() : 0;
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

void test_list::activate()
{
    const int kind = sectionOrderIndex(ExamSession::testKind);
    ExamSession::activeOrder = ExamSession::sectionOrders[kind < 0 ? 0 : kind];
    ExamSession::questionNumber = ExamSession::activeOrder[ExamSession::position];
}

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
        ExamSession::clockSeconds = paperScore(paper->testDate);
    }
    // Shown marks by question number, so rows stored out of order or
    // missing cannot shift them.
    QHash<int, QString> shown;
    for (const QuestionRecord &row : QuestionStore::listQuestions(QuestionTable::Mock,
                                                                  ExamSession::testId)) {
        if (!shown.contains(row.rowQNumber))
            shown.insert(row.rowQNumber, row.answered);
    }
    loadOrders();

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
    openScreen(Screen::Runner, this);
}

void test_list::onButton_llsjClicked()
{
    ExamSession::testId = senderTestId();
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
    const int testId = senderTestId();
    if (!confirmMessageBox(QStringLiteral("确定删除此套题目的做题记录重新做题？")))
        return;

    ExamSession::testId = testId;
    lookUpPaper();
    buildRedoOrder();
    if (!PaperStore::resetPaperForRedo(ExamSession::testId, g_redoOrderText))
        qDebug() << "sql_query.lastError2";
    Date_Table();
}

void test_list::buildRedoOrder()
{
    g_redoOrderText.clear();
    QVector<RedoRow> rows;
    for (const QuestionRecord &q : QuestionStore::listQuestions(QuestionTable::Mock,
                                                                ExamSession::testId))
        rows.append({q.rowQNumber, q.questionRefId});
    g_redoOrderText = buildRedoOrderText(rows, *QRandomGenerator::global());
    qDebug() << g_redoOrderText;
}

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

void test_list::fanhui_clicked()
{
    openHomeScreen(this);
}

void test_list::show_menu()
{
    popUpSettingMenu();
}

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
    paperTable = nullptr;
    closeRecordDatabase();
}
