// The mock-test score report and review list as screens: figures and
// cells from fixture papers, tabs per section order, the row buttons, Back,
// the end of a paper in each order, and the review list's jumps.

#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/heldrecordfile.h"
#include "support/listviewdriver.h"
#include "support/localhttpserver.h"
#include "support/lookchecks.h"
#include "support/paperdriver.h"
#include "support/processrecords.h"
#include "support/recordfileholder.h"
#include "support/recordfiletaker.h"
#include "support/reporttables.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include "app/startup.h"
#include "mocktest/essayscreen.h"
#include "mocktest/examrunner.h"
#include "mocktest/paperlist.h"
#include "platform/servicesettings.h"
#include "results/mockanalysisviewer.h"
#include "results/mockreviewlist.h"
#include "results/mockscorereport.h"
#include "results/questionplaintext.h"
#include "rules/scoretally.h"
#include "rules/sectionflow.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/paperstore.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordstall.h"
#include "ui/listrowmodel.h"
#include "ui/navigation.h"
#include "ui/uistate.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Lists the section tabs from left to right. The loop condition also tests the pointer, so a
// report with no tab widget gives an empty list, which is what reportTabsPerKind expects for an
// unknown order.
QStringList tabTitles(QWidget *report)
{
    QStringList titles;
    auto *tabs = report->findChild<QTabWidget *>(QStringLiteral("sectionTabs"));
    for (int i = 0; tabs && i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Opens the record database for one read and closes it again, so a caller that wants to read more
// afterwards must connect anew, as reportAfterHandInWaitsOnce does. A paper that isn't found gives
// the score of a default PaperRow instead of stopping the test.
QString storedScore(int testId)
{
    connectRecordDatabase();
    const QString score = PaperStore::loadPaper(testId).value_or(PaperRow()).score;
    closeRecordDatabase();
    return score;
}

// Sets the paper, order and position in the session under a fixed title. Call it before a screen
// is made, because the screens take what they show from there.
void pointAt(int testId, const QString &kind, int position)
{
    pointAtPaper(testId, QStringLiteral("Paper"), kind, position);
}

// Every figure the report shows, or anything else read from the paper's
// rows: the scores, the counts and rates per type and each question's row
// with its mark. Empty when it shows none.
QStringList shownFigures(test_pingfen *report)
{
    // An empty list must mean that the report shows nothing, so whatever stands on it unasked,
    // such as the type names, has to stay out.
    QStringList figures;
    auto *scores = report->findChild<QLabel *>(QStringLiteral("scoreLabel"));
    if (scores && !scores->isHidden() && !scores->text().isEmpty())
        figures << scores->text();
    // Starts at column 1, because column 0 holds the type's name, which would count as a figure
    // even in a table without numbers.
    auto *types = report->findChild<QTableWidget *>(QStringLiteral("typeTable"));
    for (int r = 0; types && r < types->rowCount(); ++r)
        figures << rowCells(types, r, 1, types->columnCount() - 1);
    for (ListTableView *table :
         {report->writingTable, report->irTable, report->quantTable, report->verbalTable}) {
        for (int r = 0; r < rowCountOf(table); ++r)
            figures << rowCells(table, r, 0, 6) << markText(table, r);
    }
    // Blank cells and missing marks come back as empty strings. Dropping them lets a table of
    // blank rows compare equal to QStringList().
    figures.removeAll(QString());
    return figures;
}

// Writes past the program, straight into the file. A failure is only logged, so the calling test
// goes on with the old score.
void setStoredScore(int testId, const QString &score)
{
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    if (!bank.exec(QStringLiteral("update Test set Score = ? where TestId = ?"), {score, testId}))
        qWarning() << "score not set:" << bank.error();
}

// Builds the expected text with the program's own message function, so the tests follow its
// wording. Callers compare with endsWith, which leaves room for text before it.
QString notDoneBecauseHeld(RecordItem item)
{
    return recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), item);
}

} // namespace

// Each test runs on a record file that init() builds anew with four papers, and works the real
// screens through the support drivers. The screens talk to each other through ExamSession and
// scoreTally, which outlive a test, so init() and cleanup() set them back.
class tst_results : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reportFiguresAndCells();
    void reportTabsPerKind_data();
    void reportTabsPerKind();
    void reportRowButton_data();
    void reportRowButton();
    void reportBackClearsFigures();
    void reportFailedReadShowsNoScore();
    void reportTakenAtEachRead_data();
    void reportTakenAtEachRead();
    void reportAfterHandInWaitsOnce_data();
    void reportAfterHandInWaitsOnce();
    void reportPaperWithoutRows();
    void reportMatchesRowsByNumber();
    void reportIgnoresEscape();
    void reportFitsTheScreen_data();
    void reportFitsTheScreen();
    void reportAtPaperEnd_data();
    void reportAtPaperEnd();

    void plainQuestionText();
    void reviewStatusTable();
    void reviewJumps_data();
    void reviewJumps();
    void reviewBack_data();
    void reviewBack();
    void reviewClosedByFrame();
    void reviewWithoutQuestionScreen();
    void heldRecordFileToldOnOpening_data();
    void heldRecordFileToldOnOpening();

private:
    // Both helpers return a plain pointer to a shown screen. A test that expects the screen to go
    // away keeps it in a QPointer instead, and cleanup() closes what is left.
    test_pingfen *openReport(int testId, const QString &kind);
    test_review *openReview(int testId, const QString &kind, const QString &screen, const QString &section,
                            int position);

    std::unique_ptr<TestEnvironment> environment;
    // Declared after the environment, so it is destroyed before it.
    std::unique_ptr<LocalHttpServer> server;
    FixtureBuilder::Paper answered; // order "1", a few answers
    FixtureBuilder::Paper second;   // order "2"
    FixtureBuilder::Paper third;    // order "3"
    // No test names this field; reportTabsPerKind reaches the paper through its number, 4.
    FixtureBuilder::Paper odd;      // unknown order
};

// A failed check here makes Qt Test skip all the test functions, so init() can use the environment
// and the server without testing them again.
void tst_results::initTestCase()
{
    // Qt needs this call when a resource file is linked in from a static library. The mark and
    // button pictures the tests compare have resource paths such as :/image/right.png.
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    // The program's own fonts: what fits depends on them.
    loadApplicationFonts();
    server = startAnswerService();
    QVERIFY(server);
}

