// Every window a candidate opens to type in holds the keys once it is on
// show, in the control its typing belongs in, and the screen it came from
// has them back when it closes: what the candidate types right after the
// press lands there. So do the boxes and exam dialogs a screen runs, and
// an exam dialog run under a tool window that stays on top opens over it,
// so that the candidate's click reaches its buttons. Offscreen, and on a
// real X display (Xvfb, 1024x768) with and without a window manager
// (openbox), where the window system decides who gets the keys and the
// candidate's mouse and keyboard are the real ones (xdotool). The X
// functions run this program again on each display, where the same rows
// run.

#include "support/fixturebuilder.h"
#include "support/localhttpserver.h"
#include "support/processrecords.h"
#include "support/recordfileholder.h"
#include "support/screentesthelpers.h"
#include "support/testenvironment.h"
#include "support/unansweredboxes.h"
#include "support/virtualdisplay.h"

#include "app/homescreen.h"
#include "calculator/calculator.h"
#include "calculator/variable.h"
#include "mocktest/essayscreen.h"
#include "mocktest/examrunner.h"
#include "mocktest/paperlist.h"
#include "platform/servicesettings.h"
#include "platform/sqlitecipherdriver.h"
#include "practice/practicelist.h"
#include "practice/practicerunner.h"
#include "rules/essayflow.h"
#include "store/appconfig.h"
#include "store/essaydraftstore.h"
#include "store/examsession.h"
#include "store/programend.h"
#include "store/recorddatabaseerror.h"
#include "store/sectionorder.h"
#include "ui/navigation.h"
#include "ui/uistate.h"
#include "ui/windowkeys.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

using Practice = FixtureBuilder::Practice;

// The display this run of the program is on: empty offscreen, else the X
// display's kind.
const char *const kDisplayVariable = "ZELK_WINDOWKEYS_DISPLAY";
// Set in a run of this program that plays another program: a plain window
// over the screen that takes the keys, its id on the first line out.
const char *const kOtherProgramVariable = "ZELK_WINDOWKEYS_OTHER_PROGRAM";
const QString kBare = QStringLiteral("Xvfb, no window manager");
const QString kOpenbox = QStringLiteral("Xvfb, openbox");

QString displayKind()
{
    return qEnvironmentVariable(kDisplayVariable);
}

bool onRealDisplay()
{
    return !displayKind().isEmpty();
}

FixtureBuilder::PracticeSet readingSet;
FixtureBuilder::PracticeSet mathSet;
FixtureBuilder::Paper essayPaper;

QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("none");
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className())
           + (name.isEmpty() ? QString() : QLatin1Char(' ') + name);
}

QString whoHasTheKeys()
{
    return QStringLiteral("active window %1, focus %2")
        .arg(describe(QApplication::activeWindow()), describe(QApplication::focusWidget()));
}

QWidget *visibleWindowOf(const char *className)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->inherits(className))
            return widget;
    }
    return nullptr;
}

QWidget *openPracticeRunner(const FixtureBuilder::PracticeSet &set, const QString &section)
{
    ExamSession::section = section;
    ExamSession::testId = set.testId;
    ExamSession::testName = QStringLiteral("Set");
    ExamSession::questionNumber = 1;
    ExamSession::listOrigin = QStringLiteral("practice_List");
    auto *runner = new practice(nullptr);
    runner->show();
    return runner;
}

// A calculator the candidate has opened (modal, as its button runs it)
// with an expression that names x, which has no value yet.
QWidget *openCalculatorAskingForX()
{
    auto *calculator = new Calculator(nullptr);
    calculator->setWindowModality(Qt::ApplicationModal);
    calculator->show();
    calculator->express_lineEdit->setText(QStringLiteral("x*3"));
    calculator->express_lineEdit->setFocus();
    return calculator;
}

// The essay of the paper's first section, its draft read and the editor
// ready to be written in, with the section's whole time: a draft an earlier
// test kept (one whose time ran out, say) would open it with its own.
test_xiezuo *openEssay()
{
    if (!EssayDraftStore::dropDraft(essayPaper.testId))
        return nullptr;
    ExamSession::testId = essayPaper.testId;
    ExamSession::testName = QStringLiteral("Paper A");
    ExamSession::testKind = QStringLiteral("1");
    ExamSession::activeOrder = defaultSectionOrders[sectionOrderIndex(QStringLiteral("1"))];
    ExamSession::position = 1;
    ExamSession::questionNumber = ExamSession::activeOrder[1];
    ExamSession::clockSeconds = 1799;
    ExamSession::listOrigin = QStringLiteral("test_List");
    auto *essay = new test_xiezuo(nullptr);
    essay->show();
    return essay;
}

// The essay's editor once the screen shows and takes typing, holding
// `written` with the cursor at its end; null when it never does.
QTextEdit *editorWithText(test_xiezuo *essay, const QString &written)
{
    if (!essay || !QTest::qWaitForWindowExposed(essay))
        return nullptr;
    QPointer<QTextEdit> editor = essay->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
    if (!editor || !QTest::qWaitFor([&editor] { return !editor || !editor->isReadOnly(); }, 60000) || !editor)
        return nullptr;
    editor->setPlainText(written);
    editor->moveCursor(QTextCursor::End);
    return editor;
}

// The button of `window` with that object name or caption.
QPushButton *buttonOf(QWidget *window, const QString &nameOrText)
{
    if (!window)
        return nullptr;
    const auto buttons = window->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->isVisible() && (button->objectName() == nameOrText || button->text() == nameOrText))
            return button;
    }
    return nullptr;
}

// A book the candidate opened from the paper list by its button. It has no
// parent, so it stays open over the screens that follow once the paper
// starts and the list goes: that is how a tool window comes to lie over
// the essay, which offers none itself.
QWidget *bookFromPaperList(const QString &button, const char *className)
{
    auto *list = new test_list(nullptr);
    list->show();
    QPushButton *press = buttonOf(list, button);
    if (press)
        press->click();
    QWidget *book = visibleWindowOf(className);
    list->close();
    return book;
}

// What a control shows of what was typed into it.
QString shownText(QWidget *control)
{
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line->text();
    if (auto *box = qobject_cast<QTextEdit *>(control))
        return box->toPlainText();
    if (auto *table = qobject_cast<QTableWidget *>(control)) {
        // Typed into the current cell: its editor while it is open.
        if (auto *editor = table->findChild<QLineEdit *>())
            return editor->text();
        return table->currentItem() ? table->currentItem()->text() : QString();
    }
    return QString();
}

// The X window of `widget`'s window as it is now: Qt makes a window anew
// when it shows again after a change of its stay-on-top flag, and the
// widget's own winId() still names the first.
unsigned long long xWindowOf(QWidget *widget)
{
    QWindow *handle = widget->window()->windowHandle();
    return handle ? handle->winId() : 0;
}

// Where a widget lies on the screen. In a frameless window on X, from the
// window system: Qt's own idea of the place of a frameless window (a box,
// an exam dialog) can stay at the corner of the frame the window manager
// put it in, and a click aimed from that would miss it. (What xdotool says
// of a window with a title bar counts the bar twice.)
QRect onScreen(QWidget *widget)
{
    QRect area(widget->mapToGlobal(QPoint()), widget->size());
    QWidget *window = widget->window();
    if (onRealDisplay() && window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const std::optional<QPoint> place = VirtualDisplay::windowPlace(xWindowOf(window));
        area.moveTopLeft(place ? *place + widget->mapTo(window, QPoint()) : QPoint(-10000, -10000));
    }
    return area;
}

// The candidate's click on `widget`, at its middle: on X with the real
// mouse, wherever the window system then sends it.
void candidateClicks(QWidget *widget)
{
    if (onRealDisplay())
        QVERIFY(VirtualDisplay::click(onScreen(widget).center()));
    else
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// `text` typed by the candidate: on X on the real keyboard, into whatever
// holds the keys.
void candidateTypes(const QString &text)
{
    if (onRealDisplay())
        QVERIFY(VirtualDisplay::type(text));
    else
        QTest::keyClicks(QApplication::focusWidget(), text);
}

// The modal window of that class, once it is on the display holding the
// keys; else null.
QWidget *frontModal(const char *className)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal->inherits(className) && modal->isActiveWindow() && modal->windowHandle()
                   && modal->windowHandle()->isExposed()
               ? modal
               : nullptr;
}

// The message box on show (not yet answered, its `button` there) under the
// other program's window `otherWindow`, where the window system holds it;
// else null.
QWidget *boxUnder(unsigned long long otherWindow, const QString &button = QStringLiteral("btnOk"))
{
    QWidget *box = visibleWindowOf("frmMessageBox");
    return box && buttonOf(box, button) && VirtualDisplay::windowPlace(xWindowOf(box))
                   && VirtualDisplay::isOnTopAt(otherWindow, onScreen(box).center())
               ? box
               : nullptr;
}

// Whether `box` is in front holding the keys, on top on the display.
bool boxInFront(QWidget *box)
{
    return box && frontModal("frmMessageBox") == box
           && VirtualDisplay::isOnTopAt(xWindowOf(box), onScreen(box).center());
}

