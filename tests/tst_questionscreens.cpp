// What a candidate meets on the question screens (the mock-test runner and
// essay, the practice runner, both analysis viewers): what was opened from a
// screen outlives it, one right click shows one menu, Escape on the pause
// box goes back to work, and a box about a failed write comes over the drawn
// screen.

#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/fixturetemplate.h"
#include "support/localhttpserver.h"
#include "support/processrecords.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"

#include "feedback/errorreportform.h"
#include "mocktest/essayscreen.h"
#include "mocktest/examrunner.h"
#include "platform/servicesettings.h"
#include "practice/practicerunner.h"
#include "question/questionnotedialog.h"
#include "question/questionview.h"
#include "results/mockanalysisviewer.h"
#include "results/mockscorereport.h"
#include "results/practiceanalysisviewer.h"
#include "results/practicereviewlist.h"
#include "store/appconfig.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "store/sectionorder.h"
#include "ui/messagebox.h"
#include "ui/uistate.h"
#include "vocabulary/dictionary.h"
#include "vocabulary/wordbook.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

using Practice = FixtureBuilder::Practice;

const QString kPaperName = QStringLiteral("Paper A");

FixtureBuilder::Paper paper;
FixtureBuilder::PracticeSet readingSet;

bool buildFixture(const QString &path)
{
    FixtureBuilder bank(path);
    paper = bank.addPaper(kPaperName);
    FixtureBuilder::PracticeOptions three;
    three.questionCount = 3;
    readingSet = bank.addPracticeSet(Practice::Reading, QStringLiteral("Reading set"), three);
    const bool ok = bank.ok();
    bank.close();
    return ok;
}

QString storedColumn(const QString &table, const char *column, int answerId)
{
    FixtureBuilder reader(AppConfig::recordDbPath);
    return reader
        .scalar(QStringLiteral("select %1 from %2 where AnswerId = ?").arg(QLatin1String(column), table),
                {answerId})
        .toString();
}

// The first Verbal question of the paper that has a passage (order "1":
// its position is its number).
int verbalPassageQuestion()
{
    for (int n = 45; n <= 80; ++n) {
        if (paper.refIds.value(n) != 0)
            return n;
    }
    return 0;
}

// The question screens by the names the tables use.
QWidget *openHost(const QString &kind)
{
    QWidget *screen = nullptr;
    if (kind == QLatin1String("practice runner") || kind == QLatin1String("practice viewer")) {
        ExamSession::section = QStringLiteral("Reading");
        ExamSession::testId = readingSet.testId;
        ExamSession::testName = QStringLiteral("Reading set");
        ExamSession::questionNumber = 1;
        if (kind == QLatin1String("practice runner")) {
            ExamSession::listOrigin = QStringLiteral("practice_List");
            screen = new practice(nullptr);
        } else {
            ExamSession::listOrigin = QStringLiteral("practice_Pingfen");
            screen = new practice_jiexi(nullptr);
        }
    } else if (kind == QLatin1String("mock runner") || kind == QLatin1String("mock viewer")) {
        pointAtPaper(paper.testId, kPaperName, QStringLiteral("1"), verbalPassageQuestion());
        ExamSession::clockSeconds = 1000;
        if (kind == QLatin1String("mock runner")) {
            ExamSession::listOrigin = QStringLiteral("test_List");
            screen = new test(nullptr);
        } else {
            ExamSession::listOrigin = QStringLiteral("test_Pingfen");
            screen = new test_jiexi(nullptr);
        }
    } else if (kind == QLatin1String("essay")) {
        pointAtPaper(paper.testId, kPaperName, QStringLiteral("1"), 1);
        ExamSession::clockSeconds = 1000;
        ExamSession::listOrigin = QStringLiteral("test_List");
        ExamSession::currentScreen.clear();
        ExamSession::browseMode = 0;
        screen = new test_xiezuo(nullptr);
    }
    if (screen)
        screen->show();
    return screen;
}

// The question table and the AnswerId of the question the host opens on.
QString tableOf(const QString &kind)
{
    return kind.startsWith(QLatin1String("practice"))
               ? FixtureBuilder::practiceQuestionTable(Practice::Reading)
               : QStringLiteral("TestContext");
}

int answerIdOf(const QString &kind)
{
    return kind.startsWith(QLatin1String("practice")) ? readingSet.answerIds.value(1)
                                                      : paper.answerIds.value(verbalPassageQuestion());
}