// Runs before each test function and each data row, so a score stored by one row is gone for the
// next.
void tst_results::init()
{
    resetProcessRecords();
    // A new file also starts the paper numbers afresh: the tests count on 1 to 4 in the order of
    // the addPaper calls below, both in reportTabsPerKind_data and in texts such as "Question 14
    // of paper 2".
    QFile::remove(AppConfig::recordDbPath);
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    FixtureBuilder::PaperOptions one;
    // Differs from the 220 that the answers below give, so a test can tell whether the report has
    // stored its own score.
    one.score = QStringLiteral("650");
    const QString seen = QStringLiteral("已做");
    one.questions.insert(1, {{"PersonalAnswer", "An essay."}, {"Answered", seen}});
    // A right answer in three parts. The question text carries tags and a "#" so that
    // reportFiguresAndCells can see both removed from the table cell.
    one.questions.insert(2, {{"PersonalAnswer", "N;Y;Y"},
                             {"Answered", seen},
                             {"Question", "<p>Rate #1 of two</p>"}});
    one.questions.insert(3, {{"PersonalAnswer", "Y;N"}, {"Answered", seen}});
    // "B@D" accepts either letter, so "B" is right. The 65 seconds are there for the time column,
    // which shows them as 1:5.
    one.questions
        .insert(14, {{"PersonalAnswer", "B"}, {"TrueAnswer", "B@D"}, {"Time", "65"}, {"Answered", seen}});
    one.questions.insert(15, {{"PersonalAnswer", "C"}, {"Time", "600"}, {"Answered", seen}});
    // "1" is the beginning of "10", so a comparison by prefix or by substring would wrongly count
    // this answer as right.
    one.questions.insert(16, {{"PersonalAnswer", "1"}, {"TrueAnswer", "10"}, {"Answered", seen}});
    one.questions.insert(45, {{"PersonalAnswer", "A"}, {"Answered", seen}});
    answered = bank.addPaper(QStringLiteral("Answered"), one);
    FixtureBuilder::PaperOptions two;
    two.testKind = QStringLiteral("2");
    second = bank.addPaper(QStringLiteral("Second"), two);
    FixtureBuilder::PaperOptions three;
    three.testKind = QStringLiteral("3");
    third = bank.addPaper(QStringLiteral("Third"), three);
    FixtureBuilder::PaperOptions other;
    // None of the orders "1" to "3", so the report finds no section order for it.
    other.testKind = QStringLiteral("7");
    odd = bank.addPaper(QStringLiteral("Odd"), other);
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    // Closed before a screen opens the same file. The check above comes first, so a failed insert
    // is reported here and not as a strange figure later.
    bank.close();
    server->clearRequests();
    // Something other than the report's own name, so that reportFiguresAndCells can see the report
    // put itself there.
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::browseMode = 0;
    // The tally is shared by the whole process. Without this, figures from an earlier test could
    // satisfy a check that the present report never filled.
    scoreTally = ScoreTally();
}

// Runs after a failed test too, so it must cope with screens left open at any step.
void tst_results::cleanup()
{
    // A review list closed now must not reopen a question screen.
    ExamSession::currentScreen.clear();
    closeEveryScreen();
    // reportFailedReadShowsNoScore sets a wrong pass phrase and may stop before it puts the right
    // one back; init() of the next test would then build its file with the wrong one.
    AppConfig::dbPassPhrase = environment->passPhrase();
}

// The report needs no position of its own, so 1 will do. The paper must be pointed at before the
// constructor runs.
test_pingfen *tst_results::openReport(int testId, const QString &kind)
{
    pointAt(testId, kind, 1);
    auto *report = new test_pingfen(nullptr);
    report->show();
    return report;
}

// The screen name tells the review list which question screen to open on Back or on a jump: "test"
// for the runner, "test_Jiexi" for the viewer, and empty for none.
test_review *tst_results::openReview(int testId, const QString &kind, const QString &screen,
                                     const QString &section, int position)
{
    pointAt(testId, kind, position);
    ExamSession::currentScreen = screen;
    ExamSession::section = section;
    auto *review = new test_review(nullptr);
    review->show();
    return review;
}

// ------------------------------------------------------------ score report

