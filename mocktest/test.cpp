/*
 * Runs a mock exam one question at a time in a single window whose widgets are built once and
 * reused. loadQuestion reads the record for the session's testId and questionNumber into
 * currentQuestion, and renderQuestion hides the controls and shows those its type calls for.
 * Clicks update the marks and the choices in ExamSession. next_clicked checks and confirms the
 * answer, stores it with the time spent, then loads the next question or hands over to another
 * screen. ExamSession is shared with those screens, so the order in which its fields are stored,
 * changed and reset matters throughout.
 */
#include "app/navigation.h"
#include "mocktest/test.h"

#include "app/answercheck.h"
#include "app/appconfig.h"
#include "app/examsession.h"
#include "app/paperstore.h"
#include "app/questionrecord.h"
#include "app/questionstore.h"
#include "app/recorddatabase.h"
#include "app/screenhandover.h"
#include "app/settingmenu.h"
#include "app/uistate.h"
#include "calculator/calculator.h"
#include "mocktest/examdialog.h"
#include "mocktest/examframe.h"
#include "mocktest/irlayouts.h"
#include "mocktest/screenswitch.h"
#include "mocktest/sectionflow.h"
#include "mocktest/test_jieshao.h"
#include "mocktest/test_xiezuo.h"
#include "platform/servicesettings.h"
#include "results/test_pingfen.h"


#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString normalIcon = QStringLiteral(":/image/radio_normal.png");
const QString selectedIcon = QStringLiteral(":/image/radio_selected.png");
// Written to the Answered column both when a question is shown and when an answer is stored, so it
// records a visit as much as an answer.
const QString answeredMark = QStringLiteral("已做");

const QString chosenTabStyle = QStringLiteral(
    "QPushButton{ color:rgb(0,0,0); background-color:rgba(14 , 150 , 254 , 20%); "
    "border: 1.2px solid rgba(14 , 150 , 254 , 20%); border-radius:8px;}");
const QString plainTabStyle = QStringLiteral(
    "QPushButton{ color:black;background-color: transparent;border: 1.2px solid rgb(0 , 0 , 0);"
    "border-radius:8px;}QPushButton:hover{ color:rgb(255,255,255); "
    "background-color:rgba(14 , 150 , 254 , 20%); border: 1.2px solid rgba(14 , 150 , 254 , 20%); "
    "border-radius:8px;}");
const QString calculatorStyle = QStringLiteral(
    "QPushButton{ color:white;background-color: transparent;border: 1.2px solid rgb(255 , 255 , 255);"
    "border-radius:8px;}QPushButton:hover{ background-color:rgba(14 , 150 , 254 , 20%); "
    "border: 1.2px solid rgba(14 , 150 , 254 , 20%); border-radius:8px;}");
const QString comboStyle = QStringLiteral("border: 1px solid rgb(0 , 0 , 0);border-radius:5px;");
const QString paneStyle = QStringLiteral(
    "background-color: rgb(255, 255, 255);border-width:0;border-style:outset");

// Several texts are packed into one database field with this separator: the source titles and
// texts in a passage, the texts around a data table, and the choices of a drop-down.
const QChar hashSeparator = QLatin1Char('#');

// A palette keeps separate colours for the active, inactive and disabled states. All three are set
// so that the heading stays red when the window loses focus or the label is disabled.
void setRed(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::red);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::red);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::red);
    label->setPalette(palette);
}

// Choice lists are shared with the analysis viewer; make sure the entries
// the runner writes exist.
void ensureEntries(QStringList &list, int count)
{
    // The list only grows: entries that exist keep their text and a longer list is not cut. With
    // one entry and a count of 3, two empty strings are added, and an empty string means no choice
    // yet.
    while (list.size() < count)
        list << QString();
}

// This is a substring test, so a type holding more than one code answers true for each of them,
// and renderQuestion then draws every matching layout.
bool typeHas(const char *code)
{
    return currentQuestion.questionType.contains(QLatin1String(code));
}

} // namespace

test::test(QWidget *parent)
    : QDialog(parent)
    , request(QUrl())
{
    // These counters and flags live in the session rather than in the runner, so a new runner has
    // to reset what an earlier one left there.
    ExamSession::answerChosen = 0;
    ExamSession::answerConfirmed = 0;
    ExamSession::questionSeconds = 0;
    ExamSession::optionRowsDetached = 0;
    ensureEntries(ExamSession::yesNoChoices, 3);
    ensureEntries(ExamSession::twoPartChoices, 2);

    // The connection has to be made before loadQuestion at the end of the constructor, which reads
    // the question from the database and writes its Answered mark.
    connectRecordDatabase();
    ExamSession::currentScreen = QStringLiteral("test");

    ExamFrame frame(this);
    // contentPanel must be set before buildRunnerWindow runs, because makeButton and makeLabel use
    // it as the parent of what they create. headerLabel is needed there too, for its font.
    backgroundWidget = frame.background();
    contentPanel = frame.panel();
    headerLabel = frame.titleLabel();
    headerLabel->setObjectName(QStringLiteral("headerLabel"));

    questionTimer = new QTimer(this);
    questionTimer->setObjectName(QStringLiteral("questionTimer"));
    questionTimer->setInterval(1000);
    connect(questionTimer, &QTimer::timeout, this, &test::timer_jishi);
    // This timer counts the seconds spent on one question. It is separate from sectionClockTimer,
    // which drives the visible clock, so it also runs for a question opened from a book, where
    // that clock is stopped.
    questionTimer->start();

    UiState::menuMode = 1;

    buildRunnerWindow();

    // The frame's title row holds the header; the clock and the location go
    // at its right end.
    if (auto *titleRow = qobject_cast<QHBoxLayout *>(frame.panelLayout()->itemAt(1)->layout())) {
        // The clock and location buttons already exist, made by buildRunnerWindow as children of
        // the panel. Here they only get their place, one above the other.
        auto *clockColumn = new QVBoxLayout;
        clockColumn->setSpacing(0);
        clockColumn->addWidget(clockButton);
        clockColumn->addWidget(locationButton);
        titleRow->addLayout(clockColumn);
    }
    QVBoxLayout *panelLayout = frame.panelLayout();
    panelLayout->addSpacing(20);
    auto *panes = new QHBoxLayout;
    panes->setSpacing(0);
    panes->addWidget(passageArea);
    panes->addSpacing(10);
    panes->addWidget(questionArea);
    // The stretch of 1 gives the two panes the spare height of the panel, while the bottom bar
    // keeps its own height.
    panelLayout->addLayout(panes, 1);
    panelLayout->addSpacing(20);
    auto *bottomBar = new QHBoxLayout;
    bottomBar->addWidget(helpButton);
    bottomBar->addWidget(endButton);
    bottomBar->addWidget(pauseButton);
    bottomBar->addWidget(resumeButton);
    bottomBar->addStretch();
    bottomBar->addWidget(nextButton);
    panelLayout->addLayout(bottomBar);
    panelLayout->addSpacing(10);

    // Loading comes last because it writes to the header, the panes, the option buttons and the
    // calculator button, which must all exist by then.
    loadQuestion();
}

test::~test() = default;

// The object name is more than a label for style sheets: for answer buttons it carries the choice,
// such as "C" or "N2", and the click handlers and marking methods read it back. Renaming such a
// button changes what its click records. An empty icon path leaves the button without an icon and
// iconSize unused.
QPushButton *test::makeButton(const QString &objectName, const QString &icon, const QSize &iconSize)
{
    auto *button = new QPushButton(contentPanel);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
        button->setIcon(QIcon(icon));
        button->setIconSize(iconSize);
    }
    return button;
}

