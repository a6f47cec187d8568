/*
 * Qt Test cases that drive the entry side of the mock exam as a candidate would, from the paper
 * list through the order choice and instruction pages into runner, essay, browse and report. A
 * small record database is built once as a template; before each test init() restores a copy and
 * resets shared ExamSession fields. Screen tests click real buttons, then compare the session, the
 * open screens and rows read back through the stores, while others call the order, tally and
 * figure functions directly. Dialogs block their caller, so a DialogDriver must be set up before
 * the click that opens one.
 */
#include "app/homescreen.h"
#include "books/mockcollectionbook.h"
#include "books/mockwrongbook.h"
#include "mocktest/essayscreen.h"
#include "mocktest/examrunner.h"
#include "mocktest/instructionscreen.h"
#include "mocktest/orderchoice.h"
#include "mocktest/paperlist.h"
#include "platform/sqlitecipherdriver.h"
#include "question/examdialog.h"
#include "results/mockanalysisviewer.h"
#include "results/mockscorereport.h"
#include "rules/instructionpages.h"
#include "rules/redoorder.h"
#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/examsession.h"
#include "store/listedtext.h"
#include "store/paperfigures.h"
#include "store/paperstore.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordfilestamp.h"
#include "store/recordschema.h"
#include "store/sectionorder.h"
#include "store/vocabularystore.h"
#include "ui/listrowmodel.h"
#include "ui/listtableview.h"
#include "ui/navigation.h"
#include "ui/uistate.h"
#include "vocabulary/sentencebook.h"
#include "vocabulary/wordbook.h"

#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/fixturetemplate.h"
#include "support/listviewdriver.h"
#include "support/processrecords.h"
#include "support/recordfileholder.h"
#include "support/heldrecordfile.h"
#include "support/screentesthelpers.h"
#include "support/stalleddisk.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextEdit>
#include <QWindow>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <sqlite3.h>

// Data-driven tests carry their columns in QVariant, so the custom types used there are declared
// to the meta-type system: PaperButtons for paperFigures, and RedoRow because
// redoOrderOfIncompletePaper takes a QVector of it.
Q_DECLARE_METATYPE(PaperButtons)
Q_DECLARE_METATYPE(RedoRow)

namespace {

// The 80 rows of a complete paper; `passages` lists the questions that
// belong to a reading passage.
QVector<RedoRow> paperRows(const QSet<int> &passages)
{
    // Row i holds question i + 1, which the incomplete-paper cases rely on when they damage a row
    // by its index.
    QVector<RedoRow> rows;
    // The second value is the passage id, 0 for a question that stands alone. The integer division
    // lets neighbours share a passage: 45, 46 and 47 all get 1009, while 60 to 63 get 1012.
    for (int q = 1; q <= 80; ++q)
        rows.append({q, passages.contains(q) ? 1000 + q / 5 : 0});
    return rows;
}

// Turns an order text back into numbers. Empty parts are kept and text that is no number becomes
// 0, so a stray comma makes the result longer and is caught by the size check of the caller
// instead of passing unseen.
QVector<int> numbers(const QString &text)
{
    // An empty text gives one value, 0, and not an empty vector, because split() returns a single
    // empty part for it.
    QVector<int> values;
    for (const QString &part : text.split(QLatin1Char(',')))
        values.append(part.toInt());
    return values;
}

// Tells whether the values are exactly first..last in some order. The vector is taken by value
// because it is sorted here, so the caller's order, which it still has to compare, stays as it
// was.
bool isPermutationOf(QVector<int> values, int first, int last)
{
    // After sorting, a permutation of 14..44 must read 14, 15, 16 and so on, so one pass against
    // first + i finds a duplicate, a gap and a number out of range alike.
    std::sort(values.begin(), values.end());
    // The size goes first: without it a run that is too short but starts correctly, such as 14,
    // 15, 16 for the range 14..44, would pass the loop below.
    if (values.size() != last - first + 1)
        return false;
    for (int i = 0; i < values.size(); ++i) {
        if (values[i] != first + i)
            return false;
    }
    return true;
}

// ---- a small record database -------------------------------------------

struct FixtureQuestion
{
    // The number within the paper, from 1. It is also the key under which buildRecordDatabase()
    // hands the row to the builder, so two questions of one paper must not share it.
    int qNumber = 0;
    // Holds 已做 once the question was shown to the candidate, whether or not it was answered. The
    // progress bar counts these marks; the correct rate looks at personalAnswer.
    QString answered;
    QString personalAnswer;
    // One common right answer keeps the fixtures short: a question counts as right when its
    // personalAnswer is "A" too. The essay clears this field, having no answer to compare with.
    QString trueAnswer = QStringLiteral("A");
    int questionRefId = 0;
    QString collect;
    QString note;
    QString wrong;
    // Seconds spent on the question, kept as text here and read back as a number, so redoConfirmed
    // can compare it with 0.
    QString time;
};

// One paper as the tests want to find it in the database. The defaults describe a paper nobody has
// opened: order "1", the built-in orders, no score, no time kept and no questions until some are
// added.
struct FixturePaper
{
    // The id the finished database must carry. The builder hands out its own ids, so
    // buildRecordDatabase() renumbers the paper where the two differ.
    int testId = 0;
    QString name;
    // The chosen section order, "1", "2" or "3". It is the 1-based form of the index into
    // SectionOrders, so kind "2" means orders[1].
    QString kind = QStringLiteral("1");
    QString score;
    // In these fixtures the field holds the seconds left on the clock as text, not a date: "1234"
    // comes back as a clock of 1234 when the paper is continued, and an empty text as 0.
    QString testDate;
    // Either "1" for the built-in orders or a list of 243 numbers, three orders of 81 places, as a
    // redo stores it.
    QString choice = QStringLiteral("1");
    QVector<FixtureQuestion> questions;
};

// The 80 unanswered questions of a complete paper. The result is indexed by number minus one, so
// questions[49] is question 50.
QVector<FixtureQuestion> fullPaper()
{
    QVector<FixtureQuestion> questions;
    for (int q = 1; q <= 80; ++q) {
        FixtureQuestion question;
        question.qNumber = q;
        // Question 1 is the essay and has no right answer. That is why correct rates in these
        // tests are taken over 79 questions and not 80.
        question.trueAnswer = q == 1 ? QString() : QStringLiteral("A");
        questions << question;
    }
    return questions;
}

// The order text of paper 5: a shuffled set of orders, fixed by its seed.
QString redonePaperChoice()
{
    // No question belongs to a passage here, so nothing pins a Verbal question to its place and
    // the shuffle is free to move them all.
    QVector<RedoRow> rows;
    for (int q = 1; q <= 80; ++q)
        rows.append({q, 0});
    // The fixed seed makes repeated calls return the same text. The fixture stores one call's
    // result while the data functions of continueAction and orderPreselection parse another, and
    // the two have to agree.
    QRandomGenerator random(9);
    return buildRedoOrderText(rows, random);
}

// The eight papers in the order the list shows them, so position i here is row i in the table
// tests. Adding or moving a paper shifts the rows that listFigures and the fixed row numbers of
// later tests refer to.
QVector<FixturePaper> fixturePapers()
{
    // Between them the papers cover what the list tells apart: untouched, begun, fully shown,
    // scored, redone with its own order, a single question, a large id and no questions at all.
    QVector<FixturePaper> papers;

    FixturePaper untouched;
    untouched.testId = 1;
    untouched.name = QStringLiteral("Paper untouched");
    untouched.questions = fullPaper();
    papers << untouched;

    // Questions 1..20 shown, 2..11 right, left with 1234 s on the clock.
    FixturePaper partly;
    // Twenty of 80 shown makes a bar of 25. Ten right answers out of 79 give a rate of 12.7%,
    // because the essay is left out of the division.
    partly.testId = 2;
    partly.name = QStringLiteral("Paper partly done");
    partly.testDate = QStringLiteral("1234");
    partly.questions = fullPaper();
    // The loops count question numbers and subtract one for the index. The right answers start at
    // 2 because question 1 is the essay, which has nothing to be right about.
    for (int q = 1; q <= 20; ++q)
        partly.questions[q - 1].answered = QStringLiteral("已做");
    for (int q = 2; q <= 11; ++q)
        partly.questions[q - 1].personalAnswer = QStringLiteral("A");
    papers << partly;

    // Everything shown, 40 right, with notes, marks and wrong counts.
    FixturePaper done;
    // All 80 are shown, so the list offers browse, redo and report. Right are questions 2 to 41,
    // which is 40 of 79 or 50.6%; the other answers are "B" and wrong.
    done.testId = 3;
    done.name = QStringLiteral("Paper all done");
    done.kind = QStringLiteral("2");
    done.testDate = QStringLiteral("77");
    done.questions = fullPaper();
    for (FixtureQuestion &question : done.questions) {
        question.answered = QStringLiteral("已做");
        question.time = QStringLiteral("31");
        question.personalAnswer = question.qNumber <= 41 ? QStringLiteral("A") : QStringLiteral("B");
    }
    // Replaces the "A" the loop gave question 1, so the essay holds prose. A redo has to clear it
    // like the other answers.
    done.questions[0].personalAnswer = QStringLiteral("My essay");
    // Question 50 carries a collection mark, a note and a wrong count. These belong to the
    // candidate's books and not to the attempt, so redoConfirmed expects all three to outlive the
    // redo.
    done.questions[49].collect = QStringLiteral("收藏");
    done.questions[49].note = QStringLiteral("a note");
    done.questions[49].wrong = QStringLiteral("2");
    papers << done;

    FixturePaper scored;
    scored.testId = 4;
    scored.name = QStringLiteral("Paper scored");
    scored.kind = QStringLiteral("3");
    // A score counts as finished whatever was shown: only 3 of 80 questions are marked, yet the
    // bar must read 100 and the report must be offered.
    scored.score = QStringLiteral("650");
    scored.questions = fullPaper();
    for (int q = 14; q <= 16; ++q)
        scored.questions[q - 1].answered = QStringLiteral("已做");
    papers << scored;

    // A redone paper in order "2": the first five places of its own order
    // were shown.
    FixturePaper redone;
    redone.testId = 5;
    redone.name = QStringLiteral("Paper redone");
    redone.kind = QStringLiteral("2");
    // The stored text is parsed again below, so the marks fall on the questions which this very
    // order puts in places 1 to 5.
    redone.choice = redonePaperChoice();
    redone.testDate = QStringLiteral("3000");
    redone.questions = fullPaper();
    // orders[1] is order "2", matching the kind above. Five shown of 80 is 6.25%, which the bar
    // shows as 6.
    const SectionOrders orders = parseSectionOrders(redone.choice);
    for (int p = 1; p <= 5; ++p)
        redone.questions[orders[1][p] - 1].answered = QStringLiteral("已做");
    papers << redone;

    // A paper of the essay alone. It leaves nothing to divide by once the essay is taken out, and
    // it is too short for a shuffled order.
    FixturePaper shortPaper;
    shortPaper.testId = 6;
    shortPaper.name = QStringLiteral("Paper short");
    FixtureQuestion essay;
    essay.qNumber = 1;
    essay.trueAnswer.clear();
    shortPaper.questions << essay;
    papers << shortPaper;

    // An id no fixed table of 10000 would hold; an accepted alternative.
    FixturePaper bigId;
    bigId.testId = 12345;
    bigId.name = QStringLiteral("Paper big id");
    bigId.questions = fullPaper();
    // The shown questions do not start at 1: marks on 14 to 17 must make Continue go to place 17,
    // which a mere count of four marks would miss.
    for (int q = 14; q <= 17; ++q)
        bigId.questions[q - 1].answered = QStringLiteral("已做");
    // Question 14 accepts "0.25" or "1/4" and is answered with the second, so it is right.
    // Question 15 is answered "1" where "10" is wanted, and a match on part of the text would
    // count it. One right of 79 gives the 1.3% of the list.
    bigId.questions[13].trueAnswer = QStringLiteral("0.25@1/4");
    bigId.questions[13].personalAnswer = QStringLiteral("1/4");
    bigId.questions[14].trueAnswer = QStringLiteral("10");
    bigId.questions[14].personalAnswer = QStringLiteral("1");
    papers << bigId;

    // Nothing to count at all: the list must still show the paper with 0 and 0.0% and offer Start.
    FixturePaper empty;
    empty.testId = 8;
    empty.name = QStringLiteral("Paper without questions");
    papers << empty;
    return papers;
}

// Builds the record database from the shared fixture builder: full papers
// first, then the odd ones are cut down or renumbered.
bool buildRecordDatabase(const QString &path, const QVector<FixturePaper> &papers)
{
    // A file left at this path would keep its old papers next to the new ones, so it goes before
    // the builder opens the path.
    QFile::remove(path);
    FixtureBuilder bank(path, AppConfig::dbPassPhrase);
    // From here on ok only turns from true to false. The && chains skip the remaining corrections
    // after a failure, and the one warning at the end reports the builder's error.
    bool ok = bank.ok();
    for (const FixturePaper &paper : papers) {
        FixtureBuilder::PaperOptions options;
        options.testKind = paper.kind;
        options.score = paper.score;
        options.testDate = paper.testDate;
        options.choice = paper.choice;
        // Keyed by question number, so the builder replaces just these columns in the row of that
        // question and keeps its own values for the rest, such as the question types.
        for (const FixtureQuestion &q : paper.questions) {
            options.questions.insert(q.qNumber, {{QStringLiteral("TrueAnswer"), q.trueAnswer},
                                                 {QStringLiteral("PersonalAnswer"), q.personalAnswer},
                                                 {QStringLiteral("Answered"), q.answered},
                                                 {QStringLiteral("Collect"), q.collect},
                                                 {QStringLiteral("Note"), q.note},
                                                 {QStringLiteral("Wrong"), q.wrong},
                                                 {QStringLiteral("Time"), q.time}});
        }
        // The builder makes a paper of 80 rows whatever the fixture lists, and returns the id it
        // chose.
        const FixtureBuilder::Paper added = bank.addPaper(paper.name, options);
        // Papers without 80 questions lose the rows they do not list.
        QVariantList kept;
        // One placeholder for each kept question, so the numbers are bound as values and not
        // written into the statement. For the one-question paper the list is "(?)".
        QStringList marks;
        for (const FixtureQuestion &q : paper.questions) {
            kept << q.qNumber;
            marks << QStringLiteral("?");
        }
        // Runs before the renumbering below, since the rows still carry the builder's id here. A
        // paper without questions gets "not in (0)": there is no question 0, so all its rows are
        // deleted.
        if (paper.questions.size() != 80) {
            ok = ok
                 && bank.exec(QStringLiteral("delete from TestContext where TestId = ? and "
                                             "Q_number not in (%1)")
                                  .arg(marks.isEmpty() ? QStringLiteral("0") : marks.join(QLatin1Char(','))),
                              QVariantList{added.testId} + kept);
        }
        // The id stands in both tables. Were only one of them changed, the paper would be listed
        // without its questions.
        if (added.testId != paper.testId) {
            ok = ok
                 && bank.exec(QStringLiteral("update Test set TestId = ? where TestId = ?"),
                              {paper.testId, added.testId})
                 && bank.exec(QStringLiteral("update TestContext set TestId = ? where TestId = ?"),
                              {paper.testId, added.testId});
        }
    }
    ok = ok && bank.ok();
    if (!ok)
        qWarning() << "fixture:" << bank.error();
    // Closed before returning, so the file is complete on disk when the template is copied from
    // it.
    bank.close();
    return ok;
}

// What a test reads back from the record database, past the screens.
QVariantList paperValues(int testId)
{
    // Reconnects first, because a test may have closed the shared connection before it reads back.
    connectRecordDatabase();
    const RecordRead<PaperRow> paper = PaperStore::loadPaper(testId);
    // A failed read gives an empty list. Comparisons with it fail, and value(i) gives an invalid
    // variant rather than reading past the end.
    if (!paper)
        return {};
    // Tests address these by position: 0 is the kind, 1 the score, 2 the seconds left and 3 the
    // order choice. mid(0, 3) leaves out the choice, which is random after a redo.
    return {paper->testKind, paper->score, paper->testDate, paper->choice};
}

QVector<QuestionRecord> questionsOf(int testId)
{
    // Like paperValues() this reads through the store and not from a screen, so it shows what was
    // written and not what a table still displays.
    connectRecordDatabase();
    return QuestionStore::listQuestions(QuestionTable::Mock, testId).value;
}

// Pages the shared connection has read from the record file since it was
// opened; -1 when it is not open.
int pagesReadSinceOpen()
{
    // The counter belongs to the SQLite connection beneath Qt's database object, so the driver is
    // cast to the project's own type to reach it. A null here means another driver or none.
    const auto *driver = qobject_cast<SqliteCipherDriver *>(AppConfig::database.driver());
    if (!driver || !driver->connection())
        return -1;
    int pages = 0;
    int unused = 0;
    // Cache misses stand for pages fetched from the file. The last argument, 0, leaves the counter
    // running, so the value grows until the connection is closed; the high-water mark is of no use
    // for this counter and is dropped.
    if (sqlite3_db_status(driver->connection(), SQLITE_DBSTATUS_CACHE_MISS, &pages, &unused, 0) != SQLITE_OK)
        return -1;
    return pages;
}

// ---- screens ------------------------------------------------------------

ListTableView *paperTableOf(test_list *list)
{
    // Passes a null list on as a null table, so callers can hand over the result of a failed
    // lookup.
    return list ? list->table() : nullptr;
}

// Finds the row by the name in column 1 and gives -1 when no row has exactly this name. Tests can
// so address a paper without knowing its row.
int rowOfPaper(QAbstractItemView *table, const QString &name)
{
    return columnTexts(table, 1).indexOf(name);
}

// Which action the button of `paperName`'s row in `column` stands for
// ("start", "continue", "browse", "redo", "report"; "" for none).
QString paperAction(test_list *list, const QString &paperName, int column)
{
    ListTableView *table = paperTableOf(list);
    const int row = rowOfPaper(table, paperName);
    // "no row" keeps a missing paper apart from a row without a button, which gives an empty text.
    // A test that expects no button would otherwise pass when the paper had vanished from the
    // list.
    return row < 0 ? QStringLiteral("no row") : rowAction(table, row, column);
}

// Clicks that button as the candidate would.
bool clickPaperAction(test_list *list, const QString &paperName, int column)
{
    ListTableView *table = paperTableOf(list);
    const int row = rowOfPaper(table, paperName);
    // False when the paper is not listed. Columns 2, 6 and 7 hold the report, the start, continue
    // or browse action, and the redo.
    return row >= 0 && clickRowButton(table, row, column);
}

// Starts a paper from a fresh list and chooses nothing: the order choice.
test_xuanze *startPaper(const QString &paperName)
{
    // The list has no parent and is not deleted here. Starting a paper replaces it with the next
    // screen, and cleanup() closes whatever a failed step leaves open.
    auto *list = new test_list(nullptr);
    list->show();
    if (!clickPaperAction(list, paperName, 6))
        return nullptr;
    // Null when the click opened no order choice, which callers check before they press anything
    // on it.
    return openScreen<test_xuanze>();
}

} // namespace

