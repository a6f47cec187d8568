#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/groupreadfailure.h"
#include "support/listviewdriver.h"
#include "support/localhttpserver.h"
#include "support/processrecords.h"
#include "support/readonlyfolder.h"
#include "support/recordfileholder.h"
#include "support/screentesthelpers.h"
#include "support/stalleddisk.h"
#include "support/testenvironment.h"

#include "books/mockcollectionbook.h"
#include "books/mockwrongbook.h"
#include "mocktest/essayscreen.h"
#include "mocktest/examrunner.h"
#include "mocktest/paperlist.h"
#include "platform/serviceclient.h"
#include "platform/servicesettings.h"
#include "question/examdialog.h"
#include "results/mockanalysisviewer.h"
#include "results/mockscorereport.h"
#include "rules/essayflow.h"
#include "rules/essayleave.h"
#include "rules/sectionflow.h"
#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/examsession.h"
#include "store/programend.h"
#include "store/recorddatabase.h"
#include "store/recorddatabaseerror.h"
#include "store/sectionorder.h"
#include "ui/ownsavewaitnotice.h"
#include "ui/uistate.h"

#include <QScopeGuard>
#include <QApplication>
#include <QCloseEvent>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <limits>
#include <memory>
#include <optional>

namespace {

const QString answeredMark = QStringLiteral("已做");

QString screenClass(QWidget *widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) : QString();
}

QStringList openScreenClasses()
{
    QStringList names;
    for (QWidget *widget : openScreens())
        names << screenClass(widget);
    names.sort();
    return names;
}

QTextEdit *editor(QWidget *screen)
{
    return screen->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
}

QString wordCountShown(QWidget *screen)
{
    return screen->findChild<QLabel *>(QStringLiteral("wordCountLabel"))->text();
}

QTimer *clockTimer(QWidget *screen)
{
    return screen->findChild<QTimer *>(QStringLiteral("sectionClockTimer"));
}

// Next is pressed while nothing may be handed in: true when no question
// came of it.
bool nextAsksNothing(QWidget *screen)
{
    DialogDriver none;
    none.clickButton(QStringLiteral("YES"));
    namedButton(screen, "nextButton")->click();
    const bool asked = none.hasHandled();
    none.dropPendingSteps();
    return !asked;
}

// Chooses "退出" from the right-click menu of `screen` inside the
// application's own event loop, then runs `meanwhile`. 0 when the program
// ended; 42 when it still ran once `stillRunning` held; -1 when there was
// no "退出" to choose; -2 when neither came within `timeoutMs` or a box was
// left unanswered.
int menuExit(QWidget *screen, const std::function<void()> &meanwhile = {},
             const std::function<bool()> &stillRunning = {}, int timeoutMs = 20000)
{
    bool chosen = false;
    const LoopEnd end = runInEventLoop(
        [&] {
            chosen = chooseFromMenuAfterPress(screen, QStringLiteral("退出"));
            if (meanwhile)
                meanwhile();
        },
        [&] { return stillRunning && stillRunning(); }, timeoutMs);
    return !chosen ? -1 : end == LoopEnd::Reached ? 42 : end == LoopEnd::ProgramEnded ? 0 : -2;
}

// menuExit() with nothing else: true when the program ended and nothing
// was asked.
bool menuExitEndsAskingNothing(QWidget *screen, const std::function<void()> &meanwhile = {})
{
    DialogDriver none;
    none.pressKeys({Qt::Key_Return}, 3000);
    const int end = menuExit(screen, meanwhile);
    const bool asked = none.hasHandled();
    none.dropPendingSteps();
    return end == 0 && !asked;
}

// Types `keys` at the end of the essay on `screen`, as the candidate does;
// the essay on the screen then.
QString typeAtEnd(test_xiezuo *screen, const QString &keys)
{
    QApplication::setActiveWindow(screen);
    QTextEdit *text = editor(screen);
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, keys);
    return screen->essayText();
}

// The essay in each of the three section orders: first in one, last in two.
void addOrderRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::newRow("order 1, the essay first") << "1" << 1;
    QTest::newRow("order 2, the essay last") << "2" << 80;
    QTest::newRow("order 3, the essay last") << "3" << 80;
}

// A draft of paper `testId` kept before the screen opens.
bool insertDraft(FixtureBuilder &bank, int testId, const QString &essay, int secondsLeft)
{
    return bank.exec(QStringLiteral("insert into EssayDraft (TestId, Essay, SecondsLeft) values (?, ?, ?)"),
                     {testId, essay, secondsLeft});
}

struct EssayRow
{
    bool found = false;
    QString personalAnswer;
    QString answered;
};

// A paper's draft as the record file holds it; secondsLeft "NULL" for none.
struct DraftRow
{
    bool found = false;
    QString essay;
    QString secondsLeft;
};

} // namespace

class tst_essay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wordCount_data();
    void wordCount();
    void viewingMode_data();
    void viewingMode();
    void viewingTarget_data();
    void viewingTarget();
    void endTarget_data();
    void endTarget();
    void uploadBody();
    void openingSeconds_data();
    void openingSeconds();
    void draftKeepDue_data();
    void draftKeepDue();
    void leaveDecision_data();
    void leaveDecision();
    void wantedDraft();

    void opensWithPromptAndStoredEssay();
    void openingStoresNothing_data();
    void openingStoresNothing();
    void paperWithoutEssayRow();
    void submitHandsOver_data();
    void submitHandsOver();
    void runnerToEssayToScoreReport();
    void timeStoredAtSectionEnds_data();
    void timeStoredAtSectionEnds();
    void uploadFollowsStoredOrder();
    void declinedConfirmationChangesNothing_data();
    void declinedConfirmationChangesNothing();
    void essayRoundTrip_data();
    void essayRoundTrip();

    void uploadFailureStillHandsOver_data();
    void uploadFailureStillHandsOver();

    void viewingScreen_data();
    void viewingScreen();

    void endAction_data();
    void endAction();
    void endDeclined();

    void clockReachesZero();
    void clockRunsOutByItself();
    void clockTexts_data();
    void clockTexts();
    void pauseAndResume();
    void hiddenScreenStopsClock();

    void clipboardButtons();
    void altEditingKeys();
    void undoRedoKeys_data();
    void undoRedoKeys();
    void closedByFrameKeepsDraft_data();
    void closedByFrameKeepsDraft();
    void keptWhileWritten();
    void keepFailureShownOnScreen_data();
    void keepFailureShownOnScreen();
    void heldEssayReadOnceFree_data();
    void heldEssayReadOnceFree();
    void heldOpeningTakesNoTime_data();
    void heldOpeningTakesNoTime();
    void heldHandInStaysOnEssay_data();
    void heldHandInStaysOnEssay();
    void unreadNextQuestionHandsNothingIn();
    void heldEndWaitsOnce_data();
    void heldEndWaitsOnce();
    void stuckKeepHandInGoesOnLive_data();
    void stuckKeepHandInGoesOnLive();
    void noBoxWhileLeavingWaits_data();
    void noBoxWhileLeavingWaits();
    void newestTextKeptNext_data();
    void newestTextKeptNext();
    void menuExitKeepsNewestText_data();
    void menuExitKeepsNewestText();
    void menuExitPastBoundTold_data();
    void menuExitPastBoundTold();
    void endWaitSaysItKeeps_data();
    void endWaitSaysItKeeps();
    void onlyClockUnkeptAsksNothing_data();
    void onlyClockUnkeptAsksNothing();
    void loopEndedElsewhereKeepsNewestText_data();
    void loopEndedElsewhereKeepsNewestText();
    void menuExitWhileHandInWaits_data();
    void menuExitWhileHandInWaits();
    void draftReadFailsAtRetry_data();
    void draftReadFailsAtRetry();
    void storesIntoItsOwnPaper();
    void questionGoesOnceKept_data();
    void questionGoesOnceKept();
    void clockOnlyFailureSaysNothing_data();
    void clockOnlyFailureSaysNothing();
    void nextConfirmationsOpenOnNo_data();
    void nextConfirmationsOpenOnNo();
    void stalledDiskEndAndCloseAsk_data();
    void stalledDiskEndAndCloseAsk();
    void stalledDiskEndLeaveTellsTruth_data();
    void stalledDiskEndLeaveTellsTruth();
    void questionTellsLatestKeep_data();
    void questionTellsLatestKeep();
    void boundQuestionNamesWhatHoldsTheKeep_data();
    void boundQuestionNamesWhatHoldsTheKeep();
    void screenshot();

private:
    test_xiezuo *openEssay(const QString &kind, int position, const QString &listOrigin,
                           const QString &currentScreen = QString(), int browseMode = 0, int testId = 1);
    EssayRow essayRow(int testId);
    DraftRow draftRow(int testId);
    QString columnOf(int testId, int qNumber, const QString &column);
    QString leaveRunner(const QString &kind, int position, int questionSeconds);
    // Writes `essay` into `screen` and waits until it is kept as the draft.
    bool keepEssay(test_xiezuo *screen, const QString &essay);
    // A disk that stalls (answering after `answersAfterMs` at the latest),
    // then `essay` written into `screen`, whose keep waits in it.
    std::unique_ptr<StalledDisk> stallKeepOf(test_xiezuo *screen, const QString &essay,
                                             int answersAfterMs = 30000);
    // Whatever the last press set going has run to its end: the paper's
    // keeps, the queued work, every request sent (the service has had each
    // upload sent).
    bool programSettled();
    int getAnswersCount() const;

    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<LocalHttpServer> server;
    FixtureBuilder::Paper paperOne;
    FixtureBuilder::Paper paperTwo;
};

void tst_essay::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);

    server = startAnswerService();
    QVERIFY(server);
}

void tst_essay::init()
{
    resetProcessRecords();
    QFile::remove(AppConfig::recordDbPath);
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    // Paper 1 has an essay stored; paper 2 has no essay row at all.
    FixtureBuilder::PaperOptions one;
    one.questions.insert(1, {{QStringLiteral("PersonalAnswer"), QStringLiteral("An earlier essay, kept.")}});
    paperOne = bank.addPaper(QStringLiteral("Paper <one> & co"), one);
    paperTwo = bank.addPaper(QStringLiteral("Paper two"));
    QVERIFY(bank.exec(QStringLiteral("delete from TestContext where TestId = ? and Q_number = 1"),
                      {paperTwo.testId}));
    QVERIFY(bank.ok());
    bank.close();

    server->clearRequests();
    QApplication::clipboard()->clear();
    ExamSession::testId = paperOne.testId;
    ExamSession::testName.clear();
    ExamSession::introPage = 0;
    ExamSession::location = QStringLiteral("3");
    ExamSession::locationTotal = QStringLiteral("12");
}

void tst_essay::cleanup()
{
    // A test that failed half way may leave an essay that asks as it goes.
    DialogDriver leave;
    leave.clickButton(QStringLiteral("btnOk"));
    closeEveryScreen();
    leave.dropPendingSteps();
}

test_xiezuo *tst_essay::openEssay(const QString &kind, int position, const QString &listOrigin,
                                  const QString &currentScreen, int browseMode, int testId)
{
    ExamSession::testId = testId;
    ExamSession::testName =
        testId == paperOne.testId ? QStringLiteral("Paper <one> & co") : QStringLiteral("Paper two");
    ExamSession::testKind = kind;
    ExamSession::activeOrder = defaultSectionOrders[sectionOrderIndex(kind)];
    // A paper of its own order: the first IR question is not number 2.
    std::swap(ExamSession::activeOrder[2], ExamSession::activeOrder[kind == QLatin1String("1") ? 5 : 70]);
    ExamSession::position = position;
    ExamSession::questionNumber = ExamSession::activeOrder[position];
    ExamSession::clockSeconds = 1799;
    ExamSession::listOrigin = listOrigin;
    ExamSession::currentScreen = currentScreen;
    ExamSession::browseMode = browseMode;
    auto *screen = new test_xiezuo(nullptr);
    screen->show();
    return screen;
}