// The label starts as a child of contentPanel. Labels that belong in the scrolled panes or in an
// option row are moved to their real parent by the caller.
QLabel *test::makeLabel(const QString &objectName)
{
    auto *label = new QLabel(contentPanel);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    label->setFont(UiState::readingFont);
    return label;
}

void test::buildRunnerWindow()
{
    const int w = UiState::screenWidth;

    // Tool strip above the panel: the calculator, outside the Verbal section.
    toolStrip = new QWidget(this);
    toolStrip->setGeometry(0, 0, w, 80);
    calculatorButton = new QPushButton(QStringLiteral("  计算器  "), toolStrip);
    calculatorButton->setObjectName(QStringLiteral("calculatorButton"));
    calculatorButton->setFlat(true);
    calculatorButton->setFocusPolicy(Qt::NoFocus);
    calculatorButton->setCursor(Qt::PointingHandCursor);
    calculatorButton->setFont(UiState::uiFont);
    calculatorButton->setStyleSheet(calculatorStyle);
    // This first visibility comes from the section the session held before any question was
    // loaded. loadQuestion and next_clicked set it again from the question's own section.
    calculatorButton->setVisible(ExamSession::section != QLatin1String("Reading"));
    auto *stripColumn = new QVBoxLayout(toolStrip);
    stripColumn->setSpacing(5);
    stripColumn->addStretch();
    auto *stripRow = new QHBoxLayout;
    stripRow->addStretch();
    stripRow->addWidget(calculatorButton);
    stripRow->addSpacing(55);
    stripColumn->addLayout(stripRow);
    stripColumn->addStretch();
    toolStrip->show();

    // Bottom bar.
    const QString barStyle = ExamFrame::bottomButtonStyle();
    helpButton = makeButton(QStringLiteral("helpButton"), QStringLiteral(":/image/help.png"), QSize(76, 27));
    endButton = makeButton(QStringLiteral("endButton"), QStringLiteral(":/image/end.png"), QSize(127, 27));
    pauseButton = makeButton(QStringLiteral("pauseButton"), QStringLiteral(":/image/pause.png"), QSize(69, 27));
    resumeButton = makeButton(QStringLiteral("resumeButton"), QStringLiteral(":/image/resume.png"), QSize(84, 27));
    nextButton = makeButton(QStringLiteral("nextButton"), QStringLiteral(":/image/next.png"), QSize(69, 27));
    for (QPushButton *button : { helpButton, endButton, pauseButton, resumeButton, nextButton })
        button->setStyleSheet(barStyle);
    // Pause and resume share the bottom bar, and the section starts running, so only pause is on
    // show at first.
    resumeButton->hide();

    // Clock and location at the top right.
    clockButton = makeButton(QStringLiteral("clockButton"), QStringLiteral(":/image/time.png"), QSize(23, 21));
    clockButton->setFont(UiState::uiFont);
    clockButton->setStyleSheet(QStringLiteral("QPushButton{ color:white;background-color: transparent;"
                                              "text-align:left;}"));
    // The seconds come from the session, so the clock continues from the value the previous screen
    // left there.
    clockButton->setText(SectionFlow::clockText(ExamSession::clockSeconds));

    sectionClockTimer = new QTimer(this);
    sectionClockTimer->setObjectName(QStringLiteral("sectionClockTimer"));
    sectionClockTimer->setInterval(1000);
    connect(sectionClockTimer, &QTimer::timeout, this, &test::timerDone);
    sectionClockTimer->start();
    if (ExamSession::listOrigin == QLatin1String("test_Ctb")
        || ExamSession::listOrigin == QLatin1String("test_Scb")) {
        // A question reopened from a book runs without a section clock.
        clockButton->hide();
        sectionClockTimer->stop();
    }

    // The location button comes after the clock button because it copies that button's style sheet
    // two lines below.
    locationButton = makeButton(QStringLiteral("locationButton"), QStringLiteral(":/image/num.png"), QSize(29, 21));
    locationButton->setFont(UiState::uiFont);
    locationButton->setStyleSheet(clockButton->styleSheet());
    // The pause, help, end and clock actions are handed to this helper, which works on the widgets
    // passed here. It can be attached only once all of them have been created.
    controls.attach({ this, sectionClockTimer, clockButton, locationButton, pauseButton, resumeButton });
    headerLabel->setFont(UiState::uiFont);

    // Passage side.
    passageArea = new QScrollArea(contentPanel);
    passageArea->setObjectName(QStringLiteral("passageArea"));
    passageArea->setStyleSheet(paneStyle);
    passageArea->setWidgetResizable(true);
    auto *passageWidget = new QWidget;
    auto *passageColumn = new QVBoxLayout(passageWidget);
    passageColumn->setSpacing(0);

    // The two tabs switch passageView between the two sources of one passage. The first starts in
    // the chosen style, matching the text renderSourceTabs puts on show.
    for (int i = 0; i < 2; ++i) {
        auto *tab = new QPushButton(passageWidget);
        tab->setObjectName(QStringLiteral("sourceTab%1").arg(i + 1));
        tab->setFont(UiState::largeFont);
        tab->setFocusPolicy(Qt::NoFocus);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setStyleSheet(i == 0 ? chosenTabStyle : plainTabStyle);
        sourceTabs << tab;
    }
    auto *tabRow = new QHBoxLayout;
    tabRow->addWidget(sourceTabs[0]);
    tabRow->addSpacing(20);
    tabRow->addWidget(sourceTabs[1]);
    tabRow->addStretch();

    passageView = new QTextBrowser(passageWidget);
    passageView->setObjectName(QStringLiteral("passageView"));
    passageView->setAlignment(Qt::AlignTop);
    passageView->setFont(UiState::readingFont);
    passageView->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);border-width:0;"));
    copyAction = new QAction(QStringLiteral("Action_undo"), this);
    copyAction->setShortcut(QKeySequence(QStringLiteral("CTRL+C")));
    passageView->addAction(copyAction);

    tableTextAbove = makeLabel(QStringLiteral("tableTextAbove"));
    tableTextBelow = makeLabel(QStringLiteral("tableTextBelow"));
    tableTextAbove->setContentsMargins(0, 0, 0, 8);
    sortByLabel = makeLabel(QStringLiteral("sortByLabel"));
    sortByLabel->setText(QStringLiteral("Sort By:"));
    sortBox = new QComboBox(passageWidget);
    sortBox->setObjectName(QStringLiteral("sortBox"));
    sortBox->setFont(UiState::readingFont);
    sortBox->setStyleSheet(comboStyle);
    auto *sortRow = new QHBoxLayout;
    sortRow->addWidget(sortByLabel);
    sortRow->addStretch();
    sortRow->addWidget(sortBox);

    dataTable = new QTableWidget(passageWidget);
    dataTable->setObjectName(QStringLiteral("dataTable"));
    dataTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // The table is for reading and sorting only: cells cannot be edited, and a click selects one
    // whole row.
    dataTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dataTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    dataTable->setSelectionMode(QAbstractItemView::SingleSelection);
    dataTable->setFocusPolicy(Qt::NoFocus);
    dataTable->verticalHeader()->hide();
    dataTable->horizontalHeader()->setFixedHeight(30);
    dataTable->horizontalHeader()->setHighlightSections(false);
    dataTable->verticalHeader()->setDefaultSectionSize(30);
    dataTable->setAlternatingRowColors(true);
    dataTable->setMinimumHeight(200);
    dataTable->setStyleSheet(UiState::styleSheet);
    dataTable->horizontalHeader()->setStretchLastSection(true);

    passageColumn->addLayout(tabRow);
    passageColumn->addWidget(passageView, 1);
    passageColumn->addWidget(tableTextAbove);
    passageColumn->addLayout(sortRow);
    passageColumn->addWidget(dataTable);
    passageColumn->addWidget(tableTextBelow);
    passageColumn->addStretch(0);
    for (QWidget *child : { static_cast<QWidget *>(tableTextAbove), static_cast<QWidget *>(tableTextBelow),
                            static_cast<QWidget *>(sortByLabel) })
        child->setParent(passageWidget);
    // The scroll area takes ownership of the widget, and is given it only after its layout has
    // been filled.
    passageArea->setWidget(passageWidget);

    // Question side.
    questionArea = new QScrollArea(contentPanel);
    questionArea->setObjectName(QStringLiteral("questionArea"));
    questionArea->setStyleSheet(paneStyle);
    questionArea->setWidgetResizable(true);
    auto *questionWidget = new QWidget;
    questionColumn = new QVBoxLayout(questionWidget);
    questionColumn->setSpacing(0);

    questionLabel = makeLabel(QStringLiteral("questionLabel"));
    questionLabel->setParent(questionWidget);
    questionLabel->setContentsMargins(0, 0, 0, 8);
    questionColumn->addWidget(questionLabel);                       // 0
    // Three labels and two boxes are made so that they can alternate in the column: text, box,
    // text, box, text. Together they read as a passage with two gaps to fill.
    for (int i = 0; i < 3; ++i) {
        auto *label = makeLabel(QStringLiteral("dropDownLabel%1").arg(i + 1));
        label->setParent(questionWidget);
        dropDownLabels << label;
        if (i < 2) {
            auto *box = new QComboBox(questionWidget);
            box->setObjectName(QStringLiteral("dropDown%1").arg(i + 1));
            box->setFont(UiState::readingFont);
            box->setStyleSheet(comboStyle);
            dropDowns << box;
        }
    }
    questionColumn->addWidget(dropDownLabels[0]);                   // 1
    questionColumn->addWidget(dropDowns[0]);                        // 2
    questionColumn->addWidget(dropDownLabels[1]);                   // 3
    questionColumn->addWidget(dropDowns[1]);                        // 4
    questionColumn->addWidget(dropDownLabels[2]);                   // 5

    // Each option row, and each grid, sits on a widget of its own: a hidden
    // widget takes no room, while an empty layout would keep its margins.
    const QString letters = QStringLiteral("ABCDEF");
    // The first five letters name the option buttons "A" to "E", and xuanxiang_clicked stores that
    // name as the answer. The sixth letter is used only by the two-part grid further down.
    for (int i = 0; i < 5; ++i) {
        auto *rowWidget = new QWidget(questionWidget);
        rowWidget->setObjectName(QStringLiteral("optionRow") + letters.at(i));
        auto *button = makeButton(QString(letters.at(i)), normalIcon, QSize(30, 30));
        button->setParent(rowWidget);
        auto *label = makeLabel(QStringLiteral("optionLabel") + letters.at(i));
        label->setParent(rowWidget);
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(10, 10, 10, 10);
        row->addWidget(button, 0, Qt::AlignTop);
        row->addSpacing(5);
        row->addWidget(label, 1);
        optionButtons << button;
        optionLabels << label;
        optionRows << row;
        optionRowWidgets << rowWidget;
        questionColumn->addWidget(rowWidget);                       // 6..10
    }

    yesNoPanel = new QWidget(questionWidget);
    yesNoPanel->setObjectName(QStringLiteral("yesNoPanel"));
    auto *yesNoGrid = new QGridLayout(yesNoPanel);
    yesNoGrid->setHorizontalSpacing(10);
    yesNoGrid->setVerticalSpacing(10);
    yesNoGrid->setContentsMargins(10, 10, 10, 10);
    for (int i = 0; i < 2; ++i) {
        auto *heading = makeLabel(QStringLiteral("yesNoHeading%1").arg(i + 1));
        heading->setParent(yesNoPanel);
        if (i == 1)
            setRed(heading);
        yesNoHeadings << heading;
        yesNoGrid->addWidget(heading, 0, i);
    }
    // The list is filled as Y1, Y2, Y3, N1, N2, N3. The digit is the statement's grid row and the
    // letter picks the column, so N2 sits in row 2, column 1, beside the second statement.
    for (const char *prefix : { "Y", "N" }) {
        for (int k = 1; k <= 3; ++k) {
            auto *button = makeButton(QLatin1String(prefix) + QString::number(k), normalIcon, QSize(30, 30));
            button->setParent(yesNoPanel);
            yesNoButtons << button;
            yesNoGrid->addWidget(button, k, prefix[0] == 'Y' ? 0 : 1);
        }
    }
    for (int k = 1; k <= 3; ++k) {
        auto *statement = makeLabel(QStringLiteral("statementLabel%1").arg(k));
        statement->setParent(yesNoPanel);
        statementLabels << statement;
        // The statement starts in column 2 and spans 30 columns, which leaves the two narrow
        // button columns to its left.
        yesNoGrid->addWidget(statement, k, 2, 1, 30);
    }
    questionColumn->addWidget(yesNoPanel);                          // 11

    twoPartPanel = new QWidget(questionWidget);
    twoPartPanel->setObjectName(QStringLiteral("twoPartPanel"));
    auto *twoPartGrid = new QGridLayout(twoPartPanel);
    twoPartGrid->setHorizontalSpacing(10);
    twoPartGrid->setVerticalSpacing(10);
    twoPartGrid->setContentsMargins(10, 10, 10, 10);
    for (int i = 0; i < 3; ++i) {
        auto *heading = makeLabel(QStringLiteral("twoPartHeading%1").arg(i + 1));
        heading->setParent(twoPartPanel);
        if (i == 1)
            setRed(heading);
        twoPartHeadings << heading;
        twoPartGrid->addWidget(heading, 0, i);
    }
    // The buttons are listed column by column: A1 to F1 take places 0 to 5 and A2 to F2 places 6
    // to 11. renderTwoPart relies on this when it reaches the second column with i + 6; C2, for
    // example, is at 2 + 6 = 8.
    for (int column = 1; column <= 2; ++column) {
        for (int i = 0; i < 6; ++i) {
            auto *button = makeButton(letters.at(i) + QString::number(column), normalIcon, QSize(30, 30));
            button->setParent(twoPartPanel);
            twoPartButtons << button;
            twoPartGrid->addWidget(button, i + 1, column - 1);
        }
    }
    for (int i = 0; i < 6; ++i) {
        auto *label = makeLabel(QStringLiteral("twoPartOptionLabel") + letters.at(i));
        label->setParent(twoPartPanel);
        twoPartOptionLabels << label;
        twoPartGrid->addWidget(label, i + 1, 2, 1, 30);
    }
    questionColumn->addWidget(twoPartPanel);                        // 12
    questionColumn->addStretch();
    questionArea->setWidget(questionWidget);

    passageArea->show();
    questionArea->show();

    connect(calculatorButton, &QPushButton::clicked, this, &test::calculator_clicked);
    connect(helpButton, &QPushButton::clicked, this, &test::help_clicked);
    connect(endButton, &QPushButton::clicked, this, &test::end_clicked);
    connect(pauseButton, &QPushButton::clicked, this, &test::pause_clicked);
    connect(resumeButton, &QPushButton::clicked, this, &test::resume_clicked);
    connect(nextButton, &QPushButton::clicked, this, &test::next_clicked);
    connect(clockButton, &QPushButton::clicked, this, &test::button_clicked);
    connect(locationButton, &QPushButton::clicked, this, &test::num_clock_clicked);
    // Option clicks share one slot, which finds the letter through sender(), so the slot has to be
    // reached by the button's signal and not by a direct call.
    for (QPushButton *button : qAsConst(optionButtons))
        connect(button, &QPushButton::clicked, this, &test::xuanxiang_clicked);
    connect(passageView, &QTextBrowser::cursorPositionChanged, this, &test::textchange);
    connect(copyAction, &QAction::triggered, this, &test::undo);

    // The layout controls are wired once here rather than on every render,
    // so a slot never runs twice for one click.
    connect(sortBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &test::IR_4_combobox_sort_by_change);
    for (QPushButton *button : qAsConst(yesNoButtons))
        connect(button, &QPushButton::clicked, this, &test::IR_4_btn_clicked);
    connect(sourceTabs[0], &QPushButton::clicked, this, &test::IR_RC_01_btn_1_clicked);
    connect(sourceTabs[1], &QPushButton::clicked, this, &test::IR_RC_01_btn_2_clicked);
    for (QPushButton *button : qAsConst(twoPartButtons))
        connect(button, &QPushButton::clicked, this, &test::IR_3_btn_clicked);
}