// Qt Test calls the private slots below in the order of declaration; a slot ending in _data fills
// the table of rows for the slot it is named after. init() and cleanup() run around each row, so
// rows share no screens and no database changes.
class tst_mocktest_entry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void listFigures_data();
    void listFigures();
    void listWithoutDatabase();
    void toolBarWindowsOpenOnce();
    void toolBarBooks_data();
    void toolBarBooks();
    void backToHomeScreen();
    void startAction();
    void continueAction_data();
    void continueAction();
    void heldRecordFileOpensNothing_data();
    void heldRecordFileOpensNothing();
    void heldRecordFileListsNoPapers();
    void listTakenAfterFirstReadListedWhole();
    void redoRefreshThatFailsIsTold();
    void browseAction_data();
    void browseAction();
    void reportAction();
    void redoConfirmed();
    void redoNotConfirmed_data();
    void redoNotConfirmed();
    void redoOfShortPaper();
    void redoIsAllOrNothing();
    void redoWaitsLiveForStuckKeep();

    void orderPreselection_data();
    void orderPreselection();
    void orderClicksStoredAtOnce();
    void orderEndKeepsChoice();
    void orderChoiceUnreadStoresNothing();
    void endDialogKeysPressTheMarkedButton_data();
    void endDialogKeysPressTheMarkedButton();
    void rightButtonMenu_data();
    void rightButtonMenu();

    void startRoadPages_data();
    void startRoadPages();
    void skipGoesToSectionPage();
    void sectionChangePage_data();
    void sectionChangePage();
    void endReturnsToOrigin_data();
    void endReturnsToOrigin();
    void endNoChangesNothing_data();
    void endNoChangesNothing();
    void endInRunningLoop();
    void escapeKeepsScreen_data();
    void escapeKeepsScreen();
    void windowCloseStoresSecondsLeft();

    void paperFigures_data();
    void paperFigures();
    void answerCheckInTally_data();
    void answerCheckInTally();
    void tallyKeepsAnyTestId();
    void storedTallyMatchesRowByRow();
    void keptTallyFollowsWrites();
    void keptTallyFollowsOtherChanges_data();
    void keptTallyFollowsOtherChanges();
    void ownWritesKeepListFigures_data();
    void ownWritesKeepListFigures();
    void replacedRecordsListedAfresh_data();
    void replacedRecordsListedAfresh();
    void longPaperNameListedByItsStart();
    void scoreText_data();
    void scoreText();

    void redoOrderProperties_data();
    void redoOrderProperties();
    void redoOrderOfIncompletePaper_data();
    void redoOrderOfIncompletePaper();

    void examDialogSize_data();
    void examDialogSize();
    void endDialogLayout();

    void sectionPages_data();
    void sectionPages();
    void generalPages();
};

namespace {
// A pointer and not a plain object, because the environment must not be set up before the
// application exists, and has to go before the program ends.
std::unique_ptr<TestEnvironment> environment;
// Built once; every test starts from a fresh copy.
FixtureTemplate fixture;
} // namespace

// Runs once before the tests. The order matters: the template is built inside the environment's
// folder, so the environment has to be valid first, and a failure here keeps the tests from
// running.
void tst_mocktest_entry::initTestCase()
{
    // Registers the compiled-in resources by hand. The tests depend on them directly, for instance
    // when orderPreselection compares button icons with an image under :/image.
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    QVERIFY(fixture.build(*environment,
                          [](const QString &path) { return buildRecordDatabase(path, fixturePapers()); }));
}

// Screens go first, as they may still hold the record database open inside the folder that the
// environment owns.
void tst_mocktest_entry::cleanupTestCase()
{
    closeEveryScreen();
    environment.reset();
}

// Gives each test and each data row the same start: a fresh copy of the record file and the
// session of a program that has not opened a paper yet.
void tst_mocktest_entry::init()
{
    // Comes before the restore: what the process remembers about the previous record file must not
    // be applied to the copy now put in its place.
    resetProcessRecords();
    QVERIFY(fixture.restore());
    // The home screen sets these from the real screen.
    UiState::screenWidth = 1366;
    // The dialog size follows from these two numbers; endDialogLayout expects the 440 by 242 that
    // 1366 by 728 gives.
    UiState::screenHeight = 728;
    UiState::fullScreen = false;
    ExamSession::listOrigin.clear();
    // The session is global, so a paper left open by one test would be visible to the next.
    // clockSeconds and browseMode are not reset here; startAction sets both to values which the
    // action has to replace.
    ExamSession::testId = 0;
    ExamSession::position = 1;
    ExamSession::questionNumber = 1;
    ExamSession::testKind.clear();
    ExamSession::sectionOrders = defaultSectionOrders;
}

// Qt Test runs this after a failed test too, which matters because most tests create parentless
// screens and return at the first failing check.
void tst_mocktest_entry::cleanup()
{
    closeEveryScreen();
}

// Expected cells for each fixture paper, in list order. The bar is the shown share with its
// fraction dropped: 5 of 80 is 6.25% and shows as 6. The rate divides by the questions without the
// essay: 10 of 79 is 12.7%, 1 of 79 is 1.3%.
void tst_mocktest_entry::listFigures_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("score");
    // An empty text stands for a cell without a button. Report and browse go together with a full
    // bar, continue with a begun paper, and redo is offered as soon as anything was shown.
    QTest::addColumn<QStringList>("actions"); // REPORT, ACTION, REDO

    QTest::newRow("untouched") << 0 << "Paper untouched" << 0 << "0.0%"
                               << "0" << QStringList{"", "start", ""};
    QTest::newRow("partly done") << 1 << "Paper partly done" << 25 << "12.7%"
                                 << "0" << QStringList{"", "continue", "redo"};
    QTest::newRow("all done") << 2 << "Paper all done" << 100 << "50.6%"
                              << "0" << QStringList{"report", "browse", "redo"};
    QTest::newRow("scored") << 3 << "Paper scored" << 100 << "0.0%"
                            << "650" << QStringList{"report", "browse", "redo"};
    QTest::newRow("redone") << 4 << "Paper redone" << 6 << "0.0%"
                            << "0" << QStringList{"", "continue", "redo"};
    QTest::newRow("one row") << 5 << "Paper short" << 0 << "0.0%"
                             << "0" << QStringList{"", "start", ""};
    QTest::newRow("big id, alternative") << 6 << "Paper big id" << 5 << "1.3%"
                                         << "0" << QStringList{"", "continue", "redo"};
    QTest::newRow("no rows") << 7 << "Paper without questions" << 0 << "0.0%"
                             << "0" << QStringList{"", "start", ""};
}

// Checks one row against the whole list, so each data row also proves that the other seven papers
// do not disturb it.
void tst_mocktest_entry::listFigures()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(int, bar);
    QFETCH(QString, rate);
    QFETCH(QString, score);
    QFETCH(QStringList, actions);

    auto *list = new test_list(nullptr);
    list->show();
    // Opening the list records itself as the place to return to; the End dialogs of later screens
    // read this to choose what they open.
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("test_List"));
    ListTableView *table = paperTableOf(list);
    QVERIFY(table);
    QCOMPARE(rowCountOf(table), 8);
    QCOMPARE(cellText(table, row, 0), QString::number(row + 1));
    QCOMPARE(cellText(table, row, 1), name);
    QCOMPARE(cellProgress(table, row, 3), bar);
    QCOMPARE(cellText(table, row, 4), rate);
    QCOMPARE(cellText(table, row, 5), score);
    QCOMPARE(rowAction(table, row, 2), actions[0]);
    QCOMPARE(rowAction(table, row, 6), actions[1]);
    QCOMPARE(rowAction(table, row, 7), actions[2]);
    // The id travels with the row and is not derived from it: row 6 is paper 12345 and row 7 is
    // paper 8. An action that took the row number plus one would open the wrong paper there.
    const int ids[] = {1, 2, 3, 4, 5, 6, 12345, 8};
    QCOMPARE(rowIdOf(table, row).toInt(), ids[row]);
}

// Without a record file the list still opens, with an empty table, and leaves a line in the log.
void tst_mocktest_entry::listWithoutDatabase()
{
    QFile::remove(AppConfig::recordDbPath);
    // Created before the list, since messages written while the list loads would be lost to a
    // capture that starts later.
    DebugCapture capture;
    auto *list = new test_list(nullptr);
    list->show();
    QVERIFY(paperTableOf(list));
    QCOMPARE(rowCountOf(paperTableOf(list)), 0);
    QVERIFY(capture.contains(QStringLiteral("connect failed")));
}

// The dictionary and the two notebooks are windows beside the list. A second click must bring back
// the open window and not make another.
void tst_mocktest_entry::toolBarWindowsOpenOnce()
{
    auto *list = new test_list(nullptr);
    list->show();
    QStringList texts;
    // Buttons without a text are passed over, so the comparison covers the labelled tool bar in
    // its order. The blanks around each label are part of the text.
    for (QPushButton *button : list->findChildren<QPushButton *>()) {
        if (!button->text().isEmpty())
            texts << button->text();
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("  错题本  "), QStringLiteral("  收藏本  "),
                                 QStringLiteral("  在线字典  "), QStringLiteral("  生词本  "),
                                 QStringLiteral("  句子本  "), QStringLiteral("  检查更新  ")}));

    for (const char *name : {"zidianButton", "shengcibenButton", "juzibenButton"}) {
        // The count is taken anew for each window: the first click must add exactly one top-level
        // widget, and the second must leave the total at before + 1.
        const int before = QApplication::topLevelWidgets().size();
        namedButton(list, name)->click();
        QCOMPARE(QApplication::topLevelWidgets().size(), before + 1);
        namedButton(list, name)->click();
        QCOMPARE(QApplication::topLevelWidgets().size(), before + 1);
    }
    QCOMPARE(UiState::dictionaryOpen, 1);
    QVERIFY(UiState::wordBookWindow);
    QVERIFY(UiState::sentenceBookWindow);
    // The list stays open beside them.
    QVERIFY(list->isVisible());
    QCOMPARE(openScreen<test_list>(), list);
}

void tst_mocktest_entry::toolBarBooks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("origin");
    QTest::newRow("wrong-answer book") << "cuotibenButton"
                                       << "test_Ctb";
    QTest::newRow("collection book") << "shoucangbenButton"
                                     << "test_Scb";
}

// The two books take the place of the list, unlike the tool-bar windows that stay beside it.
void tst_mocktest_entry::toolBarBooks()
{
    QFETCH(QString, button);
    QFETCH(QString, origin);
    auto *list = new test_list(nullptr);
    list->show();
    // The temporary byte array lives until the end of the full expression, so the name is valid
    // during the lookup and must not be stored.
    namedButton(list, button.toLatin1().constData())->click();
    QVERIFY(!openScreen<test_list>());
    QCOMPARE(ExamSession::listOrigin, origin);
    QCOMPARE(openScreens().size(), 1);
    // Comparing two booleans checks both directions with one line: the wanted book is open, and in
    // the other data row it is not.
    QCOMPARE(openScreen<test_ctb>() != nullptr, origin == QLatin1String("test_Ctb"));
    QCOMPARE(openScreen<test_scb>() != nullptr, origin == QLatin1String("test_Scb"));
}

// Back must leave one screen only: the home screen opens and the list is gone, not hidden behind
// it.
void tst_mocktest_entry::backToHomeScreen()
{
    auto *list = new test_list(nullptr);
    list->show();
    namedButton(list, "backButton")->click();
    QVERIFY(!openScreen<test_list>());
    QVERIFY(openScreen<MainWindow>());
    QCOMPARE(openScreens().size(), 1);
}

