#include "support/screensize.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

// The part of Qt Gui's window-system interface a platform plug-in tells a
// screen's new size through (exported by Qt Gui; its header is private).
class QWindowSystemInterface
{
public:
    static void handleScreenGeometryChange(QScreen *screen, const QRect &newGeometry,
                                           const QRect &newAvailableGeometry);
    static bool flushWindowSystemEvents(QEventLoop::ProcessEventsFlags flags);
};

namespace {

void setScreenGeometry(QScreen *screen, const QRect &geometry, const QRect &availableGeometry)
{
    QWindowSystemInterface::handleScreenGeometryChange(screen, geometry, availableGeometry);
    QWindowSystemInterface::flushWindowSystemEvents(QEventLoop::AllEvents);
}

} // namespace

PrimaryScreenSize::PrimaryScreenSize(const QSize &size)
    : screen(QGuiApplication::primaryScreen())
{
    if (!screen)
        return;
    geometry = screen->geometry();
    availableGeometry = screen->availableGeometry();
    const QRect whole(geometry.topLeft(), size);
    setScreenGeometry(screen, whole, whole);
}

PrimaryScreenSize::~PrimaryScreenSize()
{
    if (screen)
        setScreenGeometry(screen, geometry, availableGeometry);
}
