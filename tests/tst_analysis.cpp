// The mock-test analysis viewer: navigation along each section order, the
// location and calculator per section, what every question type shows of
// the candidate's and the correct answer, the collect, note, location,
// Review, calculator, error-report and font buttons, and what it writes
// (only the collection mark, the note and the seen mark).

#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/localhttpserver.h"
#include "support/lookchecks.h"
#include "support/processrecords.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include "app/startup.h"
#include "feedback/errorreportform.h"
#include "mocktest/essayscreen.h"
#include "mocktest/paperlist.h"
#include "platform/servicesettings.h"
#include "question/questionview.h"
#include "results/mockanalysisviewer.h"
#include "results/mockreviewlist.h"
#include "results/mockscorereport.h"
#include "rules/analysistext.h"
#include "rules/scoretally.h"
#include "rules/sectionflow.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/sectionorder.h"
#include "ui/inputpad.h"
#include "ui/navigation.h"
#include "ui/settingmenu.h"
#include "ui/sharedicon.h"
#include "ui/uistate.h"
#include "vocabulary/sentencebook.h"
#include "vocabulary/wordbook.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {

// What the `answered` field of a row holds once the viewer or the essay screen has shown its
// question. A question nobody reached keeps an empty field.
const QString seen = QStringLiteral("已做");

// Reads the row back from the record database, so that a check sees what was stored and not what a
// widget shows. The connection is made on first use when no screen has made it yet. A row that
// does not exist comes back as a default-made record, not as a failure.
QuestionRecord storedRow(int answerId)
{
    if (!QSqlDatabase::contains(QLatin1String(recordConnectionName)))
        connectRecordDatabase();
    return QuestionStore::loadQuestionByAnswerId(QuestionTable::Mock, answerId).value_or(QuestionRecord());
}

// The choice is read from the picture on the button. Cache keys are equal only for the same icon
// data, so this relies on sharedIcon() handing out one shared icon per path.
bool isSelected(const QPushButton *button)
{
    return button->icon().cacheKey() == sharedIcon(QStringLiteral(":/image/radio_selected.png")).cacheKey();
}

// Object names of the answer buttons marked as chosen.
QStringList selectedButtons(QWidget *viewer)
{
    // Source tabs are buttons of the same view but no answers, so they are left out by name.
    QStringList names;
    for (QPushButton *button : viewer->findChild<QuestionView *>()->findChildren<QPushButton *>()) {
        if (!button->objectName().startsWith(QLatin1String("sourceTab")) && isSelected(button))
            names << button->objectName();
    }
    // Sorted, so expected lists must be alphabetical too: the answer "Y;N" marks Y1 and N2 and is
    // expected as N2, Y1.
    names.sort();
    return names;
}

// Object names of the option labels drawn red.
QStringList redLabels(QWidget *viewer)
{
    // The style sheet text is matched as it is spelled, spaces included. The names keep the order
    // of the child search, unlike those of selectedButtons().
    QStringList names;
    for (QLabel *label : viewer->findChildren<QLabel *>()) {
        if (label->styleSheet().contains(QLatin1String("rgb(255, 0, 0)")))
            names << label->objectName();
    }
    return names;
}

} // namespace

// Drives the viewer through its real buttons and checks three things against each other: the
// widgets, the ExamSession globals and the rows in the record database. init() builds a fresh
// database with three papers, openViewer() points the session at one of them and shows the viewer,
// and storedRow() reads back what was written. A test that needs other data changes the database
// through its own FixtureBuilder, in most cases before it opens the viewer.
class tst_analysis : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function and
    // each data row. A function ending in _data fills the rows of the test it is named after.
    void initTestCase();
    void init();
    void cleanup();

    void answerPaneText_data();
    void answerPaneText();

    void navigation_data();
    void navigation();
    void backToOrigin_data();
    void backToOrigin();
    void locationPerSection_data();
    void locationPerSection();
    void locationToggle();
    void calculatorOpens();
    void escapeIgnored();
    void wholePaperLeavesNoScreenBehind();

    void questionTypes_data();
    void questionTypes();
    void marksResetBetweenQuestions();
    void storedAnswerShownAsStored();
    void sourceTabsAndSort();
    void wheelNeverChangesAChoice_data();
    void wheelNeverChangesAChoice();
    void missingRowWritesNothing();
    void shortAndRaggedFields();

    void collectTwice();
    void markPicturesTellTheState_data();
    void markPicturesTellTheState();
    void toolBarWordsReadable_data();
    void toolBarWordsReadable();
    void collectFailureKeepsButton();
    void noteRoundTrip();
    void noteAfterEscape();
    void noteSavedIntoItsQuestion();
    void noteFailureKeepsDialog();
    void reviewHidesViewer();
    void fontButton();
    void errorReportButton();
    void toolBarAndVocabularyWindows();
    void selectionAndRightClickMenu();
    void helpDialog();

private:
    // `position` is the place in the section order of `kind`, counted from 1, and not the question
    // number: position 1 of kind "2" shows question 45.
    test_jiexi *openViewer(const FixtureBuilder::Paper &paper, const QString &kind, int position,
                           const QString &origin = QStringLiteral("test_Pingfen"));
    // Call it after openViewer(): showing a question writes its seen mark, and that update would
    // be refused as well.
    void refuseUpdates();

    // Members are destroyed in reverse order, so the server is gone before the environment removes
    // its folders.
    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<LocalHttpServer> server;
    FixtureBuilder::Paper first;  // order "1", with answers
    FixtureBuilder::Paper second; // order "2"
    FixtureBuilder::Paper third;  // order "3"
};

void tst_analysis::initTestCase()
{
    // Resources linked in from a static library register only when asked. The pictures and the
    // style sheet the tests load by ":/image/..." paths come from here.
    Q_INIT_RESOURCE(resources);
    // Has to exist before the settings are written and before any database path is used. If a
    // check in this function fails, Qt Test runs none of the tests.
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    server = startAnswerService();
    QVERIFY(server);
}

void tst_analysis::init()
{
    resetProcessRecords();
    // Starting from no file at all keeps rows, marks and the trigger of refuseUpdates() from
    // reaching the next test.
    QFile::remove(AppConfig::recordDbPath);
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    FixtureBuilder::PaperOptions one;
    // Keys are question numbers. The parts of an answer are separated by semicolons: "N;Y;Y" holds
    // one choice for each of three rows, "C;F" one for each of two columns. Fields not named here
    // keep what the builder puts in.
    one.questions.insert(1, {{"PersonalAnswer", "An essay."}});
    one.questions.insert(2, {{"PersonalAnswer", "N;Y;Y"}});
    one.questions.insert(3, {{"PersonalAnswer", "Y;N"}});
    one.questions.insert(4, {{"PersonalAnswer", "lower;raise"}});
    one.questions.insert(5, {{"PersonalAnswer", "C;F"}});
    one.questions.insert(6, {{"PersonalAnswer", "A;F"}});
    one.questions.insert(7, {{"PersonalAnswer", "A"}, {"TrueAnswer", "C"}});
    // The right answer lists alternatives separated by @, and the stored 1/4 equals the second of
    // them.
    one.questions.insert(14, {{"PersonalAnswer", "1/4"}, {"TrueAnswer", "0.25@1/4"}});
    // "1" is part of "10" but not equal to it, so a comparison that only searches the text would
    // wrongly call it right.
    one.questions.insert(16, {{"PersonalAnswer", "1"}, {"TrueAnswer", "10"}});
    // The only question of the three papers that is given a note and a collection mark; the note
    // and mark tests start from it.
    one.questions.insert(45, {{"PersonalAnswer", "B"},
                              {"TrueAnswer", "B"},
                              {"Note", "old note"},
                              {"Collect", "收藏"}});
    // Unanswered, with two right letters. The neighbours 45, 46 and 47 differ in choice, red label
    // and marks, so anything left over from one shows on the next.
    one.questions.insert(46, {{"PersonalAnswer", ""}, {"TrueAnswer", "A@C"}});
    one.questions.insert(47, {{"PersonalAnswer", "b"}, {"TrueAnswer", "B"}});
    first = bank.addPaper(QStringLiteral("First"), one);
    FixtureBuilder::PaperOptions two;
    two.testKind = QStringLiteral("2");
    second = bank.addPaper(QStringLiteral("Second"), two);
    FixtureBuilder::PaperOptions three;
    three.testKind = QStringLiteral("3");
    third = bank.addPaper(QStringLiteral("Third"), three);
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    // The builder is closed before the viewer or storedRow() opens the file.
    bank.close();
    // These are globals of the process that the screens change as they run, so each test has to
    // set them back.
    ExamSession::listOrigin = QStringLiteral("test_Pingfen");
    ExamSession::currentScreen.clear();
    ExamSession::browseMode = 0;
    scoreTally = ScoreTally();
}