void tst_results::reportFiguresAndCells()
{
    test_pingfen *report = openReport(answered.testId, QStringLiteral("1"));
    // Opening the report is enough to set this; screens opened from it later carry it as their
    // origin.
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("test_Pingfen"));

    // Right: 2 (IR), 14 (PS, "B" against "B@D"), 45 (SC). Wrong: 3 (partial
    // IR), 15, 16 ("1" against "10").
    QCOMPARE(scoreTally.irScoreText, QStringLiteral("1"));
    // One right answer in Quantitative and one in Verbal. With none at all the total is 200 and
    // Verbal 19, as reportPaperWithoutRows shows.
    QCOMPARE(scoreTally.quantScoreText, QStringLiteral("24"));
    QCOMPARE(scoreTally.verbalScoreText, QStringLiteral("20"));
    QCOMPARE(scoreTally.totalScoreText, QStringLiteral("220"));
    // Showing the report also stores its score, here over the 650 from init().
    QCOMPARE(storedScore(answered.testId), QStringLiteral("220"));
    // The label holds rich text, so the checks compare markup, including the non-breaking spaces
    // and the font tag around the number.
    const QString label = report->findChild<QLabel *>(QStringLiteral("scoreLabel"))->text();
    QVERIFY(label.contains(QStringLiteral("Quantitative:&nbsp;&nbsp;<font color = white>24</font>")));
    QVERIFY(label.contains(QStringLiteral("<font color = white>220</font>分")));

    auto *types = report->findChild<QTableWidget *>(QStringLiteral("typeTable"));
    const QStringList irRow = {cell(types, 0, 0), cell(types, 0, 1), cell(types, 0, 2),
                               cell(types, 0, 3), cell(types, 0, 4), cell(types, 0, 5)};
    // Of 12 questions 1 is right, 1 wrong and 10 unanswered, which adds up to 12. The rate is
    // 1/12, or 8.33 percent, shown as a whole percent with a zero decimal.
    QCOMPARE(irRow, (QStringList{"IR", "12", "1", "1", "10", "8.0%"}));
    QCOMPARE(cell(types, 1, 0), QStringLiteral("Q-Problem Solving"));
    QCOMPARE(cell(types, 1, 2), QStringLiteral("1"));
    QCOMPARE(cell(types, 1, 3), QStringLiteral("1"));
    QCOMPARE(cell(types, 1, 5), QStringLiteral("6.0%"));
    // A type without a right answer still shows a rate and not an empty cell.
    QCOMPARE(cell(types, 4, 5), QStringLiteral("0.0%"));

    ListTableView *quant = report->quantTable;
    // The sections have fixed sizes: 1 essay, 12 IR, 31 Quant and 36 Verbal questions make 80. By
    // number they are 1, 2 to 13, 14 to 44 and 45 to 80, so row 0 here is question 14.
    QCOMPARE(rowCountOf(quant), 31);
    const QStringList first = {cell(quant, 0, 0), cell(quant, 0, 1), cell(quant, 0, 2),
                               cell(quant, 0, 3), cell(quant, 0, 4), cell(quant, 0, 5)};
    // The columns are number within the section, type, text, right answer, own answer and time.
    // "B@D" is put into words as "B or D".
    QCOMPARE(first, (QStringList{"1", "PS", "Question 14 of paper 1", "B or D", "B", "1:5"}));
    QCOMPARE(markText(quant, 0), QStringLiteral("True"));
    QCOMPARE(markPicture(quant, 0), QStringLiteral(":/image/right.png"));
    QCOMPARE(cell(quant, 1, 5), QStringLiteral("10:00"));
    QCOMPARE(markText(quant, 1), QStringLiteral("False"));
    QCOMPARE(markPicture(quant, 1), QStringLiteral(":/image/wrong.png"));
    QCOMPARE(markText(quant, 2), QStringLiteral("False")); // 1 against 10
    // Question 17 has no answer and no time in the fixture; its time reads as zero and not as
    // blank.
    QCOMPARE(cell(quant, 3, 5), QStringLiteral("00:00"));

    ListTableView *ir = report->irTable;
    QCOMPARE(cell(ir, 0, 1), QStringLiteral("IR"));
    // Stored as "<p>Rate #1 of two</p>": the tags and the "#" are gone.
    QCOMPARE(cell(ir, 0, 2), QStringLiteral("Rate 1 of two"));
    QCOMPARE(markText(ir, 0), QStringLiteral("True"));
    QCOMPARE(markText(ir, 1), QStringLiteral("False")); // Y;N against N;Y;Y... partial
    QCOMPARE(rowCountOf(report->writingTable), 1);
    QCOMPARE(cell(report->writingTable, 0, 4), QStringLiteral("An essay."));
    QCOMPARE(markText(report->writingTable, 0), QStringLiteral("False"));
    QCOMPARE(cell(report->verbalTable, 0, 1), QStringLiteral("SC"));
    QCOMPARE(rowCountOf(report->verbalTable), 36);
}

// The papers are given by their numbers, which follow from the order in which init() adds them.
// The handed kind is what the session says; the paper's own kind lies in the record file.
void tst_results::reportTabsPerKind_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("handedKind");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("firstQuantRow");

    QTest::newRow("1") << 1 << "1" << QStringList{"Writing", "IR", "Quant", "Verbal"}
                       << "Question 14 of paper 1";
    QTest::newRow("2") << 2 << "2" << QStringList{"Verbal", "Quant", "IR", "Writing"}
                       << "Question 14 of paper 2";
    // The stored order wins over the one handed over.
    QTest::newRow("3, handed 1") << 3 << "1" << QStringList{"Quant", "Verbal", "IR", "Writing"}
                                 << "Question 14 of paper 3";
    // No tabs at all, yet the Quant table behind them is still filled.
    QTest::newRow("unknown") << 4 << "1" << QStringList{} << "Question 14 of paper 4";
}

void tst_results::reportTabsPerKind()
{
    QFETCH(int, paper);
    QFETCH(QString, handedKind);
    QFETCH(QStringList, tabs);

    test_pingfen *report = openReport(paper, handedKind);
    QCOMPARE(tabTitles(report), tabs);
    // isVisible() also needs the parents to be visible, so it is true only when Quant is the tab
    // in front, as in order "3".
    QCOMPARE(report->quantTable->isVisible(), !tabs.isEmpty() && tabs.first() == QLatin1String("Quant"));
    // isHidden() looks at the table itself and not at its tab, so it stays false for a table on a
    // tab that is not in front. It turns true when the order is unknown and the table is left
    // without a tab.
    QCOMPARE(report->irTable->isHidden(), tabs.isEmpty());
    QTEST(cell(report->quantTable, 0, 2), "firstQuantRow");
    // Scores and the per-type table stand whatever the order.
    QCOMPARE(cell(report->findChild<QTableWidget *>(QStringLiteral("typeTable")), 0, 1),
             QStringLiteral("12"));
    QCOMPARE(storedScore(paper), scoreTally.totalScoreText);
}

// Positions count through the sections in the paper's order. In order "2" Verbal comes first, so
// position 1 is question 45 and the essay is position 80. In order "3" Quant takes positions 1 to
// 31, so position 40 is the ninth Verbal question, 45 + 8 = 53.
void tst_results::reportRowButton_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("screen");

    QTest::newRow("order 1, essay") << "1" << 1 << 1 << "test_xiezuo";
    QTest::newRow("order 1, 14") << "1" << 14 << 14 << "test_jiexi";
    QTest::newRow("order 2, first") << "2" << 1 << 45 << "test_jiexi";
    QTest::newRow("order 2, essay") << "2" << 80 << 1 << "test_xiezuo";
    QTest::newRow("order 3, 40") << "3" << 40 << 53 << "test_jiexi";
}

