#include "ui/windowkeys.h"

#include "ui/ownwindowsontop.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// A window shown to take the keys that the window system has not made
// active yet: it has them already, whatever goes meanwhile. The window
// system answers within moments, or not at all.
QPointer<QWidget> pendingTaker;
QElapsedTimer pendingSince;
const int pendingAtMostMs = 2000;

bool takerPending(const QWidget *besides)
{
    return pendingTaker && pendingTaker != besides && pendingTaker->isVisible()
           && !pendingSince.hasExpired(pendingAtMostMs);
}

QWidget *keysOwnerFor(QWidget *opener)
{
    if (opener)
        return opener->window();
    // Opened while none of the program's windows held the keys (the
    // candidate in another program): the one they come back to is the one
    // that held them last.
    QWidget *active = QApplication::activeWindow();
    return active ? active : windowThatHeldTheKeys();
}

void giveKeysTo(QWidget *owner)
{
    // Not past a window the candidate has gone on to, nor one opened to
    // take them meanwhile.
    if (owner && owner->isVisible() && !QApplication::activeWindow() && !takerPending(owner))
        owner->activateWindow();
}

} // namespace

// Sees a window go, and whether it held the keys then. As it hides, the
// window system has not yet moved them: the window is still the one they
// are sent to.
class KeysWatch : public QObject
{
    Q_OBJECT
public:
    KeysWatch(QWidget *window, QObject *parent, bool giveBackOnHide)
        : QObject(parent)
        , window(window)
        , giveBackOnHide(giveBackOnHide)
    {
        window->installEventFilter(this);
    }

    QPointer<QWidget> owner;
    bool heldKeys = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Made active, a window shown to take the keys is no longer waited for.
        if (watched == window && event->type() == QEvent::WindowActivate && pendingTaker == window)
            pendingTaker.clear();
        // A hide the window system makes (a minimised window) leaves the
        // keys to it.
        if (watched == window && event->type() == QEvent::Hide && !event->spontaneous()) {
            const QWindow *focus = QGuiApplication::focusWindow();
            heldKeys = focus && focus == window->windowHandle();
            if (heldKeys && giveBackOnHide)
                giveKeysTo(owner);
        }
        return false;
    }

private:
    QWidget *window;
    bool giveBackOnHide;
};

namespace {

KeysWatch *watchOf(QWidget *window)
{
    const auto watches = window->findChildren<KeysWatch *>(QString(), Qt::FindDirectChildrenOnly);
    return watches.isEmpty() ? new KeysWatch(window, window, true) : watches.first();
}

} // namespace

void showWithKeys(QWidget *window, QWidget *opener)
{
    if (!window)
        return;
    watchOf(window)->owner = keysOwnerFor(opener);
    pendingTaker = window;
    pendingSince.start();
    window->show();
    window->raise();
    window->activateWindow();
}

void returnKeysTo(QWidget *window, QWidget *opener)
{
    if (window && opener)
        watchOf(window)->owner = opener->window();
}

int execWithKeys(QDialog *dialog, QWidget *opener)
{
    const KeysBackAfterModal keysBack(dialog, opener);
    return dialog->exec();
}

KeysBackAfterModal::KeysBackAfterModal(QDialog *dialog, QWidget *opener)
    : owner(keysOwnerFor(opener))
    // Outlives a dialog that deletes itself when it closes.
    , watch(std::make_unique<KeysWatch>(dialog, nullptr, false))
{
}

KeysBackAfterModal::~KeysBackAfterModal()
{
    if (watch->heldKeys)
        giveKeysTo(owner);
}

#include "windowkeys.moc"
