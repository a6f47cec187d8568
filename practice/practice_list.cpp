/*
 * Shows the practice sets of the section named by ExamSession::section as a table, and starts,
 * resumes, browses, reports on or resets a set from the buttons in its row. A tab click goes
 * through switchSection(), which stores the new section before tabs and table are built again from
 * it. Each row button carries its set's id; the slots read it back from the sender and leave it in
 * ExamSession. That shared session state is what one slot or screen hands to the next, so it has
 * to be written before openScreen() is called.
 */
#include "practice/practice_list.h"

#include "app/examsession.h"
#include "app/frmmessagebox.h"
#include "app/listtable.h"
#include "app/navigation.h"
#include "app/recorddatabase.h"
#include "app/recorddatabaseerror.h"
#include "app/toolwindows.h"
#include "app/uistate.h"
#include "mocktest/screenswitch.h"
#include "practice/practicefigures.h"
#include "practice/practicesection.h"
#include "practice/practicesetstore.h"
#include "vocabulary/vocabularywindows.h"

#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

// The current tab bears all the time the tint an idle one takes on under the mouse, so the two
// strings need to name the same colour.
const char *const kCurrentTabStyle =
    "QToolButton{ color:rgb(255,255,255); background-color:rgba(92,172,238,10%);}";
const char *const kIdleTabStyle = "QToolButton{ color:rgb(255,255,255); background-color:transparent;}"
                                  "QToolButton:hover{background-color:rgba(92,172,238,10%);}";

QToolButton *sectionTab(QWidget *parent, const QString &text, const QString &icon, int x)
{
    auto *tab = new QToolButton(parent);
    tab->setGeometry(x, 0, 100, 100);
    tab->setText(text);
    tab->setIcon(QIcon(icon));
    tab->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tab->setFocusPolicy(Qt::NoFocus);
    tab->setIconSize(QSize(50, 50));
    tab->setFont(UiState::uiFont);
    tab->setCursor(Qt::PointingHandCursor);
    // Qt leaves a child that is added to an already visible parent hidden until it is shown
    // itself.
    tab->show();
    return tab;
}

} // namespace

// The order matters: the database is connected before the first fill reads from it, and the three
// tabs exist before styleTabs() uses their pointers.
practice_list::practice_list(QWidget *parent)
    : FullWindowScreen(parent)
{
    connectRecordDatabase();
    ExamSession::listOrigin = QStringLiteral("practice_List");
    ExamSession::currentScreen.clear();

    ListTable::setUpListScreen(this);

    ListTable::addToolBar(
        this, 100,
        {{QStringLiteral("  错题本  "), QStringLiteral("cuotibenButton"), [this] { cuotiben_clicked(); }},
         {QStringLiteral("  收藏本  "), QStringLiteral("shoucangbenButton"), [this] { shoucangben_clicked(); }},
         {QStringLiteral("  在线字典  "), QStringLiteral("zidianButton"), [this] { zidian_clicked(); }},
         {QStringLiteral("  生词本  "), QStringLiteral("shengcibenButton"), [this] { shengciben_clicked(); }},
         {QStringLiteral("  句子本  "), QStringLiteral("juzibenButton"), [this] { juziben_clicked(); }},
         {QStringLiteral("  背单词  "), QStringLiteral("beidanciButton"), [this] { beidanci_clicked(); }},
         {QStringLiteral("  检查更新  "), QStringLiteral("jcgxButton"), [this] { jcgx_clicked(); }}},
        10);

    QPushButton *back = ListTable::addBackButton(this);
    connect(back, &QPushButton::clicked, this, &practice_list::fanhui_clicked);

    // The x values place the tabs, not the order of creation: Verbal at 150, Prep at 250 and Quant
    // at 350, which at a width of 100 leaves no gap between them.
    writingTab = sectionTab(this, QStringLiteral("Prep"), QStringLiteral(":/image/ic_writing_1.png"), 250);
    writingTab->setObjectName(QStringLiteral("writingTab"));
    readingTab = sectionTab(this, QStringLiteral("Verbal"), QStringLiteral(":/image/ic_reading_1.png"), 150);
    readingTab->setObjectName(QStringLiteral("readingTab"));
    mathTab = sectionTab(this, QStringLiteral("Quant"), QStringLiteral(":/image/ic_math_1.png"), 350);
    mathTab->setObjectName(QStringLiteral("mathTab"));
    styleTabs();
    connect(readingTab, &QToolButton::clicked, this, &practice_list::reading_clicked);
    connect(writingTab, &QToolButton::clicked, this, &practice_list::writing_clicked);
    connect(mathTab, &QToolButton::clicked, this, &practice_list::math_clicked);

    fillSetTable(Build::Initial);
}