// ---------------------------------------------------------------- loading

void test::loadQuestion()
{
    // Turns the session's test and question number into a drawn question. It is called by the
    // constructor for the first question and by next_clicked for each following one, so whatever
    // the previous question left in the marks and flags has to be overwritten here.
    const std::optional<QuestionRecord> row =
            QuestionStore::loadQuestion(QuestionTable::Mock, ExamSession::testId, ExamSession::questionNumber);
    if (!row) {
        // No such question (or no database): show an empty question and
        // write nothing for it.
        questionFound = false;
        // With a cleared record the question kind is empty, so renderQuestion takes its plain
        // branch, finds neither passage nor first answer, and leaves both panes without content.
        // Since questionFound is false, storeAnswer and storeTime return early and Next moves on
        // without asking.
        currentQuestion.clear();
        ExamSession::answerChosen = 0;
        markOptions(QString());
        renderQuestion();
        return;
    }
    questionFound = true;
    currentQuestion = *row;
    // The section follows the record that was loaded, so it changes by itself when the exam
    // crosses from one section into the next.
    ExamSession::section = currentQuestion.questionKind;

    const QString &stored = currentQuestion.personalAnswer;
    // A single letter from A to E is an option answer and can be marked again. Longer text, such
    // as the joined choices of an Integrated Reasoning layout, still counts as answered but has no
    // option button to mark; its own render method restores it.
    if (stored.size() == 1 && stored.at(0) >= QLatin1Char('A') && stored.at(0) <= QLatin1Char('E')) {
        markOptions(stored);
        ExamSession::answerChosen = 1;
    } else if (stored.isEmpty()) {
        markOptions(QString());
        ExamSession::answerChosen = 0;
    } else {
        ExamSession::answerChosen = 1;
    }

    const SectionFlow::SectionPlace place =
            SectionFlow::sectionPlace(ExamSession::testKind, ExamSession::section, ExamSession::position);
    // For a place that is not known, the header and the location keep what they had, and the
    // calculator button is left as it was.
    if (place.known) {
        headerLabel->setText(tr("<font color = white>%1%2</font>").arg(ExamSession::testName, place.headerSuffix));
        ExamSession::locationTotal = place.locationTotal;
        ExamSession::location = place.location;
        calculatorButton->setVisible(place.calculatorShown);
    }

    // An Integrated Reasoning question without a shared passage shows its
    // own text in the passage pane.
    if (ExamSession::section == QLatin1String("IR") && currentQuestion.questionRefId == 0) {
        // This has to happen before rendering, because the table and source tab layouts cut their
        // parts out of the passage field. The question field is emptied so that the same text does
        // not appear in both panes, and renderQuestion then hides its label.
        currentQuestion.passage = currentQuestion.question;
        currentQuestion.question.clear();
    }

    renderQuestion();

    // Showing the question is enough to mark it; no answer is needed. An answer stored earlier is
    // untouched, as only the Answered column is written.
    QuestionStore::updateQuestion(QuestionTable::Mock, currentQuestion.answerId,
                                  { { QStringLiteral("Answered"), answeredMark } });
}