// What a row that failed leaves open is closed: the modal windows, and a
// box that waits, not modal, under another program.
void closeBoxes()
{
    while (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    if (QWidget *waiting = visibleWindowOf("frmMessageBox"))
        waiting->close();
}

// Another program on the display: this test program run again, showing a
// maximised window whose line takes the keys (a Qt program), or a window
// made with the X protocol alone, as plain as an xterm, over the top of
// the screen (`plainHeight` high). It tells its window's id, then what has
// been typed into it after each change.
class OtherProgram
{
public:
    OtherProgram() = default;
    explicit OtherProgram(int plainHeight)
        : plain(true)
        , plainHeight(plainHeight)
    {
    }
    ~OtherProgram() { end(); }

    // Started, its window not yet on show: a program takes a while to
    // start on a loaded machine, and the candidate goes to it at a moment
    // of the test's choosing.
    void prepare()
    {
        if (plain) {
            process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zelk-plainxclient"),
                          {QString::number(plainHeight)});
            return;
        }
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QString::fromLatin1(kOtherProgramVariable), QStringLiteral("1"));
        process.setProcessEnvironment(variables);
        process.start(QCoreApplication::applicationFilePath(), QStringList());
    }

    bool isReady()
    {
        read();
        return ready;
    }

    // Its window shows (and a Qt program's takes the keys).
    void show() { process.write("show\n"); }

    void start()
    {
        prepare();
        show();
    }

    // Its window's id, once it is on show.
    std::optional<unsigned long long> window()
    {
        read();
        return id;
    }

    // Its window's id once it is on show, waited for with the program's
    // loop standing still meanwhile. An outer bound for a hang.
    std::optional<unsigned long long> waitForWindow()
    {
        QDeadlineTimer deadline(60000);
        while (!window() && !deadline.hasExpired() && process.state() != QProcess::NotRunning)
            process.waitForReadyRead(100);
        return window();
    }

    std::optional<unsigned long long> startAndWaitForWindow()
    {
        start();
        return waitForWindow();
    }

    // What was typed into it.
    QString typed()
    {
        read();
        return line;
    }

    void end()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(5000);
    }

private:
    void read()
    {
        while (process.canReadLine()) {
            const QByteArray said = process.readLine().trimmed();
            bool ok = false;
            if (said == "ready")
                ready = true;
            else if (said.startsWith("typed "))
                line = QString::fromUtf8(QByteArray::fromHex(said.mid(6)));
            else if (const unsigned long long number = said.toULongLong(&ok); ok && !id)
                id = number;
        }
    }

    bool plain = false;
    int plainHeight = 0;
    QProcess process;
    bool ready = false;
    std::optional<unsigned long long> id;
    QString line;
};

// The case of that row's name.
template<typename Case>
Case caseNamed(const QList<QPair<QString, Case>> &cases, const QString &name)
{
    for (const auto &entry : cases) {
        if (entry.first == name)
            return entry.second;
    }
    return Case();
}

struct WindowCase
{
    std::function<QWidget *()> openScreen; // built and shown
    QString press;                         // its button that opens the window
    const char *windowClass = nullptr;
    QString keysControl; // object name of the control the keys belong in
    QString typed;       // what the candidate types right after the press
    QString closeButton; // the window's own button that closes it; empty: the frame
    QString typedAfter;  // typed once it has closed, into the screen's control
};

// The windows a candidate opens to type in (or to work in by keys), each
// from a screen that offers it.
QList<QPair<QString, WindowCase>> windowCases()
{
    const auto paperList = [] {
        auto *list = new test_list(nullptr);
        list->show();
        return static_cast<QWidget *>(list);
    };
    const auto practiceList = [] {
        auto *list = new practice_list(nullptr);
        list->show();
        return static_cast<QWidget *>(list);
    };
    const auto dictionaryOverList = [] {
        auto *list = new test_list(nullptr);
        list->show();
        openToolWindow(ToolWindow::Dictionary, list);
        return visibleWindowOf("Dictionary");
    };
    const auto readingRunner = [] { return openPracticeRunner(readingSet, QStringLiteral("Reading")); };
    const auto mathRunner = [] { return openPracticeRunner(mathSet, QStringLiteral("Math")); };
    return {
        {QStringLiteral("dictionary from the paper list"),
         {paperList, QStringLiteral("zidianButton"), "Dictionary", QStringLiteral("searchEdit"),
          QStringLiteral("apple"), QString(), QString()}},
        {QStringLiteral("dictionary from the practice runner"),
         {readingRunner, QStringLiteral("zidianButton"), "Dictionary", QStringLiteral("searchEdit"),
          QStringLiteral("apple"), QString(), QString()}},
        {QStringLiteral("word book from the paper list"),
         {paperList, QStringLiteral("shengcibenButton"), "DanCiBen", QStringLiteral("wordEdit"),
          QStringLiteral("apple"), QString(), QString()}},
        {QStringLiteral("sentence book from the practice list"),
         {practiceList, QStringLiteral("juzibenButton"), "JuZiBen_Widget", QStringLiteral("sentenceEdit"),
          QStringLiteral("an apple"), QString(), QString()}},
        {QStringLiteral("word drill from the practice list"),
         {practiceList, QStringLiteral("beidanciButton"), "BeiDanCi", QStringLiteral("paraphraseBox"),
          QString(), QString(), QString()}},
        {QStringLiteral("note window from the practice runner"),
         {readingRunner, QStringLiteral("noteButton"), "QuestionNoteDialog", QStringLiteral("noteEditor"),
          QStringLiteral("apple"), QStringLiteral("saveNoteButton"), QString()}},
        {QStringLiteral("error report from the practice runner"),
         {readingRunner, QStringLiteral("fankuiButton"), "ErrorReportForm",
          QStringLiteral("feedbackTextEdit"), QStringLiteral("apple"), QStringLiteral("closeButton"),
          QString()}},
        {QStringLiteral("reading-font dialog from the practice runner"),
         {readingRunner, QStringLiteral("zitiButton"), "ReadingFontDialog", QStringLiteral("fontFamilyCombo"),
          QString(), QString(), QString()}},
        {QStringLiteral("calculator from the practice runner"),
         {mathRunner, QStringLiteral("calculatorButton"), "Calculator", QStringLiteral("express_lineEdit"),
          QStringLiteral("12+3"), QString(), QString()}},
        {QStringLiteral("variable dialog from the calculator"),
         {openCalculatorAskingForX, QStringLiteral("result_pushButton"), "Variable",
          QStringLiteral("tableWidget"), QStringLiteral("7"), QStringLiteral("calcButton"), QString()}},
        // A box holds the keys on its OK button; the window it came from
        // has them back, in its line, once it closes.
        {QStringLiteral("message box from the dictionary (nothing to add)"),
         {dictionaryOverList, QStringLiteral("addWordButton"), "frmMessageBox", QStringLiteral("btnOk"),
          QString(), QStringLiteral("btnOk"), QStringLiteral("apple")}},
    };
}

struct BoxCase
{
    QString press;         // the essay's button
    QString through;       // a button of a window the press leads through first; empty: none
    const char *boxClass;  // the box or dialog
    QString closeButton;   // its button that closes it, by object name or caption
    bool heldFile = false; // another program holds the record file meanwhile
};

// A box or exam dialog the essay runs while the word book, opened from the
// paper list before the paper started, lies over it (at the middle of the
// screen, as the box is).
QList<QPair<QString, BoxCase>> boxCases()
{
    return {
        {QStringLiteral("End dialog, NO"),
         {QStringLiteral("endButton"), QString(), "ExamDialog", QStringLiteral("NO")}},
        {QStringLiteral("Next's answer confirmation, NO"),
         {QStringLiteral("nextButton"), QString(), "ExamDialog", QStringLiteral("NO")}},
        {QStringLiteral("failure box of a hand-in on a held file"),
         {QStringLiteral("nextButton"), QStringLiteral("YES"), "frmMessageBox", QStringLiteral("btnOk"),
          true}},
    };
}

struct DialogCase
{
    bool practice = false; // the practice runner; otherwise the essay
    // The button that opens the tool window, lying over the middle of the
    // screen: the practice runner's, or the paper list's before the essay.
    QString toolButton;
    const char *toolClass = nullptr;
    QString press;  // the screen's button that runs the exam dialog
    QString answer; // the dialog's button the candidate clicks
    // The candidate first clicks the tool window, which the dialog blocks.
    bool clickToolWindowFirst = false;
};

// An exam dialog run while a tool window lies over the middle of the
// screen, where the dialog opens. The practice runner opens the dictionary
// by its button; over the essay, which offers no tool window, lies a book
// opened from the paper list before the paper started. The press is on a
// button the book leaves free. (The mock-test runner offers no tool window
// but its calculator, which is modal.)
QList<QPair<QString, DialogCase>> dialogCases()
{
    return {
        {QStringLiteral("essay, word book, Next's answer confirmation, NO"),
         {false, QStringLiteral("shengcibenButton"), "DanCiBen", QStringLiteral("nextButton"),
          QStringLiteral("NO")}},
        {QStringLiteral("essay, sentence book, help dialog, Close"),
         {false, QStringLiteral("juzibenButton"), "JuZiBen_Widget", QStringLiteral("helpButton"),
          QStringLiteral("Close")}},
        {QStringLiteral("essay, word book clicked first, Next's answer confirmation, NO"),
         {false, QStringLiteral("shengcibenButton"), "DanCiBen", QStringLiteral("nextButton"),
          QStringLiteral("NO"), true}},
        {QStringLiteral("practice, dictionary, End dialog, NO"),
         {true, QStringLiteral("zidianButton"), "Dictionary", QStringLiteral("endButton"),
          QStringLiteral("NO")}},
        {QStringLiteral("practice, dictionary, pause dialog, Resume"),
         {true, QStringLiteral("zidianButton"), "Dictionary", QStringLiteral("pauseButton"),
          QStringLiteral("Resume")}},
        {QStringLiteral("practice, dictionary clicked first, pause dialog, Resume"),
         {true, QStringLiteral("zidianButton"), "Dictionary", QStringLiteral("pauseButton"),
          QStringLiteral("Resume"), true}},
    };
}

// A mock-test runner on a question of the Quantitative section, before
// any of it is answered.
QWidget *openMockRunner()
{
    pointAtPaper(essayPaper.testId, QStringLiteral("Paper with an essay"), QStringLiteral("1"), 20);
    ExamSession::listOrigin = QStringLiteral("test_List");
    auto *runner = new test(nullptr);
    runner->show();
    return runner;
}

QWidget *openPaperList()
{
    auto *list = new test_list(nullptr);
    list->show();
    return list;
}

QWidget *openHome()
{
    auto *home = new MainWindow(nullptr);
    home->show();
    return home;
}

