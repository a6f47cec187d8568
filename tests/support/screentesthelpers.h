#pragma once

#include "store/recorddatabaseerror.h"

#include <QApplication>
#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class DebugCapture;
class LocalHttpServer;
class QAbstractScrollArea;
class QComboBox;
class QPushButton;
class TestEnvironment;

// What the screen tests share: records and screen size from the test
// environment, the open screens, and a clean slate between tests.

// Points the record database and pass phrase at `environment` and sets a
// 1366x728 screen, as the home screen would.
void useScreenTestSettings(const TestEnvironment &environment);

// Every visible window except the small exam dialogs.
QList<QWidget *> openScreens();

// The last open screen of one class, or null.
template<typename Screen>
Screen *openScreen()
{
    Screen *found = nullptr;
    for (QWidget *widget : openScreens()) {
        if (auto *screen = qobject_cast<Screen *>(widget))
            found = screen;
    }
    return found;
}

// Closes and deletes every window and the record connection, so the next
// test starts with none.
void closeEveryScreen();

// The shared record connection waits `ms` for a busy record file from its
// next open on, instead of the program's 5 s, so that a test can hold the
// file past the wait without 5 s a read (resetProcessRecords() ends it).
void shortenBusyWait(int ms = 300);
// How many reads and writes in `capture` waited for a held record file
// and failed: each one held the screen up for a whole wait. Those of a
// press that had waited already fail at once and are not counted.
int busyWaitsIn(const DebugCapture &capture);
// How many reads and writes in `capture` found the record file held,
// whether they waited for it or not.
int heldFileFailuresIn(const DebugCapture &capture);
// What the box says when the candidate's answer could not be stored, for
// `failure`.
QString answerNotSaved(RecordFailure failure);
// Every row of every table of the record file, as text, read past the
// screens: equal before and after means nothing stored changed.
QStringList recordFileContents();

QPushButton *namedButton(QWidget *screen, const char *name);

// What the question view of `screen` shows, one line per named part:
// whether it is shown, its texts, a marked answer button, a source tab's
// look, the drop-downs' and the table's entries, and where each pane on
// show is scrolled. Equal before and after a press means the candidate
// sees the question as they had it.
QStringList shownQuestionParts(QWidget *screen);

// The child of `screen` named `name`, or null with a warning naming it (a
// renamed part then shows in the log, not only as a failed check); null
// too when there is no screen.
template<typename T>
T *part(QWidget *screen, const QString &name)
{
    T *found = screen ? screen->findChild<T *>(name) : nullptr;
    if (!found)
        qWarning() << "no part" << name;
    return found;
}

// The class names of the open screens, sorted.
QStringList openScreenClassNames();

// The visible top-level window of that object name, or null.
QWidget *visibleTopLevel(const QString &objectName);
// The visible top-level windows of one class, in the application's order.
template<typename Window>
QList<Window *> visibleWindows()
{
    QList<Window *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            found << window;
    }
    return found;
}

// How many visible top-level windows have that object name.
int visibleTopLevelCount(const QString &objectName);

// "class:objectName" of every top-level window that is not in `before` and
// neither is `kept` nor belongs to it: what a run left behind.
QStringList windowsLeftBeside(const QList<QWidget *> &before, const QWidget *kept);

// Points the session at `position` of paper `testId` in the default section
// order of `kind` (the first order for an unknown kind).
void pointAtPaper(int testId, const QString &name, const QString &kind, int position);

// A local stand-in for the maker's service that takes every answer upload,
// set as the service base; null when it could not start.
std::unique_ptr<LocalHttpServer> startAnswerService();

// Chooses `family` at `size` in an open reading-font dialog and closes it.
void chooseReadingFont(QWidget *fontDialog, const QString &family, const QString &size);

// One notch of the mouse wheel turned to read on (down the page) with the
// pointer over the middle of `control`, delivered as the window system
// delivers it: to the widget under the pointer (a field's inner editor),
// then up to its parents until one takes it.
void turnWheel(QWidget *control);

// Chooses entry `row` of `box` as a candidate does with the mouse: a click
// opens its list, a click on the entry a moment later closes it. True when
// the list opened, closed again and the box shows the entry.
bool chooseFromList(QComboBox *box, int row);

