#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where boxes stand on a screen of a given size (the size comes from
// referenceScreenSize(), ui/screengeometry.h).

// Top-left corner that centres a box of `box` size on a screen of `screen`
// size (integer halves).
QPoint centredPosition(const QSize &screen, const QSize &box);

// The message box on a screen of this size: width screen/3.5 and height
// screen/3.8 (cut toward zero), the text label screen/3.5 - 140 wide, centred.
struct MessageBoxGeometry
{
    QRect box;
    int infoWidth = 0;
};
MessageBoxGeometry messageBoxGeometry(const QSize &screen);

// The about box: a quarter of the screen width by a fifth of its height,
// centred.
QRect aboutBoxGeometry(const QSize &screen);

// A full-window screen's own (not maximised) geometry: the screen's free
// area `freeArea`, never smaller than the size its content is laid out
// for, `laidOutFor`. Where nothing maximises the window (no window
// manager) this is the size it shows at.
QRect fullWindowRect(const QRect &freeArea, const QSize &laidOutFor);
