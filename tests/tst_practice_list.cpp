/*
 * Drives the practice list screen the way a candidate would and compares what it shows, what it
 * leaves in the session and what it stores with a known record file. The fixture is built once and
 * put back before every test, so a redo in one test does not reach the next. A typical test opens
 * the list for a section, presses a cell's button or a tab, then looks at the table, at
 * ExamSession and at the open screens. Tests on a held file let a second holder take the record
 * file, so that the list's reads and writes meet a busy database.
 */
#include "app/homescreen.h"
#include "mocktest/paperlist.h"
#include "practice/practicelist.h"
#include "practice/practicerunner.h"
#include "results/practiceanalysisviewer.h"
#include "results/practicescorereport.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/practicefigures.h"
#include "store/practicesetstore.h"
#include "store/recorddatabase.h"
#include "store/recordfilestamp.h"
#include "ui/listtableview.h"
#include "ui/uistate.h"
#include "vocabulary/dictionary.h"
#include "vocabulary/worddrill.h"

#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/fixturetemplate.h"
#include "support/listviewdriver.h"
#include "support/debugcapture.h"
#include "support/processrecords.h"
#include "support/recordfileholder.h"
#include "support/heldrecordfile.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <memory>

using Practice = FixtureBuilder::Practice;

namespace {

// Column values for a question the candidate has already shown, in the form the fixture builder
// takes as overrides for a row.
QVariantMap shown(const QString &answer = QString(), const QString &truth = QString())
{
    // "已做" in Answered is what makes a row count as shown; storedTallyMatchesRowByRow compares
    // with the same text. An answer left empty still counts as shown.
    QVariantMap row{{QStringLiteral("Answered"), QStringLiteral("已做")},
                    {QStringLiteral("PersonalAnswer"), answer}};
    // Without a truth the TrueAnswer key is left out altogether, so the builder's own value
    // stands. "Math under way" depends on this: its answer "1/4" is expected to be right though no
    // truth is given here.
    if (!truth.isEmpty())
        row.insert(QStringLiteral("TrueAnswer"), truth);
    return row;
}

// Reading: untouched (5), under way (12: 4 shown, 3 right), finished with
// half shown, interleaved rows of set 1 after set 4, "@" alternatives.
// Writing: one set all shown. Math: two sets, one under way.
bool buildFixture(const QString &path)
{
    // The order of the addPracticeSet calls matters. The tests take the Reading sets for TestId 1
    // to 4 in this order and find set N at table row N - 1. Math is numbered on its own, so "Math
    // under way" is set 2 there. A set added in between would shift the ids and rows that the
    // tests name.
    FixtureBuilder bank(path);
    FixtureBuilder::PracticeOptions untouched;
    bank.addPracticeSet(Practice::Reading, QStringLiteral("Reading untouched"), untouched);

    // Questions 1 to 4 are shown and 1 to 3 are right, so the bar stands at 4/12 = 33 and the rate
    // at 3/12 = 25.0%. Question 7 has a mark, a note and a wrong count but no Answered value: it
    // does not count as shown, and it gives redoConfirmed something a redo has to keep.
    FixtureBuilder::PracticeOptions underWay;
    underWay.questionCount = 12;
    underWay.questions = {{1, shown(QStringLiteral("B"), QStringLiteral("B"))},
                          {2, shown(QStringLiteral("C"), QStringLiteral("C"))},
                          {3, shown(QStringLiteral("D"), QStringLiteral("D"))},
                          {4, shown(QStringLiteral("A"), QStringLiteral("B"))},
                          {7,
                           {{QStringLiteral("Collect"), QStringLiteral("收藏")},
                            {QStringLiteral("Note"), QStringLiteral("kept note")},
                            {QStringLiteral("Wrong"), QStringLiteral("2")}}}};
    bank.addPracticeSet(Practice::Reading, QStringLiteral("Reading under way"), underWay);

    // Question 1 is shown and right through the second alternative of "0.25@1/4"; question 2 gets
    // a key but no answer. The rows alone would give a bar of 1/2 = 50, so the expected 100 can
    // come only from the status "完成".
    FixtureBuilder::PracticeOptions finished;
    finished.questionCount = 2;
    finished.status = QStringLiteral("完成");
    finished.questions = {{1, shown(QStringLiteral("1/4"), QStringLiteral("0.25@1/4"))},
                          {2, {{QStringLiteral("TrueAnswer"), QStringLiteral("C")}}}};
    bank.addPracticeSet(Practice::Reading, QStringLiteral("Reading finished"), finished);

    // Shown rows stored out of number order: question 9, then question 4.
    FixtureBuilder::PracticeOptions outOfOrder;
    // Four questions here and question 9 inserted below make five rows, two of them shown. That
    // gives a bar of 2/5 = 40 and a rate of 1/5 = 20.0%, since only question 9 is right.
    outOfOrder.questionCount = 4;
    bank.addPracticeSet(Practice::Reading, QStringLiteral("Reading interleaved"), outOfOrder);
    // Rows of set 4 stored after the others: question 9 shown first, then 4 is
    // raised by its own row below.
    bank.exec(QStringLiteral("insert into TestContext_R (AnswerId, TestId, Q_number, TrueAnswer, Answered, "
                             "PersonalAnswer) values (900, 4, 9, 'A', '已做', 'A')"));
    // This changes a row in place, so question 2 keeps its early position in the table while
    // question 9 stays the last shown row of the set in storage order. Continue is expected to go
    // by that position, not by which row was written last.
    bank.exec(QStringLiteral("update TestContext_R set Answered = '已做', PersonalAnswer = 'E' "
                             "where TestId = 4 and Q_number = 2"));
    // A row of set 1 stored after set 4's rows.
    bank.exec(QStringLiteral("insert into TestContext_R (AnswerId, TestId, Q_number, TrueAnswer, Answered, "
                             "PersonalAnswer) values (901, 1, 6, 'B', '', '')"));

    // Both questions are shown and one is right: bar 2/2 = 100, rate 1/2 = 50.0%. No status is set
    // here, yet the tests expect report and browse for this set, so a set with every row shown is
    // offered like a finished one.
    FixtureBuilder::PracticeOptions allShown;
    allShown.questionCount = 2;
    allShown.questions = {{1, shown(QStringLiteral("B"), QStringLiteral("B"))},
                          {2, shown(QStringLiteral("A"), QStringLiteral("C"))}};
    bank.addPracticeSet(Practice::Writing, QStringLiteral("Writing all shown"), allShown);

    bank.addPracticeSet(Practice::Math, QStringLiteral("Math untouched"));
    FixtureBuilder::PracticeOptions mathUnderWay;
    mathUnderWay.questionCount = 4;
    // Only the last of four questions is shown, and it is right, so bar and rate are both 1/4 =
    // 25.
    mathUnderWay.questions = {{4, shown(QStringLiteral("1/4"))}};
    bank.addPracticeSet(Practice::Math, QStringLiteral("Math under way"), mathUnderWay);
    // The result is taken before the bank is closed, and it tells the fixture template whether the
    // whole build went through.
    const bool ok = bank.ok();
    bank.close();
    return ok;
}

// REPORT, ACTION, REDO: "start", "continue", "browse", "redo", "report" or
// "" for an empty cell.
QStringList rowActions(QAbstractItemView *table, int row)
{
    // Columns 2, 5 and 6 hold the buttons; 0 is the row number, 1 the name, 3 the bar and 4 the
    // rate. Tests that press a button pass these same column numbers to clickRowButton.
    return {rowAction(table, row, 2), rowAction(table, row, 5), rowAction(table, row, 6)};
}

// The bar is the share of shown rows among all rows of the set, as a whole number without the
// fraction: 4 of 12 reads 33.
int barValue(QAbstractItemView *table, int row)
{
    return cellProgress(table, row, 3);
}

// The rate sets right answers against all rows of the set, not against the shown ones: 3 right of
// 4 shown in a set of 12 reads "25.0%", not "75.0%".
QString rateText(QAbstractItemView *table, int row)
{
    return cellText(table, row, 4);
}

} // namespace

