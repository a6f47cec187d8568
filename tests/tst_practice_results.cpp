// The practice score report, review list and analysis viewer as screens:
// figures and cells from fixture sets, the row buttons, Back, the review
// list's jumps, and the viewer's navigation, marks, notes and dialogs.

#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/heldrecordfile.h"
#include "support/listviewdriver.h"
#include "support/localhttpserver.h"
#include "support/lookchecks.h"
#include "support/processrecords.h"
#include "support/recordfileholder.h"
#include "support/reporttables.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include "app/startup.h"
#include "feedback/errorreportform.h"
#include "platform/servicesettings.h"
#include "practice/practicelist.h"
#include "practice/practicerunner.h"
#include "question/questionview.h"
#include "results/practiceanalysisviewer.h"
#include "results/practicereviewlist.h"
#include "results/practicescorereport.h"
#include "rules/scoretally.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "ui/navigation.h"
#include "ui/uistate.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using Practice = FixtureBuilder::Practice;

namespace {

// Builds the columns of a question the candidate has been shown, "已做" (done). The time goes in as
// text, in seconds. An empty answer is allowed and means shown but left blank, which the screens
// tell apart from a question never shown.
QVariantMap answered(const QString &type, const QString &answer, const QString &truth, int seconds)
{
    return {{QStringLiteral("QuestionType"), type},
            {QStringLiteral("PersonalAnswer"), answer},
            {QStringLiteral("TrueAnswer"), truth},
            {QStringLiteral("Time"), QString::number(seconds)},
            {QStringLiteral("Answered"), QStringLiteral("已做")}};
}

// One column of a practice question row, read on a connection of its own.
QString stored(Practice section, int answerId, const char *column)
{
    // Reading through a second connection proves what reached the file, not what a screen still
    // remembers. Column and table names cannot be bound, so they are put into the statement's
    // text, while the id is bound. A NULL column comes back as an empty string, so "never written"
    // and "cleared" compare alike.
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    return bank
        .scalar(QStringLiteral("select %1 from %2 where AnswerId = ?")
                    .arg(QLatin1String(column), FixtureBuilder::practiceQuestionTable(section)),
                {answerId})
        .toString();
}

// Every figure the report shows, or anything else read from the set's
// rows: the counts and rates per type and each question's row with its
// mark. Empty when it shows none.
QStringList shownFigures(practice_pingfen *report)
{
    // Column 0 of the type table is left out because it holds the fixed names of the types, which
    // are no figures of the set. The cell ranges include both ends, hence columnCount() - 1 as the
    // last column.
    QStringList figures;
    auto *types = report->findChild<QTableWidget *>(QStringLiteral("typeTable"));
    for (int r = 0; types && r < types->rowCount(); ++r)
        figures << rowCells(types, r, 1, types->columnCount() - 1);
    for (int r = 0; r < rowCountOf(report->questionTable); ++r)
        figures << rowCells(report->questionTable, r, 0, 6) << markText(report->questionTable, r);
    // Blank cells are dropped, so a table with empty cells gives the same empty list as one
    // without rows. A "0" is kept: zeros shown for a set that was not read would therefore be
    // noticed by reportTakenAtItsRead.
    figures.removeAll(QString());
    return figures;
}

// Finds the note window by its object name among the visible top-level windows. The result is null
// when none is open, which viewerWithoutRow relies on.
QWidget *noteWindow()
{
    return visibleTopLevel(QStringLiteral("noteDialog"));
}

// Counts as well as finds the open forms, so a test can tell that a second press on the button
// opened no second one.
QList<ErrorReportForm *> openForms()
{
    return visibleWindows<ErrorReportForm>();
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function and each of its
// data rows. The screens get their set, section and question through the static members of
// ExamSession, so these are reset between rows. Tests that expect a screen to go away hold it in a
// QPointer, which turns null once the screen is destroyed.
class tst_practice_results : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reportFigures();
    void reportQuestionTable();
    void reportEmptySet_data();
    void reportEmptySet();
    void reportRowOpensItsQuestion_data();
    void reportRowOpensItsQuestion();
    void reportBack();
    void reportFitsTheScreen_data();
    void reportFitsTheScreen();

    void reviewTable();
    void reviewJumps_data();
    void reviewJumps();
    void reviewUnknownKindStays();
    void reviewBackOnEmptySet();
    void heldRecordFileToldOnOpening_data();
    void heldRecordFileToldOnOpening();
    void reportTakenAtItsRead_data();
    void reportTakenAtItsRead();

    void viewerWalksTheSet_data();
    void viewerWalksTheSet();
    void viewerStopsLoadingAfter154();
    void viewerHeaderPerSection_data();
    void viewerHeaderPerSection();
    void viewerMarksAndPane();
    void viewerFillIn();
    void viewerCollectRoundTrip();
    void viewerNoteRoundTrip();
    void viewerFailedWritesKeepStoredState();
    void viewerWithoutRow_data();
    void viewerWithoutRow();
    void viewerReviewAndBack();
    void viewerFontButton();
    void viewerErrorReport();
    void viewerWheelKeepsReportType_data();
    void viewerWheelKeepsReportType();

private:
    // The four helpers below fill ExamSession before they build a screen. A test that changes a
    // session value the helper also sets must do so after the call, or the helper overwrites it.
    practice_jiexi *openViewer(int testId, const QString &section, int qNumber,
                               const QString &origin = QStringLiteral("practice_List"));
    void point(int testId, const QString &section, const QString &name = QString());
    practice_pingfen *openReport(int testId, const QString &section);
    practice_review *openReview(int testId, const QString &section, const QString &screen, int qNumber);

    // Kept for the whole run, since cleanup takes the pass phrase from it after each row.
    std::unique_ptr<TestEnvironment> environment;
    // init builds these four sets anew for each row, so their ids must be read inside a test and
    // not in its data function. answerIds is indexed from 1 in stored order: for the shuffled set
    // answerIds[1] belongs to the question numbered 3.
    FixtureBuilder::PracticeSet reading;  // 12 questions, every type
    FixtureBuilder::PracticeSet math;     // 4 questions, two math kinds
    FixtureBuilder::PracticeSet empty;    // Writing, no rows
    FixtureBuilder::PracticeSet shuffled; // Writing, stored as 3, 1, 2
};

// A failed check here keeps the whole class from running, as no test makes sense without the
// environment. The resources are registered by hand because the tests look up pictures such as
// ":/image/right.png", and a resource file linked in from a static library does not register
// itself.
void tst_practice_results::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    // The program's own fonts: what fits depends on them.
    loadApplicationFonts();
}