EssayRow tst_essay::essayRow(int testId)
{
    EssayRow row;
    FixtureBuilder reader(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QSqlQuery query(reader.database());
    query.prepare(QStringLiteral("select PersonalAnswer, Answered from TestContext "
                                 "where TestId = ? and Q_number = 1 order by rowid"));
    query.addBindValue(testId);
    if (query.exec() && query.next()) {
        row.found = true;
        row.personalAnswer = query.value(0).toString();
        row.answered = query.value(1).toString();
    }
    return row;
}

DraftRow tst_essay::draftRow(int testId)
{
    DraftRow row;
    FixtureBuilder reader(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QSqlQuery query(reader.database());
    // The clock's own row, where there is one, holds the latest seconds.
    query.prepare(QStringLiteral(
        "select d.Essay, coalesce(case when c.TestId is null then d.SecondsLeft else c.SecondsLeft end, "
        "'NULL') from EssayDraft d left join EssayDraftClock c on c.TestId = d.TestId where d.TestId = ?"));
    query.addBindValue(testId);
    if (query.exec() && query.next()) {
        row.found = true;
        row.essay = query.value(0).toString();
        row.secondsLeft = query.value(1).toString();
    }
    return row;
}

bool tst_essay::keepEssay(test_xiezuo *screen, const QString &essay)
{
    editor(screen)->setPlainText(essay);
    QElapsedTimer waited;
    waited.start();
    while (draftRow(paperOne.testId).essay != essay && !waited.hasExpired(30000))
        QTest::qWait(20);
    EssayDraftKeeper::finish();
    return draftRow(paperOne.testId).essay == essay;
}

std::unique_ptr<StalledDisk> tst_essay::stallKeepOf(test_xiezuo *screen, const QString &essay,
                                                    int answersAfterMs)
{
    auto stall = std::make_unique<StalledDisk>(StalledDisk::Step::Sync, answersAfterMs);
    editor(screen)->setPlainText(essay);
    QElapsedTimer waited;
    waited.start();
    while (stall->heldCount() == 0 && !waited.hasExpired(30000))
        QTest::qWait(10);
    if (stall->heldCount() == 0)
        qWarning() << "no keep waits for the stalled disk";
    return stall;
}

bool tst_essay::programSettled()
{
    return QTest::qWaitFor([this] { return !EssayDraftKeeper::isKeeping(paperOne.testId); }, 30000)
           && settleQueuedEvents() && requestsEnded();
}

int tst_essay::getAnswersCount() const
{
    int count = 0;
    for (const RecordedRequest &request : server->requests()) {
        if (request.path() == SectionFlow::getAnswersPath())
            ++count;
    }
    return count;
}

// ----------------------------------------------------------- plain rules

void tst_essay::wordCount_data()
{
    QTest::addColumn<QString>("essay");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks and line breaks only") << "  \n\t \r\n  " << 0;
    QTest::newRow("one letter") << "a" << 1;
    QTest::newRow("sentence with full stop") << "I agree." << 2;
    QTest::newRow("comma and full stop") << "Hello, world." << 3;
    QTest::newRow("comma, no full stop") << "Yes, no" << 3;
    QTest::newRow("hyphen does not separate") << "well-known" << 1;
    QTest::newRow("dash does not separate") << "yes—no" << 1;
    QTest::newRow("two words on two lines") << "first\nsecond" << 2;
    QTest::newRow("runs of white space count once") << "  one \n\n\t two   three  " << 3;
    QTest::newRow("apostrophe separates") << "don't" << 2;
    QTest::newRow("every mark") << "a!b:c;d?e,f.g" << 7;
    QTest::newRow("mark at the end is not counted") << "Really?" << 1;
    QTest::newRow("marks only") << "!?" << 2;
    QTest::newRow("Chinese without blanks") << "我同意这个观点" << 1;
    QTest::newRow("Chinese punctuation does not separate") << "第一，第二。第三" << 1;
    QTest::newRow("Chinese with blanks") << "我 同意 观点" << 3;
    QTest::newRow("ideographic space is white space") << "一\u3000二" << 2;
    QTest::newRow("mixed") << "GMAT 写作: two parts." << 5;
}

void tst_essay::wordCount()
{
    QFETCH(QString, essay);
    QFETCH(int, count);
    QCOMPARE(EssayFlow::wordCount(essay), count);
    QCOMPARE(EssayFlow::wordCountText(count), QStringLiteral("Word Count: %1").arg(count));
}

void tst_essay::viewingMode_data()
{
    QTest::addColumn<QString>("currentScreen");
    QTest::addColumn<QString>("listOrigin");
    QTest::addColumn<int>("browseMode");
    QTest::addColumn<bool>("viewing");
    QTest::newRow("running test from the list") << ""
                                                << "test_List" << 0 << false;
    QTest::newRow("running test from a book") << "test"
                                              << "test_Ctb" << 0 << false;
    QTest::newRow("from the analysis viewer") << "test_Jiexi"
                                              << "test_List" << 0 << true;
    QTest::newRow("from the score report") << "test"
                                           << "test_Pingfen" << 0 << true;
    QTest::newRow("browse") << ""
                            << "test_List" << 1 << true;
}

void tst_essay::viewingMode()
{
    QFETCH(QString, currentScreen);
    QFETCH(QString, listOrigin);
    QFETCH(int, browseMode);
    QFETCH(bool, viewing);
    QCOMPARE(EssayFlow::isViewingMode(currentScreen, listOrigin, browseMode), viewing);
}

void tst_essay::viewingTarget_data()
{
    QTest::addColumn<bool>("fromNext");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("currentScreen");
    QTest::addColumn<QString>("listOrigin");
    QTest::addColumn<int>("browseMode");
    QTest::addColumn<int>("target");
    using T = EssayFlow::Target;
    QTest::newRow("report, Next at 80") << true << 80 << "test"
                                        << "test_Pingfen" << 0 << int(T::ScoreReport);
    QTest::newRow("report, return") << false << 80 << "test"
                                    << "test_Pingfen" << 0 << int(T::ScoreReport);
    QTest::newRow("report, Next at 1") << true << 1 << "test"
                                       << "test_Pingfen" << 0 << int(T::AnalysisViewer);
    QTest::newRow("report, return at 1") << false << 1 << "test"
                                         << "test_Pingfen" << 0 << int(T::ScoreReport);
    QTest::newRow("analysis of a browsed paper, Next at 80") << true << 80 << "test_Jiexi"
                                                             << "test_List" << 1 << int(T::PaperList);
    QTest::newRow("analysis of a browsed paper, Next at 1") << true << 1 << "test_Jiexi"
                                                            << "test_List" << 1 << int(T::AnalysisViewer);
    QTest::newRow("analysis from the report, Next at 80") << true << 80 << "test_Jiexi"
                                                          << "test_Pingfen" << 0 << int(T::ScoreReport);
    QTest::newRow("analysis, not browsed, Next at 80") << true << 80 << "test_Jiexi"
                                                       << "test_List" << 0 << int(T::None);
    QTest::newRow("analysis, not browsed, return") << false << 1 << "test_Jiexi"
                                                   << "test_List" << 0 << int(T::None);
    QTest::newRow("analysis from a book, browsed") << true << 80 << "test_Jiexi"
                                                   << "test_Ctb" << 1 << int(T::None);
    QTest::newRow("browse, Next at 80") << true << 80 << ""
                                        << "test_List" << 1 << int(T::PaperList);
    QTest::newRow("browse, return") << false << 1 << ""
                                    << "test_List" << 1 << int(T::PaperList);
}

void tst_essay::viewingTarget()
{
    QFETCH(bool, fromNext);
    QFETCH(int, position);
    QFETCH(QString, currentScreen);
    QFETCH(QString, listOrigin);
    QFETCH(int, browseMode);
    QFETCH(int, target);
    QCOMPARE(int(EssayFlow::viewingTarget(fromNext, position, currentScreen, listOrigin, browseMode)),
             target);
}

void tst_essay::endTarget_data()
{
    QTest::addColumn<QString>("listOrigin");
    QTest::addColumn<int>("target");
    using T = EssayFlow::Target;
    QTest::newRow("paper list") << "test_List" << int(T::PaperList);
    QTest::newRow("wrong-answer book") << "test_Ctb" << int(T::WrongAnswerBook);
    QTest::newRow("collection book") << "test_Scb" << int(T::CollectionBook);
    QTest::newRow("score report") << "test_Pingfen" << int(T::None);
    QTest::newRow("nothing") << "" << int(T::None);
    QTest::newRow("practice list") << "practice_List" << int(T::None);
}

void tst_essay::endTarget()
{
    QFETCH(QString, listOrigin);
    QFETCH(int, target);
    QCOMPARE(int(EssayFlow::endTarget(listOrigin)), target);
    QCOMPARE(int(EssayFlow::submitTarget(1)), int(EssayFlow::Target::Runner));
    QCOMPARE(int(EssayFlow::submitTarget(80)), int(EssayFlow::Target::ScoreReport));
}

void tst_essay::uploadBody()
{
    const QString essay = QStringLiteral("a+b=c & d#e \"q\" 中文");
    const QByteArray body = SectionFlow::getAnswersBody(
        EssayFlow::essayUpload(essay, 12, QStringLiteral("zelk"), QStringLiteral("V1.0.3")));
    const FormEncoding::Fields fields = FormEncoding::decode(body);
    const FormEncoding::Fields expected = {
        {QStringLiteral("method"), QStringLiteral("getanswers")},
        {QStringLiteral("moudle"), QStringLiteral("zelk")},
        {QStringLiteral("content"), essay},
        {QStringLiteral("partNumber"), QStringLiteral("ZELK12")},
        {QStringLiteral("softVersion"), QStringLiteral("V1.0.3")},
        {QStringLiteral("type"), QStringLiteral("writing")},
    };
    QCOMPARE(fields, expected);
    // Nothing of the essay can break the body apart.
    QCOMPARE(body.count('&'), 5);
    QCOMPARE(body.count('='), 6);
    QVERIFY(!body.contains('+'));
    QVERIFY(!body.contains('#'));
    QVERIFY(!body.contains(' '));
}

void tst_essay::openingSeconds_data()
{
    QTest::addColumn<int>("opener");
    QTest::addColumn<int>("kept"); // INT_MIN: no seconds kept
    QTest::addColumn<int>("opening");
    const int none = std::numeric_limits<int>::min();
    QTest::newRow("nothing kept, section start") << 1799 << none << 1799;
    QTest::newRow("kept fewer than a section start") << 1799 << 1234 << 1234;
    QTest::newRow("Continue with fewer than kept") << 600 << 1234 << 600;
    QTest::newRow("kept when run out") << 1799 << -1 << -1;
    QTest::newRow("kept below run out") << 1799 << -40 << -1;
    QTest::newRow("opener run out") << -1 << 500 << -1;
}

void tst_essay::openingSeconds()
{
    QFETCH(int, opener);
    QFETCH(int, kept);
    QFETCH(int, opening);
    const std::optional<int> keptSeconds =
        kept == std::numeric_limits<int>::min() ? std::nullopt : std::optional<int>(kept);
    QCOMPARE(EssayFlow::openingSeconds(opener, keptSeconds), opening);
}

void tst_essay::draftKeepDue_data()
{
    QTest::addColumn<QString>("essay");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("keptEssay");
    QTest::addColumn<int>("kept"); // INT_MIN: no seconds kept
    QTest::addColumn<bool>("due");
    const int none = std::numeric_limits<int>::min();
    QTest::newRow("as kept") << "Text." << 1000 << "Text." << 1000 << false;
    QTest::newRow("four seconds on") << "Text." << 996 << "Text." << 1000 << false;
    QTest::newRow("five seconds on") << "Text." << 995 << "Text." << 1000 << true;
    QTest::newRow("typed since") << "Text. More" << 1000 << "Text." << 1000 << true;
    QTest::newRow("one blank typed") << "Text. " << 1000 << "Text." << 1000 << true;
    QTest::newRow("no clock kept") << "Text." << 1000 << "Text." << none << true;
    QTest::newRow("clock above the kept one") << "Text." << 1001 << "Text." << 1000 << true;
}

void tst_essay::draftKeepDue()
{
    QFETCH(QString, essay);
    QFETCH(int, seconds);
    QFETCH(QString, keptEssay);
    QFETCH(int, kept);
    QFETCH(bool, due);
    const std::optional<int> keptSeconds =
        kept == std::numeric_limits<int>::min() ? std::nullopt : std::optional<int>(kept);
    QCOMPARE(EssayFlow::draftKeepDue(essay, seconds, keptEssay, keptSeconds), due);
}

void tst_essay::leaveDecision_data()
{
    // Seconds of -1: none (End lets the clock go). A failed draft of "":
    // no keep failed since leaving began.
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<int>("wantedSeconds");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("keptSeconds");
    QTest::addColumn<bool>("keeping");
    QTest::addColumn<QString>("failed");
    QTest::addColumn<int>("failedSeconds");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("reason"); // of the question; the notice while waiting otherwise
    QTest::addColumn<bool>("clockLetGo");
    // The held file a keep under way waits on; empty where nothing holds it
    // (a disk that does not answer).
    QTest::addColumn<QString>("heldUp");
    const int close = int(EssayLeave::Way::Close);
    const int end = int(EssayLeave::Way::End);
    const int quit = int(EssayLeave::Way::Quit);
    const int handIn = int(EssayLeave::Way::HandIn);
    const int go = int(EssayLeave::Step::Go);
    const int wait = int(EssayLeave::Step::Wait);
    const int ask = int(EssayLeave::Step::Ask);
    const QString keeping = EssayFlow::keepingNotice();
    const QString held = QStringLiteral("held");
    QTest::newRow("everything kept") << close << "T2" << 900 << "T2" << 900 << false << "" << 0 << false << go
                                     << "" << false << QString();
    QTest::newRow("kept, but a keep under way may still change it")
        << quit << "T2" << 900 << "T2" << 900 << true << "" << 0 << false << wait << keeping << false
        << QString();
    QTest::newRow("new text, nothing failed yet") << close << "T2" << 900 << "T1" << 950 << false << "" << 0
                                                  << false << wait << keeping << false << QString();
    QTest::newRow("new text, its keep failed") << close << "T2" << 900 << "T1" << 950 << false << "T2" << 900
                                               << false << ask << held << false << QString();
    QTest::newRow("new text, an older keep failed, the newest under way")
        << quit << "T2" << 900 << "T1" << 950 << true << "T1b" << 940 << false << wait << keeping << false
        << QString();
    QTest::newRow("new text, an older keep failed, the newest not handed over yet")
        << end << "T2" << -1 << "T1" << 950 << false << "T1b" << 940 << false << wait << keeping << false
        << QString();
    QTest::newRow("new text, stuck at the end's bound")
        << quit << "T2" << 900 << "T1" << 950 << true << "" << 0 << true << ask
        << EssayFlow::keepStuckReason() << false << QString();
    QTest::newRow("new text, held up by a held file at the end's bound")
        << end << "T2" << -1 << "T1" << 950 << true << "" << 0 << true << ask << "file held" << false
        << "file held";
    QTest::newRow("new text, held up by a held file after an older keep failed, at the end's bound")
        << quit << "T2" << 900 << "T1" << 950 << true << "T1b" << 940 << true << ask << "file held" << false
        << "file held";
    QTest::newRow("only the clock, something held up at the end's bound")
        << close << "T1" << 900 << "T1" << 950 << true << "" << 0 << true << go << "" << true << "file held";
    QTest::newRow("only the clock, nothing failed yet")
        << quit << "T1" << 900 << "T1" << 950 << false << "" << 0 << false << wait << keeping << false
        << QString();
    QTest::newRow("only the clock, its keep failed") << quit << "T1" << 900 << "T1" << 950 << false << "T1"
                                                     << 900 << false << go << "" << true << QString();
    QTest::newRow("only the clock, an older clock's keep failed, the newest under way")
        << close << "T1" << 900 << "T1" << 950 << true << "T1" << 940 << false << go << "" << true
        << QString();
    QTest::newRow("only the clock, a keep of other text failed")
        << close << "T1" << 900 << "T1" << 950 << true << "T3" << 940 << false << wait << keeping << false
        << QString();
    QTest::newRow("End, its keep without the clock failed")
        << end << "T1" << -1 << "T1" << 950 << false << "T1" << -1 << false << go << "" << true << QString();
    QTest::newRow("End, everything kept")
        << end << "T1" << -1 << "T1" << -1 << false << "" << 0 << false << go << "" << false << QString();
    QTest::newRow("only the clock, stuck at the end's bound")
        << quit << "T1" << 900 << "T1" << 950 << true << "" << 0 << true << go << "" << true << QString();
    QTest::newRow("hand-in, a keep under way") << handIn << "" << -1 << "" << -1 << true << "" << 0 << false
                                               << wait << EssayFlow::handInWaitNotice() << false << QString();
    QTest::newRow("hand-in, settled")
        << handIn << "" << -1 << "" << -1 << false << "" << 0 << false << go << "" << false << QString();
}

// What leaving the essay does next, by what the records hold and what
// failed since it began: only text that is not kept is asked about; the
// clock alone gets one wait, and a keep that failed while a newer one is
// under way is no answer yet.
void tst_essay::leaveDecision()
{
    QFETCH(int, way);
    QFETCH(QString, wanted);
    QFETCH(int, wantedSeconds);
    QFETCH(QString, kept);
    QFETCH(int, keptSeconds);
    QFETCH(bool, keeping);
    QFETCH(QString, failed);
    QFETCH(int, failedSeconds);
    QFETCH(bool, bound);
    QFETCH(int, step);
    QFETCH(QString, reason);
    QFETCH(bool, clockLetGo);
    QFETCH(QString, heldUp);
    const auto seconds = [](int value) { return value < 0 ? std::nullopt : std::optional<int>(value); };
    EssayLeave::Situation situation;
    situation.way = EssayLeave::Way(way);
    situation.wanted = {wanted, seconds(wantedSeconds)};
    situation.kept = {kept, seconds(keptSeconds)};
    situation.keeping = keeping;
    if (!failed.isEmpty()) {
        situation.failedDraft = EssayDraft{failed, seconds(failedSeconds)};
        situation.failureReason = QStringLiteral("held");
    }
    situation.boundReached = bound;
    situation.heldUpReason = heldUp;
    const EssayLeave::Decision decision = EssayLeave::decide(situation);
    QCOMPARE(int(decision.step), step);
    QCOMPARE(decision.clockLetGo, clockLetGo);
    if (step == int(EssayLeave::Step::Ask)) {
        QCOMPARE(decision.reason, reason);
        QCOMPARE(decision.question, EssayFlow::leaveUnkeptQuestion(reason));
        QVERIFY(decision.notice.isEmpty());
    } else {
        QCOMPARE(decision.notice, reason);
        QVERIFY(decision.question.isEmpty());
    }
}

void tst_essay::wantedDraft()
{
    // The window's close and the program's end keep the clock, as a crash
    // would find it; End lets it go.
    QVERIFY((EssayLeave::wantedDraft(EssayLeave::Way::Close, QStringLiteral("T"), 321)
             == EssayDraft{QStringLiteral("T"), 321}));
    QVERIFY((EssayLeave::wantedDraft(EssayLeave::Way::Quit, QStringLiteral("T"), 321)
             == EssayDraft{QStringLiteral("T"), 321}));
    QVERIFY((EssayLeave::wantedDraft(EssayLeave::Way::End, QStringLiteral("T"), 321)
             == EssayDraft{QStringLiteral("T"), std::nullopt}));
}

// ---------------------------------------------------------------- screen

void tst_essay::opensWithPromptAndStoredEssay()
{
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    QVERIFY(!screen->isViewingMode());
    QCOMPARE(screen->findChild<QTextBrowser *>(QStringLiteral("promptBrowser"))->toPlainText(),
             QStringLiteral("Essay prompt of paper %1").arg(paperOne.testId));
    QCOMPARE(screen->essayText(), QStringLiteral("An earlier essay, kept."));
    // The stored essay is counted from the start.
    QCOMPARE(wordCountShown(screen), QStringLiteral("Word Count: 5"));
    // The paper's name is shown as it is, not read as markup.
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("headerLabel"))->text(),
             QStringLiteral("<font color = white>Paper &lt;one&gt; &amp; co</font>"));
    QCOMPARE(namedButton(screen, "clockButton")->text(), QStringLiteral("Time Remaining 29:59"));
    QCOMPARE(namedButton(screen, "locationButton")->text(), QStringLiteral("Location 1 of 1"));
    QVERIFY(clockTimer(screen)->isActive());
    QVERIFY(!editor(screen)->isReadOnly());
    QVERIFY(!namedButton(screen, "listReturnButton")->isVisible());
    QVERIFY(namedButton(screen, "endButton")->isVisible());
    QVERIFY(namedButton(screen, "pauseButton")->isVisible());
    QVERIFY(!namedButton(screen, "resumeButton")->isVisible());

    // The count follows every change.
    editor(screen)->setPlainText(QStringLiteral("One, two\nthree"));
    QCOMPARE(wordCountShown(screen), QStringLiteral("Word Count: 4"));
    editor(screen)->clear();
    QCOMPARE(wordCountShown(screen), QStringLiteral("Word Count: 0"));
}

void tst_essay::openingStoresNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("listOrigin");
    QTest::newRow("order 1, from the list") << "1" << 1 << "test_List";
    QTest::newRow("order 2, from the list") << "2" << 80 << "test_List";
    QTest::newRow("order 3, from the wrong-answer book") << "3" << 80 << "test_Ctb";
}

// The essay is marked shown only where it is stored: an essay screen that
// opens and is left unstored leaves the paper where it was before it, so
// Continue can lead to the essay again.
void tst_essay::openingStoresNothing()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    QFETCH(QString, listOrigin);
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(bank.exec(QStringLiteral("update Test set TestDate = ? where TestId = ?"),
                          {QStringLiteral("321"), paperOne.testId}));
    }
    QPointer<test_xiezuo> screen = openEssay(kind, position, listOrigin);
    QVERIFY(!screen->isViewingMode());
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    // Whatever the screen would do once drawn has been done.
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(clockTimer(screen)->isActive());

    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(row.answered.isEmpty());
    QCOMPARE(columnOf(paperOne.testId, 0, QStringLiteral("TestDate")), QStringLiteral("321"));
}