// Leaves `host` as the candidate would: by Review, or by End (confirmed).
void leave(QWidget *host, const QString &way)
{
    if (way == QLatin1String("end")) {
        DialogDriver driver;
        driver.clickButton(QStringLiteral("YES"));
        namedButton(host, "endButton")->click();
    } else {
        namedButton(host, "reviewButton")->click();
    }
}

// Records, in order, the first exposure of every window and each message
// box that is shown.
class ShowOrder : public QObject
{
public:
    ShowOrder() { qApp->installEventFilter(this); }
    ~ShowOrder() override { qApp->removeEventFilter(this); }

    int exposedAt(const QWindow *window) const
    {
        return events.indexOf(QStringLiteral("exposed %1").arg(quintptr(window)));
    }
    int firstBoxAt() const { return events.indexOf(QStringLiteral("box")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            auto *window = qobject_cast<QWindow *>(watched);
            const QString name = QStringLiteral("exposed %1").arg(quintptr(window));
            if (window && window->isExposed() && !events.contains(name))
                events << name;
        } else if (event->type() == QEvent::Show && qobject_cast<frmMessageBox *>(watched)) {
            events << QStringLiteral("box");
        }
        return false;
    }

private:
    QStringList events;
};

} // namespace

class tst_questionscreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void noteOutlivesItsScreen_data();
    void noteOutlivesItsScreen();
    void noteWindowTakesTheKeys_data();
    void noteWindowTakesTheKeys();
    void errorReportOutlivesItsScreen_data();
    void errorReportOutlivesItsScreen();
    void dictionaryAndBooksOutliveReview();
    void oneMenuPerRightClick_data();
    void oneMenuPerRightClick();
    void escapeOnPauseResumes_data();
    void escapeOnPauseResumes();
    void firstBoxOverDrawnScreen_data();
    void firstBoxOverDrawnScreen();

private:
    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<LocalHttpServer> server;
    FixtureTemplate fixture;
};

void tst_questionscreens::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    QVERIFY(fixture.build(*environment, buildFixture));
    QVERIFY(verbalPassageQuestion() > 0);
}

void tst_questionscreens::init()
{
    resetProcessRecords();
    QVERIFY(fixture.restore());
    useScreenTestSettings(*environment);
    UiState::fullScreen = false;
    UiState::selectedText.clear();
    ExamSession::answerChosen = 0;
    ExamSession::questionSeconds = 0;
    ExamSession::locationTotal.clear();
    ExamSession::currentScreen.clear();
    server = std::make_unique<LocalHttpServer>();
    QVERIFY(server->isListening());
    server->setReply(QStringLiteral("/zep/getanswers"), 200, "ok");
    QVERIFY(ServiceSettings::setMakerServiceBase(server->baseUrl().toString()));
}

void tst_questionscreens::cleanup()
{
    closeEveryScreen();
    server.reset();
}

void tst_questionscreens::cleanupTestCase()
{
    closeEveryScreen();
    environment.reset();
}

// ---- what was opened from a screen outlives it ----------------------------

void tst_questionscreens::noteOutlivesItsScreen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("nextScreen");
    QTest::newRow("practice runner, Review") << "practice runner"
                                             << "review"
                                             << "practice_review";
    QTest::newRow("practice runner, End") << "practice runner"
                                          << "end"
                                          << "practice_list";
    QTest::newRow("mock viewer, Review") << "mock viewer"
                                         << "review"
                                         << "test_review";
    QTest::newRow("practice viewer, Review") << "practice viewer"
                                             << "review"
                                             << "practice_review";
}

// A note typed and not yet saved is still in its window after the screen
// that opened it has gone, and "保存并退出" saves it into its question.
void tst_questionscreens::noteOutlivesItsScreen()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(QString, nextScreen);
    QPointer<QWidget> host = openHost(kind);
    QVERIFY(host);
    namedButton(host, "noteButton")->click();
    const QList<QuestionNoteDialog *> notes = visibleWindows<QuestionNoteDialog>();
    QCOMPARE(notes.size(), 1);
    QPointer<QuestionNoteDialog> note = notes.first();
    QCOMPARE(note->answerId(), answerIdOf(kind));
    const QString typed = QStringLiteral("typed before leaving, it's kept");
    note->editor()->setPlainText(typed);

    QVERIFY(survivesInEventLoop([&] { leave(host, way); }));
    QCOMPARE(openScreenClassNames().filter(nextScreen).size(), 1);
    // The screen left behind is freed; the note window is not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!host);
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->editor()->toPlainText(), typed);

    // It saves also when no screen holds the record connection (as after a
    // close to the home screen).
    closeRecordDatabase();
    DialogDriver failureBox; // a failed save would say so in a box
    failureBox.clickButton(QStringLiteral("btnOk"));
    note->saveButton()->click();
    QVERIFY(!failureBox.hasHandled());
    QCOMPARE(storedColumn(tableOf(kind), "Note", answerIdOf(kind)), typed);
    QTRY_VERIFY(!note);
}