void tst_practice_results::init()
{
    resetProcessRecords();
    // The old file goes before the builder opens a connection. Each row thus starts from the same
    // stored state, and a mark or note written by one test cannot decide another.
    QFile::remove(AppConfig::recordDbPath);
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QVERIFY2(bank.ok(), qPrintable(bank.error()));

    FixtureBuilder::PracticeOptions twelve;
    // Questions 1 to 7 carry one case each: a plain match, a match with one of two accepted
    // answers, a part of the answer, a wrong case, a blank, a second kind and an unknown type.
    // Their times cover each way a time is written. Questions 8 to 12 keep the builder's defaults
    // and count as never shown.
    twelve.questionCount = 12;
    twelve.questions = {
        {1, answered(QStringLiteral("RC"), QStringLiteral("B"), QStringLiteral("B"), 0)},
        {2, answered(QStringLiteral("CR"), QStringLiteral("C"), QStringLiteral("A@C"), 5)},
        // A part of the true answer is not the answer.
        {3, answered(QStringLiteral("SC"), QStringLiteral("0.2"), QStringLiteral("0.25"), 60)},
        {4, answered(QStringLiteral("DS"), QStringLiteral("b"), QStringLiteral("B"), 65)},
        {5, answered(QStringLiteral("PS"), QString(), QStringLiteral("A"), 3600)},
        {6, answered(QStringLiteral("PS"), QStringLiteral("D"), QStringLiteral("D"), 7)},
        {7, answered(QStringLiteral("XX"), QStringLiteral("A"), QStringLiteral("A"), 0)},
    };
    // Question 6 keeps its type PS and gets the kind IR on top. The report counts it under both,
    // and the review list shows the kind in its section column.
    twelve.questions[6].insert(QStringLiteral("QuestionKind"), QStringLiteral("IR"));
    reading = bank.addPracticeSet(Practice::Reading, QStringLiteral("Reading twelve"), twelve);

    FixtureBuilder::PracticeOptions four;
    four.questionCount = 4;
    // Only question 4 is given values, and no true answer among them, so the builder's own
    // "0.25@1/4" stays in place. The other three keep their options, with questions 1 and 3 of the
    // kind without calculator and question 2 of the kind with it.
    four.questions = {{4,
                       {{QStringLiteral("PersonalAnswer"), QStringLiteral("1/4")},
                        {QStringLiteral("Answered"), QStringLiteral("已做")}}}};
    math = bank.addPracticeSet(Practice::Math, QStringLiteral("Math four"), four);

    FixtureBuilder::PracticeOptions none;
    none.questionCount = 0;
    empty = bank.addPracticeSet(Practice::Writing, QStringLiteral("Writing empty"), none);

    FixtureBuilder::PracticeOptions three;
    three.questionCount = 3;
    shuffled = bank.addPracticeSet(Practice::Writing, QStringLiteral("Writing shuffled"), three);
    // Stored order stays 1, 2, 3 by AnswerId; the numbers become 3, 1, 2.
    QVERIFY(bank.exec(QStringLiteral("update TestContext_W set Q_number = Q_number + 100 where TestId = ?"),
                      {shuffled.testId}));
    // The numbers were first raised by 100, so that while rows change one after another none takes
    // a number another row still holds. Here 101 becomes 3, 102 becomes 1, and 103 falls to the
    // else branch and becomes 2.
    QVERIFY(bank.exec(QStringLiteral("update TestContext_W set Q_number = case Q_number "
                                     "when 101 then 3 when 102 then 1 else 2 end where TestId = ?"),
                      {shuffled.testId}));
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    bank.close();

    // These are process-wide values that outlive a screen. Without the reset a test would see the
    // origin, location or scores of the one before; reportFigures, for instance, needs the score
    // tally to be empty at its start.
    ExamSession::listOrigin = QStringLiteral("practice_List");
    ExamSession::currentScreen.clear();
    ExamSession::location.clear();
    ExamSession::locationTotal.clear();
    scoreTally = ScoreTally();
}

void tst_practice_results::cleanup()
{
    // A review list closed now must not reopen a question screen.
    ExamSession::currentScreen.clear();
    // Runs after a failed test too, so screens left open by an early return are closed here. The
    // pass phrase is put back afterwards because the next init opens its file with it.
    closeEveryScreen();
    AppConfig::dbPassPhrase = environment->passPhrase();
}

// Stands in for the list that normally hands a set over. The screens take no set in their
// constructors, so this has to come before they are built. An empty name becomes "Set", as most
// tests do not look at the title.
void tst_practice_results::point(int testId, const QString &section, const QString &name)
{
    ExamSession::testId = testId;
    ExamSession::section = section;
    ExamSession::testName = name.isEmpty() ? QStringLiteral("Set") : name;
}

// The report needs no question number. It also overwrites listOrigin with its own name, so a test
// cannot choose an origin for it. The caller does not delete the result; cleanup closes what is
// still open.
practice_pingfen *tst_practice_results::openReport(int testId, const QString &section)
{
    point(testId, section);
    auto *report = new practice_pingfen(nullptr);
    report->show();
    return report;
}

// The screen argument is the name of the screen the review list was opened from: "practice" for
// the runner, "practice_Jiexi" for the viewer. Back and a double click on a row lead to that
// screen again.
practice_review *tst_practice_results::openReview(int testId, const QString &section, const QString &screen,
                                                  int qNumber)
{
    point(testId, section);
    ExamSession::currentScreen = screen;
    ExamSession::questionNumber = qNumber;
    auto *review = new practice_review(nullptr);
    review->show();
    return review;
}

// The origin decides where the viewer goes on Back and after the last question: "practice_List"
// leads to the list and "practice_Pingfen" to the report.
practice_jiexi *tst_practice_results::openViewer(int testId, const QString &section, int qNumber,
                                                 const QString &origin)
{
    point(testId, section);
    ExamSession::questionNumber = qNumber;
    ExamSession::listOrigin = origin;
    auto *viewer = new practice_jiexi(nullptr);
    viewer->show();
    return viewer;
}

// ------------------------------------------------------------ score report

void tst_practice_results::reportFigures()
{
    practice_pingfen *report = openReport(reading.testId, QStringLiteral("Reading"));
    // The report names itself as origin, so that a viewer opened from one of its rows comes back
    // to it and not to the list.
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("practice_Pingfen"));
    QCOMPARE(UiState::menuMode, 0);

    auto *types = report->findChild<QTableWidget *>(QStringLiteral("typeTable"));
    QVERIFY(types);
    // Question 6 is of kind IR and type PS: it counts in both rows. Question
    // 7 ("XX") counts nowhere.
    QCOMPARE(rowCells(types, 0, 0, 5), (QStringList{"IR", "1", "1", "0", "0", "100.0%"}));
    // After the type come total, right, wrong, blank and rate. Question 5 was shown without an
    // answer and counts as blank rather than wrong; question 6 is right, so 1 of 2 gives 50.0%.
    QCOMPARE(rowCells(types, 1, 0, 5), (QStringList{"Q-Problem Solving", "2", "1", "0", "1", "50.0%"}));
    QCOMPARE(rowCells(types, 2, 0, 5), (QStringList{"Q-Data Sufficiency", "1", "0", "1", "0", "0.0%"}));
    QCOMPARE(rowCells(types, 3, 0, 5), (QStringList{"V-Sentence Correction", "1", "0", "1", "0", "0.0%"}));
    // Question 2 was answered "C" where "A@C" is stored. The "@" separates accepted answers, so
    // one of them is enough.
    QCOMPARE(rowCells(types, 4, 0, 5), (QStringList{"V-Critical Reasoning", "1", "1", "0", "0", "100.0%"}));
    // 1 right of 6 is truncated to 16.0.
    QCOMPARE(rowCells(types, 5, 0, 5), (QStringList{"V-Reading Comprehension", "6", "1", "0", "5", "16.0%"}));
    // The practice report leaves the mock-test scores alone.
    QVERIFY(scoreTally.totalScoreText.isEmpty());
}

