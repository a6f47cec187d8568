#include <QtTest>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>

#include "mocktest/essayscreen.h"
#include "mocktest/examrunner.h"
#include "mocktest/paperlist.h"
#include "platform/servicerequest.h"
#include "platform/servicesettings.h"
#include "platform/sqlitecipherdriver.h"
#include "question/questionview.h"
#include "rules/essayflow.h"
#include "rules/sectionflow.h"
#include "store/appconfig.h"
#include "store/essaydraftstore.h"
#include "store/examsession.h"
#include "store/paperstore.h"
#include "store/questionrecord.h"
#include "store/questionstore.h"
#include "store/recorddatabase.h"
#include "store/recordstall.h"
#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/filesizelimit.h"
#include "support/fixturebuilder.h"
#include "support/heldrecordfile.h"
#include "support/listviewdriver.h"
#include "support/localhttpserver.h"
#include "support/paperdriver.h"
#include "support/processrecords.h"
#include "support/readonlyfolder.h"
#include "support/recordfileholder.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"
#include "ui/messagebox.h"
#include "ui/navigation.h"
#include "ui/uistate.h"

#include <memory>

#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const char childModeVariable[] = "ZELK_RUNNER_CHILD";
const char sectionStartChildVariable[] = "ZELK_SECTION_START_CHILD";
const char essayLeftChildVariable[] = "ZELK_ESSAY_LEFT_CHILD";
// The seconds left on a section's clock once the walking child has spent
// time on it, and on the essay's clock when the child leaves the essay.
const int sectionSecondsLeft = 777;
const int essaySecondsLeft = 100;
// What the child types into the essay, in two goes.
const char essayTypedFirst[] = "Kept as it was typed. ";
const char essayTypedSecond[] = "And the second sentence, too.";
// The seconds a section before the one the child walks to has left.
const int staleSeconds = 500;

QString selectedIconPath()
{
    return QStringLiteral(":/image/radio_selected.png");
}

QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(30, 30).toImage();
}

bool isSelected(QPushButton *button)
{
    return button && iconImage(button->icon()) == iconImage(QIcon(selectedIconPath()));
}

QPushButton *button(QWidget *runner, const QString &name)
{
    return part<QPushButton>(runner, name);
}
QLabel *label(QWidget *runner, const QString &name)
{
    return part<QLabel>(runner, name);
}

// The visible top-level windows of one class.
QList<QWidget *> visibleWindows(const char *className)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->inherits(className))
            found << w;
    }
    return found;
}

// The answer the runner's controls hold, as Next would store it: the letter
// chosen, or the Integrated Reasoning choices joined.
QString shownAnswer(QWidget *runner)
{
    auto *view = runner ? runner->findChild<QuestionView *>() : nullptr;
    return view ? view->answer() : QString();
}

// An Integrated Reasoning question's own sources, and its own table's
// texts, held in its question text where it has no passage group.
const char ownSources[] = "#Email#<p>First source</p>#Memo#<p>Second source</p>";
const char ownTableTexts[] = "IR-04#<p>Text above the table</p>##<p>Text below it</p>";

// Clicks Next and answers the confirmation with YES; true when a dialog was
// there to answer.
bool confirmNext(QWidget *runner)
{
    DialogDriver driver;
    driver.clickButton("YES");
    button(runner, "nextButton")->click();
    return driver.hasHandled();
}

// A Quit posted by Qt when the last window closes is recorded and dropped,
// so a test can see that a hand-over would have ended the program.
class QuitWatch : public QObject
{
public:
    QuitWatch() { qApp->installEventFilter(this); }
    ~QuitWatch() override { qApp->removeEventFilter(this); }
    bool quitRequested = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit) {
            quitRequested = true;
            return true;
        }
        return false;
    }
};

} // namespace

class tst_runner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Window, loading and rendering
    void loading_data();
    void loading();
    void clockAtStart_data();
    void clockAtStart();
    void bookOriginRunsWithoutClock();
    void rendersEachLayout_data();
    void rendersEachLayout();
    void optionRowsStayInOrder();
    void imagePathsRewritten();
    void passageWithoutTextHidesPassageSide();
    void malformedIrTextsShowEmpty();
    void tableSortsNumbersByValue();
    void wheelNeverChangesADropDown_data();
    void wheelNeverChangesADropDown();
    void sourceTabsSwitchSources();
    void irControlsComposeAnswers_data();
    void irControlsComposeAnswers();
    void storedIrAnswersShownBack();
    void selectionChannel();
    void calculatorOpensModally();
    void helpAndRightClickMenu();
    void missingQuestionShowsEmptyAndWritesNothing();
    void heldQuestionNeitherSkippedNorStored();
    void headerEscapesPaperName();

    // Answering, Next and section ends
    void optionClicksRecordAndCountWrong_data();
    void optionClicksRecordAndCountWrong();
    void irAnswersJudgedByTheOneCheck_data();
    void irAnswersJudgedByTheOneCheck();
    void nextRefusedWithoutAnswer();
    void nextConfirmation_data();
    void nextConfirmation();
    void nextStoresQuestionTime();
    void answerAndNextStoreSecondsLeft();
    void nextKeepsItsWritesTogether();
    void heldPressWaitsOnce_data();
    void heldPressWaitsOnce();
    void laterPressInProgramLoopWaitsAgain_data();
    void laterPressInProgramLoopWaitsAgain();
    void nextAgainTakesShownAnswer_data();
    void nextAgainTakesShownAnswer();
    void failureKeepsTheQuestionShown_data();
    void failureKeepsTheQuestionShown();
    void heldOpeningTakesNoTime_data();
    void heldOpeningTakesNoTime();
    void unreadDataTableTold();
    void wholePaperInEachOrder_data();
    void wholePaperInEachOrder();
    void wholePaperLeavesNoScreenBehind();
    void uploadOncePerSectionType();
    void unreadSectionAnswersSendNothing();
    void uploadBodyKeepsAnswersAsWritten();
    void uploadWithoutServiceAddress();
    void hiddenRunnerStopsTimers();
    void answersSurviveKill();
    void sectionStartSurvivesKill_data();
    void sectionStartSurvivesKill();
    void essayKeptAcrossLeaving_data();
    void essayKeptAcrossLeaving();
    void handedInEssaySurvivesKill_data();
    void handedInEssaySurvivesKill();

    // Leaving, clock and pause
    void endReturnsToOrigin_data();
    void endReturnsToOrigin();
    void endNoChangesNothing();
    void closingKeepsSeconds();
    void endOnHeldFileWaitsOnce();
    void clockTicks_data();
    void clockTicks();
    void clockToggle();
    void pauseStopsOnlySectionClock();
    void timeOutOpensOneBox();
    void runnerGoneWhileTimeOutBoxWaits();

    // Pictures for a look at the layouts (only with ZELK_SCREENSHOT_DIR set).
    void screenshots();

private:
    FixtureBuilder::Paper makePaper(
        const FixtureBuilder::PaperOptions &options = FixtureBuilder::PaperOptions());
    test *openRunner(const FixtureBuilder::Paper &paper, const QString &kind, int position,
                     const QString &origin = QStringLiteral("test_List"));
    QuestionRecord row(int answerId);
    PaperRow paperRow(int testId);
    // A paper for the essay's child: in orders "2" and "3" its Quantitative
    // and Verbal questions are done, with seconds left of their own.
    FixtureBuilder::Paper makeEssayPaper(const QString &kind);
    // The essay's child (runEssayLeftChild) run on `paper`, leaving by `way`.
    struct ChildEnd
    {
        bool finished = false;
        QProcess::ExitStatus status = QProcess::NormalExit;
        int exitCode = 0;
        QByteArray output; // its standard output
        QByteArray said;   // that and its standard error
    };
    ChildEnd runEssayChild(const FixtureBuilder::Paper &paper, const QString &way);

    std::unique_ptr<TestEnvironment> env;
    QString bankPath;
    int bankCount = 0;
};

void tst_runner::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    env = std::make_unique<TestEnvironment>();
    QVERIFY(env->isValid());
    UiState::screenWidth = 1366;
    UiState::screenHeight = 768;
    AppConfig::appDir = env->workFolder();
    AppConfig::dbPassPhrase = env->passPhrase();
    QVERIFY2(!QIcon(selectedIconPath()).pixmap(30, 30).isNull(), "option icons are resources");
    QVERIFY(iconImage(QIcon(selectedIconPath())) != iconImage(QIcon(":/image/radio_normal.png")));
}

void tst_runner::init()
{
    resetProcessRecords();
    // Every test gets a bank of its own.
    bankPath = env->makeFolder(QStringLiteral("bank%1").arg(++bankCount)) + QStringLiteral("/ZELK.db");
    AppConfig::recordDbPath = bankPath;
    ExamSession::postedSections.clear();
    ExamSession::listOrigin = QStringLiteral("test_List");
    ServiceSettings::setMakerServiceBase(QString());
}

void tst_runner::cleanup()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog *>(w) && !w->parentWidget())
            windows << w;
    }
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    closeRecordDatabase();
}

FixtureBuilder::Paper tst_runner::makePaper(const FixtureBuilder::PaperOptions &options)
{
    FixtureBuilder bank(bankPath, env->passPhrase());
    const FixtureBuilder::Paper paper = bank.addPaper(QStringLiteral("Paper A"), options);
    if (!bank.ok())
        qWarning() << "fixture:" << bank.error();
    bank.close();
    return paper;
}

test *tst_runner::openRunner(const FixtureBuilder::Paper &paper, const QString &kind, int position,
                             const QString &origin)
{
    pointAtPaper(paper.testId, QStringLiteral("Paper A"), kind, position);
    ExamSession::listOrigin = origin;
    auto *runner = new test(nullptr);
    runner->show();
    return runner;
}

QuestionRecord tst_runner::row(int answerId)
{
    connectRecordDatabase();
    return QuestionStore::loadQuestionByAnswerId(QuestionTable::Mock, answerId).value_or(QuestionRecord());
}

PaperRow tst_runner::paperRow(int testId)
{
    connectRecordDatabase();
    return PaperStore::loadPaper(testId).value_or(PaperRow());
}

FixtureBuilder::Paper tst_runner::makeEssayPaper(const QString &kind)
{
    FixtureBuilder::PaperOptions options;
    options.testKind = kind;
    if (kind != "1") {
        options.testDate = "600";
        for (int n = 14; n <= 80; ++n)
            options.questions.insert(n, {{"PersonalAnswer", "B"}, {"Answered", "已做"}});
    }
    return makePaper(options);
}

tst_runner::ChildEnd tst_runner::runEssayChild(const FixtureBuilder::Paper &paper, const QString &way)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(essayLeftChildVariable,
                       QString("%1|%2|%3|%4").arg(bankPath).arg(paper.testId).arg(env->passPhrase(), way));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    ChildEnd end;
    end.finished = child.waitForStarted() && child.waitForFinished(90000);
    end.status = child.exitStatus();
    end.exitCode = child.exitCode();
    end.output = child.readAllStandardOutput();
    end.said = end.output + child.readAllStandardError();
    return end;
}

// ------------------------------------------------ loading and rendering

void tst_runner::loading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("questionNumber");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("calculator");
    QTest::newRow("1: first IR") << "1" << 2 << 2 << "IR"
                                 << "Location 1 of 12"
                                 << "--IR" << true;
    QTest::newRow("1: third verbal") << "1" << 47 << 47 << "Reading"
                                     << "Location 3 of 36"
                                     << "--Verbal" << false;
    QTest::newRow("2: first verbal") << "2" << 1 << 45 << "Reading"
                                     << "Location 1 of 36"
                                     << "--Verbal" << false;
    QTest::newRow("2: first quant") << "2" << 37 << 14 << "Math"
                                    << "Location 1 of 31"
                                    << "--Quantitative" << true;
    QTest::newRow("3: first IR") << "3" << 68 << 2 << "IR"
                                 << "Location 1 of 12"
                                 << "--IR" << true;
    QTest::newRow("3: fifth quant") << "3" << 5 << 18 << "Math"
                                    << "Location 5 of 31"
                                    << "--Quantitative" << true;
}

void tst_runner::loading()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    QFETCH(int, questionNumber);
    QFETCH(QString, section);
    QFETCH(QString, location);
    QFETCH(QString, header);
    QFETCH(bool, calculator);

    FixtureBuilder::PaperOptions options;
    options.questions[questionNumber] = {{"PersonalAnswer", section == "IR" ? "Y;N;Y" : "C"}};
    const FixtureBuilder::Paper paper = makePaper(options);
    QVERIFY(row(paper.answerIds[questionNumber]).answered.isEmpty());

    test *runner = openRunner(paper, kind, position);
    QVERIFY(runner->hasQuestion());
    QCOMPARE(currentQuestion.answerId, paper.answerIds[questionNumber]);
    QCOMPARE(currentQuestion.rowQNumber, questionNumber);
    QCOMPARE(ExamSession::section, section);
    QCOMPARE(ExamSession::currentScreen, QString("test"));
    QCOMPARE(button(runner, "locationButton")->text(), location);
    QVERIFY(label(runner, "headerLabel")->text().contains("Paper A" + header));
    QCOMPARE(button(runner, "calculatorButton")->isVisible(), calculator);
    QCOMPARE(ExamSession::answerChosen, 1);
    if (section != "IR") {
        QVERIFY(isSelected(button(runner, "C")));
        QVERIFY(!isSelected(button(runner, "A")));
    }
    QCOMPARE(row(paper.answerIds[questionNumber]).answered, QString("已做"));
    // Only the question shown is marked.
    QVERIFY(row(paper.answerIds[questionNumber == 2 ? 3 : 2]).answered.isEmpty());
}

void tst_runner::clockAtStart_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("verbal") << 3899 << "Time Remaining 64:59";
    QTest::newRow("no leading zero") << 125 << "Time Remaining 2:5";
    QTest::newRow("zero") << 0 << "Time Remaining 0:0";
    QTest::newRow("ran out") << -1 << "Time Remaining 已超时";
}

void tst_runner::clockAtStart()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::clockSeconds = seconds;
    test *runner = openRunner(paper, "1", 14);
    QCOMPARE(button(runner, "clockButton")->text(), text);
    QVERIFY(part<QTimer>(runner, "sectionClockTimer")->isActive());
    QVERIFY(part<QTimer>(runner, "questionTimer")->isActive());
}

void tst_runner::bookOriginRunsWithoutClock()
{
    FixtureBuilder::PaperOptions options;
    options.testDate = "1500";
    const FixtureBuilder::Paper paper = makePaper(options);
    ExamSession::clockSeconds = 1799;
    for (const QString origin : {"test_Ctb", "test_Scb"}) {
        test *runner = openRunner(paper, "1", 20, origin);
        QVERIFY(!button(runner, "clockButton")->isVisible());
        QVERIFY(!part<QTimer>(runner, "sectionClockTimer")->isActive());
        QVERIFY(part<QTimer>(runner, "questionTimer")->isActive());
        QVERIFY(button(runner, "pauseButton")->isVisible());
        // A clock that does not run is not kept when the question opens.
        QCOMPARE(paperRow(paper.testId).testDate, QString("1500"));
        delete runner;
    }
}

