/*
 * Runs the practice runner and the screens around it against an encrypted record database, and
 * checks what ends up in the file, in the shared session state and on the widgets. A bank of four
 * small sets is built once and restored before each test. A test writes the session fields, opens
 * a runner, clicks its real buttons and reads the rows back through a separate connection. Message
 * boxes block the click that raises them, so their answers are queued on a driver beforehand. The
 * program also serves as its own child process for the kill test, chosen by an environment
 * variable in main.
 */
#include "books/practicecollectionbook.h"
#include "books/practicewrongbook.h"
#include "feedback/errorreportform.h"
#include "feedback/readingfontdialog.h"
#include "platform/servicesettings.h"
#include "platform/sqlitecipherdriver.h"
#include "practice/practicelist.h"
#include "practice/practicerunner.h"
#include "question/questionview.h"
#include "results/practicereviewlist.h"
#include "results/practicescorereport.h"
#include "rules/practicerun.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/practicesetstore.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "ui/uistate.h"

#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/filesizelimit.h"
#include "support/fixturebuilder.h"
#include "support/fixturetemplate.h"
#include "support/heldrecordfile.h"
#include "support/listviewdriver.h"
#include "support/localhttpserver.h"
#include "support/processrecords.h"
#include "support/readonlyfolder.h"
#include "support/recordfileholder.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

using Practice = FixtureBuilder::Practice;

// Lets Screen values travel through QTest's data tables, which keep cells as metatypes. It stands
// at global scope and ahead of the first addColumn<Screen>, because it specialises a template that
// must be known before it is used.
Q_DECLARE_METATYPE(Screen)

namespace {

// The characters "&", "+", "#" and "=" have a meaning of their own in URLs or form bodies.
// wholeSetThroughScreens expects this name back unchanged from the posted form, so a value sent
// without escaping would be cut short or altered there.
const QString kSetName = QStringLiteral("Set &+ 一 #1=2");

// Reading: set 1 of 3 questions (set name with "&+", Chinese, "#" and "="),
// set 2 of 2 with marks. Writing: one set of 2. Math: one set of 4, the
// last a fill-in question taking "0.25@1/4".
bool buildFixture(const QString &path)
{
    // Tests rely on the sets being added in this order: the first reading set is TestId 1 and the
    // marked one TestId 2, while writing and math each have a set 1 in their own tables.
    FixtureBuilder bank(path);
    FixtureBuilder::PracticeOptions three;
    three.questionCount = 3;
    bank.addPracticeSet(Practice::Reading, kSetName, three);
    FixtureBuilder::PracticeOptions marked;
    marked.questionCount = 2;
    // Question 1 starts out with a wrong count of 2, a note and a collect mark, while question 2
    // has none of these. The note and collect tests start from this row, and
    // missingQuestionShowsEmpty counts its collect mark as the single one in the reading table.
    marked.questions = {{1,
                         {{QStringLiteral("Wrong"), QStringLiteral("2")},
                          {QStringLiteral("Note"), QStringLiteral("first note")},
                          {QStringLiteral("Collect"), QStringLiteral("收藏")}}}};
    bank.addPracticeSet(Practice::Reading, QStringLiteral("Reading marked"), marked);
    FixtureBuilder::PracticeOptions two;
    two.questionCount = 2;
    bank.addPracticeSet(Practice::Writing, QStringLiteral("Writing two"), two);
    FixtureBuilder::PracticeOptions four;
    four.questionCount = 4;
    bank.addPracticeSet(Practice::Math, QStringLiteral("Math four"), four);
    // Taken before the bank is closed, so the result speaks for the building of the sets. A false
    // here fails initTestCase, and QTest then runs none of the test functions.
    const bool ok = bank.ok();
    bank.close();
    return ok;
}

// Reads one cell of a question's row from the file itself, through a connection of its own, so a
// comparison shows what was stored and not what the runner holds in memory. NULL and empty text
// both compare equal to QString(), which is how the tests ask for "nothing stored".
QString column(Practice section, const char *name, int testId, int qNumber)
{
    FixtureBuilder bank(AppConfig::recordDbPath);
    // Column and table names cannot be bound as SQL parameters, so they go into the statement
    // text; the two numbers are bound in the order TestId, Q_number.
    const QVariant value =
        bank.scalar(QStringLiteral("select %1 from %2 where TestId = ? and Q_number = ?")
                        .arg(QLatin1String(name), FixtureBuilder::practiceQuestionTable(section)),
                    {testId, qNumber});
    bank.close();
    return value.toString();
}

// Reads the set's own row, which lies in a different table from its questions. "完成" appears there
// once the last question's Next has been stored.
QString setStatus(Practice section, int testId)
{
    FixtureBuilder bank(AppConfig::recordDbPath);
    const QVariant value = bank.scalar(QStringLiteral("select Status from %1 where TestId = ?")
                                           .arg(FixtureBuilder::practiceSetTable(section)),
                                       {testId});
    bank.close();
    return value.toString();
}

// The answer the runner shows: the option chosen or the text typed.
QString shownAnswer(practice *runner)
{
    // A null runner gives an empty answer, so a check through a QPointer whose runner has gone
    // fails as a comparison instead of crashing.
    return runner ? runner->questionView()->answer() : QString();
}

// Gives the runner's question `answer` as a candidate does: types it into a
// fill-in question's field, else clicks its option.
void answerWith(practice *runner, const QString &answer)
{
    // Option buttons carry their letter as object name, so "B" finds the button to click. A click
    // on an option stores the answer at once. Typed text is added to what the field already holds,
    // so this expects an empty field.
    if (runner->questionView()->answerForm() == QuestionView::AnswerForm::FillIn)
        QTest::keyClicks(part<QLineEdit>(runner, "fillInEdit"), answer);
    else
        runner->questionView()->findChild<QPushButton *>(answer)->click();
}

// Calls a timer slot directly, so that seconds pass without waiting for them. The slot goes by its
// bare name, without parentheses, and runs before invokeMethod returns because the runner lives in
// the calling thread.
void tick(QObject *runner, const char *slot, int times)
{
    for (int i = 0; i < times; ++i)
        QMetaObject::invokeMethod(runner, slot);
}

} // namespace

// Runs the SIGKILL child: a runner on set 1, one option chosen (and with
// "next" a confirmed Next), then "stored" on stdout and waiting to be killed.
static int runKillChild(int argc, char **argv)
{
    // The child makes its own QApplication. main branches off to here before creating one, since a
    // process may hold just one at a time.
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    // The cipher driver has to be known to Qt before the runner opens the record file, which
    // happens further down when it is built.
    registerSqliteCipherDriver();
    // The path and pass phrase are handed over by answersSurviveSigkill through the environment,
    // so that parent and child work on the same file.
    AppConfig::recordDbPath = qEnvironmentVariable("ZELK_CHILD_DB");
    AppConfig::dbPassPhrase = qEnvironmentVariable("ZELK_CHILD_PASS");
    UiState::screenWidth = 1366;
    UiState::screenHeight = 728;
    // The same session fields that openRunner sets. They come before the constructor because the
    // runner takes its set and question from them.
    ExamSession::section = QStringLiteral("Reading");
    ExamSession::testId = 1;
    ExamSession::questionNumber = 1;
    ExamSession::listOrigin = QStringLiteral("practice_List");
    auto *runner = new practice(nullptr);
    runner->show();
    // This click is what the "option" step examines: the answer has to be in the file by the time
    // the click returns.
    runner->questionView()->findChild<QPushButton *>(QStringLiteral("D"))->click();
    if (qEnvironmentVariable("ZELK_CHILD_STEP") == QLatin1String("next")) {
        // The confirmation box keeps the click on Next from returning, so its YES is queued first.
        // Otherwise the child would sit in the box and never print "stored".
        DialogDriver driver;
        driver.clickButton(QStringLiteral("YES"));
        part<QPushButton>(runner, "nextButton")->click();
    }
    std::printf("stored\n");
    // Output to a pipe is buffered in blocks. Without the flush the word would stay in the child's
    // memory, the parent would wait out its time limit, and SIGKILL would discard the buffer.
    std::fflush(stdout);
    // Keeps the process alive until the signal arrives. Returning instead would run the orderly
    // shutdown, and the test could no longer tell data stored at the click from data stored on
    // exit.
    return app.exec();
}

// QTest runs the private slots in the order declared, calls init and cleanup around each data row,
// and feeds a test from the slot of the same name ending in _data. Tests share the static session,
// so init has to put back whatever an earlier one may have left there.
class tst_practice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void wholeSetThroughScreens_data();
    void wholeSetThroughScreens();
    void runnerKeepsItsSetWhenSessionChanges();
    void reviewStopsTimersAndKeepsTimes();
    void fillInRoad_data();
    void fillInRoad();
    void wrongCount_data();
    void wrongCount();
    void collectRoundTrip();
    void noteRoundTrip();
    void noteSavesIntoItsQuestion();
    void noteKeepsMarkupAsTyped();
    void clockTicks_data();
    void clockTicks();
    void pauseAndResume();
    void bookRunHasNoClock();
    void endTargets_data();
    void endTargets();
    void endFromEachOrigin_data();
    void endFromEachOrigin();
    void escapeOnConfirmationIsNo();
    void unansweredNextStoresNothing();
    void missingQuestionShowsEmpty();
    void heldRecordFileActsOnNothing_data();
    void heldRecordFileActsOnNothing();
    void heldPressWaitsOnce_data();
    void heldPressWaitsOnce();
    void unreadAnswersSendNothing();
    void failedChoiceKeepsTheQuestionShown();
    void nextAgainTakesShownAnswer_data();
    void nextAgainTakesShownAnswer();
    void heldOpeningTakesNoTime();
    void lastShownQuestionReadFails();
    void showAnswerToggles();
    void toolBarOrder_data();
    void toolBarOrder();
    void selectionChannel();
    void readingFontFromRunner();
    void errorReportFromRunner();
    void answersSurviveSigkill_data();
    void answersSurviveSigkill();