void tst_practice_results::reportQuestionTable()
{
    practice_pingfen *report = openReport(reading.testId, QStringLiteral("Reading"));
    ListTableView *table = report->questionTable;
    QCOMPARE(rowCountOf(table), 12);
    // The cells are number, type, title, true answer, the candidate's answer and time; column 6
    // holds the mark and column 7 the button. Table rows count from 0, so row 0 is question 1.
    QCOMPARE(rowCells(table, 0, 0, 5),
             (QStringList{"1", "RC", QStringLiteral("Practice question 1 of set %1").arg(reading.testId), "B",
                          "B", "00:00"}));
    QCOMPARE(markText(table, 0), QStringLiteral("True"));
    QCOMPARE(markPicture(table, 0), QStringLiteral(":/image/right.png"));
    // The report writes "A@C" as "A or C". Times are minutes and seconds in which only a zero is
    // written with two digits: 5 seconds give "00:5", 60 give "1:00", 65 give "1:5" and 3600 give
    // "60:00", with no hours.
    QCOMPARE(rowCells(table, 1, 3, 5), (QStringList{"A or C", "C", "00:5"}));
    QCOMPARE(markText(table, 1), QStringLiteral("True"));
    QCOMPARE(rowCells(table, 2, 3, 5), (QStringList{"0.25", "0.2", "1:00"}));
    QCOMPARE(markText(table, 2), QStringLiteral("False"));
    QCOMPARE(markPicture(table, 2), QStringLiteral(":/image/wrong.png"));
    QCOMPARE(rowCells(table, 3, 4, 5), (QStringList{"b", "1:5"}));
    QCOMPARE(markText(table, 3), QStringLiteral("False"));
    QCOMPARE(rowCells(table, 4, 4, 5), (QStringList{"", "60:00"}));
    QCOMPARE(markText(table, 4), QStringLiteral("False"));
    // Listed although it counts in no summary row.
    QCOMPARE(cell(table, 6, 1), QStringLiteral("XX"));
    QCOMPARE(markText(table, 6), QStringLiteral("True"));
    // The row id is the position in stored order counted from 1, so it is one more than the table
    // row.
    QCOMPARE(rowIdOf(table, 11).toInt(), 12);
    QCOMPARE(cellPicture(table, 11, 7), QStringLiteral(":/image/jiexi.png"));
}

// Value 1 is a marker for the empty set, whose id is not known until init has built it; 99 is used
// as an id as it stands. With "Verbal" the set exists but the section names no table.
void tst_practice_results::reportEmptySet_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("section");

    QTest::newRow("set without rows") << 1 << "Writing and Language";
    QTest::newRow("unknown set") << 99 << "Reading";
    QTest::newRow("unknown section") << 1 << "Verbal";
}

void tst_practice_results::reportEmptySet()
{
    QFETCH(int, set);
    QFETCH(QString, section);

    practice_pingfen *report = openReport(set == 1 ? empty.testId : set, section);
    QCOMPARE(rowCountOf(report->questionTable), 0);
    auto *types = report->findChild<QTableWidget *>(QStringLiteral("typeTable"));
    // The six type rows remain without any question. Their rate must be "0.0%", although there is
    // no total to divide by.
    for (int r = 0; r < 6; ++r)
        QCOMPARE(rowCells(types, r, 1, 5), (QStringList{"0", "0", "0", "0", "0.0%"}));
    // Escape closes a plain QDialog; here the report has to stay open.
    QTest::keyClick(report, Qt::Key_Escape);
    QVERIFY(report->isVisible());
}

// The set column is a marker, 0 for reading, 1 for math and 2 for shuffled, because the ids do not
// exist yet when the data is built. The row column counts from 1, and question is the number
// expected after the press.
void tst_practice_results::reportRowOpensItsQuestion_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("newSection");

    QTest::newRow("reading, third row") << 0 << "Reading" << 3 << 3 << "Reading";
    // The viewer takes the section from the row it shows.
    QTest::newRow("math, first row") << 1 << "Math" << 1 << 1 << "Math _NoCalculator";
    // Rows are numbered in stored order; each opens its own question.
    QTest::newRow("shuffled, first row") << 2 << "Writing and Language" << 1 << 3 << "Writing and Language";
    QTest::newRow("shuffled, third row") << 2 << "Writing and Language" << 3 << 2 << "Writing and Language";
}

void tst_practice_results::reportRowOpensItsQuestion()
{
    QFETCH(int, set);
    QFETCH(QString, section);
    QFETCH(int, row);
    QFETCH(int, question);

    const int testId = set == 0 ? reading.testId : set == 1 ? math.testId : shuffled.testId;
    // The press replaces the report by the viewer. The QPointer shows that the report was
    // destroyed and not merely hidden; a plain pointer would dangle at the check below.
    QPointer<practice_pingfen> report = openReport(testId, section);
    QCOMPARE(rowIdOf(report->questionTable, row - 1).toInt(), row);
    QVERIFY(survivesInEventLoop([&] { QVERIFY(clickRowButton(report->questionTable, row - 1, 7)); }));
    QVERIFY(!report);
    QCOMPARE(ExamSession::questionNumber, question);
    // QTEST takes the expected value from the data column itself, so newSection needs no QFETCH.
    // For the math row the session goes in as "Math" and must come out as "Math _NoCalculator".
    QTEST(ExamSession::section, "newSection");
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("practice_Pingfen"));
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_jiexi")});
    const practice_jiexi *viewer = openScreen<practice_jiexi>();
    QCOMPARE(viewer->shownQuestion().rowQNumber, question);
    // The number and the id are checked apart. In the shuffled set row 1 shows number 3 but holds
    // answerIds[1], so a viewer that took the row for the number would fail here.
    QCOMPARE(viewer->shownQuestion().answerId, (set == 0   ? reading
                                                : set == 1 ? math
                                                           : shuffled)
                                                   .answerIds[row]);
}

void tst_practice_results::reportFitsTheScreen_data()
{
    QTest::addColumn<QString>("check");
    QTest::newRow("True and False readable") << "marks";
    QTest::newRow("marks and buttons on their row's colour") << "cells";
    QTest::newRow("question table takes the height") << "height";
}