void tst_questionscreens::noteWindowTakesTheKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::newRow("practice runner") << "practice runner" << QString();
    QTest::newRow("practice runner, stored note") << "practice runner"
                                                  << "first thoughts\nsecond line ";
    QTest::newRow("practice viewer") << "practice viewer" << QString();
    QTest::newRow("mock viewer, stored note") << "mock viewer"
                                              << "kept";
}

// A candidate who opens the note window and types writes the note: the keys
// go to the editor (at the end of a stored note), Space and Return included,
// and the window stays open until Tab and Space reach "保存并退出".
void tst_questionscreens::noteWindowTakesTheKeys()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    if (!stored.isEmpty()) {
        FixtureBuilder writer(AppConfig::recordDbPath);
        QVERIFY(writer.exec(QStringLiteral("update %1 set Note = ? where AnswerId = ?").arg(tableOf(kind)),
                            {stored, answerIdOf(kind)}));
    }
    QPointer<QWidget> host = openHost(kind);
    QVERIFY(host);
    namedButton(host, "noteButton")->click();
    const QList<QuestionNoteDialog *> notes = visibleWindows<QuestionNoteDialog>();
    QCOMPARE(notes.size(), 1);
    QPointer<QuestionNoteDialog> note = notes.first();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(note));
    QCOMPARE(note->editor()->toPlainText(), stored);
    QCOMPARE(note->editor()->textCursor().position(), stored.size());

    auto focused = [] {
        QWidget *widget = QApplication::focusWidget();
        return widget ? widget : QApplication::activeWindow();
    };
    QCOMPARE(focused()->window(), static_cast<QWidget *>(note));
    QTest::keyClicks(focused(), QStringLiteral("my note"));
    QTest::keyClick(focused(), Qt::Key_Space);
    QTest::keyClicks(focused(), QStringLiteral("goes on"));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTest::keyClicks(focused(), QStringLiteral("line two"));
    QTest::keyClick(focused(), Qt::Key_Enter, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    QVERIFY(note && note->isVisible());
    const QString typed = stored + QStringLiteral("my note goes on\nline two\n");
    QCOMPARE(note->editor()->toPlainText(), typed);
    // Nothing was saved by the keys.
    QCOMPARE(storedColumn(tableOf(kind), "Note", answerIdOf(kind)), stored);

    // Tab leads to the button, and Space on it saves and closes.
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget *>(note->saveButton()));
    QTest::keyClick(focused(), Qt::Key_Space);
    QTRY_VERIFY(!note);
    QCOMPARE(storedColumn(tableOf(kind), "Note", answerIdOf(kind)), typed);
}

void tst_questionscreens::errorReportOutlivesItsScreen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sentBeforeLeaving");
    QTest::newRow("practice runner, sent, then Review") << "practice runner" << true;
    QTest::newRow("practice runner, Review, then sent") << "practice runner" << false;
    QTest::newRow("mock viewer, sent, then Review") << "mock viewer" << true;
    QTest::newRow("practice viewer, Review, then sent") << "practice viewer" << false;
}