// Runs after a failed test too. A failed check leaves the test function at once, with its windows
// still open, and this closes them.
void tst_analysis::cleanup()
{
    ExamSession::currentScreen.clear();
    closeEveryScreen();
}

test_jiexi *tst_analysis::openViewer(const FixtureBuilder::Paper &paper, const QString &kind, int position,
                                     const QString &origin)
{
    // The viewer gets neither paper nor position as an argument, so the session must be complete
    // before it is built. The angle brackets in the title are there on purpose:
    // locationPerSection() expects them escaped.
    pointAtPaper(paper.testId, QStringLiteral("Paper <1>"), kind, position);
    ExamSession::listOrigin = origin;
    auto *viewer = new test_jiexi(nullptr);
    viewer->show();
    return viewer;
}

// Every later update of a question row fails, as on a damaged or read-only file.
void tst_analysis::refuseUpdates()
{
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    // A trigger is part of the database file, so it also acts on updates made through the viewer's
    // own connection. Abort undoes the refused statement, and the row keeps its old values.
    QVERIFY(bank.exec(QStringLiteral("create trigger refuse before update on TestContext "
                                     "begin select raise(abort, 'refused'); end")));
    bank.close();
}

// ------------------------------------------------------------ pane text

void tst_analysis::answerPaneText_data()
{
    // `start` is the exact text expected before the picture, with the four spaces that follow the
    // answer. `right` selects which picture comes next.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("trueAnswer");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("right");

    QTest::newRow("letter right") << "B"
                                  << "B"
                                  << "您的回答为：B    " << true;
    QTest::newRow("case counts") << "b"
                                 << "B"
                                 << "您的回答为：b    " << false;
    QTest::newRow("unanswered") << ""
                                << "A"
                                << "您的回答为：    " << false;
    // Equal to one of the alternatives is enough, and 1/4 is the second one listed.
    QTest::newRow("alternative") << "1/4"
                                 << "0.25@1/4"
                                 << "您的回答为：1/4    " << true;
    QTest::newRow("part of a number") << "1"
                                      << "10"
                                      << "您的回答为：1    " << false;
    // Two of three parts agree, but the answer is judged as a whole.
    QTest::newRow("partial yes/no") << "Y;N"
                                    << "Y;N;Y"
                                    << "您的回答为：Y;N    " << false;
    // The answer comes from stored text and lands inside HTML, so <b>& has to appear as
    // &lt;b&gt;&amp; instead of turning the rest bold.
    QTest::newRow("markup escaped") << "<b>&"
                                    << "x"
                                    << "您的回答为：&lt;b&gt;&amp;    " << false;
}

void tst_analysis::answerPaneText()
{
    QFETCH(QString, answer);
    QFETCH(QString, trueAnswer);
    QFETCH(QString, start);
    QFETCH(bool, right);
    // Called without any window. The picture path of the solution is relative and must come out
    // under the given folder: "./resource/image/q.png" with "/opt/zelk" becomes
    // "/opt/zelk/resource/image/q.png".
    const QString html = AnalysisText::answerPaneHtml(answer, trueAnswer,
                                                      QStringLiteral("<img src=\"./resource/image/q.png\">"),
                                                      QStringLiteral("/opt/zelk"));
    const QString mark = right ? QStringLiteral("<img src = ':/image/right.png'/>")
                               : QStringLiteral("<img src = ':/image/wrong.png'/>");
    QCOMPARE(html, start + mark + QStringLiteral("<br><img src=\"/opt/zelk/resource/image/q.png\">"));
}

// ------------------------------------------------------------ navigation

void tst_analysis::navigation_data()
{
    // The rows follow from the three orders. Kind "1" runs essay 1, IR 2 to 13, Quant 14 to 44,
    // Verbal 45 to 80, so position and question number agree. Kind "2" runs Verbal 1 to 36, Quant
    // 37 to 67, IR 68 to 79, essay 80. Kind "3" runs Quant 1 to 31, Verbal 32 to 67, then IR and
    // essay as in "2".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("forward");
    // The three columns from here on are the state after the click: the class name of the one open
    // screen, the position, and the question number found there.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("question");
    QTest::addColumn<bool>("message");

    QTest::newRow("1: next inside") << "1"
                                    << "test_Pingfen" << 2 << true << "test_jiexi" << 3 << 3 << false;
    QTest::newRow("1: back to the essay") << "1"
                                          << "test_Pingfen" << 2 << false << "test_xiezuo" << 1 << 1 << false;
    // Leaving past the end moves the position to 81 while the question number stays at 80, the
    // last one shown.
    QTest::newRow("1: past 80 to the report")
        << "1"
        << "test_Pingfen" << 80 << true << "test_pingfen" << 81 << 80 << false;
    QTest::newRow("1: past 80 to the list") << "1"
                                            << "test_List" << 80 << true << "test_list" << 81 << 80 << false;
    // Essays are shown by a screen of their own, so the step from IR at 79 to the essay at 80
    // replaces the viewer.
    QTest::newRow("2: next to the essay")
        << "2"
        << "test_Pingfen" << 79 << true << "test_xiezuo" << 80 << 1 << false;
    // Nothing lies before position 1: a message appears and both numbers stay. Question 45 is the
    // first Verbal one.
    QTest::newRow("2: back at the first") << "2"
                                          << "test_Pingfen" << 1 << false << "test_jiexi" << 1 << 45 << true;
    // Position 37 is the first Quant question; one step back is the last Verbal one, question 80.
    QTest::newRow("2: back across sections")
        << "2"
        << "test_Pingfen" << 37 << false << "test_jiexi" << 36 << 80 << false;
    QTest::newRow("3: next into IR") << "3"
                                     << "test_List" << 67 << true << "test_jiexi" << 68 << 2 << false;
    QTest::newRow("3: back at the first") << "3"
                                          << "test_List" << 1 << false << "test_jiexi" << 1 << 14 << true;
    QTest::newRow("3: next to the essay") << "3"
                                          << "test_List" << 79 << true << "test_xiezuo" << 80 << 1 << false;
}