void tst_results::reportRowButton()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    QFETCH(int, question);
    QFETCH(QString, screen);

    const int paper = kind == QLatin1String("1")   ? answered.testId
                      : kind == QLatin1String("2") ? second.testId
                                                   : third.testId;
    // A QPointer, because the press is expected to delete the report; it turns null when that
    // happens.
    QPointer<test_pingfen> report = openReport(paper, kind);
    // The row that hands this position over, on its section's tab.
    ListTableView *table = nullptr;
    // Looks the row up by the position stored as its id, because the row's place in its table
    // differs from the position in all sections but the first.
    int row = -1;
    for (ListTableView *section :
         {report->writingTable, report->irTable, report->quantTable, report->verbalTable}) {
        for (int r = 0; r < rowCountOf(section); ++r) {
            if (rowIdOf(section, r).toInt() == position) {
                table = section;
                row = r;
            }
        }
    }
    // The lambda and loops above cannot fail by themselves, so a position that no row carries is
    // caught here before the table is used.
    QVERIFY(table);
    // The button can be clicked only on the tab in front. The table's parent is the page that the
    // tab widget knows.
    report->findChild<QTabWidget *>(QStringLiteral("sectionTabs"))->setCurrentWidget(table->parentWidget());
    // Column 7 holds the row's button. The inner QVERIFY leaves just the lambda, but its failure
    // still counts against the test.
    QVERIFY(survivesInEventLoop([&] { QVERIFY(clickRowButton(table, row, 7)); }));
    QVERIFY(!report);
    QCOMPARE(ExamSession::position, position);
    QCOMPARE(ExamSession::questionNumber, question);
    QCOMPARE(ExamSession::listOrigin, QStringLiteral("test_Pingfen"));
    // One name in the list also proves that the report is closed and that no second screen was
    // opened.
    QCOMPARE(openScreenClassNames(), QStringList{screen});
}

// The tally outlives the report, so Back has to empty it, or the next paper would start from these
// figures.
void tst_results::reportBackClearsFigures()
{
    QPointer<test_pingfen> report = openReport(answered.testId, QStringLiteral("1"));
    QCOMPARE(scoreTally.rawQuant, 1);
    QVERIFY(survivesInEventLoop([&] { namedButton(report, "backButton")->click(); }));
    QVERIFY(!report);
    QVERIFY(openScreen<test_list>());
    // These are counts of right answers, so a sum of zero means that each of them is zero.
    QCOMPARE(scoreTally.rawIR + scoreTally.rawQuant + scoreTally.rawVerbal, 0);
    QCOMPARE(scoreTally.totalScore, 0.0);
    QVERIFY(scoreTally.totalScoreText.isEmpty() && scoreTally.irScoreText.isEmpty()
            && scoreTally.quantScoreText.isEmpty() && scoreTally.verbalScoreText.isEmpty());
}

void tst_results::reportFailedReadShowsNoScore()
{
    // The file itself is sound; the wrong pass phrase makes the connection fail, so no question
    // can be read.
    AppConfig::dbPassPhrase = QStringLiteral("not the pass phrase");
    // Qt Test fails the test if this message does not come, so the line also checks that the
    // connection did fail.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^connect failed")));
    // Set up before the report opens, because the message box has to be answered while the test is
    // waiting.
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    test_pingfen *report = openReport(answered.testId, QStringLiteral("1"));
    // No score made from no answers: nothing is shown, and the candidate is
    // told why.
    QTRY_VERIFY(driver.hasHandled());
    QCOMPARE(driver.handledCount(), 1);
    QCOMPARE(shownFigures(report), QStringList());
    QVERIFY(scoreTally.totalScoreText.isEmpty());
    // The report goes while the pass phrase is still wrong, and then the file is read with the
    // right one: the 650 must still be there.
    closeEveryScreen();
    AppConfig::dbPassPhrase = environment->passPhrase();
    QCOMPARE(storedScore(answered.testId), QStringLiteral("650"));
}

// The report reads twice, first its questions and then its paper. The questions are lost only when
// the file is taken before the first read; in the other three cases the figures can be worked out
// but the score can't be stored.
void tst_results::reportTakenAtEachRead_data()
{
    QTest::addColumn<int>("step"); // RecordReadStep
    QTest::addColumn<int>("read"); // the report's reads: its questions, its paper
    QTest::addColumn<bool>("rowsRead");
    const int starting = int(RecordReadStep::Starting);
    const int ended = int(RecordReadStep::Ended);
    QTest::newRow("as its questions are read") << starting << 1 << false;
    QTest::newRow("once its questions are read") << ended << 1 << true;
    QTest::newRow("as its paper is read") << starting << 2 << true;
    QTest::newRow("once its paper is read") << ended << 2 << true;
}

// Another program takes the record file at each of the report's reads. A
// report whose questions could not be read shows no figure at all (no
// score made from no answers) and says why; one whose questions were read
// shows the paper's own figures, as on a free file, and says that its
// score could not be kept. Either way it waits once and stores nothing.
void tst_results::reportTakenAtEachRead()
{
    QFETCH(int, step);
    QFETCH(int, read);
    QFETCH(bool, rowsRead);
    // The figures on a free file are the measure for the run with the file taken. This first run
    // stores 220.
    const QStringList free = shownFigures(openReport(answered.testId, QStringLiteral("1")));
    QVERIFY(free.contains(QStringLiteral("8.0%")));
    closeEveryScreen();
    // Puts 650 back. If the 220 stayed, a report that stored its score in spite of the taken file
    // would write the same value and go unnoticed.
    setStoredScore(answered.testId, QStringLiteral("650"));
    const QStringList stored = recordFileContents();

    // The report waits for a busy file before it gives up; a shorter wait keeps the test quick.
    shortenBusyWait();
    int reads = 0;
    QPointer<test_pingfen> report;
    // The condition counts the reads it is asked about and is true just once, at the chosen one.
    // The last argument is the action during which the file gets taken.
    const HeldFileOutcome opened = pressWhileFileTaken(
        RecordReadStep(step), [&reads, read] { return ++reads == read; },
        [&] {
            report = openReport(answered.testId, QStringLiteral("1"));
            // The message comes once the screen is drawn, so the action must last until the window
            // is exposed.
            QVERIFY(QTest::qWaitForWindowExposed(report));
        });
    QVERIFY(opened.otherHeld);
    QCOMPARE(opened.busyWaits, 1);
    QCOMPARE(opened.boxes, 1);
    // Nothing else failed without a word.
    QCOMPARE(opened.heldFailures, 1);
    // With the questions read, the box speaks of the score that was not kept; without them, of the
    // read that failed.
    QVERIFY2(opened.lastBox.endsWith(notDoneBecauseHeld(rowsRead ? RecordItem::Score : RecordItem::Read)),
             qPrintable(opened.lastBox));
    QVERIFY(report);
    QCOMPARE(shownFigures(report), rowsRead ? free : QStringList());
    // The tally must stay empty as well, or another screen could take up a score made from no
    // answers.
    QCOMPARE(scoreTally.totalScoreText.isEmpty(), !rowsRead);
    QCOMPARE(recordFileContents(), stored);
}

