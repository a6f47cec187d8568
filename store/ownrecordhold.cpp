#include "store/ownrecordhold.h"

#include <atomic>

namespace {

// Marks under way in the process, and on this thread.
std::atomic<int> g_holds{0};
thread_local int t_holds = 0;

} // namespace

OwnRecordHold::~OwnRecordHold()
{
    if (!begun)
        return;
    --t_holds;
    --g_holds;
}

void OwnRecordHold::begin()
{
    if (begun)
        return;
    begun = true;
    ++t_holds;
    ++g_holds;
}

bool OwnRecordHold::heldElsewhere()
{
    return g_holds.load() > t_holds;
}