void tst_mocktest_entry::startAction()
{
    connectRecordDatabase();
    // The kind differs from the fixture's "1", so the check further down proves that the start
    // action reads it from the database and not from a default.
    QVERIFY(PaperStore::updatePaper(1, {{QStringLiteral("TestKind"), QStringLiteral("3")}}));
    closeRecordDatabase();
    // A stale clock and a left-over browse mode, as after looking through another paper. Both have
    // to be replaced when a new attempt begins.
    ExamSession::clockSeconds = 5;
    ExamSession::browseMode = 1;
    QPointer<test_xuanze> choice = startPaper(QStringLiteral("Paper untouched"));
    QVERIFY(choice);
    QVERIFY(!openScreen<test_list>());
    QCOMPARE(ExamSession::testId, 1);
    QCOMPARE(ExamSession::testName, QStringLiteral("Paper untouched"));
    QCOMPARE(ExamSession::testKind, QStringLiteral("3"));
    QCOMPARE(ExamSession::position, 1);
    QCOMPARE(ExamSession::clockSeconds, 3899);
    QCOMPARE(ExamSession::browseMode, 0);
    // The order choice loads the paper's own orders ("1": the built-in ones).
    QVERIFY(ExamSession::sectionOrders == defaultSectionOrders);
    // Kind "3" selects index 2. A start that left the session's order from an earlier paper would
    // show up here.
    QVERIFY(ExamSession::activeOrder == defaultSectionOrders[2]);
}

// Continue returns to the furthest shown place of the paper's own order, not to a count. In the
// big-id paper 14 to 17 are shown, so it goes to 17 and not to 4; in the redone paper place 5 of
// order "2" is looked up to get the question.
void tst_mocktest_entry::continueAction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("clock");
    QTest::addColumn<int>("kindIndex");

    const SectionOrders redone = parseSectionOrders(redonePaperChoice());
    QTest::newRow("order 1, 20 shown") << "Paper partly done" << 20 << 20 << 1234 << 0;
    QTest::newRow("own order 2") << "Paper redone" << 5 << redone[1][5] << 3000 << 1;
    // This paper has no seconds stored, so the clock comes back as 0.
    QTest::newRow("order 1, big id") << "Paper big id" << 17 << 17 << 0 << 0;
}

void tst_mocktest_entry::continueAction()
{
    QFETCH(QString, name);
    QFETCH(int, position);
    QFETCH(int, question);
    QFETCH(int, clock);
    QFETCH(int, kindIndex);

    // Set to the opposite of what is expected, so the test sees the action clear it.
    ExamSession::browseMode = 1;
    auto *list = new test_list(nullptr);
    list->show();
    QCOMPARE(paperAction(list, name, 6), QStringLiteral("continue"));
    QVERIFY(clickPaperAction(list, name, 6));
    QVERIFY(openScreen<test>());
    QVERIFY(!openScreen<test_list>());
    QCOMPARE(ExamSession::position, position);
    QCOMPARE(ExamSession::questionNumber, question);
    QCOMPARE(ExamSession::clockSeconds, clock);
    QCOMPARE(ExamSession::browseMode, 0);
    QCOMPARE(ExamSession::testName, name);
    // The active order must be the one the kind names, taken out of the paper's own three, which
    // for the redone paper are not the built-in ones.
    QVERIFY(ExamSession::activeOrder == ExamSession::sectionOrders[kindIndex]);
    if (name == QLatin1String("Paper redone"))
        QVERIFY(ExamSession::sectionOrders == parseSectionOrders(redonePaperChoice()));
}

// While another program holds the record file past the wait, an action
// of the paper list reads nothing it cannot read into the session: the
// candidate is told after one wait, no screen opens (the essay at the first
// question with a fresh clock would pass for the paper's), and Redo clears
// nothing and stores no order built from questions it could not read.
void tst_mocktest_entry::heldRecordFileOpensNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("redo");
    // One row for each kind of button, on a paper that offers it. Columns 6, 7 and 2 are the main
    // action, the redo and the report.
    QTest::newRow("Continue") << "Paper partly done" << 6 << false;
    QTest::newRow("Redo") << "Paper all done" << 7 << true;
    QTest::newRow("Start") << "Paper untouched" << 6 << false;
    QTest::newRow("browse") << "Paper all done" << 6 << false;
    QTest::newRow("report") << "Paper scored" << 2 << false;
}

void tst_mocktest_entry::heldRecordFileOpensNothing()
{
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(bool, redo);
    shortenBusyWait();
    // Opened while the file is still free: the buttons have to be there before the other program
    // takes the file.
    auto *list = new test_list(nullptr);
    list->show();
    // A full copy of the stored contents, compared again at the end. It is read before the hold
    // begins, as nothing can be read during it.
    const QStringList stored = recordFileContents();
    // A mark that no paper in the fixture carries. If it is still there afterwards, the action did
    // not load a clock before it found out that the read failed.
    ExamSession::clockSeconds = 77;
    {
        // The inner block bounds the hold: the holder goes out of scope before the contents are
        // read again for the final comparison.
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        DialogDriver driver;
        // A redo first asks for confirmation, so two boxes come up and the clicks are queued in
        // that order; the other actions go straight to the failure box.
        if (redo)
            driver.clickButton(QStringLiteral("btnOk")); // 确定
        driver.clickButton(QStringLiteral("btnOk"));
        DebugCapture capture;
        QVERIFY(clickPaperAction(list, name, column));
        QCOMPARE(driver.handledCount(), redo ? 2 : 1);
        QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
        QVERIFY2(driver.dialogText().endsWith(
                     recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read)),
                 qPrintable(driver.dialogText()));
        // One wait in the log means the action gave up at the first failed read. A second read on
        // the same held file would make the candidate wait again.
        QCOMPARE(busyWaitsIn(capture), 1);
        QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("test_list")});
        QCOMPARE(ExamSession::clockSeconds, 77);
    }
    QCOMPARE(recordFileContents(), stored);
}

void tst_mocktest_entry::heldRecordFileListsNoPapers()
{
    shortenBusyWait();
    const QStringList stored = recordFileContents();
    {
        connectRecordDatabase();
        // The connection is opened before the file is taken, so what fails afterwards is the
        // list's reading and not the opening of the database.
        QVERIFY(openRecordDatabase());
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        DialogDriver driver;
        driver.clickButton(QStringLiteral("btnOk"));
        DebugCapture capture;
        auto *list = new test_list(nullptr);
        list->show();
        // The box may come only after show() has returned, so the check keeps the event loop
        // running until the driver has dealt with it.
        QTRY_VERIFY(driver.hasHandled());
        QCOMPARE(driver.handledCount(), 1);
        QVERIFY2(driver.dialogText().endsWith(
                     recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read)),
                 qPrintable(driver.dialogText()));
        // The opening stops at the first read that fails.
        QCOMPARE(busyWaitsIn(capture), 1);
        // No half-read papers: the table stays empty rather than showing names without figures.
        QCOMPARE(list->table()->model()->rowCount(), 0);
    }
    QCOMPARE(recordFileContents(), stored);
}

// Another program that takes the record file just after the list's first
// read finds the list reading and waits for it: the list shows every paper
// with its name and figures, as on a free file, without a wait of its own
// and without a word.
void tst_mocktest_entry::listTakenAfterFirstReadListedWhole()
{
    // A first list on a free file gives the rows to compare with, so the test needs no figures of
    // its own.
    auto *free = new test_list(nullptr);
    free->show();
    const QList<QStringList> shown = shownRows(free->table());
    QCOMPARE(shown.size(), 8);
    // Guards the comparison below: two lists that both lack the last paper's name would otherwise
    // agree.
    QVERIFY(!cellText(free->table(), 7, 1).isEmpty());
    // The first list has to be gone before the second opens, so the second reads for itself while
    // the file is contested.
    closeEveryScreen();
    shortenBusyWait();
    QPointer<test_list> list;
    // The hold is attempted when the first read has ended; the empty condition means no further
    // test is made for the moment. The list is built inside the callback so that its reads happen
    // while the other program tries.
    const HeldFileOutcome opened = pressWhileFileTaken(RecordReadStep::Ended, {}, [&list] {
        list = new test_list(nullptr);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
    });
    QCOMPARE(shownRows(list->table()), shown);
    QVERIFY2(opened.boxes == 0, qPrintable(opened.lastBox));
    QCOMPARE(opened.busyWaits, 0);
    // The other program had its turn once the list was read.
    QVERIFY(opened.otherHeld);
}

// A redo that was stored but whose row cannot be read again afterwards (the
// file taken in between) says so after one wait: the row's figures are not
// taken for the paper's without a word.
void tst_mocktest_entry::redoRefreshThatFailsIsTold()
{
    auto *list = new test_list(nullptr);
    list->show();
    // Checks that the button is there before the file is contested, so a missing action is not
    // mistaken for a failed refresh.
    QCOMPARE(paperAction(list, QStringLiteral("Paper all done"), 7), QStringLiteral("redo"));
    shortenBusyWait();
    // Taken as the first read after the redo's writes starts.
    const quint64 ownChanges = RecordFileChanges::ownChangeCount();
    // The condition turns true once the redo's own writes have been counted, so the file is free
    // during the writes and taken only as the row is about to be read again. Taking it sooner
    // would test a failed redo instead.
    const HeldFileOutcome redo = pressWhileFileTaken(
        RecordReadStep::Starting, [ownChanges] { return RecordFileChanges::ownChangeCount() > ownChanges; },
        [list] { QVERIFY(clickPaperAction(list, QStringLiteral("Paper all done"), 7)); });
    QCOMPARE(redo.boxes, 2); // 确定删除…, then the failure
    QVERIFY2(redo.lastBox.endsWith(
                 recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read)),
             qPrintable(redo.lastBox));
    QCOMPARE(redo.busyWaits, 1);
    // The redo itself was stored.
    QCOMPARE(paperValues(3).mid(0, 3), (QVariantList{QStringLiteral("1"), QString(), QString()}));
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("test_list")});
}

// The first place of each built-in order decides the screen: order "1" starts with the essay,
// which has a screen of its own, while "2" starts at question 45 and "3" at question 14, both
// shown in the viewer.
void tst_mocktest_entry::browseAction_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("essayScreen");
    QTest::addColumn<int>("question");

    QTest::newRow("order 1: essay first") << "1" << true << 1;
    QTest::newRow("order 2: first Verbal") << "2" << false << 45;
    QTest::newRow("order 3: first Quant") << "3" << false << 14;
}

void tst_mocktest_entry::browseAction()
{
    QFETCH(QString, kind);
    QFETCH(bool, essayScreen);
    QFETCH(int, question);

    connectRecordDatabase();
    // Paper 3 has kind "2" in the fixture. Writing the kind for each row lets one fully shown
    // paper serve all three orders.
    QVERIFY(PaperStore::updatePaper(3, {{QStringLiteral("TestKind"), kind}}));
    closeRecordDatabase();
    auto *list = new test_list(nullptr);
    list->show();
    QCOMPARE(paperAction(list, QStringLiteral("Paper all done"), 6), QStringLiteral("browse"));
    QVERIFY(clickPaperAction(list, QStringLiteral("Paper all done"), 6));
    // Exactly one of the two screens may be open; the second line repeats the check with the
    // opposite sign.
    QCOMPARE(openScreen<test_xiezuo>() != nullptr, essayScreen);
    QCOMPARE(openScreen<test_jiexi>() != nullptr, !essayScreen);
    QCOMPARE(ExamSession::browseMode, 1);
    QCOMPARE(ExamSession::position, 1);
    QCOMPARE(ExamSession::questionNumber, question);
    QCOMPARE(ExamSession::testId, 3);
    QCOMPARE(ExamSession::testKind, kind);
}

void tst_mocktest_entry::reportAction()
{
    // A place left over from another paper. The report must start at place 1, which in order "3"
    // is question 14.
    ExamSession::position = 33;
    auto *list = new test_list(nullptr);
    list->show();
    QCOMPARE(paperAction(list, QStringLiteral("Paper scored"), 2), QStringLiteral("report"));
    QVERIFY(clickPaperAction(list, QStringLiteral("Paper scored"), 2));
    QVERIFY(openScreen<test_pingfen>());
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("test_Pingfen"));
    QCOMPARE(ExamSession::testId, 4);
    QCOMPARE(ExamSession::position, 1);
    QCOMPARE(ExamSession::questionNumber, 14);
    QVERIFY(ExamSession::activeOrder == defaultSectionOrders[2]);
}

// Follows a confirmed redo through to its end: what is cleared in the database, what is kept, how
// the stored order looks, how the list is updated in place, and that the row's new button works.
void tst_mocktest_entry::redoConfirmed()
{
    auto *list = new test_list(nullptr);
    list->show();
    QCOMPARE(paperAction(list, QStringLiteral("Paper all done"), 7), QStringLiteral("redo"));
    ListTableView *shownTable = paperTableOf(list);
    // Attached after the list has filled its table, so the spies count only what the redo does to
    // the model.
    QSignalSpy resets(shownTable->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(shownTable->model(), &QAbstractItemModel::dataChanged);

    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    QVERIFY(clickPaperAction(list, QStringLiteral("Paper all done"), 7));
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("确定删除此套题目的做题记录重新做题？")));

    const QVariantList values = paperValues(3);
    QCOMPARE(values.mid(0, 3), (QVariantList{QStringLiteral("1"), QString(), QString()}));
    const QString choice = values[3].toString();
    // The text in the database must be the one the list built for this redo, so the session and
    // the stored paper cannot drift apart.
    QCOMPARE(choice, test_list::redoOrderText());
    // Parsing falls back to the built-in orders for a bad text, so the flag is needed to know that
    // the stored text was really used.
    bool valid = false;
    const SectionOrders orders = parseSectionOrders(choice, &valid);
    QVERIFY(valid);
    // "1" would also parse but means that nothing was shuffled; a paper with all 80 questions must
    // get an order of its own.
    QVERIFY(choice != QLatin1String("1"));
    for (int p = 0; p <= 13; ++p)
        QCOMPARE(orders[0][p], p);
    // Reading-passage questions keep their places.
    int passageQuestions = 0;
    // Order "1" has each question at the place of its own number unless it was shuffled, so a
    // pinned Verbal question n must be found at orders[0][n]. Quant questions are left out, as
    // only Verbal places from 45 on are compared.
    for (const QuestionRecord &row : questionsOf(3)) {
        if (row.rowQNumber >= 45 && row.questionRefId != 0) {
            QCOMPARE(orders[0][row.rowQNumber], row.rowQNumber);
            ++passageQuestions;
        }
    }
    // Without this a paper with no passages would let the loop above pass while checking nothing.
    QVERIFY(passageQuestions > 0);

    connectRecordDatabase();
    // The attempt is cleared on all rows, time included, which was 31 before. The marks of
    // question 50 are looked at inside the same loop, so keeping and clearing are checked on the
    // same row.
    for (const QuestionRecord &row : questionsOf(3)) {
        QVERIFY(row.personalAnswer.isEmpty());
        QVERIFY(row.answered.isEmpty());
        QCOMPARE(row.time, 0);
        if (row.rowQNumber == 50) {
            QCOMPARE(row.collect, QStringLiteral("收藏"));
            QCOMPARE(row.note, QStringLiteral("a note"));
            QCOMPARE(row.wrong, QStringLiteral("2"));
        }
    }
    // Other papers are untouched.
    QCOMPARE(paperValues(2),
             (QVariantList{QStringLiteral("1"), QString(), QStringLiteral("1234"), QStringLiteral("1")}));
    QCOMPARE(questionsOf(2).at(4).answered, QStringLiteral("已做"));

    // The list stays and shows the paper from scratch: its row changed,
    // the list was not built again.
    QCOMPARE(openScreen<test_list>(), list);
    QCOMPARE(paperTableOf(list), shownTable);
    // A reset would make the view lose its scroll position and selection, so a single dataChanged
    // is wanted instead.
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.count(), 1);
    const int row = rowOfPaper(shownTable, QStringLiteral("Paper all done"));
    // The top-left and bottom-right corners name the same row, which shows that the change was
    // announced for this paper alone.
    QCOMPARE(changes.at(0).at(0).toModelIndex().row(), row);
    QCOMPARE(changes.at(0).at(1).toModelIndex().row(), row);
    QCOMPARE(cellProgress(shownTable, row, 3), 0);
    QCOMPARE(rowAction(shownTable, row, 6), QStringLiteral("start"));
    QCOMPARE(rowAction(shownTable, row, 7), QString());
    QCOMPARE(rowAction(shownTable, row, 2), QString());
    // Its button now starts this paper, the rows around it are as they were.
    QCOMPARE(rowAction(shownTable, row + 1, 6), QStringLiteral("browse"));
    // The action is bound to the row's current state, so the click must follow the new "start" and
    // not the old "browse".
    QVERIFY(clickRowButton(shownTable, row, 6));
    QVERIFY(openScreen<test_xuanze>());
    QCOMPARE(ExamSession::testId, 3);
    QCOMPARE(ExamSession::testName, QStringLiteral("Paper all done"));
}