private:
    practice *openRunner(const QString &section, int testId, int qNumber,
                         const QString &origin = QStringLiteral("practice_List"));

    // Created in initTestCase and released in cleanupTestCase once the last screens are closed,
    // since those screens work on files and settings it provides.
    std::unique_ptr<TestEnvironment> environment;
    // Holds the built bank. Building happens once, and restoring it in init gives each test row
    // the same untouched sets, whatever the one before wrote.
    FixtureTemplate fixture;
};

void tst_practice::initTestCase()
{
    // Registers the compiled-in resources explicitly, which Qt requires when they are linked from
    // a static library.
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    QVERIFY(fixture.build(*environment, buildFixture));
}

void tst_practice::cleanupTestCase()
{
    // Screens go first, so that no open window is still using the environment when it is torn
    // down.
    closeEveryScreen();
    environment.reset();
}

void tst_practice::init()
{
    // The order matters: the records kept by the process are cleared, then the file is restored,
    // then settings and session are set, so that a screen opened by the test finds them all in
    // their starting state.
    resetProcessRecords();
    QVERIFY(fixture.restore());
    useScreenTestSettings(*environment);
    UiState::fullScreen = false;
    // The values a question starts with: nothing chosen and no seconds counted. answerConfirmed
    // starts at 1, the value a YES leaves behind, so a test that gets through Next has to earn it
    // from its own box.
    ExamSession::answerChosen = 0;
    ExamSession::answerConfirmed = 1;
    ExamSession::questionSeconds = 0;
    ExamSession::locationTotal.clear();
    // Drops the address of a local server that an earlier test may have set. That server ended
    // with its test, and a report sent to it would fail in an unrelated one.
    ServiceSettings::setMakerServiceBase(QString());
}

void tst_practice::cleanup()
{
    // Also runs after a failed check, which returns early from the test and can leave a runner
    // with running timers open. Those would go on adding seconds to the shared session.
    closeEveryScreen();
}

// Fills the session the way a list or book screen would and opens a runner on it. The fields come
// first because the runner reads set, question and origin from them as it is built. It has no
// parent, and it deletes itself when it closes or hands over to another screen, so tests that
// outlast it hold it in a QPointer.
practice *tst_practice::openRunner(const QString &section, int testId, int qNumber, const QString &origin)
{
    ExamSession::section = section;
    ExamSession::testId = testId;
    ExamSession::testName = QStringLiteral("Set");
    ExamSession::questionNumber = qNumber;
    ExamSession::listOrigin = origin;
    auto *runner = new practice(nullptr);
    runner->show();
    return runner;
}

void tst_practice::wholeSetThroughScreens_data()
{
    QTest::addColumn<QString>("section");
    // The enum travels as an int, which needs no metatype declaration, and is cast back in the
    // test.
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("reading") << "Reading" << int(Practice::Reading) << 3 << kSetName << "reading";
    // The session calls this section "Writing and Language", and its report still goes out with
    // type "reading". Math is the one with a type of its own.
    QTest::newRow("writing") << "Writing and Language" << int(Practice::Writing) << 2 << "Writing two"
                             << "reading";
    QTest::newRow("math") << "Math" << int(Practice::Math) << 4 << "Math four"
                          << "math";
}

// Follows a candidate from the list through every question to the score page, then checks the one
// report sent to the service. The rows differ in section, table, number of questions and the form
// of the last answer.
void tst_practice::wholeSetThroughScreens()
{
    QFETCH(QString, section);
    QFETCH(int, table);
    QFETCH(int, questions);
    QFETCH(QString, name);
    QFETCH(QString, type);
    const auto practiceTable = Practice(table);

    LocalHttpServer server;
    server.setReply(QStringLiteral("/zep/getanswers"), 200, "ok");
    QVERIFY(ServiceSettings::setMakerServiceBase(server.baseUrl().toString()));
    // Starts before the first screen opens, so that the search for leaked answers at the end
    // covers the whole run.
    DebugCapture debug;

    ExamSession::section = section;
    auto *list = new practice_list(nullptr);
    list->show();
    // Column 5 of the list's first row holds the button that opens the set.
    QVERIFY(survivesInEventLoop([&] { clickRowButton(list->currentTable(), 0, 5); }));
    practice *runner = openScreen<practice>();
    QVERIFY(runner);
    QCOMPARE(ExamSession::locationTotal, QString::number(questions));
    QCOMPARE(part<QPushButton>(runner, "calculatorButton")->isVisible(), practiceTable == Practice::Math);

    QStringList expected;
    for (int n = 1; n <= questions; ++n) {
        // The test counts the seconds itself.
        part<QTimer>(runner, "questionTimer")->stop();
        // Clears what may have been counted between the question opening and its timer being
        // stopped. From here the stored time depends on the explicit ticks alone.
        ExamSession::questionSeconds = 0;
        QCOMPARE(part<QPushButton>(runner, "locationButton")->text(),
                 QStringLiteral("Location %1 of %2").arg(n).arg(questions));
        QString answer = QStringLiteral("B");
        if (runner->questionView()->answerForm() == QuestionView::AnswerForm::FillIn) {
            answer = QStringLiteral("1/4");
            QTest::keyClicks(part<QLineEdit>(runner, "fillInEdit"), answer);
        } else {
            runner->questionView()->findChild<QPushButton *>(QStringLiteral("B"))->click();
        }
        // Builds the text the report must carry, one "number:answer|" per question in order. The
        // reading set gives "1:B|2:B|3:B|", and math ends in "4:1/4|".
        expected << QStringLiteral("%1:%2|").arg(n).arg(answer);
        // A different number for each question, 2 for the first, 3 for the second and so on, so
        // that a time written to the wrong row shows up.
        tick(runner, "timer_jishi", n + 1);
        // A fresh driver per question, so hasHandled below speaks for this question's confirmation
        // and not for an earlier one.
        DialogDriver driver;
        driver.clickButton(QStringLiteral("YES"));
        QVERIFY(survivesInEventLoop([&] { part<QPushButton>(runner, "nextButton")->click(); }));
        QVERIFY(driver.hasHandled());
        QCOMPARE(column(practiceTable, "PersonalAnswer", 1, n), answer);
        QCOMPARE(column(practiceTable, "Time", 1, n), QString::number(n + 1));
        // "已做" in Answered means that a question has been shown. Next sets it on the question it
        // moves to, before any answer is given there. After the last question there is no further
        // row to look at.
        if (n < questions)
            QCOMPARE(column(practiceTable, "Answered", 1, n + 1), QStringLiteral("已做"));
    }
    QCOMPARE(setStatus(practiceTable, 1), QStringLiteral("完成"));
    QVERIFY(openScreen<practice_pingfen>());
    // Finishing keeps the set in the session, unlike the End button, which clears it to 0.
    QCOMPARE(ExamSession::testId, 1);

    QVERIFY(server.waitForRequests(1));
    // No second request follows: the first has ended, none other is queued
    // or under way.
    QVERIFY(settleQueuedEvents());
    QVERIFY(requestsEnded());
    QCOMPARE(server.requestCount(), 1);
    const RecordedRequest request = server.lastRequest();
    QCOMPARE(request.path(), QStringLiteral("/zep/getanswers"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    const FormEncoding::Fields fields = request.formFields();
    QStringList names;
    for (const auto &field : fields)
        names << field.first;
    // Compares names and order together, spelled as the service receives them, "moudle" included.
    QCOMPARE(names, (QStringList{"method", "moudle", "content", "partNumber", "softVersion", "type"}));
    QCOMPARE(request.formValue(QStringLiteral("method")), QStringLiteral("getanswers"));
    QCOMPARE(request.formValue(QStringLiteral("moudle")), AppConfig::appName);
    QCOMPARE(request.formValue(QStringLiteral("content")), expected.join(QString()));
    // The set's name has to survive form encoding unchanged, which the reading row tests with its
    // special characters.
    QCOMPARE(request.formValue(QStringLiteral("partNumber")), name);
    QCOMPARE(request.formValue(QStringLiteral("type")), type);
    // The reply arrives through the event loop, so this waits for it. Only after the reply has
    // been dealt with does the absence of the answers in the next check cover the whole exchange.
    QTRY_VERIFY(debug.contains(QStringLiteral("成功")));
    // The candidate's answers never reach the debug output.
    QVERIFY(!debug.contains(expected.join(QString())));

    // The finished runner is gone, timers and all.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Keeps the loop below from passing merely because there is no window to look at.
    QVERIFY(QApplication::topLevelWidgets().size() > 0);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<practice *>(widget));
}

// Leaves the runner through Review three times, then checks that none of those runners lives on
// and counts into the next one. A leftover stopwatch would add its ticks to the shared
// questionSeconds.
void tst_practice::reviewStopsTimersAndKeepsTimes()
{
    for (int round = 0; round < 3; ++round) {
        practice *runner = openRunner(QStringLiteral("Reading"), 1, 1);
        QPointer<practice> guard(runner);
        // These 4 seconds belong to a question that is left without Next. If they carried over,
        // the time checked at the end would be more than 5.
        tick(runner, "timer_jishi", 4);
        QVERIFY(survivesInEventLoop([&] { part<QPushButton>(runner, "reviewButton")->click(); }));
        QVERIFY(openScreen<practice_review>());
        // Widgets released with deleteLater are destroyed when the event loop comes round, so the
        // pending deletions are carried out by hand before the guard is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        // Closed by its frame, the list would reopen a runner.
        ExamSession::currentScreen.clear();
        closeEveryScreen();
    }
    // The runner opened from the review counts its own seconds only.
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1);
    // Read straight after opening, before the event loop can deliver a timer event, so 0 has to
    // come from the opening itself.
    QCOMPARE(ExamSession::questionSeconds, 0);
    part<QTimer>(runner, "questionTimer")->stop();
    runner->questionView()->findChild<QPushButton *>(QStringLiteral("C"))->click();
    tick(runner, "timer_jishi", 5);
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    part<QPushButton>(runner, "nextButton")->click();
    QCOMPARE(column(Practice::Reading, "Time", 1, 1), QStringLiteral("5"));
    // Counts top-level windows of the runner's type. Hidden ones count as well, since a hidden
    // runner can still have active timers.
    int runners = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        runners += qobject_cast<practice *>(widget) ? 1 : 0;
    QCOMPARE(runners, 1);
}