struct WaitCase
{
    std::function<QWidget *()> open; // the screen, shown
    QString chooseFirst;             // an option chosen before the file is held
    // Clicked in turn once the file is held: the screen's buttons, then
    // those of the dialogs and boxes they open.
    QStringList presses;
    // Where the candidate goes on to the other program: inside the wait of
    // the last press, on the screen's thread; inside a wait on any thread
    // (the preparation of the records); or as the screen the press leads
    // to shows, before the box it opens (the paper list once End's last
    // try has waited for the essay's keep).
    enum class Away { InScreensWait, InAnyWait, AsScreenShows };
    Away away = Away::InScreensWait;
    bool freedOnceAway = false;       // the other program lets go of the file then
    QString boxText;                  // part of the box's text; empty: no box
    const char *opensClass = nullptr; // the screen the wait leads to; null: it stays
    QString backButton;               // clicked to come back; empty: a corner of the screen
    // The other program ends, and the candidate comes back by a key with
    // the pointer over the screen, which no window of the program's held
    // before: without a window manager the keys follow the pointer then.
    bool backByKey = false;
};

// Presses that wait for the record file another program holds, and what
// they end in.
QList<QPair<QString, WaitCase>> waitCases()
{
    const QString notSaved = QStringLiteral("答案未能保存：") + recordFailureText(RecordFailure::Busy);
    const QString unread = QStringLiteral("做题记录未能读取：") + recordFailureText(RecordFailure::Busy);
    const auto essay = [] { return static_cast<QWidget *>(openEssay()); };
    const auto practiceRunner = [] { return openPracticeRunner(readingSet, QStringLiteral("Reading")); };
    return {
        {QStringLiteral("essay, Next's hand-in"),
         {essay,
          QString(),
          {QStringLiteral("nextButton"), QStringLiteral("YES")},
          WaitCase::Away::InScreensWait,
          false,
          notSaved,
          nullptr,
          QStringLiteral("nextButton")}},
        {QStringLiteral("mock runner, Next"),
         {openMockRunner,
          QStringLiteral("A"),
          {QStringLiteral("nextButton"), QStringLiteral("YES")},
          WaitCase::Away::InScreensWait,
          false,
          notSaved,
          nullptr,
          QStringLiteral("nextButton")}},
        {QStringLiteral("practice runner, Next"),
         {practiceRunner,
          QStringLiteral("A"),
          {QStringLiteral("nextButton"), QStringLiteral("YES")},
          WaitCase::Away::InScreensWait,
          false,
          notSaved,
          nullptr,
          QStringLiteral("nextButton")}},
        {QStringLiteral("practice runner, 收藏"),
         {practiceRunner,
          QString(),
          {QStringLiteral("collectButton")},
          WaitCase::Away::InScreensWait,
          false,
          unread,
          nullptr,
          QStringLiteral("nextButton")}},
        {QStringLiteral("paper list, 错题本: the book opens, then its box"),
         {openPaperList,
          QString(),
          {QStringLiteral("cuotibenButton")},
          WaitCase::Away::InScreensWait,
          false,
          unread,
          "test_ctb",
          QString()}},
        {QStringLiteral("essay, End's leave: the paper list's box"),
         {essay,
          QString(),
          {QStringLiteral("endButton"), QStringLiteral("YES"), QStringLiteral("btnOk")},
          WaitCase::Away::AsScreenShows,
          false,
          unread,
          "test_list",
          QString(),
          true}},
        {QStringLiteral("home, 模考: the paper list opens once the records are ready"),
         {openHome,
          QString(),
          {QStringLiteral("testButton")},
          WaitCase::Away::InAnyWait,
          true,
          QString(),
          "test_list",
          QString()}},
    };
}

// The candidate's steps, each taken as soon as it can be from a timer, so
// that they go on inside the event loop of a modal window a press opened
// (the boxes are theirs to answer). A step that cannot be taken in time
// ends the run with what held the keys then, and every window it opened
// is closed.
class CandidateSteps : public QObject
{
public:
    struct Step
    {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
        bool opensModal = false; // act from a timer of its own: it may not return until the window closes
        int waitMs = 10000;      // how long `ready` may take
    };

    explicit CandidateSteps(std::function<void()> closeAll)
        : closeAll(std::move(closeAll))
    {
        connect(&timer, &QTimer::timeout, this, &CandidateSteps::tick);
    }

    // `act` once `ready` holds (at once without it).
    void add(const QString &what, const std::function<bool()> &ready, const std::function<void()> &act = {},
             bool opensModal = false, int waitMs = 10000)
    {
        steps << Step{what, ready, act, opensModal, waitMs};
    }

    void start()
    {
        clock.start();
        timer.start(20);
    }

    bool isDone() const { return done; }
    QString failure() const { return m_failure; }

private:
    void tick()
    {
        if (done)
            return;
        const Step &step = steps.at(next);
        if (!step.ready || step.ready()) {
            ++next;
            done = next == steps.size();
            clock.restart();
            if (step.act) {
                if (step.opensModal)
                    QTimer::singleShot(0, this, step.act);
                else
                    step.act();
            }
            if (done)
                timer.stop();
            return;
        }
        // Generous (each step takes a moment) for a suite run beside a full
        // build, and short enough that a program's every row can fail
        // within Qt Test's bound for one test function.
        if (clock.elapsed() > step.waitMs) {
            m_failure = QStringLiteral("%1: not after %2 s; %3")
                            .arg(step.what)
                            .arg(step.waitMs / 1000)
                            .arg(whoHasTheKeys());
            done = true;
            timer.stop();
            closeAll();
        }
    }

    QList<Step> steps;
    int next = 0;
    bool done = false;
    QString m_failure;
    QTimer timer;
    QElapsedTimer clock;
    std::function<void()> closeAll;
    UnansweredBoxes::AnsweredByTest answering;
};

} // namespace

class tst_windowkeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void openedWindowTakesTheKeys_data();
    void openedWindowTakesTheKeys();
    // The rows of both on X displays of their own, each in a run of this
    // program on it.
    void closedBoxGivesKeysBack_data();
    void closedBoxGivesKeysBack();
    void examDialogTakesClicksOverToolWindow_data();
    void examDialogTakesClicksOverToolWindow();
    void examDialogUnderOtherProgram_data();
    void examDialogUnderOtherProgram();
    void boxOpensUnderOtherProgram_data();
    void boxOpensUnderOtherProgram();
    void boxOpensInFrontOnceKeysWereLetGo();
    void boxAfterWaitUnderOtherProgram_data();
    void boxAfterWaitUnderOtherProgram();
    void boxAnsweredGivesKeysToWindowOnShow_data();
    void boxAnsweredGivesKeysToWindowOnShow();
    void keysStayWhereTheCandidateWent_data();
    void keysStayWhereTheCandidateWent();
    void keysOnXvfbWithoutWindowManager();
    void keysOnXvfbWithOpenbox();

private:
    void runOnRealDisplay(const QString &kind);

    std::unique_ptr<TestEnvironment> environment;
};

void tst_windowkeys::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(environment->isValid());
    useScreenTestSettings(*environment);
    if (onRealDisplay()) {
        UiState::screenWidth = 1024;
        UiState::screenHeight = 768;
    }
    FixtureBuilder bank(AppConfig::recordDbPath);
    bank.addPaper(QStringLiteral("Paper A"));
    FixtureBuilder::PracticeOptions three;
    three.questionCount = 3;
    readingSet = bank.addPracticeSet(Practice::Reading, QStringLiteral("Reading set"), three);
    mathSet = bank.addPracticeSet(Practice::Math, QStringLiteral("Math set"), three);
    QVERIFY(bank.addDrillWord(QStringLiteral("meticulous"), QStringLiteral("very careful")));
    essayPaper = bank.addPaper(QStringLiteral("Paper with an essay"));
    QVERIFY2(bank.ok(), qPrintable(bank.error()));
}

void tst_windowkeys::init()
{
    resetProcessRecords();
    closeEveryScreen();
}

void tst_windowkeys::cleanup()
{
    closeEveryScreen();
}

void tst_windowkeys::cleanupTestCase()
{
    closeEveryScreen();
    environment.reset();
}

void tst_windowkeys::runOnRealDisplay(const QString &kind)
{
    if (onRealDisplay())
        QSKIP("run from the offscreen run only");
    const QStringList missing = VirtualDisplay::missingPrograms(
        kind == kOpenbox ? VirtualDisplay::Manager::Openbox : VirtualDisplay::Manager::None);
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("not installed: ") + missing.join(QStringLiteral(", "))));
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QString::fromLatin1(kDisplayVariable), kind);
    child.setProcessEnvironment(variables);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("openedWindowTakesTheKeys"), QStringLiteral("closedBoxGivesKeysBack"),
                 QStringLiteral("examDialogTakesClicksOverToolWindow"),
                 QStringLiteral("examDialogUnderOtherProgram"), QStringLiteral("boxOpensUnderOtherProgram"),
                 QStringLiteral("boxOpensInFrontOnceKeysWereLetGo"),
                 QStringLiteral("boxAfterWaitUnderOtherProgram"),
                 QStringLiteral("boxAnsweredGivesKeysToWindowOnShow"),
                 QStringLiteral("keysStayWhereTheCandidateWent")});
    // Within the bound Qt Test gives this function (30 minutes as the tests
    // are run), so that a child that hangs is told here.
    QVERIFY(child.waitForFinished(540000));
    const QByteArray output = child.readAll();
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                        && output.contains("Totals: ") && !output.contains("SKIP   :");
    if (!passed) {
        // A failure's message is cut short: the child's whole output goes
        // first, and the message says what failed.
        qWarning().noquote() << output;
        QByteArray failed;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("FAIL!") || line.startsWith("SKIP") || line.contains("Loc: [")
                || line.contains("Sanitizer") || line.contains("runtime error") || line.startsWith("Totals:"))
                failed += line.trimmed().left(300) + '\n';
        }
        failed += "exit status " + QByteArray::number(int(child.exitStatus())) + ", code "
                  + QByteArray::number(child.exitCode());
        QFAIL(failed.constData());
    }
}

