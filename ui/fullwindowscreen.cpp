/*
 * Swallows Escape for full-window screens and holds back an action until there is a drawn screen
 * to show it over. On an exposed window whenDrawn runs the action directly; otherwise it leaves it
 * to an ExposeWatcher, a child of the screen that filters the window's events, or to a zero timer
 * while there is no native window.
 */
#include "ui/fullwindowscreen.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

// Waits for the first expose of a window and then queues the action, so it
// runs after the exposed window has been painted.
class ExposeWatcher : public QObject
{
public:
    ExposeWatcher(QWidget *screen, QWindow *window, std::function<void()> action)
        : QObject(screen)
        , m_screen(screen)
        , m_window(window)
        , m_action(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            // Unhooked first: deleteLater acts only back in the event loop, and another expose
            // before then would queue the action twice.
            m_window->removeEventFilter(this);
            QTimer::singleShot(0, m_screen, m_action);
            deleteLater();
        }
        // Passed on, since the window still needs this expose to paint itself.
        return false;
    }

private:
    QWidget *m_screen;
    QPointer<QWindow> m_window;
    std::function<void()> m_action;
};

} // namespace

FullWindowScreen::FullWindowScreen(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

void FullWindowScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FullWindowScreen::whenDrawn(const std::function<void()> &action)
{
    QWindow *window = windowHandle();
    if (window && window->isExposed()) {
        action();
        return;
    }
    if (window)
        new ExposeWatcher(this, window, action);
    else
        QTimer::singleShot(0, this, action);
}