// Qt Test runs the private slots below as test functions. A slot ending in _data supplies the rows
// for the slot of the same name, and init and cleanup run around every one of those rows, so a row
// starts from a restored file just as a plain test does.
class tst_practice_list : public QObject
{
    Q_OBJECT
private slots:
    // These four names are reserved by Qt Test: the first two run once around the whole class,
    // init and cleanup around every test function and data row. Renaming one would turn it into an
    // ordinary test and leave its work undone at the right moment.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void setFigures_data();
    void setFigures();
    void storedTallyMatchesRowByRow();
    void tabsSwitchSections();
    void buttonsActOnTheShownSection();
    void quantTabKeepsFinerMathSection();
    void unknownSectionFormsNoStatement();
    void startOpensRunner();
    void continueResumesAtLastShownRow();
    void heldRecordFileOpensNothing_data();
    void heldRecordFileOpensNothing();
    void heldRecordFileListsNoSets_data();
    void heldRecordFileListsNoSets();
    void browseAndReportStartAtOne_data();
    void browseAndReportStartAtOne();
    void listTakenAfterFirstReadListedWhole_data();
    void listTakenAfterFirstReadListedWhole();
    void redoConfirmed();
    void redoRefreshThatFailsIsTold();
    void redoNotConfirmed_data();
    void redoNotConfirmed();
    void backReturnsHome();
    void escapeKeepsList();
    void toolBarWindows();
    void dictionaryClosesWithList_data();
    void dictionaryClosesWithList();

private:
    // Sets the session's section and shows a list for it. The list has no parent and the caller
    // does not delete it: it goes when it opens another screen or when cleanup closes what is
    // left. A test must not touch the pointer after such a press; those that need to know hold a
    // QPointer.
    practice_list *openList(const QString &section);
    // Reads one value from the record file on a connection of its own, so a test sees what was
    // stored and not what the screen remembers.
    QVariant value(const QString &sql, const QVariantList &values = {});

    // Created in initTestCase rather than with the object, so that its validity can be checked by
    // a QVERIFY before anything uses it.
    std::unique_ptr<TestEnvironment> environment;
    // Built once by buildFixture and restored in init, which spares the tests from filling the
    // tables again for every data row.
    FixtureTemplate fixture;
};

// The order counts: the environment has to be valid before the settings are applied to it and
// before the fixture is built inside it. A QVERIFY that fails returns at once, and Qt Test then
// skips the test functions.
void tst_practice_list::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    QVERIFY(fixture.build(*environment, buildFixture));
}

// Screens are closed before the environment they were opened in is let go.
void tst_practice_list::cleanupTestCase()
{
    closeEveryScreen();
    environment.reset();
}