// The file is taken at the report's first read in all six cases, either just before it or just
// after it. Only in the second case does the report have answers to work with.
void tst_results::reportAfterHandInWaitsOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("step"); // RecordReadStep of the report's first read
    QTest::addColumn<bool>("rowsRead");
    const int starting = int(RecordReadStep::Starting);
    const int ended = int(RecordReadStep::Ended);
    QTest::newRow("1: the last Next, taken as the report reads") << "1" << starting << false;
    QTest::newRow("1: the last Next, taken once it has read") << "1" << ended << true;
    QTest::newRow("2: the essay handed in, taken as the report reads") << "2" << starting << false;
    QTest::newRow("2: the essay handed in, taken once it has read") << "2" << ended << true;
    QTest::newRow("3: the essay handed in, taken as the report reads") << "3" << starting << false;
    QTest::newRow("3: the essay handed in, taken once it has read") << "3" << ended << true;
}

// The press that ends a paper (the essay's hand-in in orders "2" and "3",
// the last Next in order "1") is kept, and the report it opens finds the
// record file taken by another program, for longer than two waits. The
// press waits once in all, the report included, and says why: the report
// shows no figure when the paper's questions could not be read, else the
// paper's own, and keeps no score either way.
void tst_results::reportAfterHandInWaitsOnce()
{
    QFETCH(QString, kind);
    QFETCH(int, step);
    QFETCH(bool, rowsRead);
    // In order "1" the essay is question 1 and opens the paper; in the other two it is position 80
    // and closes it.
    const bool essayFirst = kind == QLatin1String("1");
    // Taken up from the list on the paper's last question but one: in
    // order "1" Verbal's, the essay handed in long ago; in orders "2" and
    // "3" the last Integrated Reasoning question, the essay after it.
    FixtureBuilder::PaperOptions options;
    options.testKind = kind;
    options.testDate = QStringLiteral("600");
    // Either way positions 1 to 79 are answered and position 80 is open: question 80 in order "1",
    // the essay, question 1, in orders "2" and "3".
    for (int n = essayFirst ? 1 : 2; n <= (essayFirst ? 79 : 80); ++n)
        options.questions.insert(n, {{"PersonalAnswer", n == 1 ? "An essay." : "B"}, {"Answered", "已做"}});
    FixtureBuilder::Paper paper;
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        paper = bank.addPaper(QStringLiteral("Walked"), options);
        QVERIFY2(bank.ok(), qPrintable(bank.error()));
    }
    shortenBusyWait();

    // Outlives the first lambda, which sets the stage with the file free. The press under test
    // comes in a second event loop, after the taker is in place.
    QPointer<QWidget> pressed;
    QVERIFY(survivesInEventLoop([&] {
        auto *list = new test_list(nullptr);
        list->show();
        // Column 6 holds the list's button that takes the paper up again, here at position 79, the
        // last one answered.
        QVERIFY(clickRowButton(list->table(), list->table()->rowModel()->rowOf(paper.testId), 6));
        QWidget *runner = PaperDriver::visibleScreen("test");
        QVERIFY(runner);
        QCOMPARE(ExamSession::position, 79);
        PaperDriver::answerQuestion(runner);
        // Lives only inside this lambda, so it cannot answer the boxes meant for the driver
        // further down.
        DialogDriver confirm;
        confirm.clickButton(QStringLiteral("YES"));
        namedButton(runner, "nextButton")->click();
        QVERIFY(confirm.hasHandled());
        QCOMPARE(ExamSession::position, 80);
        // In order "1" the runner itself shows position 80; its Next is left for the second loop.
        if (essayFirst) {
            PaperDriver::answerQuestion(runner);
            pressed = runner;
            return;
        }
        pressed = PaperDriver::visibleScreen("test_xiezuo");
        QVERIFY(pressed);
        pressed->findChild<QTextEdit *>(QStringLiteral("essayEditor"))
            ->setPlainText(QStringLiteral("Handed in."));
    }));
    QVERIFY(pressed);
    // What the essay must read in the file after the press. In orders "2" and "3" it is the text
    // typed just now, so this proves that the hand-in was stored although the score was not.
    const QString essayBefore = essayFirst ? QStringLiteral("An essay.") : QStringLiteral("Handed in.");

    int reads = 0;
    // The origin is tested first, so reads made before the report opens don't raise the count, and
    // the press can store its answer on a free file.
    RecordFileTaker taker(RecordReadStep(step), [&reads] {
        return ExamSession::listOrigin == QLatin1String("test_Pingfen") && ++reads == 1;
    });
    // Two boxes are expected: YES confirms the end of the paper, then btnOk closes the report's
    // message.
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    driver.clickButton(QStringLiteral("btnOk"));
    // Starts here so that the wait counted below belongs to this press and not to the steps before
    // it.
    DebugCapture capture;
    QVERIFY(survivesInEventLoop([&] {
        namedButton(pressed, "nextButton")->click();
        QTRY_VERIFY(driver.isIdle());
    }));
    // The file is still taken, so the press did not get through by outlasting the other program.
    QVERIFY(taker.isHolding());
    QCOMPARE(busyWaitsIn(capture), 1);
    // Nothing else failed without a word.
    QCOMPARE(heldFileFailuresIn(capture), 1);
    QCOMPARE(driver.handledCount(), 2);
    QVERIFY2(driver.dialogText().endsWith(
                 notDoneBecauseHeld(rowsRead ? RecordItem::Score : RecordItem::Read)),
             qPrintable(driver.dialogText()));
    QPointer<test_pingfen> report = openScreen<test_pingfen>();
    QVERIFY(report);
    // Read before the file is released, so these are the figures the report had while the file was
    // taken.
    const QStringList shown = shownFigures(report);
    taker.release();

    // The paper was added without a score, and it must still have none.
    QCOMPARE(storedScore(paper.testId), QString());
    // storedScore() has just closed the connection, so it is opened again for this read. The
    // answer ids are looked up by question number, and 1 is the essay.
    connectRecordDatabase();
    QCOMPARE(QuestionStore::loadQuestionByAnswerId(QuestionTable::Mock, paper.answerIds[1])->personalAnswer,
             essayBefore);
    closeEveryScreen();
    // What the same report shows on a free file.
    const QStringList free = shownFigures(openReport(paper.testId, kind));
    QVERIFY(!free.isEmpty());
    QCOMPARE(shown, rowsRead ? free : QStringList());
}