void tst_practice::fillInRoad_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("wrong");
    QTest::newRow("accepted alternative") << "1/4"
                                          << "";
    QTest::newRow("other alternative") << "0.25"
                                       << "";
    QTest::newRow("wrong") << "0.3"
                           << "1";
    QTest::newRow("quote and backslash") << "1'\\"
                                         << "1";
}

void tst_practice::fillInRoad()
{
    QFETCH(QString, typed);
    QFETCH(QString, wrong);
    // Question 4 is the fill-in one and also the last of the math set, so a single Next both
    // stores the text and finishes the set.
    practice *runner = openRunner(QStringLiteral("Math"), 1, 4);
    QCOMPARE(runner->questionView()->answerForm(), QuestionView::AnswerForm::FillIn);
    QVERIFY(part<QLineEdit>(runner, "fillInEdit")->isVisible());
    // Nothing counts as chosen yet. Typing has to be enough to get past the check for an
    // unanswered question, although no option is ever clicked.
    QCOMPARE(ExamSession::answerChosen, 0);
    QTest::keyClicks(part<QLineEdit>(runner, "fillInEdit"), typed);
    // The typed answer is enough for Next: no unanswered box.
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&] { part<QPushButton>(runner, "nextButton")->click(); }));
    // "fonfirm" is how the confirmation box spells it. Finding it tells this box from the one for
    // unanswered questions.
    QCOMPARE(driver.dialogText().contains(QStringLiteral("fonfirm")), true);
    QCOMPARE(column(Practice::Math, "PersonalAnswer", 1, 4), typed);
    QCOMPARE(column(Practice::Math, "Wrong", 1, 4), wrong);
    QCOMPARE(setStatus(Practice::Math, 1), QStringLiteral("完成"));
}

// The count a wrong choice writes is the one found at opening plus one, however many wrong choices
// follow. Starting from 2, A gives 3, C stays at 3, B is right and empties the column, and D gives
// 3 again, not 1. An empty or unreadable count is taken as 0, so the first wrong choice gives 1.
void tst_practice::wrongCount_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("counts");
    // Question 1 of set 2 takes "B" (the fixture's letter for 1).
    QTest::newRow("from 2") << "2" << QStringList{"A", "C", "B", "D"} << QStringList{"3", "3", "", "3"};
    QTest::newRow("empty") << "" << QStringList{"A"} << QStringList{"1"};
    QTest::newRow("not a number") << "x" << QStringList{"E"} << QStringList{"1"};
    // A right choice empties even a count of 4.
    QTest::newRow("right at once") << "4" << QStringList{"B"} << QStringList{""};
}

void tst_practice::wrongCount()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, counts);
    {
        // The row is changed and the connection closed before the runner opens, because the runner
        // starts from the count it reads then. TrueAnswer is set too, so the expected counts do
        // not depend on the fixture's choice of letter.
        FixtureBuilder bank(AppConfig::recordDbPath);
        QVERIFY(bank.exec(QStringLiteral("update TestContext_R set Wrong = ?, TrueAnswer = 'B' "
                                         "where TestId = 2 and Q_number = 1"),
                          {stored}));
        bank.close();
    }
    practice *runner = openRunner(QStringLiteral("Reading"), 2, 1);
    for (int i = 0; i < clicks.size(); ++i) {
        runner->questionView()->findChild<QPushButton *>(clicks[i])->click();
        QCOMPARE(column(Practice::Reading, "Wrong", 2, 1), counts[i]);
        // Each click replaces the stored answer, so the last one clicked is what remains.
        QCOMPARE(column(Practice::Reading, "PersonalAnswer", 2, 1), clicks[i]);
        QCOMPARE(ExamSession::answerChosen, 1);
    }
}

// What another screen writes into the session while the runner is open
// does not move the runner to another set or table.
void tst_practice::runnerKeepsItsSetWhenSessionChanges()
{
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1);
    QVERIFY(QTest::qWaitForWindowExposed(runner));
    // These four values point to another section, set, title and origin at once. A store or a Next
    // that went back to the session for any of them would act on the wrong rows.
    ExamSession::section = QStringLiteral("Math");
    ExamSession::testId = 2;
    ExamSession::testName = QStringLiteral("Someone else's set");
    ExamSession::listOrigin = QStringLiteral("practice_Ctb");

    runner->questionView()->findChild<QPushButton *>(QStringLiteral("D"))->click();
    QCOMPARE(column(Practice::Reading, "PersonalAnswer", 1, 1), QStringLiteral("D"));
    part<QPushButton>(runner, "collectButton")->click();
    QCOMPARE(column(Practice::Reading, "Collect", 1, 1), QStringLiteral("收藏"));
    // Set 1 of math would be hit by a runner that took the new section but kept its own set
    // number. The check on reading set 2 further down covers the opposite mix.
    for (int q = 1; q <= 4; ++q) {
        QCOMPARE(column(Practice::Math, "PersonalAnswer", 1, q), QString());
        QCOMPARE(column(Practice::Math, "Collect", 1, q), QString());
    }
    QCOMPARE(column(Practice::Reading, "PersonalAnswer", 2, 1), QString());

    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    part<QPushButton>(runner, "nextButton")->click();
    // currentQuestion holds the row last loaded, so this shows that Next moved within the set the
    // runner was opened on.
    QCOMPARE(currentQuestion.rowTestId, 1);
    QCOMPARE(currentQuestion.rowQNumber, 2);
    // "Set" is the title openRunner gave, and "else" occurs only in the name written into the
    // session afterwards.
    QVERIFY(part<QLabel>(runner, "titleLabel")->text().contains(QStringLiteral("Set")));
    QVERIFY(!part<QLabel>(runner, "titleLabel")->text().contains(QStringLiteral("else")));
    // Math shows the calculator; this is still the reading set.
    QVERIFY(!part<QPushButton>(runner, "calculatorButton")->isVisible());
}

void tst_practice::collectRoundTrip()
{
    practice *runner = openRunner(QStringLiteral("Reading"), 2, 1);
    QPushButton *collect = part<QPushButton>(runner, "collectButton");
    // The caption and the stored value differ: a row holding "收藏" shows "已收藏", and the caption
    // "收藏" means that it is not collected.
    QCOMPARE(collect->text(), QStringLiteral("已收藏"));
    collect->click();
    QCOMPARE(collect->text(), QStringLiteral("收藏"));
    QCOMPARE(column(Practice::Reading, "Collect", 2, 1), QString());
    collect->click();
    QCOMPARE(collect->text(), QStringLiteral("已收藏"));
    // Collecting again restores the stored mark, so the button works in both directions without
    // the question being reloaded.
    QCOMPARE(column(Practice::Reading, "Collect", 2, 1), QStringLiteral("收藏"));
    // Only question 1 was touched.
    QCOMPARE(column(Practice::Reading, "Collect", 2, 2), QString());
}

void tst_practice::noteRoundTrip()
{
    practice *runner = openRunner(QStringLiteral("Reading"), 2, 1);
    part<QPushButton>(runner, "noteButton")->click();
    auto *editor = qApp->findChild<QTextEdit *>(QStringLiteral("noteEditor"));
    QWidget *dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    QVERIFY(dialog);
    // The note window does not block the runner, which is why the test can go on here without a
    // driver and click the runner again while it is open.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("做题笔记"));
    editor = dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("first note"));
    // A second click opens nothing more.
    part<QPushButton>(runner, "noteButton")->click();
    QCOMPARE(visibleTopLevelCount(QStringLiteral("noteDialog")), 1);

    // An apostrophe, double quotes and a line break in one note, to show that the text reaches the
    // file without being cut or altered.
    const QString note = QStringLiteral("line one's\nline \"two\"");
    editor->setPlainText(note);
    dialog->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    QCOMPARE(column(Practice::Reading, "Note", 2, 1), note);
    QVERIFY(!dialog->isVisible());

    // An empty note removes it.
    part<QPushButton>(runner, "noteButton")->click();
    dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    QVERIFY(dialog);
    editor = dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"));
    // Reopened, the window shows the text just saved and not the one the question was loaded with.
    QCOMPARE(editor->toPlainText(), note);
    editor->clear();
    dialog->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    QCOMPARE(column(Practice::Reading, "Note", 2, 1), QString());
}