void tst_analysis::navigation()
{
    QFETCH(QString, kind);
    QFETCH(QString, origin);
    QFETCH(int, start);
    QFETCH(bool, forward);
    QFETCH(QString, screen);
    QFETCH(int, position);
    QFETCH(int, question);
    QFETCH(bool, message);

    const FixtureBuilder::Paper &paper = kind == QLatin1String("1")   ? first
                                         : kind == QLatin1String("2") ? second
                                                                      : third;
    test_jiexi *viewer = openViewer(paper, kind, start, origin);
    QVERIFY(viewer->hasQuestion());
    // The answer to the message is arranged before the click, because the box holds the click
    // until it is closed. Where no message is expected nothing is arranged, and hasHandled() must
    // stay false.
    DialogDriver driver;
    if (message)
        driver.clickButton(QStringLiteral("btnOk"));
    QVERIFY(survivesInEventLoop(
        [&] { part<QPushButton>(viewer, forward ? "nextButton" : "previousButton")->click(); }));
    QCOMPARE(driver.hasHandled(), message);
    if (message)
        QVERIFY(driver.dialogText().endsWith(QStringLiteral("\n已处于第一题，无法返回上一题。")));
    // A list of exactly one name also proves that the screen just left is no longer open.
    QCOMPARE(openScreenClassNames(), QStringList{screen});
    QCOMPARE(ExamSession::position, position);
    QCOMPARE(ExamSession::questionNumber, question);
    if (screen == QLatin1String("test_jiexi")) {
        // The question on show is the one named, and it is marked as seen.
        QCOMPARE(currentQuestion.rowQNumber, question);
        QCOMPARE(storedRow(paper.answerIds[question]).answered, seen);
    }
    // The essay is question 1 in each order, whether it stands at position 1 or 80.
    if (screen == QLatin1String("test_xiezuo"))
        QCOMPARE(storedRow(paper.answerIds[1]).answered, seen);
}

void tst_analysis::backToOrigin_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("screen");
    // `cleared` tells whether the session forgets the paper: it does on the way to the list, but
    // the score report still needs it.
    QTest::addColumn<bool>("cleared");

    QTest::newRow("paper list") << "test_List"
                                << "test_list" << true;
    QTest::newRow("score report") << "test_Pingfen"
                                  << "test_pingfen" << false;
}

void tst_analysis::backToOrigin()
{
    QFETCH(QString, origin);
    QFETCH(QString, screen);
    QFETCH(bool, cleared);

    // A QPointer turns null when its object is deleted, so the check after the click demands that
    // the viewer is gone and not just hidden.
    QPointer<test_jiexi> viewer = openViewer(second, QStringLiteral("2"), 40, origin);
    QVERIFY(survivesInEventLoop([&] { part<QPushButton>(viewer, "backButton")->click(); }));
    QVERIFY(!viewer);
    QCOMPARE(openScreenClassNames(), QStringList{screen});
    // Comparing with `cleared` tests both directions: the values must be reset for the list and
    // must be kept for the report.
    QCOMPARE(ExamSession::testId == 0, cleared);
    QCOMPARE(ExamSession::location.isEmpty(), cleared);
    QCOMPARE(ExamSession::questionNumber == 0, cleared);
}

void tst_analysis::locationPerSection_data()
{
    // Locations count within a section. Kind "1" position 50 gives 50 - 45 + 1 = 6 of 36, because
    // Verbal starts at 45. Kind "2" position 40 gives 40 - 37 + 1 = 4 of 31, because Quant starts
    // at 37.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("calculator");

    QTest::newRow("1: first IR") << "1" << 2 << "Location 1 of 12"
                                 << "--IR" << true;
    QTest::newRow("1: last IR") << "1" << 13 << "Location 12 of 12"
                                << "--IR" << true;
    QTest::newRow("1: Verbal") << "1" << 50 << "Location 6 of 36"
                               << "--Verbal" << false;
    QTest::newRow("2: Quant") << "2" << 40 << "Location 4 of 31"
                              << "--Quantitative" << true;
    QTest::newRow("2: IR") << "2" << 68 << "Location 1 of 12"
                           << "--IR" << true;
    // The position before this one is the last Quant question, so the step by Next has to change
    // the suffix and take the calculator away.
    QTest::newRow("3: Verbal") << "3" << 32 << "Location 1 of 36"
                               << "--Verbal" << false;
    QTest::newRow("3: Quant") << "3" << 31 << "Location 31 of 31"
                              << "--Quantitative" << true;
}

void tst_analysis::locationPerSection()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    QFETCH(QString, location);
    QFETCH(QString, suffix);
    QFETCH(bool, calculator);

    const FixtureBuilder::Paper &paper = kind == QLatin1String("1")   ? first
                                         : kind == QLatin1String("2") ? second
                                                                      : third;
    // Arriving by Next from the position before shows the same as opening there.
    test_jiexi *viewer = openViewer(paper, kind, position - 1);
    // Every row arrives by a real step, so rows that begin a section also check that the tool bar
    // is set anew and not only when the viewer is built.
    part<QPushButton>(viewer, "nextButton")->click();
    QCOMPARE(ExamSession::position, position);
    QCOMPARE(part<QPushButton>(viewer, "locationButton")->text(), location);
    // The label renders rich text, so the title "Paper <1>" must arrive with its brackets escaped,
    // or "<1>" would be read as a tag.
    QCOMPARE(part<QLabel>(viewer, "titleLabel")->text(),
             QStringLiteral("<font color = white>Paper &lt;1&gt;%1</font>").arg(suffix));
    QCOMPARE(part<QPushButton>(viewer, "calculatorButton")->isVisible(), calculator);
}

void tst_analysis::locationToggle()
{
    test_jiexi *viewer = openViewer(second, QStringLiteral("2"), 40);
    QPushButton *location = part<QPushButton>(viewer, "locationButton");
    // The first click empties the text and the second brings it back. The third empties it once
    // more, so that Next starts from the hidden state.
    location->click();
    QCOMPARE(location->text(), QString());
    location->click();
    QCOMPARE(location->text(), QStringLiteral("Location 4 of 31"));
    location->click();
    part<QPushButton>(viewer, "nextButton")->click();
    // A new question shows its place again.
    QCOMPARE(location->text(), QStringLiteral("Location 5 of 31"));
}

void tst_analysis::calculatorOpens()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 14);
    DialogDriver driver;
    // The step is set before the click, and hasHandled() is asked directly after it: the
    // calculator has to open and be closed while the click is still running.
    driver.closeWindow();
    part<QPushButton>(viewer, "calculatorButton")->click();
    QVERIFY(driver.hasHandled());
    QCOMPARE(driver.dialogClass(), QStringLiteral("Calculator"));
    QVERIFY(viewer->isVisible());
}

// Escape closes an ordinary QDialog. Here it must neither hide the viewer nor bring up another
// screen.
void tst_analysis::escapeIgnored()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 14);
    QTest::keyClick(viewer, Qt::Key_Escape);
    QVERIFY(viewer->isVisible());
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("test_jiexi")});
}

void tst_analysis::wholePaperLeavesNoScreenBehind()
{
    // From the report's first row to past the last question, in a running
    // program: afterwards only the score report is left (and the one
    // on-screen keyboard the program keeps).
    if (!UiState::softKeyboard)
        UiState::softKeyboard = new frmInput(nullptr);
    // Taken once the keyboard exists, so that it counts as a window that was there before.
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    int steps = 0;
    QVERIFY(survivesInEventLoop([&] {
        QPointer<test_jiexi> viewer = openViewer(first, QStringLiteral("1"), 2);
        // The limit of 100 ends the walk if the viewer never leaves, and the step count below then
        // reports it.
        while (viewer && viewer->isVisible() && steps < 100) {
            part<QPushButton>(viewer, "nextButton")->click();
            ++steps;
        }
    }));
    // Left screens go once the loop has had its turn.
    QTRY_COMPARE(windowsLeftBeside(before, openScreen<test_pingfen>()), QStringList());
    // From position 2 to 80 takes 78 clicks, and one more leaves for the report: 79.
    QCOMPARE(steps, 79);
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("test_pingfen")});
    // Every question walked through is marked as seen.
    for (int n = 2; n <= 80; ++n)
        QCOMPARE(storedRow(first.answerIds[n]).answered, seen);
}