void tst_essay::paperWithoutEssayRow()
{
    // Paper 1 was opened first, so its essay was the last one read.
    QPointer<test_xiezuo> first = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    QCOMPARE(first->essayText(), QStringLiteral("An earlier essay, kept."));
    // Gone without its close handling, which would keep the essay.
    delete first.data();

    QPointer<test_xiezuo> screen =
        openEssay(QStringLiteral("2"), 80, QStringLiteral("test_List"), QString(), 0, paperTwo.testId);
    QVERIFY(screen->findChild<QTextBrowser *>(QStringLiteral("promptBrowser"))->toPlainText().isEmpty());
    QVERIFY(screen->essayText().isEmpty());
    QCOMPARE(wordCountShown(screen), QStringLiteral("Word Count: 0"));

    editor(screen)->setPlainText(QStringLiteral("Written for a paper without an essay row."));
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());

    // Nothing stored anywhere; the other paper's essay is untouched.
    QVERIFY(!essayRow(paperTwo.testId).found);
    FixtureBuilder reader(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QCOMPARE(reader
                 .scalar(QStringLiteral("select count(*) from TestContext where Answered = ? "
                                        "or PersonalAnswer = ?"),
                         {answeredMark, QStringLiteral("Written for a paper without an essay row.")})
                 .toInt(),
             0);
    QCOMPARE(reader.scalar(QStringLiteral("select TestDate from Test where TestId = ?"), {paperTwo.testId})
                 .toString(),
             QString());
    reader.close();
    const EssayRow one = essayRow(paperOne.testId);
    QCOMPARE(one.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(one.answered.isEmpty());
    // The hand-over still happens.
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_pingfen")});
}

void tst_essay::submitHandsOver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("essay");
    QTest::addColumn<QString>("dialogText");
    QTest::addColumn<QString>("nextScreen");
    QTest::addColumn<bool>("uploaded");

    const QString unanswered =
        QStringLiteral("Are you sure you want continue with the writing session unanswered?");
    const QString confirm =
        QStringLiteral("Click YES to confirm your answer and continue to the next question");
    QTest::newRow("order 1, empty") << "1"
                                    << "" << unanswered << "test" << false;
    QTest::newRow("order 1, written") << "1"
                                      << "My essay." << confirm << "test" << true;
    QTest::newRow("order 2, written") << "2"
                                      << "My essay." << confirm << "test_pingfen" << true;
    QTest::newRow("order 2, white space only") << "2"
                                               << " \n " << confirm << "test_pingfen" << true;
    QTest::newRow("order 3, empty") << "3"
                                    << "" << unanswered << "test_pingfen" << false;
    QTest::newRow("order 3, written") << "3"
                                      << "Zwei Wörter." << confirm << "test_pingfen" << true;
}

void tst_essay::submitHandsOver()
{
    QFETCH(QString, kind);
    QFETCH(QString, essay);
    QFETCH(QString, dialogText);
    QFETCH(QString, nextScreen);
    QFETCH(bool, uploaded);

    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    const int firstIrQuestion = ExamSession::activeOrder[2];
    ExamSession::clockSeconds = 200;
    editor(screen)->setPlainText(essay);

    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    QVERIFY(driver.hasHandled());
    QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
    QVERIFY(driver.dialogText().contains(dialogText));

    // Stored as the essay's answer.
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, essay);
    QCOMPARE(row.answered, answeredMark);

    // Handed over through the real screens; the essay screen is gone, also
    // after an upload (the report runs on without it).
    QCOMPARE(openScreenClasses(), QStringList{nextScreen});
    QVERIFY(screen.isNull());
    if (kind == QLatin1String("1")) {
        QCOMPARE(ExamSession::position, 2);
        QCOMPARE(ExamSession::questionNumber, firstIrQuestion);
        QCOMPARE(ExamSession::clockSeconds, 1799);
    } else {
        QCOMPARE(ExamSession::position, 80);
        QVERIFY(ExamSession::clockSeconds <= 200);
    }

    if (uploaded) {
        QTRY_COMPARE(getAnswersCount(), 1);
        const RecordedRequest request = server->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.formValue(QStringLiteral("content")), essay);
        QCOMPARE(request.formValue(QStringLiteral("type")), QStringLiteral("writing"));
        QCOMPARE(request.formValue(QStringLiteral("partNumber")),
                 QStringLiteral("ZELK%1").arg(paperOne.testId));
    } else {
        QVERIFY(programSettled());
        QCOMPARE(getAnswersCount(), 0);
    }
}

void tst_essay::runnerToEssayToScoreReport()
{
    // Order "2": the last Integrated Reasoning question in the runner, then
    // the essay, then the score report, all within one running program.
    ExamSession::testId = paperOne.testId;
    ExamSession::testName = QStringLiteral("Paper one");
    ExamSession::testKind = QStringLiteral("2");
    ExamSession::activeOrder = defaultSectionOrders[1];
    ExamSession::position = 79;
    ExamSession::questionNumber = ExamSession::activeOrder[79];
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::browseMode = 0;
    ExamSession::clockSeconds = 300;
    QPointer<test> runner = new test(nullptr);
    runner->show();
    const QString essay = QStringLiteral("Written after the last IR question.");
    QPointer<test_xiezuo> essayScreen;
    bool essayShown = false;

    QVERIFY(survivesInEventLoop([&]() {
        namedButton(runner, "B")->click();
        DialogDriver confirmAnswer;
        confirmAnswer.clickButton(QStringLiteral("YES"));
        namedButton(runner, "nextButton")->click();
        for (QWidget *widget : openScreens())
            essayScreen = qobject_cast<test_xiezuo *>(widget);
        if (!essayScreen || essayScreen->isViewingMode())
            return;
        essayShown = true;
        editor(essayScreen)->setPlainText(essay);
        DialogDriver confirmEssay;
        confirmEssay.clickButton(QStringLiteral("YES"));
        namedButton(essayScreen, "nextButton")->click();
    }));
    QVERIFY(essayShown);
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_pingfen")});
    QCOMPARE(essayRow(paperOne.testId).personalAnswer, essay);
    QTRY_COMPARE(server->requestCount(), 2);
    // Two uploads on connections of their own: they may arrive either way.
    const auto requests = server->requests();
    const int writing = requests.at(0).formValue(QStringLiteral("type")) == QLatin1String("writing") ? 0 : 1;
    QCOMPARE(requests.at(1 - writing).formValue(QStringLiteral("type")), QStringLiteral("IR"));
    QCOMPARE(requests.at(writing).formValue(QStringLiteral("type")), QStringLiteral("writing"));
    QCOMPARE(requests.at(writing).formValue(QStringLiteral("content")), essay);
}

QString tst_essay::columnOf(int testId, int qNumber, const QString &column)
{
    static const QStringList readable{QStringLiteral("Time"), QStringLiteral("Answered"),
                                      QStringLiteral("TestDate")};
    if (!readable.contains(column))
        return QStringLiteral("?");
    FixtureBuilder reader(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    const QVariant value =
        column == QLatin1String("TestDate")
            ? reader.scalar(QStringLiteral("select TestDate from Test where TestId = ?"), {testId})
            : reader.scalar(QStringLiteral("select %1 from TestContext where TestId = ? and Q_number = ? "
                                           "order by rowid")
                                .arg(column),
                            {testId, qNumber});
    return value.toString();
}

// Answers the question at `position` of order `kind` after
// `questionSeconds` on it, confirms Next in the running program and names
// the screen that opened.
QString tst_essay::leaveRunner(const QString &kind, int position, int questionSeconds)
{
    ExamSession::testId = paperOne.testId;
    ExamSession::testName = QStringLiteral("Paper one");
    ExamSession::testKind = kind;
    ExamSession::activeOrder = defaultSectionOrders[sectionOrderIndex(kind)];
    ExamSession::position = position;
    ExamSession::questionNumber = ExamSession::activeOrder[position];
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::browseMode = 0;
    ExamSession::postedSections.clear();
    ExamSession::clockSeconds = 600;
    QPointer<test> runner = new test(nullptr);
    runner->show();
    QString opened;
    runInEventLoop([&]() {
        ExamSession::questionSeconds = questionSeconds;
        namedButton(runner, "B")->click();
        DialogDriver confirmAnswer;
        confirmAnswer.clickButton(QStringLiteral("YES"));
        namedButton(runner, "nextButton")->click();
        opened = openScreenClasses().join(QLatin1Char(','));
    });
    return opened;
}

void tst_essay::timeStoredAtSectionEnds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("next");

    QTest::newRow("order 1, end of IR") << "1" << 13 << "test_jieshao";
    QTest::newRow("order 1, end of Quant") << "1" << 44 << "test_jieshao";
    QTest::newRow("order 1, last question") << "1" << 80 << "test_pingfen";
    QTest::newRow("order 2, end of Verbal") << "2" << 36 << "test_jieshao";
    QTest::newRow("order 2, end of Quant") << "2" << 67 << "test_jieshao";
    QTest::newRow("order 2, before the essay") << "2" << 79 << "test_xiezuo";
    QTest::newRow("order 3, end of Quant") << "3" << 31 << "test_jieshao";
    QTest::newRow("order 3, end of Verbal") << "3" << 67 << "test_jieshao";
    QTest::newRow("order 3, before the essay") << "3" << 79 << "test_xiezuo";
}

// The seconds of the section's last question are stored on every way out
// of the runner; the essay starts on a fresh essay clock.
void tst_essay::timeStoredAtSectionEnds()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    QFETCH(QString, next);

    const int qNumber = defaultSectionOrders[sectionOrderIndex(kind)][position];
    QCOMPARE(columnOf(paperOne.testId, qNumber, QStringLiteral("Time")), QString());
    QCOMPARE(leaveRunner(kind, position, 23), next);
    QCOMPARE(columnOf(paperOne.testId, qNumber, QStringLiteral("Time")), QStringLiteral("23"));
    QCOMPARE(ExamSession::position, position + 1);
    if (next == QLatin1String("test_xiezuo")) {
        QCOMPARE(ExamSession::clockSeconds, 1799);
        QCOMPARE(ExamSession::questionNumber, 1);
    }
    if (position == 80) {
        // After the paper's last question: shown, and the clock kept.
        QCOMPARE(columnOf(paperOne.testId, qNumber, QStringLiteral("Answered")), answeredMark);
        QCOMPARE(columnOf(paperOne.testId, 0, QStringLiteral("TestDate")),
                 QString::number(ExamSession::clockSeconds));
    }
}

// A section's answers are reported in the rows' stored order, not in
// question order.
void tst_essay::uploadFollowsStoredOrder()
{
    QFile::remove(AppConfig::recordDbPath);
    FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    FixtureBuilder::PaperOptions options;
    QStringList storedAnswers;
    for (int n = 13; n >= 2; --n) {
        options.storedOrder << n;
        options.questions.insert(n, {{QStringLiteral("PersonalAnswer"), QStringLiteral("answer %1").arg(n)}});
    }
    for (int n : options.storedOrder)
        storedAnswers << QStringLiteral("answer %1").arg(n);
    paperOne = bank.addPaper(QStringLiteral("Paper one"), options);
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
    bank.close();

    QCOMPARE(leaveRunner(QStringLiteral("1"), 13, 5), QStringLiteral("test_jieshao"));
    QTRY_COMPARE(getAnswersCount(), 1);
    const RecordedRequest upload = server->requests().constLast();
    QCOMPARE(upload.formValue(QStringLiteral("type")), QStringLiteral("IR"));
    // Q13 was answered "B" on the way out.
    storedAnswers[0] = QStringLiteral("B");
    QCOMPARE(upload.formValue(QStringLiteral("content")), SectionFlow::sectionAnswersContent(storedAnswers));
}

void tst_essay::declinedConfirmationChangesNothing_data()
{
    QTest::addColumn<QString>("essay");
    QTest::addColumn<QString>("how");
    QTest::newRow("empty, NO") << ""
                               << "NO";
    QTest::newRow("empty, Escape") << ""
                                   << "escape";
    QTest::newRow("empty, window closed") << ""
                                          << "close";
    QTest::newRow("written, NO") << "Text."
                                 << "NO";
    QTest::newRow("written, Escape") << "Text."
                                     << "escape";
    QTest::newRow("written, window closed") << "Text."
                                            << "close";
}

void tst_essay::declinedConfirmationChangesNothing()
{
    QFETCH(QString, essay);
    QFETCH(QString, how);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("2"), 80, QStringLiteral("test_List"));
    editor(screen)->setPlainText(essay);

    DialogDriver driver;
    if (how == QLatin1String("NO"))
        driver.clickButton(QStringLiteral("NO"));
    else if (how == QLatin1String("escape"))
        driver.pressEscape();
    else
        driver.closeWindow();
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());

    QVERIFY(screen);
    QVERIFY(screen->isVisible());
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_xiezuo")});
    QCOMPARE(screen->essayText(), essay);
    QVERIFY(clockTimer(screen)->isActive());
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(row.answered.isEmpty());
    QCOMPARE(getAnswersCount(), 0);
}

void tst_essay::essayRoundTrip_data()
{
    QTest::addColumn<QString>("essay");
    QTest::newRow("marks, quotes and Chinese")
        << QStringLiteral("He said \"yes\" & she said 'no'; a=b+c, 100% #1 tag?\n"
                          "中文写作：观点与论证。\nTabs\tand  double  blanks, <b>not bold</b> %20 %%");
    QString longEssay;
    const QString block = QStringLiteral("Word+word & more=less #hash \"q\" 论证 ");
    while (longEssay.size() < 20000)
        longEssay += block;
    longEssay.truncate(20000);
    QTest::newRow("20,000 characters") << longEssay;
}

void tst_essay::essayRoundTrip()
{
    QFETCH(QString, essay);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("3"), 80, QStringLiteral("test_List"));
    editor(screen)->setPlainText(essay);
    QCOMPARE(screen->essayText(), essay);

    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    QVERIFY(driver.hasHandled());

    QCOMPARE(essayRow(paperOne.testId).personalAnswer, essay);
    QTRY_COMPARE(getAnswersCount(), 1);
    const RecordedRequest request = server->lastRequest();
    QCOMPARE(request.formValue(QStringLiteral("content")), essay);
    QCOMPARE(request.formFields().size(), 6);
    QCOMPARE(request.formValue(QStringLiteral("type")), QStringLiteral("writing"));
}

void tst_essay::uploadFailureStillHandsOver_data()
{
    QTest::addColumn<QString>("service");
    QTest::newRow("no service address") << "unset";
    QTest::newRow("connection refused") << "refuse";
    QTest::newRow("garbage answer") << "garbage";
    QTest::newRow("no answer") << "stall";
}

void tst_essay::uploadFailureStillHandsOver()
{
    QFETCH(QString, service);
    const QString address = server->baseUrl().toString();
    if (service == QLatin1String("unset"))
        QVERIFY(ServiceSettings::setMakerServiceBase(QString()));
    else if (service == QLatin1String("refuse"))
        server->setMode(SectionFlow::getAnswersPath(), LocalHttpServer::Mode::Refuse);
    else if (service == QLatin1String("garbage"))
        server->setMode(SectionFlow::getAnswersPath(), LocalHttpServer::Mode::Garbage);
    else
        server->setMode(SectionFlow::getAnswersPath(), LocalHttpServer::Mode::Stall);
    // An upload with no answer fails soon, so that its failure comes back:
    // its deadline is waited out, and may run out before the service has
    // read the request.
    ServiceClient::setTimeoutOverrideMs(service == QLatin1String("stall") ? 500 : 0);
    const auto timeoutBack = qScopeGuard([] { ServiceClient::setTimeoutOverrideMs(0); });

    const QString essay = QStringLiteral("Secret essay text");
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("2"), 80, QStringLiteral("test_List"));
    editor(screen)->setPlainText(essay);
    DebugCapture capture;
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    const int sentBefore = ServiceRequest::startedCount();
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    // The failure has come back, and would be (wrongly) shown.
    QVERIFY(programSettled());

    ServiceSettings::setMakerServiceBase(address);
    server->setMode(SectionFlow::getAnswersPath(), LocalHttpServer::Mode::Reply);
    QVERIFY(driver.hasHandled());
    QCOMPARE(essayRow(paperOne.testId).personalAnswer, essay);
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_pingfen")});
    // Sent when there is an address (the network layer may try a broken
    // connection again; a service that does not answer may not have read it
    // by the deadline); a failure is never shown and the hand-over goes on.
    QCOMPARE(ServiceRequest::startedCount() - sentBefore, service == QLatin1String("unset") ? 0 : 1);
    if (service == QLatin1String("unset"))
        QCOMPARE(getAnswersCount(), 0);
    else if (service == QLatin1String("stall"))
        QVERIFY(getAnswersCount() <= 1);
    else
        QVERIFY(getAnswersCount() >= 1);
    QVERIFY(!QApplication::activeModalWidget());
    // The candidate's text never reaches the debug output.
    QVERIFY(!capture.contains(essay));
}

// ---------------------------------------------------------- viewing mode

void tst_essay::viewingScreen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("currentScreen");
    QTest::addColumn<QString>("listOrigin");
    QTest::addColumn<int>("browseMode");
    QTest::addColumn<bool>("fromNext");
    QTest::addColumn<QString>("nextScreen"); // empty: the essay screen stays

    QTest::newRow("report, Next at 80") << "2" << 80 << "test"
                                        << "test_Pingfen" << 0 << true << "test_pingfen";
    QTest::newRow("report, return") << "3" << 80 << "test"
                                    << "test_Pingfen" << 0 << false << "test_pingfen";
    QTest::newRow("report, Next at 1") << "1" << 1 << "test"
                                       << "test_Pingfen" << 0 << true << "test_jiexi";
    QTest::newRow("browsed analysis, Next at 80") << "2" << 80 << "test_Jiexi"
                                                  << "test_List" << 1 << true << "test_list";
    QTest::newRow("browsed analysis, Next at 1") << "1" << 1 << "test_Jiexi"
                                                 << "test_List" << 1 << true << "test_jiexi";
    QTest::newRow("browse, return") << "1" << 1 << ""
                                    << "test_List" << 1 << false << "test_list";
    QTest::newRow("analysis, not browsed, Next at 80") << "2" << 80 << "test_Jiexi"
                                                       << "test_List" << 0 << true << "";
    QTest::newRow("analysis, not browsed, return") << "1" << 1 << "test_Jiexi"
                                                   << "test_List" << 0 << false << "";
}