void test::markOptions(const QString &letter)
{
    // At most one button gets the selected icon, since the names differ. An empty letter matches
    // no name and so clears all the marks.
    for (QPushButton *button : qAsConst(optionButtons))
        button->setIcon(QIcon(button->objectName() == letter ? selectedIcon : normalIcon));
}

// -------------------------------------------------------------- rendering

void test::renderQuestion()
{
    // The signals are blocked because clearing a box changes its current index, which for sortBox
    // would call the sort slot in the middle of a redraw.
    for (QComboBox *box : { dropDowns[0], dropDowns[1], sortBox }) {
        const QSignalBlocker blocker(box);
        box->clear();
    }
    // The sort slot does nothing while this list is empty, so rows from an earlier table cannot
    // come back under a question without one.
    tableRows.clear();

    // Within this method the local list hides the member of the same name. It gathers the controls
    // that depend on the layout; after hiding them, each branch below shows only its own. A new
    // layout control has to be added here, or it would stay visible on later questions.
    // passageView is missing because both branches below set its visibility.
    QList<QWidget *> controls{ questionLabel, passageArea, sortByLabel, tableTextAbove, tableTextBelow,
                               sortBox, dataTable };
    for (QLabel *label : qAsConst(optionLabels)) controls << label;
    for (QPushButton *button : qAsConst(optionButtons)) controls << button;
    for (QPushButton *button : qAsConst(yesNoButtons)) controls << button;
    for (QLabel *label : qAsConst(yesNoHeadings)) controls << label;
    for (QLabel *label : qAsConst(statementLabels)) controls << label;
    for (QPushButton *tab : qAsConst(sourceTabs)) controls << tab;
    for (QLabel *label : qAsConst(dropDownLabels)) controls << label;
    for (QComboBox *box : qAsConst(dropDowns)) controls << box;
    for (QPushButton *button : qAsConst(twoPartButtons)) controls << button;
    for (QLabel *label : qAsConst(twoPartOptionLabels)) controls << label;
    for (QLabel *label : qAsConst(twoPartHeadings)) controls << label;
    controls << yesNoPanel << twoPartPanel;
    for (QWidget *row : qAsConst(optionRowWidgets)) controls << row;
    for (QWidget *control : qAsConst(controls))
        control->hide();

    locationButton->setText(SectionFlow::locationText(ExamSession::location, ExamSession::locationTotal));

    QuestionRecord &q = currentQuestion;
    // The paths are rewritten in the record itself, not in copies, so the layout methods called
    // further down also work on the rewritten texts.
    for (QString *text : { &q.passage, &q.question, &q.answerA, &q.answerB, &q.answerC, &q.answerD, &q.answerE })
        *text = SectionFlow::rewriteImagePaths(*text, AppConfig::appDir);

    passageView->setText(q.passage);
    questionLabel->setText(q.question);
    const QString options[5] = { q.answerA, q.answerB, q.answerC, q.answerD, q.answerE };
    for (int i = 0; i < 5; ++i)
        optionLabels[i]->setText(options[i]);

    bool optionsInColumn = true;
    // Outside Integrated Reasoning the five options are used for each question. Within it only
    // IR-RC-02 has them; the other layouts put different content into answers A to E and would
    // show it twice.
    if (q.questionKind != QLatin1String("IR")) {
        setOptionRowsInColumn(true);
        // The test is on the plain text after the markup has been parsed, so a passage made of
        // blanks or empty tags counts as none and the question gets the full width.
        const bool hasPassage = !passageView->toPlainText().trimmed().isEmpty();
        passageView->setVisible(hasPassage);
        passageArea->setVisible(hasPassage);
    } else {
        passageArea->show();
        passageView->show();
        optionsInColumn = typeHas("IR-RC-02");
        setOptionRowsInColumn(optionsInColumn);
    }

    // An empty first answer means the record has nothing to answer in the question pane, and then
    // the question label stays hidden too. The label is also left out for an Integrated Reasoning
    // question whose text was moved to the passage pane.
    if (!q.answerA.isEmpty()) {
        questionLabel->setVisible(!questionLabel->text().isEmpty() || q.questionKind != QLatin1String("IR"));
        if (optionsInColumn) {
            for (int i = 0; i < 5; ++i) {
                optionRowWidgets[i]->show();
                optionLabels[i]->show();
                optionButtons[i]->show();
            }
        }
    }

    // Section and kind agree after a normal load. Testing both keeps the layouts below from being
    // drawn for a record of another kind or for an empty one.
    if (ExamSession::section != QLatin1String("IR") || q.questionKind != QLatin1String("IR"))
        return;

    // The codes are tested one after another rather than as alternatives, since a layout can be
    // made of several pieces: IR-RC-01 needs both the yes/no grid and the source tabs.
    if (typeHas("IR-05"))
        renderDropDowns();
    if (typeHas("IR-04"))
        renderDataTable();
    if (typeHas("IR-RC-01")) {
        renderYesNo();
        renderSourceTabs();
    }
    if (typeHas("IR-RC-02"))
        renderSourceTabs();
    if (typeHas("IR-03") || typeHas("IR-06"))
        renderTwoPart();
}