// ------------------------------------------------------------ display

void tst_analysis::questionTypes_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("right");
    // `selected` must be alphabetical and `red` in child order, as the two helpers return them.
    // `shown` and `hidden` are object names.
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("red");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    // Three stored parts mark one button in each row: N1, Y2, Y3.
    QTest::newRow("IR-04 table") << 2 << "N;Y;Y" << true << QStringList{"N1", "Y2", "Y3"} << QStringList{}
                                 << QStringList{"dataTable", "sortBox", "yesNoPanel", "tableTextAbove",
                                                "tableTextBelow"}
                                 << QStringList{"passageView", "optionRowA", "sourceTab1", "twoPartPanel"};
    // Two parts for a question with more rows: the rows that have a part are marked, and the
    // answer counts as wrong.
    QTest::newRow("IR-RC-01 short answer")
        << 3 << "Y;N" << false << QStringList{"N2", "Y1"} << QStringList{}
        << QStringList{"sourceTab1", "sourceTab2", "yesNoPanel", "passageView"}
        << QStringList{"dataTable", "optionRowA", "dropDown1"};
    QTest::newRow("IR-05 drop-downs")
        << 4 << "lower;raise" << true << QStringList{} << QStringList{}
        << QStringList{"dropDown1", "dropDown2", "dropDownLabel1", "dropDownLabel3", "passageView"}
        << QStringList{"optionRowA", "yesNoPanel", "sourceTab1"};
    // The first part marks C1. The second names a sixth row, but this type has only A to E, so F2
    // stays hidden and nothing is marked for it.
    QTest::newRow("IR-03 five rows") << 5 << "C;F" << false << QStringList{"C1"} << QStringList{}
                                     << QStringList{"twoPartPanel", "twoPartOptionLabelE", "E2"}
                                     << QStringList{"twoPartOptionLabelF", "F1", "F2", "optionRowA"};
    // The same layout with its sixth row in use: now the second part marks F2.
    QTest::newRow("IR-06 six rows") << 6 << "A;F" << true << QStringList{"A1", "F2"} << QStringList{}
                                    << QStringList{"twoPartPanel", "twoPartOptionLabelF", "F1"}
                                    << QStringList{"optionRowA", "yesNoPanel"};
    // The choice and the right answer differ, so two places are marked: button A as chosen and the
    // label of C in red.
    QTest::newRow("IR-RC-02 options") << 7 << "A" << false << QStringList{"A"} << QStringList{"optionLabelC"}
                                      << QStringList{"optionRowA", "sourceTab1", "sourceTab2", "passageView"}
                                      << QStringList{"yesNoPanel", "twoPartPanel"};
    // Neither the answer nor the right answer is a letter, so no button is marked and no label
    // turns red.
    QTest::newRow("Quant alternative")
        << 14 << "1/4" << true << QStringList{} << QStringList{} << QStringList{"optionRowA", "questionLabel"}
        << QStringList{"passageArea", "fillInRow", "yesNoPanel"};
    QTest::newRow("Quant part of a number") << 16 << "1" << false << QStringList{} << QStringList{}
                                            << QStringList{"optionRowE"} << QStringList{"passageArea"};
    // The right option is red also when the candidate chose it.
    QTest::newRow("Verbal right") << 45 << "B" << true << QStringList{"B"} << QStringList{"optionLabelB"}
                                  << QStringList{"optionRowA", "optionRowE"} << QStringList{"passageArea"};
    // "A@C" is no single letter, and no label is coloured for it.
    QTest::newRow("Verbal unanswered") << 46 << "" << false << QStringList{} << QStringList{}
                                       << QStringList{"optionRowA"} << QStringList{"passageArea"};
    // The small letter selects no button and counts as wrong, while the label of the right answer
    // is still red.
    QTest::newRow("Verbal wrong case") << 47 << "b" << false << QStringList{} << QStringList{"optionLabelB"}
                                       << QStringList{"optionRowA"} << QStringList{};
    QTest::newRow("Verbal with passage")
        << 51 << "" << false << QStringList{} << QStringList{"optionLabelB"}
        << QStringList{"passageArea", "passageView", "optionRowA"} << QStringList{"sourceTab1", "dataTable"};
}

void tst_analysis::questionTypes()
{
    QFETCH(int, question);
    QFETCH(QString, answer);
    QFETCH(bool, right);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, red);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    // In order "1" the position equals the question number, so the column serves as both.
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), question);
    QVERIFY(viewer->hasQuestion());
    auto *pane = part<QTextBrowser>(viewer, "analysisView");
    QVERIFY(pane->isVisible());
    QVERIFY2(pane->toPlainText().startsWith(QStringLiteral("您的回答为：") + answer),
             qPrintable(pane->toPlainText()));
    QVERIFY(pane->toPlainText().contains(QStringLiteral("Solution of question %1").arg(question)));
    // Together these two demand exactly one of the pictures.
    QCOMPARE(pane->toHtml().contains(QLatin1String(":/image/right.png")), right);
    QCOMPARE(pane->toHtml().contains(QLatin1String(":/image/wrong.png")), !right);
    QCOMPARE(selectedButtons(viewer), selected);
    QCOMPARE(redLabels(viewer), red);
    for (const QString &name : shown) {
        QWidget *widget = viewer->findChild<QWidget *>(name);
        QVERIFY2(widget && widget->isVisible(), qPrintable(name));
    }
    // A hidden widget must still exist: without that condition a misspelled name would pass
    // unnoticed.
    for (const QString &name : hidden) {
        QWidget *widget = viewer->findChild<QWidget *>(name);
        QVERIFY2(widget && !widget->isVisible(), qPrintable(name));
    }
    if (question == 4) {
        // The drop-downs show the stored choices and take none.
        auto *box1 = part<QComboBox>(viewer, "dropDown1");
        // Disabled boxes still show their text, so the candidate reads the stored answer but
        // cannot alter it.
        auto *box2 = part<QComboBox>(viewer, "dropDown2");
        QCOMPARE(box1->currentText(), QStringLiteral("lower"));
        QCOMPARE(box2->currentText(), QStringLiteral("raise"));
        QVERIFY(!box1->isEnabled() && !box2->isEnabled());
        QCOMPARE(box1->count(), 3);
    }
    if (question == 2) {
        auto *table = part<QTableWidget>(viewer, "dataTable");
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->height(), 128);
        QCOMPARE(part<QComboBox>(viewer, "sortBox")->count(), 3);
    }
    // A click on an answer control changes nothing.
    if (QPushButton *a = viewer->findChild<QuestionView *>()->findChild<QPushButton *>(QStringLiteral("A")))
        a->click();
    QCOMPARE(selectedButtons(viewer), selected);
    // The click must not have reached the database either: the answer is as init() stored it,
    // while the seen mark is the one change expected.
    QCOMPARE(storedRow(first.answerIds[question]).personalAnswer, answer);
    QCOMPARE(storedRow(first.answerIds[question]).answered, seen);
}