void tst_essay::viewingScreen()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    QFETCH(QString, currentScreen);
    QFETCH(QString, listOrigin);
    QFETCH(int, browseMode);
    QFETCH(bool, fromNext);
    QFETCH(QString, nextScreen);

    QPointer<test_xiezuo> screen = openEssay(kind, position, listOrigin, currentScreen, browseMode);
    const int firstIrQuestion = ExamSession::activeOrder[2];
    const int clockBefore = ExamSession::clockSeconds;
    QVERIFY(screen->isViewingMode());
    QCOMPARE(screen->essayText(), QStringLiteral("An earlier essay, kept."));
    QVERIFY(editor(screen)->isReadOnly());
    QVERIFY(!clockTimer(screen)->isActive());
    QVERIFY(!screen->findChild<QTimer *>(QStringLiteral("keepTimer"))->isActive());
    QVERIFY(!namedButton(screen, "clockButton")->isVisible());
    QVERIFY(!namedButton(screen, "endButton")->isVisible());
    QVERIFY(!namedButton(screen, "pauseButton")->isVisible());
    QVERIFY(namedButton(screen, "listReturnButton")->isVisible());
    QVERIFY(!namedButton(screen, "cutButton")->isEnabled());
    QVERIFY(!namedButton(screen, "pasteButton")->isEnabled());

    // Typing and pasting change nothing.
    QTest::keyClicks(editor(screen), QStringLiteral("typed"));
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    namedButton(screen, "pasteButton")->click();
    QCOMPARE(screen->essayText(), QStringLiteral("An earlier essay, kept."));

    QVERIFY(survivesInEventLoop(
        [&]() { namedButton(screen, fromNext ? "nextButton" : "listReturnButton")->click(); }));
    if (nextScreen.isEmpty()) {
        QVERIFY(screen);
        QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_xiezuo")});
        QCOMPARE(ExamSession::position, position);
    } else {
        QVERIFY(screen.isNull());
        QCOMPARE(openScreenClasses(), QStringList{nextScreen});
        if (nextScreen == QLatin1String("test_jiexi")) {
            QCOMPARE(ExamSession::position, 2);
            QCOMPARE(ExamSession::questionNumber, firstIrQuestion);
        }
    }
    // Nothing stored or kept, nothing sent, the clock untouched.
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(row.answered.isEmpty());
    QVERIFY(!draftRow(paperOne.testId).found);
    QCOMPARE(ExamSession::clockSeconds, clockBefore);
    QVERIFY(programSettled());
    QCOMPARE(getAnswersCount(), 0);
}

// -------------------------------------------------------------------- End

void tst_essay::endAction_data()
{
    QTest::addColumn<QString>("listOrigin");
    QTest::addColumn<QString>("essay");
    QTest::addColumn<QString>("nextScreen");
    QTest::newRow("list, written") << "test_List"
                                   << "Half an essay"
                                   << "test_list";
    QTest::newRow("list, empty") << "test_List"
                                 << ""
                                 << "test_list";
    QTest::newRow("list, blanks only") << "test_List"
                                       << " \n\t "
                                       << "test_list";
    QTest::newRow("wrong-answer book, written") << "test_Ctb"
                                                << "Half & half"
                                                << "test_ctb";
    QTest::newRow("collection book, empty") << "test_Scb"
                                            << ""
                                            << "test_scb";
}

void tst_essay::endAction()
{
    QFETCH(QString, listOrigin);
    QFETCH(QString, essay);
    QFETCH(QString, nextScreen);

    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("2"), 80, listOrigin);
    editor(screen)->setPlainText(essay);

    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "endButton")->click(); }));
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());
    QVERIFY(driver.dialogText().contains(QStringLiteral("Are you sure you want to end the quiz?")));

    // Once what was written is kept (a slow disk may take longer than the
    // screen waits).
    QTRY_COMPARE(openScreenClasses(), QStringList{nextScreen});
    // Hidden or closed, the screen is gone once the loop has run.
    QVERIFY(screen.isNull());
    QCOMPARE(ExamSession::testId, 0);
    QCOMPARE(ExamSession::questionNumber, 0);
    QCOMPARE(ExamSession::introPage, 1);
    QVERIFY(ExamSession::testName.isEmpty());
    QVERIFY(ExamSession::location.isEmpty());
    QVERIFY(ExamSession::locationTotal.isEmpty());

    // End hands nothing in: not the essay, not its shown mark, not the
    // seconds left. What was written is kept for the next time, without
    // its clock.
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(row.answered.isEmpty());
    QCOMPARE(columnOf(paperOne.testId, 0, QStringLiteral("TestDate")), QString());
    const DraftRow draft = draftRow(paperOne.testId);
    QVERIFY(draft.found);
    QCOMPARE(draft.essay, essay);
    QCOMPARE(draft.secondsLeft, QStringLiteral("NULL"));
    // Nothing is reported before the essay is handed in.
    QVERIFY(programSettled());
    QCOMPARE(getAnswersCount(), 0);
}

void tst_essay::endDeclined()
{
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    editor(screen)->setPlainText(QStringLiteral("Keep writing"));
    for (const bool escape : {false, true}) {
        DialogDriver driver;
        if (escape)
            driver.pressEscape();
        else
            driver.clickButton(QStringLiteral("NO"));
        QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "endButton")->click(); }));
        QVERIFY(driver.hasHandled());
        QVERIFY(screen);
        QVERIFY(screen->isVisible());
        QVERIFY(clockTimer(screen)->isActive());
        QCOMPARE(ExamSession::testId, paperOne.testId);
        QCOMPARE(ExamSession::introPage, 0);
    }
    QCOMPARE(getAnswersCount(), 0);
}

// ------------------------------------------------------------------ clock

void tst_essay::clockReachesZero()
{
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("2"), 80, QStringLiteral("test_List"));
    clockTimer(screen)->stop(); // ticks are driven by hand here
    ExamSession::clockSeconds = 1;
    editor(screen)->setPlainText(QStringLiteral("Unfinished"));

    QVERIFY(QMetaObject::invokeMethod(screen, "timerDone"));
    QCOMPARE(namedButton(screen, "clockButton")->text(), QStringLiteral("Time Remaining 0:1"));
    QCOMPARE(ExamSession::clockSeconds, 0);

    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    QVERIFY(QMetaObject::invokeMethod(screen, "timerDone"));
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("Time is out.")));
    QCOMPARE(namedButton(screen, "clockButton")->text(), QStringLiteral("Time Remaining 0:0"));
    QCOMPARE(ExamSession::clockSeconds, -1);

    clockTimer(screen)->start(1000);
    QVERIFY(QMetaObject::invokeMethod(screen, "timerDone"));
    QCOMPARE(namedButton(screen, "clockButton")->text(), QStringLiteral("Time Remaining 已超时"));
    QVERIFY(!clockTimer(screen)->isActive());
    QCOMPARE(ExamSession::clockSeconds, -1);

    // Running out submits nothing: the screen stays, still editable.
    QVERIFY(screen->isVisible());
    QVERIFY(!editor(screen)->isReadOnly());
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(row.answered.isEmpty());
    QCOMPARE(getAnswersCount(), 0);
}

void tst_essay::clockRunsOutByItself()
{
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::browseMode = 0;
    ExamSession::clockSeconds = 0;
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    QPointer<test_xiezuo> screen;
    QVERIFY(survivesInEventLoop(
        [&]() {
            screen = new test_xiezuo(nullptr);
            screen->show();
        },
        [&]() { return screen && !clockTimer(screen)->isActive() && driver.isIdle(); }));
    QVERIFY(screen);
    QCOMPARE(driver.handledCount(), 1);
    QVERIFY(driver.dialogText().endsWith(QStringLiteral("Time is out.")));
    QCOMPARE(namedButton(screen, "clockButton")->text(), QStringLiteral("Time Remaining 已超时"));
    QCOMPARE(ExamSession::clockSeconds, -1);
    QVERIFY(screen->isVisible());
}

void tst_essay::clockTexts_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("afterShowing"); // seconds after the clock is shown again
    QTest::newRow("essay clock") << 1799 << "Time Remaining 29:59" << 1798;
    QTest::newRow("65 s") << 65 << "Time Remaining 1:5" << 64;
    QTest::newRow("0 s") << 0 << "Time Remaining 0:0" << -1;
    QTest::newRow("run out") << -1 << "Time Remaining 已超时" << -1;
}

void tst_essay::clockTexts()
{
    QFETCH(int, seconds);
    QFETCH(QString, shown);
    QFETCH(int, afterShowing);
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::currentScreen.clear();
    ExamSession::browseMode = 0;
    ExamSession::clockSeconds = seconds;
    QPointer<test_xiezuo> screen = new test_xiezuo(nullptr);
    clockTimer(screen)->stop();
    QPushButton *clock = namedButton(screen, "clockButton");
    QCOMPARE(clock->text(), shown);
    clock->click(); // hide: no change to the seconds
    QVERIFY(clock->text().isEmpty());
    QCOMPARE(ExamSession::clockSeconds, seconds);
    clock->click(); // show: counts like a tick
    QCOMPARE(clock->text(), shown);
    QCOMPARE(ExamSession::clockSeconds, afterShowing);

    QPushButton *location = namedButton(screen, "locationButton");
    location->click();
    QVERIFY(location->text().isEmpty());
    location->click();
    QCOMPARE(location->text(), QStringLiteral("Location 1 of 1"));
    delete screen;
}

void tst_essay::pauseAndResume()
{
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    ExamSession::clockSeconds = 100;
    bool stoppedWhilePaused = false;
    DialogDriver driver;
    driver.run([&](QWidget *dialog) {
        stoppedWhilePaused = !clockTimer(screen)->isActive()
                             && namedButton(screen, "resumeButton")->isVisibleTo(screen)
                             && !namedButton(screen, "pauseButton")->isVisibleTo(screen);
        DialogDriver::findButton(dialog, QStringLiteral("Resume"))->click();
    });
    namedButton(screen, "pauseButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().contains(QStringLiteral("You have pause your practice exam.")));
    QVERIFY(stoppedWhilePaused);
    QVERIFY(clockTimer(screen)->isActive());
    QVERIFY(namedButton(screen, "pauseButton")->isVisible());
    QVERIFY(!namedButton(screen, "resumeButton")->isVisible());

    QCOMPARE(ExamSession::clockSeconds, 100);
}

void tst_essay::hiddenScreenStopsClock()
{
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    QVERIFY(clockTimer(screen)->isActive());
    screen->hide();
    QVERIFY(!clockTimer(screen)->isActive());
}

// -------------------------------------------------------------- clipboard

void tst_essay::clipboardButtons()
{
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    QClipboard *clipboard = QApplication::clipboard();
    QTextEdit *text = editor(screen);
    text->setPlainText(QStringLiteral("cat dog cat bird"));

    // Without a selection COPY and CUT leave the clipboard alone.
    clipboard->setText(QStringLiteral("before"));
    namedButton(screen, "copyButton")->click();
    namedButton(screen, "cutButton")->click();
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    QCOMPARE(screen->essayText(), QStringLiteral("cat dog cat bird"));

    // CUT the second "cat" only.
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(8);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    namedButton(screen, "cutButton")->click();
    QCOMPARE(clipboard->text(), QStringLiteral("cat"));
    QCOMPARE(screen->essayText(), QStringLiteral("cat dog  bird"));
    QCOMPARE(wordCountShown(screen), QStringLiteral("Word Count: 3"));

    // COPY keeps the essay.
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    namedButton(screen, "copyButton")->click();
    QCOMPARE(clipboard->text(), QStringLiteral("dog"));
    QCOMPARE(screen->essayText(), QStringLiteral("cat dog  bird"));

    // PASTE replaces the selection and is counted; lines survive a copy.
    clipboard->setText(QStringLiteral("big\nfox"));
    namedButton(screen, "pasteButton")->click();
    QCOMPARE(screen->essayText(), QStringLiteral("cat big\nfox  bird"));
    QCOMPARE(wordCountShown(screen), QStringLiteral("Word Count: 4"));
    text->selectAll();
    namedButton(screen, "copyButton")->click();
    QCOMPARE(clipboard->text(), QStringLiteral("cat big\nfox  bird"));
}

// ------------------------------------------------------------ screenshot

// The editing keys the instruction pages list for the essay screen.
void tst_essay::altEditingKeys()
{
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    QApplication::setActiveWindow(screen);
    QVERIFY(QTest::qWaitForWindowActive(screen));
    QClipboard *clipboard = QApplication::clipboard();
    QTextEdit *text = editor(screen);
    text->setFocus();
    text->setPlainText(QStringLiteral("cat dog cat bird"));
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(8);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);

    // Alt+T cuts: the selection goes to the clipboard, no "t" is typed.
    QTest::keyClick(text, Qt::Key_T, Qt::AltModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("cat"));
    QCOMPARE(screen->essayText(), QStringLiteral("cat dog  bird"));
    QCOMPARE(wordCountShown(screen), QStringLiteral("Word Count: 3"));

    // Alt+A pastes at the cursor.
    QTest::keyClick(text, Qt::Key_A, Qt::AltModifier);
    QCOMPARE(screen->essayText(), QStringLiteral("cat dog cat bird"));

    // Alt+C copies the selection and changes nothing.
    cursor = text->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    QTest::keyClick(text, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("dog"));
    QCOMPARE(screen->essayText(), QStringLiteral("cat dog cat bird"));

    // Alt+U undoes the paste, Alt+R redoes it.
    QTest::keyClick(text, Qt::Key_U, Qt::AltModifier);
    QCOMPARE(screen->essayText(), QStringLiteral("cat dog  bird"));
    QTest::keyClick(text, Qt::Key_R, Qt::AltModifier);
    QCOMPARE(screen->essayText(), QStringLiteral("cat dog cat bird"));
}

void tst_essay::undoRedoKeys_data()
{
    QTest::addColumn<int>("undoKey");
    QTest::addColumn<int>("redoKey");
    QTest::addColumn<int>("modifier");
    // As the instruction page promises: Ctrl+Z / Ctrl+Y and Alt+U / Alt+R.
    QTest::newRow("Ctrl") << int(Qt::Key_Z) << int(Qt::Key_Y) << int(Qt::ControlModifier);
    QTest::newRow("Alt") << int(Qt::Key_U) << int(Qt::Key_R) << int(Qt::AltModifier);
}

void tst_essay::undoRedoKeys()
{
    QFETCH(int, undoKey);
    QFETCH(int, redoKey);
    QFETCH(int, modifier);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    QApplication::setActiveWindow(screen);
    QVERIFY(QTest::qWaitForWindowActive(screen));
    QTextEdit *text = editor(screen);
    text->setFocus();
    text->clear();
    QTest::keyClicks(text, QStringLiteral("first"));
    QTest::keyClick(text, Qt::Key_Space);
    QTest::keyClicks(text, QStringLiteral("second"));
    const QString typed = screen->essayText();
    QCOMPARE(typed, QStringLiteral("first second"));

    QTest::keyClick(text, Qt::Key(undoKey), Qt::KeyboardModifiers(modifier));
    QVERIFY(screen->essayText() != typed);
    QCOMPARE(wordCountShown(screen),
             QStringLiteral("Word Count: %1").arg(EssayFlow::wordCount(screen->essayText())));
    QTest::keyClick(text, Qt::Key(redoKey), Qt::KeyboardModifiers(modifier));
    QCOMPARE(screen->essayText(), typed);
    QCOMPARE(wordCountShown(screen), QStringLiteral("Word Count: 2"));
}

void tst_essay::closedByFrameKeepsDraft_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::newRow("order 1, essay first") << "1" << 1;
    QTest::newRow("order 2, essay last") << "2" << 80;
    QTest::newRow("order 3, essay last") << "3" << 80;
}

// Closed by its frame in a running test, the essay screen keeps the essay
// and its seconds as the paper's draft and hands nothing in: the essay is
// neither stored nor marked shown, the paper's clock stays that of the
// place before the essay. Opened again for writing, the essay goes on from
// there, with no more time than it had, also when only the clock was kept
// since the text was.
void tst_essay::closedByFrameKeepsDraft()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(bank.exec(QStringLiteral("update Test set TestKind = ?, TestDate = ? where TestId = ?"),
                          {kind, QStringLiteral("321"), paperOne.testId}));
    }
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    QVERIFY(!screen->isViewingMode());
    const QString essay = QStringLiteral("Half an essay,\nnot yet submitted.");
    editor(screen)->setPlainText(essay);
    ExamSession::clockSeconds = 1300;
    QTRY_COMPARE(draftRow(paperOne.testId).essay, essay);
    EssayDraftKeeper::finish();
    // The text stands; only the clock runs on.
    ExamSession::clockSeconds = 1234;
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    // The close the window frame sends.
    QCoreApplication::postEvent(screen->windowHandle(), new QCloseEvent);
    QTRY_VERIFY(!screen);

    const EssayRow stored = essayRow(paperOne.testId);
    QCOMPARE(stored.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(stored.answered.isEmpty());
    QCOMPARE(columnOf(paperOne.testId, 0, QStringLiteral("TestDate")), QStringLiteral("321"));
    const DraftRow draft = draftRow(paperOne.testId);
    QCOMPARE(draft.essay, essay);
    QCOMPARE(draft.secondsLeft, QStringLiteral("1234"));
    QCOMPARE(getAnswersCount(), 0); // nothing submitted

    // Opened for writing again, from a section start's full clock.
    QPointer<test_xiezuo> again = openEssay(kind, position, QStringLiteral("test_List"));
    QVERIFY(!again->isViewingMode());
    QCOMPARE(again->essayText(), essay);
    // Writing goes on at its end.
    QCOMPARE(editor(again)->textCursor().position(), essay.size());
    QCOMPARE(ExamSession::clockSeconds, 1234);
    QCOMPARE(namedButton(again, "clockButton")->text(), QStringLiteral("Time Remaining 20:34"));
    QVERIFY(clockTimer(again)->isActive());
    // Viewed, it is the essay handed in.
    delete again.data();
    QPointer<test_xiezuo> viewed =
        openEssay(kind, position, QStringLiteral("test_Pingfen"), QStringLiteral("test"));
    QVERIFY(viewed->isViewingMode());
    QCOMPARE(viewed->essayText(), QStringLiteral("An earlier essay, kept."));
}

