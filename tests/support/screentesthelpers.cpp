/*
 * Drives real widgets and event loops for screen tests and hands back strings, counts and flags
 * that a test can compare. A menu or box run with exec() blocks its caller, so a timer is started
 * first and acts from inside the nested loop. Settling means that the count of posted events has
 * come down to zero. The functions that run a whole application loop share runLoop(), which tells
 * the test's own end from the program's by the exit code. Settings and session values set here are
 * process-wide and stay until something else changes them.
 */
#include "support/screentesthelpers.h"

#include "support/debugcapture.h"
#include "support/dialogdriver.h"
#include "support/fixturebuilder.h"
#include "support/localhttpserver.h"
#include "support/testenvironment.h"
#include "support/unansweredboxes.h"

#include "platform/servicerequest.h"
#include "platform/servicesettings.h"
#include "question/examdialog.h"
#include "question/questionview.h"
#include "rules/sectionflow.h"
#include "store/appconfig.h"
#include "store/essaydraftkeeper.h"
#include "store/examsession.h"
#include "store/recorddatabase.h"
#include "store/sectionorder.h"
#include "ui/uistate.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSpontaneKeyEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <algorithm>

// Events posted to this thread and not yet delivered (exported by QtCore).
Q_CORE_EXPORT uint qGlobalPostedEventsCount();

void useScreenTestSettings(const TestEnvironment &environment)
{
    AppConfig::recordDbPath = environment.recordDatabasePath();
    AppConfig::dbPassPhrase = environment.passPhrase();
    UiState::screenWidth = 1366;
    UiState::screenHeight = 728;
}

QList<QWidget *> openScreens()
{
    QList<QWidget *> screens;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<ExamDialog *>(widget))
            screens << widget;
    }
    return screens;
}

void shortenBusyWait(int ms)
{
    // Qt applies connect options as a connection opens, so an open one would keep its old wait.
    closeRecordDatabase();
    AppConfig::recordConnectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(ms);
}

int busyWaitsIn(const DebugCapture &capture)
{
    // The text taken off contains the one heldFileFailuresIn() looks for, so such failures are in
    // both counts: 5 in all with 2 not waited for leaves 3.
    return heldFileFailuresIn(capture) - capture.count(QStringLiteral("database is locked (not waited for)"));
}

int heldFileFailuresIn(const DebugCapture &capture)
{
    return capture.count(QStringLiteral("database is locked"));
}

QString answerNotSaved(RecordFailure failure)
{
    return QStringLiteral("错误\n") + recordWriteFailureMessage(RecordWrite::failed(failure));
}

// Gives one line per row, tables by name and rows by rowid, so that two calls compare equal when
// nothing changed. A row reads like "name|1|abc"; NULL and an empty text look the same in it. A
// failed query drops what was read so far and returns a single "unreadable" line, so it cannot
// pass for an empty file.
QStringList recordFileContents()
{
    QStringList contents;
    FixtureBuilder file(AppConfig::recordDbPath, AppConfig::dbPassPhrase);
    QSqlQuery tables(file.database());
    if (!tables.exec(QStringLiteral("select name from sqlite_master where type = 'table' order by name")))
        return {QStringLiteral("unreadable")};
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &name : qAsConst(names)) {
        QSqlQuery rows(file.database());
        if (!rows.exec(QStringLiteral("select * from \"%1\" order by rowid").arg(name)))
            return {QStringLiteral("unreadable ") + name};
        while (rows.next()) {
            QStringList cells{name};
            for (int i = 0; i < rows.record().count(); ++i)
                cells << rows.value(i).toString();
            contents << cells.join(QLatin1Char('|'));
        }
    }
    return contents;
}

void closeEveryScreen()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        widget->close();
        if (!widget->testAttribute(Qt::WA_DeleteOnClose))
            widget->deleteLater();
    }
    // An essay goes once its draft is kept, which may take longer than it
    // waits on the screen: its keep ends, and it closes itself.
    EssayDraftKeeper::finish();
    // The first pass delivers what closing posted. Outside a loop processEvents() does not carry
    // out deleteLater(), so the deletions are sent by name, and the last pass takes what they
    // posted in turn. The database is closed after that, when the screens that might use it are
    // gone.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (QSqlDatabase::contains(QLatin1String(recordConnectionName)))
        closeRecordDatabase();
}

