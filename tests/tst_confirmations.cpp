// Questions whose YES ends a section or a run, or deletes records, open on
// the answer that keeps everything: Enter or Space alone changes nothing,
// while the candidate's deliberate YES (a click, Tab then Enter, the box's
// Alt+O) still does what it says.
#include "books/mockcollectionbook.h"
#include "books/mockwrongbook.h"
#include "books/practicecollectionbook.h"
#include "books/practicewrongbook.h"
#include "mocktest/essayscreen.h"
#include "mocktest/examrunner.h"
#include "mocktest/instructionscreen.h"
#include "mocktest/orderchoice.h"
#include "mocktest/paperlist.h"
#include "practice/practicelist.h"
#include "practice/practicerunner.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/fixturetemplate.h"
#include "support/listviewdriver.h"
#include "support/processrecords.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"
#include "ui/uistate.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

using Practice = FixtureBuilder::Practice;

namespace {

const QString newPaper = QStringLiteral("Paper new");           // order "1", nothing shown
const QString partPaper = QStringLiteral("Paper part done");    // order "2", five questions shown
const QString finishedPaper = QStringLiteral("Paper finished"); // every question shown and answered
const QString newSet = QStringLiteral("Reading new");
const QString finishedSet = QStringLiteral("Reading finished");

// A question of the finished paper and one of the finished set are in
// both books of their kind.
const int bookedPaperQuestion = 60;
const int bookedSetQuestion = 2;

// The names given here are the keys by which later queries and row clicks find their records, so
// each must stay unique within its kind. The new paper, the new set and the part-done paper feed
// the End questions; the finished ones feed the redo and book questions, which need records to
// delete.
bool buildFixture(const QString &path)
{
    FixtureBuilder bank(path);
    bank.addPaper(newPaper);

    FixtureBuilder::PaperOptions part;
    part.testKind = QStringLiteral("2");
    part.testDate = QStringLiteral("2000");
    for (int q = 45; q <= 49; ++q)
        part.questions[q] = {{"Answered", QStringLiteral("已做")}, {"PersonalAnswer", "A"}};
    bank.addPaper(partPaper, part);

    FixtureBuilder::PaperOptions finished;
    finished.testKind = QStringLiteral("2");
    finished.score = QStringLiteral("650");
    for (int q = 1; q <= 80; ++q)
        finished.questions[q] = {{"Answered", QStringLiteral("已做")}, {"PersonalAnswer", "A"}};
    // Replaces the entry the loop made for question 60: its answer is Z instead of A, and no other
    // question carries Wrong and Collect. The paper redo checks read question 50, which still has
    // the loop's A.
    finished.questions[bookedPaperQuestion] = {{"Answered", QStringLiteral("已做")},
                                               {"PersonalAnswer", "Z"},
                                               {"Wrong", "1"},
                                               {"Collect", QStringLiteral("收藏")}};
    bank.addPaper(finishedPaper, finished);

    bank.addPracticeSet(Practice::Reading, newSet);
    FixtureBuilder::PracticeOptions done;
    done.questionCount = 3;
    done.status = QStringLiteral("完成");
    for (int q = 1; q <= 3; ++q)
        done.questions[q] = {{"Answered", QStringLiteral("已做")}, {"PersonalAnswer", "A"}};
    // Question 2 alone is booked; 1 and 3 keep their A, and the practice redo checks look at
    // question 1. Wrong is 2 here but 1 in the paper, and allKept compares each value exactly.
    done.questions[bookedSetQuestion] = {{"Answered", QStringLiteral("已做")},
                                         {"PersonalAnswer", "Z"},
                                         {"Wrong", "2"},
                                         {"Collect", QStringLiteral("收藏")}};
    bank.addPracticeSet(Practice::Reading, finishedSet, done);
    return bank.ok();
}

QString stored(const QString &sql, const QVariantList &values = {})
{
    // Opens the record file again on each call, so the checks see what was written there and not
    // what a screen still shows. A null value turns into an empty string, which is how yesDone
    // recognises deleted data.
    FixtureBuilder bank(AppConfig::recordDbPath);
    return bank.scalar(sql, values).toString();
}

// A column of the finished paper's or the finished set's question.
QString paperColumn(const QString &column, int qNumber)
{
    // Only the column name is put into the text, because a placeholder cannot stand for an
    // identifier; the paper's name and the question number are bound.
    return stored(QStringLiteral("select %1 from TestContext c join Test t on t.TestId = c.TestId "
                                 "where t.TestName = ? and c.Q_number = ?")
                      .arg(column),
                  {finishedPaper, qNumber});
}

QString setColumn(const QString &column, int qNumber)
{
    return stored(QStringLiteral("select %1 from TestContext_R c join Practice_R p on p.TestId = c.TestId "
                                 "where p.TestName = ? and c.Q_number = ?")
                      .arg(column),
                  {finishedSet, qNumber});
}

// Clicks the button in `column` of the row named `name` (column 1).
bool clickRowOf(ListTableView *table, const QString &name, int column)
{
    // A name that is not listed gives -1, and the function then returns false before any button is
    // looked for.
    const int row = columnTexts(table, 1).indexOf(name);
    return row >= 0 && clickRowButton(table, row, column);
}

bool clickInEventLoop(QPushButton *button)
{
    // A null button gives false without entering the event loop, so a chain of clicks joined by &&
    // stops at the first button that is missing.
    return button && survivesInEventLoop([button] { button->click(); });
}

// The screen that asks, reached as a candidate reaches it, and the button
// that asks there.
struct Asker
{
    // Becomes null by itself when the screen is deleted, so yesDone can still ask about a screen
    // that is gone.
    QPointer<QWidget> screen;
    // Set by the redo and clear branches of openAsker; the End branches leave it empty and the
    // last step there fills it in.
    std::function<void()> ask;
};

// Opens the screen but does not ask yet: the caller first checks the starting state and prepares
// the answer, then runs ask. The question's text picks the branch, and a text that matches none of
// the conditions lands in the last one.
Asker openAsker(const QString &question)
{
    Asker asker;
    // The returned function holds the screen through a QPointer, so running it after the screen is
    // gone does nothing. The name is kept as a bare pointer and must outlive the function, as a
    // string literal does.
    const auto clickNamed = [](QWidget *screen, const char *name) {
        return [screen = QPointer<QWidget>(screen), name] {
            if (screen)
                namedButton(screen, name)->click();
        };
    };
    if (question == QLatin1String("paper redo")) {
        auto *list = new test_list(nullptr);
        list->show();
        asker.screen = list;
        // The redo button sits in column 7 and the one that enters a paper in column 6; the
        // practice list has them at 6 and 5. A failed QVERIFY leaves only the lambda, so the test
        // body still goes on to its next check.
        asker.ask = [list] { QVERIFY(clickRowOf(list->table(), finishedPaper, 7)); };
    } else if (question == QLatin1String("practice redo")) {
        ExamSession::section = QStringLiteral("Reading");
        auto *list = new practice_list(nullptr);
        list->show();
        asker.screen = list;
        asker.ask = [list] { QVERIFY(clickRowOf(list->currentTable(), finishedSet, 6)); };
    } else if (question.endsWith(QLatin1String("book clear"))) {
        const bool practice = question.startsWith(QLatin1String("practice"));
        const bool wrong = question.contains(QLatin1String("wrong"));
        if (practice)
            ExamSession::section = QStringLiteral("Reading");
        QWidget *book = nullptr;
        // The two book classes are different types, so one arm is cast to QWidget to give the
        // conditional a common type, and the other arm converts to it.
        if (practice)
            book = wrong ? static_cast<QWidget *>(new practice_ctb(nullptr)) : new practice_scb(nullptr);
        else
            book = wrong ? static_cast<QWidget *>(new test_ctb(nullptr)) : new test_scb(nullptr);
        book->show();
        asker.screen = book;
        asker.ask = clickNamed(book, "clearButton");
    } else if (question == QLatin1String("runner End")) {
        auto *list = new test_list(nullptr);
        list->show();
        // The result of the row click is dropped here. If the row is missing no runner opens, the
        // screen stays null and the caller's first check fails.
        if (survivesInEventLoop([list] { clickRowOf(list->table(), partPaper, 6); }))
            asker.screen = openScreen<test>();
    } else if (question == QLatin1String("practice runner End")) {
        ExamSession::section = QStringLiteral("Reading");
        auto *list = new practice_list(nullptr);
        list->show();
        if (survivesInEventLoop([list] { clickRowOf(list->currentTable(), newSet, 5); }))
            asker.screen = openScreen<practice>();
    } else {
        // The road of a new paper: order choice, instruction pages, essay.
        auto *list = new test_list(nullptr);
        list->show();
        if (survivesInEventLoop([list] { clickRowOf(list->table(), newPaper, 6); }))
            asker.screen = openScreen<test_xuanze>();
        // The order choice question stays on the first screen; the other two go on to the
        // instruction pages with nextButton.
        if (question != QLatin1String("order choice End")) {
            if (asker.screen && clickInEventLoop(namedButton(asker.screen, "nextButton")))
                asker.screen = openScreen<test_jieshao>();
        }
        if (question == QLatin1String("essay End")) {
            // Skip comes before next, each in its own event loop run. When either fails the screen
            // is set to null, so the instruction page is not taken for the essay.
            if (asker.screen && clickInEventLoop(namedButton(asker.screen, "skipButton"))
                && clickInEventLoop(namedButton(asker.screen, "nextButton")))
                asker.screen = openScreen<test_xiezuo>();
            else
                asker.screen = nullptr;
        }
    }
    // Serves the End questions, whose branches set only the screen. Without a screen ask stays
    // empty, and the test stops at its screen check before it would call it.
    if (!asker.ask && asker.screen)
        asker.ask = clickNamed(asker.screen, "endButton");
    return asker;
}

// The question's YES has done its work: the records are gone, or the
// section was left for the list or book the run came from.
bool yesDone(const QString &question, const QPointer<QWidget> &asker)
{
    // The test saw A in this field just before asking, so an empty value now is the redo's work.
    if (question == QLatin1String("paper redo"))
        return paperColumn(QStringLiteral("PersonalAnswer"), 50).isEmpty();
    if (question == QLatin1String("practice redo"))
        return setColumn(QStringLiteral("PersonalAnswer"), 1).isEmpty();
    if (question.endsWith(QLatin1String("book clear"))) {
        // Looks only at the column of the book that was cleared, although the question is in both
        // books; allKept looks at both columns.
        const QString column =
            question.contains(QLatin1String("wrong")) ? QStringLiteral("Wrong") : QStringLiteral("Collect");
        return question.startsWith(QLatin1String("practice"))
                   ? setColumn(column, bookedSetQuestion).isEmpty()
                   : paperColumn(column, bookedPaperQuestion).isEmpty();
    }
    const bool practiceRun = question.startsWith(QLatin1String("practice"));
    const bool listOpen =
        practiceRun ? openScreen<practice_list>() != nullptr : openScreen<test_list>() != nullptr;
    // A screen that was deleted and one that is merely hidden both count as left, but the run must
    // also be over, with testId back at 0.
    return listOpen && (asker.isNull() || !asker->isVisible()) && ExamSession::testId == 0;
}

// Nothing the question guards has changed.
bool allKept(const QString &question, const QPointer<QWidget> &asker, int testId)
{
    if (question == QLatin1String("paper redo"))
        return paperColumn(QStringLiteral("PersonalAnswer"), 50) == QLatin1String("A")
               && paperColumn(QStringLiteral("Answered"), 50) == QStringLiteral("已做")
               && stored(QStringLiteral("select Score from Test where TestName = ?"), {finishedPaper})
                      == QLatin1String("650");
    if (question == QLatin1String("practice redo"))
        return setColumn(QStringLiteral("PersonalAnswer"), 1) == QLatin1String("A")
               && stored(QStringLiteral("select Status from Practice_R where TestName = ?"), {finishedSet})
                      == QStringLiteral("完成");
    if (question.endsWith(QLatin1String("book clear"))) {
        return question.startsWith(QLatin1String("practice"))
                   ? setColumn(QStringLiteral("Wrong"), bookedSetQuestion) == QLatin1String("2")
                         && setColumn(QStringLiteral("Collect"), bookedSetQuestion) == QStringLiteral("收藏")
                   : paperColumn(QStringLiteral("Wrong"), bookedPaperQuestion) == QLatin1String("1")
                         && paperColumn(QStringLiteral("Collect"), bookedPaperQuestion)
                                == QStringLiteral("收藏");
    }
    // The section goes on: its screen is still the one on show, and the
    // paper or set is still the one being worked on.
    return asker && asker->isVisible() && openScreens().size() == 1 && ExamSession::testId == testId;
}

} // namespace