// Only the session flag is changed here. renderQuestion shows the rows itself, and only after it
// has hidden them all.
void test::setOptionRowsInColumn(bool inColumn)
{
    // The rows stay at places 6 to 10; rows of hidden widgets take no room,
    // so "taking them out" is hiding them.
    ExamSession::optionRowsDetached = inColumn ? 0 : 1;
}

// Answers A to C are the texts around the two boxes, while D and E each hold the packed choices
// for one box. The boxes were emptied by renderQuestion, so the items added here are the only
// ones.
void test::renderDropDowns()
{
    const QuestionRecord &q = currentQuestion;
    const QString texts[3] = { q.answerA, q.answerB, q.answerC };
    for (int i = 0; i < 3; ++i) {
        dropDownLabels[i]->setText(texts[i]);
        dropDownLabels[i]->show();
    }
    const QString lists[2] = { q.answerD, q.answerE };
    const QStringList stored = IrLayouts::storedChoices(q.personalAnswer, 2);
    for (int i = 0; i < 2; ++i) {
        for (const QString &choice : IrLayouts::partsFrom(lists[i], hashSeparator, 3))
            dropDowns[i]->addItem(choice, QString());
        // An unanswered box, or a stored text that is not among its choices,
        // shows nothing rather than a choice the candidate never made.
        dropDowns[i]->setCurrentIndex(stored.at(i).isEmpty() ? -1 : dropDowns[i]->findText(stored.at(i)));
        dropDowns[i]->show();
    }
}

// The session's choices are overwritten from the stored answer, including with empty entries, so
// that clicks made on an earlier question do not count for this one. The joined text is rebuilt at
// once because next_clicked stores that text and not the list.
void test::renderYesNo()
{
    const QuestionRecord &q = currentQuestion;
    ensureEntries(ExamSession::yesNoChoices, 3);
    const QStringList stored = IrLayouts::storedYesNo(q.personalAnswer);
    for (int k = 0; k < 3; ++k)
        ExamSession::yesNoChoices[k] = stored.at(k);
    ExamSession::yesNoAnswer = IrLayouts::joinChoices(ExamSession::yesNoChoices);

    yesNoHeadings[0]->setText(q.answerA);
    yesNoHeadings[1]->setText(q.answerB);
    // In this layout the first two answers are the column headings and the last three are the
    // statements to judge.
    const QString statements[3] = { q.answerC, q.answerD, q.answerE };
    for (int k = 0; k < 3; ++k)
        statementLabels[k]->setText(statements[k]);
    markYesNo();
    for (QWidget *w : { static_cast<QWidget *>(yesNoHeadings[0]), static_cast<QWidget *>(yesNoHeadings[1]) })
        w->show();
    for (QLabel *label : qAsConst(statementLabels))
        label->show();
    for (QPushButton *button : qAsConst(yesNoButtons))
        button->show();
    yesNoPanel->show();
}

// Redraws all six icons from the session's choices. For N2 the digit gives entry 1 and the letter
// is compared with it: if that entry is "N", N2 is selected and Y2 is not. With one entry for each
// statement, a row can never show both.
void test::markYesNo()
{
    for (QPushButton *button : qAsConst(yesNoButtons)) {
        const QString name = button->objectName();
        const int k = name.mid(1).toInt();
        const bool chosen = k >= 1 && k <= 3 && ExamSession::yesNoChoices.value(k - 1) == name.left(1);
        button->setIcon(QIcon(chosen ? selectedIcon : normalIcon));
    }
}

void test::renderDataTable()
{
    // The statements about the table use the same yes/no grid as IR-RC-01, so answering and
    // checking are shared. The passage view is then hidden again, because its text is split over
    // the two labels around the table.
    renderYesNo();
    passageView->hide();

    const QString &passage = currentQuestion.passage;
    tableTextAbove->setText(SectionFlow::rewriteImagePaths(IrLayouts::partAt(passage, hashSeparator, 2),
                                                           AppConfig::appDir));
    tableTextBelow->setText(SectionFlow::rewriteImagePaths(IrLayouts::partAt(passage, hashSeparator, 4),
                                                           AppConfig::appDir));
    tableTextAbove->setVisible(!tableTextAbove->text().isEmpty());
    tableTextBelow->setVisible(!tableTextBelow->text().isEmpty());

    // The rows are kept in tableRows as well as in the widget, since sorting reorders the kept
    // rows and then refills the cells from them.
    const IrLayouts::DataTable table = IrLayouts::dataTable(QuestionStore::loadIrTableRows(currentQuestion.answerId));
    tableRows = table.rows;
    {
        // Adding the first item moves the box from no selection to index 0. Without the blocker
        // that would run the sort slot, and the table would open sorted instead of in its loaded
        // order.
        const QSignalBlocker blocker(sortBox);
        for (const QString &heading : table.headings)
            sortBox->addItem(heading, QString());
    }
    // Clearing the table also removes its headings, so the labels are set afterwards, once the new
    // column count is known.
    dataTable->clear();
    dataTable->setColumnCount(table.headings.size());
    dataTable->setRowCount(table.rows.size());
    dataTable->setHorizontalHeaderLabels(table.headings);
    dataTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The mode set for each column replaces the Stretch mode set for the whole header just before,
    // so that columns are sized by their contents.
    for (int c = 0; c < table.headings.size(); ++c)
        dataTable->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    dataTable->setMinimumHeight(0);
    // A fixed height replaces the minimum of 200 given when the table was built, so the pane
    // follows the size of this question's table.
    dataTable->setFixedHeight(IrLayouts::dataTableHeight(table.matchingRows));
    fillDataTable();

    sortByLabel->show();
    sortBox->show();
    dataTable->show();
}