void tst_runner::rendersEachLayout_data()
{
    QTest::addColumn<int>("questionNumber");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    const QStringList options{"A", "B", "C", "D", "E", "optionLabelA", "optionLabelE"};
    const QStringList yesNo{"Y1",
                            "N3",
                            "yesNoHeading1",
                            "yesNoHeading2",
                            "statementLabel1",
                            "statementLabel3"};
    const QStringList twoPart{"A1",
                              "E2",
                              "twoPartHeading1",
                              "twoPartHeading3",
                              "twoPartOptionLabelA",
                              "twoPartOptionLabelE"};
    const QStringList sixth{"F1", "F2", "twoPartOptionLabelF"};
    const QStringList table{"sortBox", "sortByLabel", "dataTable"};
    const QStringList tabs{"sourceTab1", "sourceTab2"};
    const QStringList drops{"dropDown1", "dropDown2", "dropDownLabel1", "dropDownLabel3"};
    QTest::newRow("IR-04 table") << 2
                                 << (yesNo + table
                                     + QStringList{"passageArea", "tableTextAbove", "tableTextBelow"})
                                 << (options + tabs + drops + twoPart + QStringList{"passageView"});
    QTest::newRow("IR-RC-01 sources") << 3 << (yesNo + tabs + QStringList{"passageArea", "passageView"})
                                      << (options + table + drops + twoPart);
    QTest::newRow("IR-05 drop-downs") << 4 << (drops + QStringList{"passageArea", "passageView"})
                                      << (options + yesNo + table + tabs + twoPart);
    QTest::newRow("IR-03 two-part") << 5 << (twoPart + QStringList{"passageArea", "passageView"})
                                    << (options + yesNo + table + tabs + drops + sixth);
    QTest::newRow("IR-06 two-part of six")
        << 6 << (twoPart + sixth + QStringList{"passageArea"}) << (options + yesNo + table + tabs + drops);
    QTest::newRow("IR-RC-02 options on sources")
        << 7 << (options + tabs + QStringList{"passageArea", "passageView"})
        << (yesNo + table + drops + twoPart);
    QTest::newRow("quant without passage")
        << 14 << (options + QStringList{"questionLabel"})
        << (yesNo + table + tabs + drops + twoPart + QStringList{"passageArea", "passageView"});
    QTest::newRow("reading with passage")
        << 51 << (options + QStringList{"questionLabel", "passageArea", "passageView"})
        << (yesNo + table + tabs + drops + twoPart);
}

void tst_runner::rendersEachLayout()
{
    QFETCH(int, questionNumber);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", questionNumber);
    QCOMPARE(currentQuestion.rowQNumber, questionNumber);
    for (const QString &name : shown) {
        QWidget *w = part<QWidget>(runner, name);
        QVERIFY2(w && w->isVisible(), qPrintable(name + " should be shown"));
    }
    for (const QString &name : hidden) {
        QWidget *w = part<QWidget>(runner, name);
        QVERIFY2(w && !w->isVisible(), qPrintable(name + " should be hidden"));
    }
}

void tst_runner::optionRowsStayInOrder()
{
    // IR-RC-02 right after an IR-06 that had the rows out, in one runner:
    // rows A to E are back at places 6 to 10, top to bottom.
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", 6);
    QCOMPARE(ExamSession::optionRowsDetached, 1);
    QVERIFY(!button(runner, "A")->isVisible());
    button(runner, "B1")->click();
    button(runner, "D2")->click();
    QVERIFY(confirmNext(runner));
    QCOMPARE(currentQuestion.rowQNumber, 7);
    QCOMPARE(ExamSession::optionRowsDetached, 0);
    QApplication::processEvents();
    int lastY = -1;
    for (const QString letter : {"A", "B", "C", "D", "E"}) {
        QPushButton *option = button(runner, letter);
        QVERIFY(option->isVisible());
        const int y = option->mapTo(runner, QPoint(0, 0)).y();
        QVERIFY2(y > lastY, qPrintable(letter));
        lastY = y;
    }
    QVERIFY(!button(runner, "B1")->isVisible());
}

void tst_runner::imagePathsRewritten()
{
    FixtureBuilder::PaperOptions options;
    options.questions[20] = {{"Question", "<p>See <img src=\"./resource/image/q20.png\"></p>"},
                             {"Answer_A", "<img src=\"./resource/image/a.png\">"}};
    const FixtureBuilder::Paper paper = makePaper(options);
    test *runner = openRunner(paper, "1", 20);
    const QString rewritten = AppConfig::appDir + "/resource/image/";
    QCOMPARE(currentQuestion.answerA, QString("<img src=\"" + rewritten + "a.png\">"));
    QVERIFY(label(runner, "questionLabel")->text().contains(rewritten + "q20.png"));
    QVERIFY(!label(runner, "optionLabelA")->text().contains("./resource/image/"));
}

void tst_runner::passageWithoutTextHidesPassageSide()
{
    FixtureBuilder bank(bankPath, env->passPhrase());
    const int markupOnly = bank.addPassage("<p> </p>");
    FixtureBuilder::PaperOptions options;
    options.questions[45] = {{"QuestionRefId", markupOnly}};
    options.questions[46] = {{"QuestionRefId", 9999}};
    const FixtureBuilder::Paper paper = bank.addPaper("Paper A", options);
    bank.close();

    test *runner = openRunner(paper, "1", 45);
    QVERIFY(!part<QWidget>(runner, "passageArea")->isVisible());
    delete runner;
    runner = openRunner(paper, "1", 46);
    QVERIFY(currentQuestion.passage.isEmpty());
    QVERIFY(!part<QWidget>(runner, "passageArea")->isVisible());
    QVERIFY(button(runner, "A")->isVisible());
}

void tst_runner::malformedIrTextsShowEmpty()
{
    FixtureBuilder bank(bankPath, env->passPhrase());
    const int shortPassage = bank.addPassage("only one part");
    FixtureBuilder::PaperOptions options;
    options.questions[2] = {{"QuestionRefId", shortPassage}, {"PersonalAnswer", "Y"}};           // IR-04
    options.questions[3] = {{"QuestionRefId", shortPassage}};                                    // IR-RC-01
    options.questions[4] = {{"Answer_D", "d"}, {"Answer_E", ""}, {"PersonalAnswer", "nothing"}}; // IR-05
    options.questions[5] = {{"Answer_A", "x"}, {"PersonalAnswer", "Z;"}};                        // IR-03
    const FixtureBuilder::Paper paper = bank.addPaper("Paper A", options);
    // A table whose data rows are short of cells.
    bank.exec("delete from TestContextIR where AnswerId = ?", {paper.answerIds[2]});
    bank.addIrRows(paper.answerIds[2], {{"c#1#Name", "c#2#Value", "c#3#Rank"}, {"Alpha", "12"}, {"Beta"}});
    bank.close();

    test *runner = openRunner(paper, "1", 2);
    auto *table = part<QTableWidget>(runner, "dataTable");
    QCOMPARE(table->columnCount(), 3);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, 1)->text(), QString());
    QCOMPARE(table->height(), 96);
    QVERIFY(!label(runner, "tableTextAbove")->isVisible());
    QCOMPARE(ExamSession::yesNoChoices.mid(0, 3), (QStringList{"Y", "", ""}));
    QVERIFY(isSelected(button(runner, "Y1")));
    QVERIFY(!isSelected(button(runner, "N2")));
    delete runner;

    runner = openRunner(paper, "1", 3);
    QCOMPARE(button(runner, "sourceTab1")->text(), QString());
    QCOMPARE(part<QTextBrowser>(runner, "passageView")->toPlainText(), QString());
    QMetaObject::invokeMethod(runner, "IR_RC_01_btn_2_clicked");
    QCOMPARE(part<QTextBrowser>(runner, "passageView")->toPlainText(), QString());
    delete runner;

    runner = openRunner(paper, "1", 4);
    QCOMPARE(part<QComboBox>(runner, "dropDown1")->count(), 0);
    QCOMPARE(part<QComboBox>(runner, "dropDown2")->count(), 0);
    delete runner;

    runner = openRunner(paper, "1", 5);
    QCOMPARE(label(runner, "twoPartHeading1")->text(), QString());
    QCOMPARE(ExamSession::twoPartChoices.mid(0, 2), (QStringList{"", ""}));
    QVERIFY(!button(runner, "F1")->isVisible());
}

void tst_runner::tableSortsNumbersByValue()
{
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", 2);
    auto *table = part<QTableWidget>(runner, "dataTable");
    auto *sortBox = part<QComboBox>(runner, "sortBox");
    QCOMPARE(sortBox->count(), 3);
    QCOMPARE(sortBox->itemText(1), QString("Value"));
    QCOMPARE(sortBox->currentIndex(), 0);
    QCOMPARE(table->height(), 4 * 32);
    auto column = [table](int c) {
        QStringList texts;
        for (int r = 0; r < table->rowCount(); ++r)
            texts << table->item(r, c)->text();
        return texts;
    };
    QCOMPARE(column(0), (QStringList{"Alpha", "Beta", "Gamma"})); // stored order
    sortBox->setCurrentIndex(1);
    QCOMPARE(column(1), (QStringList{"7", "9", "12"}));
    QCOMPARE(column(0), (QStringList{"Beta", "Gamma", "Alpha"}));
    sortBox->setCurrentIndex(2);
    QCOMPARE(column(2), (QStringList{"1", "2", "3"}));
    sortBox->setCurrentIndex(0);
    QCOMPARE(column(0), (QStringList{"Alpha", "Beta", "Gamma"}));
}

void tst_runner::wheelNeverChangesADropDown_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pane"); // the scroll area the box lies in
    QTest::addColumn<ChoiceUse>("use");
    const QVector<QPair<const char *, ChoiceUse>> uses{{"not used", ChoiceUse::NotUsed},
                                                       {"chosen from its list", ChoiceUse::FromList},
                                                       {"chosen with the keyboard", ChoiceUse::WithKeyboard}};
    for (const auto &use : uses) {
        QTest::addRow("IR-05 drop-down, %s", use.first) << 4 << "dropDown1"
                                                        << "questionArea" << use.second;
        QTest::addRow("IR-04 sort box, %s", use.first) << 2 << "sortBox"
                                                       << "passageArea" << use.second;
    }
}

// A wheel turned to read on, with the pointer over a drop-down, scrolls the
// pane and leaves the answer and the table's order alone, also right after
// the candidate chose in that drop-down and it still holds the keys; the
// keys go on choosing.
void tst_runner::wheelNeverChangesADropDown()
{
    QFETCH(int, position);
    QFETCH(QString, box);
    QFETCH(QString, pane);
    QFETCH(ChoiceUse, use);
    // Long texts below the boxes make both panes scroll.
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Line %1 of the text read on.").arg(i);
    FixtureBuilder::PaperOptions options;
    options.questions[4] = {{"PersonalAnswer", "raise;raise"}, {"Answer_C", lines.join("<br>")}};
    const FixtureBuilder::Paper paper = makePaper(options);
    {
        FixtureBuilder bank(bankPath, env->passPhrase());
        QVERIFY(bank.exec(QStringLiteral(
                              "update PassageContext set RefPassageContext = ? where QuestionRefId = ?"),
                          {QStringLiteral("IR-04#<p>Text above</p>##<p>%1</p>").arg(lines.join("<br>")),
                           paper.refIds[2]}));
    }
    test *runner = openRunner(paper, "1", position);
    QApplication::setActiveWindow(runner);
    QVERIFY(QTest::qWaitForWindowActive(runner));
    auto *combo = part<QComboBox>(runner, box);
    auto *area = part<QScrollArea>(runner, pane);
    auto *table = part<QTableWidget>(runner, "dataTable");
    QVERIFY(combo && area && table);
    const auto shown = [combo, table] {
        QStringList texts{combo->currentText()};
        for (int r = 0; r < table->rowCount(); ++r)
            texts << table->item(r, 0)->text();
        return texts.join(QLatin1Char(' '));
    };
    const QStringList faults = wheelOverChoiceFaults(combo, use, area, shown);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void tst_runner::sourceTabsSwitchSources()
{
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", 3);
    auto *view = part<QTextBrowser>(runner, "passageView");
    QCOMPARE(button(runner, "sourceTab1")->text(), QString("Email"));
    QCOMPARE(button(runner, "sourceTab2")->text(), QString("Memo"));
    QVERIFY(view->toPlainText().contains("First source of Q3"));
    const QString chosenStyle = button(runner, "sourceTab1")->styleSheet();
    button(runner, "sourceTab2")->click();
    QVERIFY(view->toPlainText().contains("Second source of Q3"));
    QCOMPARE(button(runner, "sourceTab2")->styleSheet(), chosenStyle);
    QVERIFY(button(runner, "sourceTab1")->styleSheet() != chosenStyle);
    button(runner, "sourceTab1")->click();
    QVERIFY(view->toPlainText().contains("First source of Q3"));
}

void tst_runner::irControlsComposeAnswers_data()
{
    QTest::addColumn<int>("questionNumber");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("composite");
    QTest::newRow("two-part, column 1 changed") << 5 << QStringList{"C1", "E1", "B2"} << "E;B";
    QTest::newRow("two-part, column 1 only") << 5 << QStringList{"D1"} << "D";
    QTest::newRow("two-part, column 2 only") << 5 << QStringList{"A2"} << ";A";
    QTest::newRow("two-part of six, F") << 6 << QStringList{"F1", "A2"} << "F;A";
    QTest::newRow("yes/no with a gap") << 2 << QStringList{"Y1", "N3", "N1"} << "N;;N";
    QTest::newRow("yes/no complete") << 3 << QStringList{"Y1", "N2", "Y3"} << "Y;N;Y";
    QTest::newRow("yes/no first only") << 3 << QStringList{"N1"} << "N";
}

void tst_runner::irControlsComposeAnswers()
{
    QFETCH(int, questionNumber);
    QFETCH(QStringList, clicks);
    QFETCH(QString, composite);
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", questionNumber);
    for (const QString &name : clicks)
        button(runner, name)->click();
    const bool twoPart = questionNumber == 5 || questionNumber == 6;
    QCOMPARE(twoPart ? ExamSession::twoPartAnswer : ExamSession::yesNoAnswer, composite);
    // The last click in a column or statement is the one marked.
    QVERIFY(isSelected(button(runner, clicks.last())));
    if (clicks.first() == "C1")
        QVERIFY(!isSelected(button(runner, "C1")));
    // Nothing is written before Next.
    QVERIFY(row(paper.answerIds[questionNumber]).personalAnswer.isEmpty());
}

void tst_runner::storedIrAnswersShownBack()
{
    FixtureBuilder::PaperOptions options;
    options.questions[2] = {{"PersonalAnswer", "N;Y;N"}};
    options.questions[4] = {{"PersonalAnswer", "lower;keep"}};
    options.questions[6] = {{"PersonalAnswer", "B;F"}};
    options.questions[5] = {{"PersonalAnswer", "B;F"}};
    const FixtureBuilder::Paper paper = makePaper(options);

    test *runner = openRunner(paper, "1", 2);
    QVERIFY(isSelected(button(runner, "N1")) && isSelected(button(runner, "Y2"))
            && isSelected(button(runner, "N3")));
    QVERIFY(!isSelected(button(runner, "Y1")));
    QCOMPARE(ExamSession::yesNoAnswer, QString("N;Y;N"));
    // Next without a click stores the same answer again.
    QVERIFY(confirmNext(runner));
    QCOMPARE(row(paper.answerIds[2]).personalAnswer, QString("N;Y;N"));
    QCOMPARE(ExamSession::questionNumber, 3);
    delete runner;

    runner = openRunner(paper, "1", 4);
    QCOMPARE(part<QComboBox>(runner, "dropDown1")->currentText(), QString("lower"));
    QCOMPARE(part<QComboBox>(runner, "dropDown2")->currentText(), QString("keep"));
    delete runner;

    runner = openRunner(paper, "1", 6);
    QVERIFY(isSelected(button(runner, "B1")) && isSelected(button(runner, "F2")));
    QCOMPARE(ExamSession::twoPartAnswer, QString("B;F"));
    delete runner;

    runner = openRunner(paper, "1", 5); // five options: no F row
    QVERIFY(isSelected(button(runner, "B1")));
    QVERIFY(!isSelected(button(runner, "F2")));
    QCOMPARE(ExamSession::twoPartAnswer, QString("B"));
    delete runner;

    // An unanswered drop-down question shows both boxes empty.
    runner = openRunner(paper, "1", 4);
    delete runner;
    FixtureBuilder bank(bankPath, env->passPhrase());
    bank.setQuestion(paper.answerIds[4], {{"PersonalAnswer", ""}});
    bank.close();
    runner = openRunner(paper, "1", 4);
    QCOMPARE(part<QComboBox>(runner, "dropDown1")->currentText(), QString());
    QCOMPARE(part<QComboBox>(runner, "dropDown2")->currentText(), QString());
}

void tst_runner::selectionChannel()
{
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", 51);
    auto *view = part<QTextBrowser>(runner, "passageView");
    QSignalSpy spy(runner, &test::selectedsignal);

    QTextCursor cursor = view->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toString(), QString("Reading"));
    QCOMPARE(UiState::selectedText, QString("Reading"));

    cursor.clearSelection();
    cursor.setPosition(3);
    view->setTextCursor(cursor);
    QCOMPARE(spy.count(), 1);
    QVERIFY(UiState::selectedText.isEmpty());
}