// While the essay is written, what is typed and the clock are kept every
// few seconds, without handing anything in.
void tst_essay::keptWhileWritten()
{
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(bank.exec(QStringLiteral("update Test set TestDate = ? where TestId = ?"),
                          {QStringLiteral("321"), paperOne.testId}));
    }
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("3"), 80, QStringLiteral("test_List"));
    QApplication::setActiveWindow(screen);
    QVERIFY(QTest::qWaitForWindowActive(screen));
    QTextEdit *text = editor(screen);
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    ExamSession::clockSeconds = 900;
    QTest::keyClicks(text, QStringLiteral(" Typed on."));
    const QString typed = QStringLiteral("An earlier essay, kept. Typed on.");
    QCOMPARE(screen->essayText(), typed);
    QTRY_COMPARE(draftRow(paperOne.testId).essay, typed);
    const int kept = draftRow(paperOne.testId).secondsLeft.toInt();
    QVERIFY2(kept <= 900 && kept >= ExamSession::clockSeconds, qPrintable(QString::number(kept)));

    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("A new line."));
    QTRY_COMPARE(draftRow(paperOne.testId).essay, typed + QStringLiteral("\nA new line."));

    // The clock alone is kept too, once it has run on a few seconds.
    ExamSession::clockSeconds = 600;
    QTRY_VERIFY(draftRow(paperOne.testId).secondsLeft.toInt() <= 600);

    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(row.answered.isEmpty());
    QCOMPARE(columnOf(paperOne.testId, 0, QStringLiteral("TestDate")), QStringLiteral("321"));
    QCOMPARE(getAnswersCount(), 0);

    // Handed in, the essay is the paper's answer and its draft is gone.
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    QVERIFY(driver.hasHandled());
    QCOMPARE(essayRow(paperOne.testId).personalAnswer, typed + QStringLiteral("\nA new line."));
    QCOMPARE(essayRow(paperOne.testId).answered, answeredMark);
    QVERIFY(!draftRow(paperOne.testId).found);
    QTRY_COMPARE(getAnswersCount(), 1);
}

void tst_essay::keepFailureShownOnScreen_data()
{
    QTest::addColumn<QString>("way"); // how the candidate leaves
    QTest::newRow("window close, kept once the folder can be written") << "close";
    QTest::newRow("End, left without it") << "end";
}

// A record folder that turns read-only while the essay is written (a
// permission change, a full or lost network folder): every key lands in
// the essay, no box comes over it, and the screen says why the essay is not
// kept until a keep succeeds. Leaving meanwhile asks first, and the
// candidate may stay to copy the text.
void tst_essay::keepFailureShownOnScreen()
{
    QFETCH(QString, way);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("2"), 80, QStringLiteral("test_List"));
    QApplication::setActiveWindow(screen);
    QVERIFY(QTest::qWaitForWindowActive(screen));
    QTextEdit *text = editor(screen);
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());
    QTRY_VERIFY(draftRow(paperOne.testId).found); // kept while it could be

    ReadOnlyFolder readOnly(QFileInfo(AppConfig::recordDbPath).absolutePath());
    if (!readOnly.isActive())
        QSKIP("this process can write into a read-only folder");
    const QString reason = recordFailureText(RecordFailure::ReadOnly);
    QString typed = screen->essayText();
    auto type = [&](const QString &keys) {
        QTest::keyClicks(text, keys);
        typed += keys;
    };
    DebugCapture capture;
    type(QStringLiteral(" Written while the folder refuses it."));
    QTRY_VERIFY(notice->isVisible());
    QCOMPARE(notice->text(), EssayFlow::keepFailureNotice(reason));
    // Typing on through more failing keeps: nothing takes a key.
    for (int round = 0; round < 3; ++round) {
        const int refused = capture.count(QStringLiteral("sql_query.lastError"));
        type(QStringLiteral(" More %1.").arg(round));
        QTRY_VERIFY(capture.count(QStringLiteral("sql_query.lastError")) > refused);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QApplication::focusWidget(), text);
        QCOMPARE(screen->essayText(), typed);
        QVERIFY(notice->isVisible());
    }
    QVERIFY(draftRow(paperOne.testId).essay != typed);

    // Leaving asks; anything but OK stays, with the text and the clock. The
    // question opens on 取消: an Enter meant for the essay stays.
    DialogDriver stay;
    if (way == QLatin1String("close")) {
        stay.pressKeys({Qt::Key_Return});
        QCoreApplication::postEvent(screen->windowHandle(), new QCloseEvent);
    } else {
        stay.clickButton(QStringLiteral("YES"));
        stay.pressKeys({Qt::Key_Return});
        namedButton(screen, "endButton")->click();
    }
    QTRY_VERIFY(stay.isIdle());
    QCOMPARE(stay.handledCount(), way == QLatin1String("close") ? 1 : 2);
    QVERIFY(!stay.hasFailed());
    QCOMPARE(stay.dialogText(), QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(reason));
    QCOMPARE(stay.firstKeyButton(), QStringLiteral("取消(&C)"));
    QVERIFY(screen && screen->isVisible());
    QCOMPARE(screen->essayText(), typed);
    QVERIFY(clockTimer(screen)->isActive());
    QCOMPARE(ExamSession::testId, paperOne.testId);
    type(QStringLiteral(" Stayed."));
    QCOMPARE(screen->essayText(), typed);

    if (way == QLatin1String("close")) {
        // The folder can be written again: the next keep takes everything
        // and the notice goes; the close then asks nothing.
        readOnly.reset();
        QTRY_VERIFY(!notice->isVisible());
        QCOMPARE(draftRow(paperOne.testId).essay, typed);
        DialogDriver none;
        none.clickButton(QStringLiteral("btnOk"));
        QCoreApplication::postEvent(screen->windowHandle(), new QCloseEvent);
        QTRY_VERIFY(!screen);
        QVERIFY(!none.hasHandled());
        none.dropPendingSteps();
        QCOMPARE(draftRow(paperOne.testId).essay, typed);
    } else {
        // OK leaves without it: told, and the list opens.
        DialogDriver leave;
        leave.clickButton(QStringLiteral("YES"));
        leave.clickButton(QStringLiteral("btnOk"));
        QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "endButton")->click(); }));
        QCOMPARE(leave.handledCount(), 2);
        QCOMPARE(leave.dialogText(), QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(reason));
        QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_list")});
        readOnly.reset();
        QVERIFY(draftRow(paperOne.testId).essay != typed);
    }
    QVERIFY(!essayRow(paperOne.testId).answered.contains(answeredMark));
}

// An essay whose own row, prompt and draft cannot be read as it opens
// (another program holds the record file for longer than a read waits) is
// not taken for a paper without an essay, nor its draft for no draft: the
// screen says so after one wait, takes no key, hands nothing in and keeps
// nothing until it has read them, then goes on from the draft with no more
// time than it had, under its prompt. Nothing replaced anything.
void tst_essay::heldEssayReadOnceFree_data()
{
    addOrderRows();
}

void tst_essay::heldEssayReadOnceFree()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    const QString draft = QStringLiteral("Twenty minutes of writing.");
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(insertDraft(bank, paperOne.testId, draft, 900));
    }
    shortenBusyWait();
    // Open, as the screen before the essay leaves it.
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());
    RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
    QVERIFY(holder.isHolding());
    QPointer<test_xiezuo> screen;
    {
        DebugCapture capture;
        screen = openEssay(kind, position, QStringLiteral("test_List"));
        // One wait, not one for each read.
        QCOMPARE(busyWaitsIn(capture), 1);
    }
    clockTimer(screen)->stop(); // ticks would move the seconds compared below
    auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), EssayFlow::essayUnreadableNotice(recordFailureText(RecordFailure::Busy)));
    auto *prompt = screen->findChild<QTextBrowser *>(QStringLiteral("promptBrowser"));
    QVERIFY(prompt->toPlainText().isEmpty());
    // Neither the essay handed in nor an empty page stands for the draft.
    QTextEdit *text = editor(screen);
    QVERIFY(text->isReadOnly());
    QCOMPARE(screen->essayText(), QString());
    QTest::keyClicks(text, QStringLiteral("lost?"));
    QCOMPARE(screen->essayText(), QString());
    // Next hands nothing in meanwhile.
    QVERIFY(nextAsksNothing(screen));
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_xiezuo")});

    // Read again once the file is free: the draft, with its seconds, and
    // the prompt.
    holder.release();
    QTRY_VERIFY_WITH_TIMEOUT(!text->isReadOnly(), 10000);
    QCOMPARE(screen->essayText(), draft);
    QCOMPARE(prompt->toPlainText(), QStringLiteral("Essay prompt of paper %1").arg(paperOne.testId));
    QVERIFY(!notice->isVisible());
    QCOMPARE(ExamSession::clockSeconds, 900);
    QCOMPARE(namedButton(screen, "clockButton")->text(), QStringLiteral("Time Remaining 15:0"));
    const DraftRow stored = draftRow(paperOne.testId);
    QCOMPARE(stored.essay, draft);
    QCOMPARE(stored.secondsLeft, QStringLiteral("900"));
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(!row.answered.contains(answeredMark));

    // Writing goes on from it.
    QApplication::setActiveWindow(screen);
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral(" On."));
    QTRY_COMPARE(draftRow(paperOne.testId).essay, draft + QStringLiteral(" On."));
}

void tst_essay::heldOpeningTakesNoTime_data()
{
    addOrderRows();
}

// The essay opened, without a draft, while another program holds the
// record file: the time until it can be read is not the section's. Its
// clock stands meanwhile, also after a pause and a resume, and goes on once
// the essay shows (after Resume, when it shows while paused), from the
// seconds it opened with.
void tst_essay::heldOpeningTakesNoTime()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    shortenBusyWait();
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());
    auto holder = std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
    QVERIFY(holder->isHolding());
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    QTextEdit *text = editor(screen);
    QVERIFY(text->isReadOnly());
    QVERIFY(!clockTimer(screen)->isActive());

    DialogDriver driver;
    driver.clickButton(QStringLiteral("Resume"));
    namedButton(screen, "pauseButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(!clockTimer(screen)->isActive());
    // Long enough for a running clock to show it.
    QTest::qWait(2500);
    QVERIFY(text->isReadOnly());
    QCOMPARE(ExamSession::clockSeconds, 1799);

    // Read once the file is free, here while paused: the clock goes on with
    // Resume, not before.
    bool stoodWhilePaused = false;
    DialogDriver paused;
    paused.run([&](QWidget *dialog) {
        holder->release();
        QTRY_VERIFY_WITH_TIMEOUT(!text->isReadOnly(), 10000);
        // What the read's outcome queued has run.
        QVERIFY(settleQueuedEvents());
        stoodWhilePaused = !clockTimer(screen)->isActive();
        DialogDriver::findButton(dialog, QStringLiteral("Resume"))->click();
    });
    namedButton(screen, "pauseButton")->click();
    QVERIFY(paused.hasHandled());
    QVERIFY(!text->isReadOnly());
    QVERIFY(stoodWhilePaused);
    QVERIFY(clockTimer(screen)->isActive());
    QVERIFY2(ExamSession::clockSeconds >= 1798, qPrintable(QString::number(ExamSession::clockSeconds)));
    QCOMPARE(screen->essayText(), QStringLiteral("An earlier essay, kept."));
}

// Next -> YES while another program holds the record file past the wait
// hands nothing in and says why: the essay stays, whole, in the editor and
// as its draft; nothing is sent, the paper is not finished and the session
// does not move on. Once the file is free a new Next -> YES hands it in.
void tst_essay::heldHandInStaysOnEssay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("essay");
    QTest::addColumn<QString>("nextScreen");
    QTest::newRow("order 1, written") << "1"
                                      << "My essay, whole."
                                      << "test";
    QTest::newRow("order 2, written") << "2"
                                      << "My essay, whole."
                                      << "test_pingfen";
    QTest::newRow("order 3, empty") << "3"
                                    << ""
                                    << "test_pingfen";
}

void tst_essay::heldHandInStaysOnEssay()
{
    QFETCH(QString, kind);
    QFETCH(QString, essay);
    QFETCH(QString, nextScreen);
    shortenBusyWait();
    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    editor(screen)->setPlainText(essay);
    // Kept as its draft before the file is taken.
    QTRY_VERIFY(draftRow(paperOne.testId).found && draftRow(paperOne.testId).essay == essay);

    {
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        DialogDriver driver;
        driver.clickButton(QStringLiteral("YES"));
        driver.clickButton(QStringLiteral("btnOk"));
        QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
        QCOMPARE(driver.handledCount(), 2);
        QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
        QCOMPARE(driver.dialogText(),
                 QStringLiteral("错误\n")
                     + recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy)));

        // Still on the essay, whole; nothing handed over or sent.
        QVERIFY(screen);
        QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_xiezuo")});
        QCOMPARE(screen->essayText(), essay);
        QCOMPARE(ExamSession::position, position);
        QVERIFY(programSettled());
        QCOMPARE(getAnswersCount(), 0);
    }
    // Nothing stored over the essay handed in before; the draft holds it.
    EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(!row.answered.contains(answeredMark));
    QCOMPARE(draftRow(paperOne.testId).essay, essay);

    // Once the file is free it is handed in.
    DialogDriver again;
    again.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    QCOMPARE(again.handledCount(), 1);
    row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, essay);
    QCOMPARE(row.answered, answeredMark);
    QVERIFY(!draftRow(paperOne.testId).found);
    QTRY_VERIFY(screen.isNull());
    QCOMPARE(openScreenClasses(), QStringList{nextScreen});
    QCOMPARE(ExamSession::position, kind == QLatin1String("1") ? 2 : 80);
    if (!essay.isEmpty())
        QTRY_COMPARE(getAnswersCount(), 1);
}

// In order "1" the hand-in also marks where Integrated Reasoning opens,
// read inside its own writes: where that read fails (a damaged file),
// nothing is handed in and the candidate is told, as for a write that
// failed. The essay stays on the screen and as its draft, nothing is sent,
// and the paper neither moves on nor gets the section's clock. Once the
// question can be read, a new Next -> YES hands the essay in with it.
void tst_essay::unreadNextQuestionHandsNothingIn()
{
    const QString essay = QStringLiteral("My essay, whole.");
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    const int firstIrQuestion = ExamSession::activeOrder[2];
    editor(screen)->setPlainText(essay);
    QTRY_VERIFY(draftRow(paperOne.testId).found && draftRow(paperOne.testId).essay == essay);

    {
        GroupReadFailure damaged(QStringLiteral("TestContext"));
        DialogDriver driver;
        driver.clickButton(QStringLiteral("YES"));
        driver.clickButton(QStringLiteral("btnOk"));
        QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
        QCOMPARE(driver.handledCount(), 2);
        QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
        QVERIFY(damaged.hasFailedRead());
        QVERIFY2(driver.dialogText().startsWith(QStringLiteral("错误\n")), qPrintable(driver.dialogText()));

        QVERIFY(screen);
        QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_xiezuo")});
        QCOMPARE(screen->essayText(), essay);
        QCOMPARE(ExamSession::position, 1);
        QVERIFY(programSettled());
        QCOMPARE(getAnswersCount(), 0);
    }
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(row.answered.isEmpty());
    QCOMPARE(draftRow(paperOne.testId).essay, essay);
    QCOMPARE(columnOf(paperOne.testId, firstIrQuestion, QStringLiteral("Answered")), QString());
    QCOMPARE(columnOf(paperOne.testId, 0, QStringLiteral("TestDate")), QString());

    DialogDriver again;
    again.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    QCOMPARE(again.handledCount(), 1);
    QTRY_VERIFY(screen.isNull());
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test")});
    QCOMPARE(essayRow(paperOne.testId).answered, answeredMark);
    QCOMPARE(columnOf(paperOne.testId, firstIrQuestion, QStringLiteral("Answered")), answeredMark);
    QCOMPARE(columnOf(paperOne.testId, 0, QStringLiteral("TestDate")), QStringLiteral("1799"));
}

// The essay's End in each order, with the screen it leads to.
static void addEssayEndRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("nextScreen");
    QTest::newRow("order 1, to the paper list") << "1"
                                                << "test_List"
                                                << "test_list";
    QTest::newRow("order 2, to the paper list") << "2"
                                                << "test_List"
                                                << "test_list";
    QTest::newRow("order 3, to the wrong-answer book") << "3"
                                                       << "test_Ctb"
                                                       << "test_ctb";
}

void tst_essay::heldEndWaitsOnce_data()
{
    addEssayEndRows();
}