void tst_windowkeys::openedWindowTakesTheKeys_data()
{
    QTest::addColumn<QString>("windowCase");
    for (const auto &entry : windowCases())
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

// The press opens the window in front, holding the keys in the control they
// belong in: what is typed next shows there. Once the window is closed (by
// its frame, or its own button where it has one) the screen it came from
// holds the keys again, in the control that had them.
void tst_windowkeys::openedWindowTakesTheKeys()
{
    QFETCH(QString, windowCase);
    const WindowCase it = caseNamed(windowCases(), windowCase);
    const bool windowManager = displayKind() == kOpenbox;

    QPointer<QWidget> screen = it.openScreen();
    QVERIFY(screen);
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    QPointer<QPushButton> press = screen->findChild<QPushButton *>(it.press);
    QVERIFY2(press && press->isVisible(), qPrintable(it.press));
    // The candidate works in the screen: it holds the keys.
    screen->activateWindow();

    QPointer<QWidget> window;
    QPointer<QWidget> control;
    QPointer<QWidget> screenFocus;
    CandidateSteps steps([&window] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        if (window)
            window->close();
    });
    steps.add(QStringLiteral("the screen holds the keys"),
              [&] { return screen && screen->isActiveWindow(); });
    steps.add(
        QStringLiteral("the press"), {}, [&] { candidateClicks(press); }, true);
    steps.add(
        QStringLiteral("the window opens"),
        [&] {
            window = visibleWindowOf(it.windowClass);
            return window != nullptr;
        },
        [&] {
            control = window->findChild<QWidget *>(it.keysControl);
            screenFocus = screen->focusWidget();
        });
    steps.add(QStringLiteral("the window holds the keys, in ") + it.keysControl, [&] {
        return window && control && QApplication::activeWindow() == window
               && QApplication::focusWidget() == control;
    });
    if (!it.typed.isEmpty()) {
        steps.add(QStringLiteral("typing"), {}, [&] { candidateTypes(it.typed); });
        steps.add(QStringLiteral("what was typed shows in ") + it.keysControl,
                  [&] { return control && shownText(control) == it.typed; });
    }
    steps.add(QStringLiteral("closing the window"), {}, [&] {
        QPushButton *button =
            it.closeButton.isEmpty() ? nullptr : window->findChild<QPushButton *>(it.closeButton);
        if (!it.closeButton.isEmpty() && !button)
            QFAIL(qPrintable(it.closeButton));
        if (button)
            candidateClicks(button);
        else if (windowManager)
            QVERIFY(VirtualDisplay::pressKey(QStringLiteral("alt+F4")));
        else
            window->close();
    });
    steps.add(QStringLiteral("the screen holds the keys again"), [&] {
        return (!window || !window->isVisible()) && screen && QApplication::activeWindow() == screen
               && QApplication::focusWidget() == screenFocus;
    });
    if (!it.typedAfter.isEmpty()) {
        steps.add(QStringLiteral("typing after it closed"), {}, [&] { candidateTypes(it.typedAfter); });
        steps.add(QStringLiteral("what was typed after shows in the screen"),
                  [&] { return screenFocus && shownText(screenFocus) == it.typedAfter; });
    }
    steps.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps.isDone(), 120000);
    QVERIFY2(steps.failure().isEmpty(), qPrintable(steps.failure()));
}