void tst_mocktest_entry::redoNotConfirmed_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("escape") << "escape";
    QTest::newRow("window closed") << "close";
    QTest::newRow("escape after an earlier OK") << "escape after ok";
}

// Cancel, Escape and closing the box must all leave the paper as it was, both in the database and
// in the row.
void tst_mocktest_entry::redoNotConfirmed()
{
    QFETCH(QString, how);
    // The result of a box is kept in a global. This puts an earlier OK there, and the redo must
    // not read it as the answer to a box that was left with Escape.
    if (how == QLatin1String("escape after ok"))
        UiState::messageBoxResult = QStringLiteral("确定");

    auto *list = new test_list(nullptr);
    list->show();
    // Read from the database before the box comes up, because it is compared as a whole, order
    // choice included.
    const QVariantList before = paperValues(3);

    DialogDriver driver;
    if (how == QLatin1String("cancel"))
        driver.clickButton(QStringLiteral("btnCancel"));
    else if (how == QLatin1String("close"))
        driver.closeWindow();
    else
        driver.pressEscape();
    QVERIFY(clickPaperAction(list, QStringLiteral("Paper all done"), 7));
    QVERIFY(driver.hasHandled());

    QCOMPARE(paperValues(3), before);
    const QVector<QuestionRecord> rows = questionsOf(3);
    QCOMPARE(rows.size(), 80);
    QCOMPARE(rows[5].answered, QStringLiteral("已做"));
    QCOMPARE(rows[5].personalAnswer, QStringLiteral("A"));
    QCOMPARE(paperAction(list, QStringLiteral("Paper all done"), 6), QStringLiteral("browse"));
}

void tst_mocktest_entry::redoOfShortPaper()
{
    // A paper that is not the questions 1 to 80 keeps the built-in orders.
    connectRecordDatabase();
    // The short paper is untouched in the fixture and has no Redo button. Marking its one question
    // as shown makes it 1 of 1, which is 100%, and the button appears.
    QVERIFY(QuestionStore::updateQuestionsOfTest(QuestionTable::Mock, 6,
                                                 {{QStringLiteral("Answered"), QStringLiteral("已做")}}));
    closeRecordDatabase();
    auto *list = new test_list(nullptr);
    list->show();
    QCOMPARE(paperAction(list, QStringLiteral("Paper short"), 7), QStringLiteral("redo"));
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    QVERIFY(clickPaperAction(list, QStringLiteral("Paper short"), 7));
    QVERIFY(driver.hasHandled());
    // A shuffled order needs the questions 1 to 80, so a paper with one question gets "1".
    QCOMPARE(paperValues(6).value(3).toString(), QStringLiteral("1"));
    QCOMPARE(questionsOf(6).at(0).answered, QString());
}

void tst_mocktest_entry::redoIsAllOrNothing()
{
    // A question table that refuses writes: the paper row must not be
    // reset on its own.
    {
        // Tries the present connection first; only if that fails does the comma expression set the
        // connection up and open it again.
        QVERIFY(openRecordDatabase() || (connectRecordDatabase(), openRecordDatabase()));
        QSqlQuery query(AppConfig::database);
        // The trigger lets the paper table be written but refuses each update of the questions.
        // SQLite's raise(abort) undoes just the failing statement, so the change to the paper row
        // is gone only if both updates share a transaction that is rolled back.
        QVERIFY2(query.exec(QStringLiteral("create trigger refuse before update on TestContext "
                                           "begin select raise(abort, 'refused'); end")),
                 qPrintable(query.lastError().text()));
    }
    const QVariantList before = paperValues(3);
    DebugCapture capture;
    // Calls the store directly, without list or dialog, to see its return value: a refused
    // question update must make the whole call report failure.
    QVERIFY(!PaperStore::resetPaperForRedo(3, QStringLiteral("1")));
    QCOMPARE(paperValues(3), before);
    QCOMPARE(questionsOf(3).at(7).answered, QStringLiteral("已做"));
    QVERIFY(capture.contains(QStringLiteral("sql_query.lastError")));
    closeRecordDatabase();
}

// A Redo while a keep of the paper's essay is stuck in a slow write (a disk
// or share that stalls): the list does not wait for the disk. It runs on,
// says below the table what it waits for, in no box, and clears nothing
// meanwhile; once the keep has ended the redo goes on by itself, the draft
// going with every other answer.
void tst_mocktest_entry::redoWaitsLiveForStuckKeep()
{
    auto *list = new test_list(nullptr);
    list->show();
    QCOMPARE(paperAction(list, QStringLiteral("Paper all done"), 7), QStringLiteral("redo"));
    // Kept for comparison while the redo is waiting, when the stored paper must still be the old
    // one.
    const QVariantList before = paperValues(3);
    // Held by pointer and created before the keep starts, so the keep is sure to meet the stalled
    // write.
    auto stall = std::make_unique<StalledDisk>(StalledDisk::Step::Write);
    QObject keeping;
    EssayDraftKeeper::keep(3, {QStringLiteral("Half an essay."), 900}, &keeping,
                           [](const EssayDraftKeeper::KeepEnd &) {});
    // The keep writes away from this thread, so the test waits until it is really stuck; clicking
    // sooner could let the keep finish before the redo begins.
    QTRY_VERIFY(stall->heldCount() > 0);

    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    // The click is made inside a running event loop, where a redo that blocked on the disk would
    // be noticed.
    QVERIFY(survivesInEventLoop([&]() { clickPaperAction(list, QStringLiteral("Paper all done"), 7); }));
    QCOMPARE(driver.handledCount(), 1);
    // Back while the keep still waits; the list runs and says why.
    QCOMPARE(stall->heldCount(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    // Found by name inside the list, since the wait is told in a label and not in a window; the
    // line before makes sure that no modal box is open.
    auto *notice = list->findChild<QLabel *>(QStringLiteral("redoNoticeLabel"));
    QVERIFY(notice && notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("完成后即清除做题记录")));
    QCOMPARE(paperValues(3), before);
    QCOMPARE(questionsOf(3).at(7).answered, QStringLiteral("已做"));

    // The disk answers: the keep ends, and the redo goes on.
    QVERIFY(survivesInEventLoop([&]() { stall->release(); },
                                [&]() {
                                    return paperValues(3).value(0) == QStringLiteral("1")
                                           && paperValues(3).value(1).toString().isEmpty();
                                }));
    QVERIFY(!notice->isVisible());
    QCOMPARE(paperValues(3).mid(0, 3), (QVariantList{QStringLiteral("1"), QString(), QString()}));
    for (const QuestionRecord &row : questionsOf(3))
        QVERIFY(row.answered.isEmpty());
    // Lets the keeper finish before the draft table is read, so that a late write cannot turn up
    // after the check.
    EssayDraftKeeper::finish();
    {
        FixtureBuilder stored(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // A query that finds no row gives an invalid variant, and that is how the missing draft is
        // recognised. A draft that survived would bring the old essay back into the new attempt.
        QVERIFY(!stored.scalar(QStringLiteral("select Essay from EssayDraft where TestId = 3")).isValid());
    }
    const int row = rowOfPaper(paperTableOf(list), QStringLiteral("Paper all done"));
    QCOMPARE(cellProgress(paperTableOf(list), row, 3), 0);
    QCOMPARE(rowAction(paperTableOf(list), row, 6), QStringLiteral("start"));
}

void tst_mocktest_entry::paperFigures_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("answered");
    QTest::addColumn<int>("correct");
    QTest::addColumn<QString>("score");
    QTest::addColumn<double>("progress");
    QTest::addColumn<int>("barValue");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<PaperButtons>("buttons");

    QTest::newRow("untouched") << 80 << 0 << 0 << "" << 0.0 << 0 << "0.0" << PaperButtons::StartOnly;
    QTest::newRow("79 of 80 shown") << 80 << 79 << 40 << "" << 98.8 << 98 << "50.6"
                                    << PaperButtons::ContinueAndRedo;
    QTest::newRow("all shown, no score")
        << 80 << 80 << 79 << "0" << 100.0 << 100 << "100.0" << PaperButtons::BrowseRedoReport;
    // A score above zero sets the progress to 100 even with 3 of 80 shown, but leaves the rate
    // alone: 2 of 79 is still 2.5%.
    QTest::newRow("scored, few shown")
        << 80 << 3 << 2 << "650" << 100.0 << 100 << "2.5" << PaperButtons::BrowseRedoReport;
    // 1999 of 2000 is 99.95%, which rounds to 100.0 and so counts as done, although one question
    // was not shown.
    QTest::newRow("rounds up to done")
        << 2000 << 1999 << 0 << "" << 100.0 << 100 << "0.0" << PaperButtons::BrowseRedoReport;
    QTest::newRow("no rows") << 0 << 0 << 0 << "" << 0.0 << 0 << "0.0" << PaperButtons::StartOnly;
    // With the essay taken out there are no questions left to divide by, and the rate has to be
    // 0.0.
    QTest::newRow("essay only") << 1 << 1 << 0 << "" << 100.0 << 100 << "0.0"
                                << PaperButtons::BrowseRedoReport;
    // A score that is no number counts as 0, so it does not finish the paper. 1 of 80 is 1.25%,
    // rounded to 1.3, and the bar shows 1.
    QTest::newRow("one shown of 80") << 80 << 1 << 0 << "abc" << 1.3 << 1 << "0.0"
                                     << PaperButtons::ContinueAndRedo;
}

void tst_mocktest_entry::paperFigures()
{
    QFETCH(int, total);
    QFETCH(int, answered);
    QFETCH(int, correct);
    QFETCH(QString, score);
    QFETCH(double, progress);
    QFETCH(int, barValue);
    QFETCH(QString, rate);
    QFETCH(PaperButtons, buttons);

    PaperCounts counts;
    counts.total = total;
    counts.answered = answered;
    counts.correct = correct;
    // The steps run as in the list: the score text becomes a number, number and counts become the
    // progress, and bar and buttons are both taken from that one value.
    const double shown = paperProgress(counts, paperScore(score));
    QCOMPARE(shown, progress);
    QCOMPARE(int(shown), barValue);
    QCOMPARE(correctRateText(counts), rate);
    QCOMPARE(paperButtonsFor(shown), buttons);
}

// Answers against right answers. "@" separates accepted alternatives, and an answer counts when it
// equals one alternative as a whole, so "1/4" matches "0.25@1/4" while "1" does not match "10".
// Essays and empty answers do not count.
void tst_mocktest_entry::answerCheckInTally_data()
{
    QTest::addColumn<QString>("personal");
    QTest::addColumn<QString>("truth");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("counted");

    QTest::newRow("same letter") << "B"
                                 << "B"
                                 << "PS" << true;
    QTest::newRow("other letter") << "A"
                                  << "B"
                                  << "PS" << false;
    QTest::newRow("essay, both empty") << ""
                                       << ""
                                       << "WR" << false;
    QTest::newRow("essay with equal text") << "x"
                                           << "x"
                                           << "WR" << false;
    QTest::newRow("empty answer, empty truth") << ""
                                               << ""
                                               << "PS" << false;
    QTest::newRow("accepted alternative") << "1/4"
                                          << "0.25@1/4"
                                          << "PS" << true;
    // The answer equals the stored field but none of its alternatives, so a plain comparison of
    // the two columns would wrongly count it.
    QTest::newRow("whole field with separator") << "0.25@1/4"
                                                << "0.25@1/4"
                                                << "PS" << false;
    QTest::newRow("part of a number") << "1"
                                      << "10"
                                      << "PS" << false;
    QTest::newRow("partial composite") << "Y;N"
                                       << "Y;N;Y"
                                       << "IR-04" << false;
    QTest::newRow("first of three") << "A"
                                    << "A@B@C"
                                    << "PS" << true;
    QTest::newRow("separator in answer and list") << "A@B"
                                                  << "A@B@C"
                                                  << "PS" << false;
    // "A@" has an empty second alternative. An empty answer must not match it, or unanswered
    // questions would become right.
    QTest::newRow("empty alternative, empty answer") << ""
                                                     << "A@"
                                                     << "PS" << false;
    QTest::newRow("no type") << "B"
                             << "B" << QString() << true;
    // QString() is a null string and is written to the database as NULL, unlike "" in the rows
    // above. Both forms of a missing text are covered.
    QTest::newRow("answer not stored") << QString() << "B"
                                       << "PS" << false;
    QTest::newRow("truth not stored") << "B" << QString() << "PS" << false;
}

// The figures of every paper by a pass over every question row in stored
// order, judged one by one: what the stored tally must agree with.
static PaperTally tallyRowByRow()
{
    // Stays empty if the query fails. Callers guard against that by checking for rows or for known
    // counts before they compare.
    PaperTally tally;
    QSqlQuery query(AppConfig::database);
    if (!query.exec(QStringLiteral("select TestId, Answered, PersonalAnswer, TrueAnswer, QuestionType "
                                   "from TestContext order by rowid")))
        return tally;
    // toInt() turns a NULL or unreadable id into 0, so such rows are collected under paper 0. The
    // stored tally has to group them the same way.
    while (query.next())
        addQuestionRow(tally, query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toString(), query.value(4).toString());
    return tally;
}

// The stored tally holds the same papers with the same figures as `expected`.
static void compareTallies(const PaperTally &stored, const PaperTally &expected)
{
    // Equal sizes together with the contains() check below mean the same set of papers: the stored
    // tally can hold neither an extra paper nor miss one.
    QCOMPARE(stored.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(stored.contains(it.key()), qPrintable(QString::number(it.key())));
        QCOMPARE(stored.value(it.key()).total, it.value().total);
        QCOMPARE(stored.value(it.key()).answered, it.value().answered);
        QCOMPARE(stored.value(it.key()).correct, it.value().correct);
    }
}

// Judges one pair of answers in two ways, in memory and in the database, since both must come to
// the same result for each data row.
void tst_mocktest_entry::answerCheckInTally()
{
    QFETCH(QString, personal);
    QFETCH(QString, truth);
    QFETCH(QString, type);
    QFETCH(bool, counted);

    PaperTally tally;
    // The row is marked as shown whatever the answer is, so total and answered stay 1 and only
    // correct depends on the data.
    addQuestionRow(tally, 7, QStringLiteral("已做"), personal, truth, type);
    QCOMPARE(tally.value(7).correct, counted ? 1 : 0);
    QCOMPARE(tally.value(7).total, 1);
    QCOMPARE(tally.value(7).answered, 1);

    // The stored figures judge the row the same: the untouched paper with
    // this one row shown and answered (a text not stored is NULL).
    auto bound = [](const QString &text) { return text.isNull() ? QVariant() : QVariant(text); };
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // Question 30 is neither the essay by number nor special in the fixture, so the "WR" rows
        // show that an essay is told by its type and not by being question 1.
        QVERIFY(
            bank.exec(QStringLiteral("update TestContext set Answered = '已做', PersonalAnswer = ?, "
                                     "TrueAnswer = ?, QuestionType = ? where TestId = 1 and Q_number = 30"),
                      {bound(personal), bound(truth), bound(type)}));
        bank.close();
    }
    connectRecordDatabase();
    // Two different reads: one paper alone, as after a redo, and all papers at once, as when the
    // list opens. They must agree.
    const PaperCounts one = *PaperStore::readPaperCounts(1);
    const PaperCounts all = PaperStore::readPaperTally()->value(1);
    closeRecordDatabase();
    for (const PaperCounts &counts : {one, all}) {
        QCOMPARE(counts.total, 80);
        QCOMPARE(counts.answered, 1);
        QCOMPARE(counts.correct, counted ? 1 : 0);
    }
}

