#pragma once
// Plain rules of the answer pad (frmInput): which column a key writes to,
// where the pad goes, and the style sheet of each colour scheme.
#include <QRect>
#include <QString>

// Column (0..3) whose display a grid key writes to; -1 for keys outside the grid.
int answerPadColumnOf(const QString &objectName);

// True for the keys that repeat while held ("." and 1..9 of column 1).
bool answerPadKeyRepeats(const QString &objectName);

// Where the pad goes for a placement mode. For "control" the anchor is the
// screen point just below the focused widget. Returns an empty rect for an
// unknown mode (the pad then stays where it is).
QRect answerPadGeometry(const QString &mode, const QSize &desk, const QSize &pad, const QPoint &anchor);

// Style sheet of a named colour scheme; empty for a name that is not listed.
QString answerPadSchemeStyle(const QString &scheme);

// The style sheet built from the four colours of a scheme.
QString answerPadStyle(const QString &topColor, const QString &bottomColor, const QString &borderColor,
                       const QString &textColor);

// Text written into the answer field: the four column displays joined.
QString answerPadAnswer(const QString &c1, const QString &c2, const QString &c3, const QString &c4);