void tst_windowkeys::closedBoxGivesKeysBack_data()
{
    QTest::addColumn<QString>("boxCase");
    for (const auto &entry : boxCases())
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

// The candidate writes the essay, the word book open over it (dragged off
// the essay's buttons). A press on the essay runs a box (or exam dialog)
// in front of both; closed, it gives the keys back to the essay, into its
// editor: what is typed next lands there, not in the window that happens
// to lie under the box's button.
void tst_windowkeys::closedBoxGivesKeysBack()
{
    QFETCH(QString, boxCase);
    const BoxCase it = caseNamed(boxCases(), boxCase);
    if (it.heldFile)
        shortenBusyWait();

    QPointer<QWidget> book = bookFromPaperList(QStringLiteral("shengcibenButton"), "DanCiBen");
    QVERIFY(book);
    QPointer<test_xiezuo> essay = openEssay();
    QPointer<QTextEdit> editor = editorWithText(essay, QStringLiteral("Written so far. "));
    QVERIFY(editor);
    // Over the middle of the screen, where the box opens, and off the
    // essay's buttons and the start of its editor.
    book->move(300, 100);
    QVERIFY(QTest::qWaitForWindowExposed(book));
    QPointer<QLineEdit> bookLine = book->findChild<QLineEdit *>(QStringLiteral("wordEdit"));
    QVERIFY(bookLine);

    std::unique_ptr<RecordFileHolder> holder;
    QPointer<QWidget> box;
    CandidateSteps steps([] {
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    steps.add(QStringLiteral("a window holds the keys"),
              [&] { return QApplication::activeWindow() != nullptr; });
    steps.add(QStringLiteral("the candidate goes back to the essay"), {}, [&] {
        const QPoint at = editor->mapToGlobal(QPoint(20, 20));
        QVERIFY(!book->frameGeometry().contains(at));
        for (const QString &button : {QStringLiteral("endButton"), QStringLiteral("nextButton")}) {
            QWidget *free = buttonOf(essay, button);
            QVERIFY(free && !book->frameGeometry().intersects(onScreen(free)));
        }
        if (onRealDisplay()) {
            QVERIFY(VirtualDisplay::click(at));
        } else {
            essay->activateWindow();
            editor->setFocus();
        }
    });
    steps.add(QStringLiteral("the essay holds the keys, in its editor"), [&] {
        return essay && QApplication::activeWindow() == essay && QApplication::focusWidget() == editor;
    });
    steps.add(
        QStringLiteral("the press"), {},
        [&] {
            editor->moveCursor(QTextCursor::End);
            if (it.heldFile)
                holder = std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, AppConfig::dbPassPhrase,
                                                            60000);
            candidateClicks(buttonOf(essay, it.press));
        },
        true);
    if (!it.through.isEmpty()) {
        steps.add(
            QStringLiteral("pressing ") + it.through,
            [&] { return buttonOf(frontModal("QDialog"), it.through) != nullptr; },
            [&] { candidateClicks(buttonOf(frontModal("QDialog"), it.through)); }, true);
    }
    steps.add(
        QStringLiteral("the box opens in front"),
        [&] {
            box = frontModal(it.boxClass);
            return box && buttonOf(box, it.closeButton);
        },
        [&] { candidateClicks(buttonOf(box, it.closeButton)); });
    steps.add(QStringLiteral("the essay holds the keys again, in its editor"), [&] {
        return !box && essay && QApplication::activeWindow() == essay
               && QApplication::focusWidget() == editor;
    });
    steps.add(QStringLiteral("typing"), {}, [&] { candidateTypes(QStringLiteral("apple")); });
    steps.add(QStringLiteral("what was typed shows in the editor"),
              [&] { return editor && editor->toPlainText() == QStringLiteral("Written so far. apple"); });
    steps.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps.isDone(), 120000);
    holder.reset();
    QVERIFY2(steps.failure().isEmpty(), qPrintable(steps.failure()
                                                   + QStringLiteral("; the word book's line shows \"%1\"")
                                                         .arg(bookLine ? bookLine->text() : QString())));
    QVERIFY(bookLine && bookLine->text().isEmpty());
}

void tst_windowkeys::examDialogTakesClicksOverToolWindow_data()
{
    QTest::addColumn<QString>("dialogCase");
    for (const auto &entry : dialogCases())
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

// A tool window the candidate opened from the screen stays on top of it.
// An exam dialog the screen runs opens over the tool window all the same:
// the candidate's click on the dialog's button answers it, and nothing of
// it reaches the tool window (a click there would only be blocked, and
// the screen would take no input at all). The candidate's click on the
// blocked tool window meanwhile does not bury the dialog either.
// The screen of `it` with its tool window over the middle of the screen.
void openUnderToolWindow(const DialogCase &it, QPointer<QWidget> *screen, QPointer<QWidget> *toolWindow)
{
    if (it.practice) {
        *screen = openPracticeRunner(readingSet, QStringLiteral("Reading"));
        QVERIFY(QTest::qWaitForWindowExposed(*screen));
        QPushButton *opens = buttonOf(*screen, it.toolButton);
        QVERIFY(opens);
        opens->click();
        *toolWindow = visibleWindowOf(it.toolClass);
    } else {
        *toolWindow = bookFromPaperList(it.toolButton, it.toolClass);
        *screen = openEssay();
        QVERIFY(*screen && QTest::qWaitForWindowExposed(*screen));
        auto *editor = (*screen)->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
        QVERIFY(editor);
        QTRY_VERIFY(!editor->isReadOnly());
        editor->setPlainText(QStringLiteral("Written so far."));
    }
    QVERIFY(*toolWindow);
    QVERIFY(QTest::qWaitForWindowExposed(*toolWindow));
}

void tst_windowkeys::examDialogTakesClicksOverToolWindow()
{
    QFETCH(QString, dialogCase);
    const DialogCase it = caseNamed(dialogCases(), dialogCase);
    const bool real = onRealDisplay();

    QPointer<QWidget> toolWindow;
    QPointer<QWidget> screen;
    openUnderToolWindow(it, &screen, &toolWindow);
    if (QTest::currentTestFailed())
        return;
    QPointer<QLineEdit> toolLine = toolWindow->findChild<QLineEdit *>();
    QVERIFY(toolLine);
    const QString toolLineText = toolLine->text();

    QPointer<QWidget> dialog;
    CandidateSteps steps([] {
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    steps.add(QStringLiteral("the tool window is on show, and a window holds the keys"), [&] {
        return toolWindow && toolWindow->windowHandle() && toolWindow->windowHandle()->isExposed()
               && (toolWindow->isActiveWindow() || screen->isActiveWindow());
    });
    steps.add(
        QStringLiteral("the press"), {}, [&] { candidateClicks(buttonOf(screen, it.press)); }, true);
    steps.add(
        QStringLiteral("the dialog opens holding the keys"),
        [&] {
            QWidget *modal = frontModal("ExamDialog");
            if (buttonOf(modal, it.answer))
                dialog = modal;
            return dialog != nullptr;
        },
        [&] {
            // Where the candidate clicks, the tool window lies too (the
            // offscreen screen is smaller than the program's).
            if (real)
                QVERIFY(onScreen(toolWindow).contains(onScreen(buttonOf(dialog, it.answer)).center()));
        });
    if (it.clickToolWindowFirst) {
        steps.add(QStringLiteral("clicking the tool window's line"), {}, [&] {
            if (real) {
                QVERIFY(!onScreen(dialog).intersects(onScreen(toolLine).adjusted(-5, -5, 5, 5)));
            }
            candidateClicks(toolLine);
        });
        steps.add(QStringLiteral("the dialog holds the keys again"),
                  [&] { return dialog && dialog->isActiveWindow(); });
    }
    steps.add(QStringLiteral("clicking ") + it.answer, {},
              [&] { candidateClicks(buttonOf(dialog, it.answer)); });
    steps.add(QStringLiteral("the dialog is answered"), [&] {
        QPushButton *pause = buttonOf(screen, QStringLiteral("pauseButton"));
        return !dialog && !QApplication::activeModalWidget() && screen && screen->isVisible()
               && (it.answer != QLatin1String("Resume") || (pause && pause->isVisible()));
    });
    steps.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps.isDone(), 120000);
    QVERIFY2(steps.failure().isEmpty(), qPrintable(steps.failure()));
    QVERIFY(toolWindow && toolWindow->isVisible());
    QVERIFY(toolLine && toolLine->text() == toolLineText);
}

void tst_windowkeys::examDialogUnderOtherProgram_data()
{
    QTest::addColumn<QString>("dialogCase");
    QTest::newRow("practice, dictionary, pause dialog") << "practice, dictionary, pause dialog, Resume";
    QTest::newRow("essay, sentence book, help dialog") << "essay, sentence book, help dialog, Close";
}

// An exam dialog open over a tool window of the program, when the candidate
// goes on to another program: that program's window lies over the dialog,
// which stays where it was among the program's own. Back in the program
// (a click on the blocked tool window), the dialog is on top of the tool
// window again and a click answers it.
void tst_windowkeys::examDialogUnderOtherProgram()
{
    if (!onRealDisplay())
        QSKIP("another program's window needs a window system");
    QFETCH(QString, dialogCase);
    const DialogCase it = caseNamed(dialogCases(), dialogCase);
    QPointer<QWidget> toolWindow;
    QPointer<QWidget> screen;
    openUnderToolWindow(it, &screen, &toolWindow);
    if (QTest::currentTestFailed())
        return;
    QPointer<QLineEdit> toolLine = toolWindow->findChild<QLineEdit *>();
    QVERIFY(toolLine);

    OtherProgram other;
    QPointer<QWidget> dialog;
    // The dialog's middle row, where the tool window lies over the screen
    // (`overTool`) and where it does not.
    const auto dialogPoint = [&](bool overTool) {
        const QRect area = onScreen(dialog);
        return QPoint(overTool ? area.right() - area.width() / 4 : area.left() + area.width() / 4,
                      area.center().y());
    };
    const auto onTopAtDialog = [&](unsigned long long windowId, bool overTool) {
        return dialog && VirtualDisplay::isOnTopAt(windowId, dialogPoint(overTool));
    };
    // The tool windows stay on top, of other programs too: it lies over half
    // of the dialog, where it opens, so that the other half shows what is
    // over the dialog itself.
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    toolWindow->move(desk.center().x(), desk.center().y() - toolWindow->height() / 2);
    CandidateSteps steps([&other] {
        other.end();
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    steps.add(QStringLiteral("the tool window is on show, and a window holds the keys"), [&] {
        return toolWindow && toolWindow->windowHandle() && toolWindow->windowHandle()->isExposed()
               && (toolWindow->isActiveWindow() || screen->isActiveWindow());
    });
    steps.add(
        QStringLiteral("the press"), {}, [&] { candidateClicks(buttonOf(screen, it.press)); }, true);
    steps.add(QStringLiteral("the dialog opens over the tool window"), [&] {
        QWidget *modal = frontModal("ExamDialog");
        if (buttonOf(modal, it.answer))
            dialog = modal;
        return dialog && onScreen(toolWindow).contains(dialogPoint(true))
               && !onScreen(toolWindow).contains(dialogPoint(false)) && onTopAtDialog(xWindowOf(dialog), true)
               && onTopAtDialog(xWindowOf(dialog), false);
    });
    steps.add(QStringLiteral("another program opens its window"), {}, [&] { other.start(); });
    steps.add(QStringLiteral("the other program's window holds the keys"),
              [&] { return other.window() && QGuiApplication::applicationState() != Qt::ApplicationActive; });
    steps.add(QStringLiteral("the other program's window lies over the dialog"),
              [&] { return other.window() && onTopAtDialog(*other.window(), false); });
    steps.add(QStringLiteral("the other program ends"), {}, [&] { other.end(); });
    steps.add(QStringLiteral("clicking the tool window's line"), {}, [&] {
        QVERIFY(!onScreen(dialog).intersects(onScreen(toolLine).adjusted(-5, -5, 5, 5)));
        candidateClicks(toolLine);
    });
    steps.add(QStringLiteral("the dialog holds the keys, on top again"), [&] {
        return dialog && dialog->isActiveWindow() && onTopAtDialog(xWindowOf(dialog), true)
               && onTopAtDialog(xWindowOf(dialog), false);
    });
    steps.add(QStringLiteral("clicking ") + it.answer, {},
              [&] { candidateClicks(buttonOf(dialog, it.answer)); });
    steps.add(QStringLiteral("the dialog is answered"),
              [&] { return !dialog && !QApplication::activeModalWidget() && screen && screen->isVisible(); });
    steps.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps.isDone(), 120000);
    other.end();
    QVERIFY2(steps.failure().isEmpty(), qPrintable(steps.failure()));
}

void tst_windowkeys::boxOpensUnderOtherProgram_data()
{
    QTest::addColumn<bool>("leaving");
    QTest::newRow("the essay's time is out") << false;
    QTest::newRow("the question to leave, 退出 on a held file") << true;
}

// A box the program opens by itself while the candidate is in another
// program lies under that program's window and takes none of its keys:
// what the candidate types there shows there, and the box is not
// answered by it. Back in the program (the other program gone, a click on
// the essay), the box is in front holding the keys, a click answers it,
// and the essay holds the keys again: what is typed next lands in its
// editor. The essay's time running out; the question to leave the essay, when
// "退出" could not keep what was typed (another program holds the record
// file) and the candidate went elsewhere as the screen said it was keeping
// it. While the end waits, what the candidate types reaches the essay.
void tst_windowkeys::boxOpensUnderOtherProgram()
{
    if (!onRealDisplay())
        QSKIP("another program's window needs a window system");
    QFETCH(bool, leaving);
    // The essay with the word book open, as a candidate has it; the book
    // lies in a corner, off the middle of the screen where the box opens
    // and off the essay's editor and End button.
    QPointer<QWidget> book = bookFromPaperList(QStringLiteral("shengcibenButton"), "DanCiBen");
    QVERIFY(book);
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    book->move(desk.right() - desk.width() / 4, desk.bottom() - desk.height() / 3);
    QPointer<test_xiezuo> essay = openEssay();
    QPointer<QTextEdit> editor = editorWithText(essay, QStringLiteral("Written so far."));
    QVERIFY(editor);
    auto *notice = essay->findChild<QLabel *>(QStringLiteral("draftNoticeLabel"));
    QVERIFY(notice);
    QPointer<QPushButton> endButton = buttonOf(essay, QStringLiteral("endButton"));
    QVERIFY(endButton);
    const QPoint inEditor = editor->mapToGlobal(QPoint(20, 20));
    QVERIFY(QTest::qWaitForWindowExposed(book));
    QVERIFY(!book->frameGeometry().contains(inEditor));
    QVERIFY(!book->frameGeometry().intersects(onScreen(endButton).adjusted(0, 0, endButton->width() * 2, 0)));

    // Keys the essay's window takes.
    int keysInEssay = 0;
    struct KeyCount : QObject
    {
        int *count;
        QPointer<QWidget> window;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (event->type() == QEvent::KeyPress && widget && window && widget == window->focusWidget())
                ++*count;
            return false;
        }
    } keys;
    keys.count = &keysInEssay;
    keys.window = essay;
    qApp->installEventFilter(&keys);

    std::unique_ptr<RecordFileHolder> holder;
    OtherProgram other;
    QPointer<QWidget> box;
    const QString answer = leaving ? QStringLiteral("btnCancel") : QStringLiteral("btnOk");
    // The essay's keep, on a thread of its own, waits for the held file
    // until the candidate has gone on to the other program.
    std::atomic<bool> holdKeep{false};
    std::atomic<bool> candidateAway{false};
    SqliteCipherDriver::setHeldFileWaitHook([&] {
        if (QThread::currentThread() == qApp->thread() || !holdKeep.exchange(false))
            return;
        const QDeadlineTimer bound(120000);
        while (!candidateAway && !bound.hasExpired())
            QThread::msleep(10);
    });
    const auto unhook = qScopeGuard([&] {
        candidateAway = true;
        SqliteCipherDriver::setHeldFileWaitHook({});
    });
    CandidateSteps steps([&] {
        candidateAway = true;
        other.end();
        closeBoxes();
    });
    // The other program starts now, so that the candidate can go to it
    // before the question to leave opens, however slowly it starts.
    other.prepare();
    steps.add(
        QStringLiteral("the other program has started"), [&] { return other.isReady(); }, {}, false, 60000);
    steps.add(
        QStringLiteral("a window holds the keys"), [&] { return QApplication::activeWindow() != nullptr; },
        [&] { QVERIFY(VirtualDisplay::click(inEditor)); });
    steps.add(QStringLiteral("the essay holds the keys, in its editor"),
              [&] { return essay && essay->isActiveWindow() && QApplication::focusWidget() == editor; });
    if (leaving) {
        steps.add(QStringLiteral("typing while another program holds the record file"), {}, [&] {
            holder =
                std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 120000);
            QVERIFY(holder->isHolding());
            editor->moveCursor(QTextCursor::End);
            candidateTypes(QStringLiteral(" More."));
        });
        steps.add(
            QStringLiteral("what was typed shows, and the candidate opens the menu"),
            [&] { return editor && editor->toPlainText() == QStringLiteral("Written so far. More."); },
            [&] {
                // On the bottom bar, beside the End button.
                QVERIFY(
                    VirtualDisplay::click(onScreen(endButton).center() + QPoint(endButton->width(), 0), 3));
            });
        steps.add(
            QStringLiteral("choosing 退出"),
            [&] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
            [&] {
                // The keep 退出 waits for waits no further than the
                // candidate's going on to another program.
                holdKeep = true;
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                const auto actions = menu->actions();
                for (QAction *action : actions) {
                    if (action->text() == QStringLiteral("退出"))
                        QVERIFY(
                            VirtualDisplay::click(menu->mapToGlobal(menu->actionGeometry(action).center())));
                }
            });
        steps.add(
            QStringLiteral("the screen says it keeps the essay, which holds the keys"),
            [&] {
                return !QApplication::activePopupWidget() && notice->isVisible()
                       && notice->text() == EssayFlow::keepingNotice() && essay->isActiveWindow()
                       && QApplication::focusWidget() == editor;
            },
            [&] {
                keysInEssay = 0;
                candidateTypes(QStringLiteral("abc"));
            });
        steps.add(QStringLiteral("what was typed meanwhile reaches the essay"),
                  [&] { return keysInEssay == 3; });
    }
    steps.add(QStringLiteral("the candidate goes on to another program"), {}, [&] {
        // At once, the program's loop standing still until the window
        // system says the other program holds the keys (the keep under way
        // held meanwhile): however fast the program's clocks run, the box
        // comes once the candidate is there.
        other.show();
        const std::optional<unsigned long long> window = other.waitForWindow();
        const bool went = window && VirtualDisplay::goTo(*window, displayKind() == kOpenbox);
        candidateAway = true;
        QVERIFY(went);
        QVERIFY(!visibleWindowOf("frmMessageBox"));
        if (!leaving)
            ExamSession::clockSeconds = 0;
    });
    // The time-out box comes with the next tick of the clock, the question
    // once the keep under way fails, at the end's bound at the latest.
    steps.add(
        QStringLiteral("the box opens under the other program's window"),
        [&] { return (box = boxUnder(*other.window(), answer)) != nullptr; },
        [&] { candidateTypes(QStringLiteral("ls -l ")); }, false,
        leaving ? 10 * ProgramEnd::exitWaitMs : 60000);
    steps.add(QStringLiteral("what was typed shows in the other program"),
              [&] { return other.typed() == QStringLiteral("ls -l "); });
    steps.add(QStringLiteral("the box is still open, without the keys, and the other program ends"), {}, [&] {
        QVERIFY(box && box->isVisible());
        QVERIFY(!box->isActiveWindow());
        QVERIFY(VirtualDisplay::isOnTopAt(*other.window(), onScreen(box).center()));
        other.end();
    });
    steps.add(QStringLiteral("clicking the essay"), {}, [&] { QVERIFY(VirtualDisplay::click(inEditor)); });
    steps.add(QStringLiteral("the box is in front, holding the keys"), [&] { return boxInFront(box); });
    steps.add(QStringLiteral("clicking ") + answer, {}, [&] { candidateClicks(buttonOf(box, answer)); });
    steps.add(
        QStringLiteral("the box is answered, and the essay holds the keys again, in its editor"),
        [&] {
            return !box && !QApplication::activeModalWidget() && essay && essay->isActiveWindow()
                   && QApplication::focusWidget() == editor && !editor->isReadOnly();
        },
        [&] {
            editor->moveCursor(QTextCursor::End);
            candidateTypes(QStringLiteral(" Back."));
        });
    steps.add(QStringLiteral("what was typed shows in the editor"),
              [&] { return editor && editor->toPlainText().endsWith(QStringLiteral(" Back.")); });
    steps.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps.isDone(), 240000);
    qApp->removeEventFilter(&keys);
    other.end();
    holder.reset();
    QVERIFY2(steps.failure().isEmpty(), qPrintable(steps.failure()));
    // The candidate stays with what was written: nothing typed elsewhere,
    // nor the click that brought the box up, changed it.
    QCOMPARE(editor->toPlainText(), leaving ? QStringLiteral("Written so far. More. Back.")
                                            : QStringLiteral("Written so far. Back."));
}

// A window of the program's that holds the keys goes, and the window system
// gives them to no window (without a window manager; nothing gives them
// back): the candidate is still in the program, though none of its windows
// holds the keys. A box that opens by itself then (the essay's time runs
// out) opens in front holding the keys, as it does while the candidate
// works in the essay, and a click answers it.
void tst_windowkeys::boxOpensInFrontOnceKeysWereLetGo()
{
    if (!onRealDisplay())
        QSKIP("where the keys go is the window system's choice");
    QPointer<test_xiezuo> essay = openEssay();
    QVERIFY(essay && QTest::qWaitForWindowExposed(essay));
    // Hidden, not closed: its window stays, and the window system tells
    // the program that the keys left it.
    QPointer<QWidget> going = new QWidget(nullptr, Qt::Window);
    going->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QLineEdit> goingLine = new QLineEdit(going);
    goingLine->setGeometry(20, 20, 200, 30);
    going->setGeometry(50, 50, 300, 100);
    going->show();
    QVERIFY(QTest::qWaitForWindowExposed(going));

    QPointer<QWidget> box;
    CandidateSteps steps([&] {
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        // One that waits under the others is not modal.
        if (QWidget *waiting = visibleWindowOf("frmMessageBox"))
            waiting->close();
        if (going)
            going->close();
    });
    steps.add(QStringLiteral("clicking the window's line"), {}, [&] { candidateClicks(goingLine); });
    steps.add(
        QStringLiteral("the window holds the keys, and goes"),
        [&] { return going && going->isActiveWindow(); }, [&] { going->hide(); });
    steps.add(
        QStringLiteral("the keys are in no window, or the essay"),
        [&] {
            return !going->isVisible()
                   && (essay->isActiveWindow()
                       || (!QApplication::activeWindow()
                           && QGuiApplication::applicationState() != Qt::ApplicationActive));
        },
        [&] { ExamSession::clockSeconds = 0; });
    steps.add(
        QStringLiteral("the box opens in front, holding the keys"),
        [&] {
            box = frontModal("frmMessageBox");
            return box && VirtualDisplay::isOnTopAt(xWindowOf(box), onScreen(box).center());
        },
        // The time-out keeps the essay first: an outer bound for a hang.
        [&] { candidateClicks(buttonOf(box, QStringLiteral("btnOk"))); }, false, 60000);
    steps.add(QStringLiteral("the box is answered"),
              [&] { return !box && !QApplication::activeModalWidget() && essay && essay->isVisible(); });
    steps.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps.isDone(), 120000);
    if (going)
        going->close();
    QVERIFY2(steps.failure().isEmpty(), qPrintable(steps.failure()));
}