void tst_mocktest_entry::tallyKeepsAnyTestId()
{
    PaperTally tally;
    // Ids at and beyond 10000, zero and a negative one: the tally must be keyed by id and must not
    // use it as a position in a table of fixed size.
    const int ids[] = {0, 9999, 10000, 123456789, -4};
    for (int id : ids) {
        // Two rows for each id, one shown and right and one blank, so total is 2 where answered
        // and correct are 1. Counts that ran together between ids would exceed this.
        addQuestionRow(tally, id, QStringLiteral("已做"), QStringLiteral("A"), QStringLiteral("A"),
                       QStringLiteral("PS"));
        addQuestionRow(tally, id, QString(), QString(), QStringLiteral("A"), QStringLiteral("PS"));
    }
    QCOMPARE(tally.size(), 5);
    for (int id : ids) {
        QCOMPARE(tally.value(id).total, 2);
        QCOMPARE(tally.value(id).answered, 1);
        QCOMPARE(tally.value(id).correct, 1);
    }
    // A paper that was never added reads as zeros, which is what the list needs for a paper
    // without questions.
    QCOMPARE(tally.value(42).total, 0);
}

// The grouped reads of the paper list give what a pass over every row gives,
// also for NULLs, ids stored as text, essays and accepted alternatives.
void tst_mocktest_entry::storedTallyMatchesRowByRow()
{
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(bank.ok());
        // The condition shared by the updates below; the bound pair is paper, then question.
        const QString row = QStringLiteral("TestId = ? and Q_number = ?");
        // A question without a type is judged like an ordinary one, so question 20 stays right.
        QVERIFY(
            bank.exec(QStringLiteral("update TestContext set QuestionType = NULL where ") + row, {3, 20}));
        QVERIFY(
            bank.exec(QStringLiteral("update TestContext set PersonalAnswer = NULL, Answered = NULL where ")
                          + row,
                      {3, 21}));
        // These two rows leave paper 2 in different ways, one with a NULL id and one with a zero
        // given as text. Both belong to paper 0 afterwards, so that paper has two rows and paper 2
        // has 78.
        QVERIFY(bank.exec(QStringLiteral("update TestContext set TestId = NULL where ") + row, {2, 30}));
        QVERIFY(bank.exec(QStringLiteral("update TestContext set TestId = '0' where ") + row, {2, 31}));
        // Equal texts on an essay type: question 22 was right before and must no longer count.
        QVERIFY(bank.exec(QStringLiteral("update TestContext set QuestionType = 'WR', PersonalAnswer = 'A', "
                                         "TrueAnswer = 'A' where ")
                              + row,
                          {3, 22}));
        bank.close();
    }
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());
    // The slow pass goes first and sets the standard. It reads the same connection and the same
    // file as the grouped read after it.
    const PaperTally expected = tallyRowByRow();
    QVERIFY(!expected.isEmpty());

    const PaperTally stored = *PaperStore::readPaperTally();
    // If no answer at all were counted, both sides would agree on zeros and the comparison would
    // say nothing about judging.
    QVERIFY(expected.value(3).correct > 0);
    compareTallies(stored, expected);
}

// Once the row counts are kept, later reads still give what a pass over
// every row gives after the program's own writes: answers, shown marks and a
// redo.
void tst_mocktest_entry::keptTallyFollowsWrites()
{
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());
    // This first read makes the program keep the counts; the writes below then have to bring them
    // up to date. Without it the later read would count from scratch and the test would prove
    // little.
    QCOMPARE(PaperStore::readPaperTally()->value(2).answered, 20);
    const QVector<QuestionRecord> untouched = QuestionStore::listQuestions(QuestionTable::Mock, 1).value;
    QCOMPARE(untouched.size(), 80);
    // One row is shown and answered with the right letter, the next one only shown, so paper 1
    // goes to 2 answered and 1 correct.
    QVERIFY(QuestionStore::updateQuestion(QuestionTable::Mock, untouched.at(29).answerId,
                                          {{QStringLiteral("Answered"), QStringLiteral("已做")},
                                           {QStringLiteral("PersonalAnswer"), QStringLiteral("A")}}));
    QVERIFY(QuestionStore::updateQuestion(QuestionTable::Mock, untouched.at(30).answerId,
                                          {{QStringLiteral("Answered"), QStringLiteral("已做")}}));
    // A redo changes 80 rows of another paper in one go, and its kept counts must fall from 80
    // shown to none.
    QVERIFY(PaperStore::resetPaperForRedo(3, QStringLiteral("1")));

    const PaperTally expected = tallyRowByRow();
    QVERIFY(!expected.isEmpty());
    // Checks the standard itself against known numbers, so that an unnoticed failed write does not
    // leave both tallies equally unchanged.
    QCOMPARE(expected.value(1).answered, 2);
    QCOMPARE(expected.value(1).correct, 1);
    QCOMPARE(expected.value(3).answered, 0);

    const PaperTally stored = *PaperStore::readPaperTally();
    closeRecordDatabase();
    compareTallies(stored, expected);
}

// Changes the program did not make (another program, a restored file) and
// a TestId no "in (...)" finds, mixed with the program's own writes: the
// kept tally still gives what a pass over every row gives.
void tst_mocktest_entry::keptTallyFollowsOtherChanges_data()
{
    // The order of the steps matters: a write of the program after an outside change must not make
    // the counts look current, and an outside change after an own write must still be noticed.
    QTest::addColumn<bool>("oddIdFirst");
    QTest::addColumn<QStringList>("steps"); // "own" or "outside", in order

    QTest::newRow("outside write") << false << QStringList{"outside"};
    QTest::newRow("own, then outside") << false << QStringList{"own", "outside"};
    QTest::newRow("outside, then own") << false << QStringList{"outside", "own"};
    QTest::newRow("own write beside a NULL id") << true << QStringList{"own"};
}

void tst_mocktest_entry::keptTallyFollowsOtherChanges()
{
    QFETCH(bool, oddIdFirst);
    QFETCH(QStringList, steps);

    // Noted before the paper id is removed, since afterwards the row can no longer be found by
    // paper and question.
    int withoutId = 0; // AnswerId of a shown question of paper 2 whose TestId is NULL
    if (oddIdFirst) {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        const QString row = QStringLiteral(" where TestId = 2 and Q_number = 5");
        withoutId = bank.scalar(QStringLiteral("select AnswerId from TestContext") + row).toInt();
        QVERIFY(withoutId > 0);
        // Question 5 is one of the 20 shown in paper 2, which is why the first read finds 19
        // there.
        QVERIFY(bank.exec(QStringLiteral("update TestContext set TestId = NULL") + row));
    }
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());
    // Has to be read before the steps: it is the tally that the program keeps and must correct.
    const PaperTally before = *PaperStore::readPaperTally();
    QCOMPARE(before.value(2).answered, oddIdFirst ? 19 : 20);
    const QVector<QuestionRecord> untouched = QuestionStore::listQuestions(QuestionTable::Mock, 1).value;
    QCOMPARE(untouched.size(), 80);
    // The program answers in paper 1, the other hands in paper 12345.
    int own = 0, outside = 0;
    // Each outside step opens a connection of its own and closes it at the end of the block, so
    // the next step finds the file free and the shared connection meets a change it did not make.
    for (const QString &step : steps) {
        if (step == QLatin1String("own")) {
            // The index starts at 1 because own is raised first. That skips the essay at index 0,
            // which has no right answer to match.
            QVERIFY(QuestionStore::updateQuestion(QuestionTable::Mock, untouched.at(++own).answerId,
                                                  {{QStringLiteral("Answered"), QStringLiteral("已做")},
                                                   {QStringLiteral("PersonalAnswer"), QStringLiteral("A")}}));
        } else {
            FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
            // Questions from 31 on in paper 12345 are not shown in the fixture, whose marks are on
            // 14 to 17, so each step adds exactly one: 4 + 1 after one outside write.
            QVERIFY(bank.exec(QStringLiteral("update TestContext set Answered = '已做', PersonalAnswer = 'A' "
                                             "where TestId = 12345 and Q_number = ?"),
                              {30 + ++outside}));
        }
    }
    if (oddIdFirst) {
        // That row counts for the id 0 it reads as; no "TestId in (0)"
        // finds it.
        QVERIFY(QuestionStore::updateQuestion(QuestionTable::Mock, withoutId,
                                              {{QStringLiteral("PersonalAnswer"), QStringLiteral("B")}}));
    }

    const PaperTally expected = tallyRowByRow();
    // Confirms that the steps took effect in the file. With "own, outside" the pass must find 1
    // shown in paper 1 and 5 in paper 12345.
    QCOMPARE(expected.value(1).answered, own);
    QCOMPARE(expected.value(12345).answered, 4 + outside);
    QCOMPARE(expected.value(0).answered, oddIdFirst ? 1 : 0);
    const PaperTally stored = *PaperStore::readPaperTally();
    closeRecordDatabase();
    compareTallies(stored, expected);
}

// The program's own writes, wherever they are made (the word and sentence
// books from the list's tool bar, the drill, an answer), keep the list's
// figures: the next open reads again at most the papers written, where a
// change from outside reads every answered row again. The figures stay
// right all the same.
void tst_mocktest_entry::ownWritesKeepListFigures_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("word added from the tool bar") << "word";
    QTest::newRow("sentence added from the tool bar") << "sentence";
    QTest::newRow("word deleted") << "word deleted";
    QTest::newRow("drill mark") << "drill mark";
    QTest::newRow("answer") << "answer";
    QTest::newRow("essay draft, kept on its own thread") << "essay draft";
}

// Measures reading by pages and not by time, so the result does not depend on the speed of the
// machine. Three openings of the list are compared: nothing changed, after the program's own
// write, and after a write from outside.
void tst_mocktest_entry::ownWritesKeepListFigures()
{
    QFETCH(QString, write);
    {
        // Many answered papers: reading every answered row again shows.
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // Forty papers of 80 questions add 3200 answered rows, enough for a full count to stand
        // out clearly from the pages that opening the list needs anyway.
        for (int p = 1; p <= 40; ++p)
            bank.addPaper(QStringLiteral("Answered %1").arg(p));
        QVERIFY(bank.exec(QStringLiteral("update TestContext set Answered = '已做', PersonalAnswer = 'B' "
                                         "where TestId in (select TestId from Test where TestName like "
                                         "'Answered %')")));
        // These entries are made ahead for the rows that delete a word or mark one, so such a
        // write has something to act on.
        QVERIFY(bank.addBookWord(QStringLiteral("kept"), QStringLiteral("留")) > 0);
        QVERIFY(bank.addDrillWord(QStringLiteral("drilled"), QStringLiteral("练")));
        QVERIFY(bank.ok());
    }
    // Opens a list, reads the page counter while the connection is still in use, and closes the
    // screens again, so that each call measures one opening.
    auto pagesOfNewList = [] {
        auto *list = new test_list(nullptr);
        list->show();
        const int pages = pagesReadSinceOpen();
        closeEveryScreen();
        return pages;
    };
    pagesOfNewList(); // figures read and kept
    // The first opening counted the papers and is not measured; this second one finds the counts
    // kept and gives the base value.
    const int unchanged = pagesOfNewList();
    // The counter gives -1 when the connection is not open, and a base of that kind would make the
    // differences below meaningless.
    QVERIFY(unchanged > 0);

    // The two notebooks are alike enough to share one path; words picks the button, the window,
    // the entry field and the list to read back.
    if (write == QLatin1String("word") || write == QLatin1String("sentence")) {
        const bool words = write == QLatin1String("word");
        auto *list = new test_list(nullptr);
        list->show();
        namedButton(list, words ? "shengcibenButton" : "juzibenButton")->click();
        QWidget *book = words ? static_cast<QWidget *>(UiState::wordBookWindow.data())
                              : static_cast<QWidget *>(UiState::sentenceBookWindow.data());
        QVERIFY(book);
        auto *entry =
            book->findChild<QLineEdit *>(words ? QStringLiteral("wordEdit") : QStringLiteral("sentenceEdit"));
        entry->setText(words ? QStringLiteral("lasting") : QStringLiteral("It lasts."));
        // The sentence book looks its translation up first.
        book->findChild<QLineEdit *>(QStringLiteral("paraphraseEdit"))->setText(QStringLiteral("持久"));
        namedButton(book, "addButton")->click();
        // The entry field is emptied once the entry is stored. Storing goes on after the click
        // returns, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(entry->text().isEmpty(), 10000); // stored
        closeEveryScreen();
        connectRecordDatabase();
        // The newest entry comes first, so value(0) is the one just added; a default entry is
        // returned, and the comparison fails, if the list is empty.
        QCOMPARE(VocabularyStore::readBookList(words ? VocabularyStore::Book::Words
                                                     : VocabularyStore::Book::Sentences,
                                               QStringLiteral("All"))
                     .value(0)
                     .name,
                 words ? QStringLiteral("lasting") : QStringLiteral("It lasts."));
    } else if (write == QLatin1String("word deleted")) {
        connectRecordDatabase();
        QVERIFY(VocabularyStore::deleteBookEntries(VocabularyStore::Book::Words, QStringLiteral("kept")));
    } else if (write == QLatin1String("drill mark")) {
        connectRecordDatabase();
        QVERIFY(VocabularyStore::setDrillMark(QStringLiteral("drilled"), true));
    } else if (write == QLatin1String("essay draft")) {
        // The essay of paper 1 is written for a while and closed by its
        // frame: its draft is kept as it is typed and as the window goes.
        pointAtPaper(1, QStringLiteral("Answered 1"), QStringLiteral("2"), 80);
        ExamSession::clockSeconds = 1799;
        ExamSession::listOrigin = QStringLiteral("test_List");
        ExamSession::currentScreen.clear();
        ExamSession::browseMode = 0;
        // Watched by a guarded pointer, which turns null when the closed window has been deleted.
        // The wait at the end of this branch depends on it.
        QPointer<test_xiezuo> essay = new test_xiezuo(nullptr);
        essay->show();
        QApplication::setActiveWindow(essay);
        // Keys go to the window with the focus, so the window must be active before anything is
        // typed.
        QVERIFY(QTest::qWaitForWindowActive(essay));
        auto *editor = essay->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral(" Written and kept."));
        // The close event is posted to the native window's object, which takes the path of a close
        // by the window frame and not that of a button on the screen.
        QCoreApplication::postEvent(essay->windowHandle(), new QCloseEvent);
        QTRY_VERIFY(!essay);
    } else {
        // Paper 1 gets its first shown question.
        const QVector<QuestionRecord> questions = questionsOf(1);
        // The row at index 1 is the first after the essay. One shown of 80 is 1.25%, so the bar of
        // paper 1 must later read 1.
        QVERIFY(QuestionStore::updateQuestion(QuestionTable::Mock, questions.at(1).answerId,
                                              {{QStringLiteral("Answered"), QStringLiteral("已做")},
                                               {QStringLiteral("PersonalAnswer"), QStringLiteral("A")}}));
    }
    // The page counter belongs to the connection. Closing it makes the next list open a new one
    // that counts from zero, so that pages read by the write itself are not included.
    closeRecordDatabase();
    const int afterOwn = pagesOfNewList();
    if (write == QLatin1String("essay draft")) {
        // Looked up after the measurement; the draft may begin with other text, so only the typed
        // ending is compared.
        FixtureBuilder stored(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(stored.scalar(QStringLiteral("select Essay from EssayDraft where TestId = 1"))
                    .toString()
                    .endsWith(QStringLiteral(" Written and kept.")));
    }

    {
        // A single dictionary row, which has nothing to do with the papers. The change still comes
        // from outside, and the program cannot know what else was altered, so the counts have to
        // be taken again.
        FixtureBuilder other(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(
            other.exec(QStringLiteral("update Dictionary set Paraphrasing = '改' where Name = 'drilled'")));
    }
    auto *list = new test_list(nullptr);
    list->show();
    const int afterOutside = pagesReadSinceOpen();
    // Right either way: paper 1 shows its one question.
    QCOMPARE(cellProgress(paperTableOf(list), 0, 3), write == QLatin1String("answer") ? 1 : 0);
    closeEveryScreen();

    const QString figures = QStringLiteral("pages read: unchanged %1, after the own write %2, after the "
                                           "outside one %3")
                                .arg(unchanged)
                                .arg(afterOwn)
                                .arg(afterOutside);
    // First makes sure that a full count is visible at all: it must cost more than 40 pages above
    // the base, or the comparison in the next line would be of noise.
    QVERIFY2(afterOutside - unchanged > 40, qPrintable(figures));
    // The own write may cost less than a quarter of what the outside one does. If the full count
    // takes 80 pages more than the base, the own write may take at most 19 more.
    QVERIFY2((afterOwn - unchanged) * 4 < afterOutside - unchanged, qPrintable(figures));
}

// The record file is put in place of the one the list read while the
// program runs (a restored copy, say), with fewer rows in one paper: the
// list counts the new file, as a row refreshed alone does.
void tst_mocktest_entry::replacedRecordsListedAfresh_data()
{
    QTest::addColumn<bool>("renamed"); // else copied over the old file in place

    QTest::newRow("renamed into place") << true;
    QTest::newRow("copied over in place") << false;
}

void tst_mocktest_entry::replacedRecordsListedAfresh()
{
    QFETCH(bool, renamed);

    auto *list = new test_list(nullptr);
    list->show();
    // Reads paper 2 from the first file, 20 of 80, so the program now holds counts that the
    // replacement makes wrong.
    QCOMPARE(cellProgress(paperTableOf(list), 1, 3), 25);
    closeEveryScreen();

    // Paper 2 keeps questions 1..40, all of them shown.
    const QString replacement =
        environment->makeFolder(QStringLiteral("replacement")) + QStringLiteral("/r.db");
    // Starts from the untouched template and not from the working copy, and edits only the new
    // file, so the template stays good for the tests that follow.
    QVERIFY(FixtureTemplate::copyInto(fixture.path(), replacement));
    {
        FixtureBuilder bank(replacement, AppConfig::dbPassPhrase);
        QVERIFY(bank.exec(QStringLiteral("delete from TestContext where TestId = 2 and Q_number > 40")));
        // All 40 remaining rows are shown, so progress is 100. The right answers to questions 2 to
        // 11 are still there, which gives 10 of 39 and 25.6%.
        QVERIFY(bank.exec(QStringLiteral("update TestContext set Answered = '已做' where TestId = 2")));
    }
    if (renamed) {
        // The C function is used because it replaces an existing file, which QFile::rename()
        // refuses to do. The path then names another file than before.
        QVERIFY(::rename(QFile::encodeName(replacement).constData(),
                         QFile::encodeName(AppConfig::recordDbPath).constData())
                == 0);
    } else {
        QFile source(replacement);
        QFile target(AppConfig::recordDbPath);
        QVERIFY(source.open(QIODevice::ReadOnly));
        // Here the file keeps its identity and only its contents change, so a check of identity
        // alone would miss it.
        QVERIFY(target.open(QIODevice::WriteOnly)); // the same file, truncated
        // Comparing with the size of the source catches a short write, which would leave a damaged
        // database and a misleading failure later on.
        QVERIFY(target.write(source.readAll()) == source.size());
    }

    list = new test_list(nullptr);
    list->show();
    ListTableView *table = paperTableOf(list);
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("Paper partly done"));
    QCOMPARE(cellProgress(table, 1, 3), 100);
    QCOMPARE(cellText(table, 1, 4), QStringLiteral("25.6%")); // 10 of 39
    QCOMPARE(rowAction(table, 1, 6), QStringLiteral("browse"));
    // The count of one paper and the count of all papers are read separately; both must have
    // turned to the new file.
    const PaperCounts alone = *PaperStore::readPaperCounts(2);
    QCOMPARE(alone.total, 40);
    QCOMPARE(alone.answered, 40);
    QCOMPARE(PaperStore::readPaperTally()->value(2).total, alone.total);
    // Other papers as before.
    QCOMPARE(cellProgress(table, 2, 3), 100);
    QCOMPARE(cellText(table, 2, 4), QStringLiteral("50.6%"));
}