void tst_results::reportPaperWithoutRows()
{
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(bank.exec(QStringLiteral("delete from TestContext where TestId = ?"), {third.testId}));
        // A high score, so that the 200 worked out from no answers shows as a change.
        QVERIFY(bank.exec(QStringLiteral("update Test set Score = '700' where TestId = ?"), {third.testId}));
    }
    test_pingfen *report = openReport(third.testId, QStringLiteral("3"));
    // The table keeps the section's full size and leaves the cells blank.
    QCOMPARE(rowCountOf(report->quantTable), 31);
    QCOMPARE(cell(report->quantTable, 0, 2), QString());
    // No right answer still gives the lowest step of the scale, 19 here and 200 in total. Unlike a
    // failed read, a paper that was read and has no rows does get its score stored.
    QCOMPARE(scoreTally.verbalScoreText, QStringLiteral("19"));
    QCOMPARE(storedScore(third.testId), QStringLiteral("200"));
    // Another paper's score must not be touched.
    QCOMPARE(storedScore(answered.testId), QStringLiteral("650"));
}

void tst_results::reportMatchesRowsByNumber()
{
    // Question 2 is gone and question 80 stands before question 79: each
    // row still shows its own question.
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(bank.exec(QStringLiteral("delete from TestContext where TestId = ? and Q_number = 2"),
                          {second.testId}));
        // Swaps the two numbers by way of 279 and 280, so that the paper never holds the same
        // number twice in between. The two updates that follow need no TestId, because no other
        // row has a number above 80.
        QVERIFY(bank.exec(QStringLiteral("update TestContext set Q_number = 200 + Q_number "
                                         "where TestId = ? and Q_number in (79, 80)"),
                          {second.testId}));
        QVERIFY(bank.exec(QStringLiteral("update TestContext set Q_number = 80 where Q_number = 279")));
        QVERIFY(bank.exec(QStringLiteral("update TestContext set Q_number = 79 where Q_number = 280")));
    }
    test_pingfen *report = openReport(second.testId, QStringLiteral("2"));
    QCOMPARE(cell(report->quantTable, 0, 2), QStringLiteral("Question 14 of paper 2"));
    // The rows that exist move up: question 3 takes the first row and the twelfth stays blank.
    QCOMPARE(cell(report->irTable, 0, 2), QStringLiteral("Question 3 of paper 2"));
    QCOMPARE(cell(report->irTable, 11, 2), QString());
    // The texts still carry the old numbers, so the row for question 79 now reads "Question 80"
    // and the other way round.
    QCOMPARE(cell(report->verbalTable, 34, 2), QStringLiteral("Question 80 of paper 2"));
    QCOMPARE(cell(report->verbalTable, 35, 2), QStringLiteral("Question 79 of paper 2"));
    // IR buttons carry positions: the first IR row of order 2 is position 69.
    QCOMPARE(rowIdOf(report->irTable, 0).toInt(), 69);
    QCOMPARE(cellPicture(report->irTable, 0, 7), QStringLiteral(":/image/jiexi.png"));
}

// Escape closes a plain QDialog; the report must stay open.
void tst_results::reportIgnoresEscape()
{
    test_pingfen *report = openReport(answered.testId, QStringLiteral("1"));
    QTest::keyClick(report, Qt::Key_Escape);
    QVERIFY(report->isVisible());
}

void tst_results::reportFitsTheScreen_data()
{
    QTest::addColumn<QString>("check");
    QTest::newRow("type names whole") << "type names";
    QTest::newRow("type table beside the scores") << "type table";
    QTest::newRow("True and False readable") << "marks";
    QTest::newRow("question tables take the height") << "height";
}

// At 1366 x 728 nothing of the report is cut or pushed off the window.
void tst_results::reportFitsTheScreen()
{
    QFETCH(QString, check);
    test_pingfen *report = openReport(answered.testId, QStringLiteral("1"));
    // Lets the layout settle, because the sizes read below are not final straight after show().
    QCoreApplication::processEvents();
    auto *panel = report->findChild<QWidget *>(QStringLiteral("reportPanel"));
    auto *types = report->findChild<QTableWidget *>(QStringLiteral("typeTable"));
    auto *tabs = report->findChild<QTabWidget *>(QStringLiteral("sectionTabs"));
    QVERIFY(panel && types && tabs);
    QCOMPARE(panel->width(), 1366);

    if (check == QLatin1String("type names")) {
        const QFontMetrics metrics(types->font());
        for (int r = 0; r < types->rowCount(); ++r) {
            const QString name = cell(types, r, 0);
            // The name must be narrower than the column and not just equal to it, since a cell
            // also needs some margin.
            QVERIFY2(metrics.horizontalAdvance(name) < types->columnWidth(0), qPrintable(name));
        }
    } else if (check == QLatin1String("type table")) {
        // geometry() is relative to the parent, so this comparison and the ones below hold only
        // while these widgets lie directly on the panel.
        QVERIFY2(types->geometry().right() < panel->width(),
                 qPrintable(QStringLiteral("right edge at %1").arg(types->geometry().right())));
        const QRect scores = report->findChild<QLabel *>(QStringLiteral("scoreLabel"))->geometry();
        QVERIFY(!scores.intersects(types->geometry()));
    } else if (check == QLatin1String("marks")) {
        // The writing table is left out, as an essay is not marked against a right answer.
        for (ListTableView *table : {report->irTable, report->quantTable, report->verbalTable}) {
            // Shown on its tab, so its cells have their sizes.
            auto *page = table->parentWidget();
            tabs->setCurrentIndex(tabs->indexOf(page));
            QCoreApplication::processEvents();
            for (int r = 0; r < rowCountOf(table); ++r) {
                QVERIFY(!markText(table, r).isEmpty());
                QVERIFY2(reportMarkFits(table, r),
                         qPrintable(QStringLiteral("%1 row %2").arg(table->objectName()).arg(r)));
            }
        }
    } else {
        // No empty band under the tables.
        QVERIFY2(panel->height() - tabs->geometry().bottom() < 30,
                 qPrintable(QStringLiteral("tabs end at %1 of %2")
                                .arg(tabs->geometry().bottom())
                                .arg(panel->height())));
    }
}