class tst_confirmations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void destructiveQuestionsOpenOnTheSafeAnswer_data();
    void destructiveQuestionsOpenOnTheSafeAnswer();

private:
    std::unique_ptr<TestEnvironment> environment;
    FixtureTemplate fixture;
};

void tst_confirmations::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    // Built once for the whole run; init restores it before each row, so a row may delete records
    // without spoiling the next one.
    QVERIFY(fixture.build(*environment, buildFixture));
}

void tst_confirmations::cleanupTestCase()
{
    // Screens are closed first so that none outlives the environment it was opened in.
    closeEveryScreen();
    environment.reset();
}

void tst_confirmations::init()
{
    resetProcessRecords();
    QVERIFY(fixture.restore());
    useScreenTestSettings(*environment);
    // An earlier box was confirmed: only this one's answer counts.
    UiState::messageBoxResult = QStringLiteral("确定");
}

void tst_confirmations::cleanup()
{
    closeEveryScreen();
}

void tst_confirmations::destructiveQuestionsOpenOnTheSafeAnswer_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QList<int>>("keys"); // none: the YES button is clicked
    QTest::addColumn<bool>("done");

    // These texts also steer the code: the helpers test for a leading "practice", for "wrong"
    // inside, and for "book clear" or "End" at the close. A new wording can therefore change which
    // branch a row takes.
    const QStringList boxes{"paper redo",
                            "practice redo",
                            "mock wrong book clear",
                            "mock collection book clear",
                            "practice wrong book clear",
                            "practice collection book clear"};
    const QStringList endDialogs{"order choice End", "instructions End", "essay End", "runner End",
                                 "practice runner End"};
    for (const QString &question : boxes + endDialogs) {
        // Returns a pointer because a plain auto return type would drop the reference and try to
        // copy the row object. Rows get names such as "paper redo, Enter".
        const auto row = [&question](const char *way) {
            return &QTest::newRow(qPrintable(question + QStringLiteral(", ") + QLatin1String(way)));
        };
        *row("Enter") << question << QList<int>{Qt::Key_Return} << false;
        *row("keypad Enter") << question << QList<int>{Qt::Key_Enter} << false;
        *row("Space") << question << QList<int>{Qt::Key_Space} << false;
        *row("YES clicked") << question << QList<int>() << true;
        *row("Tab, Enter") << question << QList<int>{Qt::Key_Tab, Qt::Key_Return} << true;
        // Only the boxes get this row, as the End dialogs are not tested for the shortcut.
        // Modifier and key are packed into one int. Eleven questions with five rows each and six
        // of these make 61 rows.
        if (boxes.contains(question))
            *row("Alt+O") << question << QList<int>{int(Qt::ALT) | Qt::Key_O} << true;
    }
}