// A note belongs to the question it was opened for. The window stays open while Next moves the
// runner on, and saving must still write to question 1.
void tst_practice::noteSavesIntoItsQuestion()
{
    practice *runner = openRunner(QStringLiteral("Reading"), 2, 1);
    part<QPushButton>(runner, "noteButton")->click();
    QWidget *dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    QVERIFY(dialog);
    // Move on while the note window stays open.
    runner->questionView()->findChild<QPushButton *>(QStringLiteral("A"))->click();
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    part<QPushButton>(runner, "nextButton")->click();
    QCOMPARE(ExamSession::questionNumber, 2);
    // Typed only after the runner has moved, so that neither the text nor the target could have
    // been stored earlier.
    dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->setPlainText(QStringLiteral("about one"));

    dialog->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    QCOMPARE(column(Practice::Reading, "Note", 2, 1), QStringLiteral("about one"));
    // Question 2 is the one the session now points to, where a save by current question number
    // would have landed.
    QCOMPARE(column(Practice::Reading, "Note", 2, 2), QString());
}

// A note is plain text: one that looks like markup is shown and saved back
// as it was typed, not rendered and stripped.
void tst_practice::noteKeepsMarkupAsTyped()
{
    // Has tags, an entity, a lone "<" and a line break. Read as rich text, the tags would vanish
    // and "&amp;" would become "&", so saving without a change would damage the note.
    const QString note = QStringLiteral("<b>x</b> &amp; y<z\n<p>second</p>");
    {
        FixtureBuilder bank(AppConfig::recordDbPath);
        QVERIFY(
            bank.exec(QStringLiteral("update TestContext_R set Note = ? where TestId = 2 and Q_number = 2"),
                      {note}));
    }
    practice *runner = openRunner(QStringLiteral("Reading"), 2, 2);
    part<QPushButton>(runner, "noteButton")->click();
    QWidget *dialog = visibleTopLevel(QStringLiteral("noteDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QTextEdit *>(QStringLiteral("noteEditor"))->toPlainText(), note);
    dialog->findChild<QPushButton *>(QStringLiteral("saveNoteButton"))->click();
    QCOMPARE(column(Practice::Reading, "Note", 2, 2), note);
}

// The caption shows the seconds before the current tick is added: after 65 ticks it stands at 64,
// which is 1:4, while clockSeconds is already 65. Minutes and seconds are not padded with zeros,
// and minutes run on past an hour, so 7201 ticks read 120:0.
void tst_practice::clockTicks_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("text");
    QTest::newRow("opened") << 0 << "Time Remaining 0:0";
    QTest::newRow("first tick") << 1 << "Time Remaining 0:0";
    QTest::newRow("65 ticks") << 65 << "Time Remaining 1:4";
    QTest::newRow("66 ticks") << 66 << "Time Remaining 1:5";
    QTest::newRow("two hours") << 7201 << "Time Remaining 120:0";
}

void tst_practice::clockTicks()
{
    QFETCH(int, ticks);
    QFETCH(QString, text);
    // A value left by an earlier run. Opening from the list has to set it back to 0, or the row
    // without ticks would end at 500.
    ExamSession::clockSeconds = 500;
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1);
    // Both timers must be running, but the ticks counted below are delivered by hand and the event
    // loop gets no chance to add real ones.
    QVERIFY(part<QTimer>(runner, "clockTimer")->isActive());
    QVERIFY(part<QTimer>(runner, "questionTimer")->isActive());
    tick(runner, "timerDone", ticks);
    QCOMPARE(part<QPushButton>(runner, "clockButton")->text(), text);
    QCOMPARE(ExamSession::clockSeconds, ticks);
}

void tst_practice::pauseAndResume()
{
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1);
    // 71 ticks show 70 seconds, that is 1:10. The single tick after the pause must then show 1:11,
    // so nothing is lost or repeated by pausing.
    tick(runner, "timerDone", 71);
    QCOMPARE(part<QPushButton>(runner, "clockButton")->text(), QStringLiteral("Time Remaining 1:10"));
    // The clock stops for the pause while the question's seconds go on.
    bool clockStopped = false;
    bool stopwatchRan = false;
    bool resumeShown = false;
    DialogDriver driver;
    // Runs while the pause box is open and the click on Pause has not returned. The findings are
    // kept in flags because a failed QVERIFY in here would leave just the lambda and not the test.
    driver.run([&](QWidget *box) {
        clockStopped = !part<QTimer>(runner, "clockTimer")->isActive();
        stopwatchRan = part<QTimer>(runner, "questionTimer")->isActive();
        resumeShown = part<QPushButton>(runner, "resumeButton")->isVisible()
                      && !part<QPushButton>(runner, "pauseButton")->isVisible();
        DialogDriver::findButton(box, QStringLiteral("Resume"))->click();
    });
    part<QPushButton>(runner, "pauseButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(clockStopped);
    QVERIFY(stopwatchRan);
    QVERIFY(resumeShown);
    QVERIFY(part<QTimer>(runner, "clockTimer")->isActive());
    QVERIFY(part<QPushButton>(runner, "pauseButton")->isVisible());
    QVERIFY(!part<QPushButton>(runner, "resumeButton")->isVisible());
    tick(runner, "timerDone", 1);
    QCOMPARE(part<QPushButton>(runner, "clockButton")->text(), QStringLiteral("Time Remaining 1:11"));
}

// A runner opened from a book works on single questions, so the set's clock is hidden and stopped.
// The question's own stopwatch still runs, as its time is stored with the answer.
void tst_practice::bookRunHasNoClock()
{
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1, QStringLiteral("practice_Ctb"));
    QVERIFY(!part<QPushButton>(runner, "clockButton")->isVisible());
    QVERIFY(!part<QTimer>(runner, "clockTimer")->isActive());
    QVERIFY(part<QTimer>(runner, "questionTimer")->isActive());
}

// Each book leads back to itself, and the other origins here, the empty one included, fall back to
// the practice list.
void tst_practice::endTargets_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<Screen>("screen");
    QTest::newRow("list") << "practice_List" << Screen::PracticeList;
    QTest::newRow("wrong book") << "practice_Ctb" << Screen::PracticeWrongBook;
    QTest::newRow("collect book") << "practice_Scb" << Screen::PracticeCollectBook;
    QTest::newRow("report") << "practice_Pingfen" << Screen::PracticeList;
    QTest::newRow("empty") << "" << Screen::PracticeList;
    QTest::newRow("mock list") << "test_List" << Screen::PracticeList;
}

void tst_practice::endTargets()
{
    QFETCH(QString, origin);
    QFETCH(Screen, screen);
    QCOMPARE(PracticeRun::endTarget(origin), screen);
}

void tst_practice::endFromEachOrigin_data()
{
    QTest::addColumn<QString>("origin");
    QTest::newRow("list") << "practice_List";
    QTest::newRow("wrong book") << "practice_Ctb";
    QTest::newRow("collect book") << "practice_Scb";
    QTest::newRow("unknown") << "practice_Pingfen";
}

// Leaves through the End button, first refusing and then agreeing, and checks that the session is
// emptied and the screen matching the origin opens.
void tst_practice::endFromEachOrigin()
{
    QFETCH(QString, origin);
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1, origin);
    QPointer<practice> guard(runner);
    // Seconds that must be dropped on ending: they may appear neither in the session nor in the
    // question's Time.
    tick(runner, "timer_jishi", 7);

    // NO changes nothing.
    DialogDriver driver;
    driver.clickButton(QStringLiteral("NO"));
    part<QPushButton>(runner, "endButton")->click();
    // After NO the runner must still exist and be visible, with its set in the session.
    QVERIFY(guard && runner->isVisible());
    QCOMPARE(ExamSession::testId, 1);

    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&] { part<QPushButton>(runner, "endButton")->click(); }));
    QVERIFY(!guard);
    // The set, its name, the total and the question number are cleared together, so the next
    // screen does not find half of a finished run.
    QCOMPARE(ExamSession::testId, 0);
    QCOMPARE(ExamSession::testName, QString());
    QCOMPARE(ExamSession::locationTotal, QString());
    QCOMPARE(ExamSession::questionNumber, 0);
    QCOMPARE(ExamSession::questionSeconds, 0);
    // Nothing of the question was stored.
    QCOMPARE(column(Practice::Reading, "Time", 1, 1), QString());
    if (origin == QLatin1String("practice_Ctb"))
        QVERIFY(openScreen<practice_ctb>());
    else if (origin == QLatin1String("practice_Scb"))
        QVERIFY(openScreen<practice_scb>());
    else
        QVERIFY(openScreen<practice_list>());
}

// Closing the confirmation with Escape counts as NO, even though the session still says that the
// last box was confirmed.
void tst_practice::escapeOnConfirmationIsNo()
{
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1);
    runner->questionView()->findChild<QPushButton *>(QStringLiteral("A"))->click();
    ExamSession::answerConfirmed = 1; // left over from an earlier YES
    DialogDriver driver;
    driver.pressEscape();
    part<QPushButton>(runner, "nextButton")->click();
    QVERIFY(driver.hasHandled());
    QCOMPARE(ExamSession::questionNumber, 1);
    // The choice itself remains, so the candidate can press Next again without choosing anew.
    QCOMPARE(ExamSession::answerChosen, 1);
    QCOMPARE(column(Practice::Reading, "Time", 1, 1), QString());

    // The runner's own Escape does not close it.
    QPointer<practice> guard(runner);
    QTest::keyClick(runner, Qt::Key_Escape);
    QVERIFY(guard && runner->isVisible());
}