// The row count is not changed here: renderDataTable must have set it to match tableRows. A row
// with fewer cells than there are columns gets empty cells, because value returns an empty string
// past the end. The table owns its items and deletes the old one when a new one is set.
void test::fillDataTable()
{
    for (int r = 0; r < tableRows.size(); ++r) {
        for (int c = 0; c < dataTable->columnCount(); ++c)
            dataTable->setItem(r, c, new QTableWidgetItem(tableRows.at(r).value(c)));
    }
}

void test::renderSourceTabs()
{
    // Parts 2 and 4 of the passage are the tab titles, and parts 3 and 5 the texts they open. Part
    // 3 replaces the whole packed passage that renderQuestion had put into the view.
    const QString &passage = currentQuestion.passage;
    sourceTabs[0]->setText(IrLayouts::partAt(passage, hashSeparator, 2));
    sourceTabs[1]->setText(IrLayouts::partAt(passage, hashSeparator, 4));
    passageView->setText(IrLayouts::partAt(passage, hashSeparator, 3));
    // The first source is on show, so its tab is the chosen one.
    sourceTabs[0]->setStyleSheet(chosenTabStyle);
    sourceTabs[1]->setStyleSheet(plainTabStyle);
    sourceTabs[0]->show();
    sourceTabs[1]->show();
}

// The five answer fields are turned into three headings and a list of options. Each option is a
// row with two buttons, one for each part of the question, and the candidate picks one row in each
// column.
void test::renderTwoPart()
{
    const QuestionRecord &q = currentQuestion;
    const IrLayouts::TwoPartLayout layout = IrLayouts::twoPartLayout(q.answerA, q.answerB, q.answerC,
                                                                     q.answerD, q.answerE);
    // The count is set before the stored answer is read, because storedTwoPart takes it as an
    // argument.
    twoPartOptionCount = layout.options.size();
    twoPartPanel->show();
    for (int i = 0; i < 3; ++i) {
        twoPartHeadings[i]->setText(layout.headings.at(i));
        twoPartHeadings[i]->show();
    }
    for (int i = 0; i < 6; ++i) {
        // The grid has room for six options and unused rows are hidden. With five options the row
        // with i = 5 goes: its label and the buttons at places 5 and 11.
        const bool used = i < twoPartOptionCount;
        twoPartOptionLabels[i]->setText(layout.options.value(i));
        twoPartOptionLabels[i]->setVisible(used);
        twoPartButtons[i]->setVisible(used);
        twoPartButtons[i + 6]->setVisible(used);
    }

    // As with the yes/no grid, both choices are replaced by the stored ones, so nothing chosen on
    // an earlier question is left, and the joined text is brought into line for next_clicked.
    ensureEntries(ExamSession::twoPartChoices, 2);
    const QStringList stored = IrLayouts::storedTwoPart(q.personalAnswer, twoPartOptionCount);
    ExamSession::twoPartChoices[0] = stored.at(0);
    ExamSession::twoPartChoices[1] = stored.at(1);
    ExamSession::twoPartAnswer = IrLayouts::joinChoices(ExamSession::twoPartChoices);
    markTwoPart();
}

// Each column has one entry in the choices, so selecting D2 makes entry 1 equal to "D" and clears
// every other button in the second column, while the first column keeps its mark.
void test::markTwoPart()
{
    for (QPushButton *button : qAsConst(twoPartButtons)) {
        const QString name = button->objectName();
        const int column = name.mid(1).toInt();
        const bool chosen = ExamSession::twoPartChoices.value(column - 1) == name.left(1);
        button->setIcon(QIcon(chosen ? selectedIcon : normalIcon));
    }
}

// ---------------------------------------------------- IR answer controls

void test::IR_4_combobox_sort_by_change()
{
    // The headings were added in column order, so the index in the box is also the column to sort
    // by. It is -1 when the box is empty.
    const int column = sortBox->currentIndex();
    if (column < 0 || tableRows.isEmpty())
        return;
    // The result is a list of row indexes, not of rows. With an order of 2, 0, 1 the third row
    // comes first, then the first and the second. The reordered rows replace tableRows, so the
    // next sort starts from this order and not from the loaded one.
    const QVector<int> order = IrLayouts::sortedRowOrder(tableRows, column);
    QVector<QStringList> sorted;
    sorted.reserve(order.size());
    for (int index : order)
        sorted << tableRows.at(index);
    tableRows = sorted;
    fillDataTable();
}

// Records a yes or no for one statement. The choice stays in the session until Next is confirmed;
// the database is not touched here.
void test::IR_4_btn_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QString name = button->objectName();
    const int k = name.mid(1).toInt();
    // The name is checked before its digit is used as an index, so a button named in any other way
    // cannot write outside the three entries.
    if (name.size() != 2 || k < 1 || k > 3 || (name.at(0) != QLatin1Char('Y') && name.at(0) != QLatin1Char('N')))
        return;
    ensureEntries(ExamSession::yesNoChoices, 3);
    // A click on N2 puts "N" into entry 1 and replaces a "Y" given before, so changing an answer
    // needs no separate step to clear it.
    ExamSession::yesNoChoices[k - 1] = name.left(1);
    ExamSession::yesNoAnswer = IrLayouts::joinChoices(ExamSession::yesNoChoices);
    markYesNo();
}

// Works like the yes/no handler, but the letter is the chosen option and the digit the part of the
// question: E1 puts "E" into entry 0. The two parts are independent, and the answer is likewise
// stored only by Next.
void test::IR_3_btn_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QString name = button->objectName();
    const int column = name.mid(1).toInt();
    if (name.size() != 2 || (column != 1 && column != 2) || name.at(0) < QLatin1Char('A')
        || name.at(0) > QLatin1Char('F'))
        return;
    ensureEntries(ExamSession::twoPartChoices, 2);
    ExamSession::twoPartChoices[column - 1] = name.left(1);
    ExamSession::twoPartAnswer = IrLayouts::joinChoices(ExamSession::twoPartChoices);
    markTwoPart();
}

// Expects 0 or 1: 1 - tab picks the other tab to return to the plain style, and any other value
// would index outside the list. The parts are cut again from the record, which still holds the
// packed passage.
void test::chooseSourceTab(int tab)
{
    passageView->setText(IrLayouts::partAt(currentQuestion.passage, hashSeparator, tab == 0 ? 3 : 5));
    sourceTabs[tab]->setStyleSheet(chosenTabStyle);
    sourceTabs[1 - tab]->setStyleSheet(plainTabStyle);
}

void test::IR_RC_01_btn_1_clicked()
{
    chooseSourceTab(0);
}

void test::IR_RC_01_btn_2_clicked()
{
    chooseSourceTab(1);
}

// ------------------------------------------------------ answer recording

void test::xuanxiang_clicked()
{
    // An option answer is written to the database on the click itself, unlike the grid and
    // drop-down answers, which wait for Next. A later click on another letter simply overwrites
    // it.
    ExamSession::answerChosen = 1;
    auto *button = qobject_cast<QPushButton *>(sender());
    const QString letter = button ? button->objectName() : QString();
    if (letter.size() != 1 || letter.at(0) < QLatin1Char('A') || letter.at(0) > QLatin1Char('E'))
        return;
    markOptions(letter);
    storeAnswer(letter);
}