// Each row asks one question once and checks the records or screens afterwards. Rows with keys
// also check where the first key landed, so even the Tab row must start on NO or 取消(&C) and move
// to YES from there.
void tst_confirmations::destructiveQuestionsOpenOnTheSafeAnswer()
{
    QFETCH(QString, question);
    QFETCH(QList<int>, keys);
    QFETCH(bool, done);
    const bool endDialog = question.endsWith(QLatin1String("End"));

    const Asker asker = openAsker(question);
    QVERIFY(asker.screen);
    QVERIFY(asker.screen->isVisible());
    // Read after the screen has opened, so for an End question it is the id of the run in
    // progress. The check that follows shows the starting state is right; without it, records
    // missing from the start would pass for deleted ones.
    const int testId = ExamSession::testId;
    QVERIFY(allKept(question, asker.screen, testId));

    // The answer is prepared before the question is asked. Afterwards hasHandled shows that a box
    // really came up, so a button that asks nothing cannot pass as an answer that kept everything.
    DialogDriver driver;
    if (keys.isEmpty())
        driver.clickButton(endDialog ? QStringLiteral("YES") : QStringLiteral("btnOk"));
    else
        driver.pressKeys(keys);
    QVERIFY(survivesInEventLoop(asker.ask));
    QVERIFY2(driver.hasHandled() && !driver.hasFailed(), qPrintable(driver.failure()));
    if (done)
        QVERIFY(yesDone(question, asker.screen));
    else
        QVERIFY(allKept(question, asker.screen, testId));
    // The keys began on the safe answer.
    if (!keys.isEmpty())
        QCOMPARE(driver.firstKeyButton(), endDialog ? QStringLiteral("NO") : QStringLiteral("取消(&C)"));
}

QTEST_MAIN(tst_confirmations)
#include "tst_confirmations.moc"
