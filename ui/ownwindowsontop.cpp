#include "ui/ownwindowsontop.h"

#include "ui/xkeyboardfocus.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <optional>

namespace {

class OverOwnWindows;

// Where the candidate is. The program is in use while one of its windows
// holds the keys, and also while none does only because the program let go
// of them itself (a box or menu that closed: without a window manager the
// keys then go to no window at all, and Qt calls the program inactive).
// The candidate has gone on to another program when the keys left a
// window of the program that is still on show, or when the window system
// says, asked as a window shows, that another program's window holds them.
struct Whereabouts
{
    // The program's windows that held the keys, the latest first.
    QList<QPointer<QWindow>> held;
    bool elsewhere = false;
    // The boxes kept over the program's own windows, told of every change.
    QList<OverOwnWindows *> boxes;
    // Windows that showed while the candidate was elsewhere: under the
    // other program's window until the candidate is back.
    QList<QPointer<QWidget>> shownWhileAway;
};

Whereabouts &whereabouts()
{
    static Whereabouts instance;
    return instance;
}

const int kHeldRemembered = 8;

// Read by Qt's X11 platform as a window shows: what the widget's
// Qt::WA_ShowWithoutActivating sets when its window is made.
const char *const kShowWithoutActivating = "_q_showWithoutActivating";

QWindow *heldLastOnShow()
{
    for (const QPointer<QWindow> &window : qAsConst(whereabouts().held)) {
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

void noteHeld(QWindow *window)
{
    QList<QPointer<QWindow>> &held = whereabouts().held;
    held.removeAll(window);
    held.removeAll(nullptr);
    held.prepend(window);
    while (held.size() > kHeldRemembered)
        held.removeLast();
}

// Whether another program's window holds the keys now, as the window
// system itself says; none where it cannot tell (no X display, or the keys
// in no program's window).
std::optional<bool> keysInOtherProgram()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    QVector<quint32> own;
    const auto windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        // handle(), not winId(): a window not made yet is not made here.
        if (window->isTopLevel() && window->handle())
            own << quint32(window->winId());
    }
    switch (XKeyboardFocus::whoHoldsTheKeys(own)) {
    case XKeyboardFocus::Holder::Own: return false;
    case XKeyboardFocus::Holder::Other: return true;
    default: return std::nullopt;
    }
}

void tellBoxes();

void setElsewhere(bool elsewhere)
{
    Whereabouts &where = whereabouts();
    const bool cameBack = where.elsewhere && !elsewhere;
    where.elsewhere = elsewhere;
    if (cameBack) {
        // What showed meanwhile comes up with the program, under its
        // boxes, which come up next.
        const QList<QPointer<QWidget>> shown = where.shownWhileAway;
        where.shownWhileAway.clear();
        for (const QPointer<QWidget> &window : shown) {
            if (window && window->isVisible() && window->windowHandle())
                window->windowHandle()->raise();
        }
    }
    tellBoxes();
}

void followTheKeys(QWindow *focus)
{
    // Heard late, perhaps (the program was busy): the window system says
    // where the keys are now. The candidate may have gone on to another
    // program since a window of the program took them.
    const std::optional<bool> inOther = keysInOtherProgram();
    if (focus) {
        noteHeld(focus);
        setElsewhere(inOther.value_or(false));
        return;
    }
    const QWindow *last = whereabouts().held.value(0);
    setElsewhere(inOther.value_or(last && last->isVisible()));
}

bool programInUse()
{
    return !whereabouts().elsewhere;
}

// Where the candidate is as a window shows: asked anew of the window
// system, not only taken from what the program heard before it was busy.
bool programInUseNow()
{
    if (const std::optional<bool> elsewhere = keysInOtherProgram()) {
        if (*elsewhere != whereabouts().elsewhere)
            setElsewhere(*elsewhere);
    }
    return programInUse();
}

// Input to the program's windows while a box waits under another
// program: the box is not modal then and blocks none of them itself. A
// press means the candidate is back; it only brings the box up, as a press
// on a window a modal box blocks does.
class InputWhileWaiting : public QObject
{
public:
    // `pressed` runs from `owner`'s thread's event loop, after the press.
    InputWhileWaiting(QObject *owner, std::function<void()> pressed)
        : owner(owner)
        , pressed(std::move(pressed))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::Close:
            // The window manager's close of a window the box would block.
            if (!event->spontaneous())
                return false;
            event->ignore();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress: QTimer::singleShot(0, owner, pressed); return true;
        case QEvent::ShortcutOverride:
            // Taken, so that no shortcut of the window acts either.
            event->accept();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletRelease: return true;
        default: return false;
        }
    }

private:
    QObject *owner;
    std::function<void()> pressed;
};

class OverOwnWindows : public QObject
{
public:
    explicit OverOwnWindows(QWidget *dialog)
        : QObject(dialog)
        , dialog(dialog)
    {
        // Opened as the candidate works in the program, as a rule. Set
        // before the window is made: once it is, Qt makes it anew at its
        // next show for a change of this flag.
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
        dialog->installEventFilter(this);
        sawInUse = programInUse();
        whereabouts().boxes << this;
    }

    ~OverOwnWindows() override { whereabouts().boxes.removeAll(this); }

    QWidget *box() const { return dialog; }