void test::storeAnswer(const QString &answer)
{
    // Without a loaded record there is no answerId to write to, so the answer is dropped.
    if (!questionFound)
        return;
    // The wrong count is worked out from the value loaded with the question, and currentQuestion
    // is not updated afterwards. Several clicks on one question therefore each start from the same
    // count rather than adding to one another.
    const bool correct = isAnswerCorrect(answer, currentQuestion.trueAnswer);
    QuestionStore::updateQuestion(QuestionTable::Mock, currentQuestion.answerId,
                                  { { QStringLiteral("PersonalAnswer"), answer },
                                    { QStringLiteral("Answered"), answeredMark },
                                    { QStringLiteral("Wrong"),
                                      SectionFlow::nextWrongCount(currentQuestion.wrong, correct) } });
}

// ------------------------------------------------------------------ Next

void test::timer_jishi()
{
    // Runs once a second while questionTimer is active. next_clicked stores the sum through
    // storeTime and then sets it back to 0 for the next question.
    ++ExamSession::questionSeconds;
}

void test::check_btn_no_clicked()
{
    if (uncheckedDialog)
        uncheckedDialog->close();
}

void test::xuanze_btn_yes_clicked()
{
    // The flag is set before the dialog is closed, because closing ends the exec call in
    // confirmAnswerDialog and next_clicked reads the flag straight after it.
    ExamSession::answerConfirmed = 1;
    if (confirmDialog)
        confirmDialog->close();
}

void test::xuanze_btn_no_clicked()
{
    ExamSession::answerConfirmed = 0;
    if (confirmDialog)
        confirmDialog->close();
}

void test::confirmUnansweredDialog()
{
    // The call to exec blocks until the dialog is closed. next_clicked then returns, so the
    // candidate stays on the same question with the timers and choices as they are.
    auto *dialog = new ExamDialog;
    dialog->setObjectName(QStringLiteral("uncheckedDialog"));
    uncheckedDialog = dialog;
    dialog->setTitleAndMessage(QStringLiteral("Answer Confirmation"),
                               QStringLiteral("You cannot leave this question unanswered!"));
    QPushButton *ok = dialog->addButton(QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &test::check_btn_no_clicked);
    dialog->exec();
}

void test::confirmAnswerDialog()
{
    // Every confirmation starts undecided: only YES moves on, whatever an
    // earlier dialog left behind.
    ExamSession::answerConfirmed = 0;
    auto *dialog = new ExamDialog;
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    confirmDialog = dialog;
    dialog->setTitleAndMessage(
            QStringLiteral("Answer Confirmation"),
            QStringLiteral("Click YES to fonfirm your answer and continue to the next question."));
    QPushButton *yes = dialog->addButton(QStringLiteral("YES"));
    QPushButton *no = dialog->addButton(QStringLiteral("NO"));
    // Only YES sets the flag. Closing the dialog in another way leaves it at 0 and has the same
    // effect as NO.
    connect(yes, &QPushButton::clicked, this, &test::xuanze_btn_yes_clicked);
    connect(no, &QPushButton::clicked, this, &test::xuanze_btn_no_clicked);
    dialog->exec();
}

void test::next_clicked()
{
    // The confirmation runs its own event loop, in which the runner may be closed and deleted. The
    // guarded pointer turns null in that case, so it is tested before any member is used again.
    const QPointer<test> self(this);
    QString irAnswer;
    bool storeIrAnswer = false;

    // Works out three things for the question type: whether the answer is complete, whether to ask
    // for confirmation, and whether an answer still has to be stored. The branches exclude each
    // other, so a type with several codes follows the first match.
    if (questionFound) {
        const bool isIr = currentQuestion.questionKind == QLatin1String("IR");
        ensureEntries(ExamSession::yesNoChoices, 3);
        ensureEntries(ExamSession::twoPartChoices, 2);
        bool complete = true;
        bool ask = true;
        if (isIr && typeHas("IR-05")) {
            // Both boxes need a choice. A box at index -1 has an empty text, which is how
            // renderDropDowns leaves one that has not been answered.
            complete = !dropDowns[0]->currentText().isEmpty() && !dropDowns[1]->currentText().isEmpty();
            irAnswer = IrLayouts::joinChoices({ dropDowns[0]->currentText(), dropDowns[1]->currentText() });
            storeIrAnswer = true;
        } else if (isIr && (typeHas("IR-04") || typeHas("IR-RC-01"))) {
            // All three statements have to be judged: with "Y", an empty entry and "N" the answer
            // is incomplete and the candidate is sent back.
            for (int k = 0; k < 3; ++k)
                complete = complete && !ExamSession::yesNoChoices.at(k).isEmpty();
            irAnswer = ExamSession::yesNoAnswer;
            storeIrAnswer = true;
        } else if (isIr && (typeHas("IR-03") || typeHas("IR-06"))) {
            complete = !ExamSession::twoPartChoices.at(0).isEmpty() && !ExamSession::twoPartChoices.at(1).isEmpty();
            irAnswer = ExamSession::twoPartAnswer;
            storeIrAnswer = true;
        } else if (isIr && !typeHas("IR-RC-02")) {
            // An Integrated Reasoning type without a known layout offers nothing to answer, so
            // Next goes on without a question and stores no answer.
            ask = false;
        } else {
            // This covers the questions with option buttons, including IR-RC-02. Their answer was
            // stored when the option was clicked, so only the flag needs checking.
            complete = ExamSession::answerChosen == 1;
        }

        if (ask) {
            if (!complete) {
                confirmUnansweredDialog();
                return;
            }
            confirmAnswerDialog();
            if (!self || ExamSession::answerConfirmed != 1)
                return;
            if (!storeIrAnswer)
                ExamSession::answerChosen = 0;
        }
        // Grid and drop-down answers reach the database here, after YES, and before the section
        // upload below reads the answers back from it.
        if (storeIrAnswer)
            storeAnswer(irAnswer);
    }

    // The count is stopped before the time is stored. Until loadQuestion runs, currentQuestion is
    // still the question being left, so each storeTime call below writes to the right record.
    questionTimer->stop();
    const int oldPosition = ExamSession::position;
    ExamSession::position = oldPosition + 1;
    // The order is read for positions up to 80. Leaving position 79 reads entry 80; leaving
    // position 80 gives position 81, where nothing is read and the branch for the end of the exam
    // takes over.
    if (oldPosition <= 79)
        ExamSession::questionNumber = ExamSession::activeOrder[size_t(ExamSession::position)];

    const SectionFlow::SectionEnd end = SectionFlow::sectionEndAt(ExamSession::testKind, ExamSession::position);
    if (end.isEnd && !end.uploadType.isEmpty())
        uploadSectionAnswers(end.finishedKind, end.uploadType);

    // Question number 1 is not shown in this window but opens the essay screen. The clock is set
    // to 1799 seconds, or 29:59, after the finished question's time has been stored.
    if (ExamSession::questionNumber == 1) {
        sectionClockTimer->stop();
        storeTime(false);
        ExamSession::clockSeconds = 1799;
        openScreen(Screen::Essay, this, LeaveMode::Hide);
        return;
    }
    if (ExamSession::position == 81) {
        sectionClockTimer->stop();
        // The last question gets its Answered mark together with its time. The seconds left are
        // saved here as well, since the runner is hidden rather than closed and closeEvent has not
        // run; the TestDate column holds these seconds, not a date.
        storeTime(true);
        PaperStore::updatePaper(ExamSession::testId,
                                { { QStringLiteral("TestDate"), QString::number(ExamSession::clockSeconds) } });
        openScreen(Screen::ScoreReport, this, LeaveMode::Hide);
        return;
    }
    // A section that ends with an instructions screen stops here. The position and question number
    // have already moved on, so the session points at the first question of the following section.
    if (end.isEnd && end.next == SectionFlow::NextScreen::Instructions) {
        sectionClockTimer->stop();
        storeTime(false);
        openScreen(Screen::Instructions, this, LeaveMode::Hide);
        return;
    }

    // The time of the old question must be stored before the counter returns to 0 and before
    // loadQuestion replaces currentQuestion.
    storeTime(false);
    ExamSession::questionSeconds = 0;
    questionTimer->start(1000);
    loadQuestion();
    // This comes after loadQuestion, which sets the section, and has the last word on the button:
    // it is hidden for Reading and shown otherwise.
    calculatorButton->setVisible(ExamSession::section != QLatin1String("Reading"));
}