void tst_runner::calculatorOpensModally()
{
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", 20);
    QPushButton *calculator = button(runner, "calculatorButton");
    QVERIFY(calculator->isVisible());
    QCOMPARE(calculator->text(), QString("  计算器  "));
    DialogDriver driver;
    bool modal = false;
    driver.run([&](QWidget *dialog) {
        modal = dialog->isModal() && QApplication::activeModalWidget() == dialog;
        dialog->close();
    });
    calculator->click();
    QVERIFY(driver.hasHandled());
    QCOMPARE(driver.dialogClass(), QString("Calculator"));
    QVERIFY(modal);
    QVERIFY(runner->isVisible());
}

void tst_runner::helpAndRightClickMenu()
{
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", 51);
    DialogDriver driver;
    driver.clickButton("Close");
    button(runner, "helpButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());
    QVERIFY(driver.dialogText().contains("注意：如果你没有做当前题目，你将不可以进入下一题"));

    auto *view = part<QTextBrowser>(runner, "passageView");
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    UiState::selectedText.clear();

    QCOMPARE(menuAfterPress(runner, Qt::RightButton), (QStringList{"关于", "退出"}));
    QCOMPARE(UiState::selectedText, QString("Reading"));
    QVERIFY(runner->isVisible());

    // A left click does nothing.
    QVERIFY(menuAfterPress(runner, Qt::LeftButton).isEmpty());
}

void tst_runner::headerEscapesPaperName()
{
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::testId = paper.testId;
    ExamSession::testName = QStringLiteral("<b>Tom & Jerry</b>");
    ExamSession::testKind = "1";
    ExamSession::activeOrder = defaultSectionOrders[0];
    ExamSession::position = 14;
    ExamSession::questionNumber = 14;
    auto *runner = new test(nullptr);
    runner->show();
    auto *header = label(runner, "headerLabel");
    QVERIFY(header->text().contains("&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;--Quantitative"));
    QVERIFY(!header->text().contains("<b>"));
}

void tst_runner::missingQuestionShowsEmptyAndWritesNothing()
{
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::testId = paper.testId;
    ExamSession::testKind = "1";
    ExamSession::activeOrder = defaultSectionOrders[0];
    ExamSession::position = 20;
    ExamSession::questionNumber = 99; // no such row
    auto *runner = new test(nullptr);
    runner->show();
    QVERIFY(!runner->hasQuestion());
    QCOMPARE(currentQuestion.answerId, 0);
    QVERIFY(!button(runner, "A")->isVisible());
    QVERIFY(label(runner, "questionLabel")->text().isEmpty());

    // A click writes nothing, and Next moves on without storing anything.
    runner->findChild<QPushButton *>("A")->click();
    button(runner, "nextButton")->click();
    QCOMPARE(ExamSession::position, 21);
    QCOMPARE(currentQuestion.rowQNumber, 21);
    for (int n = 1; n <= 80; ++n) {
        const QuestionRecord stored = row(paper.answerIds[n]);
        QVERIFY2(stored.personalAnswer.isEmpty() && stored.time == 0, qPrintable(QString::number(n)));
        if (n != 21)
            QVERIFY2(stored.answered.isEmpty(), qPrintable(QString::number(n)));
    }
}

// A question that cannot be read as the runner opens (another program
// holds the record file past the wait) is not a missing question: the
// candidate is told after one wait, Next neither confirms, moves on nor
// stores anything but reads it again, and once it can be read it shows
// at its place and is answered as any other.
void tst_runner::heldQuestionNeitherSkippedNorStored()
{
    const FixtureBuilder::Paper paper = makePaper();
    shortenBusyWait();
    const QStringList stored = recordFileContents();
    // Open, as the screen before the runner leaves it.
    connectRecordDatabase();
    QVERIFY(openRecordDatabase());
    QPointer<test> runner;
    {
        RecordFileHolder holder(bankPath, env->passPhrase(), 60000);
        QVERIFY(holder.isHolding());
        const QString told =
            QStringLiteral("错误\n")
            + recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read);
        DialogDriver opening;
        opening.clickButton(QStringLiteral("btnOk"));
        {
            DebugCapture capture;
            runner = openRunner(paper, "1", 31);
            QTRY_VERIFY(opening.hasHandled());
            QCOMPARE(busyWaitsIn(capture), 1);
        }
        QCOMPARE(opening.dialogText(), told);
        QVERIFY(runner->questionUnreadable());
        QVERIFY(!runner->hasQuestion());

        DialogDriver next;
        next.clickButton(QStringLiteral("btnOk"));
        button(runner, "nextButton")->click();
        QCOMPARE(next.handledCount(), 1);
        QCOMPARE(next.dialogText(), told);
        QCOMPARE(ExamSession::position, 31);
        QCOMPARE(ExamSession::questionNumber, 31);
    }
    QCOMPARE(recordFileContents(), stored);

    // Free again: Next reads the question and shows it where it was.
    button(runner, "nextButton")->click();
    QVERIFY(runner->hasQuestion());
    QVERIFY(!runner->questionUnreadable());
    QCOMPARE(ExamSession::position, 31);
    QCOMPARE(currentQuestion.rowQNumber, 31);
    QCOMPARE(row(paper.answerIds[31]).answered, QStringLiteral("已做"));
    QVERIFY(row(paper.answerIds[32]).answered.isEmpty());
}

// ------------------------------------------------ answering and Next

void tst_runner::optionClicksRecordAndCountWrong_data()
{
    QTest::addColumn<QString>("trueAnswer");
    QTest::addColumn<QString>("loadedWrong");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("wrong");
    QTest::newRow("right clears") << "C"
                                  << "2" << QStringList{"C"} << "";
    QTest::newRow("counts from loaded") << "A"
                                        << "1" << QStringList{"B", "D"} << "2";
    QTest::newRow("wrong then right") << "A"
                                      << "" << QStringList{"B", "A"} << "";
    QTest::newRow("case matters") << "c"
                                  << "" << QStringList{"C"} << "1";
    QTest::newRow("alternative accepted") << "B@C"
                                          << "3" << QStringList{"C"} << "";
    QTest::newRow("not a substring") << "AB"
                                     << "" << QStringList{"A"} << "1";
    QTest::newRow("loaded not a number") << "A"
                                         << "x" << QStringList{"E"} << "1";
    QTest::newRow("same option twice") << "A"
                                       << "" << QStringList{"B", "B"} << "1";
}

void tst_runner::optionClicksRecordAndCountWrong()
{
    QFETCH(QString, trueAnswer);
    QFETCH(QString, loadedWrong);
    QFETCH(QStringList, clicks);
    QFETCH(QString, wrong);
    FixtureBuilder::PaperOptions options;
    options.questions[20] = {{"TrueAnswer", trueAnswer}, {"Wrong", loadedWrong}};
    const FixtureBuilder::Paper paper = makePaper(options);
    test *runner = openRunner(paper, "1", 20);
    QCOMPARE(ExamSession::answerChosen, 0);
    for (const QString &letter : clicks)
        button(runner, letter)->click();
    QCOMPARE(ExamSession::answerChosen, 1);
    QVERIFY(isSelected(button(runner, clicks.last())));
    const QuestionRecord stored = row(paper.answerIds[20]);
    QCOMPARE(stored.personalAnswer, clicks.last());
    QCOMPARE(stored.answered, QString("已做"));
    QCOMPARE(stored.wrong, wrong);
}

void tst_runner::irAnswersJudgedByTheOneCheck_data()
{
    QTest::addColumn<int>("questionNumber");
    QTest::addColumn<QString>("trueAnswer");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("wrong");
    QTest::newRow("yes/no right") << 3 << "Y;N;Y" << QStringList{"Y1", "N2", "Y3"} << "Y;N;Y"
                                  << "";
    QTest::newRow("yes/no wrong") << 3 << "Y;N;Y" << QStringList{"Y1", "N2", "N3"} << "Y;N;N"
                                  << "1";
    QTest::newRow("yes/no inside a longer answer")
        << 3 << "Y;N;Y;Y" << QStringList{"Y1", "N2", "Y3"} << "Y;N;Y"
        << "1";
    QTest::newRow("two-part alternative") << 5 << "A;C@B;D" << QStringList{"B1", "D2"} << "B;D"
                                          << "";
    QTest::newRow("two-part wrong") << 5 << "B;D" << QStringList{"D1", "B2"} << "D;B"
                                    << "1";
    QTest::newRow("drop-downs right") << 4 << "lower;raise" << QStringList{"1", "0"} << "lower;raise"
                                      << "";
    QTest::newRow("drop-downs with a quote") << 4 << "x" << QStringList{"3", "0"} << "it's;raise"
                                             << "1";
}

void tst_runner::irAnswersJudgedByTheOneCheck()
{
    QFETCH(int, questionNumber);
    QFETCH(QString, trueAnswer);
    QFETCH(QStringList, clicks);
    QFETCH(QString, stored);
    QFETCH(QString, wrong);
    FixtureBuilder::PaperOptions options;
    options.questions[questionNumber] = {{"TrueAnswer", trueAnswer}};
    if (questionNumber == 4)
        options.questions[4].insert("Answer_D", "d#1#raise#lower#keep#it's");
    const FixtureBuilder::Paper paper = makePaper(options);
    test *runner = openRunner(paper, "1", questionNumber);
    if (questionNumber == 4) {
        part<QComboBox>(runner, "dropDown1")->setCurrentIndex(clicks.at(0).toInt());
        part<QComboBox>(runner, "dropDown2")->setCurrentIndex(clicks.at(1).toInt());
    } else {
        for (const QString &name : clicks)
            button(runner, name)->click();
    }
    QVERIFY(confirmNext(runner));
    const QuestionRecord after = row(paper.answerIds[questionNumber]);
    QCOMPARE(after.personalAnswer, stored);
    QCOMPARE(after.wrong, wrong);
    QCOMPARE(after.answered, QString("已做"));
}

void tst_runner::nextRefusedWithoutAnswer()
{
    const FixtureBuilder::Paper paper = makePaper();
    struct Case
    {
        int position;
        std::function<void(test *)> partial;
    };
    const QList<Case> cases{
        {20, [](test *) {}}, // options
        {3,
         [](test *r) {
             button(r, "Y1")->click();
             button(r, "N2")->click();
         }},                                                                       // two of three
        {5, [](test *r) { button(r, "A1")->click(); }},                            // one column
        {4, [](test *r) { part<QComboBox>(r, "dropDown1")->setCurrentIndex(0); }}, // one box
    };
    for (const Case &c : cases) {
        test *runner = openRunner(paper, "1", c.position);
        c.partial(runner);
        ExamSession::questionSeconds = 5;
        DialogDriver driver;
        driver.clickButton("OK");
        button(runner, "nextButton")->click();
        QVERIFY(driver.hasHandled());
        QVERIFY(driver.dialogText().contains("You cannot leave this question unanswered!"));
        QCOMPARE(ExamSession::position, c.position);
        QVERIFY(part<QTimer>(runner, "questionTimer")->isActive());
        QVERIFY(row(paper.answerIds[c.position]).personalAnswer.isEmpty());
        delete runner;
    }
}

void tst_runner::nextConfirmation_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("movesOn");
    QTest::newRow("YES") << "YES" << true;
    QTest::newRow("NO") << "NO" << false;
    QTest::newRow("Escape after an earlier YES") << "escape" << false;
    QTest::newRow("closed after an earlier YES") << "close" << false;
}

