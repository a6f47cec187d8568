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
// runs on a connection of its own (PrivateConnection), made and removed
// for it in that thread, to the file the shared connection names when the
// job is handed over (path, pass phrase and connect options; the driver
// keeps the derived key), one job at a time in the order they were handed
// over. Only a paper's newest draft matters: a paper has at most one keep
// waiting, which a newer draft takes the place of. A record file held by
// another program is waited for up to busyWaitMs in all, in short steps,
// so that a keep can be ended early (settle()).
namespace EssayDraftKeeper {

// A keep that has ended: the draft it was to keep, and whether it is kept.
struct KeepEnd
{
    EssayDraft draft;
    RecordWrite outcome;
};

// Run on the GUI thread.
using KeepDone = std::function<void(const KeepEnd &ended)>;
using ReadDone = std::function<void(const EssayDraftRead &read)>;

// How long a job waits, in all, for a record file held by another program,
// as the shared connection does.
constexpr int busyWaitMs = 5000;

// Hands `draft` of paper `testId` over to be kept (EssayDraftStore::
// keepDraft). It takes the place of the paper's keep that has not begun
// yet, whose `done` then never runs; a draft equal to the paper's keep
// under way is not handed over again (that keep goes on, also after a
// settle()). `done` runs on the GUI thread once
// the keep has ended, unless `receiver` is gone by then, waitFor() took its
// outcome, or the keep was settled. GUI thread.
void keep(int testId, const EssayDraft &draft, QObject *receiver, KeepDone done);

// Whether a keep of paper `testId` was handed over whose outcome has not
// come yet (through its `done` or waitFor()). GUI thread.
bool isKeeping(int testId);

// How many keeps have begun in this process: each waits for a held file on
// its own, so tests tell from it how many such waits a press made.
int keepsBegun();

// Waits up to `timeoutMs` for the keeps of paper `testId` to end, and takes
// the outcome of the latest: no `done` of the paper's keeps runs then.
// Nothing in two cases: a keep of the paper is still under way after
// `timeoutMs` (the `done` of every keep runs later all the same), or none
// awaits its outcome (isKeeping() is false). GUI thread.
std::optional<KeepEnd> waitFor(int testId, int timeoutMs);

// Reads the draft of paper `testId` (EssayDraftStore::readDraft); `done`
// runs on the GUI thread, unless `receiver` is gone by then. GUI thread.
void read(int testId, QObject *receiver, ReadDone done);

// For a write that must come after every keep of paper `testId` (its
// hand-in, a redo), called by whoever makes it: drops the paper's keep not
// yet begun and ends the one under way early (at most one step of a wait
// for a held file, or the write itself); no outcome of the paper's keeps
// comes after it. True once none is under way: the write may go. False
// when the keep under way has not ended within `waitMs` (a write held up by
// a slow disk): the caller's screen runs on meanwhile, and `settled` runs on
// the GUI thread once that keep has ended, unless `receiver` is gone by
// then. GUI thread.
bool settle(int testId, int waitMs, QObject *receiver, std::function<void()> settled);

// What holds up the keep of paper `testId` handed over (isKeeping()): the
// record file the keeper's latest try found held (by another program; a
// job tries again until busyWaitMs, and the jobs after it meet the same
// file), as that try's failure. Nothing when that try met no held file: a
// keep stuck in a disk that does not answer meets none. GUI thread.
std::optional<RecordWrite> heldUp(int testId);

// Waits until every job handed over has ended, then runs the `done` of
// each whose outcome has not come yet, in the order they ended, before it
// returns. GUI thread.
void finish();

// The program's end: waits up to `timeoutMs` until every job handed over
// has ended (a draft handed over is kept, with its own wait for a held
// file); nothing is delivered any more. False when one is still under way
// then (a write held up by a slow disk). GUI thread, after the event loop.
bool finishWithin(int timeoutMs);

} // namespace EssayDraftKeeper
