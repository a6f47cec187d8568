#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

class ListTableView;
class QComboBox;
class QStringList;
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

// The visible buttons and tabs of `window` that cover one another, as far
// as each shows inside its parents: one "first / second" per pair, empty
// when none does. A tab bar's own scroll arrows are left out.
QStringList overlappingControls(QWidget *window);

// The header sections of `table` the candidate cannot bring into view: a
// section past what the horizontal scroll bar reaches, or in a part of the
// table its window cuts off. Empty when every column can be reached.
QStringList unreachableColumns(QTableView *table);

// The columns of `table` that take the width its fixed ones leave (a
// question's text, a title) and are narrower than `minimum`: one
// "header: width" each, empty when every one is at least that wide.
QStringList narrowStretchingColumns(ListTableView *table, int minimum);

// A text as a painter drew it: its words and where, in the coordinates of
// the widget drawn, and the room the painter's clip left it (the whole
// widget when it had no clip).
struct DrawnText
{
    QString text;
    QRectF rect;
    QRectF room;
};

// Every text drawing `widget` (and its children) draws, one entry per line
// (runs of one line drawn in several fonts are joined).
QVector<DrawnText> drawnTexts(QWidget *widget);

// How `whole` shows in `drawn`, the texts drawn inside `area`: empty when
// it shows whole inside its room, or cut with a final "…" inside its room;
// otherwise says what is wrong (cut mid-glyph, not there).
QString cutTextFault(const QString &whole, const QVector<DrawnText> &drawn, const QRectF &area);

// The checks a small screen must pass, each over one window and its
// children (not the windows inside it), each giving one line per fault
// that names the widget ("class objectName") and its rectangle; empty
// when there is none.

// Visible widgets reaching past the edge of their window: what lies there
// cannot be seen or clicked. Content inside a scroll area's viewport is
// left to the scroll area (it scrolls into view), and a plain container
// (a bare QWidget) to what it holds.
QStringList widgetsPastWindowEdge(QWidget *window);

// Prose the candidate must scroll sideways to read: a text view, or a
// scroll area holding prose (a text view or a wrapping label), with a
// visible horizontal scroll bar, and prose wider than what its parents
// show of it.
QStringList proseScrollingSideways(QWidget *window);

// Empty when `window` fills a screen of `screen` (the size its full-window
// screens take); otherwise says what size it has.
QString fullWindowFault(QWidget *window, const QSize &screen);

// Captions (buttons, tabs, labels, drop-downs, header sections) whose text
// is drawn past the room it has: cut through a glyph rather than ending
// with "…".
QStringList captionsCutWithoutEllipsis(QWidget *window);

// Prose (a wrapping label) with lines drawn past the top or bottom of the
// room it has (more than a quarter of a line), where no scroll area shows
// the rest: lines the candidate never sees, or sees cut through. A label inside a scroll area's content is bounded by itself
// only (the rest scrolls into view).
QStringList proseCutShort(QWidget *window);

// The cells of `table` not drawn whole inside their cell and the table's
// viewport: cut with "…" or past the edge. Each column is brought into view
// in turn through the table's scroll bar when it shows one (the table keeps
// its scroll position). One "row,column "text": what was drawn" per cell.
QStringList cellsNotWhole(QTableView *table);

// How the control with the keyboard focus in `window` (a button, a
// drop-down, a date field, a key) is marked: the pixels the focus changes,
// each measured against the control's own colour there (what it showed
// without the focus) and against the window's ground around the control.
// The contrasts are those a frame's worth of the changed pixels reach (as
// many pixels as the control is wide and high together, a line along two
// of its sides); 1 when the focus changes nothing.
struct FocusMark
{
    QString control; // "class objectName"; empty when no control of the window has the focus
    QRect rect;      // the control in the window
    double againstControl = 1.0;
    double againstGround = 1.0;
    double contrast() const { return qMin(againstControl, againstGround); }
};
FocusMark focusMark(QWidget *window);

// The least contrast a focus mark must have against both the control and
// the window around it to be seen at a glance.
constexpr double kFocusMarkContrast = 3.0;

// Empty when the control with the keyboard focus in `window` is marked
// with at least kFocusMarkContrast against both its own colour and the
// window around it (the key a candidate presses goes to the control they
// see marked); otherwise says which control and what the mark reaches, or
// that no control has the focus.
QString focusUnmarked(QWidget *window);

// Tabs once around the focus chain of `window` (shown and active), from the
// control that holds the keys (or the first one Tab reaches) back to it,
// and measures each stop as focusUnmarked() does. One line per stop whose
// mark falls short, and one where Tab stays in a control (the keys cannot
// leave it); empty when every stop is marked, or when Tab reaches no
// control of the window. `stops` gets every control reached, in the order
// Tab reaches them, with its mark's contrasts against the control and
// around it.
QStringList tabStopsUnmarked(QWidget *window, QStringList *stops = nullptr);

// The entries of `box`'s open list the candidate cannot read whole without
// scrolling it: one "row N "text": why" per entry (cut by the list's edge,
// or under a scroll arrow), and one when the list must scroll at all to
// show them. A list whose entries together are taller than its screen
// must scroll: of it only the entry the box is on must show whole, and the
// list must take the screen's height. Says so when the list is not open.
QStringList entriesNotWholeInList(QComboBox *box);