// Session and interface state are static and outlive a test, so they are set back by hand along
// with the record file. Without this, a question number or list origin from one test could make
// the next one pass or fail for the wrong reason.
void tst_practice_list::init()
{
    resetProcessRecords();
    QVERIFY(fixture.restore());
    useScreenTestSettings(*environment);
    UiState::fullScreen = false;
    ExamSession::testId = 0;
    ExamSession::testName.clear();
    ExamSession::questionNumber = 1;
    ExamSession::listOrigin.clear();
}

// Runs after a failed test too, so a screen that a failed QVERIFY left open does not show up among
// the open screens of the next test.
void tst_practice_list::cleanup()
{
    closeEveryScreen();
}

// The section goes into the session before the list is constructed, because the list takes the
// section it shows from there and not from an argument.
practice_list *tst_practice_list::openList(const QString &section)
{
    ExamSession::section = section;
    auto *list = new practice_list(nullptr);
    list->show();
    return list;
}

// The bank is closed again before returning, so the helper keeps no connection to the record file
// while the test goes on pressing buttons.
QVariant tst_practice_list::value(const QString &sql, const QVariantList &values)
{
    FixtureBuilder bank(AppConfig::recordDbPath);
    const QVariant result = bank.scalar(sql, values);
    bank.close();
    return result;
}

// The row is the place in the table counted from 0, and bar and rate follow from the fixture's
// counts. Changing a question count or an answer in buildFixture means working these numbers out
// again.
void tst_practice_list::setFigures_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QStringList>("actions"); // REPORT, ACTION, REDO

    // 6 rows, none shown (the interleaved row of set 1 included).
    QTest::newRow("untouched") << "Reading" << 0 << "Reading untouched" << 0 << "0.0%"
                               << QStringList{"", "start", ""};
    // 4 of 12 rows shown gives 33, and 3 of 12 right gives 25.0%. A set begun but not finished
    // offers continue and redo, but no report.
    QTest::newRow("under way") << "Reading" << 1 << "Reading under way" << 33 << "25.0%"
                               << QStringList{"", "continue", "redo"};
    // "1/4" is right against "0.25@1/4"; the status forces the bar full.
    QTest::newRow("finished") << "Reading" << 2 << "Reading finished" << 100 << "50.0%"
                              << QStringList{"report", "browse", "redo"};
    // 5 rows, 2 shown (one stored after the others), 1 right.
    QTest::newRow("interleaved") << "Reading" << 3 << "Reading interleaved" << 40 << "20.0%"
                                 << QStringList{"", "continue", "redo"};
    // 2 of 2 rows shown fills the bar and 1 of 2 right gives 50.0%.
    QTest::newRow("writing") << "Writing and Language" << 0 << "Writing all shown" << 100 << "50.0%"
                             << QStringList{"report", "browse", "redo"};
    // The finer section name lists the same Math sets: row 0 is the first set the fixture adds for
    // Math.
    QTest::newRow("math untouched") << "Math _Calculator" << 0 << "Math untouched" << 0 << "0.0%"
                                    << QStringList{"", "start", ""};
    // The fill-in "1/4" of the last question is right against "0.25@1/4".
    QTest::newRow("math under way") << "Math" << 1 << "Math under way" << 25 << "25.0%"
                                    << QStringList{"", "continue", "redo"};
}

void tst_practice_list::setFigures()
{
    QFETCH(QString, section);
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(int, bar);
    QFETCH(QString, rate);
    QFETCH(QStringList, actions);

    practice_list *list = openList(section);
    ListTableView *table = list->currentTable();
    QVERIFY(table);
    // Checked before any cell is read, so that a list that came out too short fails here and not
    // on a cell that does not exist.
    QVERIFY(row < rowCountOf(table));
    QCOMPARE(cellText(table, row, 0), QString::number(row + 1));
    QCOMPARE(cellText(table, row, 1), name);
    QCOMPARE(barValue(table, row), bar);
    QCOMPARE(rateText(table, row), rate);
    QCOMPARE(rowActions(table, row), actions);
    // Opening the list is enough to record where the candidate came from; no button has been
    // pressed at this point. backReturnsHome checks that leaving clears it again.
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("practice_List"));
    QCOMPARE(UiState::menuMode, 0);
}