void tst_runner::nextConfirmation()
{
    QFETCH(QString, how);
    QFETCH(bool, movesOn);
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", 20);

    // An earlier YES on this runner must not decide the next confirmation.
    button(runner, "B")->click();
    QVERIFY(confirmNext(runner));
    QCOMPARE(ExamSession::position, 21);
    QCOMPARE(ExamSession::answerConfirmed, 1);

    button(runner, "C")->click();
    DialogDriver driver;
    if (how == "escape")
        driver.pressEscape();
    else if (how == "close")
        driver.closeWindow();
    else
        driver.clickButton(how);
    button(runner, "nextButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(!driver.hasFailed());
    QVERIFY(driver.dialogText().contains("Click YES to fonfirm your answer"));
    QCOMPARE(ExamSession::position, movesOn ? 22 : 21);
    QCOMPARE(currentQuestion.rowQNumber, movesOn ? 22 : 21);
    // The click stored the answer either way.
    QCOMPARE(row(paper.answerIds[21]).personalAnswer, QString("C"));
    QCOMPARE(part<QTimer>(runner, "questionTimer")->isActive(), true);
}

void tst_runner::nextStoresQuestionTime()
{
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", 20);
    QCOMPARE(ExamSession::questionSeconds, 0);
    part<QTimer>(runner, "questionTimer")->stop();
    ExamSession::questionSeconds = 42;
    button(runner, "A")->click();
    QVERIFY(confirmNext(runner));
    QCOMPARE(row(paper.answerIds[20]).time, 42);
    QCOMPARE(ExamSession::questionSeconds, 0);
    QVERIFY(part<QTimer>(runner, "questionTimer")->isActive());
    QCOMPARE(ExamSession::answerChosen, 0);
}

void tst_runner::answerAndNextStoreSecondsLeft()
{
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", 20);
    part<QTimer>(runner, "sectionClockTimer")->stop();
    ExamSession::clockSeconds = 1234;
    button(runner, "B")->click();
    QCOMPARE(paperRow(paper.testId).testDate, QString("1234"));
    ExamSession::clockSeconds = 1200;
    QVERIFY(confirmNext(runner));
    QCOMPARE(paperRow(paper.testId).testDate, QString("1200"));
    QCOMPARE(currentQuestion.rowQNumber, 21);
}

void tst_runner::nextKeepsItsWritesTogether()
{
    // A write that fails inside Next (here the seconds left, refused by a
    // trigger) takes the question's answer and time back with it.
    const FixtureBuilder::Paper paper = makePaper();
    {
        FixtureBuilder bank(bankPath, env->passPhrase());
        QVERIFY(bank.exec("create trigger refuseTestDate before update of TestDate on Test "
                          "when new.TestDate = '999' begin select raise(abort, 'refused'); end"));
        bank.close();
    }
    test *runner = openRunner(paper, "1", 2); // yes/no table question
    part<QTimer>(runner, "sectionClockTimer")->stop();
    part<QTimer>(runner, "questionTimer")->stop();
    ExamSession::questionSeconds = 42;
    ExamSession::clockSeconds = 999;
    for (const char *name : {"Y1", "N2", "Y3"})
        button(runner, name)->click();
    {
        // The failed Next says so and stays on the question.
        DialogDriver driver;
        driver.clickButton("YES");
        driver.clickButton("btnOk");
        button(runner, "nextButton")->click();
        QTRY_VERIFY(driver.isIdle());
        QCOMPARE(driver.handledCount(), 2);
        QVERIFY(driver.dialogText().contains(QStringLiteral("答案未能保存")));
        QCOMPARE(ExamSession::position, 2);
    }
    QuestionRecord stored = row(paper.answerIds[2]);
    QVERIFY(stored.personalAnswer.isEmpty());
    QCOMPARE(stored.time, 0);

    // The same Next with a seconds count the trigger lets through.
    ExamSession::clockSeconds = 998;
    test *second = openRunner(paper, "1", 2);
    part<QTimer>(second, "sectionClockTimer")->stop();
    part<QTimer>(second, "questionTimer")->stop();
    ExamSession::questionSeconds = 42;
    for (const char *name : {"Y1", "N2", "Y3"})
        button(second, name)->click();
    QVERIFY(confirmNext(second));
    stored = row(paper.answerIds[2]);
    QCOMPARE(stored.personalAnswer, QString("Y;N;Y"));
    QCOMPARE(stored.time, 42);
    QCOMPARE(paperRow(paper.testId).testDate, QString("998"));
}

void tst_runner::heldPressWaitsOnce_data()
{
    // On the paper walked to `position` in `kind`, with the question
    // answered first unless the press is the choice itself.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("press"); // "choice" or "next"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("nextScreen"); // empty: the next question in the runner
    QTest::addColumn<QString>("reportType");
    // The other program reads the file rather than writes it.
    QTest::addColumn<bool>("reading");
    QTest::newRow("1: a choice") << "1" << 20 << "choice"
                                 << "B"
                                 << ""
                                 << "" << false;
    QTest::newRow("1: Next") << "1" << 20 << "next"
                             << "B"
                             << ""
                             << "" << false;
    QTest::newRow("1: Next, the file read by another program") << "1" << 20 << "next"
                                                               << "B"
                                                               << ""
                                                               << "" << true;
    QTest::newRow("1: Integrated Reasoning Next") << "1" << 2 << "next"
                                                  << "Y;N;Y"
                                                  << ""
                                                  << "" << false;
    QTest::newRow("1: Integrated Reasoning ends") << "1" << 13 << "next"
                                                  << "B"
                                                  << "test_jieshao"
                                                  << "IR" << false;
    QTest::newRow("1: Quantitative ends") << "1" << 44 << "next"
                                          << "B"
                                          << "test_jieshao"
                                          << "math" << false;
    QTest::newRow("1: the paper's last Next") << "1" << 80 << "next"
                                              << "B"
                                              << "test_pingfen"
                                              << "reading" << false;
    QTest::newRow("2: Verbal ends") << "2" << 36 << "next"
                                    << "B"
                                    << "test_jieshao"
                                    << "reading" << false;
    QTest::newRow("2: Integrated Reasoning Next") << "2" << 70 << "next"
                                                  << "raise;lower"
                                                  << ""
                                                  << "" << false;
    QTest::newRow("2: on to the essay") << "2" << 79 << "next"
                                        << "B"
                                        << "test_xiezuo"
                                        << "IR" << false;
    QTest::newRow("3: Quantitative ends") << "3" << 31 << "next"
                                          << "B"
                                          << "test_jieshao"
                                          << "math" << false;
    QTest::newRow("3: on to the essay") << "3" << 79 << "next"
                                        << "B"
                                        << "test_xiezuo"
                                        << "IR" << false;
}

// A press on a record file another program holds waits for it once, at
// the start of its writes (never again at their commit), says so, and
// leaves the records and the screen as they were: nothing of the press's
// writes is kept, no report goes out, the answer stays shown. Once the file
// is free the same press does what a first one would.
void tst_runner::heldPressWaitsOnce()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    QFETCH(QString, press);
    QFETCH(QString, answer);
    QFETCH(QString, nextScreen);
    QFETCH(QString, reportType);
    QFETCH(bool, reading);

    FixtureBuilder::PaperOptions options;
    options.testKind = kind;
    const FixtureBuilder::Paper paper = makePaper(options);
    const std::unique_ptr<LocalHttpServer> server = startAnswerService();
    QVERIFY(server);
    shortenBusyWait();
    ExamSession::clockSeconds = 1500;
    QPointer<test> runner = openRunner(paper, kind, position);
    const int questionNumber = ExamSession::questionNumber;
    const bool choice = press == QLatin1String("choice");
    if (!choice)
        PaperDriver::answerQuestion(runner);
    QCOMPARE(shownAnswer(runner), choice ? QString() : answer);
    const QStringList stored = recordFileContents();
    {
        RecordFileHolder holder(bankPath, env->passPhrase(), 60000,
                                reading ? RecordFileHolder::Hold::Reading : RecordFileHolder::Hold::Writing);
        QVERIFY(holder.isHolding());
        DialogDriver driver;
        if (!choice)
            driver.clickButton(QStringLiteral("YES"));
        driver.clickButton(QStringLiteral("btnOk"));
        DebugCapture capture;
        if (choice)
            PaperDriver::answerQuestion(runner);
        else
            button(runner, "nextButton")->click();
        QTRY_VERIFY(driver.isIdle());
        QCOMPARE(busyWaitsIn(capture), 1);
        QVERIFY2(!capture.contains(QStringLiteral("Unable to commit")), "the writes waited again to commit");
        QCOMPARE(driver.handledCount(), choice ? 1 : 2);
        QCOMPARE(driver.dialogText(), answerNotSaved(RecordFailure::Busy));
        QVERIFY(runner && runner->isVisible());
        QCOMPARE(ExamSession::position, position);
        // A choice that was not kept is not shown; Next's answer stays.
        QCOMPARE(shownAnswer(runner), choice ? QString() : answer);
    }
    QCOMPARE(recordFileContents(), stored);
    QCOMPARE(server->requestCount(), 0);

    // Free again: the same press goes on as a first one would.
    if (choice) {
        PaperDriver::answerQuestion(runner);
        QCOMPARE(row(paper.answerIds[questionNumber]).personalAnswer, answer);
        QCOMPARE(shownAnswer(runner), answer);
        return;
    }
    QuitWatch quitWatch;
    runInEventLoop([&] { QVERIFY(confirmNext(runner)); });
    QVERIFY(!quitWatch.quitRequested);
    QCOMPARE(row(paper.answerIds[questionNumber]).personalAnswer, answer);
    QCOMPARE(ExamSession::position, position + 1);
    if (nextScreen.isEmpty()) {
        QVERIFY(runner->isVisible());
        QCOMPARE(row(paper.answerIds[ExamSession::questionNumber]).answered, QStringLiteral("已做"));
    } else {
        // Handed over: hidden, and gone once nothing needs it.
        QVERIFY(!runner || !runner->isVisible());
        QCOMPARE(visibleWindows(qPrintable(nextScreen)).size(), 1);
    }
    if (!reportType.isEmpty()) {
        QVERIFY(server->waitForRequests(1));
        QCOMPARE(server->lastRequest().formValue(QStringLiteral("type")), reportType);
        QVERIFY(server->lastRequest().formValue(QStringLiteral("content")).contains(":" + answer + "|"));
    }
}

void tst_runner::laterPressInProgramLoopWaitsAgain_data()
{
    QTest::addColumn<QString>("press"); // "choice" or "next", both times
    QTest::newRow("a choice, then the same choice") << "choice";
    QTest::newRow("Next, then Next again") << "next";
}

// Two presses on one question, one after the other inside the program's own
// event loop, as a candidate makes them. The first, on a record file another
// program holds past the wait, is told after one wait. The second comes while
// the file is held again: it waits for it as any first press does, and goes
// through once the other program lets go within the wait. Nothing of the
// first press's stall is left to the second.
void tst_runner::laterPressInProgramLoopWaitsAgain()
{
    QFETCH(QString, press);
    const bool choice = press == QLatin1String("choice");
    const FixtureBuilder::Paper paper = makePaper();
    // The second hold lets go well within the wait, even on a loaded machine.
    const int waitMs = 3000;
    const int secondHoldMs = 800;
    shortenBusyWait(waitMs);
    ExamSession::clockSeconds = 1500;
    QPointer<test> runner = openRunner(paper, "1", 20);
    const int questionNumber = ExamSession::questionNumber;
    if (!choice)
        PaperDriver::answerQuestion(runner);
    const QString answer = QStringLiteral("B");
    const auto pressOnce = [&] {
        if (choice)
            button(runner, answer)->click();
        else
            button(runner, "nextButton")->click();
    };

    auto held = std::make_unique<RecordFileHolder>(bankPath, env->passPhrase(), 60000);
    QVERIFY(held->isHolding());
    std::unique_ptr<RecordFileHolder> heldAgain;
    bool heldAtSecond = false;
    const auto holdAgain = [&] {
        heldAgain = std::make_unique<RecordFileHolder>(bankPath, env->passPhrase(), secondHoldMs);
        heldAtSecond = heldAgain->isHolding();
    };
    DialogDriver first;
    DialogDriver second;
    DebugCapture capture;
    int firstWaits = -1;
    int firstHeldFailures = -1;
    QuitWatch quitWatch;
    const int over = runPressesInEventLoop({
        {[&] {
             if (!choice)
                 first.clickButton(QStringLiteral("YES"));
             first.clickButton(QStringLiteral("btnOk"));
             pressOnce();
             firstWaits = busyWaitsIn(capture);
             firstHeldFailures = heldFileFailuresIn(capture);
             capture.clear();
         },
         {}},
        {[&] {
             held.reset();
             // Held again just before the press's writes begin: Next's come
             // once its confirmation is answered.
             if (choice)
                 holdAgain();
             else
                 second.run([&](QWidget *dialog) {
                     holdAgain();
                     DialogDriver::findButton(dialog, QStringLiteral("YES"))->click();
                 });
             // Only if the press fails, which it must not.
             second.clickButton(QStringLiteral("btnOk"));
             pressOnce();
             second.dropPendingSteps();
         },
         {}},
    });
    QCOMPARE(over, 2);
    QVERIFY(!quitWatch.quitRequested);
    QVERIFY(runner && runner->isVisible());

    QCOMPARE(firstWaits, 1);
    QCOMPARE(firstHeldFailures, 1);
    QCOMPARE(first.handledCount(), choice ? 1 : 2);
    QCOMPARE(first.dialogText(), answerNotSaved(RecordFailure::Busy));

    QVERIFY(heldAtSecond);
    QVERIFY2(heldFileFailuresIn(capture) == 0 && second.handledCount() == (choice ? 0 : 1),
             qPrintable(QStringLiteral("the second press did not wait: %1").arg(second.dialogText())));
    heldAgain.reset();
    QCOMPARE(row(paper.answerIds[questionNumber]).personalAnswer, answer);
    if (choice) {
        QCOMPARE(shownAnswer(runner), answer);
        QCOMPARE(ExamSession::position, 20);
    } else {
        QCOMPARE(ExamSession::position, 21);
        QCOMPARE(row(paper.answerIds[ExamSession::questionNumber]).answered, QStringLiteral("已做"));
    }
}

void tst_runner::nextAgainTakesShownAnswer_data()
{
    QTest::addColumn<QString>("failure"); // "held", "full disk" or "read-only folder"
    QTest::addColumn<int>("position");    // in order "1"
    QTest::addColumn<QString>("answer");
    const QList<QPair<int, QString>> questions = {{20, "B"}, {2, "Y;N;Y"}, {4, "raise;lower"}, {5, "B;D"}};
    const QStringList names = {"letter", "yes/no", "drop-downs", "two-part"};
    for (const QString failure : {"held", "full disk", "read-only folder"}) {
        for (int i = 0; i < questions.size(); ++i)
            QTest::addRow("%s: %s", qPrintable(failure), qPrintable(names.at(i)))
                << failure << questions.at(i).first << questions.at(i).second;
    }
}

// After a Next that could not be stored the question keeps the answer the
// candidate sees, and Next pressed again takes that answer: it asks to
// confirm it (never "unanswered"), stores it and moves on.
void tst_runner::nextAgainTakesShownAnswer()
{
    QFETCH(QString, failure);
    QFETCH(int, position);
    QFETCH(QString, answer);

    const FixtureBuilder::Paper paper = makePaper();
    shortenBusyWait();
    test *runner = openRunner(paper, "1", position);
    PaperDriver::answerQuestion(runner);
    QCOMPARE(shownAnswer(runner), answer);
    {
        std::unique_ptr<RecordFileHolder> holder;
        std::unique_ptr<FileSizeLimit> full;
        std::unique_ptr<ReadOnlyFolder> folder;
        // Whatever a file-size limit is taken for, the answer was not saved.
        RecordFailure expected = RecordFailure::Busy;
        bool reasonKnown = true;
        if (failure == QLatin1String("held")) {
            holder = std::make_unique<RecordFileHolder>(bankPath, env->passPhrase(), 60000);
            QVERIFY(holder->isHolding());
        } else if (failure == QLatin1String("full disk")) {
            full = std::make_unique<FileSizeLimit>(1000);
            QVERIFY(full->isActive());
            reasonKnown = false;
        } else {
            folder = std::make_unique<ReadOnlyFolder>(QFileInfo(bankPath).absolutePath());
            if (!folder->isActive())
                QSKIP("this process can write into a read-only folder");
            expected = RecordFailure::ReadOnly;
        }
        DialogDriver driver;
        driver.clickButton(QStringLiteral("YES"));
        driver.clickButton(QStringLiteral("btnOk"));
        button(runner, "nextButton")->click();
        QTRY_VERIFY(driver.isIdle());
        if (reasonKnown)
            QCOMPARE(driver.dialogText(), answerNotSaved(expected));
        else
            QVERIFY2(driver.dialogText().startsWith(QStringLiteral("错误\n答案未能保存")),
                     qPrintable(driver.dialogText()));
    }
    QCOMPARE(ExamSession::position, position);
    QCOMPARE(shownAnswer(runner), answer);

    DialogDriver again;
    again.clickButton(QStringLiteral("YES"));
    button(runner, "nextButton")->click();
    QTRY_VERIFY(again.isIdle());
    QCOMPARE(again.handledCount(), 1);
    QVERIFY2(again.dialogText().contains(QStringLiteral("fonfirm")), qPrintable(again.dialogText()));
    QCOMPARE(ExamSession::position, position + 1);
    QCOMPARE(row(paper.answerIds[position]).personalAnswer, answer);
}

