/*
 * Lists the practice sets of the section in ExamSession::section and opens, resumes or resets the
 * one whose row button was clicked. fillSetTable() reads the sets and their tallies together,
 * turns each set into a row with setRow() and passes the rows to showRows(); after a reset,
 * refreshSet() makes a single row anew by the same setRow(). A click arrives in rowAction() as a
 * number that selects a slot, and the slots take their set from clickedTestId. takeSet() then
 * fills ExamSession, which has to happen before openScreen(), and a failed read is told to the
 * user and opens no screen.
 */
#include "practice/practicelist.h"

#include "store/examsession.h"
#include "store/practicefigures.h"
#include "store/practicesection.h"
#include "store/practicesetstore.h"
#include "store/recorddatabase.h"
#include "store/recordreadtransaction.h"
#include "ui/listrowmodel.h"
#include "ui/listtableview.h"
#include "ui/messagebox.h"
#include "ui/navigation.h"
#include "ui/paperrowbuttons.h"
#include "ui/recordfailurebox.h"
#include "ui/screenswitch.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"

#include <QDebug>
#include <QToolButton>

namespace {

// The section tabs stand side by side from here, each this wide.
const int kFirstTabX = 150;
// Width, height and step of the tabs at once: they stand at 150, 250 and 350, and buildListFrame()
// is given 150 + 3 * 100 = 450, the right edge of the last one.
const int kTabSide = 100;

const char *const kCurrentTabStyle =
    "QToolButton{ color:rgb(255,255,255); background-color:rgba(92,172,238,10%);}";
const char *const kIdleTabStyle = "QToolButton{ color:rgb(255,255,255); background-color:transparent;}"
                                  "QToolButton:hover{background-color:rgba(92,172,238,10%);}";

QToolButton *sectionTab(QWidget *parent, const QString &text, const QString &icon, int x)
{
    auto *tab = new QToolButton(parent);
    tab->setGeometry(x, 0, kTabSide, kTabSide);
    tab->setText(text);
    tab->setIcon(sharedIcon(icon));
    tab->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tab->setFocusPolicy(Qt::NoFocus);
    tab->setIconSize(QSize(50, 50));
    tab->setFont(UiState::uiFont);
    tab->setCursor(Qt::PointingHandCursor);
    tab->show();
    return tab;
}

} // namespace

// The headings given to the base class fix the column numbers setRow() fills, from 0 for NO. to 6
// for REDO. In the body, the database is connected before the first fill reads from it, and the
// tabs are made before they are styled.
practice_list::practice_list(QWidget *parent)
    : RowListScreen({Screen::PracticeWrongBook, Screen::PracticeCollectBook},
                    {{QStringLiteral("NO."), QStringLiteral("TITLE"), QStringLiteral("REPORT"),
                      QStringLiteral("STATUS"), QStringLiteral("CORRECT RATE"), QStringLiteral("ACTION"),
                      QStringLiteral("REDO")},
                     {50, 0, 150, 150, 200, 150, 150},
                     QStringLiteral("setTable")},
                    parent)
{
    connectRecordDatabase();
    ExamSession::listOrigin = QStringLiteral("practice_List");
    ExamSession::currentScreen.clear();

    buildListFrame(
        {{QStringLiteral("  背单词  "), QStringLiteral("beidanciButton"), [this] { beidanci_clicked(); }}},
        [this] { fanhui_clicked(); }, kFirstTabX + 3 * kTabSide);

    writingTab = sectionTab(this, QStringLiteral("Prep"), QStringLiteral(":/image/ic_writing_1.png"),
                            kFirstTabX + kTabSide);
    writingTab->setObjectName(QStringLiteral("writingTab"));
    readingTab =
        sectionTab(this, QStringLiteral("Verbal"), QStringLiteral(":/image/ic_reading_1.png"), kFirstTabX);
    readingTab->setObjectName(QStringLiteral("readingTab"));
    mathTab = sectionTab(this, QStringLiteral("Quant"), QStringLiteral(":/image/ic_math_1.png"),
                         kFirstTabX + 2 * kTabSide);
    mathTab->setObjectName(QStringLiteral("mathTab"));
    styleTabs();
    connect(readingTab, &QToolButton::clicked, this, &practice_list::reading_clicked);
    connect(writingTab, &QToolButton::clicked, this, &practice_list::writing_clicked);
    connect(mathTab, &QToolButton::clicked, this, &practice_list::math_clicked);

    fillSetTable(Build::Initial);
}

ListTableView *practice_list::currentTable() const
{
    return rowTable();
}