// The grouped reads of the practice list give what a pass over every row
// gives, for every set alone too, also for NULLs, ids that are no set's,
// alternatives and answers holding the separator.
void tst_practice_list::storedTallyMatchesRowByRow()
{
    {
        // The extra rows go in through a bank that is closed, and whose scope ends, before the
        // application's own connection is opened below.
        FixtureBuilder bank(AppConfig::recordDbPath);
        const QString insert = QStringLiteral("insert into %1 (AnswerId, TestId, Q_number, Answered, "
                                              "PersonalAnswer, TrueAnswer) values (?, ?, ?, ?, ?, ?)");
        const QVariant null;
        for (const QString &table : {QStringLiteral("TestContext_R"), QStringLiteral("TestContext_M")}) {
            // The same nine rows go into the Reading and the Math table, while Writing is compared
            // on the plain fixture. Among them are an answer that itself holds "@", an answer "1"
            // that is only the beginning of the key "10", and nulls in each of the three answer
            // columns.
            QVERIFY(bank.exec(insert.arg(table), {950, 2, 13, "已做", "A@B", "A@B@C"}));
            QVERIFY(bank.exec(insert.arg(table), {951, 2, 14, null, "C", "A@B@C"}));
            QVERIFY(bank.exec(insert.arg(table), {952, 2, 15, "已做", null, "A"}));
            QVERIFY(bank.exec(insert.arg(table), {953, 2, 16, "已做", "1", "10"}));
            QVERIFY(bank.exec(insert.arg(table), {954, 2, 17, "已做", "B", null}));
            // A null TestId reads as 0 through toInt, so in the pass over the rows it falls
            // together with the row whose TestId is 0. The grouped read has to put both under the
            // same key, or the sizes or totals compared below would differ.
            QVERIFY(bank.exec(insert.arg(table), {955, null, 1, "已做", "A", "A"}));
            QVERIFY(bank.exec(insert.arg(table), {956, 0, 1, "已做", "A", "A"}));
            QVERIFY(bank.exec(insert.arg(table), {957, -3, 1, "已做", "A", "A"}));
            QVERIFY(bank.exec(insert.arg(table), {958, "3", 3, "已做", "B", "0.25@B"}));
        }
        bank.close();
    }
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());
    for (PracticeSection section :
         {PracticeSection::Reading, PracticeSection::Writing, PracticeSection::Math}) {
        const PracticeTables tables = practiceTables(section);
        PaperTally expected;
        // The expected tally is built here from the raw rows, one at a time, with Answered
        // compared and ids converted in C++. The grouped read is thus measured against a separate
        // way of counting.
        QSqlQuery query(AppConfig::database);
        QVERIFY(query.exec(QStringLiteral("select TestId, Answered, PersonalAnswer, TrueAnswer from %1 "
                                          "order by rowid")
                               .arg(questionTableName(tables.questionTable))));
        while (query.next())
            addPracticeRows(expected, query.value(0).toInt(),
                            query.value(1).toString() == QStringLiteral("已做"), query.value(2).toString(),
                            query.value(3).toString(), 1);
        // Ends the select before the store's own reads run on the record database.
        query.finish();

        const PaperTally stored = *PracticeSetStore::tallySets(tables);
        // An empty tally would let the loop below pass without comparing anything. The equal sizes
        // checked next rule out ids that appear only in the stored tally, which a loop over the
        // expected keys would miss.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(stored.size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // Every id is compared twice: as its entry in the tally of all sets and as the tally
            // asked for that set alone. The single form has to agree for odd ids such as 0 and -3
            // too.
            for (const PaperCounts &counts :
                 {stored.value(it.key()), *PracticeSetStore::tallySet(tables, it.key())}) {
                QCOMPARE(counts.total, it.value().total);
                QCOMPARE(counts.answered, it.value().answered);
                QCOMPARE(counts.correct, it.value().correct);
            }
        }
    }
    closeRecordDatabase();
}

void tst_practice_list::tabsSwitchSections()
{
    practice_list *list = openList(QStringLiteral("Reading"));
    ListTableView *table = list->currentTable();
    QCOMPARE(rowCountOf(table), 4);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    auto *reading = list->findChild<QToolButton *>(QStringLiteral("readingTab"));
    auto *writing = list->findChild<QToolButton *>(QStringLiteral("writingTab"));
    auto *math = list->findChild<QToolButton *>(QStringLiteral("mathTab"));
    QVERIFY(reading && writing && math);
    // The active tab is told by a piece of its style sheet and the others by "transparent", so a
    // change to these styles has to be made here as well.
    QVERIFY(reading->styleSheet().contains(QStringLiteral("10%);}")));
    QVERIFY(math->styleSheet().contains(QStringLiteral("transparent")));

    // The spy is attached after the list was opened, so that first filling is not counted and each
    // switch of section adds one.
    QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
    math->click();
    QCOMPARE(ExamSession::section, QStringLiteral("Math"));
    // The same table shows the other section's sets.
    QCOMPARE(list->currentTable(), table);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(rowCountOf(table), 2);
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("Math under way"));
    // A table shown again takes no selection; its numbers stand at the left.
    QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(table->model()->index(1, 0).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignVCenter));
    QVERIFY(math->styleSheet().contains(QStringLiteral("10%);}")));
    QVERIFY(reading->styleSheet().contains(QStringLiteral("transparent")));

    writing->click();
    QCOMPARE(ExamSession::section, QStringLiteral("Writing and Language"));
    QCOMPARE(rowCountOf(list->currentTable()), 1);

    // Back and forth: every click runs once, one table stays.
    for (int i = 0; i < 5; ++i) {
        reading->click();
        math->click();
    }
    // One reset for the first click on Math, one for Writing and 5 x 2 from the loop make 12. A
    // click handled twice, or a connection added again at each switch, would raise the number.
    QCOMPARE(resets.count(), 12);
    QCOMPARE(list->findChildren<ListTableView *>().size(), 1);
    QCOMPARE(rowCountOf(list->currentTable()), 2);
}

// After a switch, row N's button acts on row N of the new section.
void tst_practice_list::buttonsActOnTheShownSection()
{
    practice_list *list = openList(QStringLiteral("Reading"));
    list->findChild<QToolButton *>(QStringLiteral("mathTab"))->click();
    QCOMPARE(rowActions(list->currentTable(), 1), (QStringList{"", "continue", "redo"}));
    QVERIFY(survivesInEventLoop([&] { clickRowButton(list->currentTable(), 1, 5); }));
    QCOMPARE(ExamSession::testId, 2);
    // The name decides here: row 1 of Reading is also set 2, so the id alone could not show that
    // the button acts on the Math set.
    QCOMPARE(ExamSession::testName, QStringLiteral("Math under way"));
    QVERIFY(openScreen<practice>());
}