void tst_runner::failureKeepsTheQuestionShown_data()
{
    // Each layout at its place in order "1", as the paper has it (with or
    // without a passage group), or with the passage given: "none" for an
    // Integrated Reasoning question that holds its own sources or table
    // texts in its question text, otherwise a passage group of its own.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("passage");  // empty: the paper's own
    QTest::addColumn<QString>("question"); // with "none": the question's text
    const QString sources = QLatin1String(ownSources);
    const QString tableTexts = QLatin1String(ownTableTexts);
    const QString prose = QStringLiteral("<p>A passage of its own.</p>");
    QTest::newRow("letters, no passage") << 14 << ""
                                         << "";
    QTest::newRow("letters on a passage") << 51 << ""
                                          << "";
    QTest::newRow("letters on a long passage")
        << 51 << QStringLiteral("<p>A passage the candidate scrolls through to its end.</p>").repeated(80)
        << "";
    QTest::newRow("IR-RC-02 on the sources' passage") << 7 << ""
                                                      << "";
    QTest::newRow("IR-RC-02 holding its own sources") << 7 << "none" << sources;
    QTest::newRow("IR-RC-01 on the sources' passage") << 3 << ""
                                                      << "";
    QTest::newRow("IR-RC-01 holding its own sources") << 3 << "none" << sources;
    QTest::newRow("IR-04 on the table's passage") << 2 << ""
                                                  << "";
    QTest::newRow("IR-04 holding its own table texts") << 2 << "none" << tableTexts;
    QTest::newRow("IR-05, no passage") << 4 << ""
                                       << "";
    QTest::newRow("IR-05 on a passage") << 4 << prose << "";
    QTest::newRow("IR-03, no passage") << 5 << ""
                                       << "";
    QTest::newRow("IR-03 on a passage") << 5 << prose << "";
    QTest::newRow("IR-06, no passage") << 6 << ""
                                       << "";
    QTest::newRow("IR-06 on a passage") << 6 << prose << "";
}

// A press whose answer could not be stored leaves the question as the
// candidate sees it: its texts, the source on show, the table's order,
// where the panes are scrolled, and the answer as it stands (a choice that
// was not kept is not shown as made; the choices entered before a Next stay).
// Pressed again once the file is free, the choice is kept and shown.
void tst_runner::failureKeepsTheQuestionShown()
{
    QFETCH(int, position);
    QFETCH(QString, passage);
    QFETCH(QString, question);

    const FixtureBuilder::Paper paper = makePaper();
    if (!passage.isEmpty()) {
        FixtureBuilder bank(bankPath, env->passPhrase());
        QVariantMap columns{{"QuestionRefId", passage == "none" ? 0 : bank.addPassage(passage)}};
        if (!question.isEmpty())
            columns.insert("Question", question);
        QVERIFY(bank.setQuestion(paper.answerIds[position], columns));
        QVERIFY2(bank.ok(), qPrintable(bank.error()));
        bank.close();
    }
    shortenBusyWait();
    test *runner = openRunner(paper, "1", position);
    QCOMPARE(currentQuestion.rowQNumber, position);
    auto *view = runner->findChild<QuestionView *>();
    QVERIFY(view);
    const bool choice = view->answerForm() == QuestionView::AnswerForm::Option;

    // Where the candidate has it: on the second source, the table sorted
    // by its second column, the panes scrolled half way, and the
    // choices of a layout that Next stores entered.
    if (QPushButton *tab = button(runner, "sourceTab2"); tab->isVisible())
        tab->click();
    if (auto *sort = part<QComboBox>(runner, "sortBox"); sort->isVisible())
        sort->setCurrentIndex(1);
    if (!choice)
        PaperDriver::answerQuestion(runner);
    QApplication::processEvents();
    for (QAbstractScrollArea *area : view->findChildren<QAbstractScrollArea *>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
    const QStringList before = shownQuestionParts(runner);
    // The question's own words are on show (in the passage pane where it
    // has no passage group), with the second source or the table's texts.
    const QString words = question.isEmpty() ? QStringLiteral("Question %1 of paper").arg(position)
                          : question == QLatin1String(ownSources) ? QStringLiteral("Second source")
                                                                  : QStringLiteral("Text above the table");
    QVERIFY2(!before.filter(QRegularExpression(" shown \".*" + QRegularExpression::escape(words))).isEmpty(),
             qPrintable(before.join('\n')));
    const QString answer = shownAnswer(runner);

    {
        RecordFileHolder holder(bankPath, env->passPhrase(), 60000);
        QVERIFY(holder.isHolding());
        DialogDriver driver;
        if (!choice)
            driver.clickButton(QStringLiteral("YES"));
        driver.clickButton(QStringLiteral("btnOk"));
        if (choice)
            button(runner, "B")->click();
        else
            button(runner, "nextButton")->click();
        QTRY_VERIFY(driver.isIdle());
        QCOMPARE(driver.dialogText(), answerNotSaved(RecordFailure::Busy));
    }
    QApplication::processEvents();
    QCOMPARE(ExamSession::position, position);
    const QStringList after = shownQuestionParts(runner);
    for (int i = 0; i < qMax(before.size(), after.size()); ++i)
        QCOMPARE(after.value(i), before.value(i));
    QCOMPARE(shownAnswer(runner), answer);
    if (choice)
        QCOMPARE(ExamSession::answerChosen, 0);
    QVERIFY(row(paper.answerIds[position]).personalAnswer.isEmpty());

    if (!choice)
        return; // Next again: nextAgainTakesShownAnswer
    button(runner, "B")->click();
    QCOMPARE(row(paper.answerIds[position]).personalAnswer, QStringLiteral("B"));
    QCOMPARE(shownAnswer(runner), QStringLiteral("B"));
    QCOMPARE(ExamSession::answerChosen, 1);
    QStringList chosen = before;
    chosen.replaceInStrings(QRegularExpression(QStringLiteral("^B shown \"\"")),
                            QStringLiteral("B shown \"\" marked"));
    QCOMPARE(shownQuestionParts(runner), chosen);
}

void tst_runner::heldOpeningTakesNoTime_data()
{
    // The section's instruction pages open the runner on its first
    // question while another program holds the record file.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("fullSeconds");
    QTest::newRow("1: Verbal, after the essay and two sections") << "1" << 45 << 3899;
    QTest::newRow("2: Quantitative, essay last") << "2" << 37 << 3719;
    QTest::newRow("3: Integrated Reasoning, essay last") << "3" << 68 << 1799;
}

// While the runner cannot show its question, neither the section's clock
// nor the question's stopwatch runs: once the question shows, the section
// has all its seconds, and the question's time counts from there.
void tst_runner::heldOpeningTakesNoTime()
{
    QFETCH(QString, kind);
    QFETCH(int, position);
    QFETCH(int, fullSeconds);

    FixtureBuilder::PaperOptions options;
    options.testKind = kind;
    const FixtureBuilder::Paper paper = makePaper(options);
    shortenBusyWait();
    pointAtPaper(paper.testId, QStringLiteral("Paper A"), kind, position);
    ExamSession::clockSeconds = staleSeconds;
    const int questionNumber = ExamSession::questionNumber;
    createScreen(Screen::Instructions)->show();
    QPointer<test> runner;
    {
        RecordFileHolder holder(bankPath, env->passPhrase(), 60000);
        QVERIFY(holder.isHolding());
        DialogDriver opening;
        opening.clickButton(QStringLiteral("btnOk"));
        DebugCapture capture;
        for (int page = 0; page < 20 && !runner; ++page) {
            QWidget *instructions = PaperDriver::visibleScreen("test_jieshao");
            QVERIFY(instructions);
            button(instructions, "nextButton")->click();
            runner = openScreen<test>();
        }
        QVERIFY(runner);
        QTRY_VERIFY(opening.hasHandled());
        QCOMPARE(busyWaitsIn(capture), 1);
        QVERIFY(runner->questionUnreadable());

        // The candidate reads the box, pauses and resumes (which starts no
        // clock), waits, and tries again too early.
        DialogDriver pause;
        pause.clickButton(QStringLiteral("Resume"));
        button(runner, "pauseButton")->click();
        QVERIFY(pause.hasHandled());
        QTest::qWait(2200);
        DialogDriver tooEarly;
        tooEarly.clickButton(QStringLiteral("btnOk"));
        button(runner, "nextButton")->click();
        QTRY_VERIFY(tooEarly.hasHandled());
        QTest::qWait(1100);
        QVERIFY(runner->questionUnreadable());
        QCOMPARE(ExamSession::clockSeconds, fullSeconds);
        QCOMPARE(ExamSession::questionSeconds, 0);
    }

    // Free: the question shows with the section's whole time, kept as the
    // seconds left at once.
    button(runner, "nextButton")->click();
    QVERIFY(runner->hasQuestion());
    QCOMPARE(currentQuestion.rowQNumber, questionNumber);
    QCOMPARE(ExamSession::clockSeconds, fullSeconds);
    QCOMPARE(paperRow(paper.testId).testDate, QString::number(fullSeconds));
    PaperDriver::answerQuestion(runner);
    QVERIFY(confirmNext(runner));
    QCOMPARE(ExamSession::position, position + 1);
    QVERIFY2(row(paper.answerIds[questionNumber]).time <= 1,
             qPrintable(QString::number(row(paper.answerIds[questionNumber]).time)));
}

// A table question whose table cannot be read is a question that could not
// be read: it says so, shows nothing, and Next reads it again; it is never
// shown with an empty table.
void tst_runner::unreadDataTableTold()
{
    const FixtureBuilder::Paper paper = makePaper();
    {
        FixtureBuilder bank(bankPath, env->passPhrase());
        QVERIFY(bank.exec("alter table TestContextIR rename to TestContextIR_away"));
        bank.close();
    }
    const QStringList stored = recordFileContents();
    DialogDriver opening;
    opening.clickButton(QStringLiteral("btnOk"));
    QPointer<test> runner = openRunner(paper, "1", 2);
    QTRY_VERIFY(opening.hasHandled());
    QVERIFY2(opening.dialogText().startsWith(QStringLiteral("错误\n做题记录未能读取")),
             qPrintable(opening.dialogText()));
    QVERIFY(runner->questionUnreadable());
    QVERIFY(!part<QTableWidget>(runner, "dataTable")->isVisible());
    QVERIFY(!button(runner, "Y1")->isVisible());
    QCOMPARE(recordFileContents(), stored);

    {
        FixtureBuilder bank(bankPath, env->passPhrase());
        QVERIFY(bank.exec("alter table TestContextIR_away rename to TestContextIR"));
        bank.close();
    }
    button(runner, "nextButton")->click();
    QVERIFY(runner->hasQuestion());
    QCOMPARE(ExamSession::position, 2);
    auto *table = part<QTableWidget>(runner, "dataTable");
    QVERIFY(table->isVisible());
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Alpha"));
}

void tst_runner::wholePaperInEachOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("handOvers"); // "position:screen"
    QTest::addColumn<QStringList>("uploadTypes");
    QTest::newRow("order 1") << "1" << 2
                             << QStringList{"14:test_jieshao", "45:test_jieshao", "81:test_pingfen"}
                             << QStringList{"IR", "math", "reading"};
    QTest::newRow("order 2") << "2" << 1
                             << QStringList{"37:test_jieshao", "68:test_jieshao", "80:test_xiezuo"}
                             << QStringList{"reading", "math", "IR"};
    QTest::newRow("order 3") << "3" << 1
                             << QStringList{"32:test_jieshao", "68:test_jieshao", "80:test_xiezuo"}
                             << QStringList{"math", "reading", "IR"};
}

