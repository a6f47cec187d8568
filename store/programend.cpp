#include "store/programend.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace ProgramEnd {

namespace {

struct Taking
{
    QPointer<QObject> window;
    Part part;
    // Asked, and not ready yet.
    bool waiting = false;
};

struct State
{
    std::vector<Taking> parts;
    bool requested = false;
    // The event loop was told to end; the bound still runs for the records.
    bool ended = false;
    // The parts are being asked: one ready meanwhile does not end the loop
    // before the others have been asked.
    bool asking = false;
    QDeadlineTimer deadline;
};

State &state()
{
    static State instance;
    return instance;
}

void dropGone()
{
    std::vector<Taking> &parts = state().parts;
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [](const Taking &taking) { return !taking.window; }),
                parts.end());
}

void endWhenReady()
{
    State &s = state();
    dropGone();
    if (!s.requested)
        return;
    if (std::any_of(s.parts.begin(), s.parts.end(), [](const Taking &taking) { return taking.waiting; }))
        return;
    s.requested = false;
    s.ended = true;
    QCoreApplication::quit();
}

Taking *takingOf(QObject *window)
{
    for (Taking &taking : state().parts) {
        if (taking.window == window)
            return &taking;
    }
    return nullptr;
}

void askParts()
{
    State &s = state();
    if (!s.requested)
        return;
    dropGone();
    std::vector<QPointer<QObject>> windows;
    for (Taking &taking : s.parts) {
        taking.waiting = true;
        windows.push_back(taking.window);
    }
    // A part may show a question meanwhile, or call the end off.
    s.asking = true;
    for (const QPointer<QObject> &window : windows) {
        Taking *taking = window ? takingOf(window) : nullptr;
        if (!s.requested)
            break;
        if (!taking || !taking->waiting)
            continue;
        const std::function<bool()> endAsked = taking->part.endAsked;
        if (endAsked()) {
            if (Taking *asked = takingOf(window))
                asked->waiting = false;
        }
    }
    s.asking = false;
    endWhenReady();
}

} // namespace

void takePart(QObject *window, Part part)
{
    dropGone();
    state().parts.push_back({window, std::move(part), false});
    // One that goes while it is waited for no longer holds the end.
    QObject::connect(
        window, &QObject::destroyed, qApp, [] { endWhenReady(); }, Qt::QueuedConnection);
}

void request()
{
    State &s = state();
    if (s.requested)
        return;
    s.requested = true;
    s.ended = false;
    s.deadline = QDeadlineTimer(exitWaitMs);
    QMetaObject::invokeMethod(qApp, askParts, Qt::QueuedConnection);
}

void ready(QObject *window)
{
    if (Taking *taking = takingOf(window))
        taking->waiting = false;
    if (!state().asking)
        endWhenReady();
}

void callOff(QObject *window)
{
    State &s = state();
    // The program goes on: a loop run later ends with a bound of its own.
    s.ended = false;
    if (!s.requested)
        return;
    s.requested = false;
    dropGone();
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> resume;
    for (Taking &taking : s.parts) {
        if (taking.window != window && !taking.waiting && taking.part.calledOff)
            resume.emplace_back(taking.window, taking.part.calledOff);
        taking.waiting = false;
    }
    for (const auto &part : resume) {
        if (part.first)
            part.second();
    }
}

void lastWindowClosedWithin(const QDeadlineTimer &bound)
{
    State &s = state();
    if (s.requested)
        return;
    s.ended = true;
    s.deadline = bound;
}

QDeadlineTimer deadline()
{
    const State &s = state();
    return s.requested || s.ended ? s.deadline : QDeadlineTimer(exitWaitMs);
}

void loopEnded()
{
    dropGone();
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> parts;
    for (const Taking &taking : state().parts)
        parts.emplace_back(taking.window, taking.part.loopEnded);
    for (const auto &part : parts) {
        if (part.first && part.second)
            part.second();
    }
}

} // namespace ProgramEnd