// Describes the question view with one line per named widget, in findChildren() order, so that two
// states can be compared as lists. Visibility is asked relative to the view, so it does not depend
// on whether the screen itself is on show. A null screen, or one without a view, gives an empty
// list.
QStringList shownQuestionParts(QWidget *screen)
{
    QStringList lines;
    auto *view = screen ? screen->findChild<QuestionView *>() : nullptr;
    if (!view)
        return lines;
    // Icons have no comparison of their own, so their pixels are compared; both sides must be
    // drawn at the same size.
    const QImage marked = QIcon(QStringLiteral(":/image/radio_selected.png")).pixmap(30, 30).toImage();
    for (QWidget *w : view->findChildren<QWidget *>()) {
        // The focus frame follows the keys, which a box may have taken.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))
            || w->objectName() == QLatin1String("focusRing"))
            continue;
        QString line =
            w->objectName() + (w->isVisibleTo(view) ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
        if (auto *label = qobject_cast<QLabel *>(w))
            line += QStringLiteral(" \"%1\"").arg(label->text());
        if (auto *browser = qobject_cast<QTextBrowser *>(w))
            line += QStringLiteral(" \"%1\"").arg(browser->toPlainText());
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            line += QStringLiteral(" \"%1\"").arg(button->text());
            if (button->icon().pixmap(30, 30).toImage() == marked)
                line += QStringLiteral(" marked");
            line += QLatin1Char(' ') + button->styleSheet();
        }
        if (auto *box = qobject_cast<QComboBox *>(w)) {
            line += QStringLiteral(" at \"%1\" of").arg(box->currentText());
            for (int i = 0; i < box->count(); ++i)
                line += QStringLiteral(" \"%1\"").arg(box->itemText(i));
        }
        if (auto *table = qobject_cast<QTableWidget *>(w)) {
            for (int r = 0; r < table->rowCount(); ++r) {
                for (int c = 0; c < table->columnCount(); ++c)
                    line += QStringLiteral(" \"%1\"").arg(table->item(r, c) ? table->item(r, c)->text()
                                                                            : QString());
            }
        }
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (area && area->isVisibleTo(view))
            line += QStringLiteral(" scrolled %1").arg(area->verticalScrollBar()->value());
        lines << line;
    }
    return lines;
}

QPushButton *namedButton(QWidget *screen, const char *name)
{
    return screen->findChild<QPushButton *>(QLatin1String(name));
}

QStringList openScreenClassNames()
{
    QStringList names;
    for (QWidget *widget : openScreens())
        names << QString::fromLatin1(widget->metaObject()->className());
    names.sort();
    return names;
}

QWidget *visibleTopLevel(const QString &objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

int visibleTopLevelCount(const QString &objectName)
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += widget->objectName() == objectName && widget->isVisible();
    return count;
}

// Lists the top-level widgets that are not in `before`, are not `kept` and have no `kept` among
// their QObject ancestors. Hidden windows are listed too, so one that was closed but not deleted
// shows up.
QStringList windowsLeftBeside(const QList<QWidget *> &before, const QWidget *kept)
{
    QStringList left;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (before.contains(w) || w == kept)
            continue;
        bool ofKept = false;
        for (QObject *o = w->parent(); o && !ofKept; o = o->parent())
            ofKept = o == kept;
        if (!ofKept)
            left << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + w->objectName();
    }
    return left;
}

// A kind that sectionOrderIndex() does not know falls back to the first order. `position` is used
// as an index without a check and must lie inside that order; the order has to be set before the
// question number is read from it.
void pointAtPaper(int testId, const QString &name, const QString &kind, int position)
{
    ExamSession::testId = testId;
    ExamSession::testName = name;
    ExamSession::testKind = kind;
    const int index = sectionOrderIndex(kind);
    ExamSession::activeOrder = defaultSectionOrders[size_t(index < 0 ? 0 : index)];
    ExamSession::position = position;
    ExamSession::questionNumber = ExamSession::activeOrder[size_t(position)];
}