void tst_runner::wholePaperInEachOrder()
{
    QFETCH(QString, kind);
    QFETCH(int, start);
    QFETCH(QStringList, handOvers);
    QFETCH(QStringList, uploadTypes);

    const FixtureBuilder::Paper paper = makePaper();
    LocalHttpServer server;
    server.setReply("/zep/getanswers", 200, "ok");
    ServiceSettings::setMakerServiceBase(server.baseUrl().toString());
    ExamSession::clockSeconds = 1799;

    QuitWatch quitWatch;
    PaperDriver::Result result;
    runInEventLoop([&] {
        openRunner(paper, kind, start);
        result = PaperDriver::run(PaperDriver::Stop::AfterRunners);
    });
    QVERIFY(!quitWatch.quitRequested);
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QCOMPARE(result.handOvers, handOvers);
    QVERIFY(result.reachedEnd);

    QTRY_COMPARE(server.requestCount(), 3);
    // What the paper driver answers, per section, in question order.
    QHash<QString, QString> expectedContent;
    const QStringList irAnswers{"Y;N;Y", "Y;N;Y", "raise;lower", "B;D", "B;D", "B"};
    QStringList ir, math, reading;
    for (int n = 2; n <= 13; ++n)
        ir << irAnswers.at((n - 2) % 6);
    for (int n = 14; n <= 44; ++n)
        math << "B";
    for (int n = 45; n <= 80; ++n)
        reading << "B";
    expectedContent.insert("IR", SectionFlow::sectionAnswersContent(ir));
    expectedContent.insert("math", SectionFlow::sectionAnswersContent(math));
    expectedContent.insert("reading", SectionFlow::sectionAnswersContent(reading));
    QStringList types;
    for (const RecordedRequest &request : server.requests()) {
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path(), QString("/zep/getanswers"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        const FormEncoding::Fields fields = request.formFields();
        QStringList names;
        for (const auto &field : fields)
            names << field.first;
        QCOMPARE(names, (QStringList{"method", "moudle", "content", "partNumber", "softVersion", "type"}));
        QCOMPARE(request.formValue("method"), QString("getanswers"));
        QCOMPARE(request.formValue("moudle"), QString("zelk"));
        QCOMPARE(request.formValue("partNumber"), QString("ZELK%1").arg(paper.testId));
        QCOMPARE(request.formValue("softVersion"), AppConfig::softVersion);
        const QString type = request.formValue("type");
        types << type;
        QCOMPARE(request.formValue("content"), expectedContent.value(type));
    }
    QCOMPARE(types, uploadTypes);
    // Every question was stored.
    for (int n = 2; n <= 80; ++n)
        QVERIFY2(!row(paper.answerIds[n]).personalAnswer.isEmpty(), qPrintable(QString::number(n)));
    if (kind != "1") {
        QCOMPARE(ExamSession::clockSeconds, 1799);
        QCOMPARE(ExamSession::questionNumber, 1);
    } else {
        QCOMPARE(paperRow(paper.testId).testDate, QString::number(ExamSession::clockSeconds));
        QCOMPARE(row(paper.answerIds[80]).answered, QString("已做"));
    }
}

void tst_runner::wholePaperLeavesNoScreenBehind()
{
    // Order "2" from its first question through the instruction pages, the
    // essay and the score report, in a running program: afterwards only the
    // score report (with what belongs to it) is left.
    const FixtureBuilder::Paper paper = makePaper();
    LocalHttpServer server;
    server.setReply("/zep/getanswers", 200, "ok");
    ServiceSettings::setMakerServiceBase(server.baseUrl().toString());
    ExamSession::clockSeconds = 1799;
    const QList<QWidget *> before = QApplication::topLevelWidgets();

    PaperDriver::Result result;
    int screensSeen = 0;
    QVERIFY(survivesInEventLoop([&] {
        openRunner(paper, "2", 1);
        result = PaperDriver::run(PaperDriver::Stop::AtScoreReport);
        screensSeen = QApplication::topLevelWidgets().size();
    }));
    // Left screens go once the loop has had its turn.
    QTRY_COMPARE(windowsLeftBeside(before, PaperDriver::visibleScreen("test_pingfen")), QStringList());
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QVERIFY(result.reachedEnd);
    QCOMPARE(result.handOvers, (QStringList{"37:test_jieshao", "68:test_jieshao", "80:test_xiezuo"}));
    // The count means something: the hidden screens were there before.
    QVERIFY(screensSeen > before.size() + 4);
}

// A section's answers are read with its last answer, under one hold of the
// file. When that read fails (here: the paper's table gone from under it for
// that read alone), no report goes out, empty or not, and the candidate is
// told; the section ends all the same and the next one's pages open.
void tst_runner::unreadSectionAnswersSendNothing()
{
    const FixtureBuilder::Paper paper = makePaper();
    const std::unique_ptr<LocalHttpServer> server = startAnswerService();
    QVERIFY(server);
    test *runner = openRunner(paper, "1", 13);
    PaperDriver::answerQuestion(runner);
    // The only read inside the writes' transaction is that of the answers.
    const GroupReadOutcome ended = pressWithGroupReadFailing(QStringLiteral("TestContext"), [runner] {
        button(runner, "nextButton")->click();
    });
    QVERIFY(ended.readFailed);
    QCOMPARE(ended.requestsStarted, 0);
    QCOMPARE(ended.boxes, 1);
    QVERIFY2(ended.lastBox.startsWith(QStringLiteral("错误\n做题记录未能读取")), qPrintable(ended.lastBox));
    QCOMPARE(row(paper.answerIds[13]).personalAnswer, QStringLiteral("B"));
    QCOMPARE(visibleWindows("test_jieshao").size(), 1);
    QVERIFY(!ExamSession::postedSections.contains(QStringLiteral("IR")));
    QCOMPARE(server->requestCount(), 0);
}

void tst_runner::uploadOncePerSectionType()
{
    const FixtureBuilder::Paper paper = makePaper();
    LocalHttpServer server;
    server.setReply("/zep/getanswers", 200, "ok");
    ServiceSettings::setMakerServiceBase(server.baseUrl().toString());

    for (int round = 0; round < 2; ++round) {
        test *runner = openRunner(paper, "1", 13);
        PaperDriver::answerQuestion(runner);
        QVERIFY(confirmNext(runner));
        QVERIFY(!runner->isVisible());
        QCOMPARE(visibleWindows("test_jieshao").size(), 1);
        // The report goes out, also with the runner gone.
        QTRY_COMPARE(server.requestCount(), 1);
        delete visibleWindows("test_jieshao").first();
    }
    // No second report follows: nothing is queued or under way any more.
    QVERIFY(settleQueuedEvents());
    QVERIFY(requestsEnded());
    QCOMPARE(server.requestCount(), 1);
    QCOMPARE(ExamSession::postedSections, QString("IR"));
}

void tst_runner::uploadBodyKeepsAnswersAsWritten()
{
    FixtureBuilder::PaperOptions options;
    options.questions[14] = {{"PersonalAnswer", "a&type=IR"}};
    options.questions[15] = {{"PersonalAnswer", "1+1=2 50%#x"}};
    options.questions[16] = {{"PersonalAnswer", "答案"}};
    const FixtureBuilder::Paper paper = makePaper(options);
    LocalHttpServer server;
    server.setReply("/zep/getanswers", 200, "ok");
    ServiceSettings::setMakerServiceBase(server.baseUrl().toString());

    DebugCapture capture;
    test *runner = openRunner(paper, "1", 44);
    PaperDriver::answerQuestion(runner);
    QVERIFY(confirmNext(runner));
    QTRY_COMPARE(server.requestCount(), 1);
    const RecordedRequest request = server.lastRequest();
    QVERIFY(!request.body.contains('+'));
    QCOMPARE(request.formValue("type"), QString("math"));
    const QString content = request.formValue("content");
    QVERIFY(content.startsWith("1:a&type=IR|2:1+1=2 50%#x|3:答案|4:|"));
    QVERIFY(content.endsWith("|31:B|"));
    QVERIFY(!capture.containsAny({"a&type=IR", "1+1=2", "答案"}));
}

void tst_runner::uploadWithoutServiceAddress()
{
    const FixtureBuilder::Paper paper = makePaper();
    LocalHttpServer server;
    server.setReply("/zep/getanswers", 200, "ok");
    ServiceSettings::setMakerServiceBase(QString());
    test *runner = openRunner(paper, "1", 13);
    PaperDriver::answerQuestion(runner);
    const int sentBefore = ServiceRequest::startedCount();
    QVERIFY(confirmNext(runner));
    // The section ends as usual; nothing goes out.
    QVERIFY(!runner->isVisible());
    QCOMPARE(visibleWindows("test_jieshao").size(), 1);
    // Nothing went out, nor is on its way.
    QVERIFY(settleQueuedEvents());
    QCOMPARE(ServiceRequest::startedCount(), sentBefore);
    QVERIFY(requestsEnded());
    QCOMPARE(server.requestCount(), 0);
}

void tst_runner::hiddenRunnerStopsTimers()
{
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "3", 31);
    PaperDriver::answerQuestion(runner);
    QVERIFY(confirmNext(runner));
    QVERIFY(!runner->isVisible());
    QVERIFY(!part<QTimer>(runner, "questionTimer")->isActive());
    QVERIFY(!part<QTimer>(runner, "sectionClockTimer")->isActive());
}

void tst_runner::answersSurviveKill()
{
    FixtureBuilder::PaperOptions options;
    options.testDate = "2400";
    const FixtureBuilder::Paper paper = makePaper(options);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childModeVariable,
                       QString("%1|%2|%3").arg(bankPath).arg(paper.testId).arg(env->passPhrase()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("\n"), 60000);
    child.kill(); // SIGKILL: no clean-up runs
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // "stored <seconds left> <seconds on the question>" just before the kill.
    const QList<QByteArray> said = output.trimmed().split(' ');
    QCOMPARE(said.size(), 3);
    QCOMPARE(said.at(0), QByteArray("stored"));
    const int clockAtKill = said.at(1).toInt();
    const int questionSeconds = said.at(2).toInt();
    QVERIFY2(questionSeconds >= 2 && clockAtKill < 2400 - 2, output.constData());

    // Questions 20 and 21 answered and left, 22 answered.
    const QString answers[] = {"D", "C", "B"};
    for (int n = 20; n <= 22; ++n) {
        const QuestionRecord stored = row(paper.answerIds[n]);
        QCOMPARE(stored.personalAnswer, answers[n - 20]);
        QCOMPARE(stored.answered, QString("已做"));
    }
    QVERIFY(row(paper.answerIds[23]).answered.isEmpty());
    closeRecordDatabase();

    // Started again, Continue goes back to question 22 with the seconds
    // left of its answer: at most the seconds spent on it are lost.
    ExamSession::clockSeconds = 0;
    auto *list = new test_list(nullptr);
    list->show();
    QCOMPARE(rowCountOf(list->table()), 1);
    QCOMPARE(rowAction(list->table(), 0, 6), QStringLiteral("continue"));
    QVERIFY(clickRowButton(list->table(), 0, 6));
    const QList<QWidget *> runners = visibleWindows("test");
    QCOMPARE(runners.size(), 1);
    auto *runner = static_cast<test *>(runners.first());
    QCOMPARE(ExamSession::position, 22);
    QCOMPARE(currentQuestion.answerId, paper.answerIds[22]);
    QVERIFY(isSelected(button(runner, "B")));
    QVERIFY2(ExamSession::clockSeconds >= clockAtKill
                 && ExamSession::clockSeconds <= clockAtKill + questionSeconds,
             qPrintable(QString("restored %1, at kill %2, on the question %3")
                            .arg(ExamSession::clockSeconds)
                            .arg(clockAtKill)
                            .arg(questionSeconds)));
}

void tst_runner::sectionStartSurvivesKill_data()
{
    // The child starts on the screen of position `from` (the instruction
    // pages when it is the section's own first position) and walks with the
    // real screens to position `to`, the section's first.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("fullSeconds");
    QTest::newRow("1: IR after the essay") << "1" << 1 << 2 << 1799;
    QTest::newRow("1: Quant") << "1" << 13 << 14 << 3719;
    QTest::newRow("1: Verbal") << "1" << 44 << 45 << 3899;
    QTest::newRow("2: Verbal") << "2" << 1 << 1 << 3899;
    QTest::newRow("2: Quant") << "2" << 36 << 37 << 3719;
    QTest::newRow("2: IR") << "2" << 67 << 68 << 1799;
    QTest::newRow("3: Quant") << "3" << 1 << 1 << 3719;
    QTest::newRow("3: Verbal") << "3" << 31 << 32 << 3899;
    QTest::newRow("3: IR") << "3" << 67 << 68 << 1799;
}

// Killed on a section's first screen before any answer, the program
// continues that section with its full time, not with what the section
// before it had left.
void tst_runner::sectionStartSurvivesKill()
{
    QFETCH(QString, kind);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, fullSeconds);

    FixtureBuilder::PaperOptions options;
    options.testKind = kind;
    options.testDate = QString::number(staleSeconds);
    const FixtureBuilder::Paper paper = makePaper(options);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(sectionStartChildVariable, QString("%1|%2|%3|%4|%5|%6")
                                                      .arg(bankPath)
                                                      .arg(paper.testId)
                                                      .arg(env->passPhrase(), kind)
                                                      .arg(from)
                                                      .arg(to));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput();
    // "opened <position>" just before the child killed itself.
    QVERIFY2(output.trimmed() == "opened " + QByteArray::number(to),
             (output + child.readAllStandardError()).constData());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    ExamSession::clockSeconds = 0;
    ExamSession::position = 0;
    auto *list = new test_list(nullptr);
    list->show();
    QCOMPARE(rowAction(list->table(), 0, 6), QStringLiteral("continue"));
    QVERIFY(clickRowButton(list->table(), 0, 6));
    QCOMPARE(ExamSession::position, to);
    const int questionNumber = defaultSectionOrders[size_t(sectionOrderIndex(kind))][size_t(to)];
    QCOMPARE(ExamSession::questionNumber, questionNumber);
    QCOMPARE(visibleWindows("test").size(), 1);
    QCOMPARE(currentQuestion.answerId, paper.answerIds[questionNumber]);
    QVERIFY2(qAbs(ExamSession::clockSeconds - fullSeconds) <= 2,
             qPrintable(QString::number(ExamSession::clockSeconds)));
}

void tst_runner::essayKeptAcrossLeaving_data()
{
    // A child takes the paper from the paper list through the real screens
    // to its essay (order "1": Start, the order choice and the instruction
    // pages; "2" and "3": Continue on the last Verbal or Quantitative
    // question, then Integrated Reasoning), types two sentences and leaves
    // the essay by `way`: "close" (its window's close button), "end" (End,
    // YES), "kill" (SIGKILL the promised time after the last key, without
    // waiting for a keep) or "handing in" (Next, YES, and SIGKILL as the
    // hand-in's writes commit, before the commit is done).
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    // Redo on the list before the essay is taken up again.
    QTest::addColumn<bool>("redo");
    for (const QString kind : {"1", "2", "3"}) {
        for (const QString way : {"close", "end", "kill", "handing in"})
            QTest::addRow("%s: %s", qPrintable(kind), qPrintable(way)) << kind << way << false;
    }
    QTest::newRow("2: close, then redo") << "2"
                                         << "close" << true;
}

// Only the essay's own hand-over finishes it. Left by its window's close,
// End or a crash (in the hand-in's commit too), the paper is not finished
// and nothing typed is lost: the next start takes the paper up from the
// list (Start in order "1", where nothing else was shown; Continue on
// position 79 with its own seconds in orders "2" and "3") and the essay
// opens with the text, and with no more time than it had (after End: its
// full time again). Redo empties it.
void tst_runner::essayKeptAcrossLeaving()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(bool, redo);

    const bool essayFirst = kind == "1";
    const bool killed = way == "kill" || way == "handing in";
    const FixtureBuilder::Paper paper = makeEssayPaper(kind);
    const ChildEnd child = runEssayChild(paper, way);
    const QByteArray &output = child.output;
    const QByteArray &said = child.said;
    QVERIFY2(child.finished, said.constData());
    if (killed) {
        QVERIFY2(child.status == QProcess::CrashExit, said.constData());
    } else {
        QVERIFY2(child.status == QProcess::NormalExit && child.exitCode == 0, said.constData());
    }
    // "essay <position> <seconds left>" as the child left the essay.
    const QList<QByteArray> words = output.split('\n').value(0).trimmed().split(' ');
    QVERIFY2(words.size() == 3 && words.at(0) == "essay", said.constData());
    const int essayPosition = essayFirst ? 1 : 80;
    QCOMPARE(words.at(1).toInt(), essayPosition);
    const int secondsAtLeaving = words.at(2).toInt();
    QVERIFY2(secondsAtLeaving > 0 && secondsAtLeaving <= essaySecondsLeft, said.constData());

    // Nothing handed in: the essay is neither stored nor marked shown, and
    // the paper's clock is still that of the place before the essay.
    const QuestionRecord essay = row(paper.answerIds[1]);
    QCOMPARE(essay.answered, QString());
    QCOMPARE(essay.personalAnswer, QString());
    const QString storedSeconds = paperRow(paper.testId).testDate;
    if (essayFirst) {
        QCOMPARE(storedSeconds, QString());
    } else {
        QVERIFY2(storedSeconds.toInt() > sectionSecondsLeft - 60
                     && storedSeconds.toInt() <= sectionSecondsLeft,
                 qPrintable(storedSeconds));
        for (int n = 2; n <= 13; ++n)
            QVERIFY2(row(paper.answerIds[n]).answered == "已做", qPrintable(QString::number(n)));
    }
    closeRecordDatabase();

    // Started again.
    ExamSession::clockSeconds = 0;
    ExamSession::position = 0;
    auto *list = new test_list(nullptr);
    list->show();
    QCOMPARE(rowCountOf(list->table()), 1);
    QCOMPARE(rowAction(list->table(), 0, 6), essayFirst ? QString("start") : QString("continue"));
    QCOMPARE(rowAction(list->table(), 0, 7), essayFirst ? QString() : QString("redo"));
    QCOMPARE(rowAction(list->table(), 0, 2), QString());
    QString typed = QString::fromUtf8(essayTypedFirst) + QString::fromUtf8(essayTypedSecond);
    int essaySeconds = way == "end" ? 1799 : secondsAtLeaving;
    bool throughStart = essayFirst;
    if (redo) {
        DialogDriver confirm;
        confirm.clickButton(QStringLiteral("btnOk"));
        QVERIFY(clickRowButton(list->table(), 0, 7));
        QVERIFY(confirm.hasHandled());
        QCOMPARE(rowAction(list->table(), 0, 6), QString("start"));
        // Done again from scratch: in the order "1" a redo gives it, with
        // an empty essay and its full time.
        typed.clear();
        essaySeconds = 1799;
        throughStart = true;
    }

    QuitWatch quitWatch;
    if (throughStart) {
        // The order choice keeps the paper's order; the instruction pages
        // follow.
        PaperDriver::Result walked;
        runInEventLoop([&] {
            if (!clickRowButton(list->table(), 0, 6))
                return;
            if (QWidget *choice = PaperDriver::visibleScreen("test_xuanze"))
                QMetaObject::invokeMethod(choice->findChild<QPushButton *>(QStringLiteral("nextButton")),
                                          "click");
            walked = PaperDriver::run(PaperDriver::Stop::AtSectionStart);
        });
        QVERIFY2(walked.reachedEnd, qPrintable(walked.failure));
    } else {
        QVERIFY(clickRowButton(list->table(), 0, 6));
        // On the last Integrated Reasoning question with its own seconds;
        // its Next leads to the essay.
        QCOMPARE(ExamSession::position, 79);
        QCOMPARE(QString::number(ExamSession::clockSeconds), storedSeconds);
        const QList<QWidget *> runners = visibleWindows("test");
        QCOMPARE(runners.size(), 1);
        const int questionNumber = defaultSectionOrders[size_t(sectionOrderIndex(kind))][79];
        QCOMPARE(currentQuestion.answerId, paper.answerIds[questionNumber]);
        bool confirmed = false;
        runInEventLoop([&] { confirmed = confirmNext(runners.first()); });
        QVERIFY(confirmed);
    }
    QVERIFY(!quitWatch.quitRequested);
    const QList<QWidget *> essays = visibleWindows("test_xiezuo");
    QCOMPARE(essays.size(), 1);
    auto *essayScreen = static_cast<test_xiezuo *>(essays.first());
    QVERIFY(!essayScreen->isViewingMode());
    QCOMPARE(ExamSession::position, essayFirst || redo ? 1 : 80);
    QCOMPARE(ExamSession::questionNumber, 1);
    QCOMPARE(essayScreen->essayText(), typed);
    // A tick may have come meanwhile; a crash may have lost the last few
    // seconds of the clock.
    const int slack = killed && !redo ? 6 : 0;
    QVERIFY2(ExamSession::clockSeconds <= essaySeconds + slack
                 && ExamSession::clockSeconds >= essaySeconds - 2,
             qPrintable(QString("%1, left with %2").arg(ExamSession::clockSeconds).arg(essaySeconds)));
}