// Gives the table of the latest fill. A pointer kept from before a fillSetTable() goes stale, as
// that schedules the old table for deletion; after closeEvent() the answer is null.
QTableWidget *practice_list::currentTable() const
{
    return setTable;
}

// Sections are compared by the enum value practiceTablesFor() gives, not by name. When it gives
// none, all three tabs take the idle style.
void practice_list::styleTabs()
{
    const std::optional<PracticeTables> tables = practiceTablesFor(ExamSession::section);
    const auto style = [&tables](PracticeSection section) {
        return QLatin1String(tables && tables->section == section ? kCurrentTabStyle : kIdleTabStyle);
    };
    readingTab->setStyleSheet(style(PracticeSection::Reading));
    writingTab->setStyleSheet(style(PracticeSection::Writing));
    mathTab->setStyleSheet(style(PracticeSection::Math));
}

// Builds a new table at each call instead of emptying the old one. The sets keep the order
// listSets() gave them, and each finds its counts in the tally by testId. A section without tables
// gives a table of no rows.
void practice_list::fillSetTable(Build build)
{
    UiState::menuMode = 0;
    QVector<PracticeSetRow> sets;
    PaperTally tally;
    if (const std::optional<PracticeTables> tables = practiceTablesFor(ExamSession::section)) {
        sets = PracticeSetStore::listSets(*tables);
        tally = PracticeSetStore::tallySets(*tables);
    } else {
        qDebug() << "sql_query.lastError()" << "no practice section" << ExamSession::section;
    }

    // The old table may hold the button whose click asked for this rebuild.
    if (setTable) {
        // The old table lives on until control is back in the event loop; hiding it keeps it from
        // showing beside the new one.
        setTable->hide();
        setTable->deleteLater();
    }
    // Headings and widths run in parallel, seven of each. The column numbers used below are
    // positions in these lists counted from 0, so moving a heading means changing its cell's
    // number too.
    QTableWidget *table = ListTable::create(
        this,
        {QStringLiteral("NO."), QStringLiteral("TITLE"), QStringLiteral("REPORT"), QStringLiteral("STATUS"),
         QStringLiteral("CORRECT RATE"), QStringLiteral("ACTION"), QStringLiteral("REDO")},
        {50, 0, 150, 150, 200, 150, 150});
    setTable = table;
    // Rebuilt tables (tabs, redo) take no selection and leave the numbers
    // in the default alignment.
    if (build == Build::Rebuild)
        table->setSelectionMode(QAbstractItemView::NoSelection);
    // Comes before the cells: QTableWidget does not place an item in a row beyond its row count.
    table->setRowCount(sets.size());

    for (int k = 0; k < sets.size(); ++k) {
        const PracticeSetRow &set = sets[k];
        const PaperCounts counts = tally.value(set.testId);
        const double progress = practiceProgress(counts, set.status);

        auto *number = new QTableWidgetItem(QString::number(k + 1));
        if (build == Build::Initial)
            number->setTextAlignment(Qt::AlignCenter);
        table->setItem(k, 0, number);
        table->setItem(k, 1, new QTableWidgetItem(set.testName));
        table->setCellWidget(k, 4, ListTable::centredLabel(practiceRateText(counts) + QLatin1Char('%')));
        // The bar gets the progress cut to a whole number, the choice of buttons below the exact
        // one: 99.6 is drawn as 99 but is still 99.6 to paperButtonsFor().
        table->setCellWidget(k, 3, ListTable::progressCell(int(progress)));

        // The slots take no argument, so the id given to the button is their only way to the set.
        // Holding `set` by reference is enough, since the lambda is used up within this pass of
        // the loop.
        const auto button = [this, &set](const char *icon, void (practice_list::*slot)()) {
            QPushButton *b = ListTable::rowButton(this, set.testId, QLatin1String(icon));
            connect(b, &QPushButton::clicked, this, slot);
            return b;
        };
        // Columns a case does not name stay empty. As the table is new, no button from an earlier
        // state of the set has to be taken away.
        switch (paperButtonsFor(progress)) {
        case PaperButtons::StartOnly:
            table->setCellWidget(k, 5, button(":/image/KSKS.png", &practice_list::onButtonClicked));
            break;
        case PaperButtons::ContinueAndRedo:
            table->setCellWidget(k, 5, button(":/image/JXKS.png", &practice_list::onButton_jxksClicked));
            table->setCellWidget(k, 6, button(":/image/redo.png", &practice_list::onButton_cxcsClicked));
            break;
        case PaperButtons::BrowseRedoReport:
            table->setCellWidget(k, 5, button(":/image/liulanshijuan.png",
                                              &practice_list::onButton_llsj_practiceClicked));
            table->setCellWidget(k, 6, button(":/image/redo.png", &practice_list::onButton_cxcsClicked));
            table->setCellWidget(k, 2, button(":/image/REPORT.png", &practice_list::button_print_Clicked));
            break;
        }
    }
    table->show();
    // Made again at each fill, because the connection to the old table ends with that table.
    connect(table, &QTableWidget::customContextMenuRequested, this, &practice_list::show_menu);
}