void tst_analysis::marksResetBetweenQuestions()
{
    // Question 45 has B chosen and B red; 46 has neither, nor any letter answer.
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 45);
    QCOMPARE(selectedButtons(viewer), QStringList{QStringLiteral("B")});
    part<QPushButton>(viewer, "nextButton")->click();
    QCOMPARE(ExamSession::questionNumber, 46);
    QCOMPARE(selectedButtons(viewer), QStringList());
    QCOMPARE(redLabels(viewer), QStringList());
    // And the note and collect marks follow the question.
    QCOMPARE(part<QPushButton>(viewer, "collectButton")->text(), QStringLiteral("收藏"));
    part<QPushButton>(viewer, "previousButton")->click();
    // Coming back reads the question's own mark again; the button does not remember what it showed
    // last.
    QCOMPARE(part<QPushButton>(viewer, "collectButton")->text(), QStringLiteral("已收藏"));
    QCOMPARE(redLabels(viewer), QStringList{QStringLiteral("optionLabelB")});

    // From the table question to a plain one and back: no layout is left over.
    test_jiexi *irViewer = openViewer(first, QStringLiteral("1"), 7);
    QVERIFY(part<QWidget>(irViewer, "sourceTab1")->isVisible());
    // Two steps back pass through question 6, which has another layout and marks A1 and F2. At
    // question 5 nothing of 7 may be visible, and C1 must be the only mark.
    part<QPushButton>(irViewer, "previousButton")->click();
    part<QPushButton>(irViewer, "previousButton")->click();
    QCOMPARE(ExamSession::questionNumber, 5);
    QVERIFY(!part<QWidget>(irViewer, "sourceTab1")->isVisible());
    QVERIFY(!part<QWidget>(irViewer, "optionRowA")->isVisible());
    QCOMPARE(selectedButtons(irViewer), QStringList{QStringLiteral("C1")});
}

void tst_analysis::storedAnswerShownAsStored()
{
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    // The answer holds a tag and an entity that is already escaped. Both must appear letter for
    // letter: neither loaded as a picture nor shortened to a bare ampersand.
    QVERIFY(bank.setQuestion(first.answerIds[48],
                             {{"PersonalAnswer", "<img src=x>&amp;"},
                              {"Solution", "<p>See <a href=\"http://example.com/\">this link</a>.</p>"}}));
    bank.close();
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 48);
    auto *pane = part<QTextBrowser>(viewer, "analysisView");
    QVERIFY(pane->toPlainText().startsWith(QStringLiteral("您的回答为：<img src=x>&amp;")));
    // A QTextBrowser that opens links would replace the solution or the passage with the link's
    // target; one that opens external links would start a browser.
    QVERIFY(!pane->openLinks() && !pane->openExternalLinks());
    QTextBrowser *passage = viewer->questionView()->passageBrowser();
    QVERIFY(!passage->openLinks() && !passage->openExternalLinks());
}

void tst_analysis::sourceTabsAndSort()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 3);
    QTextBrowser *passage = viewer->questionView()->passageBrowser();
    QVERIFY(passage->toPlainText().contains(QStringLiteral("First source of Q3")));
    part<QPushButton>(viewer, "sourceTab2")->click();
    // The second tab stays selected as the walk begins, so question 7 can only show its first
    // source if the viewer chooses it anew.
    QVERIFY(passage->toPlainText().contains(QStringLiteral("Second source of Q3")));
    // The next two-source question opens on its first source.
    for (int i = 0; i < 4; ++i)
        part<QPushButton>(viewer, "nextButton")->click();
    QCOMPARE(ExamSession::questionNumber, 7);
    // The text names Q3 because both questions refer to the same passage. The colour checked next
    // shows that the first tab is also marked as the active one.
    QVERIFY(passage->toPlainText().contains(QStringLiteral("First source of Q3")));
    QVERIFY(part<QPushButton>(viewer, "sourceTab1")->styleSheet().contains(QLatin1String("14 , 150 , 254")));

    // The table question sorts by the chosen column and changes nothing stored.
    test_jiexi *tableViewer = openViewer(first, QStringLiteral("1"), 2);
    auto *table = part<QTableWidget>(tableViewer, "dataTable");
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Alpha"));
    // Choosing an entry sorts the rows at once. Column 2 reverses the outer rows: Alpha moves from
    // the first row to the last.
    part<QComboBox>(tableViewer, "sortBox")->setCurrentIndex(2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Beta"));
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("Alpha"));
    QCOMPARE(storedRow(first.answerIds[2]).personalAnswer, QStringLiteral("N;Y;Y"));
}

void tst_analysis::wheelNeverChangesAChoice_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("box"); // "type box": the error-report form's
    QTest::addColumn<QString>("pane");
    QTest::addColumn<ChoiceUse>("use");
    // Each use is run against two boxes, which with the drop-down row makes seven rows. The first
    // part of each pair only goes into the row's name.
    const QVector<QPair<const char *, ChoiceUse>> uses{{"not used", ChoiceUse::NotUsed},
                                                       {"chosen from its list", ChoiceUse::FromList},
                                                       {"chosen with the keyboard", ChoiceUse::WithKeyboard}};
    for (const auto &use : uses) {
        QTest::addRow("IR-04 sort box, %s", use.first) << 2 << "sortBox"
                                                       << "passageArea" << use.second;
        // The form is a window of its own and lies in no scrolling pane of the viewer, so the pane
        // is left empty and only the choice is checked.
        QTest::addRow("error-report type box, %s", use.first) << 2 << "type box" << QString() << use.second;
    }
    // Shown greyed with the stored answer: it cannot be chosen in.
    QTest::newRow("IR-05 drop-down") << 4 << "dropDown1"
                                     << "questionArea" << ChoiceUse::NotUsed;
}

// The wheel over the viewer's sort box, its drop-downs or the error-report
// form's type box scrolls the pane it lies in and changes nothing, also
// right after the candidate sorted or chose there.
void tst_analysis::wheelNeverChangesAChoice()
{
    QFETCH(int, position);
    QFETCH(QString, box);
    QFETCH(QString, pane);
    QFETCH(ChoiceUse, use);
    // Long texts below the boxes make both panes scroll.
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Line %1 of the text read on.").arg(i);
    {
        // The builder lives only in this block, so its work is done before the viewer opens.
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        // Question 4 gets its long text in the question area, and question 2 below its table: in
        // the passage the part after ## is the text that follows the table.
        QVERIFY(bank.setQuestion(first.answerIds[4], {{"Answer_C", lines.join("<br>")}}));
        QVERIFY(bank.exec(QStringLiteral(
                              "update PassageContext set RefPassageContext = ? where QuestionRefId = ?"),
                          {QStringLiteral("IR-04#<p>Text above</p>##<p>%1</p>").arg(lines.join("<br>")),
                           first.refIds[2]}));
    }
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), position);
    // Keyboard input goes to the active window, which the rows that choose by keyboard depend on.
    // The form needs the same once it has opened.
    QApplication::setActiveWindow(viewer);
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QComboBox *combo = nullptr;
    if (box == QLatin1String("type box")) {
        part<QPushButton>(viewer, "fankuiButton")->click();
        QCOMPARE(visibleWindows<ErrorReportForm>().size(), 1);
        ErrorReportForm *form = visibleWindows<ErrorReportForm>().first();
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        combo = form->feedbackTypeCombo;
    } else {
        combo = part<QComboBox>(viewer, box);
    }
    // The viewer has this table for every question type, so the drop-down row finds it too, even
    // though it shows none there.
    auto *table = part<QTableWidget>(viewer, "dataTable");
    QVERIFY(combo && combo->isVisible() && table);
    QAbstractScrollArea *area = pane.isEmpty() ? nullptr : part<QAbstractScrollArea>(viewer, pane);
    QVERIFY(pane.isEmpty() || area);
    // One string of the choice and the first column of the table. It changes when the wheel picks
    // another entry and also when it sorts the rows again.
    const auto shown = [combo, table] {
        QStringList texts{combo->currentText()};
        for (int r = 0; r < table->rowCount(); ++r)
            texts << table->item(r, 0)->text();
        return texts.join(QLatin1Char(' '));
    };
    const QStringList faults = wheelOverChoiceFaults(combo, use, area, shown);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // Scrolling writes nothing either: the answer is still the one from init().
    QCOMPARE(storedRow(first.answerIds[position]).personalAnswer,
             position == 2 ? QStringLiteral("N;Y;Y") : QStringLiteral("lower;raise"));
}