void tst_runner::handedInEssaySurvivesKill_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("1: Integrated Reasoning follows") << "1";
    QTest::newRow("2: the paper is done") << "2";
    QTest::newRow("3: the paper is done") << "3";
}

// Killed right after the hand-in has committed (at its next write or as the
// essay goes: before any later write of the hand-in's own and before the
// screen it leads to has written anything), the program goes on where the
// hand-in sent the candidate, with the essay as handed in: in order "1"
// Continue opens Integrated Reasoning at position 2 with its whole time,
// never the essay again; in orders "2" and "3" the paper is done and its
// report opens.
void tst_runner::handedInEssaySurvivesKill()
{
    QFETCH(QString, kind);
    const bool essayFirst = kind == "1";
    const FixtureBuilder::Paper paper = makeEssayPaper(kind);
    const ChildEnd child = runEssayChild(paper, "handed in");
    QVERIFY2(child.finished && child.status == QProcess::CrashExit, child.said.constData());
    const QList<QByteArray> words = child.output.split('\n').value(0).trimmed().split(' ');
    QVERIFY2(words.size() == 3 && words.at(0) == "essay", child.said.constData());
    QCOMPARE(words.at(1).toInt(), essayFirst ? 1 : 80);

    // Handed in: the essay as it was typed, marked shown, without a draft.
    const QuestionRecord essay = row(paper.answerIds[1]);
    QCOMPARE(essay.answered, QString("已做"));
    QCOMPARE(essay.personalAnswer, QString::fromUtf8(essayTypedFirst) + QString::fromUtf8(essayTypedSecond));
    const EssayDraftRead draft = EssayDraftStore::readDraft(paper.testId);
    QVERIFY(!draft.failed());
    QVERIFY(!draft.found());
    if (!essayFirst) {
        // The last section's seconds left are the paper's still.
        const QString storedSeconds = paperRow(paper.testId).testDate;
        QVERIFY2(storedSeconds.toInt() > sectionSecondsLeft - 60
                     && storedSeconds.toInt() <= sectionSecondsLeft,
                 qPrintable(storedSeconds));
    }
    closeRecordDatabase();

    ExamSession::clockSeconds = 0;
    ExamSession::position = 0;
    auto *list = new test_list(nullptr);
    list->show();
    QCOMPARE(rowCountOf(list->table()), 1);
    if (essayFirst) {
        QCOMPARE(rowAction(list->table(), 0, 6), QString("continue"));
        QVERIFY(clickRowButton(list->table(), 0, 6));
        QVERIFY(visibleWindows("test_xiezuo").isEmpty());
        QCOMPARE(visibleWindows("test").size(), 1);
        QCOMPARE(ExamSession::position, 2);
        const int questionNumber = defaultSectionOrders[0][2];
        QCOMPARE(ExamSession::questionNumber, questionNumber);
        QCOMPARE(currentQuestion.answerId, paper.answerIds[questionNumber]);
        QVERIFY2(qAbs(ExamSession::clockSeconds - 1799) <= 2,
                 qPrintable(QString::number(ExamSession::clockSeconds)));
    } else {
        QCOMPARE(rowAction(list->table(), 0, 6), QString("browse"));
        QCOMPARE(rowAction(list->table(), 0, 2), QString("report"));
        QVERIFY(clickRowButton(list->table(), 0, 2));
        QVERIFY(visibleWindows("test_xiezuo").isEmpty());
        QCOMPARE(visibleWindows("test_pingfen").size(), 1);
    }
}

// ------------------------------------------------ leaving, clock, pause

void tst_runner::endReturnsToOrigin_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("screen");
    QTest::newRow("paper list") << "test_List"
                                << "test_list";
    QTest::newRow("wrong-answer book") << "test_Ctb"
                                       << "test_ctb";
    QTest::newRow("collection book") << "test_Scb"
                                     << "test_scb";
}

void tst_runner::endReturnsToOrigin()
{
    QFETCH(QString, origin);
    QFETCH(QString, screen);
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::clockSeconds = 1234;
    QuitWatch quitWatch;
    QPointer<test> runner;
    bool listShown = false;
    runInEventLoop([&] {
        runner = openRunner(paper, "1", 20, origin);
        // The seconds stored are the ones on the clock; keep them still.
        part<QTimer>(runner, "sectionClockTimer")->stop();
        DialogDriver driver;
        driver.clickButton("YES");
        QMetaObject::invokeMethod(button(runner, "endButton"), "click");
        QApplication::processEvents();
        listShown = !visibleWindows(qPrintable(screen)).isEmpty();
    });
    QVERIFY(!quitWatch.quitRequested);
    QVERIFY(listShown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(runner.isNull());
    QCOMPARE(paperRow(paper.testId).testDate, QString("1234"));
    QCOMPARE(ExamSession::testId, 0);
    QCOMPARE(ExamSession::questionNumber, 0);
    QVERIFY(ExamSession::testName.isEmpty());
    QVERIFY(ExamSession::location.isEmpty());
    QVERIFY(ExamSession::locationTotal.isEmpty());
}

void tst_runner::endNoChangesNothing()
{
    const FixtureBuilder::Paper paper = makePaper();
    test *runner = openRunner(paper, "1", 20);
    // Kept with the place when the runner opened.
    const QString keptAtOpening = paperRow(paper.testId).testDate;
    QCOMPARE(keptAtOpening, QString::number(ExamSession::clockSeconds));
    // The section clock has run on since.
    ExamSession::clockSeconds -= 100;
    DialogDriver driver;
    driver.clickButton("NO");
    button(runner, "endButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(runner->isVisible());
    QCOMPARE(ExamSession::testId, paper.testId);
    QVERIFY(part<QTimer>(runner, "sectionClockTimer")->isActive());
    QCOMPARE(paperRow(paper.testId).testDate, keptAtOpening);
}

void tst_runner::closingKeepsSeconds()
{
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::clockSeconds = 777;
    QPointer<test> runner = openRunner(paper, "1", 20);
    runner->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(runner.isNull());
    QCOMPARE(paperRow(paper.testId).testDate, QString("777"));
    QCOMPARE(ExamSession::testId, paper.testId); // window close clears nothing
}

// End, YES on a paper walked from the list while another program holds the
// record file for longer than two waits: the seconds left cannot be kept,
// which is said after one wait, and the run is left all the same. The list
// it returns to does not wait for the file again in the same press, nor
// pass for a list without papers: it says why it shows none. A later press
// waits for the file as any first press does.
void tst_runner::endOnHeldFileWaitsOnce()
{
    FixtureBuilder::PaperOptions options;
    options.testKind = QStringLiteral("2");
    const FixtureBuilder::Paper paper = makePaper(options);
    shortenBusyWait();
    QuitWatch quitWatch;
    QPointer<QWidget> runner;
    runInEventLoop([&] {
        auto *list = new test_list(nullptr);
        list->show();
        QVERIFY(clickRowButton(list->table(), 0, 6));
        QWidget *choice = PaperDriver::visibleScreen("test_xuanze");
        QVERIFY(choice);
        QMetaObject::invokeMethod(choice->findChild<QPushButton *>(QStringLiteral("nextButton")), "click");
        QVERIFY(PaperDriver::run(PaperDriver::Stop::AtSectionStart).reachedEnd);
        runner = PaperDriver::visibleScreen("test");
        QVERIFY(runner);
        PaperDriver::answerQuestion(runner);
        QVERIFY(confirmNext(runner));
    });
    QVERIFY(runner);
    QCOMPARE(ExamSession::position, 2);
    const QStringList stored = recordFileContents();
    {
        RecordFileHolder holder(bankPath, env->passPhrase(), 60000);
        QVERIFY(holder.isHolding());
        DialogDriver driver;
        driver.clickButton(QStringLiteral("YES"));
        driver.clickButton(QStringLiteral("btnOk"));
        driver.clickButton(QStringLiteral("btnOk"));
        QStringList told;
        connect(&driver, &DialogDriver::dialogHandled, this, [&] { told << driver.dialogText(); });
        DebugCapture capture;
        runInEventLoop([&] {
            button(runner, "endButton")->click();
            QTRY_VERIFY(driver.isIdle());
        });
        QCOMPARE(busyWaitsIn(capture), 1);
        // The seconds' write and the list's read, each told.
        QCOMPARE(heldFileFailuresIn(capture), 2);
        QCOMPARE(told.size(), 3);
        QCOMPARE(told.at(1), answerNotSaved(RecordFailure::Busy));
        QCOMPARE(told.at(2),
                 QStringLiteral("错误\n")
                     + recordWriteFailureMessage(RecordWrite::failed(RecordFailure::Busy), RecordItem::Read));
        QVERIFY(!quitWatch.quitRequested);
        QTRY_VERIFY(!runner);
        auto *list = static_cast<test_list *>(PaperDriver::visibleScreen("test_list"));
        QVERIFY(list);
        QCOMPARE(rowCountOf(list->table()), 0);

        // Another press, once that one is over: it waits for the file again.
        QTRY_VERIFY(!RecordStall::active());
        DialogDriver later;
        later.clickButton(QStringLiteral("btnOk"));
        DebugCapture laterCapture;
        runInEventLoop([&] {
            namedButton(list, "cuotibenButton")->click();
            QTRY_VERIFY(later.isIdle());
        });
        QCOMPARE(busyWaitsIn(laterCapture), 1);
        QVERIFY(PaperDriver::visibleScreen("test_ctb"));
    }
    QCOMPARE(recordFileContents(), stored);
}

void tst_runner::clockTicks_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("running");
    QTest::newRow("counts down") << 100 << false << "Time Remaining 1:40" << 99 << true;
    QTest::newRow("last second") << 1 << false << "Time Remaining 0:1" << 0 << true;
    QTest::newRow("hidden keeps counting") << 100 << true << "" << 99 << true;
    QTest::newRow("ran out stops") << -1 << false << "Time Remaining 已超时" << -1 << false;
    QTest::newRow("ran out shows even when hidden") << -1 << true << "Time Remaining 已超时" << -1 << false;
}

void tst_runner::clockTicks()
{
    QFETCH(int, start);
    QFETCH(bool, hidden);
    QFETCH(QString, text);
    QFETCH(int, after);
    QFETCH(bool, running);
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::clockSeconds = start;
    test *runner = openRunner(paper, "1", 20);
    if (hidden)
        button(runner, "clockButton")->click();
    QMetaObject::invokeMethod(runner, "timerDone");
    QCOMPARE(button(runner, "clockButton")->text(), text);
    QCOMPARE(ExamSession::clockSeconds, after);
    QCOMPARE(part<QTimer>(runner, "sectionClockTimer")->isActive(), running);
}

void tst_runner::clockToggle()
{
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::clockSeconds = 65;
    test *runner = openRunner(paper, "1", 20);
    QPushButton *clock = button(runner, "clockButton");
    clock->click();
    QCOMPARE(clock->text(), QString());
    QCOMPARE(ExamSession::clockSeconds, 65);
    clock->click(); // showing counts like a tick
    QCOMPARE(clock->text(), QString("Time Remaining 1:5"));
    QCOMPARE(ExamSession::clockSeconds, 64);

    QPushButton *location = button(runner, "locationButton");
    location->click();
    QCOMPARE(location->text(), QString());
    location->click();
    QCOMPARE(location->text(), QString("Location 7 of 31"));

    // After the time ran out, the toggle alternates with the timed-out text.
    ExamSession::clockSeconds = -1;
    clock->click();
    clock->click();
    QCOMPARE(clock->text(), QString("Time Remaining 已超时"));
    QCOMPARE(ExamSession::clockSeconds, -1);
}

void tst_runner::pauseStopsOnlySectionClock()
{
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::clockSeconds = 100;
    test *runner = openRunner(paper, "1", 20);
    bool clockStoppedDuringPause = false;
    bool stopwatchRanDuringPause = false;
    DialogDriver driver;
    driver.run([&](QWidget *dialog) {
        clockStoppedDuringPause = !part<QTimer>(runner, "sectionClockTimer")->isActive();
        stopwatchRanDuringPause = part<QTimer>(runner, "questionTimer")->isActive();
        QVERIFY(!button(runner, "pauseButton")->isVisible());
        QVERIFY(button(runner, "resumeButton")->isVisible());
        DialogDriver::findButton(dialog, "Resume")->click();
    });
    button(runner, "pauseButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().contains("You have pause your practice exam."));
    QVERIFY(clockStoppedDuringPause);
    QVERIFY(stopwatchRanDuringPause);
    QVERIFY(part<QTimer>(runner, "sectionClockTimer")->isActive());
    QVERIFY(button(runner, "pauseButton")->isVisible());
    QVERIFY(!button(runner, "resumeButton")->isVisible());
    QCOMPARE(ExamSession::clockSeconds, 100);

    // A question opened from a book starts its clock on resume.
    delete runner;
    runner = openRunner(paper, "1", 20, "test_Ctb");
    QVERIFY(!part<QTimer>(runner, "sectionClockTimer")->isActive());
    DialogDriver resume;
    resume.clickButton("Resume");
    button(runner, "pauseButton")->click();
    QVERIFY(resume.hasHandled());
    QVERIFY(part<QTimer>(runner, "sectionClockTimer")->isActive());
}

void tst_runner::timeOutOpensOneBox()
{
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::clockSeconds = 0;
    test *runner = openRunner(paper, "1", 20);
    int boxesWhileOpen = 0;
    DialogDriver driver;
    driver.run([&](QWidget *box) {
        // Ticks that fall due while the box waits open nothing more.
        QMetaObject::invokeMethod(runner, "timerDone");
        QMetaObject::invokeMethod(runner, "timerDone");
        for (QWidget *w : QApplication::topLevelWidgets())
            boxesWhileOpen += (w->isVisible() && w->inherits("frmMessageBox")) ? 1 : 0;
        QCOMPARE(button(runner, "clockButton")->text(), QString("Time Remaining 已超时"));
        DialogDriver::findButton(box, "btnOk")->click();
    });
    QMetaObject::invokeMethod(runner, "timerDone");
    QVERIFY(driver.hasHandled());
    QCOMPARE(driver.handledCount(), 1);
    QVERIFY(driver.dialogText().contains("Time is out."));
    QCOMPARE(boxesWhileOpen, 1);
    QCOMPARE(button(runner, "clockButton")->text(), QString("Time Remaining 0:0"));
    QCOMPARE(ExamSession::clockSeconds, -1);
    // The next tick stops the clock without a box.
    QMetaObject::invokeMethod(runner, "timerDone");
    QCOMPARE(button(runner, "clockButton")->text(), QString("Time Remaining 已超时"));
    QVERIFY(!part<QTimer>(runner, "sectionClockTimer")->isActive());
    QVERIFY(visibleWindows("frmMessageBox").isEmpty());
}

void tst_runner::runnerGoneWhileTimeOutBoxWaits()
{
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::clockSeconds = 0;
    QPointer<test> runner = openRunner(paper, "1", 20);
    DialogDriver driver;
    driver.run([&](QWidget *box) {
        delete runner.data();
        DialogDriver::findButton(box, "btnOk")->click();
    });
    QMetaObject::invokeMethod(runner, "timerDone");
    QVERIFY(driver.hasHandled());
    QVERIFY(!runner);
    // The tick that opened the box ends without counting on.
    QCOMPARE(ExamSession::clockSeconds, 0);
    QVERIFY(visibleWindows("frmMessageBox").isEmpty());
}

void tst_runner::screenshots()
{
    const QString folder = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("set ZELK_SCREENSHOT_DIR to write pictures of the runner");
    const QSize screen = QGuiApplication::primaryScreen()->size();
    UiState::screenWidth = screen.width();
    UiState::screenHeight = screen.height();
    UiState::uiFont = QFont("Tahoma", 12);
    UiState::largeFont = QFont("Tahoma", 17);
    UiState::readingFont = QFont("Tahoma", 13);
    const FixtureBuilder::Paper paper = makePaper();
    ExamSession::clockSeconds = 3719;
    for (int n : {2, 3, 4, 5, 6, 7, 14, 51}) {
        test *runner = openRunner(paper, "1", n);
        QVERIFY(QTest::qWaitForWindowExposed(runner));
        QVERIFY(runner->grab().save(QString("%1/runner-q%2.png").arg(folder).arg(n)));
        if (n == 2) {
            QLayout *column = part<QWidget>(runner, "questionLabel")->parentWidget()->layout();
            for (int i = 0; i < column->count(); ++i)
                qDebug() << i << column->itemAt(i)->geometry() << column->itemAt(i)->isEmpty()
                         << column->itemAt(i)->sizeHint();
        }
        delete runner;
    }
}

// Lets the runner's clocks tick for about `ms` milliseconds.
static void tickFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What both killed children set up first: their own environment, the
// program's resources and screen, and the record file of the parent
// (its path and pass phrase in `parts` 0 and 2).
static std::unique_ptr<TestEnvironment> prepareChild(const QList<QByteArray> &parts)
{
    auto environment = std::make_unique<TestEnvironment>();
    Q_INIT_RESOURCE(resources);
    UiState::screenWidth = 1024;
    UiState::screenHeight = 768;
    AppConfig::recordDbPath = QString::fromUtf8(parts.at(0));
    AppConfig::dbPassPhrase = QString::fromUtf8(parts.at(2));
    return environment;
}

// The child of answersSurviveKill: in the middle of the Quantitative section
// answers questions 20 (D) and 21 (C) with Next, answers 22 (B) and lets the
// clock run on, then says how far it got and waits to be killed.
static int runChild(const QByteArray &plan)
{
    const QList<QByteArray> parts = plan.split('|');
    if (parts.size() != 3)
        return 2;
    const std::unique_ptr<TestEnvironment> environment = prepareChild(parts);
    ExamSession::testId = parts.at(1).toInt();
    ExamSession::testKind = "1";
    ExamSession::activeOrder = defaultSectionOrders[0];
    ExamSession::position = 20;
    ExamSession::questionNumber = 20;
    ExamSession::clockSeconds = 2400;
    auto *runner = new test(nullptr);
    runner->show();
    for (const char *letter : {"D", "C"}) {
        tickFor(1100);
        runner->findChild<QPushButton *>(letter)->click();
        if (!confirmNext(runner))
            return 3;
    }
    tickFor(1100);
    runner->findChild<QPushButton *>("B")->click();
    // Until the clocks have ticked on (a process held up gets fewer ticks
    // than the time that passed).
    if (!QTest::qWaitFor(
            [] { return ExamSession::questionSeconds >= 2 && ExamSession::clockSeconds < 2400 - 2; }, 60000))
        return 4;
    printf("stored %d %d\n", ExamSession::clockSeconds, ExamSession::questionSeconds);
    fflush(stdout);
    return QApplication::exec();
}

// The child of sectionStartSurvivesKill: from the screen of position `from`
// (the paper's first instruction page when `from` is the section's own
// first position) it walks with the real screens to the next section's
// first screen, says where it is and kills itself there, before any answer.
static int runSectionStartChild(const QByteArray &plan)
{
    const QList<QByteArray> parts = plan.split('|');
    if (parts.size() != 6)
        return 2;
    const std::unique_ptr<TestEnvironment> environment = prepareChild(parts);
    const int from = parts.at(4).toInt();
    pointAtPaper(parts.at(1).toInt(), QStringLiteral("Paper A"), QString::fromUtf8(parts.at(3)), from);
    ExamSession::listOrigin = QStringLiteral("test_List");
    ExamSession::clockSeconds = staleSeconds;
    const Screen first = from == parts.at(5).toInt()        ? Screen::Instructions
                         : ExamSession::questionNumber == 1 ? Screen::Essay
                                                            : Screen::Runner;
    QTimer::singleShot(0, qApp, [first] {
        createScreen(first)->show();
        const PaperDriver::Result result = PaperDriver::run(PaperDriver::Stop::AtSectionStart);
        if (!result.reachedEnd) {
            printf("failed %s\n", qPrintable(result.failure));
            fflush(stdout);
            QCoreApplication::exit(4);
            return;
        }
        printf("opened %d\n", ExamSession::position);
        fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    });
    return QApplication::exec();
}

// Where the essay's child ends itself (SIGKILL: nothing runs after it)
// around the hand-in's commit on the shared connection, the commit of the
// first transaction that wrote the essay's row: in it, with everything
// written and nothing committed yet; or after it, at the first step that
// follows it: the next write on that connection, or the essay's going
// (the hand-over hides or closes it before the next screen is made),
// whichever comes first.
enum class EssayCommitKill { InTheCommit, AfterTheCommit };
static EssayCommitKill essayCommitKill = EssayCommitKill::InTheCommit;
static bool essayRowWritten = false;
static bool essayRowCommitted = false;

static void killAfterEssayCommit(void *, int, const char *, const char *table, sqlite3_int64)
{
    if (essayRowCommitted)
        ::kill(::getpid(), SIGKILL);
    if (qstrcmp(table, "TestContext") == 0)
        essayRowWritten = true;
}

static int killInEssayCommit(void *)
{
    if (!essayRowWritten)
        return 0;
    if (essayCommitKill == EssayCommitKill::InTheCommit)
        ::kill(::getpid(), SIGKILL);
    essayRowCommitted = true;
    return 0;
}

class KillWhenHidden : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            ::kill(::getpid(), SIGKILL);
        return false;
    }
};

