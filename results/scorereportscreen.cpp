/*
 * Supplies what the score reports share: a panel with title and return button, a table of counts
 * per question type, and a table of questions with a button per row. A subclass turns a record
 * into a ReportQuestionRow with questionRowOf(), adds number and key, and passes it to
 * setQuestionRow(). A click brings the key back through m_clickedKey to onButtonClicked().
 * buildFrame() must run before buildTypeTable(), whose table is a child of the panel. The record
 * database stays connected from the constructor to the close event.
 */
#include "results/scorereportscreen.h"

#include "results/questionplaintext.h"
#include "rules/reporttexts.h"
#include "rules/scoretally.h"
#include "store/answercheck.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/questionrecord.h"
#include "store/recorddatabase.h"
#include "ui/listrowmodel.h"
#include "ui/listtableview.h"
#include "ui/settingmenu.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

namespace {

const char kQuestionTableStyle[] =
    "QTableView{border-width: 1px;border-style: solid;border-color: rgb(255, 255, 255);"
    "background-color:rgb(255,255,255);color:rgb(0,0,0);}";
const char kQuestionHeaderStyle[] =
    "QHeaderView::section{background-color:rgb(255,255,255);color:rgb(96,96,96);}";
// The background is fully transparent so that the panel's blue shows through, which is why the
// text is white.
const char kTypeTableStyle[] =
    "QTableWidget{border-width: 1px;border-style: solid;border-color: rgb(255, 255, 255);"
    "background-color:rgba(0,0,0,0%);color:rgb(255,255,255);}";
const char kTypeHeaderStyle[] = "QHeaderView::section{border-width: 0px;background-color:rgba(0,0,0,0%);"
                                "color:rgb(255,255,255);border: 0px}";

// The caller hands the item to a table with setItem(), and the table then owns it.
QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Takes the common base QTableView, so it serves both the QTableWidget of the types and the
// ListTableView of the questions.
void setTableLook(QTableView *table, int headerHeight, int rowHeight)
{
    // QTableWidget items are editable by default; without this a double click would let the
    // figures be typed over.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView *header = table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setFixedHeight(headerHeight);
    header->setHighlightSections(false);
    header->setFont(UiState::uiFont);
    // A heading wider than its column on a narrow screen ends with "…".
    header->setTextElideMode(Qt::ElideRight);
    table->setFont(UiState::uiFont);
}

} // namespace

// Runs ahead of the subclass's constructor body, so the origin is stored and the database
// connected before the report reads its questions.
ScoreReportScreen::ScoreReportScreen(const QString &listOrigin, QWidget *parent)
    : FullWindowDialog(parent)
{
    ExamSession::listOrigin = listOrigin;
    UiState::menuMode = 0;
    connectRecordDatabase();
}

// Leaves number and key to the caller. The practice report sets both to the row index plus 1; a
// key left at 0 gives a row without a button.
ReportQuestionRow ScoreReportScreen::questionRowOf(const QuestionRecord &q, bool integratedReasoning)
{
    ReportQuestionRow row;
    row.type = integratedReasoning ? QStringLiteral("IR") : q.questionType;
    row.question = ReportTexts::questionPlainText(q.question, AppConfig::appDir, integratedReasoning);
    row.trueAnswer = ReportTexts::trueAnswerText(q.trueAnswer);
    row.personalAnswer = q.personalAnswer;
    row.time = ReportTexts::timeText(q.time);
    // Compares the stored answers, not the display text made by trueAnswerText() above.
    row.right = isAnswerCorrect(q.personalAnswer, q.trueAnswer);
    return row;
}