// End, YES on the essay while another program holds the record file: the
// newest text waits once to be kept, the candidate chooses to leave
// without it, and the screen that End opens reads without waiting again,
// saying why it is empty. Nothing of the file changes.
void tst_essay::heldEndWaitsOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, origin);
    QFETCH(QString, nextScreen);
    shortenBusyWait();
    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, origin);
    editor(screen)->setPlainText(QStringLiteral("Kept before."));
    QTRY_COMPARE(draftRow(paperOne.testId).essay, QStringLiteral("Kept before."));
    const QStringList stored = recordFileContents();

    {
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        editor(screen)->setPlainText(QStringLiteral("Typed while the file is held."));
        DialogDriver driver;
        driver.clickButton(QStringLiteral("YES"));
        driver.clickButton(QStringLiteral("btnOk"));
        driver.clickButton(QStringLiteral("btnOk"));
        QStringList told;
        connect(&driver, &DialogDriver::dialogHandled, this, [&] { told << driver.dialogText(); });
        DebugCapture capture;
        QVERIFY(survivesInEventLoop([&] {
            namedButton(screen, "endButton")->click();
            // An outer bound: the keep waits for the file as long as a keep does.
            QTRY_VERIFY_WITH_TIMEOUT(driver.isIdle(), 10 * EssayDraftKeeper::busyWaitMs);
        }));
        QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
        const RecordWrite held = RecordWrite::failed(RecordFailure::Busy);
        QCOMPARE(told.size(), 3);
        QCOMPARE(told.at(1), QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(held.reason));
        QCOMPARE(told.at(2), QStringLiteral("错误\n") + recordWriteFailureMessage(held, RecordItem::Read));
        // The keep's wait was the press's only one: the screen it opened found
        // the file held without waiting.
        QCOMPARE(busyWaitsIn(capture), 0);
        QVERIFY(heldFileFailuresIn(capture) >= 1);
        QTRY_VERIFY(!screen);
        QCOMPARE(openScreenClasses(), QStringList{nextScreen});
    }
    // "Leave" tried once more to keep the typed text. Where that try still
    // waited for the file as it was let go, it kept the text, as End keeps
    // it (without the clock); else nothing was written over what was kept.
    QTRY_VERIFY_WITH_TIMEOUT(!EssayDraftKeeper::isKeeping(paperOne.testId), 30000);
    // (A kept NULL reads as 0 here.)
    QStringList typedKept = stored;
    const QString draftLine = QStringLiteral("EssayDraft|%1|").arg(paperOne.testId);
    const QString clockLine = QStringLiteral("EssayDraftClock|%1|").arg(paperOne.testId);
    for (QString &line : typedKept) {
        if (line.startsWith(draftLine))
            line = draftLine + QStringLiteral("Typed while the file is held.|0");
        else if (line.startsWith(clockLine))
            line = clockLine + QStringLiteral("0");
    }
    QVERIFY(typedKept != stored);
    const QStringList now = recordFileContents();
    QVERIFY2(now == stored || now == typedKept, qPrintable(now.mid(0, 2).join(QLatin1Char('\n'))));
}

void tst_essay::stuckKeepHandInGoesOnLive_data()
{
    // The orders, essays and next screens of a hand-in on a held file.
    heldHandInStaysOnEssay_data();
}

// Next -> YES while a keep of the essay is stuck in a slow write (a disk or
// share that stalls in its sync): the screen does not wait for the disk. It
// runs on and says so on itself, in no box; the essay stays the one
// confirmed and nothing is handed in meanwhile. Once the keep has ended the
// hand-in goes on by itself, as a first one would: the essay stored and
// marked, its draft gone, a written one sent, the next screen open.
void tst_essay::stuckKeepHandInGoesOnLive()
{
    QFETCH(QString, kind);
    QFETCH(QString, essay);
    QFETCH(QString, nextScreen);
    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    QTextEdit *text = editor(screen);
    text->setPlainText(QStringLiteral("Kept before the disk stalls."));
    QTRY_COMPARE(draftRow(paperOne.testId).essay, QStringLiteral("Kept before the disk stalls."));
    auto stall = std::make_unique<StalledDisk>();
    text->setPlainText(essay);
    QTRY_VERIFY(stall->heldCount() > 0); // its keep waits for the disk

    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    QCOMPARE(driver.handledCount(), 1);
    // Back while the keep still waits; the screen runs and says why.
    QCOMPARE(stall->heldCount(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), EssayFlow::handInWaitNotice());
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_xiezuo")});
    // The essay is the one confirmed; Next asks nothing more.
    QApplication::setActiveWindow(screen);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral(" more"));
    QCOMPARE(screen->essayText(), essay);
    QVERIFY(nextAsksNothing(screen));
    QCOMPARE(getAnswersCount(), 0);

    // The disk answers: the keep ends, and the hand-in goes on.
    QVERIFY(
        survivesInEventLoop([&]() { stall->release(); }, [&]() { return !screen || !screen->isVisible(); }));
    QVERIFY(!screen || !screen->isVisible());
    QCOMPARE(openScreenClasses(), QStringList{nextScreen});
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, essay);
    QCOMPARE(row.answered, answeredMark);
    QVERIFY(!draftRow(paperOne.testId).found);
    QCOMPARE(ExamSession::position, kind == QLatin1String("1") ? 2 : 80);
    if (!essay.isEmpty())
        QTRY_COMPARE(getAnswersCount(), 1);
    QVERIFY(programSettled());
    QCOMPARE(getAnswersCount(), essay.isEmpty() ? 0 : 1);
}

void tst_essay::noBoxWhileLeavingWaits_data()
{
    QTest::addColumn<QString>("leaveBy"); // Next -> YES (the hand-in) or End -> YES
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("boxButton");
    QTest::addColumn<QString>("nextScreen");
    QTest::newRow("hand-in, Pause") << "nextButton"
                                    << "pauseButton"
                                    << "Resume"
                                    << "test";
    QTest::newRow("hand-in, Help") << "nextButton"
                                   << "helpButton"
                                   << "Close"
                                   << "test";
    QTest::newRow("End, Pause") << "endButton"
                                << "pauseButton"
                                << "Resume"
                                << "test_list";
    QTest::newRow("End, Help") << "endButton"
                               << "helpButton"
                               << "Close"
                               << "test_list";
}

// Pause and Help while the screen is being left and waits for a keep stuck
// in a slow write (a hand-in, or End keeping what is written) open no box:
// the screen goes by itself once the keep ends, and a box open then would
// stand over the next screen with a button whose screen has gone; Pause's
// Resume would start the clock that waits with the leaving.
void tst_essay::noBoxWhileLeavingWaits()
{
    QFETCH(QString, leaveBy);
    QFETCH(QString, button);
    QFETCH(QString, boxButton);
    QFETCH(QString, nextScreen);
    const bool handIn = leaveBy == QLatin1String("nextButton");
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    QTextEdit *text = editor(screen);
    text->setPlainText(QStringLiteral("Kept before the disk stalls."));
    QTRY_COMPARE(draftRow(paperOne.testId).essay, QStringLiteral("Kept before the disk stalls."));
    auto stall = std::make_unique<StalledDisk>();
    const QString essay = QStringLiteral("My essay, whole.");
    text->setPlainText(essay);
    QTRY_VERIFY(stall->heldCount() > 0); // its keep waits for the disk
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, leaveBy.toLatin1().constData())->click(); }));
    QCOMPARE(driver.handledCount(), 1);
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_xiezuo")});

    // A box opened now would see the keep end and the screen go under it.
    bool leftOpen = false;
    DialogDriver box;
    box.run([&](QWidget *dialog) {
        stall->release();
        QTRY_VERIFY(!screen || !screen->isVisible());
        DialogDriver::findButton(dialog, boxButton)->click();
        QCoreApplication::processEvents();
        leftOpen = dialog->isVisible();
        dialog->close();
    });
    namedButton(screen, button.toLatin1().constData())->click();
    box.dropPendingSteps();
    QVERIFY(!box.hasHandled());
    QVERIFY(!leftOpen);
    QVERIFY(screen);
    QVERIFY(!clockTimer(screen)->isActive());
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_xiezuo")});

    // The disk answers: the screen goes, and no box is left behind.
    QVERIFY(
        survivesInEventLoop([&]() { stall->release(); }, [&]() { return !screen || !screen->isVisible(); }));
    QCOMPARE(openScreenClasses(), QStringList{nextScreen});
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!qobject_cast<ExamDialog *>(window) || !window->isVisible(),
                 qPrintable(window->objectName()));
    // Handed in, or kept for the next time.
    QCOMPARE(essayRow(paperOne.testId).personalAnswer,
             handIn ? essay : QStringLiteral("An earlier essay, kept."));
    QCOMPARE(draftRow(paperOne.testId).found, !handIn);
    if (!handIn)
        QTRY_COMPARE(draftRow(paperOne.testId).essay, essay);
}

void tst_essay::newestTextKeptNext_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::newRow("the file free again while the keep waits") << 4000;
    QTest::newRow("the keep's wait over first") << EssayDraftKeeper::busyWaitMs + 2500;
}

// While a keep of the essay waits for a record file another program holds,
// what is typed meanwhile is handed over at the screen's next look, to be
// kept next: the program's end, which waits for what was handed over, keeps
// the newest text, whether the keep under way is kept once the file is free
// or fails first.
void tst_essay::newestTextKeptNext()
{
    QFETCH(int, holdMs);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("2"), 80, QStringLiteral("test_List"));
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before the file is held.")));

    RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, holdMs);
    QVERIFY(holder.isHolding());
    typeAtEnd(screen, QStringLiteral(" Typed while the file is held."));
    // Its keep waits for the file.
    QTRY_VERIFY(EssayDraftKeeper::isKeeping(paperOne.testId));
    typeAtEnd(screen, QStringLiteral(" And more while that keep waits."));
    QSignalSpy looked(screen->findChild<QTimer *>(QStringLiteral("keepTimer")), &QTimer::timeout);
    QTRY_VERIFY(looked.count() > 0);
    QVERIFY(EssayDraftKeeper::isKeeping(paperOne.testId));

    // What the program's end waits for.
    QVERIFY(EssayDraftKeeper::finishWithin(3 * EssayDraftKeeper::busyWaitMs));
    QCOMPARE(draftRow(paperOne.testId).essay, screen->essayText());
}

void tst_essay::menuExitKeepsNewestText_data()
{
    // A keep of older text stuck in a slow disk when "退出" is chosen, until
    // the disk answers a second later.
    QTest::addColumn<bool>("stalled");
    QTest::newRow("typed just before, nothing under way") << false;
    QTest::newRow("typed while a keep is stuck in a slow disk") << true;
}

// "退出" from the right-click menu while the essay is written asks nothing
// and ends the program once what is on the screen is kept, with its clock:
// also the keys typed since the screen last handed its text over, and when
// a keep of older text is held up meanwhile (the end waits for both). The
// essay is not handed in.
void tst_essay::menuExitKeepsNewestText()
{
    QFETCH(bool, stalled);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    // The clock as the end finds it.
    clockTimer(screen)->stop();
    ExamSession::clockSeconds = 1234;
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before.")));
    std::unique_ptr<StalledDisk> stall;
    if (stalled)
        stall = stallKeepOf(screen, QStringLiteral("Kept before. Then the disk stalls."));
    const QString typed = typeAtEnd(screen, QStringLiteral(" Typed just before the end."));

    QElapsedTimer ending;
    ending.start();
    QVERIFY(menuExitEndsAskingNothing(screen, [&] {
        if (stall)
            QTimer::singleShot(1000, screen, [&] { stall->release(); });
    }));
    // The end waited for the keep the disk held up.
    if (stalled)
        QVERIFY(ending.elapsed() >= 1000);
    const DraftRow draft = draftRow(paperOne.testId);
    QCOMPARE(draft.essay, typed);
    QCOMPARE(draft.secondsLeft, QStringLiteral("1234"));
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(!row.answered.contains(answeredMark));
    QCOMPARE(getAnswersCount(), 0);
}

void tst_essay::menuExitPastBoundTold_data()
{
    QTest::addColumn<QString>("answer"); // to the question
    QTest::newRow("the candidate stays") << "stay";
    QTest::newRow("the candidate leaves without it") << "leave";
    QTest::newRow("the disk answers while it is asked") << "disk";
}

// "退出" while a keep stays stuck in a disk that does not answer: at the
// end's bound the candidate is told, with the text on the screen, and may
// stay. The program then runs on as before, and once the disk has answered
// "退出" keeps the text and ends without a word. OK ends without it. A disk
// that answers while the question is open makes it untrue: it goes, and the
// program ends with the text kept.
void tst_essay::menuExitPastBoundTold()
{
    QFETCH(QString, answer);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("3"), 80, QStringLiteral("test_List"));
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before.")));
    const std::unique_ptr<StalledDisk> stall =
        stallKeepOf(screen, QStringLiteral("Kept before. Then the disk stalls."), 60000);
    const QString typed = typeAtEnd(screen, QStringLiteral(" Typed just before the end."));

    DialogDriver told;
    bool closedItself = false;
    const int boundMs = ProgramEnd::exitWaitMs + 10000;
    if (answer == QLatin1String("leave")) {
        told.clickButton(QStringLiteral("btnOk"));
    } else if (answer == QLatin1String("stay")) {
        told.pressKeys({Qt::Key_Return}, boundMs);
    } else {
        told.run([&](QWidget *box) {
            // finished() comes only from an answer or a close, never
            // from the end of the loop the question runs in.
            connect(qobject_cast<QDialog *>(box), &QDialog::finished, this, [&] { closedItself = true; });
            stall->release();
        });
    }
    QElapsedTimer asked;
    asked.start();
    const int end = menuExit(
        screen, {}, [&] { return told.hasHandled() && !QApplication::activeModalWidget(); },
        10 * ProgramEnd::exitWaitMs);
    QCOMPARE(told.handledCount(), 1);
    QVERIFY2(!told.hasFailed(), qPrintable(told.failure()));
    QCOMPARE(told.dialogText(),
             QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(EssayFlow::keepStuckReason()));
    // Not before the end's bound: the keep could still have ended.
    QVERIFY2(asked.elapsed() >= ProgramEnd::exitWaitMs - 1000, qPrintable(QString::number(asked.elapsed())));
    if (answer == QLatin1String("leave")) {
        QCOMPARE(end, 0);
        stall->release();
        return;
    }
    if (answer == QLatin1String("disk")) {
        // Unanswered: the question went by itself once the text was kept.
        QVERIFY(closedItself);
        QCOMPARE(end, 0);
        QCOMPARE(draftRow(paperOne.testId).essay, typed);
        return;
    }
    QCOMPARE(end, 42);
    QVERIFY(screen && screen->isVisible());
    QCOMPARE(screen->essayText(), typed);
    QVERIFY(!editor(screen)->isReadOnly());
    QVERIFY(clockTimer(screen)->isActive());
    auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), EssayFlow::keepFailureNotice(EssayFlow::keepStuckReason()));

    // The disk answers: the text is kept, and "退出" asks nothing.
    stall->release();
    QTRY_COMPARE_WITH_TIMEOUT(draftRow(paperOne.testId).essay, typed, 10000);
    QVERIFY(menuExitEndsAskingNothing(screen));
    QCOMPARE(draftRow(paperOne.testId).essay, typed);
}

void tst_essay::endWaitSaysItKeeps_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("asked");
    // "退出" comes as soon as more is typed; the keep under way then fails at
    // the end of its wait, 5 s in, and the newest text's keep waits after it.
    // Held past both, the file is held until the question is answered (the
    // hold an outer bound).
    QTest::newRow("free again while the newest text waits: kept, nothing asked") << 8000 << false;
    QTest::newRow("held past both waits: asked, the candidate stays") << 120000 << true;
}

// "退出" while a keep of the essay waits for a record file another program
// holds, with more typed since: until the program ends or asks, the screen
// says only that it is keeping the essay, also when the keep under way
// fails meanwhile while the newest text's keep still waits. Asked, the
// question alone says what would be lost, and names the held file from its
// first words, whether both keeps had failed by the end's bound or one
// still waited for the file then; staying, the screen says the essay could
// not be kept, which it then is not.
void tst_essay::endWaitSaysItKeeps()
{
    QFETCH(int, holdMs);
    QFETCH(bool, asked);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("2"), 80, QStringLiteral("test_List"));
    clockTimer(screen)->stop();
    ExamSession::clockSeconds = 1500;
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before.")));

    RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, holdMs);
    QVERIFY(holder.isHolding());
    typeAtEnd(screen, QStringLiteral(" Typed while the file is held."));
    QTRY_VERIFY(EssayDraftKeeper::isKeeping(paperOne.testId)); // its keep waits for the file
    const QString typed = typeAtEnd(screen, QStringLiteral(" And more."));

    auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
    QStringList said; // each change of what the screen says, until the end or its question
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        const QString now = notice->isVisible() ? notice->text() : QString();
        if (said.isEmpty() || said.last() != now)
            said << now;
    });
    // The look ends as the question shows, before anything can answer it:
    // one answered between two looks would go unseen, and what the screen
    // says after it would count. The question's words are taken as it
    // shows and as it is answered: an open question may change its words.
    struct QuestionShows : QObject
    {
        QTimer *look = nullptr;
        QString first;
        QString answered;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (event->type() == QEvent::Show && dialog && dialog->isModal() && first.isEmpty()) {
                look->stop();
                first = DialogDriver::textOf(dialog);
                connect(dialog, &QDialog::finished, this,
                        [this, dialog] { answered = DialogDriver::textOf(dialog); });
            }
            return false;
        }
    } questionShows;
    questionShows.look = &look;
    qApp->installEventFilter(&questionShows);
    DialogDriver question;
    question.pressKeys({Qt::Key_Return}, asked ? holdMs + 10000 : 3 * EssayDraftKeeper::busyWaitMs);
    // Staying, the screen says why and takes the keys again: the state
    // looked at below.
    const auto stayed = [&] {
        return !questionShows.answered.isEmpty() && !QApplication::activeModalWidget() && screen
               && notice->isVisible() && !editor(screen)->isReadOnly();
    };
    const int end = menuExit(
        screen, [&] { look.start(5); }, stayed, 10 * ProgramEnd::exitWaitMs);
    qApp->removeEventFilter(&questionShows);
    look.stop();
    question.dropPendingSteps();
    // Asked for, the end had not begun yet; nor had the keep under way
    // failed (on a machine too slow for that, this says so).
    if (!said.isEmpty() && said.first().isEmpty())
        said.removeFirst();
    QVERIFY2(said.isEmpty() || said.first() == EssayFlow::keepingNotice(),
             qPrintable(QStringLiteral("before the end began: ") + said.first()));
    QVERIFY2(said == QStringList{EssayFlow::keepingNotice()},
             qPrintable(QStringLiteral("said: \"") + said.join(QStringLiteral("\", \"")) + QLatin1Char('"')));
    if (!asked) {
        QCOMPARE(end, 0);
        QVERIFY(!question.hasHandled());
        QCOMPARE(draftRow(paperOne.testId).essay, typed);
        return;
    }
    // Return answers the question's Cancel: the candidate stays.
    QCOMPARE(end, 42);
    QCOMPARE(question.handledCount(), 1);
    const QString busy = RecordWrite::failed(RecordFailure::Busy).reason;
    const QString words = QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(busy);
    QCOMPARE(questionShows.first, words);
    QCOMPARE(questionShows.answered, words);
    QVERIFY(screen && screen->isVisible());
    QCOMPARE(screen->essayText(), typed);
    QVERIFY(!editor(screen)->isReadOnly());
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), EssayFlow::keepFailureNotice(busy));
}