// At 1366 x 728 the report on its blue panel shows every row whole, on the
// table's own colours.
void tst_practice_results::reportFitsTheScreen()
{
    // Each data row opens a fresh report and checks one property, so a failure names the property
    // by its row.
    QFETCH(QString, check);
    practice_pingfen *report = openReport(reading.testId, QStringLiteral("Reading"));
    // Pending layout and paint events have to run before sizes are read; until then the geometry
    // is not the final one.
    QCoreApplication::processEvents();
    auto *panel = report->findChild<QWidget *>(QStringLiteral("reportPanel"));
    auto *table = report->findChild<ListTableView *>(QStringLiteral("questionTable"));
    QVERIFY(panel && table);
    // The loops below would pass without checking anything on an empty table.
    QVERIFY(rowCountOf(table) > 2);

    if (check == QLatin1String("marks")) {
        for (int r = 0; r < rowCountOf(table); ++r) {
            QVERIFY(!markText(table, r).isEmpty());
            QVERIFY2(reportMarkFits(table, r), qPrintable(QStringLiteral("row %1").arg(r)));
        }
    } else if (check == QLatin1String("cells")) {
        report->resize(1366, 728);
        QCoreApplication::processEvents();
        QRect rect;
        const QImage image = grabWithRect(table, &rect);
        // Column 5 holds the plain text of the time, so its most frequent colour is the row's
        // background. The mark and the button in columns 6 and 7 must leave that colour as the
        // main one in their own cells.
        for (int r = 0; r < 2; ++r) {
            const QColor row = dominantColour(image, cellRectInWindow(table, r, 5));
            QCOMPARE(dominantColour(image, cellRectInWindow(table, r, 6)).name(), row.name());
            QCOMPARE(dominantColour(image, cellRectInWindow(table, r, 7)).name(), row.name());
        }
    } else {
        // No empty band under the table.
        QVERIFY2(panel->height() - table->geometry().bottom() < 30,
                 qPrintable(QStringLiteral("table ends at %1 of %2")
                                .arg(table->geometry().bottom())
                                .arg(panel->height())));
    }
}

void tst_practice_results::reportBack()
{
    // An origin that is neither the list nor the report, set to show that Back does not follow it.
    ExamSession::listOrigin = QStringLiteral("practice_Ctb");
    QPointer<practice_pingfen> report = openReport(math.testId, QStringLiteral("Math _NoCalculator"));
    QVERIFY(survivesInEventLoop([&] { namedButton(report, "backButton")->click(); }));
    QVERIFY(!report);
    // Back always leads to the practice list.
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_list")});
}

// ------------------------------------------------------------ review list

void tst_practice_results::reviewTable()
{
    practice_review *review =
        openReview(reading.testId, QStringLiteral("Reading"), QStringLiteral("practice"), 1);
    auto *table = review->findChild<ListTableView *>(QStringLiteral("table_review"));
    QCOMPARE(rowCountOf(table), 12);
    QCOMPARE(table->model()->columnCount(), 7);
    // The section column is there but only one pixel wide. Its text can be checked through the
    // cell, as below, although nobody can read it on the screen.
    QCOMPARE(table->columnWidth(1), 1);
    const QString title = QStringLiteral("Practice question %1 of set %2");
    // Unlike the report, the review list puts the candidate's answer before the true one and shows
    // the true one as stored, "A@C". The last cell is empty because the question has been seen.
    QCOMPARE(rowCells(table, 1, 0, 6),
             (QStringList{"2", "Reading", "CR", title.arg(2).arg(reading.testId), "C", "A@C", ""}));
    // Seen without an answer: no correct answer.
    QCOMPARE(rowCells(table, 4, 4, 6), (QStringList{"", "", ""}));
    // Never shown: "Not Seen".
    QCOMPARE(rowCells(table, 8, 0, 6),
             (QStringList{"9", "Reading", "RC", title.arg(9).arg(reading.testId), "", "", "Not Seen"}));
    // A kind stored with the question takes the place of the section name "Reading".
    QCOMPARE(cell(table, 5, 1), QStringLiteral("IR"));
}

// The screen column holds the session's name for a screen and the opens column the class name,
// which differ in case: "practice_Jiexi" against "practice_jiexi". The math rows start in one kind
// and expect the other, so the section must change with the question.
void tst_practice_results::reviewJumps_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("newSection");

    QTest::newRow("runner, same section")
        << "practice" << 0 << "Reading" << 4 << "practice" << 4 << "Reading";
    QTest::newRow("viewer, same section")
        << "practice_Jiexi" << 0 << "Reading" << 4 << "practice_jiexi" << 4 << "Reading";
    QTest::newRow("runner, other math section")
        << "practice" << 1 << "Math _NoCalculator" << 2 << "practice" << 2 << "Math _Calculator";
    QTest::newRow("viewer, other math section")
        << "practice_Jiexi" << 1 << "Math _Calculator" << 3 << "practice_jiexi" << 3 << "Math _NoCalculator";
    // Rows are numbered in stored order; each opens its own question.
    QTest::newRow("viewer, shuffled") << "practice_Jiexi" << 2 << "Writing and Language" << 1
                                      << "practice_jiexi" << 3 << "Writing and Language";
}

void tst_practice_results::reviewJumps()
{
    QFETCH(QString, screen);
    QFETCH(int, set);
    QFETCH(QString, section);
    QFETCH(int, row);
    QFETCH(QString, opens);

    const int testId = set == 0 ? reading.testId : set == 1 ? math.testId : shuffled.testId;
    // The session starts at question 1, a number no data row expects, so the right number can only
    // have come from the row that was double-clicked.
    QPointer<practice_review> review = openReview(testId, section, screen, 1);
    QVERIFY(survivesInEventLoop([&] {
        auto *table = review->findChild<ListTableView *>(QStringLiteral("table_review"));
        QVERIFY(doubleClickRow(table, row - 1, 3));
    }));
    QVERIFY(!review);
    QCOMPARE(openScreenClassNames(), QStringList{opens});
    QTEST(ExamSession::questionNumber, "question");
    QTEST(ExamSession::section, "newSection");
}

void tst_practice_results::reviewUnknownKindStays()
{
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // A kind that names another section's table is not followed there.
        QVERIFY(bank.setPracticeQuestion(Practice::Math, math.answerIds[2], {{"QuestionKind", "Reading"}}));
        // "Reading" is a known section but not one of the math table, and "Verbal" is not known at
        // all. Both have to be refused, for two different reasons.
        QVERIFY(bank.setPracticeQuestion(Practice::Math, math.answerIds[3], {{"QuestionKind", "Verbal"}}));
    }
    practice_review *review =
        openReview(math.testId, QStringLiteral("Math _NoCalculator"), QStringLiteral("practice"), 1);
    auto *table = review->findChild<ListTableView *>(QStringLiteral("table_review"));
    // Table rows 1 and 2 are questions 2 and 3. The second double click is possible only because
    // the first left the list open.
    QVERIFY(doubleClickRow(table, 1, 0));
    QVERIFY(doubleClickRow(table, 2, 0));
    QVERIFY(review->isVisible());
    // The refused kinds must not reach the session either, or the next screen would look for this
    // set in another table.
    QCOMPARE(ExamSession::section, QStringLiteral("Math _NoCalculator"));
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_review")});
}

void tst_practice_results::reviewBackOnEmptySet()
{
    // With no row to choose, Back depends on the session alone: currentScreen gives the viewer and
    // questionNumber stays at 1.
    QPointer<practice_review> review =
        openReview(empty.testId, QStringLiteral("Writing and Language"), QStringLiteral("practice_Jiexi"), 1);
    QCOMPARE(rowCountOf(review->findChild<ListTableView *>(QStringLiteral("table_review"))), 0);
    QVERIFY(survivesInEventLoop([&] { namedButton(review, "backButton")->click(); }));
    QVERIFY(!review);
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_jiexi")});
    QCOMPARE(ExamSession::questionNumber, 1);
}