// A paper's name of a megabyte (an old or edited record file) is listed by
// its start; the paper's actions still get the whole name.
void tst_mocktest_entry::longPaperNameListedByItsStart()
{
    // 11 characters and then a million copies of one character that takes three bytes in UTF-8, so
    // the limit must be seen to count characters and not bytes.
    const QString name = QStringLiteral("Long paper ") + QString(1000000, QChar(0x4e2d));
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(bank.exec(QStringLiteral("update Test set TestName = ? where TestId = 3"), {name}));
    }
    auto *list = new test_list(nullptr);
    list->show();
    ListTableView *table = paperTableOf(list);
    const QString listed = cellText(table, 2, 1);
    // Exactly the limit and not merely below it: the name is longer, so a cut at the right place
    // fills it completely.
    QCOMPARE(listed.size(), maxListedTextChars);
    QVERIFY(name.startsWith(listed));
    // The papers before and after it keep their own cells, which shows that the long name does not
    // disturb reading the rows around it.
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("Paper partly done"));
    QCOMPARE(cellText(table, 2, 4), QStringLiteral("50.6%"));
    QCOMPARE(cellText(table, 3, 5), QStringLiteral("650"));
    QVERIFY(survivesInEventLoop([&] { clickRowButton(table, 2, 6); })); // browse
    QCOMPARE(ExamSession::testId, 3);
    // Only the sizes are compared, so a failure does not print a million characters.
    QCOMPARE(ExamSession::testName.size(), name.size());
}

// Blanks around a number are accepted, while anything that is not a whole number counts as 0:
// "650.5" is neither cut to 650 nor rounded.
void tst_mocktest_entry::scoreText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("score");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("number") << "650" << 650;
    QTest::newRow("spaces") << " 700 " << 700;
    QTest::newRow("words") << "n/a" << 0;
    QTest::newRow("decimal") << "650.5" << 0;
}

void tst_mocktest_entry::scoreText()
{
    QFETCH(QString, text);
    QFETCH(int, score);
    QCOMPARE(paperScore(text), score);
}

// Four seeds, each with and without passages, and one paper whose whole Verbal part is passages,
// which makes nine rows. The fixed seeds make a failure repeatable.
void tst_mocktest_entry::redoOrderProperties_data()
{
    QTest::addColumn<QSet<int>>("passages");
    QTest::addColumn<quint32>("seed");

    const QSet<int> none;
    // Includes 14 and 20, which lie in the Quant part, runs of neighbours such as 45 to 47, and
    // both ends of the Verbal range.
    const QSet<int> some = {14, 20, 45, 46, 47, 60, 61, 62, 63, 80};
    QSet<int> allVerbal;
    for (int q = 45; q <= 80; ++q)
        allVerbal.insert(q);
    for (quint32 seed : {1u, 2u, 77u, 4096u}) {
        QTest::addRow("no passages, seed %u", seed) << none << seed;
        QTest::addRow("some passages, seed %u", seed) << some << seed;
    }
    QTest::addRow("all verbal in passages") << allVerbal << 5u;
}

// Checks what holds for any shuffle, so no particular result is written down: the place of each
// section, that no question is lost or doubled, and that the three orders use the same shuffled
// parts.
void tst_mocktest_entry::redoOrderProperties()
{
    QFETCH(QSet<int>, passages);
    QFETCH(quint32, seed);

    QRandomGenerator random(seed);
    const QVector<int> all = numbers(buildRedoOrderText(paperRows(passages), random));
    // Three orders of 81 numbers make 243. Each has a 0 in front, so that place p of an order can
    // be read at index p.
    QCOMPARE(all.size(), 243);

    const QVector<int> one = all.mid(0, 81);
    const QVector<int> two = all.mid(81, 81);
    const QVector<int> three = all.mid(162, 81);
    // In the first order the essay and the questions 2 to 13 stand at their own numbers, and the
    // shuffled parts begin at 14.
    for (int i = 0; i <= 13; ++i)
        QCOMPARE(one[i], i);
    // 31 Quant questions from 14 to 44, then 36 Verbal questions from 45 to 80. The permutation
    // checks keep each question inside its section.
    const QVector<int> quant = one.mid(14, 31);
    const QVector<int> verbal = one.mid(45, 36);
    QVERIFY(isPermutationOf(quant, 14, 44));
    QVERIFY(isPermutationOf(verbal, 45, 80));
    // Only Verbal passages are pinned, as the questions to one text must stay together. Question q
    // sits at verbal[q - 45], so 60 is at index 15.
    for (int q = 45; q <= 80; ++q) {
        if (passages.contains(q))
            QCOMPARE(verbal[q - 45], q);
    }

    QCOMPARE(two[0], 0);
    // The second order puts Verbal in places 1 to 36 and Quant in 37 to 67. Comparing with the
    // parts of the first order shows that they are moved and not shuffled again.
    QCOMPARE(two.mid(1, 36), verbal);
    QCOMPARE(two.mid(37, 31), quant);
    // The essay comes last in the second and third order, at place 80.
    QCOMPARE(two[80], 1);
    QCOMPARE(three[0], 0);
    QCOMPARE(three.mid(1, 31), quant);
    QCOMPARE(three.mid(32, 36), verbal);
    QCOMPARE(three[80], 1);
    // Questions 2 to 13 stand unshuffled just before the essay: question 2 at place 68, question
    // 13 at place 79.
    for (int q = 2; q <= 13; ++q) {
        QCOMPARE(two[66 + q], q);
        QCOMPARE(three[66 + q], q);
    }

    // A paper of passages only keeps its Verbal order.
    if (passages.size() > 30) {
        for (int q = 45; q <= 80; ++q)
            QCOMPARE(verbal[q - 45], q);
    }
}

// Each set breaks one condition of a complete paper. The count alone is not enough: the doubled
// case still has 80 rows, with 40 twice and 41 missing.
void tst_mocktest_entry::redoOrderOfIncompletePaper_data()
{
    QTest::addColumn<QVector<RedoRow>>("rows");

    QVector<RedoRow> missing = paperRows({});
    missing.removeAt(30);
    QVector<RedoRow> doubled = paperRows({});
    doubled[40].qNumber = 40;
    QVector<RedoRow> outOfRange = paperRows({});
    outOfRange.append({81, 0});
    QVector<RedoRow> shuffled = paperRows({});
    // Swaps questions 4 and 71. All 80 numbers are present, so an order must be built although the
    // rows come out of sequence.
    std::swap(shuffled[3], shuffled[70]);

    QTest::newRow("no rows") << QVector<RedoRow>();
    QTest::newRow("79 rows") << missing;
    QTest::newRow("a number twice") << doubled;
    QTest::newRow("question 81") << outOfRange;
    QTest::newRow("stored out of order but complete") << shuffled;
}

void tst_mocktest_entry::redoOrderOfIncompletePaper()
{
    QFETCH(QVector<RedoRow>, rows);
    QRandomGenerator random(3);
    const QString text = buildRedoOrderText(rows, random);
    // The expectation is taken from the name of the data row, so that name has to go on starting
    // with "stored".
    const bool complete = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("stored"));
    if (complete)
        QCOMPARE(text.count(QLatin1Char(',')), 242);
    else
        QCOMPARE(text, QStringLiteral("1"));
}

// The sizes fit a width of w / 3.1 and a height of h / 3 with the fraction dropped: 1366 / 3.1 is
// 440.6, so 440, and 728 / 3 is 242.7, so 242. An unknown screen gives an empty size and no error.
void tst_mocktest_entry::examDialogSize_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1920x1040") << 1920 << 1040 << QSize(619, 346);
    QTest::newRow("1366x728") << 1366 << 728 << QSize(440, 242);
    QTest::newRow("800x600") << 800 << 600 << QSize(258, 200);
    QTest::newRow("nothing known") << 0 << 0 << QSize(0, 0);
}

void tst_mocktest_entry::examDialogSize()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QSize, size);
    QCOMPARE(ExamDialog::sizeFor(w, h), size);
}

// Compares the two dialogs made from one class: the end dialog has YES and NO but no Close, the
// help dialog has Close and no YES. The button a dialog lacks is reported as null.
void tst_mocktest_entry::endDialogLayout()
{
    QPointer<ExamDialog> end = ExamDialog::createEndDialog();
    QCOMPARE(end->size(), QSize(440, 242));
    QVERIFY(end->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(end->yesButton()->text(), QStringLiteral("YES"));
    QCOMPARE(end->noButton()->text(), QStringLiteral("NO"));
    QVERIFY(!end->closeButton());
    bool asked = false;
    for (QLabel *label : end->findChildren<QLabel *>())
        asked |= label->text() == QStringLiteral("Are you sure you want to end the quiz?");
    QVERIFY(asked);
    // YES sits left of NO.
    end->show();
    // Positions mean something only after show(), when the layout has placed the buttons.
    QVERIFY(end->yesButton()->x() < end->noButton()->x());
    end->close();
    // The dialog deletes itself some time after it is closed, so its guarded pointer is waited
    // for. The help dialog further down is not shown and has to be deleted by hand.
    QTRY_VERIFY(end.isNull());

    QPointer<ExamDialog> help = ExamDialog::createHelpDialog();
    QCOMPARE(help->closeButton()->text(), QStringLiteral("Close"));
    QVERIFY(!help->yesButton());
    QVERIFY(ExamDialog::helpText().count(QStringLiteral("•")) == 4);
    delete help;
}

// Both ends of each section are tried: 1, 2 to 13, 14 to 44 and 45 to 80. The clock is one second
// below the time the page names: 62 minutes are 3720 seconds and give 3719, 65 minutes give 3899.
void tst_mocktest_entry::sectionPages_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("clock");
    QTest::addColumn<QString>("heading");

    QTest::newRow("essay") << 1 << true << "AWA题目说明" << 1799
                           << "Analytical Writing Assessment Instructions";
    QTest::newRow("IR first") << 2 << true << "IR题目说明" << 1799 << "12 Questions";
    QTest::newRow("IR last") << 13 << true << "IR题目说明" << 1799 << "Time-30 minutes";
    QTest::newRow("Quant first") << 14 << true << "Quantitative题目说明" << 3719 << "31 Questions";
    QTest::newRow("Quant last") << 44 << true << "Quantitative题目说明" << 3719 << "Time-62 minutes";
    QTest::newRow("Verbal first") << 45 << true << "Verbal题目说明" << 3899 << "Verbal Section Instruction";
    QTest::newRow("Verbal last") << 80 << true << "Verbal题目说明" << 3899 << "Time-65 minutes";
    // Zero and 81 lie just outside the paper and have no page.
    QTest::newRow("zero") << 0 << false << "" << 0 << "";
    QTest::newRow("81") << 81 << false << "" << 0 << "";
}