// Null when the server cannot listen or its address is not accepted. The caller owns the server
// and has to keep it as long as requests should reach it; the address stays set afterwards.
std::unique_ptr<LocalHttpServer> startAnswerService()
{
    auto server = std::make_unique<LocalHttpServer>();
    if (!server->isListening())
        return nullptr;
    server->setReply(SectionFlow::getAnswersPath(), 200, "ok");
    if (!ServiceSettings::setMakerServiceBase(server->baseUrl().toString()))
        return nullptr;
    return server;
}

void chooseReadingFont(QWidget *fontDialog, const QString &family, const QString &size)
{
    // Both boxes must exist under these names. In a box that is not editable, setCurrentText()
    // changes the choice only when an entry has that very text.
    fontDialog->findChild<QComboBox *>(QStringLiteral("fontFamilyCombo"))->setCurrentText(family);
    fontDialog->findChild<QComboBox *>(QStringLiteral("fontSizeCombo"))->setCurrentText(size);
    fontDialog->close();
}

namespace {

// Runs `press` and returns the items of every pop-up menu that came up
// meanwhile or from what it left queued, closing each as it shows.
QList<QStringList> menusDuring(const std::function<void()> &press)
{
    QList<QStringList> menus;
    // The press does not return while a menu's exec() runs, so the timer has to find the menu and
    // close it from within. The texts are copied before close(), as the menu may not outlive it.
    auto takeMenu = [&menus] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            QStringList items;
            for (QAction *action : popup->actions())
                items << action->text();
            menus << items;
            popup->close();
        }
    };
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, takeMenu);
    poll.start();
    press();
    // A menu run with exec() was taken inside the press; one shown from the
    // queue is up once the queue is empty.
    if (!settleQueuedEvents())
        qWarning("menusDuring: the press left work queued");
    takeMenu();
    poll.stop();
    return menus;
}

} // namespace

// Turns the wheel one notch down (-120, in eighths of a degree) over the middle of the control.
// The event starts at the innermost child there, as one from the window system would, and its
// local position is mapped into that child.
void turnWheel(QWidget *control)
{
    const QPoint centre = control->rect().center();
    QWidget *under = control->childAt(centre);
    QWidget *target = under ? under : control;
    const QPoint local = target->mapFrom(control, centre);
    QWheelEvent wheel(QPointF(local), QPointF(control->mapToGlobal(centre)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only a wheel event the window system sent is passed on to the
    // parents; sendEvent() would mark it as the program's own.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
    QApplication::processEvents();
}

// True only when the list opened, closed after the click and left `row` current, so a click that
// merely shut the list does not count. With a double-click time of 400 ms the click comes 450 ms
// after the list is seen open.
bool chooseFromList(QComboBox *box, int row)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QAbstractItemView *list = box->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }))
        return false;
    // An open list takes no click within a double click's time of opening.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QPoint entry = list->visualRect(list->model()->index(row, box->modelColumn())).center();
    QTest::mouseMove(list->viewport(), entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, entry);
    return QTest::qWaitFor([list] { return !list->isVisible(); }) && box->currentIndex() == row;
}

