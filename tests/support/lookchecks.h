#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

class QTableView;
class QWidget;

// What the look tests share: colours as drawn and
// texts measured against the room they get.

// Contrast ratio of two colours as the accessibility guidelines define it
// (1 for equal colours, 21 for black on white).
double contrast(const QColor &a, const QColor &b);

// The highest contrast any pixel of `rect` has against `background`: low
// when whatever is drawn there melts into it.
double strongestContrast(const QImage &image, const QRect &rect, const QColor &background);

// The colour most pixels of `rect` have in `image` (the background a text
// is drawn on).
QColor dominantColour(const QImage &image, const QRect &rect);

// How many pixels of two images of one size differ by more than
// `tolerance` in some channel (all of them when the sizes differ).
int differingPixels(const QImage &a, const QImage &b, int tolerance = 24);

// The smallest rectangle holding every pixel of `image` that differs from
// `background` by more than `tolerance` in some channel; empty when none.
QRect inkBounds(const QImage &image, const QColor &background, int tolerance = 24);

// The window of `widget` as drawn, and the widget's rectangle in it.
QImage grabWithRect(QWidget *widget, QRect *rect);

// The cell (`row`, `column`) of `table` in its window's coordinates.
QRect cellRectInWindow(QTableView *table, int row, int column);

// A score report's True/False mark in row `row` holds its picture and its
// word whole in its cell.
bool reportMarkFits(QTableView *table, int row);