// Creates the panel and the return button, so panel() and backButton() are of use to a subclass
// only after this call.
void ScoreReportScreen::buildFrame(Qt::WindowFlags flags)
{
    setUpWindow(flags);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("reportPanel"));
    m_panel->setGeometry(0, 0, UiState::screenWidth, UiState::screenHeight);
    // A style without a selector also applies to child widgets, so a table on the panel needs its
    // own style to look different.
    m_panel->setStyleSheet(QStringLiteral("background-color:rgb(0 , 107 , 169);"));

    // Created after the panel so that they stand above it.
    back = new QPushButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setGeometry(0, 0, 100, 43);
    back->setIcon(sharedIcon(QStringLiteral(":/image/ic_return(1).png")));
    back->setIconSize(QSize(100, 43));
    back->setFocusPolicy(Qt::NoFocus);
    back->setStyleSheet(QStringLiteral("background-color: transparent;"));
    back->setCursor(Qt::PointingHandCursor);
    back->setFlat(true);

    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("titleLabel"));
    // Centres the 170 px wide label: on a screen 1920 wide it runs from 875 to 1045.
    title->setGeometry(UiState::screenWidth / 2 - 85, 10, 170, 60);
    title->setFont(QFont(QStringLiteral("Arial"), 20));
    title->setAlignment(Qt::AlignCenter);
    title->setText(tr("<font color = white>%1</font>").arg(QStringLiteral("Review")));
    auto *shadow = new QGraphicsDropShadowEffect(title);
    shadow->setOffset(5, 5);
    shadow->setColor(QColor(43, 43, 43, 255));
    shadow->setBlurRadius(8);
    title->setGraphicsEffect(shadow);
}

// A null tally leaves the type names standing with blank cells beside them, so that failed reads
// do not look like zeros. Fixed widths apply only when exactly six are given; any other count lets
// the columns share the width.
QTableWidget *ScoreReportScreen::buildTypeTable(const ScoreTally *tally, const QList<int> &columnWidths)
{
    struct Row
    {
        const char *name;
        TypeSlot slot;
    };
    // This order is the display order alone. The slot in each entry picks the figures, so rows can
    // be moved without mixing up counts, but their number must stay equal to the 6 used for the
    // table and its loop.
    static const Row rows[] = {
        {"IR", TypeSlot::IR},
        {"Q-Problem Solving", TypeSlot::PS},
        {"Q-Data Sufficiency", TypeSlot::DS},
        {"V-Sentence Correction", TypeSlot::SC},
        {"V-Critical Reasoning", TypeSlot::CR},
        {"V-Reading Comprehension", TypeSlot::RC},
    };
    auto *table = new QTableWidget(6, 6, m_panel);
    table->setObjectName(QStringLiteral("typeTable"));
    table->setMinimumSize(1163, 218);
    table->setHorizontalHeaderLabels({QStringLiteral("题型"), QStringLiteral("Total Question"),
                                      QStringLiteral("Correct"), QStringLiteral("Error"),
                                      QStringLiteral("Not Answered"), QStringLiteral("Correct Rate")});
    setTableLook(table, 35, 30);
    table->setShowGrid(false);
    // Right-clicks on this table open nothing.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    table->setStyleSheet(QLatin1String(kTypeTableStyle));
    table->horizontalHeader()->setStyleSheet(QLatin1String(kTypeHeaderStyle));
    QHeaderView *header = table->horizontalHeader();
    for (int c = 0; c < 6; ++c) {
        if (columnWidths.size() == 6) {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            // The practice report's widths add up to 1160, which fits the minimum width of 1163
            // with its 1 px borders.
            table->setColumnWidth(c, columnWidths.at(c));
        } else {
            // The type names are the longest texts: their column is never
            // narrower than they are.
            header->setSectionResizeMode(c, c == 0 ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
        }
    }
    for (int r = 0; r < 6; ++r) {
        table->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(rows[r].name)));
        if (!tally)
            continue;
        // The slot's value is the index into all the tally's arrays.
        const int s = int(rows[r].slot);
        table->setItem(r, 1, centredItem(QString::number(tally->totalCount[s])));
        table->setItem(r, 2, centredItem(QString::number(tally->correctCount[s])));
        table->setItem(r, 3, centredItem(QString::number(tally->wrongCount[s])));
        table->setItem(r, 4, centredItem(QString::number(tally->notAnswered[s])));
        table->setItem(r, 5, centredItem(tally->rateText[s] + QLatin1Char('%')));
    }
    return table;
}