void tst_results::reportAtPaperEnd_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("firstTab");

    QTest::newRow("order 1: last Verbal question") << "1"
                                                   << "Writing";
    QTest::newRow("order 2: essay") << "2"
                                    << "Verbal";
    QTest::newRow("order 3: essay") << "3"
                                    << "Quant";
}

// Ends a paper through its last screen, with the file free, and checks that the report follows by
// itself, with the tabs in the paper's order and the score stored.
void tst_results::reportAtPaperEnd()
{
    QFETCH(QString, kind);
    QFETCH(QString, firstTab);
    const int paper = kind == QLatin1String("1")   ? answered.testId
                      : kind == QLatin1String("2") ? second.testId
                                                   : third.testId;
    // Position 80 is the last in all three orders: question 80 in order "1", the essay in the
    // others.
    pointAt(paper, kind, 80);
    ExamSession::clockSeconds = 600;
    ExamSession::currentScreen.clear();
    QVERIFY(survivesInEventLoop([&] {
        // Must be in place before Next is clicked, because the click brings up the question that
        // YES answers.
        DialogDriver confirm;
        confirm.clickButton(QStringLiteral("YES"));
        if (kind == QLatin1String("1")) {
            auto *runner = new test(nullptr);
            runner->show();
            namedButton(runner, "B")->click();
            namedButton(runner, "nextButton")->click();
        } else {
            auto *essay = new test_xiezuo(nullptr);
            essay->show();
            essay->findChild<QTextEdit *>(QStringLiteral("essayEditor"))
                ->setPlainText(QStringLiteral("Done."));
            namedButton(essay, "nextButton")->click();
        }
    }));
    auto *report = openScreen<test_pingfen>();
    QVERIFY(report);
    QCOMPARE(tabTitles(report).value(0), firstTab);
    QCOMPARE(storedScore(paper), scoreTally.totalScoreText);
    QVERIFY(!scoreTally.totalScoreText.isEmpty());
}

// ------------------------------------------------------------ review list

void tst_results::plainQuestionText()
{
    // Has tags, an entity and two "#" signs. Tags go and the entity is decoded in both calls; the
    // "#" signs go only when the third argument is true.
    const QString html = QStringLiteral("<p>Rate #1 &amp; <b>rate</b> #2</p>");
    QCOMPARE(ReportTexts::questionPlainText(html, QStringLiteral("/x")), QStringLiteral("Rate #1 & rate #2"));
    QCOMPARE(ReportTexts::questionPlainText(html, QStringLiteral("/x"), true),
             QStringLiteral("Rate 1 & rate 2"));
    // Qt's text documents stand U+FFFC in for an image in plain text, so a picture leaves one
    // character between "a" and "b".
    QCOMPARE(ReportTexts::questionPlainText(QStringLiteral("<p>a<img src='./resource/image/q.png'/>b</p>"),
                                            QStringLiteral("/x")),
             QStringLiteral("a") + QChar(0xFFFC) + QStringLiteral("b"));
}

void tst_results::reviewStatusTable()
{
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // The three Verbal questions differ in what is stored: seen and answered, seen without an
        // answer, and answered without the seen mark.
        bank.setQuestion(second.answerIds[45],
                         {{"Answered", "已做"}, {"PersonalAnswer", "B"}, {"TrueAnswer", "B@D"}});
        bank.setQuestion(second.answerIds[46], {{"Answered", "已做"}});
        bank.setQuestion(second.answerIds[47], {{"PersonalAnswer", "C"}});
        bank.setQuestion(second.answerIds[1], {{"Answered", "已做"}, {"PersonalAnswer", "My essay."}});
    }
    // In order "2" these questions are positions 1 to 3, so they fill the first three rows.
    test_review *review =
        openReview(second.testId, QStringLiteral("2"), QStringLiteral("test"), QStringLiteral("Reading"), 3);
    auto *table = review->findChild<ListTableView *>(QStringLiteral("table_review"));
    QCOMPARE(rowCountOf(table), 80);
    auto row = [table](int r) {
        QStringList cells;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            cells << cell(table, r, c);
        return cells;
    };
    // The review list shows the stored "B@D" as it is, where the score report writes "B or D".
    QCOMPARE(row(0), (QStringList{"1", "Reading", "Question 45 of paper 2", "B", "B@D", ""}));
    QCOMPARE(row(1), (QStringList{"2", "Reading", "Question 46 of paper 2", "", "", ""}));
    // The last column follows the Answered field and not the answer itself: "C" is there, yet the
    // question counts as not seen, while question 46 has no answer and no remark.
    QCOMPARE(row(2), (QStringList{"3", "Reading", "Question 47 of paper 2", "C", "", "Not Seen"}));
    // Verbal takes positions 1 to 36, so Quant begins at 37. The list calls the sections Reading
    // and Math.
    QCOMPARE(row(36).mid(0, 2), (QStringList{"37", "Math"}));
    QCOMPARE(row(79), (QStringList{"80", "Writing", "Essay prompt of paper 2", "My essay.", "", ""}));
}

// The location is the place within the section. In order "1" Quant starts at position 14, so 20
// gives 20 - 13 = 7; Verbal starts at 45, so 50 gives 6. Staying in a section keeps the clock, and
// entering another one sets it to that section's own value. The essay leaves section, clock and
// location alone.
void tst_results::reviewJumps_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("opens");
    QTest::addColumn<int>("clock");
    QTest::addColumn<QString>("newSection");
    QTest::addColumn<QString>("location");

    // Order 1; the clock stands at 1234 and the location at "x" before.
    QTest::newRow("runner, same section") << "test"
                                          << "Math" << 20 << "test" << 1234 << "Math"
                                          << "7";
    QTest::newRow("runner, to IR") << "test"
                                   << "Math" << 5 << "test" << 1799 << "IR"
                                   << "4";
    QTest::newRow("runner, to Verbal") << "test"
                                       << "IR" << 50 << "test" << 3899 << "Reading"
                                       << "6";
    QTest::newRow("runner, to the essay") << "test"
                                          << "Math" << 1 << "test_xiezuo" << 1234 << "Math"
                                          << "x";
    QTest::newRow("viewer, same section") << "test_Jiexi"
                                          << "Reading" << 60 << "test_jiexi" << 1234 << "Reading"
                                          << "16";
    QTest::newRow("viewer, to Quant") << "test_Jiexi"
                                      << "Reading" << 20 << "test_jiexi" << 3719 << "Math"
                                      << "7";
    QTest::newRow("viewer, to the essay") << "test_Jiexi"
                                          << "IR" << 1 << "test_xiezuo" << 1234 << "IR"
                                          << "x";
}

