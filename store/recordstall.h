#pragma once

#include "store/recorddatabaseerror.h"

// One press, one wait. A read or write of the records on the GUI thread
// that found the file held (by another program, or by a save of the
// program's own stuck in a disk that does not answer) for its whole wait
// begins a stall: whatever else the same press does, the screen it opens
// included, does not wait for the file again. What cannot be read or
// written then fails at once, for the reason the wait before it had, and
// is told the same way; what can goes through. The press is over once
// control is back in the event loop that ran it (a box the press shows runs
// a loop of its own, deeper), and the next press waits again. Code run
// outside any event loop has no press: its stall ends as soon as a loop
// runs.
//
// Every failure of a statement passes through here (the query idiom's
// recordQueryFailure(), store/recorddatabase.h), so no screen needs to know
// of it. Work done for the GUI thread elsewhere (the essay's keeper) notes
// its failure as it is delivered: a press may have waited for it.
namespace RecordStall {

// Notes a failed read or write: a file held (RecordWrite::foundFileHeld())
// on the GUI thread begins the stall, or keeps the one under way.
void note(const RecordWrite &failure);

// The press has had its wait another way: for a save of the program's own
// that did not end (the essay's last try to keep its text). It begins the
// stall as a held file would. GUI thread.
void begin();

// Whether the press under way met a held file.
bool active();

// Ends the stall now: waits are made again.
void end();

} // namespace RecordStall