// ------------------------------------------------------------ analysis viewer

void tst_practice_results::viewerWalksTheSet_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("returnsTo");

    QTest::newRow("from the list") << "practice_List"
                                   << "practice_list";
    QTest::newRow("from the report") << "practice_Pingfen"
                                     << "practice_pingfen";
}

void tst_practice_results::viewerWalksTheSet()
{
    QFETCH(QString, origin);
    QFETCH(QString, returnsTo);

    // Opening the viewer also writes to the session: its name as the current screen, which the
    // review list later returns to, and the number of questions as locationTotal, kept as text.
    QPointer<practice_jiexi> viewer = openViewer(reading.testId, QStringLiteral("Reading"), 1, origin);
    QCOMPARE(ExamSession::currentScreen, QStringLiteral("practice_Jiexi"));
    QCOMPARE(UiState::menuMode, 1);
    QCOMPARE(ExamSession::locationTotal, QStringLiteral("12"));
    QCOMPARE(part<QPushButton>(viewer, "locationButton")->text(), QStringLiteral("1 of 12"));
    QCOMPARE(viewer->shownQuestion().rowQNumber, 1);

    // Back on the first question: an error box, and question 1 stays.
    DialogDriver driver;
    // The answer to the box is prepared before the press. The box is modal, so click() returns
    // only when it has been closed, and a step prepared afterwards would come too late.
    driver.clickButton(QStringLiteral("btnOk"));
    part<QPushButton>(viewer, "previousButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().contains(QStringLiteral("已处于第一题，无法返回上一题。")));
    QCOMPARE(ExamSession::questionNumber, 1);
    QCOMPARE(viewer->shownQuestion().rowQNumber, 1);

    for (int n = 2; n <= 12; ++n) {
        part<QPushButton>(viewer, "nextButton")->click();
        QCOMPARE(ExamSession::questionNumber, n);
        QCOMPARE(viewer->shownQuestion().rowQNumber, n);
    }
    QCOMPARE(part<QPushButton>(viewer, "locationButton")->text(), QStringLiteral("12 of 12"));
    // One step back from 12 and one forward again, so the viewer stands on the last question when
    // the next press leaves the set.
    part<QPushButton>(viewer, "previousButton")->click();
    QCOMPARE(viewer->shownQuestion().rowQNumber, 11);
    part<QPushButton>(viewer, "nextButton")->click();

    // Past the last question: back where the viewer was opened from.
    QVERIFY(survivesInEventLoop([&] { part<QPushButton>(viewer, "nextButton")->click(); }));
    QVERIFY(!viewer);
    // The number ends one past the set, 13 of 12. Whoever reads it after the walk has to be ready
    // for a number without a question.
    QCOMPARE(ExamSession::questionNumber, 13);
    QCOMPARE(openScreenClassNames(), QStringList{returnsTo});
}

// Starts at 153 so that two presses reach the limit. The first loads 154. The second moves the
// session on to 155 but the viewer keeps showing 154, and it stays open because the set has 160
// questions.
void tst_practice_results::viewerStopsLoadingAfter154()
{
    FixtureBuilder::PracticeSet big;
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        FixtureBuilder::PracticeOptions many;
        many.questionCount = 160;
        big = bank.addPracticeSet(Practice::Reading, QStringLiteral("Reading long"), many);
        QVERIFY(bank.ok());
    }
    practice_jiexi *viewer = openViewer(big.testId, QStringLiteral("Reading"), 153);
    QCOMPARE(ExamSession::locationTotal, QStringLiteral("160"));
    part<QPushButton>(viewer, "nextButton")->click();
    QCOMPARE(viewer->shownQuestion().rowQNumber, 154);
    part<QPushButton>(viewer, "nextButton")->click();
    QCOMPARE(ExamSession::questionNumber, 155);
    QCOMPARE(viewer->shownQuestion().rowQNumber, 154);
    QVERIFY(viewer->isVisible());
}

void tst_practice_results::viewerHeaderPerSection_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("calculator");

    // The title is white for Reading and yellow for the other sections. The calculator button
    // shows for all three math names, "Math _NoCalculator" included.
    QTest::newRow("Reading") << 0 << "Reading"
                             << "white" << false;
    QTest::newRow("Writing and Language") << 2 << "Writing and Language"
                                          << "yellow" << false;
    QTest::newRow("Math _NoCalculator") << 1 << "Math _NoCalculator"
                                        << "yellow" << true;
    QTest::newRow("Math _Calculator") << 1 << "Math _Calculator"
                                      << "yellow" << true;
    QTest::newRow("Math") << 1 << "Math"
                          << "yellow" << true;
}

void tst_practice_results::viewerHeaderPerSection()
{
    QFETCH(int, set);
    QFETCH(QString, kind);
    QFETCH(QString, colour);
    QFETCH(bool, calculator);

    const FixtureBuilder::PracticeSet &chosen = set == 0 ? reading : set == 1 ? math : shuffled;
    // Number 3 is the first stored row of the shuffled set, so the location must follow the
    // question's number, "3 of 3", and not its place in the table.
    const int qNumber = set == 2 ? 3 : 1;
    // One math question is given each of the three names in turn, before the viewer reads it.
    if (set == 1) {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(bank.setPracticeQuestion(Practice::Math, math.answerIds[1], {{"QuestionKind", kind}}));
    }
    // The list hands over "Math" for every math set; the row names its own.
    const QString handed = set == 1 ? QStringLiteral("Math") : kind;
    // The title is rich text, so a name with markup characters has to be escaped: "<1>" must
    // arrive as "&lt;1&gt;" and "&" as "&amp;". The viewer is built by hand here because
    // openViewer would set the name back to "Set".
    point(chosen.testId, handed, QStringLiteral("Set <1> & co"));
    ExamSession::questionNumber = qNumber;
    // A leftover value, to show that the viewer writes the location itself.
    ExamSession::location = QStringLiteral("x");
    auto *viewer = new practice_jiexi(nullptr);
    viewer->show();
    QCOMPARE(ExamSession::section, kind);
    QCOMPARE(part<QLabel>(viewer, "titleLabel")->text(),
             QStringLiteral("<font color = %1>Set &lt;1&gt; &amp; co</font>").arg(colour));
    QCOMPARE(part<QPushButton>(viewer, "calculatorButton")->isVisible(), calculator);
    QCOMPARE(ExamSession::location, QString::number(qNumber));

    // The location cycle: short form, empty, long form, empty, long form.
    QPushButton *location = part<QPushButton>(viewer, "locationButton");
    const QString total = ExamSession::locationTotal;
    QCOMPARE(location->text(), QStringLiteral("%1 of %2").arg(qNumber).arg(total));
    location->click();
    QCOMPARE(location->text(), QString());
    location->click();
    QCOMPARE(location->text(), QStringLiteral("Location %1 of %2").arg(qNumber).arg(total));
    location->click();
    QCOMPARE(location->text(), QString());
}