// Next without an answer shows a box and stays on the question: nothing is written, and the
// stopwatch keeps running because the candidate is still working on it.
void tst_practice::unansweredNextStoresNothing()
{
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1);
    QCOMPARE(ExamSession::answerChosen, 0);
    DialogDriver driver;
    driver.clickButton(QStringLiteral("OK"));
    part<QPushButton>(runner, "nextButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().contains(QStringLiteral("You cannot leave this question unanswered!")));
    QCOMPARE(ExamSession::questionNumber, 1);
    QCOMPARE(column(Practice::Reading, "PersonalAnswer", 1, 1), QString());
    QVERIFY(part<QTimer>(runner, "questionTimer")->isActive());
}

void tst_practice::missingQuestionShowsEmpty()
{
    // Reading set 1 has three questions, so 9 finds no row and the runner opens without an answer
    // form.
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 9);
    QCOMPARE(runner->questionView()->answerForm(), QuestionView::AnswerForm::None);
    // Clicks on the empty screen write nothing anywhere.
    part<QPushButton>(runner, "collectButton")->click();
    FixtureBuilder bank(AppConfig::recordDbPath);
    // The one mark is the fixture's, on question 1 of set 2. A click that wrote somewhere would
    // raise the count.
    QCOMPARE(bank.scalar(QStringLiteral("select count(*) from TestContext_R where ifnull(Collect, '') <> ''"))
                 .toInt(),
             1);
    // Opening a question normally marks it as shown. With no row loaded, no question in the table
    // may get that mark.
    QCOMPARE(bank.scalar(
                     QStringLiteral("select count(*) from TestContext_R where ifnull(Answered, '') <> ''"))
                 .toInt(),
             0);
    bank.close();

    // An unknown section forms no statement and still opens.
    closeEveryScreen();
    practice *other = openRunner(QStringLiteral("Quant"), 1, 1);
    QCOMPARE(other->questionView()->answerForm(), QuestionView::AnswerForm::None);
}

// While another program holds the record file past the wait, the runner
// opened on it shows no question it could not read and says so after one
// wait; Next (at the last question, which would finish the set), 收藏 and
// 笔记本 then store, mark or open nothing but read the question again and
// tell. On a question shown before the file was taken, 收藏 and 笔记本
// decide by what is stored: they tell and change nothing.
void tst_practice::heldRecordFileActsOnNothing_data()
{
    QTest::addColumn<QString>("button");
    // Whether the file is taken before the runner opens, so that there is no question to show, or
    // afterwards, with a question already on screen.
    QTest::addColumn<bool>("heldAtOpening");
    QTest::addColumn<int>("qNumber");
    QTest::newRow("opened held, Next at the last question") << "nextButton" << true << 2;
    QTest::newRow("opened held, 收藏") << "collectButton" << true << 1;
    QTest::newRow("opened held, 笔记本") << "noteButton" << true << 1;
    QTest::newRow("shown, then 收藏 held") << "collectButton" << false << 1;
    QTest::newRow("shown, then 笔记本 held") << "noteButton" << false << 1;
}

// Uses reading set 2, whose second question is the last, so a Next that went ahead there would
// wrongly finish the set.
void tst_practice::heldRecordFileActsOnNothing()
{
    QFETCH(QString, button);
    QFETCH(bool, heldAtOpening);
    QFETCH(int, qNumber);
    // Shortens the time a connection waits for a busy file, which the test would otherwise sit
    // through at each read.
    shortenBusyWait();
    // The driver reports a box as its title, a line break and its message, so the expected text is
    // put together the same way.
    const QString told =
        QStringLiteral("错误\n")
        + recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read);
    QPointer<practice> runner;
    if (!heldAtOpening)
        runner = openRunner(QStringLiteral("Reading"), 2, qNumber);
    // A copy of the stored contents from before the file is taken, to compare with once it is
    // free.
    const QStringList stored = recordFileContents();
    {
        // The program's connection is opened ahead of the hold, so that the runner meets the held
        // file when it reads and not when it connects.
        connectRecordDatabase();
        QVERIFY(openRecordDatabase());
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        if (heldAtOpening) {
            DialogDriver opening;
            opening.clickButton(QStringLiteral("btnOk"));
            DebugCapture capture;
            runner = openRunner(QStringLiteral("Reading"), 2, qNumber);
            // The box may appear only after the opening has returned, so the test lets events run
            // until it has been answered.
            QTRY_VERIFY(opening.hasHandled());
            QCOMPARE(busyWaitsIn(capture), 1);
            QCOMPARE(opening.dialogText(), told);
            // An answerId of 0 marks that no question row is loaded. The buttons must not act on
            // one in that state.
            QCOMPARE(currentQuestion.answerId, 0);
        }
        DialogDriver clicked;
        clicked.clickButton(QStringLiteral("btnOk"));
        part<QPushButton>(runner, button)->click();
        QCOMPARE(clicked.handledCount(), 1);
        QCOMPARE(clicked.dialogText(), told);
        QVERIFY(!visibleTopLevel(QStringLiteral("noteDialog")));
        QCOMPARE(ExamSession::questionNumber, qNumber);
        QVERIFY(openScreen<practice>());
    }
    // Compared after the block has ended, because leaving it releases the file for reading.
    QCOMPARE(recordFileContents(), stored);
    QVERIFY(setStatus(Practice::Reading, 2).isEmpty());

    // Free again: the question is read and shown where it was.
    if (heldAtOpening) {
        // The first press after release only fetches the question. Even Next on the last one stays
        // where it is and leaves storing to a later press.
        part<QPushButton>(runner, button)->click();
        QCOMPARE(currentQuestion.rowQNumber, qNumber);
        QCOMPARE(ExamSession::questionNumber, qNumber);
        QVERIFY(!visibleTopLevel(QStringLiteral("noteDialog")));
        // Now that the question has really been shown, it gets its mark, which the failed opening
        // had left out.
        QCOMPARE(column(Practice::Reading, "Answered", 2, qNumber), QStringLiteral("已做"));
    }
}

void tst_practice::heldPressWaitsOnce_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("qNumber");
    QTest::addColumn<QString>("press"); // "choice" or "next"
    QTest::addColumn<QString>("answer");
    // Empty for rows that do not finish the set; the test takes its decision on finishing from
    // that. Question 3 is the last in reading and 4 the last in math.
    QTest::addColumn<QString>("reportType"); // the set's report once finished
    // The other program reads the file rather than writes it.
    QTest::addColumn<bool>("reading");
    QTest::newRow("a choice") << "Reading" << int(Practice::Reading) << 1 << "choice"
                              << "B"
                              << "" << false;
    QTest::newRow("Next") << "Reading" << int(Practice::Reading) << 1 << "next"
                          << "B"
                          << "" << false;
    QTest::newRow("the set's last Next") << "Reading" << int(Practice::Reading) << 3 << "next"
                                         << "B"
                                         << "reading" << false;
    QTest::newRow("the set's last Next, typed") << "Math" << int(Practice::Math) << 4 << "next"
                                                << "1/4"
                                                << "math" << false;
    QTest::newRow("the set's last Next, the file read by another program")
        << "Reading" << int(Practice::Reading) << 3 << "next"
        << "B"
        << "reading" << true;
}

// A press on a record file another program holds waits for it once, at
// the start of its writes (never again at their commit), says so, and
// keeps nothing of what it was to write: no "完成", no report, the answer
// still shown. Once the file is free the same press does what a
// first one would, the set's report with every answer included.
void tst_practice::heldPressWaitsOnce()
{
    // The two kinds of press differ in when they write. A choice is stored by the click itself, so
    // it is made while the file is held. For Next the answer is given beforehand, and the held
    // part is the confirmed move.
    QFETCH(QString, section);
    QFETCH(int, table);
    QFETCH(int, qNumber);
    QFETCH(QString, press);
    QFETCH(QString, answer);
    QFETCH(QString, reportType);
    QFETCH(bool, reading);
    const auto practiceTable = Practice(table);
    const bool choice = press == QLatin1String("choice");
    const bool finishes = !reportType.isEmpty();

    const std::unique_ptr<LocalHttpServer> server = startAnswerService();
    QVERIFY(server);
    shortenBusyWait();
    QPointer<practice> runner = openRunner(section, 1, qNumber);
    if (!choice)
        answerWith(runner, answer);
    // Taken after the prepared answer, whose option click already wrote to the file and must not
    // be mistaken for a write made under the hold.
    const QStringList stored = recordFileContents();
    {
        // With SQLite's rollback journal, a reader lets a writer begin and stops it only at
        // commit. Holding the file for reading therefore shows whether the lock needed for the
        // whole write is asked for at the start.
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000,
                                reading ? RecordFileHolder::Hold::Reading : RecordFileHolder::Hold::Writing);
        QVERIFY(holder.isHolding());
        // Next raises two boxes, the confirmation and then the failure, so their answers are
        // queued in that order. A choice raises only the failure.
        DialogDriver driver;
        if (!choice)
            driver.clickButton(QStringLiteral("YES"));
        driver.clickButton(QStringLiteral("btnOk"));
        DebugCapture capture;
        if (choice)
            answerWith(runner, answer);
        else
            part<QPushButton>(runner, "nextButton")->click();
        QTRY_VERIFY(driver.isIdle());
        // One wait in total. Several writes each waiting on their own would freeze the window for
        // that many times the limit.
        QCOMPARE(busyWaitsIn(capture), 1);
        QVERIFY2(!capture.contains(QStringLiteral("Unable to commit")), "the writes waited again to commit");
        QCOMPARE(driver.handledCount(), choice ? 1 : 2);
        QCOMPARE(driver.dialogText(), answerNotSaved(RecordFailure::Busy));
        QVERIFY(runner && runner->isVisible());
        QCOMPARE(ExamSession::questionNumber, qNumber);
        // A failed choice is taken back, so nothing is shown as chosen, while a failed Next leaves
        // the earlier answer in place to be tried again.
        QCOMPARE(shownAnswer(runner), choice ? QString() : answer);
    }
    QCOMPARE(recordFileContents(), stored);
    QCOMPARE(server->requestCount(), 0);

    // Free again: the same press goes on as a first one would.
    if (choice) {
        answerWith(runner, answer);
        QCOMPARE(column(practiceTable, "PersonalAnswer", 1, qNumber), answer);
        return;
    }
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&] { part<QPushButton>(runner, "nextButton")->click(); }));
    // One box means that the confirmation alone came up and no failure followed it.
    QCOMPARE(driver.handledCount(), 1);
    QCOMPARE(column(practiceTable, "PersonalAnswer", 1, qNumber), answer);
    // The number moves on even after the last question, to 4 for reading and 5 for math, where no
    // row exists.
    QCOMPARE(ExamSession::questionNumber, qNumber + 1);
    if (!finishes) {
        QCOMPARE(column(practiceTable, "Answered", 1, qNumber + 1), QStringLiteral("已做"));
        return;
    }
    QCOMPARE(setStatus(practiceTable, 1), QStringLiteral("完成"));
    QVERIFY(openScreen<practice_pingfen>());
    QVERIFY(server->waitForRequests(1));
    QCOMPARE(server->lastRequest().formValue(QStringLiteral("type")), reportType);
    // Only the end is compared, because this run opened directly on the last question and gave no
    // answers to the ones before it.
    QVERIFY(server->lastRequest()
                .formValue(QStringLiteral("content"))
                .endsWith(QStringLiteral("%1:%2|").arg(qNumber).arg(answer)));
}

