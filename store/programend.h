#pragma once

#include "store/essaydraftkeeper.h"

#include <QDeadlineTimer>

#include <functional>

class QObject;

// The program's end as the candidate asks for it ("退出" of the right-click
// menu, the home screen's exit, a download link followed). A window that
// holds what the candidate typed and the records may not have yet (the
// essay being written) takes part: it has that kept before the event loop
// ends, within the one bound of the whole end, and where it could not be,
// the candidate may stay. Nothing asks when everything is kept; with no
// such window the end comes at once. GUI thread.
namespace ProgramEnd {

// The longest the end waits for work on the records, from the request to
// the process's end: two waits for a held file (the keep under way and the
// newest text after it), and a second for a slow disk.
constexpr int exitWaitMs = 2 * EssayDraftKeeper::busyWaitMs + 1000;

struct Part
{
    // The end is asked for: true when the window holds nothing more to keep.
    // False when it has begun to keep it and answers later with ready() or
    // callOff().
    std::function<bool()> endAsked;
    // The end was called off by another part after this one was ready: it
    // takes up again where it was.
    std::function<void()> calledOff;
    // The event loop has ended (asked for here or not): what the window
    // still holds goes to be kept, without waiting for it.
    std::function<void()> loopEnded;
};

// `window` takes part for as long as it lives.
void takePart(QObject *window, Part part);

// Asks for the end. The parts are asked once the caller has returned (a menu
// has closed); the event loop ends once each is ready. An end already asked
// for is not asked again.
void request();
// `window` has what it holds kept, or the candidate chose to leave without it.
void ready(QObject *window);
// The candidate stays: the end is called off, and the parts that were ready
// take up again. After the event loop, the program goes on (a loop run
// again has a bound of its own).
void callOff(QObject *window);

// The event loop ends by the close of its last window, which the candidate
// asked for before and which waited meanwhile, within `bound`, for what it
// held to be kept (the essay's close): the end has that bound, counted from
// the candidate's close, not a new one from the loop's end. Nothing when the
// end was asked for: its own bound holds.
void lastWindowClosedWithin(const QDeadlineTimer &bound);

// The whole end's bound: from the request, from the close of the last
// window that had one (lastWindowClosedWithin()), or from now when the
// event loop ended without either (its last window closed at once).
QDeadlineTimer deadline();

// After the event loop: tells every part (Part::loopEnded).
void loopEnded();

} // namespace ProgramEnd