void tst_practice_results::viewerMarksAndPane()
{
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(
            bank.setPracticeQuestion(Practice::Reading, reading.answerIds[8],
                                     {{"PersonalAnswer", "<b>x</b>&amp;"},
                                      {"TrueAnswer", "A"},
                                      {"Solution", "<p>See <a href='http://example.com/'>this</a>.</p>"}}));
    }
    practice_jiexi *viewer = openViewer(reading.testId, QStringLiteral("Reading"), 1);
    QuestionView *view = viewer->questionView();
    auto *pane = part<QTextBrowser>(viewer, "analysisView");
    // Looks the label up at each call by its letter, so the same check serves each question the
    // viewer moves to.
    auto optionStyle = [view](char letter) {
        return view->findChild<QLabel *>(QStringLiteral("optionLabel") + QLatin1Char(letter))->styleSheet();
    };
    const QString red = QStringLiteral("background-color: rgb(255, 0, 0);");
    const QString white = QStringLiteral("background-color: rgb(255, 255, 255);");

    // Question 1: "B" against "B".
    QVERIFY(pane->toHtml().contains(QStringLiteral(":/image/right.png")));
    QVERIFY(pane->toPlainText().startsWith(QStringLiteral("您的回答为：B")));
    QVERIFY(pane->toPlainText().contains(QStringLiteral("Solution of practice question 1")));
    QCOMPARE(optionStyle('B'), red);
    QCOMPARE(optionStyle('A'), white);
    QCOMPARE(view->answer(), QStringLiteral("B"));

    // Question 2: "C" against "A@C" is right; no single letter is red.
    part<QPushButton>(viewer, "nextButton")->click();
    // Red marks the option whose letter is the whole true answer. "A@C" is not a single letter, so
    // all five options stay white although the answer is right.
    QVERIFY(pane->toHtml().contains(QStringLiteral(":/image/right.png")));
    for (char letter : {'A', 'B', 'C', 'D', 'E'})
        QCOMPARE(optionStyle(letter), white);

    // Question 3: "0.2" is not "0.25".
    part<QPushButton>(viewer, "nextButton")->click();
    QVERIFY(pane->toHtml().contains(QStringLiteral(":/image/wrong.png")));
    QVERIFY(!pane->toHtml().contains(QStringLiteral(":/image/right.png")));

    // Question 8: the stored answer is shown as stored, never as markup;
    // a link in the solution leads nowhere.
    for (int n = 4; n <= 8; ++n)
        part<QPushButton>(viewer, "nextButton")->click();
    QVERIFY(pane->toPlainText().startsWith(QStringLiteral("您的回答为：<b>x</b>&amp;")));
    QVERIFY(!pane->openLinks() && !pane->openExternalLinks());
    QVERIFY(!view->passageBrowser()->openLinks() && !view->passageBrowser()->openExternalLinks());
    // The candidate's text is no letter here, yet A is red: the colour follows the true answer and
    // not the given one.
    QCOMPARE(optionStyle('A'), red);
}

void tst_practice_results::viewerFillIn()
{
    practice_jiexi *viewer = openViewer(math.testId, QStringLiteral("Math"), 4);
    QuestionView *view = viewer->questionView();
    // Question 4 has no options, so the view shows an input field with a hint in place of the
    // option rows.
    QCOMPARE(view->answerForm(), QuestionView::AnswerForm::FillIn);
    // The view keeps its widgets from one question to the next and only shows or hides them, so
    // this pointer can still be used after the step back below.
    auto *edit = view->findChild<QLineEdit *>(QStringLiteral("fillInEdit"));
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("1/4"));
    QVERIFY(view->findChild<QLabel *>(QStringLiteral("fillInHint"))->isVisible());
    QVERIFY(!view->findChild<QWidget *>(QStringLiteral("optionRowA"))->isVisible());
    // "1/4" is one of the accepted answers of "0.25@1/4".
    QVERIFY(
        part<QTextBrowser>(viewer, "analysisView")->toHtml().contains(QStringLiteral(":/image/right.png")));

    // Back to a question with options: the options return, the field goes.
    part<QPushButton>(viewer, "previousButton")->click();
    QVERIFY(!edit->isVisible());
    QVERIFY(view->findChild<QWidget *>(QStringLiteral("optionRowA"))->isVisible());
}

void tst_practice_results::viewerCollectRoundTrip()
{
    practice_jiexi *viewer = openViewer(math.testId, QStringLiteral("Math"), 2);
    QPushButton *collect = part<QPushButton>(viewer, "collectButton");
    // The button's "收藏" (collect) offers the mark, and "已收藏" (collected) says that it is set. The
    // column stores "收藏" for a marked question, the same word the button shows for an unmarked
    // one, so the two must not be mixed up.
    QCOMPARE(collect->text(), QStringLiteral("收藏"));
    collect->click();
    QCOMPARE(collect->text(), QStringLiteral("已收藏"));
    QCOMPARE(stored(Practice::Math, math.answerIds[2], "Collect"), QStringLiteral("收藏"));
    // The neighbouring question proves that the update was limited to one row.
    QCOMPARE(stored(Practice::Math, math.answerIds[3], "Collect"), QString());

    // The next question shows its own mark; back again shows the stored one.
    part<QPushButton>(viewer, "nextButton")->click();
    QCOMPARE(collect->text(), QStringLiteral("收藏"));
    part<QPushButton>(viewer, "previousButton")->click();
    QCOMPARE(collect->text(), QStringLiteral("已收藏"));
    // A second press takes the mark back and leaves the column empty.
    collect->click();
    QCOMPARE(collect->text(), QStringLiteral("收藏"));
    QCOMPARE(stored(Practice::Math, math.answerIds[2], "Collect"), QString());
}

void tst_practice_results::viewerNoteRoundTrip()
{
    practice_jiexi *viewer = openViewer(math.testId, QStringLiteral("Math"), 2);
    QPushButton *noteButton = part<QPushButton>(viewer, "noteButton");
    noteButton->click();
    QPointer<QWidget> window = noteWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("做题笔记"));
    // A second press opens no second window.
    noteButton->click();
    QCOMPARE(visibleTopLevelCount(QStringLiteral("noteDialog")), 1);

    // The quote would end a text put straight into a statement, and the backslash, the tags and
    // the line break would change if the note were escaped or read as HTML. It must come back
    // character for character.
    const QString note = QStringLiteral("it's \\ <b>not bold</b>\nsecond line");
    window->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->setPlainText(note);
    // Moving on first: the note still goes to the question it was opened for.
    part<QPushButton>(viewer, "nextButton")->click();
    QCOMPARE(viewer->shownQuestion().rowQNumber, 3);
    window->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    // The window is destroyed a little after the press, through the event loop, so the check waits
    // for it instead of looking once.
    QTRY_VERIFY(!window);
    QCOMPARE(stored(Practice::Math, math.answerIds[2], "Note"), note);
    QCOMPARE(stored(Practice::Math, math.answerIds[3], "Note"), QString());

    // Back on question 2 the window shows it again exactly.
    part<QPushButton>(viewer, "previousButton")->click();
    noteButton->click();
    window = noteWindow();
    QVERIFY(window);
    auto *editor = window->findChild<QTextEdit *>(QStringLiteral("noteEditor"));
    QCOMPARE(editor->toPlainText(), note);
    // Saving an empty editor clears the stored note, which is the way to remove one.
    editor->clear();
    window->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    QTRY_VERIFY(!window);
    QCOMPARE(stored(Practice::Math, math.answerIds[2], "Note"), QString());
}

