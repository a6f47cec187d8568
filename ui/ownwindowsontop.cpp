#include "ui/ownwindowsontop.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// Where the candidate is. The program is in use while one of its windows
// holds the keys, and also while none does only because the program let go
// of them itself (a box or menu that closed: without a window manager the
// keys then go to no window at all, and Qt calls the program inactive).
// The candidate has gone on to another program when the keys left a
// window of the program that is still on show.
struct Whereabouts
{
    QPointer<QWindow> lastHeld;
    bool elsewhere = false;
};

Whereabouts &whereabouts()
{
    static Whereabouts instance;
    return instance;
}

void followTheKeys(QWindow *focus)
{
    Whereabouts &where = whereabouts();
    if (focus) {
        where.lastHeld = focus;
        where.elsewhere = false;
    } else {
        where.elsewhere = where.lastHeld && where.lastHeld->isVisible();
    }
}

void watchTheKeys()
{
    // From the program's first window on: the candidate may go elsewhere
    // before any box is made.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, &followTheKeys);
}

bool programInUse()
{
    return !whereabouts().elsewhere;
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
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
            const bool inUse = programInUse();
            const bool cameBack = inUse && !sawInUse;
            sawInUse = inUse;
            follow(cameBack);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != dialog || showingAgain || event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // Before the window is on show: once it is, the window system
            // has given it the keys.
            if (!programInUse())
                waitUnder();
            QTimer::singleShot(0, this, [this] { follow(false); });
            break;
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
        window->setProperty(showWithoutActivating, true);
        window->setFlags(window->flags() & ~Qt::WindowStaysOnTopHint);
        blocker = std::make_unique<InputWhileWaiting>(this, [this] { comeBack(); });
    }

    void stopWaiting()
    {
        if (!blocker)
            return;
        blocker.reset();
        if (QWindow *window = dialog ? dialog->windowHandle() : nullptr) {
            window->setProperty(showWithoutActivating, QVariant());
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

    // Read by Qt's X11 platform as the window shows: what the widget's
    // Qt::WA_ShowWithoutActivating sets when its window is made.
    static constexpr const char *showWithoutActivating = "_q_showWithoutActivating";

    QPointer<QWidget> dialog;
    bool sawInUse = true;
    // While the box waits under another program, until the candidate's
    // return shows it again.
    std::unique_ptr<InputWhileWaiting> blocker;
    Qt::WindowModality modality = Qt::ApplicationModal;
    bool showingAgain = false;
};

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTheKeys)

void keepOverOwnWindows(QWidget *dialog)
{
    if (dialog)
        new OverOwnWindows(dialog);
}

QWidget *windowThatHeldTheKeys()
{
    const QWindow *held = whereabouts().lastHeld;
    if (!held || !held->isVisible())
        return nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->windowHandle() == held)
            return window;
    }
    return nullptr;
}
