/*
 * Builds the window of a review list and governs how it is left. A subclass calls buildTable() and
 * then setQuestionRow() per question; the number given there becomes the row's id, which
 * numberOfRow() returns after a double click. leaveTo() and closeEvent() share the flag leaving,
 * so that a close during a leave does not open a second screen. The record database is connected
 * in the constructor and released in closeEvent().
 */
#include "results/reviewlistscreen.h"

#include "results/questionplaintext.h"
#include "rules/reporttexts.h"
#include "store/appconfig.h"
#include "store/questionrecord.h"
#include "store/recorddatabase.h"
#include "ui/listrowmodel.h"
#include "ui/listtableview.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

ReviewListScreen::ReviewListScreen(QWidget *parent)
    : FullWindowDialog(parent)
{
    setUpWindow(Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    const int w = UiState::screenWidth;
    auto *banner = new QLabel(this);
    banner->setGeometry(0, 0, w, 100);
    banner->setStyleSheet(QStringLiteral("border-image: url(:/image/zhutu_list.png)"));

    // Base constructors run first, so the connection is there when a subclass reads its questions
    // in its own constructor.
    connectRecordDatabase();
    UiState::menuMode = 0;

    auto *title = new QLabel(this);
    title->setGeometry(0, 0, w, 100);
    title->setText(tr("<font color = yellow>%1</font>").arg(QStringLiteral("Review")));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(UiState::largeFont);

    back = new QPushButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setGeometry(0, 0, 146, 60);
    back->setFlat(true);
    back->setIcon(sharedIcon(QStringLiteral(":/image/fanhui.png")));
    back->setIconSize(QSize(146, 60));
    back->setStyleSheet(QStringLiteral("background-color: transparent;"));
    back->setCursor(Qt::PointingHandCursor);
    back->setFocusPolicy(Qt::NoFocus);

    auto *hint = new QLabel(this);
    hint->setGeometry(0, 100, w, 25);
    hint->setText(QStringLiteral("提示：双击试题列表就可以重新浏览该试题"));
    hint->setStyleSheet(QStringLiteral("background: rgb(255,255,255);color: rgb(255, 0, 0);"));
    hint->setFont(UiState::uiFont);
    hint->setAlignment(Qt::AlignCenter);

    connect(back, &QPushButton::clicked, this, &ReviewListScreen::review_fanhui_clicked);
}

void ReviewListScreen::review_fanhui_clicked()
{
    reopenQuestionScreen();
}

// Has to run before setQuestionRow(), which writes into the model made here. The rows start out
// blank and are filled by index.
ListTableView *ReviewListScreen::buildTable(const QStringList &headers, const QVector<int> &widths, int rows)
{
    m_rows = new ListRowModel(headers, this);
    m_rows->setRows(QVector<ListRow>(rows));
    table_review = new ListTableView(this);
    table_review->setModel(m_rows);
    table_review->setObjectName(QStringLiteral("table_review"));
    // Starts below the banner (100) and the hint (25). On a screen 1080 high the table is 885 high
    // and ends at 1010, which leaves 70 px free.
    table_review->setGeometry(0, 125, UiState::screenWidth, UiState::screenHeight - 195);
    QHeaderView *header = table_review->horizontalHeader();
    // The practice list keeps its kind column, 1 px wide.
    header->setMinimumSectionSize(1);
    // Follows the lowered minimum, since a header keeps its sections at least as wide as its
    // minimum section size.
    table_review->setColumnWidths(widths);
    table_review->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_review->setSelectionMode(QAbstractItemView::SingleSelection);
    table_review->setFocusPolicy(Qt::NoFocus);
    table_review->verticalHeader()->setVisible(false);
    table_review->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_review->verticalHeader()->setDefaultSectionSize(40);
    header->setFixedHeight(40);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    header->setFont(UiState::uiFont);
    table_review->setFont(UiState::uiFont);
    table_review->setStyleSheet(UiState::styleSheet);
    table_review->setCursor(Qt::PointingHandCursor);
    // Right-clicks on the list open nothing.
    table_review->setContextMenuPolicy(Qt::CustomContextMenu);
    // The virtual call is made at click time and so reaches the subclass's handler.
    connect(table_review, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { review_double_clicked(index.row(), index.column()); });
    return table_review;
}

// With typeColumn a row has seven cells and the title in column 3, otherwise six and the title in
// column 2. The headers given to buildTable() must match. The kind is in column 1 either way.
void ReviewListScreen::setQuestionRow(int row, int number, const QuestionRecord &q, bool typeColumn)
{
    const QString status = ReportTexts::reviewStatus(q.answered);
    QVector<ListCell> cells;
    cells << ListCell::centred(QString::number(number)) << ListCell::plain(q.questionKind);
    if (typeColumn)
        cells << ListCell::plain(q.questionType);
    cells << ListCell::plain(ReportTexts::questionPlainText(q.question, AppConfig::appDir))
          << ListCell::plain(q.personalAnswer)
          << ListCell::plain(ReportTexts::reviewCorrectAnswer(status, q.personalAnswer, q.trueAnswer))
          << ListCell::plain(status);
    m_rows->setListRow(row, {number, cells});
}

bool ReviewListScreen::leaveTo(Screen next)
{
    // Set before openScreen(), so that a close event arriving during the call does not reopen the
    // old screen. A failed opening clears it again, and the close button then works like Back.
    leaving = true;
    if (openScreen(next, this))
        return true;
    leaving = false;
    return false;
}

// 0 stands for no row, so the numbers given to setQuestionRow() have to start at 1.
int ReviewListScreen::numberOfRow(int row) const
{
    return m_rows ? m_rows->rowId(row).toInt() : 0;
}

QString ReviewListScreen::cellText(int row, int column) const
{
    return m_rows ? m_rows->cell(row, column).text : QString();
}

void ReviewListScreen::closeEvent(QCloseEvent *event)
{
    // Released first: the screen opened below takes the connection again.
    closeRecordDatabase();
    event->accept();
    if (!leaving) {
        // The window's close button: do what Back does.
        leaving = true;
        reopenQuestionScreen();
    }
}