void tst_windowkeys::boxAfterWaitUnderOtherProgram_data()
{
    QTest::addColumn<QString>("waitCase");
    for (const auto &entry : waitCases())
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

// The candidate presses, and the program waits for the record file another
// program holds; meanwhile (or as the screen the press leads to shows) the
// candidate goes on to another program, as plain as an xterm, which lies
// over the top of the screen. The box the
// wait ends in (or the screen it leads to) waits under that program's
// window, taking none of its keys, however little the program could hear
// of the candidate's going while it waited. Back in the program by a
// click on one of its buttons below the other program's window, which the
// waiting box keeps from acting, the box is in front holding the keys, a
// click answers it, and the screen holds the keys again.
void tst_windowkeys::boxAfterWaitUnderOtherProgram()
{
    if (!onRealDisplay())
        QSKIP("another program's window needs a window system");
    QFETCH(QString, waitCase);
    const WaitCase it = caseNamed(waitCases(), waitCase);
    const bool windowManager = displayKind() == kOpenbox;
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    // The other program covers the top two thirds, where the boxes open;
    // the program's buttons below stay in reach.
    OtherProgram other(desk.height() * 2 / 3);
    const std::optional<unsigned long long> otherWindow = other.startAndWaitForWindow();
    QVERIFY(otherWindow);
    const auto belowOther = [&](QWidget *widget) {
        const QRect area = onScreen(widget);
        return area.bottom() > desk.height() * 2 / 3 + 10;
    };
    // A point of `widget` below the other program's window.
    const auto pointBelowOther = [&](QWidget *widget) {
        const QRect area = onScreen(widget);
        return QPoint(area.center().x(), qMax(area.top(), desk.height() * 2 / 3)
                                             + (area.bottom() - qMax(area.top(), desk.height() * 2 / 3)) / 2);
    };

    QPointer<QWidget> screen = it.open();
    QVERIFY(screen && QTest::qWaitForWindowExposed(screen));
    QPointer<QTextEdit> editor = screen->findChild<QTextEdit *>(QStringLiteral("essayEditor"));
    if (editor) {
        QTRY_VERIFY_WITH_TIMEOUT(!editor->isReadOnly(), 60000);
        editor->setPlainText(QStringLiteral("Written so far."));
    }
    QPointer<QPushButton> back;

    // The wait goes on for a moment once the candidate has gone.
    shortenBusyWait();
    std::unique_ptr<RecordFileHolder> holder;
    std::atomic<bool> armed{false};
    std::atomic<int> wentAway{0}; // 1 gone to the other program, -1 could not
    const auto goAway = [&] {
        if (!armed.exchange(false))
            return;
        // The program's thread stands still meanwhile: what it hears of
        // this comes after.
        wentAway = VirtualDisplay::goTo(*otherWindow, windowManager) ? 1 : -1;
        if (it.freedOnceAway && holder)
            holder->release();
    };
    SqliteCipherDriver::setHeldFileWaitHook([&] {
        if (it.away == WaitCase::Away::InAnyWait
            || (it.away == WaitCase::Away::InScreensWait && QThread::currentThread() == qApp->thread()))
            goAway();
    });
    const auto unhook = qScopeGuard([] { SqliteCipherDriver::setHeldFileWaitHook({}); });
    // As the screen the press leads to shows, before anything else of it.
    struct ShowWatch : QObject
    {
        std::function<void()> shows;
        const char *className = nullptr;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show && className && watched->inherits(className)
                && static_cast<QWidget *>(watched)->isWindow())
                shows();
            return false;
        }
    } showWatch;
    if (it.away == WaitCase::Away::AsScreenShows) {
        showWatch.shows = goAway;
        showWatch.className = it.opensClass;
        qApp->installEventFilter(&showWatch);
    }

    QPointer<QWidget> box;
    QPointer<QWidget> after; // the screen that holds the keys at the end
    QPoint backAt;
    CandidateSteps steps([&] {
        other.end();
        closeBoxes();
    });
    steps.add(QStringLiteral("the candidate clicks into the screen"), {},
              [&] { QVERIFY(VirtualDisplay::click(pointBelowOther(screen))); });
    steps.add(QStringLiteral("the screen holds the keys, on top"), [&] {
        return screen && screen->isActiveWindow()
               && VirtualDisplay::isOnTopAt(xWindowOf(screen), desk.center());
    });
    if (!it.chooseFirst.isEmpty()) {
        steps.add(QStringLiteral("choosing ") + it.chooseFirst, {},
                  [&] { candidateClicks(buttonOf(screen, it.chooseFirst)); });
        steps.add(QStringLiteral("the choice shows"), [&] {
            QPushButton *chosen = buttonOf(screen, it.chooseFirst);
            return chosen && ExamSession::answerChosen == 1;
        });
    }
    steps.add(QStringLiteral("another program holds the record file"), {}, [&] {
        holder = std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, AppConfig::dbPassPhrase, 120000);
        QVERIFY(holder->isHolding());
        // Written now, it cannot be kept.
        if (editor) {
            editor->moveCursor(QTextCursor::End);
            editor->insertPlainText(QStringLiteral(" More."));
        }
    });
    for (int i = 0; i < it.presses.size(); ++i) {
        const QString press = it.presses.at(i);
        const bool last = i == it.presses.size() - 1;
        steps.add(
            QStringLiteral("pressing ") + press,
            [&, press] {
                QWidget *modal = QApplication::activeModalWidget();
                return buttonOf(modal ? modal : screen.data(), press) != nullptr
                       && (!modal || frontModal("QDialog") == modal);
            },
            [&, press, last] {
                QWidget *modal = QApplication::activeModalWidget();
                if (last)
                    armed = true;
                candidateClicks(buttonOf(modal ? modal : screen.data(), press));
            },
            false, 60000);
    }
    steps.add(
        QStringLiteral("the candidate went to the other program while the program waited"),
        [&] { return wentAway != 0; }, [&] { QCOMPARE(int(wentAway), 1); }, false, 60000);
    if (it.opensClass) {
        steps.add(
            QStringLiteral("the screen it leads to opens under the other program's window"),
            [&] {
                after = visibleWindowOf(it.opensClass);
                return after && after->windowHandle() && after->windowHandle()->isExposed()
                       && VirtualDisplay::isOnTopAt(*otherWindow, desk.center());
            },
            [&] {
                QVERIFY(!after->isActiveWindow());
                QCOMPARE(VirtualDisplay::userTime(xWindowOf(after)), std::optional<quint32>(0));
            },
            false, 60000);
    } else {
        after = screen;
    }
    if (!it.boxText.isEmpty()) {
        steps.add(
            QStringLiteral("the box opens under the other program's window"),
            [&] { return (box = boxUnder(*otherWindow)) != nullptr; },
            [&] {
                QLabel *text = box->findChild<QLabel *>(QStringLiteral("labInfo"));
                QVERIFY2(text && text->text().contains(it.boxText),
                         qPrintable(text ? text->text() : QString()));
                QVERIFY(!box->isActiveWindow());
                // A window manager is asked to give it no keys.
                QCOMPARE(VirtualDisplay::userTime(xWindowOf(box)), std::optional<quint32>(0));
            },
            false, 60000);
    }
    steps.add(QStringLiteral("typing in the other program"), {},
              [&] { candidateTypes(QStringLiteral("ls -l ")); });
    steps.add(QStringLiteral("what was typed shows in the other program"),
              [&] { return other.typed() == QStringLiteral("ls -l "); });
    steps.add(QStringLiteral("the other program still lies over the program's windows, which hold no keys"),
              {}, [&] {
                  QVERIFY(VirtualDisplay::isOnTopAt(*otherWindow, desk.center()));
                  QVERIFY(!QApplication::activeWindow());
                  if (!it.boxText.isEmpty())
                      QVERIFY(box && box->isVisible());
                  QVERIFY(after);
                  if (it.backButton.isEmpty()) {
                      // A corner of the screen, where nothing acts.
                      const QRect area = onScreen(after);
                      backAt = QPoint(area.left() + 8, area.bottom() - 8);
                  } else {
                      back = buttonOf(after, it.backButton);
                      QVERIFY2(back && belowOther(back), qPrintable(it.backButton));
                      backAt = pointBelowOther(back);
                  }
              });
    if (it.backByKey) {
        steps.add(QStringLiteral("the other program ends"), {}, [&] { other.end(); });
        // A window manager gives the keys to one of the program's windows
        // itself, and the box comes up at once; without one the key does.
        // (The pointer moves to the screen's corner as it is looked at.)
        steps.add(
            QStringLiteral("the other program's window is gone, the screen on show"),
            [&] {
                return VirtualDisplay::focusedWindow() != otherWindow
                       && VirtualDisplay::isOnTopAt(xWindowOf(after), backAt);
            },
            [&] { QVERIFY(VirtualDisplay::isOnTopAt(xWindowOf(after), backAt)); });
        steps.add(QStringLiteral("the candidate comes back by a key"), {},
                  [&] { QVERIFY(VirtualDisplay::pressKey(QStringLiteral("a"))); });
    } else {
        steps.add(QStringLiteral("the candidate comes back by a click on ")
                      + (it.backButton.isEmpty() ? QStringLiteral("the screen") : it.backButton),
                  {}, [&] { QVERIFY(VirtualDisplay::click(backAt)); });
    }
    if (!it.boxText.isEmpty()) {
        steps.add(
            QStringLiteral("the box is in front, holding the keys"), [&] { return boxInFront(box); },
            [&] { candidateClicks(buttonOf(box, QStringLiteral("btnOk"))); });
    }
    steps.add(QStringLiteral("the screen holds the keys again"),
              [&] { return !box && !QApplication::activeModalWidget() && after && after->isActiveWindow(); });
    if (editor && after == screen) {
        steps.add(QStringLiteral("typing in the essay"), {}, [&] {
            editor->moveCursor(QTextCursor::End);
            candidateTypes(QStringLiteral(" Back."));
        });
        steps.add(QStringLiteral("what was typed shows in the essay"),
                  [&] { return editor && editor->toPlainText().endsWith(QStringLiteral(" Back.")); });
    }
    steps.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps.isDone(), 240000);
    other.end();
    holder.reset();
    QVERIFY2(steps.failure().isEmpty(), qPrintable(steps.failure()));
    // The click that brought the box up did nothing else.
    QVERIFY(!visibleWindowOf("ExamDialog"));
    QCOMPARE(other.typed(), QStringLiteral("ls -l "));
    if (it.backByKey)
        QCOMPARE(VirtualDisplay::focusedWindow(), std::optional<unsigned long long>(xWindowOf(after)));
}