// A report sent from a screen that is then left still shows its reply; a
// form left open sends for the question it names.
void tst_questionscreens::errorReportOutlivesItsScreen()
{
    QFETCH(QString, kind);
    QFETCH(bool, sentBeforeLeaving);
    server->setReply(QStringLiteral("/zep/submitmessage"), 200, "<statusCode>100</statusCode>");
    QPointer<QWidget> host = openHost(kind);
    const QString place =
        kind == QLatin1String("mock viewer")
            ? QStringLiteral("<题目分类：Verbal><分类题号：第%1题>").arg(verbalPassageQuestion() - 44)
            : QStringLiteral("<题目分类：Verbal><分类题号：第1题>");
    namedButton(host, "fankuiButton")->click();
    QPointer<ErrorReportForm> form = visibleWindows<ErrorReportForm>().value(0);
    QVERIFY(form);
    form->feedbackTextEdit->setPlainText(QStringLiteral("the passage has a typo"));
    // The box comes only after the screen change and the reply, which can take
    // long in a loaded sanitizer run: wait for it generously.
    const int replyWaitMs = 30000;
    DialogDriver driver;
    driver.clickButton(QStringLiteral("btnOk"));
    auto send = [&form] { namedButton(form, "sendButton")->click(); };

    if (sentBeforeLeaving)
        send();
    // A reply on its way may show its box while the screens change: the
    // loop ends once that box is answered.
    QVERIFY(survivesInEventLoop([&] { namedButton(host, "reviewButton")->click(); },
                                [&] { return !sentBeforeLeaving || driver.hasHandled(); }, replyWaitMs));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!host);
    if (!sentBeforeLeaving) {
        // What the candidate typed is still there, and the form sends for
        // its own question whatever the session holds by now.
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->feedbackTextEdit->toPlainText(), QStringLiteral("the passage has a typo"));
        ExamSession::questionNumber = 3;
        ExamSession::position = 60;
        ExamSession::location = QStringLiteral("7");
        send();
        QCOMPARE(ExamSession::location, QStringLiteral("7"));
        QVERIFY(survivesInEventLoop(
            {}, [&] { return driver.hasHandled(); }, replyWaitMs));
    }
    QVERIFY(driver.hasHandled());
    QVERIFY(server->waitForRequests(1, replyWaitMs));
    QVERIFY(server->lastRequest().formValue(QStringLiteral("currentPart")).endsWith(place));
    QCOMPARE(driver.dialogText(), QStringLiteral("提示\n提交成功，感谢您的意见和建议！"));
    QTRY_VERIFY(!form);
}

// The dictionary window and the books opened from a question screen stay
// usable after Review, and the dictionary follows the next question screen.
void tst_questionscreens::dictionaryAndBooksOutliveReview()
{
    QVERIFY(ServiceSettings::setDictionaryHost(QString()));
    QPointer<QWidget> host = openHost(QStringLiteral("practice runner"));
    namedButton(host, "zidianButton")->click();
    namedButton(host, "shengcibenButton")->click();
    QPointer<Dictionary> dictionary = Dictionary::openWindow();
    QPointer<DanCiBen> wordBook = UiState::wordBookWindow;
    QVERIFY(dictionary && wordBook);
    QCOMPARE(dictionary->parentWidget(), host.data());
    const QPoint placed = dictionary->pos();

    QVERIFY(survivesInEventLoop([&] { namedButton(host, "reviewButton")->click(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!host);
    QVERIFY(dictionary && dictionary->isVisible());
    QCOMPARE(dictionary->pos(), placed);
    QCOMPARE(UiState::dictionaryOpen, 1);
    QVERIFY(wordBook && wordBook->isVisible());
    // Still usable: a look-up runs (and fails at once without a service).
    dictionary->findChild<QLineEdit *>(QStringLiteral("searchEdit"))->setText(QStringLiteral("apple"));
    QTRY_COMPARE(dictionary->findChild<QTextBrowser *>(QStringLiteral("resultView"))->toPlainText(),
                 Dictionary::failureText());

    // Back into the set: the new runner takes the dictionary over.
    practice_review *review = openScreen<practice_review>();
    QVERIFY(review);
    QVERIFY(survivesInEventLoop([&] { namedButton(review, "backButton")->click(); }));
    practice *runner = openScreen<practice>();
    QVERIFY(runner);
    QCOMPARE(dictionary->parentWidget(), runner);
    QTextBrowser *passage = runner->questionView()->passageBrowser();
    QTextCursor cursor(passage->document());
    cursor.setPosition(0);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    passage->setTextCursor(cursor);
    QCOMPARE(dictionary->inputText(), cursor.selectedText());
    QVERIFY(!dictionary->inputText().isEmpty());
}

// ---- one right click, one menu ----------------------------------------------

void tst_questionscreens::oneMenuPerRightClick_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::newRow("practice runner passage") << "practice runner"
                                             << "passageView";
    QTest::newRow("mock runner passage") << "mock runner"
                                         << "passageView";
    QTest::newRow("mock viewer passage") << "mock viewer"
                                         << "passageView";
    QTest::newRow("practice viewer passage") << "practice viewer"
                                             << "passageView";
    QTest::newRow("essay editor") << "essay"
                                  << "essayEditor";
}

void tst_questionscreens::oneMenuPerRightClick()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QWidget *screen = openHost(kind);
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    QWidget *widget = part<QWidget>(screen, target);
    QVERIFY(widget && widget->isVisible());
    // A selection in the passage, as a candidate makes before a right click.
    if (auto *view = qobject_cast<QTextEdit *>(widget)) {
        if (view->toPlainText().isEmpty())
            view->setPlainText(QStringLiteral("Some words to select."));
        QTextCursor cursor(view->document());
        cursor.setPosition(0);
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    }
    const QList<QStringList> menus = menusAfterRightClick(widget);
    QCOMPARE(menus.size(), 1);
    QVERIFY2(menus.first().contains(QStringLiteral("关于")),
             qPrintable(menus.first().join(QLatin1Char('/'))));
    QVERIFY(menus.first().contains(QStringLiteral("退出")));
}

// ---- Escape on the pause box ------------------------------------------------

void tst_questionscreens::escapeOnPauseResumes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("clock");
    QTest::newRow("mock runner") << "mock runner"
                                 << "sectionClockTimer";
    QTest::newRow("practice runner") << "practice runner"
                                     << "clockTimer";
    QTest::newRow("essay") << "essay"
                           << "sectionClockTimer";
}