void tst_practice_list::quantTabKeepsFinerMathSection()
{
    practice_list *list = openList(QStringLiteral("Math _Calculator"));
    ListTableView *table = list->currentTable();
    // Pressing the tab of the section group already shown must not load the list again, and must
    // not shorten the section to plain "Math"; the spy and the section check cover one each.
    QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
    auto *math = list->findChild<QToolButton *>(QStringLiteral("mathTab"));
    QVERIFY(math->styleSheet().contains(QStringLiteral("10%);}")));
    math->click();
    QCOMPARE(ExamSession::section, QStringLiteral("Math _Calculator"));
    QCOMPARE(list->currentTable(), table);
    QCOMPARE(resets.count(), 0);
}

void tst_practice_list::unknownSectionFormsNoStatement()
{
    // The section text comes close to a table name and carries a second statement. It has to match
    // no known section: no rows, no active tab, but still the seven columns of an ordinary list.
    practice_list *list = openList(QStringLiteral("Math; drop table Practice_M"));
    QCOMPARE(rowCountOf(list->currentTable()), 0);
    QCOMPARE(list->currentTable()->model()->columnCount(), 7);
    for (const char *name : {"readingTab", "writingTab", "mathTab"})
        QVERIFY(list->findChild<QToolButton *>(QLatin1String(name))
                    ->styleSheet()
                    .contains(QStringLiteral("transparent")));
    // Both Math sets are still stored, so the text in the section did not reach the database as a
    // statement.
    QCOMPARE(value(QStringLiteral("select count(*) from Practice_M")).toInt(), 2);
    // A tab still leads to a known section.
    list->findChild<QToolButton *>(QStringLiteral("readingTab"))->click();
    QCOMPARE(rowCountOf(list->currentTable()), 4);
}

void tst_practice_list::startOpensRunner()
{
    practice_list *list = openList(QStringLiteral("Reading"));
    // The pointer turns null when the list is destroyed, which shows that opening the runner also
    // ends the list.
    QPointer<practice_list> guard(list);
    // A question number left over from another set. Start has to put it back to 1, or an untouched
    // set would open at question 9.
    ExamSession::questionNumber = 9;
    QVERIFY(survivesInEventLoop([&] { clickRowButton(list->currentTable(), 0, 5); }));
    QVERIFY(!guard);
    QCOMPARE(ExamSession::testId, 1);
    QCOMPARE(ExamSession::testName, QStringLiteral("Reading untouched"));
    QCOMPARE(ExamSession::questionNumber, 1);
    QVERIFY(openScreen<practice>());
}

void tst_practice_list::continueResumesAtLastShownRow()
{
    practice_list *list = openList(QStringLiteral("Reading"));
    QVERIFY(survivesInEventLoop([&] { clickRowButton(list->currentTable(), 3, 5); }));
    QCOMPARE(ExamSession::testId, 4);
    QCOMPARE(ExamSession::testName, QStringLiteral("Reading interleaved"));
    // Question 2 was marked in place (stored earlier); question 9 was stored
    // last, so the run resumes there.
    QCOMPARE(ExamSession::questionNumber, 9);
    QVERIFY(openScreen<practice>());
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("practice_List"));
}

// While another program holds the record file past the wait, the list's
// actions read nothing they cannot read into the session: the candidate is
// told after one wait, no screen opens (Continue at the first question
// would pass for where the set stood), and a redo clears nothing.
void tst_practice_list::heldRecordFileOpensNothing_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("redo");
    QTest::newRow("Continue") << "Reading" << 3 << 5 << false;
    QTest::newRow("Start") << "Reading" << 0 << 5 << false;
    QTest::newRow("browse") << "Writing and Language" << 0 << 5 << false;
    QTest::newRow("report") << "Writing and Language" << 0 << 2 << false;
    QTest::newRow("redo") << "Reading" << 1 << 6 << true;
}

void tst_practice_list::heldRecordFileOpensNothing()
{
    QFETCH(QString, section);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, redo);
    // The shorter wait keeps the test quick; the press still has to wait out one busy period
    // before it gives up.
    shortenBusyWait();
    practice_list *list = openList(section);
    // Taken while the file is free and compared after the holder's scope has ended, since the file
    // cannot be counted on to be readable in between.
    const QStringList stored = recordFileContents();
    ExamSession::questionNumber = 7;
    {
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        // The answers are queued before the press because the boxes come up while clickRowButton
        // is still running. A redo needs two: the confirmation, then the failure.
        DialogDriver driver;
        if (redo)
            driver.clickButton(QStringLiteral("btnOk")); // 确定
        driver.clickButton(QStringLiteral("btnOk"));
        DebugCapture capture;
        QVERIFY(clickRowButton(list->currentTable(), row, column));
        QCOMPARE(driver.handledCount(), redo ? 2 : 1);
        QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
        const RecordWrite busy = RecordWrite::failed(RecordFailure::Busy);
        const QString told = recordWriteFailureMessage(busy, redo ? RecordItem::Reset : RecordItem::Read);
        QVERIFY2(driver.dialogText().endsWith(told), qPrintable(driver.dialogText()));
        QCOMPARE(busyWaitsIn(capture), 1);
        // The list itself is still there and no other screen has joined it.
        QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_list")});
        // 7 was planted above, so a press that set the question number before finding the file
        // busy would show here. The redo row is left out of this check.
        if (!redo)
            QCOMPARE(ExamSession::questionNumber, 7);
    }
    QCOMPARE(recordFileContents(), stored);
}