// Returns what went wrong when the wheel was turned over the box; an empty list means that nothing
// did. An unmet precondition returns at once, since later findings would mean nothing. A box that
// is used goes from entry 0 to 1, must stay at 1 under the wheel and reach 2 with the down key,
// hence the three entries. `shown` is called unchecked, so it must hold a function.
QStringList wheelOverChoiceFaults(QComboBox *box, ChoiceUse use, QAbstractScrollArea *pane,
                                  const std::function<QString()> &shown)
{
    QStringList faults;
    const int first = box->currentIndex();
    if (box->count() < 3 || (use != ChoiceUse::NotUsed && first != 0))
        return {
            QStringLiteral("%1 entries, entry %2 current: no room to choose").arg(box->count()).arg(first)};
    // The pane must start at the top with room below, so that one notch down has to move its bar
    // off 0.
    if (pane && (pane->verticalScrollBar()->maximum() <= 0 || pane->verticalScrollBar()->value() != 0))
        return {QStringLiteral("the pane has nothing to scroll on to")};
    if (use == ChoiceUse::FromList && !chooseFromList(box, 1))
        return {QStringLiteral("the entry could not be chosen from the list")};
    if (use == ChoiceUse::WithKeyboard) {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Down);
    }
    const int chosen = box->currentIndex();
    const QString before = shown();
    const bool focused = box->hasFocus();
    if (chosen != (use == ChoiceUse::NotUsed ? first : 1))
        faults << QStringLiteral("entry %1 chosen").arg(chosen);
    if (use != ChoiceUse::NotUsed && !focused)
        faults << QStringLiteral("the keys are not with the box it was chosen in");

    turnWheel(box);

    if (box->currentIndex() != chosen || shown() != before)
        faults << QStringLiteral("the wheel changed \"%1\" to \"%2\"").arg(before, shown());
    if (box->hasFocus() != focused)
        faults << QStringLiteral("the wheel moved the keys");
    if (pane && pane->verticalScrollBar()->value() <= 0)
        faults << QStringLiteral("the pane did not scroll");
    // This comes last because it changes the choice, and only when the box has the keys, as it
    // would not get the key press by itself otherwise.
    if (focused) {
        QTest::keyClick(box, Qt::Key_Down);
        if (box->currentIndex() != chosen + 1)
            faults << QStringLiteral("the down key no longer chooses");
    }
    return faults;
}

// Only the first menu is returned. No menu at all gives an empty list, the same as a menu without
// items.
QStringList menuAfterPress(QWidget *screen, Qt::MouseButton button)
{
    const QList<QStringList> menus =
        menusDuring([&] { QTest::mousePress(screen, button, Qt::NoModifier, QPoint(20, 20)); });
    return menus.value(0);
}

bool chooseFromMenuAfterPress(QWidget *screen, const QString &item)
{
    bool chosen = false;
    QTimer poll;
    poll.setInterval(10);
    // The menu must open within the press, because the timer is stopped as soon as that returns.
    // It is also stopped before the click, so that it does not fire again in a loop the chosen
    // item may open. A menu without the item is closed, which lets the press return and gives
    // false.
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        for (QAction *action : menu->actions()) {
            if (action->text() == item) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                chosen = true;
                return;
            }
        }
        menu->close();
    });
    poll.start();
    QTest::mousePress(screen, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    poll.stop();
    return chosen;
}

