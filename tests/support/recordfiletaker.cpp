/*
 * Hooks into the record reads and creates a single RecordFileHolder when the step and the
 * condition first match; questions about the lock then go to that holder.
 */
#include "support/recordfiletaker.h"

#include "store/appconfig.h"
#include "support/recordfileholder.h"

RecordFileTaker::RecordFileTaker(RecordReadStep step, std::function<bool()> when, int holdMs)
{
    setRecordReadHook([this, step, when = std::move(when), holdMs](RecordReadStep at) {
        if (done || holder || at != step || !when())
            return;
        holder = std::make_unique<RecordFileHolder>(AppConfig::recordDbPath, AppConfig::dbPassPhrase, holdMs,
                                                    RecordFileHolder::Ask::Queued);
    });
}

RecordFileTaker::~RecordFileTaker()
{
    release();
}

bool RecordFileTaker::isHolding() const
{
    return holder && holder->isHolding();
}

bool RecordFileTaker::hasWaited() const
{
    return holder && holder->hasWaited();
}

void RecordFileTaker::release()
{
    done = true;
    // The hook has captured `this`, so it must be gone before the object is.
    setRecordReadHook(nullptr);
    if (holder)
        holder->release();
}