void tst_essay::onlyClockUnkeptAsksNothing_data()
{
    QTest::addColumn<QString>("leaveBy");
    QTest::newRow("退出") << "menu";
    QTest::newRow("End, YES") << "end";
    QTest::newRow("the window's close") << "close";
}

// Every character is kept and only the clock has run on since, when
// another program holds the record file and the candidate leaves: nothing
// says text is lost and nothing is asked. The screen goes after at most one
// wait for the clock, and the text kept stays as it was.
void tst_essay::onlyClockUnkeptAsksNothing()
{
    QFETCH(QString, leaveBy);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    clockTimer(screen)->stop();
    ExamSession::clockSeconds = 1500;
    const QString essay = QStringLiteral("Every word of it kept.");
    QVERIFY(keepEssay(screen, essay));
    QCOMPARE(draftRow(paperOne.testId).secondsLeft, QStringLiteral("1500"));
    // The clock alone ran on, less than a keep of it is due.
    ExamSession::clockSeconds = 1497;

    QStringList told;
    DebugCapture capture;
    const int keepsBefore = EssayDraftKeeper::keepsBegun();
    {
        RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
        QVERIFY(holder.isHolding());
        const int waitMs = 10 * EssayDraftKeeper::busyWaitMs;
        DialogDriver boxes;
        if (leaveBy == QLatin1String("end"))
            boxes.clickButton(QStringLiteral("YES"));
        // A question opens on Cancel: Return would stay. The list End opens
        // says once why it is empty.
        for (int i = 0; i < 3; ++i)
            boxes.pressKeys({Qt::Key_Return}, waitMs);
        connect(&boxes, &DialogDriver::dialogHandled, this, [&] { told << boxes.dialogText(); });
        if (leaveBy == QLatin1String("menu")) {
            QCOMPARE(menuExit(screen, {}, {}, waitMs), 0);
        } else {
            // The essay is the last window: once it has closed, the loop ends.
            survivesInEventLoop(
                [&] {
                    if (leaveBy == QLatin1String("end"))
                        namedButton(screen, "endButton")->click();
                    else
                        QCoreApplication::postEvent(screen->windowHandle(), new QCloseEvent);
                },
                [&] { return !screen || !screen->isVisible(); }, waitMs);
            QVERIFY(!screen || !screen->isVisible());
        }
        // One wait for the clock's keep, not two: one keep, and the screen
        // End opens read without waiting again.
        QCOMPARE(EssayDraftKeeper::keepsBegun() - keepsBefore, 1);
        QCOMPARE(busyWaitsIn(capture), 0);
        boxes.dropPendingSteps();
    }
    for (const QString &text : told)
        QVERIFY2(!text.startsWith(QStringLiteral("询问")), qPrintable(text));
    if (leaveBy == QLatin1String("end"))
        QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_list")});
    EssayDraftKeeper::finish();
    const DraftRow draft = draftRow(paperOne.testId);
    QCOMPARE(draft.essay, essay);
    QCOMPARE(draft.secondsLeft, QStringLiteral("1500"));
    QCOMPARE(essayRow(paperOne.testId).personalAnswer, QStringLiteral("An earlier essay, kept."));
}

void tst_essay::loopEndedElsewhereKeepsNewestText_data()
{
    QTest::addColumn<int>("holdMs"); // 0: the file is free
    QTest::newRow("the file free") << 0;
    QTest::newRow("the file held for less than the end's bound") << 3000;
}

// The event loop ends some other way than the program's end asked for (the
// essay has no part in it): what was typed since the screen last looked,
// with its clock, still goes to be kept, and the end's wait for the keeper
// has it kept within the bound, as the program's end does.
void tst_essay::loopEndedElsewhereKeepsNewestText()
{
    QFETCH(int, holdMs);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("3"), 80, QStringLiteral("test_List"));
    clockTimer(screen)->stop();
    ExamSession::clockSeconds = 1400;
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before.")));
    // Keys typed between two of the screen's looks.
    screen->findChild<QTimer *>(QStringLiteral("keepTimer"))->stop();
    std::unique_ptr<RecordFileHolder> holder;
    if (holdMs > 0) {
        holder = std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, AppConfig::dbPassPhrase, holdMs);
        QVERIFY(holder->isHolding());
    }
    QString typed;
    QVERIFY(runInEventLoop([&] {
                typed = typeAtEnd(screen, QStringLiteral(" Typed as the loop ended."));
                ExamSession::clockSeconds = 1390;
                QCoreApplication::exit(7);
            })
            == LoopEnd::ProgramEnded);
    QCOMPARE(draftRow(paperOne.testId).essay, QStringLiteral("Kept before."));
    // What the program does once its loop has ended.
    const QDeadlineTimer endWait = ProgramEnd::deadline();
    ProgramEnd::loopEnded();
    QVERIFY(EssayDraftKeeper::finishWithin(int(endWait.remainingTime())));
    holder.reset();
    const DraftRow draft = draftRow(paperOne.testId);
    QCOMPARE(draft.essay, typed);
    QCOMPARE(draft.secondsLeft, QStringLiteral("1390"));
    QCOMPARE(essayRow(paperOne.testId).personalAnswer, QStringLiteral("An earlier essay, kept."));
}

void tst_essay::menuExitWhileHandInWaits_data()
{
    // The orders, essays and next screens of a hand-in.
    heldHandInStaysOnEssay_data();
}

// "退出" while a hand-in waits for a keep stuck in a slow disk: the program
// ends rather than the screen moves on, once the essay is kept as the draft
// with its clock. It is not handed in (the paper goes on from the essay the
// next time), nothing is sent, nothing asked.
void tst_essay::menuExitWhileHandInWaits()
{
    QFETCH(QString, kind);
    QFETCH(QString, essay);
    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    // The clock stands: the keep stuck and the end's keep of the same text
    // are then the same draft.
    clockTimer(screen)->stop();
    ExamSession::clockSeconds = 1111;
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before the disk stalls.")));
    const std::unique_ptr<StalledDisk> stall = stallKeepOf(screen, essay);
    DialogDriver driver;
    driver.clickButton(QStringLiteral("YES"));
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    QCOMPARE(driver.handledCount(), 1);
    auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
    QCOMPARE(notice->text(), EssayFlow::handInWaitNotice());

    QVERIFY(menuExitEndsAskingNothing(screen,
                                      [&] { QTimer::singleShot(500, screen, [&] { stall->release(); }); }));
    const DraftRow draft = draftRow(paperOne.testId);
    QVERIFY(draft.found);
    QCOMPARE(draft.essay, essay);
    QCOMPARE(draft.secondsLeft, QStringLiteral("1111"));
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(!row.answered.contains(answeredMark));
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_xiezuo")});
    QVERIFY(programSettled());
    QCOMPARE(getAnswersCount(), 0);
}

void tst_essay::draftReadFailsAtRetry_data()
{
    addOrderRows();
}

// The essay's row and prompt are read, its draft is not (the disk fails on
// the draft's page): the screen reads the draft again and again, and each
// read that fails is still no "no draft": the essay handed in before does
// not stand for it, nothing is typed, handed in or kept over it. Once the
// page reads again the essay goes on from the draft, with its seconds.
void tst_essay::draftReadFailsAtRetry()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    const QString draft = QStringLiteral("Twenty minutes of writing.");
    qint64 pageAt = 0;
    int pageSize = 0;
    {
        FixtureBuilder bank(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
        QVERIFY(insertDraft(bank, paperOne.testId, draft, 900));
        pageSize = bank.scalar(QStringLiteral("pragma page_size")).toInt();
        const int root =
            bank.scalar(QStringLiteral("select rootpage from sqlite_master where name = 'EssayDraft'"))
                .toInt();
        QVERIFY(pageSize > 0 && root > 1);
        pageAt = qint64(root - 1) * pageSize;
    }
    closeRecordDatabase();
    // The draft's page, damaged in its middle: SQLCipher no longer reads it.
    QFile file(AppConfig::recordDbPath);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(pageAt));
    const QByteArray page = file.read(pageSize);
    QCOMPARE(page.size(), pageSize);
    QByteArray damaged = page;
    for (int i = pageSize / 2; i < pageSize / 2 + 16; ++i)
        damaged[i] = char(~damaged[i]);
    QVERIFY(file.seek(pageAt) && file.write(damaged) == pageSize);
    file.close();

    DebugCapture capture;
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    clockTimer(screen)->stop(); // ticks would move the seconds compared below
    auto *prompt = screen->findChild<QTextBrowser *>(QStringLiteral("promptBrowser"));
    QCOMPARE(prompt->toPlainText(), QStringLiteral("Essay prompt of paper %1").arg(paperOne.testId));
    auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
    const QString unreadable =
        EssayFlow::draftUnreadableNotice(QStringLiteral("\x01")).section(QLatin1Char('\x01'), 0, 0);
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->text().startsWith(unreadable), qPrintable(notice->text()));
    // Read again twice more off the screen's thread, failing each time.
    const int openingFailures = capture.count(QStringLiteral("sql_query.lastError"));
    QVERIFY(openingFailures > 0);
    QTRY_VERIFY_WITH_TIMEOUT(capture.count(QStringLiteral("sql_query.lastError")) >= openingFailures + 2,
                             30000);
    QTextEdit *text = editor(screen);
    QVERIFY(text->isReadOnly());
    QCOMPARE(screen->essayText(), QString());
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->text().startsWith(unreadable), qPrintable(notice->text()));
    QApplication::setActiveWindow(screen);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("lost?"));
    QCOMPARE(screen->essayText(), QString());
    QVERIFY(nextAsksNothing(screen));
    EssayDraftKeeper::finish();
    // Nothing written over the draft's page.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(pageAt));
    QCOMPARE(file.read(pageSize), damaged);

    // The page reads again: the draft, with its seconds.
    QVERIFY(file.seek(pageAt) && file.write(page) == pageSize);
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(!text->isReadOnly(), 10000);
    QCOMPARE(screen->essayText(), draft);
    QVERIFY(!notice->isVisible());
    QCOMPARE(ExamSession::clockSeconds, 900);
    const EssayRow row = essayRow(paperOne.testId);
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(!row.answered.contains(answeredMark));
    QCOMPARE(draftRow(paperOne.testId).essay, draft);
}

// The screen keeps into the paper it was opened for, whatever another
// screen has written into the session since.
void tst_essay::storesIntoItsOwnPaper()
{
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    const QString essay = QStringLiteral("Written for paper one.");
    editor(screen)->setPlainText(essay);
    ExamSession::testId = paperTwo.testId;
    ExamSession::testName = QStringLiteral("Paper two");
    ExamSession::clockSeconds = 1234;
    QCoreApplication::postEvent(screen->windowHandle(), new QCloseEvent);
    QTRY_VERIFY(!screen);

    const DraftRow draft = draftRow(paperOne.testId);
    QCOMPARE(draft.essay, essay);
    QCOMPARE(draft.secondsLeft, QStringLiteral("1234"));
    QVERIFY(!draftRow(paperTwo.testId).found);
    QCOMPARE(columnOf(paperTwo.testId, 0, QStringLiteral("TestDate")), QString());
    QVERIFY(!essayRow(paperTwo.testId).found);
}

void tst_essay::questionGoesOnceKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");    // "menu" (退出), "end" or "close"
    QTest::addColumn<QString>("answer"); // "none", or "leave" as the file is let go
    QTest::newRow("order 1, End, unanswered") << "1"
                                              << "end"
                                              << "none";
    QTest::newRow("order 2, the close, unanswered") << "2"
                                                    << "close"
                                                    << "none";
    QTest::newRow("order 3, 退出, unanswered") << "3"
                                               << "menu"
                                               << "none";
    QTest::newRow("order 1, the close, leave once the file is free") << "1"
                                                                     << "close"
                                                                     << "leave";
    QTest::newRow("order 2, 退出, leave once the file is free") << "2"
                                                                << "menu"
                                                                << "leave";
    QTest::newRow("order 3, End, leave once the file is free") << "3"
                                                               << "end"
                                                               << "leave";
}

// The candidate leaves while another program holds the record file, with
// text typed since the last keep: the question comes. While it is open the
// text is kept again at the usual pace; once the file is let go it is kept,
// the question goes by itself and the screen goes on leaving with nothing
// lost. "Leave" given at once as the file is let go, with no keep under way,
// tries once more first and loses nothing either.
void tst_essay::questionGoesOnceKept()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(QString, answer);
    shortenBusyWait();
    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    clockTimer(screen)->stop();
    ExamSession::clockSeconds = 1500;
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before.")));

    auto holder =
        std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 120000);
    QVERIFY(holder->isHolding());
    const QString typed = typeAtEnd(screen, QStringLiteral(" Typed while the file is held."));

    DialogDriver driver;
    if (way == QLatin1String("end"))
        driver.clickButton(QStringLiteral("YES"));
    bool closedItself = false;
    bool keepingAsLetGo = true;
    const int waitMs = 10 * EssayDraftKeeper::busyWaitMs;
    driver.run([&](QWidget *box) {
        connect(qobject_cast<QDialog *>(box), &QDialog::finished, this,
                [&](int result) { closedItself = result == QDialog::Rejected; });
        if (answer == QLatin1String("leave")) {
            // Between two of the question's keeps: only "leave" may
            // keep the text now.
            QTRY_VERIFY_WITH_TIMEOUT(!EssayDraftKeeper::isKeeping(paperOne.testId), waitMs);
            keepingAsLetGo = false;
            holder->release();
            DialogDriver::findButton(box, QStringLiteral("btnOk"))->click();
        } else {
            holder->release();
        }
    });
    const auto gone = [&] { return !screen || !screen->isVisible(); };
    if (way == QLatin1String("menu")) {
        QCOMPARE(menuExit(screen, {}, gone, waitMs), 0);
    } else {
        // The window's close of the last screen may end the program too.
        QVERIFY(runInEventLoop(
                    [&] {
                        if (way == QLatin1String("end"))
                            namedButton(screen, "endButton")->click();
                        else
                            QCoreApplication::postEvent(screen->windowHandle(), new QCloseEvent);
                    },
                    gone, waitMs)
                != LoopEnd::Failed);
    }
    QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
    QCOMPARE(driver.handledCount(), way == QLatin1String("end") ? 2 : 1);
    QCOMPARE(driver.dialogText(),
             QStringLiteral("询问\n")
                 + EssayFlow::leaveUnkeptQuestion(RecordWrite::failed(RecordFailure::Busy).reason));
    if (answer == QLatin1String("leave"))
        QVERIFY(!keepingAsLetGo);
    else
        QVERIFY(closedItself);
    // The program's end leaves its windows to the end of the process.
    if (way != QLatin1String("menu"))
        QVERIFY(gone());
    if (way == QLatin1String("end"))
        QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_list")});
    holder.reset();
    EssayDraftKeeper::finish();
    QCOMPARE(draftRow(paperOne.testId).essay, typed);
    QCOMPARE(essayRow(paperOne.testId).personalAnswer, QStringLiteral("An earlier essay, kept."));
}

void tst_essay::clockOnlyFailureSaysNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("handInFirst");
    QTest::newRow("order 1, writing") << "1" << false;
    QTest::newRow("order 2, after a hand-in that failed") << "2" << true;
    QTest::newRow("order 3, after a hand-in that failed") << "3" << true;
}

// Every character is kept when another program takes the record file, and
// only the clock runs on: its keeps fail, and nothing on the screen says
// the essay is not saved, also after a hand-in that failed on the held file.
void tst_essay::clockOnlyFailureSaysNothing()
{
    QFETCH(QString, kind);
    QFETCH(bool, handInFirst);
    shortenBusyWait();
    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    clockTimer(screen)->stop();
    ExamSession::clockSeconds = 1500;
    const QString essay = QStringLiteral("Every word of it kept.");
    QVERIFY(keepEssay(screen, essay));
    auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));

    RecordFileHolder holder(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 60000);
    QVERIFY(holder.isHolding());
    if (handInFirst) {
        DialogDriver driver;
        driver.clickButton(QStringLiteral("YES"));
        driver.clickButton(QStringLiteral("btnOk")); // the hand-in failed
        QVERIFY(survivesInEventLoop([&] { namedButton(screen, "nextButton")->click(); },
                                    [&] { return driver.isIdle(); }, 10 * EssayDraftKeeper::busyWaitMs));
        QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
        QVERIFY(screen && screen->isVisible());
    }
    // The clock alone runs on, past when its keep is due; that keep waits
    // for the file and fails.
    ExamSession::clockSeconds = 1490;
    // Outer bounds: the keep waits up to a held file's whole wait.
    QTRY_VERIFY_WITH_TIMEOUT(EssayDraftKeeper::isKeeping(paperOne.testId), 10 * EssayDraftKeeper::busyWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!EssayDraftKeeper::isKeeping(paperOne.testId),
                             10 * EssayDraftKeeper::busyWaitMs);
    QCoreApplication::processEvents();
    QCOMPARE(screen->essayText(), essay);
    QVERIFY2(!notice->isVisible() || !notice->text().contains(QStringLiteral("作文")),
             qPrintable(notice->text()));
}

