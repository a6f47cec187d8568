/*
 * Computes window rectangles from screen sizes with plain arithmetic; both box functions centre
 * their result through centredPosition().
 */
#include "rules/boxgeometry.h"

QPoint centredPosition(const QSize &screen, const QSize &box)
{
    // Each half is cut on its own: a 1366 wide screen and a 391 wide box give 683 - 195 = 488.
    return QPoint(screen.width() / 2 - box.width() / 2, screen.height() / 2 - box.height() / 2);
}

MessageBoxGeometry messageBoxGeometry(const QSize &screen)
{
    const int width = static_cast<int>(screen.width() / 3.5);
    const int height = static_cast<int>(screen.height() / 3.8);
    MessageBoxGeometry geometry;
    // The 140 comes off before the cut: a width of 1920 gives 548.57 - 140, so 408.
    geometry.infoWidth = static_cast<int>(screen.width() / 3.5 - 140);
    geometry.box = QRect(centredPosition(screen, QSize(width, height)), QSize(width, height));
    return geometry;
}

QRect aboutBoxGeometry(const QSize &screen)
{
    const QSize size(screen.width() / 4, screen.height() / 5);
    return QRect(centredPosition(screen, size), size);
}

QRect fullWindowRect(const QRect &freeArea, const QSize &laidOutFor)
{
    // The corner stays put, so any growth goes right and down.
    return QRect(freeArea.topLeft(), freeArea.size().expandedTo(laidOutFor));
}