void tst_results::reviewJumps()
{
    QFETCH(QString, screen);
    QFETCH(QString, section);
    QFETCH(int, position);
    QFETCH(QString, opens);
    QFETCH(int, clock);

    QPointer<test_review> review = openReview(answered.testId, QStringLiteral("1"), screen, section, 30);
    // Set after the list has opened, so that these are the values standing right before the jump.
    ExamSession::clockSeconds = 1234;
    ExamSession::location = QStringLiteral("x");
    QVERIFY(survivesInEventLoop([&] {
        auto *table = review->findChild<ListTableView *>(QStringLiteral("table_review"));
        // Rows count from 0 and positions from 1.
        QVERIFY(doubleClickRow(table, position - 1, 2));
    }));
    QVERIFY(!review);
    QCOMPARE(openScreenClassNames(), QStringList{opens});
    QCOMPARE(ExamSession::position, position);
    // The same number as the position, because order "1" runs through the questions by number.
    QCOMPARE(ExamSession::questionNumber, position);
    QCOMPARE(ExamSession::clockSeconds, clock);
    QTEST(ExamSession::section, "newSection");
    QTEST(ExamSession::location, "location");
}

// The session spells the viewer "test_Jiexi", while its class is test_jiexi. The two strings
// differ in case and cannot stand in for each other.
void tst_results::reviewBack_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("opens");

    QTest::newRow("runner") << "test"
                            << "test";
    QTest::newRow("viewer") << "test_Jiexi"
                            << "test_jiexi";
}

void tst_results::reviewBack()
{
    QFETCH(QString, screen);
    QFETCH(QString, opens);

    QPointer<test_review> review =
        openReview(second.testId, QStringLiteral("2"), screen, QStringLiteral("Math"), 40);
    ExamSession::clockSeconds = 900;
    QVERIFY(survivesInEventLoop([&] { namedButton(review, "backButton")->click(); }));
    QVERIFY(!review);
    QCOMPARE(openScreenClassNames(), QStringList{opens});
    QCOMPARE(ExamSession::position, 40);
    // Position 40 in order "2" is the fourth Quant question: 40 - 36 = 4, and Quant starts at 14,
    // so 17.
    QCOMPARE(ExamSession::questionNumber, 17);
    // Back returns to the same question, so the clock must not start anew as it does on a jump to
    // another section.
    QCOMPARE(ExamSession::clockSeconds, 900);
}

void tst_results::reviewClosedByFrame()
{
    // The runner that opened the list stays hidden; closing the list by its
    // frame must not leave the program without a window.
    pointAt(answered.testId, QStringLiteral("1"), 20);
    ExamSession::clockSeconds = 900;
    QPointer<test> hiddenRunner = new test(nullptr);
    QPointer<test_review> review;
    QVERIFY(survivesInEventLoop([&] {
        hiddenRunner->show();
        // Opens the list the way the runner does, with the runner hidden and not closed. The cast
        // gives null if another screen comes up, and the checks below then fail on the open
        // screen's name or number.
        review = qobject_cast<test_review *>(openScreen(Screen::Review, hiddenRunner, LeaveMode::Hide));
        if (review)
            review->close();
    }));
    // The old runner may be gone or still hidden; either will do, as long as it is not the window
    // on show.
    QVERIFY(!hiddenRunner || !hiddenRunner->isVisible());
    QVERIFY(!review);
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("test")});
    QCOMPARE(ExamSession::questionNumber, 20);
}

// With no question screen named in the session there is nothing to go back to, so Back, a double
// click and Escape must each leave the list open.
void tst_results::reviewWithoutQuestionScreen()
{
    test_review *review =
        openReview(answered.testId, QStringLiteral("1"), QString(), QStringLiteral("Math"), 20);
    namedButton(review, "backButton")->click();
    auto *table = review->findChild<ListTableView *>(QStringLiteral("table_review"));
    QVERIFY(doubleClickRow(table, 25, 0));
    QTest::keyClick(review, Qt::Key_Escape);
    QVERIFY(review->isVisible());
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("test_review")});
    // The double click on row 25 still moved the position to 26, although no screen opened.
    QCOMPARE(ExamSession::position, 26);
}

// Makes a main() with a QApplication, which widgets need, and runs the private slots. The two
// functions below it are run as well, since the class declares them.
QTEST_MAIN(tst_results)
// A report or list of questions that could not be read says so, once the
// screen is drawn, rather than show zeros or no questions as if stored.
void tst_results::heldRecordFileToldOnOpening_data()
{
    QTest::addColumn<bool>("review");
    QTest::newRow("score report") << false;
    QTest::newRow("review list") << true;
}

void tst_results::heldRecordFileToldOnOpening()
{
    QFETCH(bool, review);
    shortenBusyWait();
    // Taken before the file is held, and compared after the inner block has ended and let the file
    // go.
    const QStringList stored = recordFileContents();
    {
        // The program has the file open first and the other holder comes second, so the screen
        // meets a file that is taken while in use.
        connectRecordDatabase();
        QVERIFY(openRecordDatabase());
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        // Ready before the screen opens. The box comes only after the screen is drawn, hence the
        // QTRY_VERIFY below in place of a plain check.
        DialogDriver driver;
        driver.clickButton(QStringLiteral("btnOk"));
        DebugCapture capture;
        if (review)
            openReview(answered.testId, QStringLiteral("1"), QStringLiteral("test"),
                       QStringLiteral("Reading"), 1);
        else
            openReport(answered.testId, QStringLiteral("1"));
        QTRY_VERIFY(driver.hasHandled());
        QCOMPARE(driver.handledCount(), 1);
        QVERIFY2(driver.dialogText().endsWith(
                     recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read)),
                 qPrintable(driver.dialogText()));
        // One wait for the whole opening: a screen that waited again at each further read would
        // hold the candidate up several times for one cause.
        QCOMPARE(busyWaitsIn(capture), 1);
    }
    QCOMPARE(recordFileContents(), stored);
}

#include "tst_results.moc"