void tst_questionscreens::escapeOnPauseResumes()
{
    QFETCH(QString, kind);
    QFETCH(QString, clock);
    QWidget *screen = openHost(kind);
    QTimer *clockTimer = part<QTimer>(screen, clock);
    QVERIFY(clockTimer && clockTimer->isActive());
    bool stoppedWhilePaused = false;
    DialogDriver driver;
    driver.run([&](QWidget *box) {
        stoppedWhilePaused = !clockTimer->isActive();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    namedButton(screen, "pauseButton")->click();
    QVERIFY(driver.hasHandled());
    QVERIFY(driver.dialogText().contains(QStringLiteral("You have pause your practice exam.")));
    QVERIFY(stoppedWhilePaused);
    // Back at work as after Resume: the clock counts again.
    QVERIFY(clockTimer->isActive());
    QVERIFY(namedButton(screen, "pauseButton")->isVisible());
    QVERIFY(!namedButton(screen, "resumeButton")->isVisible());
    const int before = ExamSession::clockSeconds;
    QTRY_VERIFY_WITH_TIMEOUT(ExamSession::clockSeconds != before, 30000);
}

// ---- a box over the drawn screen ------------------------------------------------

void tst_questionscreens::firstBoxOverDrawnScreen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("mock runner") << "mock runner";
    QTest::newRow("practice runner") << "practice runner";
}

// On a read-only record database the question's shown mark is refused as
// the screen opens: the box comes over the drawn screen, not on a black one.
void tst_questionscreens::firstBoxOverDrawnScreen()
{
    QFETCH(QString, kind);
    connectRecordDatabase();
    AppConfig::database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    ShowOrder order;
    bool screenDrawnUnderBox = false;
    DialogDriver driver;
    driver.run([&](QWidget *box) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window != box && window->isVisible() && window->windowHandle()
                && QByteArray(window->metaObject()->className()) != "frmMessageBox")
                screenDrawnUnderBox = window->windowHandle()->isExposed();
        }
        DialogDriver::findButton(box, QStringLiteral("btnOk"))->click();
    });
    QPointer<QWidget> screen = openHost(kind);
    QVERIFY(screen);
    // Closed, the mock runner would try to keep its seconds left and say it
    // cannot.
    const auto release = qScopeGuard([&screen] { delete screen.data(); });
    QTRY_VERIFY(driver.hasHandled());
    QVERIFY2(driver.dialogText().contains(QStringLiteral("做题记录未能保存")),
             qPrintable(driver.dialogText()));
    QVERIFY(screenDrawnUnderBox);
    const int exposed = order.exposedAt(screen->windowHandle());
    QVERIFY(exposed >= 0);
    QVERIFY(order.firstBoxAt() > exposed);
}

QTEST_MAIN(tst_questionscreens)
#include "tst_questionscreens.moc"