void practice_list::switchSection(const QString &sectionName)
{
    if (sharesQuestionTable(ExamSession::section, sectionName))
        return;
    // Stored first, since styleTabs() and fillSetTable() take no section and read it from here.
    ExamSession::section = sectionName;
    styleTabs();
    fillSetTable(Build::Rebuild);
}

void practice_list::reading_clicked()
{
    switchSection(practiceSectionName(PracticeSection::Reading));
}

void practice_list::writing_clicked()
{
    switchSection(practiceSectionName(PracticeSection::Writing));
}

void practice_list::math_clicked()
{
    switchSection(practiceSectionName(PracticeSection::Math));
}

// Works only while a row button's click is being delivered: sender() is null when a slot is called
// as a plain function. The id is stored even if the section has no tables.
void practice_list::takeSet()
{
    ExamSession::testId = ListTable::rowButtonId(sender());
    const std::optional<PracticeTables> tables = practiceTablesFor(ExamSession::section);
    if (!tables)
        return;
    // A set that is not found leaves the name as it was.
    if (const std::optional<PracticeSetRow> set = PracticeSetStore::loadSet(*tables, ExamSession::testId))
        ExamSession::testName = set->testName;
}

void practice_list::onButtonClicked()
{
    takeSet();
    ExamSession::questionNumber = 1;
    openScreen(Screen::PracticeRunner, this);
}

void practice_list::onButton_jxksClicked()
{
    takeSet();
    if (const std::optional<PracticeTables> tables = practiceTablesFor(ExamSession::section)) {
        if (const std::optional<int> shown = PracticeSetStore::lastShownQuestion(*tables, ExamSession::testId))
            ExamSession::questionNumber = *shown;
    }
    openScreen(Screen::PracticeRunner, this);
}

void practice_list::onButton_llsj_practiceClicked()
{
    takeSet();
    ExamSession::questionNumber = 1;
    openScreen(Screen::PracticeViewer, this);
}

void practice_list::button_print_Clicked()
{
    takeSet();
    ExamSession::questionNumber = 1;
    openScreen(Screen::PracticeReport, this);
}

void practice_list::onButton_cxcsClicked()
{
    // Kept in a local until the question is answered, so that a refusal leaves the session's set
    // and question number alone.
    const int testId = ListTable::rowButtonId(sender());
    if (!confirmMessageBox(QStringLiteral("确定删除此套题目的做题记录重新做题？")))
        return;
    ExamSession::testId = testId;
    ExamSession::questionNumber = 1;
    // True from the start, so that a section without tables, where nothing is reset, reports no
    // failure.
    bool reset = true;
    if (const std::optional<PracticeTables> tables = practiceTablesFor(ExamSession::section)) {
        reset = PracticeSetStore::resetSetForRedo(*tables, testId);
        if (!reset)
            qDebug() << "sql_query.lastError2";
    }
    styleTabs();
    // The table shows what is stored, the set's records included.
    fillSetTable(Build::Rebuild);
    // Told last, when the table has already been built again from the store.
    if (!reset)
        showRecordWriteFailure(RecordItem::Reset);
}

void practice_list::cuotiben_clicked()
{
    openScreen(Screen::PracticeWrongBook, this);
}

void practice_list::shoucangben_clicked()
{
    openScreen(Screen::PracticeCollectBook, this);
}

void practice_list::zidian_clicked()
{
    openDictionary(this);
}

void practice_list::shengciben_clicked()
{
    openWordBook();
}

void practice_list::juziben_clicked()
{
    openSentenceBook();
}

void practice_list::beidanci_clicked()
{
    openWordDrill();
}

void practice_list::jcgx_clicked()
{
    ToolWindows::runUpdateCheck();
}

// Clears the set, the list origin and the question number but not the section, which stays in the
// session as it was last chosen.
void practice_list::fanhui_clicked()
{
    ExamSession::testId = 0;
    ExamSession::listOrigin.clear();
    ExamSession::questionNumber = 1;
    openHomeScreen(this);
}

void practice_list::show_menu()
{
    popUpSettingMenu();
}

// Serves right clicks that reach the screen itself; those on the table come through the signal
// connected in fillSetTable().
void practice_list::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        show_menu();
}

void practice_list::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (setTable)
        setTable->deleteLater();
    // Cleared along with the deletion, so that currentTable() cannot hand out a table about to go.
    setTable = nullptr;
    closeRecordDatabase();
}