void test::storeTime(bool markAnswered)
{
    if (!questionFound)
        return;
    // Writes the seconds counted so far to the current question's record. Counting begins again
    // from 0 for each question, so a later visit replaces the stored time instead of adding to it.
    QVariantMap columns{ { QStringLiteral("Time"), QString::number(ExamSession::questionSeconds) } };
    if (markAnswered)
        columns.insert(QStringLiteral("Answered"), answeredMark);
    QuestionStore::updateQuestion(QuestionTable::Mock, currentQuestion.answerId, columns);
}

// ---------------------------------------------------------------- upload

void test::uploadSectionAnswers(const QString &kind, const QString &type)
{
    // Collects the answers of one question kind, in the order the store lists them. A question
    // without an answer still adds an empty entry, so the list has one entry for each question of
    // that kind.
    QStringList answers;
    for (const QuestionRecord &row : QuestionStore::listQuestions(QuestionTable::Mock, ExamSession::testId)) {
        if (row.questionKind == kind)
            answers << row.personalAnswer;
    }
    // Each type is sent once as long as it stays in postedSections. It is noted before the address
    // is checked and the request made, so neither a missing address nor a failed request leads to
    // a second attempt.
    if (answers.isEmpty() || ExamSession::postedSections.contains(type))
        return;
    ExamSession::postedSections += type;

    const QUrl url = ServiceSettings::makerServiceUrl(SectionFlow::getAnswersPath());
    if (!url.isValid()) {
        qDebug() << "getanswers: no service address set, nothing sent";
        return;
    }
    SectionFlow::GetAnswersRequest fields;
    fields.moudle = AppConfig::appName;
    fields.content = SectionFlow::sectionAnswersContent(answers);
    fields.partNumber = QStringLiteral("ZELK") + QString::number(ExamSession::testId);
    fields.softVersion = AppConfig::softVersion;
    fields.type = type;

    request.setUrl(url);
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    // Each upload gets a manager of its own, which replyFinished1 deletes. The post returns at
    // once, so the exam goes on while the report is being sent.
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &test::replyFinished1);
    reply = manager->post(request, SectionFlow::getAnswersBody(fields));
}

void test::replyFinished1(QNetworkReply *finished)
{
    // One-way report: the answer is not read.
    finished->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Both objects are still in use while their signal is being handled, so they are deleted later
    // by the event loop. The manager is found through sender(), because the member may already
    // point to the one of a later upload.
    finished->deleteLater();
    if (auto *owner = qobject_cast<QNetworkAccessManager *>(sender()))
        owner->deleteLater();
}

// --------------------------------------------------------- help and End

void test::help_clicked()
{
    // The callback leads back to help_btn_no_clicked, so the dialog is closed by the same helper
    // that opened it.
    controls.showHelp([this] { help_btn_no_clicked(); });
}

void test::help_btn_no_clicked()
{
    controls.closeHelp();
}

void test::end_clicked()
{
    // Nothing ends until one of the callbacks runs: the first leaves the exam through
    // btn_yes_clicked, the second only closes the dialog.
    controls.showEnd([this] { btn_yes_clicked(); }, [this] { btn_no_clicked(); });
}

void test::btn_no_clicked()
{
    controls.closeEnd();
}

void test::btn_yes_clicked()
{
    controls.closeEnd();
    // The timers stop before the screens change, so that the clock cannot move on between the
    // decision to leave and the saving of its value.
    stopTimers();
    // Closing stores the seconds left (closeEvent); the list of the origin
    // opens and the paper fields are cleared.
    returnToListOrigin(this);
}

void test::closeEvent(QCloseEvent *event)
{
    // A testId of 0 means that no paper is open, as after returnToListOrigin has cleared the
    // session, and then there is no record to update.
    if (ExamSession::testId != 0) {
        PaperStore::updatePaper(ExamSession::testId,
                                { { QStringLiteral("TestDate"), QString::number(ExamSession::clockSeconds) } });
    }
    stopTimers();
    // The database is closed after the update above, which still needs the connection.
    closeRecordDatabase();
    event->accept();
}

void test::hideEvent(QHideEvent *event)
{
    // A runner hidden by a hand-over does nothing more; a minimised one
    // (a spontaneous hide) keeps counting.
    if (!event->spontaneous())
        stopTimers();
    QDialog::hideEvent(event);
}

// Leaving the runner can reach this more than once, from the End button, closeEvent and hideEvent.
// Stopping a timer that is not running has no effect, so the repeated calls do no harm.
void test::stopTimers()
{
    sectionClockTimer->stop();
    questionTimer->stop();
}

// ---------------------------------------------------------------- clock

void test::timerDone()
{
    controls.tick();
}

void test::button_clicked()
{
    controls.toggleClock();
}

void test::num_clock_clicked()
{
    // The text is built from the session on each click, so it matches the current question even if
    // the location was hidden when that question was loaded.
    controls.toggleLocation(SectionFlow::locationText(ExamSession::location, ExamSession::locationTotal));
}

void test::pause_clicked()
{
    // The helper is given resume_clicked as its callback, so resuming takes the same path whether
    // it starts there or from the resume button.
    controls.pause([this] { resume_clicked(); });
}

void test::resume_clicked()
{
    controls.resume();
}

// ------------------------------------------------- window-level helpers

void test::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored. The selected text is copied to UiState before the menu opens, so
    // that it is up to date for the menu's use.
    if (event->button() != Qt::RightButton)
        return;
    UiState::selectedText = passageView->textCursor().selectedText();
    SettingMenu::popUp(nullptr);
}

// Follows the cursor of the passage view, so it runs repeatedly while a selection is being dragged
// and emits the signal for each step. Qt returns paragraph breaks in the selection as the
// character U+2029 rather than as newlines. When nothing is selected the shared text is emptied
// without a signal.
void test::textchange()
{
    const QTextCursor cursor = passageView->textCursor();
    if (cursor.hasSelection()) {
        UiState::selectedText = cursor.selectedText();
        emit selectedsignal(UiState::selectedText);
    } else {
        UiState::selectedText.clear();
    }
    qDebug() << UiState::selectedText;
}

void test::undo()
{
}

void test::calculator_clicked()
{
    // The calculator deletes itself when it closes.
    auto *calculator = new Calculator(nullptr);
    // The call blocks this slot until the calculator is closed, but its event loop still delivers
    // timer events, so running clocks keep counting.
    calculator->exec();
}