void tst_windowkeys::boxAnsweredGivesKeysToWindowOnShow_data()
{
    QTest::addColumn<bool>("updateCheck");
    QTest::newRow("the error report's reply, the form closed") << false;
    QTest::newRow("the update check's failure, its dialog closed") << true;
}

// The candidate works in the error-report form (or the update check)
// opened from the practice runner, and goes on to another program as the
// request leaves. The reply closes the window that held the keys and opens
// a box, which waits under the other program. Back by a click on the
// runner, the box is in front; answered, it gives the keys to the
// program's window on show that held them last, the runner: without a
// window manager nothing else would, and what the candidate types next
// would go to no window.
void tst_windowkeys::boxAnsweredGivesKeysToWindowOnShow()
{
    if (!onRealDisplay())
        QSKIP("another program's window needs a window system");
    QFETCH(bool, updateCheck);
    const bool windowManager = displayKind() == kOpenbox;
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    OtherProgram other(desk.height() * 2 / 3);
    const std::optional<unsigned long long> otherWindow = other.startAndWaitForWindow();
    QVERIFY(otherWindow);

    LocalHttpServer server;
    QVERIFY(server.isListening());
    // The report is taken; the check's answer is empty ("服务器正忙").
    server.setReply(QStringLiteral("/zep/submitmessage"), 200, "<statusCode>100</statusCode>");
    server.setReply(QStringLiteral("/zep/softcheck"), 200, "");
    QVERIFY(ServiceSettings::setMakerServiceBase(server.baseUrl().toString()));
    const auto noService = qScopeGuard([] { ServiceSettings::setMakerServiceBase(QString()); });
    // The candidate goes on to the other program as the request arrives,
    // before the reply leaves.
    bool wentAway = false;
    QObject::connect(&server, &LocalHttpServer::requestReceived, &server,
                     [&] { wentAway = VirtualDisplay::goTo(*otherWindow, windowManager); });

    QPointer<QWidget> runner = openPracticeRunner(readingSet, QStringLiteral("Reading"));
    QVERIFY(runner && QTest::qWaitForWindowExposed(runner));
    // A corner of the runner below the other program's window, where
    // nothing acts.
    const auto corner = [&] {
        const QRect area = onScreen(runner);
        return QPoint(area.left() + 8, area.bottom() - 8);
    };
    QPointer<QWidget> form;
    QPointer<QWidget> box;
    CandidateSteps steps([&] {
        other.end();
        closeBoxes();
    });
    steps.add(QStringLiteral("the candidate clicks the runner"), {},
              [&] { QVERIFY(VirtualDisplay::click(corner())); });
    steps.add(QStringLiteral("the runner holds the keys, on top"), [&] {
        return runner && runner->isActiveWindow()
               && VirtualDisplay::isOnTopAt(xWindowOf(runner), desk.center());
    });
    if (updateCheck) {
        steps.add(
            QStringLiteral("the update check opens"), {},
            [&] { openToolWindow(ToolWindow::UpdateCheck, runner); }, true);
    } else {
        steps.add(QStringLiteral("the error report opens"), {},
                  [&] { candidateClicks(buttonOf(runner, QStringLiteral("fankuiButton"))); });
        steps.add(
            QStringLiteral("the form holds the keys"),
            [&] {
                form = visibleWindowOf("ErrorReportForm");
                return form && form->isActiveWindow();
            },
            [&] { candidateTypes(QStringLiteral("wrong answer")); });
        steps.add(
            QStringLiteral("what was typed shows, and the candidate sends it"),
            [&] {
                auto *text =
                    form ? form->findChild<QTextEdit *>(QStringLiteral("feedbackTextEdit")) : nullptr;
                return text && text->toPlainText() == QStringLiteral("wrong answer");
            },
            [&] { candidateClicks(buttonOf(form, QStringLiteral("sendButton"))); });
    }
    steps.add(
        QStringLiteral(
            "the reply's box opens under the other program's window, the window that held the keys "
            "gone"),
        [&] {
            return wentAway && !visibleWindowOf("ErrorReportForm") && !visibleWindowOf("UpDate")
                   && (box = boxUnder(*otherWindow)) != nullptr;
        },
        [&] { QVERIFY(!box->isActiveWindow()); }, false, 60000);
    steps.add(QStringLiteral("the candidate comes back by a click on the runner"), {},
              [&] { QVERIFY(VirtualDisplay::click(corner())); });
    steps.add(
        QStringLiteral("the box is in front, holding the keys"), [&] { return boxInFront(box); },
        [&] { candidateClicks(buttonOf(box, QStringLiteral("btnOk"))); });
    steps.add(QStringLiteral("the runner holds the keys again"), [&] {
        return !box && !QApplication::activeModalWidget() && runner && runner->isActiveWindow()
               && VirtualDisplay::focusedWindow() == xWindowOf(runner);
    });
    steps.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps.isDone(), 120000);
    other.end();
    QVERIFY2(steps.failure().isEmpty(), qPrintable(steps.failure()));
}