// The row of question 50 is gone while the order still counts it. The viewer has to stop there
// with an empty page and must not go on using the question before it.
void tst_analysis::missingRowWritesNothing()
{
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QVERIFY(bank.exec(QStringLiteral("delete from TestContext where AnswerId = ?"), {first.answerIds[50]}));
    bank.close();
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 49);
    QVERIFY(viewer->hasQuestion());
    part<QPushButton>(viewer, "nextButton")->click();
    // The position moves on even though nothing could be loaded; otherwise Next would try the same
    // gap for ever.
    QCOMPARE(ExamSession::questionNumber, 50);
    QVERIFY(!viewer->hasQuestion());
    QCOMPARE(part<QLabel>(viewer, "questionLabel")->text(), QString());
    QCOMPARE(part<QTextBrowser>(viewer, "analysisView")->toPlainText(), QString());
    QCOMPARE(selectedButtons(viewer), QStringList());

    // Nothing is written through the question shown before.
    part<QPushButton>(viewer, "collectButton")->click();
    part<QPushButton>(viewer, "noteButton")->click();
    QVERIFY(!visibleTopLevel(QStringLiteral("noteDialog")));
    const QuestionRecord before = storedRow(first.answerIds[49]);
    QCOMPARE(before.collect, QString());
    QCOMPARE(before.note, QString());
    QCOMPARE(before.answered, seen);
    // Question 51 has not been reached, so it must not carry the seen mark.
    QCOMPARE(storedRow(first.answerIds[51]).answered, QString());

    // And the paper goes on after the gap.
    part<QPushButton>(viewer, "nextButton")->click();
    QVERIFY(viewer->hasQuestion());
    QCOMPARE(currentQuestion.rowQNumber, 51);
}

void tst_analysis::shortAndRaggedFields()
{
    // Stored texts with fewer parts than a layout reads, and table rows of
    // another width than the heading row, show what is there.
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    // The builder's own table rows are replaced by a heading of two columns, one row that is too
    // short and one that is too long.
    QVERIFY(bank.exec(QStringLiteral("delete from TestContextIR where AnswerId = ?"), {first.answerIds[2]}));
    QVERIFY(bank.addIrRows(first.answerIds[2],
                           {{QStringLiteral("c#1#Name"), QStringLiteral("Value")},
                            {QStringLiteral("Alpha")},
                            {QStringLiteral("Beta"), QStringLiteral("7"), QStringLiteral("extra")}}));
    QVERIFY(bank.setQuestion(first.answerIds[2], {{"PersonalAnswer", "Y"}}));
    // The passage has a single title and no texts, although the layout of question 3 offers two
    // sources.
    const int shortSources = bank.addPassage(QStringLiteral("#Email"));
    QVERIFY(bank.setQuestion(first.answerIds[3], {{"QuestionRefId", shortSources}, {"PersonalAnswer", ""}}));
    // The drop-down fields get too few parts to fill the boxes, and only one of the two choices is
    // stored.
    QVERIFY(bank.setQuestion(first.answerIds[4], {{"Answer_D", "d"}, {"PersonalAnswer", "lower"}}));
    QVERIFY(bank.setQuestion(first.answerIds[5], {{"Answer_A", "t#First"}, {"PersonalAnswer", "B"}}));
    bank.close();

    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 2);
    QVERIFY(viewer->hasQuestion());
    auto *table = part<QTableWidget>(viewer, "dataTable");
    // The heading decides the width: the short row leaves a cell without text, and the third value
    // of the long row gets no column.
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->rowCount(), 2);
    // The first heading is stored in parts, "c#1#Name", the second as plain "Value". Lacking the
    // parts, it shows no text.
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QString());
    // A single part marks only the first row.
    QCOMPARE(selectedButtons(viewer), QStringList{QStringLiteral("Y1")});
    // Sorting by the column in which one row has no value only has to be survived; no order is
    // expected.
    part<QComboBox>(viewer, "sortBox")->setCurrentIndex(1);

    part<QPushButton>(viewer, "nextButton")->click();
    QCOMPARE(part<QPushButton>(viewer, "sourceTab1")->text(), QStringLiteral("Email"));
    QCOMPARE(part<QPushButton>(viewer, "sourceTab2")->text(), QString());
    part<QPushButton>(viewer, "sourceTab2")->click();
    // The second tab can still be pressed and shows an empty text, not the source shown before.
    QCOMPARE(viewer->questionView()->passageBrowser()->toPlainText(), QString());
    QCOMPARE(selectedButtons(viewer), QStringList());

    part<QPushButton>(viewer, "nextButton")->click();
    // With no entries to choose from, the stored "lower" has nothing to match, so the box stays
    // empty.
    QCOMPARE(part<QComboBox>(viewer, "dropDown1")->count(), 0);
    QCOMPARE(part<QComboBox>(viewer, "dropDown1")->currentText(), QString());
    QCOMPARE(part<QComboBox>(viewer, "dropDown2")->currentText(), QString());

    part<QPushButton>(viewer, "nextButton")->click();
    QCOMPARE(ExamSession::questionNumber, 5);
    QVERIFY(viewer->hasQuestion());
    // The missing second part leaves no trace in the text: the pane starts with the one part that
    // is stored.
    QVERIFY(part<QTextBrowser>(viewer, "analysisView")
                ->toPlainText()
                .startsWith(QStringLiteral("您的回答为：B")));
}

// ------------------------------------------------------------ actions

void tst_analysis::collectTwice()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 20);
    QPushButton *collect = part<QPushButton>(viewer, "collectButton");
    // Caption and stored value are easy to mix up: the button reads 收藏 while the question is not
    // collected, and the same word in the database means that it is.
    QCOMPARE(collect->text(), QStringLiteral("收藏"));
    collect->click();
    QCOMPARE(storedRow(first.answerIds[20]).collect, QStringLiteral("收藏"));
    QCOMPARE(collect->text(), QStringLiteral("已收藏"));
    QCOMPARE(collect->icon().cacheKey(), sharedIcon(QStringLiteral(":/image/star1.png")).cacheKey());
    // The second press removes the mark by storing an empty text, and the caption and star return
    // to their first state.
    collect->click();
    QCOMPARE(storedRow(first.answerIds[20]).collect, QString());
    QCOMPARE(collect->text(), QStringLiteral("收藏"));
    QCOMPARE(collect->icon().cacheKey(), sharedIcon(QStringLiteral(":/image/star0.png")).cacheKey());
    // Only that question was touched.
    QCOMPARE(storedRow(first.answerIds[21]).collect, QString());
}

void tst_analysis::markPicturesTellTheState_data()
{
    QTest::addColumn<QString>("unset");
    QTest::addColumn<QString>("set");
    QTest::newRow("collect") << ":/image/star0.png"
                             << ":/image/star1.png";
    QTest::newRow("note") << ":/image/biji2.png"
                          << ":/image/biji1.png";
}