// How a candidate used a drop-down before the wheel turns over it: not at
// all, or, from its first entry, with a click on its second entry or with
// Tab and the down key.
enum class ChoiceUse { NotUsed, FromList, WithKeyboard };
Q_DECLARE_METATYPE(ChoiceUse)

// Uses `box` as `use` says, then turns the wheel over it once (turnWheel).
// Empty when the wheel changed nothing the candidate sees (`shown`: the
// box's text and whatever it orders), the box kept the keys when it had
// them (a box chosen in has them) and did not get them when it had not,
// `pane` (when given) scrolled on, and the down key still chooses the next
// entry where the box has the keys; otherwise says what went wrong.
QStringList wheelOverChoiceFaults(QComboBox *box, ChoiceUse use, QAbstractScrollArea *pane,
                                  const std::function<QString()> &shown);

// Presses a mouse button on `screen` and returns the items of the menu
// that popped up (closing it), or nothing when none did.
QStringList menuAfterPress(QWidget *screen, Qt::MouseButton button);
// Presses the right button on `screen` and clicks `item` in the menu that
// pops up, as a candidate does; true when it was there to click.
bool chooseFromMenuAfterPress(QWidget *screen, const QString &item);

// A right click on `target` through its window, as the window system
// delivers it (press, context-menu request, release): the items of every
// menu that popped up, in order, each closed as it showed.
QList<QStringList> menusAfterRightClick(QWidget *target);

// How a loop a test ran with runInEventLoop() ended.
enum class LoopEnd {
    // The test's condition held and the program kept running.
    Reached,
    // The program ended the loop: a quit, the close of the last window.
    ProgramEnded,
    // The condition was not met in time, or a box or menu was left
    // unanswered and closed by the kit; the warning says which.
    Failed,
};

// Runs `action` inside the application's own event loop, as a click would
// come. The loop ends when the program ends it, or once `until` holds (null:
// once the action has returned) with nothing left queued for the loop (a
// deferred close, delete or quit comes first) and no box or menu running
// its own loop inside it: a box is waited for until it is answered (a
// DialogDriver armed before) and is never ended unseen. A box no step
// answers fails the test as it opens (unansweredboxes.h) and the loop with
// it; one a step took still open after 30 s (or `timeoutMs` when shorter),
// or `until` still false after `timeoutMs`, is a failure that names the box
// or the wait; the box is then closed so the test goes on. Give `until`
// the very state the test checks next, not a flag that turns a step before
// it.
// Call it outside any event loop; without an action it only runs the loop.
LoopEnd runInEventLoop(const std::function<void()> &action, const std::function<bool()> &until = {},
                       int timeoutMs = 60000);

// runInEventLoop() reached `until` (or the action's end) and the program
// kept running. Give the state the action leads to as `until` where it
// comes later than the queued work (a worker, a reply, a timer).
bool survivesInEventLoop(const std::function<void()> &action, const std::function<bool()> &until = {},
                         int timeoutMs = 60000);

// runInEventLoop() was ended by the program itself within `timeoutMs`.
bool endsEventLoop(const std::function<void()> &action, int timeoutMs = 60000);

// Lets the loop's queued work through, outside any event loop: true once
// nothing is left queued (within `timeoutMs`), so whatever a press left for
// later (a deferred close, a pop-up shown from the queue) has happened.
bool settleQueuedEvents(int timeoutMs = 5000);

// Every request sent has ended and is gone: nothing can answer any more
// and the service has had whatever was sent. Waits up to `timeoutMs`.
bool requestsEnded(int timeoutMs = 30000);

// One press of runPressesInEventLoop(): what the candidate does, and when
// what it does is over (null: once the press has returned; boxes it shows
// run inside it).
struct LoopPress
{
    std::function<void()> press;
    std::function<bool()> over;
};

// Runs `presses` one after another inside the application's own event loop,
// each delivered by that loop as a candidate's click is, never from a
// test's own wait (which runs outside any loop): the next comes `pauseMs`
// after the one before is over, as a candidate's next click comes a moment
// after what the last one showed, or `patienceMs` after that press when it
// is not over by then. The loop ends after the last as runInEventLoop()'s
// does. How many presses were over in time; -1 when something else ended
// the loop (a quit, the last window closed) or a box was left unanswered.
int runPressesInEventLoop(const QList<LoopPress> &presses, int pauseMs = 200, int patienceMs = 60000);