void tst_mocktest_entry::sectionPages()
{
    QFETCH(int, question);
    QFETCH(bool, exists);
    QFETCH(QString, title);
    QFETCH(int, clock);
    QFETCH(QString, heading);

    InstructionPages::SectionPage page;
    // The page is passed for filling in, so its fields are looked at only when the call reports
    // that there is a page.
    QCOMPARE(InstructionPages::sectionPageFor(question, &page), exists);
    if (!exists)
        return;
    QCOMPARE(page.title, title);
    QCOMPARE(page.clockSeconds, clock);
    QVERIFY(page.text.contains(heading));
    QVERIFY(page.text.endsWith(
        QStringLiteral("<p>Click<img src=':/image/next.png' align='absmiddle'/>to continue.</p>")));
}

void tst_mocktest_entry::generalPages()
{
    const char *const headings[13] = {
        "Welcome to Velora Test System",
        "ZELK Nondisclosure Agreement and General Terms of Use.",
        "School Selection",
        "Differences between Velora Test System and the ZELK Exam",
        "Tutorial",
        "Navigation",
        "Analytical Writing Assessment Question",
        "Multiple-Choice Questions",
        "Multiple-Choice Questions with Passages",
        "Timing and Breaks",
        "Scoring Information",
        "Test Center Rules",
        "If You Need Assistance",
    };
    // Pages count from 1 and the array from 0, hence page - 1. The heading is searched for within
    // the text because the first page has a notice in front of it.
    for (int page = 1; page <= 13; ++page) {
        QCOMPARE(InstructionPages::generalTitle(page), QStringLiteral("ZELK考试说明(%1)").arg(page));
        const QString text = InstructionPages::generalText(page);
        QVERIFY2(text.contains(QStringLiteral("<p align='center'><strong>")
                               + QString::fromUtf8(headings[page - 1])),
                 qPrintable(QString::number(page)));
        QVERIFY(text.endsWith(QStringLiteral("to continue.</p>")));
        QVERIFY(!text.contains(QLatin1String("@@")));
    }
    QVERIFY(InstructionPages::generalText(1).startsWith(QStringLiteral("<p><strong>请先阅读：")));
    // A page outside 1 to 13 gives an empty text and an empty title; both ends are tried, 0 and
    // 14.
    QVERIFY(InstructionPages::generalText(0).isEmpty());
    QVERIFY(InstructionPages::generalTitle(14).isEmpty());
}

// What the order choice offers for stored values of good and bad form. An empty or unknown kind is
// shown as order "1"; a choice that cannot be used falls back to the built-in orders, whose first
// questions are 1, 45 and 14.
void tst_mocktest_entry::orderPreselection_data()
{
    QTest::addColumn<QString>("storedKind");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("firstQuestion");

    const SectionOrders redone = parseSectionOrders(redonePaperChoice());
    QTest::newRow("built-in, kind 1") << "1"
                                      << "1"
                                      << "1" << 1;
    QTest::newRow("built-in, kind 2") << "2"
                                      << "1"
                                      << "2" << 45;
    QTest::newRow("built-in, kind 3") << "3"
                                      << "1"
                                      << "3" << 14;
    QTest::newRow("redone, kind 1") << "1" << redonePaperChoice() << "1" << redone[0][1];
    QTest::newRow("redone, kind 2") << "2" << redonePaperChoice() << "2" << redone[1][1];
    QTest::newRow("empty kind") << ""
                                << "1"
                                << "1" << 1;
    QTest::newRow("odd kind") << "7"
                              << "1"
                              << "1" << 1;
    // Three numbers are no set of orders, so kind "2" opens at the built-in 45.
    QTest::newRow("malformed choice") << "2"
                                      << "1,2,3"
                                      << "2" << 45;
    // Extra items after the 243rd do no harm: the paper keeps its own order, so the first question
    // is the redone one.
    QTest::newRow("choice past the end")
        << "3" << QString(redonePaperChoice() + ",99") << "3" << redone[2][1];
    QTest::newRow("choice with a trailing comma")
        << "2" << QString(redonePaperChoice() + ",") << "2" << redone[1][1];
    // section() counts from 0, so 0 to 241 leaves 242 of the 243 items. One too few makes the
    // whole text unusable, and kind "3" starts at the built-in 14.
    QTest::newRow("choice one item short")
        << "3" << redonePaperChoice().section(QLatin1Char(','), 0, 241) << "3" << 14;
}

void tst_mocktest_entry::orderPreselection()
{
    QFETCH(QString, storedKind);
    QFETCH(QString, choice);
    QFETCH(QString, selected);
    QFETCH(int, firstQuestion);

    connectRecordDatabase();
    QVERIFY(PaperStore::updatePaper(1, {{QStringLiteral("TestKind"), storedKind},
                                        {QStringLiteral("Choice"), choice}}));
    closeRecordDatabase();
    test_xuanze *screen = startPaper(QStringLiteral("Paper untouched"));
    QVERIFY(screen);
    // A button does not tell which picture it shows, so the icons are compared as images of the
    // same size. Exactly the selected button must match.
    const QImage selectedIcon = QIcon(QStringLiteral(":/image/radio_selected.png")).pixmap(30, 30).toImage();
    for (const char *name : {"1", "2", "3"}) {
        QPushButton *button = namedButton(screen, name);
        QVERIFY(button);
        QCOMPARE(button->icon().pixmap(30, 30).toImage() == selectedIcon, selected == QLatin1String(name));
    }
    // Nothing is written by looking.
    QCOMPARE(paperValues(1).value(0).toString(), storedKind);

    // Pressed only after the stored kind was checked, so the check above speaks of opening the
    // screen alone.
    namedButton(screen, "nextButton")->click();
    QCOMPARE(ExamSession::questionNumber, firstQuestion);
    QVERIFY(openScreen<test_jieshao>());
    QVERIFY(!openScreen<test_xuanze>());
}

// A click on an order is written to the paper at once and moves the session's kind and active
// order with it; Next then only takes the first question of the order chosen last.
void tst_mocktest_entry::orderClicksStoredAtOnce()
{
    test_xuanze *screen = startPaper(QStringLiteral("Paper untouched"));
    QVERIFY(screen);
    namedButton(screen, "3")->click();
    // Read from the database and not from the session, which the next line checks on its own.
    QCOMPARE(paperValues(1).value(0).toString(), QStringLiteral("3"));
    QCOMPARE(ExamSession::testKind, QStringLiteral("3"));
    QVERIFY(ExamSession::activeOrder == defaultSectionOrders[2]);
    namedButton(screen, "1")->click();
    QCOMPARE(paperValues(1).value(0).toString(), QStringLiteral("1"));
    QCOMPARE(ExamSession::testKind, QStringLiteral("1"));
    QVERIFY(ExamSession::activeOrder == defaultSectionOrders[0]);
    namedButton(screen, "2")->click();
    namedButton(screen, "nextButton")->click();
    QCOMPARE(ExamSession::questionNumber, 45);
    // Other papers keep their kind.
    QCOMPARE(paperValues(3).value(0).toString(), QStringLiteral("2"));
    QCOMPARE(paperValues(4).value(0).toString(), QStringLiteral("3"));
}

// Ending at the order choice forgets the session but not the click: order "2" was stored before
// End was pressed and stays stored.
void tst_mocktest_entry::orderEndKeepsChoice()
{
    test_xuanze *screen = startPaper(QStringLiteral("Paper untouched"));
    QVERIFY(screen);
    namedButton(screen, "2")->click();
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    namedButton(screen, "endButton")->click();
    QVERIFY(driver.hasHandled());
    QCOMPARE(driver.dialogText().contains(QStringLiteral("Are you sure you want to end the quiz?")), true);
    QVERIFY(openScreen<test_list>());
    QVERIFY(!openScreen<test_xuanze>());
    QCOMPARE(paperValues(1).value(0).toString(), QStringLiteral("2"));
    // The cleared session is what later screens take as no paper being open.
    QCOMPARE(ExamSession::testId, 0);
    QCOMPARE(ExamSession::questionNumber, 0);
    QVERIFY(ExamSession::testName.isEmpty());
}

// An order choice that could not read the paper's orders stores no order
// and opens nothing: a choice or Next on the held file reads them again and
// says so, after one wait each. Once the file is free, a choice reads them
// first (the stored order shows as chosen); the next choice is stored.
void tst_mocktest_entry::orderChoiceUnreadStoresNothing()
{
    auto *list = new test_list(nullptr);
    list->show();
    shortenBusyWait();
    const QStringList stored = recordFileContents();
    // A value that the start action must replace. The condition below waits for 3899, the clock of
    // a new attempt, to know that the list has done its own reading.
    ExamSession::clockSeconds = 77;
    // Taken once the start action has read the paper, as the order choice
    // reads it.
    const HeldFileOutcome opened = pressWhileFileTaken(
        RecordReadStep::Starting, [] { return ExamSession::clockSeconds == 3899; },
        [list] { QVERIFY(clickPaperAction(list, QStringLiteral("Paper untouched"), 6)); });
    QPointer<test_xuanze> choice = openScreen<test_xuanze>();
    QVERIFY(choice);
    const QString told =
        recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read);
    QCOMPARE(opened.boxes, 1);
    QVERIFY2(opened.lastBox.endsWith(told), qPrintable(opened.lastBox));
    QCOMPARE(opened.busyWaits, 1);
    // Two orders and Next are pressed in turn, each on a file held anew. Each press has to try the
    // reading again and tell of it once.
    for (const char *button : {"3", "nextButton", "2"}) {
        const HeldFileOutcome pressed =
            pressWhileFileHeld([&choice, button] { namedButton(choice, button)->click(); });
        QVERIFY2(pressed.boxes == 1 && pressed.lastBox.endsWith(told), button);
        QCOMPARE(pressed.busyWaits, 1);
    }
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("test_xuanze")});
    QCOMPARE(recordFileContents(), stored);

    // Free: the first choice reads the orders, the next one is stored.
    ExamSession::testKind = QStringLiteral("3");
    namedButton(choice, "2")->click();
    QCOMPARE(ExamSession::testKind, QStringLiteral("1"));
    QCOMPARE(recordFileContents(), stored);
    // The same button again, now with the orders known, so this click counts as a choice and is
    // written.
    namedButton(choice, "2")->click();
    QCOMPARE(paperValues(1).value(0).toString(), QStringLiteral("2"));
    QCOMPARE(ExamSession::testKind, QStringLiteral("2"));
    QVERIFY(ExamSession::activeOrder == defaultSectionOrders[1]);
}

// Each row gives the keys, the button that has the focus when the last key is pressed, and whether
// the section ends. Tab moves from NO to YES and a second Tab back, so Enter after two Tabs must
// not end anything.
void tst_mocktest_entry::endDialogKeysPressTheMarkedButton_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("focused"); // the button the keys leave marked
    QTest::addColumn<bool>("ended");
    // The dialog opens on NO: YES ends the section.
    QTest::newRow("Enter on NO") << QList<int>{Qt::Key_Return} << "NO" << false;
    QTest::newRow("Space on NO") << QList<int>{Qt::Key_Space} << "NO" << false;
    QTest::newRow("Tab, Enter on YES") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << "YES" << true;
    QTest::newRow("Tab, keypad Enter on YES") << QList<int>{Qt::Key_Tab, Qt::Key_Enter} << "YES" << true;
    QTest::newRow("Tab, Space on YES") << QList<int>{Qt::Key_Tab, Qt::Key_Space} << "YES" << true;
    QTest::newRow("Tab, Tab, Enter back on NO")
        << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << "NO" << false;
    QTest::newRow("Escape") << QList<int>{Qt::Key_Escape} << "NO" << false;
}

// The keys press the button the candidate sees marked, the focused one:
// never a default button elsewhere. The dialog opens on NO, and Escape
// counts as NO.
void tst_mocktest_entry::endDialogKeysPressTheMarkedButton()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, focused);
    QFETCH(bool, ended);
    QPointer<test_xuanze> screen = startPaper(QStringLiteral("Paper untouched"));
    QVERIFY(screen);
    QString marked;
    DialogDriver driver;
    // The steps run while the dialog is open and the click on End has not returned yet. It waits
    // for the dialog to be the active window first, as the keys depend on the focus.
    driver.run([&](QWidget *dialog) {
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        for (const int key : keys) {
            // Noted before each key, so after the loop it holds the button that the last key met.
            // After that key the dialog may be gone.
            auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
            if (button)
                marked = button->text();
            // The Enter key of the number pad is a different key from Return and comes with the
            // keypad modifier, as a real keyboard sends it.
            const Qt::KeyboardModifiers modifiers =
                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key(key),
                            modifiers);
        }
    });
    namedButton(screen, "endButton")->click();
    QVERIFY2(driver.hasHandled() && !driver.hasFailed(), qPrintable(driver.failure()));
    QCOMPARE(marked, focused);
    // No event loop runs between the steps of this test, so screens marked for later deletion are
    // deleted here, before the open ones are looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(openScreen<test_list>() != nullptr, ended);
    // The guarded pointer is tested first, because the screen no longer exists in the rows where
    // the section was ended.
    QCOMPARE(!screen.isNull() && screen->isVisible(), !ended);
    QCOMPARE(ExamSession::testId == 0, ended);
}

namespace {

// Reads the title from the screen itself, so the tests compare what is displayed and not what
// InstructionPages would return.
QString pageTitle(test_jieshao *screen)
{
    // The title is the first label of the panel.
    for (QLabel *label : screen->findChildren<QLabel *>()) {
        // Labels without a text are passed over, so an empty label in front of the title does no
        // harm.
        if (!label->text().isEmpty())
            return label->text();
    }
    return QString();
}

// Gives the page without its markup, so a phrase can be searched for even where tags would
// interrupt it. Without a browser the text is empty and such a search fails.
QString pageText(test_jieshao *screen)
{
    QTextBrowser *browser = screen->findChild<QTextBrowser *>();
    return browser ? browser->toPlainText() : QString();
}

} // namespace

void tst_mocktest_entry::rightButtonMenu_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("paper list") << "list";
    QTest::newRow("order choice") << "choice";
    QTest::newRow("instruction pages") << "pages";
}

// The right button opens the menu with about and quit on each of the three screens, and the left
// one must not. The window has to be exposed before the presses are sent.
void tst_mocktest_entry::rightButtonMenu()
{
    QFETCH(QString, screen);
    QWidget *widget = nullptr;
    if (screen == QLatin1String("list"))
        widget = new test_list(nullptr);
    else if (screen == QLatin1String("choice"))
        widget = new test_xuanze(nullptr);
    else
        widget = new test_jieshao(nullptr);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QCOMPARE(menuAfterPress(widget, Qt::LeftButton), QStringList());
    QCOMPARE(menuAfterPress(widget, Qt::RightButton),
             (QStringList{QStringLiteral("关于"), QStringLiteral("退出")}));
}

// The first question decides both the section page after the general pages and the screen behind
// it: 1 leads to the essay screen, 45 and 14 lead to the runner.
void tst_mocktest_entry::startRoadPages_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("clock");
    QTest::addColumn<bool>("essayScreen");

    QTest::newRow("order 1") << 1 << "AWA题目说明" << 1799 << true;
    QTest::newRow("order 2") << 45 << "Verbal题目说明" << 3899 << false;
    QTest::newRow("order 3") << 14 << "Quantitative题目说明" << 3719 << false;
}