void tst_practice_list::heldRecordFileListsNoSets_data()
{
    QTest::addColumn<QString>("tab"); // empty: the list opened on a held file
    QTest::newRow("opened") << QString();
    QTest::newRow("Quant tab") << "mathTab";
    QTest::newRow("Prep tab") << "writingTab";
}

void tst_practice_list::heldRecordFileListsNoSets()
{
    QFETCH(QString, tab);
    shortenBusyWait();
    // A null list means that the opening itself is to meet the held file. Otherwise the list is
    // filled first, so that the check for no rows at the end shows that old rows were taken away.
    practice_list *list = tab.isEmpty() ? nullptr : openList(QStringLiteral("Reading"));
    if (list)
        QVERIFY(list->currentTable()->model()->rowCount() > 0);
    const QStringList stored = recordFileContents();
    {
        // The connection is opened while the file is still free, so the one wait counted below
        // does not come from opening it here.
        connectRecordDatabase();
        QVERIFY(openRecordDatabase());
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        DialogDriver driver;
        driver.clickButton(QStringLiteral("btnOk"));
        DebugCapture capture;
        if (list)
            part<QToolButton>(list, tab)->click();
        else
            list = openList(QStringLiteral("Reading"));
        // Polled with the event loop running, as the box may come up only after the click or the
        // opening has returned.
        QTRY_VERIFY(driver.hasHandled());
        QCOMPARE(driver.handledCount(), 1);
        QVERIFY2(driver.dialogText().endsWith(
                     recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read)),
                 qPrintable(driver.dialogText()));
        // The opening stops at the first read that fails.
        QCOMPARE(busyWaitsIn(capture), 1);
        // No rows of another section, nor an empty list taken for the truth
        // without a word.
        QCOMPARE(list->currentTable()->model()->rowCount(), 0);
    }
    QCOMPARE(recordFileContents(), stored);
}

void tst_practice_list::browseAndReportStartAtOne_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("browse") << 5;
    QTest::newRow("report") << 2;
}

void tst_practice_list::browseAndReportStartAtOne()
{
    QFETCH(int, column);
    practice_list *list = openList(QStringLiteral("Writing and Language"));
    // A leftover number again: browse and report both start at question 1, whatever question was
    // open before.
    ExamSession::questionNumber = 7;
    QVERIFY(survivesInEventLoop([&] { clickRowButton(list->currentTable(), 0, column); }));
    QCOMPARE(ExamSession::questionNumber, 1);
    QCOMPARE(ExamSession::testName, QStringLiteral("Writing all shown"));
    if (column == 2)
        QVERIFY(openScreen<practice_pingfen>());
    else
        QVERIFY(openScreen<practice_jiexi>());
}

void tst_practice_list::redoConfirmed()
{
    practice_list *list = openList(QStringLiteral("Reading"));
    ListTableView *table = list->currentTable();
    QCOMPARE(rowAction(table, 1, 6), QStringLiteral("redo"));
    // The two spies separate a rebuilt list from a changed row: a redo may announce changed data
    // but must not reset the model.
    QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(table->model(), &QAbstractItemModel::dataChanged);
    // The answers of all other Reading sets joined into one text, to be compared after the redo. A
    // redo that left out the condition on the set would change it.
    const QVariant otherBefore = value(QStringLiteral(
        "select group_concat(PersonalAnswer || Answered, ',') from TestContext_R where TestId <> 2"));

    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    QVERIFY(clickRowButton(table, 1, 6));
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().contains(QStringLiteral("确定删除此套题目的做题记录重新做题？")));

    QCOMPARE(ExamSession::testId, 2);
    QCOMPARE(ExamSession::questionNumber, 1);
    // The ifnull calls let null and empty text both pass as cleared; a bare comparison with null
    // would count no row and hide nothing of use about how the column was emptied.
    QCOMPARE(value(QStringLiteral("select count(*) from TestContext_R where TestId = 2 and "
                                  "(ifnull(PersonalAnswer, '') <> '' or ifnull(Answered, '') <> '' "
                                  "or ifnull(Time, '') <> '')"))
                 .toInt(),
             0);
    // Wrong counts, marks and notes stay.
    QCOMPARE(value(QStringLiteral("select Collect || '|' || Note || '|' || Wrong from TestContext_R "
                                  "where TestId = 2 and Q_number = 7"))
                 .toString(),
             QStringLiteral("收藏|kept note|2"));
    QCOMPARE(value(QStringLiteral("select group_concat(PersonalAnswer || Answered, ',') from TestContext_R "
                                  "where TestId <> 2")),
             otherBefore);
    QCOMPARE(ExamSession::section, QStringLiteral("Reading"));
    // The set's row changed; the list was not built again.
    QCOMPARE(list->currentTable(), table);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(barValue(table, 1), 0);
    QCOMPARE(rowActions(table, 1), (QStringList{"", "start", ""}));
    QCOMPARE(rowActions(table, 2), (QStringList{"report", "browse", "redo"}));
    QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(table->model()->index(2, 0).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignLeft | Qt::AlignVCenter));
    QVERIFY(!changes.isEmpty());
    // A change may cover row 1, the set that was redone, or column 0, whose numbers change their
    // alignment. Anything wider would mean that other sets were touched too.
    for (const QList<QVariant> &change : qAsConst(changes)) {
        const bool oneRow = change.at(0).toModelIndex().row() == 1 && change.at(1).toModelIndex().row() == 1;
        const bool numbers =
            change.at(0).toModelIndex().column() == 0 && change.at(1).toModelIndex().column() == 0;
        QVERIFY(oneRow || numbers);
    }

    // Redo of a finished set empties its status.
    driver.clickButton(QStringLiteral("btnOk"));
    QVERIFY(clickRowButton(table, 2, 6));
    // The status has to go along with the answers: as it forces the bar full, a set keeping "完成"
    // would go on offering browse instead of start.
    QCOMPARE(value(QStringLiteral("select Status from Practice_R where TestId = 3")).toString(), QString());
    QCOMPARE(rowActions(table, 2), (QStringList{"", "start", ""}));

    // Row 1's button now starts its own set.
    QVERIFY(survivesInEventLoop([&] { clickRowButton(table, 1, 5); }));
    // The redo of row 2 in between concerned set 3, so the id has to come from this press and not
    // from what an earlier one left behind.
    QCOMPARE(ExamSession::testId, 2);
    QVERIFY(openScreen<practice>());
}

