#pragma once

#include <functional>

class QObject;

// Marks the record file as held by one of the program's own writes made on
// a thread of its own (the essay's keeps, EssayDraftKeeper): from the first
// write of its transaction, which takes the file for writing, to its commit
// or rollback. Only one connection holds the file for writing at a time, so
// a read or write on another thread of the process that finds the file held
// meanwhile was held up by that save, not by another program: a disk that
// stalls in the save's commit holds the file whole. Before its first write
// the transaction may still wait for another program; it holds nothing of
// the file then and is not marked. Any thread.
//
// Whoever tells the candidate why the file was held asks this, through
// classifyRecordError() (store/recorddatabaseerror.h); whoever waits for
// such a save to end waits with whenLetGo().
class OwnRecordHold
{
public:
    OwnRecordHold() = default;
    // Ends the mark where it was begun.
    ~OwnRecordHold();
    OwnRecordHold(const OwnRecordHold &) = delete;
    OwnRecordHold &operator=(const OwnRecordHold &) = delete;

    // A write of the transaction has gone through: the file is held from
    // now. Once only.
    void begin();

    // Whether a thread other than the calling one holds the file so now.
    static bool heldElsewhere();

    // Runs `letGo` on the GUI thread once no save of the program's own
    // holds the file (soon after this call when none does), unless
    // `receiver` is gone by then: what such a save held up can be done
    // then. GUI thread.
    static void whenLetGo(QObject *receiver, std::function<void()> letGo);

private:
    bool begun = false;
};