static bool killAroundEssayCommit(QWidget *essay, EssayCommitKill when)
{
    const auto *driver = qobject_cast<SqliteCipherDriver *>(AppConfig::database.driver());
    if (!driver || !driver->connection())
        return false;
    essayCommitKill = when;
    sqlite3_update_hook(driver->connection(), killAfterEssayCommit, nullptr);
    sqlite3_commit_hook(driver->connection(), killInEssayCommit, nullptr);
    if (when == EssayCommitKill::AfterTheCommit)
        essay->installEventFilter(new KillWhenHidden(essay));
    return true;
}

// The child of essayKeptAcrossLeaving: from the paper list it starts or
// continues the paper and walks it with the real screens to the essay,
// leaving each section with fewer seconds than it opened with. On the
// essay, with some of its seconds spent, it types two sentences with key
// events and leaves by `way`: "close" (the window's close button; the
// program ends with its last window), "end" (End, YES; the paper list
// opens and the program ends), "kill" (SIGKILL the promised time after
// the last key, EssayFlow::keptWithinMs, without looking whether anything
// was kept; the second sentence typed half that time after the first), or
// Next, YES once both are kept as the draft, with SIGKILL "handing in" in
// the hand-in's commit or "handed in" right after it (killAroundEssayCommit).
// It says "essay <position> <seconds left>" as it leaves.
static int runEssayLeftChild(const QByteArray &plan)
{
    const QList<QByteArray> parts = plan.split('|');
    if (parts.size() != 4)
        return 2;
    const std::unique_ptr<TestEnvironment> environment = prepareChild(parts);
    const QByteArray way = parts.at(3);
    QTimer::singleShot(0, qApp, [way] {
        auto fail = [](const QString &why) {
            printf("failed %s\n", qPrintable(why));
            fflush(stdout);
            QCoreApplication::exit(4);
        };
        auto *list = static_cast<test_list *>(createScreen(Screen::PaperList));
        list->show();
        const QString action = rowAction(list->table(), 0, 6);
        if (!clickRowButton(list->table(), 0, 6))
            return fail("no button on the paper's row");
        if (action == QLatin1String("start")) {
            // The order choice keeps the paper's stored order.
            QWidget *choice = PaperDriver::visibleScreen("test_xuanze");
            if (!choice)
                return fail("no order choice");
            QMetaObject::invokeMethod(choice->findChild<QPushButton *>(QStringLiteral("nextButton")),
                                      "click");
        }
        while (!PaperDriver::visibleScreen("test_xiezuo")) {
            const PaperDriver::Result result = PaperDriver::run(PaperDriver::Stop::AtSectionStart);
            if (!result.reachedEnd)
                return fail(result.failure);
            // Time spent on the section just opened.
            ExamSession::clockSeconds = sectionSecondsLeft;
        }
        QWidget *essay = PaperDriver::visibleScreen("test_xiezuo");
        ExamSession::clockSeconds = essaySecondsLeft;
        auto *editor = essay->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
        QApplication::setActiveWindow(essay);
        editor->setFocus();
        QTest::keyClicks(editor, QString::fromUtf8(essayTypedFirst));
        auto leave = [essay, way, fail] {
            printf("essay %d %d\n", ExamSession::position, ExamSession::clockSeconds);
            fflush(stdout);
            if (way == "kill") {
                ::kill(::getpid(), SIGKILL);
                return;
            }
            if (way == "close") {
                // The close the window frame sends; the program ends by
                // itself once its last window has gone.
                QCoreApplication::postEvent(essay->windowHandle(), new QCloseEvent);
                return;
            }
            DialogDriver driver;
            driver.clickButton(QStringLiteral("YES"));
            essay->findChild<QPushButton *>(QStringLiteral("endButton"))->click();
            if (!driver.hasHandled())
                return fail("End not confirmed");
            // The list the run came from, once the essay is kept and the
            // hand-over has run.
            auto *poll = new QTimer(qApp);
            auto *waited = new QElapsedTimer;
            waited->start();
            QObject::connect(poll, &QTimer::timeout, qApp, [poll, waited, fail] {
                const bool shown = PaperDriver::visibleScreen("test_list");
                if (!shown && waited->elapsed() < 10000)
                    return;
                poll->stop();
                delete waited;
                if (!shown)
                    return fail("End opened no paper list");
                QCoreApplication::exit(0);
            });
            poll->start(10);
        };
        if (way == "handing in" || way == "handed in") {
            QTest::keyClicks(editor, QString::fromUtf8(essayTypedSecond));
            const QString typed = QString::fromUtf8(essayTypedFirst) + QString::fromUtf8(essayTypedSecond);
            const int paperId = ExamSession::testId;
            if (!QTest::qWaitFor(
                    [&] {
                        const EssayDraftRead draft = EssayDraftStore::readDraft(paperId);
                        return draft.found() && draft->essay == typed;
                    },
                    60000))
                return fail("the essay was not kept");
            printf("essay %d %d\n", ExamSession::position, ExamSession::clockSeconds);
            fflush(stdout);
            if (!killAroundEssayCommit(essay, way == "handing in" ? EssayCommitKill::InTheCommit
                                                                  : EssayCommitKill::AfterTheCommit))
                return fail("the records are not open");
            DialogDriver driver;
            driver.clickButton(QStringLiteral("YES"));
            essay->findChild<QPushButton *>(QStringLiteral("nextButton"))->click();
            if (!driver.hasHandled())
                return fail("Next not confirmed");
            // Not killed by the time the next screen shows: the hand-in
            // went by without the step the kill waits for.
            if (QTest::qWaitFor(
                    [] {
                        return PaperDriver::visibleScreen("test")
                               || PaperDriver::visibleScreen("test_pingfen");
                    },
                    60000))
                return fail("handed over without the kill");
            return fail("no next screen");
        }
        if (way != "kill") {
            QTest::keyClicks(editor, QString::fromUtf8(essayTypedSecond));
            leave();
            return;
        }
        QTimer::singleShot(EssayFlow::keptWithinMs / 2, qApp, [=] {
            QTest::keyClicks(editor, QString::fromUtf8(essayTypedSecond));
            QTimer::singleShot(EssayFlow::keptWithinMs, qApp, leave);
        });
    });
    return QApplication::exec();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray childPlan = qgetenv(childModeVariable);
    if (!childPlan.isEmpty())
        return runChild(childPlan);
    const QByteArray sectionStartPlan = qgetenv(sectionStartChildVariable);
    if (!sectionStartPlan.isEmpty())
        return runSectionStartChild(sectionStartPlan);
    const QByteArray essayLeftPlan = qgetenv(essayLeftChildVariable);
    if (!essayLeftPlan.isEmpty())
        return runEssayLeftChild(essayLeftPlan);
    tst_runner tests;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_runner.moc"
