#pragma once

#include <QString>

class QLabel;
class QWidget;

// A line a screen says something on itself (what it waits for, what could
// not be kept or read), never a box that would take the keys: plain text
// that wraps, in the program's font, on the notice colours. Hidden until it
// is given a text.
QLabel *createScreenNotice(QWidget *parent, const QString &objectName);