void tst_essay::nextConfirmationsOpenOnNo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("essay");
    QTest::addColumn<QList<int>>("keys"); // none: a click on YES
    QTest::addColumn<bool>("handsIn");
    const QList<int> click;
    QTest::newRow("order 1, empty, Space") << "1"
                                           << "" << QList<int>{Qt::Key_Space} << false;
    QTest::newRow("order 2, empty, Enter") << "2"
                                           << "" << QList<int>{Qt::Key_Return} << false;
    QTest::newRow("order 3, written, Space") << "3"
                                             << "Text" << QList<int>{Qt::Key_Space} << false;
    QTest::newRow("order 1, written, Enter") << "1"
                                             << "Text" << QList<int>{Qt::Key_Return} << false;
    QTest::newRow("order 2, empty, a click on YES") << "2"
                                                    << "" << click << true;
    QTest::newRow("order 3, written, a click on YES") << "3"
                                                      << "Text" << click << true;
    QTest::newRow("order 1, written, Tab then Enter")
        << "1"
        << "Text" << QList<int>{Qt::Key_Tab, Qt::Key_Return} << true;
}

// A candidate writing clicks Next and types on: both of Next's confirmations
// open with the keys on NO, so a blank or an Enter meant for the essay
// changes nothing. A deliberate YES, clicked or reached by Tab, hands in.
void tst_essay::nextConfirmationsOpenOnNo()
{
    QFETCH(QString, kind);
    QFETCH(QString, essay);
    QFETCH(QList<int>, keys);
    QFETCH(bool, handsIn);
    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    editor(screen)->setPlainText(essay);

    DialogDriver driver;
    if (keys.isEmpty())
        driver.clickButton(QStringLiteral("YES"));
    else
        driver.pressKeys(keys);
    QVERIFY(survivesInEventLoop([&]() { namedButton(screen, "nextButton")->click(); }));
    QCOMPARE(driver.handledCount(), 1);
    QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
    QCOMPARE(driver.dialogObjectName(),
             essay.isEmpty() ? QStringLiteral("unansweredDialog") : QStringLiteral("confirmDialog"));
    if (!keys.isEmpty())
        QCOMPARE(driver.firstKeyButton(), QStringLiteral("NO"));
    const EssayRow row = essayRow(paperOne.testId);
    if (handsIn) {
        QVERIFY(!screen || !screen->isVisible());
        QCOMPARE(row.answered, answeredMark);
        QCOMPARE(row.personalAnswer, essay);
        return;
    }
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(screen && screen->isVisible());
    QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_xiezuo")});
    QCOMPARE(screen->essayText(), essay);
    QVERIFY(clockTimer(screen)->isActive());
    QCOMPARE(row.personalAnswer, QStringLiteral("An earlier essay, kept."));
    QVERIFY(row.answered.isEmpty());
    QCOMPARE(getAnswersCount(), 0);
}

void tst_essay::stalledDiskEndAndCloseAsk_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");    // "end" or "close"
    QTest::addColumn<QString>("answer"); // "leave" or "stay"
    QTest::newRow("order 1, End, leave") << "1"
                                         << "end"
                                         << "leave";
    QTest::newRow("order 2, the close, stay") << "2"
                                              << "close"
                                              << "stay";
    QTest::newRow("order 3, the close, leave") << "3"
                                               << "close"
                                               << "leave";
    QTest::newRow("order 3, End, stay") << "3"
                                        << "end"
                                        << "stay";
}

// End or the window's close while a keep is stuck in a disk that does not
// answer, with more typed since: as "退出" does, the screen asks at the
// program end's bound, and the candidate may leave without the text or
// stay with it.
void tst_essay::stalledDiskEndAndCloseAsk()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(QString, answer);
    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before.")));
    const std::unique_ptr<StalledDisk> stall =
        stallKeepOf(screen, QStringLiteral("Kept before. Then the disk stalls."), 60000);
    const QString typed = typeAtEnd(screen, QStringLiteral(" Typed before leaving."));

    DialogDriver told;
    const int boundMs = ProgramEnd::exitWaitMs + 10000;
    if (way == QLatin1String("end"))
        told.clickButton(QStringLiteral("YES"));
    QString question;
    if (answer == QLatin1String("leave")) {
        told.run([&](QWidget *box) {
            question = DialogDriver::textOf(box);
            DialogDriver::findButton(box, QStringLiteral("btnOk"))->click();
        });
    } else {
        told.pressKeys({Qt::Key_Return}, boundMs);
    }
    QElapsedTimer asked;
    asked.start();
    // The window's close of the last screen may end the program too.
    QVERIFY(runInEventLoop(
                [&] {
                    if (way == QLatin1String("end"))
                        namedButton(screen, "endButton")->click();
                    else
                        QCoreApplication::postEvent(screen->windowHandle(), new QCloseEvent);
                },
                [&] { return told.isIdle() && !QApplication::activeModalWidget(); },
                10 * ProgramEnd::exitWaitMs)
            != LoopEnd::Failed);
    QVERIFY2(!told.hasFailed(), qPrintable(told.failure()));
    // The list End leads to, which cannot read the records while the stalled
    // keep holds the file whole, says so on itself, in no box
    // (stalledDiskEndLeaveTellsTruth).
    QCOMPARE(told.handledCount(), way == QLatin1String("end") ? 2 : 1);
    if (answer != QLatin1String("leave"))
        question = told.dialogText();
    QCOMPARE(question,
             QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(EssayFlow::keepStuckReason()));
    // Not before the bound: the keep could still have ended.
    QVERIFY2(asked.elapsed() >= ProgramEnd::exitWaitMs - 1000, qPrintable(QString::number(asked.elapsed())));
    if (answer == QLatin1String("leave")) {
        QTRY_VERIFY(!screen || !screen->isVisible());
        if (way == QLatin1String("end"))
            QCOMPARE(openScreenClasses(), QStringList{QStringLiteral("test_list")});
    } else {
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(screen->essayText(), typed);
        QVERIFY(!editor(screen)->isReadOnly());
        auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
        QCOMPARE(notice->text(), EssayFlow::keepFailureNotice(EssayFlow::keepStuckReason()));
    }
    stall->release();
    EssayDraftKeeper::finish();
}

void tst_essay::stalledDiskEndLeaveTellsTruth_data()
{
    addEssayEndRows();
}

// End, YES while a keep is stuck in a disk that does not answer, with more
// typed since; asked at the end's bound, the candidate leaves without the
// text. The last try to keep it is the only wait of the screen's thread
// after that: the screen End opens does not wait for the file the
// program's own save holds. It shows itself without rows and says why on
// itself, in no box and blaming no other program; once the disk answers it
// reads its rows by itself, and the text typed is kept after all.
void tst_essay::stalledDiskEndLeaveTellsTruth()
{
    QFETCH(QString, kind);
    QFETCH(QString, origin);
    QFETCH(QString, nextScreen);
    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, origin);
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before.")));
    const std::unique_ptr<StalledDisk> stall =
        stallKeepOf(screen, QStringLiteral("Kept before. Then the disk stalls."), 60000);
    const QString typed = typeAtEnd(screen, QStringLiteral(" Typed before leaving."));

    DialogDriver told;
    const int boundMs = ProgramEnd::exitWaitMs + 10000;
    told.clickButton(QStringLiteral("YES"));
    told.clickButton(QStringLiteral("btnOk"));
    QStringList said;
    connect(&told, &DialogDriver::dialogHandled, this, [&] { said << told.dialogText(); });
    DebugCapture capture;
    // Every box is answered or fails the test with its words.
    QVERIFY(survivesInEventLoop([&] { namedButton(screen, "endButton")->click(); },
                                [&] { return told.isIdle() && (!screen || !screen->isVisible()); },
                                boundMs + 10000));
    QVERIFY2(!told.hasFailed(), qPrintable(told.failure()));
    QCOMPARE(said.size(), 2);
    QCOMPARE(said.at(1),
             QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(EssayFlow::keepStuckReason()));
    QCOMPARE(openScreenClasses(), QStringList{nextScreen});
    QCOMPARE(stall->heldCount(), 1); // the keep is still stuck

    // The screen opened met the held file and waited for it nowhere.
    QVERIFY(heldFileFailuresIn(capture) >= 1);
    QCOMPARE(busyWaitsIn(capture), 0);
    QWidget *next = openScreens().value(0);
    auto *rows = next->findChild<ListTableView *>();
    QVERIFY(rows);
    QCOMPARE(rowCountOf(rows), 0);
    auto *notice = next->findChild<QLabel *>(QStringLiteral("ownSaveNoticeLabel"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), OwnSaveWaitNotice::text());
    QVERIFY(!notice->text().contains(QStringLiteral("另一个程序")));

    // The disk answers: the rows come without a press, and nothing is said.
    stall->release();
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 30000);
    if (nextScreen == QLatin1String("test_list"))
        QCOMPARE(rowCountOf(rows), 2);
    QVERIFY(!QApplication::activeModalWidget());
    // "Leave" handed the text over once more: kept once the disk answered.
    EssayDraftKeeper::finish();
    QCOMPARE(draftRow(paperOne.testId).essay, typed);
}

void tst_essay::questionTellsLatestKeep_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way"); // "end", "close" or "menu" (退出)
    QTest::newRow("order 1, End") << "1"
                                  << "end";
    QTest::newRow("order 2, the close") << "2"
                                        << "close";
    QTest::newRow("order 3, 退出") << "3"
                                   << "menu";
}

// The question to leave tells what the latest keep met, never an earlier
// reason: asked while another program holds the record file, it says so;
// that program lets go, but the folder can no longer be written, and the
// keep made while the question is open fails for that: the open question
// says so instead. The candidate who stays is told the same on the screen,
// and the text is kept once the folder can be written again.
void tst_essay::questionTellsLatestKeep()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    shortenBusyWait();
    const int position = kind == QLatin1String("1") ? 1 : 80;
    QPointer<test_xiezuo> screen = openEssay(kind, position, QStringLiteral("test_List"));
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before.")));

    auto holder =
        std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 120000);
    QVERIFY(holder->isHolding());
    const QString typed = typeAtEnd(screen, QStringLiteral(" Typed while the file is held."));
    const QString heldReason = RecordWrite::failed(RecordFailure::Busy).reason;
    const QString readOnlyReason = recordFailureText(RecordFailure::ReadOnly);
    const QString folder = QFileInfo(AppConfig::recordDbPath).absolutePath();

    std::unique_ptr<ReadOnlyFolder> readOnly;
    bool writable = true;
    QString askedFirst;
    QString askedThen;
    DialogDriver driver;
    if (way == QLatin1String("end"))
        driver.clickButton(QStringLiteral("YES"));
    const int waitMs = 30000;
    driver.run([&](QWidget *box) {
        askedFirst = DialogDriver::textOf(box);
        readOnly = std::make_unique<ReadOnlyFolder>(folder);
        writable = !readOnly->isActive();
        if (writable)
            return;
        holder->release();
        // The next keep finds the file free and the folder refusing it.
        const QString readOnlyQuestion =
            QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(readOnlyReason);
        if (!QTest::qWaitFor([&] { return DialogDriver::textOf(box) == readOnlyQuestion; }, waitMs))
            qWarning() << "the open question kept its earlier words";
        askedThen = DialogDriver::textOf(box);
        DialogDriver::findButton(box, QStringLiteral("btnCancel"))->click();
    });
    const auto answered = [&] { return driver.isIdle() && !QApplication::activeModalWidget(); };
    if (way == QLatin1String("menu")) {
        QCOMPARE(menuExit(screen, {}, answered, waitMs), 42);
    } else {
        QVERIFY(survivesInEventLoop(
            [&] {
                if (way == QLatin1String("end"))
                    namedButton(screen, "endButton")->click();
                else
                    QCoreApplication::postEvent(screen->windowHandle(), new QCloseEvent);
            },
            answered, waitMs));
    }
    if (writable) {
        // The question came; with nothing the folder refuses it stays open.
        holder.reset();
        QSKIP("this process can write into a read-only folder");
    }
    QVERIFY2(!driver.hasFailed(), qPrintable(driver.failure()));
    QCOMPARE(askedFirst, QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(heldReason));
    QCOMPARE(askedThen, QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(readOnlyReason));

    // Stayed, and told why on the screen, with the text and its keys.
    QVERIFY(screen && screen->isVisible());
    QCOMPARE(screen->essayText(), typed);
    QVERIFY(!editor(screen)->isReadOnly());
    auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), EssayFlow::keepFailureNotice(readOnlyReason));

    // The folder can be written again: the text is kept and nothing is said.
    readOnly.reset();
    QTRY_COMPARE_WITH_TIMEOUT(draftRow(paperOne.testId).essay, typed, 10000);
    QTRY_VERIFY(!notice->isVisible());
}

void tst_essay::boundQuestionNamesWhatHoldsTheKeep_data()
{
    QTest::addColumn<QString>("holder");
    QTest::newRow("another program holds the record file") << "another program";
    QTest::newRow("the disk does not answer") << "stalled disk";
}

// End while the keep of what is written is held up past the end's bound:
// the question says from its first words what holds it up. A keep that
// waits for a file another program holds (here behind the keeper's reads
// of another paper, which wait for it first, so that the essay's keeps are
// still under way at the bound) names that file; only a keep stuck with
// nothing holding the file, in a disk that does not answer, is told as
// stuck. The candidate who stays is told the same on the screen, and the
// text is kept once the file is free.
void tst_essay::boundQuestionNamesWhatHoldsTheKeep()
{
    QFETCH(QString, holder);
    QPointer<test_xiezuo> screen = openEssay(QStringLiteral("3"), 80, QStringLiteral("test_List"));
    QVERIFY(keepEssay(screen, QStringLiteral("Kept before.")));
    std::unique_ptr<RecordFileHolder> other;
    std::unique_ptr<StalledDisk> stall;
    QString reason;
    if (holder == QLatin1String("another program")) {
        other = std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 120000);
        QVERIFY(other->isHolding());
        // Each waits the keeper's whole wait: three last past the bound.
        for (int read = 0; read < 3; ++read)
            EssayDraftKeeper::read(paperTwo.testId, this, [](const EssayDraftRead &) {});
        reason = RecordWrite::failed(RecordFailure::Busy).reason;
    } else {
        stall = stallKeepOf(screen, QStringLiteral("Kept before. Then the disk stalls."), 60000);
        reason = EssayFlow::keepStuckReason();
    }
    const QString typed = typeAtEnd(screen, QStringLiteral(" Typed before leaving."));

    DialogDriver told;
    told.clickButton(QStringLiteral("YES"));
    QString firstWords;
    told.run([&](QWidget *box) {
        firstWords = DialogDriver::textOf(box);
        DialogDriver::findButton(box, QStringLiteral("btnCancel"))->click();
    });
    auto *notice = screen->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
    QElapsedTimer asked;
    asked.start();
    const bool stayed = survivesInEventLoop([&] { namedButton(screen, "endButton")->click(); },
                                            [&] {
                                                return told.isIdle() && !QApplication::activeModalWidget()
                                                       && notice->isVisible();
                                            },
                                            10 * ProgramEnd::exitWaitMs);
    const qint64 askedAfterMs = asked.elapsed();
    const QString noticeShown = notice->text();
    if (stall)
        stall->release();
    other.reset();
    QVERIFY(stayed);
    QVERIFY2(!told.hasFailed(), qPrintable(told.failure()));
    QCOMPARE(told.handledCount(), 2);
    QCOMPARE(firstWords, QStringLiteral("询问\n") + EssayFlow::leaveUnkeptQuestion(reason));
    // Not before the bound: the keep could still have ended.
    QVERIFY2(askedAfterMs >= ProgramEnd::exitWaitMs - 1000, qPrintable(QString::number(askedAfterMs)));
    QVERIFY(screen && screen->isVisible());
    QCOMPARE(screen->essayText(), typed);
    QCOMPARE(noticeShown, EssayFlow::keepFailureNotice(reason));

    // Free again: what is written is kept at the screen's pace.
    QTRY_COMPARE_WITH_TIMEOUT(draftRow(paperOne.testId).essay, typed, 30000);
    EssayDraftKeeper::finish();
}

void tst_essay::screenshot()
{
    // A picture of the running screen for a look by eye (not compared).
    const QByteArray folder = qgetenv("ZELK_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("set ZELK_SCREENSHOT_DIR to keep screenshots");
    for (const bool viewing : {false, true}) {
        QPointer<test_xiezuo> screen =
            viewing
                ? openEssay(QStringLiteral("2"), 80, QStringLiteral("test_Pingfen"), QStringLiteral("test"))
                : openEssay(QStringLiteral("1"), 1, QStringLiteral("test_List"));
        screen->setWindowState(Qt::WindowNoState);
        screen->resize(UiState::screenWidth, UiState::screenHeight);
        QApplication::processEvents();
        const QString name =
            QString::fromLocal8Bit(folder)
            + (viewing ? QStringLiteral("/essay_viewing.png") : QStringLiteral("/essay.png"));
        QVERIFY(screen->grab().save(name));
        if (!viewing) {
            DialogDriver driver;
            driver.run([folder](QWidget *dialog) {
                dialog->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/essay_confirm.png"));
                DialogDriver::findButton(dialog, QStringLiteral("NO"))->click();
            });
            namedButton(screen, "nextButton")->click();
            QVERIFY(driver.hasHandled());
        }
        screen->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QTEST_MAIN(tst_essay)
#include "tst_essay.moc"