    // Where the candidate is has changed, or the keys moved.
    void heard()
    {
        if (showing)
            return;
        const bool inUse = programInUse();
        const bool cameBack = inUse && !sawInUse;
        sawInUse = inUse;
        follow(cameBack);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != dialog || showingAgain || event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::Show: {
            // Before the window is on show: once it is, the window system
            // has given it the keys. Asked of the window system now: the
            // program may have been too busy to hear that the candidate
            // left.
            showing = true;
            const bool inUse = programInUseNow();
            showing = false;
            sawInUse = inUse;
            if (!inUse)
                waitUnder();
            QTimer::singleShot(0, this, [this] { follow(false); });
            break;
        }
        case QEvent::ShowToParent:
            // On show now, and on top of the others without a window
            // manager: under them before anything is drawn in it. (Under
            // the program's own windows too, until the candidate is back.)
            if (blocker && dialog->windowHandle())
                dialog->windowHandle()->lower();
            break;
        case QEvent::Hide: stopWaiting(); break;
        default: break;
        }
        return false;
    }

private:
    // Shown while the candidate is in another program: under that
    // program's window, neither on top nor holding the keys. Qt makes a
    // modal window active as it shows (without a window manager by setting
    // the keys on it itself), so it shows as an ordinary window, and the
    // program's other windows take no input meanwhile.
    void waitUnder()
    {
        QWindow *window = dialog->windowHandle();
        if (!window || blocker)
            return;
        modality = window->modality();
        window->setModality(Qt::NonModal);
        // The window manager gives it no keys either, and stacks it under
        // the window that has them. (Qt makes the window anew as it shows,
        // for the change of this flag.)
        window->setProperty(kShowWithoutActivating, true);
        window->setFlags(window->flags() & ~Qt::WindowStaysOnTopHint);
        blocker = std::make_unique<InputWhileWaiting>(this, [this] { comeBack(); });
    }

    void stopWaiting()
    {
        if (!blocker)
            return;
        blocker.reset();
        if (QWindow *window = dialog ? dialog->windowHandle() : nullptr) {
            window->setProperty(kShowWithoutActivating, QVariant());
            window->setModality(modality);
        }
    }

    // The candidate is back: the box shows again as the modal window it is,
    // in front and holding the keys, over the program's own windows.
    void comeBack()
    {
        if (!blocker || !dialog || !dialog->isVisible())
            return;
        stopWaiting();
        QWindow *window = dialog->windowHandle();
        if (!window)
            return;
        // Through the window, not the widget: the widget's hide would end
        // the modal run.
        showingAgain = true;
        window->hide();
        window->show();
        showingAgain = false;
        follow(true);
    }

    // `comingBack`: the candidate came back to the program, whose windows
    // the window system may have raised over the dialog.
    void follow(bool comingBack)
    {
        QWindow *window = dialog ? dialog->windowHandle() : nullptr;
        if (!window || !dialog->isVisible())
            return;
        const bool on = programInUse();
        if (blocker) {
            if (on)
                comeBack();
            return;
        }
        // On the window alone: the widget's own flags would hide and show
        // it again, which ends a modal run. A window on show only has the
        // window manager told.
        Qt::WindowFlags flags = window->flags();
        const bool changed = flags.testFlag(Qt::WindowStaysOnTopHint) != on;
        if (changed)
            window->setFlags(flags.setFlag(Qt::WindowStaysOnTopHint, on));
        if (on && (changed || comingBack))
            window->raise();
    }

    QPointer<QWidget> dialog;
    bool sawInUse = true;
    // While the box waits under another program, until the candidate's
    // return shows it again.
    std::unique_ptr<InputWhileWaiting> blocker;
    Qt::WindowModality modality = Qt::ApplicationModal;
    bool showingAgain = false;
    bool showing = false;
};

void tellBoxes()
{
    // A box told may close another.
    const QList<OverOwnWindows *> boxes = whereabouts().boxes;
    for (OverOwnWindows *box : boxes) {
        if (whereabouts().boxes.contains(box))
            box->heard();
    }
}

bool isKeptOverOwnWindows(const QWidget *window)
{
    for (const OverOwnWindows *box : qAsConst(whereabouts().boxes)) {
        if (box->box() == window)
            return true;
    }
    return false;
}

// A window of the program's that shows while the candidate is in another
// program (a screen that opens once the program's work is done, a list
// after a wait) shows under that program's window, taking none of its
// keys, and comes up as the candidate comes back. The boxes see to
// themselves.
class ShowsWhileAway : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::ShowToParent) || event->spontaneous()
            || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow())
            return false;
        QWindow *window = widget->windowHandle();
        if (type == QEvent::ShowToParent) {
            // Mapped now, on top without a window manager: under the other
            // program's window before anything is drawn in it.
            if (window && pending.removeAll(widget) > 0) {
                window->lower();
                window->setProperty(kShowWithoutActivating, QVariant());
            }
            return false;
        }
        switch (widget->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool: break;
        default: return false; // menus, tips: the candidate's own doing
        }
        if (!window || isKeptOverOwnWindows(widget) || programInUseNow())
            return false;
        // The window manager gives it no keys and stacks it under the
        // window that has them.
        window->setProperty(kShowWithoutActivating, true);
        pending << widget;
        whereabouts().shownWhileAway << widget;
        return false;
    }

private:
    QList<QPointer<QWidget>> pending;
};

void watchTheKeys()
{
    // From the program's first window on: the candidate may go elsewhere
    // before any box is made.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, &followTheKeys);
    qApp->installEventFilter(new ShowsWhileAway);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTheKeys)

void keepOverOwnWindows(QWidget *dialog)
{
    if (dialog)
        new OverOwnWindows(dialog);
}

bool candidateIsElsewhere()
{
    return !programInUseNow();
}

QWidget *windowThatHeldTheKeys()
{
    const QWindow *held = heldLastOnShow();
    if (!held)
        return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->windowHandle() == held)
            return window;
    }
    return nullptr;
}