// Walks the whole way of a new attempt with Next: general pages 1 to 13, the section page as
// number 14, then the first question.
void tst_mocktest_entry::startRoadPages()
{
    QFETCH(int, question);
    QFETCH(QString, title);
    QFETCH(int, clock);
    QFETCH(bool, essayScreen);

    ExamSession::position = 1;
    ExamSession::questionNumber = question;
    // A value that no section uses. It must last through the general pages, because the time of a
    // section starts with its own page.
    ExamSession::clockSeconds = 3;
    QPointer<test_jieshao> screen = new test_jieshao(nullptr);
    screen->show();
    QCOMPARE(ExamSession::introPage, 1);
    QCOMPARE(pageTitle(screen), QStringLiteral("ZELK考试说明(1)"));
    QVERIFY(pageText(screen).contains(QStringLiteral("Welcome to Velora Test System")));
    QVERIFY(namedButton(screen, "skipButton")->isVisible());

    QPushButton *next = namedButton(screen, "nextButton");
    // Page 1 is already open, so twelve presses lead to page 13.
    for (int page = 2; page <= 13; ++page) {
        next->click();
        QCOMPARE(ExamSession::introPage, page);
        QCOMPARE(pageTitle(screen), QStringLiteral("ZELK考试说明(%1)").arg(page));
        QCOMPARE(ExamSession::clockSeconds, 3);
    }
    next->click();
    QCOMPARE(ExamSession::introPage, 14);
    QCOMPARE(pageTitle(screen), title);
    // The clock is set as the section page appears and must still have this value after the next
    // screen has opened.
    QCOMPARE(ExamSession::clockSeconds, clock);
    QVERIFY(!namedButton(screen, "skipButton")->isVisible());
    QVERIFY(openScreen<test_jieshao>());

    next->click();
    // Carries out the pending deletion of the closed screen, so that the guarded pointer can show
    // that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(screen.isNull());
    QCOMPARE(openScreen<test_xiezuo>() != nullptr, essayScreen);
    QCOMPARE(openScreen<test>() != nullptr, !essayScreen);
    QCOMPARE(ExamSession::clockSeconds, clock);
}

// Skip jumps from any general page to the section page, not past it: the candidate still sees the
// instructions of the section and gets its time.
void tst_mocktest_entry::skipGoesToSectionPage()
{
    ExamSession::position = 1;
    ExamSession::questionNumber = 45;
    test_jieshao *screen = new test_jieshao(nullptr);
    screen->show();
    namedButton(screen, "nextButton")->click();
    namedButton(screen, "nextButton")->click();
    QCOMPARE(ExamSession::introPage, 3);
    namedButton(screen, "skipButton")->click();
    QCOMPARE(ExamSession::introPage, 14);
    QCOMPARE(pageTitle(screen), QStringLiteral("Verbal题目说明"));
    QCOMPARE(ExamSession::clockSeconds, 3899);
    QVERIFY(!namedButton(screen, "skipButton")->isVisible());
    namedButton(screen, "nextButton")->click();
    QVERIFY(openScreen<test>());
    QVERIFY(!openScreen<test_jieshao>());
}

// Between two sections the general pages are left out. Place and question differ outside order
// "1": in order "2" the questions 2 to 13 start at place 68, and in order "3" Verbal follows the
// 31 Quant questions at place 32.
void tst_mocktest_entry::sectionChangePage_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("clock");
    QTest::addColumn<bool>("opensRunner");

    QTest::newRow("order 1 to Quant") << 14 << 14 << "Quantitative题目说明" << 3719 << true;
    QTest::newRow("order 1 to Verbal") << 45 << 45 << "Verbal题目说明" << 3899 << true;
    QTest::newRow("order 2 to IR") << 68 << 2 << "IR题目说明" << 1799 << true;
    QTest::newRow("order 3 to Verbal") << 32 << 45 << "Verbal题目说明" << 3899 << true;
    // Question 0 has no section page, so the screen falls back to the first general page, leaves
    // the clock at 7 and goes on to page 2 on Next.
    QTest::newRow("no such question") << 40 << 0 << "ZELK考试说明(1)" << 7 << false;
}

void tst_mocktest_entry::sectionChangePage()
{
    QFETCH(int, position);
    QFETCH(int, question);
    QFETCH(QString, title);
    QFETCH(int, clock);
    QFETCH(bool, opensRunner);

    ExamSession::position = position;
    ExamSession::questionNumber = question;
    ExamSession::clockSeconds = 7;
    test_jieshao *screen = new test_jieshao(nullptr);
    screen->show();
    QCOMPARE(pageTitle(screen), title);
    QCOMPARE(ExamSession::clockSeconds, clock);
    // Skip belongs to the general pages, so it shows only where no section page was found.
    QCOMPARE(namedButton(screen, "skipButton")->isVisible(), !opensRunner);
    namedButton(screen, "nextButton")->click();
    // The page counter goes from 1 to 2 in both cases; whether that opens the runner or the next
    // general page depends on what was shown first.
    QCOMPARE(ExamSession::introPage, 2);
    QCOMPARE(openScreen<test>() != nullptr, opensRunner);
    QCOMPARE(openScreen<test_jieshao>() != nullptr, !opensRunner);
}

// End opens the screen named by the list origin. The names differ from the class names in their
// capitals, so the two columns cannot be merged. The report is not a place End returns to, and the
// instruction screen is what stays open.
void tst_mocktest_entry::endReturnsToOrigin_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("opens");

    QTest::newRow("paper list") << "test_List"
                                << "test_list";
    QTest::newRow("wrong-answer book") << "test_Ctb"
                                       << "test_ctb";
    QTest::newRow("collection book") << "test_Scb"
                                     << "test_scb";
    QTest::newRow("score report") << "test_Pingfen"
                                  << "test_jieshao";
}

void tst_mocktest_entry::endReturnsToOrigin()
{
    QFETCH(QString, origin);
    QFETCH(QString, opens);

    ExamSession::listOrigin = origin;
    ExamSession::testId = 3;
    ExamSession::testName = QStringLiteral("Paper all done");
    // The place texts are filled so that the test can see them cleared along with the paper's id
    // and name.
    ExamSession::location = QStringLiteral("3");
    ExamSession::locationTotal = QStringLiteral("31");
    ExamSession::position = 14;
    ExamSession::questionNumber = 14;
    test_jieshao *screen = new test_jieshao(nullptr);
    screen->show();
    namedButton(screen, "nextButton")->click(); // the runner opens ...
    closeEveryScreen();
    screen = new test_jieshao(nullptr); // ... and comes back at a section end
    screen->show();
    // A counter in the middle of the pages, which End must put back to 1 so the next paper starts
    // at its first page.
    ExamSession::introPage = 9;

    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    namedButton(screen, "endButton")->click();
    QVERIFY(driver.hasHandled());
    QCOMPARE(ExamSession::introPage, 1);
    const QList<QWidget *> screens = openScreens();
    // Counted before first() is used, which needs a list that is not empty.
    QCOMPARE(screens.size(), 1);
    QCOMPARE(QString::fromLatin1(screens.first()->metaObject()->className()), opens);
    QCOMPARE(ExamSession::testId, 0);
    QCOMPARE(ExamSession::questionNumber, 0);
    QVERIFY(ExamSession::testName.isEmpty());
    QVERIFY(ExamSession::location.isEmpty());
    QVERIFY(ExamSession::locationTotal.isEmpty());
}

void tst_mocktest_entry::endNoChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("NO") << "NO";
    QTest::newRow("escape") << "escape";
    QTest::newRow("help, then Close") << "help";
}

// Goes to page 3 of a paper started in order "3", opens a dialog and leaves it without a YES.
// Screen, page, session and stored kind must then be what they were.
void tst_mocktest_entry::endNoChangesNothing()
{
    QFETCH(QString, how);

    test_xuanze *choice = startPaper(QStringLiteral("Paper untouched"));
    QVERIFY(choice);
    namedButton(choice, "3")->click();
    namedButton(choice, "nextButton")->click();
    test_jieshao *pages = openScreen<test_jieshao>();
    QVERIFY(pages);
    namedButton(pages, "nextButton")->click();
    namedButton(pages, "nextButton")->click();

    DialogDriver driver;
    if (how == QLatin1String("NO"))
        driver.clickButton(QStringLiteral("NO"));
    else if (how == QLatin1String("help"))
        driver.clickButton(QStringLiteral("Close"));
    else
        driver.pressEscape();
    namedButton(pages, how == QLatin1String("help") ? "helpButton" : "endButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());
    // The dialog may still be closing when the click returns, so the test waits until no modal
    // window is left before it counts the screens.
    QTRY_VERIFY(!QApplication::activeModalWidget());

    QCOMPARE(openScreens(), QList<QWidget *>{pages});
    QCOMPARE(ExamSession::introPage, 3);
    QCOMPARE(pageTitle(pages), QStringLiteral("ZELK考试说明(3)"));
    QCOMPARE(ExamSession::testId, 1);
    QCOMPARE(ExamSession::testKind, QStringLiteral("3"));
    QCOMPARE(ExamSession::questionNumber, 14);
    QCOMPARE(paperValues(1).value(0).toString(), QStringLiteral("3"));
}

// The same end as above, but inside a running event loop, where the screen is deleted while its
// own button click is still being handled. The other tests have no such loop and would not show
// trouble there.
void tst_mocktest_entry::endInRunningLoop()
{
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::position = 1;
    ExamSession::questionNumber = 1;
    QPointer<test_jieshao> screen = new test_jieshao(nullptr);
    screen->show();
    QPointer<QWidget> list;

    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "endButton")->click(); }));
    QVERIFY(driver.hasHandled());
    QVERIFY(screen.isNull());
    list = openScreen<test_list>();
    QVERIFY(list);
    QCOMPARE(openScreens().size(), 1);
}

// One row for each screen with the origin it would have been opened from. The screen is stored as
// an int and cast back, which spares its type a declaration as a column type. The runner gets
// question 2, since question 1 is the essay with a screen of its own.
void tst_mocktest_entry::escapeKeepsScreen_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("questionNumber");
    QTest::addColumn<QString>("listOrigin");

    QTest::newRow("home screen") << int(Screen::Home) << 1 << "test_List";
    QTest::newRow("paper list") << int(Screen::PaperList) << 1 << "test_List";
    QTest::newRow("order choice") << int(Screen::OrderChoice) << 1 << "test_List";
    QTest::newRow("instruction pages") << int(Screen::Instructions) << 45 << "test_List";
    QTest::newRow("runner") << int(Screen::Runner) << 2 << "test_List";
    QTest::newRow("essay") << int(Screen::Essay) << 1 << "test_List";
    QTest::newRow("score report") << int(Screen::ScoreReport) << 1 << "test_List";
    QTest::newRow("review list") << int(Screen::Review) << 1 << "test_List";
    QTest::newRow("analysis viewer") << int(Screen::AnalysisViewer) << 2 << "test_List";
    QTest::newRow("wrong-answer book") << int(Screen::WrongBook) << 1 << "test_Ctb";
    QTest::newRow("collection book") << int(Screen::CollectBook) << 1 << "test_Scb";
    QTest::newRow("practice list") << int(Screen::PracticeList) << 1 << "practice_List";
    QTest::newRow("practice runner") << int(Screen::PracticeRunner) << 1 << "practice_List";
    QTest::newRow("practice report") << int(Screen::PracticeReport) << 1 << "practice_List";
    QTest::newRow("practice review") << int(Screen::PracticeReview) << 1 << "practice_List";
    QTest::newRow("practice viewer") << int(Screen::PracticeViewer) << 1 << "practice_List";
    QTest::newRow("practice wrong-answer book") << int(Screen::PracticeWrongBook) << 1 << "practice_Ctb";
    QTest::newRow("practice collection book") << int(Screen::PracticeCollectBook) << 1 << "practice_Scb";
}

// Escape reaches the screen as a candidate would press it: through the
// widget with the keyboard focus, inside the running program.
void tst_mocktest_entry::escapeKeepsScreen()
{
    QFETCH(int, screen);
    QFETCH(int, questionNumber);
    QFETCH(QString, listOrigin);

    // Paper 2 serves all screens. It has 1234 seconds stored, a value different from the session's
    // 1500, so it can be told which of the two is in the database.
    ExamSession::testId = 2;
    ExamSession::testName = QStringLiteral("Paper partly done");
    ExamSession::testKind = QStringLiteral("1");
    ExamSession::activeOrder = defaultSectionOrders[0];
    ExamSession::position = questionNumber;
    ExamSession::questionNumber = questionNumber;
    ExamSession::clockSeconds = 1500;
    ExamSession::browseMode = 0;
    ExamSession::currentScreen.clear();
    ExamSession::listOrigin = listOrigin;

    QPointer<QWidget> shown = createScreen(Screen(screen));
    QVERIFY(shown);
    shown->show();
    const bool questionScreen = Screen(screen) == Screen::Runner || Screen(screen) == Screen::Essay;
    // The runner keeps its seconds with the place when it opens; the essay
    // screen writes nothing until the essay is stored.
    const QString keptSeconds =
        Screen(screen) == Screen::Runner ? QStringLiteral("1500") : QStringLiteral("1234");
    if (questionScreen) {
        QCOMPARE(paperValues(2).value(2).toString(), keptSeconds);
        // The clock runs on.
        ExamSession::clockSeconds = 1400;
    }
    QApplication::setActiveWindow(shown);
    auto *essayEditor = shown->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
    if (essayEditor) {
        essayEditor->setFocus();
        // Text that exists only in the editor, so it would be lost if Escape closed or rebuilt the
        // screen.
        essayEditor->setPlainText(QStringLiteral("Typed before Escape."));
    }

    QVERIFY(survivesInEventLoop([&] {
        // Escape is sent to the focused child first and then to the screen itself, because a child
        // such as an editor may take the key and hide what the screen would do with it.
        QWidget *target = shown->focusWidget() ? shown->focusWidget() : shown.data();
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(shown.data(), Qt::Key_Escape);
    }));
    QVERIFY(!shown.isNull());
    QVERIFY(shown->isVisible());
    // A screen that stayed visible but opened another one on Escape would pass the checks before
    // this one.
    QCOMPARE(openScreens().size(), 1);
    if (essayEditor)
        QCOMPARE(essayEditor->toPlainText(), QStringLiteral("Typed before Escape."));
    // Nothing was stored on the way.
    if (questionScreen)
        QCOMPARE(paperValues(2).value(2).toString(), keptSeconds);
}

// The window system's close (the title bar's button) runs the runner's
// close handling: the seconds left are kept for the continue action.
void tst_mocktest_entry::windowCloseStoresSecondsLeft()
{
    // The session a candidate would have in the middle of paper 2, which has 1234 seconds stored
    // in the fixture.
    ExamSession::testId = 2;
    ExamSession::testName = QStringLiteral("Paper partly done");
    ExamSession::testKind = QStringLiteral("1");
    ExamSession::activeOrder = defaultSectionOrders[0];
    ExamSession::position = 20;
    ExamSession::questionNumber = 20;
    ExamSession::clockSeconds = 2345;
    ExamSession::browseMode = 0;
    ExamSession::listOrigin = QStringLiteral("test_List");

    QPointer<QWidget> runner = createScreen(Screen::Runner);
    runner->show();
    QVERIFY(QTest::qWaitForWindowExposed(runner));
    // Differs from the clock at opening, so the stored value shows that the time is taken at the
    // close and not when the runner opened.
    ExamSession::clockSeconds = 1111; // the clock ran on
    QVERIFY(runner->windowHandle());
    // Closes the native window and not the widget, inside an event loop that can also carry out
    // the deletion checked in the next line.
    runInEventLoop([&] { runner->windowHandle()->close(); });
    QVERIFY(runner.isNull());
    QCOMPARE(paperValues(2).value(2).toString(), QStringLiteral("1111"));
    QVERIFY(openScreens().isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the test class with its Q_OBJECT stands in this source file and not in a header.
QTEST_MAIN(tst_mocktest_entry)
#include "tst_mocktest_entry.moc"