// The answers of a finished set are read with its "完成", under one hold of
// the file. When that read fails (here: the set's table gone from under it
// for that read alone), no report goes out, empty or not, and the candidate
// is told; the set is finished all the same and its score page opens.
void tst_practice::unreadAnswersSendNothing()
{
    const std::unique_ptr<LocalHttpServer> server = startAnswerService();
    QVERIFY(server);
    // Opened on the third and last question, so that the one Next finishes the set and has a
    // report to send.
    QPointer<practice> runner = openRunner(QStringLiteral("Reading"), 1, 3);
    answerWith(runner, QStringLiteral("B"));
    // The only read inside the writes' transaction is that of the answers.
    const GroupReadOutcome finished = pressWithGroupReadFailing(QStringLiteral("TestContext_R"), [&runner] {
        part<QPushButton>(runner, "nextButton")->click();
    });
    // Confirms that the arranged failure really took place. Without it the checks below could pass
    // on an ordinary run.
    QVERIFY(finished.readFailed);
    QCOMPARE(finished.requestsStarted, 0);
    QCOMPARE(finished.boxes, 1);
    QVERIFY2(finished.lastBox.startsWith(QStringLiteral("错误\n做题记录未能读取")),
             qPrintable(finished.lastBox));
    // The status and the last answer stay stored although reading the answers back failed, so that
    // failure must not undo the writes.
    QCOMPARE(setStatus(Practice::Reading, 1), QStringLiteral("完成"));
    QCOMPARE(column(Practice::Reading, "PersonalAnswer", 1, 3), QStringLiteral("B"));
    QVERIFY(openScreen<practice_pingfen>());
    QCOMPARE(server->requestCount(), 0);
}

// A choice that could not be stored is taken back, and nothing else of the
// question changes: the passage stays where the candidate scrolled it.
void tst_practice::failedChoiceKeepsTheQuestionShown()
{
    int answerId = 0;
    {
        FixtureBuilder bank(AppConfig::recordDbPath);
        // Eighty paragraphs make the passage longer than its view; a scroll bar without any range
        // could not show a jump.
        const int passage =
            bank.addPassage(QStringLiteral("<p>A passage the candidate scrolls through.</p>").repeated(80));
        answerId = bank.scalar(QStringLiteral("select AnswerId from %1 where TestId = 1 and Q_number = 1")
                                   .arg(FixtureBuilder::practiceQuestionTable(Practice::Reading)))
                       .toInt();
        // The passage is tied to the question through its id, which has to happen before the
        // runner loads the row.
        QVERIFY(bank.setPracticeQuestion(Practice::Reading, answerId, {{"QuestionRefId", passage}}));
        QVERIFY2(bank.ok(), qPrintable(bank.error()));
        bank.close();
    }
    shortenBusyWait();
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1);
    QCOMPARE(currentQuestion.answerId, answerId);
    // Lets the layout run, since the scroll bar has no proper range until the text has been laid
    // out.
    QApplication::processEvents();
    QScrollBar *scroll = runner->questionView()->passageBrowser()->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    // The middle differs from both ends, so a reload that sent the view to the top would be
    // noticed.
    scroll->setValue(scroll->maximum() / 2);
    const QStringList before = shownQuestionParts(runner);
    {
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        DialogDriver driver;
        driver.clickButton(QStringLiteral("btnOk"));
        answerWith(runner, QStringLiteral("C"));
        QTRY_VERIFY(driver.isIdle());
        QCOMPARE(driver.dialogText(), answerNotSaved(RecordFailure::Busy));
    }
    QApplication::processEvents();
    QCOMPARE(shownQuestionParts(runner), before);
    QCOMPARE(shownAnswer(runner), QString());
    // Back to 0, so that Next treats the question as unanswered, in line with what the screen
    // shows.
    QCOMPARE(ExamSession::answerChosen, 0);
}

void tst_practice::nextAgainTakesShownAnswer_data()
{
    QTest::addColumn<QString>("failure"); // "held", "full disk" or "read-only folder"
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("qNumber");
    QTest::addColumn<QString>("answer");
    // Three ways for a write to fail, each with a clicked option in the middle of a set and a
    // typed answer on the last question, which makes six rows.
    for (const QString failure : {"held", "full disk", "read-only folder"}) {
        QTest::addRow("%s: an option", qPrintable(failure))
            << failure << "Reading" << int(Practice::Reading) << 2 << "C";
        QTest::addRow("%s: typed, the set's last", qPrintable(failure))
            << failure << "Math" << int(Practice::Math) << 4 << "0.25";
    }
}

// After a Next that could not be stored the question keeps the answer the
// candidate sees, and Next pressed again takes it: it asks to confirm it
// (never "unanswered"), stores it and moves on.
void tst_practice::nextAgainTakesShownAnswer()
{
    QFETCH(QString, failure);
    QFETCH(QString, section);
    QFETCH(int, table);
    QFETCH(int, qNumber);
    QFETCH(QString, answer);
    const auto practiceTable = Practice(table);

    shortenBusyWait();
    practice *runner = openRunner(section, 1, qNumber);
    answerWith(runner, answer);
    {
        // One of the three is created, according to the row. All are released at the end of the
        // block, which makes the file writable again for the second press.
        std::unique_ptr<RecordFileHolder> holder;
        std::unique_ptr<FileSizeLimit> full;
        std::unique_ptr<ReadOnlyFolder> folder;
        if (failure == QLatin1String("held")) {
            holder =
                std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
            QVERIFY(holder->isHolding());
        } else if (failure == QLatin1String("full disk")) {
            full = std::make_unique<FileSizeLimit>(1000);
            QVERIFY(full->isActive());
        } else {
            // SQLite puts its journal beside the database file, so a folder that takes no new
            // files stops the write even though the database file itself has not changed.
            folder = std::make_unique<ReadOnlyFolder>(QFileInfo(AppConfig::recordDbPath).absolutePath());
            // A process with root rights is not held back by folder permissions, and the failure
            // cannot be brought about then.
            if (!folder->isActive())
                QSKIP("this process can write into a read-only folder");
        }
        DialogDriver driver;
        driver.clickButton(QStringLiteral("YES"));
        driver.clickButton(QStringLiteral("btnOk"));
        part<QPushButton>(runner, "nextButton")->click();
        QTRY_VERIFY(driver.isIdle());
        QVERIFY2(driver.dialogText().startsWith(QStringLiteral("错误\n答案未能保存")),
                 qPrintable(driver.dialogText()));
    }
    QCOMPARE(ExamSession::questionNumber, qNumber);
    // The answer is still on screen, and so is the question number unchanged; together they are
    // what the second press works from.
    QCOMPARE(shownAnswer(runner), answer);

    DialogDriver again;
    again.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&] { part<QPushButton>(runner, "nextButton")->click(); }));
    // Exactly one box, whose text is then checked to be the confirmation. A lost answer would have
    // brought up the box for unanswered questions instead.
    QCOMPARE(again.handledCount(), 1);
    QVERIFY2(again.dialogText().contains(QStringLiteral("fonfirm")), qPrintable(again.dialogText()));
    QCOMPARE(ExamSession::questionNumber, qNumber + 1);
    QCOMPARE(column(practiceTable, "PersonalAnswer", 1, qNumber), answer);
}