void tst_practice_results::viewerFailedWritesKeepStoredState()
{
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // Written while the file can still be changed. It gives the test something to lose if a
        // failed save were to overwrite the note.
        QVERIFY(bank.setPracticeQuestion(Practice::Math, math.answerIds[2], {{"Note", "kept note"}}));
    }
    // Connect options take effect when a connection is opened, so they are set after the
    // connection is prepared and before the viewer uses it. Reading still works, as the note below
    // shows, while each write fails.
    connectRecordDatabase();
    // A write SQLite refuses, whoever runs the program.
    AppConfig::database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    practice_jiexi *viewer = openViewer(math.testId, QStringLiteral("Math"), 2);
    QCOMPARE(viewer->shownQuestion().note, QStringLiteral("kept note"));

    QPushButton *collect = part<QPushButton>(viewer, "collectButton");
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    collect->click();
    QVERIFY(driver.hasHandled());
    QVERIFY2(driver.dialogText().contains(QStringLiteral("收藏未能保存")), qPrintable(driver.dialogText()));
    // The button has to fall back to the unmarked text, since it would otherwise claim a mark that
    // was never stored.
    QCOMPARE(collect->text(), QStringLiteral("收藏"));

    part<QPushButton>(viewer, "noteButton")->click();
    QPointer<QWidget> window = noteWindow();
    QVERIFY(window);
    window->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->setPlainText(QStringLiteral("new note"));
    driver.clickButton(QStringLiteral("btnOk"));
    window->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    // The count runs on from the first box, so 2 means exactly one more box for the note.
    QCOMPARE(driver.handledCount(), 2);
    QVERIFY2(driver.dialogText().contains(QStringLiteral("笔记未能保存")), qPrintable(driver.dialogText()));
    // The window keeps the typed text for another try.
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->toPlainText(),
             QStringLiteral("new note"));

    // The screens are closed and the pass phrase put back first, because stored() opens the file
    // again with it.
    closeEveryScreen();
    AppConfig::dbPassPhrase = environment->passPhrase();
    QCOMPARE(stored(Practice::Math, math.answerIds[2], "Collect"), QString());
    QCOMPARE(stored(Practice::Math, math.answerIds[2], "Note"), QStringLiteral("kept note"));
}

// Three ways to have no question: a set without rows, a number beyond the set and a section
// without a table.
void tst_practice_results::viewerWithoutRow_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("question");

    QTest::newRow("set without rows") << 2 << "Writing and Language" << 1;
    QTest::newRow("number past the set") << 0 << "Reading" << 40;
    QTest::newRow("unknown section") << 0 << "Verbal" << 1;
}

void tst_practice_results::viewerWithoutRow()
{
    QFETCH(int, set);
    QFETCH(QString, section);
    QFETCH(int, question);

    // Marker 2 stands for the empty set here, not for the shuffled one as in the tests above.
    const int testId = set == 0 ? reading.testId : empty.testId;
    ExamSession::locationTotal = QStringLiteral("5");
    practice_jiexi *viewer = openViewer(testId, section, question);
    QVERIFY(!viewer->hasQuestion());
    QCOMPARE(viewer->questionView()->answerForm(), QuestionView::AnswerForm::None);
    QVERIFY(part<QTextBrowser>(viewer, "analysisView")->toPlainText().isEmpty());

    // Nothing to write through: no mark, no note window, no box.
    DialogDriver driver;
    // No box is expected, but a step is prepared all the same: a box that did appear would be
    // closed and counted instead of blocking the test. The unused step is dropped again further
    // down.
    driver.clickButton(QStringLiteral("btnOk"));
    part<QPushButton>(viewer, "collectButton")->click();
    part<QPushButton>(viewer, "noteButton")->click();
    // A box comes inside the press or from what it left queued.
    QVERIFY(settleQueuedEvents());
    QVERIFY(!noteWindow());
    QVERIFY(!driver.hasHandled());
    driver.dropPendingSteps();
    // All three tables are searched, since a write with a missing id or section could land in
    // another one. ifnull makes a NULL mark count as empty.
    for (Practice table : {Practice::Reading, Practice::Writing, Practice::Math}) {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QCOMPARE(bank.scalar(QStringLiteral("select count(*) from %1 where ifnull(Collect, '') <> ''")
                                 .arg(FixtureBuilder::practiceQuestionTable(table)))
                     .toInt(),
                 0);
    }
    // Walking on stays on empty questions until the handed-over end.
    part<QPushButton>(viewer, "nextButton")->click();
    QVERIFY(!viewer->hasQuestion());
}

void tst_practice_results::viewerReviewAndBack()
{
    // Walks from the viewer to the review list, back to a viewer and on to the report. The
    // question number and the origin survive the change of screens because they are kept in
    // ExamSession.
    QPointer<practice_jiexi> viewer =
        openViewer(math.testId, QStringLiteral("Math"), 3, QStringLiteral("practice_Pingfen"));
    QVERIFY(survivesInEventLoop([&] { part<QPushButton>(viewer, "reviewButton")->click(); }));
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_review")});
    auto *review = openScreen<practice_review>();
    QVERIFY(survivesInEventLoop([&] { namedButton(review, "backButton")->click(); }));
    // A new viewer at the same question; its Back returns to the report.
    viewer = openScreen<practice_jiexi>();
    QVERIFY(viewer);
    QCOMPARE(viewer->shownQuestion().rowQNumber, 3);
    QVERIFY(survivesInEventLoop([&] { namedButton(viewer, "backButton")->click(); }));
    QVERIFY(!viewer);
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("practice_pingfen")});
}

