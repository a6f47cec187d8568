#pragma once

#include "store/essaydraftstore.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

// Keeps the essay being written, and reads a draft again, on a thread of
// its own, so that a record file another program holds, a failing disk or
// a long essay never holds the essay screen up: the GUI thread only hands
// over the text and the seconds and hears the outcome later. Every job
// runs on a connection of its own, made and removed for it in that thread,
// to the file the shared connection names when the job is handed over
// (path, pass phrase and connect options; the driver keeps the derived
// key), one job at a time in the order they were handed over. A record
// file held by another program is waited for up to busyWaitMs in all, in
// short steps, so that a keep can be ended early (settle()).
namespace EssayDraftKeeper {

using Ticket = quint64;
// Runs on the GUI thread with the keep's ticket and outcome.
using KeepDone = std::function<void(Ticket ticket, const RecordWrite &kept)>;
using ReadDone = std::function<void(const EssayDraftRead &read)>;

// How long a job waits, in all, for a record file held by another program,
// as the shared connection does.
constexpr int busyWaitMs = 5000;

// Hands `draft` of paper `testId` over to be kept (EssayDraftStore::
// keepDraft); `done` runs on the GUI thread once it has ended, unless
// `receiver` is gone by then or the keep was settled. GUI thread.
Ticket keep(int testId, const EssayDraft &draft, QObject *receiver, KeepDone done);

// Waits up to `timeoutMs` for keep `ticket` to end: its outcome, or
// nothing when it is still under way (its `done` comes later all the
// same). GUI thread.
std::optional<RecordWrite> waitFor(Ticket ticket, int timeoutMs);

// Reads the draft of paper `testId` (EssayDraftStore::readDraft); `done`
// runs on the GUI thread, unless `receiver` is gone by then. GUI thread.
void read(int testId, QObject *receiver, ReadDone done);

// For a write that must come after every keep of paper `testId` (its
// hand-in, a redo): drops its keeps not yet begun, ends the one under way
// early and waits until it has ended (at most one step of a wait for a
// held file, or the write itself). Their `done` does not run. GUI thread.
void settle(int testId);

// Waits until every job handed over has ended (the program's end).
void finish();

} // namespace EssayDraftKeeper