// While the runner cannot show its question, neither the set's clock nor
// the question's stopwatch runs.
void tst_practice::heldOpeningTakesNoTime()
{
    shortenBusyWait();
    QPointer<practice> runner;
    {
        // Connected before the hold, so that it is the reading of the question that fails.
        connectRecordDatabase();
        QVERIFY(openRecordDatabase());
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        DialogDriver opening;
        opening.clickButton(QStringLiteral("btnOk"));
        runner = openRunner(QStringLiteral("Reading"), 1, 2);
        QTRY_VERIFY(opening.hasHandled());
        QCOMPARE(currentQuestion.answerId, 0);

        // The candidate reads the box, pauses and resumes (which starts no
        // clock), waits, and tries again too early.
        DialogDriver pause;
        pause.clickButton(QStringLiteral("Resume"));
        part<QPushButton>(runner, "pauseButton")->click();
        QVERIFY(pause.hasHandled());
        // Longer than two seconds, so a clock or stopwatch that had been started by opening or by
        // Resume would have counted by the check below. The shorter wait after the early Next does
        // the same for that press.
        QTest::qWait(2200);
        DialogDriver tooEarly;
        tooEarly.clickButton(QStringLiteral("btnOk"));
        part<QPushButton>(runner, "nextButton")->click();
        QTRY_VERIFY(tooEarly.hasHandled());
        QTest::qWait(1100);
        QCOMPARE(ExamSession::clockSeconds, 0);
        QCOMPARE(ExamSession::questionSeconds, 0);
    }

    // Free: the question shows, and its time counts from there.
    part<QPushButton>(runner, "nextButton")->click();
    // This Next stored nothing and asked nothing. It only loaded question 2, which the runner had
    // failed to show.
    QCOMPARE(currentQuestion.rowQNumber, 2);
    QCOMPARE(ExamSession::clockSeconds, 0);
    answerWith(runner, QStringLiteral("B"));
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    part<QPushButton>(runner, "nextButton")->click();
    QVERIFY(driver.hasHandled());
    QCOMPARE(ExamSession::questionNumber, 3);
    const QString time = column(Practice::Reading, "Time", 1, 2);
    // The real stopwatch runs here, so the time may be 0 or 1 depending on how fast the machine
    // is. The waits under the hold add up to more than three seconds and would push it beyond that
    // if they counted.
    QVERIFY2(time == QLatin1String("0") || time == QLatin1String("1"), qPrintable(time));
}

// Where a set resumes is read from the questions shown; a read that failed
// is told apart from a set of which nothing was shown yet.
void tst_practice::lastShownQuestionReadFails()
{
    const std::optional<PracticeTables> tables = practiceTablesFor(QStringLiteral("Reading"));
    QVERIFY(tables);
    shortenBusyWait();
    connectRecordDatabase();
    // Nothing has been shown in a fresh set, and the read reports that as missing, not as failed.
    QVERIFY(PracticeSetStore::lastShownQuestion(*tables, 1).missing());
    {
        FixtureBuilder bank(AppConfig::recordDbPath);
        // Marks questions 1 and 2 as shown directly in the table, so the later read has a definite
        // answer, 2.
        QVERIFY(bank.exec(QStringLiteral("update TestContext_R set Answered = '已做' "
                                         "where TestId = 1 and Q_number in (1, 2)")));
        bank.close();
    }
    {
        QVERIFY(openRecordDatabase());
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        DebugCapture capture;
        const RecordRead<int> held = PracticeSetStore::lastShownQuestion(*tables, 1);
        QVERIFY(held.failed());
        QCOMPARE(held.failure.failure, RecordFailure::Busy);
        // The value is 0 on failure as well, so a caller has to ask failed() before using it;
        // otherwise a held file would look like a set not yet begun.
        QCOMPARE(held.value, 0);
        QCOMPARE(busyWaitsIn(capture), 1);
    }
    const RecordRead<int> shown = PracticeSetStore::lastShownQuestion(*tables, 1);
    QVERIFY(shown.found());
    // The highest question shown is returned, not how many were opened in this session.
    QCOMPARE(*shown, 2);
}

void tst_practice::showAnswerToggles()
{
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 2);
    QPushButton *button = part<QPushButton>(runner, "showAnswerButton");
    auto *answer = part<QTextBrowser>(runner, "answerView");
    QCOMPARE(button->text(), QStringLiteral("  显示答案  "));
    // The explanation starts hidden, so the candidate does not see the solution before asking for
    // it.
    QVERIFY(!answer->isVisible());
    button->click();
    QCOMPARE(button->text(), QStringLiteral("  隐藏答案  "));
    QVERIFY(answer->isVisible());
    // The text names question 2, which shows that the explanation belongs to the question on
    // screen.
    QVERIFY(answer->toPlainText().contains(QStringLiteral("Solution of practice question 2")));
    button->click();
    QVERIFY(!answer->isVisible());
    QCOMPARE(button->text(), QStringLiteral("  显示答案  "));

    // The location toggle.
    QPushButton *location = part<QPushButton>(runner, "locationButton");
    QCOMPARE(location->text(), QStringLiteral("Location 2 of 3"));
    location->click();
    // Hiding the location empties the caption but keeps the button, so a second click can bring
    // the text back.
    QCOMPARE(location->text(), QString());
    location->click();
    QCOMPARE(location->text(), QStringLiteral("Location 2 of 3"));
}

void tst_practice::toolBarOrder_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("testId");
    QTest::addColumn<QStringList>("texts");
    // The captions include their padding spaces, which are part of the comparison. Math has the
    // same row with the calculator in front.
    const QStringList reading{"  问题反馈  ", "  字体设置  ", "笔记本",       "收藏",      "  句子本  ",
                              "  生词本  ",   "  在线字典  ", "  显示答案  ", "  Review  "};
    QTest::newRow("reading") << "Reading" << 1 << reading;
    QTest::newRow("math") << "Math" << 1 << (QStringList{"  计算器  "} + reading);
}

// The tool bar holds its buttons in this order, right-aligned; the word
// drill is on the practice list's tool bar, not here.
void tst_practice::toolBarOrder()
{
    QFETCH(QString, section);
    QFETCH(int, testId);
    QFETCH(QStringList, texts);
    practice *runner = openRunner(section, testId, 1);
    QVERIFY(QTest::qWaitForWindowExposed(runner));
    QWidget *bar = part<QWidget>(runner, "examToolStrip");
    QList<QPushButton *> buttons;
    // Hidden buttons are left out, which is what keeps the calculator from appearing in the
    // reading row.
    for (QPushButton *button : bar->findChildren<QPushButton *>()) {
        if (button->isVisible())
            buttons << button;
    }
    // findChildren returns the buttons in the order of the object tree, so they are sorted by x to
    // get the order the candidate sees. That needs a finished layout, hence the wait for the
    // window above.
    std::sort(buttons.begin(), buttons.end(),
              [](const QPushButton *a, const QPushButton *b) { return a->x() < b->x(); });
    QStringList shown;
    for (const QPushButton *button : qAsConst(buttons))
        shown << button->text();
    QCOMPARE(shown, texts);
    // Looks among hidden children too, so the button must not exist here at all.
    QVERIFY(!bar->findChild<QPushButton *>(QStringLiteral("beidanciButton")));
}

void tst_practice::selectionChannel()
{
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1);
    // The selection reaches other screens in two ways, as a signal and as UiState::selectedText,
    // and both are checked for the same text.
    QSignalSpy spy(runner, &practice::selectedsignal);
    QTextBrowser *passage = runner->questionView()->passageBrowser();
    QVERIFY(passage->isVisible());
    QTextCursor cursor = passage->textCursor();
    cursor.setPosition(0);
    // Keeping the anchor at 0 while moving one word on selects the first word of the passage.
    cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    passage->setTextCursor(cursor);
    QCOMPARE(spy.count(), 1);
    QVERIFY(!UiState::selectedText.isEmpty());
    QCOMPARE(spy.at(0).at(0).toString(), UiState::selectedText);
    // A click that only moves the cursor empties the selection.
    cursor.setPosition(3);
    passage->setTextCursor(cursor);
    QCOMPARE(UiState::selectedText, QString());
    // Losing the selection clears the shared text without a signal, so listeners hear of new
    // selections only.
    QCOMPARE(spy.count(), 1);
}