// The note button says only by its picture whether the question has a note.
void tst_analysis::markPicturesTellTheState()
{
    QFETCH(QString, unset);
    QFETCH(QString, set);
    // A path that does not exist loads as a null image, so this is checked first; the comparison
    // then tells only whether the two pictures differ.
    const QImage without(unset);
    const QImage with(set);
    QVERIFY2(!without.isNull(), qPrintable(unset));
    QVERIFY2(!with.isNull(), qPrintable(set));
    QVERIFY(without != with);
}

void tst_analysis::toolBarWordsReadable_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("note") << "noteButton";
    QTest::newRow("collect") << "collectButton";
    QTest::newRow("error report") << "fankuiButton";
    QTest::newRow("Review") << "reviewButton";
}

// Under the program's style sheet the tool bar's words stand out from the
// light strip they lie on.
void tst_analysis::toolBarWordsReadable()
{
    QFETCH(QString, button);
    const QString previous = qApp->styleSheet();
    // The style sheet belongs to the whole application. The guard puts the old one back also when
    // a check below leaves the function early.
    const auto restore = qScopeGuard([&] { qApp->setStyleSheet(previous); });
    qApp->setStyleSheet(readFileLatin1(QStringLiteral(":/image/navy.css")));
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 20);
    // Laid out for 1366 pixels: shown whole, not on the test screen's 800.
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // A maximised or full-screen window does not take a new geometry, so it is made normal first.
    // The wait that follows lets the window system apply the width.
    viewer->showNormal();
    viewer->setGeometry(0, 0, 1366, 728);
    QTRY_COMPARE(viewer->width(), 1366);
    auto *widget = part<QPushButton>(viewer, qPrintable(button));
    QVERIFY(widget->isVisible());
    QRect rect;
    // The helper fills `rect` with the button's place inside the picture, so the colours are taken
    // from the button alone.
    const QImage image = grabWithRect(widget, &rect);
    const QColor background = dominantColour(image, rect);
    // The words stand right of the picture; the frame is left out.
    QRect words = rect.adjusted(3, 3, -3, -3);
    // A button without a picture keeps its full width for the words.
    if (!widget->icon().isNull())
        words.setLeft(words.left() + widget->iconSize().width());
    // The best contrast found anywhere in the words is taken, because the blurred edges of letters
    // always include weaker pixels.
    const double strongest = strongestContrast(image, words, background);
    QVERIFY2(strongest >= 3.0, qPrintable(QStringLiteral("%1 on %2").arg(strongest).arg(background.name())));
}

void tst_analysis::collectFailureKeepsButton()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 20);
    // Only now, as the viewer has already written the seen mark of question 20.
    refuseUpdates();
    QPushButton *collect = part<QPushButton>(viewer, "collectButton");
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    collect->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().contains(QStringLiteral("收藏未能保存")));
    // The caption must follow the database and not the click: as the update was refused, the
    // button still offers to collect.
    QCOMPARE(collect->text(), QStringLiteral("收藏"));
    QCOMPARE(storedRow(first.answerIds[20]).collect, QString());
}

void tst_analysis::noteRoundTrip()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 45);
    QPushButton *noteButton = part<QPushButton>(viewer, "noteButton");
    // Question 45 comes with a note, so the button starts with the picture for a set mark.
    QCOMPARE(noteButton->icon().cacheKey(), sharedIcon(QStringLiteral(":/image/biji1.png")).cacheKey());
    noteButton->click();
    QWidget *dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("做题笔记"));
    auto *editor = dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("old note"));
    // A second press opens nothing more.
    noteButton->click();
    QCOMPARE(visibleTopLevelCount(QStringLiteral("noteDialog")), 1);

    // The quote, the backslash and the line break would be damaged if the text were pasted into
    // the SQL statement; they come back unchanged only if it is bound as a value.
    const QString note = QStringLiteral("it's a \\ back'slash\nand a second line");
    editor->setPlainText(note);
    dialog->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    QCOMPARE(storedRow(first.answerIds[45]).note, note);
    QVERIFY(!visibleTopLevel(QStringLiteral("noteDialog")));
    noteButton->click();
    // The first dialog closed with the save, so this one is new, and both pointers have to be
    // fetched again.
    dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    QVERIFY(dialog);
    editor = dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"));
    QCOMPARE(editor->toPlainText(), note);

    // An empty note is stored empty.
    editor->clear();
    dialog->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    QCOMPARE(storedRow(first.answerIds[45]).note, QString());
    // The picture changes back at once, while the caption is the same in both states.
    QCOMPARE(noteButton->icon().cacheKey(), sharedIcon(QStringLiteral(":/image/biji2.png")).cacheKey());
    QCOMPARE(noteButton->text(), QStringLiteral("笔记本"));
}

void tst_analysis::noteAfterEscape()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 45);
    QPushButton *noteButton = part<QPushButton>(viewer, "noteButton");
    noteButton->click();
    QPointer<QWidget> dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    QVERIFY(dialog);
    dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->setPlainText(QStringLiteral("dropped"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // The dialog is deleted with deleteLater(), which waits for an event loop. Sending the
    // deferred deletions here makes it happen now, so the QPointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    // Escape drops what was typed: the stored note is still the one from init().
    QCOMPARE(storedRow(first.answerIds[45]).note, QStringLiteral("old note"));

    // The button works again, and so after the frame's close.
    noteButton->click();
    dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    QVERIFY(dialog);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    noteButton->click();
    QVERIFY(visibleTopLevel(QStringLiteral("noteDialog")));

    // It outlives the viewer, with what was typed.
    dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->setPlainText(QStringLiteral("kept"));
    // Deleting a parent deletes its children, so the dialog can only survive this if the viewer
    // does not own it.
    delete viewer;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->toPlainText(),
             QStringLiteral("kept"));
}

void tst_analysis::noteSavedIntoItsQuestion()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 20);
    part<QPushButton>(viewer, "noteButton")->click();
    QWidget *dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    QVERIFY(dialog);
    // The dialog is opened on question 20 and stays open while the viewer moves to 21. It has to
    // remember its own question, not the one on show when the save comes.
    part<QPushButton>(viewer, "nextButton")->click();
    QCOMPARE(ExamSession::questionNumber, 21);
    dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->setPlainText(QStringLiteral("about 20"));
    dialog->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    QCOMPARE(storedRow(first.answerIds[20]).note, QStringLiteral("about 20"));
    QCOMPARE(storedRow(first.answerIds[21]).note, QString());
    // The question on show keeps its own mark.
    QCOMPARE(part<QPushButton>(viewer, "noteButton")->icon().cacheKey(),
             sharedIcon(QStringLiteral(":/image/biji2.png")).cacheKey());
    // Back on question 20 the picture shows the note, so the viewer has read the row anew.
    part<QPushButton>(viewer, "previousButton")->click();
    QCOMPARE(part<QPushButton>(viewer, "noteButton")->icon().cacheKey(),
             sharedIcon(QStringLiteral(":/image/biji1.png")).cacheKey());
}

void tst_analysis::noteFailureKeepsDialog()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 45);
    part<QPushButton>(viewer, "noteButton")->click();
    QWidget *dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    QVERIFY(dialog);
    // Refused only after the dialog is open, so that the save is the first update to fail.
    refuseUpdates();
    dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->setPlainText(QStringLiteral("keep me"));
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    dialog->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().contains(QStringLiteral("笔记未能保存")));
    // The same dialog, not a new one, is still open with the typed text, so the candidate can try
    // again or copy it.
    QCOMPARE(visibleTopLevel(QStringLiteral("noteDialog")), dialog);
    QCOMPARE(dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->toPlainText(),
             QStringLiteral("keep me"));
    QCOMPARE(storedRow(first.answerIds[45]).note, QStringLiteral("old note"));
}