// When practiceTablesFor() knows no tables for the section, the test on `tables` makes all three
// tabs idle and keeps the empty optional from being read.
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

// Works from its two arguments alone and touches nothing on the screen, so a full fill and the
// refresh of one row give the same cells for the same stored values.
ListRow practice_list::setRow(const PracticeSetRow &set, const PaperCounts &counts)
{
    const double progress = practiceProgress(counts, set.status);
    // One cell for each heading. Columns 2, 5 and 6 (REPORT, ACTION, REDO) are left to
    // placePaperRowButtons(); which of them get a button depends on the progress.
    QVector<ListCell> cells(7);
    cells[0] = ListCell::number(Qt::AlignCenter);
    cells[1] = ListCell::plain(set.testName);
    // Only the bar gets the whole number: a progress of 66.7 is drawn as 66, while the buttons are
    // chosen by 66.7.
    cells[3] = ListCell::progress(int(progress));
    cells[4] = ListCell::label(practiceRateText(counts) + QLatin1Char('%'));
    placePaperRowButtons(cells, progress, {2, 5, 6});
    // The id goes with the row, so that refreshSet() can find it again whatever its position.
    return {set.testId, cells};
}

// Goes from reading to rows to look to message. The rows are replaced even when the read failed,
// so the sets of the section shown before do not stay under the new tab.
void practice_list::fillSetTable(Build build)
{
    UiState::menuMode = 0;
    RecordRead<QVector<PracticeSetRow>> stored;
    RecordRead<PaperTally> tally;
    RecordWrite read;
    if (const std::optional<PracticeTables> tables = practiceTablesFor(ExamSession::section)) {
        // The sets, their names and their figures are read as one: another
        // program that takes the file meanwhile waits for them, and a file
        // held already costs the first read's wait and ends it. The
        // candidate is told then: an empty list would pass for no sets.
        read = readRecordsTogether([&stored, &tally, &tables] {
            stored = PracticeSetStore::listSets(*tables);
            if (stored.failed())
                return stored.failure;
            tally = PracticeSetStore::tallySets(*tables);
            return tally.failure;
        });
    } else {
        qDebug() << "sql_query.lastError()"
                 << "no practice section" << ExamSession::section;
    }
    QVector<ListRow> rows;
    // One failure empties the whole list: if the sets were read but their tally was not, no row is
    // built, rather than rows with figures that were never read.
    const bool failed = !read;
    if (!failed) {
        rows.reserve(stored->size());
        // qAsConst keeps the loop from detaching the shared vector, which would copy every set.
        for (const PracticeSetRow &set : qAsConst(stored.value))
            rows.append(setRow(set, tally->value(set.testId)));
    }
    // Another section is another list; its rows replace the shown ones.
    showRows(rows);
    if (build == Build::Rebuild)
        lookRebuilt();
    // The lambda takes its own copy of `read`, so it does not depend on this function's locals
    // when it runs.
    if (failed)
        whenDrawn([read] { showRecordWriteFailure(read, RecordItem::Read); });
}

// Shared by the rebuild after a section change and by the redo of one set. The selection is
// cleared separately, because the mode only stops new selections and does not drop one already
// made.
void practice_list::lookRebuilt()
{
    rowTable()->clearSelection();
    rowTable()->setSelectionMode(QAbstractItemView::NoSelection);
    rowModel()->setColumnAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
}

void practice_list::rowAction(int action)
{
    // The slots are matched to the actions by position. All five have the same type, so two of
    // them swapped would still compile and a button would run the other's action.
    const PaperRowSlots<practice_list> targets = {&practice_list::onButtonClicked,
                                                  &practice_list::onButton_jxksClicked,
                                                  &practice_list::onButton_llsj_practiceClicked,
                                                  &practice_list::onButton_cxcsClicked,
                                                  &practice_list::button_print_Clicked};
    runPaperRowAction(this, action, targets);
}