void tst_practice::readingFontFromRunner()
{
    // Removes the stored font, so the later check that merely opening the dialog stores nothing
    // starts from a clean slate.
    QSettings(AppConfig::appName, AppConfig::appName).remove(QStringLiteral("setfont"));
    UiState::defaultFontSize = 13; // as the program's start sets it
    // Set before the runner is built, because its widgets take their font from here as they are
    // set up.
    UiState::readingFont = UiState::readingFontFrom(QStringLiteral("Georgia"), 17);
    practice *runner = openRunner(QStringLiteral("Reading"), 1, 1);
    const QList<QWidget *> targets = runner->readingFontTargets();
    // The passage, the question, the five options and the explanation.
    auto *answerView = part<QTextBrowser>(runner, "answerView");
    QVERIFY(targets.contains(answerView));
    QVERIFY(targets.contains(runner->questionView()->passageBrowser()));
    // Counts visible labels only, since the view may hold option labels that the current question
    // does not use.
    int optionLabels = 0;
    for (QWidget *target : targets)
        optionLabels += target->objectName().startsWith(QLatin1String("optionLabel")) && target->isVisible();
    QCOMPARE(optionLabels, 5);
    for (QWidget *target : targets)
        QCOMPARE(target->font().family(), QStringLiteral("Georgia"));

    // Sums up the dialog's two boxes as "family/size", for example "Georgia/17".
    auto shown = [](QWidget *dialog) {
        return dialog->findChild<QComboBox *>(QStringLiteral("fontFamilyCombo"))->currentText()
               + QLatin1Char('/')
               + dialog->findChild<QComboBox *>(QStringLiteral("fontSizeCombo"))->currentText();
    };
    QString opened;
    QStringList buttons;
    // Starts as true, so that the check below fails if the dialog never opened and the handler did
    // not run.
    bool storedOnOpening = true;
    DialogDriver driver;
    driver.run([&](QWidget *dialog) {
        opened = shown(dialog);
        storedOnOpening =
            QSettings(AppConfig::appName, AppConfig::appName).contains(QStringLiteral("setfont/style"));
        // The dialog offers a single button, the one for restoring; there is no OK because a
        // choice takes effect and is stored at once.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            buttons << button->text();
        chooseReadingFont(dialog, QStringLiteral("Verdana"), QStringLiteral("22"));
    });
    part<QPushButton>(runner, "zitiButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());
    QCOMPARE(opened, QStringLiteral("Georgia/17"));
    QVERIFY(!storedOnOpening);
    QCOMPARE(buttons, QStringList{QStringLiteral("恢复默认")});
    {
        // A new QSettings object reads what was stored, which shows that the choice outlives the
        // dialog.
        QSettings settings(AppConfig::appName, AppConfig::appName);
        QCOMPARE(settings.value(QStringLiteral("setfont/style")).toString(), QStringLiteral("Verdana"));
        QCOMPARE(settings.value(QStringLiteral("setfont/size")).toString(), QStringLiteral("22"));
    }
    for (QWidget *target : runner->readingFontTargets()) {
        QCOMPARE(target->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(target->font().pointSize(), 22);
    }

    // Restore, from a dialog that opens on the changed font.
    driver.run([&](QWidget *dialog) {
        opened = shown(dialog);
        qobject_cast<QPushButton *>(DialogDriver::findButton(dialog, QStringLiteral("恢复默认")))->click();
        // Restoring does not close the dialog, and the click that opened it returns only when it
        // is closed.
        dialog->close();
    });
    part<QPushButton>(runner, "zitiButton")->click();
    // The same driver is used throughout, so its count includes the first dialog.
    QCOMPARE(driver.handledCount(), 2);
    QCOMPARE(opened, QStringLiteral("Verdana/22"));
    {
        QSettings settings(AppConfig::appName, AppConfig::appName);
        // Restoring writes the default family and size out instead of removing the entries. The
        // size is the defaultFontSize of 13 set at the start.
        QCOMPARE(settings.value(QStringLiteral("setfont/style")).toString(), QStringLiteral("Tahoma"));
        QCOMPARE(settings.value(QStringLiteral("setfont/size")).toInt(), 13);
    }
    for (QWidget *target : runner->readingFontTargets()) {
        QCOMPARE(target->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(target->font().pointSize(), 13);
    }
    // The next question keeps it.
    runner->questionView()->findChild<QPushButton *>(QStringLiteral("B"))->click();
    driver.clickButton(QStringLiteral("YES"));
    part<QPushButton>(runner, "nextButton")->click();
    QCOMPARE(ExamSession::questionNumber, 2);
    // Loading a question fills the browser anew, and the font must survive that.
    QCOMPARE(runner->questionView()->passageBrowser()->font().family(), QStringLiteral("Tahoma"));
}

void tst_practice::errorReportFromRunner()
{
    LocalHttpServer server;
    server.setReply(QStringLiteral("/zep/submitmessage"), 200, "<statusCode>100</statusCode>");
    QVERIFY(ServiceSettings::setMakerServiceBase(server.baseUrl().toString()));
    // An instance of a function template kept under a short name; each call looks up the forms
    // visible at that moment.
    const auto openForms = visibleWindows<ErrorReportForm>;

    practice *runner = openRunner(QStringLiteral("Math"), 1, 2);
    QPushButton *fankui = part<QPushButton>(runner, "fankuiButton");
    fankui->click();
    QCOMPARE(openForms().size(), 1);
    // Guarded, because the form deletes itself when closed and the test watches for exactly that.
    QPointer<ErrorReportForm> form = openForms().first();
    // The row's own section names the part.
    QCOMPARE(form->feedbackInfoEdit->text(), QStringLiteral("ZELK练习题 第1套 Quantitative 第2题"));
    QCOMPARE(form->windowTitle(), QStringLiteral("问题反馈"));
    QVERIFY(form->findChild<QPushButton *>(QStringLiteral("closeButton")));

    // A second click only raises the open form, with what was typed.
    form->feedbackTextEdit->setPlainText(QStringLiteral("kept"));
    fankui->click();
    // Comparing the whole list shows both that there is one form and that it is the same object as
    // before.
    QCOMPARE(openForms(), QList<ErrorReportForm *>{form.data()});
    QCOMPARE(form->feedbackTextEdit->toPlainText(), QStringLiteral("kept"));

    // Escape closes it; the button opens a fresh one.
    QTest::keyClick(form, Qt::Key_Escape);
    QTRY_VERIFY(form.isNull());
    fankui->click();
    QCOMPARE(openForms().size(), 1);
    form = openForms().first();
    // The new form starts empty, so text from a report given up with Escape is not carried over.
    QCOMPARE(form->feedbackTextEdit->toPlainText(), QString());

    // Contains separators and escapes of the form encoding, a line break and quotes, all of which
    // have to arrive as typed.
    const QString text = QStringLiteral("选项 B & C +1 = 50%#\n'x'");
    form->feedbackTextEdit->setPlainText(text);
    form->feedbackQqEdit->setText(QStringLiteral("10001"));
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    form->findChild<QPushButton *>(QStringLiteral("sendButton"))->click();
    QVERIFY(server.waitForRequests(1));
    const RecordedRequest request = server.lastRequest();
    QCOMPARE(request.path(), QStringLiteral("/zep/submitmessage"));
    // The service gets one text with the problem type and the description in brackets. No type was
    // picked, so "其他" is what goes out.
    QCOMPARE(request.formValue(QStringLiteral("content")),
             QStringLiteral("<错题类型选择：其他><错题内容描述：") + text + QStringLiteral(">"));
    QCOMPARE(request.formValue(QStringLiteral("currentPart")),
             QStringLiteral(
                 "<试卷分类：ZELK练习题><试卷套数：第1套><题目分类：Quantitative><分类题号：第2题>"));
    QCOMPARE(request.formValue(QStringLiteral("qq")), QStringLiteral("10001"));
    // The answered box comes with the reply, after the request has arrived, and the form closes
    // itself after it.
    QTRY_VERIFY(driver.hasHandled());
    QTRY_VERIFY(form.isNull());

    // "关闭" closes it; an open form outlives its runner, and "关闭" still
    // closes it then.
    fankui->click();
    form = openForms().first();
    form->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    QTRY_VERIFY(form.isNull());
    fankui->click();
    form = openForms().first();
    QVERIFY(form);
    // The form has to be independent of the runner, or closing the runner would destroy it
    // together with the report being written.
    runner->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form && form->isVisible());
    form->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    QTRY_VERIFY(form.isNull());
}

void tst_practice::answersSurviveSigkill_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("option click") << "option";
    QTest::newRow("next") << "next";
}

// Starts this program again as a child that answers a question, kills it without warning and reads
// the file. What is found there must have been committed at the click and not during shutdown.
void tst_practice::answersSurviveSigkill()
{
    QFETCH(QString, step);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // main looks for this variable to take the child's path; without it the child would run the
    // whole test suite.
    env.insert(QStringLiteral("ZELK_PRACTICE_KILL_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZELK_CHILD_DB"), AppConfig::recordDbPath);
    env.insert(QStringLiteral("ZELK_CHILD_PASS"), AppConfig::dbPassPhrase);
    env.insert(QStringLiteral("ZELK_CHILD_STEP"), step);
    // The child draws no window, so it needs no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // Standard output then carries the "stored" mark by itself, and the error channel is kept for
    // the message if the child fails.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    // Output may arrive in pieces, so it is gathered until the word is complete. The limit of 20
    // seconds ends the wait if the child hangs or dies early.
    while (!out.contains("stored") && waited.elapsed() < 20000) {
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
    }
    QVERIFY2(out.contains("stored"), child.readAllStandardError().constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(5000));
    // CrashExit confirms that the signal ended the child and that it did not leave in an orderly
    // way first.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QCOMPARE(column(Practice::Reading, "PersonalAnswer", 1, 1), QStringLiteral("D"));
    QCOMPARE(column(Practice::Reading, "Answered", 1, 1), QStringLiteral("已做"));
    if (step == QLatin1String("next")) {
        // The child's stopwatch is real, so the exact number is open; that something was stored is
        // enough.
        QVERIFY(!column(Practice::Reading, "Time", 1, 1).isEmpty());
        QCOMPARE(column(Practice::Reading, "Answered", 1, 2), QStringLiteral("已做"));
    }
}

int main(int argc, char **argv)
{
    // Decided before anything else is created, as the child needs its own QApplication and none of
    // the test object.
    if (qEnvironmentVariableIsSet("ZELK_PRACTICE_KILL_CHILD"))
        return runKillChild(argc, argv);
    QApplication app(argc, argv);
    // Fixes the resolution used for fonts, so that text sizes and the layouts built on them do not
    // depend on the machine's screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_practice test;
    // Records where this source file lies, which QTest uses to find test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_practice.moc"