void tst_analysis::reviewHidesViewer()
{
    QPointer<test_jiexi> viewer = openViewer(first, QStringLiteral("1"), 45);
    const QuestionRecord before = storedRow(first.answerIds[45]);
    QVERIFY(survivesInEventLoop([&] { part<QPushButton>(viewer, "reviewButton")->click(); }));
    // Either outcome is accepted: the viewer may be deleted or only hidden, as long as the review
    // list is the one open screen.
    QVERIFY(!viewer || !viewer->isVisible());
    QCOMPARE(openScreenClassNames(), QStringList{QStringLiteral("test_review")});
    // Answer, note and mark are compared field by field, because opening the list must not write
    // any of them.
    const QuestionRecord after = storedRow(first.answerIds[45]);
    QCOMPARE(after.personalAnswer, before.personalAnswer);
    QCOMPARE(after.note, before.note);
    QCOMPARE(after.collect, before.collect);
    // The session still names the viewer as the current screen. The value is spelled test_Jiexi,
    // with a capital, unlike the class name.
    QCOMPARE(ExamSession::currentScreen, QStringLiteral("test_Jiexi"));
}

void tst_analysis::fontButton()
{
    // The reading font is a global of the process, so it is kept here and put back at the end, as
    // is the settings group.
    const QFont saved = UiState::readingFont;
    QSettings(AppConfig::appName, AppConfig::appName).remove(QStringLiteral("setfont"));
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 2);
    DialogDriver driver;
    // The step works the font dialog from inside its own loop, so the click returns only after the
    // choice has been made.
    driver.run(
        [](QWidget *shown) { chooseReadingFont(shown, QStringLiteral("Verdana"), QStringLiteral("21")); });
    part<QPushButton>(viewer, "zitiButton")->click();
    QVERIFY(driver.hasHandled());
    QSettings settings(AppConfig::appName, AppConfig::appName);
    QCOMPARE(settings.value(QStringLiteral("setfont/style")).toString(), QStringLiteral("Verdana"));
    QCOMPARE(settings.value(QStringLiteral("setfont/size")).toString(), QStringLiteral("21"));
    const QList<QWidget *> targets = viewer->readingFontTargets();
    // Pins how many widgets follow the reading font. A widget that is added to the viewer or taken
    // out of the list changes this number.
    QCOMPARE(targets.size(), 31);
    QVERIFY(targets.contains(part<QTextBrowser>(viewer, "analysisView")));
    for (QWidget *target : targets) {
        QCOMPARE(target->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(target->font().pointSize(), 21);
    }
    // The tool bar keeps its own font.
    QVERIFY(part<QPushButton>(viewer, "zitiButton")->font().family() != QStringLiteral("Verdana"));
    UiState::readingFont = saved;
    settings.remove(QStringLiteral("setfont"));
}

void tst_analysis::errorReportButton()
{
    test_jiexi *viewer = openViewer(second, QStringLiteral("2"), 40);
    part<QPushButton>(viewer, "fankuiButton")->click();
    QCOMPARE(visibleWindows<ErrorReportForm>().size(), 1);
    ErrorReportForm *form = visibleWindows<ErrorReportForm>().first();
    // Position 40 in order "2" is question 17, but the form names its place in the section, 第4题,
    // together with the section and the id of the paper.
    QCOMPARE(form->feedbackInfoEdit->text(),
             QStringLiteral("ZELK完整真题 第%1套 Quantitative 第4题").arg(second.testId));
    form->feedbackTextEdit->setPlainText(QStringLiteral("typed"));
    // A second press only raises the open form.
    part<QPushButton>(viewer, "fankuiButton")->click();
    // Still one form, and the typed text checked next shows that it is the same one and has not
    // been cleared.
    QCOMPARE(visibleWindows<ErrorReportForm>().size(), 1);
    QCOMPARE(form->feedbackTextEdit->toPlainText(), QStringLiteral("typed"));
}

void tst_analysis::toolBarAndVocabularyWindows()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 20);
    QStringList texts;
    for (QPushButton *button :
         viewer->findChild<QWidget *>(QStringLiteral("toolBar"))->findChildren<QPushButton *>())
        texts << button->text();
    // Captions are compared with their padding spaces and in child order, so a button that is
    // added, moved or renamed fails here.
    QCOMPARE(texts,
             (QStringList{QStringLiteral("  计算器  "), QStringLiteral("  问题反馈  "),
                          QStringLiteral("  字体设置  "), QStringLiteral("笔记本"), QStringLiteral("收藏"),
                          QStringLiteral("  句子本  "), QStringLiteral("  生词本  "),
                          QStringLiteral("  在线字典  "), QStringLiteral("  Review  ")}));

    for (const char *name : {"zidianButton", "shengcibenButton", "juzibenButton"}) {
        // The first press opens exactly one window. The second must not add another, so the count
        // stays at one more than before.
        const int before = QApplication::topLevelWidgets().size();
        part<QPushButton>(viewer, name)->click();
        QCOMPARE(QApplication::topLevelWidgets().size(), before + 1);
        part<QPushButton>(viewer, name)->click();
        QCOMPARE(QApplication::topLevelWidgets().size(), before + 1);
    }
    QCOMPARE(UiState::dictionaryOpen, 1);
    QVERIFY(UiState::wordBookWindow);
    QVERIFY(UiState::sentenceBookWindow);
    // Unlike Review, these windows stand beside the viewer, which remains the open screen.
    QVERIFY(viewer->isVisible());
    QCOMPARE(openScreen<test_jiexi>(), viewer);
}

void tst_analysis::selectionAndRightClickMenu()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 51);
    QTextBrowser *passage = viewer->questionView()->passageBrowser();
    QSignalSpy spy(viewer, &test_jiexi::selectedsignal);
    QTextCursor cursor = passage->textCursor();
    cursor.setPosition(0);
    // Keeping the anchor at 0 selects the first seven characters, the word "Reading". Setting the
    // finished cursor once gives one signal.
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    passage->setTextCursor(cursor);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("Reading"));
    QCOMPARE(UiState::selectedText, QStringLiteral("Reading"));

    // Emptied first, so that the text found after the right click must have been set by the press
    // itself.
    UiState::selectedText.clear();
    const QStringList items = menuAfterPress(viewer, Qt::RightButton);
    QCOMPARE(items, SettingMenu::itemNamesFor(1, QStringLiteral("test_Jiexi")));
    QVERIFY(items.contains(QStringLiteral("查字典")));
    // The passage's selection is what the menu's tools look up.
    QCOMPARE(UiState::selectedText, QStringLiteral("Reading"));

    cursor.clearSelection();
    cursor.setPosition(3);
    passage->setTextCursor(cursor);
    // Dropping the selection sends no second signal but does empty the shared text, so that the
    // tools do not look up a word no longer marked.
    QCOMPARE(spy.count(), 1);
    QVERIFY(UiState::selectedText.isEmpty());
}

void tst_analysis::helpDialog()
{
    test_jiexi *viewer = openViewer(first, QStringLiteral("1"), 20);
    DialogDriver driver;
    // The help runs a loop of its own, so the step that presses Close is set before the click.
    // hasFailed() then shows that the button was really found.
    driver.clickButton(QStringLiteral("Close"));
    part<QPushButton>(viewer, "helpButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());
    QVERIFY(driver.dialogText().contains(QStringLiteral("点击可以打开和关闭当前题号")));
    QVERIFY(viewer->isVisible());
}

// Creates the QApplication and runs the test class. The class is declared in this .cpp and uses
// Q_OBJECT, so the generated moc code has to be included after it.
QTEST_MAIN(tst_analysis)
#include "tst_analysis.moc"