// A redo that was stored but whose row cannot be read again afterwards (the
// file taken in between) says so after one wait: the row's figures are not
// taken for the set's without a word.
void tst_practice_list::redoRefreshThatFailsIsTold()
{
    practice_list *list = openList(QStringLiteral("Reading"));
    ListTableView *table = list->currentTable();
    QCOMPARE(rowAction(table, 1, 6), QStringLiteral("redo"));
    shortenBusyWait();
    // Taken as the first read after the redo's writes starts.
    const quint64 ownChanges = RecordFileChanges::ownChangeCount();
    const HeldFileOutcome redo = pressWhileFileTaken(
        RecordReadStep::Starting, [ownChanges] { return RecordFileChanges::ownChangeCount() > ownChanges; },
        [table] { QVERIFY(clickRowButton(table, 1, 6)); });
    QCOMPARE(redo.boxes, 2); // 确定删除…, then the failure
    QVERIFY2(redo.lastBox.endsWith(
                 recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read)),
             qPrintable(redo.lastBox));
    QCOMPARE(redo.busyWaits, 1);
    // The redo itself was stored.
    QCOMPARE(value(QStringLiteral("select count(*) from TestContext_R where TestId = 2 and "
                                  "ifnull(Answered, '') <> ''"))
                 .toInt(),
             0);
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_list")});
}

// Another program that takes the record file just after the list's first
// read (as the list opens, or as a tab shows another section) finds the
// list reading and waits for it: the list shows every set with its name
// and figures, as on a free file, without a wait of its own and without a
// word.
void tst_practice_list::listTakenAfterFirstReadListedWhole_data()
{
    QTest::addColumn<QString>("tab"); // empty: as the list opens
    QTest::newRow("opened") << QString();
    QTest::newRow("Quant tab") << "mathTab";
}

void tst_practice_list::listTakenAfterFirstReadListedWhole()
{
    QFETCH(QString, tab);
    // A first list on the free file supplies the rows to compare with. It is read and closed
    // before the second list is opened, so the two do not share the file.
    practice_list *free = openList(QStringLiteral("Reading"));
    if (!tab.isEmpty())
        part<QToolButton>(free, tab)->click();
    const QList<QStringList> shown = shownRows(free->currentTable());
    QVERIFY(shown.size() >= 2);
    closeEveryScreen();
    shortenBusyWait();
    practice_list *list = tab.isEmpty() ? nullptr : openList(QStringLiteral("Reading"));
    // The file is asked for as a read ends, and no extra condition is given. The press is either
    // the tab click or the opening of the list itself.
    const HeldFileOutcome opened = pressWhileFileTaken(RecordReadStep::Ended, {}, [this, &list, &tab] {
        if (list)
            part<QToolButton>(list, tab)->click();
        else
            list = openList(QStringLiteral("Reading"));
        QVERIFY(QTest::qWaitForWindowExposed(list));
    });
    QCOMPARE(shownRows(list->currentTable()), shown);
    QVERIFY2(opened.boxes == 0, qPrintable(opened.lastBox));
    QCOMPARE(opened.busyWaits, 0);
    // The other program had its turn once the list was read.
    QVERIFY(opened.otherHeld);
}

void tst_practice_list::redoNotConfirmed_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("escape after an earlier yes") << "escape";
    QTest::newRow("window closed") << "close";
}