void practice_list::switchSection(const QString &sectionName)
{
    if (sharesQuestionTable(ExamSession::section, sectionName))
        return;
    // Has to come before the two calls below, which read the section from the session; a tab of
    // the section already shown has returned by now and costs no read.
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

// Tells the caller whether to go on. False means the read failed and the user has already been
// told, so the caller just returns. A set that is not found, or a section without tables, still
// gives true. The session's testId is changed in every case.
bool practice_list::takeSet()
{
    ExamSession::testId = clickedTestId;
    const std::optional<PracticeTables> tables = practiceTablesFor(ExamSession::section);
    if (!tables)
        return true;
    // A set that is not found leaves the name as it was; one that could not
    // be read opens nothing.
    const RecordRead<PracticeSetRow> set = PracticeSetStore::loadSet(*tables, ExamSession::testId);
    if (set.failed()) {
        showRecordWriteFailure(set.failure, RecordItem::Read);
        return false;
    }
    if (set)
        ExamSession::testName = set->testName;
    return true;
}

void practice_list::onButtonClicked()
{
    if (!takeSet())
        return;
    // Written only once takeSet() agrees, so a set that could not be read leaves the question
    // number alone.
    ExamSession::questionNumber = 1;
    openScreen(Screen::PracticeRunner, this);
}

// Two reads come before the runner opens, the set and then its last shown question; a failure of
// either ends the slot with one message and no new screen.
void practice_list::onButton_jxksClicked()
{
    if (!takeSet())
        return;
    if (const std::optional<PracticeTables> tables = practiceTablesFor(ExamSession::section)) {
        // Where the set resumes: a read that failed is not "none shown yet".
        const RecordRead<int> shown = PracticeSetStore::lastShownQuestion(*tables, ExamSession::testId);
        if (shown.failed()) {
            showRecordWriteFailure(shown.failure, RecordItem::Read);
            return;
        }
        if (shown)
            ExamSession::questionNumber = *shown;
    }
    openScreen(Screen::PracticeRunner, this);
}

void practice_list::onButton_llsj_practiceClicked()
{
    if (!takeSet())
        return;
    ExamSession::questionNumber = 1;
    openScreen(Screen::PracticeViewer, this);
}

void practice_list::button_print_Clicked()
{
    if (!takeSet())
        return;
    ExamSession::questionNumber = 1;
    openScreen(Screen::PracticeReport, this);
}

// The session is written only after the question is confirmed, so a refusal changes nothing. Then
// come the reset, the new read of that one row and the look of the table, and at the end at most
// one message, the reset's failure going before the refresh's.
void practice_list::onButton_cxcsClicked()
{
    const int testId = clickedTestId;
    if (!confirmDestructiveMessageBox(QStringLiteral("确定删除此套题目的做题记录重新做题？")))
        return;
    ExamSession::testId = testId;
    ExamSession::questionNumber = 1;
    RecordWrite reset;
    RecordWrite refreshed;
    if (const std::optional<PracticeTables> tables = practiceTablesFor(ExamSession::section)) {
        reset = PracticeSetStore::resetSetForRedo(*tables, testId);
        if (!reset)
            qDebug() << "sql_query.lastError2";
        // The set's row shows what is stored, its records included; after a
        // failed reset that is what it showed (and a held file is not read
        // again, to be waited for twice more).
        if (reset)
            refreshed = refreshSet(*tables, testId);
    }
    // Done whether or not the reset worked, so the table takes its rebuilt look although at most
    // one row was read again.
    styleTabs();
    lookRebuilt();
    if (!reset)
        showRecordWriteFailure(reset, RecordItem::Reset);
    else if (!refreshed)
        // The row cannot show what is stored now: it is not taken for that
        // without a word.
        showRecordWriteFailure(refreshed, RecordItem::Read);
}

// Replaces the row of one set with what is stored now and leaves the other rows alone. A set that
// is not among the rows counts as success, with nothing read.
RecordWrite practice_list::refreshSet(const PracticeTables &tables, int testId)
{
    const int row = rowModel()->rowOf(testId);
    if (row < 0)
        return RecordWrite::success();
    RecordRead<PracticeSetRow> set;
    RecordRead<PaperCounts> counts;
    // Set and counts are read together, so that the row does not join a status from before another
    // program's write with counts from after it.
    const RecordWrite read = readRecordsTogether([&tables, testId, &set, &counts] {
        set = PracticeSetStore::loadSet(tables, testId);
        if (set.failed())
            return set.failure;
        counts = PracticeSetStore::tallySet(tables, testId);
        return counts.failure;
    });
    // Both tests are needed: `read` says that nothing failed, `set` that the set was found. The
    // counts are used only behind them, since they are never read when loading the set fails.
    if (read && set)
        rowModel()->setListRow(row, setRow(*set, *counts));
    return read;
}

void practice_list::beidanci_clicked()
{
    openToolWindow(ToolWindow::WordDrill, this);
}

// The section is not cleared here, so it outlasts the way back to the home screen, unlike the set,
// the list origin and the question number.
void practice_list::fanhui_clicked()
{
    ExamSession::testId = 0;
    ExamSession::listOrigin.clear();
    ExamSession::questionNumber = 1;
    openHomeScreen(this);
}