// Returns a table of blank rows that setQuestionRow() fills. The eight headings fix the column
// order its cells have to follow.
ListTableView *ScoreReportScreen::buildQuestionTable(int minimumHeight, int rows,
                                                     const QVector<int> &columnWidths)
{
    auto *model =
        new ListRowModel({QStringLiteral("题号"), QStringLiteral("题型"), QStringLiteral("题目"),
                          QStringLiteral("正确答案"), QStringLiteral("您的答案"), QStringLiteral("耗费时间"),
                          QStringLiteral("正确/错误"), QStringLiteral("查看解析")},
                         this);
    model->setRows(QVector<ListRow>(rows));
    // Made a child of the report and not of the panel, because the practice report builds this
    // table before buildFrame() has created the panel. Adding it to the panel's layout later moves
    // it there.
    auto *table = new ListTableView(this);
    table->setModel(model);
    table->setMinimumSize(700, minimumHeight);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Unlike the type table, this one answers a right click with the settings menu; the custom
    // policy above is what makes Qt send this signal.
    connect(table, &QWidget::customContextMenuRequested, this, &ScoreReportScreen::show_menu);
    setTableLook(table, 40, 40);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setColumnWidths(columnWidths);
    table->setAlternatingRowColors(true);
    table->setStyleSheet(QLatin1String(kQuestionTableStyle));
    table->horizontalHeader()->setStyleSheet(QLatin1String(kQuestionHeaderStyle));
    // The analysis picture on a 90 x 30 button centred in its cell.
    table->setButtonLook(7, RowButtonLook(QSize(90, 30), QSize(90, 30),
                                          QStringLiteral("background-color:transparent;"), true));
    // The key is stored first because onButtonClicked() takes no argument and reads it through
    // clickedKey(). In the practice report the third row has key 3, which is then looked up as the
    // set's third question.
    connect(table, &ListTableView::buttonClicked, this, [this](const QVariant &key) {
        m_clickedKey = key.toInt();
        onButtonClicked();
    });
    return table;
}

// The cell indexes match the headings of buildQuestionTable(), and index 7 is also the column
// given to setButtonLook().
void ScoreReportScreen::setQuestionRow(ListTableView *table, int row, const ReportQuestionRow &data,
                                       bool centreTime)
{
    ListRowModel *model = table->rowModel();
    QVector<ListCell> cells(8);
    cells[0] = ListCell::centred(data.number);
    cells[1] = ListCell::centred(data.type);
    cells[2] = ListCell::plain(data.question);
    cells[3] = ListCell::centred(data.trueAnswer);
    cells[4] = ListCell::centred(data.personalAnswer);
    cells[5] = centreTime ? ListCell::centred(data.time) : ListCell::plain(data.time);
    cells[6] =
        data.right
            ? ListCell::mark(QStringLiteral(":/image/right.png"), QStringLiteral("True"), qRgb(255, 0, 0))
            : ListCell::mark(QStringLiteral(":/image/wrong.png"), QStringLiteral("False"), qRgb(0, 0, 0));
    // Key 0 means that there is no question to open, so the last cell stays empty.
    if (data.key != 0)
        cells[7] = ListCell::button(QStringLiteral(":/image/jiexi.png"), 1);
    // Lets a caller fill rows beyond those first asked for. With 3 rows in the model and row 5
    // wanted, three blank rows are added, making 6, before the row is written.
    while (model->rowCount() <= row)
        model->insertListRow(model->rowCount(), ListRow());
    model->setListRow(row, {data.key, cells});
}

void ScoreReportScreen::show_menu()
{
    SettingMenu::popUp(nullptr);
}

// Gets the presses that no child widget has taken. The event goes on to QDialog for every button,
// the right one included.
void ScoreReportScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        show_menu();
    QDialog::mousePressEvent(event);
}

// Releases the connection taken in the constructor. No other screen is opened from here, unlike in
// the review list.
void ScoreReportScreen::closeEvent(QCloseEvent *event)
{
    closeRecordDatabase();
    event->accept();
}
