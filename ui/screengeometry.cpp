/*
 * Picks the size that windows are laid out by and, from it, the rectangle of a full-window screen.
 */
#include "ui/screengeometry.h"

#include "ui/uistate.h"

#include <QGuiApplication>
#include <QScreen>

QSize referenceScreenSize()
{
    // Both must be set: 1280 x 0 falls through to the primary screen's size.
    if (UiState::screenWidth > 0 && UiState::screenHeight > 0)
        return QSize(UiState::screenWidth, UiState::screenHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return QSize(1024, 768);
}

QRect fullWindowGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize laidOutFor = referenceScreenSize();
    return fullWindowRect(screen ? screen->availableGeometry() : QRect(QPoint(0, 0), laidOutFor), laidOutFor);
}