// The click goes to the native window, so Qt itself finds the receiving widget and raises the
// context menu. A window that has no native handle yet, or a target wholly outside its window,
// gives an empty list.
QList<QStringList> menusAfterRightClick(QWidget *target)
{
    QWidget *window = target->window();
    QWindow *handle = window->windowHandle();
    if (!handle)
        return {};
    // A scroll area's content takes the click in its viewport.
    QWidget *hit = target;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
        hit = area->viewport();
    // The middle of the part of it that is inside the window.
    const QRect shown = QRect(hit->mapTo(window, QPoint(0, 0)), hit->size()) & window->rect();
    if (shown.isEmpty())
        return {};
    // A target 200 wide at x 700 in a window 800 wide shows columns 700 to 799, so the click lands
    // at x 749.
    const QPoint at = shown.center();
    // Both halves of the click are sent, since the platform decides which of them raises the
    // context menu.
    return menusDuring([&] {
        QTest::mousePress(handle, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(handle, Qt::RightButton, Qt::NoModifier, at);
    });
}

namespace {

// The code the kit ends a loop with; the program never uses it.
constexpr int endedByTheTest = 42;
// How long a box a step has taken, or a menu, may stay open inside a
// test's loop (one nobody answers is closed as it opens: unansweredboxes.h).
constexpr int boxPatienceMs = 30000;

// Runs `start` inside QCoreApplication::exec() and ends the loop once
// `finished` holds and the loop is at rest: at its own level (no box's or
// menu's loop inside it), no modal box or menu open, nothing queued. The
// end itself goes through the queue, so a quit the program makes before it
// is delivered ends the loop first and is seen as the program's.
LoopEnd runLoop(const std::function<void()> &start, const std::function<bool()> &finished, int timeoutMs,
                const QString &awaited)
{
    // Qt refuses a second exec() on a thread whose loop already runs and returns -1, which would
    // be taken for the program's own end below.
    if (QThread::currentThread()->loopLevel() > 0) {
        qWarning("runInEventLoop: called inside an event loop");
        return LoopEnd::Failed;
    }
    QObject scope; // nothing of this run outlives it
    QString failure;
    bool started = false;
    int ownLevel = 1;
    QElapsedTimer clock;
    QElapsedTimer boxOpen;
    // The first reason is the one kept; later ones are only logged.
    auto fail = [&](const QString &why) {
        if (failure.isEmpty())
            failure = why;
        qWarning("runInEventLoop: %s", qPrintable(why));
    };
    // A menu comes before a modal box: it may have been opened from the box and then has to go
    // first.
    auto waiting = [] {
        return QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                 : QApplication::activeModalWidget();
    };
    // A noted failure stands in for finished(), so a failed run still waits for open boxes and
    // queued work before it ends.
    auto atRest = [&] {
        return started && QThread::currentThread()->loopLevel() == ownLevel && !waiting()
               && qGlobalPostedEventsCount() == 0 && (!failure.isEmpty() || finished());
    };
    // A box nobody answers is closed by the watch as it opens; the loop
    // fails with it.
    int unansweredSeen = UnansweredBoxes::count();
    auto noteUnanswered = [&] {
        if (UnansweredBoxes::count() == unansweredSeen)
            return;
        unansweredSeen = UnansweredBoxes::count();
        fail(QStringLiteral("left unanswered: ") + UnansweredBoxes::lastDescription());
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &scope, [&] {
        noteUnanswered();
        QWidget *box = waiting();
        if (box || QThread::currentThread()->loopLevel() > ownLevel) {
            // The timer ticks inside nested loops too, so a box is watched even while start() is
            // blocked in it. The clock runs from the first tick that sees a box or a deeper loop
            // to one that sees neither. The shorter limit counts: a timeout of 5000 ms allows
            // 5000, one of 60000 allows 30000.
            if (!boxOpen.isValid()) {
                boxOpen.start();
            } else if (boxOpen.hasExpired(std::min(timeoutMs, boxPatienceMs))) {
                // The next tick starts a fresh count, so a box that opens after this one, or lies
                // beneath it, gets its own time.
                boxOpen.invalidate();
                if (!box) {
                    fail(QStringLiteral("a loop of its own still runs inside the test's"));
                    // There is no widget to close here, but exit() tells every loop of the thread
                    // to return, the nested one included.
                    QCoreApplication::exit(endedByTheTest);
                    return;
                }
                fail(QStringLiteral("left unanswered: ") + UnansweredBoxes::describe(box));
                if (auto *dialog = qobject_cast<QDialog *>(box))
                    dialog->reject();
                else
                    box->close();
            }
            return;
        }
        boxOpen.invalidate();
        if (!started)
            return;
        if (failure.isEmpty() && !finished()) {
            if (!clock.hasExpired(timeoutMs))
                return;
            // There is no return here: with the failure noted, atRest() no longer asks finished(),
            // and this same tick can begin the end.
            fail(QStringLiteral("%1 not within %2 ms").arg(awaited).arg(timeoutMs));
        }
        if (!atRest())
            return;
        // The state is checked again on delivery, because events ahead of this one may have opened
        // a box or queued more; a later tick then tries again. With `scope` as its context, a call
        // still queued when the run is over is dropped.
        QMetaObject::invokeMethod(
            &scope,
            [&] {
                if (atRest())
                    QCoreApplication::exit(endedByTheTest);
            },
            Qt::QueuedConnection);
    });
    // Runs once exec() has begun, so the level read here is that of the test's own loop. `started`
    // turns true only when start() has returned, which keeps the loop from ending under an action
    // still blocked in a box.
    QTimer::singleShot(0, &scope, [&] {
        ownLevel = QThread::currentThread()->loopLevel();
        clock.start();
        if (start)
            start();
        started = true;
    });
    poll.start(10);
    const int code = QCoreApplication::exec();
    // Catches a box closed between the last tick and the end of the loop. A failure outweighs the
    // exit code.
    noteUnanswered();
    if (!failure.isEmpty())
        return LoopEnd::Failed;
    return code == endedByTheTest ? LoopEnd::Reached : LoopEnd::ProgramEnded;
}

} // namespace

LoopEnd runInEventLoop(const std::function<void()> &action, const std::function<bool()> &until, int timeoutMs)
{
    // Without `until` the run ends as soon as the action has returned and the loop is at rest; an
    // empty action simply runs the loop.
    return runLoop(
        action, until ? until : [] { return true; }, timeoutMs,
        QStringLiteral("the state awaited was not reached"));
}

// False both for a failure and for an end the program made itself; runInEventLoop() tells the two
// apart.
bool survivesInEventLoop(const std::function<void()> &action, const std::function<bool()> &until,
                         int timeoutMs)
{
    return runInEventLoop(action, until, timeoutMs) == LoopEnd::Reached;
}

bool endsEventLoop(const std::function<void()> &action, int timeoutMs)
{
    // The condition never holds, so only the program's own quit gives true. An action that leaves
    // the program running takes the whole of timeoutMs and gives false.
    return runLoop(
               action, [] { return false; }, timeoutMs, QStringLiteral("the program did not end its loop"))
           == LoopEnd::ProgramEnded;
}

bool settleQueuedEvents(int timeoutMs)
{
    // Deferred deletions are part of the count, so one left undelivered would keep it above zero.
    // Timers yet to fire are not counted or waited for. Handlers that keep posting new events make
    // this false at the timeout.
    return QTest::qWaitFor(
        [] {
            QCoreApplication::sendPostedEvents();
            // Outside a loop only an explicit call frees what was given up.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return qGlobalPostedEventsCount() == 0;
        },
        timeoutMs);
}

bool requestsEnded(int timeoutMs)
{
    // An object given up with deleteLater() lives until that event is sent, so deletions are
    // delivered before each count.
    return QTest::qWaitFor(
        [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ServiceRequest::aliveCount() == 0;
        },
        timeoutMs);
}

// Returns how many presses were over in time, or -1 when the loop ended in another way. A press
// that outlasts its patience is passed over and the next one follows: three presses with the
// second too slow give 2. One without an `over` counts at the first tick.
int runPressesInEventLoop(const QList<LoopPress> &presses, int pauseMs, int patienceMs)
{
    if (presses.isEmpty())
        return 0;
    QObject scope; // no timer of this run outlives it
    int next = 0;
    int over = 0;
    bool lastOver = false;
    QElapsedTimer sincePress;
    QTimer poll;
    std::function<void()> pressNext = [&] {
        // `next` is raised before the press runs, so next - 1 names the current press from here
        // on. The patience starts only once the press has returned, so time it spends blocked in a
        // box is not charged to it.
        presses.at(next++).press();
        sincePress.start();
        poll.start(10);
    };
    QObject::connect(&poll, &QTimer::timeout, &scope, [&] {
        const std::function<bool()> &isOver = presses.at(next - 1).over;
        const bool done = !isOver || isOver();
        if (!done && !sincePress.hasExpired(patienceMs))
            return;
        // Stopped before the pause, or further ticks would judge the same press again and count it
        // twice.
        poll.stop();
        over += done ? 1 : 0;
        if (next < presses.size())
            QTimer::singleShot(pauseMs, &scope, [&] { pressNext(); });
        else
            lastOver = true;
    });
    // One share more than there are presses: 3 of them with a pause of 100 and a patience of 2000
    // get 2100 * 4 = 8400 ms. Each press thus uses up its own patience before the whole run is out
    // of time, unless the presses themselves block for long.
    const int bound = (pauseMs + patienceMs) * (presses.size() + 1);
    const LoopEnd end = runLoop(
        pressNext, [&] { return lastOver; }, bound, QStringLiteral("the presses' end"));
    return end == LoopEnd::Reached ? over : -1;
}
