#pragma once

#include <QString>

class QWidget;

// Every GUI test program watches the boxes that run a loop of their own (a
// message box, a dialog's exec()): one that opens while no DialogDriver
// step waits for a dialog, and that no step has taken, fails the running
// test at once with its text and is closed (as Escape would), wherever it
// opens: inside the kit's loop, a QTRY_* or a qWait, or another box. A box
// nobody answers would otherwise hold the test until the test program's
// own bound. A modal window a test shows without running its loop is the
// test's to handle and is left alone.
namespace UnansweredBoxes {

// How many such boxes were closed in this process so far, and what the
// last one was ("class \"title\" (text)").
int count();
QString lastDescription();

// "class \"title\" (text)" of a box.
QString describe(QWidget *box);

// While one lives, such boxes are still closed and counted, but fail no
// test: for the kit's own tests of the watch.
class Expected
{
public:
    Expected();
    ~Expected();
    Expected(const Expected &) = delete;
    Expected &operator=(const Expected &) = delete;
};

// While one lives, the test answers boxes by steps of its own rather than
// a DialogDriver's (steps that close what they leave open, so that nothing
// hangs): every box is left to them.
class AnsweredByTest
{
public:
    AnsweredByTest();
    ~AnsweredByTest();
    AnsweredByTest(const AnsweredByTest &) = delete;
    AnsweredByTest &operator=(const AnsweredByTest &) = delete;
};

} // namespace UnansweredBoxes