void tst_practice_list::redoNotConfirmed()
{
    QFETCH(QString, way);
    // The answer of an earlier box, planted here for all three ways. A redo that looked at this
    // value without a new answer being given would take a closed box for a yes.
    UiState::messageBoxResult = QStringLiteral("确定");
    practice_list *list = openList(QStringLiteral("Reading"));
    ListTableView *table = list->currentTable();
    // Set after the list is open, so a change to either value must come from the press. A redo
    // that is turned down leaves the session as it was.
    ExamSession::testId = 0;
    ExamSession::questionNumber = 5;

    DialogDriver driver;
    if (way == QLatin1String("cancel"))
        driver.clickButton(QStringLiteral("btnCancel"));
    else if (way == QLatin1String("escape"))
        driver.pressEscape();
    else
        driver.closeWindow();
    QVERIFY(clickRowButton(table, 2, 6));
    QVERIFY(driver.hasHandled());
    // Set 3 is the finished one, so both its status and its answer can show whether anything was
    // cleared.
    QCOMPARE(value(QStringLiteral("select Status from Practice_R where TestId = 3")).toString(),
             QStringLiteral("完成"));
    QCOMPARE(value(
                 QStringLiteral("select PersonalAnswer from TestContext_R where TestId = 3 and Q_number = 1"))
                 .toString(),
             QStringLiteral("1/4"));
    QCOMPARE(list->currentTable(), table);
    QCOMPARE(ExamSession::testId, 0);
    QCOMPARE(ExamSession::questionNumber, 5);
}

void tst_practice_list::backReturnsHome()
{
    practice_list *list = openList(QStringLiteral("Math"));
    // Planted so that the reset to 0 on the way back can be seen.
    ExamSession::testId = 3;
    QVERIFY(survivesInEventLoop([&] { namedButton(list, "backButton")->click(); }));
    QCOMPARE(ExamSession::testId, 0);
    QCOMPARE(ExamSession::listOrigin, QString());
    QCOMPARE(ExamSession::questionNumber, 1);
    QVERIFY(openScreen<MainWindow>());
    // The list was opened for Math, so "Reading" here comes from the home screen being opened
    // again.
    QCOMPARE(ExamSession::section, QStringLiteral("Reading"));
}

void tst_practice_list::escapeKeepsList()
{
    practice_list *list = openList(QStringLiteral("Reading"));
    QPointer<practice_list> guard(list);
    QTest::keyClick(list, Qt::Key_Escape);
    // Runs what the key press may have posted before the list is looked at, so a close that comes
    // late is noticed too.
    QCoreApplication::processEvents();
    QVERIFY(guard);
    QVERIFY(list->isVisible());
}

void tst_practice_list::toolBarWindows()
{
    practice_list *list = openList(QStringLiteral("Reading"));
    // The word drill: a new window on every click.
    namedButton(list, "beidanciButton")->click();
    namedButton(list, "beidanciButton")->click();
    int drills = 0;
    // Top-level widgets include hidden ones, hence the test for visibility; only word drill
    // windows that are on screen are counted.
    for (QWidget *widget : QApplication::topLevelWidgets())
        drills += qobject_cast<BeiDanCi *>(widget) && widget->isVisible() ? 1 : 0;
    QCOMPARE(drills, 2);

    // The update check runs modally until the candidate closes it (with no
    // service address set, its error box may come first).
    const auto closeUpdateCheck = [](QPushButton *button) {
        DialogDriver driver;
        driver.run([](QWidget *dialog) { dialog->close(); });
        button->click();
        QVERIFY(driver.hasHandled());
        QVERIFY(driver.dialogClass() == QLatin1String("UpDate")
                || driver.dialogClass() == QLatin1String("frmMessageBox"));
    };
    QPushButton *update = namedButton(list, "jcgxButton");
    QVERIFY(update);
    closeUpdateCheck(update);
    QVERIFY(list->isVisible());
    list->close();

    // The paper list offers the same update check.
    auto *papers = new test_list(nullptr);
    papers->show();
    QPushButton *check = namedButton(papers, "jcgxButton");
    QVERIFY(check);
    QCOMPARE(check->text(), QStringLiteral("  检查更新  "));
    closeUpdateCheck(check);
    QVERIFY(papers->isVisible());
}

void tst_practice_list::dictionaryClosesWithList_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("next");
    QTest::newRow("start opens the runner") << "Reading" << 0 << "practice";
    QTest::newRow("browse opens the viewer") << "Writing and Language" << 0 << "practice_jiexi";
}

// A dictionary opened from the list closes with it: the question screen
// the list opens does not take it over (only one opened from a question
// screen outlives its screen). That screen's own button opens one that
// follows it.
void tst_practice_list::dictionaryClosesWithList()
{
    QFETCH(QString, section);
    QFETCH(int, row);
    QFETCH(QString, next);
    // The dictionary gets the list as its parent, which is what ties its life to the list; the
    // question screen is to be the parent of the one opened at the end.
    practice_list *list = openList(section);
    namedButton(list, "zidianButton")->click();
    QPointer<Dictionary> dictionary = Dictionary::openWindow();
    QVERIFY(dictionary);
    QCOMPARE(dictionary->parentWidget(), list);

    QVERIFY(survivesInEventLoop([&] { clickRowButton(list->currentTable(), row, 5); }));
    // Objects given to deleteLater are destroyed through this event. Sending it here makes sure
    // that the list and its dictionary are really gone before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(openScreenClassNames(), QStringList{next});
    QVERIFY(!dictionary);
    QVERIFY(!Dictionary::openWindow());
    // The open flag has to drop together with the window; otherwise the next screen would go on
    // taking a dictionary for open.
    QCOMPARE(UiState::dictionaryOpen, 0);

    QWidget *screen = openScreens().value(0);
    QVERIFY(screen);
    namedButton(screen, "zidianButton")->click();
    QVERIFY(Dictionary::openWindow());
    QCOMPARE(Dictionary::openWindow()->parentWidget(), screen);
}

QTEST_MAIN(tst_practice_list)
#include "tst_practice_list.moc"