void tst_practice_results::viewerFontButton()
{
    // A font kept from an earlier run would otherwise decide what the viewer starts with. Removing
    // the group takes the keys below it along, such as "setfont/style"; it is removed again at the
    // end.
    QSettings(AppConfig::appName, AppConfig::appName).remove(QStringLiteral("setfont"));
    practice_jiexi *viewer = openViewer(reading.testId, QStringLiteral("Reading"), 1);
    const QList<QWidget *> targets = viewer->readingFontTargets();
    QVERIFY(targets.contains(part<QTextBrowser>(viewer, "analysisView")));
    QVERIFY(targets.contains(viewer->questionView()->passageBrowser()));
    QVERIFY(targets.contains(viewer->questionView()->findChild<QLabel *>(QStringLiteral("questionLabel"))));

    DialogDriver driver;
    // The choice is made inside the modal dialog, which is open only while click() below is
    // running.
    driver.run(
        [](QWidget *dialog) { chooseReadingFont(dialog, QStringLiteral("Verdana"), QStringLiteral("22")); });
    part<QPushButton>(viewer, "zitiButton")->click();
    QVERIFY(driver.hasHandled());
    // The passage, the question and the analysis must change together, as they are read side by
    // side.
    for (QWidget *target : viewer->readingFontTargets()) {
        QCOMPARE(target->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(target->font().pointSize(), 22);
    }
    QSettings settings(AppConfig::appName, AppConfig::appName);
    QCOMPARE(settings.value(QStringLiteral("setfont/style")).toString(), QStringLiteral("Verdana"));
    settings.remove(QStringLiteral("setfont"));
}

void tst_practice_results::viewerErrorReport()
{
    // A server on this machine takes the place of the service, so the form has no need to reach a
    // real one.
    LocalHttpServer server;
    QVERIFY(ServiceSettings::setMakerServiceBase(server.baseUrl().toString()));
    practice_jiexi *viewer = openViewer(math.testId, QStringLiteral("Math"), 2);
    QPushButton *fankui = part<QPushButton>(viewer, "fankuiButton");
    fankui->click();
    // The second press must bring no second form.
    fankui->click();
    QCOMPARE(openForms().size(), 1);
    QPointer<ErrorReportForm> form = openForms().first();
    // The form is filled in with the set's id and the question's number, and the section "Math" is
    // written as "Quantitative".
    QCOMPARE(form->feedbackInfoEdit->text(),
             QStringLiteral("ZELK练习题 第%1套 Quantitative 第2题").arg(math.testId));
    QCOMPARE(form->windowTitle(), QStringLiteral("问题反馈"));
    // The form goes with its viewer.
    closeEveryScreen();
    QTRY_VERIFY(form.isNull());
}

void tst_practice_results::viewerWheelKeepsReportType_data()
{
    // The three rows differ in how the type was last chosen, because a combo box that has just
    // been used may hold the focus and react to the wheel.
    QTest::addColumn<ChoiceUse>("use");
    QTest::newRow("not used") << ChoiceUse::NotUsed;
    QTest::newRow("chosen from its list") << ChoiceUse::FromList;
    QTest::newRow("chosen with the keyboard") << ChoiceUse::WithKeyboard;
}

// The wheel over the error-report form the viewer opened never changes the
// type, also right after the candidate chose one.
void tst_practice_results::viewerWheelKeepsReportType()
{
    QFETCH(ChoiceUse, use);
    practice_jiexi *viewer = openViewer(math.testId, QStringLiteral("Math"), 2);
    part<QPushButton>(viewer, "fankuiButton")->click();
    QCOMPARE(openForms().size(), 1);
    ErrorReportForm *form = openForms().first();
    // Key and wheel input needs an active window, so the form is made active and waited for first.
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    QComboBox *type = form->feedbackTypeCombo;
    // Gives a list of what went wrong, so an empty list is a pass and the message names all faults
    // at once.
    const QStringList faults =
        wheelOverChoiceFaults(type, use, nullptr, [type] { return type->currentText(); });
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// Makes a QApplication, which widgets need. The test functions defined after this line run as
// well, since the class declares them as slots.
QTEST_MAIN(tst_practice_results)
// A report or list of questions that could not be read says so, once the
// screen is drawn, rather than show an empty set as if stored.
void tst_practice_results::heldRecordFileToldOnOpening_data()
{
    QTest::addColumn<bool>("review");
    QTest::newRow("score report") << false;
    QTest::newRow("review list") << true;
}

void tst_practice_results::heldRecordFileToldOnOpening()
{
    // The data row decides which of the two screens is opened; what is expected is the same for
    // both.
    QFETCH(bool, review);
    shortenBusyWait();
    // Taken before the other holder exists and compared after it is gone, when the file can be
    // read again.
    const QStringList stored = recordFileContents();
    {
        connectRecordDatabase();
        // The program's connection is opened before the holder takes the file, so the failure
        // comes from reading the questions and not from opening.
        QVERIFY(openRecordDatabase());
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        DialogDriver driver;
        driver.clickButton(QStringLiteral("btnOk"));
        DebugCapture capture;
        if (review)
            openReview(reading.testId, QStringLiteral("Reading"), QStringLiteral("practice"), 1);
        else
            openReport(reading.testId, QStringLiteral("Reading"));
        // The box appears after the screen is drawn, when the open function has already returned,
        // so the test has to wait for it.
        QTRY_VERIFY(driver.hasHandled());
        QCOMPARE(driver.handledCount(), 1);
        QVERIFY2(driver.dialogText().endsWith(
                     recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read)),
                 qPrintable(driver.dialogText()));
        // One wait for the whole screen: a second would mean that it tried the busy file again
        // after the first failure.
        QCOMPARE(busyWaitsIn(capture), 1);
    }
    QCOMPARE(recordFileContents(), stored);
}

// The step is passed as an int and turned back into a RecordReadStep in the test. Taken at
// Starting, the read fails; taken at Ended, the rows are already in hand.
void tst_practice_results::reportTakenAtItsRead_data()
{
    QTest::addColumn<int>("step"); // RecordReadStep of the report's one read
    QTest::addColumn<bool>("rowsRead");
    QTest::newRow("as its questions are read") << int(RecordReadStep::Starting) << false;
    QTest::newRow("once its questions are read") << int(RecordReadStep::Ended) << true;
}

// Another program takes the record file as the report reads the set, or
// right after. A report whose questions could not be read shows no figure
// at all (no zeros as the candidate's counts) and says why, after one wait;
// one that read them shows the set's own figures, as on a free file.
// Nothing is stored either way.
void tst_practice_results::reportTakenAtItsRead()
{
    QFETCH(int, step);
    QFETCH(bool, rowsRead);
    // The figures on a free file serve as the model. The check for "16.0%" makes sure that they
    // are real figures, so that two empty lists cannot pass as equal later.
    const QStringList free = shownFigures(openReport(reading.testId, QStringLiteral("Reading")));
    QVERIFY(free.contains(QStringLiteral("16.0%")));
    closeEveryScreen();
    const QStringList stored = recordFileContents();

    shortenBusyWait();
    QPointer<practice_pingfen> report;
    // The file is taken by the other program at the chosen step, while the report is being opened
    // inside this function. Waiting until the window is exposed covers a box that comes after the
    // first drawing.
    const HeldFileOutcome opened = pressWhileFileTaken(RecordReadStep(step), {}, [&] {
        report = openReport(reading.testId, QStringLiteral("Reading"));
        QVERIFY(QTest::qWaitForWindowExposed(report));
    });
    QVERIFY(opened.otherHeld);
    // A failed read costs one wait and brings one box; a read that was finished in time brings
    // neither. heldFailures must match the boxes, so no failure passes without a word and no box
    // comes without one.
    QCOMPARE(opened.busyWaits, rowsRead ? 0 : 1);
    QCOMPARE(opened.boxes, rowsRead ? 0 : 1);
    QCOMPARE(opened.heldFailures, opened.boxes);
    if (!rowsRead)
        QVERIFY2(opened.lastBox.endsWith(
                     recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read)),
                 qPrintable(opened.lastBox));
    QVERIFY(report);
    // After a failed read the list must be empty, and since shownFigures keeps each "0", a report
    // full of zeros would fail here.
    QCOMPARE(shownFigures(report), rowsRead ? free : QStringList());
    QCOMPARE(recordFileContents(), stored);
}

#include "tst_practice_results.moc"