void tst_windowkeys::keysStayWhereTheCandidateWent_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a window a box's button opens as the box goes") << "opened";
    QTest::newRow("a window the candidate went on to while a box's button worked") << "box";
    QTest::newRow("a window the candidate went on to, as another goes") << "window";
    QTest::newRow("a window shown to take the keys as the one holding them goes") << "shown";
}

// A window that goes gives the keys back only where nothing else has
// them: not while a window opened to type in has just taken them (a box's
// button that opens one, or one already open brought forward as the window
// holding the keys goes, before the window system has made it active), nor
// from a window the candidate has gone on to. What is typed next lands
// there.
void tst_windowkeys::keysStayWhereTheCandidateWent()
{
    QFETCH(QString, how);
    const bool boxOpensIt = how == QLatin1String("opened") || how == QLatin1String("box");
    const bool real = onRealDisplay();
    // The opener, holding the keys in its line; the window the keys go to.
    auto makeWindow = [](const QString &name, const QPoint &at) {
        auto *window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(name);
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *line = new QLineEdit(window);
        line->setObjectName(name + QStringLiteral("Line"));
        line->setGeometry(20, 20, 200, 30);
        window->setGeometry(QRect(at, QSize(300, 200)));
        return window;
    };
    QPointer<QWidget> opener = makeWindow(QStringLiteral("opener"), QPoint(50, 50));
    QPointer<QWidget> goneTo = makeWindow(QStringLiteral("goneTo"), QPoint(500, 50));
    QPointer<QWidget> going = makeWindow(QStringLiteral("going"), QPoint(50, 400));
    QPointer<QLineEdit> openerLine = opener->findChild<QLineEdit *>();
    QPointer<QLineEdit> goneToLine = goneTo->findChild<QLineEdit *>();
    opener->show();
    QVERIFY(QTest::qWaitForWindowExposed(opener));
    opener->activateWindow();
    openerLine->setFocus();

    QPointer<QDialog> box;
    QEventLoop buttonWorks; // the box's button still at work, the box gone
    const auto goOnTo = [&] {
        if (real) {
            candidateClicks(goneToLine);
        } else {
            goneTo->activateWindow();
            goneToLine->setFocus();
        }
    };
    CandidateSteps steps([&] {
        buttonWorks.quit();
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    steps.add(QStringLiteral("the opener holds the keys"), [&] { return opener->isActiveWindow(); });
    if (boxOpensIt) {
        steps.add(
            QStringLiteral("a box opens"), {},
            [&] {
                box = new QDialog;
                box->setAttribute(Qt::WA_DeleteOnClose);
                auto *button = new QPushButton(QStringLiteral("Open"), box);
                button->setObjectName(QStringLiteral("openButton"));
                QObject::connect(button, &QPushButton::clicked, box, [&] {
                    box->accept();
                    if (how == QLatin1String("opened")) {
                        showWithKeys(goneTo, opener);
                    } else {
                        goneTo->show();
                        buttonWorks.exec();
                    }
                });
                execWithKeys(box, opener);
            },
            true);
        steps.add(
            QStringLiteral("its button opens a window to type in"),
            [&] { return box && box->isActiveWindow() && box->windowHandle()->isExposed(); },
            [&] { candidateClicks(buttonOf(box, QStringLiteral("openButton"))); }, true);
        if (how == QLatin1String("box")) {
            steps.add(
                QStringLiteral("the candidate goes on to another window"),
                [&] {
                    return (!box || !box->isVisible()) && goneTo->windowHandle()
                           && goneTo->windowHandle()->isExposed();
                },
                goOnTo);
            steps.add(
                QStringLiteral("it holds the keys, and the button's work ends"),
                [&] { return goneTo->isActiveWindow(); }, [&] { buttonWorks.quit(); });
        }
    } else if (how == QLatin1String("shown")) {
        // Open already, behind the opener: the window system makes it
        // active at once, not once it is mapped, so a window going at the
        // same moment would have the last word.
        steps.add(QStringLiteral("a window opens to type in"), {}, [&] {
            goneTo->show();
            opener->raise();
            opener->activateWindow();
            showWithKeys(going, opener);
        });
        steps.add(
            QStringLiteral("it holds the keys"),
            [&] { return going && going->isActiveWindow() && goneTo->windowHandle()->isExposed(); },
            [&] {
                showWithKeys(goneTo, opener);
                going->close();
            });
    } else {
        steps.add(QStringLiteral("a window opens to type in"), {}, [&] { showWithKeys(going, opener); });
        steps.add(
            QStringLiteral("it holds the keys"), [&] { return going && going->isActiveWindow(); },
            [&] { goneTo->show(); });
        steps.add(
            QStringLiteral("the candidate goes on to another window"),
            [&] { return goneTo->windowHandle() && goneTo->windowHandle()->isExposed(); }, goOnTo);
        steps.add(
            QStringLiteral("it holds the keys, and the window opened before goes"),
            [&] { return goneTo->isActiveWindow(); }, [&] { going->close(); });
    }
    steps.add(QStringLiteral("the window gone on to holds the keys"), [&] {
        return goneTo && goneTo->isActiveWindow() && QApplication::focusWidget() == goneToLine;
    });
    steps.add(QStringLiteral("typing"), {}, [&] { candidateTypes(QStringLiteral("apple")); });
    steps.add(QStringLiteral("what was typed shows there"),
              [&] { return goneToLine && goneToLine->text() == QStringLiteral("apple"); });
    steps.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps.isDone(), 60000);
    const QString failure = steps.failure();
    const QString inOpener = openerLine ? openerLine->text() : QString();
    for (QWidget *window : {opener.data(), goneTo.data(), going.data()}) {
        if (window)
            window->close();
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(inOpener, QString());
}

void tst_windowkeys::keysOnXvfbWithoutWindowManager()
{
    runOnRealDisplay(kBare);
}

void tst_windowkeys::keysOnXvfbWithOpenbox()
{
    runOnRealDisplay(kOpenbox);
}

int main(int argc, char **argv)
{
    // Another program on the display of the run that started it.
    if (qEnvironmentVariableIsSet(kOtherProgramVariable)) {
        QApplication app(argc, argv);
        std::printf("ready\n");
        std::fflush(stdout);
        char shown[16];
        if (!std::fgets(shown, sizeof shown, stdin))
            return 1;
        QLineEdit other;
        other.setWindowTitle(QStringLiteral("another program"));
        other.setGeometry(QGuiApplication::primaryScreen()->geometry());
        QObject::connect(&other, &QLineEdit::textChanged, [](const QString &text) {
            std::printf("typed %s\n", text.toUtf8().toHex().constData());
            std::fflush(stdout);
        });
        other.showMaximized();
        other.raise();
        other.activateWindow();
        std::printf("%llu\n", static_cast<unsigned long long>(other.winId()));
        std::fflush(stdout);
        return app.exec();
    }
    // The X rows' own run: on a display of its own, before the application
    // object connects to one.
    std::unique_ptr<VirtualDisplay> display;
    if (onRealDisplay()) {
        display = std::make_unique<VirtualDisplay>(QSize(1024, 768), displayKind() == kOpenbox
                                                                         ? VirtualDisplay::Manager::Openbox
                                                                         : VirtualDisplay::Manager::None);
        if (!display->isRunning()) {
            std::fprintf(stderr, "no X display: %s\n", qPrintable(display->problem()));
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_windowkeys test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowkeys.moc"
