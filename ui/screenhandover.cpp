#include "ui/screenhandover.h"

#include "ui/screengeometry.h"
#include "ui/uistate.h"

#include <QEventLoopLocker>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

QWidget *handOverScreen(QWidget *current, LeaveMode mode, const std::function<QWidget *()> &openNext)
{
    // Released only after the next screen is visible; if no screen is
    // visible by then, the program ends as it would after a last close.
    QEventLoopLocker keepRunning;
    // The next screen may run a modal box while it is built, and its loop
    // may delete the screen that is being left.
    QPointer<QWidget> leaving = current;
    if (current) {
        if (mode == LeaveMode::Close) {
            if (!current->close())
                return nullptr; // the screen refused to close: stay on it
        } else {
            current->hide();
        }
    }
    QWidget *next = openNext ? openNext() : nullptr;
    if (next && !next->isVisible())
        next->show();
    if (!leaving)
        return next;
    // A hidden screen is done: its reports run on their own (the service
    // client), so nothing keeps it. Deleted once its own slot has returned.
    if (mode == LeaveMode::Hide)
        leaving->deleteLater();
    // A screen that has gone (closed or hidden) leaves its freed pages with
    // the allocator; hand them back so a long run does not keep them.
    QObject::connect(leaving, &QObject::destroyed, [] { QTimer::singleShot(0, releaseFreedMemory); });
    return next;
}

void setUpFullWindowScreen(QWidget *screen)
{
    if (!screen)
        return;
    screen->setWindowFlags(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                           | Qt::WindowCloseButtonHint);
    screen->setMinimumSize(800, 600);
    screen->setWindowTitle(UiState::windowTitle);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    // Maximising needs a window manager; without one the window keeps the
    // geometry it has before, so that one already covers the screen (and
    // is what a maximised window goes back to).
    screen->setGeometry(fullWindowGeometry());
    screen->setWindowState(UiState::fullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized);
}

void showFullWindowScreen(QWidget *screen)
{
    if (!screen)
        return;
    screen->setWindowTitle(UiState::windowTitle);
    if (UiState::fullScreen)
        screen->showFullScreen();
    else
        screen->showMaximized();
}

void setLightScreen(QWidget *screen)
{
    if (!screen)
        return;
    screen->setProperty("lightScreen", true);
    screen->style()->unpolish(screen);
    screen->style()->polish(screen);
}
